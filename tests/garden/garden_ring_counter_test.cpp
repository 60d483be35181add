// The ring counter rolls its digits towards the ring bank's new value.
#include <gtest/gtest.h>

#include <vector>

#include "core/heap.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "garden/ui/ring_counter.h"

namespace {

class GardenRingCounterTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
    }
    void TearDown() override {
        AL_RingCounterDestroy();
        DestroyAllTasks();
        SetScore(0);
    }
    // The values the counter shows at the end of each roll, frame by frame
    // until it rests on its target.
    static std::vector<uint32_t> Rolls(int frames) {
        std::vector<uint32_t> shown;
        for (int f = 0; f < frames; ++f) {
            RunAllTasks();
            const RingCounter& c = GardenRingCounter;
            if ((c.phase == 1 && c.step == 1) || (c.phase == 2 && c.step == -1)) shown.push_back(c.shown);
        }
        return shown;
    }
};

TEST_F(GardenRingCounterTest, DigitsRollTowardsTheNewValue) {
    struct Case {
        uint32_t bank;
        int32_t add;
        std::vector<uint32_t> rolls;
    };
    const Case cases[] = {
        {199, 1, {200}},                 // three places in one roll
        {0, 25, {11, 22, 23, 24, 25}},
        {25, -25, {14, 3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SetScore(c.bank);
        AL_RingCounterCreate(300, 40, 0);
        RunAllTasks(); // the counter takes the bank
        EXPECT_EQ(GardenRingCounter.shown, c.bank);
        AL_RingCounterAdd(c.add);
        EXPECT_EQ(GetScore(), c.bank + c.add);
        EXPECT_EQ(Rolls(40), c.rolls) << c.bank << " + " << c.add;
        EXPECT_EQ(AL_RingDigitsValue(GardenRingCounter.newDigits), c.bank + c.add);
        AL_RingCounterDestroy();
        RunAllTasks();
    }
    // Counting down to 0 leaves the single digit 0.
    EXPECT_EQ(GardenRingCounter.oldDigits[0], 0);
    EXPECT_EQ(GardenRingCounter.oldDigits[1], kBlankDigit);
}

TEST_F(GardenRingCounterTest, ValuesStayWithinSevenDigitsAndARollTakesThreeFrames) {
    SetScore(0);
    AL_RingCounterCreate(0, 0, 0);
    RunAllTasks();
    AL_RingCounterAdd(-5);
    EXPECT_EQ(GardenRingCounter.target, 0u);
    AL_RingCounterSet(123456789);
    EXPECT_EQ(GardenRingCounter.target, kRingCounterMax);
    EXPECT_EQ(GetScore(), kRingCounterMax);
    AL_RingCounterSet(3);
    RunAllTasks();
    EXPECT_EQ(GardenRingCounter.phase, 1);
    RunAllTasks();
    EXPECT_EQ(GardenRingCounter.phase, 2);
    RunAllTasks();
    EXPECT_EQ(GardenRingCounter.phase, 3);
    RunAllTasks();
    EXPECT_EQ(GardenRingCounter.shown, 2u); // the next roll
}

} // namespace
