// The robot bosses' shared steering and the first Q-701 fight, started as a
// stage start starts level 24 on the arena and body the program builds: the
// opening, the one shot at a time, the hits of a player's attack and the
// defeat.
#include <gtest/gtest.h>

#include <cmath>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "bosses/common/robot_helpers.h"
#include "bosses/robots/q701/q701.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/task.h"
#include "events/particle_bursts.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player_fixture.h"
#include "support/startup_drawing.h"

namespace {

// The helpers are called directly here and no pass is run, so a fresh heap, an empty task system
// and empty player slots are enough.
class RobotHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        ClearTestPlayers();
    }
    void TearDown() override {
        DestroyAllTasks();
        ClearTestPlayers();
    }
};

// Turned toward a point in each quadrant, a robot's forward push (and its
// shot's) heads for the point, and the height never changes.
TEST_F(RobotHelpersTest, TurningTowardAPointAimsThePushAtIt) {
    // Seen from the robot at x 5, z 5, the first four points lie in the four different quadrants,
    // and the last two are nearly straight along z.
    const Vec3 points[] = {{50.0f, 3.0f, 20.0f}, {-40.0f, 3.0f, 30.0f}, {-10.0f, 3.0f, -60.0f}, {70.0f, 3.0f, -5.0f},
                           {0.0f, 3.0f, 40.0f},  {0.0f, 3.0f, -40.0f}};
    for (const Vec3& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << " " << p.z);
        Task* robot = CreateTask(kTaskWork, 2, NullFunction);
        robot->work->position = {5.0f, 7.0f, 5.0f};
        robot->work->rotation.y = 12345;
        float distanceSq = 0.0f;
        // The step limit is large enough for the whole turn to finish in this one call, which the
        // direction checks below depend on.
        TurnTowardPoint(robot, &p, 65536, &distanceSq);
        const float dx = p.x - 5.0f, dz = p.z - 5.0f;
        // Only x and z count: the first point gives 45 * 45 + 15 * 15 = 2250, while the height
        // difference of 4 would have added 16.
        EXPECT_FLOAT_EQ(distanceSq, dx * dx + dz * dz);
        Vec3 v{0.0f, 0.25f, 0.0f};
        MakeShotMatrix(1.0f, &v, robot->work->rotation.y);
        const float length = std::sqrt(dx * dx + dz * dz);
        // The push has speed 1, so it should equal the unit direction, about (0.949, 0.316) for
        // the first point. The tolerance leaves room for the rounding of an integer angle.
        EXPECT_NEAR(v.x, dx / length, 0.01f);
        EXPECT_NEAR(v.z, dz / length, 0.01f);
        EXPECT_EQ(v.y, 0.25f);
        // MoveForwardXZ pushes along the turn's +x: the other way.
        Vec3 w{0.0f, -2.0f, 0.0f};
        const int32_t rotation[3] = {0, robot->work->rotation.y, 0};
        MoveForwardXZ(1.0f, &w, rotation);
        EXPECT_NEAR(w.x, -dx / length, 0.01f);
        EXPECT_NEAR(w.z, -dz / length, 0.01f);
        EXPECT_EQ(w.y, -2.0f);
    }
}

TEST_F(RobotHelpersTest, TurnsAreLimitedToTheirStep) {
    Task* robot = CreateTask(kTaskWork, 2, NullFunction);
    robot->work->position = {0.0f, 0.0f, 0.0f};
    robot->work->rotation.y = 0;
    // A robot at yaw 0 faces -x: a point at +z is a quarter turn away.
    const Vec3 aside{0.0f, 0.0f, 30.0f};
    // The quarter turn is larger than the step, so the yaw moves by the full 910 and the same
    // amount is returned. Null is passed where the distance is not wanted.
    EXPECT_EQ(TurnTowardPoint(robot, &aside, 910, nullptr), 910);
    EXPECT_EQ(robot->work->rotation.y, 910);
}

TEST_F(RobotHelpersTest, TiltSpringsBackToExactlyZero) {
    struct Case {
        int32_t angle, speed;
    };
    // The first two cases start with angle and speed both within 90 of zero and must settle in two
    // passes at most. The other two start further out and only have to come to rest before the cap
    // of 500, which also ends the loop if the spring never does.
    for (const Case c : {Case{80, 50}, Case{-90, -90}, Case{7281, 0}, Case{-3000, 200}}) {
        int32_t angle = c.angle, speed = c.speed;
        int passes = 0;
        while ((angle != 0 || speed != 0) && passes < 500) {
            TurnYawClamped(&angle, &speed);
            ++passes;
        }
        EXPECT_EQ(angle, 0) << c.angle;
        EXPECT_EQ(speed, 0) << c.angle;
        if (std::abs(c.angle) < 91 && std::abs(c.speed) < 91) EXPECT_LE(passes, 2) << c.angle;
    }
}

TEST_F(RobotHelpersTest, RangeIgnoresHeightAndHoverFollowsThePlayer) {
    TaskWork* player = AddTestPlayer({3.0f, 500.0f, 4.0f});
    Task* robot = CreateTask(kTaskWork, 2, NullFunction);
    robot->work->position = {0.0f, 0.0f, 0.0f};
    // The limit is compared with the squared distance: 3 * 3 + 4 * 4 = 25, so 26 takes the player
    // in and 25 does not, whatever the 500 of height.
    EXPECT_EQ(CheckPlayerInRangeXZ(robot->work, 26.0f), 1) << "straight above counts";
    EXPECT_EQ(CheckPlayerInRangeXZ(robot->work, 25.0f), 0) << "the range is exclusive";
    struct Case {
        float playerY, speed, expected;
    };
    // In order: a player above adds 0.03 to the speed, one below takes off 0.02, and one almost
    // level damps it to 0.7 of itself. The last two reach the limits: 1.99 + 0.03 is held at 2.0,
    // and -1.49 - 0.02 at -1.5.
    const Case cases[] = {{10.0f, 0.0f, 0.03f}, {-10.0f, 0.0f, -0.02f}, {0.05f, 1.0f, 0.7f},
                          {10.0f, 1.99f, 2.0f},  {-10.0f, -1.49f, -1.5f}};
    for (const Case& c : cases) {
        player->position.y = c.playerY;
        float speed = c.speed;
        HoverTowardPlayerHeight(robot, &speed);
        EXPECT_NEAR(speed, c.expected, 1e-5f) << c.playerY << " " << c.speed;
    }
}

class Q701FightTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartBossTest(Level::Q701, 0, Character::Q702);
        BindQ701StageData();
        // The count is a global that a defeat leaves at -1, so it must be reset for the next
        // fight.
        Q701ShotCount = 0;
        InitParticleBurstSystem(); // as the stage start makes it
        ResetCollisionLists();     // records an earlier test registered are gone
    }
    void TearDown() override { EndBossTest(); }
    // Searches list 2 by exec function on every call, so the result is null until the level task
    // has made the boss.
    Task* Boss() const {
        for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next)
            if (t->exec == Q701BossExec) return t;
        return nullptr;
    }
    // One logic pass: the camera's orbit, the tasks, then the collision check.
    void Pass() {
        RunBossPass();
        // The strike registers itself while the tasks run, so the check has to follow them; the
        // boss's task can then react to a hit in the next pass.
        RunCollisionChecks();
    }
    // Returns limit when the mode was not seen, so callers assert a smaller result. Unlike
    // RunBossPassesUntil, a missing boss does not end the wait, and these passes include the
    // collision check.
    int PassesUntil(int mode, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (Boss() != nullptr && Boss()->work->mode == mode) return i;
            Pass();
        }
        return limit;
    }
    void StartFight() {
        AddTestPlayer({0.0f, 0.0f, 80.0f});
        CreateLevelTask();
        ASSERT_NE(LevelTask, nullptr);
        // The player is already in its slot when the level task starts, and that task gets up to
        // three passes to bring the boss in.
        for (int i = 0; i < 3 && Boss() == nullptr; ++i) Pass();
        ASSERT_NE(Boss(), nullptr);
    }
};

Task* Strike(Task* boss) { return StrikeBoss(boss); }

TEST_F(Q701FightTest, OpeningWaitsForTheOrbitThenShootsOneShotAtATime) {
    StartFight();
    Task* boss = Boss();
    EXPECT_EQ(boss->work->mode, kQ701Intro);
    EXPECT_EQ(BossHitPoints, 3.0f);
    // During the opening the boss takes no hits.
    Task* strike = Strike(boss);
    for (int i = 0; i < 30; ++i) Pass();
    EXPECT_EQ(boss->work->mode, kQ701Intro) << "the orbit turns its quarter first";
    EXPECT_EQ(Q701Work(boss)->hitPoints, 3.0f);
    // Freed before the opening ends, or the strike would hit the boss once it can be hurt and
    // spoil the check for 3 points below.
    FreeTask(strike);
    ASSERT_LT(PassesUntil(kQ701Shoot, 1000), 1000);
    EXPECT_EQ(BossMaxHitPoints, 3);
    EXPECT_EQ(Q701Work(boss)->hitPoints, 3.0f);
    int most = 0;
    bool fired = false;
    for (int i = 0; i < 1500; ++i) {
        Pass();
        // Sampled after every pass, so a second shot in flight at the end of any pass would raise
        // the maximum to 2.
        most = std::max(most, Q701ShotCount);
        fired = fired || Q701ShotCount > 0;
    }
    EXPECT_TRUE(fired);
    EXPECT_EQ(most, 1) << "never a second shot while one flies";
}

TEST_F(Q701FightTest, ThreeHitsBeatItAndEveryShotEnds) {
    StartFight();
    Task* boss = Boss();
    ASSERT_LT(PassesUntil(kQ701Shoot, 1000), 1000);
    int hits = 0;
    // Each round is three passes with at most one strike, and the guard ends the loop if the boss
    // stops losing points.
    for (int guard = 0; guard < 6000 && Q701Work(boss)->hitPoints > 0.0f; ++guard) {
        const float before = Q701Work(boss)->hitPoints;
        Task* strike = nullptr;
        // A strike is made only when the boss can be hurt, so a lost point belongs to a single
        // strike.
        if (boss->work->mode != kQ701Damage && !(Q701Work(boss)->flags & kRobotInvulnerable)) strike = Strike(boss);
        // Two passes with the strike in place: the check ending the first can find the hit, and
        // the boss's task can answer it in the second.
        Pass();
        Pass();
        if (strike != nullptr) FreeTask(strike);
        Pass();
        if (Q701Work(boss)->hitPoints < before) {
            ++hits;
            EXPECT_FLOAT_EQ(Q701Work(boss)->hitPoints, before - 1.0f) << "one point a hit";
            // The last hit leads to the defeat instead of the damage mode, so reeling is checked
            // only while points remain.
            if (Q701Work(boss)->hitPoints > 0.0f) {
                EXPECT_LT(PassesUntil(kQ701Damage, 5), 5);
                // Struck again while it reels, it loses nothing.
                Task* again = Strike(boss);
                for (int i = 0; i < 10; ++i) Pass();
                FreeTask(again);
                EXPECT_FLOAT_EQ(Q701Work(boss)->hitPoints, before - 1.0f);
            }
            // Smoke is required from the second hit on, when the points have gone from 3 to 1, and
            // still at 0.
            if (Q701Work(boss)->hitPoints <= 1.0f) EXPECT_TRUE(Q701Work(boss)->flags & kRobotSmoke);
        }
    }
    EXPECT_EQ(hits, 3);
    ASSERT_LT(PassesUntil(kQ701Defeat, 5), 5);
    Pass();
    // Once the defeat has run, the counter holds -1 and no longer a number of shots. One more pass
    // follows before list 3 is searched for shots left over.
    EXPECT_EQ(Q701ShotCount, -1);
    EXPECT_EQ(BossHitPoints, 0.0f);
    Pass();
    for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next) EXPECT_NE(t->exec, Q701ShotExec) << "every shot ended";
}

} // namespace
