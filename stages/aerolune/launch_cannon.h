#pragma once
// "CANNON_S": a cannon the player jumps into. After a second of contact it
// swallows the player (and the partner), turns, and fires them out in a
// high arc; then it stays spent for the visit.
#include <cstdint>

struct Action;
struct ObjectNode;
struct Task;

enum LaunchCannonMode : int8_t {
    kLaunchWaiting, kLaunchTurning, kLaunchPlacing, kLaunchAiming, kLaunchFiring, kLaunchSpent
};
constexpr float kLaunchCannonRangeSq = 1440000.0f;
constexpr uint8_t kLaunchTouchFrames = 61;
constexpr uint16_t kLaunchTurnFrames = 120;
constexpr uint16_t kLaunchAimFrames = 55;

// Filled by the stage data.
extern ObjectNode* LaunchCannonObject;

void LaunchCannonMain(Task* task);
