// The event runtime: the scene's frame wait and the skip, the end of a scene
// and the tasks that follow it, the field music after a scene.
#include <vector>

#include "event_fixture.h"
#include "frontend/screens/screens.h"

namespace {

using evtest::EventTest;

// What a script saw of its own run.
struct ScriptLog {
    int loads = 0, scenes = 0, cleanups = 0;
    bool sceneFinished = false;
    int waitArgument = 200;
    uint32_t phaseInCleanUp = 0;
};
ScriptLog Log;

void WaitingScript(int32_t mode) {
    switch (mode) {
    case EventMode::Load: ++Log.loads; break;
    case EventMode::Play:
        ++Log.scenes;
        EV_SetRunning();
        EV_Wait(Log.waitArgument);
        Log.sceneFinished = true;
        break;
    case EventMode::CleanUp:
        ++Log.cleanups;
        Log.phaseInCleanUp = GetThreadValue(nullptr);
        break;
    }
}
const EventHeader kWaitingEvent = {WaitingScript, nullptr};
constexpr int32_t kEventNumber = 0x40;

class EventRuntimeTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        Log = {};
    }
    // Passes until the script has waited `frames` frames of its EV_Wait: the
    // thread starts on the first pass and is back from wait frame k on pass k + 1.
    void RunToWaitFrame(int frames) { Passes(frames + 1 - passes); }
};

TEST_F(EventRuntimeTest, SkipIsIgnoredUnderTheLockAndTakenAfterIt) {
    StartScript(kEventNumber, &kWaitingEvent);
    EXPECT_EQ(Log.loads, 1);
    EXPECT_EQ(GetEventSeenFlag(kEventNumber), 1);
    // A press at wait frame 30 is inside the first 60 frames: ignored and forgotten.
    RunToWaitFrame(29);
    Press(kSkipButton);
    Pass();
    EXPECT_EQ(EventRuntime.skipRequest, 0);
    RunToWaitFrame(69);
    EXPECT_EQ(Log.cleanups, 0);
    EXPECT_EQ(IsEventRunning(), 1);
    // At wait frame 70 the skip is taken: the scene is abandoned, main(2) runs once.
    // Controls are off while the scene plays, so the press reaches the
    // controller port only, never player 0's record.
    Press(kSkipButton);
    Pass();
    EXPECT_EQ(PlayerPads[0].pressed, 0u);
    ASSERT_TRUE(FinishScene());
    EXPECT_FALSE(Log.sceneFinished);
    EXPECT_EQ(Log.scenes, 1);
    EXPECT_EQ(Log.cleanups, 1);
    EXPECT_EQ(Log.phaseInCleanUp, EventPhase::CleanUp);
    EXPECT_EQ(IsEventRunning(), 0);
    EXPECT_LT(passes, 200);
}

// The lock's last frame: a press as the script has waited 59 frames is
// dropped, one at its 60th frame skips the scene.
TEST_F(EventRuntimeTest, APressAtWaitedFrame59IsDroppedAndAt60Skips) {
    StartScript(kEventNumber, &kWaitingEvent);
    RunToWaitFrame(58);
    Press(kSkipButton);
    Pass();
    EXPECT_EQ(EventRuntime.skipRequest, 0);
    Pass();
    EXPECT_EQ(IsEventRunning(), 1);
    EXPECT_EQ(Log.cleanups, 0);
    ASSERT_TRUE(FinishScene());
    EXPECT_TRUE(Log.sceneFinished);

    Log = {};
    passes = 0;
    EventSeenFlags[kEventNumber] = 0;
    StartScript(kEventNumber, &kWaitingEvent);
    RunToWaitFrame(59);
    Press(kSkipButton);
    Pass();
    ASSERT_TRUE(FinishScene());
    EXPECT_FALSE(Log.sceneFinished);
    EXPECT_EQ(Log.cleanups, 1);
    EXPECT_LT(passes, 100);
}

TEST_F(EventRuntimeTest, ASceneThatEndsRunsItsCleanUpOnce) {
    Log.waitArgument = 5;
    StartScript(kEventNumber, &kWaitingEvent);
    ASSERT_TRUE(FinishScene());
    EXPECT_TRUE(Log.sceneFinished);
    EXPECT_EQ(Log.cleanups, 1);
    EXPECT_EQ(IsEventRunning(), 0);
    EXPECT_EQ(EV_LastEventIsNone(), 1);
}

TEST_F(EventRuntimeTest, WaitZeroReturnsWithoutYieldingAndWaitOneYieldsOnce) {
    static int after0 = -1, after1 = -1;
    static int* passCounter;
    passCounter = &passes;
    const EventHeader header = {[](int32_t mode) {
                                    if (mode != EventMode::Play) return;
                                    const int start = *passCounter;
                                    EV_Wait(0);
                                    after0 = *passCounter - start;
                                    EV_Wait(1);
                                    after1 = *passCounter - start;
                                },
                                nullptr};
    StartScript(kEventNumber, &header);
    ASSERT_TRUE(FinishScene());
    EXPECT_EQ(after0, 0);
    EXPECT_EQ(after1, 1);
}

TEST_F(EventRuntimeTest, ASkipDuringASaveWaitsForTheSaveToEnd) {
    StartScript(kEventNumber, &kWaitingEvent);
    RunToWaitFrame(79);
    SavingNoticeState = 1;
    Press(kSkipButton);
    Pass();
    Passes(5);
    EXPECT_EQ(EventRuntime.skipRequest, 1);
    EXPECT_EQ(Log.cleanups, 0);
    SavingNoticeState = 0;
    ASSERT_TRUE(FinishScene());
    EXPECT_FALSE(Log.sceneFinished);
    EXPECT_EQ(Log.cleanups, 1);
    EXPECT_LT(passes, 200);
}

TEST_F(EventRuntimeTest, ASkipDuringTheCleanUpOrTheDemoDoesNothing) {
    static int cleanupWaits;
    cleanupWaits = 0;
    const EventHeader header = {[](int32_t mode) {
                                    if (mode == EventMode::Play) {
                                        EV_SetRunning();
                                        EV_Wait(70);
                                    } else if (mode == EventMode::CleanUp) {
                                        for (int i = 0; i < 20; ++i, ++cleanupWaits) EV_Wait(1);
                                    }
                                },
                                nullptr};
    DemoStateWord = 1;
    StartScript(kEventNumber, &header);
    RunToWaitFrame(65);
    Press(kSkipButton);
    Pass();
    EXPECT_EQ(EventRuntime.skipRequest, 0);
    DemoStateWord = 0;
    ASSERT_TRUE(PassUntil([] { return cleanupWaits == 5; }, 200));
    Press(kSkipButton);
    ASSERT_TRUE(FinishScene());
    EXPECT_EQ(cleanupWaits, 20);
}

TEST_F(EventRuntimeTest, TheEndWordHoldsForEightFramesAfterTheEnd) {
    Log.waitArgument = 20; // the start hold is over by then
    StartScript(kEventNumber, &kWaitingEvent);
    ASSERT_TRUE(PassUntil([] { return EventEndWord == -1; }, 100));
    // The hold task was made in this pass: its frame 1 is the next one.
    std::vector<int32_t> words, holds;
    for (int frame = 1; frame <= 9; ++frame) {
        Pass();
        words.push_back(EventEndWord);
        holds.push_back(PresentHold);
    }
    EXPECT_EQ(words, (std::vector<int32_t>{-1, -1, -1, -1, -1, -1, -1, 0, 0}));
    EXPECT_EQ(holds[6], 0); // frame 7 lets the picture go
}

TEST_F(EventRuntimeTest, RegistrationKeepsTheFirstAndStartingOverAnOldThreadRestores) {
    static EventThreadSlot* seen[2];
    const EventHeader header = {[](int32_t mode) {
                                    if (mode != EventMode::Play) return;
                                    EV_SetRunning();
                                    seen[0] = EventRuntime.running;
                                    EV_SetRunning();
                                    seen[1] = EventRuntime.running;
                                    EV_Wait(10);
                                },
                                nullptr};
    StartScript(kEventNumber, &header);
    Pass();
    EXPECT_EQ(seen[0], &EventSlot);
    EXPECT_EQ(seen[1], &EventSlot);
    // A second start while the thread lives makes no second thread.
    CooperativeThread* thread = EventSlot.thread;
    EV_StartEvent();
    EXPECT_EQ(EventSlot.thread, thread);
    EXPECT_EQ(EventEndWord, -1);
    ASSERT_TRUE(FinishScene());
}

TEST_F(EventRuntimeTest, ANullMainEndsTheThreadWithoutAScene) {
    const EventHeader header = {nullptr, nullptr};
    StartScript(kEventNumber, &header);
    EXPECT_EQ(EV_IsThreadActive(), 1);
    Pass();
    EXPECT_EQ(EV_IsThreadActive(), 0);
    EXPECT_EQ(IsEventRunning(), 0);
}

TEST_F(EventRuntimeTest, ANumberWithoutASceneIsOnlyMarkedSeen) {
    EventTable[kEventNumber] = nullptr;
    EV_LoadEvent(kEventNumber);
    EV_StartEvent();
    EXPECT_EQ(GetEventSeenFlag(kEventNumber), 1);
    EXPECT_EQ(EV_IsThreadActive(), 0);
    EXPECT_EQ(IsControlEnabled(), 1);
    EXPECT_EQ(PresentHold, 0);
    Passes(3);
    EXPECT_EQ(IsEventRunning(), 0);
}

// A field scene this program does not have leaves the field's music as it
// plays: nothing is stopped and the track asked for stays.
TEST_F(EventRuntimeTest, AMissingSceneLeavesTheFieldMusicPlaying) {
    CurrentLevel = 26;
    SetMusic(76);
    Passes(2);
    ASSERT_EQ(RequestedTrack, 76);
    EventTable[kEventNumber] = nullptr;
    EV_LoadEvent(kEventNumber);
    EV_StartEvent();
    Passes(60);
    EXPECT_EQ(RequestedTrack, 76);
    EXPECT_EQ(GetEventSeenFlag(kEventNumber), 1);
}

// A number past the table loads nothing, and the start that follows does not
// play the scene loaded before it again.
TEST_F(EventRuntimeTest, ANumberPastTheTableStartsNoEarlierScene) {
    Log.waitArgument = 2;
    StartScript(kEventNumber, &kWaitingEvent);
    ASSERT_TRUE(FinishScene());
    ASSERT_EQ(Log.scenes, 1);
    EV_LoadEvent(kEventCount + 5);
    EV_StartEvent();
    EXPECT_EQ(EV_IsThreadActive(), 0);
    Passes(5);
    EXPECT_EQ(Log.scenes, 1);
    EXPECT_EQ(Log.loads, 1);
}

// A scene started during the attract demo rewinds the demo's recorded
// input, as does a start that finds the old scene still there.
TEST_F(EventRuntimeTest, AStartRewindsTheDemoInput) {
    DemoInputIndex = 25;
    StartScript(kEventNumber, &kWaitingEvent);
    EXPECT_EQ(DemoInputIndex, 0u);
    Passes(3);
    DemoInputIndex = 12;
    EV_StartEvent(); // the thread is still there: the end of the scene is restored instead
    EXPECT_EQ(DemoInputIndex, 0u);
}

TEST_F(EventRuntimeTest, TheTexturesGoOnTheFlushAfterTheEnd) {
    static TexListEntry entry;
    static TexList list{&entry, 1};
    static TexPackTableEntry packs[] = {{"no_such_pack", &list}, {nullptr, nullptr}};
    Log.waitArgument = 2;
    const EventHeader header = {WaitingScript, packs};
    StartScript(kEventNumber, &header);
    bool pendingSeen = false;
    for (int i = 0; i < 100 && EV_IsThreadActive(); ++i) {
        // What the end of the scene leaves is consumed by the flush of that pass.
        ThreadYield();
        if (EventRuntime.pendingRelease == packs) pendingSeen = true;
        RunAllTasks();
        EV_FlushPvmRelease();
        EXPECT_EQ(EventRuntime.pendingRelease, nullptr);
    }
    EXPECT_TRUE(pendingSeen);
}

// After a scene the field music comes back 8 frames after the end, by level,
// unless the scene is listed or another scene started or the act changed.
struct MusicRow {
    int32_t lastEvent;
    int16_t level, act;
    bool otherEventStarts, actChanges;
    int32_t track; // the track asked for; kUntouched: no restart at all
};
constexpr int32_t kUntouched = 999;
constexpr MusicRow kMusicRows[] = {
    {0x10, 26, 0, false, false, 76},       {0x10, 29, 0, false, false, 31},
    {0x10, 32, 1, false, false, 31},       {0x10, 33, 0, false, false, 67},
    {0x10, 33, 3, false, false, 42},       {0x10, 34, 0, false, false, -1},
    {0x10, 1, 0, false, false, kUntouched}, {0x1A, 26, 0, false, false, kUntouched},
    {0xC1, 33, 0, false, false, kUntouched}, {0x166, 26, 0, false, false, -1},
    {0x10, 26, 0, true, false, kUntouched}, {0x10, 26, 0, false, true, kUntouched},
};

TEST_F(EventRuntimeTest, FieldMusicRows) {
    for (const MusicRow& row : kMusicRows) {
        SCOPED_TRACE(testing::Message() << "event " << row.lastEvent << " level " << row.level << " act " << row.act);
        DestroyAllTasks();
        CurrentLevel = row.level;
        CurrentAct = row.act;
        EventRuntime.lastEvent = row.lastEvent;
        EndEventRestore();
        EXPECT_EQ(EV_LastEventIsNone(), 1);
        RequestedTrack = kUntouched;
        Pass(); // the music task takes note of the act
        if (row.otherEventStarts) EventRuntime.lastEvent = 0x20;
        if (row.actChanges) CurrentAct = static_cast<int16_t>(row.act + 1);
        Passes(7);
        EXPECT_EQ(RequestedTrack, kUntouched) << "before frame 8";
        Pass();
        EXPECT_EQ(RequestedTrack, row.track);
        EventRuntime.lastEvent = -1;
    }
}

} // namespace
