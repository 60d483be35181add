#pragma once
// Piles of six boxes: one the player breaks by attacking it as an enemy
// ("O BROOBJ"), its parts tumbling away and fading, and one that bursts
// away from the player as soon as he touches it ("HakoAF"); and a cube that
// turns about its x axis in quarter turns, pausing after each ("TurnCube").
//
// Breakable pile (TaskWork + EnemyWork): mode 1 whole, 2 broken. Debris
// task: spareByteB its part count, subMode its first table index,
// spareWord its age. Debris part: workPtrA its table node, workFloatB its
// alpha offset, spareWord its age; its flight in the motion work.
// Touch pile: scale (spread, upward speed, -), workIntA the direction away
// from the player in the pile's frame. Cube: rotation.x its angle,
// workIntB its speed, objectHalves[0] its stop time, spareWord the stop
// countdown, mode 0 turning, 1 stopped.
#include <cstdint>

#include "platform/kv/math.h"

struct Model;
struct ObjectNode;
struct Task;

constexpr int kBoxPileParts = 6;
extern ObjectNode* BoxPilePartTable[kBoxPileParts];
extern const Vec3 BoxPilePartPlaces[kBoxPileParts];
extern const uint16_t TouchPileDirections[kBoxPileParts];

constexpr int32_t kBoxPileBreakSound = 64;
constexpr uint16_t kDebrisLife = 300, kDebrisFadeAfter = 21;
constexpr float kDebrisFade = 0.02f, kDebrisGravity = 0.1f;
constexpr float kTouchPileUp = 0.5f, kTouchPileFall = 0.2f, kTouchPileGone = -10.0f, kTouchPileAway = 2.5f;
constexpr int32_t kTurnCubeYaw = 0x4000;

void BreakableBoxPileMain(Task* task);
void BreakableBoxPileExec(Task* task);
void DrawBoxPile(Task* task);
void BoxPileSolidChild(Task* task);
void BoxPileDebrisTask(Task* task);
void InitBoxPileDebris(Task* task);
void MoveBoxPileDebris(Task* task);
void DrawBoxPileDebris(Task* task);
void TouchBoxPileMain(Task* task);
void TouchBoxPileExec(Task* task);
void BurstTouchBoxPileExec(Task* task);
void DrawTouchBoxPile(Task* task);
void DrawTouchBoxPart(Task* task, const Vec3& place, Model* model, uint16_t direction);
// The direction away from player 0, in the frame of a pile at `pile`
// turned by `yaw` (16-bit units).
int32_t TouchPileAwayDirection(const Vec3& pile, int32_t yaw, const Vec3& player);
void TurnCubeMain(Task* task);
void TurnCubeExec(Task* task);
void TurnCubeStep(Task* task);
void DrawTurnCube(Task* task);

extern ObjectNode* TurnCubeTree;
