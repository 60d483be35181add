// The beach's bush throws up leaves only for a player running through it on
// the ground, a pair at a time; the leaves rise and sink about their hover
// height and last 600 frames.
#include <gtest/gtest.h>

#include "stages/tidemarl/plants.h"
#include "tests/stages/stage_object_fixture.h"

namespace {

class PlantsTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        PlayerWorks[0] = &playerWork_;
        bush_ = CreateTask(kTaskWork, 3, K2Main);
        bush_->work->position = {100.0f, 0.0f, 100.0f};
    }
    void TearDown() override {
        PlayerWorks[0] = nullptr;
        StageObjectTest::TearDown();
    }
    void PlayerAt(float dx, float speed, uint16_t groundFlags) {
        player_->work->position = {100.0f + dx, 0.0f, 100.0f};
        player_->work->flags = groundFlags;
        playerWork_.localSpeed.x = speed;
    }
    static int Leaves() {
        int n = 0;
        for (Task* t = TaskListHeads[5]; t != nullptr; t = t->next)
            if (t->exec == LeafExec) ++n;
        return n;
    }
    PlayerWork playerWork_{};
    Task* bush_ = nullptr;
};

TEST_F(PlantsTest, BushRaisesLeavesOnlyForAPlayerRunningThroughItOnTheGround) {
    struct Case {
        const char* what;
        float dx, speed;
        uint16_t ground;
        int leaves;
    } cases[] = {
        {"running through", 10.0f, 0.8f, 0x0001, 2},
        {"exactly at the run speed", 10.0f, kBushRunSpeed, 0x0001, 0},
        {"in the air", 10.0f, 3.0f, 0x0000, 0},
        {"at the touch radius", kBushTouchRadius, 3.0f, 0x0001, 0},
        {"just inside it", kBushTouchRadius - 0.5f, 3.0f, 0x0002, 2},
    };
    for (const Case& c : cases) {
        DestroyAllTasks();
        player_ = CreateTask(kTaskWork, 1, NullFunction);
        PlayerTasks[0] = player_;
        PlayerTaskWorks[0] = player_->work;
        bush_ = CreateTask(kTaskWork, 3, K2Main);
        bush_->work->position = {100.0f, 0.0f, 100.0f};
        PlayerAt(c.dx, c.speed, c.ground);
        RunAllTasks(); // set-up and the first touch test
        EXPECT_EQ(Leaves(), c.leaves) << c.what;
    }
}

TEST_F(PlantsTest, APlayerWhoKeepsRunningThroughRaisesAPairEveryElevenFrames) {
    PlayerAt(5.0f, 2.0f, 0x0001);
    for (int frame = 0; frame < 2 * kBushLeafInterval + 1; ++frame) RunAllTasks();
    EXPECT_EQ(Leaves(), 2 * 3); // frames 0, 11 and 22
}

TEST_F(PlantsTest, LeafRisesPastItsHoverHeightSinksNoFasterThanItsLimitAndDiesAfter600Frames) {
    Task* leaf = CreateTask(kTaskWork, 5, LeafExec);
    TaskWork* tw = leaf->work;
    tw->position = {100.0f, 0.0f, 100.0f};
    tw->workFloatB = 10.0f; // hover height
    tw->scale.y = 3.0f;     // rising
    RunAllTasks();
    ASSERT_EQ(tw->mode, kLeafRising);
    EXPECT_GE(tw->subMode, 16);
    EXPECT_LT(tw->subMode, 48);
    bool sank = false, roseAgain = false;
    float lowestSinkingSpeed = 0.0f;
    for (int frame = 1; frame < kLeafLife - 1; ++frame) {
        const bool sinkingStep = tw->mode == kLeafSinking;
        RunAllTasks();
        if (sinkingStep && tw->scale.y < lowestSinkingSpeed) lowestSinkingSpeed = tw->scale.y;
        if (tw->mode == kLeafSinking) {
            sank = true;
            EXPECT_GT(tw->position.y - tw->scale.y * 0.1f, 10.0f - 1.0f); // it only sinks from above
        } else if (sank) {
            roseAgain = true;
        }
    }
    EXPECT_TRUE(sank);
    EXPECT_TRUE(roseAgain);
    EXPECT_FLOAT_EQ(lowestSinkingSpeed, -0.67f); // a long sink reaches the limit and stays at it
    EXPECT_EQ(Leaves(), 1);
    RunAllTasks(); // the 600th frame of its life
    EXPECT_EQ(Leaves(), 0);
}

} // namespace
