// Before the fight with the water creature's sixth form: the creature held
// under the water and risen in front of Brakklod, then, played or skipped,
// given its own pose back for the fight with him at the fight's start.
#include <gtest/gtest.h>

#include <algorithm>

#include "bosses/common/boss_actions.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "event_fixture.h"
#include "events/objects/actors/boss_pose_calls.h"
#include "events/objects/actors/hover_pod.h"
#include "events/scripts/brakklod/ev0099.h"
#include "events/scripts/event_index.h"

namespace {

using evtest::PlayerSceneTest;

class BrakklodBeforeSixthFightSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0099();
        CurrentBossWork = &boss;
        baseline = LiveTaskCount();
    }
    void TearDown() override {
        CurrentBossWork = nullptr;
        PlayerSceneTest::TearDown();
    }
    int Play(int skipAt) {
        // Where the stage set the creature up for the fight.
        boss.position = {3.0f, 700.0f, -300.0f};
        boss.rotation = {0, 0x1234, 0};
        player->work->position = {0.0f, 744.0f, -500.0f};
        heldBelow = false;
        return PlaySkippingFrom(EventNumber(EventId::BrakklodBeforeMurko6), &Ev0099Header, skipAt, [&] {
            if (BossPoseTaskB) heldBelow = heldBelow || boss.position.y == kEv0099CreatureBelow.y;
        });
    }
    TaskWork boss{};
    int baseline = 0;
    bool heldBelow = false;
};

TEST_F(BrakklodBeforeSixthFightSceneTest, PlayedOrSkippedTheCreatureHasItsPoseBackAndHeStandsAtTheStart) {
    const int length = Play(0);
    ASSERT_LT(length, 3000);
    EXPECT_TRUE(heldBelow);
    for (int skipAt : {0, 60, length / 2, length - 30}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(skipAt), skipAt + 80);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(BossPoseTaskB, nullptr);
        EXPECT_EQ(EV_GetHoverPod(), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv0099ZibexSlot), nullptr);
        EXPECT_FLOAT_EQ(boss.position.x, 3.0f);
        EXPECT_FLOAT_EQ(boss.position.y, 700.0f);
        EXPECT_FLOAT_EQ(boss.position.z, -300.0f);
        EXPECT_EQ(boss.rotation.y, 0x1234);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0099FightStart.x);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv0099FightStart.y);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0099FightStart.z);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF, PlayerYaw::FromHeading(Heading(0)).Units() & 0xFFFF);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

} // namespace
