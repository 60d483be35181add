#pragma once
// The hall's shower ("O SHWR"): a player who stands under it for a while is
// held under its running water, which washes the stage's mud level down,
// until he has had enough or jumps out.
#include <cstdint>

struct ObjectNode;
struct Task;
struct TaskWork;

constexpr float kShowerRangeSq = 62510.0f, kShowerReach = 4.0f;
constexpr uint16_t kShowerStepIn = 70, kShowerLength = 500;
constexpr uint8_t kShowerAction = 40, kShowerLeaveAction = 41, kShowerJumpOutAction = 24;
constexpr int32_t kShowerStartSound = 266, kShowerWaterSound = 267;
constexpr float kShowerWash = 0.002f;

namespace ShowerMode {
enum : int8_t { Off = 0, Used = 1, Showering = 2 };
}

extern ObjectNode* HallShowerModel;

void HallShowerMain(Task* task);
void HallShowerExec(Task* task);
void HallShowerDisplay(Task* task);
void HallShowerDestructor(Task* task);

// Passes player 0 has stood under it; passes of the shower he is having.
uint16_t ShowerCloseness(const TaskWork* tw);
uint16_t ShowerPasses(const TaskWork* tw);

void BuildHallShowerModel();
