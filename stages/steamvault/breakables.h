#pragma once
// Act 0's breakables and its water sheets: the breakable tank ("O
// KOWARESUISOU"), a glass column of bobbing water with bubbles rising in it
// that shatters when something other than a player runs into it; the water
// surface ("O SUIMEN"), a waving sheet of one of four sizes a player stands
// on; and the breakable floor ("O HIYOKOYUKA"), a panel of one of two
// shapes that falls apart into pieces when something other than a player
// strikes it.
#include <cstdint>

#include "platform/kv/math.h"

struct Action;
struct ObjectNode;
struct Sprite;
struct Task;

// Their shapes; null until the stage data binds them.
struct SteamvaultBreakableModels {
    ObjectNode* tankBase;
    ObjectNode* tankGlass;  // whole
    ObjectNode* tankBroken; // what stays of the glass
    Action* water;          // the water body, bobbing through its frames
    ObjectNode* tankShards; // the first shard; the others are its siblings
    const Sprite* bubble;
    Action* splash;         // its first four nodes show the splash's picture
    ObjectNode* surfaces[4];
    ObjectNode* floors[2];
    ObjectNode* floorPieces[2]; // roots: their children, siblings in order, are the pieces
};
extern SteamvaultBreakableModels SteamvaultBreakables;

// How a shard or a floor piece flies.
struct BreakPieceMotion {
    Vec3 velocity;
    int32_t spinX;
    int32_t spinY;
};

constexpr float kBreakableRangeSq = 1000000.0f;
constexpr int32_t kTankShardCount = 19, kFloorPieceCount = 13;
constexpr int32_t kTankBreakSound = 309, kFloorBreakSound = 310;
constexpr float kTankPush = 0.7f, kTankBrokenFrameStep = 5.19f, kTankShrink = 0.05f;
constexpr float kShardFall = 0.14f, kShardFade = 0.05f;
constexpr int32_t kShardRest = 30;
constexpr int32_t kFloorPiecesLast = 400;
constexpr float kFloorPlayerReach = 200.0f, kFloorPieceDrop = 15.0f;
constexpr float kSurfaceRadius[4] = {250.0f, 350.0f, 220.0f, 160.0f};
constexpr float kSurfaceWaveMost = 1.5f, kSurfaceWaveStep = 0.005f, kSurfaceDepthBias = -17952.0f;
constexpr int32_t kSurfaceFrames = 14;
constexpr uint32_t kSurfaceLandFlags = 0x20000002, kFloorLandFlags = 0x20000001;
constexpr uint16_t kBreakablePlayerNear = 0x0100;

// The tank's modes: standing whole, the pass it breaks, broken.
constexpr int8_t kTankWhole = 1, kTankBreaking = 2, kTankBroken = 6;
// The floor's: whole, falling apart, gone.
constexpr int8_t kFloorWhole = 1, kFloorFalling = 2, kFloorGone = 5;
// A shard's and a floor piece's.
constexpr int8_t kTankShardRising = 3, kTankShardFalling = 4, kTankShardResting = 5, kTankShardFading = 6;
constexpr int8_t kFloorPieceWaiting = 0, kFloorPieceFalling = 2, kFloorPieceSinking = 3, kFloorPieceFading = 4, kFloorPieceGone = 5;

void BreakableTankMain(Task* task);
void SteamvaultSurfaceMain(Task* task);
void BreakableFloorMain(Task* task);

// The tank's water body: its width (1, shrinking after the break) and how
// far above the base it bobs.
float TankWaterWidth(const Task* tank);
float TankWaterHeight(const Task* tank);
// A surface's size kind and wave; a floor's shape; a piece's alpha offset.
int32_t SurfaceKind(const Task* surface);
float SurfaceWave(const Task* surface);
int32_t FloorShape(const Task* floor);
float PieceAlpha(const Task* piece);
