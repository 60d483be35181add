#pragma once
// The hall's show pieces: the spinning crystal.
#include <cstdint>

struct ObjectNode;
struct Task;
struct TaskWork;

extern ObjectNode* HallCrystalModel;
constexpr float kCrystalRangeSq = 360010.0f, kCrystalSeen = 20.0f;
constexpr uint16_t kCrystalSpin = 336;
uint16_t HallCrystalSpin(const TaskWork* tw);
uint16_t HallCrystalPasses(const TaskWork* tw);
void HallCrystalMain(Task* task);
void HallCrystalExec(Task* task);
void HallCrystalDisplay(Task* task);
void BuildHallCrystalModel();
