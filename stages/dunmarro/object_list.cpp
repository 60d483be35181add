// The sandboard run's object list: the common kinds, then the course's own.
#include "characters/brakklod/brakklod.h"
#include "core/ids.h"
#include "objects/common/balloon.h"
#include "objects/common/goal_capsule.h"
#include "objects/common/grass.h"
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
#include "stages/dunmarro/course_objects.h"

#include <iterator>

namespace {

constinit const ObjectListEntry kKinds[] = {
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, RingMain, "RING   "},
    {kTaskWork, 3, 0, 0.0f, 0, nullptr, "O GRING"},
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, SpringMain, "SPRING "},
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, SpringBMain, "SPRINGB"},
    {kTaskMotionWork | kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, DashPanelMain, "O AXPNL"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitSwingingIronBall, "O IRONB"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitBobbingIronBall, "O FeBJG"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitSpikes, "O TOGE"},
    {kTaskWork, 3, 0, 0.0f, 0, EmeraldPieceMain, "O EME P"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, GoalCapsuleMain, "O RELEASE"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitSwitchObject, "O SWITCH"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 160000.0f, 0, GrassMain, "CMN KUSA"},
    {kTaskWork | kTaskExtWork | kTaskSmallWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, DashRingMain, "CMN_DRING"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, BalloonMain, "O BALOON"},
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, InitItemBox, "O ITEMBOX"},
    {kTaskWork | kTaskExtWork | kTaskSmallWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, RocketHMain, "Rocket H"},
    {kTaskWork | kTaskExtWork | kTaskSmallWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, RocketHSMain, "Rocket HS"},
    {kTaskWork | kTaskExtWork | kTaskSmallWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, RocketVMain, "Rocket V"},
    {kTaskWork | kTaskExtWork | kTaskSmallWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, RocketVSMain, "Rocket VS"},
    {kTaskWork, 2, kSpawnOwnRange, 4000000.0f, 0, InitJumpPanel, "O JPanel"},
    {kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 6, kSpawnOwnRange, kCommonObjectRange, 0, SavePointMain, "O Save Point"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, CollisionWallExec, "WALL   "},
    {0x02, 3, 1, 1440000.0f, 0, BigCactusAMain, "BIG CACTUS A"},
    {0x02, 3, 1, 1440000.0f, 0, BigCactusBMain, "BIG CACTUS B"},
    {0x02, 3, 1, 1440000.0f, 0, BigCactusCMain, "BIG CACTUS C"},
    {0x03, 3, 1, 1440000.0f, 0, SmallCactusAMain, "SMALL CACTUS A"},
    {0x03, 3, 1, 1440000.0f, 0, SmallCactusBMain, "SMALL CACTUS B"},
    {0x06, 3, 1, 1440000.0f, 0, SandRockMain, "ROCK"},
    {0x06, 3, 1, 5760000.0f, 0, RockyHeadMain, "ROCKY HEAD"},
    {0x06, 3, 1, 5760000.0f, 0, PillarSMain, "PILLAR S"},
    {0x06, 3, 1, 5760000.0f, 0, PillarMMain, "PILLAR M"},
    {0x06, 3, 1, 5760000.0f, 0, PillarLMain, "PILLAR L"},
    {0x06, 3, 1, 5760000.0f, 0, SnakeStatueMain, "SNAKE STATUE"},
    {0x06, 3, 1, 5760000.0f, 0, SandJumpExec, "SAND JUMP"},
    {0x06, 3, 1, 5760000.0f, 0, SandGateMain, "SAND GATE"},
    {0x02, 3, 0, 0.0f, 0, SandFrogExec, "O SFROG "},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, CollisionSphereExec, "COLLI SPHERE"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, CollisionCylinderExec, "COLLI CYLINDER"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, CollisionCubeExec, "COLLI CUBE"},
};
static_assert(std::size(kKinds) == 39);
constinit const ObjectList kList = {std::size(kKinds), kKinds};
constexpr const ObjectList* kFallback = &HammerGameObjectList;

} // namespace

constinit const LevelObjectLists DunmarroObjectLists = {Level::Dunmarro,
                                                        {&kList, &kList, kFallback, kFallback, kFallback, nullptr}};
