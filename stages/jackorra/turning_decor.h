#pragma once
// The hall's moving pillars and wheels: the animated pillar ("O KAZA"),
// whose upper shapes ride its swaying top, and the turning decorations
// ("O KAZB" to "O KAZG"), which turn about their own z axis by their
// parameters; "O KAZF" carries two arms round with it.
#include <cstdint>

#include "platform/kv/math.h"

struct Action;
struct Model;
struct Task;
struct TaskWork;

constexpr float kPillarRangeSq = 62510.0f, kPillarSeen = 98.0f, kPillarStep = 0.2f;
constexpr float kDecorTurnRangeSq = 62510.0f;
constexpr int kTurningDecorKinds = 6; // B, C, D, E, F, G
constexpr int kArmsKind = 4;          // "O KAZF"
// The base turn of the decorations a pass, times their speed.
constexpr int32_t kDecorTurnBase = 100;
constexpr Vec3 kPillarTopOffset{0.0f, 221.0f, 0.0f};
constexpr Vec3 kArmPoints[2] = {{-9.5f, 0.0f, 110.75f}, {9.5f, 0.0f, 192.25f}};

struct TurningDecorModels {
    Action* pillar;
    Model* wheels[kTurningDecorKinds];
};
extern TurningDecorModels JackorraTurningDecor;

float AnimatedPillarFrame(const TaskWork* tw);
// The turn a decoration has after `passes` passes for its parameters: odd
// directions turn one way, even ones the other.
uint16_t DecorTurn(float direction, float speed, uint16_t passes);
uint16_t DecorTurnAngle(const TaskWork* tw);

void AnimatedPillarMain(Task* task);
void AnimatedPillarExec(Task* task);
void AnimatedPillarDisplay(Task* task);
template <int Kind>
void TurningDecorMain(Task* task);
void TurningDecorExec(Task* task);
void TurningDecorDisplay(Task* task);
void BuildTurningDecorModels();
