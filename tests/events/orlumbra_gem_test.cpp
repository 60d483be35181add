// Graxol snatches the gem in Orlumbra: its lines by language, and where its
// clean-up leaves Zibex and what it frees, skipped in either half.
#include <gtest/gtest.h>

#include <string>

#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/objects/actors/graxol_pod.h"
#include "events/objects/actors/hover_pod.h"
#include "events/objects/actors/murko_forms.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev0008.h"

namespace {

using evtest::PlayerSceneTest;

TEST(OrlumbraGem, TheFirstSlotHoldsEachTwoLineSentenceInItsFirstLine) {
    static_assert(Ev0008Lines.kLines == 20);
    const uint32_t saved = TextLanguage;
    for (std::size_t second : {5u, 10u, 13u}) {
        SCOPED_TRACE(second);
        TextLanguage = 0;
        EXPECT_EQ(Ev0008Lines.Line(second), nullptr); // the window keeps the line before
        const std::string both = Ev0008Lines.Line(second - 1);
        TextLanguage = 1;
        ASSERT_NE(Ev0008Lines.Line(second), nullptr);
        EXPECT_NE(both.find(std::string(Ev0008Lines.Line(second - 1)).substr(1)), std::string::npos);
        EXPECT_NE(both.find(std::string(Ev0008Lines.Line(second)).substr(1)), std::string::npos);
    }
    TextLanguage = saved;
    // Eighteen voices: 443 and 444 go with line 1, three pairs of lines share one.
    const auto row = FindEventRow(EventId::GraxolSnatchesTheGem);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 18);
    EXPECT_TRUE(row->StartsMusic(33));
    EXPECT_EQ(row->placing, EventPlacing::PositionAndFacing);
}

class OrlumbraGemTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0008();
        player->work->position = {900.0f, 130.0f, 940.0f};
    }

    // Plays the scene, pressing skip on every frame from `skipAt` on (when
    // not 0); whether the hands and the creature's second form were made.
    std::pair<bool, bool> Play(int skipAt) {
        StartScript(EventNumber(EventId::GraxolSnatchesTheGem), &Ev0008Header);
        bool hands = false, secondForm = false;
        frames = 0;
        for (int waited = 1; waited < 5000 && EV_IsThreadActive(); ++waited, ++frames) {
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            if (Ev0008.hand1 && Ev0008.hand2) hands = true;
            if (Murko1Task != nullptr) secondForm = true;
        }
        Passes(12);
        return {hands, secondForm};
    }
    int frames = 0;
};

TEST_F(OrlumbraGemTest, SkippedInEitherHalfZibexEndsOnHisSpotAndNothingOfTheSceneIsLeft) {
    // Skipped before the hands, while they hold the gem, once the creature
    // has its second form, and during the last talk. (Played through, the
    // heroes' last walk needs the square's floor: the scene harness plays
    // it on the kit's.)
    struct Case {
        int skipAt;
        bool hands, secondForm;
    };
    for (const Case c : {Case{61, false, false}, Case{640, true, false},
                         Case{1500, true, true}, Case{2700, true, true}}) {
        SCOPED_TRACE(c.skipAt);
        const auto [hands, secondForm] = Play(c.skipAt);
        EXPECT_EQ(hands, c.hands);
        EXPECT_EQ(secondForm, c.secondForm);
        EXPECT_LT(frames, c.skipAt + 60);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0008EndX);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0008EndZ);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF, PlayerYaw::FromHeading(Heading(kEv0008EndRotationY)).Units() & 0xFFFF);
        for (const EventTaskRef* ref : {&Ev0008.gem, &Ev0008.fade, &Ev0008.emitterA, &Ev0008.emitterB, &Ev0008.hand1,
                                        &Ev0008.hand2, &Ev0008.hand3, &Ev0008.band1, &Ev0008.band2})
            EXPECT_EQ(ref->get(), nullptr);
        EXPECT_EQ(HoverPodTask, nullptr);
        EXPECT_EQ(Murko0Task, nullptr);
        EXPECT_EQ(Murko1Task, nullptr);
        EXPECT_EQ(MurkoBitEmitterTask, nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv0008TorvySlot), nullptr);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

} // namespace
