#include "stages/cindrel/stage_data.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "core/bind/land_records.h"
#include "core/draw/stand_in_models.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "stages/cindrel/breaking_steps.h"
#include "stages/cindrel/cindrel.h"
#include "stages/cindrel/eruption.h"
#include "stages/cindrel/fires.h"
#include "stages/cindrel/ladders.h"
#include "stages/cindrel/lava.h"
#include "stages/cindrel/mechanisms.h"
#include "stages/cindrel/propeller.h"
#include "stages/cindrel/rock_piles.h"
#include "stages/cindrel/rocks.h"
#include "stages/common/box_models.h"
#include "stages/common/quad_models.h"

// Each act's road runs straight along the (-x, -z) diagonal, the way the
// camera first looks. Act 0 runs along the top of the climb at 1134, past
// the flat top where the rock piles stand (-573, 1134, 0) and over the lava
// sea, to a cliff beyond the sea's edge; below it the floor runs on to the
// spot that leads to act 1 (-3667, 0, -2319). Act 1 goes on along the same
// line at 400, over lava pools, so that a player running on from the spot
// runs it; act 2 runs along the volcano's floor.
const CindrelRoad CindrelRoads[] = {
    {0, {-606.9f, 1134.0f, 741.1f}, {-1828.5f, 1134.0f, -480.5f}, 260.0f},
    {0, {-1828.5f, 0.0f, -480.5f}, {-3667.0f, 0.0f, -2319.0f}, 260.0f},
    {0, {-3667.0f, 0.0f, -2319.0f}, {-3879.1f, 0.0f, -2531.1f}, 260.0f},
    {1, {-4162.0f, 400.0f, -2814.0f}, {-6283.3f, 400.0f, -4935.3f}, 260.0f},
    {2, {0.0f, 0.0f, 0.0f}, {-1800.0f, 0.0f, -1800.0f}, 260.0f},
};
const int CindrelRoadCount = static_cast<int>(std::size(CindrelRoads));
// The flat top between the road and the rock piles, and where the first
// pile throws the player.
const CindrelPad CindrelPads[] = {
    {0, {-766.75f, 1134.0f, 193.75f}, 700.0f},
    {0, {-931.0f, 856.0f, -933.0f}, 240.0f},
};
const int CindrelPadCount = static_cast<int>(std::size(CindrelPads));

namespace {

constexpr uint32_t kLandAttributes = kMatTextured | kMatNoLighting;
const char* const kLandPacks[3] = {"CINDREL01", "CINDREL02", "CINDREL03"};
constexpr float kStripLength = 300.0f;
constexpr float kSceneryOffset = 220.0f, kSceneryHeight = 60.0f, kSceneryWidth = 20.0f;

// Object pack textures, one run per kind.
constexpr uint32_t kSkyTexture = 0, kCloudTexture = 4, kRaftTexture = 10, kPileTexture = 12, kDebrisTexture = 14,
                   kAct2GroundTexture = 16, kStepTexture = 20, kPropellerTexture = 32, kJetTexture = 36,
                   kFootholdTexture = 38, kEruptTexture = 40, kRockTexture = 44;

QuadModelStore store;
std::vector<LandEntry> entries[3];
LandTable landTables[3];
TexList landTexlists[3];
TexList objectTexlist, lavaTexlist;

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The road in strips of about kStripLength, one land texture each.
void AddRoad(const CindrelRoad& road, uint32_t& texture) {
    const float dx = road.to.x - road.from.x, dz = road.to.z - road.from.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    const Vec3 side{-dz / length * road.width / 2, 0.0f, dx / length * road.width / 2};
    const int strips = std::max(1, static_cast<int>(std::ceil(length / kStripLength)));
    for (int i = 0; i < strips; ++i) {
        const Vec3 a = Lerp(road.from, road.to, static_cast<float>(i) / strips);
        const Vec3 b = Lerp(road.from, road.to, static_cast<float>(i + 1) / strips);
        const Vec3 origin{a.x - side.x, a.y, a.z - side.z};
        Model* m = store.Grid(origin, {b.x - a.x, b.y - a.y, b.z - a.z}, {2 * side.x, 0, 2 * side.z}, 1, 2,
                              texture++ % kCindrelLandTextures, kLandAttributes);
        store.AddLand(entries[road.act], m, kLandSolid | kLandDrawable);
    }
}

void AddPad(const CindrelPad& pad, uint32_t& texture) {
    const float h = pad.side / 2;
    Model* m = store.Grid({pad.centre.x - h, pad.centre.y, pad.centre.z - h}, {pad.side, 0, 0}, {0, 0, pad.side}, 2, 2,
                          texture++ % kCindrelLandTextures, kLandAttributes);
    store.AddLand(entries[pad.act], m, kLandSolid | kLandDrawable);
}

// Draw-only rock columns beside act 0's road, left and right in turn,
// until the table is as long as the game's (the clip level drops some).
void AddAct0Scenery() {
    std::vector<LandEntry>& list = entries[0];
    const int wanted = kCindrelAct0LandEntries - static_cast<int>(list.size());
    const CindrelRoad& down = CindrelRoads[1];
    const float dx = down.to.x - down.from.x, dz = down.to.z - down.from.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    const Vec3 across{-dz / length, 0.0f, dx / length};
    for (int i = 0; i < wanted; ++i) {
        const float t = (static_cast<float>(i / 2) + 0.5f) / static_cast<float>((wanted + 1) / 2);
        const float sideSign = (i % 2) == 0 ? 1.0f : -1.0f;
        const Vec3 at = Lerp(down.from, down.to, t);
        const Vec3 foot{at.x + across.x * kSceneryOffset * sideSign, at.y - 20.0f,
                        at.z + across.z * kSceneryOffset * sideSign};
        Model* m = store.Grid({foot.x - dx / length * kSceneryWidth / 2, foot.y, foot.z - dz / length * kSceneryWidth / 2},
                              {0, kSceneryHeight, 0}, {dx / length * kSceneryWidth, 0, dz / length * kSceneryWidth}, 1,
                              1, static_cast<uint32_t>(i) % kCindrelLandTextures, kLandAttributes);
        store.AddLand(list, m, kLandDrawable);
    }
}

void BuildLand() {
    uint32_t texture[3] = {0, 0, 0};
    for (const CindrelRoad& road : CindrelRoads) AddRoad(road, texture[road.act]);
    for (const CindrelPad& pad : CindrelPads) AddPad(pad, texture[pad.act]);
    AddAct0Scenery();
    for (int act = 0; act < 3; ++act) {
        landTables[act] = {static_cast<int16_t>(entries[act].size()), 0, kLandTablePack, 0, 3000.0f,
                           entries[act].data(), nullptr, kLandPacks[act], &landTexlists[act], 0};
    }
}

// Four bands of sky round the volcano, far beyond every road.
void BuildSky() {
    constexpr float r = 20000.0f, bottom = -6000.0f, top = 16000.0f;
    const Vec3 corners[5] = {{-r, 0, -r}, {r, 0, -r}, {r, 0, r}, {-r, 0, r}, {-r, 0, -r}};
    for (int i = 0; i < 4; ++i) {
        const Vec3 a = corners[i], b = corners[i + 1];
        CindrelSky.sky[i] = store.Grid({a.x, bottom, a.z}, {0, top - bottom, 0}, {b.x - a.x, 0, b.z - a.z}, 1, 2,
                                       kSkyTexture + static_cast<uint32_t>(i), kLandAttributes);
    }
    CindrelSky.cloudModel =
        store.Grid({-1000.0f, 0.0f, -1000.0f}, {2000.0f, 0, 0}, {0, 0, 2000.0f}, 1, 1, kCloudTexture, kLandAttributes);
    CindrelSky.cloud = store.Node(CindrelSky.cloudModel);
    CindrelSky.act2Collision =
        store.Node(store.Grid({-100.0f, 0.0f, -100.0f}, {200.0f, 0, 0}, {0, 0, 200.0f}, 1, 1, kAct2GroundTexture,
                              kLandAttributes));
}

// The lava surfaces draw with "YOUGAN_ANIM": their first material's texture
// is the animation frame.
void BuildLava() {
    CindrelLava.sea = store.Node(
        store.Grid({-2084.0f, 0.0f, -1830.0f}, {4168.0f, 0, 0}, {0, 0, 3660.0f}, 4, 4, 0, kLandAttributes));
    CindrelLava.robotFloor =
        store.Grid({-1260.0f, 0.0f, -720.0f}, {2477.0f, 0, 0}, {0, 0, 1440.0f}, 2, 2, 0, kLandAttributes);
    CindrelLava.pool = store.Grid({-150.0f, 0.0f, -150.0f}, {300.0f, 0, 0}, {0, 0, 300.0f}, 1, 1, 0, kLandAttributes);
    CindrelLava.raft = box_models::Box(40.0f, 8.0f, 40.0f, kRaftTexture);
    CindrelLava.texlist = &lavaTexlist;
}

// The piles' pieces: low rocks on the flat top beside their smoke points.
void BuildPiles() {
    int n = 0;
    for (int i = 0; i < 8; ++i) {
        const RockSmokePoint& s = RockSmokeA[i % 4];
        const float x = s.point.x + 12.0f * static_cast<float>(i / 4) - 6.0f, z = s.point.z + 10.0f * static_cast<float>(i % 2);
        ObjectNode* piece = box_models::BoxNode(7.0f, 4.0f, 7.0f, kPileTexture);
        piece->position = {x, CindrelGroundHeight(0, x, z, s.point.y), z};
        CindrelPiles.pileA[n++] = piece;
    }
    CindrelPiles.pileA[n] = nullptr;
    ObjectNode* last = nullptr;
    for (int i = 0; i < 10; ++i) {
        const float a = static_cast<float>(i) * 0.6283185f;
        const float x = kRockPileCentre.x + 22.0f * std::cos(a), z = kRockPileCentre.z + 22.0f * std::sin(a);
        ObjectNode* piece = box_models::BoxNode(8.0f, 4.0f, 8.0f, kPileTexture + 1);
        piece->position = {x, CindrelGroundHeight(0, x, z, kRockPileCentre.y), z};
        if (last != nullptr) last->sibling = piece;
        else CindrelPiles.pileB = piece;
        last = piece;
    }
    CindrelPiles.debris = box_models::BoxNode(6.0f, 8.0f, 6.0f, kDebrisTexture);
}

// Stand-ins for the placed kinds, sized after their collision shapes.
void BuildObjects() {
    for (int i = 0; i < kBreakStepShapes; ++i)
        BreakStepModels[i] = box_models::Box(5.0f, 9.0f, 10.0f, kStepTexture + static_cast<uint32_t>(i));
    Model* disc = box_models::Box(23.0f, 4.0f, 23.0f, kPropellerTexture);
    CindrelPropeller.platform = box_models::NodeOf(disc);
    CindrelPropeller.base = disc;
    CindrelPropeller.baseFar = disc;
    CindrelPropeller.blades = box_models::Box(20.0f, 1.0f, 3.0f, kPropellerTexture + 1);
    CindrelPropeller.bladesFar = CindrelPropeller.blades;
    CindrelFires.jet = box_models::Box(10.0f, 22.0f, 10.0f, kJetTexture);
    CindrelFootholdModel = box_models::Box(18.0f, 8.0f, 18.0f, kFootholdTexture);
    CindrelEruption.crater = box_models::Box(30.0f, 10.0f, 30.0f, kEruptTexture);
    CindrelEruption.rock = box_models::BoxNode(6.0f, 8.0f, 6.0f, kEruptTexture + 1);
    CindrelEruption.blob = box_models::Box(1.0f, 2.0f, 1.0f, kEruptTexture + 2);
    // Rocks and poles: boxes as wide as their shapes' radii.
    for (int i = 0; i < kRockShapes; ++i) {
        const float r = RockShapeRadii[i] * 0.7f;
        RockShapeModels[i] = box_models::BoxNode(r, r * 1.2f, r, kRockTexture + static_cast<uint32_t>(i));
    }
    for (int i = 0; i < kPoleShapes; ++i)
        PoleShapeModels[i] = box_models::BoxNode(3.0f, PoleShapeRadii[i] * 2.0f, 3.0f, kRockTexture + 6);
    // The ladders lie along their local -z, the way their paths climb.
    for (int i = 0; i < kLadderTypes; ++i) {
        const LadderType& t = LadderTypes[i];
        LadderModels[i] = stand_in::BoxNode({t.centre, {t.radius, 2.0f, t.height}}, 0xFF8A6A3A);
    }
}

bool built = false;

} // namespace

float CindrelGroundHeight(int act, float x, float z, float fallback) {
    for (const CindrelRoad& road : CindrelRoads) {
        if (road.act != act) continue;
        const float dx = road.to.x - road.from.x, dz = road.to.z - road.from.z;
        const float len2 = dx * dx + dz * dz;
        const float t = ((x - road.from.x) * dx + (z - road.from.z) * dz) / len2;
        if (t < 0.0f || t > 1.0f) continue;
        const float px = road.from.x + dx * t - x, pz = road.from.z + dz * t - z;
        if (px * px + pz * pz > road.width * road.width / 4) continue;
        return road.from.y + (road.to.y - road.from.y) * t;
    }
    for (const CindrelPad& pad : CindrelPads) {
        if (pad.act == act && std::fabs(x - pad.centre.x) <= pad.side / 2 && std::fabs(z - pad.centre.z) <= pad.side / 2)
            return pad.centre.y;
    }
    return fallback;
}

// The four slots (the object list first, the lava's second), then no extra lists.
TexPackTableEntry CindrelObjectTexPacks[] = {
    {"OBJ_CINDREL", &objectTexlist}, {"YOUGAN_ANIM", &lavaTexlist}, {nullptr, nullptr},
    {nullptr, nullptr},              {nullptr, nullptr},
};

void BindCindrelStageData() {
    if (!built) {
        built = true;
        BuildLand();
        BuildSky();
        BuildLava();
        BuildPiles();
        BuildObjects();
    }
    for (int act = 0; act < 3; ++act) LandTableSlots[Level::Cindrel * kLandActCount + act] = &landTables[act];
    StageObjectTexTable[Level::Cindrel] = CindrelObjectTexPacks;
}
