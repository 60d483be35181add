/*
 * Small task helpers: two give back what a task holds, one counts an object tree, one draws a
 * task's object and one is empty. They work on the task's own work fields and share no other
 * state.
 */
#include "stages/common/shared_destructors.h"

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "platform/kv/callbacks.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "stages/common/dynamic_objects.h"
#include "stages/tidemarl/pose.h"

void ReleaseDynamicObjectThenChildren(Task* task) {
    if (task == nullptr) return;
    if (ReturnZero() == 0) ReleaseDynamicObjectClear(task);
    DestroyChildTasks(task);
}

void FreeWorkBuffer16B(Task* task) {
    if (task == nullptr || task->work == nullptr || task->work->workPtrB == nullptr) return;
    FreeMemory(task->work->workPtrB);
    // Clearing the word makes a second call return at the test above instead of freeing the block
    // twice.
    task->work->workPtrB = nullptr;
}

int32_t CountObjectTreeNodesUnflagged(const ObjectNode* node) {
    int32_t n = 0;
    for (; node != nullptr; node = node->sibling) {
        ++n;
        // Siblings are walked in the loop and children by recursion, so a flagged node with three
        // children adds 1 and an unflagged one adds 4.
        if ((node->flags & kNodeNoChildren) == 0) n += CountObjectTreeNodesUnflagged(node->child);
    }
    return n;
}

void DrawObjectAtTaskTransform(Task* task) {
    if (LogicPassesLeft != 0 || task == nullptr) return;
    auto* object = static_cast<ObjectNode*>(task->work->objectPtr);
    if (object == nullptr) return;
    PushObjectPose(task->work);
    SetStageObjectTexlist();
    DrawObjectCulled(object, 1.0f);
    kvPopMatrix1();
}

void DoNothingTaskExec(Task*) {}
