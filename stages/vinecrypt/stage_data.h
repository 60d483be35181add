#pragma once
// Vinecrypt's own stage data, built into the program: the land of its three
// acts (straight roads through the acts' fixed points), the animated water
// pieces, the sky and act-2 water models, the texture lists, and the
// stand-ins of its placed kinds (the game's data gives no models of them).
// BindVinecryptStageData puts them where the game looks for them.
#include <cstdint>

#include "platform/kv/math.h"

struct TexPackTableEntry;

// One act's road piece: from `from` to `to` on its centre line at its
// height, `width` across; `soft` ground a digger sinks into.
struct VinecryptRoad {
    int8_t act;
    Vec3 from, to;
    float width;
    bool soft = false;
};
extern const VinecryptRoad VinecryptRoads[];
extern const int VinecryptRoadCount;

// Textures in each land pack ("VINECRYPT01" .. "VINECRYPT03"): the act's
// water animation takes pictures 47-60 (act 0) and 68-81 (act 1).
constexpr uint32_t kVinecryptLandTextures[3] = {61, 82, 4};
constexpr uint32_t kVinecryptObjectTextures = 32, kVinecryptSkyTextures = 4;

// Act 1's floor where Brakklod stands at the ruin's end: 80 along +x and 60
// along +z from this corner, at its height.
constexpr Vec3 kVinecryptLightFloorCorner = {7378.0f, -2192.0f, 1276.0f};
// The height of the act's road under (x, z); `fallback` off it.
float VinecryptGroundHeight(int act, float x, float z, float fallback);


void BindVinecryptStageData();
