#pragma once
// Aerolune's own stage data, built into the program: each act's deck laid
// round the act's deck origin, the sky's cloud sea and clouds, the part
// table's models and the stage's texture packs. BindAeroluneStageData puts
// them where the game looks for them.
#include <cstdint>

#include "platform/kv/math.h"

struct LandTable;
struct TexPackTableEntry;

// One act's deck: a floor from `from` to `to` (its height the points' y),
// `width` across.
struct AeroluneDeck {
    Vec3 from, to;
    float width;
};
extern const AeroluneDeck AeroluneDecks[3];
// Act 0's side platform, hidden while the camera is in the interior
// (land group 1); act 1's pieces that fall behind the player reach from
// the act's start back to z 0.
constexpr float kAeroluneAct1CollapseEdge = 0.0f;
// Act 2's floor under the deck where Brakklod stands as the last piece
// glows away: 200 a side from this corner toward -x and -z, at its height.
constexpr Vec3 kAeroluneGlowFloorCorner = {736.0f, 200.0f, 100.0f};

// Textures in each land pack ("AEROLUNE01" .. "AEROLUNE03") and in the
// object pack "OBJ_AEROLUNE".
constexpr uint32_t kAeroluneLandTextures = 4;
constexpr uint32_t kAeroluneObjectTextures = 214;
// The sky domes' pictures, the last two of the object pack: the sky over the
// cloud sea and the one seen from under it.
constexpr uint32_t kSkyDomeTextures[2] = {212, 213};
constexpr float kSkyDomeRadius = 20000.0f, kSkyDomeSink = 4000.0f;


void BindAeroluneStageData();
