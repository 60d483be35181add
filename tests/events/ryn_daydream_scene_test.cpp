// Ryn's daydream in Vellgrove: its lines and voices, what a skip in the
// middle of the daydream leaves behind, and where she ends played through.
#include <gtest/gtest.h>

#include "event_fixture.h"
#include "events/objects/effects/slots.h"
#include "events/scripts/event_index.h"
#include "events/scripts/ryn/ev0060.h"

namespace {

using evtest::PlayerSceneTest;

TEST(RynsDaydreamScene, TwelveLinesTheSameInEverySlotAndElevenVoices) {
    static_assert(Ev0060Lines.kLines == 12);
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 0; k < Ev0060Lines.kLines; ++k) EXPECT_STREQ(Ev0060Lines.slots[slot][k], Ev0060Lines.slots[0][k]);
    }
    const auto row = FindEventRow(EventId::RynOpening);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 11);
    EXPECT_EQ(row->placing, EventPlacing::None);
}

class RynsDaydreamSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0060();
        baseline = LiveTaskCount();
    }

    void Start() {
        player->work->position = {127.0f, 0.0f, 868.0f};
        StartScript(EventNumber(EventId::RynOpening), &Ev0060Header);
    }
    // Passes until `until` holds or the scene ends; the passes run.
    template <class Until> int RunUntil(Until until) {
        int passes = 0;
        while (EV_IsThreadActive() && !until() && passes < 8000) {
            Pass();
            ++passes;
        }
        return passes;
    }
    void SkipToTheEnd() {
        int passes = 0;
        while (EV_IsThreadActive() && passes++ < 200) {
            Press(kSkipButton);
            Pass();
        }
        Passes(12);
    }
    static bool AnySpriteSlot() {
        for (int i = 0; i < 4; ++i)
            if (SpriteSlotsA[i] != nullptr) return true;
        return false;
    }

    int baseline = 0;
};

TEST_F(RynsDaydreamSceneTest, ASkipInTheDaydreamLeavesNoPlatePictureEmitterOrSprite) {
    // Skipped right as a burst of sparks shows, the floors under the two,
    // all three pictures and both emitters alive.
    Start();
    RunUntil([] { return Ev0060.pictures[2].get() != nullptr && AnySpriteSlot(); });
    ASSERT_TRUE(EV_IsThreadActive());
    ASSERT_NE(Ev0060.plates[0].get(), nullptr);
    ASSERT_NE(Ev0060.plates[1].get(), nullptr);
    ASSERT_NE(Ev0060.sparksA.get(), nullptr);
    ASSERT_NE(EV_GetPlayer(kEv0060ZibexSlot), nullptr);
    SkipToTheEnd();
    EXPECT_FALSE(EV_IsThreadActive());
    for (const EventTaskRef& p : Ev0060.plates) EXPECT_EQ(p.get(), nullptr);
    for (const EventTaskRef& p : Ev0060.pictures) EXPECT_EQ(p.get(), nullptr);
    EXPECT_EQ(Ev0060.sparksA.get(), nullptr);
    EXPECT_EQ(Ev0060.sparksB.get(), nullptr);
    EXPECT_FALSE(AnySpriteSlot());
    EXPECT_EQ(EV_GetPlayer(kEv0060ZibexSlot), nullptr);
    EXPECT_EQ(LiveTaskCount(), baseline);
    EXPECT_NE(IsControlEnabled(), 0);
}

TEST_F(RynsDaydreamSceneTest, PlayedToTheEndSheStandsAtHerLastSpotAndNothingIsLeft) {
    Start();
    const int length = RunUntil([] { return false; });
    ASSERT_LT(length, 8000);
    // The steps' own waits alone come to 1431 frames.
    EXPECT_GT(length, 1431);
    Passes(12);
    EXPECT_NEAR(player->work->position.x, kEv0060EndX, 0.01f);
    EXPECT_NEAR(player->work->position.z, kEv0060EndZ, 0.01f);
    EXPECT_EQ(EV_GetPlayer(kEv0060ZibexSlot), nullptr);
    EXPECT_EQ(Ev0060.fade.get(), nullptr);
    EXPECT_EQ(LiveTaskCount(), baseline);
}

} // namespace
