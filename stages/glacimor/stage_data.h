#pragma once
// Glacimor's own stage data, built into the program: the land of its four
// acts (roads through the acts' fixed points: act 0 to its exit spot, act 1
// from the join to its exit, act 2 from the hand-over down the avalanche's
// slope to the foot, act 3's cave with its region-switched pieces), the sky,
// the avalanche's, board run's, joins' and gem's models, and the texture
// lists. BindGlacimorStageData puts them where the game looks for them.
#include <cstdint>

#include "platform/kv/math.h"

struct TexPackTableEntry;

// One road piece of an act: from `from` to `to` on its centre line (the
// heights may differ: a slope), `width` across. Cave pieces switched by
// region carry their group bits.
struct GlacimorRoad {
    int8_t act;
    Vec3 from, to;
    float width;
    uint32_t groupBits; // 0: laid always; else switched by the cave's regions
};
extern const GlacimorRoad GlacimorRoads[];
extern const int GlacimorRoadCount;

// Textures in each land pack ("GLACIMOR01" .. "GLACIMOR04") and the object
// pack; the shimmer writes pictures 40-56 into act 3's water.
constexpr uint32_t kGlacimorLandTextures = 60;
constexpr uint32_t kGlacimorObjectTextures = 16, kGlacimorSkyTextures = 3;

// The height of the act's road under (x, z); `fallback` off it.
float GlacimorGroundHeight(int act, float x, float z, float fallback);

extern TexPackTableEntry GlacimorObjectTexPacks[];

void BindGlacimorStageData();
