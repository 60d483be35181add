/*
 * Frees the block a task holds through its work record and clears the pointer, so a repeated call
 * does nothing.
 */
#include "events/event_props.h"

#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"

void EV_FreeTaskWorkBlock(Task* task) {
    if (task == nullptr || task->work == nullptr || task->work->workPtrB == nullptr) return;
    FreeMemory(task->work->workPtrB);
    task->work->workPtrB = nullptr;
}
