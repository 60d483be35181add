// Ryn finds the bird's family on the deck and strikes the robot: her
// hammer's scale at the blow and the warning and after, the robot's shot
// and the bird's struck motion after it, the bird turned as she stands, and
// what a skip leaves.
#include <gtest/gtest.h>

#include <functional>

#include "characters/ryn/ryn_local.h"
#include "ryn_scene_fixture.h"
#include "events/objects/actors/ryn_scene_figures.h"
#include "events/player_control.h"
#include "events/scripts/event_index.h"
#include "events/scripts/ryn/ev0071.h"

namespace {

TEST(RynFindsTheBirdsFamilyScene, FiveLinesTheSameInEverySlotAndTheirVoices) {
    for (uint32_t slot = 1; slot < kTextLanguageCount; ++slot)
        for (std::size_t i = 0; i < 5; ++i) EXPECT_STREQ(Ev0071Lines.slots[slot][i], Ev0071Lines.slots[0][i]);
    const auto row = FindEventRow(EventId::RynFindsTheBirdsFamily);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoiceCount(), 5);
}

class RynFindsTheBirdsFamilyTest : public evtest::RynSceneTest {
protected:
    RynFindsTheBirdsFamilyTest() : RynSceneTest(EventId::RynFindsTheBirdsFamily, &Ev0071Header, BindEv0071) {}
    ryn::State& hammer() { return ryn::StateOf(&ryn); }
    void ExpectNothingLeft() {
        EXPECT_FALSE(EV_IsThreadActive());
        EXPECT_EQ(Ev0071.bird.get(), nullptr);
        EXPECT_EQ(Ev0071.pink.get(), nullptr);
        EXPECT_EQ(Ev0071.grey.get(), nullptr);
        EXPECT_EQ(Ev0071.fade.get(), nullptr);
        EXPECT_EQ(EV_GetPlayer(kEv0071RobotSlot), nullptr);
        EXPECT_EQ(LiveTaskCount(), baseline);
        EXPECT_NE(IsControlEnabled(), 0);
        // The hammer is given back to the display, which shrinks it away.
        EXPECT_EQ(hammer().propScaleLocked, 0);
        EXPECT_EQ(player->work->control->motionQueue, nullptr);
    }
};

const ControlMotionEntry* Queue(Task* t) {
    return t && t->work && t->work->control ? t->work->control->motionQueue : nullptr;
}
bool Queued(Task* t, const Motion* m) {
    for (const ControlMotionEntry* e = Queue(t); e; e = e->next)
        if (e->motion == m) return true;
    return false;
}

// The hammer is held at 1.3 for the blow, then at 1.15 for the warning; the
// robot takes the bird as its target and the bird's struck motion is queued
// 69 frames later, playing once its flying cycle is through; the bird, made
// at her side, is turned exactly as she is.
TEST_F(RynFindsTheBirdsFamilyTest, TheBlowTheWarningTheShotAndTheBirdTurnedAsSheIs) {
    ASSERT_NE(RynSceneFigureSlots.familyDayBird[1], nullptr);
    const Motion* struck = RynSceneFigureSlots.familyDayBird[1]->motion;
    int frame = 0, targeted = -1, hit = -1, plays = -1, blowAt = -1, warningAt = -1;
    bool birdTurned = false, birdChecked = false;
    const int length = Play(0, [&] {
        ++frame;
        Task* bird = Ev0071.bird.get();
        if (bird && !birdChecked) {
            birdChecked = true;
            const auto& r = player->work->rotation;
            const auto& b = bird->work->rotation;
            birdTurned = r.x == b.x && r.y == b.y && r.z == b.z && r.y != 0;
        }
        if (targeted < 0 && Ev0071TargetResult == 1) targeted = frame;
        if (hit < 0 && Queued(bird, struck)) hit = frame;
        if (plays < 0 && Queue(bird) && Queue(bird)->motion == struck) plays = frame;
        if (hammer().propScaleLocked && blowAt < 0 && hammer().propScale == kEv0071BlowScale) blowAt = frame;
        if (hammer().propScaleLocked && warningAt < 0 && hammer().propScale == kEv0071WarningScale) warningAt = frame;
    });
    ASSERT_LT(length, 3000);
    EXPECT_TRUE(birdTurned);
    ASSERT_GT(targeted, 0) << "the robot refused its target";
    ASSERT_GT(hit, targeted);
    EXPECT_EQ(hit - targeted, kEv0071ShotFrames);
    // Within one cycle of its last flying loop (30 frames at 1.8).
    EXPECT_GE(plays, hit);
    EXPECT_LE(plays - hit, 17);
    ASSERT_GT(blowAt, hit);
    EXPECT_GT(warningAt, blowAt);
    ExpectNothingLeft();
}

TEST_F(RynFindsTheBirdsFamilyTest, ASkipAnywhereLeavesNoBirdRobotOrFlash) {
    const int length = Play(0);
    ASSERT_LT(length, 3000);
    for (int skipAt : {1, length / 2, length - 30}) {
        SCOPED_TRACE(skipAt);
        Play(skipAt);
        ExpectNothingLeft();
    }
    // Skipped during the flash of the blow.
    PlayWhen([] { return Ev0071.fade.get() != nullptr; });
    ExpectNothingLeft();
}

} // namespace
