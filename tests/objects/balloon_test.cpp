// The goal balloon catches only Ryn, clears the stage once and carries her up.
#include <gtest/gtest.h>

#include "core/flow/stage.h"
#include "objects/common/balloon.h"
#include "object_fixture.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"

namespace {

using objtest::ObjectTest;

class BalloonTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        ResetCollisionLists();
    }
    static int ClearTasks() {
        int n = 0;
        for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next) n += t->exec == StageClearWaitTask;
        return n;
    }
};

TEST_F(BalloonTest, CatchesOnlyRynAtTheBasketAndCarriesHerUp) {
    for (const uint32_t character : {0u, 2u, 5u}) {
        SetUp();
        // Standing at the basket, which bobs at most 4 below 22 under the balloon.
        TaskWork* p = PlacePlayer0(0, -22.0f, 0);
        p->objectWord = character << 8;
        Task* b = CreateTask(kTaskWork, 3, BalloonMain);
        for (int i = 0; i < 5; ++i) {
            RunAllTasks();
            ResetCollisionLists();
        }
        if (character != 5) {
            EXPECT_EQ(b->work->mode, kBalloonWaiting) << character;
            EXPECT_EQ(ClearTasks(), 0) << character;
            EXPECT_EQ(p->subMode, 0) << character;
        } else {
            EXPECT_GE(b->work->mode, kBalloonCatching);
            EXPECT_EQ(p->subMode, 12);
            int rising = 0;
            for (int i = 0; i < 40; ++i) {
                RunAllTasks();
                rising += b->work->mode == kBalloonRising;
            }
            EXPECT_GE(rising, 25); // the dip lasts about ten passes
            EXPECT_EQ(ClearTasks(), 1);
            // Held in the basket, 24 below the balloon's lifted point.
            EXPECT_NEAR(p->position.y, b->work->position.y + b->work->workFloatB - 24.0f, 1e-4f);
            EXPECT_GT(b->work->workFloatB, 0.0f);
        }
        DestroyAllTasks();
    }
}

TEST(BalloonShadow, ShrinksWithTheLiftAndNeverTurnsNegative) {
    // 4.8 less the lift, down to none; at the top of the rise (344) there is
    // no shadow rather than a mirrored one 339 units wide.
    const std::pair<float, float> cases[] = {{-4.0f, 8.8f}, {0.0f, 4.8f}, {4.0f, 0.8f}, {4.8f, 0.0f}, {5.0f, 0.0f},
                                             {344.0f, 0.0f}};
    for (auto [offset, size] : cases) EXPECT_NEAR(BalloonShadowSize(offset), size, 1e-5f) << offset;
}

} // namespace
