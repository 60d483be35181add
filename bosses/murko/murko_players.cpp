/*
 * Bounds-checks the slot number before the shared player table is read, then answers ground and
 * nearness questions as plain booleans.
 */
#include "bosses/murko/murko_players.h"

#include "player/player_slots.h"

TaskWork* MurkoPlayerWork(int slot) {
    return slot >= 0 && slot < kPlayerSlotCount ? PlayerTaskWorks[slot] : nullptr;
}

bool IsMurkoPlayerOnGround(int slot) {
    const TaskWork* tw = MurkoPlayerWork(slot);
    return tw != nullptr && (tw->flags & kPlayerGroundAny) != 0;
}

bool IsMurkoPlayerInSphere(const Vec3* point, float radius) { return FindPlayerInSphere(point, radius) != 0; }
