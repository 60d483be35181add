#pragma once
// What a creature does with what it bumps into: a fruit it grabs and eats,
// a hat it puts on or throws away, a small animal it absorbs.
#include <cstdint>

struct Task;

int32_t AL_BehaviorApproachFruit(Task* creature);
int32_t AL_BehaviorApproachHat(Task* creature);
int32_t AL_BehaviorHoldHat(Task* creature);
int32_t AL_BehaviorWearHat(Task* creature);
int32_t AL_BehaviorDropHat(Task* creature);
int32_t AL_BehaviorApproachAnimal(Task* creature);
int32_t AL_BehaviorAbsorbAnimal(Task* creature);
// The spiral of sparkles that rises around a creature absorbing an animal.
Task* AL_AbsorbSparkle(Task* creature);
// What an absorbed animal of kind 0-14 gives the creature: its flag, some
// of its parts, a shift of the body toward its kind, its stat gains.
void AL_AbsorbAnimalKind(Task* creature, int32_t kind);
