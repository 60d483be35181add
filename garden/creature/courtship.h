#pragma once
// Courtship: a creature ready to breed sits in a ring of flowers and waits;
// another that comes upon it walks up, the two dance, and the visitor lays
// the egg of their combined gene.
#include <cstdint>

struct Task;

int32_t AL_BehaviorBreedAlone(Task* creature);
int32_t AL_BehaviorMate(Task* creature);
