/*
 * Sweeps a sphere along the vector against each ground entry gathered for it and moves the
 * caller's start and vector to the nearest contact. ListGroundForCollision has to run first, as it
 * fills the GroundList that the loop reads. The result bits come from all hits, while position,
 * vector and angles come from the nearest one alone.
 */
#include "core/math/land_line.h"

#include <cmath>

#include "player/land/ground_cache.h"
#include "player/land/land_math.h"
#include "player/land/probes.h"

uint32_t TestLineAgainstLand(Vec3* start, Vec3* vector, int32_t* angles, uint32_t excludeMask, float radius) {
    SphereSweepRecord query{};
    query.radius = radius;
    query.position = *start;
    query.move = *vector;
    ListGroundForCollision(&query);

    Vec3 direction = *vector;
    const float length = land::Length(direction);
    // A zero vector stays zero; its dot product is then 0, and a hit counts as a wall.
    if (length > 0.0f) direction = land::Scale(direction, 1.0f / length);

    const int count = GroundList.count;
    uint32_t result = 0;
    bool found = false;
    float bestDistance = 0.0f;
    SphereSweepRecord best{};
    for (int i = 0; i < count; ++i) {
        const GroundListEntry entry = GroundList.entries[i];
        if (entry.flags & excludeMask) continue;
        // Each entry is swept from an untouched copy, so one hit cannot shorten or bend the next
        // sweep.
        SphereSweepRecord sweep = query;
        if (!SweepSphereAgainstGround(&sweep, entry.object)) continue;
        // -0.5 is the cosine of 120 degrees: the normal must lie within 60 degrees of straight
        // against the move. Both bits can be set when several pieces are hit.
        result |= land::Dot(sweep.normal, direction) <= -0.5f ? kLineHitFloor : kLineHitWall;
        const float d = land::LengthSq(land::Sub(sweep.rest, *start));
        if (!found || d < bestDistance) {
            found = true;
            bestDistance = d;
            best = sweep;
        }
    }
    if (!found) return 0;
    *start = best.rest;
    *vector = best.slide;
    // angles[1] is not written, and on other hits the whole array keeps its values.
    if (angles != nullptr && best.normal.y < 0.0f) {
        angles[0] = best.angleX;
        angles[2] = best.angleZ;
    }
    // A hit on a moving object's piece does not carry that object's step
    // yet: the camera, the only caller so far, passes no angles.
    return result;
}

bool CheckLineHitsLand(Vec3* start, Vec3* vector, int32_t* angles, float radius) {
    return TestLineAgainstLand(start, vector, angles, 0, radius) != 0;
}

bool CheckLineHitsLandEx(Vec3* start, Vec3* vector, int32_t* angles, uint32_t excludeMask, float radius) {
    return TestLineAgainstLand(start, vector, angles, excludeMask, radius) != 0;
}
