// Before the sixth water fight: whenever a skip comes, the clean-up gives
// the level's boss back its place, empties Gub's slot and frees the frog
// and the pod, and Zibex stands on his spot with the heading the played
// scene turns him to, the fight going on from there.
#include <gtest/gtest.h>

#include "bosses/common/boss_actions.h"
#include "bosses/murko/murko_flags.h"
#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/event_runtime.h"
#include "events/objects/actors/hover_pod.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev001C.h"

namespace {

using evtest::PlayerSceneTest;

TEST(BeforeMurko6Scene, SixteenLinesSixteenVoicesAndItsMusic) {
    static_assert(Ev001CLines.kLines == 16);
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot) {
        for (std::size_t k = 0; k < Ev001CLines.kLines; ++k) EXPECT_STREQ(Ev001CLines.slots[slot][k], Ev001CLines.slots[0][k]);
    }
    const auto row = FindEventRow(EventId::ZibexBeforeMurko6);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 16);
    EXPECT_TRUE(row->StartsMusic(37));
    EXPECT_EQ(row->placing, EventPlacing::PositionAndFacing);
}

class BeforeMurko6SceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv001C();
        // The level's boss, standing where the fight set it up.
        boss = CreateTask(kTaskWork, 1, NullFunction);
        boss->work->position = kBossAt;
        boss->work->rotation = {0, 0x2345, 0};
        CurrentBossWork = boss->work;
        baseline = LiveTaskCount();
    }
    void TearDown() override {
        CurrentBossWork = nullptr;
        PlayerSceneTest::TearDown();
    }
    // Plays the scene, the skip pressed on every frame from `skipAt` on
    // (when not 0); the frames it ran.
    int Play(int skipAt) {
        MurkoFlagB = 0;
        player->work->position = {0.0f, 747.0f, -235.0f};
        player->work->rotation = {0, 0x1111, 0};
        StartScript(EventNumber(EventId::ZibexBeforeMurko6), &Ev001CHeader);
        int frames = 0;
        while (EV_IsThreadActive() && frames < 6000) {
            ++frames;
            if (skipAt > 0 && frames >= skipAt) Press(kSkipButton);
            Pass();
        }
        Passes(12);
        return frames;
    }

    static constexpr Vec3 kBossAt = {10.0f, 744.0f, -400.0f};
    Task* boss = nullptr;
    int baseline = 0;
};

TEST_F(BeforeMurko6SceneTest, PlayedOrSkippedTheBossGoesBackAndZibexStandsOnHisSpot) {
    const int length = Play(0);
    ASSERT_LT(length, 6000);
    EXPECT_GT(length, 1000); // the beats' own waits, voices aside
    // Early (his first heading still on him), in the middle and late.
    for (int skipAt : {0, 61, length / 2, length - 30}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(skipAt), length);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_FLOAT_EQ(boss->work->position.x, kBossAt.x);
        EXPECT_FLOAT_EQ(boss->work->position.z, kBossAt.z);
        EXPECT_EQ(boss->work->rotation.y, 0x2345);
        EXPECT_EQ(MurkoFlagB, 1);
        EXPECT_EQ(EV_GetPlayer(kEv001CGubSlot), nullptr);
        EXPECT_EQ(Ev001C.frog.get(), nullptr);
        EXPECT_EQ(EV_GetHoverPod(), nullptr);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv001CEndX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv001CEndY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv001CEndZ);
        // The heading the scene gives, stored as the player's yaw.
        EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv001CEndAngles[1])).Units() & 0xFFFF);
        EXPECT_EQ(player->work->rotation.x & 0xFFFF, kEv001CEndAngles[0]);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

} // namespace
