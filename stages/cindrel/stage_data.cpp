#include "stages/cindrel/stage_data.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "bosses/common/life_gauge.h"
#include "bosses/robots/q704/q704.h"
#include "enemies/misc/boss_title.h"
#include "core/bind/land_records.h"
#include "core/draw/stand_in_models.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "objects/object_system.h"
#include "objects/path.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "stages/cindrel/breaking_steps.h"
#include "stages/cindrel/creatures.h"
#include "stages/cindrel/cindrel.h"
#include "stages/cindrel/eruption.h"
#include "stages/cindrel/fires.h"
#include "stages/cindrel/ladders.h"
#include "stages/cindrel/lava.h"
#include "stages/cindrel/lights.h"
#include "stages/cindrel/mechanisms.h"
#include "stages/cindrel/propeller.h"
#include "stages/cindrel/pulley.h"
#include "stages/cindrel/rock_piles.h"
#include "stages/cindrel/rocks.h"
#include "stages/cindrel/scenery.h"
#include "stages/cindrel/swinging.h"
#include "stages/common/act_path_lists.h"
#include "stages/common/quad_models.h"
#include "stages/common/road_height.h"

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
    // The robot Q-704's ground in act 1, low under its three landing spots
    // (the robot leaves a spot whose floor lies at 36 or lower) yet above
    // the lava sea, which spreads under it at 28 when Q-702 plays; and the
    // way down to it from the act's start, the other way from its road.
    {1, {-2000.0f, 32.0f, 2750.0f}, {-2550.0f, 32.0f, 2400.0f}, 400.0f},
    {1, {-4162.0f, 400.0f, -2814.0f}, {-2150.0f, 32.0f, 2650.0f}, 200.0f},
    // Act 0's way up from the foot of the climb, where Zibex is left once
    // the fortress has passed, to the top road's start: out along +z, then
    // back up the road's own line.
    {0, {18.0f, 38.0f, 636.0f}, {453.8f, 535.0f, 1801.8f}, 260.0f},
    {0, {453.8f, 535.0f, 1801.8f}, {-606.9f, 1134.0f, 741.1f}, 260.0f},
};
const int CindrelRoadCount = static_cast<int>(std::size(CindrelRoads));
// The flat top between the road and the rock piles, and where the first
// pile throws the player.
const CindrelPad CindrelPads[] = {
    {0, {-766.75f, 1134.0f, 193.75f}, 700.0f},
    {0, {-931.0f, 856.0f, -933.0f}, 240.0f},
    // Q-704's raised pads, 14 below its landing spots.
    {1, {-2150.0f, 53.0f, 2650.0f}, 60.0f},
    {1, {-2300.0f, 53.0f, 2600.0f}, 60.0f},
    {1, {-2400.0f, 53.0f, 2500.0f}, 60.0f},
    // The ledge where Zibex waits for Torvy's plane and runs to leap aboard
    // as it passes, dipping, north of it; and where the plane leaves Torvy.
    {1, {-420.0f, 1039.6f, 3130.0f}, 120.0f},
    {1, {-545.6f, 1039.6f, 3060.9f}, 100.0f},
    // Where Zibex is left standing, out of view, once he has leapt aboard:
    // the play after the scene goes on with him there, clear of both pads.
    {1, {-451.6f, 1039.6f, 2985.9f}, 80.0f},
    // The ledge Zibex watches the fortress from, and the foot of the climb
    // where he is left after it.
    {0, {-45.0f, 643.0f, 503.0f}, 60.0f},
    {0, {18.0f, 38.0f, 636.0f}, 120.0f},
};
const int CindrelPadCount = static_cast<int>(std::size(CindrelPads));

namespace {

constexpr uint32_t kLandAttributes = kMatTextured | kMatNoLighting;
const char* const kLandPacks[3] = {"CINDREL01", "CINDREL02", "CINDREL03"};
constexpr float kStripLength = 300.0f;
constexpr float kSceneryOffset = 220.0f, kSceneryHeight = 60.0f, kSceneryWidth = 20.0f;

// Object pack textures of the sky, the clouds and act 2's collision floor.
constexpr uint32_t kSkyTexture = 0, kCloudTexture = 4, kAct2GroundTexture = 16;

QuadModelStore store;
std::vector<LandEntry> entries[3];
LandTable landTables[3];
TexList landTexlists[3];
TexList objectTexlist, lavaTexlist;

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The road in strips of about kStripLength, one land texture each; each
// strip is two squares side by side across its width.
void AddRoad(const CindrelRoad& road, uint32_t& texture) {
    ForEachRoadStrip(road.from, road.to, road.width, kStripLength, [&](Vec3 origin, Vec3 along, Vec3 across) {
        const Vec3 half{across.x / 2, across.y / 2, across.z / 2};
        Model* m = store.Grid(origin, along, half, 1, 2, texture++ % kCindrelLandTextures, kLandAttributes);
        store.AddLand(entries[road.act], m, kLandSolid | kLandDrawable);
    });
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
    CindrelLava.texlist = &lavaTexlist;
}

// Stand-ins for the placed kinds (the game's data gives us no models of
// them): boxes sized after their collision shapes, one colour per kind.
using stand_in::Cylinder;
using stand_in::Extent;
using stand_in::Sphere;

// A box standing on its origin: half sizes x and z, height h.
Extent Standing(float hx, float h, float hz) { return {{0.0f, h / 2, 0.0f}, {hx, h / 2, hz}}; }
Model* StandingBox(float hx, float h, float hz, uint32_t colour) { return stand_in::Box(Standing(hx, h, hz), colour); }
ObjectNode* StandingNode(float hx, float h, float hz, uint32_t colour) {
    return stand_in::BoxNode(Standing(hx, h, hz), colour);
}

// The piles' pieces: low rocks on the flat top beside their smoke points.
void BuildPiles() {
    int n = 0;
    for (int i = 0; i < 8; ++i) {
        const RockSmokePoint& s = RockSmokeA[i % 4];
        const float x = s.point.x + 12.0f * static_cast<float>(i / 4) - 6.0f, z = s.point.z + 10.0f * static_cast<float>(i % 2);
        ObjectNode* piece = StandingNode(7.0f, 4.0f, 7.0f, 0xFF5C4A3E);
        piece->position = {x, CindrelGroundHeight(0, x, z, s.point.y), z};
        CindrelPiles.pileA[n++] = piece;
    }
    CindrelPiles.pileA[n] = nullptr;
    ObjectNode* last = nullptr;
    for (int i = 0; i < 10; ++i) {
        const float a = static_cast<float>(i) * 0.6283185f;
        const float x = kRockPileCentre.x + 22.0f * std::cos(a), z = kRockPileCentre.z + 22.0f * std::sin(a);
        ObjectNode* piece = StandingNode(8.0f, 4.0f, 8.0f, 0xFF664E40);
        piece->position = {x, CindrelGroundHeight(0, x, z, kRockPileCentre.y), z};
        if (last != nullptr) last->sibling = piece;
        else CindrelPiles.pileB = piece;
        last = piece;
    }
    CindrelPiles.debris = StandingNode(6.0f, 8.0f, 6.0f, 0xFF4E3C30);
}

void BuildPlacedKinds() {
    for (int i = 0; i < kBreakStepShapes; ++i)
        BreakStepModels[i] = StandingBox(5.0f, 9.0f, 10.0f, 0xFF8C7B6B - 0x00040404u * static_cast<uint32_t>(i % 3));
    Model* disc = StandingBox(23.0f, 4.0f, 23.0f, 0xFF6E7F8C);
    CindrelPropeller.platform = stand_in::Node(disc);
    CindrelPropeller.base = disc;
    CindrelPropeller.baseFar = disc;
    CindrelPropeller.blades = StandingBox(20.0f, 1.0f, 3.0f, 0xFFB8C4CC);
    CindrelPropeller.bladesFar = CindrelPropeller.blades;
    CindrelFires.jet = StandingBox(10.0f, 22.0f, 10.0f, 0xFF5A4A42);
    CindrelFootholdModel = StandingBox(18.0f, 8.0f, 18.0f, 0xFF7A6650);
    CindrelEruption.crater = StandingBox(30.0f, 10.0f, 30.0f, 0xFF3A2A26);
    CindrelEruption.rock = StandingNode(6.0f, 8.0f, 6.0f, 0xFF4A3A32);
    CindrelEruption.blob = StandingBox(1.0f, 2.0f, 1.0f, 0xFFFF7A1A);
    CindrelLava.raft = StandingBox(40.0f, 8.0f, 40.0f, 0xFF2E2A28);
    // Rocks and poles: boxes as wide as their shapes' radii.
    for (int i = 0; i < kRockShapes; ++i) {
        const float r = RockShapeRadii[i] * 0.7f;
        RockShapeModels[i] = StandingNode(r, r * 1.2f, r, 0xFF6A5A4E);
    }
    for (int i = 0; i < kPoleShapes; ++i)
        PoleShapeModels[i] = StandingNode(3.0f, PoleShapeRadii[i] * 2.0f, 3.0f, 0xFF54483E);
    // The formation is drawn and collided at a tenth of its size.
    DekaAction = stand_in::Held(StandingNode(900.0f, 1200.0f, 900.0f, 0xFF7D5C48), 120);
    // The ladders lie along their local -z, the way their paths climb.
    for (int i = 0; i < kLadderTypes; ++i) {
        const LadderType& t = LadderTypes[i];
        LadderModels[i] = stand_in::BoxNode({t.centre, {t.radius, 2.0f, t.height}}, 0xFF8A6A3A);
    }
}

// The swinging hazards: the paddle's post and blade, the hammer's base and
// its head at the arm's end.
void BuildSwingingKinds() {
    CindrelSwing.paddlePost = stand_in::Box(Cylinder({0, -32, 0}, 12.0f, 32.0f), 0xFF4C5660);
    CindrelSwing.paddle = stand_in::Box({{0, 0, -100}, {30, 2, 70}}, 0xFFC0392B);
    CindrelSwing.hammerBase = stand_in::Box({{0, -10, 0}, {15, 10, 15}}, 0xFF505050);
    CindrelSwing.hammer = stand_in::Box({{0, -32, -102}, {25, 25, 25}}, 0xFF8E44AD);
}

void BuildLightKinds() {
    CindrelLightModels& l = CindrelLights;
    l.lamp[0] = stand_in::BoxNode(Sphere({0, 0, 0}, 2.5f), 0xFFF5C542);
    l.lamp[1] = stand_in::BoxNode(Sphere({0, 0, 0}, 3.0f), 0xFFF0A030);
    l.glow = stand_in::Frames(32);
    l.glowTexlist = stand_in::NoTextures();
    l.lightBody = stand_in::Box(Cylinder({0, 0, 0}, 5.0f, 7.0f), 0xFF607080);
    l.lightPart = stand_in::BoxNode({{0, 0, 0}, {6.0f, 1.0f, 1.5f}}, 0xFFFFE080);
    l.lightPart->position = {0.0f, 8.0f, 0.0f};
    l.lightB = stand_in::BoxNode(Cylinder({0, 10, 0}, 5.0f, 7.0f), 0xFFE0D070);
    l.grave = stand_in::Box(Standing(6.0f, 13.0f, 3.0f), 0xFF8A8A8A);
    l.graveSwing = stand_in::Box({{0, 9, 3.5f}, {3.0f, 3.0f, 0.5f}}, 0xFF6B6B6B);
    l.graveFlame = stand_in::Box({{0, 1.5f, 0}, {1.0f, 1.5f, 1.0f}}, 0xFFFF8C1A);
    l.boneHead = stand_in::Box(Sphere({0, 0, 0}, 1.5f), 0xFFEDE6D0);
    ObjectNode* low = stand_in::Node(nullptr);
    low->position = {0.0f, 8.0f, 0.0f};
    ObjectNode* high = stand_in::Node(nullptr);
    high->position = {0.0f, 11.0f, 0.0f};
    low->sibling = high;
    l.boneStick = stand_in::BoxNode(Cylinder({0, 0, 0}, 0.6f, 8.0f), 0xFF9A8462);
    l.boneStick->child = low;
    l.vent = stand_in::Box(Cylinder({0, 0, 0}, 5.0f, 5.0f), 0xFF3C3C44);
    l.gear = stand_in::Held(stand_in::BoxNode({{0, 125, 20}, {40, 125, 90}}, 0xFF7F6A4A), 49);
    l.ogl = stand_in::Held(stand_in::BoxNode({{0, 25, 0}, {30, 25, 20}}, 0xFF4A7F8F), 60);
}

void BuildMechanismKinds() {
    CindrelMechanismModels& m = CindrelMechanisms;
    ObjectNode* part = stand_in::BoxNode({{0, 0, 57}, {24.0f, 2.8f, 57.0f}}, 0xFF9C6B3C);
    m.hago = stand_in::BoxNode(Standing(8.0f, 10.0f, 8.0f), 0xFF5E4630);
    m.hago->child = part;
    part->position = {0.0f, 10.0f, 0.0f};
    m.lidHalf = stand_in::Box({{6.5f, -1.5f, 0}, {6.5f, 3.0f, 11.5f}}, 0xFF6F5F4F);
    const uint32_t syuujin[kSyuujinCount] = {0xFF3A6FD8, 0xFFD83A3A, 0xFF3AD86F};
    for (int i = 0; i < kSyuujinCount; ++i)
        m.syuujin[i] = stand_in::Held(stand_in::BoxNode(Standing(6.0f, 14.0f, 6.0f), syuujin[i]), 30);
    m.grass = stand_in::Box(Standing(6.0f, 8.0f, 6.0f), 0xFF4F8A2E);
    m.grassAction = stand_in::Held(stand_in::BoxNode(Standing(6.0f, 8.0f, 6.0f), 0xFF6FAA3E), 15);
}

// The bridges' meshes: a cross-row of four points every step along x (the
// rope top and the plank's edge on the +z side, the plank's edge and the
// rope top on the -z side), the planks as quads between the rows.
Model* BridgeMesh(const CindrelBridgeRow& row) {
    const int rows = row.points / 4;
    std::vector<Vec3> points;
    std::vector<int16_t> quads;
    for (int r = 0; r < rows; ++r) {
        const float x = row.length * static_cast<float>(r) / static_cast<float>(rows - 1);
        points.insert(points.end(), {{x, 12.0f, 17.7f}, {x, 0.0f, 17.7f}, {x, 0.0f, -17.7f}, {x, 12.0f, -17.7f}});
        if (r + 1 < rows) {
            const auto a = static_cast<int16_t>(4 * r);
            quads.insert(quads.end(), {static_cast<int16_t>(a + 1), static_cast<int16_t>(a + 2),
                                       static_cast<int16_t>(a + 5), static_cast<int16_t>(a + 6)});
        }
    }
    return stand_in::Quads(points, quads, 0xFF9A7048);
}

void BuildBridges() {
    Model* post = stand_in::Box(Standing(2.0f, 24.0f, 2.0f), 0xFF5A4028);
    Model* rope = stand_in::Box({{0, 0, 0}, {0.5f, 0.5f, 0.5f}}, 0xFFD8C89A);
    Model* plank = stand_in::Box({{0, 0, 0}, {2.5f, 0.5f, 17.7f}}, 0xFF9A7048);
    for (int i = 0; i < kCindrelBridges; ++i) {
        BridgeData& b = CindrelBridges[i];
        FillCindrelBridge(b, CindrelBridgeRows[i]);
        b.texlist = &objectTexlist;
        b.model = BridgeMesh(CindrelBridgeRows[i]);
        b.postModel = post;
        b.ropeModel = rope;
        b.plankModel = plank;
    }
}

// Two pulley cables from act 0's cliff top down to the floor, their paths
// starting the pulleys. One lies beside the road; the other runs on along
// the road's line, its pulley hanging a little above the road before the
// cliff's edge, where a runner grabs it: level to the edge, then down.
constexpr int kCablePoints = 5;
constexpr float kCableRun = 1200.0f, kCableFoot = 60.0f;
constexpr float kCableOnRoadBack = 60.0f, kCableOnRoadLift = 10.0f;
PathPoint cablePoints[2][kCablePoints];
PathData cables[2];
PathData* act0Cables[3];

void BuildCables() {
    const CindrelRoad& top = CindrelRoads[0];
    const float dx = top.to.x - top.from.x, dz = top.to.z - top.from.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    const Vec3 ahead{dx / length, 0.0f, dz / length}, left{-dz / length, 0.0f, dx / length};
    // The points' angles turn a rider to face down the cable: with the
    // angle about z a quarter turn, the angle about x is the heading.
    const auto heading = static_cast<int16_t>(std::atan2(ahead.z, ahead.x) * 32768.0f / 3.14159265f);
    for (int c = 0; c < 2; ++c) {
        const bool onRoad = c == 0;
        const float side = onRoad ? 0.0f : -180.0f;
        // The points that go down: all of them beside the road; on the road
        // all but the first, which stands back on the road at the edge's height.
        const int first = onRoad ? 1 : 0;
        const float high = top.to.y + (onRoad ? kCableOnRoadLift : 0.0f);
        float total = 0.0f;
        for (int i = 0; i < kCablePoints; ++i) {
            const float t = i < first ? 0.0f : static_cast<float>(i - first) / (kCablePoints - 1 - first);
            const float run = i < first ? -kCableOnRoadBack : kCableRun * t;
            cablePoints[c][i] = {heading, 0x4000, 0.0f, top.to.x + left.x * side + ahead.x * run, high + (kCableFoot - high) * t,
                                 top.to.z + left.z * side + ahead.z * run};
        }
        for (int i = 0; i + 1 < kCablePoints; ++i) {
            const PathPoint &a = cablePoints[c][i], &b = cablePoints[c][i + 1];
            cablePoints[c][i].length =
                std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
            total += cablePoints[c][i].length;
        }
        cables[c] = {kPathOpen, 0, kCablePoints, total, cablePoints[c], PulleyMain};
        act0Cables[c] = &cables[c];
    }
    act0Cables[2] = nullptr;
    Model* wheel = stand_in::Box({{0, 0, 0}, {1.0f, 3.0f, 3.0f}}, 0xFF9AA0A8);
    CindrelPulley.body = stand_in::Box({{0, 2, 0}, {4.0f, 2.0f, 1.5f}}, 0xFF3A4A5A);
    CindrelPulley.hung = stand_in::BoxNode({{0, -8, 0}, {0.5f, 6.0f, 0.5f}}, 0xFF6A6A6A);
    CindrelPulley.wheel = stand_in::Node(wheel);
    CindrelPulley.wheel->position = {0.0f, 2.0f, 0.0f};
    CindrelPulley.cable = stand_in::Box({{0, 0, 0}, {1.0f, 1.0f, 1.0f}}, 0xFF2A2A2A);
}

const ActPathList cindrelPathLists[] = {
    {static_cast<uint32_t>(Level::Cindrel << 8 | 0), act0Cables},
    {0xFFFF, nullptr},
};

// The still props, after their collision shapes.
void BuildProps() {
    ObjectNode** p = CindrelPropModels;
    p[kPropSaku] = stand_in::BoxNode({{10, 10, 0}, {50, 10, 5}}, 0xFF7A5A3A);
    p[kPropSaku2] = stand_in::BoxNode({{0, 8, 0}, {10, 8, 2}}, 0xFF8A6A4A);
    p[kPropRouya] = stand_in::BoxNode({{0, 0, 0}, {30, 30, 5}}, 0xFF5A5A66);
    p[kPropTbox] = stand_in::BoxNode({{0, 0, 0}, {5, 5, 5}}, 0xFFA07850);
    p[kPropTsaku] = stand_in::BoxNode({{0, 0, 0}, {48, 13, 5}}, 0xFF6A4A2A);
    p[kPropPipeI] = stand_in::BoxNode(Cylinder({0, 0, 0}, 3.0f, 36.0f), 0xFF708090);
    p[kPropPipeL] = stand_in::Group({stand_in::BoxNode(Cylinder({0, 0, 0}, 3.0f, 17.0f), 0xFF788898),
                                     stand_in::BoxNode({{3, 17, 0}, {5.5f, 2.5f, 2.5f}}, 0xFF788898)});
    p[kPropPipeBox] = stand_in::BoxNode({{0, 0, 0}, {10, 21, 6}}, 0xFF586878);
    p[kPropHaka] = stand_in::BoxNode(Cylinder({0, 0, 0}, 7.0f, 15.0f), 0xFF9A9A9A);
    p[kPropChair] = stand_in::BoxNode(Cylinder({0, 0, 0}, 3.0f, 9.0f), 0xFF8A5A2A);
    p[kPropSoto] = p[kPropSaku];
    p[kPropSignboard] = stand_in::BoxNode({{0, 0, 0.5f}, {5.8f, 5.8f, 0.6f}}, 0xFFD8C8A0);
    p[kPropTree1] = stand_in::BoxNode(Cylinder({0, 0, 0}, 1.4f, 35.0f), 0xFF4A6A2A);
    p[kPropTree2] = stand_in::BoxNode({{11, 2, 0}, {1.0f, 10.0f, 1.0f}}, 0xFF3A5A1A);
    p[kPropKomokosu] = stand_in::BoxNode(Standing(5.0f, 6.0f, 5.0f), 0xFF6A8A3A);
    // The bat: a body and two wings, held still over its 31 frames.
    BatAction = stand_in::Held(stand_in::Group({stand_in::BoxNode({{0, 0, 0}, {1.5f, 2.0f, 1.5f}}, 0xFF2A1F2E),
                                                stand_in::BoxNode({{-4, 0.5f, 0}, {2.5f, 0.3f, 1.5f}}, 0xFF44304A),
                                                stand_in::BoxNode({{4, 0.5f, 0}, {2.5f, 0.3f, 1.5f}}, 0xFF44304A)}),
                               31);
    // The spider: a body of 100 across, drawn at its size (0.06 by default),
    // its first node standing 50 above its feet.
    ObjectNode* spider = stand_in::BoxNode({{0, 0, 0}, {60.0f, 30.0f, 80.0f}}, 0xFF1E1E1E);
    spider->position = {0.0f, 50.0f, 0.0f};
    SpiderAction = stand_in::Held(spider, 30);
    CindrelRelayAction = stand_in::Held(stand_in::BoxNode(Standing(3.0f, 30.0f, 3.0f), 0xFF8A8A5A), 60);
}

void BuildObjects() {
    BuildPlacedKinds();
    BuildSwingingKinds();
    BuildLightKinds();
    BuildMechanismKinds();
    BuildProps();
    BuildBridges();
    BuildCables();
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

// The four slots (the object list first, the lava's second, the robot
// Q-704's third), then the boss gauge's and the boss title's lists.
static TexPackTableEntry CindrelObjectTexPacks[] = {
    {"OBJ_CINDREL", &objectTexlist}, {"YOUGAN_ANIM", &lavaTexlist}, {"CINDREL_Q704", &Q704Texlist},
    {nullptr, nullptr},              {"MURKO_LIFEGAUGE", &BossLifeGaugeTexlist},
    {nullptr, &BossTitleTexlist},    {nullptr, nullptr},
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
    AddActPathLists(cindrelPathLists);
}
