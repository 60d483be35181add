// The ruin's phase switches and moving wall panels: one shared phase that
// the switches step, panels gliding between their route's places, and the
// gravity an active panel gives a player in front of it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/task.h"
#include "player/gravity.h"
#include "player/player_slots.h"
#include "stages/vinecrypt/phase_panels.h"
#include "stages/vinecrypt/stage_data.h"
#include "tests/stages/vinecrypt_fixture.h"

namespace {

class PhasePanelTest : public VinecryptObjectTest {
protected:
    void SetUp() override {
        VinecryptObjectTest::SetUp();
        EnterAct(0);
        PanelPhaseState = {};
        ResetGravityVector();
        player_->work->position = {0.0f, 60.0f, 0.0f};
    }
    void TearDown() override {
        ResetGravityVector();
        VinecryptObjectTest::TearDown();
    }
    // As the placement manager makes them: set position, rotation and kind.
    static Task* Placed(TaskFunc main, Vec3 at, int32_t rotationX = 0, int32_t yaw = 0) {
        Task* t = CreateTask(kTaskWork | kTaskExtWork, 3, main);
        t->work->position = at;
        t->work->rotation.x = rotationX;
        t->work->rotation.y = yaw;
        return t;
    }
    // One logic frame: the frame count moves on, every task runs.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            ++FrameCount;
            RunAllTasks();
        }
    }
    static int Flashes() {
        int n = 0;
        for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next) n += t->exec == PanelFlashExec;
        return n;
    }
};

TEST_F(PhasePanelTest, TwoSwitchesPressedInOnePassAdvanceThePhaseOnceAndPressesWhileGlidingAreIgnored) {
    Placed(PhaseSwitchMain, {0.0f, 0.0f, 0.0f});
    Placed(PhaseSwitchMain, {10.0f, 0.0f, 0.0f});
    Frames(2);
    EXPECT_EQ(PanelPhaseState.users, 2);
    // Standing on both at once: 5 from each, 11 above.
    player_->work->position = {5.0f, 11.0f, 0.0f};
    Frames(1);
    EXPECT_EQ(PanelPhaseState.phase, 1);
    EXPECT_EQ(PanelPhaseState.moving, 1);
    // Off and on again while the panels glide: no step.
    player_->work->position = {5.0f, 60.0f, 0.0f};
    Frames(2);
    player_->work->position = {5.0f, 11.0f, 0.0f};
    Frames(2);
    EXPECT_EQ(PanelPhaseState.phase, 1);
    // Too high above or too far aside presses nothing.
    player_->work->position = {5.0f, 16.0f, 0.0f};
    Frames(80);
    EXPECT_EQ(PanelPhaseState.moving, 0);
    player_->work->position = {30.0f, 11.0f, 0.0f};
    Frames(2);
    EXPECT_EQ(PanelPhaseState.phase, 1);
    player_->work->position = {5.0f, 11.0f, 0.0f};
    Frames(1);
    EXPECT_EQ(PanelPhaseState.phase, 2);
}

TEST_F(PhasePanelTest, PanelsGlideSixtyPassesToTheirRouteStepAndLightOnlyInTheirPhases) {
    Placed(PhaseSwitchMain, {0.0f, 0.0f, 0.0f});
    const Vec3 home{200.0f, 0.0f, 0.0f};
    // Route 0 ((0, 0), (0, 1), ...), active in phase 1 only; route 7 with no phase.
    Task* panel = Placed(PhasePanelMain, home, 0x02);
    Task* never = Placed(PhasePanelMain, {300.0f, 0.0f, 0.0f}, 0x70);
    Frames(3);
    EXPECT_EQ(panel->work->scale.y, home.y);
    EXPECT_FALSE(panel->work->spareByteB & kPanelActive);
    EXPECT_EQ(Flashes(), 0);

    player_->work->position = {0.0f, 11.0f, 0.0f};
    Frames(1);
    player_->work->position = {0.0f, 60.0f, 0.0f};
    // Gliding for the 60 frames after the press.
    int passes = 0;
    float last = panel->work->scale.y;
    while (PanelPhaseState.moving && passes < 200) {
        Frames(1);
        ++passes;
        EXPECT_GE(panel->work->scale.y, last);
        last = panel->work->scale.y;
    }
    EXPECT_EQ(passes, static_cast<int>(kPanelGlidePasses));
    Frames(1);
    EXPECT_FLOAT_EQ(panel->work->scale.y, home.y + kPanelRouteUnit);
    EXPECT_TRUE(panel->work->spareByteB & kPanelActive);
    EXPECT_EQ(Flashes(), 1) << "one flash as it lights";
    Frames(5);
    EXPECT_EQ(Flashes(), 1);

    // Round the other phases: the panel with no phase bit never lights.
    for (int step = 0; step < 4; ++step) {
        player_->work->position = {0.0f, 11.0f, 0.0f};
        Frames(1);
        player_->work->position = {0.0f, 60.0f, 0.0f};
        Frames(70);
        EXPECT_FALSE(never->work->spareByteB & (kPanelActive | kPanelGlow));
    }
    // Route 7 in phase 1 (after four more steps) lies one step along its side.
    EXPECT_EQ(PanelPhaseState.phase, 1);
    EXPECT_NEAR(never->work->scale.x, 300.0f + kPanelRouteUnit, 1e-3f);
}

TEST_F(PhasePanelTest, AnActivePanelPullsAPlayerInFrontTowardItUntilHeLeaves) {
    // Active in phase 0, facing +z (yaw 0), and one facing +x (yaw 0x4000).
    Task* panel = Placed(PhasePanelMain, {0.0f, 100.0f, 0.0f}, 0x01);
    Task* turned = Placed(PhasePanelMain, {150.0f, 100.0f, 0.0f}, 0x01, 0x4000);
    Frames(2);
    ASSERT_TRUE(panel->work->spareByteB & kPanelActive);
    ASSERT_TRUE(turned->work->spareByteB & kPanelActive);
    player_->work->position = {0.0f, 100.0f, 8.0f};
    Frames(1);
    EXPECT_NEAR(Gravity.z, -1.0f, 1e-4f) << "toward the panel's face";
    EXPECT_NEAR(Gravity.y, 0.0f, 1e-4f);
    player_->work->position = {158.0f, 100.0f, 0.0f};
    Frames(1);
    EXPECT_NEAR(Gravity.x, -1.0f, 1e-4f);
    // Behind a panel, or too far before it: normal gravity the next frame.
    const Vec3 away[] = {{0.0f, 100.0f, -8.0f}, {0.0f, 100.0f, 12.0f}, {26.0f, 100.0f, 8.0f}, {0.0f, 126.0f, 8.0f}};
    for (const Vec3& at : away) {
        player_->work->position = {0.0f, 100.0f, 8.0f};
        Frames(1);
        ASSERT_LT(Gravity.z, -0.9f);
        player_->work->position = at;
        Frames(1);
        EXPECT_NEAR(Gravity.y, -1.0f, 1e-4f) << at.x << " " << at.y << " " << at.z;
    }
}

} // namespace
