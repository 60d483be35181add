// The pickup row: the queue as a store, and the display task's slide-in,
// hold and slide-out counted in passes.
#include <gtest/gtest.h>

#include "core/flow/game_state.h"
#include "frontend/hud/hud.h"
#include "objects/common/pickup_queue.h"
#include "objects/common_routines.h"
#include "object_fixture.h"

namespace {

using objtest::ObjectTest;

// Calls the display task's routine directly, so one call is one pass and no other task runs in
// between.
class PickupQueueTest : public ObjectTest {
protected:
    void SetUp() override {
        ObjectTest::SetUp();
        // The queue is a global, so icons left by an earlier test would shift the counts.
        ClearPickupQueue();
        HudHidden = 0xFF; // the state is what is tested, not the drawing
    }
    void TearDown() override {
        HudHidden = 0;
        ObjectTest::TearDown();
    }
    Task* StartDisplay() {
        Task* t = CreatePickupQueueDisplay();
        EXPECT_NE(t, nullptr);
        // The first call is the set-up, which also picks the routine for later passes; it is not
        // counted in the tests.
        t->exec(t);
        return t;
    }
    static void Passes(Task* t, int n) {
        for (int i = 0; i < n; ++i) t->exec(t);
    }
};

// The row holds ten. The eleventh push drops icon 1 and moves the others down, so entry i holds
// icon i + 2. Popping an empty row gives -1.
TEST_F(PickupQueueTest, AFullRowDropsItsOldestIconAndPopsNewestFirst) {
    for (uint8_t icon = 1; icon <= 11; ++icon) PushPickupIcon(icon);
    EXPECT_EQ(GetPickupCount(), kPickupQueueSize);
    for (int i = 0; i < kPickupQueueSize; ++i) {
        EXPECT_EQ(PickupQueue.entries[i].icon, i + 2) << i;
        EXPECT_FLOAT_EQ(PickupQueue.entries[i].scale, 2.5f) << i;
    }
    EXPECT_EQ(PickupQueue.showRequest, 1u);
    for (int expected = 11; expected >= 2; --expected) EXPECT_EQ(PopPickupIcon(), expected);
    EXPECT_EQ(PopPickupIcon(), -1);
    EXPECT_EQ(GetPickupCount(), 0);
    PushPickupIcon(7);
    EXPECT_EQ(GetPickupCount(), 1);
    EXPECT_EQ(PickupQueue.entries[0].icon, 7);
}

TEST_F(PickupQueueTest, TheGardenStagesEndTheDisplayAndOtherStagesRunIt) {
    const struct {
        int16_t level;
        bool runs;
    } cases[] = {{1, true}, {26, true}, {38, true}, {39, false}, {40, false}, {41, false}, {42, true}};
    for (const auto& c : cases) {
        CurrentLevel = c.level;
        Task* t = StartDisplay();
        // On levels 39 to 41 the set-up hands the task to the freeing routine in place of the
        // display routine.
        EXPECT_EQ(t->exec == PickupQueueDisplay, c.runs) << c.level;
        EXPECT_EQ(t->exec == FreeTaskThunk, !c.runs) << c.level;
        EXPECT_TRUE(t->display != nullptr) << c.level;
        DestroyTask(t);
    }
}

TEST_F(PickupQueueTest, TheRowSlidesInHoldsAndSlidesOutAfterThePause) {
    Task* t = StartDisplay();
    TaskWork* tw = t->work;
    Passes(t, 3);
    EXPECT_EQ(tw->mode, kPickupHidden); // nothing to show yet
    PushPickupIcon(4);
    Passes(t, 1);
    EXPECT_EQ(tw->mode, kPickupShown);
    EXPECT_EQ(PickupQueue.showRequest, 0u);
    EXPECT_FLOAT_EQ(tw->position.y, kPickupSlideDistance);
    Passes(t, 15);
    EXPECT_LT(tw->rotation.x, 16384);
    Passes(t, 1);
    EXPECT_EQ(tw->rotation.x, 16384); // 16 passes to slide in
    // The angle grows by 1024 a pass and reaches the quarter turn, 16384, on the sixteenth. The
    // position is still that of the angle before this step, 15 * 1024, so the row is not quite at
    // 0 yet.
    EXPECT_FLOAT_EQ(tw->position.x, 380.0f * (1.0f - kvSin(15 * 1024)));
    // The slide-in counts as part of the hold: the row stays shown for 151 passes after the one
    // that showed it, and the next starts the slide-out.
    Passes(t, 151 - 16);
    EXPECT_EQ(tw->mode, kPickupShown);
    Passes(t, 1);
    EXPECT_EQ(tw->mode, kPickupSlidingOut);
    Passes(t, 31);
    EXPECT_EQ(tw->mode, kPickupSlidingOut);
    Passes(t, 1);
    EXPECT_EQ(tw->mode, kPickupHidden); // 32 passes to slide out
    EXPECT_EQ(tw->rotation.x, 0);
}

TEST_F(PickupQueueTest, APickupWhileShownRestartsTheHold) {
    Task* t = StartDisplay();
    PushPickupIcon(1);
    Passes(t, 1 + 100);
    PushPickupIcon(2);
    Passes(t, 1);
    // The new request sets the hold counter back to 0. Without that the row would start to leave
    // 51 passes later.
    EXPECT_EQ(t->work->spareWord, 0);
    Passes(t, 151);
    EXPECT_EQ(t->work->mode, kPickupShown); // 100 + 1 + 151 passes in, still held
    Passes(t, 1);
    EXPECT_EQ(t->work->mode, kPickupSlidingOut);
}

TEST_F(PickupQueueTest, ANewIconShrinksFromTwoAndAHalfToOneIn38Passes) {
    Task* t = StartDisplay();
    PushPickupIcon(3);
    Passes(t, 1); // shows the row
    Passes(t, 37);
    EXPECT_GT(PickupQueue.entries[0].scale, 1.0f);
    Passes(t, 1);
    EXPECT_FLOAT_EQ(PickupQueue.entries[0].scale, 1.0f);
    // Further passes must leave the scale at 1 and not shrink the icon below its normal size.
    Passes(t, 5);
    EXPECT_FLOAT_EQ(PickupQueue.entries[0].scale, 1.0f);
}

} // namespace
