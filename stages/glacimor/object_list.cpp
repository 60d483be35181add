// Glacimor's object list: one list of 127 kinds for acts 0-3. The common
// kinds come first (0-13); rows 14-19 are ours: the snowman, the tracked
// charger, the snake, the jump panel (the giant icicle waits for the third
// lit one) and the fish generators. Then the stage's own: snowfall (26), ice
// blocks, ice jump and icicle (27-34), scenery (35-61, 87), the snow door
// and bridge (62-63), ice bars (64-65), water grass, boards, windmill and
// water rocks (66-73), the giant icicle (74), crystals and balloons
// (75-82), lids (83-85), the rolling rock (86), the board stand (88), snow
// rocks and the post (89-104), the joins (105-106), the gate (107), the
// cold-air generator (124), the goal gem (125) and the water shimmer (126).
// Rows 20-25 and 108-123 hold no kind.
#include <iterator>

#include "characters/gub/fishing/fish.h"
#include "core/ids.h"
#include "enemies/kinds/hevy.h"
#include "enemies/kinds/kadro.h"
#include "enemies/kinds/sman.h"
#include "objects/common_kinds.h"
#include "objects/object_lists.h"
#include "stages/glacimor/board_run.h"
#include "stages/glacimor/crystals.h"
#include "stages/glacimor/giant_icicle.h"
#include "stages/glacimor/goal_gem.h"
#include "stages/glacimor/ice_bars.h"
#include "stages/glacimor/ice_blocks.h"
#include "stages/glacimor/joins.h"
#include "stages/glacimor/lids.h"
#include "stages/glacimor/rolling_rock.h"
#include "stages/glacimor/scenery.h"
#include "stages/glacimor/snow_door.h"
#include "stages/glacimor/snow_rocks.h"
#include "stages/glacimor/snowfall.h"
#include "stages/glacimor/stage_effects.h"
#include "stages/glacimor/windmill.h"

namespace {

// A kind's number is its place in this array, and the numbers at the row ends are only comments. A
// row put in or taken out in the middle renumbers all the rows after it, which is why the empty
// numbers hold kUnplacedKind. The joins stand in reverse: 105 is the act-1/2 join and 106 the
// act-0/1 join. Rows 18 and 19 run the same main and differ only in name. Rows marked
// kSpawnOwnRange give a distance as its square, so 1440000 is 1200 and 4000000 is 2000; the other
// rows written out here leave it at 0.
constexpr ObjectListEntry kKinds[] = {
    kRingKind, kSpringKind, kSpringBKind, kDashPanelKind, kSwingingIronBallKind, kBobbingIronBallKind, kSpikesKind,
    kEmeraldPieceKind, kGoalCapsuleKind, kSwitchKind, kGrassKind, kDashRingKind, kBalloonKind, kItemBoxKind, // 0-13
    {kTaskWork, 3, 0, 0.0f, 0, EnemySmanInit, "E SMAN"}, // 14
    {kTaskWork, 3, 0, 0.0f, 0, EnemyKadroExec, "E KADRO"}, // 15
    {kTaskWork, 3, 0, 0.0f, 0, EnemyHevyExec, "E HEVY"}, // 16
    kJumpPanelKind, // 17
    {kTaskMotionWork | kTaskWork, 3, kSpawnOwnRange, 90000.0f, 0, FishGeneratorMain, "S GENE "}, // 18
    {kTaskMotionWork | kTaskWork, 3, kSpawnOwnRange, 90000.0f, 0, FishGeneratorMain, "S BASS "}, // 19
    kUnplacedKind, // 20
    kUnplacedKind, // 21
    kUnplacedKind, // 22
    kUnplacedKind, // 23
    kUnplacedKind, // 24
    kUnplacedKind, // 25
    {kTaskWork, 3, 0, 0.0f, 0, SnowfallMain, "O Dd"}, // 26
    {kTaskWork, 3, kSpawnOwnRange, 1440000.0f, 0, IceBlockMainNoExp1, "O Hyo1NoExp"}, // 27
    {kTaskWork, 3, kSpawnOwnRange, 1440000.0f, 0, IceBlockMainExp1, "O Hyo1Exp"}, // 28
    {kTaskWork, 3, kSpawnOwnRange, 1440000.0f, 0, IceBlockMainNoExp2, "O Hyo2NoExp"}, // 29
    {kTaskWork, 3, kSpawnOwnRange, 1440000.0f, 0, IceBlockMainExp2, "O Hyo2Exp"}, // 30
    {kTaskWork, 3, kSpawnOwnRange, 1440000.0f, 0, IceBlockMainNoExp3, "O Hyo3NoExp"}, // 31
    {kTaskWork, 3, kSpawnOwnRange, 1440000.0f, 0, IceBlockMainExp3, "O Hyo3Exp"}, // 32
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 1440000.0f, 0, IceJumpMain, "O ICEJMP"}, // 33
    {kTaskWork, 3, 0, 0.0f, 0, IcicleMain, "O ICICLE"}, // 34
    {kTaskWork, 3, 0, 0.0f, 0, SceneryMain<kSceneryHako>, "O_Hako"}, // 35
    {kTaskWork, 3, 0, 0.0f, 0, SceneryMain<kSceneryEle>, "O_Ele"}, // 36
    {kTaskWork, 3, 0, 0.0f, 0, SceneryMain<kSceneryFiw4m>, "O_Fiw4m"}, // 37
    {kTaskWork, 3, 0, 0.0f, 0, SceneryMain<kSceneryFiw5m>, "O_Fiw5m"}, // 38
    {kTaskWork, 3, 0, 0.0f, 0, SceneryMain<kSceneryFiw6m>, "O_Fiw6m"}, // 39
    {kTaskWork, 3, 0, 0.0f, 0, SceneryMain<kScenerySaku01>, "O_Saku01"}, // 40
    {kTaskWork, 3, 0, 0.0f, 0, SceneryMain<kScenerySaku01b>, "O_Saku01b"}, // 41
    {kTaskWork, 3, 0, 0.0f, 0, SceneryMain<kScenerySaku02>, "O_Saku02"}, // 42
    {kTaskWork, 3, 0, 0.0f, 0, SceneryMain<kScenerySaku02b>, "O_Saku02b"}, // 43
    {kTaskWork, 3, 0, 0.0f, 0, PillarBreakMain, "O_Hashra1B"}, // 44
    {kTaskWork, 3, 0, 0.0f, 0, PillarMain, "O_Hashra_C"}, // 45
    {kTaskWork, 3, 0, 0.0f, 0, PillarDynMain, "O_Hashra10C"}, // 46
    {kTaskWork, 3, 0, 0.0f, 0, SceneryMain<kSceneryHouseA>, "O_HouseA"}, // 47
    {kTaskWork, 3, 0, 0.0f, 0, SceneryMain<kSceneryHouseB>, "O_HouseB"}, // 48
    {kTaskWork, 3, 0, 0.0f, 0, SceneryMain<kSceneryHouseC>, "O_HouseC"}, // 49
    {kTaskWork, 3, 0, 0.0f, 0, SceneryMain<kSceneryHouseD>, "O_HouseD"}, // 50
    {kTaskWork, 3, 0, 0.0f, 0, SceneryMain<kSceneryKi01>, "Ki01"}, // 51
    {kTaskWork, 3, 0, 0.0f, 0, SceneryMain<kSceneryKareki01>, "Kareki01"}, // 52
    {kTaskWork, 3, 0, 0.0f, 0, SceneryMain<kSceneryKareki02>, "Kareki02"}, // 53
    {kTaskWork, 3, 0, 0.0f, 0, SceneryMain<kSceneryKareki03>, "Kareki03"}, // 54
    {kTaskWork, 3, 0, 0.0f, 0, SceneryMain<kSceneryBigIta>, "BigIta"}, // 55
    {kTaskWork, 3, 0, 0.0f, 0, SceneryMain<kSceneryMaruta>, "Maruta"}, // 56
    {kTaskWork, 5, 0, 0.0f, 0, SortedDecorationMain0, "O MOKU A"}, // 57
    {kTaskWork, 5, 0, 0.0f, 0, SortedDecorationMain1, "O MOKU B"}, // 58
    {kTaskWork, 5, 0, 0.0f, 0, SortedDecorationMain2, "O MOKU C"}, // 59
    {kTaskWork, 5, 0, 0.0f, 0, SortedDecorationMain3, "O DRY A"}, // 60
    {kTaskWork, 5, 0, 0.0f, 0, SortedDecorationMain4, "O DRY B"}, // 61
    {kTaskWork, 3, kSpawnOwnRange, 1440000.0f, 0, SnowDoorMain, "O SNOW DOA"}, // 62
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 4840000.0f, 0, BridgeMain, "TURIBASI 1"}, // 63
    {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, IceBarMain1, "O ICEBAR1"}, // 64
    {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, IceBarMain2, "O ICEBAR2"}, // 65
    {kTaskMotionWork | kTaskWork, 3, 0, 0.0f, 0, WaterGrassMainA, "O MizukusaA"}, // 66
    {kTaskMotionWork | kTaskWork, 3, 0, 0.0f, 0, WaterGrassMainB, "O MizukusaB"}, // 67
    {kTaskWork, 3, 0, 0.0f, 0, BoardMain1, "O ITA01"}, // 68
    {kTaskWork, 3, 0, 0.0f, 0, BoardMain2, "O ITA02"}, // 69
    {kTaskWork, 3, 0, 0.0f, 0, WindmillMain, "O FUUSYA1"}, // 70
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, WaterRockMainA, "O MIZUIWAA"}, // 71
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, WaterRockMainB, "O MIZUIWAB"}, // 72
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, WaterRockMainC, "O MIZUIWAC"}, // 73
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 4000000.0f, 0, GiantIcicleMain, "O BIGTURARA"}, // 74
    {kTaskWork, 3, 0, 0.0f, 0, CrystalMainTaore, "O SuiTaore"}, // 75
    {kTaskWork, 3, 0, 0.0f, 0, CrystalMainB, "O SuisyouB"}, // 76
    {kTaskWork, 3, 0, 0.0f, 0, CrystalMainBM, "O SuisyouBM"}, // 77
    {kTaskWork, 3, 0, 0.0f, 0, CrystalMainR, "O SuisyouR"}, // 78
    {kTaskWork, 3, kSpawnOwnRange, 3610000.0f, 0, BalloonMain1, "O BALLOON1"}, // 79
    {kTaskWork, 3, kSpawnOwnRange, 3610000.0f, 0, BalloonMain2, "O BALLOON2"}, // 80
    {kTaskWork, 3, kSpawnOwnRange, 3610000.0f, 0, BalloonMain3, "O BALLOON3"}, // 81
    {kTaskWork, 3, kSpawnOwnRange, 3610000.0f, 0, BalloonMain4, "O BALLOON4"}, // 82
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, LidMainL, "O FUTAL"}, // 83
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, LidMainM, "O FUTAM"}, // 84
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, LidMainM2, "O FUTAM2"}, // 85
    {kTaskMotionWork | kTaskWork, 3, 0, 0.0f, 0, RockMain, "O BicIwa"}, // 86
    {kTaskWork, 3, 0, 0.0f, 0, GiantBoneMain, "O BigHone"}, // 87
    {kTaskWork, 3, 0, 0.0f, 0, BoardStandMain, "O SnowBoard"}, // 88
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 4000000.0f, 0, SnowRockMain0, "O SnowNewA"}, // 89
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 4000000.0f, 0, SnowRockMain1, "O SnowMountA"}, // 90
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 4000000.0f, 0, SnowRockMain2, "O SnowMountB"}, // 91
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 4000000.0f, 0, SnowRockMain3, "O SnowMountC"}, // 92
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 4000000.0f, 0, SnowRockMain4, "O SnowMountD"}, // 93
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, SnowRockMain5, "O SnowRockA"}, // 94
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, SnowRockMain6, "O SnowRockB"}, // 95
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, SnowRockMain7, "O SnowRockC"}, // 96
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, SnowRockMain8, "O SnowRockD"}, // 97
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, SnowRockMain9, "O SnowStoneA"}, // 98
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, SnowRockMain10, "O SnowStoneB"}, // 99
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, SnowRockMain11, "O SnowStoneC"}, // 100
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, SnowRockMain12, "O SnowStoneD"}, // 101
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, SnowRockMain13, "O SnowStoneE"}, // 102
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, SnowRockMain14, "O SnowStoneF"}, // 103
    {kTaskWork, 3, 0, 0.0f, 0, PostMain, "O HasiHasi"}, // 104
    {kTaskWork | kTaskExtWork, 3, kSpawnNoRangeTest, 0.0f, 0, Act23JoinMain, "ACT23JOIN"}, // 105
    {kTaskWork | kTaskExtWork, 3, kSpawnNoRangeTest, 0.0f, 0, Act12JoinMain, "ACT12JOIN"}, // 106
    {kTaskWork, 3, 0, 0.0f, 0, GateMain, "O Kuguri"}, // 107
    kUnplacedKind, // 108
    kUnplacedKind, // 109
    kUnplacedKind, // 110
    kUnplacedKind, // 111
    kUnplacedKind, // 112
    kUnplacedKind, // 113
    kUnplacedKind, // 114
    kUnplacedKind, // 115
    kUnplacedKind, // 116
    kUnplacedKind, // 117
    kUnplacedKind, // 118
    kUnplacedKind, // 119
    kUnplacedKind, // 120
    kUnplacedKind, // 121
    kUnplacedKind, // 122
    kUnplacedKind, // 123
    {kTaskWork, 3, 0, 0.0f, 0, ColdMain, "COLD"}, // 124
    {kTaskWork, 3, 0, 0.0f, 0, GemMain, "O MURKOE"}, // 125
    {kTaskWork, 3, kSpawnNoRangeTest, 0.0f, 0, ShimmerMain, "YuraYura"}, // 126
};
// Fixes the last kind at 126. It catches a row added or lost, but not two rows swapped, nor one
// added and another lost together, so the numbers beside the rows still need checking by eye after
// an edit.
static_assert(std::size(kKinds) == 127);

// The count is taken from the array itself, so the two cannot drift apart. The cast is needed
// because std::size gives a size_t, which would be a wider type than the 32-bit count. Being
// constinit, the list is complete before any start-up code runs, so other files can point at it
// without depending on initialisation order.
constinit const ObjectList kGlacimorList = {static_cast<uint32_t>(std::size(kKinds)), kKinds};

} // namespace

// Acts 0 to 3 all point at the same list, so a kind number means the same object in each of them,
// and a change to one row reaches all four acts. An object that belongs to certain acts has to
// test for that itself, as JoinExec does with JoinBelongsHere. The last two of the six places are
// null, as the stage has no acts 4 and 5.
constinit const LevelObjectLists GlacimorObjectLists = {
    Level::Glacimor, {&kGlacimorList, &kGlacimorList, &kGlacimorList, &kGlacimorList, nullptr, nullptr}};
