// The shooting stage's object list: one list for acts 0-4 of both flights.
#include <iterator>

#include "core/ids.h"
#include "objects/common/rings.h"
#include "objects/object_lists.h"
#include "stages/nimbrel/nimbrel.h"

namespace {

// The rows with kSpawnNoRangeTest carry this value, except the ring, which carries 0.
constexpr float kRange = 20000.0f;
// This is 5000 squared, the same number the gun tower in placed.cpp compares squared camera
// distances with. The mine, the gun tower and the arm use it, the three rows with kSpawnOwnRange.
constexpr float kFarRange = 25000000.0f;

// The number in NimbrelPropMain<N> picks NimbrelModels.props[N], so it has to agree with the order
// of the props in models.cpp and with the rows in kind_slots.cpp: TV2 is 6 in all three. Apart
// from the ring, each name here has a slot row there under the same spelling.
constinit const ObjectListEntry kKinds[] = {
    {kTaskWork, 3, kSpawnNoRangeTest, 0.0f, 0, RingMain, "RING   "},
    {kTaskWork, 3, kSpawnNoRangeTest, kRange, 0, NimbrelZakoMain, "ZAKO1"},
    {kTaskWork, 3, kSpawnNoRangeTest, kRange, 0, NimbrelPropMain<0>, "TV1"},
    {kTaskWork, 3, kSpawnNoRangeTest, kRange, 0, NimbrelPropMain<1>, "ISU1"},
    {kTaskWork, 3, kSpawnNoRangeTest, kRange, 0, NimbrelPropMain<2>, "ISU2"},
    {kTaskWork, 3, kSpawnNoRangeTest, kRange, 0, NimbrelPropMain<3>, "TANSU"},
    {kTaskWork, 3, kSpawnNoRangeTest, kRange, 0, NimbrelPropMain<4>, "KABIN"},
    {kTaskWork, 3, kSpawnNoRangeTest, kRange, 0, NimbrelPropMain<5>, "KAIGA"},
    {kTaskWork, 3, kSpawnNoRangeTest, kRange, 0, NimbrelPropMain<6>, "TV2"},
    {kTaskWork, 3, kSpawnNoRangeTest, kRange, 0, NimbrelPropMain<7>, "REIZOU"},
    {kTaskWork, 3, kSpawnNoRangeTest, kRange, 0, NimbrelPropMain<8>, "SOFA"},
    {kTaskWork, 3, kSpawnNoRangeTest, kRange, 0, NimbrelPropMain<9>, "TANA"},
    {kTaskWork, 3, kSpawnNoRangeTest, kRange, 0, NimbrelPropMain<10>, "YAKAN"},
    {kTaskWork, 3, kSpawnOwnRange, kFarRange, 0, NimbrelMineMain, "KIRAI"},
    {kTaskWork, 3, kSpawnOwnRange, kFarRange, 0, NimbrelGunTowerMain, "HODAI"},
    {kTaskWork, 3, kSpawnNoRangeTest, kRange, 0, NimbrelTwinZakoMain, "RENZAKO"},
    {kTaskWork, 3, kSpawnOwnRange, kFarRange, 0, NimbrelArmMain, "ARM"},
    {kTaskWork, 3, kSpawnNoRangeTest, kRange, 0, NimbrelRocketMain, "ROCKET"},
    {kTaskWork, 3, kSpawnNoRangeTest, kRange, 0, NimbrelPursuerMain, "BOSS"},
    {kTaskWork, 6, kSpawnNoRangeTest, kRange, 0, NimbrelTargetMain, "TARGET"},
};

} // namespace

constinit const ObjectList NimbrelObjectList = {std::size(kKinds), kKinds};
// Acts 0 to 4 point at one list, so a changed row reaches all five acts of both flights; the sixth
// place is null.
constinit const LevelObjectLists NimbrelAObjectLists = {
    Level::NimbrelA,
    {&NimbrelObjectList, &NimbrelObjectList, &NimbrelObjectList, &NimbrelObjectList, &NimbrelObjectList, nullptr}};
constinit const LevelObjectLists NimbrelBObjectLists = {
    Level::NimbrelB,
    {&NimbrelObjectList, &NimbrelObjectList, &NimbrelObjectList, &NimbrelObjectList, &NimbrelObjectList, nullptr}};
