#include "player/land/land_line.h"

#include <cmath>

#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "player/land/ground_cache.h"
#include "player/land/land_math.h"
#include "player/land/probes.h"

namespace {

struct LineHit {
    Vec3 rest;
    Vec3 slide;
    Vec3 normal;          // oriented: the side the sphere came from
    int32_t angleX, angleZ;
    int32_t step[3];      // the owner's rotation step, 0 for land
};

int32_t mirrored(int32_t angle) { return (-0x8000 - angle) & 0xFFFF; }

// Surface angles of a hit on the underside of something: the tilts of the
// normal, one of them mirrored so that the pair stays nearest to the
// current rotation, as a body standing on that surface would turn.
void undersideAngles(Vec3 n, const int32_t* angles, int32_t* ax, int32_t* az) {
    *ax = land::RadiansToAngle(std::atan2(n.z, std::sqrt(n.x * n.x + n.y * n.y)));
    *az = -land::RadiansToAngle(std::atan2(n.x, std::sqrt(n.y * n.y + n.z * n.z)));
    if (AngleAbsDiff(mirrored(*ax), angles[0]) < AngleAbsDiff(mirrored(*az), angles[2])) {
        *ax = mirrored(*ax);
    } else {
        *az = mirrored(*az);
    }
}

LineHit hitOf(const SphereSweepRecord& q, const GroundListEntry& e) {
    LineHit h{q.rest, q.slide, q.orientedNormal, q.angleX, q.angleZ, {0, 0, 0}};
    if (e.owner && e.owner->extWork) {
        // The moving object's carry record for player slot 0.
        const PlayerCarryRecord& c = e.owner->extWork->Carry(0);
        for (int i = 0; i < 3; ++i) h.step[i] = c.rotationStep[i];
        h.rest = land::Add(h.rest, c.displacement);
    }
    return h;
}

} // namespace

uint32_t TestLineAgainstLand(Vec3* start, Vec3* vector, int32_t* angles, uint32_t excludeMask, float radius) {
    SphereSweepRecord q{};
    q.radius = radius;
    q.position = *start;
    q.move = *vector;
    ListGroundForCollision(&q);
    const float length = land::Length(*vector);
    const Vec3 direction = length > 0.0f ? land::Scale(*vector, 1.0f / length) : Vec3{0.0f, 0.0f, 0.0f};

    uint32_t result = 0;
    bool found = false;
    LineHit best{};
    float bestDistance = 0.0f;
    for (int i = 0; i < GroundList.count; ++i) {
        const GroundListEntry& e = GroundList.entries[i];
        if ((e.flags & excludeMask) != 0 || !SweepSphereAgainstGround(&q, e.object)) continue;
        result |= land::Dot(q.orientedNormal, direction) <= -0.5f ? kLineHitFacing : kLineHitGlancing;
        LineHit h = hitOf(q, e);
        if (angles && h.normal.y < 0.0f) undersideAngles(h.normal, angles, &h.angleX, &h.angleZ);
        const float distance = land::LengthSq(land::Sub(h.rest, *start));
        if (!found || distance < bestDistance) {
            best = h;
            bestDistance = distance;
            found = true;
        }
    }
    if (!found) return result;
    *start = best.rest;
    *vector = best.slide;
    if (angles) {
        angles[0] = best.angleX + best.step[0];
        angles[1] += best.step[1];
        angles[2] = best.angleZ + best.step[2];
    }
    return result;
}

bool CheckLineHitsLand(Vec3* start, Vec3* vector, int32_t* angles, float radius) {
    return TestLineAgainstLand(start, vector, angles, 0, radius) != 0;
}

bool CheckLineHitsLandEx(Vec3* start, Vec3* vector, int32_t* angles, uint32_t excludeMask, float radius) {
    return TestLineAgainstLand(start, vector, angles, excludeMask, radius) != 0;
}
