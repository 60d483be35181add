// The race courses: each act's autopilot route (a loop around the track's
// centre line), its wall corners and its start fly-over.
#include "stages/lumitrack/lumitrack.h"

#include <array>

ObjectNode* LumitrackSky = nullptr;

namespace {

// The track is a ring road about a rectangle; carts start on its south
// side heading west and go round clockwise seen from above.
constexpr float kWest = 650.0f, kEast = 1550.0f, kSouth = 74.0f, kNorth = 674.0f;
constexpr float kRoadY = 0.0f;
constexpr int kActs = 6;
constexpr int32_t kRoutePoints[kActs] = {17, 17, 8, 12, 12, 8};
constexpr int kMaxRoute = 17;

// A point a fraction f of the way round the loop from the start corner.
Vec3 loopPoint(float f) {
    const float w = kEast - kWest, h = kNorth - kSouth;
    float d = f * 2.0f * (w + h);
    if (d < w) return {kEast - d, kRoadY, kSouth};
    d -= w;
    if (d < h) return {kWest, kRoadY, kSouth + d};
    d -= h;
    if (d < w) return {kWest + d, kRoadY, kNorth};
    d -= w;
    return {kEast, kRoadY, kNorth - d};
}

struct Routes {
    std::array<std::array<Vec3, kMaxRoute>, kActs> points{};
    Routes() {
        for (int a = 0; a < kActs; ++a) {
            for (int i = 0; i < kRoutePoints[a]; ++i) points[a][i] = loopPoint(static_cast<float>(i) / kRoutePoints[a]);
        }
    }
};
const Routes kRoutes;

// Corners of the infield whose outer quadrant a cart may not cut into.
const CartRaceWall kWalls0[] = {{kWest + 50.0f, 9.0f, kSouth + 50.0f, 1.0f, 0.0f, 1.0f},
                                {kEast - 50.0f, 9.0f, kNorth - 50.0f, -1.0f, 0.0f, -1.0f},
                                {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}};
const CartRaceWall kWallsEnd[] = {{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}};

// Position and target per point: a sweep from high over the infield down
// behind the start line.
constexpr float kFlyOver[][6] = {
    {1100.0f, 400.0f, 374.0f, 1100.0f, 0.0f, 374.0f},
    {1400.0f, 250.0f, 300.0f, 1500.0f, 0.0f, 74.0f},
    {1650.0f, 120.0f, 150.0f, 1513.0f, 9.0f, 74.0f},
    {1620.0f, 40.0f, 74.0f, 1513.0f, 9.0f, 74.0f},
};

} // namespace

CartRoute LumitrackRoute(int32_t act) {
    if (act < 0 || act >= kActs) return {nullptr, 0};
    return {kRoutes.points[act].data(), kRoutePoints[act]};
}

const CartRaceWall* LumitrackWalls(int32_t act) {
    if (act == 0) return kWalls0;
    return kWallsEnd;
}

CartRaceFlyOver LumitrackFlyOver(int32_t act) {
    if (act < 0 || act >= kActs) return {nullptr, 0};
    return {kFlyOver, static_cast<int32_t>(std::size(kFlyOver))};
}
