// The bobbing iron ball's rise, wait, accelerating fall and wait, and the
// balls swinging on their chains around a bobbing pivot.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "objects/common/iron_balls.h"
#include "fields/field_destructors.h"
#include "objects/common_routines.h"
#include "object_fixture.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "tests/player/land_fixture.h"

namespace {

using objtest::ObjectTest;

class IronBallTest : public ObjectTest {
protected:
    // The lists are emptied after the base set-up, and player 0 is put at the origin, 100 below
    // where the balls spawn.
    void SetUp() override {
        ObjectTest::SetUp();
        ResetCollisionLists();
        PlacePlayer0(0, 0, 0);
    }
    // Rise height and speed go into scale.x and scale.y, and rotation.z switches the ground watch.
    // The one pass run here is the set-up, so a test's first own pass is the first that moves the
    // ball.
    Task* Spawn(float range, float speed, int32_t watch) {
        Task* t = CreateTask(kTaskWork, 3, InitBobbingIronBall);
        t->work->position = {0, 100.0f, 0};
        t->work->scale = {range, speed, 0};
        t->work->rotation.z = watch;
        RunAllTasks();
        return t;
    }
};

TEST_F(IronBallTest, RisesWaitsCrashesFasterAndFasterAndWaitsAgain) {
    Task* t = Spawn(-20.0f, -2.0f, 0); // signs are dropped
    std::vector<int> modes;
    std::vector<float> heights;
    for (int i = 0; i < 160; ++i) {
        RunAllTasks();
        // Lists are emptied after each pass so that registrations do not pile up over the 160
        // passes.
        ResetCollisionLists();
        modes.push_back(t->work->mode);
        heights.push_back(t->work->position.y);
    }
    // 10 passes up at 2.0, 31 at the top.
    EXPECT_EQ(heights[0], 102.0f);
    EXPECT_EQ(heights[9], 120.0f);
    EXPECT_EQ(modes[9], kBallTop);
    EXPECT_EQ(modes[39], kBallTop);
    EXPECT_EQ(modes[40], kBallFalling);
    // The fall steps grow by 0.1 a pass from the pass after the turn: 20 units take 20 passes.
    EXPECT_NEAR(heights[40], 120.0f, 1e-4f);
    EXPECT_NEAR(heights[41], 119.9f, 1e-4f);
    EXPECT_NEAR(heights[42], 119.7f, 1e-4f);
    // After n falling passes the drop is 0.1 * n * (n + 1) / 2: 19.0 at n = 19 and 21.0 at n = 20.
    // The ball thus lands 20 passes after index 40, and the overshoot to 99 is held at 100.
    int landed = -1;
    for (int i = 40; i < 160 && landed < 0; ++i)
        if (modes[i] == kBallBottom) landed = i;
    // Must stop the test on failure, because landed indexes the vectors below.
    ASSERT_EQ(landed, 60);
    EXPECT_EQ(heights[landed], 100.0f);
    // The bottom wait also spans 31 passes, and again the turning pass leaves the height alone, so
    // 102 appears one pass later.
    EXPECT_EQ(modes[landed + 30], kBallBottom);
    EXPECT_EQ(modes[landed + 31], kBallRising);
    EXPECT_EQ(heights[landed + 31], 100.0f);
    EXPECT_EQ(heights[landed + 32], 102.0f);
}

TEST_F(IronBallTest, GroundWatchersTakeStaggeredCountdowns) {
    // A watching ball takes the counter's present value and then advances it, with 8 followed by
    // 0. The ball without a watch takes none, so after 7, 8, 0, 1 the counter stays at 2.
    IronBallStaggerCounter = 7;
    const uint8_t want[] = {7, 8, 0, 1};
    for (uint8_t w : want) EXPECT_EQ(Spawn(10, 1, 1)->work->subMode, w);
    EXPECT_EQ(Spawn(10, 1, 0)->work->subMode, kBallNoGroundWatch);
    EXPECT_EQ(IronBallStaggerCounter, 2);
}

// ---- swinging balls ----

class SwingingBallTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        ResetCollisionLists();
        PlacePlayer0(0, 0, 0);
    }
    // The pivot model may point at a test's local, so it is cleared here, where it also happens
    // after a failed ASSERT, and before the base tear-down runs.
    void TearDown() override {
        IronBallPivotModel = nullptr;
        ObjectTest::TearDown();
    }
    // A pivot at (0, 100, 0), run until its balls have swung once.
    Task* Spawn(float arm, float range, float options, Angle spin = 0) {
        Task* t = CreateTask(kTaskWork | kTaskExtWork, 3, InitSwingingIronBall);
        t->work->position = {0, 100.0f, 0};
        // The third value packs the options as decimal digits, and rotation.y is the spin added to
        // the balls on each pass.
        t->work->scale = {arm, range, options};
        t->work->rotation.y = spin;
        for (int i = 0; i < 3; ++i) Pass();
        return t;
    }
    // Empties the collision lists after the tasks ran. A test that reads the counts of a pass has
    // to call RunAllTasks itself.
    static void Pass() {
        RunAllTasks();
        ResetCollisionLists();
    }
    // Gives the balls of a pivot or the chain links of a ball. The pointers are of no use once the
    // parent is freed.
    static std::vector<Task*> Children(Task* t) {
        std::vector<Task*> out;
        for (Task* c = t->firstChild; c; c = c->next) out.push_back(c);
        return out;
    }
    static float Distance(const Vec3& a, const Vec3& b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }
};

TEST_F(SwingingBallTest, ArmLengthSetsTheChainAndTheBallsReach) {
    struct Case { float arm; size_t links; float reach; float lastLink; };
    // The rows fit a reach of 40 + 4 * arm and links at 6 + 4 * i from the pivot. For arm 0.5, i
    // runs from 0 to 7 because 7 < 7.5, which makes 8 links with the last at 34 and the ball at
    // 42.
    const Case cases[] = {
        {-5.0f, 2, 20.0f, 10.0f},
        {-9.0f, 2, 20.0f, 10.0f},   // held at -5
        {0.0f, 7, 40.0f, 30.0f},
        {0.5f, 8, 42.0f, 34.0f},    // links while i < arm + 7
        {50.0f, 57, 240.0f, 230.0f},
        {75.0f, 57, 240.0f, 230.0f}, // held at 50
    };
    for (const Case& c : cases) {
        // A bob range of 0 keeps the pivot at its set height while the distances are measured.
        Task* pivot = Spawn(c.arm, 0.0f, 0.0f);
        const std::vector<Task*> balls = Children(pivot);
        ASSERT_EQ(balls.size(), 2u) << c.arm;
        for (Task* ball : balls) {
            const std::vector<Task*> links = Children(ball);
            EXPECT_EQ(links.size(), c.links) << c.arm;
            EXPECT_NEAR(Distance(ball->work->position, pivot->work->position), c.reach, 1e-3f) << c.arm;
            float farthest = 0.0f;
            for (Task* l : links) farthest = std::max(farthest, Distance(l->work->position, pivot->work->position));
            EXPECT_NEAR(farthest, c.lastLink, 1e-3f) << c.arm;
        }
        // Opposite each other on the swing circle.
        EXPECT_NEAR(Distance(balls[0]->work->position, balls[1]->work->position), 2 * c.reach, 1e-2f) << c.arm;
        // The extra pass lets the task lists drop the freed pivot and its children before the next
        // case spawns.
        FreeTask(pivot);
        Pass();
    }
}

TEST_F(SwingingBallTest, ScaleZDigitsChooseBallsChainShadowAndBobSpeed) {
    struct Case { float z; uint8_t bits; size_t balls; uint16_t bobStep; uint16_t shapes; };
    // Shapes registered in a pass: each ball and, unless the chain is off,
    // its two links (arm -5).
    const Case cases[] = {
        {0.0f, 0, 2, 256, 6},
        {1.0f, kPivotOneBall, 1, 256, 3},
        {10.0f, kPivotNoShadow, 2, 256, 6},
        {80.0f, kPivotNoShadow, 2, 256, 6},
        {90.0f, kPivotShadowEveryPass, 2, 256, 6},
        {100.0f, kPivotNoChain, 2, 256, 2},
        {-111.9f, kPivotNoChain | kPivotNoShadow | kPivotOneBall, 1, 256, 1},
        {2345.0f, kPivotNoChain | kPivotNoShadow | kPivotOneBall, 1, 256 + 1024, 1},
    };
    for (const Case& c : cases) {
        Task* pivot = Spawn(-5.0f, 0.0f, c.z);
        EXPECT_EQ(pivot->work->subMode, c.bits) << c.z;
        EXPECT_EQ(Children(pivot).size(), c.balls) << c.z;
        const uint16_t before = pivot->work->spareWord;
        // Not Pass(), which would empty the counts compared below. The cast on the difference
        // keeps the step right when the 16-bit bob angle wraps.
        RunAllTasks();
        EXPECT_EQ(static_cast<uint16_t>(pivot->work->spareWord - before), c.bobStep) << c.z;
        EXPECT_EQ(CollisionKindCounts[4], c.shapes) << c.z;
        ResetCollisionLists();
        FreeTask(pivot);
        Pass();
    }
}

TEST_F(SwingingBallTest, PivotBobsAndBallsSpinAtTheHeldSpeed) {
    struct Case { Angle set; Angle kept; };
    // The spin is read as a signed 16-bit value and held to 0x1000 either way: 0xE000 is -0x2000,
    // which becomes -0x1000, kept as 0xF000.
    const Case spins[] = {
        {0x0800, 0x0800}, {0x1000, 0x1000}, {0x2000, 0x1000}, {0x7FFF, 0x1000},
        {0x8000, 0xF000}, {0xE000, 0xF000}, {0xF800, 0xF800}, {-0x800, 0xF800},
    };
    for (const Case& c : spins) {
        Task* pivot = Spawn(-5.0f, 0.0f, 0.0f, c.set);
        EXPECT_EQ(pivot->work->rotation.y, c.kept) << c.set;
        Task* ball = pivot->firstChild;
        const Angle before = ball->work->rotation.y;
        RunAllTasks();
        ResetCollisionLists();
        // Masking to 16 bits makes a kept 0xF800 act as a step back by 0x800.
        EXPECT_EQ(ball->work->rotation.y, (before + c.kept) & 0xFFFF) << c.set;
        FreeTask(pivot);
        Pass();
    }
    // A bob range of 20 moves the pivot between its set height and 20 above.
    Task* pivot = Spawn(0.0f, 20.0f, 0.0f);
    float low = 1e9f, high = -1e9f;
    // 256 passes of 256 make 65536, one full turn, so the pivot meets both ends of its bob.
    for (int i = 0; i < 256; ++i) {
        // Read before the pass because the pivot places itself with this angle and only then
        // advances it.
        const uint16_t angle = pivot->work->spareWord;
        Pass();
        EXPECT_NEAR(pivot->work->position.y, 100.0f + (kvSin(angle) + 1.0f) * 10.0f, 1e-4f);
        low = std::min(low, pivot->work->position.y);
        high = std::max(high, pivot->work->position.y);
    }
    EXPECT_NEAR(low, 100.0f, 1e-3f);
    EXPECT_NEAR(high, 120.0f, 1e-3f);
}

TEST_F(SwingingBallTest, ShadowGroundIsSearchedEveryFortyPassesUntilFound) {
    LandWorld world;
    LandBuilder land;
    land.Piece(land.Node(land.FloorQuad(-80, -80, 80, 80, 0)), kLandSolid);
    world.Use(land.Table());
    PlacePlayer0(0, 0, 0);
    world.Update();
    struct Case { float z; int foundAfter; };
    // Counts are in ball passes, with -1 for never: no digit waits for the 40th pass, tens digit 9
    // searches at once and tens digit 1 does not search.
    const Case cases[] = {{0.0f, 40}, {90.0f, 1}, {10.0f, -1}};
    for (const Case& c : cases) {
        Task* pivot = Spawn(-5.0f, 0.0f, c.z); // the balls have run once
        Task* ball = pivot->firstChild;
        // Spawn already gave the ball its first pass, so that one is checked here and the loop
        // starts at 2. Running on to 45 goes past the 40th pass, so a ball without a shadow is
        // seen to skip it.
        int found = (ball->work->subMode & kBallGroundFound) ? 1 : -1;
        for (int pass = 2; pass <= 45 && found < 0; ++pass) {
            Pass();
            if (ball->work->subMode & kBallGroundFound) found = pass;
        }
        EXPECT_EQ(found, c.foundAfter) << c.z;
        if (found > 0) {
            EXPECT_EQ(ball->work->scale.z, 0.0f) << c.z;
        }
        FreeTask(pivot);
        Pass();
    }
}

TEST_F(SwingingBallTest, PivotNodeFollowsTheBobAndIsFreedWithThePivot) {
    Model model{};
    model.radius = 5.0f;
    ObjectNode templ{};
    templ.model = &model;
    IronBallPivotModel = &templ;
    // Counts are compared with this starting value, so entries already in the list do not matter.
    const int32_t registered = DynamicCollisionList.count;
    Task* pivot = Spawn(-5.0f, 20.0f, 0.0f);
    auto* node = static_cast<ObjectNode*>(pivot->work->objectPtr);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(DynamicCollisionList.count, registered + 1);
    Pass();
    EXPECT_EQ(node->position.y, pivot->work->position.y);
    // Player 0's body 100 below is out of the model's reach plus 20.
    static const CollisionEntry body = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, {0, 0, 0}};
    ASSERT_NE(InitCollision(player0, &body, 1, 0), 0u);
    Pass();
    EXPECT_EQ(pivot->work->flags & kPlayerNearObject, 0);
    // 20 below the pivot is within 5 + 20 = 25. The bob moves the pivot by about 0.25 at most in
    // the coming pass, too little to change the answer.
    GetCollisionEntry(player0->work, 0)->centre = {0, pivot->work->position.y - 20.0f, 0};
    Pass();
    EXPECT_NE(pivot->work->flags & kPlayerNearObject, 0);
    const std::vector<Task*> balls = Children(pivot);
    // Shows that there were balls to end, without which the null firstChild below would prove
    // nothing.
    ASSERT_EQ(balls.size(), 2u);
    // The pivot's own destructor frees the node and ends the balls with it.
    ASSERT_EQ(pivot->destructor, FreeDynColAndDelete);
    pivot->destructor(pivot);
    EXPECT_EQ(pivot->firstChild, nullptr);
    EXPECT_EQ(pivot->work->objectPtr, nullptr);
    EXPECT_EQ(DynamicCollisionList.count, registered);
    // The destructor has already run by hand, so it is taken off before FreeTask to keep it from
    // running twice. The last count confirms that nothing more was removed.
    pivot->destructor = nullptr;
    FreeTask(pivot);
    Pass();
    EXPECT_EQ(DynamicCollisionList.count, registered);
}

} // namespace
