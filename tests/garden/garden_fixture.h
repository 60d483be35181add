#pragma once
// A fresh game in a temporary working folder, with the garden's file moves
// run frame by frame through the task lists as the game runs them.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/level_state.h"
#include "core/load/files.h"
#include "core/task.h"
#include "garden/core/card.h"
#include "garden/core/main_task.h"
#include "garden/core/save_file.h"
#include "core/game_random.h"
#include "garden/ui/save_dialogs.h"
#include "garden/ui/text.h"
#include "host/os/clock.h"
#include "player/player_slots.h"
#include "support/fresh_game.h"
#include "support/test_temp_folder.h"

class GardenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The garden seeds the game's random numbers from the clock as a
        // visit starts; on the virtual clock every run of a test draws the
        // same numbers.
        host::os::useVirtualClockForTest(true);
        StartFreshGame();
        // As a program that has just started: a test draws the same numbers
        // whichever tests ran before it in the process.
        crt_srand(1);
        folder_.enter();
        MopiMainEpilog(); // no stage from an earlier test
        *AL_GetSaveBuffer() = MopiSaveFile{};
    }
    void TearDown() override {
        DestroyAllTasks();
        MopiMainEpilog();
        std::error_code ec;
        std::filesystem::permissions(folder_.path() / "SAVEDATA", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
        host::os::useVirtualClockForTest(false);
    }

    // Runs frames until the flag is clear (at most `frames`); the count run.
    template <class Running>
    int RunWhile(Running running, int frames = 20) {
        int n = 0;
        while (running() && n < frames) {
            RunAllTasks();
            // The main loop's frame end: a saving notice raised without a
            // save pending is shown for a frame and ends.
            if (!SaveFiles.saveRequest && SavingNoticeState == 1) SavingNoticeState = 0;
            ++n;
        }
        return n;
    }
    void RunLoadDialog() {
        AL_StartLoadDialog();
        RunWhile([] { return AL_IsLoadDialogRunning() != 0; });
        ASSERT_EQ(AL_IsLoadDialogRunning(), 0);
    }
    void RunSaveDialog() {
        AL_StartSaveDialog();
        RunWhile([] { return AL_IsSaveDialogRunning() != 0; });
        ASSERT_EQ(AL_IsSaveDialogRunning(), 0);
    }

    std::filesystem::path GardenFile() const { return folder_.path() / "SAVEDATA" / "ZIBEXIA_DX_MOPIGARDEN.zbx"; }
    std::filesystem::path BadFile() const { return folder_.path() / "SAVEDATA" / "ZIBEXIA_DX_MOPIGARDEN.zbx.bad"; }

    static std::vector<uint8_t> Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Write(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    }
    // The bytes of the current image with its check stored.
    static std::vector<uint8_t> CheckedImageBytes() {
        AL_StoreSaveCheck();
        std::vector<uint8_t> bytes(kMopiSaveFileSize);
        AL_WriteImageBytes(*AL_GetSaveBuffer(), std::span<uint8_t, kMopiSaveFileSize>(bytes.data(), kMopiSaveFileSize));
        return bytes;
    }

    TempFolder folder_;
};

// A garden visit as the game core drives it: the level's module switch and
// level start, then frames until the first stage is built.
class GardenVisitTest : public GardenTest {
protected:
    void Enter(int level) {
        SetLevelAndAct(static_cast<uint8_t>(level), 0);
        LoadStageFiles();
        StartLevel();
    }
    void StartLevel() {
        LevelChangeKind = 0;
        CreateLevelTask();
        CreateStagePlayers(); // held aside while the garden file loads
        ASSERT_NE(LevelTask, nullptr);
        ASSERT_NE(PlayerTasks[0], nullptr);
        RunWhile([] { return LevelTask->work->mode != kMopiMainRun; });
        ASSERT_EQ(LevelTask->work->mode, kMopiMainRun);
    }
    // A level restart (kind 4): every task but the top list's dies and the
    // level starts again.
    void Restart() {
        ASSERT_EQ(LevelChangeKind, LevelChange::PauseRestart);
        DestroyTasksExceptTop();
        StartLevel();
    }
};
