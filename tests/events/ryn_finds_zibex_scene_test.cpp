// Ryn finding Zibex: its lines and voices, Zibex's recorded run off, and
// where the clean-up leaves Ryn, played or skipped.
#include <gtest/gtest.h>

#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/ryn/ev0062.h"

namespace {

using evtest::PlayerSceneTest;

TEST(RynFindsZibexScene, TwelveLinesTheSameInEverySlotAndElevenVoices) {
    static_assert(Ev0062Lines.kLines == 12);
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 0; k < Ev0062Lines.kLines; ++k) EXPECT_STREQ(Ev0062Lines.slots[slot][k], Ev0062Lines.slots[0][k]);
    }
    const auto row = FindEventRow(EventId::RynFindsZibex);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 11);
    EXPECT_EQ(row->placing, EventPlacing::PositionAndFacing);
}

TEST(RynFindsZibexScene, HisRunOffHoldsTheStickWithoutAButtonThenLetsGo) {
    ASSERT_EQ(Ev0062ZibexRunsOff.count, 231u);
    for (uint32_t i = 0; i < Ev0062ZibexRunsOff.count; ++i) {
        SCOPED_TRACE(i);
        const PadInputRecord& r = Ev0062ZibexRunsOff.records[i];
        EXPECT_EQ(r.buttons, 0);
        if (i < 228) {
            EXPECT_GE(r.strength, 0xD4);
            EXPECT_LE(r.strength, 0xF8);
        } else {
            EXPECT_EQ(r.strength, 0);
            EXPECT_EQ(r.direction, 0);
        }
    }
    // The way he runs: toward 0xB3-0xBF at first, 0x95 for a while, round
    // to 0x0B, then back to about 0xFB as he lets go.
    const auto dir = [](uint32_t i) { return static_cast<uint8_t>(Ev0062ZibexRunsOff.records[i].direction); };
    EXPECT_EQ(dir(0), 0xB3);
    EXPECT_EQ(dir(70), 0xBF);
    EXPECT_EQ(dir(100), 0x95);
    EXPECT_EQ(dir(150), 0xB5);
    EXPECT_EQ(dir(200) & 0xFE, 0x0A);
    EXPECT_GE(dir(227), 0xFA);
    EXPECT_LE(dir(227), 0xFC);
}

class RynFindsZibexSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0062();
        baseline = LiveTaskCount();
    }

    int Play(int skipAt) {
        player->work->position = {-525.5f, 0.02f, 1340.9f};
        StartScript(EventNumber(EventId::RynFindsZibex), &Ev0062Header);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 6000) {
            if (skipAt > 0 && ++waited >= skipAt) Press(kSkipButton);
            else if (skipAt == 0) ++waited;
            Pass();
        }
        Passes(12);
        return waited;
    }

    int baseline = 0;
};

TEST_F(RynFindsZibexSceneTest, PlayedOrSkippedRynEndsWhereSheRanAndZibexAndTheBirdAreGone) {
    const int length = Play(0);
    ASSERT_LT(length, 6000);
    EXPECT_GT(length, 1000);
    for (int skipAt : {0, 61, length / 2, length - 40}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(skipAt), skipAt + 60);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0062EndX);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0062EndZ);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv0062EndHeading)).Units() & 0xFFFF);
        EXPECT_EQ(EV_GetPlayer(kEv0062ZibexSlot), nullptr);
        EXPECT_EQ(Ev0062.bird.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

} // namespace
