// Story progression: the frame driver, story events and their fades, scene
// bookkeeping, completion flags, stage events and one Skarnhold scene run
// from start to end.
#include <gtest/gtest.h>

#include <vector>

#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/flow/stage.h"
#include "core/flow/story/story.h"
#include "fields/skarnhold/story_scenes.h"
#include "core/flow/story/story_state.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "frontend/screens/story_hooks.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "support/test_temp_folder.h"

namespace {

int32_t StepCalls;
std::vector<int32_t> StepsSeen;
void CountStep(int32_t step) {
    ++StepCalls;
    StepsSeen.push_back(step);
}
const SequenceStepTable kCountingSteps = {nullptr, CountStep};

// Starts a deferred story event on its first call, then advances.
void DeferredEventStep(int32_t) {
    StartStoryEvent(0x007);
    AdvanceSceneStep();
}
const SequenceStepTable kDeferredSteps = {nullptr, DeferredEventStep};

int32_t TasksInList(int32_t level) {
    int32_t n = 0;
    for (Task* t = TaskListHeads[level]; t != nullptr; t = t->next) ++n;
    return n;
}

struct StoryTest : ::testing::Test {
    host::gfx::RecordingDevice device;
    TempFolder folder;

    void SetUp() override {
        kvSetDevice(&device);
        InitGameHeap();
        InitTaskSystem();
        folder.enter(); // saving is on, as in play
        SaveFiles = SaveFileState {};
        SaveFiles.newFileRequest = 1;
        FinalStorySwitch = 0;
        ResetGameProgress();
        SetStoryModeOn();
        GameMode = GameModeId::StoryField;
        SetPresentHold(0);
        CurrentCharacter = 0;
        CurrentLevel = 29;
        CurrentAct = 0;
        LevelChangeKind = 0;
        StageExitEventWord = 0;
        DisablePause(); // as a stage start leaves it
        StepCalls = 0;
        StepsSeen.clear();
    }
    void TearDown() override {
        ClearSaveRequest();
        SaveFiles = SaveFileState {};
        kvSetDevice(nullptr);
    }

    // A story state at the given scene with a given script.
    void enterScene(const SequenceStepTable* steps) {
        SelectCharacterStory(0);
        StoryStates[0].sceneIndex = 10;
        StoryStates[0].sceneStep = 0;
        StoryStates[0].target = 0xFFFF;
        EnterStoryScene();
        CurrentStepTable = steps;
    }
};

TEST_F(StoryTest, TheStoryFrameIdlesForTwoPassesAfterEntering) {
    enterScene(&kCountingSteps);
    StoryFrame();
    StoryFrame();
    EXPECT_EQ(StepCalls, 0);
    StoryFrame();
    EXPECT_EQ(StepCalls, 1);
}

TEST_F(StoryTest, AFadeOutEventStartsOnThe17thPass) {
    enterScene(&kDeferredSteps);
    StoryFrame();
    StoryFrame();
    StoryFrame(); // the script asks for the event: the fade to black starts
    EXPECT_EQ(StoryEventCountdown, kStoryEventDelay);
    EXPECT_EQ(StoryStates[0].sceneStep, 0); // the advance waits for the event
    EXPECT_EQ(TasksInList(5), 1);
    int32_t passes = 0;
    while (GetEventSeenFlag(0x007) == 0 && passes < 40) {
        RunAllTasks();
        StoryFrame();
        ++passes;
    }
    EXPECT_EQ(passes, 17);
    EXPECT_EQ(PresentHold, 1);            // black held until the event's fade-in
    EXPECT_EQ(StoryEventCountdown, 0u);
    EXPECT_EQ(StoryStates[0].sceneStep, 1); // the step ran again and advanced
}

TEST_F(StoryTest, TheImmediatePathFadesByTheEventStarted) {
    struct Case {
        uint32_t pending;
        int32_t event;
        int32_t fadeTasks;
        int32_t hold;
    };
    // 0x00B comes out of black; 0x100 does not. What was deferred before
    // does not decide.
    const Case cases[] = {{0x100, 0x00B, 1, 1}, {0x00B, 0x100, 0, 0}};
    for (const Case& c : cases) {
        SetUp();
        SetPresentHold(1);
        PendingStoryEvent = c.pending;
        StartStoryEvent(c.event);
        EXPECT_EQ(GetEventSeenFlag(c.event), 1);
        EXPECT_EQ(TasksInList(5), c.fadeTasks) << c.event;
        EXPECT_EQ(PresentHold, c.hold) << c.event;
    }
}

TEST_F(StoryTest, NumbersOutsideTheTablesAreIgnored) {
    StartStoryEvent(512);
    StartStoryEvent(-1);
    EXPECT_EQ(StoryEventCountdown, 0u);
    StartSceneCharacterSequence(6);
    StartSceneCharacterSequence(-1);
    EXPECT_EQ(SceneSequenceSet, -1);
    CurrentStoryState = nullptr;
    SelectCharacterStory(9);
    EXPECT_EQ(CurrentStoryState, nullptr);
    // A scene index past the story enters no script.
    SelectCharacterStory(0);
    StoryStates[0].sceneIndex = 40;
    EnterStoryScene();
    EXPECT_EQ(CurrentStepTable, nullptr);
    EXPECT_EQ(IsStoryFieldForCurrentScene(), 0);
}

TEST_F(StoryTest, CompletionFlagsOfEachStory) {
    struct Case {
        uint16_t character;
        std::vector<int32_t> flags;
    };
    const Case cases[] = {
        {7, {459, 77, 466, 467, 468, 87, 474, 475, 476}},
        {3, {271, 74, 283, 284, 285, 84, 295, 296, 297}},
        {0, {72, 161, 162, 163, 82, 183, 184, 185}},
    };
    for (const Case& c : cases) {
        SetUp();
        SelectCharacterStory(c.character);
        StoryStates[c.character].sceneIndex = static_cast<int16_t>(GetStoryLength(c.character) - 1);
        FinishStoryScene();
        EXPECT_EQ(StoryStates[c.character].sceneIndex, -1);
        for (int32_t f : c.flags) EXPECT_EQ(GetEventFlag(f), 1) << c.character << " flag " << f;
        EXPECT_EQ(GetEventFlag(71), 0);
    }
    // The last of the six stories sets the all-stories flag.
    SetUp();
    for (int32_t f : {72, 73, 74, 75, 76}) SetEventFlag(f);
    SelectCharacterStory(7);
    StoryStates[7].sceneIndex = 7;
    FinishStoryScene();
    EXPECT_EQ(GetEventFlag(71), 1);
    // The final story sets none.
    SetUp();
    FinalStorySwitch = 1;
    SelectCharacterStory(0);
    EXPECT_EQ(StoryCharacter, kFinalStoryCharacter);
    EXPECT_EQ(GetEventFlag(88), 1);
    StoryStates[4].sceneIndex = 3;
    FinishStoryScene();
    EXPECT_EQ(StoryStates[4].sceneIndex, -1);
    for (int32_t f : {71, 72, 82}) EXPECT_EQ(GetEventFlag(f), 0);
    FinalStorySwitch = 0;
}

TEST_F(StoryTest, ExitEventsPlayBeforeTheStageIsLeft) {
    GameMode = GameModeId::StoryStage;
    CurrentCharacter = 5;
    CurrentLevel = 12;
    CurrentAct = 1;
    SetLevelChangeKind(1);
    EXPECT_EQ(LevelChangeKind, 0);  // the event plays first
    EXPECT_EQ(GetEventSeenFlag(0x066), 1);
    EXPECT_EQ(StageExitEventWord, -1);
    RunAllTasks(); // the watcher's first pass
    RunAllTasks(); // the event is over: the watcher dies and leaves
    RunAllTasks();
    EXPECT_EQ(LevelChangeKind, 1);
    EXPECT_TRUE(IsPauseAllowed());
    // A second visit leaves at once.
    LevelChangeKind = 0;
    SetLevelChangeKind(1);
    EXPECT_EQ(LevelChangeKind, 1);
    // Trial play has no stage events.
    GameMode = GameModeId::Trial;
    CurrentCharacter = 7;
    CurrentAct = 0;
    EXPECT_EQ(TryStartStageExitEvent(), 0);
}

TEST_F(StoryTest, TheFinalBossChainsItsTwoEntryEvents) {
    GameMode = GameModeId::StoryStage;
    CurrentLevel = 19;
    EXPECT_EQ(TryStartStageEntryEvent(), 1);
    for (int i = 0; i < 6; ++i) RunAllTasks();
    EXPECT_EQ(GetEventSeenFlag(0x0FD), 1);
    EXPECT_EQ(GetEventSeenFlag(0x0FF), 1);
    EXPECT_EQ(TryStartStageEntryEvent(), 0);
    EXPECT_FALSE(IsPauseAllowed()); // not on the final boss
}

TEST_F(StoryTest, ANewStoryStartsAtItsFirstScene) {
    CurrentLevel = 1;
    SelectCharacterStory(6);
    CurrentCharacter = 6;
    SetStoryStartLevel();
    EXPECT_EQ(GetLevelAct(), 0x2103u);
    EXPECT_EQ(StoryStates[6].resumePoint, 0x2103);
    EXPECT_EQ(StoryStates[6].target, 0x2103);
    // A finished story goes back to the first field.
    StoryStates[6].sceneIndex = -1;
    SetStoryStartLevel();
    EXPECT_EQ(GetLevelAct(), 0x1A03u);
}

TEST_F(StoryTest, SkarnholdScenesRunInEitherSkarnholdLevel) {
    const struct {
        int16_t level;
        bool active;
    } cases[] = {{29, true}, {32, true}, {27, false}, {26, false}, {4, false}};
    for (const auto& c : cases) {
        SetUp();
        CurrentLevel = c.level;
        SelectCharacterStory(0);
        StoryStates[0].sceneIndex = 10;
        StoryStates[0].sceneStep = -1;
        EnterStoryScene();
        EXPECT_EQ(CurrentStepTable != nullptr, c.active) << c.level;
        if (c.active) { EXPECT_EQ(StoryStates[0].sceneStep, 0); }
    }
}

TEST_F(StoryTest, ARynSceneRunsToTheEndOfTheStory) {
    CurrentCharacter = 5;
    SelectCharacterStory(5);
    StoryStates[5].sceneIndex = 8; // the last scene: Skarnhold outside
    StoryStates[5].sceneStep = -1;
    CurrentLevel = 29;
    CurrentAct = 0;
    EnterStoryScene();
    ASSERT_EQ(CurrentStepTable, &Ryn8Steps);
    for (int i = 0; i < 6; ++i) StoryFrame();
    EXPECT_EQ(GetEventSeenFlag(0x071), 1);
    EXPECT_EQ(GetNextLevelAct(), 0x1700u); // off to the robot's stage
    EXPECT_EQ(LevelChangeKind, 3);
    EXPECT_EQ(StoryStates[5].sceneStep, 3);
    for (int i = 0; i < 4; ++i) StoryFrame();
    EXPECT_EQ(StoryStates[5].sceneStep, 3); // waits for the clear
    StageClearCounts[5][23] = 1;
    for (int i = 0; i < 4; ++i) StoryFrame();
    EXPECT_EQ(GetEventSeenFlag(0x072), 1);
    EXPECT_EQ(StoryStates[5].sceneIndex, -1);
    EXPECT_EQ(GetEventFlag(75), 1);
    EXPECT_EQ(GetEventFlag(349), 1);
    EXPECT_EQ(StoryStates[5].resumePoint, 0x1D00);
    StoryFrame();
    EXPECT_EQ(StoryFinishedFlag, 1u);
}

// Zibex's scene at the Skarnhold gate waits for player 0 himself in the
// sphere before the gate: his partner standing there does not start it.
TEST_F(StoryTest, OnlyPlayerZeroStartsTheSceneAtTheSkarnholdGate) {
    CollisionEntry shape[2] = {};
    CollisionInfo collision[2] = {};
    TaskWork work[2] = {};
    for (int slot = 0; slot < 2; ++slot) {
        collision[slot].entryCount = 1;
        collision[slot].entries = &shape[slot];
        work[slot].collision = &collision[slot];
        PlayerTaskWorks[slot] = &work[slot];
    }
    const Vec3 gate{0.0f, 748.0f, 402.0f}, away{0.0f, 748.0f, 900.0f};
    shape[0].centre = away;
    shape[1].centre = gate; // the partner is there first
    CurrentLevel = 29;
    CurrentAct = 0;
    SelectCharacterStory(0);
    StoryStates[0].sceneIndex = 10;
    StoryStates[0].sceneStep = -1;
    EnterStoryScene();
    ASSERT_EQ(CurrentStepTable, &Zibex10Steps);
    StoryStates[0].sceneStep = 7; // past the gate's earlier steps, as a resume leaves it
    for (int i = 0; i < 4; ++i) StoryFrame();
    EXPECT_EQ(GetEventSeenFlag(0x103), 0);
    EXPECT_EQ(StoryStates[0].sceneStep, 7);
    shape[0].centre = gate;
    for (int i = 0; i < 4; ++i) StoryFrame();
    EXPECT_EQ(GetEventSeenFlag(0x103), 1);
    PlayerTaskWorks[0] = PlayerTaskWorks[1] = nullptr;
}

// Doors and lifts ask whether a scene character sequence runs: the number
// is -1 except from a sequence's start to its end, and an interrupted one
// that starts again at the next field entry runs as itself.
TEST_F(StoryTest, TheSceneSequenceNumberIsSetOnlyWhileOneRuns) {
    EXPECT_EQ(SceneSequenceIndex, -1);
    SelectCharacterStory(0);
    StoryStates[0].sceneIndex = 10;
    StoryStates[0].sceneStep = 3;
    EnterStoryScene();
    EXPECT_EQ(SceneSequenceIndex, -1);
    StartSceneCharacterSequence(2);
    EXPECT_EQ(SceneSequenceIndex, 2);
    // The duel ends lost: nothing runs, the sequence stays pending.
    SetEventCharacterWord(0);
    SceneSequenceEnd(&SceneSequence);
    EXPECT_EQ(SceneSequenceIndex, -1);
    EXPECT_EQ(SceneSequenceSet, 3);
    EXPECT_EQ(GetEventFlag(224), 0);
    // The field entered again starts it again, as the same sequence.
    EnterStoryScene();
    EXPECT_EQ(SceneSequenceIndex, 2);
    SetEventCharacterWord(1);
    SceneSequenceEnd(&SceneSequence);
    EXPECT_EQ(GetEventFlag(224), 1);
    EXPECT_EQ(GetEventFlag(165), 0);
    EXPECT_EQ(SceneSequenceIndex, -1);
    EXPECT_EQ(SceneSequenceSet, -1);
    EnterStoryScene();
    EXPECT_EQ(SceneSequenceIndex, -1);
    // A story resumed from the menus has none running.
    StartSceneCharacterSequence(4);
    SetStoryStartLevel();
    EXPECT_EQ(SceneSequenceIndex, -1);
    SetEventCharacterWord(0);
}

TEST_F(StoryTest, StepHelpersSetAndClearTheTarget) {
    SelectCharacterStory(0);
    StoryStates[0].target = 0xFFFF;
    EXPECT_EQ(CheckSceneLevelAct(29, 2), 0);
    EXPECT_EQ(StoryStates[0].target, 0x1D02);
    EXPECT_EQ(CheckSceneLevelAct(29, 0), 1);
    SetNextLevelAndActOnly(6, 0);
    EXPECT_EQ(IsLevelAct(6, 1), 0);
    EXPECT_EQ(StoryStates[0].target, 0xFFFF); // cleared even when false
    EXPECT_EQ(IsLevelAct(6, 0), 1);
}

} // namespace
