#include "core/flow/game_mode.h"

#include <gtest/gtest.h>

#include "core/game_random.h"
#include "core/draw/late_draw.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/message/fonts.h"
#include "core/flow/save/save_file.h"
#include "frontend/menus/menus.h"
#include "frontend/screens/screens.h"
#include "core/input/game_input.h"

namespace {

class GameModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameMode = GameModeId::Start;
        MenuEntry = 0xEE;
        MenuLoad = 0;
        EndingFlag = 0;
        MovieIndex = -1;
        SetPresentHold(0);
        SavingNoticeState = 0;
        ClearModeSelectState();
        CurrentCharacter = 0;
        CurrentLevel = 1;
        CurrentAct = 0;
        // The notices draw: on a queue of this test's own, never on one a
        // finished program run left behind in the library heap it freed.
        InitLateDraw();
    }
    void TearDown() override {
        SavingNoticeState = 0;
        SavingWindowOpen = 0;
        FrameDrawOpen = 0;
        SetPresentHold(0);
    }
};

TEST_F(GameModeTest, StartUpRunsModeZeroThenTheLogo) {
    EXPECT_EQ(GameModeStep(), 0);
    EXPECT_EQ(GameMode, GameModeId::FirstLogo);
    // Mode 24 prepares the logo and runs its first step in the same frame.
    GameModeStep();
    EXPECT_EQ(GameMode, GameModeId::Logo);
    GameModeStep();
    EXPECT_EQ(GameMode, GameModeId::Logo);
}

TEST_F(GameModeTest, EveryModeChangeStartsTheSameRandomSequence) {
    // The runtime generator's first draws from 0xDEAD0CAB.
    const int32_t expected[] = {381, 6838, 4475, 20368, 12565};
    GameModeStep(); // mode 0: the new-game reset
    for (int32_t v : expected) EXPECT_EQ(crt_rand(), v);
    ResetFrameState();
    for (int32_t v : expected) EXPECT_EQ(crt_rand(), v);
    crt_srand(0);
    EXPECT_EQ(crt_rand(), 38);
}

struct Transition {
    int32_t mode;
    int32_t result;
    // decides between stage (4) and field (5) play; a story start (18, 1)
    // goes to its first scene's field whatever the level was
    int16_t level;
    int32_t next;
    int32_t menuEntry; // -1: not checked
};

TEST_F(GameModeTest, ResultsChooseTheNextMode) {
    const Transition cases[] = {
        {1, 0, 1, 1, -1},      {1, 1, 1, 11, 0},      {1, 3, 1, 8, -1},      {2, 0, 1, 2, -1},
        {2, -1, 1, 3, -1},     {2, 1, 1, 4, -1},      {2, 1, 26, 5, -1},     {3, 1, 33, 5, -1},
        {3, 0, 1, 3, -1},      {4, 1, 1, 5, -1},      {4, -2, 1, 11, 0},     {4, -1, 1, 11, 0},
        {4, 0, 1, 4, -1},      {5, 2, 26, 4, -1},     {5, 10, 26, 21, -1},   {5, -1, 26, 11, 0},
        {5, 1, 26, 5, -1},     {8, 0, 35, 4, -1},     {8, 0, 39, 5, -1},     {8, 1, 1, 11, 0},
        {9, 1, 1, 11, 2},      {9, -1, 1, 11, 2},     {9, -2, 1, 11, 0},     {9, 0, 1, 9, -1},
        {10, -1, 26, 11, 1},   {10, -2, 26, 11, 0},   {10, 3, 26, 10, -1},   {12, -2, 1, 11, 0},
        {12, -1, 1, 2, -1},    {12, 1, 1, 9, -1},     {12, 100, 1, 9, -1},   {12, 101, 1, 17, -1},
        {12, 103, 1, 21, -1},  {12, 104, 1, 19, -1},  {12, 107, 1, 5, -1},   {12, 0, 1, 12, -1},
        {12, 105, 1, 12, -1},  {13, 0, 1, 23, -1},    {14, 0, 1, 23, -1},    {23, 0, 1, 24, -1},
        {18, 1, 26, 5, -1},    {18, 1, 2, 5, -1},     {18, -1, 1, 11, 1},    {18, -2, 1, 11, 0},
        {18, 0, 1, 18, -1},    {20, 1, 1, 17, -1},    {20, -2, 1, 11, 0},    {22, 1, 1, 1, -1},
        {22, -1, 1, 11, 1},    {22, -2, 1, 11, 0},    {22, 0, 1, 22, -1},    {26, 0, 1, 11, -1},
        {6, 1, 1, 6, -1},      {7, 1, 1, 7, -1},      {15, 1, 1, 15, -1},    {16, 1, 1, 16, -1},
        {25, 1, 1, 25, -1},    {4, 10, 1, 4, -1},
    };
    for (const Transition& c : cases) {
        SetUp();
        DemoIndex = 0; // the menus' demo request plays the first demo, in a field
        CurrentLevel = c.level;
        GameMode = static_cast<GameModeId>(c.mode);
        ApplyModeResult(static_cast<GameModeId>(c.mode), c.result);
        EXPECT_EQ(GameMode, static_cast<GameModeId>(c.next)) << "mode " << c.mode << " result " << c.result;
        if (c.menuEntry >= 0) {
            EXPECT_EQ(MenuEntry, c.menuEntry) << "mode " << c.mode << " result " << c.result;
        }
    }
}

TEST_F(GameModeTest, ScreensThatChainRunInTheSameFrame) {
    struct Case {
        int32_t mode;
        int32_t next;
        bool again;
    };
    const Case cases[] = {{19, 20, true}, {21, 22, true}, {24, 1, true}, {17, 18, true}, {0, 24, false}};
    for (const Case& c : cases) {
        GameMode = static_cast<GameModeId>(c.mode);
        // Result 0: mode 17 has pages to show, so the summary fade follows.
        const bool again = ApplyModeResult(static_cast<GameModeId>(c.mode), 0);
        EXPECT_EQ(GameMode, static_cast<GameModeId>(c.next)) << c.mode;
        EXPECT_EQ(again, c.again) << c.mode;
    }
    EXPECT_EQ(PresentHold, 0); // the ending screen shows at once
}

TEST_F(GameModeTest, PlayEntryHoldsTheScreenAndResetsPlayState) {
    LevelChangeKind = 3;
    ApplyModeResult(GameModeId::Title, 1);
    EXPECT_EQ(PresentHold, 1);
    EXPECT_EQ(LevelChangeKind, 0);
    EXPECT_EQ(GameState, PlayState::Entry);
}

TEST_F(GameModeTest, MissionStartFieldByCharacter) {
    struct Case {
        uint16_t character;
        uint32_t levelAct;
    };
    const Case cases[] = {{0, 0x1A03}, {2, 0x2100}, {3, 0x1A03}, {5, 0x2100}, {6, 0x2100}, {7, 0x1A03}};
    for (const Case& c : cases) {
        SetUp();
        CurrentCharacter = c.character;
        Entrance = 4;
        ApplyModeResult(GameModeId::Menus, 102);
        EXPECT_EQ(GameMode, GameModeId::Mission);
        EXPECT_EQ(GetLevelAct(), c.levelAct) << c.character;
        EXPECT_EQ(GetCurrentCharacter(), c.character);
        EXPECT_EQ(Entrance, 0);
        EXPECT_EQ(PresentHold, 1);
    }
    // The tutorial leads to the mission start when it was opened from the
    // mission menu.
    SetUp();
    ModeSelectState.menuKind = MenuKind::Mission;
    CurrentCharacter = 6;
    ApplyModeResult(GameModeId::Tutorial, 1);
    EXPECT_EQ(GameMode, GameModeId::Mission);
    EXPECT_EQ(GetLevelAct(), 0x2100u);
}

TEST_F(GameModeTest, EndingWaitsForTheSavingNotice) {
    GameMode = GameModeId::StoryStage;
    ApplyModeResult(GameModeId::StoryStage, 10);
    EXPECT_EQ(EndingFlag, 1);
    SavingNoticeState = 1;
    GameModeStep();
    GameModeStep();
    EXPECT_EQ(GameMode, GameModeId::StoryStage);
    EXPECT_EQ(EndingFlag, 1);
    SavingNoticeState = 0;
    GameModeStep();
    EXPECT_EQ(GameMode, GameModeId::EndingSetUp);
    EXPECT_EQ(EndingFlag, 0);
    GameModeStep();
    EXPECT_EQ(GameMode, GameModeId::Ending);
}

TEST_F(GameModeTest, MenusShowLoadingFirstWhenAsked) {
    GameMode = GameModeId::EnterMenus;
    MenuLoad = 1;
    GameModeStep();
    EXPECT_EQ(GameMode, GameModeId::EnterMenus);
    EXPECT_EQ(MenuLoad, 2);
    GameModeStep();
    EXPECT_EQ(GameMode, GameModeId::Menus);
    EXPECT_EQ(MenuLoad, 0);

    GameMode = GameModeId::EnterMenus;
    GameModeStep();
    EXPECT_EQ(GameMode, GameModeId::Menus);
}

TEST_F(GameModeTest, NoticeWindowLifetime) {
    const char* text = "Now Loading...";
    ShowNotice(text); // no window yet: nothing
    EXPECT_EQ(NoticeWindow.buffer, nullptr);

    CreateNoticeWindow();
    ASSERT_NE(NoticeWindow.buffer, nullptr);
    const uint32_t layouts = NoticeWindow.layouts;
    ShowNotice(text);
    UpdateNoticeWindow();
    ShowNotice(text); // same text: laid out once
    EXPECT_EQ(NoticeWindow.layouts, layouts + 1);
    ShowNotice(""); // an empty text changes nothing
    EXPECT_EQ(NoticeWindow.text, text);

    UpdateNoticeWindow(); // one frame after the last notice
    ASSERT_NE(NoticeWindow.buffer, nullptr);
    UpdateNoticeWindow(); // two frames after it
    EXPECT_EQ(NoticeWindow.buffer, nullptr);

    ShowNotice(text);
    EXPECT_EQ(NoticeWindow.buffer, nullptr);
    EXPECT_EQ(NoticeWindow.timer, 0);
}

TEST_F(GameModeTest, SavingNoticePresentsOneBlackFrameDuringAHold) {
    SetPresentHold(1);
    ShowSavingNotice();
    EXPECT_EQ(PresentHold, 3);
    EXPECT_EQ(SavingWindowOpen, 1);
    EXPECT_EQ(IsFrameDrawOpen(), 1);

    SetPresentHold(0);
    ShowSavingNotice();
    EXPECT_EQ(PresentHold, 0);
}

TEST_F(GameModeTest, TitleFrameReadsInputAndEnablesControl) {
    DisableControl();
    GameMode = GameModeId::Title;
    GameModeStep();
    EXPECT_EQ(IsControlEnabled(), 1);
}

TEST_F(GameModeTest, LeavingTrialOrMissionGivesInputBackToBothPlayers) {
    struct Case {
        int32_t mode;
        int32_t result;
        int32_t flag; // expected flag of both players afterwards
    };
    const Case cases[] = {{9, 1, 1}, {9, -1, 1}, {9, -2, 1}, {10, -1, 1}, {10, -2, 0}, {9, 0, 0}};
    for (const Case& c : cases) {
        SetUp();
        ClearPlayerInputFlag(2);
        GameMode = static_cast<GameModeId>(c.mode);
        ApplyModeResult(static_cast<GameModeId>(c.mode), c.result);
        EXPECT_EQ(GetPlayerInputFlag(0), c.flag) << "mode " << c.mode << " result " << c.result;
        EXPECT_EQ(GetPlayerInputFlag(1), c.flag) << "mode " << c.mode << " result " << c.result;
    }
    SetPlayerInputFlag(2);
}

} // namespace

namespace {

// The save prompts' items show their labels in the notice window, in the
// text language; English shows only "Continue without saving", Japanese
// nothing, and an item past its prompt's list nothing.
TEST_F(GameModeTest, SavePromptItemsShowTheirLabels) {
    struct Case {
        uint32_t language, prompt, item;
        const char* shown; // null: nothing shown
    } cases[] = {
        {2, 0, 0, "\aR\xE9" "essayer"},
        {3, 1, 2, "\aReorganizar el contenido de la Memory Card"},
        {4, 2, 2, "\aFormatieren"},
        {3, 3, 0, "\aS\xED"},
        {2, 4, 1, "\aNon"},
        {4, 4, 2, "\aOhne Speichern fortfahren"},
        {1, 0, 1, "\aContinue without saving"},
        {1, 0, 0, nullptr},
        {1, 3, 0, nullptr},
        {0, 1, 1, nullptr},
        {2, 0, 2, nullptr}, // the first prompt has two items
        {2, 3, 2, nullptr},
    };
    const uint32_t saved = TextLanguage;
    for (const Case& c : cases) {
        TextLanguage = c.language;
        DrawSavePromptLabel(c.prompt, c.item);
        ASSERT_NE(NoticeWindow.buffer, nullptr);
        if (c.shown == nullptr) {
            EXPECT_EQ(NoticeWindow.text, nullptr) << c.language << " " << c.prompt << " " << c.item;
        } else {
            ASSERT_NE(NoticeWindow.text, nullptr) << c.shown;
            EXPECT_STREQ(NoticeWindow.text, c.shown);
            EXPECT_EQ(NoticeWindow.timer, 2);
        }
        // Two frames without a label close the window again.
        UpdateNoticeWindow();
        UpdateNoticeWindow();
        EXPECT_EQ(NoticeWindow.buffer, nullptr);
    }
    TextLanguage = saved;
}

} // namespace
