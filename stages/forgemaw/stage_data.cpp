#include "stages/forgemaw/stage_data.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "core/bind/land_records.h"
#include "core/draw/stand_in_models.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "objects/object_system.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "objects/path.h"
#include "stages/common/act_path_lists.h"
#include "stages/common/quad_models.h"
#include "stages/common/road_height.h"
#include "stages/forgemaw/arm_wall.h"
#include "stages/forgemaw/arms.h"
#include "stages/forgemaw/belts.h"
#include "stages/forgemaw/capsule_machines.h"
#include "stages/forgemaw/capsules.h"
#include "stages/forgemaw/colour_doors.h"
#include "stages/forgemaw/discharge_lamp.h"
#include "stages/forgemaw/drums.h"
#include "stages/forgemaw/elevators.h"
#include "stages/forgemaw/fans.h"
#include "stages/forgemaw/fence.h"
#include "stages/forgemaw/effect_sprites.h"
#include "stages/forgemaw/forgemaw.h"
#include "stages/forgemaw/gates.h"
#include "stages/forgemaw/hall_gate.h"
#include "stages/forgemaw/hazards.h"
#include "stages/forgemaw/ladder.h"
#include "stages/forgemaw/lights.h"
#include "stages/forgemaw/pylon.h"
#include "stages/forgemaw/rail_cameras.h"
#include "stages/forgemaw/robot_shutter.h"
#include "stages/forgemaw/robot_triggers.h"
#include "stages/forgemaw/robot_wall.h"
#include "stages/forgemaw/targets.h"

// Act 0 runs from the robot drop (170, -160, 550) down the hall past the
// hiding spot (412, -232, -1563), down a ramp and east through gate A
// (1072.7, -411.9, -1532.2), up a ramp northward and back south to the foot
// of the cage (1271, -239, -1457); the cage carries the player up to the
// upper floor at 154, which leads from the pickup (1485, 167, -1570) north
// and east to a ramp down south and a way on through gates B and C (each
// across it, at the heights they stand at), then east through gates D, E
// and F to the sinking lift at the way's end, its top flush with it; no
// floor lies over that way. The lift goes down its open shaft to -804.1,
// where the way out lies. The high floor round (2033, 5239, -2330) holds the other pickup. Act 1 runs
// south through gate G (79.3, -3237.86, -347), then climbs in three ramps
// with a landing at each turn to the cage at (1061.34, -1624.85, -850),
// with no floor under the cage's shaft; act 2 is the floor the cage comes
// down onto at (1071.7, -2, -518).
const ForgemawRoad ForgemawRoads[] = {
    {0, {170.0f, -160.0f, 700.0f}, {170.0f, -160.0f, 400.0f}, 260.0f},
    {0, {170.0f, -160.0f, 400.0f}, {412.0f, -232.0f, -1563.0f}, 320.0f},
    {0, {412.0f, -232.0f, -1563.0f}, {950.0f, -411.918f, -1532.155f}, 300.0f},
    {0, {950.0f, -411.918f, -1532.155f}, {1150.0f, -411.918f, -1532.155f}, 240.0f},
    {0, {1120.0f, -411.918f, -1420.0f}, {1120.0f, -239.0f, -950.0f}, 200.0f},
    {0, {1271.0f, -239.0f, -900.0f}, {1271.0f, -239.0f, -1437.0f}, 200.0f},
    {0, {1286.0f, 154.0f, -1457.0f}, {1485.0f, 154.0f, -1570.0f}, 160.0f},
    {0, {1485.0f, 154.0f, -1570.0f}, {1485.0f, 154.0f, -220.0f}, 200.0f},
    {0, {1485.0f, 154.0f, -300.0f}, {1767.0f, 154.0f, -300.0f}, 160.0f},
    {0, {1717.44f, 154.0f, -380.0f}, {1717.44f, -201.426f, -1280.0f}, 100.0f},
    {0, {1717.44f, -201.426f, -1280.0f}, {1717.44f, -201.426f, -1480.0f}, 100.0f},
    {0, {1717.44f, -201.426f, -1480.0f}, {1717.44f, -290.571f, -1630.0f}, 100.0f},
    {0, {1717.44f, -290.571f, -1630.0f}, {1717.44f, -290.571f, -1800.0f}, 100.0f},
    {0, {1667.0f, -290.571f, -1754.7f}, {1840.0f, -288.191f, -1754.7f}, 90.0f},
    {0, {1840.0f, -288.191f, -1754.7f}, {1990.0f, -375.0f, -1754.7f}, 90.0f},
    {0, {1990.0f, -375.0f, -1754.7f}, {2314.0f, -375.0f, -1754.7f}, 90.0f},
    {0, {2310.0f, -804.1f, -1754.7f}, {2800.0f, -804.1f, -1754.7f}, 200.0f},
    {0, {2033.0f, 5239.0f, -2330.0f}, {2278.0f, 5238.0f, -2276.0f}, 240.0f},
    {1, {79.3f, -3237.86f, -100.0f}, {79.3f, -3237.86f, -450.0f}, 200.0f},
    {1, {150.0f, -3237.86f, -347.0f}, {1600.0f, -2773.3f, -347.0f}, 200.0f},
    {1, {1660.0f, -2773.3f, -260.0f}, {1660.0f, -2773.3f, -690.0f}, 160.0f},
    {1, {1600.0f, -2773.3f, -600.0f}, {-400.0f, -2109.7f, -600.0f}, 200.0f},
    {1, {-420.0f, -2109.7f, -510.0f}, {-420.0f, -2109.7f, -940.0f}, 160.0f},
    {1, {-400.0f, -2109.7f, -850.0f}, {1040.0f, -1624.85f, -850.0f}, 200.0f},
    {2, {1071.7f, -2.0f, -300.0f}, {1071.7f, -2.0f, -1800.0f}, 400.0f},
};
const int ForgemawRoadCount = static_cast<int>(std::size(ForgemawRoads));

namespace {

constexpr uint32_t kLandAttributes = kMatTextured | kMatNoLighting;
const char* const kLandPacks[3] = {"FORGEMAW01", "FORGEMAW02", "FORGEMAW03"};
constexpr float kStripLength = 300.0f;
// The glass over act 1's climb is see-through: over what lies behind it by
// its alpha.
constexpr uint32_t kSourceAlpha = 4, kInverseSourceAlpha = 5;
constexpr uint32_t kGlassAttributes = kLandAttributes | kMatAlphaBlend | kSourceAlpha << kMatSrcBlendShift |
                                      kInverseSourceAlpha << kMatDstBlendShift;
constexpr float kWallHeight = 160.0f;

QuadModelStore store;
std::vector<LandEntry> entries[3];
LandAnimEntry act1Fans[kForgemawAct1Animated];
LandTable landTables[3];
TexList landTexlists[3];
TexList objectTexlist;

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// Splits a road into strips of about kStripLength and hands each strip's
// ends and half-width vector across to `lay`.
template <typename Lay> void ForEachStrip(const ForgemawRoad& road, Lay lay) {
    const float dx = road.to.x - road.from.x, dz = road.to.z - road.from.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    const float slope = std::fabs(road.to.y - road.from.y);
    const Vec3 side{-dz / length * road.width / 2, 0.0f, dx / length * road.width / 2};
    const int strips = std::max(1, static_cast<int>(std::ceil(std::max(length, slope) / kStripLength)));
    for (int i = 0; i < strips; ++i) {
        const Vec3 a = Lerp(road.from, road.to, static_cast<float>(i) / static_cast<float>(strips));
        const Vec3 b = Lerp(road.from, road.to, static_cast<float>(i + 1) / static_cast<float>(strips));
        lay(a, b, side);
    }
}

void AddRoad(const ForgemawRoad& road, uint32_t& texture) {
    ForEachStrip(road, [&](const Vec3& a, const Vec3& b, const Vec3& side) {
        const Vec3 origin{a.x - side.x, a.y, a.z - side.z};
        Model* m = store.Grid(origin, {b.x - a.x, b.y - a.y, b.z - a.z}, {2 * side.x, 0, 2 * side.z}, 1, 2,
                              texture++ % kForgemawLandTextures, kLandAttributes);
        store.AddLand(entries[road.act], m, kLandSolid | kLandDrawable);
    });
}

// Act 1's factory walls: drawn panels along both edges of the climb, each
// strip's edge cut into as many as it takes to fill the act's table beside
// its roads and its doubled glass.
void AddAct1Walls(std::vector<LandEntry>& out, size_t wanted) {
    int strips = 0;
    for (const ForgemawRoad& road : ForgemawRoads)
        if (road.act == 1) ForEachStrip(road, [&](const Vec3&, const Vec3&, const Vec3&) { ++strips; });
    const size_t room = wanted > out.size() ? wanted - out.size() : 0;
    const int panels = std::max(1, static_cast<int>((room + 2 * strips - 1) / (2 * strips)));
    uint32_t texture = 0;
    for (const ForgemawRoad& road : ForgemawRoads) {
        if (road.act != 1) continue;
        ForEachStrip(road, [&](const Vec3& a, const Vec3& b, const Vec3& side) {
            for (int p = 0; p < panels; ++p) {
                const Vec3 from = Lerp(a, b, static_cast<float>(p) / static_cast<float>(panels));
                const Vec3 to = Lerp(a, b, static_cast<float>(p + 1) / static_cast<float>(panels));
                for (float s : {-1.0f, 1.0f}) {
                    if (out.size() >= wanted) return;
                    const Vec3 origin{from.x + side.x * s, from.y, from.z + side.z * s};
                    Model* m =
                        store.Grid(origin, {to.x - from.x, to.y - from.y, to.z - from.z}, {0, kWallHeight, 0},
                                   1, 1, texture++ % kForgemawLandTextures, kLandAttributes);
                    store.AddLand(out, m, kLandDrawable);
                }
            }
        });
    }
}

// Three glass panes over act 1's landings and the cage, laid twice over the
// same nodes: first and last, as the clip level picks one set.
void AddAct1Glass(std::vector<LandEntry>& glass) {
    const Vec3 at[kForgemawDoubledPieces] = {
        {1660.0f, -2473.3f, -475.0f}, {-420.0f, -1809.7f, -725.0f}, {1061.34f, -1324.85f, -850.0f}};
    for (int k = 0; k < kForgemawDoubledPieces; ++k) {
        Model* m = store.Grid({at[k].x - 120.0f, at[k].y, at[k].z - 120.0f}, {240.0f, 0, 0}, {0, 0, 240.0f},
                              2, 2, static_cast<uint32_t>(k), kGlassAttributes);
        store.AddLand(glass, m, kForgemawFirstCopyFlags);
    }
}

// The fans over act 1's climb turn all the while: animated land.
void AddAct1Fans() {
    const Vec3 at[kForgemawAct1Animated] = {
        {900.0f, -2700.0f, -200.0f}, {600.0f, -2100.0f, -1000.0f}, {300.0f, -1800.0f, -1000.0f}};
    for (int k = 0; k < kForgemawAct1Animated; ++k) {
        ObjectNode* blades = stand_in::Stack(3, {30.0f, 3.0f, 6.0f}, 0xFF8A9098);
        blades->position = at[k];
        act1Fans[k] = {0.0f, 1.0f, 40.0f, blades, stand_in::Swinging(blades, 3, 40, 0x4000), nullptr};
    }
}

void BuildLand() {
    uint32_t texture[3] = {0, 0, 0};
    std::vector<LandEntry> glass;
    AddAct1Glass(glass);
    entries[1] = glass;
    for (const ForgemawRoad& road : ForgemawRoads)
        AddRoad(road, texture[road.act]);
    AddAct1Walls(entries[1], static_cast<size_t>(kForgemawAct1Entries - kForgemawDoubledPieces));
    for (LandEntry e : glass) {
        e.flags = kLandDrawable | kLandSolid | kForgemawLastCopyBit;
        entries[1].push_back(e);
    }
    AddAct1Fans();
    for (int act = 0; act < 3; ++act) {
        landTables[act] = {static_cast<int16_t>(entries[act].size()),
                           0,
                           kLandTablePack,
                           0,
                           3000.0f,
                           entries[act].data(),
                           nullptr,
                           kLandPacks[act],
                           &landTexlists[act],
                           0};
    }
    LandTable& t1 = landTables[1];
    t1.animCount = kForgemawAct1Animated;
    t1.animEntries = act1Fans;
    t1.tableFlags |= kLandTableAnimated;
    t1.distance = kForgemawAct1Distance;
}

// The rail cameras' rails, 60 above their roads, each laid against the way
// a player takes along its road, so the camera, placed toward a rail's end
// from him, follows behind him and looks on past him: act 0's along the
// upper floor from the pickup north toward the way down; act 1's along
// the first stretch of the climb.
struct ForgemawRailRow {
    int act;
    Vec3 from, to;
    int points;
    void (*starter)(Task*);
};
const ForgemawRailRow kRailRows[] = {
    {0, {1485.0f, 214.0f, -300.0f}, {1485.0f, 214.0f, -1570.0f}, 40, ForgemawRailStarterA},
    {1, {1600.0f, -2713.3f, -347.0f}, {150.0f, -3177.86f, -347.0f}, 50, ForgemawRailStarterB},
};
constexpr int kRailCount = static_cast<int>(std::size(kRailRows));
std::vector<PathPoint> railPoints[kRailCount];
PathData rails[kRailCount];
PathData* act0Rails[2] = {};
PathData* act1Rails[2] = {};

void BuildRails() {
    for (int n = 0; n < kRailCount; ++n) {
        const ForgemawRailRow& row = kRailRows[n];
        const Vec3 d{row.to.x - row.from.x, row.to.y - row.from.y, row.to.z - row.from.z};
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const float step = length / static_cast<float>(row.points - 1);
        for (int i = 0; i < row.points; ++i) {
            const Vec3 at = Lerp(row.from, row.to, static_cast<float>(i) / static_cast<float>(row.points - 1));
            railPoints[n].push_back({0, 0, i + 1 == row.points ? 0.0f : step, at.x, at.y, at.z});
        }
        rails[n] = {kPathOpen, 0, static_cast<uint16_t>(row.points), length, railPoints[n].data(), row.starter};
    }
    act0Rails[0] = &rails[0];
    act1Rails[0] = &rails[1];
}

bool built = false;

} // namespace

float ForgemawGroundHeight(int act, float x, float z, float fallback) {
    return HighestRoadHeight(
        ForgemawRoads, ForgemawRoadCount, [act](const ForgemawRoad& r) { return r.act == act; }, x, z,
        fallback);
}

static const ActPathList ForgemawPathLists[] = {
    {static_cast<uint32_t>(Level::Forgemaw << 8 | 0), act0Rails},
    {static_cast<uint32_t>(Level::Forgemaw << 8 | 1), act1Rails},
    {0xFFFF, nullptr},
};

static TexPackTableEntry ForgemawObjectTexPacks[] = {
    {"OBJ_FORGEMAW", &objectTexlist},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
};

void BindForgemawStageData() {
    if (!built) {
        built = true;
        BuildLand();
        BuildGateModels();
        BuildColourDoorModels();
        BuildElevatorModels();
        BuildHallGateModels();
        BuildRails();
        BuildDrumModel();
        BuildCapsuleModels();
        BuildCapsuleMachineModels();
        BuildFactoryFanModels();
        BuildBeltModels();
        BuildHazardModels();
        BuildRobotTriggerModels();
        BuildRobotShutterModels();
        BuildRobotWallModels();
        BuildArmWallModels();
        BuildFenceModels();
        BuildArmModels();
        BuildLampModels();
        BuildFactoryLadderModel();
        BuildPylonModels();
        BuildLightModels();
        BuildTargetModels();
        BuildForgemawSpriteGroups();
    }
    for (int act = 0; act < 3; ++act)
        LandTableSlots[Level::Forgemaw * kLandActCount + act] = &landTables[act];
    StageObjectTexTable[Level::Forgemaw] = ForgemawObjectTexPacks;
    LevelSpriteGroupLists[Level::Forgemaw] = ForgemawSpriteGroups();
    AddActPathLists(ForgemawPathLists);
}
