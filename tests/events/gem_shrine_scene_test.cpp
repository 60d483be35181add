// Brakklod at the shrine of the great gem: the gem's look through the
// scene, his three punches, and where he is left, played or skipped.
#include <gtest/gtest.h>

#include <vector>

#include "core/flow/game_state.h"
#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/scripts/brakklod/ev0080.h"
#include "events/scripts/event_index.h"
#include "fields/orlumbra/story_flags.h"

namespace {

using evtest::PlayerSceneTest;

TEST(GemShrineScene, ThePunchesHoldTheAttackButtonInThreeRuns) {
    ASSERT_EQ(Ev0080Punches.count, 20u);
    int presses = 0;
    bool held = false;
    for (uint32_t i = 0; i < Ev0080Punches.count; ++i) {
        const PadInputRecord& step = Ev0080Punches.records[i];
        EXPECT_EQ(step.strength, 0) << i; // the stick stays centred
        const bool down = step.buttons == 2;
        EXPECT_TRUE(down || step.buttons == 0) << i;
        if (down && !held) ++presses;
        held = down;
    }
    EXPECT_EQ(presses, 3);
    // Released on frames 1, 2, 7, 8, 14 and 15 (counted from 1).
    for (int frame : {1, 2, 7, 8, 14, 15}) EXPECT_EQ(Ev0080Punches.records[frame - 1].buttons, 0) << frame;
    for (int frame : {3, 6, 9, 13, 16, 20}) EXPECT_EQ(Ev0080Punches.records[frame - 1].buttons, 2) << frame;
}

TEST(GemShrineScene, TheRowPlaysVoicesThroughTheLastLineAndMusic37) {
    const auto row = FindEventRow(EventId::BrakklodOpening);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 17); // 1000 to 1016
    EXPECT_TRUE(row->StartsMusic(37));
}

class GemShrineSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0080();
        baseline = LiveTaskCount();
    }

    // Plays the scene with the skip pressed on every waited frame from
    // `skipAt` on (0: none); the frames waited. Notes the gem's look on
    // each waited frame and the frame it first broke.
    int Play(int skipAt) {
        SetEventFlagByte(kMasterGemStoryFlag, 0);
        player->work->position = {0.0f, -157.0f, 2240.0f};
        looksSeen.clear();
        brokeAt = -1;
        StartScript(EventNumber(EventId::BrakklodOpening), &Ev0080Header);
        int waited = 0;
        while (EV_IsThreadActive() && waited < 6000) {
            ++waited;
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            const uint8_t look = GetEventFlagByte(kMasterGemStoryFlag);
            if (looksSeen.empty() || looksSeen.back() != look) looksSeen.push_back(look);
            if (look == kEv0080GemBroken && brokeAt < 0) brokeAt = waited;
        }
        Passes(12);
        return waited;
    }

    void ExpectLeftAtTheShrine() {
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(GetEventFlagByte(kMasterGemStoryFlag), kEv0080GemLeft);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0080EndX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv0080EndY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0080EndZ);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv0080EndHeading)).Units() & 0xFFFF);
        EXPECT_EQ(EV_GetMurko0(), nullptr);
        EXPECT_EQ(Ev0080.light.get(), nullptr);
        EXPECT_EQ(Ev0080.emitter.get(), nullptr);
        EXPECT_EQ(Ev0080.fade.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }

    int baseline = 0;
    std::vector<uint8_t> looksSeen;
    int brokeAt = -1;
};

TEST_F(GemShrineSceneTest, TheGemIsWholeThenBrokenThenLeftAsItLooks) {
    const int length = Play(0);
    ASSERT_LT(length, 6000);
    EXPECT_GT(length, 2069); // the fixed waits alone
    EXPECT_EQ(looksSeen, (std::vector<uint8_t>{kEv0080GemWhole, kEv0080GemBroken, kEv0080GemLeft}));
    // It breaks as the creature rises: after the fixed waits of the
    // island's shots, the closer ones and the slow look at the gem (479
    // frames) and the six voices between them.
    EXPECT_GT(brokeAt, 479);
    ExpectLeftAtTheShrine();
}

TEST_F(GemShrineSceneTest, SkippedBeforeOrAfterTheBreakHeEndsFacingTheSameWay) {
    const int length = Play(0);
    for (int skipAt : {60, 300, length / 2, length - 30}) {
        SCOPED_TRACE(skipAt);
        // The skip is taken at the next frame the script waits out, never
        // while a voice plays out.
        EXPECT_LT(Play(skipAt), skipAt + 120);
        // Skipped before the creature rises the gem was never broken.
        if (skipAt < 400) EXPECT_EQ(brokeAt, -1);
        else if (skipAt > 1500) EXPECT_GT(brokeAt, 0);
        ExpectLeftAtTheShrine();
    }
}

} // namespace
