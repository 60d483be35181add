// Steamvault's object lists, one per act (95, 89, 92 and 87 rows): the
// common kinds (0-20), the plant's share of the common objects and enemies
// (21-35), the stage's kinds of every act (36-81), then each act's own.
// Kinds whose routines the stage does not have yet keep their names and
// rows and place nothing.
#include "bosses/robots/q705/q705.h"
#include "characters/gub/fishing/fish.h"
#include "characters/gub/fishing/frog.h"
#include "core/ids.h"
#include "enemies/kinds/leon.h"
#include "enemies/kinds/robo.h"
#include "enemies/kinds/saru.h"
#include "objects/common/robot_trigger.h"
#include "objects/common/scene_changer.h"
#include "objects/common_kinds.h"
#include "objects/object_lists.h"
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

#include <iterator>

namespace {

// Rows 21-35: the dynamite, the collision switch, the scene changer, the
// robot trigger box and three enemies; the rest of the block is free.
constexpr ObjectListEntry kSharedKinds[] = {
    {kTaskWork, 3, kSpawnOwnRange, 1440000.0f, 0, InitDynamite, "O DYNAMITE"},                 // 21
    {kTaskWork, 3, 0, 0.0f, 0, CollisionSwitchMain, "C SWITCH"},                               // 22
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitSceneChanger, "C SCENECHANGER"}, // 23
    {kTaskWork, 3, 0, 0.0f, 0, RobotTriggerMain, nullptr}, // 24, the robot trigger box
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, EnemyRoboInit, "E ROBO"}, // 25
    {kTaskWork, 3, 0, 0.0f, 0, EnemyLeonInit, "E LEON"},                            // 26
    {kTaskWork, 3, 0, 0.0f, 0, EnemySaruInit, "E SARU"},                            // 27
    kUnplacedKind,
    kUnplacedKind,
    kUnplacedKind,
    kUnplacedKind, // 28-31
    kUnplacedKind,
    kUnplacedKind,
    kUnplacedKind,
    kUnplacedKind, // 32-35
};
// Seven kinds and eight fillers. The fillers hold the places up to 35, so that the stage's own
// kinds start at row 36. A new shared kind has to take the place of a filler, not be added beside
// it, and one taken out must leave a filler behind.
static_assert(std::size(kSharedKinds) == 15);

// Rows 36-81, in every act.
constexpr ObjectListEntry kStageKinds[] = {
    {kTaskWork, 3, 0, 0.0f, 0, SteamvaultDecorationMain<kDecoChimney>, "O ENTOTSU"},
    {kTaskWork, 3, 0, 0.0f, 0, SteamvaultDecorationMain<kDecoLight1>, "O LIGHT1"},
    {kTaskWork, 3, 0, 0.0f, 0, SteamvaultDecorationMain<kDecoLight2>, "O LIGHT2"},
    {kTaskWork, 3, 0, 0.0f, 0, SteamvaultDecorationMain<kDecoLight3>, "O LIGHT3"}, // 36
    {kTaskWork, 3, 0, 0.0f, 0, DynamiteContainerMain, "O CONTAINER"},
    {kTaskWork, 3, 0, 0.0f, 0, TurningKeyMain, "O KAITENKEY"},
    {kTaskWork, 3, 0, 0.0f, 0, KeyMeterMain, "O KAITENMETER"},
    {kTaskWork, 3, 0, 0.0f, 0, ElectricFieldMain, "O BIRIBIRI"}, // 40
    {kTaskWork, 3, 0, 0.0f, 0, SlidingDoorMain, "O GATE1"},
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, ElevatorMain, "O ELEVATOR"},
    // The bridge stays within 1500 of its place: the set places it as far
    // out, so it stands over its gap, and turns on its switch, before a
    // player reaches the gap.
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, SteamvaultBridgeMain, "O BRIDGE"},
    {kTaskWork, 3, 0, 0.0f, 0, SteamvaultDecorationMain<kDecoSupportA>, "O SASAE1A"}, // 44
    {kTaskWork, 3, 0, 0.0f, 0, SteamvaultDecorationMain<kDecoSupportB>, "O SASAE1B"},
    {kTaskWork, 3, 0, 0.0f, 0, SteamvaultDecorationMain<kDecoSupportC>, "O SASAE1C"},
    {kTaskWork, 3, 0, 0.0f, 0, SteamvaultDecorationMain<kDecoSupportD>, "O SASAE1D"},
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, SteamvaultGearMain<1>, "O HAGURUMA1"}, // 48
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, SteamvaultGearMain<2>, "O HAGURUMA2"},
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, SteamvaultGearMain<3>, "O HAGURUMA3"},
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, SteamvaultGearMain<4>, "O HAGURUMA4"},
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, SteamvaultGearMain<5>, "O HAGURUMA5"}, // 52
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, SteamvaultGearMain<6>, "O HAGURUMA6"},
    {kTaskWork | kTaskMotionWork, 3, 0, 0.0f, 0, KeyGateMain, "O GATE2"},
    {kTaskWork, 3, 0, 0.0f, 0, SteamvaultDecorationMain<kDecoTukikou>, "O TUKIKOU"},
    {kTaskWork, 3, 0, 0.0f, 0, SteamvaultDecorationMain<kDecoPropeller>, "O PROPELLER"}, // 56
    {kTaskWork | kTaskMotionWork, 3, 0, 0.0f, 0, StairBlockMain, "O KAIDAN"},
    {kTaskWork, 3, 0, 0.0f, 0, SteamvaultDecorationMain<kDecoDrumCan>, "O DRUMCAN"},
    {kTaskWork, 3, 0, 0.0f, 0, SteamvaultDecorationMain<kDecoOrnament1>, "O KAZARI1"},
    {kTaskWork, 3, 0, 0.0f, 0, SteamvaultDecorationMain<kDecoOrnament2>, "O KAZARI2"}, // 60
    {kTaskWork, 3, 0, 0.0f, 0, SteamvaultDecorationMain<kDecoLamp>, "O SYOUMEI"},
    {kTaskWork, 3, 0, 0.0f, 0, SteamvaultDecorationMain<kDecoComputer>, "O COMPUTER"},
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, TurningStandMain, "O KAITENDAI"},
    {kTaskWork, 3, 0, 0.0f, 0, SwingDoorMain, "O TOILE_DOOR"}, // 64
    {kTaskWork | kTaskMotionWork, 3, 0, 0.0f, 0, SteamvaultDollMain, "O DARUMA"},
    {kTaskWork | kTaskMotionWork, 3, 0, 0.0f, 0, SteamvaultBoxMain, "O HAKO"},
    {kTaskWork | kTaskMotionWork | kTaskExtWork, 3, 0, 0.0f, 0, FloatingPlatformMain, "O UKIJIMA"},
    {kTaskWork, 3, 0, 0.0f, 0, SteamvaultLadderMain, "O HASIGO"}, // 68
    {kTaskWork, 3, 0, 0.0f, 0, SteamvaultDecorationMain<kDecoGateSide>, "O GATESIDE"},
    {kTaskWork, 3, 0, 0.0f, 0, SteamvaultDecorationMain<kDecoBlueLight>, "O BLUELIGHT"},
    {kTaskWork, 3, 0, 0.0f, 0, SteamvaultDecorationMain<kDecoLight4>, "O LIGHT4"},
    {kTaskWork, 3, 0, 0.0f, 0, SteamvaultDecorationMain<kDecoBeam>, "O HIKARI"}, // 72
    {kTaskWork, 3, 0, 0.0f, 0, SteamvaultDecorationMain<kDecoFence>, "O FENS"},
    {kTaskWork, 3, 0, 0.0f, 0, SteamvaultDecorationMain<kDecoKanso>, "O KANSO"},
    {kTaskWork, 3, 0, 0.0f, 0, SteamvaultDecorationMain<kDecoWcMark1>, "O WCMARK1"},
    {kTaskWork, 3, 0, 0.0f, 0, SteamvaultDecorationMain<kDecoWcMark2>, "O WCMARK2"}, // 76
    {kTaskWork | kTaskMotionWork | kTaskExtWork, 3, 0, 0.0f, 0, KeyLiftMain, "O KAITENASHIBA"},
    {kTaskWork | kTaskMotionWork, 3, 0, 0.0f, 0, CombinationGateMain, "GATE13"}, // 80
};
// Rows 36 to 81. In this table the number after a row is that of the first row in the group it
// closes, not its own: the "36" beside "O LIGHT3" marks rows 36 to 39, and the "80" at the end
// marks 80 and 81.
static_assert(std::size(kStageKinds) == 46);
// The place of "O WCMARK2": it is the 44th stage row, and 36 + 43 = 79. A row put in or taken out
// before it would make this point at another kind, which the size checks cannot notice if the
// total stays the same.
constexpr std::size_t kSecondMarkRow = 79;
// The sum of the three blocks before the tail: 21 common rows, 15 shared and 46 of the stage. It
// sizes the array in ActKinds, so it has to change together with any of them.
constexpr std::size_t kActTailRow = 82;

// The common rows, the shared block, the stage's rows and the act's tail;
// acts 0 and 3 name row 79 after the first marker.
template <std::size_t N>
constexpr std::array<ObjectListEntry, kActTailRow + N> ActKinds(const ObjectListEntry (&tail)[N],
                                                                bool firstMarkTwice) {
    // N comes from the tail passed in, so an act's list grows with its table without a count to
    // keep by hand.
    std::array<ObjectListEntry, kActTailRow + N> rows{};
    // One running index goes through all four loops, so a row's number is simply its place in the
    // joined sequence. Changing the order of the loops would renumber the kinds.
    std::size_t k = 0;
    // These must be 21 rows, as kActTailRow assumes. With more, the last loop would write past the
    // array, which the compiler refuses while it evaluates the constexpr lists.
    for (const ObjectListEntry& e : CommonObjectKinds)
        rows[k++] = e;
    for (const ObjectListEntry& e : kSharedKinds)
        rows[k++] = e;
    for (const ObjectListEntry& e : kStageKinds)
        rows[k++] = e;
    // The tail lands at row 82 and up. Act 0's thirteen rows become 82 to 94, act 3's five become
    // 82 to 86.
    for (const ObjectListEntry& e : tail)
        rows[k++] = e;
    // Done after the copying, since the loop over the stage's rows would write the old name back.
    // Only the name changes: the row still runs the decoration for kDecoWcMark2, so a search by
    // name finds two rows called "O WCMARK1" in these acts.
    if (firstMarkTwice) rows[kSecondMarkRow].name = "O WCMARK1";
    return rows;
}

// Ranges given with kSpawnOwnRange are squared distances: 160000 is 400, 90000 is 300, 1000000 is
// 1000 and 40000 is 200. FishGeneratorMain serves two rows, 86 and 88, which differ in name and
// range. "NO WATER" and "GUBWJUMP" are also named in RegisterSteamvaultKindSlots, so the spelling
// has to match in both places.
constexpr ObjectListEntry kAct0Tail[] = {
    {kTaskWork, 3, 0, 0.0f, 0, SwitchGateMain, "O GATE SW"},                                             // 82
    {kTaskWork, 3, 0, 0.0f, 0, BreakableTankMain, "O KOWARESUISOU"},                              // 83
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, SteamvaultSurfaceMain, "O SUIMEN"},                      // 84
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, BreakableFloorMain, "O HIYOKOYUKA"},                // 85
    {kTaskMotionWork | kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, FishGeneratorMain, "S BASS "}, // 86
    {kTaskMotionWork | kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, FrogMain, "S KAERU"},          // 87
    {kTaskMotionWork | kTaskWork, 3, kSpawnOwnRange, 90000.0f, 0, FishGeneratorMain, "S GENE "},  // 88
    // A tank ends beyond 300 plus its largest half size of player 0 and the
    // camera: the set spawns it no farther out than the least of those.
    {kTaskWork, 3, kSpawnOwnRange, 90000.0f, 0, JellyfishTankMain, "O KURAGE"},                   // 89
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, BreakWallMain, "O BREAK KABE"},                     // 90
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, BreakGlassMain, "O BREAK GLASS"},                   // 91
    {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, NoWaterExec, "NO WATER"},                       // 92
    {kTaskWork, 3, kSpawnOwnRange, 90000.0f, 0, GubWJumpExec, "GUBWJUMP"},                        // 93
    {kTaskWork, 2, kSpawnOwnRange, 40000.0f, 0, BubbleSourceInit, "O BUBBLE"},                    // 94
};
// Rows 82 to 88. The talking monitor has its own row, 85, but CrashTvMain in row 86 makes one as
// well, and only that one is kept in RoboTvTask. The monitor kinds give no spawn range here; their
// routines end them beyond 500, the root of kMonitorRangeSq.
constexpr ObjectListEntry kAct1Tail[] = {
    {kTaskWork, 3, 0, 0.0f, 0, SwitchGateMain, "O GATE SW"},
    {kTaskWork, 3, 0, 0.0f, 0, MonitorWallMain, "O BANJI"},
    {kTaskWork, 3, 0, 0.0f, 0, SubTvMain, "O SUB TV"},
    {kTaskWork, 3, 0, 0.0f, 0, RoboTvMain, "O ROBO TV"}, // 82
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, CrashTvMain, "O Crash TV"},
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, BoxHoleMain, "O Box Ana"},
    // A box ends beyond 200 of the players: the set spawns it no farther out.
    {kTaskWork | kTaskMotionWork, 3, kSpawnOwnRange, 40000.0f, 0, ColourBoxMain, "O BOX SWITCH"}, // 86
};
// Rows 82 to 91. CargoStartMain fills both 89 and 90 under one name, so either number gives the
// same kind. Dropping one of the two would move "E Q705" from 91 to 90 and break the size check of
// 92.
constexpr ObjectListEntry kAct2Tail[] = {
    {kTaskWork, 3, 0, 0.0f, 0, SwitchGateMain, "O GATE SW"},
    {kTaskWork | kTaskMotionWork, 3, 0, 0.0f, 0, SteamvaultCraneMain, "O CRANE"},
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, CargoMain, "O CARGO"},
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, CargoTopMain, "O CARGOTOP"}, // 82
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, CargoContainerMain, "O CARGOCONTAINER"},
    {kTaskWork, 3, 0, 0.0f, 0, EnemyContainerMain, "O ENEMYCONTAINER"},
    {kTaskWork, 3, 0, 0.0f, 0, ConnectionMain, "O CONNECTION"},
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, CargoStartMain, "O CARGOSTART"}, // 86
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, CargoStartMain, "O CARGOSTART"}, // 90
    {kTaskWork | kTaskSmallWork, 3, 0, 0.0f, 0, Q705Main, "E Q705"}, // 91
};
// The same five cargo kinds as in act 2, but two rows lower: "O CARGO" is 82 here and 84 there, "O
// CONNECTION" 86 and 88. Past row 81 a number therefore means something only together with its
// act.
constexpr ObjectListEntry kAct3Tail[] = {
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, CargoMain, "O CARGO"},
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, CargoTopMain, "O CARGOTOP"},
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, CargoContainerMain, "O CARGOCONTAINER"},
    {kTaskWork, 3, 0, 0.0f, 0, EnemyContainerMain, "O ENEMYCONTAINER"}, // 82
    {kTaskWork, 3, 0, 0.0f, 0, ConnectionMain, "O CONNECTION"},     // 86
};

// The four lists are put together at compile time, so nothing has to run before they can be read.
// Acts 0 and 3 pass true for the changed name at row 79; acts 1 and 2 keep "O WCMARK2".
constexpr auto kAct0Kinds = ActKinds(kAct0Tail, true);
constexpr auto kAct1Kinds = ActKinds(kAct1Tail, false);
constexpr auto kAct2Kinds = ActKinds(kAct2Tail, false);
constexpr auto kAct3Kinds = ActKinds(kAct3Tail, true);
// 82 shared rows plus tails of 13, 7, 10 and 5. A row added to a tail on purpose needs its total
// changed here; if this fails without such a change, a row was lost or doubled.
static_assert(kAct0Kinds.size() == 95 && kAct1Kinds.size() == 89 && kAct2Kinds.size() == 92 &&
              kAct3Kinds.size() == 87);

// The list holds a count and a pointer into the array above, not a copy, so the array has to live
// as long as the list; at namespace scope it lasts for the whole run.
constinit const ObjectList kAct0 = {kAct0Kinds.size(), kAct0Kinds.data()};
constinit const ObjectList kAct1 = {kAct1Kinds.size(), kAct1Kinds.data()};
constinit const ObjectList kAct2 = {kAct2Kinds.size(), kAct2Kinds.data()};
constinit const ObjectList kAct3 = {kAct3Kinds.size(), kAct3Kinds.data()};

} // namespace

// The place in this row is the act's number, so the order matters. There is room for six acts; the
// stage has four, and the last two stay null.
constinit const LevelObjectLists SteamvaultObjectLists = {Level::Steamvault,
                                                          {&kAct0, &kAct1, &kAct2, &kAct3, nullptr, nullptr}};
