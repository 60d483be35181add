#pragma once
// The height of a straight road piece (centre line from `from` to `to`, the
// heights may differ, `width` across) over a point: the stages that lay
// their land as roads answer "what lies under here" with it.
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/kv/math.h"

std::optional<float> RoadHeightAt(const Vec3& from, const Vec3& to, float width, float x, float z);

// The highest of the roads that `keep` accepts over (x, z): what one dropped
// there lands on; `fallback` off them all.
template <typename Road, typename Keep>
float HighestRoadHeight(const Road* roads, int count, Keep keep, float x, float z, float fallback) {
    std::optional<float> top;
    for (int i = 0; i < count; ++i) {
        const Road& road = roads[i];
        if (!keep(road)) continue;
        const std::optional<float> y = RoadHeightAt(road.from, road.to, road.width, x, z);
        if (y && (!top || *y > *top)) top = y;
    }
    return top.value_or(fallback);
}

// A straight road piece laid as land: strips of about `stripLength` from
// `from` to `to`, `width` across; `lay(origin, along, across)` gets each
// strip's corner and its two sides.
template <typename Lay>
void ForEachRoadStrip(const Vec3& from, const Vec3& to, float width, float stripLength, Lay lay) {
    const float dx = to.x - from.x, dz = to.z - from.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    const Vec3 side{-dz / length * width / 2, 0.0f, dx / length * width / 2};
    const int strips = std::max(1, static_cast<int>(std::ceil(length / stripLength)));
    auto at = [&](int i) {
        const float t = static_cast<float>(i) / strips;
        return Vec3{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t};
    };
    for (int i = 0; i < strips; ++i) {
        const Vec3 a = at(i), b = at(i + 1);
        lay(Vec3{a.x - side.x, a.y, a.z - side.z}, Vec3{b.x - a.x, b.y - a.y, b.z - a.z},
            Vec3{2 * side.x, 0, 2 * side.z});
    }
}
