#pragma once
// The capsule at the end of a stage: a player landing on its button takes
// both players' control away, the glass bursts, small creatures go free and
// the stage is cleared a second later.
#include <cstdint>

struct Task;
struct ObjectNode;

extern ObjectNode* GoalCapsuleGlassModel;
extern ObjectNode* GoalCapsuleBaseModel;
extern ObjectNode* GoalCapsuleButtonModel;

enum GoalCapsuleMode : int8_t { kCapsuleClosed = 0, kCapsuleOpening = 1, kCapsuleCounting = 2, kCapsuleDone = 3 };
constexpr int32_t kCapsuleClearDelay = 60;

void GoalCapsuleMain(Task* task);
void GoalCapsuleExec(Task* task);
void GoalCapsuleDisplay(Task* task);
void ReleaseGoalCapsule(Task* task);
void GoalCapsuleButton(Task* button);
void CapsuleButtonDisplay(Task* button);
void ReleaseCapsuleButton(Task* button);
Task* GetGoalCapsuleTask();
int32_t GetGoalCapsuleButtonSlot();
void ClearGoalCapsuleRecord();
int32_t FindPlayerOnCapsuleButton(Task* button);
