// Ryn heading for the park: the gate held open by its command for the
// scene's length and let go by the clean-up, and nobody the scene made left
// behind, played or skipped.
#include <gtest/gtest.h>

#include "core/flow/game_state.h"
#include "event_fixture.h"
#include "events/event_runtime.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev0012.h"
#include "events/scripts/zibex/ev0013.h"

namespace {

using evtest::PlayerSceneTest;

TEST(RynHeadsForLumifairScene, NineLinesNineVoicesAndTheRunIn) {
    static_assert(Ev0013Lines.kLines == 9);
    const auto row = FindEventRow(EventId::RynHeadsForLumifair);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 9);
    EXPECT_EQ(row->placing, EventPlacing::None);
    EXPECT_EQ(Ev0013ZibexRunsIn.count, 176u);
    for (uint32_t i = 0; i < Ev0013ZibexRunsIn.count; ++i) {
        EXPECT_EQ(Ev0013ZibexRunsIn.records[i].buttons, 0) << i;
        EXPECT_GE(Ev0013ZibexRunsIn.records[i].strength, 230) << i;
    }
}

class RynHeadsForLumifairSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0012();
        BindEv0013();
        baseline = LiveTaskCount();
    }
    void TearDown() override {
        EventFlags[kEv0013DoorFlag] = 0;
        PlayerSceneTest::TearDown();
    }

    // Plays the scene with the skip pressed on every waited frame from
    // `skipAt` on (0: none); the frames waited. Notes whether the gate's
    // command stayed "held open" on every pass the scene ran.
    int Play(int skipAt) {
        player->work->position = {350.0f, 0.0f, 1560.0f};
        heldOpenThroughout = true;
        StartScript(EventNumber(EventId::RynHeadsForLumifair), &Ev0013Header);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 6000) {
            ++waited;
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            if (ScenePlays() && waited > 2 && EventFlags[kEv0013DoorFlag] != kEv0013DoorHeldOpen)
                heldOpenThroughout = false;
        }
        Passes(12);
        return waited;
    }


    int baseline = 0;
    bool heldOpenThroughout = true;
};

TEST_F(RynHeadsForLumifairSceneTest, TheGateHeldOpenUntilTheCleanUpAndNothingLeft) {
    const int length = Play(0);
    ASSERT_LT(length, 6000);
    EXPECT_GT(length, 900); // the beats' own waits, voices and walks aside
    EXPECT_TRUE(heldOpenThroughout);
    for (int skipAt : {0, 61, length / 2, length - 40}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(skipAt), skipAt + 60);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(EventFlags[kEv0013DoorFlag], 0);
        EXPECT_EQ(EV_GetPlayer(kEv0013RynSlot), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv0013RobotSlot), nullptr);
        EXPECT_EQ(Ev0013.bird.get(), nullptr);
        EXPECT_EQ(Ev0013.fade.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

} // namespace
