#pragma once
// The hall's turning tubes ("O TUTUA", "O TUTUB", "O TUTUC"): upright tubes
// that turn about their axis, carrying round a player who stands on one or
// Brakklod while he climbs one.
#include <cstdint>

struct ObjectNode;
struct Task;
struct TaskWork;

constexpr float kTubeRangeSq = 62510.0f, kTubeNear = 200.0f;
constexpr uint32_t kTubeLandFlags = 0x80;
// Brakklod climbing one is carried round at this distance from its axis;
// he is taken on within this much of it.
constexpr float kTubeCarryRadius = 20.0f, kTubeCarryTake = 3.0f, kTubeOnAxis = 0.1f;
constexpr uint16_t kTubeCarrying = 0x8000;
constexpr int32_t kTubeKinds = 3;
// Brakklod's action class while he climbs.
constexpr int32_t kTubeClimbClass = 5;

extern ObjectNode* HallTubeModels[kTubeKinds];

template <int Kind>
void HallTubeMain(Task* task);
extern template void HallTubeMain<0>(Task*);
extern template void HallTubeMain<1>(Task*);
extern template void HallTubeMain<2>(Task*);
void HallTubeExec(Task* task);
void HallTubeDisplay(Task* task);
void HallTubeDestructor(Task* task);

// The yaw the carried climber is at round the axis (an object yaw: the
// tube's +z at that yaw points at him).
int32_t HallTubeCarryAngle(const TaskWork* tw);

void BuildHallTubeModels();
