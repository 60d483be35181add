#include <gtest/gtest.h>

#include "player/collision/shape_tests.h"
#include "tests/player/collision_fixture.h"

namespace {

using BodyTests = CollisionWorld;

constexpr uint8_t kPushesPlayers = 0x01;

TEST_F(BodyTests, AFastFallOntoABoxStandsOnIt) {
    TaskWork* player = Player(0, {0, 40, 0});
    TaskWork* box = Object(4, {0, -10, 0}, {MakeEntry(kShapeBox, 10, 10, 10, kPushesPlayers)});
    MovePlayer(player, {0, -15, 0}); // 55 units in one pass, ending inside the box
    player->rotation.x = 300;
    player->flags |= kWorkHit;
    Register({player, box});
    RunCollisionChecks();
    EXPECT_FLOAT_EQ(player->position.y, -0.01f);
    EXPECT_EQ(player->rotation.x, 0);
    EXPECT_TRUE(player->flags & kWorkStanding);
    EXPECT_FALSE(player->flags & kWorkHit);          // cleared although the record was hit
    EXPECT_TRUE(player->collision->flags & kCollisionHit);
    EXPECT_TRUE(box->flags & kWorkCarrying);
    Vec3 newest;
    GetPlayerHistory(0, 0, &newest, nullptr);
    EXPECT_FLOAT_EQ(newest.y, -0.01f);

    // Without the path since the last pass the same body is only pushed out sideways.
    SetUp();
    player = Player(0, {0, -15, 0});
    box = Object(4, {0, -10, 0}, {MakeEntry(kShapeBox, 10, 10, 10, kPushesPlayers)});
    Register({player, box});
    RunCollisionChecks();
    EXPECT_FLOAT_EQ(player->position.y, -15.0f);
    EXPECT_TRUE(player->collision->flags & kCollisionSide);
}

TEST_F(BodyTests, SweepOfATeleportIsCappedAndStillCoversThePath) {
    TaskWork* player = Player(0, {0, 100000, 0});
    TaskWork* box = Object(4, {0, -10, 0}, {MakeEntry(kShapeBox, 10, 10, 10, kPushesPlayers)});
    MovePlayer(player, {0, -15, 0});
    Register({player, box});
    RunCollisionChecks();
    // The spread points cannot land within the 4-unit band of the top, so
    // the body ends at the side, not lost in a 40,000-point walk: it is
    // pushed out sideways where it arrived, as a body that came without a
    // path, and neither stands on the top nor is lifted onto it.
    EXPECT_TRUE(player->collision->flags & kCollisionHit);
    EXPECT_TRUE(player->collision->flags & kCollisionSide);
    EXPECT_FALSE(player->collision->flags & kCollisionResting);
    EXPECT_FALSE(player->flags & kWorkStanding);
    EXPECT_FLOAT_EQ(player->position.y, -15.0f);
}

TEST_F(BodyTests, SolidCylinderStandBumpAndSide) {
    struct Case {
        const char* name;
        Vec3 at;
        Vec3 after;
        uint16_t recordFlag;
    };
    // Post of radius 4 and half height 10 at the origin (top 10, bottom -10);
    // body radius 5, half height 5, foot 3.
    const Case cases[] = {
        {"stands", {1, 9, 0}, {1, 9.99f, 0}, kCollisionResting},
        {"bumps from below", {0, -19, 0}, {0, -19.99f, 0}, kCollisionCarrying},
        {"slides along the side", {8, 0, 0}, {8.45f, 0, 0}, kCollisionSide},
        {"clear of it", {9.5f, 0, 0}, {9.5f, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        TaskWork* player = Player(0, c.at);
        TaskWork* post = Object(4, {0, 0, 0}, {MakeEntry(kShapeUprightCylinder, 4, 10, 0, kPushesPlayers)});
        SetCollisionRadius(post->collision, 50.0f); // the body's feet lie far below the post's centre
        Register({player, post});
        RunCollisionChecks();
        EXPECT_NEAR(player->position.x, c.after.x, 1e-4) << c.name;
        EXPECT_NEAR(player->position.y, c.after.y, 1e-4) << c.name;
        EXPECT_EQ(player->collision->flags & (kCollisionResting | kCollisionCarrying | kCollisionSide), c.recordFlag)
            << c.name;
        EXPECT_EQ(post->position.x, 0.0f) << c.name;
    }
}

TEST_F(BodyTests, WallsPushBackFromTheFrontAndLetBodiesThroughFromBehind) {
    struct Case {
        const char* name;
        float from, to;   // the body's z, last pass and now; the wall faces +Z at z = 0
        float after;
    };
    const Case cases[] = {
        // Within 50 of the wall: pushed back by 6% of the gap to the 50 line.
        {"approaching", 30, 30, 30 + 0.06f * (5 + 50 - 30)},
        {"reached the plane", 5, -0.1f, 5.1f},
        {"far in front", 80, 80, 80},
        {"from behind", -30, -30, -30},
    };
    for (const Case& c : cases) {
        SetUp();
        TaskWork* player = Player(0, {0, 0, c.from});
        TaskWork* wall = Object(8, {0, 0, 0}, {MakeEntry(kShapeWall, 40, 30, 0, 0x77)});
        wall->collision->radius = 200.0f;
        MovePlayer(player, {0, 0, c.to});
        Register({player, wall});
        RunCollisionChecks();
        EXPECT_NEAR(player->position.z, c.after, 1e-4) << c.name;
        EXPECT_FALSE(player->collision->flags & kCollisionHit) << c.name;
        EXPECT_FALSE(wall->collision->flags & kCollisionHit) << c.name;
    }
}

TEST_F(BodyTests, KeepInsideRingPullsBack70PercentOfTheOvershoot) {
    TaskWork* player = Player(0, {55, 0, 0}, 10.0f);
    TaskWork* ring = Object(8, {0, 0, 0}, {MakeEntry(kShapeKeepInsideRing, 60, 1, 10)});
    Register({player, ring});
    RunCollisionChecks();
    EXPECT_NEAR(player->position.x, 55.0f - 3.57f, 1e-4);
    EXPECT_FALSE(player->collision->flags & kCollisionHit);
}

TEST_F(BodyTests, AxisBoxSideReturnsTheBodyToItsPathWithTheFlag) {
    for (const bool keepPath : {false, true}) {
        SetUp();
        TaskWork* player = Player(0, {-20, 3, 0});
        // Half extents 10, 10, 10 about the origin; the body (radius 5) was
        // outside the widened -X face last pass and is inside now.
        TaskWork* box = Object(4, {0, 0, 0},
                               {MakeEntry(kShapeAxisBox, 10, 10, 10, kPushesPlayers, keepPath ? kEntryAxisBoxReturn : 0)});
        MovePlayer(player, {-12, 0, 2});
        Register({box});
        TestBodyAxisBox(player, player->collision->entries, box, box->collision->entries);
        EXPECT_NEAR(player->position.x, -15.0f + 0.001f, 1e-4) << keepPath;
        EXPECT_TRUE(player->collision->flags & kCollisionSide);
        // The crossing point lies 5/8 of the way: y 3 - 3 * 5/8, z 2 * 5/8.
        EXPECT_NEAR(player->position.y, keepPath ? 3.0f - 3.0f * 0.625f : 0.0f, 1e-4) << keepPath;
        EXPECT_NEAR(player->position.z, keepPath ? 2.0f * 0.625f : 2.0f, 1e-4) << keepPath;
        EXPECT_FLOAT_EQ(player->collision->pushDirection.x, -1.0f);
    }
}

TEST_F(BodyTests, RolledBlockBumpLeavesAGroundedBodyAtItsHeight) {
    for (const bool grounded : {false, true}) {
        SetUp();
        // A flat block (no roll) 20 x 4 x 20 at height 10; a body whose top
        // is just inside the underside.
        TaskWork* player = Player(0, {0, -1.0f + 0.5f, 0});
        TaskWork* block = Object(4, {0, 10, 0}, {MakeEntry(kShapeRolledBlock, 10, 2, 10, kPushesPlayers)});
        // Body top = y + 10; underside = 8.
        player->position.y = -1.5f;
        SetPlayerHistory(0, 1, &player->position, nullptr);
        if (grounded) player->flags |= kWorkOnGround;
        Register({player, block});
        RunCollisionChecks();
        EXPECT_TRUE(player->collision->flags & kCollisionCarrying) << grounded;
        EXPECT_NEAR(player->position.y, grounded ? -1.5f : -2.0f, 1e-4) << grounded;
    }
}

// Standing on a rolled block (half extents 10, 2, 10 at height 10; body foot
// radius 3): the top is the face's line turned by the roll, folded into
// +-45 degrees with the extents swapped past it. At the middle it lies
// b'/cos(roll) above the centre, and rises by tan(roll) per unit along x.
TEST_F(BodyTests, StandingOnARolledBlockFollowsItsTurnedTop) {
    struct Case {
        int32_t roll;
        float x;
        float feet;    // start: within 3 below the top
        float after;   // 10 + top(x) - 0.001
    } cases[] = {
        {0, 0, 11.0f, 11.999f},
        {0x1000, 0, 11.165f, 12.16378f},    // 2 / cos 22.5
        {0x1000, 5, 13.2f, 14.23485f},      // + 5 tan 22.5
        {0x9000, 0, 11.165f, 12.16378f},    // folded back by half a turn
        {0x5000, 0, 20.0f, 20.82292f},      // a quarter past: 10 / cos 22.5
    };
    for (const Case& c : cases) {
        SetUp();
        TaskWork* player = Player(0, {c.x, c.feet, 0});
        player->rotation.x = 300;
        CollisionEntry e = MakeEntry(kShapeRolledBlock, 10, 2, 10, kPushesPlayers);
        e.rotation[2] = c.roll;
        TaskWork* block = Object(4, {0, 10, 0}, {e});
        Register({player, block});
        RunCollisionChecks();
        EXPECT_TRUE(player->collision->flags & kCollisionResting) << c.roll << " at " << c.x;
        EXPECT_TRUE(block->flags & kWorkCarrying) << c.roll << " at " << c.x;
        EXPECT_NEAR(player->position.y, c.after, 2e-3f) << c.roll << " at " << c.x;
        EXPECT_EQ(player->rotation.x, 0) << c.roll << " at " << c.x;
    }
}

TEST_F(BodyTests, ZibexAndTorvyOverlapWithoutBeingParted) {
    struct Case {
        uint32_t charA, charB;
        bool parted;
    };
    for (const Case c : {Case{0, 2, false}, Case{2, 0, false}, Case{0, 1, true}}) {
        SetUp();
        TaskWork* a = Player(0, {0, 0, 0}, 5, 5, 3, 0x01);
        TaskWork* b = Player(1, {4, 0, 0}, 5, 5, 3, 0x01);
        a->objectWord |= c.charA << 8;
        b->objectWord |= c.charB << 8;
        Register({a, b});
        RunCollisionChecks();
        EXPECT_TRUE(a->collision->flags & kCollisionHit);
        EXPECT_EQ(a->position.x != 0.0f, c.parted) << c.charA << c.charB;
        if (c.parted) {
            EXPECT_NEAR(b->position.x - a->position.x, 4.0f + 2 * 0.49f * 6.0f, 1e-4);
        }
    }
}

} // namespace

namespace {

// A body (radius 5, half height 5, foot 3) against an oriented cylinder of
// radius 4: the cylinder counts lengthened by the body's half height (L =
// half length + 5). Along the middle the body is pushed out by the overlap
// less 0.1; within 3 of an end it is pushed out past the end when its axis
// is within foot + radius, and stands on an end that faces up.
TEST_F(BodyTests, OrientedCylinderSideEndAndTop) {
    enum Shape { kLog, kPost };   // along x (turned about Z), upright
    struct Case {
        const char* what;
        Shape shape;
        Vec3 at;
        bool hit;
        Vec3 after;
        bool stands;
        bool pastEnd = false;
    } cases[] = {
        // Log: half length 20, L = 25, R = 9.
        {"beside the middle", kLog, {0, 0, 7}, true, {0, 0, 8.9f}, false},
        {"on the middle", kLog, {5, 6, 0}, true, {5, 8.9f, 0}, false},
        {"clear of it", kLog, {0, 0, 9.5f}, false, {0, 0, 9.5f}, false},
        {"beyond the end", kLog, {26, 0, 0}, false, {26, 0, 0}, false},
        {"near the end", kLog, {23, 2, 0}, true, {25, 2, 0}, false, true},      // out by L - 23
        {"near the end, wide", kLog, {23, 8, 0}, true, {23, 8, 0}, false}, // 8 from the axis: no move
        // Post: half length 10, L = 15.
        {"on the top", kPost, {1, 13, 0}, true, {1, 15, 0}, true, true},
        {"under the bottom", kPost, {1, -13, 0}, true, {1, -15, 0}, false, true},
    };
    for (const Case& c : cases) {
        SetUp();
        TaskWork* player = Player(0, c.at);
        player->flags |= kWorkHit;
        CollisionEntry cyl = MakeEntry(kShapeOrientedCylinder, 4, c.shape == kLog ? 20.0f : 10.0f, 0, kPushesPlayers);
        if (c.shape == kLog) cyl.rotation[2] = 0x4000;
        TaskWork* log = Object(4, {0, 0, 0}, {cyl});
        TestBodyOrientedCylinder(player, player->collision->entries, log, log->collision->entries);
        EXPECT_EQ((player->collision->flags & kCollisionHit) != 0, c.hit) << c.what;
        EXPECT_EQ((log->collision->flags & kCollisionSide) != 0, c.hit) << c.what;
        EXPECT_NEAR(player->position.x, c.after.x, 1e-4f) << c.what;
        EXPECT_NEAR(player->position.y, c.after.y, 1e-4f) << c.what;
        EXPECT_NEAR(player->position.z, c.after.z, 1e-4f) << c.what;
        EXPECT_EQ((player->flags & kWorkStanding) != 0, c.stands) << c.what;
        EXPECT_EQ((log->flags & kWorkCarrying) != 0, c.stands) << c.what;
        EXPECT_EQ((player->collision->flags & kCollisionResting) != 0, c.stands) << c.what;
        // Pushed out past an end clears the hit mark.
        if (c.pastEnd) {
            EXPECT_FALSE(player->flags & kWorkHit) << c.what;
        }
        EXPECT_EQ(log->position.x, 0.0f) << c.what;   // the cylinder never gives way to a player
    }
}

} // namespace
