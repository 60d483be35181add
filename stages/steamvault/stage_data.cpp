#include "stages/steamvault/stage_data.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "bosses/common/life_gauge.h"
#include "bosses/robots/q705/q705.h"
#include "core/bind/bound_tex_packs.h"
#include "core/bind/land_records.h"
#include "core/bind/slot_binding.h"
#include "core/draw/sprites.h"
#include "core/draw/stand_in_models.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "enemies/misc/boss_title.h"
#include "objects/object_system.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "player/land/ground_cache.h"
#include "stages/common/quad_models.h"
#include "stages/common/debris.h"
#include "stages/common/road_height.h"
#include "stages/common/shard_sprites.h"
#include "stages/steamvault/breakables.h"
#include "stages/steamvault/bridge.h"
#include "stages/steamvault/bursts.h"
#include "stages/steamvault/colour_boxes.h"
#include "stages/steamvault/cargo_cars.h"
#include "stages/steamvault/crane.h"
#include "stages/steamvault/decorations.h"
#include "stages/steamvault/door_field.h"
#include "stages/steamvault/elevator.h"
#include "stages/steamvault/gears.h"
#include "stages/steamvault/keys.h"
#include "stages/steamvault/jellyfish.h"
#include "stages/steamvault/ladder.h"
#include "stages/steamvault/monitors.h"
#include "stages/steamvault/loose_props.h"
#include "stages/steamvault/props.h"
#include "stages/steamvault/stair_block.h"
#include "stages/steamvault/switch_gates.h"
#include "stages/steamvault/tank_plug.h"
#include "stages/steamvault/tanks.h"

// Each act opens in an elevator cabin at the head of its road (the cabin's
// floor 10.5 above its origin). Act 0's cabin comes down to the floor at 16
// by the balance spot (-36, 16, -205); the floor runs on to the tank hall
// round (750, -650), whose rim walkway rings the basin (floor -80) and whose
// upper tank floor (82.5) stands over it with the plug's hole in its middle.
// Act 1's cabin stays up at 266, where a floor leads down to the first hole
// near (540, 150, -2605), level round its boxes' holes, and up to the
// second near (885, 370, -3611), level round the others. Act
// 2's cabin comes down from 496 to 266; the road runs along -z to a gap
// that the bridge (0, 68, -1810) spans once turned, and on from the far side
// to the robot's arena round (0, 150, -3600)
// (bosses/robots/q705); high above, the cargo hall round (0, 10000, 1720)
// and the ledge (-850, 3030, -3183) where the ride leaves the player.
// Act 3 is one road of cargo cars.
const SteamvaultRoad SteamvaultRoads[] = {
    {0, {0.0f, 16.0f, 140.0f}, {0.0f, 16.0f, -205.0f}, 220.0f},
    {0, {-36.0f, 16.0f, -205.0f}, {460.0f, 16.0f, -650.0f}, 180.0f},
    // The rim's crossing over the basin, which dips to 2 under the upper
    // tank (its level middle and far slope follow the basin's floor).
    {0, {460.0f, 16.0f, -650.0f}, {600.0f, 2.0f, -650.0f}, 40.0f},
    {0, {460.0f, 16.0f, -360.0f}, {1040.0f, 16.0f, -360.0f}, 80.0f}, // the rim, round the basin
    {0, {460.0f, 16.0f, -940.0f}, {1040.0f, 16.0f, -940.0f}, 80.0f},
    {0, {460.0f, 16.0f, -400.0f}, {460.0f, 16.0f, -900.0f}, 80.0f},
    {0, {1040.0f, 16.0f, -400.0f}, {1040.0f, 16.0f, -900.0f}, 80.0f},
    {0, {750.0f, -80.0f, -400.0f}, {750.0f, -80.0f, -900.0f}, 500.0f}, // the basin's floor
    // The crossing's level middle, where Gub first sees his frog over the
    // water, and its slope back up to the rim.
    {0, {600.0f, 2.0f, -650.0f}, {900.0f, 2.0f, -650.0f}, 40.0f},
    {0, {900.0f, 2.0f, -650.0f}, {1040.0f, 16.0f, -650.0f}, 40.0f},
    {1, {-20.0f, 266.0f, 160.0f}, {-20.0f, 266.0f, -400.0f}, 220.0f},
    {1, {-20.0f, 266.0f, -400.0f}, {540.0f, 150.0f, -2545.0f}, 240.0f},
    {1, {540.0f, 150.0f, -2545.0f}, {540.0f, 150.0f, -2665.0f}, 240.0f}, // level round the first holes
    {1, {540.0f, 150.0f, -2665.0f}, {850.0f, 370.0f, -3511.0f}, 240.0f},
    {1, {850.0f, 370.0f, -3511.0f}, {920.0f, 370.0f, -3711.0f}, 240.0f},
    {2, {-20.0f, 266.0f, 160.0f}, {0.0f, 266.0f, -400.0f}, 220.0f},
    {2, {0.0f, 266.0f, -400.0f}, {0.0f, 68.0f, -1500.0f}, 220.0f},
    // A gap from -1500 to the bridge's turntable round (0, -1810): only its
    // deck, turned along the road, spans it.
    {2, {0.0f, 68.0f, -1860.0f}, {0.0f, 68.0f, -2800.0f}, 220.0f},
    {2, {0.0f, 68.0f, -2800.0f}, {0.0f, 150.0f, -3000.0f}, 220.0f},
    {2, {0.0f, 150.0f, -3000.0f}, {0.0f, 150.0f, -3200.0f}, 220.0f},
    {2, {0.0f, 10000.0f, -400.0f}, {0.0f, 10000.0f, 3500.0f}, 320.0f},
    {2, {-850.0f, 3030.0f, -3033.0f}, {-850.0f, 3030.0f, -3333.0f}, 300.0f},
    {3, {0.0f, 16.0f, 200.0f}, {0.0f, 16.0f, -2400.0f}, 320.0f},
};
const int SteamvaultRoadCount = static_cast<int>(std::size(SteamvaultRoads));

namespace {

constexpr int kActs = 4;
constexpr uint32_t kLandAttributes = kMatTextured | kMatNoLighting;
constexpr uint32_t kLandTextures = 4;
constexpr float kStripLength = 300.0f;
const char* const kLandPacks[kActs] = {"STEAMVAULT01", "STEAMVAULT02", "STEAMVAULT03", "STEAMVAULT04"};
// The upper tank's floor: a square round the tank's axis with the plug's
// hole in its middle.
constexpr Vec3 kUpperTankFloor{750.0f, 82.5f, -650.0f};
constexpr float kUpperTankHalf = 180.0f, kPlugHoleHalf = 30.0f;

QuadModelStore store;
std::vector<LandEntry> entries[kActs];
LandTable landTables[kActs];
TexList landTexlists[kActs];
bool built = false;

struct ActTexlists {
    TexList steamvault1, surface, column, coera, anko, ankoT, ryugu, same, hammer, utsubo;
    TexList steamvault2, robotv, steamvault3, steamvault4, kuja;
} act;
TexList objectTexlist;
TexList extraTexlists[12];

// The road in strips of about kStripLength; each strip is two squares side
// by side across its width.
void AddRoad(const SteamvaultRoad& road, uint32_t& texture) {
    ForEachRoadStrip(road.from, road.to, road.width, kStripLength, [&](Vec3 origin, Vec3 along, Vec3 across) {
        const Vec3 half{across.x / 2, across.y / 2, across.z / 2};
        Model* m = store.Grid(origin, along, half, 1, 2, texture++ % kLandTextures, kLandAttributes);
        store.AddLand(entries[road.act], m, kLandSolid | kLandDrawable);
    });
}

// Four slabs round the hole.
void AddUpperTankFloor() {
    const Vec3& c = kUpperTankFloor;
    const float h = kUpperTankHalf, e = kPlugHoleHalf, span = h - e;
    const Vec3 origins[4] = {
        {c.x - h, c.y, c.z - h}, {c.x - h, c.y, c.z + e}, {c.x - h, c.y, c.z - e}, {c.x + e, c.y, c.z - e}};
    const Vec3 alongs[4] = {{2 * h, 0, 0}, {2 * h, 0, 0}, {span, 0, 0}, {span, 0, 0}};
    const Vec3 acrosses[4] = {{0, 0, span}, {0, 0, span}, {0, 0, 2 * e}, {0, 0, 2 * e}};
    for (int i = 0; i < 4; ++i) {
        Model* m =
            store.Grid(origins[i], alongs[i], acrosses[i], 1, 1, static_cast<uint32_t>(i), kLandAttributes);
        store.AddLand(entries[0], m, kLandSolid | kLandDrawable);
    }
}

void BuildLand() {
    uint32_t texture[kActs] = {};
    for (const SteamvaultRoad& road : SteamvaultRoads)
        AddRoad(road, texture[road.act]);
    AddUpperTankFloor();
    AddSteamvaultArenaLand(entries[2]);
    for (int a = 0; a < kActs; ++a) {
        landTables[a] = {static_cast<int16_t>(entries[a].size()),
                         0,
                         kLandTablePack,
                         0,
                         3000.0f,
                         entries[a].data(),
                         nullptr,
                         kLandPacks[a],
                         &landTexlists[a],
                         0};
    }
}

// The stage's pack first, then three enemies' (the four slots); the other
// enemies and the gauge follow. The robot's title draws from the font.
TexPackTableEntry SteamvaultObjectTexPacks[] = {
    {"Steamvault0", &objectTexlist},
    {"E_ROBO", &extraTexlists[0]},
    {"E_LEON", &extraTexlists[1]},
    {"E_SARU", &extraTexlists[2]},
    {"E_BOMB", &extraTexlists[3]},
    {"TOGEBALL_TOGEBALL", &extraTexlists[4]},
    {"LIGHTNING", &extraTexlists[5]},
    {"GOMA", &extraTexlists[6]},
    {"PEN", &extraTexlists[7]},
    {"RAKO", &extraTexlists[8]},
    {"BANB", &extraTexlists[9]},
    {"SUKA", &extraTexlists[10]},
    {"MURKO_LIFEGAUGE", &BossLifeGaugeTexlist},
    {nullptr, &BossTitleTexlist},
    {nullptr, nullptr},
};

// The act groups: act 0 with its water and its fishing catch, act 1 with
// the robot screens, act 2 with the hall, the cars, the robot and its
// shots, act 3 with the cars.
TexPackTableEntry act0Packs[] = {
    {"STEAMVAULT1", &act.steamvault1},
    {"STEAMVAULT_SUIMEN", &act.surface},
    {"STEAMVAULT_COLUMN", &act.column},
    {"coera", &act.coera},
    {"anko", &act.anko},
    {"anko_t", &act.ankoT},
    {"ryugu", &act.ryugu},
    {"same", &act.same},
    {"hammer", &act.hammer},
    {"utsubo", &act.utsubo},
};
TexPackTableEntry act1Packs[] = {{"STEAMVAULT2", &act.steamvault2}, {"ROBOTV", &act.robotv}};
TexPackTableEntry act2Packs[] = {{"STEAMVAULT3", &act.steamvault3},
                                 {"STEAMVAULT4", &act.steamvault4},
                                 {"Q705", &Q705TexList},
                                 {"KUJA", &act.kuja}};
TexPackTableEntry act3Packs[] = {{"STEAMVAULT4", &act.steamvault4}};

// Stand-ins for the plant's kinds (the game's data gives us no models of
// them): boxes sized after their collision, one colour per kind.
using stand_in::Extent;

// A stand-in box winds its faces toward its inside, so a player coming down
// on its top would meet only its underside and drop through; the boxes a
// player stands on take their faces as land from either side.
void StandOnEitherSide(std::initializer_list<ObjectNode*> nodes) {
    for (ObjectNode* node : nodes) {
        Model* m = static_cast<Model*>(node->model);
        for (uint32_t i = 0; i < m->materialCount; ++i)
            m->materials[i].attributes |= kMaterialTwoSided;
    }
}

// The cabin: its floor (the top 10.5 up), a roof, two sides and a back
// wall; the doors close its front (-z).
void BuildElevator() {
    constexpr uint32_t kCabin = 0xFF8A8F99, kDoor = 0xFFD0A040;
    const Extent floor{{0.0f, kElevatorFloorHeight / 2, 0.0f}, {30.0f, kElevatorFloorHeight / 2, 45.0f}};
    SteamvaultElevator.collision = stand_in::BoxNode(floor, kCabin);
    SteamvaultElevator.cabin = stand_in::Group({
        stand_in::BoxNode(floor, kCabin),
        stand_in::BoxNode({{0.0f, 72.0f, 0.0f}, {30.0f, 2.0f, 45.0f}}, kCabin),
        stand_in::BoxNode({{-29.0f, 40.0f, 0.0f}, {1.0f, 30.0f, 45.0f}}, kCabin),
        stand_in::BoxNode({{29.0f, 40.0f, 0.0f}, {1.0f, 30.0f, 45.0f}}, kCabin),
        stand_in::BoxNode({{0.0f, 40.0f, 44.0f}, {30.0f, 30.0f, 1.0f}}, kCabin),
    });
    SteamvaultElevator.door = stand_in::BoxNode({{0.0f, 15.0f, 0.0f}, {12.0f, 25.0f, 1.0f}}, kDoor);
    StandOnEitherSide({SteamvaultElevator.collision});
}

// The falling water, each hanging down from where it leaves its tank: the
// side tank's sheet reaches the basin's floor, the upper pour's long column
// stretches eight times down to it and its short one stands on it; the
// splash ring and the foam lie on the water; the hall's column shows its
// surface; a float is a slab after its collision box.
void BuildPours() {
    using stand_in::TexturedBoxNode;
    SteamvaultTanks.sideSheet = stand_in::Group({TexturedBoxNode({{0.0f, -72.5f, 0.0f}, {150.0f, 72.5f, 1.0f}}, 1),
                                                 TexturedBoxNode({{0.0f, -72.5f, 2.0f}, {140.0f, 72.5f, 1.0f}}, 2)});
    SteamvaultTanks.longColumn = stand_in::Group({TexturedBoxNode({{0.0f, -10.0f, 0.0f}, {12.0f, 10.0f, 12.0f}}, 1),
                                                  TexturedBoxNode({{0.0f, -10.0f, 0.0f}, {9.0f, 10.0f, 9.0f}}, 2)});
    SteamvaultTanks.shortColumn = TexturedBoxNode({{0.0f, -81.25f, 0.0f}, {12.0f, 81.25f, 12.0f}}, 1);
    SteamvaultTanks.splashRing = TexturedBoxNode({{0.0f, 0.5f, 0.0f}, {20.0f, 0.5f, 20.0f}}, 0);
    SteamvaultTanks.foam = TexturedBoxNode({{0.0f, 0.25f, 0.0f}, {25.0f, 0.25f, 25.0f}}, 1);
    SteamvaultTanks.column = TexturedBoxNode({{0.0f, -0.5f, 0.0f}, {135.0f, 0.5f, 135.0f}}, 0);
    SteamvaultTanks.tankFloat = stand_in::BoxNode({{0.0f, 10.5f, 0.0f}, {20.0f, 15.0f, 1.0f}}, 0xFFE0C070);
}

// The tanks' water: flat sheets over each tank, drawn with the water
// pack's picture of the frame.
void BuildTanks() {
    SteamvaultTanks.lowerSurface = stand_in::TexturedBoxNode({{0.0f, -0.5f, 0.0f}, {250.0f, 0.5f, 250.0f}}, 0);
    SteamvaultTanks.sideSurface = stand_in::TexturedBoxNode({{0.0f, -0.5f, 0.0f}, {190.0f, 0.5f, 190.0f}}, 0);
    SteamvaultTanks.upperSurface = stand_in::TexturedBoxNode({{0.0f, -0.5f, 0.0f}, {180.0f, 0.5f, 180.0f}}, 0);
    // The plug stands in its hole, its top at the tank's floor; the
    // cover is a ring of fourteen slabs round it.
    constexpr uint32_t kPlug = 0xFFB04030, kCover = 0xFF707880;
    SteamvaultTanks.plug = stand_in::BoxNode({{0.0f, 8.75f, 0.0f}, {12.0f, 8.75f, 12.0f}}, kPlug);
    std::vector<ObjectNode*> pieces;
    for (int i = 0; i < kCoverPieceCount; ++i) {
        const int32_t a = i * 0x10000 / kCoverPieceCount;
        const Vec3 at{kvSin(a) * 22.0f, 17.5f, kvCos(a) * 22.0f};
        ObjectNode* n = stand_in::BoxNode({{0.0f, 0.0f, 0.0f}, {5.0f, 1.0f, 5.0f}}, kCover);
        n->position = at;
        if (!pieces.empty()) pieces.back()->sibling = n;
        pieces.push_back(n);
    }
    SteamvaultTanks.plugCoverPieces = pieces.front();
    SteamvaultTanks.plugCover = stand_in::BoxNode({{0.0f, 17.5f, 0.0f}, {28.0f, 1.0f, 28.0f}}, kCover);
    BuildPours();
}

// The cargo kinds, after their collision boxes: a flat car, a turning top,
// a coupling bar and two container heights; the enemy container is a car
// with a door across its side.
void BuildCargo() {
    constexpr uint32_t kCar = 0xFF4A6C8C, kTop = 0xFF8C6A3A, kBar = 0xFF505050, kBox = 0xFFB0462C;
    SteamvaultCargo.car = stand_in::BoxNode({{0.0f, 7.0f, 0.0f}, {32.0f, 7.0f, 70.0f}}, kCar);
    SteamvaultCargo.top = stand_in::Held(stand_in::BoxNode({{0.0f, 20.0f, 0.0f}, {30.0f, 6.0f, 60.0f}}, kTop), 60);
    SteamvaultCargo.coupling = stand_in::BoxNode({{0.0f, 11.5f, 0.0f}, {5.0f, 5.0f, 80.0f}}, kBar);
    SteamvaultCargo.container[0] = stand_in::BoxNode({{0.0f, 40.75f, 0.0f}, {30.0f, 23.75f, 54.0f}}, kBox);
    SteamvaultCargo.container[1] = stand_in::BoxNode({{0.0f, 30.0f, 0.0f}, {30.0f, 13.0f, 54.0f}}, kBox);
    SteamvaultCargo.enemyContainer =
        stand_in::Held(stand_in::BoxNode({{0.0f, 40.0f, 0.0f}, {32.0f, 26.0f, 70.0f}}, kBox), 30);
    SteamvaultCargo.enemyDoor = stand_in::BoxNode({{32.0f, 40.0f, 0.0f}, {1.0f, 26.0f, 40.0f}}, kBar);
    // The hall's rails, a pair to each 520 of track, and its two floors.
    constexpr uint32_t kRail = 0xFF6A6A72, kFloor = 0xFF3C3C44, kBelt = 0xFF2C5C3C;
    SteamvaultRide.railA = stand_in::BoxNode({{55.0f, -4.0f, -130.0f}, {30.0f, 4.0f, 130.0f}}, kRail);
    SteamvaultRide.railB = stand_in::BoxNode({{55.0f, -4.0f, -130.0f}, {30.0f, 4.0f, 130.0f}}, kFloor);
    SteamvaultRide.floorA = stand_in::BoxNode({{0.0f, -1.0f, 0.0f}, {160.0f, 1.0f, 600.0f}}, kFloor);
    SteamvaultRide.floorB = stand_in::BoxNode({{-110.0f, -0.5f, 0.0f}, {40.0f, 1.0f, 600.0f}}, kBelt);
    StandOnEitherSide({SteamvaultCargo.car, SteamvaultCargo.container[0], SteamvaultCargo.container[1],
                       SteamvaultCargo.enemyContainer->object, SteamvaultCargo.enemyDoor, SteamvaultRide.floorA,
                       SteamvaultRide.floorB});
}

// The crane: a beam over its post, and the hook 113 over the claw point
// with its two claws under it.
void BuildCrane() {
    constexpr uint32_t kBeam = 0xFFD0B030, kHook = 0xFF404048;
    SteamvaultCrane.frame = stand_in::Group({stand_in::BoxNode({{0.0f, 20.0f, 0.0f}, {10.0f, 6.0f, 40.0f}}, kBeam),
                                             stand_in::BoxNode({{0.0f, 5.0f, 0.0f}, {3.0f, 15.0f, 3.0f}}, kBeam)});
    ObjectNode* hook = stand_in::BoxNode({{-6.5f, -60.0f, 0.0f}, {4.0f, 10.0f, 4.0f}}, kHook);
    ObjectNode* clawA = stand_in::BoxNode({{0.0f, -15.0f, 0.0f}, {2.0f, 15.0f, 6.0f}}, kHook);
    ObjectNode* clawB = stand_in::BoxNode({{0.0f, -15.0f, 0.0f}, {2.0f, 15.0f, 6.0f}}, kHook);
    clawA->position = {-6.5f, -70.0f, 8.0f};
    clawB->position = {-6.5f, -70.0f, -8.0f};
    hook->child = clawA;
    clawA->sibling = clawB;
    SteamvaultCrane.hook = hook;
}

// The bridge: a deck 300 long from its pivot out over the gap, with its
// turntable round the pivot and the fixed landing beside it; the floating
// platform a raft, the turning stand a disc after a box.
void BuildMachines() {
    constexpr uint32_t kDeck = 0xFF8C7A5A, kTable = 0xFF5A5A64, kRaft = 0xFF3A7A8C, kStand = 0xFF9A8A30;
    SteamvaultBridge.deck = stand_in::BoxNode({{0.0f, -2.0f, 150.0f}, {45.0f, 2.0f, 150.0f}}, kDeck);
    SteamvaultBridge.deckA = stand_in::BoxNode({{0.0f, -3.0f, 0.0f}, {50.0f, 1.0f, 50.0f}}, kTable);
    SteamvaultBridge.deckB = stand_in::BoxNode({{0.0f, -3.0f, -60.0f}, {50.0f, 1.0f, 10.0f}}, kTable);
    SteamvaultProps.platform = stand_in::BoxNode({{0.0f, -2.0f, 0.0f}, {40.0f, 2.0f, 40.0f}}, kRaft);
    SteamvaultProps.stand = stand_in::BoxNode({{0.0f, 2.5f, 0.0f}, {45.0f, 2.5f, 45.0f}}, kStand);
    StandOnEitherSide({SteamvaultBridge.deck, SteamvaultBridge.deckA, SteamvaultBridge.deckB, SteamvaultProps.platform,
                       SteamvaultProps.stand});
    // The ladder: two rails 105 high and a rung to each 9; the door a
    // panel after its collision box.
    constexpr uint32_t kLadder = 0xFF7A7A80, kDoor = 0xFFB08A5A;
    std::vector<ObjectNode*> parts{stand_in::BoxNode({{-7.0f, 52.5f, 0.0f}, {1.0f, 52.5f, 1.0f}}, kLadder),
                                   stand_in::BoxNode({{7.0f, 52.5f, 0.0f}, {1.0f, 52.5f, 1.0f}}, kLadder)};
    for (int rung = 1; rung * 9 < 105; ++rung)
        parts.push_back(stand_in::BoxNode({{0.0f, rung * 9.0f, 0.0f}, {7.0f, 0.5f, 0.5f}}, kLadder));
    for (std::size_t i = 1; i < parts.size(); ++i)
        parts[i - 1]->sibling = parts[i];
    SteamvaultLadders.ladder = parts.front();
    SteamvaultLadders.door = stand_in::BoxNode({{0.0f, 11.0f, 12.0f}, {0.5f, 14.0f, 12.0f}}, kDoor);
    // The loose box and the doll, after their collision boxes.
    SteamvaultLoose.box = stand_in::BoxNode({{0.0f, 4.9f, 0.0f}, {17.0f, 4.9f, 17.0f}}, 0xFFA07040);
    SteamvaultLoose.doll = stand_in::BoxNode({{0.0f, 14.92f, 0.0f}, {10.0f, 14.925f, 10.0f}}, 0xFFC03030);
    // The stair block after its collision box, on two axles across its
    // axis near its ends.
    constexpr uint32_t kStair = 0xFF6A8AA0, kWheel = 0xFF303038;
    SteamvaultStairs.block = stand_in::BoxNode({{-4.0f, 5.0f, 0.0f}, {10.0f, 10.0f, 15.0f}}, kStair);
    StandOnEitherSide({SteamvaultStairs.block});
    for (int i = 0; i < 2; ++i) {
        ObjectNode* wheel = stand_in::BoxNode({{0.0f, 0.0f, 0.0f}, {11.0f, 3.0f, 3.0f}}, kWheel);
        wheel->position = {-4.0f, -3.0f, i == 0 ? 10.0f : -10.0f};
        SteamvaultStairs.wheels[i] = wheel;
    }
}

// Gear wheels A to D, 80, 60, 40 and 30 across their teeth: a hub and two
// crossed bars, so their turn shows; each lands on a square of its size.
void BuildGears() {
    constexpr float kRadius[4] = {80.0f, 60.0f, 40.0f, 30.0f};
    constexpr uint32_t kTeeth = 0xFF8A6A3A, kHub = 0xFF4A4A50;
    for (int i = 0; i < 4; ++i) {
        const float r = kRadius[i], bar = r * 0.3f;
        SteamvaultGears.wheels[i] = stand_in::Group({stand_in::BoxNode({{0.0f, 0.0f, 0.0f}, {r, bar, 6.0f}}, kTeeth),
                                                     stand_in::BoxNode({{0.0f, 0.0f, 0.0f}, {bar, r, 6.0f}}, kTeeth),
                                                     stand_in::BoxNode({{0.0f, 0.0f, 0.0f}, {bar, bar, 8.0f}}, kHub)});
        SteamvaultGears.shapes[i] = stand_in::BoxNode({{0.0f, 0.0f, 0.0f}, {r * 0.8f, r * 0.8f, 6.0f}}, kHub);
        StandOnEitherSide({SteamvaultGears.shapes[i]});
    }
}

// The key: a post with a crank 8 up it; the meter a dial with its two
// needles a unit long (stretched by the count); the key gates a plate as
// the switch gate's, in steel blue.
void BuildKeys() {
    constexpr uint32_t kPost = 0xFF707888, kCrank = 0xFFD0A020, kDial = 0xFFE0E0D0, kNeedle = 0xFFC02020;
    SteamvaultKeys.keyBase = stand_in::BoxNode({{0.0f, 5.0f, 0.0f}, {3.0f, 5.0f, 3.0f}}, kPost);
    SteamvaultKeys.handle = stand_in::BoxNode({{3.0f, 0.0f, 0.0f}, {3.0f, 0.8f, 0.8f}}, kCrank);
    SteamvaultKeys.handle->position = {0.0f, 8.0f, 3.5f};
    SteamvaultKeys.meter = stand_in::BoxNode({{0.0f, 0.75f, 0.0f}, {17.0f, 0.75f, 17.0f}}, kDial);
    SteamvaultKeys.leftNeedle = stand_in::BoxNode({{-0.5f, 2.0f, -4.0f}, {0.5f, 0.5f, 1.0f}}, kNeedle);
    SteamvaultKeys.rightNeedle = stand_in::BoxNode({{0.5f, 2.0f, 4.0f}, {0.5f, 0.5f, 1.0f}}, kNeedle);
    SteamvaultKeys.gate = stand_in::BoxNode(
        {{0.0f, kGateHalfHeight, 0.0f}, {kGateHalfWidth, kGateHalfHeight, 1.2f}}, 0xFF3A5A9A);
    SteamvaultKeys.lift = stand_in::BoxNode({{0.0f, -3.0f, 0.0f}, {30.0f, 3.0f, 30.0f}}, 0xFF5A7A5A);
    StandOnEitherSide({SteamvaultKeys.lift});
}

// The fittings after their collisions where they have one, else small
// boxes of their kind: signs, a fence panel, lamps, beams and the rest.
void BuildDecorations() {
    struct Look {
        SteamvaultDecoration member;
        stand_in::Extent extent;
        uint32_t colour;
    };
    constexpr uint32_t kSign = 0xFF2A6AC0, kLamp = 0xFFF0E080, kMetal = 0xFF787880, kBeam = 0x80F0F0C0;
    const Look looks[] = {
        {kDecoWcMark1, {{0.0f, 20.0f, 0.0f}, {8.0f, 8.0f, 0.5f}}, kSign},
        {kDecoWcMark2, {{0.0f, 20.0f, 0.0f}, {8.0f, 8.0f, 0.5f}}, 0xFFC02A6A},
        {kDecoKanso, {{0.0f, 10.0f, 0.0f}, {10.0f, 10.0f, 6.0f}}, kMetal},
        {kDecoFence, {{0.0f, 0.0f, 0.0f}, {24.0f, 20.5f, 2.2f}}, 0xFF8A8A50},
        {kDecoBeam, {{0.0f, 40.0f, 0.0f}, {6.0f, 40.0f, 6.0f}}, kBeam},
        {kDecoLight4, {{0.0f, 3.0f, 0.0f}, {5.0f, 3.0f, 5.0f}}, kLamp},
        {kDecoBlueLight, {{0.0f, 10.0f, 0.0f}, {10.0f, 10.0f, 0.5f}}, 0xC03A6AF0},
        {kDecoGateSide, {{0.0f, 0.0f, 0.0f}, {18.0f, 46.0f, 2.0f}}, kMetal},
        {kDecoComputer, {{0.0f, 12.0f, 0.0f}, {15.0f, 12.0f, 8.0f}}, 0xFF3A8A5A},
        {kDecoLamp, {{0.0f, 2.0f, 0.0f}, {6.0f, 2.0f, 6.0f}}, kLamp},
        {kDecoOrnament1, {{0.0f, 14.5f, 0.0f}, {9.0f, 14.5f, 9.0f}}, 0xFFB07A30},
        {kDecoOrnament2, {{0.0f, 14.5f, 0.0f}, {8.0f, 14.5f, 8.0f}}, 0xFF30B07A},
        {kDecoDrumCan, {{0.0f, 8.0f, 0.0f}, {8.5f, 8.5f, 8.5f}}, 0xFF9A4A2A},
        {kDecoPropeller, {{0.0f, 0.0f, 0.0f}, {25.0f, 2.0f, 4.0f}}, kMetal},
        {kDecoTukikou, {{0.0f, -3.0f, 0.0f}, {6.0f, 6.0f, 1.0f}}, 0xFF505058},
        {kDecoSupportA, {{0.0f, 0.0f, 0.0f}, {17.0f, 1.5f, 17.0f}}, kMetal},
        {kDecoSupportB, {{0.0f, 0.0f, 0.0f}, {17.0f, 1.5f, 17.0f}}, 0xFF6A6A72},
        {kDecoSupportC, {{0.0f, 0.0f, 0.0f}, {17.0f, 1.5f, 17.0f}}, 0xFF5A5A62},
        {kDecoSupportD, {{0.0f, 0.0f, 0.0f}, {17.0f, 1.5f, 17.0f}}, 0xFF4A4A52},
        {kDecoLight1, {{0.0f, 2.5f, 0.0f}, {8.0f, 2.5f, 8.0f}}, kLamp},
        {kDecoLight2, {{0.0f, 3.0f, 0.0f}, {4.0f, 3.0f, 4.0f}}, kLamp},
        {kDecoLight3, {{0.0f, 3.0f, 0.0f}, {3.0f, 3.0f, 8.0f}}, kLamp},
        {kDecoChimney, {{0.0f, 85.0f, -40.0f}, {8.0f, 86.0f, 8.0f}}, 0xFF6A3A2A},
    };
    for (const Look& look : looks)
        SteamvaultDecorations.models[look.member] = stand_in::BoxNode(look.extent, look.colour);
    SteamvaultDecorations.computerShape = stand_in::BoxNode({{0.0f, 12.0f, 0.0f}, {15.0f, 12.0f, 8.0f}}, 0xFF3A8A5A);
    StandOnEitherSide({SteamvaultDecorations.computerShape});
}

// The sliding door's leaves after their boxes; the field a stub with a
// spark of 16 frames; the container a crate of four panels that burst
// apart.
void BuildDoorField() {
    SteamvaultDoorFieldModels& d = SteamvaultDoorField;
    constexpr uint32_t kLeaf = 0xFF6A7A8A, kCrate = 0xFF8A5A2A;
    d.leafA = stand_in::BoxNode({{0.0f, 54.0f, kDoorLeafHalf}, {4.0f, 54.0f, kDoorLeafHalf}}, kLeaf);
    d.leafB = stand_in::BoxNode({{0.0f, 54.0f, -kDoorLeafHalf}, {4.0f, 54.0f, kDoorLeafHalf}}, kLeaf);
    d.fieldBase = stand_in::BoxNode({{2.0f, 1.0f, 0.0f}, {3.0f, 1.0f, 3.0f}}, 0xFF404050);
    static Sprite spark{{0.0f, 4.0f, 0.0f}, 1.0f, 1.0f, 0, stand_in::NoTextures(), stand_in::Frames(8, kSparkFrames)};
    d.spark = &spark;
    d.container = stand_in::BoxNode({{0.0f, 20.0f, 0.0f}, {20.0f, 20.0f, 20.0f}}, kCrate);
    const Vec3 panels[4] = {{0.0f, 20.0f, 19.0f}, {0.0f, 20.0f, -19.0f}, {19.0f, 20.0f, 0.0f}, {-19.0f, 20.0f, 0.0f}};
    ObjectNode* previous = nullptr;
    for (const Vec3& at : panels) {
        ObjectNode* panel = stand_in::BoxNode({{0.0f, 0.0f, 0.0f}, {at.z != 0.0f ? 20.0f : 1.0f, 20.0f,
                                                                     at.x != 0.0f ? 20.0f : 1.0f}},
                                              kCrate);
        panel->position = at;
        if (previous != nullptr) previous->sibling = panel;
        else d.pieces = panel;
        previous = panel;
    }
}

// The breakable tank: a base, a glass column (see-through) over the water
// body, a stump of glass once broken, 19 shards round the column and a
// splash of four rings; the surfaces flat sheets of the water's frames
// after their kinds' reach; the breakable floors slabs after their boxes,
// each cut into 13 strips.
ObjectNode* Chain(const std::vector<ObjectNode*>& nodes) {
    for (size_t i = 0; i + 1 < nodes.size(); ++i)
        nodes[i]->sibling = nodes[i + 1];
    return nodes.empty() ? nullptr : nodes.front();
}

ObjectNode* FloorStrips(std::initializer_list<std::pair<stand_in::Extent, int>> boxes, uint32_t colour) {
    std::vector<ObjectNode*> strips;
    for (const auto& [box, count] : boxes) {
        const float step = 2.0f * box.half.z / static_cast<float>(count);
        for (int i = 0; i < count; ++i) {
            ObjectNode* n = stand_in::BoxNode({{0.0f, 0.0f, 0.0f}, {box.half.x, box.half.y, step / 2.0f - 0.5f}}, colour);
            n->position = {box.centre.x, box.centre.y, box.centre.z - box.half.z + step * (static_cast<float>(i) + 0.5f)};
            strips.push_back(n);
        }
    }
    ObjectNode* root = stand_in::Node(nullptr);
    root->child = Chain(strips);
    return root;
}

void BuildBreakables() {
    SteamvaultBreakableModels& b = SteamvaultBreakables;
    constexpr uint32_t kBase = 0xFF5A6068, kGlass = 0x60C8E8F8, kWater = 0xB03A78D8, kFloor = 0xFFD8C040;
    b.tankBase = stand_in::BoxNode({{0.0f, 1.0f, 0.0f}, {17.0f, 1.0f, 17.0f}}, kBase);
    b.tankGlass = stand_in::BoxNode({{0.0f, 35.0f, 0.0f}, {15.0f, 34.0f, 15.0f}}, kGlass);
    b.tankBroken = stand_in::BoxNode({{0.0f, 8.0f, 0.0f}, {15.0f, 6.0f, 15.0f}}, kGlass);
    b.water = stand_in::Held(stand_in::BoxNode({{0.0f, -10.0f, 0.0f}, {13.0f, 24.0f, 13.0f}}, kWater), 60);
    std::vector<ObjectNode*> shards;
    for (int i = 0; i < kTankShardCount; ++i) {
        const int32_t a = i * 0x10000 / kTankShardCount;
        ObjectNode* n = stand_in::BoxNode({{0.0f, 0.0f, 0.0f}, {4.0f, 6.0f, 0.5f}}, kGlass);
        n->position = {kvSin(a) * 15.0f, 10.0f + static_cast<float>(i % 4) * 15.0f, kvCos(a) * 15.0f};
        shards.push_back(n);
    }
    b.tankShards = Chain(shards);
    static Sprite bubble{{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0, stand_in::NoTextures(), stand_in::Frames(4)};
    b.bubble = &bubble;
    std::vector<ObjectNode*> rings;
    for (int i = 0; i < 4; ++i)
        rings.push_back(stand_in::TexturedBoxNode({{0.0f, 0.5f + static_cast<float>(i), 0.0f},
                                                   {12.0f + 6.0f * static_cast<float>(i), 0.5f,
                                                    12.0f + 6.0f * static_cast<float>(i)}},
                                                  0));
    b.splash = stand_in::Held(Chain(rings), 60);
    for (int k = 0; k < 4; ++k) {
        const float half = kSurfaceRadius[k] * 0.6f;
        b.surfaces[k] = stand_in::TexturedBoxNode({{0.0f, -0.5f, 0.0f}, {half, 0.5f, half}}, 0);
        StandOnEitherSide({b.surfaces[k]});
    }
    const stand_in::Extent floor0{{73.25f, 0.0f, -7.5f}, {73.25f, 5.0f, 85.5f}};
    const stand_in::Extent floor1a{{21.5f, 0.0f, -2.0f}, {45.5f, 5.0f, 91.0f}};
    const stand_in::Extent floor1b{{-54.0f, 0.0f, -2.0f}, {30.0f, 5.0f, 50.0f}};
    b.floors[0] = stand_in::BoxNode(floor0, kFloor);
    b.floors[1] = stand_in::Group({stand_in::BoxNode(floor1a, kFloor), stand_in::BoxNode(floor1b, kFloor)});
    StandOnEitherSide({b.floors[0], b.floors[1]->child, b.floors[1]->child->sibling});
    b.floorPieces[0] = FloorStrips({{floor0, kFloorPieceCount}}, kFloor);
    b.floorPieces[1] = FloorStrips({{floor1a, 9}, {floor1b, kFloorPieceCount - 9}}, kFloor);
}

// The colour boxes A-D, one colour each; the holes' frame a thin slab its
// boxes land on, with the four lids in its tree where group 0's holes lie
// (group 1's frame stands turned a quarter the other way).
void BuildColourBoxes() {
    SteamvaultBoxModels& b = SteamvaultBoxes;
    constexpr uint32_t kColours[4] = {0xFFD03030, 0xFF30A040, 0xFF3050D0, 0xFFE0C020};
    constexpr uint32_t kRim = 0xFF505860, kLid = 0xFF8890A0;
    for (int i = 0; i < 4; ++i)
        b.boxes[i] = stand_in::BoxNode({{0.0f, 4.0f, 0.0f}, {5.0f, 4.0f, 5.0f}}, kColours[i]);
    const Vec3 lidAt[4] = {{-15.0f, 0.0f, 41.0f}, {15.0f, 0.0f, 41.0f}, {-15.0f, 0.0f, -41.0f}, {15.0f, 0.0f, -41.0f}};
    for (int i = 0; i < 4; ++i) {
        b.lids[i] = stand_in::BoxNode({{0.0f, -0.6f, 0.0f}, {6.0f, 0.5f, 6.0f}}, kLid);
        b.lids[i]->position = lidAt[i];
    }
    ObjectNode* rim = stand_in::BoxNode({{0.0f, -1.5f, 0.0f}, {36.0f, 1.0f, 54.0f}}, kRim);
    b.hole = stand_in::Held(stand_in::Group({rim, b.lids[0], b.lids[1], b.lids[2], b.lids[3]}), kHoleFrames);
    b.holeShape = stand_in::BoxNode({{0.0f, -0.5f, 0.0f}, {36.0f, 0.5f, 54.0f}}, kRim);
    StandOnEitherSide({b.holeShape});
}

// The glass a see-through pane 60 wide and 50 high across its z, cut into
// six panes; the wall a brick slab, broken a frame round its hole, cut into
// six blocks; the scraps four small boxes.
ObjectNode* CutInto(stand_in::Extent whole, int across, int up, uint32_t colour) {
    std::vector<ObjectNode*> pieces;
    const float w = whole.half.x * 2.0f / static_cast<float>(across), h = whole.half.y * 2.0f / static_cast<float>(up);
    for (int j = 0; j < up; ++j)
        for (int i = 0; i < across; ++i) {
            ObjectNode* n = stand_in::BoxNode({{0.0f, 0.0f, 0.0f}, {w / 2.0f - 0.5f, h / 2.0f - 0.5f, whole.half.z}}, colour);
            n->position = {whole.centre.x - whole.half.x + w * (static_cast<float>(i) + 0.5f),
                           whole.centre.y - whole.half.y + h * (static_cast<float>(j) + 0.5f), whole.centre.z};
            pieces.push_back(n);
        }
    return Chain(pieces);
}

void BuildBursts() {
    SteamvaultBurstModels& b = SteamvaultBursts;
    constexpr uint32_t kPane = 0x70B0E0F0, kBrick = 0xFF9A5A40, kFrame = 0xFF6A4A3A;
    const stand_in::Extent pane{{0.0f, 25.0f, 0.0f}, {30.0f, 25.0f, 1.0f}};
    const stand_in::Extent slab{{0.0f, 30.0f, 0.0f}, {40.0f, 30.0f, 4.0f}};
    b.glass = stand_in::BoxNode(pane, kPane);
    b.glassShape = stand_in::BoxNode(pane, kPane);
    b.glassPieces = CutInto(pane, 3, 2, kPane);
    b.wall = stand_in::BoxNode(slab, kBrick);
    b.wallShape = stand_in::BoxNode(slab, kBrick);
    b.brokenWall = stand_in::Group({stand_in::BoxNode({{-35.0f, 30.0f, 0.0f}, {5.0f, 30.0f, 4.0f}}, kFrame),
                                    stand_in::BoxNode({{35.0f, 30.0f, 0.0f}, {5.0f, 30.0f, 4.0f}}, kFrame),
                                    stand_in::BoxNode({{0.0f, 56.0f, 0.0f}, {30.0f, 4.0f, 4.0f}}, kFrame)});
    b.brokenWallShape = stand_in::Group({stand_in::BoxNode({{-35.0f, 30.0f, 0.0f}, {5.0f, 30.0f, 4.0f}}, kFrame),
                                         stand_in::BoxNode({{35.0f, 30.0f, 0.0f}, {5.0f, 30.0f, 4.0f}}, kFrame)});
    b.wallPieces = CutInto({{0.0f, 26.0f, 0.0f}, {30.0f, 26.0f, 4.0f}}, 3, 2, kBrick);
    const Vec3 halves[kDebrisModelCount] = {{1.5f, 1.5f, 1.5f}, {2.5f, 1.0f, 1.5f}, {1.0f, 2.0f, 1.0f}, {2.0f, 0.8f, 2.0f}};
    for (int i = 0; i < kDebrisModelCount; ++i)
        if (DebrisModelTable[i] == nullptr) DebrisModelTable[i] = stand_in::Box({{0.0f, 0.0f, 0.0f}, halves[i]}, 0xFF808080, 1);
}

// The monitors: the large one a dark cabinet facing its -x (turned a
// quarter it faces +z, the room), cut into six when it bursts, its broken
// frame left; the talking monitor a body with its static screen (a band the
// static scrolls) and the message's screen in front; the small monitor a
// box with two static screens; the wall two panels.
void BuildMonitors() {
    SteamvaultMonitorModels& m = SteamvaultMonitors;
    constexpr uint32_t kCase = 0xFF30343C, kGlassFace = 0xFF406878, kStatic = 0xFFB0B0B0, kPanel = 0xFF5A6470;
    const stand_in::Extent cabinet{{0.0f, 30.0f, 0.0f}, {10.0f, 30.0f, 40.0f}};
    m.crashTv = stand_in::Group({stand_in::BoxNode(cabinet, kCase),
                                 stand_in::BoxNode({{-10.5f, 30.0f, 0.0f}, {0.5f, 24.0f, 34.0f}}, kGlassFace)});
    m.crashTvShape = stand_in::BoxNode(cabinet, kCase);
    m.brokenTv = stand_in::Group({stand_in::BoxNode({{0.0f, 30.0f, -37.0f}, {10.0f, 30.0f, 3.0f}}, kCase),
                                  stand_in::BoxNode({{0.0f, 30.0f, 37.0f}, {10.0f, 30.0f, 3.0f}}, kCase)});
    m.brokenTvShape = stand_in::Group({stand_in::BoxNode({{0.0f, 30.0f, -37.0f}, {10.0f, 30.0f, 3.0f}}, kCase),
                                       stand_in::BoxNode({{0.0f, 30.0f, 37.0f}, {10.0f, 30.0f, 3.0f}}, kCase)});
    {
        std::vector<ObjectNode*> pieces;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i) {
                ObjectNode* n = stand_in::BoxNode({{0.0f, 0.0f, 0.0f}, {9.5f, 14.5f, 12.5f}}, kCase);
                n->position = {0.0f, 15.0f + 30.0f * static_cast<float>(j), -26.0f + 26.0f * static_cast<float>(i)};
                pieces.push_back(n);
            }
        m.crashTvPieces = Chain(pieces);
    }
    m.roboTv = stand_in::Node(stand_in::Box({{0.0f, 0.0f, 0.0f}, {6.0f, 12.0f, 17.0f}}, kCase));
    m.roboTv->child = stand_in::Node(stand_in::Band({{-6.5f, 0.0f, 0.0f}, {0.1f, 10.0f, 15.0f}}, kStatic, 2));
    m.roboScreen = stand_in::TexturedBoxNode({{-6.6f, 0.0f, 0.0f}, {0.1f, 10.0f, 15.0f}}, 0);
    m.subTv = stand_in::Node(stand_in::Box({{0.0f, 0.0f, 0.0f}, {12.0f, 8.0f, 8.0f}}, kCase));
    ObjectNode* screenA = stand_in::Node(stand_in::Band({{-12.1f, 0.0f, -4.0f}, {0.1f, 6.0f, 3.5f}}, kStatic, 2));
    screenA->sibling = stand_in::Node(stand_in::Band({{-12.1f, 0.0f, 4.0f}, {0.1f, 6.0f, 3.5f}}, kStatic, 2));
    m.subTv->child = screenA;
    m.wall[0] = stand_in::BoxNode({{0.0f, 40.0f, -30.0f}, {4.0f, 40.0f, 30.0f}}, kPanel);
    m.wall[1] = stand_in::BoxNode({{0.0f, 40.0f, 30.0f}, {4.0f, 40.0f, 30.0f}}, 0xFF4A545E);
    m.wallShape = stand_in::BoxNode({{0.0f, 40.0f, 0.0f}, {4.0f, 40.0f, 60.0f}}, kPanel);
}

void RegisterSteamvaultKindSlots() {
    static const std::vector<KindModelSlots> rows = {
        {"O KURAGE", {ZX_MODEL_SLOT(SteamvaultJellyfishSprite)}, Level::Steamvault},
        {"O Crash TV",
         {ZX_MODEL_SLOT(SteamvaultMonitors.crashTv), ZX_MODEL_SLOT(SteamvaultMonitors.crashTvShape),
          ZX_MODEL_SLOT(SteamvaultMonitors.brokenTv), ZX_MODEL_SLOT(SteamvaultMonitors.brokenTvShape),
          ZX_MODEL_SLOT(SteamvaultMonitors.crashTvPieces), ZX_MODEL_SLOT(SteamvaultMonitors.roboTv),
          ZX_MODEL_SLOT(SteamvaultMonitors.roboScreen)},
         Level::Steamvault},
        {"O ROBO TV", {ZX_MODEL_SLOT(SteamvaultMonitors.roboTv), ZX_MODEL_SLOT(SteamvaultMonitors.roboScreen)}, Level::Steamvault},
        {"O SUB TV", {ZX_MODEL_SLOT(SteamvaultMonitors.subTv)}, Level::Steamvault},
        {"O BANJI",
         {ZX_MODEL_SLOT(SteamvaultMonitors.wall[0]), ZX_MODEL_SLOT(SteamvaultMonitors.wall[1]),
          ZX_MODEL_SLOT(SteamvaultMonitors.wallShape)},
         Level::Steamvault},
        {"O BREAK GLASS",
         {ZX_MODEL_SLOT(SteamvaultBursts.glass), ZX_MODEL_SLOT(SteamvaultBursts.glassShape),
          ZX_MODEL_SLOT(SteamvaultBursts.glassPieces), ZX_MODEL_SLOT(DebrisModelTable[0]),
          ZX_MODEL_SLOT(DebrisModelTable[1]), ZX_MODEL_SLOT(DebrisModelTable[2]), ZX_MODEL_SLOT(DebrisModelTable[3])},
         Level::Steamvault},
        {"O BREAK KABE",
         {ZX_MODEL_SLOT(SteamvaultBursts.wall), ZX_MODEL_SLOT(SteamvaultBursts.wallShape),
          ZX_MODEL_SLOT(SteamvaultBursts.brokenWall), ZX_MODEL_SLOT(SteamvaultBursts.brokenWallShape),
          ZX_MODEL_SLOT(SteamvaultBursts.wallPieces), ZX_MODEL_SLOT(DebrisModelTable[0]),
          ZX_MODEL_SLOT(DebrisModelTable[1]), ZX_MODEL_SLOT(DebrisModelTable[2]), ZX_MODEL_SLOT(DebrisModelTable[3])},
         Level::Steamvault},
        {"O BOX SWITCH",
         {ZX_MODEL_SLOT(SteamvaultBoxes.boxes[0]), ZX_MODEL_SLOT(SteamvaultBoxes.boxes[1]),
          ZX_MODEL_SLOT(SteamvaultBoxes.boxes[2]), ZX_MODEL_SLOT(SteamvaultBoxes.boxes[3]),
          ZX_MODEL_SLOT(SteamvaultBoxes.lids[0]), ZX_MODEL_SLOT(SteamvaultBoxes.lids[1]),
          ZX_MODEL_SLOT(SteamvaultBoxes.lids[2]), ZX_MODEL_SLOT(SteamvaultBoxes.lids[3])},
         Level::Steamvault},
        {"O Box Ana", {ZX_MODEL_SLOT(SteamvaultBoxes.hole), ZX_MODEL_SLOT(SteamvaultBoxes.holeShape)}, Level::Steamvault},
        {"O KOWARESUISOU",
         {ZX_MODEL_SLOT(SteamvaultBreakables.tankBase), ZX_MODEL_SLOT(SteamvaultBreakables.tankGlass),
          ZX_MODEL_SLOT(SteamvaultBreakables.tankBroken), ZX_MODEL_SLOT(SteamvaultBreakables.water),
          ZX_MODEL_SLOT(SteamvaultBreakables.tankShards), ZX_MODEL_SLOT(SteamvaultBreakables.bubble),
          ZX_MODEL_SLOT(SteamvaultBreakables.splash)},
         Level::Steamvault},
        {"O SUIMEN",
         {ZX_MODEL_SLOT(SteamvaultBreakables.surfaces[0]), ZX_MODEL_SLOT(SteamvaultBreakables.surfaces[1]),
          ZX_MODEL_SLOT(SteamvaultBreakables.surfaces[2]), ZX_MODEL_SLOT(SteamvaultBreakables.surfaces[3])},
         Level::Steamvault},
        {"O HIYOKOYUKA",
         {ZX_MODEL_SLOT(SteamvaultBreakables.floors[0]), ZX_MODEL_SLOT(SteamvaultBreakables.floors[1]),
          ZX_MODEL_SLOT(SteamvaultBreakables.floorPieces[0]), ZX_MODEL_SLOT(SteamvaultBreakables.floorPieces[1])},
         Level::Steamvault},
        {"O CARGO", {ZX_MODEL_SLOT(SteamvaultCargo.car)}, Level::Steamvault},
        {"O GATE SW", {ZX_MODEL_SLOT(SteamvaultSwitches.gate)}, Level::Steamvault},
        {"O CRANE", {ZX_MODEL_SLOT(SteamvaultCrane.frame), ZX_MODEL_SLOT(SteamvaultCrane.hook)}, Level::Steamvault},
        {"O CARGOTOP", {ZX_MODEL_SLOT(SteamvaultCargo.top)}, Level::Steamvault},
        {"O CONNECTION", {ZX_MODEL_SLOT(SteamvaultCargo.coupling)}, Level::Steamvault},
        {"O CARGOCONTAINER",
         {ZX_MODEL_SLOT(SteamvaultCargo.container[0]), ZX_MODEL_SLOT(SteamvaultCargo.container[1])},
         Level::Steamvault},
        {"O ENEMYCONTAINER",
         {ZX_MODEL_SLOT(SteamvaultCargo.enemyContainer), ZX_MODEL_SLOT(SteamvaultCargo.car),
          ZX_MODEL_SLOT(SteamvaultCargo.enemyDoor)},
         Level::Steamvault},
        {"O CARGOSTART", {ZX_MODEL_SLOT(SteamvaultCargo.car), ZX_MODEL_SLOT(SteamvaultCargo.container[1])},
         Level::Steamvault},
        {"O BRIDGE",
         {ZX_MODEL_SLOT(SteamvaultBridge.deck), ZX_MODEL_SLOT(SteamvaultBridge.deckA),
          ZX_MODEL_SLOT(SteamvaultBridge.deckB)},
         Level::Steamvault},
        {"O UKIJIMA", {ZX_MODEL_SLOT(SteamvaultProps.platform)}, Level::Steamvault},
        {"O KAITENDAI", {ZX_MODEL_SLOT(SteamvaultProps.stand)}, Level::Steamvault},
        {"O HASIGO", {ZX_MODEL_SLOT(SteamvaultLadders.ladder)}, Level::Steamvault},
        {"O TOILE_DOOR", {ZX_MODEL_SLOT(SteamvaultLadders.door)}, Level::Steamvault},
        {"O HAKO", {ZX_MODEL_SLOT(SteamvaultLoose.box)}, Level::Steamvault},
        {"O DARUMA", {ZX_MODEL_SLOT(SteamvaultLoose.doll)}, Level::Steamvault},
        {"O HAGURUMA1", {ZX_MODEL_SLOT(SteamvaultGears.wheels[2]), ZX_MODEL_SLOT(SteamvaultGears.shapes[2])}, Level::Steamvault},
        {"O HAGURUMA2", {ZX_MODEL_SLOT(SteamvaultGears.wheels[2]), ZX_MODEL_SLOT(SteamvaultGears.shapes[2])}, Level::Steamvault},
        {"O HAGURUMA3", {ZX_MODEL_SLOT(SteamvaultGears.wheels[3]), ZX_MODEL_SLOT(SteamvaultGears.shapes[3])}, Level::Steamvault},
        {"O HAGURUMA4", {ZX_MODEL_SLOT(SteamvaultGears.wheels[1]), ZX_MODEL_SLOT(SteamvaultGears.shapes[1])}, Level::Steamvault},
        {"O HAGURUMA5", {ZX_MODEL_SLOT(SteamvaultGears.wheels[1]), ZX_MODEL_SLOT(SteamvaultGears.shapes[1])}, Level::Steamvault},
        {"O HAGURUMA6", {ZX_MODEL_SLOT(SteamvaultGears.wheels[0]), ZX_MODEL_SLOT(SteamvaultGears.shapes[0])}, Level::Steamvault},
        {"O KAITENKEY", {ZX_MODEL_SLOT(SteamvaultKeys.keyBase), ZX_MODEL_SLOT(SteamvaultKeys.handle)}, Level::Steamvault},
        {"O KAITENMETER",
         {ZX_MODEL_SLOT(SteamvaultKeys.meter), ZX_MODEL_SLOT(SteamvaultKeys.leftNeedle),
          ZX_MODEL_SLOT(SteamvaultKeys.rightNeedle)},
         Level::Steamvault},
        {"O GATE2", {ZX_MODEL_SLOT(SteamvaultKeys.gate)}, Level::Steamvault},
        {"GATE13", {ZX_MODEL_SLOT(SteamvaultKeys.gate)}, Level::Steamvault},
        {"O KAITENASHIBA",
         {ZX_MODEL_SLOT(SteamvaultKeys.lift), ZX_MODEL_SLOT(SteamvaultKeys.keyBase), ZX_MODEL_SLOT(SteamvaultKeys.handle)},
         Level::Steamvault},
        {"O WCMARK1", {ZX_MODEL_SLOT(SteamvaultDecorations.models[kDecoWcMark1])}, Level::Steamvault},
        {"O WCMARK2", {ZX_MODEL_SLOT(SteamvaultDecorations.models[kDecoWcMark2])}, Level::Steamvault},
        {"O KANSO", {ZX_MODEL_SLOT(SteamvaultDecorations.models[kDecoKanso])}, Level::Steamvault},
        {"O FENS", {ZX_MODEL_SLOT(SteamvaultDecorations.models[kDecoFence])}, Level::Steamvault},
        {"O HIKARI", {ZX_MODEL_SLOT(SteamvaultDecorations.models[kDecoBeam])}, Level::Steamvault},
        {"O LIGHT4", {ZX_MODEL_SLOT(SteamvaultDecorations.models[kDecoLight4])}, Level::Steamvault},
        {"O BLUELIGHT", {ZX_MODEL_SLOT(SteamvaultDecorations.models[kDecoBlueLight])}, Level::Steamvault},
        {"O GATESIDE", {ZX_MODEL_SLOT(SteamvaultDecorations.models[kDecoGateSide])}, Level::Steamvault},
        {"O SYOUMEI", {ZX_MODEL_SLOT(SteamvaultDecorations.models[kDecoLamp])}, Level::Steamvault},
        {"O KAZARI1", {ZX_MODEL_SLOT(SteamvaultDecorations.models[kDecoOrnament1])}, Level::Steamvault},
        {"O KAZARI2", {ZX_MODEL_SLOT(SteamvaultDecorations.models[kDecoOrnament2])}, Level::Steamvault},
        {"O DRUMCAN", {ZX_MODEL_SLOT(SteamvaultDecorations.models[kDecoDrumCan])}, Level::Steamvault},
        {"O PROPELLER", {ZX_MODEL_SLOT(SteamvaultDecorations.models[kDecoPropeller])}, Level::Steamvault},
        {"O TUKIKOU", {ZX_MODEL_SLOT(SteamvaultDecorations.models[kDecoTukikou])}, Level::Steamvault},
        {"O SASAE1A", {ZX_MODEL_SLOT(SteamvaultDecorations.models[kDecoSupportA])}, Level::Steamvault},
        {"O SASAE1B", {ZX_MODEL_SLOT(SteamvaultDecorations.models[kDecoSupportB])}, Level::Steamvault},
        {"O SASAE1C", {ZX_MODEL_SLOT(SteamvaultDecorations.models[kDecoSupportC])}, Level::Steamvault},
        {"O SASAE1D", {ZX_MODEL_SLOT(SteamvaultDecorations.models[kDecoSupportD])}, Level::Steamvault},
        {"O LIGHT1", {ZX_MODEL_SLOT(SteamvaultDecorations.models[kDecoLight1])}, Level::Steamvault},
        {"O LIGHT2", {ZX_MODEL_SLOT(SteamvaultDecorations.models[kDecoLight2])}, Level::Steamvault},
        {"O LIGHT3", {ZX_MODEL_SLOT(SteamvaultDecorations.models[kDecoLight3])}, Level::Steamvault},
        {"O ENTOTSU", {ZX_MODEL_SLOT(SteamvaultDecorations.models[kDecoChimney])}, Level::Steamvault},
        {"O COMPUTER",
         {ZX_MODEL_SLOT(SteamvaultDecorations.models[kDecoComputer]), ZX_MODEL_SLOT(SteamvaultDecorations.computerShape)},
         Level::Steamvault},
        {"O GATE1", {ZX_MODEL_SLOT(SteamvaultDoorField.leafA), ZX_MODEL_SLOT(SteamvaultDoorField.leafB)},
         Level::Steamvault},
        {"O BIRIBIRI", {ZX_MODEL_SLOT(SteamvaultDoorField.fieldBase)}, Level::Steamvault},
        {"O CONTAINER", {ZX_MODEL_SLOT(SteamvaultDoorField.container), ZX_MODEL_SLOT(SteamvaultDoorField.pieces)},
         Level::Steamvault},
        {"O KAIDAN",
         {ZX_MODEL_SLOT(SteamvaultStairs.block), ZX_MODEL_SLOT(SteamvaultStairs.wheels[0]),
          ZX_MODEL_SLOT(SteamvaultStairs.wheels[1])},
         Level::Steamvault},
        {"O ELEVATOR",
         {ZX_MODEL_SLOT(SteamvaultElevator.cabin), ZX_MODEL_SLOT(SteamvaultElevator.collision),
          ZX_MODEL_SLOT(SteamvaultElevator.door)},
         Level::Steamvault},
    };
    RegisterKindModelSlots(rows);
}

template <size_t N> constexpr TexlistGroup Group(int actNumber, TexPackTableEntry (&packs)[N]) {
    return {static_cast<int16_t>(Level::Steamvault << 8 | actNumber), static_cast<int8_t>(N), 0, packs};
}
// The glass and the wall burst into shards drawn from the stage's own pack.
SpriteGroupListEntry* const spriteGroups[] = {&ShardSpriteGroup, nullptr};

TexlistGroup actGroups[kActs] = {Group(0, act0Packs), Group(1, act1Packs), Group(2, act2Packs),
                                 Group(3, act3Packs)};

} // namespace

const SteamvaultActTexlistSet SteamvaultActTexlists = {&act.steamvault1, &act.surface,     &act.column,
                                                       &act.steamvault2, &act.steamvault3, &act.steamvault4,
                                                       &act.robotv};

float SteamvaultGroundHeight(int actNumber, float x, float y, float z, float fallback) {
    bool found = false;
    float top = fallback;
    for (const SteamvaultRoad& road : SteamvaultRoads) {
        if (road.act != actNumber) continue;
        const float dx = road.to.x - road.from.x, dz = road.to.z - road.from.z;
        const float t = ((x - road.from.x) * dx + (z - road.from.z) * dz) / (dx * dx + dz * dz);
        if (t < 0.0f || t > 1.0f) continue;
        const float px = road.from.x + dx * t - x, pz = road.from.z + dz * t - z;
        if (px * px + pz * pz > road.width * road.width / 4) continue;
        const float h = road.from.y + (road.to.y - road.from.y) * t;
        if (h > y) continue;
        if (!found || h > top) top = h;
        found = true;
    }
    return top;
}

void BindSteamvaultStageData() {
    if (!built) {
        built = true;
        BuildLand();
        BuildElevator();
        BuildTanks();
        BuildCargo();
        BuildCrane();
        BuildMachines();
        BuildGears();
        BuildKeys();
        BuildDecorations();
        BuildDoorField();
        BuildBreakables();
        BuildColourBoxes();
        BuildBursts();
        BuildMonitors();
        // The jellyfish: five looks of 6 pixels, glowing in their drawer's colour.
        static Sprite jellyfish{{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0, stand_in::NoTextures(), stand_in::Frames(6, kJellyfishLooks)};
        SteamvaultJellyfishSprite = &jellyfish;
        // The switch gate: a plate 82 wide and 62 high at scale 0.
        SteamvaultSwitches.gate = stand_in::BoxNode(
            {{0.0f, kGateHalfHeight, 0.0f}, {kGateHalfWidth, kGateHalfHeight, 1.2f}}, 0xFF9A3A3A);
        RegisterSteamvaultKindSlots();
    }
    for (int a = 0; a < kActs; ++a)
        LandTableSlots[Level::Steamvault * kLandActCount + a] = &landTables[a];
    StageObjectTexTable[Level::Steamvault] = SteamvaultObjectTexPacks;
    SetShardSpriteTexlist(&objectTexlist);
    LevelSpriteGroupLists[Level::Steamvault] = spriteGroups;
    for (TexlistGroup& g : actGroups)
        AddStageTexlistGroup(&g);
}
