// A headless run of story play through the main loop and the game-mode
// table, with saving on: a stage starts from a small data folder, is paused
// and resumed with the keyboard, is cleared and saved, and play moves on to
// the hub field that follows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/flow/main_loop.h"
#include "core/flow/save/save_file.h"
#include "core/flow/stage.h"
#include "core/flow/startup.h"
#include "core/flow/story/story_state.h"
#include "core/task.h"
#include "frontend/hud/hud.h"
#include "frontend/screens/screens.h"
#include "host/gfx/recording_device.h"
#include "support/fresh_game.h"
#include "host/input/input.h"
#include "host/os/clock.h"
#include "platform/kv/controller_ports.h"
#include "platform/kv/device.h"
#include "support/test_temp_folder.h"

namespace {

constexpr int kEnter = 0x28; // Start on the keyboard

// A clock that stands still: every frame asks for one logic pass and no
// frame waits.
BOOL StillFrequency(uint64_t* out) {
    *out = 1'000'000;
    return TRUE;
}
uint64_t StillCounter() { return 1'000'000; }
void NoSleep(uint32_t) {}

std::string SetImage(uint32_t count) {
    std::string s(32, '\0');
    s[0] = static_cast<char>(count);
    return s + std::string(32 * count, '\x01');
}

struct Step {
    GameModeId mode;
    uint16_t state;
    bool operator==(const Step&) const = default;
};

TEST(PlayRun, AStageIsPausedResumedAndClearedIntoTheNextField) {
    TempFolder folder;
    folder.enter();
    folder.write("SYSTEM/set0400Z.bin", SetImage(2));
    host::gfx::RecordingDevice device;
    kvSetDevice(&device);
    host::input::ScopedScriptedInput input;
    host::os::setClockHooks({StillFrequency, StillCounter, NoSleep});
    WindowActiveFlag = 1;
    StartFreshGame();
    SetCurrentCharacter(0);
    SetLevelAndAct(26, 3);
    SetLevelAndAct(4, 0); // entered from Vellgrove act 3
    ResetPlayState();
    SetGameMode(GameModeId::StoryStage);

    std::vector<Step> seen;
    int32_t pausedFrames = 0;
    int32_t frame = 0;
    bool cleared = false;
    for (; frame < 600; ++frame) {
        // The script: Start once play runs (pause), Start again ten frames
        // into the pause (resume), then the level reports its end.
        input.script.releaseAllKeys();
        const bool playing = GameMode == GameModeId::StoryStage && GameState == PlayState::Play;
        if (playing && pausedFrames == 0) input.script.setKey(kEnter, true);
        if (GameState == PlayState::Pause && ++pausedFrames == 10) input.script.setKey(kEnter, true);
        if (playing && pausedFrames >= 10 && !cleared) {
            SetLevelChangeKind(1);
            cleared = true;
        }
        MainLoopIteration();
        const Step now {GameMode, GameState};
        if (seen.empty() || !(seen.back() == now)) seen.push_back(now);
        if (GameMode == GameModeId::StoryField && GameState == PlayState::Play) break;
    }
    kvReleaseKeyboard();
    kvSetDevice(nullptr);
    host::os::resetClockHooks();

    using M = GameModeId;
    const std::vector<Step> expected = {
        {M::StoryStage, PlayState::FadeInStart}, // no title card: straight to the fade-in
        {M::StoryStage, PlayState::FadeInLoad},
        {M::StoryStage, PlayState::FadeInPlay},
        {M::StoryStage, PlayState::Play},
        {M::StoryStage, PlayState::Pause},
        {M::StoryStage, PlayState::Play},
        {M::StoryStage, PlayState::StageCleared},
        {M::StoryStage, PlayState::GoToNext},
        {M::StoryStage, PlayState::NextEntry},
        {M::StoryField, PlayState::Entry},
        {M::StoryField, PlayState::FadeInStart},
        {M::StoryField, PlayState::FadeInLoad},
        {M::StoryField, PlayState::FadeInPlay},
        {M::StoryField, PlayState::Play},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].mode, expected[i].mode) << i;
        EXPECT_EQ(seen[i].state, expected[i].state) << i;
    }
    EXPECT_EQ(StageClearCounts[0][4], 1);
    EXPECT_EQ(GetEventFlag(170), 1);
    EXPECT_EQ(CurrentLevel, 26);
    EXPECT_EQ(PreviousLevel, 4);
    EXPECT_TRUE(IsPauseAllowed());
    // The clear was written to a new save file, and its notice is over.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "SAVEDATA" / "ZibexDX01.zbx"));
    EXPECT_EQ(SaveFiles.saved, 1);
    EXPECT_EQ(SavingNoticeState, 0);
    EXPECT_EQ(PresentHold, 0);
    SaveFiles = SaveFileState {};
}

} // namespace
