// The hammer game's object list.
#include "core/ids.h"
#include "objects/common/invisible_colliders.h"
#include "objects/common/rings.h"
#include "objects/object_lists.h"
#include "stages/hammer/hammer.h"

#include <iterator>

namespace {

constinit const ObjectListEntry kKinds[] = {
    {2, 3, 0, 0.0f, 0, RingMain, "RING   "},
    {15, 3, kSpawnNoRangeTest, 0.0f, 0, MinigameMoguraMain, "Minigame Mogura"},
    {2, 2, 0, 0.0f, 0, CollisionCubeExec, "C CUBE"},
};

} // namespace

constinit const ObjectList HammerGameObjectList = {std::size(kKinds), kKinds};
constinit const LevelObjectLists HammerGameObjectLists = {
    Level::HammerGame,
    {&HammerGameObjectList, &HammerGameObjectList, &HammerGameObjectList, &HammerGameObjectList,
     &HammerGameObjectList, nullptr}};
