#pragma once
// The stair block ("O KAIDAN"): a block on two wheels a player pushes back
// and forth along its own z, never further than its range from where it
// was set. It takes pushes only from a player on its own floor.
#include <cstdint>

#include "objects/object_movement.h"

struct ObjectNode;
struct Task;

// Its shapes: the block and the two wheels under it, each at its place in
// the block's frame. Null until the stage data binds them.
struct SteamvaultStairModels {
    ObjectNode* block;
    ObjectNode* wheels[2];
};
extern SteamvaultStairModels SteamvaultStairs;

// The motion block: the push the movable-object physics records, then the
// wheels' turn and the move still owed to the block.
struct StairBlockMotion {
    ObjectMotionWork physics;
    float wheelAngle;
    float pendingMove;
};
static_assert(sizeof(StairBlockMotion) <= MotionWork::kBytes);

constexpr float kStairPushShare = 0.4f, kStairWheelTurn = 5000.0f, kStairSameFloor = 1.0f;
constexpr uint32_t kStairLandFlags = 0x68000001;

void StairBlockMain(Task* task);
void StairBlockExec(Task* task);
StairBlockMotion* StairMotion(Task* block);
// How far along its axis it stands from where it was set, and its range.
float& StairOffset(Task* block);
float StairRange(const Task* block);
