#pragma once
// Small helpers the behaviour routines share: the behaviour slot's state,
// a random frame count in a range, a chance.
#include <cstdint>

#include "core/game_random.h"
#include "garden/creature/mopi_task.h"

inline MopiBehaviorState& MopiRoutineState(Task* creature) { return AL_GetMopiWork(creature)->behaviour; }
// from..to inclusive.
inline int32_t MopiRandomFrames(int32_t from, int32_t to) {
    return from + static_cast<int32_t>(Random01() * static_cast<float>(to - from + 1));
}
inline bool MopiChance(float p) { return Random01() < p; }
