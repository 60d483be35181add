// Gusteryn's object list: the common kinds, then the valley's own.
#include "bosses/robots/q703/q703.h"
#include "characters/brakklod/brakklod.h"
#include "core/ids.h"
#include "enemies/kinds/hevy.h"
#include "enemies/kinds/leon.h"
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
#include "stages/gusteryn/bridges.h"
#include "stages/gusteryn/breakaways.h"
#include "stages/gusteryn/plants.h"
#include "stages/glacimor/goal_gem.h"
#include "stages/gusteryn/props.h"
#include "stages/gusteryn/whirlwind.h"
#include "stages/gusteryn/wind.h"

#include <iterator>

namespace {

// Lists the object kinds the valley can spawn and says which list serves which act. Each row gives
// a kind its task flags, its spawn range settings, the function that runs it and its name. The
// array is wrapped with its length in kList, and GusterynObjectLists hands that one list to the
// first three acts, so an edit to a row shows in all three. A row's position is its index, so
// inserting, removing or moving one renumbers those after it. The tables are constant and set at
// compile time, so no start-up order matters.
constinit const ObjectListEntry kKinds[] = {
    kRingKind,
    kSpringKind,
    kSpringBKind,
    kDashPanelKind,
    kSwingingIronBallKind,
    kBobbingIronBallKind,
    kSpikesKind,
    {kTaskWork, 3, 0, 0.0f, 0, EmeraldPieceMain, "O EME P"},
    kGoalCapsuleKind,
    kSwitchKind,
    kGrassKind,
    {kTaskWork | kTaskExtWork | kTaskSmallWork, 3, kSpawnOwnRange, 2250000.0f, 0, DashRingMain, "CMN_DRING"},
    kBalloonKind,
    kItemBoxKind,
    kRocketHKind,
    kRocketHSKind,
    kRocketVKind,
    kRocketVSKind,
    kJumpPanelKind,
    kSavePointKind,
    kWallKind,
    {kTaskWork, 3, 0, 0.0f, 0, RingGroupMain, "O_GRING"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, CollisionSphereExec, "C SPHERE"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, CollisionCylinderExec, "C CYLINDER"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, CollisionCubeExec, "C CUBE"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, OttottoExec, "OTTOTTO"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, HintOrbMain, "O OSSRA"},
    {kTaskWork, 3, kSpawnOwnRange, 1440000.0f, 0, InitDynamite, "O DYNAMITE"},
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "E SAITO"},
    {kTaskWork, 3, 0, 0.0f, 0, EnemyHevyExec, "E HEVY "},
    {kTaskWork, 3, 0, 0.0f, 0, EnemyLeonInit, "E LEON "},
    {kTaskWork | kTaskSmallWork, 3, 0, 0.0f, 0, InitBossQ703, "E Q-703"},
    {kTaskWork, 4, kSpawnOwnRange, 2250000.0f, 0, WhirlwindBridgeInit, "O TORBRI"},
    {kTaskWork, 3, 0, 0.0f, 0, SmokeSourceExec, "O_SETSMO"},
    {kTaskWork, 4, kSpawnOwnRange, 1000000.0f, 0, WhirlwindRockExec, "O_VCROK"},
    {kTaskWork, 3, 0, 0.0f, 0, CubeSExec, "O_CUBES"},
    {kTaskWork, 3, 0, 0.0f, 0, CubeMExec, "O_CUBEM"},
    {kTaskWork, 3, 0, 0.0f, 0, CubeLExec, "O_CUBEL"},
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, FloatingIslandExec, "O_UKISIM"},
    {kTaskWork, 3, 0, 0.0f, 0, DandelionExec, "O_TANPOPO"},
    {kTaskWork, 2, 0, 0.0f, 0, LeafEmitterExec, "B LEAF "},
    {kTaskWork, 2, 0, 0.0f, 0, WindColumnExec, "WC WIND"},
    {kTaskWork, 2, 0, 0.0f, 0, WindBoxExec, "PU WIND"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 1000000.0f, 0, HangingBridgeInit, "O TURI1"},
    {kTaskWork, 3, 0, 0.0f, 0, SwayPlantExec, "O YURE"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, BigFlowerExec, "O BIGFLA"},
    {kTaskWork, 3, 0, 0.0f, 0, PompomFlowerExec, "O POPO"},
    {kTaskWork, 3, 0, 0.0f, 0, BounceFlowerExec, "O POLINE"},
    {kTaskWork, 3, 0, 0.0f, 0, FenceAExec, "O SAKUA"},
    {kTaskWork, 3, 0, 0.0f, 0, FenceBExec, "O SAKUB"},
    {kTaskWork, 3, 0, 0.0f, 0, SwayTreeExec, "O TREEM"},
    {kTaskWork, 3, 0, 0.0f, 0, FenceCInit, "O SAKUC"},
    {kTaskWork, 3, 0, 0.0f, 0, PostPairExec, "O HASIE"},
    {kTaskWork, 3, 0, 0.0f, 0, TurningRockInit, "O BROOBJ"},
    {kTaskMotionWork | kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, CollapsingBridgeInit, "O TURIBR"},
    {kTaskMotionWork | kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 422500.0f, 0, CollapsingBridge2Init, "O TURIBR2"},
    {kTaskWork, 3, 0, 0.0f, 0, BreakRockInit, "O BROCU"},
    {kTaskWork, 3, 0, 0.0f, 0, StoneAExec, "O ISHIA"},
    {kTaskWork, 3, 0, 0.0f, 0, StoneBExec, "O ISHIB"},
    {kTaskWork, 3, kSpawnOwnRange, 2250000.0f, 0, FlowerAExec, "O HANAA"},
    {kTaskWork, 3, kSpawnOwnRange, 2250000.0f, 0, FlowerBExec, "O HANAB"},
    {kTaskWork, 3, 0, 0.0f, 0, GateExec, "O GATE"},
    {kTaskWork, 3, 0, 0.0f, 0, GrassExec, "O GRASS"},
    {kTaskWork, 3, 0, 0.0f, 0, TallRockSExec, "O TATES"},
    {kTaskWork, 3, 0, 0.0f, 0, TallRockLExec, "O TATEL"},
    {kTaskWork, 3, kSpawnOwnRange, 2250000.0f, 0, BladeAInit, "O HANEA"},
    {kTaskWork, 3, kSpawnOwnRange, 2250000.0f, 0, BladeBInit, "O HANEB"},
    {kTaskWork | kTaskExtWork, 3, 0, 0.0f, 0, ShotBridgeInit, "O Q702BR"},
    {kTaskWork, 3, 0, 0.0f, 0, WeathervaneExec, "O KAZAMI"},
    {kTaskWork | kTaskSmallWork, 3, 0, 0.0f, 0, RollingBallExec, "O BALL"},
    {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, BigBlossomInit, "O BIGFLO"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, StoneBridgeExec, "O STBRID"},
    {kTaskMotionWork | kTaskWork | kTaskSmallWork, 3, 0, 0.0f, 0, EagleExec, "O WASI"},
    {kTaskWork, 3, kSpawnOwnRange, 1102500.0f, 0, WhirlwindExec, "O TOROUT"},
    {kTaskWork, 3, kSpawnOwnRange, 2250000.0f, 0, FlowerBExec, "O GRFLOWERA"},
    {kTaskWork, 3, kSpawnOwnRange, 2250000.0f, 0, FlowerBExec, "O GRFLOWERB"},
    {kTaskWork, 3, kSpawnOwnRange, 2250000.0f, 0, FlyingRocksSourceExec, "O SETIFF"},
    {kTaskWork, 3, 0, 0.0f, 0, GemMain, "O MURKOE"},
    {kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitItemBoxAir, "O ItemBoxAir"},
    {kTaskWork, 3, 0, 0.0f, 0, SpringHMain, "O SPRING H"},
};
// Stops the build when a row is added or lost, because that would shift the index of the rows
// behind it. For example, E SAITO has no function but still holds index 28; without its row E
// Q-703 would slide from 31 to 30. The check sees only the count, so two swapped rows pass
// unnoticed. The last two rows, at 78 and 79, are common kinds placed after the valley's own,
// which leaves the earlier indexes alone. In the rows written out here, a kind with kSpawnOwnRange
// states a range, and one without it leaves the range at 0.0f.
static_assert(std::size(kKinds) == 80);
// The length comes from the array itself, 80 at present, so it cannot drift from the rows when the
// table changes. The list only points at kKinds and holds no copy, which is fine because both last
// for the whole run of the program.
constinit const ObjectList kList = {std::size(kKinds), kKinds};
// The list for the places beyond the valley's own three acts. Only the address of
// HammerGameObjectList is taken here, so this is a compile-time constant that does not depend on
// when that list is filled in.
constexpr const ObjectList* kFallback = &HammerGameObjectList;

} // namespace

// Six places, picked by act. Places 0, 1 and 2 match the three acts that GusterynActTable and the
// level task's modes cover, and share kList. Places 3 and 4 lead to the fallback list, so index 3
// gives HammerGameObjectList rather than the valley's kinds. Place 5 is null, so code that reads
// it must test the pointer before using it. To give one act different kinds, point its place at a
// second ObjectList, since a change to kKinds reaches all three.
constinit const LevelObjectLists GusterynObjectLists = {Level::Gusteryn, {&kList, &kList, &kList, kFallback, kFallback, nullptr}};
