// The object list of the flooded city of the final fight: the common kinds
// first, then the city's own (cars, props, buildings, the tentacle, roads,
// the signal, the waterfall and the walls), then common kinds again.
#include "bosses/murko/final/city_objects.h"
#include "bosses/murko/final/perfect_murko.h"
#include "core/ids.h"
#include "objects/common/invisible_colliders.h"
#include "objects/common/item_boxes.h"
#include "objects/common/jump_panels.h"
#include "objects/common/rings.h"
#include "objects/common/springs.h"
#include "objects/common_kinds.h"
#include "objects/object_lists.h"

#include <iterator>

namespace {

// Tells the level which task to create for a placed object. A row of the table pairs work flags, a
// range and a main routine with a variant number, and the list at the end hands the table and its
// row count to the level. One routine can serve several rows: the three cars and the three walls
// share BreakableObjectExec and differ by their variant, 0 to 5. The two ranges are squared
// distances, 1500 x 1500 and 3500 x 3500; small things use the nearer one, while buildings, roads,
// the tentacle and the waterfall use the farther.
constexpr float kNear = 2250000.0f;   // 1500 units
constexpr float kFar = 12250000.0f;   // 3500 units

// A row is known by its position, which the trailing numbers mark at intervals. Inserting,
// removing or moving a row therefore changes the number of the rows after it, so a new kind
// belongs at the end.
constinit const ObjectListEntry kKinds[] = {
    kRingKind,                                                                     // 0
    kSpringKind,
    kSpringBKind,
    kDashPanelKind,
    kItemBoxKind,
    kJumpPanelKind,                                                                // 5
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, CollisionSphereExec, "C SPHERE"},
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, CollisionCylinderExec, "C CYLINDER"},
    {kTaskWork, 3, kSpawnOwnRange, kNear, 0, AxelPanelExec, "O AXEL PANEL"},
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, CollisionCubeExec, "C CUBE"},
    kWallKind,                                                                     // 10
    {kTaskWork, 2, kSpawnOwnRange, kCommonObjectRange, 0, OttottoExec, "OTTOTTO"},
    kSwingingIronBallKind,
    {kTaskWork, 3, kSpawnOwnRange, kNear, 0, BreakableObjectExec, "O RED CAR"},
    {kTaskWork, 3, kSpawnOwnRange, kNear, 1, BreakableObjectExec, "O YELLOW CAR"},
    {kTaskWork, 3, kSpawnOwnRange, kNear, 2, BreakableObjectExec, "O BLUE CAR"},               // 15
    {kTaskWork, 3, kSpawnOwnRange, kNear, 0, PropExec, "O CORN"},
    {kTaskWork, 3, kSpawnOwnRange, kNear, 7, PropExec, "O TIRE"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, kFar, 0, BuildingExec, "O GRAY BLD"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, kFar, 1, BuildingExec, "O BROWN BLD"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, kFar, 2, BuildingExec, "O RED BLD"},  // 20
    {kTaskWork, 3, kSpawnOwnRange, kFar, 0, TentacleExec, "O TENTACLE"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, kFar, 0, RoadExec, "O ROAD 0"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, kFar, 1, RoadExec, "O ROAD 1"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, kFar, 2, RoadExec, "O ROAD 2"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, kFar, 3, RoadExec, "O ROAD 3"},   // 25
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, kFar, 4, RoadExec, "O ROAD 4"},
    {kTaskWork, 3, kSpawnOwnRange, kFar, 6, PropExec, "O SIGNAL"},
    {kTaskWork, 3, kSpawnOwnRange, kFar, 0, FallExec, "O FALL 0"},
    {kTaskWork, 3, kSpawnOwnRange, kFar, 3, BreakableObjectExec, "O WAll A"},
    {kTaskWork, 3, kSpawnOwnRange, kFar, 4, BreakableObjectExec, "O WAll B"},                  // 30
    {kTaskWork, 3, kSpawnOwnRange, kFar, 5, BreakableObjectExec, "O WAll C"},
    kSpikesKind,
    kBalloonKind,
    kRocketHKind,
    kRocketVKind,                                                                  // 35
    kBobbingIronBallKind,
};
// Catches an added or lost row at build time, but not two rows that changed places.
static_assert(std::size(kKinds) == 37);
constinit const ObjectList kList = {std::size(kKinds), kKinds};

} // namespace

// Of the six list slots the level fills just the first; the other five stay null.
constinit const LevelObjectLists PerfectMurkoObjectLists = {Level::PerfectMurko, {&kList, nullptr, nullptr, nullptr, nullptr, nullptr}};
