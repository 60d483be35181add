// The bird falling to Ryn: its lines and voices, the street's sound flag,
// where the clean-up leaves Ryn, and what it takes back, played or skipped.
#include <gtest/gtest.h>

#include "core/flow/game_state.h"
#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/scripts/event_index.h"
#include "events/scripts/ryn/ev0061.h"

namespace {

using evtest::PlayerSceneTest;

TEST(BirdFallsToRynScene, ThirteenLinesTheSameInEverySlotAndTwelveVoices) {
    static_assert(Ev0061Lines.kLines == 13);
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 0; k < Ev0061Lines.kLines; ++k) EXPECT_STREQ(Ev0061Lines.slots[slot][k], Ev0061Lines.slots[0][k]);
    }
    const auto row = FindEventRow(EventId::RynProtectsTheBird);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 12);
    EXPECT_EQ(row->placing, EventPlacing::PositionAndFacing);
}

class BirdFallsToRynSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0061();
        baseline = LiveTaskCount();
    }

    // Plays the scene, the skip pressed on every waited frame from `skipAt`
    // on (when not 0); the frames waited. Notes the street's flag on every
    // pass: it must go down once and stay down until it comes up for good.
    int Play(int skipAt) {
        EventFlags[kEv0061StreetSoundFlag] = 1;
        player->work->position = {127.72f, 0.0f, 695.0f};
        wentDown = cameBackMidScene = false;
        bool upAgain = false;
        StartScript(EventNumber(EventId::RynProtectsTheBird), &Ev0061Header);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 6000) {
            if (skipAt > 0 && ++waited >= skipAt) Press(kSkipButton);
            else if (skipAt == 0) ++waited;
            Pass();
            const bool down = EventFlags[kEv0061StreetSoundFlag] == 0;
            if (down && upAgain) cameBackMidScene = true;
            if (down) wentDown = true;
            else if (wentDown) upAgain = true;
        }
        Passes(12);
        return waited;
    }

    int baseline = 0;
    bool wentDown = false, cameBackMidScene = false;
};

TEST_F(BirdFallsToRynSceneTest, PlayedOrSkippedTheStreetSoundsAgainAndRynEndsAtTheEndOfHerWalk) {
    const int length = Play(0);
    ASSERT_LT(length, 6000);
    EXPECT_GT(length, 1500); // the steps' own waits, voices and motions aside
    for (int skipAt : {0, 61, length / 2, length - 40}) {
        SCOPED_TRACE(skipAt);
        // Only the scene's own waits count down the skip's lock, not the
        // voice waits of its first lines.
        if (skipAt) EXPECT_LT(Play(skipAt), skipAt + 120);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_TRUE(wentDown);
        EXPECT_FALSE(cameBackMidScene);
        EXPECT_EQ(EventFlags[kEv0061StreetSoundFlag], 1);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0061EndX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv0061EndY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0061EndZ);
        // The angle call takes a heading: the stored rotation is the player's yaw of it.
        EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv0061EndHeading)).Units() & 0xFFFF);
        EXPECT_EQ(EV_GetPlayer(kEv0061RobotSlot), nullptr);
        EXPECT_EQ(Ev0061.bird.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

} // namespace
