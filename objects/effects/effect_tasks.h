#pragma once
// Effects that run as tasks of their own.
#include <cstdint>

struct Task;

constexpr int32_t kInvincibilityPasses = 1260; // 21 seconds

// First exec of the invincibility display task; the spare byte B of its
// TaskWork names the player slot.
void InvincibleEffectTaskInit(Task* task);
void InvincibleEffectTaskExec(Task* task);
