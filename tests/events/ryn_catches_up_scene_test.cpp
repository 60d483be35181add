// Ryn and the bird catching up with Zibex: the bird faces as Ryn does, the
// sound set is loaded with the scene, and the clean-up leaves Zibex where the
// played scene ends, played or skipped.
#include <gtest/gtest.h>

#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/event_runtime.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev0012.h"

namespace {

using evtest::PlayerSceneTest;

TEST(RynCatchesUpScene, EightLinesSevenVoicesAndItsSoundSet) {
    static_assert(Ev0012Lines.kLines == 8);
    const auto row = FindEventRow(EventId::RynCatchesUpWithZibex);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 7); // lines 4 and 5 share voice 501
    EXPECT_TRUE(row->StartsMusic(6));
    EXPECT_EQ(row->banks[0], 79);
    EXPECT_EQ(row->placing, EventPlacing::PositionAndFacing);
}

class RynCatchesUpSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0012();
        baseline = LiveTaskCount();
    }

    // Plays the scene with the skip pressed on every waited frame from
    // `skipAt` on (0: none); the frames waited. Notes, on the pass after the
    // bird is first seen, whether it faces as Ryn does.
    int Play(int skipAt) {
        player->work->position = {-534.0f, 0.0f, 1150.0f};
        birdChecked = birdFacesAsRyn = false;
        StartScript(EventNumber(EventId::RynCatchesUpWithZibex), &Ev0012Header);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 5000) {
            ++waited;
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            Task* bird = Ev0012.bird;
            Task* ryn = EV_GetPlayer(kEv0012RynSlot);
            if (!birdChecked && bird && ryn) {
                birdChecked = true;
                const int32_t rynHeading = Heading::FromPlayerYaw(PlayerYaw(ryn->work->rotation.y)).Units() & 0xFFFF;
                const int32_t birdYaw = bird->work->rotation.y & 0xFFFF;
                // An event actor keeps the angle the call gives it; Ryn
                // keeps her stored yaw: both say one facing.
                birdFacesAsRyn = birdYaw == rynHeading ||
                                 birdYaw == (PlayerYaw::FromHeading(Heading(rynHeading)).Units() & 0xFFFF);
            }
        }
        Passes(12);
        return waited;
    }

    int baseline = 0;
    bool birdChecked = false, birdFacesAsRyn = false;
};

TEST_F(RynCatchesUpSceneTest, PlayedOrSkippedZibexEndsWhereThePlayEndsWithRynAndTheBirdGone) {
    const int length = Play(0);
    ASSERT_LT(length, 5000);
    EXPECT_TRUE(birdChecked);
    EXPECT_TRUE(birdFacesAsRyn);
    for (int skipAt : {0, 61, length / 2, length - 40}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(skipAt), skipAt + 60);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0012EndX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv0012EndY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0012EndZ);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv0012EndRotationY)).Units() & 0xFFFF);
        EXPECT_EQ(EV_GetPlayer(kEv0012RynSlot), nullptr);
        EXPECT_EQ(Ev0012.bird.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

} // namespace
