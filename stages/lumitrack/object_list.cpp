// The kart race's object list: rings, item boxes and save points first; six acts.
#include "core/ids.h"
#include "enemies/kinds/saru.h"
#include "enemies/kinds/spinna.h"
#include "enemies/kinds/uni.h"
#include "objects/common/invisible_colliders.h"
#include "objects/common/item_boxes.h"
#include "objects/common/rings.h"
#include "objects/common/save_point.h"
#include "objects/object_lists.h"

#include <iterator>

namespace {

constinit const ObjectListEntry kKinds[] = {
    {2, 3, 1, kCommonObjectRange, 0, RingMain, "RING"},
    {2, 3, 1, 160000.0f, 0, InitItemBox, "O ITEMBOX"},
    {15, 3, 1, kCommonObjectRange, 0, InitItemBoxAir, "O ITEMBOX AIR"},
    {15, 6, 1, kCommonObjectRange, 0, SavePointMain, "O Save Point"},
    {2, 3, 0, 0.0f, 0, nullptr, "DIAL"},
    {2, 3, 0, 0.0f, 0, nullptr, "START ROBOT"},
    {2, 3, 0, 0.0f, 0, nullptr, "GOAL ROBOT"},
    {2, 3, 0, 0.0f, 0, nullptr, "SIGNBOARD1"},
    {2, 3, 0, 0.0f, 0, nullptr, "SIGNBOARD2"},
    {2, 3, 0, 0.0f, 0, nullptr, "SIGNBOARD3"},
    {2, 3, 0, 0.0f, 0, nullptr, "SIGNBOARD4"},
    {2, 3, 0, 0.0f, 0, nullptr, "SIGNBOARD5"},
    {2, 3, 0, 0.0f, 0, nullptr, "ARROW"},
    {2, 3, 0, 0.0f, 0, nullptr, "O Jump Cart"},
    {2, 3, 0, 0.0f, 0, nullptr, "O Dash Cart"},
    {2, 3, 0, 0.0f, 0, nullptr, "E Cart"},
    {2, 3, 0, 0.0f, 0, nullptr, "GOAL ZONE"},
    {2, 3, 0, 0.0f, 0, nullptr, "PREVIOUS ZONE"},
    {2, 3, 0, 0.0f, 0, nullptr, "NEXT ZONE"},
    {2, 3, 0, 0.0f, 0, nullptr, "O ARCH 1"},
    {2, 3, 0, 0.0f, 0, nullptr, "O ARCH 2"},
    {2, 3, 0, 0.0f, 0, nullptr, "O LIGHT 1"},
    {2, 3, 0, 0.0f, 0, nullptr, "O LIGHT 2"},
    {2, 3, 0, 0.0f, 0, nullptr, "O METEORITE 1"},
    {2, 3, 0, 0.0f, 0, nullptr, "O METEORITE 2"},
    {2, 3, 0, 0.0f, 0, nullptr, "O METEORITE 3"},
    {2, 3, 0, 0.0f, 0, nullptr, "O PLANET 1"},
    {2, 3, 0, 0.0f, 0, nullptr, "O PLANET 2"},
    {2, 3, 0, 0.0f, 0, nullptr, "O PLANET 3"},
    {2, 3, 0, 0.0f, 0, nullptr, "O POLE"},
    {2, 3, 0, 0.0f, 0, nullptr, "O ROCKET"},
    {2, 3, 0, 0.0f, 0, nullptr, "O SATELLITE"},
    {2, 3, 0, 0.0f, 0, nullptr, "O SHIP"},
    {2, 3, 0, 0.0f, 0, EnemySaruInit, "E SARU"},
    {2, 3, 0, 0.0f, 0, EnemySpinnaAInit, "SPINA A"},
    {2, 3, 0, 0.0f, 0, EnemySpinnaBInit, "SPINA B"},
    {2, 3, 0, 0.0f, 0, EnemySpinnaCInit, "SPINA C"},
    {2, 3, 0, 0.0f, 0, EnemyUniAInit, "E UNI A"},
    {2, 3, 0, 0.0f, 0, EnemyUniBInit, "E UNI B"},
    {2, 3, 1, kCommonObjectRange, 0, CollisionCubeExec, "C CUBE"},
    {2, 3, 0, 0.0f, 0, nullptr, "O_GRING"},
};
constinit const ObjectList kList = {std::size(kKinds), kKinds};

} // namespace

constinit const LevelObjectLists LumitrackObjectLists = {Level::Lumitrack, {&kList, &kList, &kList, &kList, &kList, &kList}};
