/*
 * Drives the ring, life, score and stage timer functions directly and checks the globals and
 * getters they change. The fixture starts each test in a stage, with Zibex and known counters, and
 * a test then overrides the level, mode or character it is about. Time is simulated: one call of
 * UpdateStageTimer or RunAllTasks stands for one pass. The field row test also counts live tasks,
 * since the pop-up there is a task that must end by itself.
 */
#include <gtest/gtest.h>

#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/flow/main_loop.h"
#include "core/task.h"
#include "frontend/hud/hud.h"

namespace {

// The counters are globals that outlive a test, so SetUp writes them anew each time. GameMode and
// the score are not among them, so a test that changes GameMode has to put it back.
class Counters : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        CurrentLevel = Level::Tidemarl;
        CurrentAct = 0;
        SetCurrentCharacterOnly(Character::Zibex);
        RingCount = 0;
        LifeCount = 4;
        StageTimer = {0, 0, 0, 1};
        CountdownBeepCounter = 0;
        StageFrameCounter = 0;
        HudRingsRowFlag = HudLivesRowFlag = -1;
    }
    void TearDown() override { DestroyAllTasks(); }
};

// Walks each list from its head, so 0 means that no task is left on any of them.
int CountTasks() {
    int n = 0;
    for (Task* head : TaskListHeads)
        for (Task* t = head; t; t = t->next) ++n;
    return n;
}

// Every hundred crossed upward is a life; losing rings never costs one.
TEST_F(Counters, RingsGiveALifeForEveryHundredCrossed) {
    struct Case {
        uint16_t before;
        int16_t add;
        uint16_t after;
        int8_t lives;
    };
    // 50 + 260 = 310 passes 100, 200 and 300, so 4 lives become 7. 0 - 5 wraps in 16 bits to
    // 65531, and that jump must not count as hundreds gained.
    const Case cases[] = {
        {99, 1, 100, 5}, {150, 100, 250, 5}, {50, 260, 310, 7}, {98, 1, 99, 4}, {250, -200, 50, 4}, {0, -5, 65531, 4},
    };
    for (const Case& c : cases) {
        RingCount = c.before;
        LifeCount = 4;
        AddRings(c.add);
        EXPECT_EQ(GetRings(), c.after) << c.before << " + " << c.add;
        EXPECT_EQ(GetLives(), c.lives) << c.before << " + " << c.add;
    }
}

TEST_F(Counters, LivesStopAt127AndScoreAt9999999) {
    LifeCount = 126;
    // 126 + 5 would be 131, past the top of a signed byte, so the count has to stop at 127 rather
    // than wrap negative.
    AddLives(5);
    EXPECT_EQ(GetLives(), 127);
    AddLives(1);
    EXPECT_EQ(GetLives(), 127);
    AddLives(-3);
    EXPECT_EQ(GetLives(), 124);
    SetScore(10000000);
    EXPECT_EQ(GetScore(), 9999999u);
    SetScore(1234);
    EXPECT_EQ(GetScore(), 1234u);
}

TEST_F(Counters, TrialLivesComeOnlyInTrialPlay) {
    GameMode = GameModeId::StoryStage;
    LifeCount = 9;
    SetTrialLives();
    EXPECT_EQ(GetLives(), 9);
    GameMode = GameModeId::Trial;
    SetTrialLives();
    EXPECT_EQ(GetLives(), 4); // a new record keeps 4 for every character
    GameMode = GameModeId::Start;
}

// In the hub fields a change shows its row for 181 passes.
TEST_F(Counters, FieldRowsPopUpAfterAChange) {
    CurrentLevel = Level::VellgroveFirst;
    ASSERT_EQ(GetLevelKind(), kLevelKindField);
    AddRings(3);
    EXPECT_EQ(CountTasks(), 1);
    int shown = 0;
    for (int pass = 0; pass < 200; ++pass) {
        // Cleared before each pass, so a 0 seen afterwards was written during that pass. 200
        // passes outlast the 181 shown, which lets the task end before it is counted.
        HudRingsRowFlag = -1;
        RunAllTasks();
        shown += HudRingsRowFlag == 0;
    }
    EXPECT_EQ(shown, 181);
    EXPECT_EQ(HudLivesRowFlag, -1);
    EXPECT_EQ(CountTasks(), 0);

    CurrentLevel = Level::Tidemarl; // stages show the rows always: no pop-up
    AddRings(3);
    AddLives(1);
    EXPECT_EQ(CountTasks(), 0);
}

TEST_F(Counters, TheTimerCountsUpAndStopsAt99_59_59) {
    // 3690 passes at 60 to the second are 61 seconds and 30 frames, read as 1:01.30.
    for (int i = 0; i < 61 * 60 + 30; ++i) UpdateStageTimer();
    EXPECT_EQ(StageTimer.minutes, 1);
    EXPECT_EQ(StageTimer.seconds, 1);
    EXPECT_EQ(StageTimer.frames, 30);
    // The first update reaches frame 59; the next two must leave it there instead of rolling over.
    SetTime(99, 59, 58);
    UpdateStageTimer();
    UpdateStageTimer();
    UpdateStageTimer();
    EXPECT_EQ(StageTimer.minutes, 99);
    EXPECT_EQ(StageTimer.seconds, 59);
    EXPECT_EQ(StageTimer.frames, 59);

    // Stopped, only the frame counter moves.
    StopStageTimer();
    const uint32_t frames = StageFrameCounter;
    SetTimeMinSec(1, 2);
    UpdateStageTimer();
    EXPECT_EQ(StageTimer.seconds, 2);
    EXPECT_EQ(StageTimer.frames, 0);
    EXPECT_EQ(StageFrameCounter, frames + 1);
}

TEST_F(Counters, Q702CountsDownToZeroAndStays) {
    SetCurrentCharacterOnly(Character::Q702);
    ResetStageTimer();
    EXPECT_EQ(StageTimer.minutes, 3);
    EXPECT_EQ(IsTimeZero(), 0);
    // Three minutes are 10800 passes; the extra 100 show that the timer holds at zero.
    for (int i = 0; i < 3 * 60 * 60 + 100; ++i) UpdateStageTimer();
    EXPECT_EQ(IsTimeZero(), 1);
    EXPECT_EQ(StageTimer.seconds, 0);
}

// From 9 seconds left a beep every 120 passes, from 5 every 60.
TEST_F(Counters, Q702BeepsInItsLastSeconds) {
    SetCurrentCharacterOnly(Character::Q702);
    // One frame above ten seconds, so the first update lands exactly on 0:10.00 and the 600 passes
    // after it run down to zero.
    SetTime(0, 10, 1);
    CountdownBeepCounter = 0;
    std::vector<int> beeps; // seconds left at each beep
    int8_t last = CountdownBeepCounter;
    UpdateStageTimer(); // 0:10.00: no beep yet
    EXPECT_EQ(CountdownBeepCounter, 0);
    for (int pass = 0; pass < 10 * 60; ++pass) {
        UpdateStageTimer();
        // Only a rise since the previous pass counts as a beep, so a counter that is set back adds
        // nothing.
        if (CountdownBeepCounter > last) beeps.push_back(StageTimer.seconds);
        last = CountdownBeepCounter;
    }
    EXPECT_EQ(beeps, (std::vector<int> {9, 7, 5, 4, 3, 2, 1}));
}

TEST_F(Counters, AddTimeSecondsCarriesIntoMinutes) {
    struct Case {
        uint8_t m, s;
        uint32_t add;
        uint8_t m2, s2;
    };
    // 1:50 + 75 is 185 seconds, or 3:05. 98:30 + 120 would be 100:30, so it is held at 99:59.
    const Case cases[] = {{1, 50, 75, 3, 5}, {0, 10, 20, 0, 30}, {0, 59, 1, 1, 0}, {98, 30, 120, 99, 59}};
    for (const Case& c : cases) {
        SetTime(c.m, c.s, 17);
        AddTimeSeconds(c.add);
        // The braces widen the bytes to int; a uint8_t would be streamed as a character.
        EXPECT_EQ(StageTimer.minutes, c.m2) << int{c.m} << ":" << int{c.s} << " + " << c.add;
        EXPECT_EQ(StageTimer.seconds, c.s2) << int{c.m} << ":" << int{c.s} << " + " << c.add;
        EXPECT_EQ(StageTimer.frames, 17);
    }
}

} // namespace
