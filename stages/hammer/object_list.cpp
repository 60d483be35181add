// The hammer game's object list.
#include "core/ids.h"
#include "objects/common/invisible_colliders.h"
#include "objects/common/rings.h"
#include "objects/object_lists.h"
#include "stages/hammer/hammer.h"

#include <iterator>

namespace {

// The machine's row must keep kTaskSmallWork: SetUpMachine removes the object when it has no small
// work to hold its record.
constinit const ObjectListEntry kKinds[] = {
    {kTaskWork, 3, 0, 0.0f, 0, RingMain, "RING   "},
    {kTaskMotionWork | kTaskWork | kTaskExtWork | kTaskSmallWork, 3, kSpawnNoRangeTest, 0.0f, 0, MinigameMoguraMain, "Minigame Mogura"},
    {kTaskWork, 2, 0, 0.0f, 0, CollisionCubeExec, "C CUBE"},
};

} // namespace

constinit const ObjectList HammerGameObjectList = {std::size(kKinds), kKinds};
// The first five slots share the one list, and the sixth has none.
constinit const LevelObjectLists HammerGameObjectLists = {
    Level::HammerGame,
    {&HammerGameObjectList, &HammerGameObjectList, &HammerGameObjectList, &HammerGameObjectList,
     &HammerGameObjectList, nullptr}};
