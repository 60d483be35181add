// The object list of the first fight's city square: the ring, the square's
// static pieces, the helicopter, the patrol cars, the lamp poles and the
// big clock.
#include "bosses/murko/form0/murko0.h"
#include "core/ids.h"
#include "objects/common/rings.h"
#include "objects/object_lists.h"

#include <iterator>

namespace {

constexpr float kSquareRange = 1440000.0f; // the whole square stays placed

constinit const ObjectListEntry kKinds[] = {
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, RingMain, "RING   "},
    {kTaskWork, 3, kSpawnOwnRange, kSquareRange, 0, GrasObjectMain, "O GRAS0"},
    {kTaskWork, 3, kSpawnOwnRange, kSquareRange, 1, GrasObjectMain, "O GRAS1"},
    {kTaskWork, 3, kSpawnOwnRange, kSquareRange, 2, GrasObjectMain, "O GRAS2"},
    {kTaskWork, 3, kSpawnOwnRange, kSquareRange, 3, GrasObjectMain, "O GRAS3"},
    {kTaskWork, 3, kSpawnOwnRange, kSquareRange, 0, HelicopterMain, "O HELI0"},
    {kTaskWork, 3, kSpawnOwnRange, kSquareRange, 0, PatrolCarMain, "O PATO0"},
    {kTaskWork, 3, kSpawnOwnRange, kSquareRange, 0, PoleMain, "O_POLE"},
    {kTaskWork, 3, kSpawnOwnRange, kSquareRange, 0, BigClockMain, "O BCLOCK"},
};
static_assert(std::size(kKinds) == 9);
constinit const ObjectList kList = {std::size(kKinds), kKinds};

} // namespace

constinit const LevelObjectLists Murko0ObjectLists = {Level::Murko0, {&kList, nullptr, nullptr, nullptr, nullptr, nullptr}};
