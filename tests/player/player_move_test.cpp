// A player moving against fixture land: falling, landing, ledges, walls,
// moving platforms, the table variant, and a long run with random input.
#include <gtest/gtest.h>

#include "events/player_control.h"
#include "player/land/ground_cache.h"
#include "player_fixture.h"

namespace {

void Stick(int32_t angle, float strength) { GatedAnalogTable[0] = {static_cast<uint32_t>(angle), strength}; }

TEST(PlayerMoveTest, AFallLandsOnTheFloor) {
    PlayerWorld world;
    LandBuilder b;
    b.Piece(b.FloorQuad(-50, -50, 50, 50, 0), kLandSolid);
    world.Use(b.Table());
    ASSERT_NE(world.Spawn(0, 0, {0, 30, 0}), nullptr);
    world.Step();
    int frames = 0;
    while (!(PlayerTaskWorks[0]->flags & kPlayerOnGround) && frames < 200) {
        world.Step();
        ++frames;
    }
    ASSERT_LT(frames, 200);
    EXPECT_NEAR(PlayerTaskWorks[0]->position.y, 0.0f, 0.05f);
    EXPECT_EQ(GetPlayerWork(0)->groundNode, b.Table()->entries[0].object);
    for (int i = 0; i < 30; ++i) world.Step();
    EXPECT_NEAR(PlayerTaskWorks[0]->position.y, 0.0f, 0.05f);
    EXPECT_TRUE(PlayerTaskWorks[0]->flags & kPlayerOnGround);
    EXPECT_NEAR(GetPlayerWork(0)->upHeight, 1.0f, 1e-5f);
}

TEST(PlayerMoveTest, ASlowWalkStopsAtALedgeAndAFastOneWalksOff) {
    // A gentle stick (at most 0.9) at walking speed is pulled back half a
    // step and stopped on the pass it loses the ground; a full stick or a
    // run goes on over the edge.
    struct Case { float speed, stick; bool stops; };
    for (const Case& c : {Case{1.6f, 0.5f, true}, Case{3.0f, 1.0f, false}, Case{1.0f, 1.0f, false}}) {
        PlayerWorld world;
        LandBuilder b;
        b.Piece(b.FloorQuad(-50, -50, 10, 50, 0), kLandSolid);
        world.Use(b.Table());
        ASSERT_NE(world.Spawn(0, 0, {0, 0.5f, 0}), nullptr);
        for (int i = 0; i < 10; ++i) world.Step();
        ASSERT_TRUE(PlayerTaskWorks[0]->flags & kPlayerOnGround);
        Stick(0, c.stick);
        float before = 0.0f;
        int pass = 0;
        for (; pass < 60 && (PlayerTaskWorks[0]->flags & kPlayerOnGround); ++pass) {
            before = PlayerTaskWorks[0]->position.x;
            world.Step(c.speed);
        }
        ASSERT_LT(pass, 60);
        const float step = c.speed * c.stick;
        EXPECT_GT(before, 9.0f);
        if (c.stops) {
            EXPECT_NEAR(PlayerTaskWorks[0]->position.x, before - step * 0.5f, 1e-4f);
            EXPECT_EQ(PlayerWorld::Motion(0)->velocity.x, 0.0f);
            EXPECT_GE(PlayerTaskWorks[0]->position.y, 0.0f);   // not a step down
        } else {
            EXPECT_GT(PlayerTaskWorks[0]->position.x, before);
        }
    }
}

TEST(PlayerMoveTest, WallHitResultsByAngleAndSpeed) {
    struct Case { float speed; Vec3 back; int32_t result; };
    // Back along the move, against a wall whose normal is +x.
    const Case cases[] = {
        {3.7f, {1, 0, 0}, kMoveStopped},          // head-on at parameter 12
        {3.69f, {1, 0, 0}, kMoveTouched},
        {15.0f, {1, 0, 1}, kMoveStopped},         // too fast at any angle up to 90 degrees
        {3.7f, {1, 0, 0.7f}, kMoveTouched},       // 35 degrees off
        {3.7f, {-1, 0, 1}, kMoveNothing},         // moving away from it
    };
    for (const Case& c : cases) {
        PlayerWorld world;
        Task* t = world.Spawn(0, 0, {0, 0, 0});
        ASSERT_NE(t, nullptr);
        PlayerWork* pw = GetPlayerWork(0);
        SphereSweepRecord& s = *pw->sweep;
        s.orientedNormal = {1, 0, 0};
        s.user = {0, 1, 0};
        s.rest = {0, 5, 0};
        const Vec3 p0 = c.back;
        const Vec3 centre{0, 5, 0};
        t->work->flags = kPlayerOnGround;
        pw->localSpeed.x = c.speed;
        EXPECT_EQ(HandlePlayerWallHit(&s, t->work, pw, t->motionWork, &p0, &centre, 0, kLandSolid), c.result)
            << c.speed << " " << c.back.x << "," << c.back.z;
    }
}

TEST(PlayerMoveTest, APlatformWithACarryRecordCarriesThePlayer) {
    PlayerWorld world;
    LandBuilder b;
    Model* deck = b.FloorQuad(-20, -20, 20, 20, 0);
    Task* platform = CreateTask(kTaskWork | kTaskExtWork, 3, NullFunction);
    ASSERT_NE(platform, nullptr);
    ObjectNode* node = AllocDynamicObject();
    ASSERT_NE(node, nullptr);
    *node = ObjectNode{0, deck, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
    platform->extWork->Carry(0) = {nullptr, {0, 0x100, 0}, {0.25f, 0, 0}};
    RegisterDynamicCollision(kLandSolid | kLandRebuild, platform, node);
    world.Use(nullptr);
    ASSERT_NE(world.Spawn(0, 0, {0, 2, 0}), nullptr);
    UpdateGroundCollisionCache();
    for (int i = 0; i < 10; ++i) {
        world.Step();
        node->position.x += 0.25f;
    }
    ASSERT_TRUE(PlayerTaskWorks[0]->flags & kPlayerOnGround);
    EXPECT_EQ(GetPlayerWork(0)->standingOn, platform);
    const float x0 = PlayerTaskWorks[0]->position.x;
    const int32_t yaw0 = PlayerTaskWorks[0]->rotation.y;
    for (int i = 0; i < 20; ++i) {
        world.Step();
        node->position.x += 0.25f;
    }
    EXPECT_NEAR(PlayerTaskWorks[0]->position.x - x0, 5.0f, 0.3f);
    EXPECT_EQ((PlayerTaskWorks[0]->rotation.y - yaw0) & 0xFFFF, 20 * 0x100);
    EXPECT_NEAR(PlayerTaskWorks[0]->position.y, 0.0f, 0.1f);
    // Switched off by its owner, the platform is no ground any more.
    platform->work->flags &= ~kTaskDynamicCollision;
    for (int i = 0; i < 5; ++i) world.Step();
    EXPECT_EQ(GetPlayerWork(0)->standingOn, nullptr);
    EXPECT_LT(PlayerTaskWorks[0]->position.y, -0.2f);
}

TEST(PlayerMoveTest, ThePinballTablesUseTheirOwnCollision) {
    // The table collision keeps no moving-surface contact; the general one does.
    struct Case { int16_t level, act; int32_t moving; };
    for (const Case& c : {Case{9, 2, 0}, Case{9, 3, 0}, Case{1, 0, 1}}) {
        PlayerWorld world;
        CurrentLevel = c.level;
        CurrentAct = c.act;
        LandBuilder b;
        b.Piece(b.FloorQuad(-50, -50, 50, 50, 0), kLandSolid | kSurfaceMoving);
        world.Use(b.Table());
        ASSERT_NE(world.Spawn(0, 0, {0, 3, 0}), nullptr);
        world.Step();
        world.Step();
        EXPECT_EQ(MovingSurfaceContact, c.moving) << c.level << "/" << c.act;
    }
}

// On the tables a slide longer than 4.1 goes in pieces of 4.1: each piece
// leaves the move's whole length less 4.1 for the next, and the pass starts
// again. A move of (10, -5, 0) into a flat floor slides 10 at once elsewhere,
// but 4.1 + 4.1 + (sqrt 125 - 8.2) = sqrt 125 along the table floor.
TEST(PlayerMoveTest, TheTablesCutALongSlideIntoPiecesOf4Point1) {
    struct Case {
        int16_t level, act;
        float along;
    };
    for (const Case& c : {Case{9, 2, std::sqrt(125.0f)}, Case{9, 3, std::sqrt(125.0f)}, Case{1, 0, 10.0f}}) {
        PlayerWorld world;
        CurrentLevel = c.level;
        CurrentAct = c.act;
        LandBuilder b;
        b.Piece(b.FloorQuad(-50, -20, 50, 20, 0), kLandSolid);
        world.Use(b.Table());
        Task* t = world.Spawn(0, 0, {0, 0, 0});
        ASSERT_NE(t, nullptr);
        for (int i = 0; i < 5; ++i) world.Step();   // settled on the floor
        ASSERT_TRUE(t->work->flags & kPlayerOnGround);
        PlayerWork* pw = GetPlayerWork(0);
        PlayerWorld::Motion(0)->velocity = {10, -5, 0};
        pw->localSpeed = {10, 0, 0};
        PlayerGroundContact(t->work, t->motionWork, pw);
        EXPECT_NEAR(t->work->position.x, c.along, 1e-3f) << c.level << "/" << c.act;
        EXPECT_NEAR(t->work->position.y, 0.0f, 1e-3f) << c.level << "/" << c.act;
        EXPECT_TRUE(t->work->flags & kPlayerOnGround) << c.level << "/" << c.act;
    }
}

// Stairs, a slope up to a plateau, a wall and a gap over a pit; a catch floor
// below all. Heights of the surfaces the player may stand on, by region.
struct Course {
    LandBuilder b;
    Course() {
        b.Piece(b.FloorQuad(-100, -60, 0, 60, 0), kLandSolid);
        b.Piece(b.Wall(-100, -60, 60, -5, 40), kLandSolid);
        for (int i = 0; i < 5; ++i)   // stairs toward -z, 2 units a step
            b.Piece(b.FloorQuad(-60, -60 - 8 * (i + 1), -20, -60 - 8 * i, 2.0f * (i + 1)), kLandSolid);
        b.Piece(b.Ramp(0, -60, 40, 60, 0, 15), kLandSolid);
        b.Piece(b.FloorQuad(40, -60, 80, 60, 15), kLandSolid);
        b.Piece(b.FloorQuad(95, -60, 140, 60, 15), kLandSolid);
        b.Piece(b.FloorQuad(80, -60, 95, 60, -20), kLandSolid);   // the pit
        b.Piece(b.FloorQuad(-300, -300, 300, 300, -40), kLandSolid);
    }
    // The surfaces over (x, z), away from their edges.
    static int SurfacesOver(float x, float z, float* h) {
        constexpr float m = 6.0f;
        int n = 0;
        if (z > -60 + m && z < 60 - m) {
            if (x > -100 + m && x < -m) h[n++] = 0;
            if (x > m && x < 40 - m) h[n++] = 15.0f * x / 40.0f;
            if (x > 40 + m && x < 80 - m) h[n++] = 15;
            if (x > 95 + m && x < 140 - m) h[n++] = 15;
            if (x > 80 + m && x < 95 - m) h[n++] = -20;
        }
        for (int i = 0; i < 5; ++i)
            if (x > -60 + m && x < -20 - m && z > -60 - 8 * (i + 1) + 1 && z < -60 - 8 * i - 1) h[n++] = 2.0f * (i + 1);
        if (x > -300 + m && x < 300 - m && z > -300 + m && z < 300 - m) h[n++] = -40;
        return n;
    }
};

TEST(PlayerMoveTest, RandomWalksOnTheCourseStayOutOfTheGeometry) {
    PlayerWorld world;
    Course course;
    world.Use(course.b.Table());
    ASSERT_NE(world.Spawn(0, 0, {-50, 1, 0}), nullptr);
    uint32_t seed = 0x2468ACE1u;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    int32_t angle = 0;
    float strength = 0.0f;
    int grounded = 0;
    Vec3 last = PlayerTaskWorks[0]->position;
    for (int pass = 0; pass < 600; ++pass) {
        if (pass % 20 == 0) {
            angle = static_cast<int32_t>(next() * 2);
            strength = (next() % 4) / 3.0f;
        }
        Stick(angle, strength);
        world.Step(2.5f);
        const Vec3 p = PlayerTaskWorks[0]->position;
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << pass;
        ASSERT_GT(p.y, -40.5f) << "fell through the catch floor at pass " << pass;
        if (std::fabs(p.z) < 54.0f && last.x >= -100.0f) {
            ASSERT_GT(p.x, -100.5f) << "went through the wall at pass " << pass;
        }
        // Whatever was under the feet last pass is still under them.
        float h[8];
        const int n = Course::SurfacesOver(p.x, p.z, h);
        for (int i = 0; i < n; ++i) {
            if (last.y >= h[i] - 0.05f) {
                ASSERT_GT(p.y, h[i] - 0.5f) << "through the ground at pass " << pass;
            }
        }
        grounded += (PlayerTaskWorks[0]->flags & kPlayerOnGround) != 0;
        last = p;
    }
    EXPECT_GT(grounded, 300);
}

} // namespace
