#pragma once
// The hall's gear platform ("O HAGURUMA"): a turning gear a player can
// stand and ride on, humming as it turns.
#include <cstdint>

struct ObjectNode;
struct Task;
struct TaskWork;

constexpr float kGearRangeSq = 62510.0f, kGearRadius = 97.0f;
constexpr uint32_t kGearLandFlags = 0x8000000;
constexpr int32_t kGearSound = 274;
// Left to us: a gear turns by the base plus 2.707 a unit of its speed a
// pass, one way for an odd direction and the other for an even one.
constexpr float kGearBase = 27.0f, kGearPerSpeed = 2.707f;

extern ObjectNode* HallGearModel;

// The turn a pass of a gear or tube with these parameters.
float HallTurnPerPass(float direction, float speed);
// The gear's yaw after `passes` passes for its parameters, from its placed yaw.
int32_t HallGearYaw(int32_t placed, float direction, float speed, uint16_t passes);

void HallGearMain(Task* task);
void HallGearExec(Task* task);
void HallGearDisplay(Task* task);
void HallGearDestructor(Task* task);
void BuildHallGearModel();
