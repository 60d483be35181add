// Graxol's arrival in Orlumbra: its lines by language, and where its
// clean-up leaves Zibex and what it frees, played or skipped.
#include <gtest/gtest.h>

#include <string>

#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/objects/actors/graxol_pod.h"
#include "events/objects/actors/hover_pod.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev0007.h"

namespace {

using evtest::PlayerSceneTest;

TEST(OrlumbraArrival, TheFirstSlotHoldsLinesThreeAndFourInLineThree) {
    static_assert(Ev0007Lines.kLines == 12);
    const uint32_t saved = TextLanguage;
    TextLanguage = 0;
    ASSERT_NE(Ev0007Lines.Line(3), nullptr);
    EXPECT_EQ(Ev0007Lines.Line(4), nullptr); // the window keeps line 3
    const std::string both = Ev0007Lines.Line(3);
    for (uint32_t language = 1; language < kTextLanguageCount; ++language) {
        TextLanguage = language;
        ASSERT_NE(Ev0007Lines.Line(4), nullptr) << language;
        // Line 3 of the first slot says what lines 3 and 4 say in the others.
        EXPECT_NE(both.find(std::string(Ev0007Lines.Line(3)).substr(1)), std::string::npos) << language;
        EXPECT_NE(both.find(std::string(Ev0007Lines.Line(4)).substr(1)), std::string::npos) << language;
        for (std::size_t k = 0; k < Ev0007Lines.kLines; ++k) {
            if (k != 3 && k != 4) EXPECT_STREQ(Ev0007Lines.Line(k), Ev0007Lines.slots[0][k]) << k;
        }
    }
    TextLanguage = saved;
    // Eleven voices, one a line but lines 3 and 4 sharing one.
    const auto row = FindEventRow(EventId::GraxolArrivesInOrlumbra);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 11);
    EXPECT_TRUE(row->StartsMusic(33));
    EXPECT_EQ(row->placing, EventPlacing::PositionAndFacing);
}

class OrlumbraArrivalTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0007();
        player->work->position = {900.0f, 130.0f, 700.0f};
    }

    // Plays the scene, pressing skip on every frame from `skipAt` on (when
    // not 0); whether the racing pod was ever made.
    bool Play(int skipAt) {
        StartScript(EventNumber(EventId::GraxolArrivesInOrlumbra), &Ev0007Header);
        bool racer = false;
        frames = 0;
        for (int waited = 1; waited < 4000 && EV_IsThreadActive(); ++waited, ++frames) {
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            if (GraxolPodTask != nullptr) racer = true;
        }
        Passes(12);
        return racer;
    }
    int frames = 0;
};

TEST_F(OrlumbraArrivalTest, PlayedOrSkippedZibexEndsOnHisSpotAndNothingOfTheSceneIsLeft) {
    // Played through, skipped before the pods come, while Graxol talks and
    // while the racing pod charges.
    for (int skipAt : {0, 61, 600, 1700}) {
        SCOPED_TRACE(skipAt);
        EXPECT_TRUE(Play(skipAt));
        if (skipAt == 0) EXPECT_GT(frames, 1500);
        else EXPECT_LT(frames, skipAt + 60);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0007EndX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv0007EndY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0007EndZ);
        // The angle call takes a heading: the stored rotation is 0x4000 less it.
        EXPECT_EQ(player->work->rotation.y & 0xFFFF, PlayerYaw::FromHeading(Heading(kEv0007EndRotationY)).Units() & 0xFFFF);
        EXPECT_EQ(Ev0007.lookTarget.get(), nullptr);
        EXPECT_EQ(HoverPodTask, nullptr);
        EXPECT_EQ(GraxolPodTask, nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv0007TorvySlot), nullptr);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

} // namespace
