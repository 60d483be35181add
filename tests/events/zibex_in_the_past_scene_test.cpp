// Zibex arriving in the past: out of full white, the camera's look round
// the short way, and where the scene leaves him, played or skipped.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/flow/game_state.h"
#include "event_fixture.h"
#include "events/event_camera.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev0021.h"

namespace {

using evtest::PlayerSceneTest;

class ZibexInThePastSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        AllocPlayerControlWork(player->work);
        CurrentLevel = Level::Past;
        CurrentAct = 2;
        baseline = LiveTaskCount();
    }

    template <class Each>
    int Play(int skipAt, Each each) {
        return PlaySkippingFrom(EventNumber(EventId::ZibexArrivesInThePast), &Ev0021Header, skipAt, each);
    }

    int baseline = 0;
};

// The white is full from the scene's first frame; once its step turns it
// clears in 60 frames.
TEST_F(ZibexInThePastSceneTest, WhiteFromTheFirstFrameClearSixtyFramesAfterItsStepTurns) {
    int pass = 0, firstWhite = 0, turned = 0, clear = 0;
    float firstAlpha = 0.0f;
    Play(0, [&] {
        ++pass;
        Task* white = Ev0021.white;
        if (white == nullptr) return;
        if (firstWhite == 0) {
            firstWhite = pass;
            firstAlpha = white->work->scale.x;
        }
        if (turned == 0 && white->work->scale.y < 0.0f) turned = pass;
        if (turned != 0 && clear == 0 && white->work->scale.x <= 0.0f) clear = pass;
    });
    ASSERT_EQ(firstWhite, 1) << "made in the scene's first frame";
    EXPECT_FLOAT_EQ(firstAlpha, 1.0f);
    ASSERT_GT(turned, 0);
    ASSERT_GT(clear, 0);
    EXPECT_NEAR(clear - turned, 60, 1);
}

// The look round turns from 51200 to 14848 the short way, through 0: half
// way, at its 100th frame, the camera's yaw is 0x0100. The game's camera
// steps the event camera once a frame; here each pass does.
TEST_F(ZibexInThePastSceneTest, TheLookRoundTakesTheShortWay) {
    int pass = 0, firstStep = 0;
    int32_t halfWay = -1;
    Play(0, [&] {
        ++pass;
        EV_CameraUpdate();
        const int32_t yaw = EventCamera.angles[1] & 0xFFFF;
        if (firstStep == 0 && EventCamera.startAngles[1] == kEv0021LookFrom && EventCamera.stepB == 1) firstStep = pass;
        if (firstStep != 0 && pass == firstStep + 99) halfWay = yaw;
    });
    ASSERT_GT(firstStep, 0);
    ASSERT_GE(halfWay, 0);
    const int32_t off = ((halfWay - 0x0100 + 0x8000) & 0xFFFF) - 0x8000;
    EXPECT_LE(std::abs(off), 0x0010) << std::hex << halfWay;
}

// Played, or skipped as soon as it can be and in the look round: Zibex on
// his spot, the white freed.
TEST_F(ZibexInThePastSceneTest, LeavesZibexOnHisSpotPlayedOrSkipped) {
    const auto row = FindEventRow(EventId::ZibexArrivesInThePast);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 2);
    const int length = Play(0, [] {});
    ASSERT_LT(length, 6000);
    EXPECT_GT(length, 420);
    for (int from : {0, 61, length - 60}) {
        SCOPED_TRACE(from);
        if (from) EXPECT_LT(Play(from, [] {}), from + 120);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0021EndX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv0021EndY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0021EndZ);
        EXPECT_EQ(player->work->rotation.y, 16384 - kEv0021EndAngles[1]);
        EXPECT_EQ(Ev0021.white.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

} // namespace
