#pragma once
// Dunmarro's own stage data, built into the program: the course's models
// (gates, ramp, rocks, pillars, cacti, frog, the snakes' parts, the sky),
// the paths the rolling heads and sand snakes follow, its texture lists and
// the sand-spray sprite group. BindDunmarroStageData puts them where the
// game looks for them.
#include "platform/kv/math.h"

struct TexPackTableEntry;

// The slope the paths run down: from the top, along -z, dropping.
inline constexpr Vec3 kDunmarroSlopeTop{0.0f, 0.0f, 0.0f};
inline constexpr float kDunmarroSlopeDrop = 0.5f; // per unit along

extern TexPackTableEntry DunmarroObjectTexPacks[];

void BindDunmarroStageData();
