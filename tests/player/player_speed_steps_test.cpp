// The speed and move steps in the characters' ground run on flat fixture
// land, and the turn routines and step rules that the run leans on.
#include <gtest/gtest.h>

#include "core/ids.h"
#include "core/math/game_math.h"
#include "events/player_control.h"
#include "player/land/ground_cache.h"
#include "player_fixture.h"

namespace {

// Runs the speed, turn and move steps of a player on a large flat floor, either through the whole
// ground chain or by calling one step by itself. Stick writes the analog entry of pad 0, masked to
// 16 bits so that negative angles wrap, and the chain reads it on its next pass. The single-step
// tests set yaw, speed and control fields by hand first, then compare one call's result with the
// expected number. Angles are in units of 65536 to a full turn.
void Stick(int32_t angle, float strength) { GatedAnalogTable[0] = {static_cast<uint32_t>(angle & 0xFFFF), strength}; }

struct FlatStage {
    PlayerWorld world;
    LandBuilder land;
    FlatStage() {
        land.Piece(land.FloorQuad(-5000, -5000, 5000, 5000, 0), kLandSolid);
        world.Use(land.Table());
        EXPECT_NE(world.Spawn(0, 0, {0, 0.5f, 0}), nullptr);
        // The player is spawned half a unit above the floor; ten passes let him settle, so that
        // the tests start from the ground.
        for (int i = 0; i < 10; ++i) world.RunGroundChain();
    }
    TaskWork* tw() { return PlayerTaskWorks[0]; }
    PlayerWork* pw() { return PlayerWorks[0]; }
};

TEST(PlayerSpeedStepsTest, HeldStickPlateausAndReleaseSnapsToZeroBelowTheBrakeSpeed) {
    FlatStage s;
    ASSERT_TRUE(s.tw()->flags & kPlayerOnGround);
    const float* p = s.pw()->physics;
    // Above the drag threshold the stick's 0.4 share meets the drag (x1.7 on
    // flat ground).
    const float plateau = p[4] + 0.4f * p[15] / (1.7f * -p[21]);
    Stick(0, 1.0f);
    float previous = 0.0f, firstGain = 0.0f, lastGain = 0.0f;
    for (int pass = 0; pass < 600; ++pass) {
        s.world.RunGroundChain();
        const float sx = s.pw()->localSpeed.x;
        // The speed has to approach the plateau from below: it may not drop from one pass to the
        // next nor overshoot.
        ASSERT_GE(sx, previous - 1e-5f) << pass;
        ASSERT_LE(sx, plateau + 1e-3f) << pass;
        if (pass == 0) firstGain = sx - previous;
        lastGain = sx - previous;
        previous = sx;
    }
    EXPECT_NEAR(previous, plateau, 0.02f);
    // The last gain must be under a hundredth of the first, which shows that the speed has
    // levelled off and is not still climbing.
    EXPECT_LT(lastGain, firstGain * 0.01f);
    EXPECT_NEAR(s.tw()->position.y, 0.0f, 0.05f);
    EXPECT_GT(s.tw()->position.x * s.tw()->position.x + s.tw()->position.z * s.tw()->position.z, 1000.0f);

    // Released: deceleration each pass, then 0 as soon as the speed would
    // fall below 0.87 of parameter 9.
    Stick(0, 0.0f);
    const float brake = p[9] * 0.87f;
    int pass = 0;
    for (; pass < 400 && s.pw()->localSpeed.x != 0.0f; ++pass) {
        const float before = s.pw()->localSpeed.x;
        s.world.RunGroundChain();
        const float sx = s.pw()->localSpeed.x;
        ASSERT_LT(sx, before) << pass;
        ASSERT_TRUE(sx == 0.0f || sx >= brake - 0.02f) << pass << " " << sx;
    }
    ASSERT_LT(pass, 400);
    // Further passes with the stick released must not set a stopped player moving again.
    for (int i = 0; i < 20; ++i) s.world.RunGroundChain();
    EXPECT_EQ(s.pw()->localSpeed.x, 0.0f);
    EXPECT_EQ(PlayerWorld::Motion(0)->velocity.x, 0.0f);
}

TEST(PlayerSpeedStepsTest, StandingPlayerTurnsInPlaceAboveOneSixteenthOfATurn) {
    struct Case {
        int32_t stick;
        bool turnsInPlace;
    };
    // 0x1000 is a sixteenth of a turn. Exactly that much still starts a run, while one unit more
    // makes the player turn on the spot with no speed.
    for (const Case c : {Case{0x4000, true}, Case{0x8000, true}, Case{0x1001, true}, Case{0x1000, false},
                         Case{0x0800, false}, Case{-0x2000, true}}) {
        FlatStage s;
        const int32_t yaw0 = s.tw()->rotation.y;
        Stick(yaw0 + c.stick, 1.0f);
        s.world.RunGroundChain(false);
        if (c.turnsInPlace) {
            EXPECT_EQ(s.pw()->localSpeed.x, 0.0f) << c.stick;
            EXPECT_EQ(PlayerWorld::Motion(0)->inputAcceleration, 0.0f) << c.stick;
            // One pass turns by at most 0x2000: a stick at 0x4000 gives 0x2000, but 0x1001 is
            // closed completely.
            EXPECT_EQ(AngleAbsDiff(s.tw()->rotation.y, yaw0),
                      std::min<uint32_t>(0x2000, AngleAbsDiff(yaw0, yaw0 + c.stick)))
                << c.stick;
        } else {
            EXPECT_GT(s.pw()->localSpeed.x, 0.0f) << c.stick;
        }
    }
}

TEST(PlayerSpeedStepsTest, TurnWithInertiaStopsTurningFarAboveTheRideSpeed) {
    // The step falls to 0 sixteen above parameter 13 and would turn the wrong
    // way beyond; such speeds hold the yaw.
    struct Case {
        float over;
        int32_t turned;
    };
    // Up to the ride speed the step is 0x100. The fall beyond it is not a straight line: 4 above
    // already halves the step to 0x80, where a line reaching 0 at 16 would leave 0xC0.
    for (const Case c : {Case{-1.0f, 0x100}, Case{0.0f, 0x100}, Case{4.0f, 0x80}, Case{16.0f, 0}, Case{40.0f, 0}}) {
        FlatStage s;
        s.tw()->rotation.y = 0;
        s.pw()->localSpeed = {s.pw()->physics[PhysParam::PathRideSpeed] + c.over, 0.0f, 0.0f};
        PlayerTurnWithInertia(s.tw(), PlayerMotionWorks[0], s.pw(), 0x4000);
        EXPECT_EQ(s.tw()->rotation.y, c.turned) << c.over;
    }
}

TEST(PlayerSpeedStepsTest, TurnTowardClosesLargeGapsByAFixedStepAndSmallOnesByAnEighth) {
    struct Case {
        int32_t target, after;
    };
    // Gaps of 0x3000 and more turn by 0x800, and gaps up to 0x1000 by an eighth, so 0x1000 gives
    // 0x200 and 8 gives 1. In between, 0x1800 gives 0x600, which is a quarter.
    for (const Case c : {Case{0x8000, 0x800}, Case{0x3000, 0x800}, Case{0x1800, 0x600}, Case{0x1000, 0x200},
                         Case{0x0008, 0x0001}, Case{-0x0800, -0x0100}}) {
        FlatStage s;
        s.tw()->rotation.y = 0;
        PlayerTurnToward(s.tw(), PlayerMotionWorks[0], s.pw(), c.target & 0xFFFF);
        const int32_t turned = AngleDiff(0, s.tw()->rotation.y);
        // At exactly half a turn both ways round are equally short, so only the size of the step
        // is checked.
        EXPECT_EQ(c.target == 0x8000 ? std::abs(turned) : turned, c.after) << c.target;
    }
}

TEST(PlayerSpeedStepsTest, SpeedStepEDriftBendsTowardTheStickSide) {
    // Moving forward at speed, a stick to one side of the camera's forward
    // bends the local speed one way and the other side the other way.
    float sideOf[2];
    for (int i = 0; i < 2; ++i) {
        FlatStage s;
        s.world.camera_.rotation.y = 0;
        s.tw()->rotation.y = 0;
        s.pw()->localSpeed = {5.0f, 0.0f, 0.0f};
        PlayerMotionWork* mw = PlayerWorld::Motion(0);
        Vec3 v = s.pw()->localSpeed;
        // The matrix call turns v from local to world space in place, so that the velocity agrees
        // with the local speed and yaw set above.
        SetupObjectMatrix(s.tw(), &v);
        mw->velocity = v;
        Stick(i == 0 ? 0xC000 + 0x2000 : 0xC000 - 0x2000, 1.0f);
        PlayerSpeedStepE(s.tw(), PlayerMotionWorks[0], s.pw());
        sideOf[i] = s.pw()->localSpeed.z;
        EXPECT_NE(sideOf[i], 0.0f);
    }
    // A negative product means opposite signs; which side gives which sign is left open.
    EXPECT_LT(sideOf[0] * sideOf[1], 0.0f);
}

TEST(PlayerSpeedStepsTest, AutomaticMoveStopsWithinOneUnitAndEndsOnAnUnknownMode) {
    struct Case {
        uint8_t mode;
        float targetX;
        bool stillAuto;
        uint8_t modeAfter;
    };
    // A target 1 unit away or nearer switches mode 2 to 1 and stops the player, with the automatic
    // flag kept; at 30 units mode 2 goes on. Modes 0 and 5 drop the flag but leave the mode number
    // as it was.
    for (const Case c : {Case{2, 1.0f, true, 1}, Case{2, 0.5f, true, 1}, Case{2, 30.0f, true, 2},
                         Case{0, 0.0f, false, 0}, Case{5, 0.0f, false, 5}}) {
        FlatStage s;
        TaskWork* tw = s.tw();
        tw->flags |= kPlayerAutoMove;
        tw->control->autoMoveMode = c.mode;
        tw->control->moveTargetX = tw->position.x + c.targetX;
        tw->control->moveTargetZ = tw->position.z;
        s.pw()->localSpeed = {0.3f, 0.0f, 0.0f};
        PlayerMoveAndCollide(tw, PlayerMotionWorks[0], s.pw());
        EXPECT_EQ((tw->flags & kPlayerAutoMove) != 0, c.stillAuto) << int(c.mode) << " " << c.targetX;
        EXPECT_EQ(tw->control->autoMoveMode, c.modeAfter);
        if (c.modeAfter == 1) {
            EXPECT_EQ(s.pw()->localSpeed.x, 0.0f);
        }
    }
}

TEST(PlayerSpeedStepsTest, BrakklodStickAccelKeepsTheForwardSpeedInItsBand) {
    FlatStage s;
    for (const float start : {-2.0f, 0.0f, 1.0f, 1.49f, 3.0f, 10.0f}) {
        // The stage is shared by all starts, so speed and acceleration are set afresh each time.
        // One call must bring even -2 and 10 into the band from 0.15 to 3.5.
        s.pw()->localSpeed = {start, 0.0f, 0.0f};
        s.pw()->frameAcceleration = {0.0f, 0.0f, 0.0f};
        BrakklodAddStickAccel(s.tw(), PlayerMotionWorks[0], s.pw());
        EXPECT_GE(s.pw()->localSpeed.x, 0.15f) << start;
        EXPECT_LE(s.pw()->localSpeed.x, 3.5f) << start;
    }
}

TEST(PlayerSpeedStepsTest, FollowPointsDoesNothingWithoutAPointBelow) {
    FlatStage s;
    s.pw()->landingTargetCount = 1;
    // The only target is at height 50 while the player stands near 0, so it is above him and the
    // call must return 0 without adding force.
    s.pw()->landingTargets[0] = LandingTargetPoint{{10.0f, 50.0f, 0.0f}, 5.0f, 3.0f, 0.0f, 0, 0};
    const Vec3 force = PlayerWorld::Motion(0)->force;
    EXPECT_EQ(PlayerFollowPoints(s.tw(), PlayerMotionWorks[0], s.pw()), 0u);
    EXPECT_EQ(PlayerWorld::Motion(0)->force.x, force.x);
}

} // namespace
