#pragma once
// The hall's spinning mirror ball: it turns the hall's lights with it.
#include <cstdint>

struct ObjectNode;
struct Task;
struct TaskWork;

extern ObjectNode* MirrorBallModel;
constexpr float kMirrorBallRangeSq = 490010.0f, kMirrorBallRadius = 100.0f, kMirrorBallSeen = 40.0f;

// Its turn a pass for its first parameter: that plus 2 degrees.
int32_t MirrorBallStep(float parameter);
uint16_t MirrorBallSavedLightAngle(const TaskWork* tw);
void MirrorBallMain(Task* task);
void MirrorBallExec(Task* task);
void MirrorBallDisplay(Task* task);
void MirrorBallDestructor(Task* task);
void BuildMirrorBallModel();
