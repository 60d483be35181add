#pragma once
// The height of a straight road piece (centre line from `from` to `to`, the
// heights may differ, `width` across) over a point: the stages that lay
// their land as roads answer "what lies under here" with it.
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
