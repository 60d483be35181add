#pragma once
// The ball-shaped snow rock that players push about: it rolls over the
// land, falls, bounces, knocks against other rocks, rolls down slopes
// toward the player, and bursts into snow dust and ice streaks when it
// lands hard.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct ObjectNode;

constexpr int32_t kRockPreset = 6;
constexpr uint8_t kRockCollisionKind = 5;
constexpr float kRockLandingSpeed = 3.0f, kRockDustFactor = 0.15f, kRockStreakSpread = 0.32f;
constexpr int32_t kRockStreaks = 70;
constexpr int32_t kRockLandSound = 216;
constexpr uint8_t kRockLandingGap = 6;
constexpr uint16_t kRockLanded = 0x0001, kRockAgainstRock = 0x0002, kRockFrozen = 0x1000;

// The step's parameters: normally, and halved while player 0 is in water.
struct RockStep {
    float timeStep, rollSpeed, bounceKeep, gravity;
};
constexpr RockStep kRockStepNormal = {2.0f, 2.0f, 1.0f, 0.5f};
constexpr RockStep kRockStepSlow = {1.0f, 1.0f, 0.9f, 0.25f};

extern ObjectNode* RollingRockModel;

void RockMain(Task* task);
void InitRock(Task* task);
// Other stages have their own of these names.
namespace glacimor {
void RockExec(Task* task);
}
uint32_t RockPhysics(Task* task, Vec3* axis);
void SpawnRockDust(const Vec3* position, const Vec3* velocity, float size, float pull);
namespace glacimor {
void DrawRock(Task* task);
}
