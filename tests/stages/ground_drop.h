#pragma once
// Drops a ball onto the ground gathered for the current pass, as a player's
// movement sweeps against it: how stage objects that players stand on are
// seen to hold them.
#include <vector>

#include "player/land/ground_cache.h"
#include "player/land/probes.h"

// A ball of this radius falling `fall` from `from`; the hits it makes (the
// record holds where it rests and the normal it met).
inline int DropBall(Vec3 from, float radius, float fall, SphereSweepRecord& s) {
    s = SphereSweepRecord{};
    s.radius = radius;
    s.position = from;
    s.move = {0.0f, -fall, 0.0f};
    ListGroundForCollision(&s);
    std::vector<ObjectNode*> pieces;
    for (int i = 0; i < GroundList.count; ++i) pieces.push_back(GroundList.entries[i].object);
    int hits = 0;
    for (ObjectNode* piece : pieces) hits += SweepSphereAgainstGround(&s, piece);
    return hits;
}
