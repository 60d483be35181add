#pragma once
// A task that keeps a record larger than its small work allocates it from
// the game heap and keeps only its address there. The record goes with the
// task when its destructor is FreeSmallWorkBuffer (save_point.h).
#include "core/task.h"
#include "core/work.h"

struct SmallWorkBlock {
    void* block;
};

template <class Record>
Record* SmallWorkRecord(const Task* task) {
    if (task == nullptr || task->smallWork == nullptr) return nullptr;
    return static_cast<Record*>(task->smallWork->As<SmallWorkBlock>()->block);
}

// Keeps the record's address (null forgets it); the small work must exist.
inline void SetSmallWorkRecord(Task* task, void* record) { task->smallWork->As<SmallWorkBlock>()->block = record; }
