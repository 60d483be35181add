#pragma once
// The drop press: a crossbar that falls between two posts, waits at the
// bottom with a burst of spray, rises again and rests at the top.
#include <cstdint>

struct Model;
struct ObjectNode;
struct Task;

constexpr float kDropPressDepth = 38.0f;

// Stage data; null until bound.
struct DropPressModels {
    Model* crossbar;
    ObjectNode* frame;
    Model* shadow;
};
extern DropPressModels DropPressData;

void DropPressExec(Task* task); // "O BGIRO"
void DropPressStep(Task* task);
void DropPressBurst(Task* task);
void DropPressPostsExec(Task* task);
void DrawDropPress(Task* task);

// The press's cycle angle (degrees) and dip below its rest height.
uint16_t DropPressCycle(const Task* task);
float DropPressDip(const Task* task);
