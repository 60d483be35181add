// Zibex's fall into Vellgrove: its calls in each language, and where its
// clean-up leaves him and what it frees, played or skipped (also in the dark).
#include <gtest/gtest.h>

#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/event_sound.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev0011.h"

namespace {

using evtest::PlayerSceneTest;

TEST(FallIntoVellgroveScene, TheEnglishFrenchAndGermanSlotsShowOneCallTwice) {
    static_assert(Ev0011Lines.kLines == 4);
    for (uint32_t slot : {1u, 2u, 4u}) EXPECT_STREQ(Ev0011Lines.slots[slot][0], Ev0011Lines.slots[slot][1]) << slot;
    for (uint32_t slot : {0u, 3u}) EXPECT_STRNE(Ev0011Lines.slots[slot][0], Ev0011Lines.slots[slot][1]) << slot;
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 2; k < 4; ++k) EXPECT_STREQ(Ev0011Lines.slots[slot][k], Ev0011Lines.slots[0][k]);
    }
    const auto row = FindEventRow(EventId::ZibexFallsIntoVellgrove);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 4);
    EXPECT_EQ(row->slots, 1);
}

class FallIntoVellgroveSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0011();
        baseline = LiveTaskCount();
    }

    // Plays the scene with the skip pressed on every waited frame from
    // `skipAt` on (0: none); the frames waited. Notes whether the screen
    // was ever black and the townsperson made.
    int Play(int skipAt) {
        player->work->position = {-400.0f, 0.0f, 1900.0f};
        sawBlack = sawPerson = false;
        StartScript(EventNumber(EventId::ZibexFallsIntoVellgrove), &Ev0011Header);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 5000) {
            ++waited;
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            sawBlack |= Ev0011.black.get() != nullptr;
            sawPerson |= Ev0011.townsperson.get() != nullptr;
        }
        Passes(12);
        return waited;
    }

    int baseline = 0;
    bool sawBlack = false, sawPerson = false;
};

TEST_F(FallIntoVellgroveSceneTest, PlayedOrSkippedZibexEndsAtTheEndOfHisRunWithNothingLeft) {
    const int length = Play(0);
    ASSERT_LT(length, 5000);
    EXPECT_TRUE(sawBlack);
    EXPECT_TRUE(sawPerson);
    // The beats' own waits: 1 + 1 + 80 + 100 + 1 + 100 + 15 + 1 + 40 + 45 + 70 + 30 + 65 + 25 + 40 + 10 + 70
    // + 10 + 30 + 30 + 25 + 1 + 50 + 120.
    EXPECT_GE(length, 1059);
    // Skipped before the impact, in the dark, while he talks, near the end.
    for (int skipAt : {0, 61, 330, 600, length - 40}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(skipAt), skipAt + 60);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0011EndX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv0011EndY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0011EndZ);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv0011EndRotationY)).Units() & 0xFFFF);
        EXPECT_EQ(Ev0011.black.get(), nullptr);
        EXPECT_EQ(Ev0011.townsperson.get(), nullptr);
        EXPECT_EQ(EventSoundSlots.slots, nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

} // namespace
