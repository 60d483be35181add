#pragma once
// Provisional: the least the start-up needs of the hub fields' clip-level
// routines until the fields are built. Replaced by the fields' own code.
#include <cstdint>

// The game knows these two routines only by these names: each applies the
// clip level (0 most detail .. 2 least) to the model data of one of two hub
// fields; B also edits the four models that the start-up's arena routine
// edits. Nothing to apply until the fields' data exists.
void ApplyClipLevelA(int32_t clipLevel);
void ApplyClipLevelB(int32_t clipLevel);
