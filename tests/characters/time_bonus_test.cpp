// The time-bonus pop-up: the chain rule, the fly-off and the payer.
#include <gtest/gtest.h>

#include <vector>

#include "characters/effects/time_bonus.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "frontend/hud/counters.h"

namespace {

// Each test starts from a fresh heap and task system with the clock at 1:00, so a payout is read
// as the clock's distance from 60 seconds.
class TimeBonusTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        TimerBonusPopup = nullptr;
        TimerBonusLiveCount = 0;
        TimerBonusSettled = 0;
        SetTime(1, 0, 0);
    }
    void TearDown() override {
        DestroyAllTasks();
        // Clears the global so that no pointer to a destroyed task reaches the next test.
        TimerBonusPopup = nullptr;
    }
    static uint32_t Seconds() {
        uint8_t m = 0, s = 0;
        GetTimeMinSec(&m, &s);
        return m * 60u + s;
    }
    // Runs passes until the pop-up and its payer are gone; the passes in
    // which a second was paid.
    static std::vector<int> RunOut(int limit) {
        std::vector<int> paid;
        uint32_t last = Seconds();
        for (int pass = 0; pass < limit; ++pass) {
            RunAllTasks();
            if (Seconds() != last) {
                // A pass may add one second at most; a jump of two fails here.
                EXPECT_EQ(Seconds(), last + 1) << "pass " << pass;
                paid.push_back(pass);
                last = Seconds();
            }
            // Both must be clear before the run stops, and the pass test makes at least two passes
            // run even when they are clear from the start.
            if (TimerBonusLiveCount == 0 && TimerBonusPopup == nullptr && pass > 0) break;
        }
        return paid;
    }
};

TEST_F(TimeBonusTest, TenChainedUnitsPayFortySecondsOneEveryFourPasses) {
    for (int i = 0; i < 10; ++i) AddTimerBonusUnitFor(nullptr);
    ASSERT_NE(TimerBonusPopup, nullptr);
    Task* popup = TimerBonusPopup;
    EXPECT_EQ(popup->work->objectSignedBytes[0], 10); // pending
    EXPECT_EQ(popup->work->objectSignedBytes[1], 10); // shown
    const std::vector<int> paid = RunOut(2000);
    ASSERT_EQ(paid.size(), 40u); // 1+2+3+4+5+5+5+5+5+5
    for (size_t i = 1; i < paid.size(); ++i) EXPECT_EQ(paid[i] - paid[i - 1], 4) << i;
    EXPECT_EQ(Seconds(), 60u + 40u);
    EXPECT_EQ(TimerBonusLiveCount, 0);
    EXPECT_EQ(TimerBonusSettled, 1);
    EXPECT_EQ(TimerBonusPopup, nullptr);
}

TEST_F(TimeBonusTest, ChainStepsGrowToFiveWhileUnitsQueue) {
    // A unit for a given pop-up raises only its shown count; the queued ones
    // each take the next chain step.
    struct Case {
        int units;
        uint32_t seconds;
    } cases[] = {{1, 1}, {3, 6}, {5, 15}, {7, 25}};
    for (const Case& c : cases) {
        // Each case needs its own clock and tasks, so the fixture is rebuilt inside the loop, on
        // top of the framework's own call. Seven units pay 1+2+3+4+5+5+5 = 25 seconds, ending at
        // 85.
        SetUp();
        for (int i = 0; i < c.units; ++i) AddTimerBonusUnitFor(nullptr);
        RunOut(3000);
        EXPECT_EQ(Seconds(), 60u + c.seconds) << c.units;
        TearDown();
    }
}

TEST_F(TimeBonusTest, ShownUnitsAloneStartNoChainAndTheIdlePopupFliesOffEmpty) {
    AddTimerBonusUnit();
    AddTimerBonusUnit();
    Task* popup = TimerBonusPopup;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->work->objectSignedBytes[1], 2);
    EXPECT_EQ(popup->work->objectSignedBytes[0], 0);
    int passes = 0;
    // The task can stay live while running another function, so both are checked to find the
    // pop-up's end.
    while (IsTaskLive(popup) && popup->exec == TimeBonusPopup && passes < 1000) {
        RunAllTasks();
        ++passes;
        if (passes == 299) EXPECT_EQ(popup->work->mode, 2) << "still waiting";
    }
    // 300 passes of waiting, one to start the fade, 60 lingering, then the fly-off.
    EXPECT_GT(passes, 300 + 60);
    // With the bound above, the pop-up's whole life is 361 to 399 passes.
    EXPECT_LT(passes, 300 + 60 + 40);
    RunOut(100);
    EXPECT_EQ(Seconds(), 60u);
    EXPECT_EQ(TimerBonusLiveCount, 0);
}

TEST_F(TimeBonusTest, AUnitForAGivenPopupJoinsItsChain) {
    Task* popup = CreateTimeBonusPopup();
    ASSERT_NE(popup, nullptr);
    // Two pending units are set by hand and pay 1+2 = 3 seconds; the calls below add to the shown
    // count.
    popup->work->objectSignedBytes[0] = 2; // the volley's count
    AddTimerBonusUnitFor(popup);
    AddTimerBonusUnitFor(popup);
    RunOut(2000);
    EXPECT_EQ(Seconds(), 60u + 3u);
}

TEST_F(TimeBonusTest, WithoutTasksEachUnitPaysAtOnce) {
    // Tasks are created until none is left, so no pop-up can be made. The teardown destroys them.
    std::vector<Task*> filler;
    while (Task* t = CreateTask(kTaskWork, 3, NullFunction)) filler.push_back(t);
    AddTimerBonusUnitFor(nullptr);
    AddTimerBonusUnit();
    // No pass has run, and each unit paid one second: a chain would have given 1+2, ending at 63.
    EXPECT_EQ(Seconds(), 62u);
    EXPECT_EQ(TimerBonusPopup, nullptr);
}

} // namespace
