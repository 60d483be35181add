// A stage started from its data folder spawns the objects of its set file.
#include <gtest/gtest.h>

#include <cstring>

#include "core/flow/game_state.h"
#include "core/load/files.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/flow/stage.h"
#include "core/flow/story/story_state.h"
#include "core/task.h"
#include "object_fixture.h"
#include "objects/common/rings.h"
#include "support/startup_drawing.h"
#include "support/test_temp_folder.h"

namespace {

int CountTasksRunning(TaskFunc exec) {
    int n = 0;
    for (Task* head : TaskListHeads) {
        for (Task* t = head; t; t = t->next) n += t->exec == exec;
    }
    return n;
}

TEST(StageSpawn, AStartedStageSpawnsItsSetFileObjects) {
    TempFolder folder;
    folder.enter();
    InitStartupMatrixStack();
    // Two rings by the start and one far away; the fourth kind index is not
    // in the list and never spawns.
    folder.write("SYSTEM/set0400Z.bin",
                 objtest::SetImage({{0, 0, 0, 0}, {0, 20, 0, 0}, {0, 5000, 0, 0}, {0x0FFF, 0, 0, 0}}));

    ResetSaveFileSelection();
    CreateNewSaveData();
    ResetGameProgress();
    GameMode = GameModeId::StoryStage;
    SetCurrentCharacter(0);
    SetLevelAndAct(4, 0);
    ResetPlayState();
    StoryStates[0] = {};
    CurrentStoryState = &StoryStates[0];

    LoadStageResources();
    StartLevel();
    ASSERT_NE(PlayerTaskWorks[0], nullptr);
    PlayerTaskWorks[0]->position = {0, 0, 0};
    for (int pass = 0; pass < 4; ++pass) RunAllTasks();
    EXPECT_EQ(SetStatusCount, 4);
    EXPECT_EQ(CountTasksRunning(RingMain), 2);

    CleanUpStage();
    ReleaseStageFiles(0);
    EXPECT_EQ(ActSetFiles[0], nullptr);
    CurrentStoryState = nullptr;
    ResetSaveFileSelection();
}

} // namespace
