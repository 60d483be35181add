#pragma once
// The standard ground answers objects, enemies and characters ask for: the
// height (and tilt) of the ground under a point, the nearest floor, ceiling
// and walls around it, and the drop shadow drawn on that ground. A height of
// -1000000 (floor) or 1000000 (ceiling) means nothing was found.
#include <cstdint>

#include "platform/kv/model.h"

struct TaskWork;
struct AxisProbe;

constexpr float kNoFloorHeight = -1000000.0f;
constexpr float kNoCeilingHeight = 1000000.0f;

// One per character, kept by the character's main and passed every pass.
struct ShadowGroundRecord {
    int32_t angleX, angleZ;    // of the floor below
    uint32_t aboveFlags;       // of the nearest surface above (0 none)
    uint32_t floorFlags;       // of the floor below (0 none)
    float aboveHeight;         // kNoCeilingHeight when none
    float floorHeight;         // kNoFloorHeight when none
    uint32_t previousAboveFlags;
    uint32_t previousFloorFlags;
    float size;                // 1.0: the 10-unit square at full size
};

// The shared drop-shadow object: one node, no transform of its own, whose
// model is a 10 x 10 square on the ground plane centred on the origin with
// texture 58 of the level's common texture list.
constexpr uint32_t kDropShadowTexture = 58;

// Exported for tests.
extern Model DropShadowModel;

extern ObjectNode DropShadowObject;

// angles: three words, the first and third written.
float GetGroundHeightAt(float x, float y, float z, int32_t* angles);
float GetGroundHeightAtEx(float x, float y, float z, int32_t* angles);
float GetGroundHeightAtR5(float x, float y, float z, int32_t* angles);
int32_t QueryGroundAndWalls(AxisProbe* probe);
int32_t QueryGroundAndWallsEx(AxisProbe* probe);
float DrawDropShadow(TaskWork* work, float size);
float DrawEnemyDropShadow(TaskWork* work, float size, int32_t* angles);
void DrawDropShadowSimple(TaskWork* work, float ground);
void DrawDropShadowAt(const int32_t* angles, const float* position, float size);
void UpdatePlayerShadowGround(TaskWork* work, ShadowGroundRecord* record);
void DrawPlayerShadow(TaskWork* work, ShadowGroundRecord* record);
