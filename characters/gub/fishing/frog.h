#pragma once
// The frogs of the fishing stages ("S KAERU", "S BIGKAERU") and the bubble
// source "O BUBBLE" placed beside them.
#include <cstdint>

struct Task;
struct Action;

namespace FrogMode {
enum : int8_t { Init = 0, Wander = 1, Approach = 2, Hooked = 3, Fight = 4, Caught = 5 };
}

// The frog's two actions (idle, hooked); the stage data fills them.
extern Action* FrogActions[2];

void FrogMain(Task* task);
void FrogDisplay(Task* task);
void FrogAnimate(Task* task);
void FrogSwimStep(Task* task);
uint32_t FrogApproachLure(Task* task);
void FrogFightStep(Task* task);
void FrogHookedMove(Task* task);
void FrogLanded(Task* task);
void FrogHeldPose(Task* task);
void FrogRelease(Task* task);
void BubbleSourceInit(Task* task);
