// Ryn on the balloon and waking in the past: what each clean-up takes
// back, played or skipped, and where the second leaves her.
#include <gtest/gtest.h>

#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/objects/effects/slots.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/ryn/ev0066.h"
#include "events/scripts/ryn/ev0067.h"

namespace {

using evtest::PlayerSceneTest;

TEST(RynBalloonAndPastScenes, TheBalloonHasOneVoiceAndNoTextThePastTwoLines) {
    static_assert(Ev0067Lines.kLines == 2);
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 0; k < Ev0067Lines.kLines; ++k) EXPECT_STREQ(Ev0067Lines.slots[slot][k], Ev0067Lines.slots[0][k]);
    }
    const auto balloon = FindEventRow(EventId::RynFloatsAwayOnTheBalloon);
    const auto past = FindEventRow(EventId::RynComesToInThePast);
    ASSERT_TRUE(balloon);
    ASSERT_TRUE(past);
    EXPECT_EQ(balloon->VoiceCount(), 1);
    EXPECT_EQ(past->VoiceCount(), 2);
    EXPECT_EQ(past->placing, EventPlacing::PositionAndFacing);
    // Straight up from where she is, 615 at the top.
    ASSERT_EQ(Ev0066Rise.count, 2);
    EXPECT_FLOAT_EQ(Ev0066Rise.points[1].y - Ev0066Rise.points[0].y, 615.0f);
    EXPECT_FLOAT_EQ(Ev0066Rise.points[1].x, Ev0066Rise.points[0].x);
    EXPECT_FLOAT_EQ(Ev0066Rise.points[1].z, Ev0066Rise.points[0].z);
}

class RynBalloonAndPastSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        AllocPlayerControlWork(player->work);
        BindEv0066();
        BindEv0067();
        baseline = LiveTaskCount();
    }

    // Plays one of the two, the skip pressed from waited frame `skipAt`
    // (0: played); notes whether the light point and the white screen
    // were ever made.
    int Play(EventId id, const EventHeader* header, int skipAt) {
        player->work->position = {7.0f, 545.0f, -3613.0f};
        StartScript(EventNumber(id), header);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 3000) {
            if (skipAt > 0 && ++waited >= skipAt) Press(kSkipButton);
            else if (skipAt == 0) ++waited;
            Pass();
            sawLight = sawLight || Ev0066.light.get() != nullptr;
            sawWhite = sawWhite || Ev0067.white.get() != nullptr;
        }
        Passes(12);
        return waited;
    }

    int baseline = 0;
    bool sawLight = false, sawWhite = false;
};

TEST_F(RynBalloonAndPastSceneTest, TheBalloonTheLightAndHerRiseAreGonePlayedOrSkipped) {
    const int length = Play(EventId::RynFloatsAwayOnTheBalloon, &Ev0066Header, 0);
    ASSERT_LT(length, 3000);
    EXPECT_GT(length, 300);
    EXPECT_TRUE(sawLight);
    for (int skipAt : {0, 61, 140, length - 20}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) Play(EventId::RynFloatsAwayOnTheBalloon, &Ev0066Header, skipAt);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(Ev0066.light.get(), nullptr);
        EXPECT_EQ(EV_GetModelSlot(0), nullptr);
        EXPECT_EQ(player->work->control->pathQueue, nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

TEST_F(RynBalloonAndPastSceneTest, InThePastNoWhiteIsLeftAndSheStandsWherePlayGoesOn) {
    const int length = Play(EventId::RynComesToInThePast, &Ev0067Header, 0);
    ASSERT_LT(length, 3000);
    EXPECT_GT(length, 500);
    EXPECT_TRUE(sawWhite);
    for (int skipAt : {0, 61, 150, length - 20}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) Play(EventId::RynComesToInThePast, &Ev0067Header, skipAt);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(Ev0067.white.get(), nullptr);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0067EndX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv0067EndY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0067EndZ);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv0067EndHeading)).Units() & 0xFFFF);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

} // namespace
