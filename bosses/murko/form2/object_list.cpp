// The object list of the second fight's hall: the ring, the table and the
// chandelier.
#include "bosses/murko/form2/murko2.h"
#include "core/ids.h"
#include "objects/common/rings.h"
#include "objects/object_lists.h"

#include <iterator>

namespace {

constinit const ObjectListEntry kKinds[] = {
    {kTaskWork, 3, 0, kCommonObjectRange, 0, RingMain, "RING___"},
    {kTaskWork, 3, 0, kCommonObjectRange, 0, TableInit, "TABLE__"},
    // The chandelier hangs its swing on the small-work slot: the task carries one.
    {kTaskWork | kTaskSmallWork, 3, 0, kCommonObjectRange, 0, ChandelierInit, "CHAND__"},
};
static_assert(std::size(kKinds) == 3);
constinit const ObjectList kList = {std::size(kKinds), kKinds};

} // namespace

constinit const LevelObjectLists Murko2ObjectLists = {Level::Murko2, {&kList, nullptr, nullptr, nullptr, nullptr, nullptr}};
