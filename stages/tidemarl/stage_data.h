#pragma once
// Tidemarl's own stage data, built into the program: the land of its three
// acts (a beach course each), the sky dome with the far sea, the sea quad,
// its texture lists (object packs, land packs, sky) and its per-act path
// lists. BindTidemarlStageData puts them where the game looks for them: the
// land slots of level 1, the stage-object pack table, the path-list table
// and the stage's own model records.
#include <cstdint>

#include "core/bind/land_records.h"
#include "objects/object_system.h"
#include "platform/kv/math.h"

struct PathData;
struct TexPackTableEntry;

// Where each act's course runs: its corner points (the floor's height at
// each), joined by straight strips of kTidemarlCourseWidth. One leg may be
// the floating bridge's: no strip is laid there, the bridge is the floor.
struct TidemarlCourse {
    const Vec3* corners;
    int cornerCount;
    int bridgeLeg; // -1: none
};
// Act 0's road crosses the floating bridge at the height of its deck on
// calm water.
constexpr float kTidemarlBridgeDeck = 8.0f;
constexpr float kTidemarlCourseWidth = 240.0f;
// A square of open beach of this side lies around each act's first corner,
// moved along x by the act's shift: act 0's lies inland of its start, so
// that the sea beside the start and its road is in view.
constexpr float kTidemarlBeachSide = 1600.0f;
constexpr float kTidemarlBeachShiftX[3] = {600.0f, 0.0f, 0.0f};
extern const TidemarlCourse TidemarlCourses[3];

// Textures in each land pack ("BEACH01" .. "BEACH03"); the pieces of an act
// take them in turn.
constexpr uint32_t kTidemarlLandTextures = 8;

extern LandTable TidemarlLandTables[3];

// The animated water of each act: one strip of land pieces per texture
// animation, beside the act's first leg (act 0: its third); the animations
// step their textures. Act 0's strips are the surface of the shallows:
// water, not solid, over a sandy bed this far below them that runs from the
// road's edge out under the whole strip, so what lives under water (bubbles
// rising from the bed) has a floor and a surface there. The other acts'
// strips lie on the open beach, drawn only.
constexpr float kTidemarlWaterBeside = 130.0f, kTidemarlWaterWidth = 80.0f;
constexpr float kTidemarlShallowsDepth = 30.0f;
// The act-0 land entry that the lowest detail hides, far beyond the end point.
constexpr Vec3 kTidemarlFarLandCentre{5909.7f, 441.5f, 775.2f};
constexpr float kTidemarlFarLandRadius = 38.5f;
extern TexPackTableEntry TidemarlObjectTexPacks[];

// One path of an act's list as the stage holds it (point count, length).
struct TidemarlPathShape {
    uint16_t points;
    float length;
};

void BindTidemarlStageData();
