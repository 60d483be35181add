// The bobbing iron ball's rise, wait, accelerating fall and wait.
#include <gtest/gtest.h>

#include "objects/common/iron_balls.h"
#include "object_fixture.h"
#include "player/collision/collision_info.h"

namespace {

using objtest::ObjectTest;

class IronBallTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        ResetCollisionLists();
        PlacePlayer0(0, 0, 0);
    }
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
    int landed = -1;
    for (int i = 40; i < 160 && landed < 0; ++i)
        if (modes[i] == kBallBottom) landed = i;
    ASSERT_EQ(landed, 60);
    EXPECT_EQ(heights[landed], 100.0f);
    EXPECT_EQ(modes[landed + 30], kBallBottom);
    EXPECT_EQ(modes[landed + 31], kBallRising);
    EXPECT_EQ(heights[landed + 31], 100.0f);
    EXPECT_EQ(heights[landed + 32], 102.0f);
}

TEST_F(IronBallTest, GroundWatchersTakeStaggeredCountdowns) {
    IronBallStaggerCounter = 7;
    const uint8_t want[] = {7, 8, 0, 1};
    for (uint8_t w : want) EXPECT_EQ(Spawn(10, 1, 1)->work->subMode, w);
    EXPECT_EQ(Spawn(10, 1, 0)->work->subMode, kBallNoGroundWatch);
    EXPECT_EQ(IronBallStaggerCounter, 2);
}

} // namespace
