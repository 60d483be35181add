// Ryn shielding Q-702 from Zibex: Ryn turns to face against him, and the
// scene leaves him on his spot with nobody and nothing it made, played or
// skipped.
#include <gtest/gtest.h>

#include "core/flow/game_state.h"
#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/objects/effects/light_effects.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev001B.h"

namespace {

using evtest::PlayerSceneTest;

TEST(ZibexMeetsRynShieldingQ702Scene, ElevenLinesElevenVoicesAndTheDemoPlaysIt) {
    static_assert(Ev001BLines.kLines == 11);
    const auto row = FindEventRow(EventId::RynShieldsQ702FromZibex);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 11); // 550 has no line, 558 two
    EXPECT_TRUE(row->StartsMusic(94));
    EXPECT_TRUE(row->demo);
}

class ZibexMeetsRynShieldingQ702SceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv001B();
        AllocPlayerControlWork(player->work);
        CurrentLevel = Level::SkarnholdOut;
        CurrentAct = 2;
        baseline = LiveTaskCount();
    }

    // Plays the scene, the skip pressed on every waited frame from `skipAt`
    // on (0: none), calling `each` after every pass. The frames waited.
    template <class Each>
    int Play(int skipAt, Each each) {
        player->work->position = {0.0f, 1525.0f, 3300.0f};
        player->work->rotation = {};
        return PlaySkippingFrom(EventNumber(EventId::RynShieldsQ702FromZibex), &Ev001BHeader, skipAt, [&] { if (ScenePlays()) each(); });
    }
    int Play(int skipAt) {
        return Play(skipAt, [] {});
    }

    int baseline = 0;
};

// Put before the robot, Ryn turns to face against Zibex as he runs at it:
// her stored yaw his turned half round.
TEST_F(ZibexMeetsRynShieldingQ702SceneTest, RynTurnsToFaceAgainstZibex) {
    bool against = false;
    int32_t rynLast = -1;
    Play(0, [&] {
        Task* ryn = EV_GetPlayer(kEv001BRynSlot);
        if (ryn == nullptr) return;
        const int32_t yaw = ryn->work->rotation.y & 0xFFFF;
        if (yaw != rynLast && ((yaw - player->work->rotation.y) & 0xFFFF) == 0x8000) against = true;
        rynLast = yaw;
    });
    EXPECT_TRUE(against) << "Ryn never faced against him";
}

// Played, or skipped as soon as it can be, amid the charges, while he
// speaks with the scene's hand and in the blasts: Zibex on his spot,
// nobody left, no glints, his body's link as it was.
TEST_F(ZibexMeetsRynShieldingQ702SceneTest, LeavesZibexOnHisSpotAndNothingItMadePlayedOrSkipped) {
    const int length = Play(0);
    ASSERT_LT(length, 6000);
    EXPECT_GT(length, 1500); // the beats' own waits, voices aside
    for (int from : {0, 61, 420, length / 2, length - 60}) {
        SCOPED_TRACE(from);
        if (from) EXPECT_LT(Play(from), from + 120);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv001BEndX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv001BEndY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv001BEndZ);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF,
                  PlayerYaw::FromHeading(Heading(kEv001BEndFacing)).Units() & 0xFFFF);
        for (int32_t slot : {kEv001BRynSlot, kEv001BTorvySlot, kEv001BQ702Slot}) EXPECT_EQ(EV_GetPlayer(slot), nullptr);
        EXPECT_TRUE(Ev001BHandWhole());
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

} // namespace
