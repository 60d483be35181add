// Brakklod on the robot's trail: the closing fade to black is made only at
// the end and freed by the clean-up, the robot is gone, played or skipped.
#include <gtest/gtest.h>

#include "core/task.h"
#include "core/work.h"
#include "event_fixture.h"
#include "events/scripts/brakklod/ev0092.h"
#include "events/scripts/event_index.h"

namespace {

using evtest::PlayerSceneTest;

class BrakklodRobotTrailSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0092();
        baseline = LiveTaskCount();
    }
    int Play(int skipAt) {
        player->work->position = {62.0f, 0.0f, -1736.0f};
        fadeFrom = -1;
        int frame = 0;
        return PlaySkippingFrom(EventNumber(EventId::BrakklodFollowsQ702), &Ev0092Header, skipAt, [&] {
            ++frame;
            if (fadeFrom < 0 && Ev0092.fade.get()) fadeFrom = frame;
        });
    }
    int baseline = 0, fadeFrom = -1;
};

TEST_F(BrakklodRobotTrailSceneTest, TheFadeComesLastAndNothingIsLeftPlayedOrSkipped) {
    const auto row = FindEventRow(EventId::BrakklodFollowsQ702);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 2);
    EXPECT_TRUE(row->StartsMusic(91));
    const int length = Play(0);
    ASSERT_LT(length, 3000);
    // The fade to black is the scene's last 90 frames (the thread's own
    // end takes a few more).
    EXPECT_GE(fadeFrom, length - 100);
    const int fadeAt = fadeFrom;
    for (int skipAt : {0, 60, fadeAt - 60, fadeAt + 20}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(skipAt), skipAt + 80);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(Ev0092.fade.get(), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv0092Q702Slot), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

} // namespace
