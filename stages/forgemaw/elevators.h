#pragma once
// The factory's lifts. The cage ("O Elevator1") stands where its act puts
// it: in act 0 it comes down to the low floor when switch 2 is pressed,
// opens, and carries a rider back up; in act 1 it waits at the head of the
// climb and carries its rider down into act 2, where it arrives riding and
// lets him off on the floor. The sinking lift ("O Elevator2") goes down to
// the low floor once, with player 0 on it. Both are ground their rider
// stands on only while player 0 is near, and move him with them.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct ObjectNode;

struct ElevatorModelSet {
    ObjectNode* cage;      // the cage's floor and frame; its first node is the floor the rider stands on
    ObjectNode* bar;       // one of the cage's two bars, drawn scaled along x by the opening
    ObjectNode* lift;      // the sinking lift's floor
    // What the cage's rider stands on: a slab whose top is its floor's,
    // wound as the land's floors, with the cage's frame beside it.
    ObjectNode* cageGround;
};
extern ElevatorModelSet ElevatorModels;

// Cage modes, and the rides that follow boarding.
enum CageMode : int8_t {
    kCageSetUp = 0,
    kCageWaitPlayer = 1,
    kCageOpening = 2,
    kCageWaitRider = 3,
    kCageClosing = 4,
    kCageUp = 5,
    kCageDown = 6,
    kCageWaitSwitch = 7,
    kCageIdle = 8,
};

struct CageActRow {
    Vec3 start;
    int8_t firstMode;
    int8_t ride;
};
extern const CageActRow CageActRows[3];

constexpr float kCageSpeed = 0.6f, kCageTop = 154.0f, kCageAct0Bottom = -239.0f, kCageAct2Bottom = -2.0f;
constexpr float kCageAct1SceneChangeY = -1858.0f;
constexpr int32_t kCageAct1SceneChange = 0x0A02;
constexpr float kCageClosed = 1.0f, kCageOpen = 0.06f;
constexpr float kCageNear = 80.0f, kCageGroundNear = 60.0f, kLiftGroundNear = 40.0f;
constexpr int32_t kCageYaw = 32768, kLiftYaw = -35899;
constexpr float kLiftBottom = -804.1f, kLiftSpeed = 1.0f;
constexpr int32_t kCageDoorSound = 291, kCageRunSound = 300, kLiftSound = 294;

enum LiftMode : int8_t { kLiftSetUp = 0, kLiftWaiting = 2, kLiftSinking = 3, kLiftDown = 4 };

// A cage's state, by name.
int8_t& CageRide(TaskWork* tw);
float& CageFrame(TaskWork* tw);
float& CageOpening(TaskWork* tw);
uint8_t& HoldsControl(TaskWork* tw);

void Elevator1Main(Task* task);
void Elevator2Main(Task* task);

void BuildElevatorModels();
