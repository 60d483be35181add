/*
 * Checks path lookups and spline generation on shapes small enough to work out by hand. The path
 * tests share one square of points, left open or closed into a loop, and turn distances into
 * positions and points into distances. The sample given to the position lookup carries the
 * distance in and the result out. The spline tests fill a request with controls, a field format, a
 * step and an output buffer, and the generator returns how many points it wrote. The format string
 * gives the layout of a control record, so float and integer fields go through the same generator.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "objects/path.h"
#include "objects/spline_path.h"

namespace {

// A square of side 10 in the xz plane.
PathPoint SquarePoints[4] = {
    {0, 0, 10.0f, 0, 0, 0},
    {0, 0, 10.0f, 10, 0, 0},
    {0, 0, 10.0f, 10, 0, 10},
    {0, 0, 0.0f, 0, 0, 10},
};

// Three edges of 10 make the length of 30. The last point has length 0 because no edge leaves it.
PathData openPath() { return PathData{kPathOpen, 0, 4, 30.0f, SquarePoints, nullptr}; }

// Both ends belong to the path, so 0 and 30 succeed while 30.5 and -1 return 0. Distance 15 uses
// up the first edge and goes 5 along the second, to (10, 0, 5).
TEST(PathTest, OpenPathEndsAtItsLength) {
    PathData path = openPath();
    struct Case {
        float distance;
        int ok;
        Vec3 at;
    } cases[] = {
        {0.0f, 1, {0, 0, 0}},
        {15.0f, 1, {10, 0, 5}},
        {30.0f, 1, {0, 0, 10}},
        {30.5f, 0, {}},
        {-1.0f, 0, {}},
    };
    for (const Case& c : cases) {
        PathSample s{};
        s.distance = c.distance;
        ASSERT_EQ(GetPathPosition(&path, &s), c.ok) << c.distance;
        if (!c.ok) continue;
        EXPECT_FLOAT_EQ(s.position.x, c.at.x) << c.distance;
        EXPECT_FLOAT_EQ(s.position.z, c.at.z) << c.distance;
        EXPECT_FLOAT_EQ(s.up.y, 1.0f);
    }
    PathSample mid{};
    mid.distance = 15.0f;
    GetPathPosition(&path, &mid);
    // The second edge runs from z 0 to z 10 at constant x, so its unit direction is +z.
    EXPECT_FLOAT_EQ(mid.direction.z, 1.0f);
}

TEST(PathTest, LoopingPathWraps) {
    PathPoint loop[4];
    std::memcpy(loop, SquarePoints, sizeof loop);
    // Looping needs a length for the edge from the last point back to the first, which raises the
    // total to 40. The change is made on a copy because the open path tests use the shared points.
    loop[3].length = 10.0f;
    PathData path{kPathLooping, 0, 4, 40.0f, loop, nullptr};
    for (float x : {0.0f, 7.5f, 35.0f}) {
        PathSample a{}, b{};
        a.distance = x;
        b.distance = x + 40.0f;
        ASSERT_TRUE(GetPathPosition(&path, &a));
        ASSERT_TRUE(GetPathPosition(&path, &b));
        EXPECT_FLOAT_EQ(a.position.x, b.position.x);
        EXPECT_FLOAT_EQ(a.position.z, b.position.z);
        // The lookup writes the wrapped distance back into the sample: 47.5 comes back as 7.5.
        EXPECT_FLOAT_EQ(b.distance, x);
    }
    PathSample closing{};
    closing.distance = 35.0f;
    GetPathPosition(&path, &closing);
    EXPECT_FLOAT_EQ(closing.position.z, 5.0f); // on the closing segment
    // The nearest point may lie on the closing segment.
    const float p[3] = {-3.0f, 0.0f, 4.0f};
    // The point lies 3 to the side of the closing edge at z 4. That edge starts at distance 30
    // from z 10, so the distance along is 30 + (10 - 4) = 36.
    float nearest[3], along = 0.0f;
    EXPECT_FLOAT_EQ(FindNearestPathPoint(&path, p, nearest, &along), 3.0f);
    EXPECT_FLOAT_EQ(nearest[2], 4.0f);
    EXPECT_FLOAT_EQ(along, 36.0f);
}

TEST(PathTest, SegmentsAndDistances) {
    PathData path = openPath();
    uint32_t index = 99;
    ASSERT_TRUE(FindPathSegmentAtDistance(&path, 0.0f, &index));
    EXPECT_EQ(index, 0u);
    FindPathSegmentAtDistance(&path, 12.0f, &index);
    EXPECT_EQ(index, 1u);
    // Past the end the index comes out as the point count, 4, which is not a usable point index.
    FindPathSegmentAtDistance(&path, 31.0f, &index);
    EXPECT_EQ(index, 4u);
    // Starts at -1 so that the 0 expected for point 0 has to be written by the call.
    float d = -1.0f;
    ASSERT_TRUE(GetPathDistanceToPoint(&path, 0, &d));
    EXPECT_EQ(d, 0.0f);
    ASSERT_TRUE(GetPathDistanceToPoint(&path, 3, &d));
    EXPECT_EQ(d, 30.0f);
    EXPECT_FALSE(GetPathDistanceToPoint(&path, 4, &d));
    const float p[3] = {5.0f, 2.0f, -4.0f};
    float nearest[3], along = 0.0f;
    // The nearest point is (5, 0, 0) on the first edge, 2 away in y and 4 in z, hence the root of
    // 4 + 16.
    EXPECT_FLOAT_EQ(FindNearestPathPoint(&path, p, nearest, &along), std::sqrt(20.0f));
    EXPECT_FLOAT_EQ(along, 5.0f);
}

// Fields are aligned to their own size and the letters work in either case. In "CSF" the byte sits
// at 0, the short moves up to 2 and the float to 4, for a size of 8. An unknown letter gives -1.
TEST(SplineTest, FieldFormats) {
    struct Case {
        const char* format;
        int32_t fields;
        std::vector<int32_t> offsetsAndSize;
    } cases[] = {
        {"FFF", 3, {0, 4, 8, 12}},
        {"CSF", 3, {0, 2, 4, 8}},
        {"cc", 2, {0, 1, 2}},
        {"sCl", 3, {0, 2, 4, 8}},
        {"FX", -1, {}},
        {"", -1, {}},
    };
    for (const Case& c : cases) {
        // The extra entry holds the record size, stored after the last field's offset.
        int32_t offsets[kSplineMaxFields + 1];
        ASSERT_EQ(ParseFieldFormat(c.format, offsets), c.fields) << c.format;
        for (size_t i = 0; i < c.offsetsAndSize.size(); ++i) EXPECT_EQ(offsets[i], c.offsetsAndSize[i]) << c.format;
    }
}

// Has to agree with the format "FS" used below, since the generator gets the records as plain
// memory and the test reads the output back as this struct.
struct Control {
    float x;
    int16_t s;
};

// The controls form a ring, so four controls give four spans, and a step of 0.25 puts four points
// on each.
TEST(SplineTest, ClosedCurveThroughFourControls) {
    const float controls[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    float out[64][2] = {};
    SplineRequest req{controls, 4, "FF", 0.25f, out, 64, 0};
    ASSERT_EQ(GenerateSplinePath(&req), 16);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(out[i * 4][0], controls[i][0]); // t = 0 of span i is control i
        EXPECT_FLOAT_EQ(out[i * 4][1], controls[i][1]);
    }
    // The last span runs from the fourth control back toward the first.
    EXPECT_LT(out[15][1], 10.0f);
    EXPECT_GT(out[15][1], 0.0f);
    EXPECT_LT(out[15][0], 1.0f);

    req.kind = 1; // B-spline: smooth, not through the controls
    ASSERT_EQ(GenerateSplinePath(&req), 16);
    // At t = 0 the weights are 1, 4 and 1 over 6 for the previous, own and next control. The
    // control before the first is the fourth, so x is (0 + 0 + 10) / 6.
    EXPECT_NEAR(out[0][0], (0 + 4 * 0 + 10) / 6.0f, 1e-5f);

    // A short buffer cuts the curve off at its capacity and is not treated as an error.
    req.capacity = 5;
    EXPECT_EQ(GenerateSplinePath(&req), 5);
    for (float bad : {0.0f, -0.5f}) {
        req.step = bad;
        EXPECT_EQ(GenerateSplinePath(&req), 0);
    }
    // A step must be above 0 and at most 1; outside that range nothing is generated.
    req.step = 1.5f;
    req.capacity = 64;
    EXPECT_EQ(GenerateSplinePath(&req), 0);
    // Back to a valid step, so the bad format alone accounts for the 0.
    req.step = 0.25f;
    req.format = "FQ";
    EXPECT_EQ(GenerateSplinePath(&req), 0);
}

// Each span gives one point per step from t = 0 up to 1 - step: a step of
// a tenth makes ten, whatever the rounding of the step in floats.
TEST(SplineTest, EachSpanHasOnePointPerStep) {
    const float controls[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    float out[128][2] = {};
    const struct {
        float step;
        int32_t perSpan;
    } rows[] = {{0.1f, 10}, {1.0f / 15.0f, 15}, {0.3f, 3}, {0.25f, 4}, {1.0f, 1}, {0.6f, 1}};
    for (const auto& row : rows) {
        SplineRequest req{controls, 4, "FF", row.step, out, 128, 0};
        EXPECT_EQ(GenerateSplinePath(&req), 4 * row.perSpan) << "step " << row.step;
        // The second span starts on the second control.
        EXPECT_FLOAT_EQ(out[row.perSpan][0], controls[1][0]) << "step " << row.step;
        EXPECT_FLOAT_EQ(out[row.perSpan][1], controls[1][1]) << "step " << row.step;
    }
}

TEST(SplineTest, IntegerFieldsAreTruncated) {
    const Control controls[4] = {{0, 0}, {1, 100}, {2, 0}, {3, -100}};
    Control out[8] = {};
    SplineRequest req{controls, 4, "FS", 0.5f, out, 8, 0};
    ASSERT_EQ(GenerateSplinePath(&req), 8);
    EXPECT_EQ(out[2].s, 100);
    // Midway between 100 and 0 the weights give 62.5, truncated to 62.
    EXPECT_EQ(out[3].s, 62);
}

// The input acts as a distance walked through the values: 0 to 10 takes 10 and 10 to 5 takes 5, so
// 12 is 2 back from 10, at 8. The -1 ends the table, which is why 40 stays at 5.
TEST(SplineTest, InterpolateTable) {
    const float values[] = {0, 10, 5, -1};
    EXPECT_FLOAT_EQ(InterpolateTable(values, 12.0f), 8.0f);
    EXPECT_FLOAT_EQ(InterpolateTable(values, 15.0f), 5.0f);
    EXPECT_FLOAT_EQ(InterpolateTable(values, 40.0f), 5.0f);
    EXPECT_FLOAT_EQ(InterpolateTable(values, 3.0f), 3.0f);
}

} // namespace
