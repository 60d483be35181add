#include <gtest/gtest.h>

#include <vector>

#include "host/os/clock.h"
#include "platform/kv/timer.h"

namespace {

// A counter at 1 MHz that moves only when told to, or when slept on.
struct FakeClock {
    static inline uint64_t now = 0;
    static inline bool frequencyWorks = true;
    static inline std::vector<uint32_t> sleeps;
    static inline uint64_t sleepAdvance = 0; // extra ticks a sleep takes beyond its request

    static BOOL frequency(uint64_t* out) {
        *out = 1'000'000;
        return frequencyWorks ? TRUE : FALSE;
    }
    static uint64_t counter() { return now; }
    static void sleep(uint32_t ms) {
        sleeps.push_back(ms);
        now += ms * 1000ull + sleepAdvance;
    }
};

struct TimerTest : ::testing::Test {
    void SetUp() override {
        FakeClock::now = 5'000'000;
        FakeClock::frequencyWorks = true;
        FakeClock::sleeps.clear();
        FakeClock::sleepAdvance = 0;
        host::os::setClockHooks({FakeClock::frequency, FakeClock::counter, FakeClock::sleep});
        kvInitTimer();
    }
    void TearDown() override { host::os::resetClockHooks(); }
};

} // namespace

TEST_F(TimerTest, WaitSleepsToOneIntervalAfterThePreviousWait) {
    kvSetFrameInterval(2); // 30 frames per second: 33333 ticks
    EXPECT_EQ(kvFrameTimer.ticksPerFrame, 33333u);
    const uint64_t start = FakeClock::now;
    FakeClock::now += 5000; // the frame's work took 5 ms
    // Sleeps overshoot by a fraction of a millisecond, as real ones do.
    FakeClock::sleepAdvance = 300;
    kvWaitFrame();
    // 28.333 ms remain: whole milliseconds first, then what is left,
    // with Sleep(0) once less than a millisecond remains.
    EXPECT_EQ(FakeClock::sleeps, (std::vector<uint32_t> {28, 0}));
    EXPECT_GE(FakeClock::now, start + 33333);
    EXPECT_EQ(kvFrameTimer.lastFrameTime, FakeClock::now);
}

TEST_F(TimerTest, WaitGivesUpAfterTwentyOneSleeps) {
    kvSetFrameInterval(1);
    FakeClock::sleepAdvance = 0;
    // A sleep that returns at once: the wait spins on Sleep(0)-style
    // requests but never more than 21 times.
    host::os::setClockHooks({FakeClock::frequency, FakeClock::counter, [](uint32_t ms) { FakeClock::sleeps.push_back(ms); }});
    kvWaitFrame();
    EXPECT_EQ(FakeClock::sleeps.size(), 21u);
    EXPECT_EQ(FakeClock::sleeps[0], 16u);
}

TEST_F(TimerTest, LateFramesAndJumpsDoNotWait) {
    kvSetFrameInterval(1);
    FakeClock::now += 20'000; // longer than 16.7 ms
    kvWaitFrame();
    EXPECT_TRUE(FakeClock::sleeps.empty());
    // The next period counts from the end of this wait.
    const uint64_t end = FakeClock::now;
    EXPECT_EQ(kvFrameTimer.lastFrameTime, end);

    // More than 1000 ms to go: no sleeping at all.
    kvSetFrameInterval(90); // 1.5 s
    kvWaitFrame();
    EXPECT_TRUE(FakeClock::sleeps.empty());
    kvSetFrameInterval(60); // exactly 1000 ms is still waited for
    kvWaitFrame();
    ASSERT_FALSE(FakeClock::sleeps.empty());
    EXPECT_EQ(FakeClock::sleeps[0], 1000u);
}

TEST_F(TimerTest, NoCounterMeansNoPacing) {
    FakeClock::frequencyWorks = false;
    const uint64_t last = kvFrameTimer.lastFrameTime;
    FakeClock::now += 100;
    kvWaitFrame();
    EXPECT_TRUE(FakeClock::sleeps.empty());
    EXPECT_EQ(kvFrameTimer.lastFrameTime, last);
}

TEST_F(TimerTest, MicrosecondClockAndTimerRecord) {
    kvResetTimer();
    EXPECT_EQ(kvTimer.frequency, 1'000'000u);
    FakeClock::now = 1'234'567;
    EXPECT_EQ(kvGetMicroseconds(), 1'234'567u);
    kvStartTimer();
    EXPECT_EQ(kvTimer.running, 1u);
    EXPECT_EQ(kvTimer.startCounter, 1'234'567u);
    FakeClock::now += 10;
    kvStopTimer();
    EXPECT_EQ(kvTimer.running, 0u);
    EXPECT_EQ(kvTimer.stopCounter, 1'234'577u);

    // The clock wraps at 2^32 microseconds; differences still hold.
    FakeClock::now = (1ull << 32) - 100;
    const uint32_t before = kvGetMicroseconds();
    FakeClock::now += 250;
    const uint32_t after = kvGetMicroseconds();
    EXPECT_LT(after, before);
    EXPECT_EQ(kvTimerToMicroseconds(kvTimerDiff(before, after)), 250u);
}
