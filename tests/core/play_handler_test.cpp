// The play-mode handlers driven state by state with a hand clock (one logic
// pass per call) and input written straight into game port 0.
#include <gtest/gtest.h>

#include <vector>

#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/flow/main_loop.h"
#include "core/flow/play/play_handlers.h"
#include "core/flow/save/save_file.h"
#include "core/flow/stage.h"
#include "core/flow/story/story.h"
#include "fields/skarnhold/story_scenes.h"
#include "core/flow/story/story_state.h"
#include "core/task.h"
#include "platform/kv/mesh_buffers.h"
#include "events/menu_dialog.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/menus.h"
#include "frontend/screens/pause_menu.h"
#include "frontend/screens/screens.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "support/startup_drawing.h"
#include "support/test_temp_folder.h"

namespace {

constexpr uint32_t kStart = 0x8, kCancel = 0x2, kDown = 0x20;

enum class Handler { Stage, Field, Mission };

struct PlayHandlerTest : ::testing::Test {
    host::gfx::RecordingDevice device;
    TempFolder folder;

    void SetUp() override {
        kvSetDevice(&device);
        InitStartupMatrixStack();
        InitGameHeap();
        InitTaskSystem();
        InitInputState();
        // Saving is on, as in play: saves are asked for, and the main loop
        // would write them into the test's folder.
        folder.enter();
        SaveFiles = SaveFileState {};
        SaveFiles.newFileRequest = 1;
        ResetGameProgress();
        FrameInProgress = 0;
        AttractDemoFlag = 0;
        DemoStateWord = 0;
        DemoEndWord = 0;
        SavingNoticeState = 0;
        SetPresentHold(0);
        ResetRequest = 0;
        ScreenFade = {};
        FadeColor = 0;
        MenuDialogFlag = 0;
        YesNoState = 0;
        StageExitEventWord = 0;
        GameMode = GameModeId::StoryStage;
        CurrentCharacter = 0;
        CurrentLevel = 4;
        CurrentAct = 0;
        PreviousLevel = 26;
        PreviousAct = 3;
        LoadedLevel = 4;
        LoadedAct = 0;
        LifeCount = 3;
        LevelChangeKind = 0;
        GameState = PlayState::Play;
        ControlEnabled = 1;
        PlayerInputFlags[0] = PlayerInputFlags[1] = 1;
        EnablePause();
    }
    void TearDown() override {
        ResetRequest = 0;
        ClearSaveRequest();
        SaveFiles = SaveFileState {};
        // Meshes drawn in the test keep buffers of this test's device.
        kvReleaseAllMeshBuffers();
        kvSetDevice(nullptr);
    }

    static void press(uint32_t buttons, uint32_t held = 0) {
        GamePorts[0].pressed = buttons;
        GamePorts[0].held = held | buttons;
    }

    static int16_t step(Handler h) {
        switch (h) {
        case Handler::Stage: return StageModeHandler();
        case Handler::Field: return FieldModeHandler();
        default: return MissionModeHandler();
        }
    }

    // Runs frames until the state leaves `from` (at most `limit` frames);
    // returns the frames taken, or -1.
    static int32_t runWhile(Handler h, uint16_t from, int32_t limit = 200) {
        for (int32_t n = 1; n <= limit; ++n) {
            step(h);
            if (GameState != from) return n;
        }
        return -1;
    }
};

struct Row {
    Handler handler;
    uint16_t state;
    uint16_t kind;        // level-change request before the frame
    uint32_t pressed;     // player 0's presses
    int16_t level;
    int8_t lives;
    bool trial;
    uint16_t selection;   // pause-menu item
    uint16_t next;        // state after one frame
    uint16_t kindAfter;
};

TEST_F(PlayHandlerTest, OneFrameOfEachStateAndInput) {
    using S = Handler;
    const Row rows[] = {
        // Stage play: the level-change kinds.
        {S::Stage, 15, 1, 0, 4, 3, false, 0, 5, 0},
        {S::Stage, 15, 1, 0, 19, 3, false, 0, 14, 0},
        {S::Stage, 15, 2, 0, 4, 1, false, 0, 6, 0},
        {S::Stage, 15, 2, 0, 4, 0, false, 0, 8, 0},
        {S::Stage, 15, 2, 0, 16, 0, true, 0, 6, 0},   // trial on a boss: never game over
        {S::Stage, 15, 3, 0, 4, 3, false, 0, 9, 0},
        {S::Stage, 15, 4, 0, 4, 3, false, 0, 11, 4},  // cleared by state 11
        {S::Stage, 15, 5, 0, 4, 3, false, 0, 12, 0},
        {S::Stage, 15, 5, 0, 4, 0, false, 0, 8, 0},
        {S::Stage, 15, 6, 0, 4, 3, false, 0, 9, 0},   // back to the field
        {S::Stage, 15, 6, 0, 16, 3, false, 0, 13, 0}, // a boss leaves for the menus
        {S::Stage, 15, 0, kStart, 4, 3, false, 0, 16, 0},
        // The pause menu.
        {S::Stage, 16, 0, kCancel, 4, 3, false, 0, 15, 0},
        {S::Stage, 16, 0, kStart, 4, 3, false, 0, 15, 0},
        {S::Stage, 16, 0, kStart, 4, 3, false, 1, 7, 0},
        {S::Stage, 16, 0, kStart, 4, 0, false, 1, 8, 0},
        {S::Stage, 16, 0, kStart, 35, 3, false, 1, 11, 0},
        {S::Stage, 16, 0, kDown, 4, 3, false, 0, 16, 0},
        {S::Stage, 16, 0, 0, 4, 3, false, 0, 16, 0},
        {S::Stage, 25, 0, 0, 4, 3, false, 0, 15, 0},
        {S::Stage, 10, 0, 0, 4, 3, false, 0, 10, 0},  // no fade-in running: waits
        // Field play: kind 5 is not acted on and stays set.
        {S::Field, 15, 5, 0, 26, 3, false, 0, 15, 5},
        {S::Field, 15, 1, 0, 26, 3, false, 0, 5, 0},
        {S::Field, 15, 2, 0, 26, 1, false, 0, 6, 0},
        {S::Field, 15, 2, 0, 26, 0, false, 0, 8, 0},
        {S::Field, 15, 3, 0, 26, 3, false, 0, 9, 0},
        {S::Field, 15, 4, 0, 26, 3, false, 0, 11, 0},
        {S::Field, 15, 6, 0, 26, 3, false, 0, 13, 0},
        {S::Field, 15, 0, kStart, 26, 3, false, 0, 16, 0},
        {S::Field, 16, 0, kStart, 26, 3, false, 1, 15, 4}, // restart: back to the act loaded
        {S::Field, 16, 0, kCancel, 26, 3, false, 0, 15, 0},
        // Mission play.
        {S::Mission, 15, 5, 0, 4, 3, false, 0, 12, 0},
        {S::Mission, 15, 5, 0, 4, 0, false, 0, 8, 0},
        {S::Mission, 15, 4, 0, 4, 3, false, 0, 11, 0},
        {S::Mission, 15, 6, 0, 4, 3, false, 0, 13, 0},
        {S::Mission, 15, 1, 0, 4, 3, false, 0, 5, 0},
        {S::Mission, 16, 0, kStart, 4, 3, false, 1, 7, 0},
        {S::Mission, 10, 0, 0, 4, 3, false, 0, 10, 0},
    };
    for (const Row& r : rows) {
        SetUp();
        GameMode = r.handler == Handler::Field ? GameModeId::StoryField
                   : r.handler == Handler::Mission ? GameModeId::Mission
                   : r.trial ? GameModeId::Trial
                             : GameModeId::StoryStage;
        GameState = r.state;
        LevelChangeKind = r.kind;
        CurrentLevel = r.level;
        LifeCount = r.lives;
        PauseSelection = r.selection;
        press(r.pressed);
        step(r.handler);
        EXPECT_EQ(GameState, r.next) << "handler " << int(r.handler) << " state " << r.state << " kind " << r.kind
                                     << " pressed " << r.pressed << " level " << r.level;
        EXPECT_EQ(LevelChangeKind, r.kindAfter) << "handler " << int(r.handler) << " state " << r.state;
        // Every change out of play takes the pause away.
        if (r.state == 15 && r.next != 15 && r.next != 16) {
            EXPECT_FALSE(IsPauseAllowed());
        }
    }
}

// The keyboard's arrows reach the game as the stick: the pause cursor moves
// with the stick's direction bits as well as with the pad's buttons, and a
// held direction repeats.
TEST_F(PlayHandlerTest, ThePauseCursorFollowsTheStick) {
    GameMode = GameModeId::StoryStage;
    CurrentLevel = 4;
    GameState = PlayState::Pause;
    PauseSelection = PauseMenuItem::Continue;
    EnableControl();
    press(0);
    GamePorts[0].y1 = 127; // stick down
    StageModeHandler();
    const uint16_t afterOne = PauseSelection;
    EXPECT_NE(afterOne, PauseMenuItem::Continue);
    EXPECT_EQ(afterOne, static_cast<uint16_t>(NextPauseMenuItem(PauseMenuItem::Continue)));
    // Held: no further move until the repeat (31 frames on).
    for (int i = 0; i < 29; ++i) StageModeHandler();
    EXPECT_EQ(PauseSelection, afterOne);
    StageModeHandler();
    StageModeHandler();
    EXPECT_EQ(PauseSelection, static_cast<uint16_t>(NextPauseMenuItem(static_cast<int8_t>(afterOne))));
    GamePorts[0].y1 = 0;
}

TEST_F(PlayHandlerTest, StartIsIgnoredWhilePauseIsNotAllowed) {
    const struct {
        bool allowed;
        int32_t hold;
        uint16_t next;
    } cases[] = {{false, 0, 15}, {true, 1, 15}, {true, 0, 16}};
    for (const auto& c : cases) {
        SetUp();
        if (!c.allowed) DisablePause();
        SetPresentHold(c.hold);
        press(kStart);
        StageModeHandler();
        EXPECT_EQ(GameState, c.next) << c.allowed << " " << c.hold;
    }
}

TEST_F(PlayHandlerTest, ALostLifeRestartsThenTheNextEndsTheGame) {
    LifeCount = 1;
    LevelChangeKind = 2;
    std::vector<uint16_t> trace;
    for (int frame = 0; frame < 400 && GameState != PlayState::GameOver; ++frame) {
        if (GameState == PlayState::Play && LifeCount == 0 && frame > 0) LevelChangeKind = 2;
        StageModeHandler();
        if (trace.empty() || trace.back() != GameState) trace.push_back(GameState);
    }
    const std::vector<uint16_t> expected = {6, 2, 3, 4, 15, 8};
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(LifeCount, 0);
    EXPECT_EQ(StageRetryCount, 1);
}

TEST_F(PlayHandlerTest, TheContinueCountdownRunsOutAfter1200Frames) {
    GameState = PlayState::ContinueEnter;
    int32_t frames = 0;
    int16_t r = 0;
    while (r == 0 && frames < 2000) {
        r = StageModeHandler();
        ++frames;
    }
    EXPECT_EQ(r, ModeResult::Leave);
    EXPECT_EQ(frames, 1201); // 1200 frames shown, the next one leaves
    EXPECT_EQ(GameState, PlayState::Entry);
}

TEST_F(PlayHandlerTest, ContinuingRestartsAtTheLoadedAct) {
    GameState = PlayState::ContinueEnter;
    StageModeHandler();
    CurrentAct = 2;
    LoadedAct = 1;
    LifeCount = 0;
    press(kStart);
    EXPECT_EQ(StageModeHandler(), ModeResult::Stay);
    EXPECT_EQ(GameState, PlayState::Entry);
    EXPECT_EQ(CurrentAct, 1);
    EXPECT_EQ(LifeCount, 4);
    EXPECT_EQ(SaveBuffer.bytes[SaveOffset::LastCharacter], 0);
}

TEST_F(PlayHandlerTest, AResetFromAnyStateGivesMinusTwo) {
    for (Handler h : {Handler::Stage, Handler::Field, Handler::Mission}) {
        for (uint16_t state = 0; state <= 25; ++state) {
            SetUp();
            GameMode = h == Handler::Field ? GameModeId::StoryField
                       : h == Handler::Mission ? GameModeId::Mission
                                               : GameModeId::StoryStage;
            CurrentLevel = h == Handler::Field ? 26 : 4;
            GameState = state;
            LevelChangeKind = 3;
            ResetRequest = 1;
            EXPECT_EQ(step(h), ModeResult::Reset) << int(h) << " state " << state;
            EXPECT_EQ(GameState, PlayState::Entry);
            EXPECT_EQ(LevelChangeKind, 0);
        }
    }
}

// In a hub field the quit item asks the same question; "yes" stops the
// field and leaves play (a garden keeps playing instead).
TEST_F(PlayHandlerTest, QuitConfirmedLeavesAField) {
    GameMode = GameModeId::StoryField;
    CurrentLevel = 26;
    GameState = PlayState::Pause;
    PauseSelection = 7;
    press(kStart);
    FieldModeHandler(); // opens the dialog
    EXPECT_EQ(YesNoState, 2);
    press(0);
    for (int i = 0; i < 40 && GetMenuDialogWork()->state != MenuDialogState::Open; ++i) FieldModeHandler();
    ASSERT_EQ(GetMenuDialogWork()->state, MenuDialogState::Open);
    press(kStart); // yes: the first entry
    FieldModeHandler();
    press(0);
    for (int i = 0; i < 40 && YesNoState == 2; ++i) FieldModeHandler();
    FieldModeHandler(); // quit confirmed
    EXPECT_EQ(GameState, PlayState::Quit);
    EXPECT_EQ(MenuDialogFlag, 0);
    EXPECT_EQ(FieldModeHandler(), ModeResult::Leave);
}

TEST_F(PlayHandlerTest, QuitConfirmedLeavesByLevel) {
    struct Case {
        int16_t level;
        bool trial;
        uint16_t next;
        uint16_t kind;
    };
    // An ordinary stage goes back to its field through kind 3; a boss goes
    // to the menus; a trial to the character selection.
    const Case cases[] = {{4, false, 15, 3}, {16, false, 20, 0}, {4, true, 23, 0}};
    for (const Case& c : cases) {
        SetUp();
        GameMode = c.trial ? GameModeId::Trial : GameModeId::StoryStage;
        CurrentLevel = c.level;
        GameState = PlayState::Pause;
        PauseSelection = 7;
        press(kStart);
        StageModeHandler(); // opens the dialog
        EXPECT_EQ(YesNoState, 2);
        press(0);
        // The dialog takes its 16 frames to open before it reads the pad.
        for (int i = 0; i < 40 && GetMenuDialogWork()->state != MenuDialogState::Open; ++i) StageModeHandler();
        ASSERT_EQ(GetMenuDialogWork()->state, MenuDialogState::Open);
        press(kStart);      // yes: the first entry
        StageModeHandler();
        press(0);
        // It answers once its 4 + 16 closing frames are over.
        for (int i = 0; i < 40 && YesNoState == 2; ++i) StageModeHandler();
        StageModeHandler(); // quit confirmed
        EXPECT_EQ(GameState, c.next) << c.level;
        EXPECT_EQ(LevelChangeKind, c.kind) << c.level;
        EXPECT_EQ(MenuDialogFlag, 0);
    }
}

TEST_F(PlayHandlerTest, ClearingTheFinalBossEndsTheStory) {
    CurrentLevel = 19;
    StoryStates[0] = {};
    CurrentStoryState = &StoryStates[0];
    LevelChangeKind = 1;
    StageModeHandler();
    EXPECT_EQ(GameState, PlayState::FinalBossBeaten);
    EXPECT_EQ(GetEventFlag(78), 1);
    EXPECT_EQ(StoryStates[0].sceneIndex, -1);
    EXPECT_EQ(StageModeHandler(), PlayResult::ToEnding);
    EXPECT_EQ(GameState, PlayState::Entry);
}

TEST_F(PlayHandlerTest, AFinishedFieldStoryEndsWithTheEnding) {
    GameMode = GameModeId::StoryField;
    CurrentLevel = 33;
    StoryFinishedFlag = 0;
    SetStoryModeOn();
    StoryStates[0] = {};
    StoryStates[0].sceneIndex = -1;
    StoryStates[0].target = 0xFFFF;
    SelectCharacterStory(0);
    static const StoryStepTable kNoSteps = {nullptr, nullptr};
    CurrentStepTable = &kNoSteps;
    StoryFrameCounter = 2; // past the idle passes
    FieldModeHandler();
    EXPECT_EQ(GameState, PlayState::FinalBossBeaten);
    EXPECT_EQ(FieldModeHandler(), PlayResult::ToEnding);
}

// A demo's scene feeds recorded pad input into player 0's record, each pass
// holding Start, so the first recorded pass shows Start newly pressed there.
// Only Start on the controller itself leaves a demo; in play, player 0's
// Start opens the pause as before.
TEST_F(PlayHandlerTest, ADemoIsLeftOnlyByStartOnTheController) {
    struct Case {
        int32_t demoState;
        uint32_t recorded, controller;
        bool pressed;
    };
    const Case cases[] = {
        {0, kStart, 0, true},  // play: player 0's Start pauses
        {0, 0, kStart, false}, // play: the controller's Start not passed on to player 0 (control off)
        {2, kStart, 0, false}, // demo: the scene's recorded Start
        {2, 0, kStart, true},  // demo: the viewer presses Start
        {2, kStart, kStart, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "demo " << c.demoState << " recorded " << c.recorded << " controller "
                                        << c.controller);
        DemoStateWord = c.demoState;
        PlayerPads[0].pressed = c.recorded;
        GamePorts[0].pressed = c.controller;
        EXPECT_EQ(StartPressedInPlay(), c.pressed);
    }
    DemoStateWord = 0;
}

} // namespace
