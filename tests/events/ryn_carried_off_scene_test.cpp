// Ryn carried off: wherever a skip comes, Zibex ends on his spot facing
// the way the played scene ends him, and the robot is gone.
#include <gtest/gtest.h>

#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/event_runtime.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev0015.h"

namespace {

using evtest::PlayerSceneTest;

TEST(RynCarriedOffScene, ThreeLinesThreeVoicesAndItsMusic) {
    static_assert(Ev0015Lines.kLines == 3);
    const auto row = FindEventRow(EventId::RynIsCarriedOff);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 3);
    EXPECT_TRUE(row->StartsMusic(35));
    // Its clean-up gives the facing too: a skip kept the one of its moment.
    EXPECT_EQ(row->placing, EventPlacing::PositionAndFacing);
}

class RynCarriedOffSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0015();
        baseline = LiveTaskCount();
    }
    int Play(int skipAt) {
        player->work->position = {-430.0f, -2.5f, 1200.0f};
        player->work->rotation.y = 0x2345;
        StartScript(EventNumber(EventId::RynIsCarriedOff), &Ev0015Header);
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

TEST_F(RynCarriedOffSceneTest, PlayedOrSkippedHeEndsOnHisSpotFacingTheSameWay) {
    const int length = Play(0);
    ASSERT_LT(length, 3000);
    EXPECT_GT(length, 420); // the beats' own waits
    for (int skipAt : {0, 61, length / 2, length - 20}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(skipAt), skipAt + 60);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0015EndX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv0015EndY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0015EndZ);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv0015EndRotationY)).Units() & 0xFFFF);
        EXPECT_EQ(Ev0015.robot.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

} // namespace
