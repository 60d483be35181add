/*
 * Formats player 0's position with std::to_string, giving six decimals, as in "walks at 1.500000
 * 0.000000 -20.000000".
 */
#include "stages/common/walk_trace.h"

#include "core/task.h"
#include "player/player_slots.h"

std::string PlayerZeroWalkText() {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return {};
    return "walks at " + std::to_string(p->position.x) + " " + std::to_string(p->position.y) + " " +
           std::to_string(p->position.z);
}
