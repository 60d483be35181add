/*
 * Finds the polyline point nearest to a position, with a foot point and a direction taken from it.
 * Both public searches only choose the index range and the distance measure; SearchRange does the
 * work and skips any output whose pointer is null.
 */
#include "stages/common/polyline_search.h"

#include <algorithm>
#include <cmath>

namespace {

float DistanceSqXZ(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

float DistanceSq3D(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

int32_t SearchRange(const Vec3* points, int32_t first, int32_t last, const Vec3& position, bool xz,
                    float* distance, Vec3* foot, Vec3* direction) {
    if (points == nullptr || last < first) return -1;
    auto measure = [&](int32_t i) { return xz ? DistanceSqXZ(points[i], position) : DistanceSq3D(points[i], position); };
    int32_t best = first, other = first;
    float bestSq = measure(first);
    if (last > first) {
        const float secondSq = measure(first + 1);
        // A tie goes to the later point, here and in the loop, so of equally near points the
        // highest index is returned.
        if (secondSq <= bestSq) {
            best = first + 1;
            bestSq = secondSq;
        } else {
            other = first + 1;
        }
        for (int32_t i = first + 2; i <= last; ++i) {
            const float d = measure(i);
            // The runner-up is the best point that was replaced, not always the second nearest:
            // squared distances 1, 9, 4 keep point 0 as best and point 1 as runner-up, although
            // point 2 is nearer.
            if (d <= bestSq) {
                other = best;
                best = i;
                bestSq = d;
            }
        }
    }
    const Vec3& b = points[best];
    const Vec3 d{points[other].x - b.x, points[other].y - b.y, points[other].z - b.z};
    const float dd = d.x * d.x + d.y * d.y + d.z * d.z;
    // This is the distance to the best point itself, not to the foot.
    if (distance != nullptr) *distance = std::sqrt(bestSq);
    // The factor t is not limited to 0..1, so the foot can lie beyond either point. It uses all
    // three axes even when the search measured only x and z.
    if (foot != nullptr) {
        // Two points in the same place give no line: the point itself is the foot.
        const float t = dd > 0.0f ? ((position.x - b.x) * d.x + (position.y - b.y) * d.y + (position.z - b.z) * d.z) / dd
                                  : 0.0f;
        *foot = {b.x + t * d.x, b.y + t * d.y, b.z + t * d.z};
    }
    if (direction != nullptr) *direction = d;
    return best;
}

} // namespace

int32_t FindNearestPolylinePointXZ(int32_t halfWindow, int32_t centre, const Vec3* position, const Vec3* points,
                                   int32_t count, float* distance, Vec3* foot, Vec3* direction) {
    if (position == nullptr || count <= 0) return -1;
    // The sums are made in 64 bits so that a very large window cannot overflow. Centre 20, half
    // window 5 and 10 points give 15 to 9, an empty range that returns -1.
    const int64_t first = std::max<int64_t>(static_cast<int64_t>(centre) - halfWindow, 0);
    const int64_t last = std::min<int64_t>(static_cast<int64_t>(centre) + halfWindow, count - 1);
    return SearchRange(points, static_cast<int32_t>(first), static_cast<int32_t>(last), *position, true, distance,
                       foot, direction);
}

int32_t FindNearestPolylinePoint3D(const Vec3* points, const Vec3* position, int32_t count, float* distance,
                                   Vec3* foot, Vec3* direction) {
    if (position == nullptr || count <= 0) return -1;
    return SearchRange(points, 0, count - 1, *position, false, distance, foot, direction);
}
