#pragma once
// Cindrel's own stage data, built into the program: the land of its three
// acts (straight roads through the acts' fixed points), the sky and cloud
// models, the lava surfaces, its texture lists, and the stand-ins of its
// placed kinds (the game's data gives no models of them).
// BindCindrelStageData puts them where the game looks for them.
#include <cstdint>

#include "platform/kv/math.h"

struct TexPackTableEntry;

// One act's road: from `from` to `to` (its points are on the road's
// centre line at the road's height), `width` across.
struct CindrelRoad {
    int8_t act;
    Vec3 from, to;
    float width;
};
extern const CindrelRoad CindrelRoads[];
extern const int CindrelRoadCount;
// Land pads off the roads: a square of this side, its top at the centre.
struct CindrelPad {
    int8_t act;
    Vec3 centre;
    float side;
};
extern const CindrelPad CindrelPads[];
extern const int CindrelPadCount;

// Act 0's table is as long as the game's: the scenery past the road fills it.
constexpr int32_t kCindrelAct0LandEntries = 582;
// Textures in each land pack ("CINDREL01" .. "CINDREL03").
constexpr uint32_t kCindrelLandTextures = 4;
constexpr uint32_t kCindrelObjectTextures = 90, kCindrelLavaTextures = 12;

// The height of act's road (or pad) under (x, z); `fallback` off them.
float CindrelGroundHeight(int act, float x, float z, float fallback);


void BindCindrelStageData();
