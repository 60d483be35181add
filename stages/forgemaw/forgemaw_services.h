#pragma once
// Provisional: the least the start-up needs of the Forgemaw stage until the
// stage itself is built. Replaced by the stage's own code.
#include <cstdint>

// Applies the clip level to the area's model data (nothing to apply yet).
void ApplyClipLevelToForgemaw(int32_t clipLevel);
