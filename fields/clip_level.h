#pragma once
// Provisional: the least the start-up needs of the hub fields' clip-level
// routines until the fields are built. Replaced by the fields' own code.
#include <cstdint>

// Apply the clip level to two hub fields' model data (nothing to apply yet).
void ApplyClipLevelA(int32_t clipLevel);
void ApplyClipLevelB(int32_t clipLevel);
