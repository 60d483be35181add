// The box around a stretch of a path's points, pushed out by a margin.
#include <gtest/gtest.h>

#include <iterator>

#include "objects/path.h"
#include "stages/common/path_bounds.h"

namespace {

// Checks GetPathBounds on short hand-made paths, with a table of expected boxes and a table of
// calls that must give none. At fills only a point's position, since the box depends on nothing
// else here. Both tests preset the outputs to 99, so a box that was not written, or one written on
// failure, shows.
PathPoint At(float x, float y, float z) { return {0, 0, 0.0f, x, y, z}; }

TEST(PathBoundsTest, BoxOfTheStretchGrownByTheMargin) {
    PathPoint points[] = {At(0, 5, -1), At(10, -3, 2), At(-4, 7, 8), At(6, 1, -9)};
    const PathData path{kPathOpen, 0, 4, 0.0f, points, nullptr};
    struct Case {
        const char* what;
        uint32_t first, leftOut;
        Vec3 margin, min, max;
    };
    // leftOut drops points from the end: of four points, first 1 and leftOut 1 keep points 1 and
    // 2. When that end falls before the first point, the first point alone makes the box: point 1
    // at x 10 with margin 0.5 spans 9.5 to 10.5.
    const Case cases[] = {
        {"every point", 0, 0, {0, 0, 0}, {-4, -3, -9}, {10, 7, 8}},
        {"inner stretch", 1, 1, {0, 0, 0}, {-4, -3, 2}, {10, 7, 8}},
        {"the first point alone", 0, 3, {0, 0, 0}, {0, 5, -1}, {0, 5, -1}},
        {"last point", 3, 0, {0, 0, 0}, {6, 1, -9}, {6, 1, -9}},
        {"margin per axis", 0, 0, {1, 2, 3}, {-5, -5, -12}, {11, 9, 11}},
        {"stretch ends before it starts", 2, 3, {0, 0, 0}, {-4, 7, 8}, {-4, 7, 8}},
        {"more left out than there are", 1, 9, {0.5f, 0.5f, 0.5f}, {9.5f, -3.5f, 1.5f}, {10.5f, -2.5f, 2.5f}},
    };
    for (const Case& c : cases) {
        Vec3 min{99, 99, 99}, max{99, 99, 99};
        ASSERT_TRUE(GetPathBounds(c.first, &path, c.margin, c.leftOut, &min, &max)) << c.what;
        EXPECT_EQ(min.x, c.min.x) << c.what;
        EXPECT_EQ(min.y, c.min.y) << c.what;
        EXPECT_EQ(min.z, c.min.z) << c.what;
        EXPECT_EQ(max.x, c.max.x) << c.what;
        EXPECT_EQ(max.y, c.max.y) << c.what;
        EXPECT_EQ(max.z, c.max.z) << c.what;
    }
}

TEST(PathBoundsTest, AFirstPointOffThePathGivesNoBox) {
    PathPoint points[] = {At(1, 2, 3), At(4, 5, 6)};
    const PathData path{kPathOpen, 0, 2, 0.0f, points, nullptr};
    const PathData empty{kPathOpen, 0, 0, 0.0f, points, nullptr};
    const PathData noPoints{kPathOpen, 0, 2, 0.0f, nullptr, nullptr};
    struct Case {
        const PathData* path;
        uint32_t first;
    };
    // An index equal to the count is already off the path. The empty path still has a point array
    // and noPoints still has a count, so each condition is tried alone.
    const Case cases[] = {{&path, 2}, {&path, 70000}, {&empty, 0}, {&noPoints, 0}, {nullptr, 0}};
    for (const Case& c : cases) {
        Vec3 min{99, 99, 99}, max{99, 99, 99};
        EXPECT_FALSE(GetPathBounds(c.first, c.path, {0, 0, 0}, 0, &min, &max)) << c.first;
        EXPECT_EQ(min.x, 99.0f);
        EXPECT_EQ(max.z, 99.0f);
    }
}

} // namespace
