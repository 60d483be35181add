#include "stages/aerolune/stage_data.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/bind/land_records.h"
#include "core/draw/stand_in_models.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "player/land/land_table.h"
#include "stages/aerolune/aerolune.h"
#include "stages/aerolune/cannons.h"
#include "stages/aerolune/cargo.h"
#include "stages/aerolune/tilt_room.h"
#include "stages/aerolune/collapse.h"
#include "stages/aerolune/decoration.h"
#include "stages/aerolune/containers.h"
#include "stages/aerolune/crates.h"
#include "stages/aerolune/deck_parts.h"
#include "stages/aerolune/footholds.h"
#include "stages/aerolune/launch_cannon.h"
#include "stages/aerolune/machines.h"
#include "stages/aerolune/poles.h"
#include "stages/aerolune/rails.h"
#include "stages/aerolune/walkways.h"
#include "objects/path.h"
#include "stages/common/act_path_lists.h"
#include "stages/common/box_models.h"

using box_models::BoxNode;
using box_models::NodeOf;
using box_models::QuadGrid;
using box_models::StillAction;

// Each act's deck runs from its start the way the camera, coming in behind a
// new player from +x and +z, looks, and through the places its parts test:
// act 0 into the interior (x > 211, z < 3570) to its end; act 1 over z 0,
// where the collapse begins, on toward -z; act 2 along x from past 225,
// where the deck rolls, to the fall-off edge at -1600. Act 1 lies on the
// line of act 0 (x - z = -3000), beyond its end: the camera that watched
// him reach act 0's end comes on behind him along it.
const AeroluneDeck AeroluneDecks[3] = {
    {{2800.0f, 600.0f, 5800.0f}, {0.0f, 600.0f, 3000.0f}, 900.0f},
    {{0.0f, 1050.0f, 3000.0f}, {-4400.0f, 1050.0f, -1400.0f}, 900.0f},
    {{900.0f, 750.0f, 0.0f}, {-1600.0f, 750.0f, 0.0f}, 1200.0f},
};

static LandTable AeroluneLandTables[3];

namespace {

constexpr uint32_t kGround = kLandSolid | kLandDrawable;
constexpr float kPieceLength = 400.0f;
const char* const kLandPacks[3] = {"AEROLUNE01", "AEROLUNE02", "AEROLUNE03"};

std::vector<LandEntry> entries[3];
TexList landTexlists[3];
TexList objectTexlist;
bool built = false;

void AddPiece(int act, Model* model, uint32_t group) {
    entries[act].push_back(
        LandEntry{model->center.x, model->center.y, model->center.z, model->radius, 0, 0, NodeOf(model), group, kGround});
}

// A deck laid as pieces of kPieceLength along it; `groupOf` gives each
// piece's land group by its centre.
template <class GroupOf>
void LayDeck(int act, const AeroluneDeck& d, GroupOf groupOf) {
    const float dx = d.to.x - d.from.x, dz = d.to.z - d.from.z, length = std::sqrt(dx * dx + dz * dz);
    const int pieces = std::max(1, static_cast<int>(std::ceil(length / kPieceLength)));
    const Vec3 along{dx / pieces, 0.0f, dz / pieces};
    const Vec3 across{-dz / length * d.width, 0.0f, dx / length * d.width};
    for (int k = 0; k < pieces; ++k) {
        const Vec3 start{d.from.x + along.x * k - across.x / 2, d.from.y, d.from.z + along.z * k - across.z / 2};
        const Vec3 centre{start.x + along.x / 2 + across.x / 2, start.y, start.z + along.z / 2 + across.z / 2};
        // Each piece is 2 x 2 cells.
        const Vec3 cellAlong{along.x / 2, 0.0f, along.z / 2}, cellAcross{across.x / 2, 0.0f, across.z / 2};
        AddPiece(act, QuadGrid(start, cellAlong, cellAcross, 2, 2, static_cast<uint32_t>(k) % kAeroluneLandTextures),
                 groupOf(centre));
    }
}

void BuildLand() {
    LayDeck(0, AeroluneDecks[0], [](const Vec3&) { return 0u; });
    // A gallery beside the act-0 deck, outside the interior: hidden while
    // the camera is inside.
    AddPiece(0, QuadGrid({1900.0f, 600.0f, 5600.0f}, {150.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 150.0f}, 2, 2, 1), 1u);
    // Act 1: the part behind the breaking point falls; a strip beside it
    // hides when the break starts.
    LayDeck(1, AeroluneDecks[1], [](const Vec3& c) { return c.z >= kAeroluneAct1CollapseEdge ? kCollapsePieceGroup : 0u; });
    AddPiece(1, QuadGrid({-2500.0f, 1050.0f, 100.0f}, {100.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 150.0f}, 2, 2, 2), kCollapseHiddenGroup);
    LayDeck(2, AeroluneDecks[2], [](const Vec3&) { return 0u; });
    // Under act 2's deck, a floor round the spot Brakklod is put on when
    // the last piece glows away at the act's end (636, 200, 0), laid the
    // deck's way round.
    AddPiece(2, QuadGrid(kAeroluneGlowFloorCorner, {-100.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -100.0f}, 2, 2, 0), 0u);
    for (int act = 0; act < 3; ++act) {
        std::vector<LandEntry>& e = entries[act];
        AeroluneLandTables[act] = {static_cast<int16_t>(e.size()), 0, kLandTablePack, 0, 3000.0f, e.data(), nullptr,
                                   kLandPacks[act], &landTexlists[act], 0};
    }
}

// ---- stand-in models: boxes sized after each part's collision, each in its
// own picture of "OBJ_AEROLUNE" ----

struct PartSize {
    int part;
    float hx, h, hz;
    bool collision;
    bool shadow;
};
constexpr PartSize kPartSizes[] = {
    {4, 60, 10, 20, true, true},    {5, 40, 8, 8, true, false},    {6, 20, 8, 8, true, false},
    {15, 5, 60, 5, true, false},    {16, 6, 120, 6, true, false},  {17, 38, 65, 38, true, true},
    {18, 40, 20, 40, true, true},   {22, 30, 15, 30, true, true},  {23, 30, 15, 30, true, true},
    {24, 20, 20, 20, true, false},  {25, 25, 20, 25, true, false}, {26, 30, 20, 30, true, false},
    {27, 30, 30, 30, true, false},  {28, 35, 25, 35, true, false}, {29, 40, 30, 40, true, false},
    {30, 30, 10, 30, true, false},  {31, 10, 30, 10, true, false}, {32, 30, 20, 50, true, false},
    {33, 45, 30, 45, true, false},  {34, 50, 35, 50, true, false}, {41, 60, 12, 3, true, false},
    {42, 30, 12, 3, true, false},   {44, 6, 25, 6, true, false},   {47, 25, 150, 25, true, false},
    {48, 30, 15, 30, true, true},   {50, 30, 30, 10, true, false}, {58, 40, 20, 40, false, false},
    {59, 10, 90, 3, false, false},  {65, 40, 120, 40, true, false}, {66, 20, 3, 30, true, false},
    {67, 20, 3, 30, true, false},   {68, 12, 2, 12, false, false}, {70, 60, 10, 20, true, false},
    {71, 20, 20, 20, false, false}, {72, 20, 20, 20, false, false}, {73, 20, 20, 20, true, false},
    {74, 10, 10, 10, true, false},  {75, 40, 20, 40, false, false}, {76, 40, 20, 40, false, false},
    {9, 108, 110, 108, true, false}, {46, 32, 25, 32, false, false},
    // The fences, the handrail and the duct: rails drawn along their paths.
    {38, 120, 16, 3, false, false}, {39, 90, 16, 3, false, false}, {40, 51, 16, 3, false, false},
    {69, 102, 4, 3, false, false},  {45, 10, 8, 10, true, false},
};
// The silhouettes the large parts cast on the cloud sea.
constexpr PartSize kShadowOnly[] = {
    {77, 300, 5, 120, false, true}, {78, 200, 5, 200, false, true}, {79, 120, 5, 120, false, true},
    {80, 150, 5, 80, false, true}};

void BuildPartModels() {
    uint32_t texture = 8;
    for (const PartSize& s : kPartSizes) {
        ObjectNode* node = BoxNode(s.hx, s.h, s.hz, texture++ % kAeroluneObjectTextures);
        DeckPartRow& row = DeckPartTable[s.part];
        row.draw = node;
        row.collision = s.collision ? node : nullptr;
        if (s.shadow) row.shadow = BoxNode(s.hx, 2.0f, s.hz, 1);
    }
    for (const PartSize& s : kShadowOnly) DeckPartTable[s.part].shadow = BoxNode(s.hx, s.h, s.hz, 1);
    // The animated fan and control tower: held poses as long as their motions.
    DeckMotionTable[kFanMotionRow] = {StillAction(DeckPartTable[50].draw, 30), 30.0f};
    DeckMotionTable[kTowerMotionRow] = {StillAction(DeckPartTable[65].draw, 20), 20.0f};
    DeckMotionTable[kHoseMotionRow] = {StillAction(DeckPartTable[46].draw, 20), 20.0f};
}

// ---- stand-ins of the walkways and the interior's lesser objects, each one
// colour of its own ----

using stand_in::Extent;

// Walkway sections: flat plates the player runs over, 200 long and 120
// across; the hole pieces are narrower. Variant 5 carries a launch lift.
constexpr uint32_t kWalkwayColours[kWalkwayVariants] = {0xFF8C7A5A, 0xFF7A8C5A, 0xFF5A7A8C, 0xFF8C5A7A,
                                                        0xFF6A6A9C, 0xFF9C6A3A, 0xFF5A8C8C, 0xFF8C8C5A};
constexpr int32_t kWalkwayRailings[kWalkwayVariants] = {0, -1, 1, 1, 2, 2, 0, -1};

void BuildWalkways() {
    for (int v = 0; v < kWalkwayVariants; ++v) {
        const float across = v >= 6 ? 40.0f : 60.0f;
        ObjectNode* plate = stand_in::BoxNode(Extent{{0.0f, -5.0f, 0.0f}, {across, 5.0f, 100.0f}}, kWalkwayColours[v]);
        WalkwayVariants[v] = {stand_in::Held(plate, 30), v == 5 ? 1 : 0, kWalkwayRailings[v]};
    }
    // Railings along one or both edges of a section.
    WalkwayRailingLists[0] = {2, {{{55.0f, 0.0f, -50.0f}, 0x4000}, {{55.0f, 0.0f, 50.0f}, 0x4000}}};
    WalkwayRailingLists[1] = {1, {{{-55.0f, 0.0f, 0.0f}, 0x4000}}};
    WalkwayRailingLists[2] = {2, {{{55.0f, 0.0f, 0.0f}, 0x4000}, {{-55.0f, 0.0f, 0.0f}, 0x4000}}};
    RailingObject = stand_in::BoxNode(Extent{{0.0f, 8.0f, 0.0f}, {40.0f, 8.0f, 2.0f}}, 0xFFC0C0C8);
}

void BuildDecor() {
    // The loose crate a player throws: sitting on its base, 2.5 under the
    // point its fall comes to rest at.
    CrateObject = stand_in::BoxNode(Extent{{0.0f, 7.5f, 0.0f}, {10.0f, 10.0f, 10.0f}}, 0xFFA0783C);
    AeroluneDecor.vent = stand_in::BoxNode(Extent{{12.0f, 0.0f, 0.0f}, {12.0f, 1.0f, 15.0f}}, 0xFF707880);
    for (int i = 0; i < kDecalCount; ++i) {
        const uint32_t shade = 0x40 + static_cast<uint32_t>(i) * 10;
        AeroluneDecor.decals[i] =
            stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {15.0f, 15.0f, 0.5f}}, 0xFF000000 | shade << 16 | 0x2020);
    }
    static Sprite signal{{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0, stand_in::NoTextures(), stand_in::Frames(16)};
    AeroluneDecor.signal = &signal;
    AeroluneDecor.meka = stand_in::Held(stand_in::BoxNode(Extent{{0.0f, 20.0f, 0.0f}, {20.0f, 20.0f, 20.0f}}, 0xFF9A8A30), 30);
    AeroluneDecor.tutu = stand_in::Held(stand_in::BoxNode(stand_in::Cylinder({0.0f, 0.0f, 0.0f}, 8.0f, 60.0f), 0xFF30708A), 30);
}

// The machines that carry the player: the crane's arm reaches its hooks
// 210 either side; the lift's plate is the size a rider must stand within.
void BuildMachines() {
    AeroluneMachines.crane = stand_in::Group({stand_in::BoxNode(stand_in::Cylinder({0.0f, -200.0f, 0.0f}, 12.0f, 200.0f), 0xFF8A6A3A),
                                              stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {230.0f, 6.0f, 8.0f}}, 0xFFB08A40)});
    AeroluneMachines.hook = stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {4.0f, 6.0f, 4.0f}}, 0xFF404048);
    AeroluneMachines.liftBase = stand_in::BoxNode(Extent{{0.0f, -5.0f, 0.0f}, {30.0f, 5.0f, 30.0f}}, 0xFF6A7A8A);
    AeroluneMachines.liftFrame =
        stand_in::BoxNode(Extent{{-14.0f, kLiftLow / 2.0f, 0.0f}, {2.0f, -kLiftLow / 2.0f, 2.0f}}, 0xFF4A5A6A);
    AeroluneMachines.liftPlatform = stand_in::BoxNode(Extent{{0.0f, -2.0f, 0.0f}, {10.0f, 2.0f, 16.53f}}, 0xFFC0A030);
    ObjectNode* step = stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {10.0f, 5.0f, 30.0f}}, 0xFF8A8A9A);
    AeroluneMachines.escalatorSteps[0] = stand_in::Held(step, 30);
    AeroluneMachines.escalatorSteps[1] = stand_in::Held(step, 30);
}

// The footholds: plates the player stands on, the breakable ones cut into
// the pieces they fly apart into; the cylinders are drums round their pole.
void BuildFootholds() {
    constexpr uint32_t kColours[kFootholdKinds] = {0xFF9A7040, 0xFF70909A, 0xFF8A8A50, 0xFF607A60,
                                                   0xFFA0A0A8, 0xFF9098A8, 0xFF8890A0};
    for (int k = 0; k < kFootholdKinds; ++k) {
        FootholdModel& m = FootholdModels[k];
        const bool drum = k >= kCyl0;
        m.whole = drum ? stand_in::BoxNode(stand_in::Cylinder({0.0f, 0.0f, 0.0f}, 100.0f, 100.0f), kColours[k])
                       : stand_in::BoxNode(Extent{{0.0f, -6.0f, 0.0f}, {60.0f, 6.0f, 30.0f}}, kColours[k]);
        if (k > kConnect0) continue;
        // A plate of 120 by 60 in pieces of 24 by 30: five along, two across
        // (the connector loses one).
        m.pieceCount = k == kConnect0 ? 9 : 10;
        for (int i = 0; i < m.pieceCount; ++i) {
            m.pieces[i] = stand_in::BoxNode(Extent{{0.0f, -6.0f, 0.0f}, {12.0f, 6.0f, 15.0f}}, kColours[k]);
            m.pieces[i]->position = {-48.0f + 24.0f * (i % 5), 0.0f, i < 5 ? -15.0f : 15.0f};
        }
    }
    // The launch cannon: a base the player stands in, the barrel's back
    // behind it.
    LaunchCannonObject = stand_in::Group({stand_in::BoxNode(Extent{{0.0f, -10.0f, 0.0f}, {30.0f, 10.0f, 30.0f}}, 0xFF5A5A6A),
                                          stand_in::BoxNode(Extent{{0.0f, 30.0f, -40.0f}, {25.0f, 30.0f, 5.0f}}, 0xFF7A6A5A)});
    ContainerObject = stand_in::BoxNode(Extent{{0.0f, 30.0f, 0.0f}, {40.0f, 30.0f, 40.0f}}, 0xFF3A6A9A);
    ChunkObject = stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {3.0f, 3.0f, 3.0f}}, 0xFF6A5A4A);
}

// The guns: a base and a barrel each, the barrel standing up from its
// pivot (the scripted guns hang theirs down); what a gun breaks into is its
// own two parts. The shells, their marker, blast and the fire balls are
// small bright shapes.
void BuildCannons() {
    using stand_in::Cylinder;
    struct Gun {
        CannonModelKind kind;
        Extent base;
        Extent barrel;
        uint32_t colour;
    };
    const Gun guns[] = {
        {kCannonMortar, {{0.0f, 10.0f, 0.0f}, {20.0f, 10.0f, 20.0f}}, Cylinder({0.0f, 0.0f, 0.0f}, 6.0f, 34.0f), 0xFF6A6A40},
        {kCannonFireBall, {{0.0f, 6.0f, 0.0f}, {14.0f, 6.0f, 14.0f}}, {{0.0f, 13.5f, 8.0f}, {8.0f, 3.0f, 10.0f}}, 0xFF8A4A30},
        {kCannonBig, {{0.0f, 40.0f, 0.0f}, {90.0f, 40.0f, 90.0f}}, Cylinder({0.0f, 0.0f, 0.0f}, 30.0f, 180.0f), 0xFF505A6A},
        {kCannonBig2, {{0.0f, 40.0f, 0.0f}, {90.0f, 40.0f, 90.0f}}, Cylinder({0.0f, 0.0f, 0.0f}, 30.0f, 180.0f), 0xFF5A506A},
        {kCannonScripted, {{0.0f, 15.0f, 0.0f}, {30.0f, 15.0f, 30.0f}}, Cylinder({0.0f, -142.0f, 0.0f}, 10.0f, 142.0f), 0xFF6A5A50},
    };
    for (const Gun& g : guns) {
        CannonModel& m = AeroluneCannons[g.kind];
        m.base = stand_in::BoxNode(g.base, g.colour);
        m.barrel = stand_in::BoxNode(g.barrel, 0xFF303038);
        m.pivot = {0.0f, 0.0f, 0.0f};
        m.shatter = {stand_in::Group({stand_in::BoxNode(g.base, g.colour), stand_in::BoxNode(g.barrel, 0xFF303038)}),
                     {}, {}, {}, {}, 0.0f};
    }
    AeroluneShellModels.body = stand_in::BoxNode(stand_in::Sphere({0.0f, 0.0f, 0.0f}, 1.5f), 0xFF202020);
    AeroluneShellModels.flame = stand_in::BoxNode(Extent{{0.0f, 0.0f, -3.0f}, {0.8f, 0.8f, 2.0f}}, 0xFFFF9020);
    AeroluneShellModels.marker = stand_in::BoxNode(Extent{{0.0f, 0.5f, 0.0f}, {10.0f, 0.5f, 10.0f}}, 0xFFFF3030);
    AeroluneShellModels.blast = stand_in::BoxNode(stand_in::Sphere({0.0f, 0.0f, 0.0f}, 4.0f), 0xFFFFC040);
    AeroluneShellModels.fireBall = stand_in::BoxNode(stand_in::Sphere({0.0f, 0.0f, 0.0f}, 2.0f), 0xFFFF6010);
}

// The tilting room's lever and loose things, each sized to its radius; the
// cargo hold's hatches in a row, four facing +z and four facing -x, and the
// cargo's crates, barrels and drums.
void BuildHold() {
    using stand_in::Cylinder;
    AeroluneTiltRoom.leverBase = stand_in::BoxNode(Extent{{0.0f, 3.0f, 0.0f}, {12.0f, 3.0f, 12.0f}}, 0xFF505050);
    AeroluneTiltRoom.lever = stand_in::BoxNode(Cylinder({0.0f, 0.0f, 0.0f}, 2.0f, 30.0f), 0xFFD04040);
    const float radii[kSlidingKinds] = {10.0f, 10.0f, 5.58f, 12.31f, 14.5f};
    const uint32_t colours[kSlidingKinds] = {0xFF40A0D0, 0xFF4060D0, 0xFFB0B0B0, 0xFFA07030, 0xFF30A040};
    for (int k = 0; k < kSlidingKinds; ++k) {
        const float r = radii[k];
        AeroluneTiltRoom.sliding[k] = stand_in::BoxNode(Extent{{0.0f, r, 0.0f}, {r, r, r}}, colours[k]);
    }
    // The swinging arm: its hinge block, and the gangway out from the hinge
    // along its +z, the way its ride's points run.
    DeckPartTable[21].draw = stand_in::BoxNode(Extent{{0.0f, -8.0f, 0.0f}, {16.0f, 8.0f, 16.0f}}, 0xFF705040);
    DeckPartTable[19].draw = stand_in::BoxNode(Extent{{0.0f, -3.0f, 144.0f}, {10.0f, 3.0f, 144.0f}}, 0xFFA08060);
    AeroluneCargo.hatchCount = 8;
    for (int i = 0; i < 8; ++i)
        AeroluneCargo.hatches[i] = {{-210.0f + 60.0f * i, 0.0f, 0.0f}, i < 4 ? 0 : 0xC000};
    AeroluneCargo.hatch = stand_in::BoxNode(Extent{{0.0f, -2.0f, 0.0f}, {25.0f, 2.0f, 25.0f}}, 0xFF606878);
    AeroluneCargo.specialHatch = stand_in::BoxNode(Extent{{0.0f, -2.0f, 0.0f}, {25.0f, 2.0f, 25.0f}}, 0xFF786060);
    AeroluneCargo.doorUp = stand_in::BoxNode(Extent{{0.0f, 1.0f, -12.0f}, {24.0f, 1.0f, 12.0f}}, 0xFF8890A0);
    AeroluneCargo.doorDown = stand_in::BoxNode(Extent{{0.0f, 1.0f, 12.0f}, {24.0f, 1.0f, 12.0f}}, 0xFF8890A0);
    for (int k = 0; k < kCargoKinds; ++k) {
        const float h = CargoKindTable[k].floorOffset;
        AeroluneCargo.cargo[k] = stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {h, h, h}}, 0xFF000000 | (0x40 + 0x10 * k) << 16 | 0x6030);
    }
    AeroluneCargo.cargoAction[4] = stand_in::Held(AeroluneCargo.cargo[4], 30);
}

// Act 0's own path record: a guide rail along the deck, 200 to the side of
// its middle line, 10 above it; the stage's path starter puts whoever
// comes within 10 of it onto it.
constexpr int kAct0RailPoints = 11;
constexpr float kAct0RailFrom = 600.0f, kAct0RailSpacing = 20.0f, kAct0RailSide = 200.0f, kAct0RailLift = 10.0f;
PathPoint act0RailPoints[kAct0RailPoints];
PathData act0Rail;
PathData* act0Paths[2] = {&act0Rail, nullptr};

void BuildAct0Rail() {
    const AeroluneDeck& d = AeroluneDecks[0];
    const float dx = d.to.x - d.from.x, dz = d.to.z - d.from.z, l = std::sqrt(dx * dx + dz * dz);
    const Vec3 along{dx / l, 0.0f, dz / l}, side{-dz / l, 0.0f, dx / l};
    for (int i = 0; i < kAct0RailPoints; ++i) {
        const float a = kAct0RailFrom + kAct0RailSpacing * i;
        act0RailPoints[i] = {0, -0x4000, i + 1 < kAct0RailPoints ? kAct0RailSpacing : 0.0f,
                             d.from.x + along.x * a + side.x * kAct0RailSide, d.from.y + kAct0RailLift,
                             d.from.z + along.z * a + side.z * kAct0RailSide};
    }
    act0Rail = {kPathOpen, 0, kAct0RailPoints, kAct0RailSpacing * (kAct0RailPoints - 1), act0RailPoints,
                AerolunePathStarter};
}

const ActPathList AerolunePathLists[] = {
    {static_cast<uint32_t>(Level::Aerolune << 8 | 0), act0Paths},
    {0xFFFF, nullptr},
};

void BuildSkyModels() {
    // The cloud sea lies below the deck pivot; one quad, so its four
    // texture pairs are the ones the sky scrolls.
    constexpr float kSea = 4000.0f;
    Model* sea = QuadGrid({-kSea, -kCloudSeaDepth, -kSea}, {2 * kSea, 0.0f, 0.0f}, {0.0f, 0.0f, 2 * kSea}, 1, 1, 2);
    AeroluneSky.cloudSea[0] = NodeOf(sea);
    AeroluneSky.cloudSea[1] = NodeOf(sea);
    // The domes stand over the deck pivot, sunk far enough that their rims
    // lie below the cloud sea: the sky meets the sea wherever one looks.
    for (int k = 0; k < 2; ++k) {
        ObjectNode* dome = NodeOf(box_models::Dome(kSkyDomeRadius, 6, 16, kSkyDomeTextures[k]));
        dome->position.y = -kSkyDomeSink;
        AeroluneSky.dome[k] = dome;
    }
    AeroluneSky.cloud = BoxNode(10.0f, 5.0f, 10.0f, 3);
    HangPoleObject = BoxNode(5.0f, 100.0f, 5.0f, 4);
}

} // namespace

// The stage's four object slots (only the first used), then the end of the
// extra lists.
static TexPackTableEntry AeroluneObjectTexPacks[] = {
    {"OBJ_AEROLUNE", &objectTexlist}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr},
};

void BindAeroluneStageData() {
    if (!built) {
        built = true;
        BuildLand();
        BuildPartModels();
        BuildSkyModels();
        BuildWalkways();
        BuildDecor();
        BuildMachines();
        BuildFootholds();
        BuildCannons();
        BuildHold();
        BuildAct0Rail();
    }
    for (int act = 0; act < 3; ++act) LandTableSlots[Level::Aerolune * kLandActCount + act] = &AeroluneLandTables[act];
    CollapseLandTable = &AeroluneLandTables[1];
    StageObjectTexTable[Level::Aerolune] = AeroluneObjectTexPacks;
    AddActPathLists(AerolunePathLists);
}
