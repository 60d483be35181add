/*
 * Runs lines, each a start, a vector and a radius, against small lands built by hand and checks
 * where they stop. Each test puts its pieces in the builder, makes them current and then calls the
 * line functions, which on a hit rewrite the start, the vector and any rotation passed in place.
 * Expected values follow from the geometry: surface height plus or minus the radius, plus the
 * carry of a moving platform.
 */
#include <gtest/gtest.h>

#include "player/land/land_line.h"
#include "core/task.h"
#include "tests/player/land_fixture.h"

namespace {

class LandLineTest : public ::testing::Test {
protected:
    // Call it after the last piece is added: the table points into the builder's vector of
    // entries, which another piece could reallocate, and its count is taken here.
    void Ready() {
        world_.Use(b_.Table());
        world_.Update();
    }
    LandWorld world_;
    LandBuilder b_;
};

TEST_F(LandLineTest, LinesStopAtTheNearestSurfaceAndKeepTheirSlide) {
    b_.Piece(b_.Node(b_.FloorQuad(-50, -50, 50, 50, 0)), kLandSolid);
    b_.Piece(b_.Node(b_.FloorQuad(-50, -50, 50, 50, -10)), kLandSolid);
    b_.Piece(b_.Node(b_.Wall(30, -50, 50, 1, 50)), kLandSolid); // faces +x
    Ready();
    struct Case {
        const char* what;
        Vec3 start, vector;
        // In the glancing row only x is corrected, from 35 to 30 + 2 = 32. The start's z stays 0,
        // so the whole -40 along the wall is still left in the vector.
        uint32_t result;
        Vec3 newStart, newVector;
    } cases[] = {
        // Falls through both floors: the upper one, nearer the start, wins.
        {"fall", {0, 20, 0}, {0, -40, 0}, kLineHitFacing, {0, 2, 0}, {0, 0, 0}},
        // Slants into the wall: the start moves to the radius in front of it
        // and the part along the wall remains.
        {"glance", {35, 10, 0}, {-10, 0, -40}, kLineHitGlancing, {32, 10, 0}, {0, 0, -40}},
        {"head-on", {35, 10, 0}, {-20, 0, 0}, kLineHitFacing, {32, 10, 0}, {0, 0, 0}},
        {"clear", {0, 20, 0}, {5, 0, 5}, 0, {0, 20, 0}, {5, 0, 5}},
    };
    for (const Case& c : cases) {
        // Copies, because the call writes its result over both.
        Vec3 start = c.start, vector = c.vector;
        EXPECT_EQ(TestLineAgainstLand(&start, &vector, nullptr, 0, 2.0f), c.result) << c.what;
        EXPECT_NEAR(start.x, c.newStart.x, 1e-3f) << c.what;
        EXPECT_NEAR(start.y, c.newStart.y, 1e-3f) << c.what;
        EXPECT_NEAR(start.z, c.newStart.z, 1e-3f) << c.what;
        EXPECT_NEAR(vector.x, c.newVector.x, 1e-3f) << c.what;
        EXPECT_NEAR(vector.y, c.newVector.y, 1e-3f) << c.what;
        EXPECT_NEAR(vector.z, c.newVector.z, 1e-3f) << c.what;
    }
}

TEST_F(LandLineTest, TheMaskLetsLinesThroughWater) {
    b_.Piece(b_.Node(b_.FloorQuad(-50, -50, 50, 50, 0)), kLandWater);
    b_.Piece(b_.Node(b_.FloorQuad(-50, -50, 50, 50, -10)), kLandSolid);
    Ready();
    Vec3 start{0, 20, 0}, vector{0, -40, 0};
    ASSERT_TRUE(CheckLineHitsLand(&start, &vector, nullptr, 2.0f));
    EXPECT_NEAR(start.y, 2.0f, 1e-3f);
    // The hit above moved the start and used up the vector, so both are set anew.
    start = {0, 20, 0};
    vector = {0, -40, 0};
    ASSERT_TRUE(CheckLineHitsLandEx(&start, &vector, nullptr, kLandNotFloorMask, 2.0f));
    EXPECT_NEAR(start.y, -8.0f, 1e-3f);
    start = {0, 20, 0};
    // Ends at y = -5, past the water at 0 but short of the floor at -10. A miss must leave both
    // vectors exactly as they were, hence the exact comparisons.
    vector = {0, -25, 0};
    EXPECT_FALSE(CheckLineHitsLandEx(&start, &vector, nullptr, kLandNotFloorMask, 2.0f));
    EXPECT_EQ(start.y, 20.0f);
    EXPECT_EQ(vector.y, -25.0f);
}

TEST_F(LandLineTest, RotationFollowsTheSurfaceAndTurnsTheShortWayUnderneath) {
    b_.Piece(b_.Node(b_.Ramp(-50, -50, 50, 50, 0, 50)), kLandSolid);
    // The normal points up, so the line from below meets the back of this quad; hence the
    // two-sided material.
    b_.Piece(b_.Node(b_.FloorQuad(-50, -50, 50, 50, 200, kMaterialTwoSided)), kLandSolid);
    Ready();
    // On the ramp the rotation takes the surface's tilt; the middle word stays.
    int32_t ramp[3] = {0x1234, 77, 0x1234};
    Vec3 start{20, 60, 0}, vector{0, -40, 0};
    ASSERT_NE(TestLineAgainstLand(&start, &vector, ramp, 0, 2.0f), 0u);
    EXPECT_EQ(ramp[0], 0);
    // A full turn is 0x10000, so 26.57 degrees is about 4836.
    EXPECT_NEAR(ramp[2], 4836, 2); // the normal leans to -x: atan(0.5)
    EXPECT_EQ(ramp[1], 77);

    // Under the ceiling one of the two tilts is turned over, whichever
    // lands nearer to where the rotation already is.
    struct Case {
        int32_t x, z;
        int32_t wantX, wantZ;
    } cases[] = {{0x0100, 0x0200, 0, 0x8000}, {0x7F00, 0, 0x8000, 0}, {0, 0x8800, 0, 0x8000}};
    for (const Case& c : cases) {
        int32_t angles[3] = {c.x, 5, c.z};
        start = {0, 180, 0};
        vector = {0, 40, 0};
        ASSERT_EQ(TestLineAgainstLand(&start, &vector, angles, 0, 2.0f), kLineHitFacing);
        EXPECT_NEAR(start.y, 198.0f, 1e-3f);
        EXPECT_EQ(angles[0], c.wantX) << c.x << " " << c.z;
        EXPECT_EQ(angles[2], c.wantZ) << c.x << " " << c.z;
        EXPECT_EQ(angles[1], 5);
    }
}

TEST_F(LandLineTest, AMovingPlatformCarriesTheHit) {
    MovingOwner owner({0.5f, 1.5f, -1.0f}, {0x10, 0x20, 0x30});
    ObjectNode* platform = b_.Node(b_.FloorQuad(-10, -10, 10, 10, 0), {0, 2, 0});
    RegisterDynamicCollision(kLandSolid | kLandRebuild, &owner.task, platform);
    // Without a table, the registered platform is all there is to hit.
    world_.Use(nullptr);
    world_.Update();
    int32_t angles[3] = {0x4000, 0x100, 0x4000};
    Vec3 start{1, 20, 1}, vector{0, -30, 0};
    ASSERT_EQ(TestLineAgainstLand(&start, &vector, angles, 0, 2.0f), kLineHitFacing);
    // 1 + 0.5 from the record of slot 0; the record for the other slots would give 41.5.
    EXPECT_NEAR(start.x, 1.5f, 1e-3f);
    EXPECT_NEAR(start.y, 5.5f, 1e-3f); // 2 above the platform at 2, plus its lift
    EXPECT_NEAR(start.z, 0.0f, 1e-3f);
    // The level surface first brings the tilt from 0x4000 to 0, then the platform's turn is added.
    // The middle word keeps its 0x100 and gains 0x20.
    EXPECT_EQ(angles[0], 0x10);
    EXPECT_EQ(angles[1], 0x120);
    EXPECT_EQ(angles[2], 0x30);
    // The list is global, while the owner registered in it lives only as long as this test.
    DynamicCollisionList.count = 0;
}

} // namespace
