#include "events/player_control.h"

#include "core/heap.h"
#include "core/work.h"

void AllocPlayerControlWork(TaskWork* tw) {
    if (!tw || tw->control) return;
    tw->control = static_cast<PlayerControlWork*>(AllocMemoryZero(1, sizeof(PlayerControlWork)));
    if (tw->control) tw->control->lookMode = 3;
}

void FreePlayerControlWork(TaskWork* tw) {
    if (!tw || !tw->control) return;
    FreeMemory(tw->control);
    tw->control = nullptr;
}
