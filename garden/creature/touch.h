#pragma once
// What a creature does with what it bumps into: a fruit it grabs and eats,
// a hat it puts on or throws away.
#include <cstdint>

struct Task;

int32_t AL_BehaviorApproachFruit(Task* creature);
int32_t AL_BehaviorApproachHat(Task* creature);
int32_t AL_BehaviorHoldHat(Task* creature);
int32_t AL_BehaviorWearHat(Task* creature);
int32_t AL_BehaviorDropHat(Task* creature);
