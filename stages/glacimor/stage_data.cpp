#include "stages/glacimor/stage_data.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "core/bind/land_records.h"
#include "core/draw/stand_in_models.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "stages/common/quad_models.h"
#include "stages/glacimor/avalanche.h"
#include "stages/glacimor/board_run.h"
#include "stages/glacimor/crystals.h"
#include "stages/glacimor/glacimor.h"
#include "stages/glacimor/goal_gem.h"
#include "stages/glacimor/joins.h"
#include "stages/glacimor/windmill.h"

// Act 0's road runs down to its exit spot (1082, 336, 356) and on, the way
// act 1's road then leads: from the act-0/1 join to act 1's exit spot
// (481, 366, -202). Act 2 begins there: a floor on to the board stand, a
// slope down to the hand-over ground round (16.44, 267.6, -79.45), which
// runs on some 450 along the avalanche's line (the snow mass throws a rider
// still walking to the board on down it, and he must walk back), a ramp
// onto the avalanche's line, that line down past its stop (y -3385) to the
// trigger at the foot of the slope, a chute down to the foot of the run
// (-3798, -23289, -5526) and a floor beyond it for the gem; above the
// hand-over ground, on the avalanche's line, the pad where a run begun in
// act 2 starts and is kicked off down the line (132, 375, -42). Act 3 is a
// cave walk down the same diagonal past the region splits (x 1666 and
// 1612), with ledges above y 200 and a pool below y 0 that the regions
// switch.
const GlacimorRoad GlacimorRoads[] = {
    {0, {1820.0f, 336.0f, 1109.0f}, {1040.0f, 336.0f, 329.0f}, 260.0f, 0},
    {1, {1110.0f, 336.0f, 399.0f}, {440.0f, 366.0f, -271.0f}, 260.0f, 0},
    {2, {503.2f, 366.0f, -207.8f}, {347.6f, 366.0f, -363.4f}, 240.0f, 0},
    {2, {418.3f, 366.0f, -292.7f}, {81.4f, 262.0f, -66.3f}, 200.0f, 0},
    {2, {150.0f, 262.0f, -30.0f}, {-422.4f, 262.0f, -247.8f}, 260.0f, 0},
    {2, {-422.4f, 262.0f, -247.8f}, {-1384.0f, -1126.0f, -616.9f}, 1000.0f, 0},
    {2, {-1384.0f, -1126.0f, -616.9f}, {-5364.0f, -3385.0f, -2144.2f}, 1600.0f, 0},
    {2, {-5364.0f, -3385.0f, -2144.2f}, {-5644.0f, -3385.0f, -2251.7f}, 600.0f, 0},
    {2, {-5644.0f, -3385.0f, -2251.7f}, {-3798.0f, -23289.0f, -5526.0f}, 600.0f, 0},
    {2, {-3896.2f, -23289.0f, -5351.8f}, {-3405.0f, -23289.0f, -6223.0f}, 800.0f, 0},
    {2, {150.7f, 375.0f, -34.8f}, {113.3f, 375.0f, -49.2f}, 50.0f, 0},
    {3, {1980.0f, 0.0f, 330.0f}, {1300.0f, 0.0f, -350.0f}, 300.0f, 0},
    {3, {1900.0f, 250.0f, 430.0f}, {1666.0f, 250.0f, 196.0f}, 80.0f, 0x40},
    {3, {1666.0f, 250.0f, 196.0f}, {1400.0f, 250.0f, -70.0f}, 80.0f, 0x20},
    {3, {1950.0f, -60.0f, 100.0f}, {1612.0f, -60.0f, -238.0f}, 80.0f, 0x10},
};
const int GlacimorRoadCount = static_cast<int>(std::size(GlacimorRoads));

namespace {

constexpr uint32_t kLandAttributes = kMatTextured | kMatNoLighting;
const char* const kLandPacks[4] = {"GLACIMOR01", "GLACIMOR02", "GLACIMOR03", "GLACIMOR04"};
constexpr float kStripLength = 300.0f;
constexpr uint32_t kSwitchedLand = 0x20000000;

QuadModelStore store;
std::vector<LandEntry> entries[4];
LandTable landTables[4];
TexList landTexlists[4];
TexList objectTexlist, skyTexlist, kadroTexlist, gemTexlist;

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The road in strips of about kStripLength, the land textures in turn.
void AddRoad(const GlacimorRoad& road, uint32_t& texture) {
    const float dx = road.to.x - road.from.x, dz = road.to.z - road.from.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    const float slope = std::fabs(road.to.y - road.from.y);
    const Vec3 side{-dz / length * road.width / 2, 0.0f, dx / length * road.width / 2};
    const int strips = std::max(1, static_cast<int>(std::ceil(std::max(length, slope) / kStripLength)));
    for (int i = 0; i < strips; ++i) {
        const Vec3 a = Lerp(road.from, road.to, static_cast<float>(i) / strips);
        const Vec3 b = Lerp(road.from, road.to, static_cast<float>(i + 1) / strips);
        const Vec3 origin{a.x - side.x, a.y, a.z - side.z};
        Model* m = store.Grid(origin, {b.x - a.x, b.y - a.y, b.z - a.z}, {2 * side.x, 0, 2 * side.z}, 1, 2,
                              texture++ % 4, kLandAttributes);
        uint32_t flags = kLandSolid | kLandDrawable;
        if (road.groupBits != 0) flags |= kSwitchedLand;
        store.AddLand(entries[road.act], m, flags);
        entries[road.act].back().groupBits = road.groupBits;
    }
}

void BuildLand() {
    uint32_t texture[4] = {0, 0, 0, 0};
    for (const GlacimorRoad& road : GlacimorRoads) AddRoad(road, texture[road.act]);
    for (int act = 0; act < 4; ++act) {
        landTables[act] = {static_cast<int16_t>(entries[act].size()), 0, kLandTablePack, 0, 3000.0f,
                           entries[act].data(), nullptr, kLandPacks[act], &landTexlists[act], 0};
    }
    // The cave's pool is its water: the shimmer cycles its picture.
    int target = 0;
    for (LandEntry& e : entries[3]) {
        if (e.groupBits != 0x10 || target >= kShimmerTargets) continue;
        auto* model = static_cast<Model*>(e.object->model);
        if (model != nullptr && model->materialCount > 0) ShimmerTargets[target++] = &model->materials[0];
    }
}

// Three walls of sky round the camera, one "bg_glacimor" picture each: the
// near ridge, the far range and the high cloud band.
void BuildSky() {
    constexpr float r = 2600.0f;
    const float heights[3][2] = {{-1200.0f, 600.0f}, {-600.0f, 1400.0f}, {1200.0f, 2200.0f}};
    for (int i = 0; i < 3; ++i) {
        const float radius = r - 300.0f * static_cast<float>(i);
        Model* m = store.Grid({-radius, heights[i][0], radius}, {0, heights[i][1] - heights[i][0], 0},
                              {2 * radius, 0, 0}, 1, 4, static_cast<uint32_t>(i), kLandAttributes);
        GlacimorSky.trees[i] = store.Node(m);
    }
    GlacimorSky.texlist = &skyTexlist;
}

using stand_in::Cylinder;
using stand_in::Extent;
using stand_in::Sphere;

// The avalanche: its wave (nine rows of eight vertices) across the slope,
// its spray fan (eleven rows of nine), the sliding mass (56 quads), chunks
// and the cloud and spray sprites.
void BuildAvalanche() {
    AvalancheModelSet& a = AvalancheModels;
    Model* wave = store.Grid({-200.0f, 0.0f, 60.0f}, {0, 260.0f, 0}, {400.0f, 0, 0}, 8, 7, 0, kLandAttributes);
    a.wave = store.Node(wave);
    a.scroll = wave->meshes;
    a.spray = store.Node(store.Grid({-220.0f, 0.0f, 0.0f}, {0, 220.0f, 120.0f}, {440.0f, 0, 0}, 10, 8, 1,
                                    kLandAttributes));
    Model* mass = store.Grid({-150.0f, 0.0f, -100.0f}, {0, 0, 200.0f}, {300.0f, 0, 0}, 7, 8, 2, kLandAttributes);
    a.mass = store.Node(mass);
    a.massScroll = mass->meshes;
    a.chunkSmall = stand_in::BoxNode(Sphere({0, 0, 0}, 6.0f), 0xFFE8F0FF);
    a.chunkLarge = stand_in::BoxNode(Sphere({0, 0, 0}, 18.0f), 0xFFD8E4F4);
    a.frontTexlist = &objectTexlist;
    static Sprite cloud{{0, 0, 0}, 1.0f, 1.0f, 0, stand_in::NoTextures(), stand_in::Frames(64, 8)};
    static Sprite spray{{0, 0, 0}, 1.0f, 1.0f, 0, stand_in::NoTextures(), stand_in::Frames(12)};
    a.cloudSprite = &cloud;
    a.spraySprite = &spray;
}

// The board stand: ten pieces round the board (F), sized to the stand's box
// (80 by 45 by 180 behind it); the gate a hoop post over its capsule.
void BuildBoardRun() {
    BoardRunModelSet& b = BoardRunModels;
    const uint32_t colours[10] = {0xFF9FB8D0, 0xFF8AA6C4, 0xFF7E98B8, 0xFF6E8AAC, 0xFF5E7CA0,
                                  0xFFE05030, 0xFF4E6E94, 0xFF6E8AAC, 0xFF5E7CA0, 0xFF7E98B8};
    for (int i = 0; i < 10; ++i) {
        const bool board = i == 5;
        const Extent e = board ? Extent{{0, 8, 0}, {4.0f, 1.0f, 14.0f}} : Extent{{0, 5, 0}, {2.5f, 5.0f, 2.5f}};
        b.pieces[i] = stand_in::BoxNode(e, colours[i]);
    }
    b.gate = stand_in::BoxNode(Cylinder({0, 6, 0}, 20.0f, 34.0f), 0xFF60C0E0);
}

// The joins: floors from act 0's end into act 1, and from act 1's end to
// act 2's, their roots where the level task lays them.
void BuildJoins() {
    Model* j12 = store.Grid({-60.0f, 0.0f, -60.0f}, {120.0f, 0, 0}, {0, 0, 120.0f}, 1, 1, 0, kLandAttributes);
    Model* j23 = store.Grid({-60.0f, 0.0f, -60.0f}, {120.0f, 0, 0}, {0, 0, 120.0f}, 1, 1, 1, kLandAttributes);
    GlacimorJoins.act12 = store.Node(j12, {1075.0f, 336.0f, 336.0f});
    GlacimorJoins.act23 = store.Node(j23, {410.0f, 365.0f, -105.0f});
}

// Balloons in four colours; the crystals round their collision shapes, the
// toppling one held still (its fall is the frame its exec counts).
void BuildBalloonsAndCrystals() {
    BalloonCrystalModelSet& m = BalloonCrystalModels;
    const uint32_t balloons[4] = {0xFFE04040, 0xFFE0D040, 0xFF40C060, 0xFF4070E0};
    for (int i = 0; i < 4; ++i) m.balloons[i] = stand_in::BoxNode(Sphere({0, 20, 0}, 12.0f), balloons[i]);
    m.crystals[0] = stand_in::BoxNode(Cylinder({0, -1, 0}, 9.0f, 18.0f), 0xFFB0E0FF);
    m.crystals[1] = stand_in::BoxNode(Cylinder({0, -1, 0}, 7.0f, 14.0f), 0xFFA0D0F8);
    m.crystals[2] = stand_in::BoxNode(Cylinder({0, -1, 0}, 5.0f, 10.0f), 0xFF90C0F0);
    ObjectNode* big = stand_in::Group({stand_in::BoxNode(Cylinder({0, -1, 0}, 60.0f, 90.0f), 0xFFC0E8FF),
                                       stand_in::BoxNode(Cylinder({180, -1, 0}, 50.0f, 90.0f), 0xFFB0DCF8)});
    m.topple = stand_in::Held(big, 30);
}

// The windmill: a post with the blade hub at its top, the blade a cross
// about that hub; the boards flat planks; the water grass a stack of four
// blades that sways.
void BuildWindmillBoardsAndGrass() {
    WindmillBoardGrassModelSet& m = WindmillBoardGrassModels;
    m.windmillBody = stand_in::BoxNode(Extent{{0, 30, 0}, {4.0f, 30.0f, 4.0f}}, 0xFF8A6A4A);
    m.windmillBlade = stand_in::BoxNode(Extent{{0, 60, 6}, {24.0f, 2.5f, 1.0f}}, 0xFFE8E0D0);
    m.windmillBlade->child = stand_in::BoxNode(Extent{{0, 60, 6}, {2.5f, 24.0f, 1.0f}}, 0xFFE8E0D0);
    m.boards[0] = stand_in::BoxNode(Extent{{0, 1, 0}, {20.0f, 1.0f, 6.0f}}, 0xFF9A7A50);
    m.boards[1] = stand_in::BoxNode(Extent{{0, 1, 0}, {30.0f, 1.0f, 8.0f}}, 0xFF8A6A40);
    const uint32_t greens[2] = {0xFF40A060, 0xFF308050};
    for (int k = 0; k < 2; ++k) {
        ObjectNode* blades = stand_in::Stack(4, {1.0f, 4.0f, 1.0f}, greens[k]);
        m.grass[k] = stand_in::Swinging(blades, 4, 29, 1200);
    }
}

void BuildGem() {
    const uint32_t colours[3] = {0xFF30D060, 0xFF3070F0, 0xFFF03040};
    for (int i = 0; i < 3; ++i) GlacimorGemModels.gems[i] = stand_in::BoxNode(Sphere({0, 0, 0}, 8.0f), colours[i]);
    GlacimorGemModels.texlist = &gemTexlist;
}

bool built = false;

} // namespace

float GlacimorGroundHeight(int act, float x, float z, float fallback) {
    // The highest road over the point: what one dropped there lands on.
    bool found = false;
    float top = fallback;
    for (const GlacimorRoad& road : GlacimorRoads) {
        if (road.act != act || road.groupBits != 0) continue;
        const float dx = road.to.x - road.from.x, dz = road.to.z - road.from.z;
        const float len2 = dx * dx + dz * dz;
        const float t = ((x - road.from.x) * dx + (z - road.from.z) * dz) / len2;
        if (t < 0.0f || t > 1.0f) continue;
        const float px = road.from.x + dx * t - x, pz = road.from.z + dz * t - z;
        if (px * px + pz * pz > road.width * road.width / 4) continue;
        const float y = road.from.y + (road.to.y - road.from.y) * t;
        if (!found || y > top) top = y;
        found = true;
    }
    return top;
}

// The four slots (the object pack, the tank's pack, the gem's), then the
// extra lists, none, up to the first entry without a list.
TexPackTableEntry GlacimorObjectTexPacks[] = {
    {"OBJ_GLACIMOR", &objectTexlist}, {"E_KAD", &kadroTexlist}, {"MURKO_EME", &gemTexlist},
    {nullptr, nullptr},               {nullptr, nullptr},
};

void BindGlacimorStageData() {
    if (!built) {
        built = true;
        BuildLand();
        BuildSky();
        BuildAvalanche();
        BuildBoardRun();
        BuildJoins();
        BuildBalloonsAndCrystals();
        BuildWindmillBoardsAndGrass();
        BuildGem();
    }
    for (int act = 0; act < 4; ++act) LandTableSlots[Level::Glacimor * kLandActCount + act] = &landTables[act];
    StageObjectTexTable[Level::Glacimor] = GlacimorObjectTexPacks;
}
