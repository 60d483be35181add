#pragma once
// The hall's land keeper, one a act: in the hall it steps the mud pool's
// pictures, keeps its looping sound, holds the pool's surface as land that
// only counts with a player near it, and switches the ground of the pool's
// pieces on and off by where player 0 is and who plays; in the lower area
// it lets the mud rise while player 0 wades in it.
#include <cstdint>

#include "platform/kv/math.h"

struct LandEntry;
struct ObjectNode;
struct Task;
struct TextureFrameEntry;

constexpr int kTerrainPieceCapacity = 85;
// The pool's pictures: 14 frames of its 3 materials.
constexpr int kPoolFrames = 14, kPoolMaterials = 3, kPoolFrameEntries = kPoolFrames * kPoolMaterials;
constexpr int32_t kPoolSound = 995;
constexpr float kMudRiseInWater = 0.0007f;
// The cylinder round the pool inside which its pieces let a player through.
constexpr Vec3 kPoolCentre{32.83f, 24.6f, -78.76f};
constexpr float kPoolReachSq = 25600.0f, kPoolHalfHeight = 260.0f, kPoolFloorLimit = -110.0f;

// A looping run of texture frames: the frame's entries are applied on every
// step, and every `period` counts the run moves on (a negative frame ends it
// and it starts again).
struct TextureSequence {
    int32_t period;
    int32_t materialsPerFrame;
    TextureFrameEntry* entries;
    const int8_t* frames;
    int8_t position;
};

// The hall's pool, laid by the stage data: its pictures' run (14 frames of
// 3 materials), its surface node, and the pieces the keeper governs
// (null-terminated, at most 85).
struct PoolData {
    TextureSequence sequence;
    ObjectNode* surface;
    ObjectNode* const* governed;
};
extern PoolData JackorraPool;

extern uint32_t TerrainAnimCount;
extern uint32_t TerrainPieceSolid;
extern LandEntry* TerrainPieceList[kTerrainPieceCapacity + 1];

void StepTextureSequence(TextureSequence* sequence, int16_t counter);
// Marks every governed piece of the land table solid and lists it.
void BuildTerrainPieceList(LandEntry* entries, int32_t count);
// Player 0's character and place decide whether the listed pieces are solid.
void UpdateTerrainPieceCollision(uint32_t character, const Vec3& player);

void TerrainAnimMain(Task* task);
void TerrainAnimExec(Task* task);
void TerrainAnimDestructor(Task* task);
