#include "events/player_control.h"

#include "core/heap.h"
#include "core/work.h"

void FreePlayerControlWork(TaskWork* tw) {
    if (!tw || !tw->control) return;
    FreeMemory(tw->control);
    tw->control = nullptr;
}
