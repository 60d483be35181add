// The fields started as the game starts a level: the level and background
// tasks from the level table, the player at the entrance, the delayed
// music, and an act change that rebuilds the act's set once.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/flow/stage.h"
#include "core/flow/story/story_state.h"
#include "core/ids.h"
#include "core/load/files.h"
#include "core/settings.h"
#include "core/task.h"
#include "fields/field_control.h"
#include "fields/field_sky.h"
#include "host/trace.h"
#include "platform/sound/music.h"
#include "player/player_slots.h"
#include "support/startup_drawing.h"
#include "support/test_temp_folder.h"

namespace {

// Starts a level through the game's own stage calls, then drives it by hand, one RunAllTasks to a
// pass, and reads the outcome from the task lists and globals. Each test calls Start first and
// then looks at LevelTask, PlayerTaskWorks and the tasks it finds by their exec function. How many
// passes a change takes is part of what is checked, so adding or dropping a pass changes a test's
// meaning. Story state, entrance and trace file are process-wide, which is why SetUp builds them
// afresh and TearDown puts them back.
class FieldStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.enter();
        InitStartupMatrixStack();
        ResetSaveFileSelection();
        SaveFiles.noFile = 1;
        CreateNewSaveData();
        ResetGameProgress();
        GameMode = GameModeId::StoryStage;
        SetCurrentCharacter(Character::Zibex);
        ResetPlayState();
        StoryStates[0] = {};
        CurrentStoryState = &StoryStates[0];
        // Pinned because the fields choose fog and clip ranges by this setting, and a value left
        // by an earlier test would otherwise carry over.
        Settings.clipLevel = 0;
    }
    void TearDown() override {
        // The tasks go first, so that any destructor still finds the message buffer and the story
        // state in place.
        DestroyAllTasks();
        FreeFieldMessageBuffer(); // the stage end's
        host::trace::setFileForTest("");
        CurrentStoryState = nullptr;
        SetEntrance(0);
    }
    // The entrance must be set before StartLevel, because the player already stands at it when
    // Start returns: level VellgroveFirst, act 3, entrance 1 gives x 451 and z 1016 before any
    // pass has run.
    void Start(int level, int act, int8_t entrance) {
        SetLevelAndAct(static_cast<uint8_t>(level), static_cast<uint8_t>(act));
        SetEntrance(entrance);
        LoadStageResources();
        StartLevel();
    }
    // Walks the lists in order and returns the first match, or null when there is none. A second
    // task with the same exec goes unnoticed here, so tests that care about duplicates use
    // CountTasks.
    static Task* FindTask(TaskFunc exec) {
        for (int list = 0; list < kTaskListCount; ++list) {
            for (Task* t = TaskListHeads[list]; t != nullptr; t = t->next) {
                if (t->exec == exec) return t;
            }
        }
        return nullptr;
    }
    // Adds each comparison as 0 or 1 over all the lists, so 0 also proves that a task has ended.
    static int CountTasks(TaskFunc exec) {
        int n = 0;
        for (int list = 0; list < kTaskListCount; ++list) {
            for (Task* t = TaskListHeads[list]; t != nullptr; t = t->next) n += t->exec == exec;
        }
        return n;
    }
    TempFolder folder_;
};

TEST_F(FieldStartTest, VellgroveStartsAtTheEntranceWithItsMusic) {
    const std::string trace = (folder_.path() / "trace.txt").string();
    // Set before Start so that the stage line checked at the end cannot be missed.
    host::trace::setFileForTest(trace);
    // A marker that is no track: as long as it reads -1, nothing has asked for music.
    RequestedTrack = -1;
    Start(Level::VellgroveFirst, 3, 1);
    ASSERT_NE(LevelTask, nullptr);
    EXPECT_EQ(LevelTask->exec, VellgroveLevelMain);
    ASSERT_NE(PlayerTaskWorks[0], nullptr);
    EXPECT_FLOAT_EQ(PlayerTaskWorks[0]->position.x, 451.0f);
    EXPECT_FLOAT_EQ(PlayerTaskWorks[0]->position.z, 1016.0f);
    EXPECT_EQ(PlayerTaskWorks[0]->rotation.y, -43690);
    EXPECT_NE(FindTask(VellgroveBackground), nullptr);

    // Two passes bring the level task to Run with the music task already made. The countdown below
    // is counted from here, so a third pass would shift it.
    for (int pass = 0; pass < 2; ++pass) RunAllTasks();
    EXPECT_EQ(LevelTask->work->mode, FieldMode::Run);
    EXPECT_EQ(CountTasks(FieldAreaTask), 1);
    ASSERT_EQ(CountTasks(VellgroveMusicStartTask), 1);
    // Ten frames of countdown, then track 76.
    for (int pass = 0; pass < 10; ++pass) RunAllTasks();
    EXPECT_EQ(RequestedTrack, -1);
    // The eleventh pass makes the request, and the music task ends itself in that same pass.
    RunAllTasks();
    EXPECT_EQ(RequestedTrack, 76);
    EXPECT_EQ(CountTasks(VellgroveMusicStartTask), 0);

    std::ifstream in(trace);
    std::stringstream text;
    text << in.rdbuf();
    // The line gives level, act and entrance in that order, the same three values handed to Start.
    // The whole trace is printed on failure.
    EXPECT_NE(text.str().find("stage 26-3 entrance 1"), std::string::npos) << text.str();
}

// ChangeAct takes a step and not an act number: from act 3, ChangeAct(1) leads to act 4. The area
// task itself survives the change, so the same pointer is read throughout while its contents are
// swapped.
TEST_F(FieldStartTest, AnActChangeRebuildsTheAreaSetOnce) {
    Start(Level::VellgroveFirst, 3, 0);
    for (int pass = 0; pass < 3; ++pass) RunAllTasks();
    Task* area = FindTask(FieldAreaTask);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->work->workIntB, 3);

    ChangeAct(1);
    RunAllTasks(); // the old set goes
    // Zero marks the pass in between, when the old set is gone and the new one has not been made.
    EXPECT_EQ(area->work->objectWord, 0u);
    RunAllTasks(); // the new act's set comes
    EXPECT_EQ(area->work->objectWord, 1u);
    EXPECT_EQ(area->work->workIntB, 4);
    // Further passes would show a second rebuild or a second area task, if either happened.
    for (int pass = 0; pass < 5; ++pass) RunAllTasks();
    EXPECT_EQ(area->work->workIntB, 4);
    EXPECT_EQ(CountTasks(FieldAreaTask), 1);
    // The level task went through the act's end and set the new act up.
    EXPECT_EQ(LevelTask->work->mode, FieldMode::Run);
    EXPECT_EQ(LevelTask->work->spareHalf, 4);
}

// Outside Skarnhold the new act is set up in the same pass: the sea surface
// of act 0 goes and act 1's comes.
TEST_F(FieldStartTest, SkarnholdOutsideSwapsItsSetPiecesAtOnce) {
    Start(Level::SkarnholdOut, 0, 0);
    EXPECT_FLOAT_EQ(PlayerTaskWorks[0]->position.y, 700.0f);
    for (int pass = 0; pass < 3; ++pass) RunAllTasks();
    // The slot is read again after the act change, because the task held here is replaced and must
    // not be used any more.
    Task* sea = FieldSetPieceSlots[0];
    ASSERT_NE(sea, nullptr);
    EXPECT_EQ(sea->work->objectWord, 0u);
    ChangeAct(1);
    RunAllTasks();
    ASSERT_NE(FieldSetPieceSlots[0], nullptr);
    EXPECT_EQ(FieldSetPieceSlots[0]->work->objectWord, 1u);
    // The old and the new sea share one exec, so a count of 1 shows that the old task really ended
    // and was not just dropped from its slot.
    EXPECT_EQ(CountTasks(FieldSetPieceSlots[0]->exec), 1);
    EXPECT_EQ(LevelTask->work->mode, FieldMode::Run);
}

TEST_F(FieldStartTest, EachFieldGetsItsTasks) {
    struct Case {
        int level, act;
        TaskFunc level_, background;
    };
    const Case cases[] = {
        {Level::VellgroveLast, 0, VellgroveLevelMain, VellgroveBackground},
        {Level::SkarnholdOut, 3, SkarnholdLevelMain, SkarnholdBackground},
        {Level::SkarnholdIn, 1, SkarnholdInLevelTask, SkarnholdInBgTask},
        {Level::Orlumbra, 2, OrlumbraLevelMain, OrlumbraBackground},
        {Level::Past, 1, PastLevelTask, PastBackground},
    };
    for (const Case& c : cases) {
        Start(c.level, c.act, 0);
        ASSERT_NE(LevelTask, nullptr) << c.level;
        EXPECT_EQ(LevelTask->exec, c.level_) << c.level;
        EXPECT_NE(FindTask(c.background), nullptr) << c.level;
        for (int pass = 0; pass < 3; ++pass) RunAllTasks();
        EXPECT_EQ(LevelTask->work->mode, FieldMode::Run) << c.level;
        // Each case has to clear up before the next Start. After the last one TearDown makes both
        // calls again, so they must bear being repeated with nothing left to free.
        DestroyAllTasks();
        FreeFieldMessageBuffer();
    }
}

} // namespace
