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
#include "stages/glacimor/goal_gem.h"
#include "stages/glacimor/joins.h"
#include "stages/glacimor/windmill.h"

namespace {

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
    // pending: SnowfallMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O Dd"}, // 26
    // pending: IceBlockMainNoExp1()
    {kTaskWork, 3, kSpawnOwnRange, 1440000.0f, 0, nullptr, "O Hyo1NoExp"}, // 27
    // pending: IceBlockMainExp1()
    {kTaskWork, 3, kSpawnOwnRange, 1440000.0f, 0, nullptr, "O Hyo1Exp"}, // 28
    // pending: IceBlockMainNoExp2()
    {kTaskWork, 3, kSpawnOwnRange, 1440000.0f, 0, nullptr, "O Hyo2NoExp"}, // 29
    // pending: IceBlockMainExp2()
    {kTaskWork, 3, kSpawnOwnRange, 1440000.0f, 0, nullptr, "O Hyo2Exp"}, // 30
    // pending: IceBlockMainNoExp3()
    {kTaskWork, 3, kSpawnOwnRange, 1440000.0f, 0, nullptr, "O Hyo3NoExp"}, // 31
    // pending: IceBlockMainExp3()
    {kTaskWork, 3, kSpawnOwnRange, 1440000.0f, 0, nullptr, "O Hyo3Exp"}, // 32
    // pending: IceJumpMain()
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 1440000.0f, 0, nullptr, "O ICEJMP"}, // 33
    // pending: IcicleMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O ICICLE"}, // 34
    // scenery of the common exec: to come
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O_Hako"}, // 35
    // scenery of the common exec: to come
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O_Ele"}, // 36
    // scenery of the common exec: to come
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O_Fiw4m"}, // 37
    // scenery of the common exec: to come
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O_Fiw5m"}, // 38
    // scenery of the common exec: to come
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O_Fiw6m"}, // 39
    // scenery of the common exec: to come
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O_Saku01"}, // 40
    // scenery of the common exec: to come
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O_Saku01b"}, // 41
    // scenery of the common exec: to come
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O_Saku02"}, // 42
    // scenery of the common exec: to come
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O_Saku02b"}, // 43
    // pending: PillarBreakMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O_Hashra1B"}, // 44
    // pending: PillarMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O_Hashra_C"}, // 45
    // pending: PillarDynMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O_Hashra10C"}, // 46
    // scenery of the common exec: to come
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O_HouseA"}, // 47
    // scenery of the common exec: to come
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O_HouseB"}, // 48
    // scenery of the common exec: to come
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O_HouseC"}, // 49
    // scenery of the common exec: to come
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O_HouseD"}, // 50
    // scenery of the common exec: to come
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "Ki01"}, // 51
    // scenery of the common exec: to come
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "Kareki01"}, // 52
    // scenery of the common exec: to come
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "Kareki02"}, // 53
    // scenery of the common exec: to come
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "Kareki03"}, // 54
    // scenery of the common exec: to come
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "BigIta"}, // 55
    // scenery of the common exec: to come
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "Maruta"}, // 56
    // pending: SortedDecorationExec()
    {kTaskWork, 5, 0, 0.0f, 0, nullptr, "O MOKU A"}, // 57
    // pending: SortedDecorationExec()
    {kTaskWork, 5, 0, 0.0f, 0, nullptr, "O MOKU B"}, // 58
    // pending: SortedDecorationExec()
    {kTaskWork, 5, 0, 0.0f, 0, nullptr, "O MOKU C"}, // 59
    // pending: SortedDecorationExec()
    {kTaskWork, 5, 0, 0.0f, 0, nullptr, "O DRY A"}, // 60
    // pending: SortedDecorationExec()
    {kTaskWork, 5, 0, 0.0f, 0, nullptr, "O DRY B"}, // 61
    // pending: SnowDoorMain()
    {kTaskWork, 3, kSpawnOwnRange, 1440000.0f, 0, nullptr, "O SNOW DOA"}, // 62
    // pending: BridgeMain()
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 4840000.0f, 0, nullptr, "TURIBASI 1"}, // 63
    // pending: IceBarMain1()
    {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, nullptr, "O ICEBAR1"}, // 64
    // pending: IceBarMain2()
    {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, nullptr, "O ICEBAR2"}, // 65
    {kTaskMotionWork | kTaskWork, 3, 0, 0.0f, 0, WaterGrassMainA, "O MizukusaA"}, // 66
    {kTaskMotionWork | kTaskWork, 3, 0, 0.0f, 0, WaterGrassMainB, "O MizukusaB"}, // 67
    {kTaskWork, 3, 0, 0.0f, 0, BoardMain1, "O ITA01"}, // 68
    {kTaskWork, 3, 0, 0.0f, 0, BoardMain2, "O ITA02"}, // 69
    {kTaskWork, 3, 0, 0.0f, 0, WindmillMain, "O FUUSYA1"}, // 70
    // pending: WaterRockMainA()
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, nullptr, "O MIZUIWAA"}, // 71
    // pending: WaterRockMainB()
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, nullptr, "O MIZUIWAB"}, // 72
    // pending: WaterRockMainC()
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, nullptr, "O MIZUIWAC"}, // 73
    // pending: GiantIcicleMain()
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 4000000.0f, 0, nullptr, "O BIGTURARA"}, // 74
    {kTaskWork, 3, 0, 0.0f, 0, CrystalMainTaore, "O SuiTaore"}, // 75
    {kTaskWork, 3, 0, 0.0f, 0, CrystalMainB, "O SuisyouB"}, // 76
    {kTaskWork, 3, 0, 0.0f, 0, CrystalMainBM, "O SuisyouBM"}, // 77
    {kTaskWork, 3, 0, 0.0f, 0, CrystalMainR, "O SuisyouR"}, // 78
    {kTaskWork, 3, kSpawnOwnRange, 3610000.0f, 0, BalloonMain1, "O BALLOON1"}, // 79
    {kTaskWork, 3, kSpawnOwnRange, 3610000.0f, 0, BalloonMain2, "O BALLOON2"}, // 80
    {kTaskWork, 3, kSpawnOwnRange, 3610000.0f, 0, BalloonMain3, "O BALLOON3"}, // 81
    {kTaskWork, 3, kSpawnOwnRange, 3610000.0f, 0, BalloonMain4, "O BALLOON4"}, // 82
    // pending: LidMainL()
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, nullptr, "O FUTAL"}, // 83
    // pending: LidMainM()
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, nullptr, "O FUTAM"}, // 84
    // pending: LidMainM2()
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, nullptr, "O FUTAM2"}, // 85
    // pending: RockMain()
    {kTaskMotionWork | kTaskWork, 3, 0, 0.0f, 0, nullptr, "O BicIwa"}, // 86
    // pending: GiantBoneMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O BigHone"}, // 87
    {kTaskWork, 3, 0, 0.0f, 0, BoardStandMain, "O SnowBoard"}, // 88
    // pending: SnowRockMain0()
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 4000000.0f, 0, nullptr, "O SnowNewA"}, // 89
    // pending: SnowRockMain1()
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 4000000.0f, 0, nullptr, "O SnowMountA"}, // 90
    // pending: SnowRockMain2()
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 4000000.0f, 0, nullptr, "O SnowMountB"}, // 91
    // pending: SnowRockMain3()
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 4000000.0f, 0, nullptr, "O SnowMountC"}, // 92
    // pending: SnowRockMain4()
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 4000000.0f, 0, nullptr, "O SnowMountD"}, // 93
    // pending: SnowRockMain5()
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, nullptr, "O SnowRockA"}, // 94
    // pending: SnowRockMain6()
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, nullptr, "O SnowRockB"}, // 95
    // pending: SnowRockMain7()
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, nullptr, "O SnowRockC"}, // 96
    // pending: SnowRockMain8()
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, nullptr, "O SnowRockD"}, // 97
    // pending: SnowRockMain9()
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, nullptr, "O SnowStoneA"}, // 98
    // pending: SnowRockMain10()
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, nullptr, "O SnowStoneB"}, // 99
    // pending: SnowRockMain11()
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, nullptr, "O SnowStoneC"}, // 100
    // pending: SnowRockMain12()
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, nullptr, "O SnowStoneD"}, // 101
    // pending: SnowRockMain13()
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, nullptr, "O SnowStoneE"}, // 102
    // pending: SnowRockMain14()
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, nullptr, "O SnowStoneF"}, // 103
    // pending: PostMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O HasiHasi"}, // 104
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
    // pending: ColdMain()
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "COLD"}, // 124
    {kTaskWork, 3, 0, 0.0f, 0, GemMain, "O MURKOE"}, // 125
    {kTaskWork, 3, kSpawnNoRangeTest, 0.0f, 0, ShimmerMain, "YuraYura"}, // 126
};
static_assert(std::size(kKinds) == 127);

constinit const ObjectList kGlacimorList = {static_cast<uint32_t>(std::size(kKinds)), kKinds};

} // namespace

constinit const LevelObjectLists GlacimorObjectLists = {
    Level::Glacimor, {&kGlacimorList, &kGlacimorList, &kGlacimorList, &kGlacimorList, nullptr, nullptr}};
