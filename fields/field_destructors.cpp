/*
 * Shared teardown for field objects: gives up a dynamic collision node if one is held, then ends
 * the child tasks.
 */
#include "fields/field_destructors.h"

#include "core/task.h"
#include "core/work.h"
#include "player/land/ground_cache.h"

void FreeDynColAndDelete(Task* task) {
    if (task == nullptr) return;
    if (task->work != nullptr) {
        if (auto* node = static_cast<ObjectNode*>(task->work->objectPtr)) {
            UnregisterDynamicCollision(task, node);
            FreeDynamicObject(node);
            // Cleared so that a second call does not free the node again.
            task->work->objectPtr = nullptr;
        }
    }
    DestroyChildTasks(task);
}

void DeleteTaskNow(Task* task) {
    if (task != nullptr) DestroyChildTasks(task);
}
