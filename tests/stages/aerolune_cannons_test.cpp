// The fortress's guns and what they throw: shells, blasts, fire balls, spark
// lines and the break-up of a destroyed gun; the mortar and fire-ball
// turrets, the two large guns and the scripted guns with their volleys.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "characters/frame/character_frame.h"
#include "core/task.h"
#include "frontend/missions/mission_objects.h"
#include "objects/object_movement.h"
#include "platform/kv/model.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/player_effects.h"
#include "player/player_slots.h"
#include "aerolune_player.h"
#include "stage_object_fixture.h"
#include "tests/player/land_fixture.h"
#include "stages/aerolune/act_change.h"
#include "stages/aerolune/aerolune.h"
#include "stages/aerolune/cannon_targets.h"
#include "stages/aerolune/cannons.h"
#include "stages/aerolune/crates.h"
#include "stages/aerolune/footholds.h"
#include "stages/aerolune/shells.h"
#include "stages/aerolune/stage_data.h"
#include "stages/common/shared_destructors.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
// Folds a 16-bit angle, 65536 to the turn, into -32768..32767. 0xC000 comes out as -16384, so an
// angle just below a full turn compares as a small negative one and not as a value far from zero.
int32_t Signed(int32_t a) { return static_cast<int16_t>(static_cast<uint16_t>(a)); }

// Runs the guns and what they throw without the rest of the game: objects are placed in task list
// 3 and stepped pass by pass with Frame, while the player is moved by hand through player_ and
// pw_. The thrown-object table, the collision lists and the stage globals are shared between
// tests, so SetUp and TearDown put them back.
class AeroluneCannonTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Aerolune;
        CurrentAct = 0;
        ResetCollisionLists();
        BindAeroluneStageData();
        LandGroupMask = 1;
        player_ = MakeDeckPlayer0(player_, pw_);
        pw_->groundQuery.floorHeight = 0.0f;
        for (TaskWork*& t : ThrownObjects) t = nullptr;
        // MortarShell is a global record that outlives a test, so its gravity is set again here;
        // the tests expect the same -0.27 that kMortarGravity names.
        MortarShell.gravity = -0.27f;
    }
    void TearDown() override {
        // Some tests put the addresses of their own locals in this table. Those locals are gone by
        // now, so the entries are dropped before the base class takes the rest down.
        for (TaskWork*& t : ThrownObjects) t = nullptr;
        LandGroupMask = 0;
        ResetCollisionLists();
        StageObjectTest::TearDown();
        // pw_ is freed with the fixture, so the global slot must not keep its address for the next
        // test.
        PlayerWorks[0] = nullptr;
    }
    // The work's fields are filled in before the next Frame, so the object's function finds them
    // on that pass. Scale is not just a size: footholds and scripted guns are given their number
    // in scale.x, as in {5, 0, 0} for foothold 5.
    Task* Placed(TaskFunc main, Vec3 at, int32_t yaw = 0, Vec3 scale = {}, uint8_t flags = kTaskWork | kTaskSmallWork) {
        Task* t = CreateTask(flags, 3, main);
        t->work->position = at;
        t->work->rotation.y = yaw;
        t->work->scale = scale;
        return t;
    }
    // Without a collision record Frame does not register the player and nothing can hit him. Tests
    // that need a shell to strike him call this first.
    void GiveBody() {
        CollisionEntry body{};
        body.shape = kShapeSphere;
        body.a = 8.0f;
        InitCollision(player_, &body, 1, 0);
    }
    // One pass of the stage's objects, as the game runs them.
    void Frame() {
        // The objects move first, then the player's body is added by hand, then contacts are
        // looked for. A contact found here can therefore be acted on by an object's own function
        // on the next Frame at the earliest.
        RunTaskList(3);
        if (player_->work->collision != nullptr) RegisterCollision(player_->work);
        RunCollisionChecks();
    }
    // Matches on the function a task runs now, so a task that has moved on from its first function
    // is found under the later one: a fired shell under ShellExec, for example.
    static std::vector<Task*> TasksRunning(TaskFunc exec) {
        std::vector<Task*> out;
        for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next)
            if (t->exec == exec) out.push_back(t);
        return out;
    }
    // Null when no table entry has this task's work as its owner. An object placed by a test needs
    // a pass before it can be looked up here.
    static CannonTarget* EntryOf(const Task* t) {
        for (CannonTarget& e : CannonTargets)
            if (e.owner == t->work) return &e;
        return nullptr;
    }
    // Sets both the ground flag and the object stood on, because no land query runs to find them.
    // Setting standingOn to null later takes him off again.
    void StandOn(Task* t) {
        player_->work->flags |= kPlayerOnGround;
        pw_->standingOn = t;
    }
    // Where a shell fired with v from `from` is after `frames` passes under `gravity`.
    static Vec3 Flown(Vec3 from, Vec3 v, float gravity, int frames) {
        // The position moves before gravity changes the speed, so the first pass uses the full
        // launch speed: with v.y 1 and gravity -0.27, two passes rise 1 + 0.73 = 1.73.
        for (int i = 0; i < frames; ++i) {
            from = {from.x + v.x, from.y + v.y, from.z + v.z};
            v.y += gravity;
        }
        return from;
    }
    std::unique_ptr<PlayerWork> pw_;
};

// ---- shells ----

TEST_F(AeroluneCannonTest, AShellFliesItsDistanceOverItsHorizontalSpeedAndOnlyItsOwnCallFiresIt) {
    struct Case {
        Vec3 end, velocity;
        int32_t frames;
    };
    // Height plays no part in the count: in the second case neither the drop of 50 nor the upward
    // 5 enters. Fractions are cut, not rounded: 100 / 3 = 33.3 gives 33, and 141 / 2.83 = 49.8
    // gives 49.
    const Case cases[] = {
        {{100.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, 33},
        {{100.0f, -50.0f, 100.0f}, {2.0f, 5.0f, 2.0f}, 49}, // 141 whole units at 2.83 a pass
        {{100.0f, 0.0f, 0.0f}, {0.0f, 4.0f, 0.0f}, kShellEndlessFlight},
    };
    const Vec3 start{0.0f, 0.0f, 0.0f};
    for (const Case& c : cases) EXPECT_EQ(ShellFlightFrames(&start, &c.end, &c.velocity), c.frames);

    // A shell that has no horizontal speed flies on for 0x7F00 passes.
    const Vec3 end{100.0f, 0.0f, 0.0f}, still{0.0f, 0.0f, 0.0f};
    Task* shell = FireShell(&start, &end, &still, &HeavyShell);
    ASSERT_NE(shell, nullptr);
    // 0x7F00 is 32512 passes, so after 1000 the shell must still be in flight however far it has
    // fallen.
    for (int i = 0; i < 1000; ++i) Frame();
    EXPECT_TRUE(IsTaskLive(shell));
    EXPECT_EQ(shell->work->mode, kShellFlying);
    EXPECT_EQ(ShellOf(shell)->flightFrames, kShellEndlessFlight);
    EXPECT_LT(shell->work->position.y, -1000.0f) << "falling all the while";

    EXPECT_EQ(FireShell(&start, &end, &still, &ScriptedShell), nullptr) << "a targeted type needs its target";
    // The targeted call refuses a null target even for the mortar's type, which FireShell accepts
    // without one.
    EXPECT_EQ(FireShellAt(&start, &end, &still, nullptr, &MortarShell), nullptr);
}

// The mortar's shell stops at the first thing it hits and bursts where it
// was aimed, with a marker, a drawn blast and sparks; the scripted shell
// flies on through the player to the foothold it was fired at and breaks it
// with a blast that is not drawn.
TEST_F(AeroluneCannonTest, AMortarShellStopsAtAHitButAScriptedShellFliesOnToItsTarget) {
    GiveBody();
    const Vec3 start{0.0f, 0.0f, 0.0f}, end{120.0f, 0.0f, 0.0f}, flat{2.0f, 0.0f, 0.0f};
    Vec3 lob{};
    int32_t pitch = 0, yaw = 0;
    ASSERT_EQ(AimMortar(&start, &end, &lob, &pitch, &yaw), 1);
    // He stands where the lob passes half way.
    player_->work->position = Flown(start, lob, kMortarGravity, 15);
    Task* mortar = FireShell(&start, &end, &lob, &MortarShell);
    ASSERT_NE(mortar, nullptr);
    int passes = 0;
    while (mortar->work->mode == kShellFlying && passes < 200) {
        Frame();
        ++passes;
    }
    EXPECT_LT(passes, 25) << "it burst on the player, half way";
    EXPECT_FLOAT_EQ(mortar->work->position.x, end.x) << "and is put where it was aimed";
    EXPECT_NE(SparkLinesList, nullptr) << "a drawn blast throws sparks";
    // A burst shell stays live for a while after it stops, so its task is checked only once the
    // burst's own passes have run, with two to spare.
    for (int i = 0; i < kShellBurstFrames + 2; ++i) Frame();
    EXPECT_FALSE(IsTaskLive(mortar));

    Task* talap = Placed(FootholdEntry<kTalap0>, {120.0f, 0.0f, 0.0f}, 0, {5.0f, 0.0f, 0.0f}, kTaskWork);
    // The foothold needs a pass of its own before its table entry can be found, and FireShellAt
    // needs that entry as the target.
    Frame();
    CannonTarget* target = EntryOf(talap);
    ASSERT_NE(target, nullptr);
    // 120 units at 2 a pass make 60 flight passes; the loop below counts one more, the pass on
    // which the shell arrives.
    Task* scripted = FireShellAt(&start, &end, &flat, target, &ScriptedShell);
    ASSERT_NE(scripted, nullptr);
    passes = 0;
    while (IsTaskLive(scripted) && scripted->work->mode == kShellFlying && passes < 200) {
        Frame();
        ++passes;
    }
    EXPECT_EQ(passes, 61) << "all its 60 passes, through the player, then it arrives";
    EXPECT_NE(FootholdPieces(talap->work), nullptr) << "the foothold flies apart";
    EXPECT_TRUE(target->flags & kTargetShattering);
}

TEST_F(AeroluneCannonTest, ABlastGrowsItsSphereAndEndsAfterFiftyThreePasses) {
    struct Case {
        int32_t frame;
        float growth;
    };
    // Growth is 0 at frame 3 and rises evenly to 1 at frame 36, so frame 20 gives (20 - 3) / 33.
    // It does not stop there: ten frames later it has reached 1.5.
    for (const Case& c : {Case{3, 0.0f}, Case{20, 17.0f / 33.0f}, Case{36, 1.0f}, Case{46, 1.5f}})
        EXPECT_NEAR(BlastGrowth(c.frame), c.growth, 1e-6f) << c.frame;
    const Vec3 at{0.0f, 0.0f, 0.0f};
    Task* quiet = CreateBlast(&at, 1.0f);
    Task* shown = CreateVisibleBlast(&at, 1.0f, 0, 0);
    ASSERT_NE(quiet, nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(quiet->display, nullptr);
    EXPECT_NE(shown->display, nullptr);
    // n is the blast's frame on that pass, so these 37 passes end on frame 36, where growth is 1
    // and the radii can be compared at full size: 5 for the quiet blast and 10 for the drawn one.
    for (int n = 0; n <= 36; ++n) Frame();
    EXPECT_FLOAT_EQ(quiet->work->collision->entries[0].a, 10.0f * 0.5f);
    EXPECT_FLOAT_EQ(shown->work->collision->entries[0].a, 20.0f * 0.5f);
    // Frames 37 to 53 leave the blast live, and the pass after them removes it. Both ends are
    // checked, so a change of one pass either way fails.
    for (int n = 37; n <= 53; ++n) Frame();
    EXPECT_TRUE(IsTaskLive(quiet));
    Frame();
    EXPECT_FALSE(IsTaskLive(quiet));
    EXPECT_FALSE(IsTaskLive(shown));
}

// ---- fire balls and sparks ----

TEST_F(AeroluneCannonTest, AFireBallFallsOntoItsPointAndTheLastOneEndsItsManager) {
    const Vec3 from{0.0f, 100.0f, 0.0f}, to{50.0f, 0.0f, 20.0f};
    ASSERT_EQ(LaunchFireBall(&from, &to), 1);
    Task* manager = FireBallManager;
    ASSERT_NE(manager, nullptr);
    const FireBall* ball = FireBallList;
    ASSERT_NE(ball, nullptr);
    EXPECT_FLOAT_EQ(ball->life, 141.0f) << "sqrt(2 x 100 x 100), whole";
    // The life is cut from 141.42 to 141, so the ball is near its point and not exactly on it.
    // Height gets the widest tolerance because the ball falls 100 while it crosses only 50 and 20.
    for (int i = 0; i < 141; ++i) Frame();
    EXPECT_NEAR(ball->position.x, to.x, 0.5f);
    EXPECT_NEAR(ball->position.z, to.z, 0.5f);
    EXPECT_NEAR(ball->position.y, to.y, 1.5f);
    // The ball's life runs on below zero to -50, so 60 passes are enough. The local pointer to it
    // must not be read after this loop.
    for (int i = 0; i < 60 && FireBallList != nullptr; ++i) Frame();
    EXPECT_EQ(FireBallList, nullptr) << "burnt out past -50";
    Frame();
    EXPECT_EQ(FireBallManager, nullptr) << "the manager ends on its next pass";
    // The global pointer is cleared before the task itself is gone, so one more pass is run and
    // the end is checked through the saved local.
    Frame();
    EXPECT_FALSE(IsTaskLive(manager));
    ASSERT_EQ(LaunchFireBall(&from, &to), 1);
    EXPECT_NE(FireBallManager, nullptr) << "a new launch makes a new manager";
}

TEST_F(AeroluneCannonTest, SparkLinesBounceOnlyOffTheBaseHardAndStreakAlongTheirMotion) {
    struct Case {
        float y, vy;
        bool bounces;
    };
    // With drag and gravity the speeds become -10.1, -3.31 and 9.3. The first line crosses 0 to
    // -0.1 and turns to 6.06; the second ends at -2.31 but is too slow to turn; the third crosses
    // upward to 4.3 and is turned down to -5.58.
    for (const Case& c : {Case{10.0f, -10.0f, true}, Case{1.0f, -3.0f, false}, Case{-5.0f, 10.0f, true}}) {
        SCOPED_TRACE(c.vy);
        const Vec3 from{0.0f, c.y, 0.0f}, v{1.0f, c.vy, 0.0f};
        ASSERT_EQ(SpawnSparkLines(&from, &v, 0.0f, 0.0f, 1), 1);
        // No pass runs between the cases, so earlier bursts are still listed. The newest one is at
        // the head, and it is moved directly, exactly once.
        SparkLines* burst = SparkLinesList;
        MoveSparkLines(burst);
        const float vy = c.vy * 0.97f - 0.4f;
        const Vec3 p = burst->lines[0], q = burst->lines[1];
        if (c.bounces) {
            EXPECT_FLOAT_EQ(burst->velocities[0].y, vy * -0.6f);
            EXPECT_NEAR(p.y, 0.0f, 0.01f);
        } else {
            EXPECT_FLOAT_EQ(p.y, c.y + vy);
        }
        // Each line is a pair of points, and the second leads the first by 1.3 along the speed
        // left after a bounce. Measuring against the new velocity catches a streak still pointing
        // the way it came. The velocity has no z part here, so two products are enough.
        const Vec3 d{q.x - p.x, q.y - p.y, q.z - p.z};
        EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.3f, 1e-4f);
        EXPECT_GT(d.x * burst->velocities[0].x + d.y * burst->velocities[0].y, 0.0f);
    }
}

TEST_F(AeroluneCannonTest, ADestroyedGunBreaksIntoItsDrawnNodesOnlyAndTheyFallAway) {
    Model* box = stand_in::Box({{0.0f, 0.0f, 0.0f}, {5.0f, 5.0f, 5.0f}}, 0xFF808080);
    ObjectNode hidden{0, box, {}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
    // The 0x10 on this node keeps the walk from going down to its child, while the node itself
    // still counts. The root and this node make the two pieces.
    ObjectNode skipper{0x10, box, {0.0f, 10.0f, 0.0f}, {0, 0, 0}, {1, 1, 1}, &hidden, nullptr};
    ObjectNode root{0, box, {}, {0, 0, 0}, {1, 1, 1}, &skipper, nullptr};
    const ShatterRecord record{&root, {}, {}, {}, {}, 0.0f};
    const Vec3 at{0.0f, 100.0f, 0.0f}, none{0.0f, 0.0f, 0.0f};
    Task* shatter = ShatterObject(&at, &none, &none, &none, 0.0f, &record);
    ASSERT_NE(shatter, nullptr);
    EXPECT_EQ(ShatterSetOf(shatter)->count, 2) << "the node below the skipping one is not a piece";
    // Piece 1 is the skipping node: its own 10 on top of the object's height of 100.
    EXPECT_FLOAT_EQ(ShatterSetOf(shatter)->pieces[1].position.y, 110.0f);
    for (int i = 0; i < 400 && IsTaskLive(shatter); ++i) Frame();
    EXPECT_FALSE(IsTaskLive(shatter));
}

// ---- the mortar and the fire-ball turrets ----

TEST_F(AeroluneCannonTest, AimMortarLobsOntoItsPointOrAnswersZeroPastItsHighestPitch) {
    struct Case {
        Vec3 to;
        int32_t result;
    };
    const Vec3 from{0.0f, 34.0f, 0.0f};
    const Case cases[] = {
        {{100.0f, 0.0f, 0.0f}, 1}, {{-150.0f, 40.0f, 200.0f}, 1}, {{0.0f, 0.0f, 280.0f}, 1},
        {{10.0f, -1000.0f, 0.0f}, 0}, // far below: the barrel cannot point so low
        {{0.0f, -100.0f, 0.0f}, 0},   // straight down: no lob at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to.x);
        Vec3 v{};
        int32_t pitch = 0, yaw = 0;
        EXPECT_EQ(AimMortar(&from, &c.to, &v, &pitch, &yaw), c.result);
        // Straight down the horizontal distance is 0, and a division by it would give infinities.
        // The velocity has to stay finite even when the answer is 0, as do the angles the barrel
        // is left at.
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        if (c.result == 0) {
            EXPECT_EQ(pitch, kMortarMaxPitch);
            continue;
        }
        EXPECT_LE(pitch, kMortarMaxPitch);
        const float h = std::hypot(c.to.x - from.x, c.to.z - from.z);
        EXPECT_NEAR(std::hypot(v.x, v.z), kMortarAimSpeed, 1e-4f);
        // After h / 3.9 passes under -0.27 a pass (0.135 t squared) it is there.
        const float t = h / kMortarAimSpeed;
        EXPECT_NEAR(from.x + v.x * t, c.to.x, 0.01f);
        EXPECT_NEAR(from.y + v.y * t - 0.135f * t * t, c.to.y, 0.01f);
        EXPECT_NEAR(from.z + v.z * t, c.to.z, 0.01f);
        // Yaw is measured from +z toward +x, hence atan2(x, z) and not the usual order: a point
        // straight along +x gives a quarter turn, 0x4000.
        EXPECT_NEAR(Signed(yaw), std::atan2(c.to.x, c.to.z) * 65536.0f / kTwoPi, 2.0f) << "the barrel faces the point";
    }
}

TEST_F(AeroluneCannonTest, TheMortarOpensAtAPlayerWithinReachAndLobsAShellOntoWhereHeStands) {
    Task* mortar = Placed(MortarMain, {0.0f, 0.0f, 0.0f});
    player_->work->position = {0.0f, 0.0f, 400.0f};
    for (int i = 0; i < 50; ++i) Frame();
    EXPECT_EQ(mortar->work->mode, kMortarWaiting) << "400 away is out of its reach";
    player_->work->position = {200.0f, 0.0f, 0.0f};
    int passes = 0;
    // The loop stops on the first pass that has a shell in flight. The bound keeps a mortar that
    // never fires from hanging the run; the size check below then fails instead.
    while (TasksRunning(ShellExec).empty() && passes < 1000) {
        Frame();
        ++passes;
    }
    const std::vector<Task*> shells = TasksRunning(ShellExec);
    ASSERT_EQ(shells.size(), 1u);
    EXPECT_GT(passes, 300 + 20 + 100) << "opening at half speed, aiming, then tracking a still player";
    const ShellRecord* r = ShellOf(shells[0]);
    EXPECT_NEAR(r->end.x, 200.0f, 1.0f);
    EXPECT_NEAR(r->end.z, 0.0f, 1.0f);
    EXPECT_EQ(r->type, &MortarShell);
    EXPECT_FLOAT_EQ(MortarShell.gravity, kMortarGravity);
    EXPECT_NEAR(Signed(CannonStateOf(mortar)->yaw), 0x4000, 4) << "its barrel turned toward him";

    // Once it settles and closes it opens again and, tracking him, fires at
    // once when he jumps 30 above where it aims.
    for (int i = 0; i < 2000 && mortar->work->mode != kMortarTracking; ++i) Frame();
    ASSERT_EQ(mortar->work->mode, kMortarTracking);
    // One unit past the 30 that sets the mortar off, with x and z left alone, so the height by
    // itself must cause the shot.
    player_->work->position.y = 31.0f;
    Frame();
    EXPECT_EQ(mortar->work->mode, kMortarFiring);
}

TEST_F(AeroluneCannonTest, AFireBallTurretNeverFiresAtAPlayerBehindItAndSweepsToTheSideHeIsOn) {
    Task* turret = Placed(FireBallTurretMain, {0.0f, 0.0f, 0.0f});
    // The turret has yaw 0 and faces +z, so z -200 is behind it. The small x offset keeps him from
    // standing exactly opposite.
    player_->work->position = {40.0f, 0.0f, -200.0f};
    for (int i = 0; i < 600; ++i) Frame();
    EXPECT_EQ(turret->work->mode, 0);
    EXPECT_EQ(FireBallList, nullptr);
    player_->work->position = {80.0f, 0.0f, 200.0f};
    for (int i = 0; i < 8; ++i) Frame();
    EXPECT_NE(turret->work->mode, 0) << "two looks in a row within its arc";
    // The side is held as a signed value in a byte, so it is cast before comparing: his x of +80
    // goes with +1.
    EXPECT_EQ(static_cast<int8_t>(turret->work->subMode), 1) << "he is to its left";
    int passes = 0;
    while (FireBallList == nullptr && passes < 400) {
        Frame();
        ++passes;
    }
    EXPECT_NE(FireBallList, nullptr);
    EXPECT_GT(passes, 60) << "not before it has opened";
}

// ---- the large guns ----

TEST_F(AeroluneCannonTest, TheBigGunFiresVolleysOfThreeAlongOneOfFiveWays) {
    Task* gun = Placed(BigCannonMain, {0.0f, 0.0f, 0.0f});
    player_->work->position = {0.0f, 0.0f, 900.0f};
    std::vector<Vec3> aims;
    std::vector<int32_t> yaws;
    int8_t last = gun->work->mode;
    for (int i = 0; i < 6000 && aims.size() < 4; ++i) {
        Frame();
        // The step from mode 4 to mode 5 happens once a shot, so comparing with the last pass's
        // mode records each aim a single time. The gun keeps that aim in work->scale, and with the
        // gun at the origin its length over the ground is the range.
        if (last == 4 && gun->work->mode == 5) {
            aims.push_back(gun->work->scale);
            yaws.push_back(Signed(CannonStateOf(gun)->yaw));
        }
        last = gun->work->mode;
    }
    ASSERT_EQ(aims.size(), 4u);
    // The three shots of a volley go 100 further each time, and the fourth is back at 600 because
    // it opens the next volley.
    const float expected[4] = {600.0f, 700.0f, 800.0f, 600.0f};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(std::hypot(aims[k].x, aims[k].z), expected[k], 0.01f);
        const int32_t way = Signed(static_cast<int32_t>(std::lround(std::atan2(aims[k].x, aims[k].z) * 65536.0f / kTwoPi)));
        // Rounds the direction to the closest eighth of a turn: 8191 / 8192 rounds to 1 and gives
        // 0x2000. With the limit of 0x4000 either way below, that leaves -2 to 2 eighths, the five
        // ways.
        const int32_t nearest = static_cast<int32_t>(std::lround(way / 8192.0)) * 0x2000;
        EXPECT_NEAR(way, nearest, 2) << "one of the five ways";
        EXPECT_LE(std::abs(nearest), 0x4000);
        EXPECT_EQ(yaws[k], nearest) << "the barrel turned that way";
    }
}

TEST_F(AeroluneCannonTest, OnlyAnObjectThrownDownTheBarrelFromAfarBreaksABigGun) {
    Task* standing = Placed(BigCannonMain, {0.0f, 0.0f, 0.0f});
    Task* hanging = Placed(BigCannon2Main, {1000.0f, 0.0f, 0.0f});
    player_->work->position = {500.0f, 0.0f, 1200.0f}; // in range of both, too far to wake them
    // Lets both guns set themselves up before their barrels are tested.
    Frame();
    struct Case {
        Task* gun;
        Vec3 at; // from the gun
        int32_t result;
    };
    // The answer is 1 when the throw breaks the gun, -1 when it bounces and 0 when it does not
    // concern the gun. The same 60 to the side still breaks the standing gun but bounces off the
    // hanging one.
    const Case cases[] = {
        {standing, {0.0f, 250.0f, 0.0f}, -1}, // inside 300: bounced
        {standing, {0.0f, 500.0f, 0.0f}, 1},  {standing, {60.0f, 500.0f, 0.0f}, 1},
        {standing, {200.0f, 500.0f, 0.0f}, 0}, {hanging, {0.0f, -500.0f, 0.0f}, 1},
        {hanging, {60.0f, -500.0f, 0.0f}, -1}, // grazes the hanging gun's barrel
        {hanging, {0.0f, 500.0f, 0.0f}, 0},    // its barrel points down
    };
    TaskWork thrown{};
    for (const Case& c : cases) {
        const Vec3& g = c.gun->work->position;
        thrown.position = {g.x + c.at.x, g.y + c.at.y, g.z + c.at.z};
        EXPECT_EQ(CheckThrownIntoBarrel(c.gun, &thrown), c.result) << c.at.x << " " << c.at.y;
    }
    // In play: one from inside 300 is spent and leaves the gun whole; one
    // down the barrel breaks it, and the act moves on unless he misses.
    thrown = {};
    thrown.spareByteB = kThrownFlying;
    thrown.position = {0.0f, 250.0f, 0.0f};
    ThrownObjects[0] = &thrown;
    Frame();
    EXPECT_TRUE(thrown.spareByteB & kThrownSpent);
    EXPECT_NE(standing->work->mode, kBigDestroyed);
    // The gun marks the object as spent but leaves it in its slot. Writing the whole byte removes
    // that mark, so the same entry counts as a new throw.
    thrown.spareByteB = kThrownFlying;
    thrown.position = {0.0f, 500.0f, 0.0f};
    Frame();
    EXPECT_EQ(standing->work->mode, kBigDestroyed);
    EXPECT_EQ(TasksRunning(ActAdvanceTaskUnlessMiss).size(), 1u);
    thrown.spareByteB = kThrownFlying;
    Frame();
    EXPECT_TRUE(thrown.spareByteB & kThrownSpent) << "a broken gun spends whatever is thrown";
}

// ---- the crates thrown at the large guns ----

// A crate held by player 0 at `at`, let go with `velocity` as his throw lets
// go of what he carries.
class AeroluneCrateTest : public AeroluneCannonTest {
protected:
    // A pass, and the ground the objects fall onto gathered at its end.
    void Pass() {
        Frame();
        UpdateGroundCollisionCache();
    }
    Task* PlaceCrate(Vec3 at) {
        Task* crate = Placed(CrateMain, at, 0, {}, kTaskMotionWork | kTaskWork);
        // The crate gets a pass to set itself up before a test takes hold of it.
        Pass();
        return crate;
    }
    void Throw(Task* crate, Vec3 from, Vec3 velocity) {
        // Runs one pass with the crate held, so it has been carried before it is let go. The
        // release itself is seen on the next pass, which the caller has to run.
        crate->work->flags |= kObjectHeld;
        pw_->heldObject = crate;
        crate->work->position = from;
        Pass();
        // The held pass can move the crate with its holder, so the start point is put back. The
        // velocity is set while it is still held, and the flag and pointer go last, so the next
        // pass finds it free with its speed in place.
        crate->work->position = from;
        SetHeldObjectVelocity(crate, velocity);
        crate->work->flags &= ~kObjectHeld;
        pw_->heldObject = nullptr;
    }
    // Counts the slots instead of stopping at the first, so a crate entered twice shows up as 2.
    // It compares addresses and does not read through them, which lets the tests use it after the
    // object is destroyed.
    static int Slots(const TaskWork* tw) {
        int n = 0;
        for (const TaskWork* t : ThrownObjects) n += t == tw ? 1 : 0;
        return n;
    }
};

// Thrown across, a crate flies in the table the guns watch: one that comes
// down the standing gun's barrel from afar breaks it and the act moves on;
// one thrown from inside 300 is turned back out of its flight.
TEST_F(AeroluneCrateTest, ACrateThrownDownABigGunsBarrelFromAfarBreaksItAndOneFromCloseIsTurnedBack) {
    Task* gun = Placed(BigCannonMain, {0.0f, 0.0f, 0.0f});
    player_->work->position = {-180.0f, 240.0f, 40.0f};
    Pass();
    ASSERT_EQ(CannonStateOf(gun)->pitch, 0) << "the barrel stands upright";

    // 150 to the side and 230 up is about 275 from the gun, inside the 300 within which a throw is
    // turned back.
    Task* close = PlaceCrate({-150.0f, 230.0f, 0.0f});
    Throw(close, {-150.0f, 230.0f, 0.0f}, {2.0f, 0.8f, 0.0f});
    Pass();
    EXPECT_EQ(close->work->mode, kCrateFlying);
    int passes = 0;
    while (close->work->mode == kCrateFlying && passes++ < 200) Pass();
    EXPECT_EQ(close->work->mode, kCrateResting) << "turned away";
    EXPECT_EQ(Slots(close->work), 0);
    EXPECT_EQ(close->work->spareByteB & (kThrownFlying | kThrownSpent), 0);
    const float x = close->work->position.x;
    // One more pass shows the direction of travel: it was thrown toward +x, so a falling x means
    // it was turned round and did not merely stop.
    Pass();
    EXPECT_LT(close->work->position.x, x) << "it comes back away from the gun";
    EXPECT_NE(gun->work->mode, kBigDestroyed);

    // From here the crate starts about 522 from the gun, well outside 300, with the same speed as
    // before. The distance is the only thing that decides the different outcome.
    player_->work->position = {-180.0f, 520.0f, 40.0f};
    Task* far = PlaceCrate({-150.0f, 500.0f, 0.0f});
    Throw(far, {-150.0f, 500.0f, 0.0f}, {2.0f, 0.8f, 0.0f});
    Pass();
    EXPECT_EQ(Slots(far->work), 1);
    EXPECT_TRUE(far->work->spareByteB & kThrownFlying);
    passes = 0;
    while (gun->work->mode != kBigDestroyed && passes++ < 200) Pass();
    EXPECT_EQ(gun->work->mode, kBigDestroyed);
    EXPECT_GT(far->work->position.x, -70.0f) << "it had reached the barrel's line";
    EXPECT_EQ(TasksRunning(ActAdvanceTaskUnlessMiss).size(), 1u);
    // The gun marks the crate as spent, and the crate gives up its slot on a pass of its own, so
    // it is allowed a few passes to do so.
    for (int i = 0; i < 3 && far->work->mode == kCrateFlying; ++i) Pass();
    EXPECT_EQ(Slots(far->work), 0) << "the broken gun spends it";
    EXPECT_EQ(far->work->mode, kCrateResting);
}

// A crate leaves the table when it lands, when it is put down without a
// throw it never enters it, and one freed in flight leaves no pointer behind
// for the guns to read.
TEST_F(AeroluneCrateTest, ACrateKeepsItsSlotOnlyWhileItFlies) {
    // The deck under the throw, at y 0.
    LandBuilder deck;
    deck.Piece(deck.FloorQuad(-500.0f, -500.0f, 500.0f, 500.0f, 0.0f), kLandSolid);
    // The land table and the camera below belong to this test's locals, so the globals that point
    // at them are cleared again before it returns.
    LandManager.current = deck.Table();
    LandManager.collisionSwitch = 1;
    TaskWork camera{};
    camera.position = {0.0f, 50.0f, 100.0f};
    CameraView = &camera;
    player_->work->position = {60.0f, 0.0f, 30.0f};
    Pass();
    Task* crate = PlaceCrate({60.0f, 10.0f, 0.0f});
    Throw(crate, {60.0f, 10.0f, 0.0f}, {2.0f, 0.8f, 0.0f});
    Pass();
    ASSERT_EQ(Slots(crate->work), 1);
    int passes = 0;
    while (crate->work->mode == kCrateFlying && passes++ < 300) Pass();
    // Checked before the reads below, because a crate that had been removed in flight would leave
    // nothing to look at.
    ASSERT_TRUE(IsTaskLive(crate));
    EXPECT_EQ(crate->work->mode, kCrateResting);
    EXPECT_TRUE(crate->work->flags & kObjectOnGround) << "landed on the deck";
    EXPECT_NEAR(crate->work->position.y, 0.0f, 10.0f);
    EXPECT_GT(crate->work->position.x, 100.0f) << "thrown along +x";
    EXPECT_EQ(Slots(crate->work), 0);

    Throw(crate, {60.0f, 10.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    Pass();
    EXPECT_EQ(crate->work->mode, kCrateResting) << "put down, not thrown";
    EXPECT_EQ(Slots(crate->work), 0);

    // Nine other things fly already: the crate takes the last slot, and a
    // second crate finds none and flies without one.
    TaskWork others[9]{};
    for (int i = 0; i < 9; ++i) ThrownObjects[i] = &others[i];
    Task* second = PlaceCrate({60.0f, 10.0f, 20.0f});
    // The order of the two throws matters. Throwing the second crate runs a pass while that one is
    // still held, and in that pass the first crate takes the free slot. The second starts to fly a
    // pass later and finds the table full.
    Throw(crate, {60.0f, 10.0f, 0.0f}, {2.0f, 0.8f, 0.0f});
    Throw(second, {60.0f, 10.0f, 20.0f}, {2.0f, 0.8f, 0.0f});
    Pass();
    EXPECT_EQ(Slots(crate->work), 1);
    EXPECT_EQ(second->work->mode, kCrateFlying);
    EXPECT_EQ(Slots(second->work), 0);
    EXPECT_FALSE(second->work->spareByteB & kThrownFlying);
    // The work's address is kept because the task cannot be asked for it once it is destroyed. It
    // is used only for comparing.
    const TaskWork* flying = crate->work;
    DestroyTask(crate);
    EXPECT_EQ(Slots(flying), 0) << "freed in flight";
    for (TaskWork*& t : ThrownObjects) t = nullptr;
    CameraView = nullptr;
    LandManager.current = nullptr;
    LandManager.collisionSwitch = 0;
    ResetGroundCollisionCache();
    ResetLandState(); // the deck's pieces leave the ground list with it
}

// The traveller a carry mission has the player bring home to the fortress is
// thrown like any liftable thing: thrown from afar down the standing gun's
// barrel he breaks it and the act moves on; put down he never flies, and
// freed in flight he leaves no pointer behind for the guns.
TEST_F(AeroluneCrateTest, TheMissionsTravellerThrownDownABigGunsBarrelBreaksIt) {
    Task* gun = Placed(BigCannonMain, {0.0f, 0.0f, 0.0f});
    player_->work->position = {-180.0f, 520.0f, 40.0f};
    Pass();
    ASSERT_EQ(CannonStateOf(gun)->pitch, 0) << "the barrel stands upright";

    Task* put = Placed(InitMissionCarryObject, {-150.0f, 500.0f, -300.0f}, 0, {}, kTaskMotionWork | kTaskWork);
    Pass();
    // A speed of 0.5 does not count as a throw, while the 2.0 used further down does. He is also
    // 300 to the side of the line the second traveller will take.
    Throw(put, {-150.0f, 500.0f, -300.0f}, {0.5f, 0.0f, 0.0f});
    Pass();
    EXPECT_EQ(Slots(put->work), 0) << "let go slowly: put down, not thrown";

    Task* traveller = Placed(InitMissionCarryObject, {-150.0f, 500.0f, 0.0f}, 0, {}, kTaskMotionWork | kTaskWork);
    Pass();
    ASSERT_EQ(traveller->destructor, MissionCarryObjectEnd) << "set up as the carried traveller";
    Throw(traveller, {-150.0f, 500.0f, 0.0f}, {2.0f, 0.8f, 0.0f});
    Pass();
    EXPECT_EQ(Slots(traveller->work), 1);
    EXPECT_TRUE(traveller->work->spareByteB & kThrownFlying);
    int passes = 0;
    while (gun->work->mode != kBigDestroyed && passes++ < 200) Pass();
    EXPECT_EQ(gun->work->mode, kBigDestroyed);
    EXPECT_EQ(TasksRunning(ActAdvanceTaskUnlessMiss).size(), 1u);
    for (int i = 0; i < 3 && Slots(traveller->work) != 0; ++i) Pass();
    EXPECT_EQ(Slots(traveller->work), 0) << "the broken gun spends him";

    // He was spent a moment ago, so this also shows that a spent object can be thrown again and
    // takes a slot anew.
    Throw(traveller, traveller->work->position, {2.0f, 0.8f, 0.0f});
    Pass();
    // Looked at after a single pass, since the broken gun spends whatever flies and the slot would
    // not last.
    ASSERT_EQ(Slots(traveller->work), 1);
    const TaskWork* flying = traveller->work;
    DestroyTask(traveller);
    EXPECT_EQ(Slots(flying), 0) << "freed in flight";
}

TEST_F(AeroluneCannonTest, TheActStepAfterABigGunGivesUpWhenThePlayerMisses) {
    Task* step = CreateTask(kTaskWork, 3, ActAdvanceTaskUnlessMiss);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_TRUE(IsTaskLive(step)) << "counting down";
    // The miss arrives while the step is still counting. A step that had finished normally would
    // be gone as well, so the act number is checked too: it must still be 0.
    pw_->effectBits |= kEffectMiss;
    Frame();
    Frame();
    EXPECT_FALSE(IsTaskLive(step));
    EXPECT_EQ(CurrentAct, 0);
}

// The hanging gun wakes only when player 0 stands on a foothold; it turns
// its barrel toward it and fires a shell that lands on it.
TEST_F(AeroluneCannonTest, TheHangingGunAimsItsBarrelAtTheFootholdStoodOnAndItsShellLandsThere) {
    Task* gun = Placed(BigCannon2Main, {0.0f, 600.0f, 0.0f}, 0, {3.0f, 0.0f, 0.0f});
    Task* talap = Placed(FootholdEntry<kTalap0>, {300.0f, 0.0f, 700.0f}, 0, {9.0f, 0.0f, 0.0f}, kTaskWork);
    player_->work->position = {300.0f, 0.0f, 700.0f};
    // He is placed at the foothold's position but not marked as standing on it, so being there is
    // not enough to wake the gun.
    for (int i = 0; i < 200; ++i) Frame();
    EXPECT_EQ(gun->work->mode, 0) << "nobody stands on a target";
    StandOn(talap);
    int passes = 0;
    while (TasksRunning(ShellExec).empty() && passes < 2000) {
        Frame();
        ++passes;
    }
    const std::vector<Task*> shells = TasksRunning(ShellExec);
    ASSERT_EQ(shells.size(), 1u);
    const float toward = std::atan2(300.0f, 700.0f);
    // For 300 across and 700 ahead the angle is about 4223 of 65536.
    EXPECT_NEAR(Signed(CannonStateOf(gun)->yaw), toward * 65536.0f / kTwoPi, 2.0f);
    // The barrel leans toward the foothold.
    const Vec3 muzzle = BarrelPoint(gun, 180.0f);
    const float mx = muzzle.x - gun->work->position.x, mz = muzzle.z - gun->work->position.z;
    // The cosine between the barrel's lean and the foothold's direction, both flat on the ground:
    // above 0.999 means within about 2.6 degrees, whatever the lean's length.
    EXPECT_GT((mx * 300.0f + mz * 700.0f) / (std::hypot(mx, mz) * std::hypot(300.0f, 700.0f)), 0.999f);
    EXPECT_LT(muzzle.y, gun->work->position.y) << "it hangs upside down";
    const ShellRecord* r = ShellOf(shells[0]);
    EXPECT_EQ(r->target, EntryOf(talap));
    // A shell carries its velocity in work->scale, so its landing point can be worked out at once
    // without running the passes. The flight is a whole number of passes, which is why 5 units of
    // room are given.
    const Vec3 landed = Flown(shells[0]->work->position, shells[0]->work->scale, -0.1f, r->flightFrames);
    EXPECT_NEAR(landed.x, 300.0f, 5.0f);
    EXPECT_NEAR(landed.y, 0.0f, 5.0f);
    EXPECT_NEAR(landed.z, 700.0f, 5.0f);
}

// ---- the scripted guns ----

TEST_F(AeroluneCannonTest, AFootholdStartsOnlyTheVolleysWhoseRangeHoldsItsNumber) {
    struct Case {
        int cannon, foothold;
        bool starts;
    };
    // Pairs chosen at the edges of the ranges: gun 1 answers to 2 and 11 but not to 1 or 12, gun 6
    // from 13, gun 7 from 16 and gun 8 from 19. Gun 2 starts nothing from foothold 5.
    const Case cases[] = {{1, 2, true},  {1, 11, true},  {1, 12, false}, {6, 12, false}, {6, 13, true},
                          {7, 15, false}, {7, 16, true}, {8, 18, false}, {8, 19, true},  {1, 1, false},
                          {2, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cannon << " " << c.foothold);
        Task* gun = Placed(ScriptedCannonMain, {0.0f, 200.0f, 0.0f}, 0, {static_cast<float>(c.cannon), 0.0f, 0.0f});
        Task* talap = Placed(FootholdEntry<kTalap0>, {0.0f, 0.0f, 300.0f}, 0, {static_cast<float>(c.foothold), 0.0f, 0.0f},
                             kTaskWork);
        player_->work->position = {0.0f, 0.0f, 300.0f};
        StandOn(talap);
        // Two passes, so that both objects are set up by the time the gun looks for the foothold
        // stood on, whichever of them runs first.
        Frame();
        Frame();
        int pending = 0;
        for (const PendingSequence& p : PendingSequences) pending += p.routine != nullptr;
        EXPECT_EQ(pending, c.starts ? 1 : 0);
        EXPECT_EQ(EntryOf(gun)->sequenceStarted & 1, c.starts ? 1 : 0);
        DestroyTask(gun);
        DestroyTask(talap);
        // A volley started by one case would still be pending in the next and spoil its count, so
        // the table is emptied along with the gun and the foothold.
        for (PendingSequence& p : PendingSequences) p = {};
        Frame();
    }
}

// Standing on foothold 2 starts gun 1's volley: it opens, shoots foothold
// 2 and then 3, and closes; the missing guns' steps pass at once.
TEST_F(AeroluneCannonTest, AVolleyOpensItsGunAndShootsTheFootholdsAhead) {
    Task* gun = Placed(ScriptedCannonMain, {0.0f, 300.0f, 0.0f}, 0, {1.0f, 0.0f, 0.0f});
    Task* two = Placed(FootholdEntry<kTalap0>, {0.0f, 0.0f, 200.0f}, 0, {2.0f, 0.0f, 0.0f}, kTaskWork);
    Task* three = Placed(FootholdEntry<kTalap0>, {0.0f, 0.0f, 400.0f}, 0, {3.0f, 0.0f, 0.0f}, kTaskWork);
    player_->work->position = {0.0f, 0.0f, 200.0f};
    StandOn(two);
    bool opened = false;
    // Both conditions are needed: the gun is also closed before it has opened, so being closed
    // marks the end only once foothold 3 has broken.
    for (int i = 0; i < 3000 && !(FootholdPieces(three->work) != nullptr && gun->work->mode == kScriptedClosed); ++i) {
        Frame();
        // Opening is a passing mode, so it is looked for on each pass and remembered; by the end
        // of the loop the gun is closed again.
        opened |= gun->work->mode == kScriptedOpening;
        if (FootholdPieces(two->work) != nullptr) pw_->standingOn = nullptr; // thrown off
    }
    EXPECT_TRUE(opened);
    EXPECT_NE(EntryOf(two), nullptr);
    EXPECT_TRUE(EntryOf(two)->flags & kTargetShattering);
    EXPECT_TRUE(EntryOf(three)->flags & kTargetShattering);
    EXPECT_EQ(gun->work->mode, kScriptedClosed) << "closed again at the end";
}

} // namespace
