// Jackorra's object list: one list of 206 kinds for acts 0-3. The common kinds
// come first (0-13); then ours: the goal gem (14, the shared gem with this
// level's models), the spiked ball Brakklod hunts (15), the hall's decorations
// (16-52), the golden statue, its fragments and its box (53-60), the gold pile
// and wall (61-62), the water tank and the flies (63-64), the launcher, the
// mud and its drain (65-67), the circling runners (68-71), guide point, puffs
// and lamps (72-76), the ring machine, collision shapes and rimmed platforms
// (77-82), the neon sign, the land animation, the hook (83-85) and the fan
// (86); the tables' flippers and plunger (87-91), the transfer paths and the
// lift ramps (93-95), the table camera (96), the
// bumpers, slings and posts (97-103), the turning floor pieces and the lanes
// (104-108), the drop targets, gates, glass wall and coin cannons (109-115),
// the slot machine (116), the cards (117), the hand (118), the card game's scrolling panels
// (119), the idea lamps (120-121), the lamp field, gate door and delayed
// kicker (122-124), the egg capsules (125-126), the neon signs and light
// chains (127-129), the hopping egg and the figures (130-134), the flip
// picture, the decorative arrow, the sparkle ring and the star (135-138), the
// die (139), the chasing neon and the neon wall (140-141); the hall's three
// automatic doors (142-144), the signboards (147-151, 156-157), the moving
// pillar and turning wheels (159-165), crystal
// (166), the slot lamps (152-155), the particle jet (158), the hurting
// sphere (167), the gear (168), the ring hand (169), the ladder (170), the number boards (171), the coin (172), the lion (173), lid (174), mirror ball (175), arm (176), shutters (177-178), shower (179)
// teleport pot (180) and the turning tubes (181-183). "Hit" (92) is a name only: no routine of the
// tables answers to it, so it is never spawned. The rest of the hall
// (142-183) is named here and comes with its routines; a kind without one
// is never spawned. Rows 184-205 hold no kind.
// A kind that ranges itself out sooner than the manager's default (250 for
// the puffs, pillars, gear, hand, arm, shower and tubes) carries that range
// in its row: spawned at the default 400 it would end on its first pass and
// be spawned anew the next, for as long as the player stood between the two.
#include <iterator>

#include "core/ids.h"
#include "enemies/kinds/uni.h"
#include "objects/common_kinds.h"
#include "objects/object_lists.h"
#include "stages/glacimor/goal_gem.h"
#include "stages/jackorra/decorations.h"
#include "stages/jackorra/fan.h"
#include "stages/jackorra/bumpers.h"
#include "stages/jackorra/cards.h"
#include "stages/jackorra/coin.h"
#include "stages/jackorra/counters.h"
#include "stages/jackorra/flippers.h"
#include "stages/jackorra/gear.h"
#include "stages/jackorra/ladder.h"
#include "stages/jackorra/shower.h"
#include "stages/jackorra/tubes.h"
#include "stages/jackorra/gold.h"
#include "stages/jackorra/guides_lamps.h"
#include "stages/jackorra/hall_boards.h"
#include "stages/jackorra/hall_doors.h"
#include "stages/jackorra/hall_signs.h"
#include "stages/jackorra/hook.h"
#include "stages/jackorra/lanes.h"
#include "stages/jackorra/lid_arm.h"
#include "stages/jackorra/light_signs.h"
#include "stages/jackorra/lion.h"
#include "stages/jackorra/mirror_ball.h"
#include "stages/jackorra/mud.h"
#include "stages/jackorra/neon_sign.h"
#include "stages/jackorra/puffs.h"
#include "stages/jackorra/rides.h"
#include "stages/jackorra/ring_hand.h"
#include "stages/jackorra/ring_machine.h"
#include "stages/jackorra/zibex_statue.h"
#include "stages/jackorra/runners.h"
#include "stages/jackorra/shutters.h"
#include "stages/jackorra/slot_reels.h"
#include "stages/jackorra/statue.h"
#include "stages/jackorra/swarms.h"
#include "stages/jackorra/table_camera.h"
#include "stages/jackorra/table_lamps.h"
#include "stages/jackorra/table_signs.h"
#include "stages/jackorra/targets.h"
#include "stages/jackorra/teleport_pot.h"
#include "stages/jackorra/terrain_anim.h"
#include "stages/jackorra/turning_decor.h"

namespace {

constexpr ObjectListEntry kKinds[] = {
    kRingKind, kSpringKind, kSpringBKind, kDashPanelKind, kSwingingIronBallKind, kBobbingIronBallKind, kSpikesKind,
    kEmeraldPieceKind, kGoalCapsuleKind, kSwitchKind, kGrassKind, kDashRingKind, kBalloonKind, kItemBoxKind, // 0-13
    {kTaskWork, 3, 0, 0.0f, 0, GemMain, "O MURKOE"}, // 14
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, EnemyUniCInit, "E UNI C"}, // 15
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, HallDecorationMain<0>, "O LIGHTA"}, // 16
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, HallDecorationMain<1>, "O LIGHTB"}, // 17
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, HallDecorationMain<2>, "O FKA"}, // 18
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, HallDecorationMain<3>, "O FKB"}, // 19
    {kTaskWork, 3, kSpawnOwnRange, 62500.0f, 0, HallDecorationMain<4>, "O SLOTISU"}, // 20
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, HallDecorationMain<5>, "O DENTO"}, // 21
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, HallDecorationMain<6>, "O FLOWERA"}, // 22
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, HallDecorationMain<7>, "O FLOWERB"}, // 23
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, HallDecorationMain<8>, "O FLOWERAL"}, // 24
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, HallDecorationMain<9>, "O FLOWERBL"}, // 25
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, HallDecorationMain<10>, "O SAKU"}, // 26
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, HallDecorationMain<11>, "O TARU"}, // 27
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, HallDecorationMain<12>, "O HAKO"}, // 28
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, HallDecorationMain<13>, "O GBOX"}, // 29
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, HallDecorationMain<14>, "O GOMIB"}, // 30
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, HallDecorationMain<15>, "O GOMIR"}, // 31
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, HallDecorationMain<16>, "O RLT"}, // 32
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, HallDecorationMain<17>, "O YUKH"}, // 33
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, HallDecorationMain<18>, "O RLTI"}, // 34
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, HallDecorationMain<19>, "O KBB"}, // 35
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, HallDecorationMain<20>, "O KBR"}, // 36
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, HallDecorationMain<21>, "O KB1"}, // 37
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, HallDecorationMain<22>, "O KB2"}, // 38
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, HallDecorationMain<23>, "O KB3"}, // 39
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, HallDecorationMain<24>, "O KB4"}, // 40
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, HallDecorationMain<25>, "O TDENKI"}, // 41
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, HallDecorationMain<26>, "O SDFUTIR"}, // 42
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, HallDecorationMain<27>, "O SDFUTIB"}, // 43
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, HallDecorationMain<28>, "O MAP2F"}, // 44
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 360000.0f, 0, HallDecorationMain<29>, "O CFO"}, // 45
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, HallDecorationMain<30>, "O MIZUA"}, // 46
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, HallDecorationMain<31>, "O MIZUB"}, // 47
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, HallDecorationMain<32>, "O SYA"}, // 48
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, HallDecorationMain<33>, "O SYB"}, // 49
    {kTaskWork, 3, kSpawnOwnRange, 62500.0f, 0, HallDecorationMain<34>, "O SHWRL"}, // 50
    {kTaskWork, 3, kSpawnOwnRange, 62500.0f, 0, HallDecorationMain<35>, "O SHWHD"}, // 51
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, HallDecorationMain<36>, "O NEOKAB"}, // 52
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, ZibexStatueMain, "O KZIBEXZO"}, // 53
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, StatueFragmentMain<0>, "O HAHEN1"}, // 54
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, StatueFragmentMain<1>, "O HAHEN2"}, // 55
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, StatueFragmentMain<2>, "O HAHEN3"}, // 56
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, StatueFragmentMain<3>, "O HAHEN4"}, // 57
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, StatueFragmentMain<4>, "O HAHEN5"}, // 58
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, StatueFragmentMain<5>, "O HAHEN6"}, // 59
    {kTaskWork, 3, kSpawnOwnRange, 62500.0f, 0, StatueBoxMain, "O ZIBZCOL"}, // 60
    {kTaskWork, 3, 0, 0.0f, 0, GoldPileMain, "O KIN"}, // 61
    {kTaskWork, 3, 0, 0.0f, 0, GoldWallMain, "O KINWALL"}, // 62
    {kTaskWork, 3, kSpawnOwnRange, 62500.0f, 0, WaterTankMain, "O SUITEKI"}, // 63
    {kTaskWork, 3, kSpawnOwnRange, 62500.0f, 0, FlySwarmMain, "O HAE"}, // 64
    {kTaskWork, 3, kSpawnOwnRange, 62500.0f, 0, LauncherMain, "O HOSIN"}, // 65
    {kTaskWork, 3, 0, 0.0f, 0, MudKeeperMain, "O MUD"}, // 66
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, DrainMain, "O MUDOUT"}, // 67
    {kTaskWork, 3, kSpawnOwnRange, 62500.0f, 0, RunnerMain<0>, "O KAIZS"}, // 68
    {kTaskWork, 3, kSpawnOwnRange, 62500.0f, 0, RunnerMain<1>, "O KAIZC"}, // 69
    {kTaskWork, 3, kSpawnOwnRange, 62500.0f, 0, RunnerMain<2>, "O KAIZB"}, // 70
    {kTaskWork, 3, kSpawnOwnRange, 62500.0f, 0, RunnerMain<3>, "O KAIZA"}, // 71
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, GuidePointMain, "O LETSGO"}, // 72
    {kTaskWork, 3, kSpawnOwnRange, 62500.0f, 0, PuffEmitterMain, "O WSR"}, // 73
    {kTaskWork, 3, kSpawnOwnRange, 62500.0f, 0, DustEmitterMain, "O WSR2"}, // 74
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, jackorra::LampMain<0>, "O LHTG"}, // 75
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, jackorra::LampMain<1>, "O LHTR"}, // 76
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, RingMachineMain, "O 6SLOT2"}, // 77
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, CollisionShapeMain<0>, "O CCYL2"}, // 78
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, CollisionShapeMain<1>, "O CCAP"}, // 79
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, CollisionShapeMain<2>, "O CRECT2"}, // 80
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, RimmedPlatformMain<0>, "O KDANL"}, // 81
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, RimmedPlatformMain<1>, "O KDANM"}, // 82
    {kTaskWork, 3, kSpawnOwnRange, 640000.0f, 0, NeonSignMain, "O NEON K"}, // 83
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, TerrainAnimMain, "O TIKEIANIM"}, // 84
    {kTaskWork, 3, kSpawnOwnRange, 490000.0f, 0, HookMain, "O FOOK"}, // 85
    {kTaskWork, 3, kSpawnOwnRange, 2250000.0f, 0, FanMain, "O FANFAN"}, // 86
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, FlipperLMain, "FlipperL"}, // 87
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, FlipperRMain, "FlipperR"}, // 88
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, FlipperLxMain, "FlipperLx"}, // 89
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, FlipperRxMain, "FlipperRx"}, // 90
    {kTaskWork, 3, 0, 0.0f, 0, StartShotMain, "StartShot"}, // 91
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "Hit"}, // 92
    {kTaskWork, 3, 0, 0.0f, 0, TransferPathMain, "Path"}, // 93
    {kTaskWork, 3, 0, 0.0f, 0, LiftRampMain<0>, "JdaiL"}, // 94
    {kTaskWork, 3, 0, 0.0f, 0, LiftRampMain<1>, "JdaiR"}, // 95
    {kTaskWork, 3, 0, 0.0f, 0, TableCameraMain, "CC3"}, // 96
    {kTaskWork, 3, 0, 0.0f, 0, Bumper1Main, "Bumper1"}, // 97
    {kTaskWork, 3, 0, 0.0f, 0, Bumper2Main, "Bumper2"}, // 98
    {kTaskWork, 3, 0, 0.0f, 0, SlingLMain, "SlingL"}, // 99
    {kTaskWork, 3, 0, 0.0f, 0, SlingRMain, "SlingR"}, // 100
    {kTaskWork, 3, 0, 0.0f, 0, StoperCMain, "StoperC"}, // 101
    {kTaskWork, 3, 0, 0.0f, 0, StoperLMain, "StoperL"}, // 102
    {kTaskWork, 3, 0, 0.0f, 0, StoperRMain, "StoperR"}, // 103
    {kTaskWork, 3, 0, 0.0f, 0, TurntableMain<0>, "RollUpR"}, // 104
    {kTaskWork, 3, 0, 0.0f, 0, TurntableMain<1>, "RollUpL"}, // 105
    {kTaskWork, 3, 0, 0.0f, 0, TurntableMain<2>, "RollDownL"}, // 106
    {kTaskWork, 3, 0, 0.0f, 0, LaneRowMain, "Tuuka"}, // 107
    {kTaskWork, 3, 0, 0.0f, 0, SingleLaneMain, "RightLane"}, // 108
    {kTaskWork, 3, 0, 0.0f, 0, DtargetMain, "Dtarget"}, // 109
    {kTaskWork, 3, 0, 0.0f, 0, Dtarget2Main, "Dtarget2"}, // 110
    {kTaskWork, 3, 0, 0.0f, 0, ShoogaiLMain, "ShoogaiL"}, // 111
    {kTaskWork, 3, 0, 0.0f, 0, ShoogaiRMain, "ShoogaiR"}, // 112
    {kTaskWork, 3, 0, 0.0f, 0, KuroKabeMain, "KuroKabe"}, // 113
    {kTaskWork, 3, 0, 0.0f, 0, HoudaiLMain, "HoudaiL"}, // 114
    {kTaskWork, 3, 0, 0.0f, 0, HoudaiRMain, "HoudaiR"}, // 115
    {kTaskWork, 3, 0, 0.0f, 0, SlotMachineMain, "Roll"}, // 116
    {kTaskWork, 3, 0, 0.0f, 0, CardMain, "Card"}, // 117
    {kTaskWork, 3, 0, 0.0f, 0, CardHandMain, "CardDisp"}, // 118
    {kTaskWork, 3, 0, 0.0f, 0, CardUvMain, "CardUV"}, // 119
    {kTaskWork, 3, 0, 0.0f, 0, IdeaMain, "Idea"}, // 120
    {kTaskWork, 3, 0, 0.0f, 0, IdeacapMain, "Ideacap"}, // 121
    {kTaskWork, 3, 0, 0.0f, 0, LampFieldMain, "AkaAoMido"}, // 122
    {kTaskWork, 3, 0, 0.0f, 0, GateDoorMain, "BanjuDoor"}, // 123
    {kTaskWork, 3, 0, 0.0f, 0, EmergencyKickerMain, "Emergency"}, // 124
    {kTaskWork, 3, 0, 0.0f, 0, LoopEggMain<0>, "SitaAlEgg"}, // 125
    {kTaskWork, 3, 0, 0.0f, 0, LoopEggMain<1>, "UeAlEgg"}, // 126
    {kTaskWork, 3, 0, 0.0f, 0, NeonCycleMain<NeonFamily::Star>, "StarNeon"}, // 127
    {kTaskWork, 3, 0, 0.0f, 0, NeonCycleMain<NeonFamily::Arrow>, "YajiNeon"}, // 128
    {kTaskWork, 3, 0, 0.0f, 0, NeonCycleMain<NeonFamily::Chain>, "Densyoku"}, // 129
    {kTaskWork, 3, 0, 0.0f, 0, HoppingEggMain, "PianTama"}, // 130
    {kTaskWork, 3, 0, 0.0f, 0, FigureMain<0>, "PianPach"}, // 131
    {kTaskWork, 3, 0, 0.0f, 0, FigureMain<2>, "PianFish"}, // 132
    {kTaskWork, 3, 0, 0.0f, 0, FigureMain<3>, "PianSlee"}, // 133
    {kTaskWork, 3, 0, 0.0f, 0, FigureMain<1>, "PianWalk"}, // 134
    {kTaskWork, 3, 0, 0.0f, 0, FlipPictureMain, "Tanemono"}, // 135
    {kTaskWork, 3, 0, 0.0f, 0, DecorArrowMain, "KazariYaji"}, // 136
    {kTaskWork, 3, 0, 0.0f, 0, SparkleRingMain, "Loop"}, // 137
    {kTaskWork, 3, 0, 0.0f, 0, BigStarMain, "BigStar"}, // 138
    {kTaskWork, 3, 0, 0.0f, 0, DieMain, "Saico"}, // 139
    {kTaskWork, 3, 0, 0.0f, 0, ChasingNeonMain, "Neon"}, // 140
    {kTaskWork, 3, 0, 0.0f, 0, NeonWallMain, "Neonkabe"}, // 141
    {kTaskWork, 3, 0, 0.0f, 0, HallDoorMain<0>, "O TSDOOR"}, // 142
    {kTaskWork, 3, 0, 0.0f, 0, HallDoorMain<1>, "O SRDOOR"}, // 143
    {kTaskWork, 3, 0, 0.0f, 0, HallDoorMain<2>, "O KKDOOR"}, // 144
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, ZibexOwnStatueMain, "O ZIBZ"}, // 145
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, RingDrumMain, "O 6SLOT"}, // 146
    {kTaskWork, 3, 0, 0.0f, 0, HallBoardMain<HallBoard::Slot>, "O SLOTKAN"}, // 147
    {kTaskWork, 3, 0, 0.0f, 0, HallBoardMain<HallBoard::Card>, "O CARDKAN"}, // 148
    {kTaskWork, 3, 0, 0.0f, 0, HallBoardMain<HallBoard::Neon>, "O M1FNEO"}, // 149
    {kTaskWork, 3, 0, 0.0f, 0, LightSignMain<0>, "O TENSS"}, // 150
    {kTaskWork, 3, 0, 0.0f, 0, LightSignMain<1>, "O TENSC"}, // 151
    {kTaskWork, 3, 0, 0.0f, 0, SlotLampMain<0>, "O SLB"}, // 152
    {kTaskWork, 3, 0, 0.0f, 0, SlotLampMain<1>, "O SLG"}, // 153
    {kTaskWork, 3, 0, 0.0f, 0, SlotLampMain<2>, "O SLR"}, // 154
    {kTaskWork, 3, 0, 0.0f, 0, SlotLampMain<3>, "O SLY"}, // 155
    {kTaskWork, 3, 0, 0.0f, 0, HallBoardMain<HallBoard::Plain>, "O KBS"}, // 156
    {kTaskWork, 3, 0, 0.0f, 0, HallBoardMain<HallBoard::Animated>, "O KBC"}, // 157
    {kTaskWork, 3, 0, 0.0f, 0, ParticleJetMain, "O FL"}, // 158
    {kTaskWork, 3, kSpawnOwnRange, 62500.0f, 0, AnimatedPillarMain, "O KAZA"}, // 159
    {kTaskWork, 3, kSpawnOwnRange, 62500.0f, 0, TurningDecorMain<0>, "O KAZB"}, // 160
    {kTaskWork, 3, kSpawnOwnRange, 62500.0f, 0, TurningDecorMain<1>, "O KAZC"}, // 161
    {kTaskWork, 3, kSpawnOwnRange, 62500.0f, 0, TurningDecorMain<2>, "O KAZD"}, // 162
    {kTaskWork, 3, kSpawnOwnRange, 62500.0f, 0, TurningDecorMain<3>, "O KAZE"}, // 163
    {kTaskWork, 3, kSpawnOwnRange, 62500.0f, 0, TurningDecorMain<4>, "O KAZF"}, // 164
    {kTaskWork, 3, kSpawnOwnRange, 62500.0f, 0, TurningDecorMain<5>, "O KAZG"}, // 165
    {kTaskWork, 3, 0, 0.0f, 0, HallCrystalMain, "O CRYSTAL"}, // 166
    {kTaskWork, 3, 0, 0.0f, 0, HurtSphereMain, "O DMGSPHERE"}, // 167
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 62500.0f, 0, HallGearMain, "O HAGURUMA"}, // 168
    {kTaskWork, 3, kSpawnOwnRange, 62500.0f, 0, RingHandMain, "O HAND"}, // 169
    {kTaskWork, 3, 0, 0.0f, 0, HallLadderMain, "O HASGO"}, // 170
    {kTaskWork, 3, 0, 0.0f, 0, CounterDisplayMain, "O HYOUJIKI"}, // 171
    {kTaskWork, 3, 0, 0.0f, 0, HallCoinMain, "O KINKA"}, // 172
    {kTaskWork, 3, 0, 0.0f, 0, LionMain, "O LION"}, // 173
    {kTaskWork, 3, 0, 0.0f, 0, HallLidMain, "O MANF"}, // 174
    {kTaskWork, 3, 0, 0.0f, 0, MirrorBallMain, "O MB"}, // 175
    {kTaskWork, 3, kSpawnOwnRange, 62500.0f, 0, SwingArmMain, "O SARM"}, // 176
    {kTaskWork, 3, 0, 0.0f, 0, HallShutterMain<0>, "O SHAT1"}, // 177
    {kTaskWork, 3, 0, 0.0f, 0, HallShutterMain<1>, "O SHAT2"}, // 178
    {kTaskWork, 3, kSpawnOwnRange, 62500.0f, 0, HallShowerMain, "O SHWR"}, // 179
    {kTaskWork, 3, 0, 0.0f, 0, TeleportPotMain, "O TELEPOT"}, // 180
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 62500.0f, 0, HallTubeMain<0>, "O TUTUA"}, // 181
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 62500.0f, 0, HallTubeMain<1>, "O TUTUB"}, // 182
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 62500.0f, 0, HallTubeMain<2>, "O TUTUC"}, // 183
    kUnplacedKind, // 184
    kUnplacedKind, // 185
    kUnplacedKind, // 186
    kUnplacedKind, // 187
    kUnplacedKind, // 188
    kUnplacedKind, // 189
    kUnplacedKind, // 190
    kUnplacedKind, // 191
    kUnplacedKind, // 192
    kUnplacedKind, // 193
    kUnplacedKind, // 194
    kUnplacedKind, // 195
    kUnplacedKind, // 196
    kUnplacedKind, // 197
    kUnplacedKind, // 198
    kUnplacedKind, // 199
    kUnplacedKind, // 200
    kUnplacedKind, // 201
    kUnplacedKind, // 202
    kUnplacedKind, // 203
    kUnplacedKind, // 204
    kUnplacedKind, // 205
};
static_assert(std::size(kKinds) == 206);

constinit const ObjectList kJackorraList = {static_cast<uint32_t>(std::size(kKinds)), kKinds};

} // namespace

constinit const LevelObjectLists JackorraObjectLists = {
    Level::Jackorra, {&kJackorraList, &kJackorraList, &kJackorraList, &kJackorraList, nullptr, nullptr}};
