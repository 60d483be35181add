// The second water fight, started as a stage start starts level 16, on the
// hall and body the program builds: the opening, the attack choice, the
// guard, the bounce, the burst, the arm, the leap and the hall's pillars and
// chandelier.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "bosses/murko/form2/murko2.h"
#include "bosses/murko/form2/murko2_level.h"
#include "core/bind/land_records.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/math/angles.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/common/save_point.h"
#include "objects/small_work_block.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "platform/kv/draw_count.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/mesh_draw.h"
#include "player_fixture.h"
#include "support/startup_drawing.h"

namespace {

// Angles here are whole numbers, 65536 to the turn, measured from +x toward +z: (0, 60) gives
// 16384, a quarter turn. Bearings on the -z side come out negative, so two of them must be
// compared round the circle and not by plain subtraction.
int32_t Bearing(float x, float z) { return static_cast<int32_t>(std::atan2(z, x) * 65536.0f / 6.2831855f); }

class Murko2FightTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartBossTest(Level::Murko2, 0, Character::Brakklod);
        BindMurko2StageData();
    }
    void TearDown() override { EndBossTest(); }
    // Gives null once the boss is gone, which is how the last hit's test sees the boss free
    // itself. It is static so that it can be handed to RunBossPassesUntil as a plain function.
    static TaskWork* Boss() { return Murko2Boss != nullptr ? Murko2Boss->work : nullptr; }
    Murko2BodyWork* Work() const { return Murko2Work(Murko2Boss); }
    void Pass() { RunBossPass(); }
    // The tests read a result equal to the limit as the action never having been reached, hence
    // the checks for less than the limit.
    int PassesUntil(int action, int limit) { return RunBossPassesUntil(Boss, action, limit); }
    // The level task as the stage start makes it; its first pass makes the boss.
    void StartLevel() {
        CreateLevelTask();
        EXPECT_NE(LevelTask, nullptr);
        Pass();
    }
    // The level task as the stage start makes it, then the opening: the
    // ball, its bounce and the way back into the body, to the first walk.
    TaskWork* StartToWalk() {
        StartLevel();
        // An ASSERT macro returns without a value, so it can't be used in a function that returns
        // a pointer. A failure is recorded here and the callers assert that the pointer isn't
        // null.
        EXPECT_LT(PassesUntil(kMurko2Walk, 3000), 3000);
        return Boss();
    }
};

TEST_F(Murko2FightTest, OpeningShowsTheGaugeThenRollsIntoTheBallAndBounces) {
    AddTestPlayer({0.0f, 0.0f, 70.0f});
    CreateLevelTask();
    Pass();
    ASSERT_NE(Boss(), nullptr);
    EXPECT_EQ(CurrentBossWork, Boss());
    EXPECT_EQ(Boss()->mode, kMurko2Waiting);
    // Nothing can be hit while the opening runs: every shape is off.
    for (int i = 0; i < kMurko2CollisionEntries; ++i) EXPECT_TRUE(Boss()->collision->entries[i].flags & kEntryDisabled) << i;
    ASSERT_LT(PassesUntil(kMurko2Start, 10), 10);
    EXPECT_EQ(Murko2PillarFadeOn, 1) << "the intro switches the pillars' fading on";
    // The lower bound matters as much as the limit: an opening that skipped its orbit would reach
    // the ball far sooner than 200 passes.
    int passes = PassesUntil(kMurko2ToBall, 600);
    EXPECT_GT(passes, 200) << "the orbit turns its quarter first";
    EXPECT_EQ(BossMaxHitPoints, 4);
    EXPECT_EQ(BossHitPoints, 4.0f);
    // Rolling into the ball is shared by the bounce and the burst. The follow-up action says which
    // of them comes after it, so it has to be set by the time the roll starts.
    EXPECT_EQ(BossFollowUpAction, kMurko2Bounce);
    ASSERT_LT(PassesUntil(kMurko2Bounce, 200), 200);
    ASSERT_LT(PassesUntil(kMurko2FromBall, 1200), 1200) << "the bounce ends in its final fall";
    ASSERT_LT(PassesUntil(kMurko2Walk, 200), 200);
    EXPECT_TRUE(Work()->body.flagsB & kMurkoDrawBody);
}

// The choice after the idle timer, over the whole range of the draw: four
// points never melt into the puddle, three never roll into the ball.
// Wherever he stands when the opening turns him (a restart point puts him
// there), the player faces the body, and the body turns its +x along the
// same line, away from him.
TEST_F(Murko2FightTest, TheOpeningTurnsThePlayerToFaceTheBodyFromEverySide) {
    TaskWork* player = AddTestPlayer({0.0f, 0.0f, 70.0f});
    StartLevel();
    ASSERT_NE(Boss(), nullptr);
    const Vec3 body = CurrentMurkoKindRecord->startPosition;
    // Four sides on the axes and one slanting: a swapped axis or a wrong sign in the turn can pass
    // on some of these, but not on all of them.
    const Vec3 sides[] = {{60.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 60.0f}, {-60.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -60.0f},
                          {-42.0f, 0.0f, 30.0f}};
    for (const Vec3& side : sides) {
        const Vec3 at{body.x + side.x, body.y, body.z + side.z};
        // The restart point's own yaw, an eighth of a turn, points along none of the lines to the
        // body, so a player who merely kept it would fail the checks below.
        const int32_t angles[3] = {0, 0x2000, 0};
        // The player isn't moved by the test itself: facing him toward the body also puts him at
        // the restart point, so the point must be set before that call.
        SetRestartPoint(&at, angles);
        FaceMurkoTowardPlayer(Boss());
        ASSERT_FLOAT_EQ(player->position.x, at.x) << "he restarts where the point is";
        const float length = std::sqrt(side.x * side.x + side.z * side.z);
        // The unit vector from the player to the body, the opposite of the side he stands on. For
        // (-42, 30) the length is about 51.6 and the direction about (0.81, -0.58).
        const Vec3 toBody{-side.x / length, 0.0f, -side.z / length};
        const Vec3 facing = YawOfPlayer(player).Direction();
        EXPECT_NEAR(facing.x, toBody.x, 0.001f) << side.x << "," << side.z;
        EXPECT_NEAR(facing.z, toBody.z, 0.001f) << side.x << "," << side.z;
        const Vec3 bodyX = ObjectYaw(Boss()->rotation.y).XDirection();
        EXPECT_NEAR(bodyX.x, toBody.x, 0.001f) << side.x << "," << side.z;
        EXPECT_NEAR(bodyX.z, toBody.z, 0.001f) << side.x << "," << side.z;
    }
}

TEST_F(Murko2FightTest, AttackChoiceFollowsTheHitPoints) {
    AddTestPlayer({0.0f, 0.0f, 70.0f});
    ASSERT_NE(StartToWalk(), nullptr);
    struct Row {
        int hp;
        std::vector<int> allowed;
    };
    const Row rows[] = {{4, {kMurko2ToBall, kMurko2ArmStrike}},
                        {3, {kMurko2PuddleWaves, kMurko2ArmStrike}},
                        {2, {kMurko2PuddleWaves, kMurko2ToBall, kMurko2ArmStrike}},
                        {1, {kMurko2PuddleWaves, kMurko2ToBall, kMurko2ArmStrike}},
                        {0, {kMurko2Walk}},
                        {5, {kMurko2Walk}}};
    for (const Row& row : rows) {
        std::vector<int> seen;
        // A hundred even draws from 0.00 to 0.99, with the last argument held still, so that
        // differences within a row come from the draw alone.
        for (int i = 0; i < 100; ++i) {
            const float r = static_cast<float>(i) / 100.0f;
            // Put back before each draw so that the action of the draw before can't be counted
            // again. The rows for 0 and 5 points, outside the fight's range, expect to find
            // nothing but this walk.
            BossNextAction = kMurko2Walk;
            ChooseMurko2AttackFor(row.hp, r, 0.25f);
            if (std::find(seen.begin(), seen.end(), BossNextAction) == seen.end()) seen.push_back(BossNextAction);
            if (BossNextAction == kMurko2ArmStrike) EXPECT_EQ(BossActionRepeat, 2);
        }
        // The draws meet the actions in an order that doesn't matter here. With both lists sorted,
        // equality fails on a missing action as well as on one that isn't allowed.
        std::sort(seen.begin(), seen.end());
        std::vector<int> allowed = row.allowed;
        std::sort(allowed.begin(), allowed.end());
        EXPECT_EQ(seen, allowed) << "hit points " << row.hp;
    }
    BossNextAction = kMurko2Walk;
    ChooseMurko2AttackFor(4, 0.76f, 0.5f);
    EXPECT_EQ(BossFollowUpAction, kMurko2Bounce);
    // The same roll into the ball as at four points, but at two points it leads to the burst.
    // BurstEndsOnlyWhenEveryDropletIsHome relies on this draw of 0.7 to get there.
    ChooseMurko2AttackFor(2, 0.7f, 0.5f);
    EXPECT_EQ(BossNextAction, kMurko2ToBall);
    EXPECT_EQ(BossFollowUpAction, kMurko2Burst);
    ChooseMurko2AttackFor(3, 0.1f, 0.5f);
    EXPECT_EQ(BossActionRepeat, 3);
}

TEST_F(Murko2FightTest, GuardStartsBeforeTheIdleTimerEndsOnlyInFront) {
    for (bool inFront : {true, false}) {
        SCOPED_TRACE(inFront);
        // The fixture has already set up once and will tear down once more at the end, so tearing
        // down first keeps the calls paired and gives each case a fresh fight.
        TearDown();
        SetUp();
        TaskWork* player = AddTestPlayer({0.0f, 0.0f, 70.0f});
        TaskWork* boss = StartToWalk();
        ASSERT_NE(boss, nullptr);
        Pass();
        ASSERT_EQ(boss->mode, kMurko2Walk);
        // 40 away, along the boss's facing or behind it; attacking.
        const int32_t yaw = boss->rotation.y + (inFront ? 0 : 0x8000);
        // Half a turn (0x8000) reverses the direction. With the boss at yaw 0, the player stands
        // at +40 on x for the case in front and at -40 for the case behind.
        player->position = {boss->position.x + kvCos(yaw) * 40.0f, 0.0f, boss->position.z + kvSin(yaw) * 40.0f};
        player->flags |= 0x0100;
        const int16_t timer = Work()->body.idleTimer;
        // Two passes follow, so more than two must be left on the timer. Otherwise it could run
        // out by itself, and leaving the walk would say nothing about the guard.
        ASSERT_GT(timer, 2);
        Pass();
        Pass();
        if (inFront) {
            EXPECT_EQ(boss->mode, kMurko2Guard);
            EXPECT_GT(Work()->body.idleTimer, 0) << "before the idle timer ran out";
        } else {
            EXPECT_EQ(boss->mode, kMurko2Walk);
        }
        player->flags &= static_cast<uint16_t>(~0x0100);
    }
}

TEST_F(Murko2FightTest, BounceDropsStraightDownOutsideTheArena) {
    // The player stands at the circle's edge; the ball bounces toward him.
    TaskWork* player = AddTestPlayer({0.0f, 0.0f, 85.0f});
    // Stops short of the first walk, because the opening's own bounce is the one under test.
    StartLevel();
    ASSERT_LT(PassesUntil(kMurko2Bounce, 1000), 1000);
    TaskWork* boss = Boss();
    bool outside = false;
    float x = 0.0f, z = 0.0f;
    for (int i = 0; i < 1200 && boss->mode == kMurko2Bounce; ++i) {
        // Put back on each pass, so that the ball keeps heading for the same point on the edge
        // whatever else moves the player.
        player->position = {0.0f, 0.0f, 85.0f};
        Pass();
        // Compared as squares, since the arena's limit is kept squared too.
        const float r2 = boss->position.x * boss->position.x + boss->position.z * boss->position.z;
        if (!outside && r2 >= kMurko2ArenaRadius2) {
            outside = true;
            x = boss->position.x;
            z = boss->position.z;
        } else if (outside && boss->mode == kMurko2Bounce) {
            // Exact equality is meant: from the first pass outside, the ball may change height but
            // may not drift sideways at all.
            EXPECT_EQ(boss->position.x, x);
            EXPECT_EQ(boss->position.z, z);
        }
    }
    // Without this a ball that stayed inside would pass, since the checks in the loop would never
    // have run.
    EXPECT_TRUE(outside) << "the bounces toward the edge leave the arena";
    EXPECT_EQ(boss->mode, kMurko2FromBall) << "the fall ends the bounce";
}

TEST_F(Murko2FightTest, BurstEndsOnlyWhenEveryDropletIsHome) {
    AddTestPlayer({0.0f, 0.0f, 85.0f});
    TaskWork* boss = StartToWalk();
    ASSERT_NE(boss, nullptr);
    // The body's own points are set to match the 2 passed to the choice, so that the fight and the
    // chosen attack agree.
    Work()->body.hitPoints = 2.0f;
    ChooseMurko2AttackFor(2, 0.7f, 0.0f);
    ASSERT_LT(PassesUntil(kMurko2Burst, 400), 400);
    Pass();
    EXPECT_EQ(Murko2DropsReturning, 24);
    int home = 0;
    for (int i = 0; i < 3000 && boss->mode == kMurko2Burst; ++i) {
        // Read before the pass, because the count may reach 0 during it. The rule is that a pass
        // which begins with droplets away must still end in the burst.
        const int away = Murko2DropsReturning;
        Pass();
        if (away > 0) EXPECT_EQ(boss->mode, kMurko2Burst) << "the burst runs while " << away << " are away";
        // The next action has its own use for the body's scale, so neither the count nor the scale
        // is sampled after the burst has ended.
        if (boss->mode != kMurko2Burst) break;
        home = 24 - Murko2DropsReturning;
        const float g = static_cast<float>(home) / 24.0f;
        // The height may reach 3 times the share that is home, with 16 percent to spare. With 12
        // of 24 home that is 3 * 0.5 * 1.16 = 1.74; with none home it is 0 but for rounding.
        EXPECT_LE(Work()->body.bodyScale.y, 3.0f * g * 1.16f + 1e-4f) << "the body grows back as they arrive";
    }
    // The count is taken only in passes that end in the burst, so 24 also shows that the burst was
    // still running when the last droplet was in.
    EXPECT_EQ(home, 24);
    EXPECT_EQ(Murko2DropsReturning, 0);
    EXPECT_EQ(boss->mode, kMurko2Sink);
    EXPECT_EQ(BossFollowUpAction, kMurko2Leap);
}

// While the puddle spreads, holds and draws back, the water parts' culling
// radius follows the body's width (5 per unit of x scale).
TEST_F(Murko2FightTest, ThePuddlesWaterPartsKeepACullingRadiusAsWideAsThePuddle) {
    AddTestPlayer({0.0f, 0.0f, 70.0f});
    TaskWork* boss = StartToWalk();
    ASSERT_NE(boss, nullptr);
    const auto* water = static_cast<const Model*>(Murko2Data.water->model);
    ASSERT_NE(water, nullptr);
    // Asked for directly, so the test depends on neither the idle timer nor the attack draw.
    RequestBossAction(kMurko2PuddleWaves);
    ASSERT_LT(PassesUntil(kMurko2PuddleWaves, 5), 5);
    float widest = 0.0f;
    for (int i = 0; i < 400 && boss->mode == kMurko2PuddleWaves; ++i) {
        Pass();
        if (boss->mode != kMurko2PuddleWaves) break;
        // A radius left at the size of the unspread body would let the puddle be culled while its
        // edge is still in view.
        EXPECT_FLOAT_EQ(water->radius, Work()->body.bodyScale.x * 5.0f) << "pass " << i;
        widest = std::max(widest, water->radius);
    }
    // At a scale of 20 the radius is 20 * 5 = 100. This also shows that the loop saw the puddle
    // fully spread.
    EXPECT_FLOAT_EQ(widest, 100.0f) << "the spread puddle is 20 wide";
}

TEST_F(Murko2FightTest, FourHitsClearTheStage) {
    AddTestPlayer({0.0f, 0.0f, 70.0f});
    TaskWork* boss = StartToWalk();
    ASSERT_NE(boss, nullptr);
    // The counter holds the points before the hit: the round with 4 ends at 3, and the round with
    // 1 ends the fight.
    for (int hit = 4; hit >= 1; --hit) {
        ASSERT_LT(PassesUntil(kMurko2Walk, 4000), 4000);
        ASSERT_NE(Boss(), nullptr);
        // The struck bit is set by hand in place of a collision. The first pass turns it into the
        // hit action and the second takes the point, so the points are checked only after both.
        boss->flags |= kMurko2Struck;
        Pass();
        EXPECT_EQ(boss->mode, kMurko2Hit);
        Pass();
        EXPECT_EQ(Work()->body.hitPoints, static_cast<float>(hit - 1));
        // The last hit is left out, as the boss goes on to free itself instead of returning to the
        // fight.
        if (hit > 1) ASSERT_LT(PassesUntil(kMurko2CoreOut, 200), 200) << "the core shows after the melt";
    }
    // Boss() is asked again before each pass. The pointer saved at the start must not be used from
    // here on, since its work goes with the boss.
    for (int i = 0; i < 200 && Boss() != nullptr; ++i) Pass();
    EXPECT_EQ(Boss(), nullptr) << "the boss frees itself at 0 points";
    EXPECT_EQ(BossHitPoints, 0.0f);
}

// The landing depends on its arguments alone, so no fight is started.
TEST(Murko2Directions, LeapLandsOnTheFarSideOfTheArena) {
    for (Vec3 player : {Vec3{60.0f, 0.0f, 0.0f}, Vec3{0.0f, 0.0f, 60.0f}, Vec3{-42.0f, 0.0f, -42.0f}}) {
        for (int32_t spread : {0, DegreesToAngle(30.0f), DegreesToAngle(-30.0f)}) {
            const Vec3 land = Murko2LeapLanding(player, spread);
            EXPECT_NEAR(std::hypot(land.x, land.z), 70.0f, 0.01f);
            // For a player at +z this is 16384 + 32768 = 49152, while Bearing gives the landing as
            // about -16384. Both are the same direction, which is why the difference is taken
            // round the circle.
            const int32_t away = Bearing(player.x, player.z) + 0x8000;
            // The landing may stray from the opposite side by the spread, 30 degrees being about
            // 5461 units. The 8 extra units, about 0.04 degrees, cover rounding.
            EXPECT_LE(AngleAbsDiff(Bearing(land.x, land.z), away), static_cast<uint32_t>(std::abs(spread)) + 8)
                << player.x << " " << player.z;
        }
    }
}

TEST_F(Murko2FightTest, ReachingArmAimsAtThePointAboveTheTarget) {
    AddTestPlayer({0.0f, 0.0f, 70.0f});
    TaskWork* boss = StartToWalk();
    ASSERT_NE(boss, nullptr);
    Murko2BodyWork* w = Work();
    // The arm starts from a known pose, with no turn, pitch or offset left over from the walk, so
    // that the aim is judged on the targets alone.
    boss->rotation.y = 0;
    w->armPitch = 0;
    w->armYawOffset = w->armPitchOffset = 0;
    Amount(&w->body) = 0.5f;
    w->stretch = 1.0f;
    for (Vec3 target : {Vec3{40.0f, 0.0f, 30.0f}, Vec3{-20.0f, 10.0f, 45.0f}, Vec3{30.0f, 0.0f, -50.0f}}) {
        w->armTarget = {boss->position.x + target.x, target.y, boss->position.z + target.z};
        // Only the aiming runs, without boss passes, so the body stays where it is while the arm
        // has 200 calls to settle on the target.
        for (int i = 0; i < 200; ++i) AimMurko2Arm(Murko2Boss);
        const Vec3 shoulder{boss->position.x, boss->position.y + 15.0f, boss->position.z};
        const Vec3 hand = Murko2HandPoint(boss, w);
        // The line to a point 5 above the target, from a shoulder 15 above the body's position.
        // With the body at height 0, the target (40, 0, 30) gives (40, -10, 30).
        const Vec3 aim{w->armTarget.x - shoulder.x, w->armTarget.y + 5.0f - shoulder.y, w->armTarget.z - shoulder.z};
        const Vec3 reach{hand.x - shoulder.x, hand.y - shoulder.y, hand.z - shoulder.z};
        // The cosine of the angle between the two lines, so the arm's length plays no part. Above
        // 0.99 means within about 8 degrees.
        const float dot = (aim.x * reach.x + aim.y * reach.y + aim.z * reach.z) /
                          (std::sqrt(aim.x * aim.x + aim.y * aim.y + aim.z * aim.z) *
                           std::sqrt(reach.x * reach.x + reach.y * reach.y + reach.z * reach.z));
        EXPECT_GT(dot, 0.99f) << target.x << " " << target.z;
    }
    // A target at the hand: the stretch stays finite.
    w->armLength = 0.0f;
    // A length of 0 would make the stretch infinite if it were simply inverted. The inverse is
    // expected to stop at 0.2, which keeps its counterpart finite.
    StretchMurko2Arm(w);
    EXPECT_TRUE(std::isfinite(w->stretch));
    EXPECT_GE(w->stretchInverse, 0.2f);
}

TEST(Murko2Pillars, FadeStepByCameraPlayerAndPillar) {
    constexpr float P = 554.0f;
    // The first two numbers are the camera's distances to the player and to the pillar, the next
    // two their places across the screen, pillar first. A negative step fades the pillar out and a
    // positive one brings it back.
    struct Row {
        float dp, de, entryX, playerX;
        float step;
        const char* why;
    } rows[] = {
        {40.0f, 10.0f, 300.0f, 300.0f, -0.1f, "nearer than 15 to the camera"},
        {5.0f, 14.0f, 0.0f, 0.0f, -0.1f, "nearer than 15 even behind the player"},
        {40.0f, 60.0f, 0.0f, 0.0f, 0.1f, "behind the player"},
        {40.0f, 40.0f, 0.0f, 0.0f, 0.1f, "as far as the player"},
        {60.0f, 30.0f, 10.0f, 5.0f, -0.1f, "before the player, over him on the screen"},
        {60.0f, 30.0f, 400.0f, 10.0f, 0.1f, "before the player, beside him on the screen"},
    };
    // The order of the rules shows in the rows: at 14 from the camera a pillar fades although the
    // player, at 5, is in front of it, and equal distances count as behind him.
    for (const Row& r : rows) EXPECT_FLOAT_EQ(Murko2PillarStep(r.dp, r.de, r.entryX, r.playerX, P), r.step) << r.why;
}

TEST_F(Murko2FightTest, PillarsAreFoundInTheHallAndDrawnOpaqueBeforeTheIntro) {
    // The pillar task runs alone, with no level task and so no intro, which is why the fading must
    // still be off at the end.
    CreateTask(kTaskWork, 1, InitMurko2Pillars);
    RunAllTasks();
    for (const Murko2Pillar& p : Murko2Pillars) {
        ASSERT_NE(p.entry, nullptr);
        EXPECT_EQ(p.alpha, 1.0f);
        EXPECT_FALSE(p.entry->flags & kLandDrawable) << "the pillar task draws them, not the land";
    }
    EXPECT_EQ(Murko2PillarFadeOn, 0);
}

// The pillars draw in the material colour in place of their own: white, at
// the fade's alpha (opaque before the intro switches the fade on).
TEST_F(Murko2FightTest, PillarsDrawInTheMaterialColourInPlaceOfTheirOwn) {
    AddTestPlayer({0.0f, 0.0f, 70.0f});
    StartLevel();
    struct Seen {
        const void* model;
        uint32_t control;
        ColorF colour;
    };
    // The hook is a lambda without captures, so what it writes to must be static. Being static,
    // the list also outlives the test and has to be emptied first.
    static std::vector<Seen> seen;
    seen.clear();
    // The control and colour are copied at the moment of each draw, since both may have changed
    // again by the end of the pass.
    kvModelDrawnHook = [](const void* model) { seen.push_back({model, kvDrawControl, kvMaterialColor}); };
    const int32_t undrawn = LogicPassesLeft;
    LogicPassesLeft = 0; // a drawn pass
    Pass();
    LogicPassesLeft = undrawn;
    kvModelDrawnHook = nullptr;
    int pillarDraws = 0;
    for (const Seen& d : seen) {
        // Draws are told apart by their model, as the pass draws other things too. A pillar
        // without an entry or an object matches nothing.
        const bool pillar = std::any_of(std::begin(Murko2Pillars), std::end(Murko2Pillars), [&](const Murko2Pillar& p) {
            return p.entry != nullptr && p.entry->object != nullptr && p.entry->object->model == d.model;
        });
        if (!pillar) continue;
        ++pillarDraws;
        EXPECT_TRUE(d.control & kDrawControlConstReplace) << "the material colour replaces the pillar's own";
        EXPECT_EQ(d.colour.a, 1.0f);
        EXPECT_EQ(d.colour.r, 1.0f);
        EXPECT_EQ(d.colour.g, 1.0f);
        EXPECT_EQ(d.colour.b, 1.0f);
    }
    // With no pillar drawn the loop would have checked nothing, so at least one is required.
    EXPECT_GT(pillarDraws, 0);
    // Left on, the bit would make whatever is drawn afterwards take the material colour as well.
    EXPECT_FALSE(kvDrawControl & kDrawControlConstReplace) << "the draw control is put back after the pillars";
}

TEST(Murko2Hints, RetriesAndTimeChooseTheHint) {
    // The marks of hints already shown are global, so they are cleared here and again at the end
    // to keep this test and others apart.
    std::fill(std::begin(Murko2HintShown), std::end(Murko2HintShown), 0);
    EXPECT_EQ(ChooseMurko2Hint(100, 0, 4.0f), -1);
    EXPECT_EQ(ChooseMurko2Hint(3601, 0, 4.0f), 0);
    EXPECT_EQ(ChooseMurko2Hint(3601, 1, 4.0f), 1);
    EXPECT_EQ(ChooseMurko2Hint(10, 1, 2.0f), 2) << "on a retry regardless of the time";
    Murko2HintShown[2] = 1;
    // The same call as before, but hint 2 is now marked as shown, so the choice falls back to hint
    // 0.
    EXPECT_EQ(ChooseMurko2Hint(10, 1, 2.0f), 0);
    std::fill(std::begin(Murko2HintShown), std::end(Murko2HintShown), 0);
}

TEST_F(Murko2FightTest, SwingingChandelierHitAgainMakesNoSoundButSwingsTowardTheNewHitter) {
    TaskWork* player = AddTestPlayer({20.0f, 0.0f, 0.0f});
    Task* chandelier = CreateTask(kTaskWork | kTaskSmallWork, 3, ChandelierInit);
    chandelier->work->position = {0.0f, 30.0f, 0.0f};
    RunAllTasks();
    // Counts the slots that hold the chandelier's ring. The checks compare with the count taken
    // before the first hit, so whatever the slots held earlier doesn't matter.
    auto sounds = [] {
        int n = 0;
        for (const SoundEffectSlot& s : SoundEffectSlots) n += s.sound == 352 ? 1 : 0;
        return n;
    };
    // Writes the hit straight into the collision record, one entry naming the player and then the
    // -1 entry that ends the list. No collision check runs, so the chandelier's task finds it as
    // written.
    auto hit = [&](Vec3 from) {
        player->position = from;
        CollisionInfo* info = chandelier->work->collision;
        info->hitCount = 1;
        info->hits[0] = {0, 0, player};
        info->hits[1] = {-1, -1, nullptr};
        RunAllTasks();
    };
    const int before = sounds();
    hit({20.0f, 0.0f, 0.0f});
    EXPECT_EQ(sounds(), before + 1) << "a still chandelier rings when hit";
    auto* swing = SmallWorkRecord<ChandelierSwing>(chandelier);
    EXPECT_GT(swing->amplitudeX, 7000.0f);
    // Ten passes on, the chandelier is still in motion, which is the state the second hit needs.
    for (int i = 0; i < 10; ++i) RunAllTasks();
    hit({0.0f, 0.0f, -20.0f});
    EXPECT_EQ(sounds(), before + 1) << "no sound while it swings";
    // The new hit comes along -z, so the swing along x must be gone: the second hit replaces the
    // first swing and isn't added to it.
    EXPECT_NEAR(swing->amplitudeX, 0.0f, 1.0f);
    EXPECT_LT(swing->amplitudeZ, -7000.0f) << "the swing restarts toward the new hitter";
}

} // namespace
