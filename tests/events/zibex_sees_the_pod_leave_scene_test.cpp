// Zibex coming to as Graxol's pod leaves: out of full white, and where the
// scene leaves him, played or skipped, with the pod and the white gone.
#include <gtest/gtest.h>

#include "core/flow/game_state.h"
#include "event_fixture.h"
#include "events/objects/actors/hover_pod.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev0023.h"

namespace {

using evtest::PlayerSceneTest;

class ZibexSeesThePodLeaveSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        AllocPlayerControlWork(player->work);
        CurrentLevel = Level::Orlumbra;
        CurrentAct = 2;
        baseline = LiveTaskCount();
    }

    template <class Each>
    int Play(int skipAt, Each each) {
        return PlaySkippingFrom(EventNumber(EventId::ZibexSeesThePodLeave), &Ev0023Header, skipAt, each);
    }

    int baseline = 0;
};

// The white is full from the scene's first frame and stays full until its
// step turns; then it clears in 60 frames.
TEST_F(ZibexSeesThePodLeaveSceneTest, WhiteFromTheFirstFrameClearSixtyFramesAfterItsStepTurns) {
    int pass = 0, firstWhite = 0, turned = 0, clear = 0;
    bool fullUntilTurned = true;
    Play(0, [&] {
        ++pass;
        Task* white = Ev0023.white;
        if (white == nullptr) return;
        if (firstWhite == 0) firstWhite = pass;
        if (turned == 0 && white->work->scale.y < 0.0f) turned = pass;
        if (turned == 0 && white->work->scale.x < 1.0f) fullUntilTurned = false;
        if (turned != 0 && clear == 0 && white->work->scale.x <= 0.0f) clear = pass;
    });
    ASSERT_EQ(firstWhite, 1) << "made in the scene's first frame";
    EXPECT_TRUE(fullUntilTurned);
    ASSERT_GT(turned, 25);
    ASSERT_GT(clear, 0);
    EXPECT_NEAR(clear - turned, 60, 1);
}

// Played, or skipped as soon as it can be, mid-run and near the end: Zibex
// on his end spot with the end facing, no pod, no white, control back.
TEST_F(ZibexSeesThePodLeaveSceneTest, LeavesZibexOnHisEndSpotPlayedOrSkipped) {
    const auto row = FindEventRow(EventId::ZibexSeesThePodLeave);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 6);
    bool podSeen = false;
    const int length = Play(0, [&] { podSeen = podSeen || EV_GetHoverPod() != nullptr; });
    EXPECT_TRUE(podSeen);
    ASSERT_LT(length, 6000);
    EXPECT_GT(length, 700);
    for (int from : {0, 61, 400, length - 60}) {
        SCOPED_TRACE(from);
        if (from) EXPECT_LT(Play(from, [] {}), from + 120);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0023EndX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv0023EndY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0023EndZ);
        EXPECT_EQ(player->work->rotation.x, kEv0023EndAngles[0]);
        EXPECT_EQ(player->work->rotation.y, 16384 - kEv0023EndAngles[1]);
        EXPECT_EQ(player->work->rotation.z, kEv0023EndAngles[2]);
        EXPECT_EQ(EV_GetHoverPod(), nullptr);
        EXPECT_EQ(Ev0023.white.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

} // namespace
