#pragma once
// The factory's sliding gates, revolving door and shutter. The gates open
// by themselves for the nearest player and close behind him with an eased
// motion (fast far from the end of the travel, braking near it); seven
// single gates A-G stand at fixed places whatever their set record says,
// the double gate where it is placed. Gate D opens on switch 0 instead; for
// Q-702 no sliding gate ever opens. The revolving door swings a quarter turn
// the same way; the shutter is a sized fixed barrier.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct ObjectNode;

constexpr float kGateRangeSq = 250000.0f;
constexpr float kGateRadius = 150.0f, kRotDoorRadius = 100.0f, kShutterRadius = 100.0f;

// Where the fixed gates stand.
constexpr Vec3 kGateAPlace{1072.718f, -411.918f, -1532.155f};
constexpr Vec3 kGateBPlace{1717.440f, -201.426f, -1457.390f};
constexpr Vec3 kGateCPlace{1717.457f, -290.571f, -1657.823f};
constexpr Vec3 kGateDPlace{1807.885f, -288.191f, -1754.707f};
constexpr Vec3 kGateEPlace{2025.361f, -375.000f, -1754.676f};
constexpr Vec3 kGateFPlace{2223.878f, -374.980f, -1754.503f};
constexpr Vec3 kGateGPlace{79.3f, -3237.86f, -347.0f};

enum class GateOpensBy : uint8_t { Approach, Switch0 };

// One sliding gate: where it stands (fixed gates), what opens it, which
// local axis the player is tested on (and the leaves slide along the other
// horizontal one), its leaf boxes (centre and half sizes in the gate's
// frame, closed), how far it opens and where it brakes.
struct SlidingGateRow {
    const char* name;
    bool fixed;
    Vec3 position;
    int32_t yaw;
    GateOpensBy opensBy;
    bool slideOnZ; // the double gate: leaves slide along z, the player tested on x
    int leafBoxes; // 2 or 4; the first half move one way, the rest the other
    Vec3 centre[4];
    Vec3 half[4];
    float reach; // the tested coordinate opens it within -reach..reach
    float largest;
    float brakeOpening, brakeClosing;
};
enum SlidingGateIndex : uint8_t {
    kDoubleGate,
    kGateG,
    kGateF,
    kGateE,
    kGateD,
    kGateC,
    kGateB,
    kGateA,
    kSlidingGateCount
};
extern const SlidingGateRow SlidingGateTable[kSlidingGateCount];

// Stand-in leaves by gate (the two halves of the boxes), the revolving
// door and the shutter.
struct GateModelSet {
    ObjectNode* leaves[kSlidingGateCount][2];
    ObjectNode* rotDoor;
    ObjectNode* shutter;
};
extern GateModelSet GateModels;

// Sliding gate modes.
enum SlidingGateMode : int8_t { kGateSetUp = 0, kGateWorking = 1, kGateKeptShut = 2 };

// The gate's speed and opening, and whether it wants to be open.
float& GateSpeed(TaskWork* tw);
float& GateOpening(TaskWork* tw);

// One pass of the eased motion toward open or closed.
void StepGateOpening(TaskWork* tw, const SlidingGateRow& row);
// The nearest player's place in an object's frame (moved to it, turned
// back by its yaw); false when there is no player.
bool NearestPlayerInFrame(const TaskWork* tw, Vec3* local);
// The squared distance from an object to player 0; very far when there is none.
float Player0DistanceSq(const TaskWork* tw);

// Mode 0 of a sliding gate: its row, its fixed place, its leaves' shapes;
// kept shut for Q-702. Each gate's list row starts it through its own
// instance of SlidingGateMain.
void SetUpSlidingGate(Task* task, SlidingGateIndex index);
template <SlidingGateIndex Gate> void SlidingGateMain(Task* task) {
    SetUpSlidingGate(task, Gate);
}
void SlidingGateExec(Task* task);
void SlidingGateDisplay(Task* task);

// The revolving door: base yaw from the set record, the turn 0-16384 on top.
void RotDoorMain(Task* task);
void RotDoorExec(Task* task);
void RotDoorDisplay(Task* task);
float& RotDoorTurn(TaskWork* tw);

// The shutter: width scale x, height scale y.
void ShutterMain(Task* task);
void ShutterExec(Task* task);
void ShutterDisplay(Task* task);

void BuildGateModels();
