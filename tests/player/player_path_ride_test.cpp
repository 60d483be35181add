// Riding a path, and the corridor of Zibex's upright special modes.
#include <gtest/gtest.h>

#include "objects/path.h"
#include "player/player_path_ride.h"
#include "player/player_requests.h"
#include "player_fixture.h"

namespace {

// Puts a player on a two-point path that runs 100 units along +x from the origin, calls the ride
// routines directly, and checks distance, position, flags and yaw. Because the path is straight
// and starts at 0, distance along it equals world x, so one expected number serves for both. The
// routines find the path through workPtrB, which Rider fills in. The corridor test needs no path:
// it checks how Zibex's x and z are limited by his height.
PathPoint StraightPoints[2] = {{0, 0, 100.0f, 0, 0, 0}, {0, 0, 0.0f, 100.0f, 0, 0}};
PathData Straight{kPathOpen, 0, 2, 100.0f, StraightPoints, nullptr};

struct Rider {
    PlayerWorld world;
    // EXPECT rather than ASSERT, because a fatal gtest assertion returns from its function and
    // cannot be used in a constructor.
    Rider() {
        EXPECT_NE(world.Spawn(0, 0, {0, 0, 0}), nullptr);
        PlayerTaskWorks[0]->workPtrB = &Straight;
    }
    TaskWork* tw() { return PlayerTaskWorks[0]; }
    PlayerWork* pw() { return PlayerWorks[0]; }
    PlayerMotionWork* mw() { return PlayerWorld::Motion(0); }
};

TEST(PlayerPathRideTest, ClampedRideStopsJustInsideTheEnds) {
    struct Case {
        float start, speed;
        int32_t wanted;
        float end, input;
    };
    // From 99.5 a step of 1 would reach 100.5, so the ride stops at 99.99 with no input left; from
    // 0.5, facing 0x8000, it runs backward and stops at 0.01. A sideways yaw of 0x4000 still rides
    // forward, from 50 to 51.
    for (const Case c : {Case{99.5f, 1.0f, 0, 99.99f, 0.0f}, Case{50.0f, 1.0f, 0, 51.0f, 1.0f},
                         Case{0.5f, 1.0f, 0x8000, 0.01f, 0.0f}, Case{50.0f, 1.0f, 0x4000, 51.0f, 1.0f}}) {
        Rider r;
        r.pw()->pathDistance = c.start;
        r.pw()->localSpeed.x = c.speed;
        r.mw()->wantedYaw = c.wanted;
        EXPECT_EQ(PlayerMoveOnPathClamped(r.tw(), PlayerMotionWorks[0], r.pw()), 1u);
        EXPECT_NEAR(r.pw()->pathDistance, c.end, 1e-4f) << c.start << " " << c.wanted;
        EXPECT_EQ(r.mw()->inputAcceleration, c.input);
        EXPECT_NEAR(r.tw()->position.x, c.end, 1e-3f);
    }
}

TEST(PlayerPathRideTest, ForwardRideAdvancesWhicheverWayThePlayerFaces) {
    Rider r;
    r.pw()->pathDistance = 20.0f;
    r.pw()->localSpeed.x = 2.0f;
    r.mw()->wantedYaw = 0x8000;
    r.tw()->rotation.y = 0x8000;
    EXPECT_EQ(PlayerMoveOnPathForward(r.tw(), PlayerMotionWorks[0], r.pw()), 1u);
    EXPECT_FLOAT_EQ(r.pw()->pathDistance, 22.0f);
    EXPECT_EQ(r.tw()->rotation.y, 0x8000);
}

TEST(PlayerPathRideTest, FreeRideAttachesAndLeavingThePathDrifts) {
    Rider r;
    r.pw()->pathDistance = 10.0f;
    r.pw()->localSpeed.x = 3.0f;
    PlayerMoveOnPath(r.tw(), PlayerMotionWorks[0], r.pw());
    EXPECT_EQ(r.tw()->flags & (kPlayerAttached | kPlayerOnGround), kPlayerAttached | kPlayerOnGround);
    EXPECT_NEAR(r.tw()->position.x, 13.0f, 1e-4f);
    // 99 plus a step of 3 overshoots the 100-unit path, so the player is detached and moved by
    // velocity instead, which takes y from 0 to -1.
    r.pw()->pathDistance = 99.0f;
    r.mw()->velocity = {0.0f, -1.0f, 0.0f};
    PlayerMoveOnPath(r.tw(), PlayerMotionWorks[0], r.pw());
    EXPECT_EQ(r.tw()->flags & kPlayerAttached, 0);
    EXPECT_NEAR(r.tw()->position.y, -1.0f, 1e-4f);
}

TEST(PlayerPathRideTest, PathRequestStartsAtTheNearestPoint) {
    Rider r;
    r.tw()->position = {40.0f, 3.0f, 2.0f};
    RequestPlayerPath(0, &Straight);
    EXPECT_EQ(r.tw()->subMode, kRequestPath);
    EXPECT_EQ(r.tw()->workPtrB, &Straight);
    EXPECT_NEAR(r.pw()->pathDistance, 40.0f, 0.5f);
}

TEST(PlayerPathRideTest, CorridorHoldsZibexByHeight) {
    struct Case {
        Vec3 at, held;
    };
    // At y -18500 the lower x limit is 31.46 - 20 = 11.46 and the upper z limit 160 + 11.24 =
    // 171.24, so x 0 and z 200 are both pulled in. At -18000 x is held between -20 and 300; at
    // -19000 the position is left alone.
    for (const Case c : {Case{{0, -18500, 200}, {100.0f * 0.31460676f - 20.0f, -18500, 160.0f + 100.0f * 0.11235955f}},
                         Case{{-50, -18000, -170}, {-20, -18000, -160}}, Case{{500, -18000, 0}, {300, -18000, 0}},
                         Case{{0, -18900, 0}, {115, -18900, 0}}, Case{{-900, -19000, 900}, {-900, -19000, 900}}}) {
        Rider r;
        r.tw()->position = c.at;
        ZibexSpecialModeLocalSpeed(r.tw(), PlayerMotionWorks[0], r.pw());
        EXPECT_NEAR(r.tw()->position.x, c.held.x, 1e-3f) << c.at.y;
        EXPECT_NEAR(r.tw()->position.z, c.held.z, 1e-3f) << c.at.y;
    }
}

} // namespace
