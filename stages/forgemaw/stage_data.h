#pragma once
// Forgemaw's own stage data, built into the program: the land of acts 0-2
// (act 0 from Ryn's robot drop down the hall to the cage, the upper floor
// above it, the sinking lift's shaft down to the way out, the high floor of
// her second pickup; act 1 from gate G up the climb to the cage; act 2's
// floor under the cage), act 1's doubled glass pieces and turning fans, and
// the texture lists. BindForgemawStageData puts them where the game looks
// for them.
#include <cstdint>

#include "platform/kv/math.h"

struct TexPackTableEntry;

// One road piece of an act: from `from` to `to` on its centre line (the
// heights may differ: a ramp), `width` across.
struct ForgemawRoad {
    int8_t act;
    Vec3 from, to;
    float width;
};
extern const ForgemawRoad ForgemawRoads[];
extern const int ForgemawRoadCount;

// Textures of each land pack ("FORGEMAW01" .. "FORGEMAW03").
constexpr uint32_t kForgemawLandTextures = 8;

// The fixed points the land is laid through.
constexpr Vec3 kForgemawRobotDrop{170.0f, -160.0f, 550.0f};
constexpr Vec3 kForgemawHideSpot{412.0f, -232.0f, -1563.0f};
constexpr Vec3 kForgemawCageLow{1271.0f, -239.0f, -1457.0f};
constexpr Vec3 kForgemawCageHigh{1271.0f, 154.0f, -1457.0f};
constexpr float kForgemawLiftBottom = -804.1f;
constexpr Vec3 kForgemawAct1Gate{79.3f, -3237.86f, -347.0f};
constexpr Vec3 kForgemawAct1Cage{1061.34f, -1624.85f, -850.0f};
constexpr Vec3 kForgemawAct2Floor{1071.7f, -2.0f, -518.0f};

// The height of the act's road under (x, z); `fallback` off it.
float ForgemawGroundHeight(int act, float x, float z, float fallback);


void BindForgemawStageData();
