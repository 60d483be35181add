/*
 * Gives boss code geometry, model copying, delayed music and task clean-up. The music pair works
 * through the task's own record: the creator stores track and wait there, and the exec function
 * counts the wait down. The destructors undo what hangs on a task before, where they free it,
 * letting the task go.
 */
#include "bosses/common/boss_helpers.h"

#include <cmath>
#include <cstring>

#include "characters/zibex/zibex_bound.h"
#include "core/heap.h"
#include "core/task.h"
#include "platform/kv/model.h"
#include "platform/kv/vector.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"

namespace {

constexpr uint32_t kCopiedPlayerObject = 57;
// 65536 units make a full turn, so the direction (0, 0, -1) gives a yaw of 16384, a quarter turn.
constexpr double kRadiansToAngle = 65536.0 * 0.15915497620314795;

} // namespace

float GetDistanceXZ(const Vec3* a, const Vec3* b) {
    const float dx = a->x - b->x, dz = a->z - b->z;
    return std::sqrt(dx * dx + dz * dz);
}

void GetAngleFromVector(const Vec3* v, int32_t angles[3]) {
    const float length = kvVectorLength(v);
    if (length == 0.0f) return;
    angles[1] = static_cast<int32_t>(std::atan2(-v->z, v->x) * kRadiansToAngle);
    angles[2] = static_cast<int32_t>(std::asin(v->y / length) * kRadiansToAngle);
    angles[0] = 0;
}

int32_t CopyPlayerObjectModel(TaskWork* work) {
    const ObjectNode* source = zibex::BoundObject(kCopiedPlayerObject);
    const auto* sourceModel = source != nullptr ? static_cast<const Model*>(source->model) : nullptr;
    if (sourceModel == nullptr) return 0;
    auto* node = static_cast<ObjectNode*>(AllocMemory(sizeof(ObjectNode)));
    auto* model = node != nullptr ? static_cast<Model*>(AllocMemory(sizeof(Model))) : nullptr;
    const uint32_t bytes = sourceModel->vertexCount * static_cast<uint32_t>(sizeof(Vec3));
    // Each allocation is tried only if the one before succeeded, so a null here stands for a
    // failure of any of the three. A model without vertices still asks for one byte, which keeps
    // null meaning failure.
    auto* points = model != nullptr ? static_cast<Vec3*>(AllocMemory(bytes > 0 ? bytes : 1)) : nullptr;
    if (points == nullptr) {
        if (model != nullptr) FreeMemory(model);
        if (node != nullptr) FreeMemory(node);
        return 0;
    }
    *node = *source;
    *model = *sourceModel;
    if (bytes > 0 && sourceModel->points != nullptr) std::memcpy(points, sourceModel->points, bytes);
    // The struct copies still point at the source's vertices and model; both links are redirected
    // to the copies. Other pointers in the model stay shared with the source.
    model->points = points;
    node->model = model;
    work->workPtrB = node;
    const uint8_t slot = work->objectBytes[0];
    const Task* player = slot < kPlayerSlotCount ? PlayerTasks[slot] : nullptr;
    const CollisionInfo* info = player != nullptr && player->work != nullptr ? player->work->collision : nullptr;
    // Without such a player or collision entry the position stays as it was, and the copy still
    // counts as a success.
    if (info != nullptr && info->entries != nullptr && info->entryCount > 0) work->position = info->entries[0].centre;
    return 1;
}

void DelayedMusicTask(Task* task) {
    TaskWork* tw = task->work;
    tw->spareHalf = static_cast<int16_t>(tw->spareHalf - 1);
    // A wait of 0 starts the track on the first pass, a wait of 2 on the third.
    if (tw->spareHalf >= 0) return;
    InitMusic();
    SetMusicIfChanged(tw->mode);
    DestroyTask(task);
}

Task* CreateDelayedMusicTask(int32_t track, int16_t wait) {
    Task* task = CreateTask(kTaskWork, 0, DelayedMusicTask);
    if (task == nullptr || task->work == nullptr) return nullptr;
    task->work->mode = static_cast<int8_t>(track);
    task->work->spareHalf = wait;
    return task;
}

void DestroyChildrenAndFree(Task* task) {
    DestroyChildTasks(task);
    FreeTask(task);
}

void ReleaseDynamicObjectPM(Task* task) {
    if (task->work != nullptr) {
        if (auto* node = static_cast<ObjectNode*>(task->work->objectPtr)) {
            // The collision is unregistered by its node, so this has to come before the node is
            // freed.
            UnregisterDynamicCollision(task, node);
            FreeDynamicObject(node);
            task->work->objectPtr = nullptr;
        }
    }
    FreeTask(task);
}

void StopOwnedSoundsOnDelete(Task* task) {
    // Sounds are found by the work they are bound to; the task itself is not freed here.
    if (task != nullptr && task->work != nullptr) StopSoundsBoundToWork(task->work);
}
