#include "stages/gusteryn/stage_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <vector>

#include "bosses/common/life_gauge.h"
#include "bosses/robots/q703/q703.h"
#include "enemies/misc/boss_title.h"
#include "core/bind/land_records.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "objects/common/path_objects.h"
#include "objects/object_system.h"
#include "objects/path.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "stages/common/act_path_lists.h"
#include "stages/common/quad_models.h"
#include "stages/gusteryn/bridges.h"
#include "stages/gusteryn/gusteryn.h"
#include "stages/gusteryn/models.h"
#include "stages/gusteryn/props.h"
#include "stages/gusteryn/whirlwind.h"
#include "stages/gusteryn/wind.h"
#include "stages/gusteryn/wind_paths.h"

// Act 0 runs along the valley floor to the whirlwind's anchor; act 1 is the
// floor inside the whirlwind; act 2 the high ground above it.
const GusterynGround GusterynGrounds[3] = {
    {{2900.0f, -421.0f, -1665.0f}, 1800.0f},
    {{3254.0f, -430.0f, -1665.0f}, 900.0f},
    {{3254.0f, 2300.0f, -1665.0f}, 1800.0f},
};

const GusterynPathRow GusterynPathRows[7] = {
    {0, 156, 972.4f, WindPathExec, {2300.0f, -401.0f, -1465.0f}, {0.9f, 0.3f, 0.0f}},
    {2, 204, 1721.8f, WindPathExec, {2600.0f, 2320.0f, -1365.0f}, {1.0f, 0.0f, 0.0f}},
    {2, 201, 2253.3f, WindPathExec, {2600.0f, 2320.0f, -1965.0f}, {1.0f, 0.0f, 0.0f}},
    {2, 184, 555.8f, WindPathExec, {3554.0f, 2320.0f, -1665.0f}, {0.0f, 0.5f, 1.0f}},
    {2, 81, 1130.8f, PathRideTrigger, {2500.0f, 2320.0f, -1065.0f}, {1.0f, 0.0f, 0.0f}},
    {2, 81, 1130.9f, PathRideTrigger, {2500.0f, 2320.0f, -2265.0f}, {1.0f, 0.0f, 0.0f}},
    {2, 74, 3539.3f, WhirlwindCarryPathExec, kCarryPathCollider, {0.0f, 1.0f, 0.0f}},
};

namespace {

constexpr uint32_t kLandAttributes = kMatTextured | kMatNoLighting;
constexpr uint32_t kSkyAttributes = kMatTextured | kMatNoLighting;
constexpr int kGroundCells = 6;
const char* const kLandPacks[3] = {"GUSTERYN01", "GUSTERYN02", "GUSTERYN03"};

QuadModelStore store;
std::vector<LandEntry> entries[3];
LandTable landTables[3];
TexList landTexlists[3];
TexList skyTexlists[3];
TexList objectTexlist, q703Texlist, gemTexlist;
TexList extraTexlists[12];

constexpr size_t kPathCount = std::size(GusterynPathRows);
std::vector<PathPoint> pathPoints[kPathCount];
PathData paths[kPathCount];
PathData* act0Paths[2];
PathData* act2Paths[7];

// Whether the ground's cell holds one of the robot Q-703's landing spots or
// a point of its fight camera's line: those cells are sunk.
bool InQ703Pit(float x0, float z0, float cell) {
    auto in = [&](const Vec3& p) { return p.x >= x0 && p.x < x0 + cell && p.z >= z0 && p.z < z0 + cell; };
    for (const Vec3& spot : Q703Kind.spots)
        if (in(spot)) return true;
    return in(Q703Kind.cameraSegment[0]) || in(Q703Kind.cameraSegment[1]);
}

float Q703PitFloor(float top) {
    float floor = top;
    for (const Vec3& spot : Q703Kind.spots) floor = std::min(floor, spot.y - 14.0f);
    return floor;
}

// Q-703's landing spots lie below act 0's ground: the cells round them and
// round its camera's line are a pit whose floor lies 14 below the lowest
// spot, with a wall up to the ground wherever the pit meets the ground.
void AddQ703PitCell(float x0, float z0, float cell, float top, uint32_t& texture) {
    const float floor = Q703PitFloor(top), half = cell / 2;
    const uint32_t t = texture++ % kGusterynLandTextures;
    store.AddLand(entries[0], store.Grid({x0, floor, z0}, {half, 0, 0}, {0, 0, half}, 2, 2, t, kLandAttributes),
                  kLandSolid | kLandDrawable);
    const Vec3 corners[5] = {{x0, floor, z0}, {x0 + cell, floor, z0}, {x0 + cell, floor, z0 + cell},
                             {x0, floor, z0 + cell}, {x0, floor, z0}};
    const float beyond[4][2] = {{0, -cell}, {cell, 0}, {0, cell}, {-cell, 0}};
    for (int side = 0; side < 4; ++side) {
        if (InQ703Pit(x0 + beyond[side][0], z0 + beyond[side][1], cell)) continue;
        const Vec3 a = corners[side], b = corners[side + 1];
        Model* wall = store.Grid(a, {0, top - floor, 0}, {(b.x - a.x) / 2, 0, (b.z - a.z) / 2}, 1, 2, t, kLandAttributes);
        store.AddLand(entries[0], wall, kLandSolid | kLandDrawable);
    }
}

// A pad 14 below each of Q-703's spots.
void AddQ703Pads(uint32_t texture) {
    constexpr float kPad = 40.0f;
    for (const Vec3& spot : Q703Kind.spots) {
        Model* pad = store.Grid({spot.x - kPad / 2, spot.y - 14.0f, spot.z - kPad / 2}, {kPad / 2, 0, 0},
                                {0, 0, kPad / 2}, 2, 2, texture % kGusterynLandTextures, kLandAttributes);
        store.AddLand(entries[0], pad, kLandSolid | kLandDrawable);
    }
}

void BuildLand(int act) {
    const GusterynGround& g = GusterynGrounds[act];
    const float half = g.side / 2, cell = g.side / kGroundCells;
    uint32_t texture = 0;
    // Strips of the ground, each in its own land texture, so a frame shows
    // which one it drew; a strip breaks round act 0's pit.
    for (int row = 0; row < kGroundCells; ++row) {
        const float x0 = g.centre.x - half + cell * row, z0 = g.centre.z - half;
        int first = 0;
        for (int col = 0; col <= kGroundCells; ++col) {
            const bool pit = col < kGroundCells && act == 0 && InQ703Pit(x0, z0 + cell * col, cell);
            if (col < kGroundCells && !pit) continue;
            if (col > first) {
                Model* m = store.Grid({x0, g.centre.y, z0 + cell * first}, {cell, 0, 0}, {0, 0, cell}, 1, col - first,
                                      texture++ % kGusterynLandTextures, kLandAttributes);
                store.AddLand(entries[act], m, kLandSolid | kLandDrawable);
            }
            if (pit) AddQ703PitCell(x0, z0 + cell * col, cell, g.centre.y, texture);
            first = col + 1;
        }
    }
    if (act == 0) AddQ703Pads(texture++);
    landTables[act] = {static_cast<int16_t>(entries[act].size()), 0, kLandTablePack, 0, 3000.0f, entries[act].data(),
                       nullptr, kLandPacks[act], &landTexlists[act], 0};
}

// Four upright walls around the origin from bottom to top, one node each,
// chained as siblings: a sky band or a whirlwind layer.
ObjectNode* Ring(float radius, float bottom, float top, uint32_t texture) {
    ObjectNode* first = nullptr;
    ObjectNode* last = nullptr;
    const Vec3 corners[5] = {{-radius, 0, -radius}, {radius, 0, -radius}, {radius, 0, radius}, {-radius, 0, radius},
                             {-radius, 0, -radius}};
    for (int i = 0; i < 4; ++i) {
        const Vec3 a = corners[i], b = corners[i + 1];
        Model* m = store.Grid({a.x, bottom, a.z}, {0, top - bottom, 0}, {b.x - a.x, 0, b.z - a.z}, 1, 2, texture,
                              kSkyAttributes);
        ObjectNode* n = store.Node(m);
        if (last != nullptr) last->sibling = n;
        else first = n;
        last = n;
    }
    return first;
}

void BuildSky() {
    // Act 0: five bands of sky, drawn scaled about five times around the camera.
    for (int i = 0; i < 5; ++i)
        GusterynSky.act0Layers[i] = Ring(2000.0f - 100.0f * i, 30.0f * i - 100.0f, 2000.0f - 200.0f * i, i % 6);
    for (int i = 0; i < 3; ++i) GusterynSky.act1Walls[i] = Ring(500.0f - 60.0f * i, -800.0f, 2600.0f, i % 3);
    for (int i = 0; i < 4; ++i) GusterynSky.act2Layers[i] = Ring(3000.0f - 200.0f * i, -500.0f + 300.0f * i, 500.0f + 300.0f * i, i % 3);
    GusterynSky.swirl = static_cast<Model*>(Ring(40.0f, -30.0f, 30.0f, 6)->model);
    for (int act = 0; act < 3; ++act) GusterynSky.packs[act] = &skyTexlists[act];
}

void BuildWindModels() {
    for (int i = 0; i < 3; ++i) {
        Model* leaf = store.Grid({-1.0f, 0.0f, -1.0f}, {2.0f, 0, 0}, {0, 0, 2.0f}, 1, 1, 10 + i, kSkyAttributes);
        GusterynWind.leaves[i] = store.Node(leaf);
    }
    for (int i = 0; i < 3; ++i) {
        GusterynWhirlwind.layers[i] = static_cast<Model*>(Ring(60.0f + 25.0f * i, 0.0f, 400.0f, 20 + i)->model);
    }
}

void BuildPaths() {
    size_t k0 = 0, k2 = 0;
    for (size_t n = 0; n < kPathCount; ++n) {
        const GusterynPathRow& row = GusterynPathRows[n];
        const Vec3 d = row.to;
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const Vec3 u{d.x / len, d.y / len, d.z / len};
        const float step = row.length / static_cast<float>(row.points - 1);
        std::vector<PathPoint>& pts = pathPoints[n];
        for (int i = 0; i < row.points; ++i) {
            const bool last = i + 1 == row.points;
            pts.push_back({0, 0, last ? 0.0f : step, row.from.x + u.x * step * i, row.from.y + u.y * step * i,
                           row.from.z + u.z * step * i});
        }
        paths[n] = {kPathOpen, 0, row.points, row.length, pts.data(), row.start};
        if (row.act == 0) act0Paths[k0++] = &paths[n];
        else act2Paths[k2++] = &paths[n];
    }
    act0Paths[k0] = nullptr;
    act2Paths[k2] = nullptr;
}

bool built = false;

} // namespace

// Acts 0 and 2 have paths; act 1 has none.
static const ActPathList GusterynPathLists[] = {
    {static_cast<uint32_t>(Level::Gusteryn << 8 | 0), act0Paths},
    {static_cast<uint32_t>(Level::Gusteryn << 8 | 2), act2Paths},
    {0xFFFF, nullptr},
};

// The stage-object pack first; the gem's own list is the goal gem's.
static TexPackTableEntry GusterynObjectTexPacks[] = {
    {"OBJ_GUSTERYN", &objectTexlist},      {"GUSTERYN_Q703", &q703Texlist},
    {"E_SAI", &extraTexlists[0]},          {"E_LEON", &extraTexlists[1]},
    {"OUM", &extraTexlists[2]},            {"KUJA", &extraTexlists[3]},
    {"FENNORACE", &extraTexlists[4]},      {"CINDREL_MEXPLOSION", &extraTexlists[5]},
    {"TUBA", &extraTexlists[6]},           {"E_SNAKE", &extraTexlists[7]},
    {"MOGU", &extraTexlists[8]},           {"MURKO_EME", &gemTexlist},
    {"GOMA", &extraTexlists[9]},           {"MURKO_LIFEGAUGE", &BossLifeGaugeTexlist},
    // Q-703's title draws from the font.
    {nullptr, &BossTitleTexlist},
    {nullptr, nullptr},
};

void BindGusterynStageData() {
    if (!built) {
        built = true;
        for (int act = 0; act < 3; ++act) BuildLand(act);
        BuildSky();
        BuildWindModels();
        BuildPaths();
        BuildGusterynObjectModels(&objectTexlist);
    }
    for (int act = 0; act < 3; ++act) LandTableSlots[Level::Gusteryn * kLandActCount + act] = &landTables[act];
    StageObjectTexTable[Level::Gusteryn] = GusterynObjectTexPacks;
    GusterynProps.gemTexlist = &gemTexlist;
    // The shot bridge's target breaks into pieces under the "E_SAI" pack.
    GusterynBridges.targetTexlist = &extraTexlists[0];
    AddActPathLists(GusterynPathLists);
}
