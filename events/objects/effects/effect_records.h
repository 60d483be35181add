#pragma once
// What the scenes' effect tasks share: the record a task keeps in its work
// word B, the global slot a one-of-a-kind effect lives in, and the guard
// for frame counts that would divide by nothing.
#include <cstdint>

#include "core/frame.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"

namespace effects {

// The task's record in work word B; null without a task or a work block.
template <class Record>
Record* RecordOf(Task* t) {
    return t != nullptr && t->work != nullptr ? static_cast<Record*>(t->work->workPtrB) : nullptr;
}

// Frees the record in work word B (a destructor's part) and clears the word.
template <class Record>
void FreeRecord(Task* t) {
    if (Record* r = RecordOf<Record>(t)) {
        FreeMemory(r);
        t->work->workPtrB = nullptr;
    }
}

// A destructor's part: the global lets go of its task.
inline void ClearGlobal(Task*& global, Task* t) {
    if (global == t) global = nullptr;
}

// A free call: marks the global's task and clears the global.
inline void FreeGlobal(Task*& global) {
    if (global == nullptr) return;
    FreeTask(global);
    global = nullptr;
}

// A frame count, interval or divisor of no frames counts as one.
inline int32_t AtLeastOne(int32_t n) { return n < 1 ? 1 : n; }

// The logic pass that draws (the frame's last).
inline bool DrawingPass() { return LogicPassesLeft == 0; }

} // namespace effects
