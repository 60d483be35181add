// The white light after Jackorra: its way, the camera's angles beside
// Brakklod at four headings, and the scene played or skipped.
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/angles.h"
#include "event_fixture.h"
#include "events/event_api.h"
#include "events/scripts/brakklod/ev0083.h"
#include "events/scripts/event_index.h"

namespace {

using evtest::PlayerSceneTest;

TEST(LightAfterJackorraScene, TheWayKeepsItsBoundsAndEndsWhereItSettles) {
    ASSERT_EQ(Ev0083LightPath.count, 178);
    const ActorPathPoint* p = Ev0083LightPath.points;
    EXPECT_EQ(p[0].x, 0.0f);
    EXPECT_EQ(p[0].y, 0.0f);
    EXPECT_EQ(p[0].z, 0.0f);
    float lowX = 0, highX = 0, lowY = 0, highY = 0, farZ = 0;
    int farthest = 0;
    for (int k = 0; k < Ev0083LightPath.count; ++k) {
        EXPECT_EQ(p[k].angleX | p[k].angleY | p[k].angleZ, 0) << k;
        lowX = std::fmin(lowX, p[k].x), highX = std::fmax(highX, p[k].x);
        lowY = std::fmin(lowY, p[k].y), highY = std::fmax(highY, p[k].y);
        if (p[k].z > farZ) farZ = p[k].z, farthest = k;
        EXPECT_GE(p[k].z, 0.0f) << k;
    }
    EXPECT_NEAR(lowX, -15.05f, 0.001f);
    EXPECT_NEAR(highX, 2.10f, 0.001f);
    EXPECT_NEAR(lowY, -10.00f, 0.001f);
    EXPECT_NEAR(highY, 0.01f, 0.001f);
    EXPECT_NEAR(farZ, 39.95f, 0.001f);
    EXPECT_EQ(farthest, 152);
    EXPECT_NEAR(p[177].x, -3.53f, 0.001f);
    EXPECT_NEAR(p[177].y, -7.00f, 0.001f);
    EXPECT_NEAR(p[177].z, 31.61f, 0.001f);
}

class LightAfterJackorraSceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0083();
        baseline = LiveTaskCount();
    }
    // Plays the scene (skipped from `skipAt` when above 0); notes the
    // light's start, the pass it was made and the pass its way was done.
    int Play(int skipAt) {
        StartScript(EventNumber(EventId::BrakklodLightAfterJackorra), &Ev0083Header);
        int waited = 0;
        madeAt = endedAt = -1;
        while (EV_IsThreadActive() && waited < 2000) {
            ++waited;
            if (skipAt > 0 && waited >= skipAt) Press(kSkipButton);
            Pass();
            Task* light = Ev0083.light.get();
            if (!light) continue;
            if (madeAt < 0) madeAt = waited, start = light->work->position;
            // Its way is done when the follower has moved its queue on.
            const PlayerControlWork* c = light->work->control;
            if (endedAt < 0 && c != nullptr && c->pathQueue == nullptr) endedAt = waited;
        }
        Passes(12);
        return waited;
    }
    int baseline = 0, madeAt = -1, endedAt = -1;
    Vec3 start{};
};

TEST_F(LightAfterJackorraSceneTest, BesideHimTheCameraTurnsFromHisStoredRotation) {
    // His stored rotation y is 0x4000 - heading; at 0x4000 (where the scene
    // places him) the first cut's 0x3F00 - y is 0x3F00, and facing 0x2000
    // the second's 0x5F00 - y is 0x3F00 too.
    for (int32_t heading : {0x0000, 0x2000, 0x4000, 0xC000}) {
        SCOPED_TRACE(heading);
        EV_SetAngle(player, 0x0100, heading, 0x0200);
        const int32_t stored = (0x4000 - heading) & 0xFFFF;
        ASSERT_EQ(player->work->rotation.y & 0xFFFF, stored);
        for (int32_t turn : {0x3F00, 0x5F00}) {
            const Ev0083Angles b = Ev0083BesideAngles(player, turn);
            EXPECT_EQ(b.x, 0x0100 - 0x0800 + 0x10000);
            EXPECT_EQ(b.y, (turn - stored) & 0xFFFF);
            EXPECT_EQ(b.z, 0x0200);
        }
    }
    EV_SetAngle(player, 0, kEv0083Heading, 0);
    EXPECT_EQ(Ev0083BesideAngles(player, 0x3F00).y, 0x3F00);
    EV_SetAngle(player, 0, 0x2000, 0);
    EXPECT_EQ(Ev0083BesideAngles(player, 0x5F00).y, 0x3F00);
}

// One point a frame from the pass it is made, that pass its first: its way
// is done on its 177th frame, when the follower moves on from the last
// point's segment.
TEST_F(LightAfterJackorraSceneTest, TheLightEndsItsWay177FramesOnAndNothingIsLeft) {
    const int length = Play(0);
    ASSERT_LT(length, 2000);
    EXPECT_GE(length, 281);
    ASSERT_GT(madeAt, 0);
    EXPECT_NEAR(start.x, kEv0083AtX + kEv0083LightDx, 0.01f);
    EXPECT_NEAR(start.y, kEv0083AtY + kEv0083LightDy, 0.01f);
    EXPECT_NEAR(start.z, kEv0083AtZ + kEv0083LightDz, 0.01f);
    EXPECT_EQ(endedAt - madeAt + 1, 177);
    for (int skipAt : {0, 60, length - 30}) {
        SCOPED_TRACE(skipAt);
        if (skipAt) EXPECT_LT(Play(skipAt), skipAt + 70);
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(Ev0083.light.get(), nullptr);
        EXPECT_EQ(Ev0083.fade.get(), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
    }
}

} // namespace
