// Gusteryn's object list: the common kinds, then the valley's own.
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
#include "objects/common/rings.h"
#include "objects/common/rockets.h"
#include "objects/common/save_point.h"
#include "objects/common/spikes.h"
#include "objects/common/springs.h"
#include "objects/common/switches.h"
#include "objects/object_lists.h"
#include "stages/gusteryn/bridges.h"
#include "stages/gusteryn/breakaways.h"
#include "stages/gusteryn/plants.h"
#include "stages/gusteryn/props.h"
#include "stages/gusteryn/whirlwind.h"
#include "stages/gusteryn/wind.h"

#include <iterator>

namespace {

constinit const ObjectListEntry kKinds[] = {
    {2, 3, 1, kCommonObjectRange, 0, RingMain, "RING   "},
    {2, 2, 1, kCommonObjectRange, 0, SpringMain, "SPRING "},
    {2, 2, 1, kCommonObjectRange, 0, SpringBMain, "SPRINGB"},
    {3, 3, 1, kCommonObjectRange, 0, DashPanelMain, "O AXPNL"},
    {6, 3, 1, kCommonObjectRange, 0, InitSwingingIronBall, "O IRONB"},
    {2, 3, 1, kCommonObjectRange, 0, InitBobbingIronBall, "O FeBJG"},
    {2, 3, 1, kCommonObjectRange, 0, InitSpikes, "O TOGE"},
    {2, 3, 0, 0.0f, 0, EmeraldPieceMain, "O EME P"},
    {2, 3, 1, kCommonObjectRange, 0, GoalCapsuleMain, "O RELEASE"},
    {6, 3, 1, kCommonObjectRange, 0, InitSwitchObject, "O SWITCH"},
    {6, 3, 1, 160000.0f, 0, GrassMain, "CMN KUSA"},
    {14, 3, 1, 2250000.0f, 0, DashRingMain, "CMN_DRING"},
    {2, 3, 1, kCommonObjectRange, 0, BalloonMain, "O BALOON"},
    {2, 3, 1, 160000.0f, 0, InitItemBox, "O ITEMBOX"},
    {14, 2, 1, kCommonObjectRange, 0, RocketHMain, "Rocket H"},
    {14, 2, 1, kCommonObjectRange, 0, RocketHSMain, "Rocket HS"},
    {14, 2, 1, kCommonObjectRange, 0, RocketVMain, "Rocket V"},
    {14, 2, 1, kCommonObjectRange, 0, RocketVSMain, "Rocket VS"},
    {2, 2, 1, 4000000.0f, 0, InitJumpPanel, "O JPanel"},
    {15, 6, 1, kCommonObjectRange, 0, SavePointMain, "O Save Point"},
    {2, 3, 1, kCommonObjectRange, 0, CollisionWallExec, "WALL   "},
    {2, 3, 0, 0.0f, 0, nullptr, "O_GRING"},
    {2, 3, 1, kCommonObjectRange, 0, CollisionSphereExec, "C SPHERE"},
    {2, 3, 1, kCommonObjectRange, 0, CollisionCylinderExec, "C CYLINDER"},
    {2, 3, 1, kCommonObjectRange, 0, CollisionCubeExec, "C CUBE"},
    {2, 3, 1, kCommonObjectRange, 0, OttottoExec, "OTTOTTO"},
    {2, 3, 1, kCommonObjectRange, 0, HintOrbMain, "O OSSRA"},
    {2, 3, 1, 1440000.0f, 0, InitDynamite, "O DYNAMITE"},
    {2, 3, 0, 0.0f, 0, nullptr, "E SAITO"},
    {2, 3, 0, 0.0f, 0, EnemyHevyExec, "E HEVY "},
    {2, 3, 0, 0.0f, 0, EnemyLeonInit, "E LEON "},
    {2, 3, 0, 0.0f, 0, nullptr, "E Q-703"},
    {2, 4, 1, 2250000.0f, 0, WhirlwindBridgeInit, "O TORBRI"},
    {2, 3, 0, 0.0f, 0, SmokeSourceExec, "O_SETSMO"},
    {2, 4, 1, 1000000.0f, 0, WhirlwindRockExec, "O_VCROK"},
    {2, 3, 0, 0.0f, 0, CubeSExec, "O_CUBES"},
    {2, 3, 0, 0.0f, 0, CubeMExec, "O_CUBEM"},
    {2, 3, 0, 0.0f, 0, CubeLExec, "O_CUBEL"},
    {6, 3, 0, 0.0f, 0, FloatingIslandExec, "O_UKISIM"},
    {2, 3, 0, 0.0f, 0, DandelionExec, "O_TANPOPO"},
    {2, 2, 0, 0.0f, 0, LeafEmitterExec, "B LEAF "},
    {2, 2, 0, 0.0f, 0, WindColumnExec, "WC WIND"},
    {2, 2, 0, 0.0f, 0, WindBoxExec, "PU WIND"},
    {6, 3, 1, 1000000.0f, 0, HangingBridgeInit, "O TURI1"},
    {2, 3, 0, 0.0f, 0, SwayPlantExec, "O YURE"},
    {6, 3, 1, 2250000.0f, 0, BigFlowerExec, "O BIGFLA"},
    {2, 3, 0, 0.0f, 0, PompomFlowerExec, "O POPO"},
    {2, 3, 0, 0.0f, 0, BounceFlowerExec, "O POLINE"},
    {2, 3, 0, 0.0f, 0, FenceAExec, "O SAKUA"},
    {2, 3, 0, 0.0f, 0, FenceBExec, "O SAKUB"},
    {2, 3, 0, 0.0f, 0, SwayTreeExec, "O TREEM"},
    {2, 3, 0, 0.0f, 0, FenceCInit, "O SAKUC"},
    {2, 3, 0, 0.0f, 0, PostPairExec, "O HASIE"},
    {2, 3, 0, 0.0f, 0, TurningRockInit, "O BROOBJ"},
    {7, 3, 0, 0.0f, 0, CollapsingBridgeInit, "O TURIBR"},
    {7, 3, 1, 422500.0f, 0, CollapsingBridge2Init, "O TURIBR2"},
    {2, 3, 0, 0.0f, 0, BreakRockInit, "O BROCU"},
    {2, 3, 0, 0.0f, 0, StoneAExec, "O ISHIA"},
    {2, 3, 0, 0.0f, 0, StoneBExec, "O ISHIB"},
    {2, 3, 1, 2250000.0f, 0, FlowerAExec, "O HANAA"},
    {2, 3, 1, 2250000.0f, 0, FlowerBExec, "O HANAB"},
    {2, 3, 0, 0.0f, 0, GateExec, "O GATE"},
    {2, 3, 0, 0.0f, 0, GrassExec, "O GRASS"},
    {2, 3, 0, 0.0f, 0, TallRockSExec, "O TATES"},
    {2, 3, 0, 0.0f, 0, TallRockLExec, "O TATEL"},
    {2, 3, 1, 2250000.0f, 0, BladeAInit, "O HANEA"},
    {2, 3, 1, 2250000.0f, 0, BladeBInit, "O HANEB"},
    {6, 3, 0, 0.0f, 0, ShotBridgeInit, "O Q702BR"},
    {2, 3, 0, 0.0f, 0, WeathervaneExec, "O KAZAMI"},
    {10, 3, 0, 0.0f, 0, RollingBallExec, "O BALL"},
    {2, 3, 1, 1000000.0f, 0, BigBlossomInit, "O BIGFLO"},
    {6, 3, 1, 2250000.0f, 0, StoneBridgeExec, "O STBRID"},
    {11, 3, 0, 0.0f, 0, EagleExec, "O WASI"},
    {2, 3, 1, 1102500.0f, 0, WhirlwindExec, "O TOROUT"},
    {2, 3, 1, 2250000.0f, 0, FlowerBExec, "O GRFLOWERA"},
    {2, 3, 1, 2250000.0f, 0, FlowerBExec, "O GRFLOWERB"},
    {2, 3, 1, 2250000.0f, 0, FlyingRocksSourceExec, "O SETIFF"},
    {2, 3, 0, 0.0f, 0, GoalGemExec, "O MURKOE"},
    {15, 3, 1, kCommonObjectRange, 0, InitItemBoxAir, "O ItemBoxAir"},
    {2, 3, 0, 0.0f, 0, nullptr, "O SPRING H"},
};
static_assert(std::size(kKinds) == 80);
constinit const ObjectList kList = {std::size(kKinds), kKinds};
constexpr const ObjectList* kFallback = &HammerGameObjectList;

} // namespace

constinit const LevelObjectLists GusterynObjectLists = {Level::Gusteryn, {&kList, &kList, &kList, kFallback, kFallback, nullptr}};
