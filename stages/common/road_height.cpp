/*
 * Projects a point onto a road's centre line in x and z and interpolates the height there.
 */
#include "stages/common/road_height.h"

std::optional<float> RoadHeightAt(const Vec3& from, const Vec3& to, float width, float x, float z) {
    const float dx = to.x - from.x, dz = to.z - from.z;
    const float len2 = dx * dx + dz * dz;
    if (len2 <= 0.0f) return std::nullopt;
    const float t = ((x - from.x) * dx + (z - from.z) * dz) / len2;
    if (t < 0.0f || t > 1.0f) return std::nullopt;
    const float px = from.x + dx * t - x, pz = from.z + dz * t - z;
    // Squares are compared to spare a root: width 10 allows up to 25, a distance of 5.
    if (px * px + pz * pz > width * width / 4) return std::nullopt;
    return from.y + (to.y - from.y) * t;
}
