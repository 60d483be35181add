// The bosses' shared services: the angle of a vector, the delayed fight
// music, the action requests and the life gauge.
#include <gtest/gtest.h>

#include "bosses/common/boss_actions.h"
#include "bosses/common/boss_helpers.h"
#include "bosses/common/life_gauge.h"
#include "core/heap.h"
#include "core/task.h"
#include "platform/sound/music.h"

namespace {

class BossServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        RequestedTrack = -1;
        BossHitPoints = 0.0f;
    }
    void TearDown() override { DestroyAllTasks(); }
};

TEST_F(BossServicesTest, AngleFromVectorGivesYawAndPitch) {
    struct Case {
        Vec3 v;
        int32_t yaw, pitch;
    };
    // Yaw turns from +x toward -z, pitch rises toward +y.
    const Case cases[] = {
        {{0.0f, 1.0f, 0.0f}, 0, 16384},
        {{0.0f, 0.0f, 1.0f}, -16384, 0},
        {{0.0f, 0.0f, -1.0f}, 16384, 0},
        {{2.0f, 0.0f, 0.0f}, 0, 0},
        {{0.0f, -3.0f, 0.0f}, 0, -16384},
    };
    for (const Case& c : cases) {
        int32_t angles[3] = {7, 7, 7};
        GetAngleFromVector(&c.v, angles);
        EXPECT_EQ(angles[0], 0);
        EXPECT_EQ(angles[1], c.yaw) << c.v.x << "," << c.v.y << "," << c.v.z;
        EXPECT_EQ(angles[2], c.pitch) << c.v.x << "," << c.v.y << "," << c.v.z;
    }
    int32_t untouched[3] = {11, 22, 33};
    const Vec3 zero{0.0f, 0.0f, 0.0f};
    GetAngleFromVector(&zero, untouched);
    EXPECT_EQ(untouched[0], 11);
    EXPECT_EQ(untouched[1], 22);
    EXPECT_EQ(untouched[2], 33);
}

TEST_F(BossServicesTest, DistanceXZIgnoresHeight) {
    const Vec3 a{1.0f, 5.0f, 2.0f}, b{1.0f, -40.0f, 2.0f}, c{4.0f, 0.0f, 6.0f};
    EXPECT_EQ(GetDistanceXZ(&a, &b), 0.0f);
    EXPECT_FLOAT_EQ(GetDistanceXZ(&a, &c), 5.0f);
}

TEST_F(BossServicesTest, DelayedMusicStartsAfterItsWaitAndEnds) {
    struct Case {
        int16_t wait;
        int startPass;
    };
    for (const Case c : {Case{60, 61}, Case{0, 1}}) {
        RequestedTrack = -1;
        Task* t = CreateDelayedMusicTask(20, c.wait);
        ASSERT_NE(t, nullptr);
        int pass = 0;
        while (IsTaskLive(t) && t->exec == DelayedMusicTask && pass < 200) {
            ++pass;
            EXPECT_EQ(RequestedTrack, -1) << "no track before pass " << c.startPass;
            DelayedMusicTask(t);
        }
        EXPECT_EQ(pass, c.startPass) << "wait " << c.wait;
        EXPECT_EQ(RequestedTrack, 20);
        EXPECT_FALSE(IsTaskLive(t) && t->exec == DelayedMusicTask);
    }
}

TEST_F(BossServicesTest, ActionRequestsKeepThePendingOneForTheCurrentAction) {
    TaskWork body{};
    body.mode = 2;
    TaskWork* saved = CurrentBossWork;
    CurrentBossWork = &body;
    BossNextAction = 2;
    RequestBossAction(6);
    EXPECT_EQ(BossNextAction, 6);
    EXPECT_EQ(BossPreviousAction, 2);
    RequestBossAction(2); // the current one: the pending request stays
    EXPECT_EQ(BossNextAction, 6);
    RequestBossAction(9); // the later request wins
    EXPECT_EQ(BossNextAction, 9);
    EXPECT_EQ(BossPreviousAction, 2);
    CurrentBossWork = saved;
}

// Runs the gauge until it ends or the passes run out; returns the passes run.
int RunGauge(Task* gauge, int passes) {
    int n = 0;
    for (; n < passes && IsTaskLive(gauge) && gauge->exec == BossLifeGaugeExec; ++n) BossLifeGaugeExec(gauge);
    return n;
}

TEST_F(BossServicesTest, GaugeFillsThenFollowsTheHitPoints) {
    Task* gauge = CreateBossLifeGauge(0, 0, 4);
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(BossMaxHitPoints, 4);
    EXPECT_EQ(BossHitPoints, 4.0f);
    // One hit point per 60 passes, whatever the boss does meanwhile.
    BossHitPoints = 4.0f;
    RunGauge(gauge, 120);
    EXPECT_NEAR(BossGaugeShown, 2.0f, 0.001f);
    RunGauge(gauge, 130);
    EXPECT_EQ(gauge->work->mode, 2) << "full after 240 passes";
    EXPECT_EQ(BossGaugeShown, 4.0f);
    // A lower value drains at 1/60 a pass and settles: 2.25 points are 72 pixels.
    BossHitPoints = 2.25f;
    RunGauge(gauge, 30);
    EXPECT_NEAR(BossGaugeShown, 3.5f, 0.001f);
    RunGauge(gauge, 200);
    EXPECT_EQ(BossGaugeShown, 2.25f);
    EXPECT_EQ(static_cast<int>(BossGaugeShown * 32.0f), 72);
    EXPECT_EQ(BossHitPointsWhole, 2);
    // A higher value shows at once.
    BossHitPoints = 3.5f;
    RunGauge(gauge, 1);
    EXPECT_EQ(BossGaugeShown, 3.5f);
}

TEST_F(BossServicesTest, GaugeOfABeatenBossFillsDrainsAndEnds) {
    Task* gauge = CreateBossLifeGauge(0, 0, 3);
    ASSERT_NE(gauge, nullptr);
    BossHitPoints = 0.0f;
    // 180 steps of 1/60 in single precision come to just under 3: one more.
    RunGauge(gauge, 181);
    EXPECT_EQ(gauge->work->mode, 2) << "it fills to the maximum first";
    EXPECT_EQ(BossGaugeFrameLength, 3.0f);
    RunGauge(gauge, 150);
    EXPECT_NEAR(BossGaugeShown, 0.5f, 0.01f);
    EXPECT_NEAR(BossGaugeFrameLength, 1.5f, 0.03f) << "the frame shrinks during the last point";
    const int more = RunGauge(gauge, 100);
    EXPECT_LT(more, 100);
    EXPECT_FALSE(IsTaskLive(gauge) && gauge->exec == BossLifeGaugeExec) << "the gauge ends once empty";
}

TEST_F(BossServicesTest, GaugeWithoutAParentIsNotMade) {
    BossMaxHitPoints = 9;
    EXPECT_EQ(CreateBossLifeGaugeChild(0, 0, 4, nullptr), nullptr);
    EXPECT_EQ(BossMaxHitPoints, 9) << "nothing is written for a gauge that was not made";
}

} // namespace
