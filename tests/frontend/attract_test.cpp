#include <gtest/gtest.h>

#include <vector>

#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/flow/story/story_state.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "frontend/hud/hud.h"
#include "frontend/screens/screens.h"
#include "support/fresh_game.h"
#include "support/late_draw_fixture.h"
#include "screen_fixture.h"

namespace {

class Attract : public test_support::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        DemoIndex = 0;
        PendingMovie = 0;
        TitleRememberedSlot = -1;
    }
    void TearDown() override {
        ResetGameForTitle();
        SetPresentHold(0);
        ScreenFixture::TearDown();
    }

    // Runs frames of the current mode until it changes; returns the frames
    // run (at most limit).
    int32_t FramesInMode(int32_t limit) {
        const GameModeId mode = GameMode;
        int32_t n = 0;
        while (GameMode == mode && n < limit) {
            GameModeStep();
            ++n;
        }
        return n;
    }
};

struct LogoRun {
    std::vector<std::pair<uint32_t, int32_t>> states; // state, frames in it
    int32_t result = 0;
};

LogoRun RunLogo() {
    LogoRun run;
    for (int32_t frame = 0; frame < 1000; ++frame) {
        const uint32_t state = LogoModeState;
        const int32_t r = LogoModeStep();
        if (run.states.empty() || run.states.back().first != state) run.states.push_back({state, 0});
        ++run.states.back().second;
        if (r != 0) {
            run.result = r;
            break;
        }
    }
    return run;
}

TEST_F(Attract, LogoPicturesFadeInHoldAndFadeOut) {
    LogoModeInitFirst();
    const LogoRun run = RunLogo();
    // Each picture: 152 frames on the way in (the counter passes 150), 41 on
    // the way out (from 40 to below 1), then one frame to leave.
    const std::vector<std::pair<uint32_t, int32_t>> expected = {
        {LogoState::FirstIn, 152}, {LogoState::FirstOut, 41}, {LogoState::SecondIn, 152},
        {LogoState::SecondOut, 41}, {LogoState::Done, 1}};
    EXPECT_EQ(run.states, expected);
    EXPECT_EQ(run.result, LogoResult::ToMovie); // the first start-up
    EXPECT_EQ(LogoModeState, LogoState::Idle);

    // The fade: 32 frames of 255 / 32, then opaque.
    EXPECT_EQ(LogoAlpha(0), 0u);
    EXPECT_EQ(LogoAlpha(16), 127u);
    EXPECT_EQ(LogoAlpha(32), 255u);
    EXPECT_EQ(LogoAlpha(150), 255u);
}

TEST_F(Attract, LogoLeadsToTheMovieOnlyAtTheStartOfADemoCycle) {
    for (uint32_t index : {0u, 1u, 5u, 6u}) {
        LogoModeInit();
        DemoIndex = index;
        EXPECT_EQ(RunLogo().result, index == 0 || index == 6 ? LogoResult::ToMovie : LogoResult::ToMenus) << index;
    }
}

TEST_F(Attract, DemosPlayInTableOrderWithHiddenHudAndEmptyProgress) {
    struct Expected {
        int level, act, character, event;
    };
    const Expected table[] = {
        {29, 2, Character::Zibex, 27}, {33, 0, Character::Zibex, 13}, {33, 0, Character::Zibex, 40},
        {26, 1, Character::Zibex, 18}, {32, 1, Character::Q702, 183}, {1, 2, Character::Gub, 212},
    };
    for (int n = 0; n < 7; ++n) {
        SetEventFlag(100); // progress from before the demo
        AddRings(20);
        StartDemo();
        const Expected& e = table[n % 6];
        EXPECT_EQ(CurrentLevel, e.level) << n;
        EXPECT_EQ(CurrentAct, e.act) << n;
        EXPECT_EQ(static_cast<int>(CurrentCharacter), e.character) << n;
        EXPECT_EQ(DemoEventWord, e.event) << n;
        EXPECT_EQ(AttractDemoFlag, 1);
        EXPECT_EQ(DemoStateWord, 2);
        EXPECT_TRUE(static_cast<int8_t>(HudHidden) < 0) << n;
        EXPECT_EQ(GetRings(), 0) << n;
        EXPECT_EQ(GetEventFlag(100), 0) << n;
        EXPECT_EQ(GetEventFlag(166), 1);
        EXPECT_EQ(GetEventFlag(281), 1);
        EXPECT_EQ(GetEventFlag(464), 1);
        EXPECT_EQ(DemoIndex, static_cast<uint32_t>((n + 1) % 6)) << n;
    }
}

TEST_F(Attract, TheMovieFollowsOnlyTheSixthDemo) {
    struct Case {
        int32_t state;
        uint32_t index;
        bool plays;
    };
    for (const Case& c : {Case {2, 0, true}, Case {2, 3, false}, Case {0, 0, false}}) {
        DemoStateWord = c.state;
        DemoIndex = c.index;
        PendingMovie = 7; // the movie screen clears the requested number
        EXPECT_EQ(PlayMovieAfterDemoCycle(), 0);
        EXPECT_EQ(PendingMovie, c.plays ? 0u : 7u) << c.state << "/" << c.index;
    }
}

TEST_F(Attract, ResetForTheTitleEndsTheDemo) {
    StartDemo();
    DemoEndWord = -1;
    SetStoryModeOn();
    ResetGameForTitle();
    EXPECT_EQ(AttractDemoFlag, 0);
    EXPECT_EQ(DemoStateWord, 0);
    EXPECT_EQ(DemoEndWord, 0);
    EXPECT_EQ(HudHidden, 0);
    EXPECT_EQ(CurrentLevel, 0);
    EXPECT_EQ(CurrentAct, 0);
    EXPECT_EQ(FadeColor, 0u);
    EXPECT_EQ(DemoIndex, 1u); // the demo order goes on
}

TEST_F(Attract, DemoEventTaskEndsTheDemoWhenItsEventIsOver) {
    StartDemo();
    DemoEndWord = 0;
    Task* t = CreateTask(0, 0, EventStarterTask);
    ASSERT_NE(t, nullptr);
    RunAllTasks(); // loads and starts the event; none of the demos' scenes runs
    EXPECT_EQ(DemoEndWord, 0);
    RunAllTasks();
    EXPECT_EQ(DemoEndWord, -1);
}

// The title left alone: 150 frames, the fade out, then the demo starts and
// play begins in the demo's level.
TEST_F(Attract, IdleTitleStartsTheNextDemo) {
    DemoIndex = 4;
    TitleModeInit();
    int32_t frames = 0, r = 0;
    while (r == 0 && frames < 400) {
        r = TitleModeStep();
        ++frames;
    }
    EXPECT_EQ(r, TitleResult::StartPlay);
    // 150 on the title, 11 fading (255 down by 24 to 1), one to start.
    EXPECT_EQ(frames, 150 + 11 + 1);
    EXPECT_EQ(CurrentLevel, Level::SkarnholdIn);
    EXPECT_EQ(static_cast<int>(CurrentCharacter), Character::Q702);
    EXPECT_EQ(DemoEventWord, 183);
}

TEST_F(Attract, TitleSelectPagesAndStoryStart) {
    TitleModeInit();
    for (int i = 0; i < 20; ++i) TitleModeStep();
    GamePorts[0].pressed = 0x8; // start
    TitleModeStep();
    GamePorts[0].pressed = 0;
    EXPECT_EQ(TitleModeState, TitleState::ToSelect);
    EXPECT_EQ(TitleOverlayWhite, 1u);
    for (int i = 0; i < 11; ++i) TitleModeStep();
    ASSERT_EQ(TitleModeState, TitleState::Select);

    // Left from slot 0 wraps to Brakklod's slot, then right twice to Torvy.
    for (uint32_t press : {0x40u, 0x80u, 0x10000u}) {
        GamePorts[0].pressed = press;
        TitleModeStep();
    }
    GamePorts[0].pressed = 0;
    EXPECT_EQ(TitleSlotIndex, 1);
    // Confirm with the two remember buttons held.
    GamePorts[0].pressed = 0x4;
    GamePorts[0].held = 0x600;
    TitleModeStep();
    GamePorts[0] = {};
    EXPECT_EQ(TitleModeState, TitleState::SelectToPages);
    EXPECT_EQ(TitleRememberedSlot, 1);

    // The pages turn by themselves after 900 frames each.
    int32_t frames = 0, r = 0;
    while (TitleModeState != TitleState::PageOne && frames < 50) {
        TitleModeStep();
        ++frames;
    }
    ASSERT_EQ(TitleModeState, TitleState::PageOne);
    EXPECT_NE(PressStartTask, nullptr);
    frames = 0;
    while (TitleModeState == TitleState::PageOne && frames < 2000) {
        TitleModeStep();
        ++frames;
    }
    EXPECT_EQ(frames, 901); // 900 down to 0, then the frame that finds it at 0
    while (r == 0 && frames < 5000) {
        r = TitleModeStep();
        ++frames;
    }
    EXPECT_EQ(r, TitleResult::StartPlay);
    EXPECT_EQ(static_cast<int>(CurrentCharacter), Character::Torvy);
    EXPECT_EQ(AttractDemoFlag, 0);

    // The remembered slot skips the select on the next start.
    TitleModeInit();
    GamePorts[0].pressed = 0x8;
    TitleModeStep();
    EXPECT_EQ(TitleModeState, TitleState::TitleToPages);
    EXPECT_EQ(TitleSlotIndex, 1);
}

TEST_F(Attract, SelectLeftIdleGoesBackToTheTitle) {
    TitleModeInit();
    GamePorts[0].pressed = 0x8;
    TitleModeStep();
    GamePorts[0].pressed = 0;
    int32_t frames = 0;
    while (TitleModeState != TitleState::Select && frames < 50) {
        TitleModeStep();
        ++frames;
    }
    frames = 0;
    while (TitleModeState == TitleState::Select && frames < 1000) {
        TitleModeStep();
        ++frames;
    }
    EXPECT_EQ(frames, 600);
    EXPECT_EQ(TitleModeState, TitleState::SelectToTitle);
}

TEST_F(Attract, TitleDebugButtonsOpenTheStageSelect) {
    TitleModeInit();
    GamePorts[0].held = 0x600;
    TitleModeStep();
    EXPECT_EQ(TitleModeStep(), TitleResult::StageSelect);
}

// The mode machine from start-up: logo, movie, menus, title, demo; six
// demos in table order, the menus handing over to the title each time.
TEST_F(Attract, StartUpLogoTitleAndDemoCycleOnTheModeMachine) {
    GameMode = GameModeId::Start;
    GameModeStep();
    EXPECT_EQ(GameMode, GameModeId::FirstLogo);
    GameModeStep();
    EXPECT_EQ(GameMode, GameModeId::Logo);
    EXPECT_EQ(FramesInMode(1000), 387 - 1); // the first logo frame ran with the set-up
    EXPECT_EQ(GameMode, GameModeId::Movie);
    FramesInMode(10);
    const int16_t levels[] = {29, 33, 33, 26, 32, 1};
    for (int n = 0; n < 6; ++n) {
        // The two buttons held on the menus' title screen leave the menus
        // once it takes input: the title follows.
        FramesInMode(10);
        ASSERT_EQ(GameMode, GameModeId::Menus) << n;
        GamePorts[0].held = 0x600;
        FramesInMode(400);
        GamePorts[0].held = 0;
        ASSERT_EQ(GameMode, GameModeId::Title) << n;
        EXPECT_EQ(FramesInMode(400), 150 + 11 + 1) << n;
        const GameModeId play = levels[n] == Level::Tidemarl ? GameModeId::StoryStage : GameModeId::StoryField;
        EXPECT_EQ(GameMode, play) << n;
        EXPECT_EQ(CurrentLevel, levels[n]) << n;
        // The demo's event has ended: the play handler leaves to the menus.
        PendingMovie = 9;
        ApplyModeResult(play, ModeResult::Leave);
        EXPECT_EQ(PendingMovie, n == 5 ? 0u : 9u) << n; // the movie after the sixth
        EXPECT_EQ(GameMode, GameModeId::EnterMenus) << n;
    }
}

} // namespace
