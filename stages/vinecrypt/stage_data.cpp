#include "stages/vinecrypt/stage_data.h"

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
#include "objects/path.h"
#include "stages/common/act_path_lists.h"
#include "stages/common/quad_models.h"
#include "stages/common/road_height.h"
#include "stages/vinecrypt/box_piles.h"
#include "stages/vinecrypt/footholds.h"
#include "stages/vinecrypt/giant_snake.h"
#include "stages/vinecrypt/light_puzzle.h"
#include "stages/vinecrypt/path_camera.h"
#include "stages/vinecrypt/path_rides.h"
#include "stages/vinecrypt/phase_panels.h"
#include "stages/vinecrypt/rising_boxes.h"
#include "stages/vinecrypt/ruin_grass.h"
#include "stages/vinecrypt/snake_statues.h"
#include "stages/vinecrypt/switches.h"
#include "stages/vinecrypt/traps.h"
#include "stages/vinecrypt/water_surface.h"
#include "stages/vinecrypt/waterfall.h"
#include "stages/vinecrypt/vinecrypt.h"

// Act 0's road starts down the (-x, -z) diagonal, the way the camera first
// looks, bends round to the left in an arc and runs straight toward its
// exit spot (6111, -2445, 1333) from the side of the snake's pool: low past
// the pool (its nearest point 701 from the snake, within the 800 at which
// the snake swims for the 760 before the spot's last 220), then up to the
// door and through the spot. Its first path camera follows it round the
// bend. The camera stays where it was when the act changes, so acts 1 and 2
// start a little ahead of it on the line from where it stood at act 0's
// spot to act 1's exit spot (6441, -2421, 1162): the way it then looks. Act
// 1's road runs on that line through its exit spot and act 2's floor goes
// on along it, past act 1's end, to the clear marker. Beside them, on the
// level of the dark room (206, 116, 621), lies the floor of act 1's hunt,
// with a band of soft ground across it where Brakklod digs.
const VinecryptRoad VinecryptRoads[] = {
    {0, {5407.5f, -2480.0f, 2858.0f}, {5266.1f, -2480.0f, 2716.6f}, 260.0f},
    {0, {5266.1f, -2480.0f, 2716.6f}, {5225.9f, -2480.0f, 2670.5f}, 260.0f},
    {0, {5225.9f, -2480.0f, 2670.5f}, {5192.3f, -2480.0f, 2619.4f}, 260.0f},
    {0, {5192.3f, -2480.0f, 2619.4f}, {5165.9f, -2480.0f, 2564.1f}, 260.0f},
    {0, {5165.9f, -2480.0f, 2564.1f}, {5147.3f, -2480.0f, 2505.9f}, 260.0f},
    {0, {5147.3f, -2480.0f, 2505.9f}, {5136.8f, -2480.0f, 2445.6f}, 260.0f},
    {0, {5136.8f, -2480.0f, 2445.6f}, {5134.5f, -2480.0f, 2384.4f}, 260.0f},
    {0, {5134.5f, -2480.0f, 2384.4f}, {5140.6f, -2480.0f, 2323.6f}, 260.0f},
    {0, {5140.6f, -2480.0f, 2323.6f}, {5154.8f, -2480.0f, 2264.1f}, 260.0f},
    {0, {5154.8f, -2480.0f, 2264.1f}, {5177.0f, -2480.0f, 2207.0f}, 260.0f},
    {0, {5177.0f, -2480.0f, 2207.0f}, {5206.7f, -2480.0f, 2153.6f}, 260.0f},
    {0, {5206.7f, -2480.0f, 2153.6f}, {5243.4f, -2480.0f, 2104.6f}, 260.0f},
    {0, {5243.4f, -2480.0f, 2104.6f}, {5286.4f, -2480.0f, 2061.1f}, 260.0f},
    {0, {5286.4f, -2480.0f, 2061.1f}, {5548.8f, -2480.0f, 1829.4f}, 260.0f},
    {0, {5548.8f, -2480.0f, 1829.4f}, {5848.6f, -2445.0f, 1564.7f}, 260.0f},
    {0, {5848.6f, -2445.0f, 1564.7f}, {6373.4f, -2445.0f, 1101.3f}, 260.0f},
    {1, {6195.4f, -2421.0f, 1330.8f}, {6770.7f, -2421.0f, 935.5f}, 260.0f},
    {1, {-100.0f, 0.0f, 0.0f}, {400.0f, 0.0f, 0.0f}, 1000.0f},
    {1, {400.0f, 0.0f, 0.0f}, {500.0f, 0.0f, 0.0f}, 1000.0f, true},
    {1, {500.0f, 0.0f, 0.0f}, {900.0f, 0.0f, 0.0f}, 1000.0f},
    // From the hunt's floor north to the slide's box, the slide's chute
    // down to the east, the floor it drops the player onto (beside its end),
    // where the carried ride waits, and the boulder's long run east from
    // where the ride throws him off.
    {1, {375.0f, 0.0f, 500.0f}, {375.0f, 0.0f, 1650.0f}, 200.0f},
    {1, {300.0f, 0.0f, 1692.5f}, {2830.0f, -632.5f, 1692.5f}, 80.0f},
    {1, {2450.0f, -900.0f, 1492.5f}, {3300.0f, -900.0f, 1492.5f}, 500.0f},
    {1, {3450.0f, -720.0f, 1492.5f}, {9700.0f, -720.0f, 1492.5f}, 300.0f},
    {2, {6482.7f, -2421.0f, 1134.4f}, {7834.5f, -2421.0f, 188.3f}, 1200.0f},
    // The way through the ruin to the great mural, where the small light
    // leads Zibex once act 2 is cleared: from where he sees it, up the wet
    // stretch to the foot of the wall.
    {2, {30.0f, 10.0f, 3.0f}, {-40.0f, 10.0f, 3.0f}, 120.0f},
    {2, {-40.0f, 10.0f, 3.0f}, {-300.0f, 30.02f, 5.0f}, 120.0f},
    {2, {-300.0f, 30.02f, 5.0f}, {-480.0f, 30.02f, 5.0f}, 120.0f},
};
const int VinecryptRoadCount = static_cast<int>(std::size(VinecryptRoads));

namespace {

constexpr uint32_t kLandAttributes = kMatTextured | kMatNoLighting;
const char* const kLandPacks[3] = {"VINECRYPT01", "VINECRYPT02", "VINECRYPT03"};
constexpr float kStripLength = 300.0f;
// Act 0's pieces: the first runs down the diagonal, twelve make the arc,
// then three straights run toward the exit spot; the last goes through it.
constexpr int kAct0LastPiece = 15;
// The water pieces beside the roads: squares of this side, a little below them.
constexpr float kWaterSide = 120.0f, kWaterDrop = 6.0f, kWaterOffset = 200.0f;

QuadModelStore store;
std::vector<LandEntry> entries[3];
LandTable landTables[3];
TexList landTexlists[3];
TexList objectTexlist, skyTexlist, waterTexlist, panelTexlist;

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The road in strips of about kStripLength, the first land textures in turn;
// each strip is two squares side by side across its width.
void AddRoad(const VinecryptRoad& road, uint32_t& texture) {
    ForEachRoadStrip(road.from, road.to, road.width, kStripLength, [&](Vec3 origin, Vec3 along, Vec3 across) {
        const Vec3 half{across.x / 2, across.y / 2, across.z / 2};
        Model* m = store.Grid(origin, along, half, 1, 2, texture++ % 4, kLandAttributes);
        store.AddLand(entries[road.act], m, kLandSolid | kLandDrawable | (road.soft ? kLandDiggable : 0u));
    });
}

// The act's animated water: squares beside its road piece `piece` (0 the
// first), left and right in turn, drawn as land; the water task writes their
// texture numbers.
void AddWater(int act, int piece, WaterTextureTable* table, int count, uint8_t first) {
    const VinecryptRoad* road = nullptr;
    for (const VinecryptRoad& r : VinecryptRoads) {
        if (r.act == act && piece-- == 0) {
            road = &r;
            break;
        }
    }
    if (road == nullptr) return;
    for (int i = 0; i < count; ++i) {
        const float t = (static_cast<float>(i / 2) + 0.5f) / static_cast<float>((count + 1) / 2);
        const Vec3 at = Lerp(road->from, road->to, t);
        const float z = at.z + ((i % 2) == 0 ? kWaterOffset : -kWaterOffset);
        // The fourth piece of act 1 has two animated materials.
        const bool two = act == 1 && i == 3;
        Model* m = store.Grid({at.x - kWaterSide / 2, at.y - kWaterDrop, z - kWaterSide / 2}, {kWaterSide, 0, 0},
                              {0, 0, kWaterSide}, 1, 1, first, kLandAttributes);
        store.AddLand(entries[act], m, kLandDrawable);
        // (The stand-in square has one material: its second is passed over.)
        table[i] = {entries[act].back().object, static_cast<uint8_t>(two ? 2 : 1), {0, static_cast<uint8_t>(two ? 1 : 0), 0},
                    first, 1};
    }
}

// The door and float switches stand round the snake's pool, below and off
// act 0's road. One walk, 60 wide, serves them all: it leaves the road's
// edge on the stretch before the bend to the door, goes down to the first door switch and
// on from switch to switch (the second door switch, the lowest float switch
// and round below the third door switch), then climbs past the highest float
// switch back to the road's edge further on. Each switch has a landing at
// its own height; no stretch passes over a switch. A walking player does not
// get up a climb of 0.45 for every step along: from the first door switch to
// the third the walk climbs no more than 0.3, winding out west of the second
// door switch and south of the third to do it. A player pressing a door switch loses his
// control while its door is shown and slides on the way he came: the door
// switches' landings run on 60 past them. The walk leaves the road where the
// still camera over the pool has the view, level out past its edge, then
// goes down beside the road past the first door switch, turns away from the
// road on the level and comes back to it lower down: gentle enough that
// where one piece lies over the next at a turn, the step off it is a small
// one, and far enough from the way down that neither runs over the other.
constexpr float kWalkWidth = 60.0f, kLandingLength = 40.0f, kDoorLandingLength = 120.0f;
constexpr Vec3 kWalkFromRoad{5366.8f, -2480.0f, 1850.0f}, kWalkToRoad{5704.0f, -2453.0f, 1532.0f};
constexpr Vec3 kWalkOffRoad{5327.1f, -2480.0f, 1805.0f}, kWalkPastFirstDoor{5593.7f, -2561.1f, 1563.0f},
               kWalkBackToFirstDoor{5534.1f, -2561.1f, 1495.5f};
// Up to the second door switch from the west, so its landing runs on away
// from the way down to the lowest float switch: out west of the first float
// switch and round in a wide turn, so that no stretch climbing one way lies
// beside one climbing back, where a player would walk under the one above.
constexpr Vec3 kWalkWestOfFirstFloat{5060.0f, -2520.2f, 1440.0f}, kWalkWestOfSecondDoor{5040.0f, -2503.3f, 1330.0f};
// The way down from the second door switch leaves its landing at the side:
// it drops gently until clear of the landing, so a player can step back up.
constexpr Vec3 kWalkBelowSecondDoor{5222.0f, -2492.0f, 1281.9f};
// Round the third door switch, south of it on the way up (round the same
// wide turn from the lowest float switch) and north of it on the way on, so
// no ramp passes over the lowest float switch beside it.
constexpr Vec3 kWalkSouthOfLowFloat{5330.0f, -2584.7f, 900.0f}, kWalkBelowThirdDoor{5430.0f, -2567.8f, 880.0f},
               kWalkAboveThirdDoor{5397.0f, -2512.0f, 1108.0f};

struct WalkStop {
    Vec3 at;
    float landing; // its length along the way in (0: none)
};

void AddLanding(const WalkStop& stop, const Vec3& from, uint32_t& texture) {
    const Vec3& at = stop.at;
    const float dx = at.x - from.x, dz = at.z - from.z, d = std::sqrt(dx * dx + dz * dz);
    const float back = kLandingLength / 2, on = stop.landing - back;
    const float ux = dx / d, uz = dz / d;
    AddRoad({0, {at.x - ux * back, at.y, at.z - uz * back}, {at.x + ux * on, at.y, at.z + uz * on}, kWalkWidth},
            texture);
}

void AddPoolWalk(uint32_t& texture) {
    const WalkStop stops[] = {{kWalkFromRoad, 0.0f},
                              {kWalkOffRoad, 0.0f},
                              {kWalkPastFirstDoor, 0.0f},
                              {kWalkBackToFirstDoor, 0.0f},
                              {TripleDoorSwitchPlaces[0].position, kDoorLandingLength},
                              {FloatSwitchPlaces[1], kLandingLength},
                              {kWalkWestOfFirstFloat, kLandingLength},
                              {kWalkWestOfSecondDoor, kLandingLength},
                              {TripleDoorSwitchPlaces[1].position, kDoorLandingLength},
                              {kWalkBelowSecondDoor, 0.0f},
                              {FloatSwitchPlaces[0], kLandingLength},
                              {kWalkSouthOfLowFloat, kLandingLength},
                              {kWalkBelowThirdDoor, kLandingLength},
                              {TripleDoorSwitchPlaces[2].position, kDoorLandingLength},
                              {kWalkAboveThirdDoor, kLandingLength},
                              {FloatSwitchPlaces[2], kLandingLength},
                              {kWalkToRoad, 0.0f}};
    for (size_t i = 1; i < std::size(stops); ++i) {
        AddRoad({0, stops[i - 1].at, stops[i].at, kWalkWidth}, texture);
        if (stops[i].landing > 0.0f) AddLanding(stops[i], stops[i - 1].at, texture);
    }
}

void BuildLand() {
    uint32_t texture[3] = {0, 0, 0};
    for (const VinecryptRoad& road : VinecryptRoads) AddRoad(road, texture[road.act]);
    AddPoolWalk(texture[0]);
    // Act 0's water lies beside the road's last straight, act 1's beside its first.
    AddWater(0, kAct0LastPiece, VinecryptWaterAct0, kWaterAct0Records, kWaterAct0First);
    AddWater(1, 0, VinecryptWaterAct1, kWaterAct1Records, kWaterAct1First);
    // Act 1's floor where Brakklod watches the small light at the ruin's end,
    // no road of the act's: kept south of the boulder's run high above it.
    const Vec3 light = kVinecryptLightFloorCorner;
    Model* floor = store.Grid(light, {80.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 30.0f}, 1, 2, 0, kLandAttributes);
    store.AddLand(entries[1], floor, kLandSolid | kLandDrawable);
    for (int act = 0; act < 3; ++act) {
        landTables[act] = {static_cast<int16_t>(entries[act].size()), 0, kLandTablePack, 0, 3000.0f,
                           entries[act].data(), nullptr, kLandPacks[act], &landTexlists[act], 0};
    }
}

// Four walls of sky round the camera, one "BG_RUIN" picture each.
void BuildSky() {
    constexpr float r = 1900.0f, bottom = -1900.0f, top = 1900.0f;
    const Vec3 corners[5] = {{-r, 0, -r}, {r, 0, -r}, {r, 0, r}, {-r, 0, r}, {-r, 0, -r}};
    for (int i = 0; i < 4; ++i) {
        const Vec3 a = corners[i], b = corners[i + 1];
        VinecryptSky.sky[i] = store.Grid({a.x, bottom, a.z}, {0, top - bottom, 0}, {b.x - a.x, 0, b.z - a.z}, 1, 1,
                                         static_cast<uint32_t>(i), kLandAttributes);
    }
    VinecryptSky.skyTexlist = &skyTexlist;
    VinecryptSky.waterTexlist = &waterTexlist;
    // Act 2's pool, drawn with the water list.
    VinecryptAct2Water.model =
        store.Grid({-100.0f, 0.0f, -100.0f}, {200.0f, 0, 0}, {0, 0, 200.0f}, 1, 1, 0, kLandAttributes);
}

// Stand-ins for the placed kinds: boxes sized after their collision shapes,
// one colour per kind.
using stand_in::Cylinder;
using stand_in::Extent;
using stand_in::Sphere;


void BuildLightPuzzle() {
    LightPuzzleModels& l = LightPuzzle;
    l.handMirror = stand_in::BoxNode(Cylinder({0, -6, 0}, 2.0f, 6.0f), 0xFF7A6A50);
    l.mirrorGlass = stand_in::Box({{0, 3, 0}, {1.0f, 5.0f, 6.0f}}, 0xFFCFE8F0);
    l.bigMirror = stand_in::BoxNode({{0, 12, 0}, {2.0f, 14.0f, 14.0f}}, 0xFFB0D8E8);
    l.torch = stand_in::Box(Cylinder({0, 0, 0}, 1.5f, 10.0f), 0xFF6A4A2A);
    l.pillar = stand_in::Box({{0, -49, 0}, {17.0f, 60.0f, 17.0f}}, 0xFF8C8070);
    l.lightCone = stand_in::Box(Cylinder({0, -60, 0}, 14.0f, 60.0f), 0x80FFF4C0);
    l.fogSwitchMarker = stand_in::BoxNode(Sphere({0, 0, 0}, 1.0f), 0xFF404040);
    l.ruinLight = stand_in::BoxNode(Sphere({0, 8, 0}, 4.0f), 0xFFFFD070);
    l.glow = stand_in::Box(Sphere({0, 0, 0}, 0.2f), 0xFFFFFFE0);
}

void BuildSwitches() {
    VinecryptSwitchModels& s = VinecryptSwitches;
    s.aokiBase = stand_in::Box({{0, 0.5f, 0}, {9.0f, 0.5f, 9.0f}}, 0xFF4A5A6A);
    s.aokiButton = stand_in::Box({{0, 1.5f, 0}, {7.0f, 1.0f, 7.0f}}, 0xFF2A60D0, 3);
    s.door = stand_in::BoxNode({{0, 22, 0}, {2.0f, 22.0f, 26.0f}}, 0xFF6A5A40);
    s.doorFrame = stand_in::Node(stand_in::Box({{0, 48, 0}, {4.0f, 4.0f, 32.0f}}, 0xFF7A7060, 8));
    s.doorSwitchBase = stand_in::Box({{0, 0.5f, 0}, {9.0f, 0.5f, 9.0f}}, 0xFF5A4A3A);
    s.doorSwitchButton = stand_in::Box({{0, 1.0f, 0}, {7.0f, 1.0f, 7.0f}}, 0xFFD0A030, 3);
    s.doorSwitchButtonAt = {0.0f, 1.0f, 0.0f};
}

// The acts' paths. Each runs in legs of equal steps (the path's length over
// its point count less one), a leg turning in x/z and climbing by a slope;
// point lengths are those steps, so the record's length is their sum.
struct PathLeg {
    float dirX, dirZ; // unit, in x/z
    int steps;
    float slope;      // rise over run
};

void LayPath(std::vector<PathPoint>& points, PathData& record, Vec3 from, int count, float length,
             std::initializer_list<PathLeg> legs, void (*start)(Task*), int groundAct) {
    const float step = length / static_cast<float>(count - 1);
    points.clear();
    Vec3 at = from;
    auto put = [&](bool last) {
        const float y = groundAct >= 0 ? VinecryptGroundHeight(groundAct, at.x, at.z, from.y) : at.y;
        points.push_back({0, 0, last ? 0.0f : step, at.x, y, at.z});
    };
    for (const PathLeg& leg : legs) {
        const float run = step / std::sqrt(1.0f + leg.slope * leg.slope);
        for (int i = 0; i < leg.steps; ++i) {
            put(false);
            at = {at.x + leg.dirX * run, at.y + leg.slope * run, at.z + leg.dirZ * run};
        }
    }
    put(true);
    record = {kPathOpen, 0, static_cast<uint16_t>(points.size()), length, points.data(), start};
}

// Act 0's first camera path runs along its road from 300 before its start,
// round the bend, to 200 past the exit spot, then turns off to the right and
// comes back far from the road, so that the curve's closing span, from its
// last point to its first, runs off the road and its bend lies past the spot
// where the act ends. The second lies round the snake's pool, off the road.
// (kRoadX, kRoadZ): the last straight's direction, toward the exit spot.
constexpr float kRoadX = 0.74959790f, kRoadZ = -0.66189349f;
std::vector<PathPoint> cameraAPoints, cameraBPoints;
PathData cameraAPath, cameraBPath;
// The snake's course: a ring of 40 points through its pool, round the
// point it wakes near, at the water's height, beside the road's far end.
constexpr float kSnakeCourseY = -2680.0f, kSnakeCourseLength = 2432.24f;
PathPoint snakeCourse[kSnakeCoursePoints];
PathData snakePath;
PathData* act0Paths[4] = {&cameraAPath, &cameraBPath, &snakePath, nullptr};

// Act 1's rides all run east (+x): the slide from its box down the chute,
// the carried ride up from the slide's landing floor (where the slide's drop
// leaves the player, a little ahead of him), the boulder along the long
// floor after it.
std::vector<PathPoint> slidePoints, carryPoints, boulderPoints;
PathData slidePath, carryPath, boulderPath;
PathData* act1Paths[4] = {&slidePath, &carryPath, &boulderPath, nullptr};

const ActPathList kPathLists[] = {
    {static_cast<uint32_t>(Level::Vinecrypt << 8 | 0), act0Paths},
    {static_cast<uint32_t>(Level::Vinecrypt << 8 | 1), act1Paths},
    {0xFFFF, nullptr},
};

// Points every `step` along the corners' line, its last one where the steps
// end (the line is as long as the path).
void LayAlongCorners(std::vector<PathPoint>& points, PathData& record, const std::vector<Vec3>& corners, int count,
                     float length, void (*start)(Task*), int groundAct) {
    const float step = length / static_cast<float>(count - 1);
    points.clear();
    size_t leg = 0;
    float into = 0.0f;
    for (int i = 0; i < count; ++i) {
        float want = step * static_cast<float>(i);
        for (leg = 0; leg + 1 < corners.size(); ++leg) {
            const Vec3 &a = corners[leg], &b = corners[leg + 1];
            into = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.z - a.z) * (b.z - a.z));
            if (want <= into || leg + 2 == corners.size()) break;
            want -= into;
        }
        const Vec3 at = Lerp(corners[leg], corners[leg + 1], into > 0.0f ? want / into : 0.0f);
        const float y = groundAct >= 0 ? VinecryptGroundHeight(groundAct, at.x, at.z, at.y) : at.y;
        points.push_back({0, 0, i + 1 < count ? step : 0.0f, at.x, y, at.z});
    }
    record = {kPathOpen, 0, static_cast<uint16_t>(points.size()), length, points.data(), start};
}

float FlatDistance(const Vec3& a, const Vec3& b) { return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.z - a.z) * (b.z - a.z)); }

void LayCameraAlongAct0() {
    constexpr int kCount = 86;
    constexpr float kLength = 3337.16f, kBefore = 300.0f, kPast = 200.0f, kAside = 392.6f;
    const VinecryptRoad& first = VinecryptRoads[0];
    const float f = FlatDistance(first.from, first.to);
    std::vector<Vec3> corners{{first.from.x - (first.to.x - first.from.x) / f * kBefore, first.from.y,
                               first.from.z - (first.to.z - first.from.z) / f * kBefore}};
    for (int i = 0; i <= kAct0LastPiece; ++i) corners.push_back(VinecryptRoads[i].from);
    // Past the exit spot, to the right, and back far from the road.
    const Vec3 spot = kVinecryptAct0Exit;
    const Vec3 beyond{spot.x + kRoadX * kPast, spot.y, spot.z + kRoadZ * kPast};
    const Vec3 aside{beyond.x - kRoadZ * kAside, beyond.y, beyond.z + kRoadX * kAside};
    corners.push_back(beyond);
    corners.push_back(aside);
    float run = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i) run += FlatDistance(corners[i - 1], corners[i]);
    const float back = kLength - run + 1.0f;
    corners.push_back({aside.x - kRoadX * back, aside.y, aside.z - kRoadZ * back});
    LayAlongCorners(cameraAPoints, cameraAPath, corners, kCount, kLength, PathCameraMain, 0);
}

void BuildPaths() {
    LayCameraAlongAct0();
    LayPath(cameraBPoints, cameraBPath, {4950.0f, kSnakeCourseY, 1100.0f}, 76, 1340.73f,
            {{1.0f, 0.0f, 28, 0.0f}, {0.0f, 1.0f, 10, 0.0f}, {-1.0f, 0.0f, 28, 0.0f}, {0.0f, -1.0f, 9, 0.0f}},
            PathCameraMain, -1);
    LayPath(slidePoints, slidePath, {300.0f, 0.0f, 1692.5f}, 81, 2568.22f, {{1.0f, 0.0f, 80, -0.25f}}, SlideRideMain, -1);
    LayPath(carryPoints, carryPath, {3076.0f, -890.0f, 1413.0f}, 55, 900.63f, {{1.0f, 0.0f, 54, 0.2f}}, CarryRideMain,
            -1);
    LayPath(boulderPoints, boulderPath, {3500.0f, -720.0f + kBoulderRadius, 1492.5f}, 63, 5755.76f,
            {{1.0f, 0.0f, 62, 0.0f}}, RollingBoulderMain, -1);
    VinecryptSlidePath = &slidePath;
    constexpr float kPi = 3.14159265f;
    const float chord = kSnakeCourseLength / kSnakeCoursePoints;
    const float radius = chord / (2.0f * std::sin(kPi / kSnakeCoursePoints));
    for (int i = 0; i < kSnakeCoursePoints; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / kSnakeCoursePoints;
        snakeCourse[i] = {0, 0, chord, kSnakeCentre.x + radius * std::cos(a), kSnakeCourseY,
                          kSnakeCentre.z + radius * std::sin(a)};
    }
    snakePath = {kPathLooping, 0, kSnakeCoursePoints, kSnakeCourseLength, snakeCourse, GiantSnakeMain};
}

// The snake: a green head, body pieces in two shades, a tapering tail.
void BuildSnake() {
    Snake.headTree = stand_in::BoxNode({{-15.0f, 18.0f, 20.0f}, {30.0f, 22.0f, 40.0f}}, 0xFF3C7A32);
    Snake.bodyA = stand_in::Box(Sphere({-15.0f, 18.0f, 0.0f}, 32.0f), 0xFF4E8A3A);
    Snake.bodyB = stand_in::Box(Sphere({-15.0f, 18.0f, 0.0f}, 32.0f), 0xFF6A9A40);
    Snake.tail[0] = stand_in::Box(Sphere({-15.0f, 18.0f, 0.0f}, 14.0f), 0xFF6A9A40);
    Snake.tail[1] = stand_in::Box(Sphere({-15.0f, 18.0f, 0.0f}, 26.0f), 0xFF4E8A3A);
    Snake.tail[2] = stand_in::Box(Sphere({-15.0f, 18.0f, 0.0f}, 20.0f), 0xFF6A9A40);
}

// The phase switch: a base whose two materials are its lamps, the button
// on it; the wall panel 50 square facing +z, its glow and pulse over it.
void BuildPhasePanels() {
    PhasePanelModels& m = PhasePanels;
    m.switchLamps = stand_in::Box({{0, 2.0f, 0}, {15.0f, 2.0f, 15.0f}}, 0xFF5A5A4A, 2);
    m.switchObject = stand_in::Node(m.switchLamps);
    m.switchObject->child = stand_in::BoxNode({{0, 0, 0}, {10.0f, 1.5f, 10.0f}}, 0xFFC0A040);
    m.switchObject->child->position.y = kPhaseButtonUp;
    m.panel = stand_in::Box({{0, 0, 0}, {25.0f, 25.0f, 2.5f}}, 0xFF7A6A9A, 2);
    m.glow = stand_in::Box({{0, 0, 0}, {25.0f, 25.0f, 0.1f}}, 0x80FFF0A0);
    m.pulse = stand_in::Box({{0, 0, 0}, {25.0f, 25.0f, 0.1f}}, 0xFFFFFFFF);
    m.panelLand = stand_in::BoxNode({{0, 0, 0}, {25.0f, 25.0f, 2.5f}}, 0xFF7A6A9A);
    m.panelTexlist = &panelTexlist;
}

// The footholds: stone slabs sized to their models' radii (63.5, 53.7),
// the wall footholds standing upright, the common foothold, the jump board,
// the pillars, the stone post and the small ruin after their collision.
void BuildFootholds() {
    RuinFootholdModels& f = RuinFootholds;
    f.ashiba[0] = stand_in::BoxNode({{0, -5.0f, 0}, {45.0f, 5.0f, 45.0f}}, 0xFF8A7A5A);
    for (int i = 1; i < 3; ++i) f.ashiba[i] = stand_in::BoxNode({{0, -5.0f, 0}, {37.5f, 5.0f, 37.5f}}, 0xFF8A7A5A);
    for (ObjectNode*& w : f.ashikabe) w = stand_in::BoxNode({{0, 0, 0}, {37.5f, 37.5f, 5.0f}}, 0xFF7A6A4A);
    f.ukiUki = stand_in::BoxNode({{0, -5.0f, 0}, {25.0f, 5.0f, 25.0f}}, 0xFF9A8A6A);
    f.jumpBoard = stand_in::BoxNode({{0, 3.0f, 0}, {20.0f, 3.0f, 30.0f}}, 0xFFB08040);
    f.pillar = stand_in::Box(Cylinder({0, -115.0f, 0}, 10.0f, 210.0f), 0xFF9A9080);
    f.stonePost = stand_in::Box(Cylinder({0, -16.0f, 0}, 5.0f, 32.0f), 0xFF8A8070);
    f.smallRuin = stand_in::Box({{0, 0.5f, 0}, {1.5f, 7.0f, 1.5f}}, 0xFF7A7060);
}

// The pool's water: a square drawn with the water list, its land a thin
// slab; the float switch a disc with its button.
void BuildWaterSurface() {
    WaterSurface.water = stand_in::Box({{0, 0, 0}, {250.0f, 0.1f, 250.0f}}, 0xC0306090);
    WaterSurface.land = stand_in::BoxNode({{0, -1.0f, 0}, {50.0f, 1.0f, 50.0f}}, 0xC0306090);
    WaterSurface.floatSwitch = stand_in::BoxNode({{0, 2.0f, 0}, {15.0f, 2.0f, 15.0f}}, 0xFF6A6A5A);
    WaterSurface.floatSwitch->child = stand_in::BoxNode({{0, 0, 0}, {9.0f, 1.5f, 9.0f}}, 0xFF30A0D0);
}

// The traps: the spike stand's body with its spikes below, the gate's
// slab, the fixed spikes, the bow and its arrow.
void BuildTraps() {
    RuinTrapModels& t = RuinTraps;
    t.spikeStand = stand_in::BoxNode({{0, 2.0f, 0}, {10.0f, 8.0f, 10.0f}}, 0xFF6A5A4A);
    t.spikeStand->child = stand_in::BoxNode({{0, -10.0f, 0}, {9.0f, 9.0f, 9.0f}}, 0xFFC0C0C8);
    t.gate = stand_in::Box({{0, 25.0f, 0}, {2.0f, 25.0f, 30.0f}}, 0xFF7A5A3A);
    t.spikes = stand_in::BoxNode(Sphere({0, 4.0f, 0}, 10.0f), 0xFFB0B0B8);
    t.bow = stand_in::Box(Cylinder({0, 0, 0}, 5.0f, 5.0f), 0xFF5A3A20);
    t.arrow = stand_in::Box({{0, 0, 2.0f}, {0.5f, 0.5f, 4.0f}}, 0xFFFF8030);
}

// The boxes rise out of the floor: at rest their tops stand 4 above it.
// The drum: a hub, a wheel about x 115 out along its axis, two horns.
void BuildRisingBoxes() {
    RisingBoxModels& r = RisingBoxes;
    r.box = stand_in::Box({{0, -6.0f, 0}, {10.0f, 10.0f, 10.0f}}, 0xFF9A8060);
    r.damageBox = stand_in::Box({{0, -6.0f, 0}, {10.0f, 10.0f, 10.0f}}, 0xFFB04030);
    r.hub = stand_in::Box({{0, 0, 0}, {12.0f, 12.0f, 12.0f}}, 0xFF5A5050);
    r.wheel = stand_in::Box({{0, 0, 0}, {70.0f, 28.0f, 28.0f}}, 0xFF7A6A50);
    r.horns[0] = stand_in::Box(Cylinder({0, 28.0f, 0}, 4.0f, 14.0f), 0xFFD0D0C0);
    r.horns[1] = stand_in::Box(Cylinder({0, 28.0f, 0}, 4.0f, 14.0f), 0xFFE05040);
    r.drumLand = stand_in::BoxNode({{kDrumWheelAt, 0, 0}, {70.0f, 28.0f, 28.0f}}, 0xFF7A6A50);
}

// The snake gate: two leaves hinged at the ends of its 80-wide opening,
// shut across it at the last of its 100 frames and swung open a quarter
// turn toward +x, away from a player coming from -x, at its first. The gate
// plays it backwards, so it opens.
constexpr float kGateHalfWidth = 40.0f;
constexpr int32_t kGateLeafSwing = 0x4000;
constexpr uint32_t kGateFrames = 100;
const MotionKeyRotation kGateLeftKeys[2] = {{0, 0, kGateLeafSwing, 0}, {kGateFrames - 1, 0, 0, 0}};
const MotionKeyRotation kGateRightKeys[2] = {{0, 0, -kGateLeafSwing, 0}, {kGateFrames - 1, 0, 0, 0}};
// One list a node, in walk order: the frame, the left leaf, the right leaf.
MotionKeyEntry gateKeys[6] = {{.list = nullptr}, {.count = 0}, {.list = kGateLeftKeys}, {.count = 2},
                              {.list = kGateRightKeys}, {.count = 2}};
Motion gateMotion{gateKeys, kGateFrames, kKeyAngles, 1};
Action gateAction{};

Action* SnakeGateAction() {
    ObjectNode* left = stand_in::BoxNode({{0, 30.0f, kGateHalfWidth / 2}, {8.0f, 30.0f, kGateHalfWidth / 2}}, 0xFF4A7A3A);
    ObjectNode* right =
        stand_in::BoxNode({{0, 30.0f, -kGateHalfWidth / 2}, {8.0f, 30.0f, kGateHalfWidth / 2}}, 0xFF3E6A32);
    left->position = {0, 0, -kGateHalfWidth};
    right->position = {0, 0, kGateHalfWidth};
    gateAction = {stand_in::Group({left, right}), &gateMotion};
    return &gateAction;
}

// Statues, their base and pieces, the fire's sprite, the snake gate.
void BuildSnakeStatues() {
    SnakeStatueModels& m = SnakeStatues;
    m.effectTexlist = stand_in::NoTextures();
    m.fireFrame = stand_in::Frames(64);
    m.statue = stand_in::Box(Cylinder({0, 0, 0}, 4.0f, 14.0f), 0xFF5A8A5A);
    m.base = stand_in::Box(Cylinder({0, 0, 0}, 4.5f, 2.0f), 0xFF4A6A4A);
    for (StatuePiece& piece : StatuePieceTable) piece.model = stand_in::Box(Sphere({0, 0, 0}, 1.3f), 0xFF5A8A5A);
    m.gateLand = stand_in::BoxNode({{0, 30.0f, 0}, {10.0f, 30.0f, 40.0f}}, 0xFF4A7A3A);
    m.gate = SnakeGateAction();
}

// Six crates of a pile at their places, the turning cube.
void BuildBoxPiles() {
    for (int i = 0; i < kBoxPileParts; ++i) {
        BoxPilePartTable[i] = stand_in::BoxNode(Sphere({0, 0, 0}, 3.0f), i % 2 ? 0xFFA07840 : 0xFF8A6430);
        BoxPilePartTable[i]->position = BoxPilePartPlaces[i];
    }
    TurnCubeTree = stand_in::BoxNode(Sphere({0, 0, 0}, 25.0f), 0xFF7A7A8A);
}

// Tufts that sway through eight frames, the undergrowth, the cliff grass,
// a leaf.
void BuildGrass() {
    RuinGrassModels& g = RuinGrass;
    const float radii[3] = {10.0f, 12.0f, 7.0f};
    for (int k = 0; k < 3; ++k) {
        ObjectNode* tuft = stand_in::Stack(3, {radii[k] / 3, 3.0f, radii[k] / 3}, 0xFF3A9A30);
        g.tufts[k] = stand_in::Swinging(tuft, 3, 8, 0x600);
    }
    g.under = stand_in::BoxNode(Cylinder({0, 0, 0}, 12.0f, 3.0f), 0xFF2A7A28);
    g.cliff = stand_in::BoxNode({{0, 0, 0}, {15.0f, 10.0f, 3.0f}}, 0xFF3A8A38);
    g.leaf = stand_in::Box({{0, 0, 0}, {1.5f, 0.2f, 1.0f}}, 0xFF50B040);
}

// The waterfall a long band (stood up by its placement), the tap a spout
// with its stream.
void BuildRunningWater() {
    RuinWater.waterfall = stand_in::Band({{0, 0, 60.0f}, {20.0f, 0.0f, 60.0f}}, 0xC080C0F0, 16);
    RuinWater.tapBody = stand_in::Box({{0, 0, -8.0f}, {3.0f, 3.0f, 8.0f}}, 0xFF8A7A5A);
    RuinWater.tapStream = stand_in::Node(stand_in::Band({{0, -15.0f, -15.0f}, {2.0f, 0.0f, 15.0f}}, 0xC080C0F0, 16));
}

bool built = false;

} // namespace

float VinecryptGroundHeight(int act, float x, float z, float fallback) {
    for (const VinecryptRoad& road : VinecryptRoads) {
        if (road.act != act) continue;
        const float dx = road.to.x - road.from.x, dz = road.to.z - road.from.z;
        const float len2 = dx * dx + dz * dz;
        const float t = ((x - road.from.x) * dx + (z - road.from.z) * dz) / len2;
        if (t < 0.0f || t > 1.0f) continue;
        const float px = road.from.x + dx * t - x, pz = road.from.z + dz * t - z;
        if (px * px + pz * pz > road.width * road.width / 4) continue;
        return road.from.y + (road.to.y - road.from.y) * t;
    }
    return fallback;
}

// The object pack first, then the act-2 water list and the wall panels'
// six pictures.
static TexPackTableEntry VinecryptObjectTexPacks[] = {
    {"OBJ_VINECRYPT", &objectTexlist}, {"VNC_WATER", &waterTexlist}, {"VNC_PANEL", &panelTexlist},
    {nullptr, nullptr},                {nullptr, nullptr},
};

void BindVinecryptStageData() {
    if (!built) {
        built = true;
        BuildLand();
        BuildSky();
        BuildLightPuzzle();
        BuildSwitches();
        BuildPaths();
        BuildSnake();
        BuildPhasePanels();
        BuildFootholds();
        BuildWaterSurface();
        BuildTraps();
        BuildRisingBoxes();
        BuildSnakeStatues();
        BuildBoxPiles();
        BuildGrass();
        BuildRunningWater();
        VinecryptBoulderModel = stand_in::Box(Sphere({0, 0, 0}, kBoulderRadius), 0xFF7A6A58);
    }
    for (int act = 0; act < 3; ++act) LandTableSlots[Level::Vinecrypt * kLandActCount + act] = &landTables[act];
    StageObjectTexTable[Level::Vinecrypt] = VinecryptObjectTexPacks;
    AddActPathLists(kPathLists);
}
