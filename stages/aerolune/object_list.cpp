// Aerolune's object list, 137 kinds shared by its three acts: the common
// kinds (0-20), the collision helpers and item boxes the stages share
// (21-27), then the fortress's own kinds (28-126), the launch lift placed on
// its own (127) and the loose crate (128), which are ours. Rows 129-136 hold
// no kind. A kind whose routine is not in the game yet keeps its row and
// never spawns.
#include "characters/brakklod/brakklod.h"
#include "core/ids.h"
#include "enemies/kinds/aclift.h"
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
#include "stages/aerolune/act_change.h"
#include "stages/aerolune/aerolune.h"
#include "stages/aerolune/air.h"
#include "stages/aerolune/cannons.h"
#include "stages/aerolune/cargo.h"
#include "stages/aerolune/containers.h"
#include "stages/aerolune/crates.h"
#include "stages/aerolune/decoration.h"
#include "stages/aerolune/deck_parts.h"
#include "stages/aerolune/footholds.h"
#include "stages/aerolune/hang_arms.h"
#include "stages/aerolune/launch_cannon.h"
#include "stages/aerolune/machines.h"
#include "stages/aerolune/poles.h"
#include "stages/aerolune/rails.h"
#include "stages/aerolune/tilt_room.h"
#include "stages/aerolune/walkways.h"

#include <iterator>

namespace {

// The animated parts: the fan and the control tower, each on its own row.
constexpr TaskFunc kColdFan = StaticPartEntry<50, MotionVariant(kFanMotionRow)>;
// The first template argument is a part number and the second picks the motion variant; most of
// the StaticPartEntry rows below give the part number alone. Part numbers and row numbers are
// separate countings: the control tower is part 65 but sits at row 60, and the fan is part 50 at
// row 56. When moving a row, keep its part number as it is, and when changing a part number, leave
// the row where it stands. The hose pole in poles.cpp builds its variant with the same
// MotionVariant call.
constexpr TaskFunc kControlTower = StaticPartEntry<65, MotionVariant(kTowerMotionRow)>;

// CommonKindsThen puts the common kinds ahead of these, so the first row written here is number
// 21. A kind is known by its position: a row inserted or removed in the middle renumbers every
// later one, so a new kind should replace the first kUnplacedKind, row 129. The first column must
// ask for the works the routine uses: HangPoleMain gives up without motion work and small work, so
// HANGPOLE asks for both. Ranges are squared distances: 4000000 stands for 2000 units, 360000 for
// 600 and 160000 for 400. The two kSpawnNoRangeTest rows here carry a range of zero.
constexpr auto kKinds = CommonKindsThen({
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, nullptr, "O_GRING"},
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, CollisionSphereExec, "C SPHERE"},
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, CollisionCylinderExec, "C CYLINDER"},
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, CollisionCubeExec, "C CUBE"},
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, OttottoExec, "OTTOTTO"},
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, HintOrbMain, "O OSSRA"},
    {kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 3, kSpawnOwnRange, 160000.0f, 0, InitItemBoxAir, "O ItemBoxAir"},
    {kTaskWork, 3, kSpawnNoRangeTest, 0.0f, 0, WindWallMain, "W_WALL"},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, TrailMain, "TRAIL"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, WindAreaMain, "T_COLLI"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, HomingMarkerMain, "HOMING"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<4>, "EDGE_0"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<5>, "BRANCH_L"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<6>, "BRANCH_S"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<15>, "POLE_S"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<16>, "POLE_L"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<18>, "BASE_L"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<22>, "REST_6"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<23>, "REST_45"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<24>, "BLOCK_0"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<25>, "BLOCK_1"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<26>, "BLOCK_2"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<27>, "BLOCK_3"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<28>, "BLOCK_4"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<29>, "BLOCK_5"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<30>, "COVER"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<31>, "SCREW"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<32>, "LAUNCHER"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<33>, "BLOCK_6"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<34>, "BLOCK_7"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<41>, "RAIL_L"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<42>, "RAIL_S"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<44>, "LANTERN"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<47>, "TOWER_I"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<48>, "REST_9"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, kColdFan, "COLD FAN"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<58>, "CARRIER"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<75>, "CARRIER2"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<76>, "CARRIER3"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, kControlTower, "CTRLTOWER"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<68>, "SCOPE"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<70>, "EDGE"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<71>, "LA"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<72>, "LB"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<73>, "LC"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<74>, "STOP"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<77>, "S_WING"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<78>, "S_MAP"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<79>, "S_OBJ"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, StaticPartEntry<80>, "S_ENG"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, FlapEntry<66>, "FLAP01"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, FlapEntry<67>, "FLAP02"},
    {kTaskMotionWork | kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, 4000000.0f, 0, HangPoleMain, "HANGPOLE"},
    {kTaskMotionWork | kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, 4000000.0f, 0, SpinningPoleMain, "CYL_S"},
    {kTaskMotionWork | kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, 4000000.0f, 0, HosePoleMain, "TANK_H"},
    // The large pole takes the placement's default range, which its own
    // range test keeps it by: with a range of its own wider than the one it
    // is kept by, it was placed and retired again every pass while the
    // player neared it ahead of the camera.
    {kTaskMotionWork | kTaskWork | kTaskSmallWork, 3, 0, 160000.0f, 0, TopPoleMain, "TOP_0"},
    {kTaskWork, 3, kSpawnOwnRange, kAeroluneDefaultRangeSq, 0, FenceEntry<kFenceL>, "FENCE_L"},
    {kTaskWork, 3, kSpawnOwnRange, kAeroluneDefaultRangeSq, 0, FenceEntry<kFenceM>, "FENCE_M"},
    {kTaskWork, 3, kSpawnOwnRange, kAeroluneDefaultRangeSq, 0, FenceEntry<kFenceS>, "FENCE_S"},
    {kTaskWork, 3, kSpawnOwnRange, kAeroluneDefaultRangeSq, 0, UnteiMain, "UNTEI"},
    {kTaskWork, 3, 0, 160000.0f, 0, HangArmAMain, "HANG_A"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, HangArmBMain, "HANG_B"},
    {kTaskWork, 3, 0, 160000.0f, 0, HangArmCMain, "HANG_C"},
    {kTaskWork, 3, kSpawnOwnRange, kAeroluneDefaultRangeSq, 0, RadderMain, "RADDER"},
    {kTaskWork, 3, kSpawnOwnRange, kAeroluneDefaultRangeSq, 0, DuctMain, "DUCT_0"},
    {kTaskWork, 3, kSpawnOwnRange, 360000.0f, 0, NextActMain, "NEXT ACT"},
    {kTaskWork, 3, kSpawnNoRangeTest, 0.0f, 0, EngineSoundMain, "SND_ENG"},
    {kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, kMortarRangeSq, 0, MortarMain, "CANNON_M"},
    {kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, kFireBallTurretRangeSq, 0, FireBallTurretMain, "CANNON_S1"},
    {kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, kFireBallTurretRangeSq, 0, FireBallTurretMain, "CANNON_S2"},
    {kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, kBigCannonRangeSq, 0, BigCannonMain, "CANNON_H"},
    {kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, kBigCannonRangeSq, 0, BigCannon2Main, "CANNON_H2"},
    {kTaskWork, 3, kSpawnOwnRange, kLaunchCannonRangeSq, 0, LaunchCannonMain, "CANNON_S"},
    {kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, kScriptedCannonRangeSq, 0, ScriptedCannonMain, "CANNON_B"},
    {kTaskWork, 3, kSpawnOwnRange, kFootholdRangeSq, 0, FootholdEntry<kEdge1>, "EDGE_1"},
    {kTaskWork, 3, kSpawnOwnRange, kFootholdRangeSq, 0, FootholdEntry<kTalap0>, "TALAP_0"},
    {kTaskWork, 3, kSpawnOwnRange, kFootholdRangeSq, 0, FootholdEntry<kConnect0>, "CONNECT_0"},
    {kTaskWork, 3, kSpawnOwnRange, kFootholdRangeSq, 0, FootholdEntry<kTalap1>, "TALAP_1"},
    {kTaskWork, 3, kSpawnOwnRange, kFootholdRangeSq, 0, FootholdEntry<kCyl0>, "CYL_0"},
    {kTaskWork, 3, kSpawnOwnRange, kFootholdRangeSq, 0, FootholdEntry<kCyl1>, "CYL_1"},
    {kTaskWork, 3, kSpawnOwnRange, kFootholdRangeSq, 0, FootholdEntry<kCyl2>, "CYL_2"},
    {kTaskWork, 3, kSpawnOwnRange, kTiltRoomRangeSq, 0, TiltLeverMain, "O LEVER"},
    {kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, kTiltRoomRangeSq, 0, RobotAMain, "O ROBO A"},
    {kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, kTiltRoomRangeSq, 0, RobotBMain, "O ROBO B"},
    {kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, kTiltRoomRangeSq, 0, TiltBucketMain, "O BUKET"},
    {kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, kTiltRoomRangeSq, 0, BoxMain, "O BOX"},
    {kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, kTiltRoomRangeSq, 0, PlantMain, "O UEKI"},
    {kTaskWork, 3, kSpawnOwnRange, kCargoChamberRangeSq, 0, CargoChamberMain, "O CHAMBR"},
    {kTaskWork, 3, kSpawnOwnRange, kContainerRangeSq, 0, ContainerMain, "O CON"},
    {kTaskWork, 3, kSpawnOwnRange, kContainerRangeSq, 0, DriftingContainerMain, "O D CON"},
    {kTaskWork, 3, kSpawnOwnRange, kCraneRangeSq, 0, TurningCraneMain, "O_CRANE"},
    {kTaskWork, 3, kSpawnOwnRange, kCarrierRangeSq, 0, SkyLiftMain, "O SKY EV"},
    {kTaskWork, 3, kSpawnOwnRange, kCarrierRangeSq, 0, EscalatorMain, "O ESCALATOR"},
    {kTaskWork, 3, kSpawnOwnRange, kWalkwayRangeSq, 0, WalkwayEntry<0>, "O RANE A"},
    {kTaskWork, 3, kSpawnOwnRange, kWalkwayRangeSq, 0, WalkwayEntry<1>, "O RANE B"},
    {kTaskWork, 3, kSpawnOwnRange, kWalkwayRangeSq, 0, WalkwayEntry<2>, "O RANE C"},
    {kTaskWork, 3, kSpawnOwnRange, kWalkwayRangeSq, 0, WalkwayEntry<3>, "O RANE D"},
    {kTaskWork, 3, kSpawnOwnRange, kWalkwayRangeSq, 0, WalkwayEntry<4>, "O RANE E"},
    {kTaskWork, 3, kSpawnOwnRange, kWalkwayRangeSq, 0, WalkwayEntry<5>, "O RANE F"},
    {kTaskWork, 3, kSpawnOwnRange, kWalkwayRangeSq, 0, WalkwayEntry<6>, "O ANA A"},
    {kTaskWork, 3, kSpawnOwnRange, kWalkwayRangeSq, 0, WalkwayEntry<7>, "O ANA B"},
    {kTaskWork, 3, kSpawnOwnRange, kDecorationRangeSq, 0, VentMain, "O_VENT"},
    {kTaskWork, 6, kSpawnOwnRange, kDecorationRangeSq, 0, DecalMain, "O_DECAL"},
    {kTaskWork, 3, kSpawnOwnRange, kDecorationRangeSq, 0, SignalMain, "O_SIGNAL"},
    {kTaskWork, 3, kSpawnOwnRange, kMachineRangeSq, 0, MachineEntry<kMachineMeka>, "O MEKA"},
    {kTaskWork, 3, kSpawnOwnRange, kMachineRangeSq, 0, MachineEntry<kMachineTutu>, "O TUTU"},
    // The launch lift placed on its own (a walkway also carries one), and
    // the crate a player throws down a large gun's barrel.
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, EnemyAcliftInit, "E ACLIFT"},
    {kTaskMotionWork | kTaskWork, 3, kSpawnOwnRange, kCrateRangeSq, 0, CrateMain, "O CRATE"},
    kUnplacedKind, kUnplacedKind, kUnplacedKind, kUnplacedKind, kUnplacedKind, kUnplacedKind, kUnplacedKind,
    kUnplacedKind,
});
// The sum is 21 common kinds, 7 shared helpers and item boxes, 99 kinds of the fortress, the
// launch lift, the crate and 8 unplaced rows: 21 + 7 + 99 + 2 + 8 = 137. A row added or dropped
// here, or a change in the number of common kinds, stops the build instead of quietly shifting the
// numbering. The check sees only the total, so two rows swapped, or one added while another is
// dropped, still pass; the order has to be compared by hand.
static_assert(std::size(kKinds) == 137);
// The list holds a count and a pointer into kKinds rather than rows of its own, so kKinds has to
// live as long as the list does; as a namespace constant it lasts for the whole program. Taking
// the count from kKinds.size() keeps the two in step when the table changes. constinit makes the
// compiler refuse any initializer that would have to run at startup, so the list is already filled
// in before any dynamic initialization could read it.
constinit const ObjectList kList = {kKinds.size(), kKinds.data()};

} // namespace

// The first three slots point at the same kList, so a changed row changes in all three acts at
// once; an act that needs a different table needs an ObjectList of its own here. The next two
// slots fall back to the common list, where the fortress's rows from 21 on are not added by this
// table. The last slot is null, so whoever reads the slots has to test for that before following
// the pointer. A const at namespace scope stays private to its file unless an earlier declaration
// makes it extern, so the header declaration must come before this definition.
constinit const LevelObjectLists AeroluneObjectLists = {Level::Aerolune, {&kList, &kList, &kList, &CommonObjectList, &CommonObjectList, nullptr}};
