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
// each), joined by straight strips of kTidemarlCourseWidth.
struct TidemarlCourse {
    const Vec3* corners;
    int cornerCount;
};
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
extern TexPackTableEntry TidemarlObjectTexPacks[];
extern const ActPathList TidemarlPathLists[];

// One path of an act's list as the stage holds it (point count, length).
struct TidemarlPathShape {
    uint16_t points;
    float length;
};

void BindTidemarlStageData();
