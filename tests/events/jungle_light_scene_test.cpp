// Zibex landing in the jungle: the light's way through it, the field's flag
// and where he is left, played or skipped.
#include <gtest/gtest.h>

#include <cmath>

#include "core/flow/game_state.h"
#include "event_fixture.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev001E.h"

namespace {

using evtest::PlayerSceneTest;

TEST(JungleLightScene, FiveLinesFiveVoicesAndAPathOfNinetyFivePoints) {
    static_assert(Ev001ELines.kLines == 5);
    const auto row = FindEventRow(EventId::ZibexLandsInTheJungle);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 5);
    EXPECT_TRUE(row->StartsMusic(95));
    BindEv001E();
    const ActorPath* path = Ev001ELightPath();
    ASSERT_EQ(path->count, kEv001EPathPoints);
    // It rises some 95 as it winds away.
    EXPECT_NEAR(path->points[94].y - path->points[0].y, 95.0f, 1.0f);
}

class JungleLightSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv001E();
        AllocPlayerControlWork(player->work);
        CurrentLevel = Level::Orlumbra;
        CurrentAct = 2;
        baseline = LiveTaskCount();
    }

    // Plays the scene, the skip pressed on every waited frame from `skipAt`
    // on (0: none), calling `each` after every pass. The frames waited.
    template <class Each>
    int Play(int skipAt, Each each) {
        EventFlags[kEv001EFlag] = 0;
        return PlaySkippingFrom(EventNumber(EventId::ZibexLandsInTheJungle), &Ev001EHeader, skipAt, each);
    }

    int baseline = 0;
};

bool At(const Vec3& p, const ActorPathPoint& q) {
    return std::fabs(p.x - q.x) < 0.01f && std::fabs(p.y - q.y) < 0.01f && std::fabs(p.z - q.z) < 0.01f;
}

// Set off along its 94 steps at 0.2 points a frame, the light comes to
// rest on the last point 470 frames later and stays there until freed.
TEST_F(JungleLightSceneTest, TheLightRestsOnItsLastPoint470FramesAfterSettingOff) {
    BindEv001E();
    const ActorPath* path = Ev001ELightPath();
    int pass = 0, setOff = 0, arrived = 0, leftAfter = 0;
    Play(0, [&] {
        ++pass;
        Task* light = Ev001E.light;
        if (light == nullptr) return;
        const Vec3 p = light->work->position;
        if (setOff == 0 && !At(p, path->points[0])) setOff = pass;
        if (At(p, path->points[kEv001EPathPoints - 1])) {
            if (arrived == 0) arrived = pass;
        } else if (arrived != 0) {
            ++leftAfter;
        }
    });
    ASSERT_GT(setOff, 0);
    ASSERT_GT(arrived, 0) << "the light never came to its last point";
    EXPECT_NEAR(arrived - setOff, 470, 2);
    EXPECT_EQ(leftAfter, 0);
}

// Played, or skipped as soon as it can be, in the jungle's sweep and as the
// light drifts: flag 156 ends 1, Zibex on his spot, the light freed.
TEST_F(JungleLightSceneTest, LeavesTheFlagSetAndZibexOnHisSpotPlayedOrSkipped) {
    const int length = Play(0, [] {});
    ASSERT_LT(length, 6000);
    EXPECT_GT(length, 1500); // the beats' own waits, voices aside
    for (int from : {0, 61, 600, length - 100}) {
        SCOPED_TRACE(from);
        if (from) EXPECT_LT(Play(from, [] {}), from + 120);
        EXPECT_EQ(EventFlags[kEv001EFlag], 1);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv001EEndX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv001EEndY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv001EEndZ);
        EXPECT_EQ(player->work->rotation.y, 16384 - kEv001EEndAngles[1]);
        EXPECT_EQ(Ev001E.light.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_TRUE(IsControlEnabled());
    }
}

} // namespace
