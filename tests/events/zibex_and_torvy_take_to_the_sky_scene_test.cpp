// Zibex and Torvy taking to the sky: the ways and the run off the height,
// the white and the black, Torvy's flag word, and what the scene leaves
// played or skipped: Zibex on the height, the controls still off, Torvy
// gone and Zibex's body as it was.
#include <gtest/gtest.h>

#include <cmath>

#include "characters/torvy/torvy.h"
#include "core/flow/game_state.h"
#include "event_fixture.h"
#include "events/objects/actors/hover_pod.h"
#include "events/objects/effects/camera_particles.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/zibex/ev0026.h"

namespace {

using evtest::PlayerSceneTest;

float Along(const ActorPath& p) {
    float length = 0.0f;
    for (int k = 1; k < p.count; ++k) {
        const ActorPathPoint& a = p.points[k - 1];
        const ActorPathPoint& b = p.points[k];
        length += std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
    }
    return length;
}

TEST(ZibexAndTorvyTakeToTheSkyScene, NoLinesTheSkysMusicAndTheControlsLeftOff) {
    const auto row = FindEventRow(EventId::ZibexAndTorvyTakeToTheSky);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 0);
    EXPECT_TRUE(row->StartsMusic(83));
    EXPECT_TRUE(row->controlOff);
    EXPECT_EQ(row->level, Level::Orlumbra);
    EXPECT_EQ(row->act, 0);
}

// Torvy's approach of 157 points (some 290 long), Zibex's descent of 171
// (some 800, falling some 70) and Torvy's of 155 (some 770, some 110).
TEST(ZibexAndTorvyTakeToTheSkyScene, TheThreeWaysHaveTheirPointsLengthsAndFalls) {
    const struct {
        const ActorPath* path;
        int count;
        float length, fall;
    } ways[] = {{&Ev0026TorvyApproach, 157, 290.0f, -1.0f},
                {&Ev0026ZibexDescent, 171, 800.0f, 70.0f},
                {&Ev0026TorvyDescent, 155, 770.0f, 110.0f}};
    for (const auto& w : ways) {
        SCOPED_TRACE(w.count);
        ASSERT_EQ(w.path->count, w.count);
        EXPECT_NEAR(Along(*w.path), w.length, w.length * 0.05f);
        const float fall = w.path->points[0].y - w.path->points[w.count - 1].y;
        if (w.fall > 0.0f) EXPECT_NEAR(fall, w.fall, 5.0f);
    }
    // The approach ends beside Zibex's height, coming down to it.
    const ActorPathPoint& end = Ev0026TorvyApproach.points[156];
    EXPECT_LT(std::fabs(end.x - kEv0026EndX) + std::fabs(end.z - kEv0026EndZ), 40.0f);
    EXPECT_GT(Ev0026TorvyApproach.points[0].y, end.y + 100.0f);
}

// 88 steps: from 2 % to about 90 % in five, never over 95 %; step 23
// neutral; the jump in steps 24-27 and 45-48 only; nothing after step 54.
TEST(ZibexAndTorvyTakeToTheSkyScene, TheRunOffTheHeightJumpsTwiceAndEndsNeutral) {
    ASSERT_EQ(Ev0026RunAndLeap.count, 88u);
    const PadInputRecord* r = Ev0026RunAndLeap.records;
    EXPECT_NEAR(r[0].strength, 0.02f * 255.0f, 1.0f);
    EXPECT_GE(r[4].strength, 0.88f * 255.0f);
    EXPECT_EQ(static_cast<uint8_t>(r[0].direction), 0xE6);
    for (uint32_t i = 0; i < 88; ++i) {
        const int step = static_cast<int>(i) + 1;
        const bool jump = (step >= 24 && step <= 27) || (step >= 45 && step <= 48);
        EXPECT_EQ(r[i].buttons, jump ? 4 : 0) << step;
        EXPECT_LE(r[i].strength, 0.95f * 255.0f) << step;
        if (step == 23 || step > 54) EXPECT_EQ(r[i].strength, 0) << step;
        if (step <= 54 && step != 23) EXPECT_GT(r[i].strength, 0) << step;
    }
    EXPECT_EQ(static_cast<uint8_t>(r[53].direction), 0xA8);
}

class ZibexAndTorvyTakeToTheSkySceneTest : public PlayerSceneTest {
protected:
    void SetUp() override {
        PlayerSceneTest::SetUp();
        BindEv0026();
        AllocPlayerControlWork(player->work);
        CurrentLevel = Level::Orlumbra;
        CurrentAct = 0;
        baseline = LiveTaskCount();
    }
    template <class Each>
    int Play(int skipAt, Each each) {
        return PlaySkippingFrom(EventNumber(EventId::ZibexAndTorvyTakeToTheSky), &Ev0026Header, skipAt, each);
    }
    int baseline = 0;
};

// The white comes full on the 9th frame of its life (made at 0.1, its
// first update in the frame it is made) and holds full until its step turns
// 65 frames after it was made; it clears in 60. The black is full on the
// 27th frame of its life.
TEST_F(ZibexAndTorvyTakeToTheSkySceneTest, TheWhiteIsFullNineFramesOnAndTheBlackTwentySeven) {
    int pass = 0, whiteMade = 0, whiteFull = 0, whiteTurned = 0, whiteClear = 0, blackMade = 0, blackFull = 0;
    bool heldFull = true;
    Play(0, [&] {
        ++pass;
        if (const Task* w = Ev0026.white) {
            if (whiteMade == 0) whiteMade = pass;
            const float alpha = w->work->scale.x;
            if (whiteFull == 0 && alpha >= 1.0f) whiteFull = pass;
            if (whiteTurned == 0 && w->work->scale.y < 0.0f) whiteTurned = pass;
            if (whiteFull && !whiteTurned && alpha < 1.0f) heldFull = false;
            if (whiteTurned && whiteClear == 0 && alpha <= 0.0f) whiteClear = pass;
            EXPECT_FLOAT_EQ(w->work->position.x * w->work->position.y * w->work->position.z, 1.0f);
        }
        if (const Task* b = Ev0026.black) {
            if (blackMade == 0) blackMade = pass;
            if (blackFull == 0 && b->work->scale.x >= 1.0f) blackFull = pass;
        }
    });
    ASSERT_GT(whiteMade, 0);
    EXPECT_EQ(whiteFull - whiteMade + 1, 9);
    EXPECT_TRUE(heldFull);
    EXPECT_EQ(whiteTurned - whiteMade, 65);
    EXPECT_NEAR(whiteClear - whiteTurned, 60, 1);
    ASSERT_GT(blackMade, 0);
    EXPECT_EQ(blackFull - blackMade + 1, 27);
}

// Torvy is made in slot 2 on the first frame; his flag word gains the
// spinning parts and the pose bits before the pod glides and loses them,
// with the no-morph bit, among the clouds.
TEST_F(ZibexAndTorvyTakeToTheSkySceneTest, TorvysBitsComeBeforeThePodGlidesAndGoAmongTheClouds) {
    constexpr uint8_t kSky = kTorvyEventRotors | kTorvyEventPose;
    constexpr uint8_t kAll = kSky | kTorvyEventNoMorph;
    int pass = 0, torvyFrom = 0, setAt = 0, clearedAt = 0;
    Play(0, [&] {
        ++pass;
        Task* t = EV_GetPlayer(kEv0026TorvySlot);
        if (t && torvyFrom == 0) torvyFrom = pass;
        if (t && t->work) {
            const uint8_t bits = TorvyControlBits(t->work);
            if (setAt == 0 && (bits & kSky) == kSky) setAt = pass;
            if (setAt && clearedAt == 0 && (bits & kAll) == 0) clearedAt = pass;
        }
    });
    EXPECT_EQ(torvyFrom, 1);
    EXPECT_EQ(setAt, 61) << "after the first two waits, 10 and 50";
    EXPECT_GT(clearedAt, setAt + 1100) << "among the clouds, after the way down";
}

// Played, or skipped early, as the pod glides, on the way down, in the
// white and after the part is hung: Zibex on the height with the cloud
// spot's angles, Torvy's slot empty, the controls off, and nothing of the
// scene left.
TEST_F(ZibexAndTorvyTakeToTheSkySceneTest, LeavesZibexOnTheHeightControlsOffPlayedOrSkipped) {
    const int length = Play(0, [] {});
    ASSERT_LT(length, 6000);
    EXPECT_GT(length, 1500);
    for (int from : {0, 61, 300, 700, 1100, 1200, length - 70, length - 20}) {
        SCOPED_TRACE(from);
        if (from) EXPECT_LT(Play(from, [] {}), from + 120);
        EXPECT_FLOAT_EQ(player->work->position.x, kEv0026EndX);
        EXPECT_FLOAT_EQ(player->work->position.y, kEv0026EndY);
        EXPECT_FLOAT_EQ(player->work->position.z, kEv0026EndZ);
        EXPECT_EQ(player->work->rotation.x & 0xFFFF, kEv0026EndAngles[0]);
        EXPECT_EQ(player->work->rotation.y & 0xFFFF, (16384 - kEv0026EndAngles[1]) & 0xFFFF);
        EXPECT_EQ(player->work->rotation.z & 0xFFFF, kEv0026EndAngles[2]);
        EXPECT_EQ(EV_GetPlayer(kEv0026TorvySlot), nullptr);
        EXPECT_EQ(EV_GetHoverPod(), nullptr);
        EXPECT_EQ(CameraParticleTask, nullptr);
        EXPECT_EQ(Ev0026.smoke.get(), nullptr);
        EXPECT_EQ(Ev0026.white.get(), nullptr);
        EXPECT_EQ(Ev0026.black.get(), nullptr);
        for (const EventTaskRef& floor : Ev0026.cloudFloors) EXPECT_EQ(floor.get(), nullptr);
        EXPECT_TRUE(PassUntil([&] { return LiveTaskCount() == baseline; }, 60));
        EXPECT_FALSE(IsControlEnabled());
        EV_EnableControl();
    }
}

} // namespace
