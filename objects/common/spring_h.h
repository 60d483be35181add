#pragma once
// The sideways spring ("O SPRING H", "SPRINGH"): a plate on a base, mounted
// on a wall or the ground, that throws a player who touches it along its
// facing, then wobbles for 120 passes before it takes a touch again.
//
// Set parameters: scale x the width (the plate's collision grows with it),
// scale y the added launch speed. TaskWork: mode (idle, bouncing), the
// spare half-word the bounce timer, the per-object word the wobble's
// amplitude, work word A its angle, work word B the sound's cool-down,
// scale z the plate's offset this pass.
#include <cstdint>

struct Task;
struct TaskWork;
struct ObjectNode;

// Common object data; null until loaded (nothing is drawn then).
extern ObjectNode* SpringHBaseModel;
extern ObjectNode* SpringHPlateModel;

enum SpringHMode : int8_t { kSpringHIdle = 0, kSpringHBouncing = 1 };
constexpr int16_t kSpringHBouncePasses = 120;
constexpr int32_t kSpringHSoundCoolDown = 10;

void SpringHMain(Task* task);
void SpringHExec(Task* task);
void SpringHLaunch(TaskWork* spring, int32_t slot);
void SpringHDisplay(Task* task);
