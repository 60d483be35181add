#pragma once
// The stages' collision entries as their tables lay them out: class, shape,
// attribute bits and per-frame flags, in that order. The per-frame flags
// (bits 0-1 the damage level, 2-3 the defence level, 5-7 the kinds the
// entry can hurt) are what the collision pass reads for the damage rule,
// so a table names them here rather than in the class byte.
#include <cstdint>

#include "player/collision/collision_info.h"

// The entry with its per-frame flags set.
constexpr CollisionEntry WithPerFrameFlags(CollisionEntry entry, uint8_t perFrameFlags) {
    entry.damage = perFrameFlags;
    return entry;
}

// The per-frame flags of a live entry, for objects that change them as
// they move (a hammer that hurts only while it falls).
inline uint8_t& PerFrameFlags(CollisionEntry& entry) { return entry.damage; }
