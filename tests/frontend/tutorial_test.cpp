#include <gtest/gtest.h>

#include "core/flow/game_state.h"
#include "core/flow/story/story_state.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "events/menu_dialog.h"
#include "frontend/menus/menus.h"
#include "frontend/screens/tutorial.h"
#include "screen_fixture.h"

namespace {

class TutorialTest : public test_support::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        SetCurrentCharacterOnly(Character::Ryn);
        ModeSelectState.characterIndex = 3; // the menus chose Ryn's story
        FinalStorySwitch = 0;
        ModeSelectState.menuKind = MenuKind::Adventure;
    }
    void TearDown() override {
        ModeSelectState.characterIndex = 0;
        ModeSelectState.menuKind = MenuKind::Adventure;
        DirectionPressed[0] = 0;
        ScreenFixture::TearDown();
    }
    void Press(uint32_t buttons) {
        GamePorts[0].pressed = buttons;
        DirectionPressed[0] = buttons;
    }
    // Frames of the tutorial until it returns; pages turned with confirm,
    // the closing question answered with its first entry (yes).
    int32_t RunTutorial(int32_t* fadeInFrames) {
        InitTutorialScreen(0);
        int32_t frames = 0, result = 0;
        for (; frames < 2000 && result == 0; ++frames) {
            const bool open = GetMenuDialogWork() != nullptr && GetMenuDialogWork()->state == MenuDialogState::Open;
            Press(Tutorial.state == 2 && (frames % 20 == 19 || open) ? 0x4u : 0u);
            result = TutorialScreenStep(0);
            if (Tutorial.state == 2 && *fadeInFrames < 0) *fadeInFrames = frames + 1;
        }
        return result;
    }
};

TEST_F(TutorialTest, PagesWithoutTheirFlagAreSkippedBothWays) {
    const int16_t layout[] = {0};
    const TutorialPage pages[] = {{0, 0, 0xFFFF, 1, 1, layout, layout},
                                  {0, 0, 300, 1, 1, layout, layout},
                                  {0, 0, 0xFFFF, 1, 1, layout, layout},
                                  {0, 0, 301, 1, 1, layout, layout}};
    EXPECT_EQ(NextTutorialPage(pages, 4, 0, 1), 2);
    EXPECT_EQ(NextTutorialPage(pages, 4, 2, -1), 0);
    EXPECT_EQ(NextTutorialPage(pages, 4, 2, 1), -1); // past the last shown page: the question
    EXPECT_EQ(NextTutorialPage(pages, 4, 0, -1), 0);  // nothing before the first
    SetEventFlag(301);
    EXPECT_EQ(NextTutorialPage(pages, 4, 2, 1), 3);
}

TEST_F(TutorialTest, HostVoiceByPageStoryAndHost) {
    struct Case {
        int32_t host, story, page, voice;
    };
    for (const Case& c : {Case {0, 0, 0, 5}, Case {0, 4, 0, 10}, Case {1, 3, 0, 44}, Case {8, 5, 0, 27},
                          Case {4, 2, 0, 97}, Case {4, 2, 1, 101}, Case {8, 0, 3, 29}, Case {2, 6, 0, -1}})
        EXPECT_EQ(TutorialVoice(c.host, c.story, c.page), c.voice) << c.host << " " << c.story << " " << c.page;
}

// Fades in at 0.1 a pass, runs the pages, fades out at 0.1 a pass; yes is 1.
TEST_F(TutorialTest, FadesTenPassesEachWayAndYesLeadsOn) {
    SaveBuffer.bytes[SaveOffset::LastCharacter] = Character::Torvy; // host 2
    int32_t fadeIn = -1;
    EXPECT_EQ(RunTutorial(&fadeIn), 1);
    EXPECT_EQ(fadeIn, 11); // the set-up frame, then ten of fading
    EXPECT_EQ(Tutorial.lastVoice, 65); // the later pages' voice of host 2

    ModeSelectState.menuKind = MenuKind::Mission; // the mission variant speaks no line
    fadeIn = -1;
    EXPECT_EQ(RunTutorial(&fadeIn), 1);
    EXPECT_EQ(Tutorial.lastVoice, 0);
}

TEST_F(TutorialTest, SummaryIsTheLastStageReachedAndNoneOnceTheStoryIsFinished) {
    // Ryn's stages set 342, 343, 344 and 345 as they are cleared.
    EXPECT_EQ(FindStorySummary(3), -1);
    EXPECT_EQ(LoadScreenPages(0), -1);
    SetEventFlag(342);
    SetEventFlag(344);
    EXPECT_EQ(FindStorySummary(3), 2);
    ASSERT_EQ(LoadScreenPages(0), 0);
    int32_t frames = 0, result = 0;
    for (; frames < 200 && result == 0; ++frames) {
        Press(Summary.state == 1 && frames > 40 ? 0x8u : 0u);
        result = RunAdvScreenFade(0);
    }
    EXPECT_EQ(result, 1);
    EXPECT_LT(frames, 80); // 20 frames in, the press, 20 frames out
    SetEventFlag(0x4B); // her story finished
    EXPECT_EQ(FindStorySummary(3), -1);
}

} // namespace
