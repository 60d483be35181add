// Rushvane's object list: one list of 118 kinds for acts 0-2, the common
// kinds first, then the city's own and the enemies that patrol it.
#include "characters/brakklod/brakklod.h"
#include "core/ids.h"
#include "enemies/kinds/police.h"
#include "enemies/kinds/spinna.h"
#include "enemies/kinds/uni.h"
#include "objects/common/balloon.h"
#include "objects/common/goal_capsule.h"
#include "objects/common/grass.h"
#include "objects/common/hints.h"
#include "objects/common/invisible_colliders.h"
#include "objects/common/iron_balls.h"
#include "objects/common/item_boxes.h"
#include "objects/common/jump_panels.h"
#include "objects/common/rings.h"
#include "objects/common/rockets.h"
#include "objects/common/save_point.h"
#include "objects/common/spikes.h"
#include "objects/common/springs.h"
#include "objects/common/switches.h"
#include "objects/object_lists.h"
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
#include "stages/rushvane/street_props.h"
#include "stages/rushvane/swing_gondola.h"

#include <iterator>

namespace {

constinit const ObjectListEntry kKinds[] = {
    {2, 3, 0, 0.0f, 0, RingMain, "RING   "}, // 0
    {2, 2, 0, 0.0f, 0, SpringMain, "SPRING "}, // 1
    {2, 2, 0, 0.0f, 0, SpringBMain, "SPRINGB"}, // 2
    {3, 3, 0, 0.0f, 0, DashPanelMain, "O AXPNL"}, // 3
    {6, 3, 0, 0.0f, 0, InitSwingingIronBall, "O IRONB"}, // 4
    {2, 3, 0, 0.0f, 0, InitBobbingIronBall, "O FeBJG"}, // 5
    {2, 3, 0, 0.0f, 0, InitSpikes, "O TOGE"}, // 6
    {3, 3, 4, 0.0f, 0, EmeraldPieceMain, "O EME P"}, // 7
    {2, 3, 0, 0.0f, 0, GoalCapsuleMain, "O RELEASE"}, // 8
    {6, 3, 0, 0.0f, 0, InitSwitchObject, "O SWITCH"}, // 9
    {10, 3, 0, 0.0f, 0, GrassMain, "CMN KUSA"}, // 10
    {14, 3, 1, 2250000.0f, 0, DashRingMain, "CMN_DRING"}, // 11
    {2, 3, 0, 0.0f, 0, BalloonMain, "O BALOON"}, // 12
    {2, 3, 0, 0.0f, 0, InitItemBox, "O ITEMBOX"}, // 13
    {14, 2, 0, 0.0f, 0, RocketHMain, "Rocket H"}, // 14
    {14, 2, 0, 0.0f, 0, RocketHSMain, "Rocket HS"}, // 15
    {14, 2, 0, 0.0f, 0, RocketVMain, "Rocket V"}, // 16
    {14, 2, 0, 0.0f, 0, RocketVSMain, "Rocket VS"}, // 17
    {2, 2, 1, 4000000.0f, 0, InitJumpPanel, "O JPanel"}, // 18
    {15, 6, 0, 0.0f, 0, SavePointMain, "O Save Point"}, // 19
    {2, 3, 0, 0.0f, 0, CollisionWallExec, "WALL   "}, // 20
    {2, 3, 0, 0.0f, 0, nullptr, "O BK HINT"}, // 21
    {2, 3, 0, 0.0f, 0, nullptr, "SPRINGH"}, // 22
    {6, 3, 1, 1000000.0f, 0, EvMain, "O EV   "}, // 23
    {10, 3, 1, 1000000.0f, 0, FountainMain, "O FOUNT"}, // 24
    {6, 3, 1, 1000000.0f, 0, CraneMain, "O CRANE"}, // 25
    {2, 3, 1, 1000000.0f, 0, GlassMain, "O GLASS "}, // 26
    {2, 3, 1, 2250000.0f, 0, Glass2Main, "O GLASS2"}, // 27
    {6, 3, 0, 0.0f, 0, RushvanePropMain<kPropHighRaftA>, "HIGH RAFT A"}, // 28
    {6, 3, 0, 0.0f, 0, RushvanePropMain<kPropHighRaftC>, "HIGH RAFT C"}, // 29
    {2, 3, 0, 0.0f, 0, TankMain, "O TANKA"}, // 30
    {2, 3, 0, 0.0f, 0, SignBoardMain, "O SIGNB"}, // 31
    {6, 3, 1, 1000000.0f, 0, TurnAsiMain, "O TurnAsi"}, // 32
    {2, 3, 1, 25000000.0f, 0, InitSLight, "O SLIGHT"}, // 33
    {2, 3, 0, 0.0f, 0, InitArcade01, "O ARCADE01"}, // 34
    {2, 3, 0, 0.0f, 0, InitArcade02, "O ARCADE02"}, // 35
    {2, 3, 0, 0.0f, 0, InitArcade03, "O ARCADE03"}, // 36
    {6, 3, 1, 1000000.0f, 0, JamerMain, "O JAMER"}, // 37
    {6, 3, 1, 2250000.0f, 0, Stp4sMain, "O STP4S"}, // 38
    {6, 3, 1, 2250000.0f, 0, RushvanePropMain<kPropStp4t>, "O STP4T"}, // 39
    {14, 3, 1, 2250000.0f, 0, FlystMain, "O FLYST"}, // 40
    {2, 3, 1, 160000.0f, 0, InitPost1, "O Post1"}, // 41
    {2, 3, 1, 160000.0f, 0, InitPost4, "O Post4"}, // 42
    {2, 3, 0, 0.0f, 0, InitNbox1, "O Nbox1"}, // 43
    {2, 3, 0, 0.0f, 0, InitNbox2, "O Nbox2"}, // 44
    {2, 3, 0, 0.0f, 0, InitNbox3, "O Nbox3"}, // 45
    {2, 3, 0, 0.0f, 0, InitNbox4, "O Nbox4"}, // 46
    {2, 3, 0, 0.0f, 0, RushvanePropMain<kPropBench>, "O Bench"}, // 47
    {2, 3, 0, 0.0f, 0, RushvanePropMain<kPropFence>, "O FENCE"}, // 48
    {6, 3, 1, 6250000.0f, 0, InitNeon1, "O NEON1"}, // 49
    {6, 3, 1, 6250000.0f, 0, InitNeon2, "O NEON2"}, // 50
    {6, 3, 1, 6250000.0f, 0, InitNeon3, "O NEON3"}, // 51
    {6, 3, 1, 6250000.0f, 0, InitNeon4, "O NEON4"}, // 52
    {2, 3, 1, 160000.0f, 0, RushvanePropMain<kPropPoster0>, "O POSTER0"}, // 53
    {2, 3, 1, 160000.0f, 0, RushvanePropMain<kPropPoster1>, "O POSTER1"}, // 54
    {2, 3, 1, 160000.0f, 0, RushvanePropMain<kPropPoster2>, "O POSTER2"}, // 55
    {2, 3, 0, 0.0f, 0, RushvanePropMain<kPropSign1>, "O SIGN1"}, // 56
    {2, 3, 0, 0.0f, 0, KanbanAMain, "O KANBANA"}, // 57
    {2, 3, 0, 0.0f, 0, KanbanBMain, "O KANBANB"}, // 58
    {2, 3, 1, 40000.0f, 0, BucketMain, "O BAKETU"}, // 59
    {2, 3, 0, 0.0f, 0, InitHydrant, "O HYDBASS"}, // 60
    {6, 3, 0, 0.0f, 0, RushvanePropMain<kPropGreen>, "O GREEN"}, // 61
    {2, 3, 0, 0.0f, 0, RushvanePropMain<kPropGreenA>, "O GREENA"}, // 62
    {2, 3, 0, 0.0f, 0, RushvanePropMain<kPropGreenB>, "O GREENB"}, // 63
    {2, 3, 0, 0.0f, 0, RushvanePropMain<kPropGreenD>, "O GREEND"}, // 64
    {2, 3, 0, 0.0f, 0, LampMain, "O LAMP"}, // 65
    {2, 3, 0, 0.0f, 0, CLightMain, "O CLIGHT"}, // 66
    {2, 3, 0, 0.0f, 0, RushvanePropMain<kPropLamp01>, "O LAMP01"}, // 67
    {2, 3, 0, 0.0f, 0, RushvanePropMain<kPropLamp02>, "O LAMP02"}, // 68
    {2, 3, 0, 0.0f, 0, RushvanePropMain<kPropPinPin>, "O PinPin"}, // 69
    {6, 3, 1, 4000000.0f, 0, InitEscalator1, "O Escalator1"}, // 70
    {6, 3, 1, 4000000.0f, 0, InitEscalator2, "O Escalator2"}, // 71
    {2, 3, 1, 4000000.0f, 0, InitAntena, "O Antena"}, // 72
    {2, 3, 0, 0.0f, 0, InitCone1, "O Cone1"}, // 73
    {2, 3, 0, 0.0f, 0, InitCone2, "O Cone2"}, // 74
    {2, 3, 0, 0.0f, 0, RushvanePropMain<kPropCurb>, "O Curb"}, // 75
    {2, 3, 0, 0.0f, 0, RushvanePropMain<kPropFence02>, "O Fence02"}, // 76
    {2, 3, 0, 0.0f, 0, RushvanePropMain<kPropGreenE>, "O GREENE"}, // 77
    {2, 3, 0, 0.0f, 0, RushvanePropMain<kPropSiba01>, "O SIBA01"}, // 78
    {2, 3, 0, 0.0f, 0, RushvanePropMain<kPropSiba02>, "O SIBA02"}, // 79
    {6, 3, 1, 250000.0f, 0, InitTokei, "O Tokei"}, // 80
    {2, 3, 0, 0.0f, 0, InitLmpa, "O Lmpa"}, // 81
    {2, 3, 0, 0.0f, 0, RushvanePropMain<kPropGG>, "O GG"}, // 82
    {2, 3, 0, 0.0f, 0, RushvanePropMain<kPropFF>, "O FF"}, // 83
    {2, 3, 0, 0.0f, 0, InitStPlant01, "O StPlant01"}, // 84
    {2, 5, 0, 0.0f, 0, InitStPlant02, "O StPlant02"}, // 85
    {2, 3, 1, 1000000.0f, 0, InitHeliA, "O HeliA"}, // 86
    {2, 3, 1, 1000000.0f, 0, InitHeliB, "O HeliB"}, // 87
    {2, 3, 1, 1000000.0f, 0, InitBell, "O HW BELL"}, // 88
    {2, 3, 0, 0.0f, 0, RushvanePropMain<kPropHelipad>, "O HELIP L"}, // 89
    {2, 3, 0, 0.0f, 0, RushvanePropMain<kPropTunagi>, "O TUNAGI"}, // 90
    {2, 3, 1, 2250000.0f, 0, SpinRingMain, "O RING2"}, // 91
    {2, 3, 4, 0.0f, 0, EnemySpinnaAInit, "SPINA A"}, // 92
    {2, 3, 4, 0.0f, 0, EnemySpinnaBInit, "SPINA B"}, // 93
    {2, 3, 4, 0.0f, 0, EnemySpinnaCInit, "SPINA C"}, // 94
    {2, 3, 5, 360000.0f, 0, EnemyPoliceInit, "E POLICE"}, // 95
    {2, 3, 5, 360000.0f, 0, EnemyUniAInit, "E UNI A"}, // 96
    {2, 3, 5, 360000.0f, 0, EnemyUniBInit, "E UNI B"}, // 97
    {2, 2, 0, 0.0f, 0, CollisionSphereExec, "C SPHERE"}, // 98
    {2, 2, 0, 0.0f, 0, CollisionCylinderExec, "C CYLINDER"}, // 99
    {2, 2, 0, 0.0f, 0, CollisionCubeExec, "C CUBE"}, // 100
    {2, 2, 0, 0.0f, 0, OttottoExec, "OTTOTTO"}, // 101
    {2, 2, 0, 0.0f, 0, HintOrbMain, "O OSSRA"}, // 102
    {2, 2, 0, 0.0f, 0, InitHintBox, "O HINT"}, // 103
    {2, 3, 0, 0.0f, 0, nullptr, "O GRING"}, // 104
    {2, 3, 0, 0.0f, 0, InitGFence, "O GFENCE"}, // 105
    {2, 3, 0, 0.0f, 0, InitGCurb, "O GCURB"}, // 106
    {2, 3, 0, 0.0f, 0, InitGFence02, "O GFENCE02"}, // 107
    {2, 3, 0, 0.0f, 0, InitGPinPin, "O GPINPIN"}, // 108
    {2, 3, 0, 0.0f, 0, InitGFF, "O GFF"}, // 109
    {2, 3, 0, 0.0f, 0, InitGRaftA, "O GRAFTA"}, // 110
    {2, 3, 0, 0.0f, 0, InitGRaftC, "O GRAFTC"}, // 111
    {2, 3, 0, 0.0f, 0, InitGGrenA, "O GGRENA"}, // 112
    {2, 3, 0, 0.0f, 0, InitGGrenB, "O GGRENB"}, // 113
    {2, 3, 0, 0.0f, 0, InitGGrenD, "O GGREND"}, // 114
    {2, 3, 0, 0.0f, 0, InitGCLight, "O GCLIGHT"}, // 115
    {15, 3, 1, 2250000.0f, 0, InitItemBoxAir, "O ItemBoxAir"}, // 116
    {2, 3, 1, 3240000.0f, 0, MissileMain, "MISSILE"}, // 117
};
static_assert(std::size(kKinds) == 118);
constinit const ObjectList kList = {std::size(kKinds), kKinds};
constexpr const ObjectList* kFallback = &HammerGameObjectList;

} // namespace

constinit const LevelObjectLists RushvaneObjectLists = {Level::Rushvane, {&kList, &kList, &kList, kFallback, kFallback, nullptr}};
