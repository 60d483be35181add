#include "player/collision_info.h"

#include "core/heap.h"
#include "core/work.h"

void FreeCollision(TaskWork* tw) {
    if (!tw || !tw->collision) return;
    FreeMemory(tw->collision);
    tw->collision = nullptr;
}
