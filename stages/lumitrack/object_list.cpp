// The cart race's object list: rings, item boxes and save points first; six acts.
#include "core/ids.h"
#include "enemies/kinds/saru.h"
#include "enemies/kinds/spinna.h"
#include "enemies/kinds/uni.h"
#include "objects/common/invisible_colliders.h"
#include "objects/common/item_boxes.h"
#include "objects/common/rings.h"
#include "objects/common/save_point.h"
#include "objects/object_lists.h"
#include "objects/set_manager.h"
#include "stages/lumifair/cart/cart.h"
#include "stages/lumifair/space_zone.h"
#include "stages/lumitrack/lumitrack.h"

#include <iterator>

namespace {

constinit const ObjectListEntry kKinds[] = {
    {2, 3, 1, kCommonObjectRange, 0, RingMain, "RING"},
    {2, 3, 1, 160000.0f, 0, InitItemBox, "O ITEMBOX"},
    {15, 3, 1, kCommonObjectRange, 0, InitItemBoxAir, "O ITEMBOX AIR"},
    {15, 6, 1, kCommonObjectRange, 0, SavePointMain, "O Save Point"},
    {2, 3, 1, 2250000.0f, 0, CartRaceDialMain, "DIAL"},
    {2, 3, 2, 0.0f, 0, StartRobotMain, "START ROBOT"},
    {2, 3, 2, 0.0f, 0, GoalRobotMain, "GOAL ROBOT"},
    {6, 3, 1, 2250000.0f, 0, SignboardEntry1, "SIGNBOARD1"},
    {6, 3, 1, 2250000.0f, 0, SignboardEntry2, "SIGNBOARD2"},
    {6, 3, 1, 2250000.0f, 0, SignboardEntry3, "SIGNBOARD3"},
    {6, 3, 1, 2250000.0f, 0, SignboardEntry4, "SIGNBOARD4"},
    {6, 3, 1, 2250000.0f, 0, SignboardEntry5, "SIGNBOARD5"},
    {2, 3, kSpawnOwnRange, 4000000.0f, 0, ObjPanel, "ARROW"},
    {15, 3, 1, 2250000.0f, 0, JumpCartPanelMain, "O Jump Cart"},
    {15, 3, 1, 2250000.0f, 0, DashCartPanelMain, "O Dash Cart"},
    {15, 3, 1, 4000000.0f, 0, CartMain, "E Cart"},
    {2, 2, 2, 0.0f, 0, GoalZoneEntry, "GOAL ZONE"},
    {2, 2, 2, 0.0f, 0, PreviousZoneEntry, "PREVIOUS ZONE"},
    {2, 2, 2, 0.0f, 0, NextZoneEntry, "NEXT ZONE"},
    {2, 3, kSpawnOwnRange, 4000000.0f, 0, ObjArch1, "O ARCH 1"},
    {2, 3, kSpawnOwnRange, 4000000.0f, 0, ObjArch2, "O ARCH 2"},
    {2, 3, kSpawnOwnRange, 4000000.0f, 0, ObjLight1, "O LIGHT 1"},
    {2, 3, kSpawnOwnRange, 4000000.0f, 0, ObjLight2, "O LIGHT 2"},
    {2, 3, kSpawnOwnRange, 4000000.0f, 0, ObjMeteorite1, "O METEORITE 1"},
    {2, 3, kSpawnOwnRange, 4000000.0f, 0, ObjMeteorite2, "O METEORITE 2"},
    {2, 3, kSpawnOwnRange, 4000000.0f, 0, ObjMeteorite3, "O METEORITE 3"},
    {2, 3, kSpawnOwnRange, 4000000.0f, 0, ObjPlanet1, "O PLANET 1"},
    {2, 3, kSpawnOwnRange, 4000000.0f, 0, ObjPlanet2, "O PLANET 2"},
    {2, 3, kSpawnOwnRange, 4000000.0f, 0, ObjPlanet3, "O PLANET 3"},
    {2, 3, kSpawnOwnRange, 4000000.0f, 0, ObjPole, "O POLE"},
    {10, 3, kSpawnOwnRange, 1000000.0f, 0, ObjRocket, "O ROCKET"},
    {2, 3, kSpawnOwnRange, 1000000.0f, 0, ObjSatellite, "O SATELLITE"},
    {2, 3, kSpawnOwnRange, 4000000.0f, 0, ObjShip, "O SHIP"},
    {2, 3, 0, 0.0f, 0, EnemySaruInit, "E SARU"},
    {2, 3, 0, 0.0f, 0, EnemySpinnaAInit, "SPINA A"},
    {2, 3, 0, 0.0f, 0, EnemySpinnaBInit, "SPINA B"},
    {2, 3, 0, 0.0f, 0, EnemySpinnaCInit, "SPINA C"},
    {2, 3, 0, 0.0f, 0, EnemyUniAInit, "E UNI A"},
    {2, 3, 0, 0.0f, 0, EnemyUniBInit, "E UNI B"},
    {2, 3, 1, kCommonObjectRange, 0, CollisionCubeExec, "C CUBE"},
    {2, 3, 0, 0.0f, 0, nullptr, "O_GRING"}, // the group ring is not built yet,
};
constinit const ObjectList kList = {std::size(kKinds), kKinds};

} // namespace

constinit const LevelObjectLists LumitrackObjectLists = {Level::Lumitrack, {&kList, &kList, &kList, &kList, &kList, &kList}};
