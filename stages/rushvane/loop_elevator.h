#pragma once
// The loop elevator ("O EV   "): six cars run for ever around an upright
// rectangle 140 wide and 220 high, up one side, across the top and down the
// other (the other way round with a negative first parameter). Each car is
// moving ground that carries a standing player.
#include <cstdint>

struct ObjectNode;
struct Task;

struct LoopElevatorModels {
    ObjectNode* frame;
    ObjectNode* car; // body; its child and that child's sibling are the wheels
};
extern LoopElevatorModels RushvaneElevator;

constexpr int kElevatorCars = 6;
constexpr float kElevatorStep = 0.7f;
constexpr int32_t kElevatorSound = 102;
enum EvCarMode : int8_t { kEvCarStart = 0, kEvCarNormal = 1, kEvCarReverse = 2 };

void EvMain(Task* task);
void DrawEvFrame(Task* task);
void EvCarExec(Task* task);
void DrawEvCar(Task* task);
void UpdateEvNode(Task* task);
