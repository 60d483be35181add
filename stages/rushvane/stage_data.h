#pragma once
// Rushvane's own stage data, built into the program: the land of its three
// acts (a street to the act-0 exit, the tower ledge over the landing
// floor of the descent, the square of the act-2 loop road), the sky models,
// its texture lists, the models of its objects and its per-act path lists.
// BindRushvaneStageData puts them where the game looks for them.
#include <cstdint>
#include <vector>

#include "objects/object_system.h"
#include "platform/kv/math.h"

struct LandTable;
struct PathData;
struct TexList;
struct TexPackTableEntry;

// Each act's flat pieces: corner points of road strips (the floor's height
// at each) joined by strips of kRushvaneRoadWidth.
struct RushvaneCourse {
    const Vec3* corners;
    int cornerCount;
};
constexpr float kRushvaneRoadWidth = 240.0f;
extern const RushvaneCourse RushvaneCourses[3];

// Act 2's loop road: a rectangle from the origin whose perimeter is the
// loop path's length, and the square of ground it stands on.
constexpr float kRushvaneLoopWidth = 2500.0f;
constexpr float kRushvaneLoopDepth = 1556.3628f;
constexpr int kRushvaneLoopPoints = 200;
// Act 1's landing floor and its ledge.
constexpr float kRushvaneLandingY = -18800.0f;

// Textures in each land pack ("RUSHVANE01" .. "RUSHVANE03").
constexpr uint32_t kRushvaneLandTextures = 8;

extern LandTable RushvaneLandTables[3];
// The loop path the traffic drives and the open path beside it (act 2).
extern PathData* RushvaneLoopPath;

void BindRushvaneStageData();
// kind_slots.cpp: the slot rows of the city's own kinds (core/bind/slot_binding.h).
void RegisterRushvaneKindSlots();
// The lists made from texture names (the glow, the neon signs, the fountain's
// frames, the signboard pictures, the blinking panel) take their textures
// from the loaded object packs; returns how many entries found one.
uint32_t ShareRushvaneTextures();
std::vector<TexList*> RushvaneNamedTexlists();
