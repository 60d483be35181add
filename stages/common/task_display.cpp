/*
 * Draws a task's object under a pushed matrix that is popped again, leaving the caller's matrix as
 * it was; with logic passes left or no object, the texture list stays untouched too.
 */
#include "stages/common/task_display.h"

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "platform/kv/matrix_stack.h"

void DisplayTaskMotionY(Task* task) {
    TaskWork* tw = task->work;
    auto* object = static_cast<ObjectNode*>(tw->workPtrA);
    if (LogicPassesLeft != 0 || object == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulled(object, 1.0f);
    kvPopMatrix1();
}
