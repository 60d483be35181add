#include "stages/common/dynamic_objects.h"

#include "core/task.h"
#include "core/work.h"
#include "player/land/ground_cache.h"

void ReleaseDynamicObjectClear(Task* task) {
    if (task == nullptr || task->work == nullptr) return;
    auto* node = static_cast<ObjectNode*>(task->work->objectPtr);
    if (node == nullptr) return;
    UnregisterDynamicCollision(task, node);
    FreeDynamicObject(node);
    task->work->objectPtr = nullptr;
}

// Freeing checks the node against the pool and unregistering an owner that
// registered nothing does nothing, so a plain model node is left alone.
void ReleaseDynamicObject2(Task* task) { ReleaseDynamicObjectClear(task); }

void ReleaseDynamicObjectAndChildren2(Task* task) {
    ReleaseDynamicObjectClear(task);
    if (task != nullptr) DestroyChildTasks(task);
}
