/*
 * Checks three scene calls that pose the current boss through global state: one clears the hold
 * bit and hands a value to the motion record, the others request an action and set the boss's
 * sub-mode.
 */
#include <gtest/gtest.h>

#include "bosses/common/boss_actions.h"
#include "core/work.h"
#include "events/objects/actors/boss_pose_calls.h"
#include "objects/motion_control.h"

namespace {

// The globals point at a test's own locals, so they are cleared on every exit to keep dangling
// pointers and leftover actions from the next test.
struct BossGuard {
    ~BossGuard() {
        CurrentBossWork = nullptr;
        CurrentBossMotionControl = nullptr;
        BossMotionStatus = 0;
        BossNextAction = BossPreviousAction = 0;
    }
};

TEST(BossPoseCalls, ActionThirteenHoldsTheFrameWithTheValue) {
    BossGuard guard;
    TaskWork boss{};
    boss.mode = 5;
    MotionControl motion{};
    motion.state = 3;
    motion.outsideValue = 0.25f;
    CurrentBossWork = &boss;
    CurrentBossMotionControl = &motion;
    BossMotionStatus = kBossMotionEnded | kBossMotionHold;
    EV_BossPoseCAction3(40);
    EXPECT_EQ(BossMotionStatus, kBossMotionEnded) << "only the hold bit is cleared";
    EXPECT_EQ(motion.state, 13);
    EXPECT_FLOAT_EQ(motion.outsideValue, 40.0f);
    EXPECT_EQ(boss.mode, 5) << "the boss's own action is left alone";

    // Without a motion record only the flag changes.
    CurrentBossMotionControl = nullptr;
    BossMotionStatus = kBossMotionHold;
    EV_BossPoseCAction3(7);
    EXPECT_EQ(BossMotionStatus, 0);
}

TEST(BossPoseCalls, TheOtherTwoAskForActionsWithTheirSubStates) {
    BossGuard guard;
    TaskWork boss{};
    boss.mode = 4;
    CurrentBossWork = &boss;
    EV_BossPoseCAction1();
    EXPECT_EQ(BossNextAction, 8);
    EXPECT_EQ(BossPreviousAction, 4);
    EXPECT_EQ(boss.subMode, 19);
    boss.mode = 9;
    // Clears the 8 left by the first call, so a 0 afterwards proves no new request was written,
    // while the sub-mode still moves from 19 to 18.
    BossNextAction = 0;
    EV_BossPoseCAction2();
    EXPECT_EQ(BossNextAction, 0) << "already in action 9";
    EXPECT_EQ(boss.subMode, 18);
}

} // namespace
