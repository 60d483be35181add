/*
 * Publishes how a platform moved and finds which player stands on it, using the task's carry
 * records and its collision info.
 */
#include "stages/common/platform_carry.h"

#include "core/task.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

void PublishPlatformMove(Task* task, const Vec3& move, int32_t yawStep) {
    if (task == nullptr || task->extWork == nullptr) return;
    for (PlayerCarryRecord& r : task->extWork->Carries()) r = {nullptr, {0, yawStep, 0}, move};
}

int32_t StandingPlayerSlot(const TaskWork* tw) {
    const CollisionInfo* ci = tw->collision;
    if (ci == nullptr || !(ci->flags & kCollisionHit) || ci->lastOther == nullptr || ci->lastOther->kind != 0 ||
        ci->lastOther->owner == nullptr || ci->lastOther->owner->work == nullptr)
        return -1;
    const TaskWork* p = ci->lastOther->owner->work;
    const int32_t slot = PlayerSlotOf(p);
    // The slot table must hold this very work, which rules out a work that merely names a slot,
    // and a player in the air does not count as standing.
    if (slot < 0 || slot >= kPlayerSlotCount || PlayerTaskWorks[slot] != p || !(p->flags & kWorkOnGround))
        return -1;
    return slot;
}
