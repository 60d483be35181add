// A creature's sleep: the deep sleep wears SLPDPTH down two a frame, and a
// nap first deepens the sleep, then lets both sleep values fall until they
// are low, and only then ends.
#include <vector>

#include "creature_fixture.h"
#include "garden/creature/emotions.h"
#include "garden/creature/sleep.h"

namespace {

using SleepTest = CreatureTest;

TEST_F(SleepTest, DeepSleepEndsWhenSleepDepthIsWornAway) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* child = Creatures().at(0);
    struct Case {
        int32_t depth;
        int frames;   // the frame on which the routine reports its end
    };
    // 7, 5, 3, 1, then held at 0 on the fourth frame; 8 the same; 2 at once.
    for (const Case& c : {Case{7, 4}, Case{8, 4}, Case{2, 1}, Case{1, 1}}) {
        AL_SetBehavior(child, AL_BehaviorSleep);
        AL_SetEmotion(child, kNeedSleepDepth, c.depth);
        int n = 0;
        int32_t result = kBehaviorContinue;
        while (result == kBehaviorContinue && n < 20) {
            result = AL_BehaviorSleep(child);
            ++n;
        }
        EXPECT_EQ(result, kBehaviorFinished) << c.depth;
        EXPECT_EQ(n, c.frames) << c.depth;
        EXPECT_EQ(AL_GetEmotion(child, kNeedSleepDepth), 0) << c.depth;
    }
}

TEST_F(SleepTest, ANapDeepensTheSleepFirstAndEndsOnlyWhenBothAreLow) {
    EnterWith({{2, -1, {0, 0, 0}, 0}});
    Task* child = Creatures().at(0);
    AL_SetEmotion(child, kNeedSleepy, 9000);
    AL_SetEmotion(child, kNeedSleepDepth, 0);
    AL_SetBehavior(child, AL_BehaviorStateMachine17);
    int32_t deepest = 0;
    bool sleepyFellBeforeDeepest = false;
    int frames = 0;
    while (frames < 40000) {
        const MopiBehavior now = AL_GetCurrentBehavior(child);
        if (now != AL_BehaviorStateMachine17 && now != AL_BehaviorNapLying) break;
        const int32_t sleepy = AL_GetEmotion(child, kNeedSleepy);
        Frame();
        ++frames;
        deepest = std::max(deepest, AL_GetEmotion(child, kNeedSleepDepth));
        if (AL_GetEmotion(child, kNeedSleepy) < sleepy - 1000 && deepest < 10000) sleepyFellBeforeDeepest = true;
    }
    EXPECT_LT(frames, 40000) << AL_GetEmotion(child, kNeedSleepy) << " " << AL_GetEmotion(child, kNeedSleepDepth) << " "
                             << AL_GetMopiWork(child)->behaviour.subState << " " << AL_GetMopiWork(child)->behaviour.subState2
                             << " " << AL_GetMopiRecord(child)->emotion.needUpdateTimer;
    EXPECT_EQ(deepest, 10000);
    EXPECT_FALSE(sleepyFellBeforeDeepest);
    // It wakes only once SLEEPY is below 1000 and SLPDPTH below 2000.
    EXPECT_LT(AL_GetEmotion(child, kNeedSleepy), 1000);
    EXPECT_LT(AL_GetEmotion(child, kNeedSleepDepth), 2000);
}

} // namespace

namespace {

// A creature whose sleep was still deep when the garden was left is built
// in its nap; one awake is not.
TEST_F(SleepTest, ACreatureBuiltStillSleepingStartsInItsNap) {
    EnterWith({{2, -1, {0, 0, 0}, 0}, {2, -1, {0, 0, 0}, 0}},
              [](MopiSaveFile& f) { AL_AddRecordEmotion(&f.records[0], kNeedSleepDepth, 3000); });
    const auto napping = [](Task* c) {
        const MopiBehavior b = AL_GetCurrentBehavior(c);
        return b == AL_BehaviorStateMachine17 || b == AL_BehaviorNapLying;
    };
    int checked = 0;
    for (Task* c : Creatures()) {
        const bool asleep = AL_GetMopiRecord(c) == &AL_GetSaveBuffer()->records[0];
        EXPECT_EQ(napping(c), asleep) << (asleep ? "the sleeper" : "the one awake");
        ++checked;
    }
    EXPECT_EQ(checked, 2);
}

} // namespace
