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
#include "objects/common/ring_line.h"
#include "objects/common/rings.h"
#include "objects/common/rockets.h"
#include "objects/common/save_point.h"
#include "objects/common/spikes.h"
#include "objects/common/spring_h.h"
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

// The trailing comments number the kinds by position, so inserting or removing an entry renumbers
// all that follow; kind 21 has no routine but keeps its slot, and code that starts kinds must
// allow for the null. Every entry asks for kTaskWork, and some add further work blocks. A range
// other than zero goes with kSpawnOwnRange in each case, and entries without that flag hold 0.0f.
// Read as squared distances, 40000 is 200, 2250000 is 1500 and 25000000 is 5000. The missile's
// 3240000 is 1800, well inside the 3000 at which its own routine gives up, which leaves a margin
// between appearing and vanishing.
constinit const ObjectListEntry kKinds[] = {
    {kTaskWork, 3, 0, 0.0f, 0, RingMain, "RING   "}, // 0
    {kTaskWork, 2, 0, 0.0f, 0, SpringMain, "SPRING "}, // 1
    {kTaskWork, 2, 0, 0.0f, 0, SpringBMain, "SPRINGB"}, // 2
    {kTaskMotionWork | kTaskWork, 3, 0, 0.0f, 0, DashPanelMain, "O AXPNL"}, // 3
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, InitSwingingIronBall, "O IRONB"}, // 4
    {kTaskWork, 3, 0, 0.0f, 0, InitBobbingIronBall, "O FeBJG"}, // 5
    {kTaskWork, 3, 0, 0.0f, 0, InitSpikes, "O TOGE"}, // 6
    {kTaskMotionWork | kTaskWork, 3, kSpawnFirstPassFree, 0.0f, 0, EmeraldPieceMain, "O EME P"}, // 7
    {kTaskWork, 3, 0, 0.0f, 0, GoalCapsuleMain, "O RELEASE"}, // 8
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, InitSwitchObject, "O SWITCH"}, // 9
    {kTaskWork | kTaskSmallWork, 3, 0, 0.0f, 0, GrassMain, "CMN KUSA"}, // 10
    {kTaskWork | kTaskExtWork | kTaskSmallWork, 3, kSpawnOwnRange, 2250000.0f, 0, DashRingMain, "CMN_DRING"}, // 11
    {kTaskWork, 3, 0, 0.0f, 0, BalloonMain, "O BALOON"}, // 12
    {kTaskWork, 3, 0, 0.0f, 0, InitItemBox, "O ITEMBOX"}, // 13
    {kTaskWork | kTaskExtWork | kTaskSmallWork, 2, 0, 0.0f, 0, RocketHMain, "Rocket H"}, // 14
    {kTaskWork | kTaskExtWork | kTaskSmallWork, 2, 0, 0.0f, 0, RocketHSMain, "Rocket HS"}, // 15
    {kTaskWork | kTaskExtWork | kTaskSmallWork, 2, 0, 0.0f, 0, RocketVMain, "Rocket V"}, // 16
    {kTaskWork | kTaskExtWork | kTaskSmallWork, 2, 0, 0.0f, 0, RocketVSMain, "Rocket VS"}, // 17
    {kTaskWork, 2, kSpawnOwnRange, 4000000.0f, 0, InitJumpPanel, "O JPanel"}, // 18
    {kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 6, 0, 0.0f, 0, SavePointMain, "O Save Point"}, // 19
    {kTaskWork, 3, 0, 0.0f, 0, CollisionWallExec, "WALL   "}, // 20
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O BK HINT"}, // 21
    {kTaskWork, 3, 0, 0.0f, 0, SpringHMain, "SPRINGH"}, // 22
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 1000000.0f, 0, EvMain, "O EV   "}, // 23
    {kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, 1000000.0f, 0, FountainMain, "O FOUNT"}, // 24
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 1000000.0f, 0, CraneMain, "O CRANE"}, // 25
    {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, GlassMain, "O GLASS "}, // 26
    {kTaskWork, 3, kSpawnOwnRange, 2250000.0f, 0, Glass2Main, "O GLASS2"}, // 27
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, RushvanePropMain<kPropHighRaftA>, "HIGH RAFT A"}, // 28
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, RushvanePropMain<kPropHighRaftC>, "HIGH RAFT C"}, // 29
    {kTaskWork, 3, 0, 0.0f, 0, TankMain, "O TANKA"}, // 30
    {kTaskWork, 3, 0, 0.0f, 0, SignBoardMain, "O SIGNB"}, // 31
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 1000000.0f, 0, TurnAsiMain, "O TurnAsi"}, // 32
    {kTaskWork, 3, kSpawnOwnRange, 25000000.0f, 0, InitSLight, "O SLIGHT"}, // 33
    {kTaskWork, 3, 0, 0.0f, 0, InitArcade01, "O ARCADE01"}, // 34
    {kTaskWork, 3, 0, 0.0f, 0, InitArcade02, "O ARCADE02"}, // 35
    {kTaskWork, 3, 0, 0.0f, 0, InitArcade03, "O ARCADE03"}, // 36
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 1000000.0f, 0, JamerMain, "O JAMER"}, // 37
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, Stp4sMain, "O STP4S"}, // 38
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, RushvanePropMain<kPropStp4t>, "O STP4T"}, // 39
    {kTaskWork | kTaskExtWork | kTaskSmallWork, 3, kSpawnOwnRange, 2250000.0f, 0, FlystMain, "O FLYST"}, // 40
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, InitPost1, "O Post1"}, // 41
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, InitPost4, "O Post4"}, // 42
    {kTaskWork, 3, 0, 0.0f, 0, InitNbox1, "O Nbox1"}, // 43
    {kTaskWork, 3, 0, 0.0f, 0, InitNbox2, "O Nbox2"}, // 44
    {kTaskWork, 3, 0, 0.0f, 0, InitNbox3, "O Nbox3"}, // 45
    {kTaskWork, 3, 0, 0.0f, 0, InitNbox4, "O Nbox4"}, // 46
    {kTaskWork, 3, 0, 0.0f, 0, RushvanePropMain<kPropBench>, "O Bench"}, // 47
    {kTaskWork, 3, 0, 0.0f, 0, RushvanePropMain<kPropFence>, "O FENCE"}, // 48
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 6250000.0f, 0, InitNeon1, "O NEON1"}, // 49
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 6250000.0f, 0, InitNeon2, "O NEON2"}, // 50
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 6250000.0f, 0, InitNeon3, "O NEON3"}, // 51
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 6250000.0f, 0, InitNeon4, "O NEON4"}, // 52
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, RushvanePropMain<kPropPoster0>, "O POSTER0"}, // 53
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, RushvanePropMain<kPropPoster1>, "O POSTER1"}, // 54
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, RushvanePropMain<kPropPoster2>, "O POSTER2"}, // 55
    {kTaskWork, 3, 0, 0.0f, 0, RushvanePropMain<kPropSign1>, "O SIGN1"}, // 56
    {kTaskWork, 3, 0, 0.0f, 0, KanbanAMain, "O KANBANA"}, // 57
    {kTaskWork, 3, 0, 0.0f, 0, KanbanBMain, "O KANBANB"}, // 58
    {kTaskWork, 3, kSpawnOwnRange, 40000.0f, 0, BucketMain, "O BAKETU"}, // 59
    {kTaskWork, 3, 0, 0.0f, 0, InitHydrant, "O HYDBASS"}, // 60
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, RushvanePropMain<kPropGreen>, "O GREEN"}, // 61
    {kTaskWork, 3, 0, 0.0f, 0, RushvanePropMain<kPropGreenA>, "O GREENA"}, // 62
    {kTaskWork, 3, 0, 0.0f, 0, RushvanePropMain<kPropGreenB>, "O GREENB"}, // 63
    {kTaskWork, 3, 0, 0.0f, 0, RushvanePropMain<kPropGreenD>, "O GREEND"}, // 64
    {kTaskWork, 3, 0, 0.0f, 0, LampMain, "O LAMP"}, // 65
    {kTaskWork, 3, 0, 0.0f, 0, CLightMain, "O CLIGHT"}, // 66
    {kTaskWork, 3, 0, 0.0f, 0, RushvanePropMain<kPropLamp01>, "O LAMP01"}, // 67
    {kTaskWork, 3, 0, 0.0f, 0, RushvanePropMain<kPropLamp02>, "O LAMP02"}, // 68
    {kTaskWork, 3, 0, 0.0f, 0, RushvanePropMain<kPropPinPin>, "O PinPin"}, // 69
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 4000000.0f, 0, InitEscalator1, "O Escalator1"}, // 70
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 4000000.0f, 0, InitEscalator2, "O Escalator2"}, // 71
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, InitAntena, "O Antena"}, // 72
    {kTaskWork, 3, 0, 0.0f, 0, InitCone1, "O Cone1"}, // 73
    {kTaskWork, 3, 0, 0.0f, 0, InitCone2, "O Cone2"}, // 74
    {kTaskWork, 3, 0, 0.0f, 0, RushvanePropMain<kPropCurb>, "O Curb"}, // 75
    {kTaskWork, 3, 0, 0.0f, 0, RushvanePropMain<kPropFence02>, "O Fence02"}, // 76
    {kTaskWork, 3, 0, 0.0f, 0, RushvanePropMain<kPropGreenE>, "O GREENE"}, // 77
    {kTaskWork, 3, 0, 0.0f, 0, RushvanePropMain<kPropSiba01>, "O SIBA01"}, // 78
    {kTaskWork, 3, 0, 0.0f, 0, RushvanePropMain<kPropSiba02>, "O SIBA02"}, // 79
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 250000.0f, 0, InitTokei, "O Tokei"}, // 80
    {kTaskWork, 3, 0, 0.0f, 0, InitLmpa, "O Lmpa"}, // 81
    {kTaskWork, 3, 0, 0.0f, 0, RushvanePropMain<kPropGG>, "O GG"}, // 82
    {kTaskWork, 3, 0, 0.0f, 0, RushvanePropMain<kPropFF>, "O FF"}, // 83
    {kTaskWork, 3, 0, 0.0f, 0, InitStPlant01, "O StPlant01"}, // 84
    {kTaskWork, 5, 0, 0.0f, 0, InitStPlant02, "O StPlant02"}, // 85
    {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, InitHeliA, "O HeliA"}, // 86
    {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, InitHeliB, "O HeliB"}, // 87
    {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, InitBell, "O HW BELL"}, // 88
    {kTaskWork, 3, 0, 0.0f, 0, RushvanePropMain<kPropHelipad>, "O HELIP L"}, // 89
    {kTaskWork, 3, 0, 0.0f, 0, RushvanePropMain<kPropTunagi>, "O TUNAGI"}, // 90
    {kTaskWork, 3, kSpawnOwnRange, 2250000.0f, 0, SpinRingMain, "O RING2"}, // 91
    {kTaskWork, 3, kSpawnFirstPassFree, 0.0f, 0, EnemySpinnaAInit, "SPINA A"}, // 92
    {kTaskWork, 3, kSpawnFirstPassFree, 0.0f, 0, EnemySpinnaBInit, "SPINA B"}, // 93
    {kTaskWork, 3, kSpawnFirstPassFree, 0.0f, 0, EnemySpinnaCInit, "SPINA C"}, // 94
    {kTaskWork, 3, kSpawnOwnRange | kSpawnFirstPassFree, 360000.0f, 0, EnemyPoliceInit, "E POLICE"}, // 95
    {kTaskWork, 3, kSpawnOwnRange | kSpawnFirstPassFree, 360000.0f, 0, EnemyUniAInit, "E UNI A"}, // 96
    {kTaskWork, 3, kSpawnOwnRange | kSpawnFirstPassFree, 360000.0f, 0, EnemyUniBInit, "E UNI B"}, // 97
    {kTaskWork, 2, 0, 0.0f, 0, CollisionSphereExec, "C SPHERE"}, // 98
    {kTaskWork, 2, 0, 0.0f, 0, CollisionCylinderExec, "C CYLINDER"}, // 99
    {kTaskWork, 2, 0, 0.0f, 0, CollisionCubeExec, "C CUBE"}, // 100
    {kTaskWork, 2, 0, 0.0f, 0, OttottoExec, "OTTOTTO"}, // 101
    {kTaskWork, 2, 0, 0.0f, 0, HintOrbMain, "O OSSRA"}, // 102
    {kTaskWork, 2, 0, 0.0f, 0, InitHintBox, "O HINT"}, // 103
    {kTaskWork, 3, 0, 0.0f, 0, RingGroupMain, "O GRING"}, // 104
    {kTaskWork, 3, 0, 0.0f, 0, InitGFence, "O GFENCE"}, // 105
    {kTaskWork, 3, 0, 0.0f, 0, InitGCurb, "O GCURB"}, // 106
    {kTaskWork, 3, 0, 0.0f, 0, InitGFence02, "O GFENCE02"}, // 107
    {kTaskWork, 3, 0, 0.0f, 0, InitGPinPin, "O GPINPIN"}, // 108
    {kTaskWork, 3, 0, 0.0f, 0, InitGFF, "O GFF"}, // 109
    {kTaskWork, 3, 0, 0.0f, 0, InitGRaftA, "O GRAFTA"}, // 110
    {kTaskWork, 3, 0, 0.0f, 0, InitGRaftC, "O GRAFTC"}, // 111
    {kTaskWork, 3, 0, 0.0f, 0, InitGGrenA, "O GGRENA"}, // 112
    {kTaskWork, 3, 0, 0.0f, 0, InitGGrenB, "O GGRENB"}, // 113
    {kTaskWork, 3, 0, 0.0f, 0, InitGGrenD, "O GGREND"}, // 114
    {kTaskWork, 3, 0, 0.0f, 0, InitGCLight, "O GCLIGHT"}, // 115
    {kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 3, kSpawnOwnRange, 2250000.0f, 0, InitItemBoxAir, "O ItemBoxAir"}, // 116
    {kTaskWork, 3, kSpawnOwnRange, 3240000.0f, 0, MissileMain, "MISSILE"}, // 117
};
// Stops the build when an entry is added or lost by accident, which would shift the later kinds;
// the last valid kind number is 117. It can't notice two entries that changed places or one
// replaced by another, so compare the trailing numbers after an edit. A deliberate change of
// length must update this figure as well.
static_assert(std::size(kKinds) == 118);
// The count is taken from the array itself, so it can't fall out of step with the entries. The
// list holds only a pointer to kKinds, not a copy, which works because the array lives as long as
// the program. With constinit, both are filled in at compile time and can be used by other
// start-up code whatever the order of initialisation.
constinit const ObjectList kList = {std::size(kKinds), kKinds};
// Holds just the address of a list defined elsewhere. An address of a static object is a constant,
// so it can be used in the constinit table below without that list's contents being known here.
constexpr const ObjectList* kFallback = &HammerGameObjectList;

} // namespace

// The place in the inner braces is the act number. Acts 0 to 2 share one list by pointer, so a
// change to kKinds reaches all three and a kind number means the same in each. Slots 3 and 4 take
// the fallback list, where the same number can stand for another kind. Slot 5 is null, so a reader
// must test the pointer before using it. A const at namespace scope is private to its file unless
// an extern declaration comes first, so the includes must provide one for other files to link to
// it.
constinit const LevelObjectLists RushvaneObjectLists = {Level::Rushvane, {&kList, &kList, &kList, kFallback, kFallback, nullptr}};
