#include <gtest/gtest.h>

#include <vector>

#include "core/flow/main_loop.h"
#include "frontend/hud/hud.h"
#include "support/late_draw_fixture.h"

namespace {

class Fades : public test_support::LateDrawFixture {
protected:
    void SetUp() override {
        LateDrawFixture::SetUp();
        ScreenFade = {};
        FadeColor = 0;
        LogicPassCount = 1;
    }
    void TearDown() override {
        LateDrawFixture::TearDown();
        LogicPassCount = 1;
    }
};

// The levels after each drawn frame of a fade from black at n passes a frame.
std::vector<int32_t> FadeFromBlackLevels(int32_t passes) {
    StartFadeFromBlack();
    std::vector<int32_t> levels;
    for (int frame = 0; frame < 200 && ScreenFade.active != 0; ++frame) {
        LogicPassCount = passes;
        const int16_t r = StepFadeFromBlack();
        EXPECT_EQ(r, ScreenFade.hold > 0 || frame < 5 ? -1 : 0) << frame;
        levels.push_back(ScreenFade.level);
    }
    return levels;
}

// Five hold frames at 291, then 6 a pass, at most 6 passes (36) a frame.
TEST_F(Fades, FromBlackHoldsThenStepsByThePassesOfTheFrame) {
    struct Case {
        int32_t passes, step;
    };
    for (const Case& c : {Case {1, 6}, Case {2, 12}, Case {7, 36}}) {
        const auto levels = FadeFromBlackLevels(c.passes);
        ASSERT_GT(levels.size(), 7u) << c.passes;
        for (int i = 0; i < 5; ++i) EXPECT_EQ(levels[i], 291) << c.passes;
        EXPECT_EQ(levels[5], 291 - c.step) << c.passes;
        EXPECT_EQ(levels[6], 291 - 2 * c.step) << c.passes;
        EXPECT_EQ(ScreenFade.active, 0) << c.passes;
        EXPECT_LE(levels.back(), 6) << c.passes;
        // The screen stays fully black while the level is above 255.
        int black = 0;
        for (int32_t l : levels) black += l >= 255;
        EXPECT_EQ(black, 5 + (291 - 255 + c.step - 1) / c.step) << c.passes;
    }
    EXPECT_EQ(LogicPassCount, 6); // a longer frame is cut to 6 passes
}

TEST_F(Fades, ToBlackEndsOpaqueAndReportsOnce) {
    StartFadeToBlack();
    EXPECT_EQ(StepFadeToBlack(), 0); // the hold frame
    int frames = 1;
    LogicPassCount = 2;
    while (StepFadeToBlack() == 0 && frames < 100) ++frames;
    // 0 -> 252 by 12s is 21 frames, then 255, then the fade ends, then -1.
    EXPECT_EQ(frames, 1 + 21 + 2);
    EXPECT_EQ(FadeColor, 0xFF000000u);

    // Without a running fade: opaque black and -1 at once.
    ScreenFade = {};
    FadeColor = 0;
    EXPECT_EQ(StepFadeToBlack(), -1);
    EXPECT_EQ(FadeColor, 0xFF000000u);
}

TEST_F(Fades, AColouredRectangleTurnsIntoAFadeFromItsOpacity) {
    const uint32_t half = 0x80FF0000;
    SetFadeColor(&half);
    StartFadeFromSavedLevel();
    EXPECT_EQ(ScreenFade.level, 128);
    EXPECT_NE(ScreenFade.active, 0);
    EXPECT_EQ(StepFadeFromBlack(), -1); // its hold frame
    EXPECT_EQ(StepFadeFromBlack(), 0);
    EXPECT_EQ(FadeColor, 0u); // the late rectangle stops
    EXPECT_EQ(ScreenFade.level, 122);
}

// The game over fades to black first (-1 at the end), then loads its pictures.
TEST_F(Fades, GameOverFadesOutBeforeItsScreen) {
    StartFadeToBlack();
    int frames = 0;
    while (GameOverScreen(0) == 0 && frames < 100) ++frames;
    EXPECT_EQ(frames, 41); // 6 a frame from 0, ends on reaching 249
    EXPECT_EQ(ScreenFade.level, 255);
    EXPECT_EQ(ScreenFade.active, 0);
    EXPECT_EQ(GameOverScreen(0), 0); // loads (nothing here) and draws
    EXPECT_EQ(ScreenFade.hold, 0);
    FreeGameOverTextures();
    EXPECT_EQ(ScreenFade.level, 255);
}

} // namespace
