// provisional: replaced when the object collision is built.
#include "player/collision_info.h"

#include "core/heap.h"
#include "core/work.h"

// Zero-initialised as a global, so both lists start with the null work that ends them.
NearbyTargetList NearbyTargetLists[2];

void FreeCollision(TaskWork* tw) {
    if (!tw || !tw->collision) return;
    FreeMemory(tw->collision);
    // Clearing the pointer makes a repeated call return early.
    tw->collision = nullptr;
}

int32_t GetLastHitNormal(TaskWork*, float*) { return 0; }

TaskWork* FindTargetInCone(TaskWork*, int32_t, int32_t, uint16_t) { return nullptr; }
