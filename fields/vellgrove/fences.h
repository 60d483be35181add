#pragma once
// What moves or goes to open a way through the city: the tall fence Q-702
// brings down by shooting its three targets, the shutter before the
// Rushvane stage that rises for Zibex, the three-part fence that lowers or
// rises with the egg stand, the heavy block Gub carries away, and the boat
// to Skarnhold.
#include <cstdint>

#include "core/ids.h"
#include "platform/kv/math.h"

struct ObjectNode;
struct Task;
struct TaskWork;

bool IsTargetFenceGone();
bool IsRushvaneShutterOpen();
bool IsHeavyBlockGone();

// "O M SAKU": still, or (for Q-702 until its scene) breakable: each target
// hit shakes it 36 frames; with none left it falls over and fades.
enum TargetFenceMode : int8_t {
    kFenceStanding = 0, kFenceShaking = 3, kFenceFalling = 5, kFenceFading = 6, kFenceGone = 7
};
constexpr int kFenceTargets = 3;
constexpr uint16_t kFenceShakeFrames = 36;
void InitTargetFence(Task* task);
void ObjTargetFenceExec(Task* task);
void DrawTargetFence(Task* task);
void InitFenceTarget(Task* task);
void ObjFenceTargetExec(Task* task);
void InitFenceDebris(Task* task);
uint8_t FenceTargetsLeft(const TaskWork* tw);
int32_t FenceZAngle(const TaskWork* tw);
float FenceFade(const TaskWork* tw);

// "O RVBSHUTTER": rises 50 for Zibex once flag 140 is set, then goes.
constexpr float kShutterRise = 50.0f, kShutterStep = 0.2f;
constexpr int32_t kShutterSound = 535, kShutterStopSound = 534;
void InitRushvaneShutter(Task* task);
void ObjRushvaneShutterRise(Task* task);
void ObjRushvaneShutterStill(Task* task);
void ObjRushvaneShutterWait(Task* task);
bool RushvaneShutterShownOpen(const TaskWork* tw);

// "O S2SAKU": up and open (mode 1) while the egg sits in its stand, down and
// blocking (mode 5) while it does not; 2-4 lower, 6-8 raise.
enum StackFenceMode : int8_t {
    kStackStart = 0, kStackUp = 1, kStackLowerTop = 2, kStackLowerMiddle = 3, kStackLowerRoot = 4, kStackDown = 5,
    kStackRaiseTop = 6, kStackRaiseMiddle = 7, kStackRaiseRoot = 8
};
constexpr int32_t kStackMoveSound = 535, kStackStopSound = 534, kStackRaiseSound = 536;
void ObjStackFenceExec(Task* task);
// The heights of the three parts: the root above the place, the middle and
// top below the root.
struct StackFenceParts {
    float root, middle, top;
};
StackFenceParts StackFenceHeights(const Task* task);

// "O ROTYU": Gub lifts it and walks it to (368, 962), where it settles.
enum HeavyBlockMode : int8_t { kBlockWaiting = 0, kBlockCarried = 1, kBlockSettled = 2 };
constexpr float kHeavyBlockSettleHeight = -2.5f;
constexpr Vec3 kHeavyBlockWalkTo = {368.0f, 0.0f, 962.0f};
void InitHeavyBlock(Task* task);
void ObjHeavyBlockExec(Task* task);
void DrawHeavyBlock(Task* task);

// "O BOAT" (act 3): stood on for 16 frames it takes the player aboard, and
// 40 frames later to Skarnhold outside, entrance 7.
enum BoatMode : int8_t { kBoatWaiting = 0, kBoatBoarding = 1, kBoatGone = 5, kBoatNotReady = 4 };
constexpr int32_t kBoatEntrance = 7, kBoatLevel = Level::SkarnholdOut;
void InitBoat(Task* task);
void ObjBoatExec(Task* task);
void DrawBoat(Task* task);
float BoatStartHeight(const TaskWork* tw);

// The stand-in trees.
struct VellgroveFenceTrees {
    // The tall fence; its child and the child's two siblings mark where the
    // targets hang (they draw nothing).
    ObjectNode* targetFence;
    ObjectNode* target;
    ObjectNode* shutterShut;
    ObjectNode* shutterOpen;
    ObjectNode* stackPart; // one of the three stacked parts, about its own base
    ObjectNode* heavyBlock;
    ObjectNode* heavyBlockLand;
    ObjectNode* boat;
};
const VellgroveFenceTrees& FenceTrees();
