// The object list of the Stompax arena (acts 0-4): the ring and the
// arena's decoration.
#include "bosses/machines/stompax/stompax.h"
#include "core/ids.h"
#include "objects/common/rings.h"
#include "objects/object_lists.h"

#include <iterator>

namespace {

constexpr float kDecorationRange = 1000000.0f;

constinit const ObjectListEntry kKinds[] = {
    {kTaskWork, 3, kSpawnOwnRange, kCommonObjectRange, 0, RingMain, "RING___"},
    {kTaskWork, 3, kSpawnOwnRange, kDecorationRange, 0, StompaxArenaDecoration, "O KAZARI"},
};
static_assert(std::size(kKinds) == 2);
constinit const ObjectList kList = {std::size(kKinds), kKinds};

} // namespace

constinit const LevelObjectLists StompaxObjectLists = {Level::Stompax, {&kList, &kList, &kList, &kList, &kList, nullptr}};
