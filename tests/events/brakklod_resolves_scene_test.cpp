// Brakklod's resolve in Vellgrove: his search sweep along the row before
// him, and where he is left, played or skipped.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/scripts/brakklod/ev0082.h"
#include "events/scripts/event_index.h"

namespace {

using evtest::PlayerSceneTest;

TEST(BrakklodResolvesScene, TheSweepCrossesTheRowThreeTimesFromAbove) {
    int ends = 0, frames = 0;
    for (int i = 0; i < kEv0082Looks; ++i) {
        const Ev0082Look& look = Ev0082Looks[i];
        frames += look.frames;
        ASSERT_GE(look.point, 0);
        ASSERT_LT(look.point, kEv0082SearchPoints);
        if (i > 0) EXPECT_EQ(std::abs(look.point - Ev0082Looks[i - 1].point), 1) << i; // one point at a time
        ends += look.point == 0 || look.point == kEv0082SearchPoints - 1;
        // Looks 3 to 6 come down to the row; the rest are on it.
        const float y = i >= 2 && i <= 5 ? 7.26f - 0.74f * static_cast<float>(i - 2) : 4.31f;
        EXPECT_NEAR(look.y, y, 0.001f) << i;
    }
    EXPECT_EQ(frames, 38); // 30 looks, 8 of them held a second frame
    EXPECT_EQ(ends, 5);    // P1, P7, P1, P7, P1
    EXPECT_EQ(Ev0082Looks[0].point, 2);
    EXPECT_EQ(Ev0082Looks[kEv0082Looks - 1].point, 3);
    const auto row = FindEventRow(EventId::BrakklodResolves);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 3);
    EXPECT_TRUE(row->StartsMusic(76));
}

class BrakklodResolvesSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0082();
        baseline = LiveTaskCount();
    }
    int Play(int skipAt) {
        player->work->position = {0.0f, 0.0f, 1400.0f};
        StartScript(EventNumber(EventId::BrakklodResolves), &Ev0082Header);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 3000) {
            ++waited;
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
        }
        Passes(12);
        return waited;
    }
    int baseline = 0;
};

TEST_F(BrakklodResolvesSceneTest, PlayedOrSkippedHeStandsOnHisSpotFacingZero) {
    const int length = Play(0);
    ASSERT_LT(length, 3000);
    EXPECT_GE(length, 405); // the fixed waits alone
    for (int skipAt : {0, 60, length / 2, length - 30}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(skipAt), skipAt + 120);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0082AtX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv0082AtY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0082AtZ);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF, PlayerYaw::FromHeading(Heading(0)).Units() & 0xFFFF);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

} // namespace
