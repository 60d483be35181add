#pragma once
// Dunmarro's own stage data, built into the program: the course's models
// (gates, ramp, rocks, pillars, cacti, frog, the snakes' parts, the sky),
// the paths the rolling heads and sand snakes follow, its texture lists and
// the sand-spray sprite group. BindDunmarroStageData puts them where the
// game looks for them.
#include "platform/kv/math.h"

struct TexPackTableEntry;

// The hill: a flat start pad, then the slope down along +x from the origin,
// then a flat foot where the frog waits; the course is 2400 wide about z 0.
inline constexpr float kDunmarroSlopeLength = 4000.0f;
inline constexpr float kDunmarroSlopeDrop = 0.3f; // height lost per unit along x
inline constexpr float kDunmarroCourseWidth = 2400.0f;
inline constexpr float kDunmarroPadLength = 1200.0f;
// The hill's height at x (the start pad above 0, the foot beyond the slope).
float DunmarroGroundHeight(float x);
// The run's end, where the scene after the run stands the rider with the
// frog: a flat sand pad of its own, far off the hill, its side this long.
inline constexpr Vec3 kDunmarroRunEnd = {1365.5f, -7370.0f, -15515.7f};
inline constexpr float kDunmarroRunEndSide = 200.0f;
// Textures in the land pack "SANDBOARD01".
inline constexpr uint32_t kDunmarroLandTextures = 4;


void BindDunmarroStageData();
// The slot rows of the run's own kinds (kind_slots.cpp).
void RegisterDunmarroKindSlots();
