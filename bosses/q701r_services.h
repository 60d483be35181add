#pragma once
// Provisional: the least the start-up needs of the Q701R boss until the
// boss is built. Replaced by the boss's own code.
#include <cstdint>

// Applies the clip level to the arena's model data (nothing to apply yet).
void Q701RFixModels(int32_t clipLevel);
