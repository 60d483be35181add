#pragma once
// The hall's spinning coin ("O KINKA"): an upright golden disc turning
// about the upright, solid as it turns; parameter 1 widens it, parameter
// 2 thickens it.
#include <cstdint>

struct Model;
struct Task;
struct TaskWork;

constexpr float kCoinRangeSq = 360010.0f;
constexpr uint16_t kCoinSpin = 336;
constexpr float kCoinWidth = 5.0f, kCoinThickness = 0.7f, kCoinSeen = 8.0f;
constexpr int32_t kCoinUpright = 16384;

extern Model* HallCoinModel;

uint16_t HallCoinYaw(const TaskWork* tw);
void HallCoinMain(Task* task);
void HallCoinExec(Task* task);
void HallCoinDisplay(Task* task);
void BuildHallCoinModel();
