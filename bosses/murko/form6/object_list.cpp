// The object list of the sixth fight's platform (acts 0 and 1): the ring,
// the smoke and the invisible colliders; and the smoke's own routine.
#include "bosses/murko/form6/murko6_level.h"
#include "core/ids.h"
#include "core/task.h"
#include "objects/common/invisible_colliders.h"
#include "objects/common/rings.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_lists.h"

#include <iterator>

// The level's smoke puff: a slow rising puff; each emitter sets its size,
// place and grey before it spawns one.
SpriteFxParams Murko6SmokePuff = {1.0f, 0.02f, 0.1f, 0.0f, 0.0f, {0, 0, 0}, {0.0f, 0.3f, 0.0f}, 0.8f, 1.0f, 1.0f, 1.0f};

namespace {
constexpr int32_t kSmokeEvery = 7;
} // namespace

// The placement's first parameter is the puff's size, its second the grey.
void SmokeEmitter(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->mode = 1;
        tw->workIntA = 0;
    }
    if (++tw->workIntA < kSmokeEvery) return;
    tw->workIntA = 0;
    Murko6SmokePuff.size = tw->scale.x;
    Murko6SmokePuff.position = tw->position;
    Murko6SmokePuff.r = Murko6SmokePuff.g = Murko6SmokePuff.b = tw->scale.y;
    SpawnSpriteFxSpinFromDesc(&Murko6SmokePuff);
}

namespace {

constinit const ObjectListEntry kKinds[] = {
    {kTaskWork, 3, 0, kCommonObjectRange, 0, RingMain, "RING___"},
    {kTaskWork, 3, 0, kCommonObjectRange, 0, SmokeEmitter, "SMOKE__"},
    {kTaskWork, 3, 0, kCommonObjectRange, 0, CollisionWallExec, "C WALL"},
    {kTaskWork, 2, 0, kCommonObjectRange, 0, CollisionSphereExec, "C SPHERE"},
    {kTaskWork, 2, 0, kCommonObjectRange, 0, CollisionCylinderExec, "C CYLINDER"},
    {kTaskWork, 2, 0, kCommonObjectRange, 0, CollisionCubeExec, "C CUBE"},
    {kTaskWork, 2, 0, kCommonObjectRange, 0, OttottoExec, "C OTTOTTO"},
};
static_assert(std::size(kKinds) == 7);
constinit const ObjectList kList = {std::size(kKinds), kKinds};

} // namespace

constinit const LevelObjectLists Murko6ObjectLists = {Level::Murko6, {&kList, &kList, nullptr, nullptr, nullptr, nullptr}};
