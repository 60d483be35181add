#pragma once
// The egg stand ("O EGG STAND") and its egg: a strike on the stand's lever
// slides the egg off into the water, where it drifts to its resting spot;
// from then on the egg is a thing the player can carry about the field, and
// the stand brings back an egg that was lost.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;

// The stand's steps.
enum EggStandState : uint8_t {
    kStandWaiting = 0, kStandSliding = 1, kStandPushing = 2, kStandFalling = 3, kStandDrifting = 4, kStandDone = 5
};
uint8_t& EggStandStateOf(TaskWork* tw);
float& EggStandSlide(TaskWork* tw);
float& EggStandLift(TaskWork* tw);

// The one egg (null when there is none); while the stand holds it the egg
// runs none of its own logic; the egg has arrived once it reached its spot.
extern Task* FieldEgg;
extern int32_t StandHoldsEgg, EggArrived;

// The egg's modes and its idle count.
enum EggMode : int8_t { kEggLying = 1, kEggCarried = 2 };
int32_t& EggIdleFrames(TaskWork* tw);
constexpr int32_t kEggIdleLimit = 1800;
constexpr int32_t kNoEggFlag = 80;
constexpr uint8_t kCarryKindEgg = 10;
constexpr float kEggWaterLevel = -27.0f;
constexpr Vec3 kEggRestingSpot = {75.4f, -27.0f, -38.5f};

void EggStandMain(Task* task);
void CreateCarriedEgg(Task* task);
