#pragma once
// Play: the toy skills a creature has learnt (with the bubbles of the
// bubble wand and the prop it swings) and its mimicry of the actions and
// animals it knows.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;

constexpr int32_t kToySkillSlots = 12, kActionMimicrySlots = 21, kAnimalMimicrySlots = 15;

// 1 when started.
int32_t AL_StartToySkill(Task* creature);
int32_t AL_StartMimicry(Task* creature);

// The tables: null where a slot is empty.
extern int32_t (*const MopiToySkills[kToySkillSlots])(Task*);
extern int32_t (*const MopiAnimalMimicry[kAnimalMimicrySlots])(Task*);

Task* AL_CreateBubble(const Vec3& position, const Vec3& velocity);
Task* AL_CreateProp(Task* creature);
int32_t AL_GetBubbleCount();

// Watching in front of music object A or B (classes 201 and 202).
int32_t AL_BehaviorWatchSpotA(Task* creature);
int32_t AL_BehaviorWatchSpotB(Task* creature);
