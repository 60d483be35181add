// The cart race's object list: rings, item boxes and save points first; six acts.
#include "core/ids.h"
#include "enemies/kinds/saru.h"
#include "enemies/kinds/spinna.h"
#include "enemies/kinds/uni.h"
#include "objects/common/invisible_colliders.h"
#include "objects/common/item_boxes.h"
#include "objects/common/ring_line.h"
#include "objects/common/rings.h"
#include "objects/common/save_point.h"
#include "objects/object_lists.h"
#include "objects/set_manager.h"
#include "stages/lumifair/cart/cart.h"
#include "stages/lumifair/space_zone.h"
#include "stages/lumitrack/lumitrack.h"

#include <iterator>

namespace {

// Lists the kinds of object the cart race can place, and hands that one table to all six acts.
// Each row pairs a kind's name with the function that runs it, the work blocks its task needs and
// its spawn rule. Rows marked kSpawnOwnRange carry a range of their own, while those with
// kSpawnNoRangeTest or 0 leave it at 0.0f. The dial, robot, signboard and zone names are spelled
// as in RegisterLumitrackKindSlots, so renaming one means changing both places.
constinit const ObjectListEntry kKinds[] = {
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, RingMain, "RING"},
    {kTaskWork, 3, kSpawnOwnRange, 160000.0f, 0, InitItemBox, "O ITEMBOX"},
    {kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, InitItemBoxAir, "O ITEMBOX AIR"},
    {kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 6, kSpawnOwnRange, kCommonObjectRange, 0, SavePointMain, "O Save Point"},
    {kTaskWork, 3, kSpawnOwnRange, 2250000.0f, 0, CartRaceDialMain, "DIAL"},
    {kTaskWork, 3, kSpawnNoRangeTest, 0.0f, 0, StartRobotMain, "START ROBOT"},
    {kTaskWork, 3, kSpawnNoRangeTest, 0.0f, 0, GoalRobotMain, "GOAL ROBOT"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, SignboardEntry1, "SIGNBOARD1"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, SignboardEntry2, "SIGNBOARD2"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, SignboardEntry3, "SIGNBOARD3"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, SignboardEntry4, "SIGNBOARD4"},
    {kTaskWork | kTaskExtWork, 3, kSpawnOwnRange, 2250000.0f, 0, SignboardEntry5, "SIGNBOARD5"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, ObjPanel, "ARROW"},
    {kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 3, kSpawnOwnRange, 2250000.0f, 0, JumpCartPanelMain, "O Jump Cart"},
    {kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 3, kSpawnOwnRange, 2250000.0f, 0, DashCartPanelMain, "O Dash Cart"},
    {kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 3, kSpawnOwnRange, 4000000.0f, 0, CartMain, "E Cart"},
    {kTaskWork, 2, kSpawnNoRangeTest, 0.0f, 0, GoalZoneEntry, "GOAL ZONE"},
    {kTaskWork, 2, kSpawnNoRangeTest, 0.0f, 0, PreviousZoneEntry, "PREVIOUS ZONE"},
    {kTaskWork, 2, kSpawnNoRangeTest, 0.0f, 0, NextZoneEntry, "NEXT ZONE"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, ObjArch1, "O ARCH 1"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, ObjArch2, "O ARCH 2"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, ObjLight1, "O LIGHT 1"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, ObjLight2, "O LIGHT 2"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, ObjMeteorite1, "O METEORITE 1"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, ObjMeteorite2, "O METEORITE 2"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, ObjMeteorite3, "O METEORITE 3"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, ObjPlanet1, "O PLANET 1"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, ObjPlanet2, "O PLANET 2"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, ObjPlanet3, "O PLANET 3"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, ObjPole, "O POLE"},
    {kTaskWork | kTaskSmallWork, 3, kSpawnOwnRange, 1000000.0f, 0, ObjRocket, "O ROCKET"},
    {kTaskWork, 3, kSpawnOwnRange, 1000000.0f, 0, ObjSatellite, "O SATELLITE"},
    {kTaskWork, 3, kSpawnOwnRange, 4000000.0f, 0, ObjShip, "O SHIP"},
    {kTaskWork, 3, 0, 0.0f, 0, EnemySaruInit, "E SARU"},
    {kTaskWork, 3, 0, 0.0f, 0, EnemySpinnaAInit, "SPINA A"},
    {kTaskWork, 3, 0, 0.0f, 0, EnemySpinnaBInit, "SPINA B"},
    {kTaskWork, 3, 0, 0.0f, 0, EnemySpinnaCInit, "SPINA C"},
    {kTaskWork, 3, 0, 0.0f, 0, EnemyUniAInit, "E UNI A"},
    {kTaskWork, 3, 0, 0.0f, 0, EnemyUniBInit, "E UNI B"},
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, CollisionCubeExec, "C CUBE"},
    {kTaskWork, 3, 0, 0.0f, 0, RingGroupMain, "O_GRING"},
};
// The count is taken from the array itself, so a row can be added or removed without a second
// edit. The list points at kKinds and does not copy it. As both are constinit, every row has to be
// a constant expression, such as a function's address, a string literal or a constant, or the
// build fails.
constinit const ObjectList kList = {std::size(kKinds), kKinds};

} // namespace

// One slot per act, all pointing at the same list, so a change to kKinds reaches every course at
// once. To give one act kinds of its own, make a second ObjectList and put its address in that
// act's slot.
constinit const LevelObjectLists LumitrackObjectLists = {Level::Lumitrack, {&kList, &kList, &kList, &kList, &kList, &kList}};
