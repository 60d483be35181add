#pragma once
// Steamvault's own data: the land of its four acts (stage_data.cpp lays it
// out along the roads its runs take), its level-wide pack table (the stage's
// objects, its enemies and the boss life gauge) and its act pack groups,
// each keyed by level 12 and the act.
#include <cstdint>

#include "platform/kv/math.h"

struct TexList;

// One act's strip of floor: its centre line and width.
struct SteamvaultRoad {
    int act;
    Vec3 from, to;
    float width;
};
extern const SteamvaultRoad SteamvaultRoads[];
extern const int SteamvaultRoadCount;

// The lists the act groups load; the tank, cargo and hall objects draw with
// them. Act 3's "STEAMVAULT4" is act 2's list.
struct SteamvaultActTexlistSet {
    TexList* steamvault1; // act 0's objects
    TexList* surface;     // "STEAMVAULT_SUIMEN": the animated water
    TexList* column;      // "STEAMVAULT_COLUMN": the pour's rings and foam
    TexList* steamvault2; // act 1
    TexList* steamvault3; // act 2's hall
    TexList* steamvault4; // the cargo cars, acts 2 and 3
    TexList* robotv;      // "ROBOTV": the talking monitor's message, act 1
};
extern const SteamvaultActTexlistSet SteamvaultActTexlists;

// The highest floor of the act at (x, z) not above y, or `fallback` where
// none is.
float SteamvaultGroundHeight(int act, float x, float y, float z, float fallback);

void BindSteamvaultStageData();
