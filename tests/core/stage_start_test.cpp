// A stage started headless from a small data folder, cleared, and saved.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/flow/game_state.h"
#include "core/load/files.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/flow/stage.h"
#include "core/flow/story/story_state.h"
#include "core/task.h"
#include "player/player_slots.h"
#include "support/startup_drawing.h"
#include "support/test_temp_folder.h"

namespace {

// Low byte first: Bytes(3, 4) gives 03 00 00 00.
std::string Bytes(uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i));
    return s;
}

// A 32-byte header that starts with the count, then 32 bytes per record; three records make 128
// bytes.
std::string SetImage(uint32_t count) {
    return Bytes(count, 4) + std::string(28, '\0') + std::string(32 * count, '\x01');
}

// The count takes two bytes here, and header and entries are 64 bytes each; two entries make 192.
std::string CamImage(uint16_t count) { return Bytes(count, 2) + std::string(62, '\0') + std::string(64 * count, '\x02'); }

TEST(StageStart, AStageStartsFromItsDataFolderAndItsClearIsSaved) {
    TempFolder folder;
    // The paths below are relative, so the folder must be entered before anything is loaded or
    // saved.
    folder.enter();
    InitStartupMatrixStack();
    // The digits are level 04 and an act. Set act 2 and camera act 1 are left out on purpose, to
    // show that an absent file leaves its slot's data null.
    folder.write("SYSTEM/set0400Z.bin", SetImage(3));
    folder.write("SYSTEM/set0401Z.bin", SetImage(1));
    folder.write("SYSTEM/cam0400Z.bin", CamImage(2));
    folder.write("SYSTEM/cam0402Z.bin", CamImage(1));

    ResetSaveFileSelection();
    SaveFiles.noFile = 0;
    CreateNewSaveData();
    ResetGameProgress();
    std::memset(StageClearCounts, 0, sizeof StageClearCounts);
    GameMode = GameModeId::StoryStage;
    CurrentLevel = 0;
    SetCurrentCharacter(0);
    SetLevelAndAct(4, 0);
    ResetPlayState();
    StoryStates[0] = {};
    CurrentStoryState = &StoryStates[0];

    LoadStageResources();
    StartLevel();
    EXPECT_EQ(LoadedLevel, 4);
    EXPECT_EQ(SetFileRecordCount(SetFileSlots[0]), 3u);
    EXPECT_EQ(SetFileRecordCount(SetFileSlots[1]), 1u);
    EXPECT_EQ(SetFileSlots[2].data, nullptr);
    EXPECT_EQ(CamFileEntryCount(CamFileSlots[0]), 2u);
    EXPECT_EQ(CamFileSlots[1].data, nullptr);
    EXPECT_EQ(CamFileEntryCount(CamFileSlots[2]), 1u);
    ASSERT_NE(PlayerTaskWorks[0], nullptr);
    EXPECT_FALSE(IsPauseAllowed());
    for (int pass = 0; pass < 10; ++pass) RunAllTasks();

    // The goal: the clear counts, the next field and the save request.
    GameState = PlayState::StageCleared;
    FinishStage();
    EXPECT_EQ(GameState, PlayState::GoToNext);
    EXPECT_EQ(StageClearCounts[0][4], 1);
    EXPECT_EQ(GetEventFlag(170), 1);
    EXPECT_EQ(NextLevel, 26);
    // The high byte is the level and the low byte the act: 0x1A is 26, matching NextLevel.
    EXPECT_EQ(StoryStates[0].resumePoint, 0x1A03); // Zibex's Rushvane leads to the first field's act 3
    ASSERT_EQ(SaveFiles.saveRequest, 1);

    // What the main loop does after the frame.
    SaveFiles.newFileRequest = 1;
    ASSERT_EQ(WriteSaveFile(), 0);
    EXPECT_EQ(SaveFiles.saved, 1);
    EXPECT_EQ(SaveFiles.currentName, "ZibexDX01.zbx");
    EXPECT_EQ(folder.read("SAVEDATA/ZibexDX01.zbx").size(), kSaveRecordSize);

    CleanUpStage();
    ReleaseStageFiles(0);
    // Counts, story state and flag are wiped so that the values checked after loading can only
    // come from the file.
    std::memset(StageClearCounts, 0, sizeof StageClearCounts);
    StoryStates[0] = {};
    ClearEventFlag(170);
    ASSERT_EQ(ReadSaveFile(), 0);
    LoadProgressFromSave();
    EXPECT_EQ(StageClearCounts[0][4], 1);
    EXPECT_EQ(GetEventFlag(170), 1);
    EXPECT_EQ(StoryStates[0].resumePoint, 0x1A03);

    // These globals outlive the test, so later tests must not find its story or save request.
    CurrentStoryState = nullptr;
    ResetSaveFileSelection();
    ClearSaveRequest();
}

} // namespace
