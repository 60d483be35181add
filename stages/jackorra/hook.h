#pragma once
// The hall's hook: the player can stand on it, and one who touches it while
// moving toward it is pulled toward its hanging point, never upward.
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;
struct Task;

extern ObjectNode* HookModel;

constexpr float kHookRadius = 80.0f;
constexpr float kHookPull = 1.5f;

void HookMain(Task* task);
void HookExec(Task* task);
void HookDisplay(Task* task);
// The pull for a player at `from` moving with `velocity` toward the hook's
// hanging point: false when he moves away from it.
bool HookPull(const Vec3& hangingPoint, const Vec3& from, const Vec3& velocity, Vec3* pull);
// The hanging point of a hook at `at` turned by `yaw`.
Vec3 HookHangingPoint(const Vec3& at, Angle yaw);

void BuildHookModel();
