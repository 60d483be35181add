// Nearest-point searches over a polyline: which point wins, which point gives
// the foot and the direction, and how the window is clipped.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stages/common/polyline_search.h"

namespace {

struct Case {
    const char* what;
    bool xz;
    int32_t halfWindow, centre; // x/z search only
    Vec3 position;
    std::vector<Vec3> points;
    int32_t index;
    float distance;
    Vec3 foot, direction;
};

const std::vector<Vec3> kLine = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}};

void ExpectVec(const Vec3& got, const Vec3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

int32_t Search(const Case& c, const Vec3* points, int32_t count, float* d, Vec3* foot, Vec3* dir) {
    return c.xz ? FindNearestPolylinePointXZ(c.halfWindow, c.centre, &c.position, points, count, d, foot, dir)
                : FindNearestPolylinePoint3D(points, &c.position, count, d, foot, dir);
}

TEST(PolylineSearchTest, BestPointRunnerUpFootAndDirection) {
    const Case cases[] = {
        // The first two decide the opening pair; the foot drops onto the line toward the runner-up.
        {"xz first pair", true, 100, 0, {12, 50, 3}, kLine, 1, std::sqrt(13.0f), {12, 0, 0}, {-10, 0, 0}},
        {"3d same place", false, 0, 0, {12, 0, 3}, kLine, 1, std::sqrt(13.0f), {12, 0, 0}, {-10, 0, 0}},
        // The runner-up is the best before, not the second nearest (point 4 is nearer than point 2).
        {"runner-up is the old best", true, 100, 2, {32, 0, 0}, kLine, 3, 2.0f, {32, 0, 0}, {-10, 0, 0}},
        {"runner-up is the old best 3d", false, 0, 0, {32, 0, 0}, kLine, 3, 2.0f, {32, 0, 0}, {-10, 0, 0}},
        // A tie in the first pair goes to the second point; a later tie to the later point.
        {"tie in the first pair", true, 1, 2, {15, 0, 0}, kLine, 2, 5.0f, {15, 0, 0}, {-10, 0, 0}},
        {"tie in the first pair 3d", false, 0, 0, {5, 0, 0}, kLine, 1, 5.0f, {5, 0, 0}, {-10, 0, 0}},
        {"later tie", true, 5, 0, {5, 0, 0}, {{0, 0, 0}, {100, 0, 0}, {10, 0, 0}}, 2, 5.0f, {5, 0, 0}, {-10, 0, 0}},
        {"later tie 3d", false, 0, 0, {5, 0, 0}, {{0, 0, 0}, {100, 0, 0}, {10, 0, 0}}, 2, 5.0f, {5, 0, 0},
         {-10, 0, 0}},
        // Height counts only in 3D.
        {"xz ignores height", true, 5, 0, {9, 0, 0}, {{0, 0, 0}, {10, 100, 0}}, 1, 1.0f, {0.0891089f, 0.891089f, 0},
         {-10, -100, 0}},
        {"3d counts height", false, 0, 0, {9, 0, 0}, {{0, 0, 0}, {10, 100, 0}}, 0, 9.0f, {0.0891089f, 0.891089f, 0},
         {10, 100, 0}},
        // Windows are clipped to the polyline and only their points take part.
        {"window ends short", true, 2, 0, {40, 0, 0}, kLine, 2, 20.0f, {40, 0, 0}, {-10, 0, 0}},
        {"window starts late", true, 1, 4, {0, 0, 0}, kLine, 3, 30.0f, {0, 0, 0}, {10, 0, 0}},
        {"window past both ends", true, 50, 2, {1, 0, 0}, kLine, 0, 1.0f, {1, 0, 0}, {10, 0, 0}},
        // One point, or two in one place: the point itself is the foot.
        {"one point", true, 3, 0, {3, 0, 4}, {{0, 0, 0}}, 0, 5.0f, {0, 0, 0}, {0, 0, 0}},
        {"one point 3d", false, 0, 0, {3, 0, 4}, {{0, 0, 0}}, 0, 5.0f, {0, 0, 0}, {0, 0, 0}},
        {"two in one place", false, 0, 0, {3, 0, 4}, {{0, 0, 0}, {0, 0, 0}}, 1, 5.0f, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        float d = -1.0f;
        Vec3 foot{-1, -1, -1}, dir{-1, -1, -1};
        const int32_t n = static_cast<int32_t>(c.points.size());
        ASSERT_EQ(Search(c, c.points.data(), n, &d, &foot, &dir), c.index) << c.what;
        EXPECT_NEAR(d, c.distance, 1e-4f) << c.what;
        ExpectVec(foot, c.foot, c.what);
        ExpectVec(dir, c.direction, c.what);
        EXPECT_EQ(Search(c, c.points.data(), n, nullptr, nullptr, nullptr), c.index) << c.what; // outs optional
    }
}

TEST(PolylineSearchTest, NothingToSearchGivesNoIndexAndLeavesTheOutputs) {
    const Vec3 at{1, 2, 3};
    float d = 7.0f;
    Vec3 foot{7, 7, 7};
    EXPECT_EQ(FindNearestPolylinePointXZ(2, 0, &at, kLine.data(), 0, &d, &foot, nullptr), -1);
    EXPECT_EQ(FindNearestPolylinePointXZ(2, 9, &at, kLine.data(), 5, &d, &foot, nullptr), -1); // window past the end
    EXPECT_EQ(FindNearestPolylinePointXZ(2, 0, &at, nullptr, 5, &d, &foot, nullptr), -1);
    EXPECT_EQ(FindNearestPolylinePoint3D(kLine.data(), &at, 0, &d, &foot, nullptr), -1);
    EXPECT_EQ(FindNearestPolylinePoint3D(nullptr, &at, 5, &d, &foot, nullptr), -1);
    EXPECT_EQ(d, 7.0f);
    EXPECT_EQ(foot.x, 7.0f);
}

} // namespace
