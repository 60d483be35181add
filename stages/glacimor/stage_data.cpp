#include "stages/glacimor/stage_data.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "core/bind/land_records.h"
#include "core/draw/stand_in_models.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "enemies/enemy_models.h"
#include "objects/common/rope_bridge.h"
#include "objects/object_system.h"
#include "stages/common/act_path_lists.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "stages/common/quad_models.h"
#include "stages/common/road_height.h"
#include "stages/glacimor/avalanche.h"
#include "stages/glacimor/board_run.h"
#include "stages/glacimor/crystals.h"
#include "stages/glacimor/glacimor.h"
#include "stages/glacimor/giant_icicle.h"
#include "stages/glacimor/goal_gem.h"
#include "stages/glacimor/ice_bars.h"
#include "stages/glacimor/ice_blocks.h"
#include "stages/glacimor/joins.h"
#include "stages/glacimor/lids.h"
#include "stages/glacimor/rolling_rock.h"
#include "stages/glacimor/scenery.h"
#include "stages/glacimor/slope_runners.h"
#include "stages/glacimor/snow_door.h"
#include "stages/glacimor/snow_spray.h"
#include "stages/glacimor/snow_rocks.h"
#include "stages/glacimor/stage_effects.h"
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
    {2, {-5364.0f, -3385.0f, -2144.2f}, {-5853.3f, -3385.0f, -2522.7f}, 600.0f, 0},
    {2, {-5853.3f, -3385.0f, -2522.7f}, {-3798.0f, -23289.0f, -5526.0f}, 600.0f, 0},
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
TexList objectTexlist, skyTexlist, gemTexlist;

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

// The big crystal stands on its foot at its first frame and lies along +x
// at its thirtieth, where its two lying collision shapes are (axis 44 up,
// from x 0 to 180): it turns a quarter about z round a pivot 44 up.
constexpr float kTopplePivot = 44.0f, kToppleLength = 280.0f;
constexpr uint32_t kToppleFrames = 30;
const MotionKeyRotation kToppleKeys[2] = {{0, 0, 0, 0}, {kToppleFrames - 1, 0, 0, -0x4000}};
MotionKeyEntry toppleKeys[4] = {{.list = kToppleKeys}, {.count = 2}, {.list = nullptr}, {.count = 0}};
Motion toppleMotion{toppleKeys, kToppleFrames, kKeyAngles, 1};
Action toppleAction{};

Action* ToppleAction() {
    const float middle = kToppleLength / 2 - kTopplePivot;
    ObjectNode* column = stand_in::BoxNode({{0, middle, 0}, {50.0f, kToppleLength / 2, 50.0f}}, 0xFFC0E8FF);
    ObjectNode* pivot = stand_in::Group({column});
    pivot->position = {0, kTopplePivot, 0};
    toppleAction = {pivot, &toppleMotion};
    return &toppleAction;
}

// Balloons in four colours; the crystals round their collision shapes, the
// toppling one falling over.
void BuildBalloonsAndCrystals() {
    BalloonCrystalModelSet& m = BalloonCrystalModels;
    const uint32_t balloons[4] = {0xFFE04040, 0xFFE0D040, 0xFF40C060, 0xFF4070E0};
    for (int i = 0; i < 4; ++i) m.balloons[i] = stand_in::BoxNode(Sphere({0, 20, 0}, 12.0f), balloons[i]);
    m.crystals[0] = stand_in::BoxNode(Cylinder({0, -1, 0}, 9.0f, 18.0f), 0xFFB0E0FF);
    m.crystals[1] = stand_in::BoxNode(Cylinder({0, -1, 0}, 7.0f, 14.0f), 0xFFA0D0F8);
    m.crystals[2] = stand_in::BoxNode(Cylinder({0, -1, 0}, 5.0f, 10.0f), 0xFF90C0F0);
    m.topple = ToppleAction();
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

// Snow mounds, rocks and stones, large to small, whiter the larger; the
// post round its collision; the water rocks dark and wet.
void BuildSnowRocks() {
    SnowRockModelSet& m = SnowRockModels;
    for (int i = 0; i < kSnowRockKinds; ++i) {
        const float r = i == 0 ? 60.0f : i < 5 ? 45.0f : i < 9 ? 25.0f : 12.0f;
        const uint32_t shade = static_cast<uint32_t>(0xF0 - 6 * i);
        const uint32_t colour = 0xFF000000 | (shade - 0x10) << 16 | (shade - 0x08) << 8 | shade;
        m.rocks[i] = stand_in::BoxNode(Extent{{0, r / 2, 0}, {r, r / 2, r}}, colour);
    }
    m.post = stand_in::BoxNode(Cylinder({-1.0f, 3.0f, -0.1f}, 3.0f, 33.5f), 0xFF7A5A3A);
    const uint32_t wet[3] = {0xFF506070, 0xFF405868, 0xFF607080};
    for (int i = 0; i < 3; ++i) m.waterRocks[i] = stand_in::BoxNode(Extent{{0, 8, 0}, {20.0f + 6 * i, 8.0f, 16.0f}}, wet[i]);
}

// The common scenery round its collision shapes; houses large boxes; the
// plants flat tufts; the bone a long arch; the pillars in their pieces.
void BuildScenery() {
    GlacimorSceneryModelSet& m = GlacimorSceneryModels;
    const Extent fence{{0, 10, 0}, {22, 10, 2}};
    const Extent tree{{0, 40, 0}, {10, 40, 10}};
    const Extent shapes[kSceneryCommonCount] = {
        {{0, 3, 0}, {10, 3, 5}}, {{0, -1, 0}, {14, 2.5f, 14}}, {{0, -5, 0}, {24, 5, 24}},
        {{0, -7, 0}, {25, 7, 25}}, {{0, -8, 0}, {31, 8, 31}}, fence, fence, fence, fence,
        {{0, 40, 0}, {60, 40, 50}}, {{0, 45, 0}, {50, 45, 60}}, {{0, 35, 0}, {70, 35, 40}}, {{0, 50, 0}, {45, 50, 45}},
        tree, tree, tree, tree, {{0, 3, 0}, {10, 3, 5}}, {{0, 5, 0}, {48, 6, 6}},
    };
    const uint32_t colours[kSceneryCommonCount] = {
        0xFFA07840, 0xFF8090A0, 0xFF708898, 0xFF6880A0, 0xFF6078A8, 0xFF906840, 0xFF986C44, 0xFF8C6438,
        0xFF94683C, 0xFFC05040, 0xFFB06048, 0xFFA07050, 0xFF905848, 0xFF2E7A3E, 0xFF6A5A48, 0xFF625242,
        0xFF5A4A3C, 0xFFAA8450, 0xFF8A6238,
    };
    for (int i = 0; i < kSceneryCommonCount; ++i) m.common[i] = stand_in::BoxNode(shapes[i], colours[i]);
    const uint32_t plants[kSortedDecorations] = {0xFFD0D8E0, 0xFFC8D0D8, 0xFFC0C8D0, 0xFFA89070, 0xFF98805C};
    for (int i = 0; i < kSortedDecorations; ++i)
        m.decorations[i] = stand_in::BoxNode(Extent{{0, 12, 0}, {10, 12, 10}}, plants[i]);
    m.bone = stand_in::BoxNode(Extent{{0, 20, 0}, {90, 20, 14}}, 0xFFF0EAD8);
    m.pillarBase = stand_in::BoxNode(Extent{{1, -70, 0}, {6, 10, 6}}, 0xFF9A8A70);
    m.pillarTop = stand_in::BoxNode(Extent{{1, -40, 0}, {6, 30, 6}}, 0xFFB09A78);
    for (int i = 0; i < kPillarPieces; ++i) m.pillarPieces[i] = stand_in::BoxNode(Sphere({0, 0, 0}, 4.0f), 0xFFB09A78);
    m.pillar = stand_in::BoxNode(Cylinder({0, -36, 0}, 4.0f, 36.0f), 0xFF8E7E66);
    m.pillarDyn = stand_in::BoxNode(Extent{{30, 60, 0}, {24, 30, 34}}, 0xFF7E6E58);
}

// The icicle rises from its tip to its root; the ramp a wedge of ice; the blocks
// two boxes each, their pieces small shards.
void BuildIcePieces() {
    IcePieceModelSet& m = IcePieceModels;
    m.icicle = stand_in::BoxNode(Extent{{0, 37, 0}, {8, 37, 8}}, 0xFFC8F0FF);
    m.iceJump = stand_in::BoxNode(Extent{{0, 10, 0}, {30, 10, 60}}, 0xFFA8DCF8);
    const uint32_t ice[3] = {0xFFB8E8FF, 0xFF98D8F8, 0xFF88C8F0};
    for (int s = 0; s < 3; ++s) {
        m.blocks[s][0] = stand_in::BoxNode(Extent{{0, 25, 0}, {26, 25, 26}}, ice[s]);
        m.blocks[s][1] = stand_in::BoxNode(Extent{{0, 75, 0}, {20, 25, 20}}, ice[s]);
        m.pieces[s] = stand_in::BoxNode(Sphere({0, 0, 0}, 5.0f), ice[s]);
    }
}

// The effects' sprites: a burst, a cloud and a flash, eight frames each.
void BuildEffects() {
    static Sprite burst{{0, 0, 0}, 5.0f, 5.0f, 0, stand_in::NoTextures(), stand_in::Frames(16, 10)};
    static Sprite cloud{{0, 0, 0}, 0.3f, 0.3f, 0, stand_in::NoTextures(), stand_in::Frames(48, 8)};
    static Sprite flash{{0, 0, 0}, 1.0f, 1.0f, 0, stand_in::NoTextures(), stand_in::Frames(16, 8)};
    GlacimorEffectSprites = {&burst, &cloud, &flash, stand_in::NoTextures(), stand_in::NoTextures(),
                             stand_in::NoTextures()};
    // The snow a fast runner throws up: small white flakes.
    SnowSprayObject = stand_in::BoxNode(Sphere({0, 0, 0}, 2.0f), 0xFFF8FCFF);
    SnowSprayTexlist = stand_in::NoTextures();
}

// The giant icicle: its shaft, the icicle (its land too), the falling
// pieces and the glow round its middle.
void BuildGiantIcicle() {
    GiantIcicleModelSet& m = GiantIcicleModels;
    m.shaft = stand_in::BoxNode(Extent{{0, -560, -110}, {110, 300, 6}}, 0xFF7890A8);
    m.icicle = stand_in::BoxNode(Extent{{0, -280, 0}, {60, 200, 60}}, 0xFFD0F4FF);
    m.piece = stand_in::BoxNode(Extent{{0, -12, 0}, {6, 12, 6}}, 0xFFB8E4F8);
    m.glow = stand_in::BoxNode(Extent{{0, 0, 0}, {66, 20, 66}}, 0xFF80E0FF);
    IcicleDustTexlist = stand_in::NoTextures();
    IcicleDustFrames = stand_in::Frames(24, 8);
}

// The snow door a slab, its chain links small boxes; the bridge a run of
// planks between its posts.
constexpr int kBridgePlanks = 16;
constexpr float kBridgeLength = 347.75f, kBridgeHalfWidth = 20.0f, kBridgeRail = 30.0f;
BridgeData glacimorBridge;

void BuildDoorAndBridge() {
    SnowDoorModels.door = stand_in::BoxNode(Extent{{2.5f, 60, 0}, {2.5f, 60, 30}}, 0xFF8A6A50);
    SnowDoorModels.link = stand_in::BoxNode(Sphere({0, 0, 0}, 2.0f), 0xFF505860);
    std::vector<Vec3> points;
    std::vector<int16_t> floor;
    const float step = kBridgeLength / static_cast<float>(kBridgePlanks - 1);
    for (int k = 0; k < kBridgePlanks; ++k) {
        const float x = k + 1 == kBridgePlanks ? kBridgeLength : step * static_cast<float>(k);
        points.insert(points.end(), {{x, kBridgeRail, kBridgeHalfWidth}, {x, 0.0f, kBridgeHalfWidth},
                                     {x, 0.0f, -kBridgeHalfWidth}, {x, kBridgeRail, -kBridgeHalfWidth}});
        if (k + 1 < kBridgePlanks) {
            const auto at = [](int plank, int j) { return static_cast<int16_t>(4 * plank + j); };
            floor.insert(floor.end(), {at(k, 1), at(k, 2), at(k + 1, 1), at(k + 1, 2)});
        }
    }
    BridgeData& d = glacimorBridge;
    d.model = stand_in::Quads(points, floor, 0xFF9A7A50);
    const auto plank = [](int k, uint16_t* out) {
        for (int j = 0; j < 4; ++j) out[j] = static_cast<uint16_t>(4 * k + j);
    };
    plank(0, d.firstPlank);
    plank(1, d.secondPlank);
    plank(kBridgePlanks - 2, d.secondLastPlank);
    plank(kBridgePlanks - 1, d.lastPlank);
    for (uint16_t j = 0; j < 4; ++j) d.base[j] = j;
    const float box[6] = {0.0f, kBridgeLength, -10.0f, kBridgeRail, -kBridgeHalfWidth - 2.5f, kBridgeHalfWidth + 2.5f};
    std::copy(std::begin(box), std::end(box), d.box);
    d.length = kBridgeLength;
    d.plankScale = 1.0f;
    d.texlist = stand_in::NoTextures();
    d.postModel = stand_in::Box(Extent{{0, 0.5f, 0}, {1.5f, 1.0f, 1.5f}}, 0xFF6A4A30);
    d.ropeModel = stand_in::Box(Extent{{0.5f, 0, 0}, {0.5f, 0.5f, 0.5f}}, 0xFFC0B090);
    d.plankModel = stand_in::Box(Extent{{0, 0, 0}, {step / 2 - 1.0f, 2.0f, kBridgeHalfWidth}}, 0xFF9A7A50);
    d.params = nullptr;
    SnowDoorModels.bridge = &d;
}

// The ice bars' blocks, fragments and glints; the rolling rock; the lids
// whole and broken (the rim the root, its pieces round it); the runners
// and their pieces.
void BuildBarsRockLidsAndRunners() {
    const uint32_t bars[2] = {0xFF9CE0FF, 0xFF7CC8F8};
    static Sprite glints[2] = {{{0, 0, 0}, 1.0f, 1.0f, 0, stand_in::NoTextures(), stand_in::Frames(8, 8)},
                               {{0, 0, 0}, 1.0f, 1.0f, 0, stand_in::NoTextures(), stand_in::Frames(8, 8)}};
    for (int k = 0; k < 2; ++k) {
        IceBarModels.blocks[k] = stand_in::BoxNode(Extent{{0, -10, -0.7f}, {15, 10, 14}}, bars[k]);
        IceBarModels.fragments[k] = stand_in::BoxNode(Sphere({0, 0, 0}, 1.5f), bars[k]);
        IceBarModels.glints[k] = &glints[k];
    }
    RollingRockModel = stand_in::BoxNode(Sphere({0, 12.4f, 0}, 18.0f), 0xFFE8ECF4);
    LidModels.medium = stand_in::BoxNode(Extent{{0, -2, 0}, {30, 2, 30}}, 0xFFA8E0F0);
    LidModels.large = stand_in::BoxNode(Extent{{0, -2, 0}, {45, 2, 45}}, 0xFF98D4EC);
    const auto broken = [](float half, int pieces, uint32_t colour) {
        ObjectNode* rim = stand_in::BoxNode(Extent{{0, -2, half}, {half, 2, 3}}, colour);
        ObjectNode** link = &rim->child;
        for (int i = 0; i < pieces; ++i) {
            ObjectNode* p = stand_in::BoxNode(Sphere({0, 0, 0}, half / 6.0f), colour);
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(pieces);
            p->position = {std::cos(a) * half * 0.6f, -2.0f, std::sin(a) * half * 0.6f};
            *link = p;
            link = &p->sibling;
        }
        return rim;
    };
    LidModels.mediumBrokenA = broken(30.0f, 13, 0xFFA8E0F0);
    LidModels.mediumBrokenB = broken(30.0f, 13, 0xFFB0E4F4);
    LidModels.largeBroken = broken(45.0f, 17, 0xFF98D4EC);
    SlopeRunnerModels.runner = stand_in::BoxNode(Extent{{0, 12, 0}, {10, 12, 16}}, 0xFFF0F4FF);
    SlopeRunnerModels.piece = stand_in::BoxNode(Sphere({0, 0, 0}, 10.0f), 0xFFC8D8E8);
    BuildSlopeRunnerPaths();
}

// Act 2's paths are the runners': the first starts them.
const ActPathList glacimorPathLists[] = {
    {static_cast<uint32_t>(Level::Glacimor << 8 | 2), GlacimorAct2Paths},
    {0xFFFF, nullptr},
};

bool built = false;

} // namespace

float GlacimorGroundHeight(int act, float x, float z, float fallback) {
    return HighestRoadHeight(
        GlacimorRoads, GlacimorRoadCount, [act](const GlacimorRoad& r) { return r.act == act && r.groupBits == 0; }, x, z, fallback);
}

// The four slots (the object pack, the tank's pack, the gem's), then the
// extra lists: the snowman's pack, up to the first entry without a list.
// The two enemies' lists are theirs (enemies/enemy_models.h).
TexPackTableEntry GlacimorObjectTexPacks[] = {
    {"OBJ_GLACIMOR", &objectTexlist}, {"E_KAD", &EnemyKadroPackTexlist}, {"MURKO_EME", &gemTexlist},
    {nullptr, nullptr},               {"E_SMAN", &EnemySmanPackTexlist},  {nullptr, nullptr},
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
        BuildSnowRocks();
        BuildScenery();
        BuildIcePieces();
        BuildEffects();
        BuildGiantIcicle();
        BuildDoorAndBridge();
        BuildBarsRockLidsAndRunners();
    }
    for (int act = 0; act < 4; ++act) LandTableSlots[Level::Glacimor * kLandActCount + act] = &landTables[act];
    StageObjectTexTable[Level::Glacimor] = GlacimorObjectTexPacks;
    AddActPathLists(glacimorPathLists);
    LevelSpriteGroupLists[Level::Glacimor] = GlacimorSpriteGroups;
}
