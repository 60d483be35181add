#pragma once
// The plant's smaller machines a player rides: the floating platform
// ("O UKIJIMA"), which sinks and tips under whoever lands on it and springs
// back, also floating in act 0's basin on the lower tank's water; and the
// turning stand ("O KAITENDAI"), which turns in place and carries a player
// standing on it round with it.
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;
struct Task;
struct TaskWork;

// Their shapes; null until the stage data binds them.
struct SteamvaultPropModels {
    ObjectNode* platform;
    ObjectNode* stand;
};
extern SteamvaultPropModels SteamvaultProps;

// The platform's tilt speeds and, for the one in the basin, the height its
// tank last set (its motion block).
struct FloatingPlatformMotion {
    float tiltSpeedX;
    float tiltSpeedZ;
    float restCopy;
};

constexpr float kPlatformLanding = 0.5f, kPlatformLandingFloor = -1.0f;
constexpr float kPlatformSpring = 0.005f, kPlatformDamping = 0.94f, kPlatformSettle = 0.001f;
constexpr float kPlatformTiltReach = 140.0f, kPlatformTiltGain = 0.25f;
constexpr float kPlatformTiltSpring = 0.01f, kPlatformTiltDamping = 0.95f, kPlatformTiltRest = 0.25f;
constexpr float kPlatformNearReach = 25.0f;
constexpr uint16_t kPlatformPlayerNear = 0x0100;

// Platform modes: free, ridden, and the basin's platform waiting on its tank.
constexpr int8_t kPlatformFree = 0, kPlatformRidden = 1, kPlatformOnTank = 2;

void FloatingPlatformMain(Task* task);
void FloatingPlatformExec(Task* task);
// The basin's platform, a child of the lower tank at `at`; null when the
// pool of tasks is spent.
Task* CreateTankPlatform(Task* tank, Vec3 at);
// The rest height the platform springs back to (the basin's: its water).
float& PlatformRestHeight(Task* platform);
float& PlatformRestCopy(Task* platform);

void TurningStandMain(Task* task);

// Draws one of the plant's objects with the stage's texture list at `at`,
// turned by `yaw` and moved `along` its own z; nothing on a pass that only
// steps the game, nor for a model not bound.
void DrawPlantObject(ObjectNode* model, Vec3 at, int32_t yaw, float along = 0.0f);
// Starts drawing one of the plant's objects: false on a pass that only
// steps the game; else the stage's texture list is set and a matrix pushed
// at the object's place, turned by its yaw, for the caller to pop.
bool BeginPlantDraw(const TaskWork* tw);
