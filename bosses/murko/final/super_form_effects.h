#pragma once
// What Zibex's super form shows in the final fight: the aura round him with
// its two speed sounds, sparks, glows and the lightning streak that stretches
// a copy of his model along his path (super_form_effects.cpp). His own code
// creates them with his slot in the first byte of the task's per-object word.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;

// Sound 1055 plays above speed 7, 1056 above 13: 0 none, 1 or 2 playing.
extern uint8_t SuperFormSpeedSound;

void InitPerfectMurkoPlayerFx1(Task* task); // the aura
void InitPerfectMurkoPlayerFx2(Task* task); // a spark
void InitPerfectMurkoPlayerFx3(Task* task); // a glow
void InitPerfectMurkoPlayerFx4(Task* task); // a streak
void SuperAuraExec(Task* task);
void SuperAuraDisplay(Task* task);
void SuperAuraEnd(Task* task);
// Sparks and glows start 5 from the player, a spark in a random direction.
void SparkPlace(Task* task);
void GlowPlace(Task* task);
void SparkExec(Task* task);
void SparkDisplay(Task* task);
void GlowExec(Task* task);
void GlowDisplay(Task* task);
void StreakExec(Task* task);
void StreakDisplay(Task* task);
void SpawnSuperSpark(const Vec3* position, const Vec3* velocity, float size);
// Creates an effect task for the player in the slot (null when the pool is
// full or, for the glow, when the player is not in the super form).
Task* CreateSuperFormEffect(void (*init)(Task*), int32_t level, uint8_t slot);
