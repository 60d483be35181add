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
