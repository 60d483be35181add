#pragma once
// The plant's switch pieces: the collision switch, an invisible box that
// turns its switch flag on when touched and goes, and the switch gate, which
// rises out of the way once its flag is on and stays up.
#include <cstdint>

struct ObjectNode;
struct Task;
struct TaskWork;

struct SteamvaultSwitchModels {
    ObjectNode* gate; // 82 wide and 62 high at scale 0, standing on its origin
};
extern SteamvaultSwitchModels SteamvaultSwitches;

constexpr float kGateRise = 0.2f, kGateInRangeSq = 250000.0f;
constexpr float kGateHalfWidth = 41.0f, kGateHalfHeight = 31.0f;
constexpr int8_t kGateWaiting = 0, kGateRising = 1, kGateOpen = 2;

void CollisionSwitchMain(Task* task);
void SwitchGateMain(Task* task);
// A gate plate at its place and yaw, scaled by its parameters plus one in x
// and y; `overDepth` draws it with the depth compare of the key gates.
void DrawPlantGate(ObjectNode* gate, const TaskWork* tw, bool overDepth);
