#pragma once
// What the pinball tables' pieces share about the ball touching them.
#include <cstdint>

#include "core/work.h"
#include "objects/object_movement.h"
#include "player/collision/collision_info.h"

// The ball (or anything) touched the piece this frame.
inline bool TableHitThisFrame(const TaskWork* tw) {
    return tw->collision != nullptr && (tw->collision->flags & kCollisionHit) != 0;
}

// The hit latch most pieces keep in bit 0x8000 of their flags.
constexpr uint16_t kTableHitLatch = 0x8000;

// True on the first frame of a touch only: the latch holds until a frame
// passes without a hit, so a ball resting on a piece counts once. The
// caller sets the latch when it acts on the hit.
inline bool TableFreshHit(TaskWork* tw) {
    if (!TableHitThisFrame(tw)) {
        tw->flags &= static_cast<uint16_t>(~kTableHitLatch);
        return false;
    }
    return (tw->flags & kTableHitLatch) == 0;
}

// Every piece's last step of a frame.
inline void RegisterTableShapes(TaskWork* tw) {
    RegisterCollision(tw);
    ClearObjectHitFlags(tw, nullptr);
}
