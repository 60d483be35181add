#pragma once
// The hall's launcher that throws the player along its own direction, the
// stage's mud level (0 to 1) with the keeper that tells when it changed, and
// the drain that lowers it once the player steps up to it.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;

constexpr uint8_t kDrainAction = 42;
constexpr int32_t kDrainSound = 262;
constexpr float kDrainStep = 0.003f;
constexpr uint16_t kDrainPasses = 150;
constexpr uint16_t kLauncherNoControl = 60;

float GetMudLevel();
// Clamped to 0..1; raises the changed flag when the level moves.
void SetMudLevel(float level);

void LauncherMain(Task* task);
void LauncherExec(Task* task);
// The launcher's throw: (parameter 2, 10, 0) turned by its angles, made a
// unit vector.
Vec3 LauncherDirection(const Vec3& parameters, Angle x, Angle y, Angle z);
void MudKeeperMain(Task* task);
void MudKeeperExec(Task* task);
void DrainMain(Task* task);
void DrainExec(Task* task);
// A destructor with nothing to give back.
void ReturnZeroThunk(Task* task);
