#include "stages/rushvane/stage_data.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "core/bind/land_records.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "objects/common/path_objects.h"
#include "objects/path.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "player/land/land_math.h"
#include "stages/common/box_models.h"
#include "stages/common/act_path_lists.h"
#include "stages/common/spline_camera.h"
#include "stages/rushvane/breakables.h"
#include "stages/rushvane/fountain.h"
#include "stages/rushvane/glass_crane.h"
#include "stages/rushvane/helicopters.h"
#include "stages/rushvane/knockables.h"
#include "stages/rushvane/lights_signs.h"
#include "stages/rushvane/loop_elevator.h"
#include "stages/rushvane/missile.h"
#include "stages/rushvane/object_rows.h"
#include "stages/rushvane/platforms.h"
#include "stages/rushvane/rushvane.h"
#include "stages/rushvane/street_props.h"
#include "stages/rushvane/swing_gondola.h"
#include "stages/rushvane/traffic.h"

using box_models::Box;
using box_models::BoxNode;
using box_models::NodeOf;
using box_models::QuadGrid;
using box_models::StillAction;

PathData* RushvaneLoopPath = nullptr;

namespace {

// Act 0 is a flat street at the exit point's height, running straight from
// the start through the exit point and on, the way a camera placed behind a
// new player looks (toward -x, -z). Act 1 is the tower's ledge, high above
// the landing floor of the descent, on the far side of x 0 (where the
// descent starts) and of the act-2 line; act 2 one side of the loop road.
constexpr float kAct0Diagonal = 0.70710678f;
constexpr float kAct0ExitAlong = 2600.0f; // from the start to the exit point
constexpr Vec3 Act0Road(float along) {
    return {kRushvaneAct0ExitX + (kAct0ExitAlong - along) * kAct0Diagonal, kRushvaneAct0ExitY,
            kRushvaneAct0ExitZ + (kAct0ExitAlong - along) * kAct0Diagonal};
}
constexpr Vec3 kAct0Corners[] = {Act0Road(-200.0f), Act0Road(3000.0f)};
// A side street leaves the street before the exit point and runs to the
// roofs where the path helicopter is called, ending in a yard round them.
constexpr float kAct0BranchAlong = 2000.0f;
constexpr Vec3 kAct0Yard{(kHeliCallMinX + kHeliCallMaxX) / 2, kRushvaneAct0ExitY, (kHeliCallMinZ + kHeliCallMaxZ) / 2};
constexpr float kAct0YardSide = 600.0f;
constexpr float kLedgeY = 100.0f;
constexpr Vec3 kAct1Corners[] = {{1100.0f, kLedgeY, 0.0f}, {500.0f, kLedgeY, 0.0f}};
constexpr Vec3 kAct2Corners[] = {{0.0f, 0.0f, 0.0f}, {kRushvaneLoopWidth, 0.0f, 0.0f}};

constexpr float kSegmentLength = 200.0f;
constexpr uint32_t kGround = kLandSolid | kLandDrawable;

std::vector<LandEntry> entries[3];
TexList landTexlists[3];
TexList objectTexlist, object2Texlist, carTexlist, glareTexlist;
TexList skyTexlists[4];
TexList neonTexlists[4];
TexList fountainTexlists[4];
TexList signTexlists[5];
TexList panelTexlists[2];
TexList commonTexlists[10];

// The pictures of "OBJ_RUSHVANE2", by name: the glows, neon tubes, posters
// and panels that the lists below take by name once the pack is in.
constexpr const char* kObject2Names[] = {
    "st_cornerlight", "courseter02", "neon01", "neon02", "neon03", "neon04", "neon05", "neon06", "neon07", "neon08",
    "neon09", "neon10", "light2", "fentx05", "fentx07", "s_w18", "cone04", "nen_01", "nen_02", "ref_crome",
    "st_slight06", "post01", "post07", "poster2", "poster3", "poster4", "ref_red", "tokei3"};
TexListEntry object2Entries[std::size(kObject2Names)];

// Entries of the lists made from names, each list's own run of them.
std::vector<TexListEntry> namedEntries[16];
size_t namedCount = 0;

void NameList(TexList& list, std::initializer_list<const char*> names) {
    std::vector<TexListEntry>& store = namedEntries[namedCount++];
    for (const char* name : names) store.push_back(TexListEntry{name, 0, nullptr});
    list = {store.data(), static_cast<uint32_t>(store.size())};
}

void NameTexlists() {
    for (size_t k = 0; k < std::size(kObject2Names); ++k) object2Entries[k] = {kObject2Names[k], 0, nullptr};
    object2Texlist = {object2Entries, static_cast<uint32_t>(std::size(object2Entries))};
    // One glow picture serves the lamps, the missile and the cars' glare.
    NameList(glareTexlist, {"st_cornerlight"});
    NameList(neonTexlists[0], {"courseter02", "neon02", "neon04", "neon06", "neon05", "neon09", "neon01"});
    NameList(neonTexlists[1], {"light2", "neon03", "neon10", "neon04", "neon06"});
    NameList(neonTexlists[2], {"fentx05", "fentx07", "neon02", "neon08", "neon01", "neon07"});
    NameList(neonTexlists[3], {"neon02", "neon05", "neon07", "s_w18", "neon04", "neon09"});
    const char* const fountain[4] = {"courseter02", "neon02", "neon04", "neon06"};
    for (int k = 0; k < 4; ++k) NameList(fountainTexlists[k], {fountain[k]});
    const char* const posters[5] = {"post01", "post07", "poster2", "poster3", "poster4"};
    for (int k = 0; k < 5; ++k) NameList(signTexlists[k], {posters[k], "ref_red", "tokei3"});
    NameList(panelTexlists[0], {"cone04", "light2", "nen_01", "ref_crome", "st_slight06"});
    NameList(panelTexlists[1], {"cone04", "light2", "nen_02", "ref_crome", "st_slight06"});
}
const char* const kLandPacks[3] = {"RUSHVANE01", "RUSHVANE02", "RUSHVANE03"};

void AddLandPiece(int act, Model* model) {
    entries[act].push_back(
        LandEntry{model->center.x, model->center.y, model->center.z, model->radius, 0, 0, NodeOf(model), 0, kGround});
}

// A square of ground of side `side` centred at c, cut into cells.
void AddSquare(int act, Vec3 c, float side, int cells, uint32_t texture) {
    const float cell = side / static_cast<float>(cells);
    AddLandPiece(act, QuadGrid({c.x - side / 2, c.y, c.z - side / 2}, {cell, 0, 0}, {0, 0, cell}, cells, cells, texture));
}

// A long strip is laid as several pieces, each no longer than this: the
// ground under a player is gathered from the pieces about him.
constexpr float kStripPieceLength = 1600.0f;

void AddStrip(int act, Vec3 a, Vec3 b, uint32_t texture) {
    const float dx = b.x - a.x, dz = b.z - a.z, flat = std::sqrt(dx * dx + dz * dz);
    const int pieces = std::max(1, static_cast<int>(std::ceil(flat / kStripPieceLength)));
    if (pieces > 1) {
        const auto at = [&](int k) {
            const float t = static_cast<float>(k) / static_cast<float>(pieces);
            return Vec3{a.x + dx * t, a.y + (b.y - a.y) * t, a.z + dz * t};
        };
        for (int k = 0; k < pieces; ++k) AddStrip(act, at(k), at(k + 1), texture);
        return;
    }
    const float half = kRushvaneRoadWidth / 2;
    const Vec3 side{-dz / flat * half, 0.0f, dx / flat * half};
    const int rows = std::max(1, static_cast<int>(std::ceil(flat / kSegmentLength)));
    AddLandPiece(act, QuadGrid({a.x - side.x, a.y, a.z - side.z}, {dx / rows, (b.y - a.y) / rows, dz / rows}, side, rows, 2,
                               texture % kRushvaneLandTextures));
}

void BuildLand() {
    for (int act = 0; act < 3; ++act) {
        const RushvaneCourse& c = RushvaneCourses[act];
        uint32_t texture = 0;
        for (int i = 0; i + 1 < c.cornerCount; ++i) {
            AddStrip(act, c.corners[i], c.corners[i + 1], texture++);
            // A square fills each bend; a road's end is where its strip ends.
            if (i + 2 < c.cornerCount) AddSquare(act, c.corners[i + 1], kRushvaneRoadWidth, 2, texture++ % kRushvaneLandTextures);
        }
    }
    // The square the act starts on; the side street and its yard.
    AddSquare(0, Act0Road(0.0f), 800.0f, 4, 7);
    AddStrip(0, Act0Road(kAct0BranchAlong), kAct0Yard, 3);
    AddSquare(0, kAct0Yard, kAct0YardSide, 3, 4);
    // The descent lands on a floor far below the ledge, reaching past the act's end line.
    AddSquare(1, {200.0f, kRushvaneLandingY, 0.0f}, 1200.0f, 6, 3);
    // The loop road's ground: one square under the whole loop.
    AddSquare(2, {kRushvaneLoopWidth / 2, 0.0f, kRushvaneLoopDepth / 2}, 3200.0f, 8, 5);
    for (int act = 0; act < 3; ++act) {
        std::vector<LandEntry>& e = entries[act];
        RushvaneLandTables[act] = {static_cast<int16_t>(e.size()), 0, kLandTablePack, 0, 3000.0f, e.data(), nullptr,
                                   kLandPacks[act], &landTexlists[act], 0};
    }
}

// ---- object models: each kind its own picture of "OBJ_RUSHVANE" ----

void BuildObjectModels() {
    constexpr float kPropSizes[kPropCount][3] = {
        {20, 4, 20}, {20, 4, 20}, {20, 4, 20}, {12, 12, 3}, {13, 8.5f, 2.75f}, {6, 12, 1}, {6, 12, 1}, {6, 12, 1},
        {2, 21, 2},  {20, 2, 20}, {4, 8, 4},   {4, 8, 4},   {4, 8, 4},         {3, 44, 3}, {3, 44, 3}, {3.5f, 7, 3.5f},
        {6, 5, 2.2f}, {10, 9, 1}, {20, 2, 20}, {20, 2, 20}, {40, 2, 40},       {35, 60, 2}, {10, 10, 2}, {30, 0.5f, 30},
        {5, 10, 5}};
    for (int k = 0; k < kPropCount; ++k)
        RushvanePropModels[k] = BoxNode(kPropSizes[k][0], kPropSizes[k][1], kPropSizes[k][2], static_cast<uint32_t>(k));
    RushvaneRowModels.curb = BoxNode(6.0f, 5.0f, 2.2f, 16);
    RushvaneRowModels.raft = BoxNode(20.0f, 4.0f, 10.0f, 1);
    RushvaneBellModels.bell = BoxNode(17.0f, 10.0f, 17.0f, 30);
    RushvaneBellModels.bell->position = {0.0f, -40.0f, 0.0f};
    RushvaneBellModels.clapper = BoxNode(4.0f, 10.0f, 4.0f, 31);
    RushvaneBellModels.clapper->position = {0.0f, -65.0f, 0.0f};
    RushvanePlantModels[0] = BoxNode(6.0f, 16.0f, 6.0f, 32);
    RushvanePlantModels[1] = BoxNode(5.0f, 12.0f, 5.0f, 33);
    RushvaneLampClock = {BoxNode(2.0f, 4.0f, 4.0f, 34), BoxNode(1.0f, 1.0f, 1.0f, 35), Box(11.0f, 56.0f, 11.0f, 36),
                         Box(1.0f, -20.0f, 1.0f, 37)};
    RushvaneLights.lamp = BoxNode(3.0f, 44.0f, 3.0f, 40);
    RushvaneLights.lampGlow = BoxNode(2.0f, 2.0f, 2.0f, 35);
    RushvaneLights.cornerLamp = BoxNode(5.0f, 10.0f, 5.0f, 41);
    for (int k = 0; k < 4; ++k) {
        // The sign's panels are its first five materials: one box per panel.
        Model* sign = Box(20.0f, 30.0f, 2.0f, 0);
        RushvaneLights.neon[k] = NodeOf(sign);
        RushvaneLights.neonTexlists[k] = &neonTexlists[k];
        RushvaneLights.nbox[k] = BoxNode(8.0f, 15.7f, 6.0f, 42 + static_cast<uint32_t>(k));
    }
    RushvaneLights.posts[0] = BoxNode(2.0f, 10.0f, 2.0f, 46);
    RushvaneLights.posts[1] = BoxNode(2.0f, 14.0f, 2.0f, 47);
    RushvaneLights.kanban[0] = BoxNode(8.0f, 10.0f, 1.0f, 48);
    RushvaneLights.kanban[1] = BoxNode(8.0f, 10.0f, 1.0f, 49);
    for (int k = 0; k < 3; ++k) RushvaneLights.arcade[k] = BoxNode(20.0f, 4.0f, 28.0f, 50 + static_cast<uint32_t>(k));
    RushvaneLights.mast = BoxNode(14.0f, 170.0f, 14.0f, 53);
    RushvaneLights.lightBase = Box(7.0f, 12.4f, 7.0f, 54);
    RushvaneLights.lightHead = BoxNode(5.0f, 10.6f, 5.0f, 55);
    RushvaneLights.lightHead->position = {0.0f, 12.4f, 0.0f};
    RushvaneLights.lightHead->child = BoxNode(3.0f, 60.0f, 3.0f, 56);
    RushvaneLights.lightHead->child->position = {0.0f, 10.6f, 0.0f};
    RushvaneLights.glowTexlist = &glareTexlist;
    RushvaneGlareTexlist = &glareTexlist;

    RushvanePlatforms.slab = BoxNode(20.0f, 10.0f, 20.0f, 60);
    ObjectNode* step = BoxNode(40.0f, 8.0f, 40.0f, 61);
    RushvanePlatforms.step = StillAction(step, 30);
    RushvanePlatforms.stepLand = step;
    RushvanePlatforms.panel = BoxNode(30.0f, 4.0f, 30.0f, 0);
    RushvanePlatforms.panelTexlists[0] = &panelTexlists[0];
    RushvanePlatforms.panelTexlists[1] = &panelTexlists[1];
    for (int k = 0; k < 2; ++k) {
        RushvanePlatforms.escalatorSteps[k] = Box(20.0f, 2.0f, 60.0f, 62);
        RushvanePlatforms.escalatorFrames[k] = BoxNode(24.0f, 30.0f, 4.0f, 63);
        RushvanePlatforms.escalatorLand[k] = BoxNode(20.0f, 2.0f, 60.0f, 62);
    }

    RushvaneKnockables.cones[0] = BoxNode(3.0f, 7.0f, 3.0f, 64);
    RushvaneKnockables.cones[1] = BoxNode(3.5f, 8.0f, 3.5f, 65);
    RushvaneKnockables.hydrant = BoxNode(2.5f, 10.0f, 2.5f, 66);
    RushvaneKnockables.stump = Box(2.5f, 3.0f, 2.5f, 67);
    RushvaneKnockables.bucket[0] = Box(5.0f, 6.0f, 5.0f, 68);
    RushvaneKnockables.bucket[1] = Box(4.0f, 6.0f, 4.0f, 69);

    for (int k = 0; k < 3; ++k) {
        const float r = 5.0f + 1.0f * static_cast<float>(k);
        RushvaneTanks.body[k] = BoxNode(r, 16.0f, r, 20);
        RushvaneTanks.panel[k] = BoxNode(r + 0.5f, 10.0f, 1.0f, 21);
        RushvaneTanks.fittings[k] = BoxNode(1.5f, 3.0f, 1.5f, 22);
        for (int i = 0; i < 4; ++i) RushvaneTanks.dentPieces[k][i] = BoxNode(2.0f, 2.0f, 1.0f, 23);
    }
    RushvaneTanks.smallPart = BoxNode(1.0f, 6.0f, 1.0f, 24);

    RushvaneGlassCrane.pane = Box(20.0f, 1.0f, 20.0f, 25);
    for (int i = 0; i < kGlassShards; ++i) {
        ObjectNode* shard = BoxNode(3.0f, 0.5f, 3.0f, 25);
        shard->position = {static_cast<float>(i % 4) * 10.0f - 15.0f, 0.0f, static_cast<float>(i / 4) * 10.0f - 15.0f};
        RushvaneGlassCrane.shards[i] = shard;
    }
    RushvaneGlassCrane.craneBase = BoxNode(15.0f, 20.0f, 15.0f, 26);
    ObjectNode* arm = BoxNode(20.0f, 20.0f, 20.0f, 27);
    arm->child = BoxNode(2.0f, 4.0f, 2.0f, 28);
    RushvaneGlassCrane.craneArm = StillAction(arm, 30);

    RushvaneElevator.frame = BoxNode(80.0f, 4.0f, 10.0f, 29);
    ObjectNode* car = BoxNode(15.0f, 3.0f, 15.0f, 38);
    car->child = BoxNode(2.0f, 4.0f, 2.0f, 39);
    car->child->sibling = BoxNode(2.0f, 4.0f, 2.0f, 39);
    RushvaneElevator.car = car;

    RushvaneHelicopters.body = BoxNode(30.0f, 20.0f, 12.0f, 57);
    RushvaneHelicopters.rotor = Box(60.0f, 1.0f, 4.0f, 58);
    RushvaneHelicopters.blurredRotor = BoxNode(60.0f, 1.0f, 60.0f, 58);
    RushvaneHelicopters.beam = BoxNode(6.0f, -200.0f, 6.0f, 59);

    RushvaneMissile.exhaust = Box(40.0f, -100.0f, 40.0f, 5);
    RushvaneMissile.tree = BoxNode(30.0f, 450.0f, 30.0f, 4);
    RushvaneMissile.tree->position = {0.0f, -450.0f, 0.0f};
    RushvaneMissile.tree->child = NodeOf(RushvaneMissile.exhaust);
    RushvaneMissile.glowTexlist = &glareTexlist;

    RushvaneGondola.pivot = Box(4.0f, 4.0f, 4.0f, 6);
    RushvaneGondola.arm = BoxNode(3.0f, 51.0f, 3.0f, 7);
    RushvaneGondola.gondola = BoxNode(34.5f, 24.0f, 17.0f, 8);

    ObjectNode* jet = BoxNode(4.0f, 100.0f, 4.0f, 0);
    jet->child = BoxNode(6.0f, 4.0f, 6.0f, 0);
    jet->child->position = {0.0f, 100.0f, 0.0f};
    jet->child->sibling = BoxNode(3.0f, 6.0f, 3.0f, 0);
    jet->child->sibling->position = {0.0f, 104.0f, 0.0f};
    RushvaneFountain.jet = jet;
    RushvaneFountain.wobble = BoxNode(30.0f, 6.0f, 30.0f, 0);
    RushvaneFountain.pulse = BoxNode(20.0f, 10.0f, 20.0f, 0);
    for (int k = 0; k < 4; ++k) RushvaneFountain.texlists[k] = &fountainTexlists[k];

    RushvaneSignBoard.board = BoxNode(25.0f, 15.0f, 1.5f, 0);
    RushvaneSignBoard.cracked = BoxNode(25.0f, 15.0f, 1.5f, 1);
    RushvaneSignBoard.piece = BoxNode(8.0f, 3.0f, 2.0f, 9);
    for (int k = 0; k < 5; ++k) RushvaneSignBoard.pictures[k] = &signTexlists[k];

    // Cars: kind k in picture k of "RUSHVANE_CAR"; front along -x.
    constexpr float kLength[4] = {25.0f, 20.0f, 24.0f, 17.0f};
    for (int k = 0; k < 4; ++k) {
        ObjectNode* body = BoxNode(kLength[k], 14.0f, 10.0f, static_cast<uint32_t>(k));
        RushvaneCarKinds[k] = {body, StillAction(body, 20), &carTexlist, kRushvaneCarTopSpeed};
    }

    // The skies: a ceiling far above the camera and a backdrop wall; act 1's
    // backdrop far below.
    RushvaneModels.sky = NodeOf(QuadGrid({-3000.0f, 600.0f, -3000.0f}, {6000.0f, 0, 0}, {0, 0, 6000.0f}, 1, 1, 0));
    RushvaneModels.backdrop = NodeOf(QuadGrid({-3000.0f, -300.0f, -600.0f}, {6000.0f, 0, 0}, {0, 900.0f, 0}, 1, 5, 1));
    RushvaneModels.descent = NodeOf(QuadGrid({-3000.0f, 0.0f, -3000.0f}, {6000.0f, 0, 0}, {0, 0, 6000.0f}, 2, 5, 2));
    RushvaneModels.sky2 = NodeOf(QuadGrid({-2500.0f, 1500.0f, -2500.0f}, {5000.0f, 0, 0}, {0, 0, 5000.0f}, 1, 2, 1));
    for (int k = 0; k < 4; ++k) RushvaneModels.skyTexlists[k] = &skyTexlists[k];
    RushvaneModels.carTexlist = &carTexlist;
}

// ---- paths ----

// Where an open path lies: along a route of corners, from `from` along it,
// `side` across it and `height` above it. Every path's points run the way a
// player goes along the street (a camera's so, it follows him from behind).
enum class Route : uint8_t { Street, StreetToYard, YardToStreet, LoopSide };
struct PathRow {
    int8_t act;
    uint16_t points;
    float length;
    void (*start)(Task*);
    Route route;
    float from, side, height;
};
// The eye height of the players the cameras follow: a camera path at it
// keeps him within its reach.
constexpr float kCameraPathHeight = 12.0f;
constexpr float kRidePathHeight = 4.0f;
// Act 0: three ride paths, the helicopter's path and the five spline
// cameras, all along the street and the side street; act 2: the open path
// beside the loop. The first ride and the first camera lie along the
// street's middle, where a run from the start meets them; the others along
// its sides, and two cameras along the side street only (a camera leads a
// running player the way it looks). The last of them follows the side
// street's middle, the line the helicopter flies: it leads a player to
// where the helicopter hovers.
constexpr PathRow kPathRows[] = {
    {0, 41, 895.48f, PathRideTrigger, Route::Street, 400.0f, 0.0f, kRidePathHeight},
    {0, 70, 1395.49f, PathRideTrigger, Route::Street, 300.0f, 75.0f, kRidePathHeight},
    {0, 15, 477.11f, PathRideTrigger, Route::Street, 1400.0f, -75.0f, kRidePathHeight},
    {0, 181, 2242.73f, StartPathHeli, Route::YardToStreet, 0.0f, 0.0f, 0.0f},
    {0, 37, 842.23f, StartRushvaneSplineCamera1, Route::Street, 150.0f, 0.0f, kCameraPathHeight},
    {0, 89, 2154.17f, StartRushvaneSplineCamera2, Route::Street, 250.0f, -40.0f, kCameraPathHeight},
    {0, 91, 2409.32f, StartRushvaneSplineCamera3, Route::Street, 150.0f, 40.0f, kCameraPathHeight},
    {0, 37, 1950.40f, StartRushvaneSplineCamera4, Route::StreetToYard, kAct0BranchAlong + 100.0f, -40.0f,
     kCameraPathHeight},
    {0, 163, 3712.28f, StartRushvaneSplineCamera5, Route::StreetToYard, kAct0BranchAlong + 100.0f, 0.0f,
     kCameraPathHeight},
    {2, 18, 4141.68f, nullptr, Route::LoopSide, 0.0f, 0.0f, 20.0f},
};
constexpr size_t kOpenPaths = std::size(kPathRows);

// The helicopter's path: it waits low over the yard, where a player on the
// roofs walks into its grip, climbs as it sets off and carries him high
// along the side street toward the street, dropping him over it.
constexpr float kHeliWaitHeight = (kHeliCatchBelowMin + kHeliCatchBelowMax) / 2;
constexpr float kHeliCruiseHeight = 220.0f;
constexpr float kHeliClimbFrom = kHeliHoverDistance + 40.0f, kHeliClimbTo = 400.0f;
float HeliPathHeight(float along) {
    if (along <= kHeliClimbFrom) return kHeliWaitHeight;
    if (along >= kHeliClimbTo) return kHeliCruiseHeight;
    return kHeliWaitHeight + (kHeliCruiseHeight - kHeliWaitHeight) * (along - kHeliClimbFrom) / (kHeliClimbTo - kHeliClimbFrom);
}

std::vector<Vec3> RouteCorners(Route route) {
    const Vec3 branch = Act0Road(kAct0BranchAlong);
    switch (route) {
    case Route::Street: return {Act0Road(0.0f), Act0Road(kAct0ExitAlong)};
    case Route::StreetToYard: return {Act0Road(0.0f), branch, kAct0Yard};
    case Route::YardToStreet: return {kAct0Yard, branch};
    case Route::LoopSide: break;
    }
    return {{0.0f, 0.0f, kRushvaneLoopDepth + 200.0f}, {10000.0f, 0.0f, kRushvaneLoopDepth + 200.0f}};
}

// The point `along` the route's corners, `side` across its leg.
Vec3 AlongRoute(const std::vector<Vec3>& corners, float along, float side) {
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        const Vec3 a = corners[i], b = corners[i + 1];
        const float dx = b.x - a.x, dz = b.z - a.z, leg = std::sqrt(dx * dx + dz * dz);
        if (along > leg && i + 2 < corners.size()) {
            along -= leg;
            continue;
        }
        const float t = along / leg;
        return {a.x + dx * t - dz / leg * side, a.y + (b.y - a.y) * t, a.z + dz * t + dx / leg * side};
    }
    return corners.back();
}

std::vector<PathPoint> pathPoints[kOpenPaths + 1];
PathData paths[kOpenPaths + 1];
PathData* act0Paths[10];
PathData* act2Paths[3];

// An open path's points evenly spaced along its route; the lengths between
// them are the built chords, and the path's length their sum.
void BuildOpenPath(size_t n) {
    const PathRow& row = kPathRows[n];
    const std::vector<Vec3> corners = RouteCorners(row.route);
    const float step = row.length / static_cast<float>(row.points - 1);
    std::vector<Vec3> at;
    for (int i = 0; i < row.points; ++i) {
        const float along = step * static_cast<float>(i);
        Vec3 p = AlongRoute(corners, row.from + along, row.side);
        p.y += row.start == StartPathHeli ? HeliPathHeight(along) : row.height;
        at.push_back(p);
    }
    std::vector<PathPoint>& pts = pathPoints[n];
    float total = 0.0f;
    for (size_t i = 0; i < at.size(); ++i) {
        const bool last = i + 1 == at.size();
        const float chord = last ? 0.0f : land::Length(land::Sub(at[i + 1], at[i]));
        pts.push_back({0, 0, chord, at[i].x, at[i].y, at[i].z});
        total += chord;
    }
    paths[n] = {kPathOpen, 0, row.points, total, pts.data(), row.start};
}

// The loop: 200 points evenly around the rectangle, the last joined to the first.
void BuildLoopPath() {
    std::vector<PathPoint>& pts = pathPoints[kOpenPaths];
    const float w = kRushvaneLoopWidth, d = kRushvaneLoopDepth;
    const float perimeter = 2.0f * (w + d), step = perimeter / kRushvaneLoopPoints;
    auto at = [&](float s) -> Vec3 {
        if (s < w) return {s, 0.0f, 0.0f};
        if (s < w + d) return {w, 0.0f, s - w};
        if (s < 2 * w + d) return {w - (s - w - d), 0.0f, d};
        return {0.0f, 0.0f, d - (s - 2 * w - d)};
    };
    std::vector<Vec3> corners;
    for (int i = 0; i < kRushvaneLoopPoints; ++i) corners.push_back(at(step * static_cast<float>(i)));
    for (int i = 0; i < kRushvaneLoopPoints; ++i) {
        const Vec3 a = corners[i], b = corners[(i + 1) % kRushvaneLoopPoints];
        const float len = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.z - a.z) * (b.z - a.z));
        pts.push_back({0, 0, len, a.x, a.y, a.z});
    }
    float total = 0.0f;
    for (const PathPoint& p : pts) total += p.length;
    paths[kOpenPaths] = {kPathLooping, 0, static_cast<uint16_t>(kRushvaneLoopPoints), total, pts.data(), StartRushvaneTraffic};
    RushvaneLoopPath = &paths[kOpenPaths];
}

void BuildPaths() {
    size_t k0 = 0;
    for (size_t n = 0; n < kOpenPaths; ++n) {
        BuildOpenPath(n);
        if (kPathRows[n].act == 0) act0Paths[k0++] = &paths[n];
    }
    act0Paths[k0] = nullptr;
    BuildLoopPath();
    act2Paths[0] = &paths[kOpenPaths - 1];
    act2Paths[1] = RushvaneLoopPath;
    act2Paths[2] = nullptr;
}

bool built = false;

} // namespace

const RushvaneCourse RushvaneCourses[3] = {
    {kAct0Corners, static_cast<int>(std::size(kAct0Corners))},
    {kAct1Corners, static_cast<int>(std::size(kAct1Corners))},
    {kAct2Corners, static_cast<int>(std::size(kAct2Corners))},
};

LandTable RushvaneLandTables[3];

// Acts 0 and 2 have paths; act 1 none.
static const ActPathList RushvanePathLists[] = {
    {static_cast<uint32_t>(Level::Rushvane << 8 | 0), act0Paths},
    {static_cast<uint32_t>(Level::Rushvane << 8 | 2), act2Paths},
    {0xFFFF, nullptr},
};

// The stage-object packs, then the common packs of the level.
static TexPackTableEntry RushvaneObjectTexPacks[] = {
    {"OBJ_RUSHVANE", &objectTexlist},        {"OBJ_RUSHVANE2", &object2Texlist},
    {"NISEPAT", &commonTexlists[0]},         {"FENNORACE", &commonTexlists[1]},
    {"SUPI_SUPI", &commonTexlists[2]},       {"TUBA", &commonTexlists[3]},
    {"KOAR", &commonTexlists[4]},            {"WARA", &commonTexlists[5]},
    {"USA", &commonTexlists[6]},             {"BANB", &commonTexlists[7]},
    {"UNI_A_UNIBODY", &commonTexlists[8]},   {"TOGEBALL_TOGEBALL", &commonTexlists[9]},
    {nullptr, nullptr},
};

uint32_t ShareRushvaneTextures() {
    TexList* const sources[] = {&objectTexlist, &object2Texlist, nullptr};
    uint32_t found = 0;
    for (TexList* list : RushvaneNamedTexlists()) found += ShareTexturesByName(list, sources);
    return found;
}

std::vector<TexList*> RushvaneNamedTexlists() {
    std::vector<TexList*> out{&glareTexlist};
    for (TexList& l : neonTexlists) out.push_back(&l);
    for (TexList& l : fountainTexlists) out.push_back(&l);
    for (TexList& l : signTexlists) out.push_back(&l);
    for (TexList& l : panelTexlists) out.push_back(&l);
    return out;
}

void BindRushvaneStageData() {
    if (!built) {
        built = true;
        BuildLand();
        BuildPaths();
        NameTexlists();
        BuildObjectModels();
    }
    AddActPathLists(RushvanePathLists);
    for (int act = 0; act < 3; ++act) LandTableSlots[Level::Rushvane * kLandActCount + act] = &RushvaneLandTables[act];
    StageObjectTexTable[Level::Rushvane] = RushvaneObjectTexPacks;
}
