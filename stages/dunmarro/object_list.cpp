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
#include "objects/common/ring_line.h"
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

// An entry carries a name but no number, so whatever picks a kind by number depends on the order
// here; inserting a row in the middle shifts all those after it. In the course's own rows the
// range column holds 1440000 (1200 squared) or 5760000 (2400 squared), the colliders take the
// common range, and the frog, whose third column is 0, has no range.
constinit const ObjectListEntry kKinds[] = {
    kRingKind,
    {kTaskWork, 3, 0, 0.0f, 0, RingGroupMain, "O GRING"},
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
    kDashRingKind,
    kBalloonKind,
    kItemBoxKind,
    kRocketHKind,
    kRocketHSKind,
    kRocketVKind,
    kRocketVSKind,
    kJumpPanelKind,
    kSavePointKind,
    kWallKind,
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
// 22 common rows and 17 of the course's own. Adding or dropping a row stops the build here until
// the count is changed on purpose.
static_assert(std::size(kKinds) == 39);
// The count is taken from the array itself, so the two cannot drift apart.
constinit const ObjectList kList = {std::size(kKinds), kKinds};
constexpr const ObjectList* kFallback = &HammerGameObjectList;

} // namespace

// The first two places share the one list above, the next three use the fallback list, and the
// last has none, so a reader of this table must allow for null.
constinit const LevelObjectLists DunmarroObjectLists = {Level::Dunmarro,
                                                        {&kList, &kList, kFallback, kFallback, kFallback, nullptr}};
