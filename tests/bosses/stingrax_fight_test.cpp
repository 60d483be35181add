// The Stingrax fight, started by level 20's level task on the floor and
// machine the program builds: the lanes by region, the missiles' homing, the
// crash's stun and its hits, the guard after a hit, the lights, the hint on
// a retry, the defeat and the clear, and which way the machine faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "bosses/machines/stingrax/stingrax.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/ids.h"
#include "core/task.h"
#include "objects/small_work_block.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player_fixture.h"

namespace {

constexpr Vec3 kPlayerStart{863.0f, 100.0f, 760.0f};
constexpr uint16_t kStandsOnGround = 0x0001;

class StingraxFightTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartBossTest(Level::Stingrax, 0, Character::Torvy);
        BindStingraxStageData();
        ResetCollisionLists();
        StageRetryCount = 0;
    }
    void TearDown() override { EndBossTest(); }

    static Task* Machine() {
        for (Task* t = TaskListHeads[1]; t != nullptr; t = t->next)
            if (t->exec == StingraxExec) return t;
        return nullptr;
    }
    static TaskWork* MachineWork() { return Machine() != nullptr ? Machine()->work : nullptr; }
    static StingraxWork& Work() { return *StingraxWorkOf(Machine()); }
    static std::vector<Task*> TasksOf(TaskFunc exec, int list) {
        std::vector<Task*> out;
        for (Task* t = TaskListHeads[list]; t != nullptr; t = t->next)
            if (t->exec == exec) out.push_back(t);
        return out;
    }
    void Pass() {
        // The land keeps the player standing on the floor.
        if (player != nullptr) player->flags |= kStandsOnGround;
        RunBossPass();
        RunCollisionChecks();
    }
    int PassesUntilAction(int action, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (Machine() != nullptr && Work().action == action) return i;
            Pass();
        }
        return limit;
    }
    void StartFight(Vec3 at = kPlayerStart) {
        player = AddTestPlayer(at);
        CreateLevelTask();
        ASSERT_NE(LevelTask, nullptr);
        for (int i = 0; i < 4 && Machine() == nullptr; ++i) Pass();
        ASSERT_NE(Machine(), nullptr);
        ASSERT_LT(RunBossPassesUntil(MachineWork, kStingraxFight, 1500), 1500) << "the opening's orbit ends";
    }
    // Runs the cycle to the crash (action 15), striking nothing on the way.
    void RunToStun() {
        ASSERT_LT(PassesUntilAction(15, 6000), 6000) << "the machine dives and crashes";
    }
    TaskWork* player = nullptr;
};

TEST(StingraxRegions, EdgesBelongToTheMiddle) {
    struct Case {
        float x;
        int region;
    };
    const Case cases[] = {{751.9f, 2}, {752.0f, 1}, {880.0f, 1}, {1008.0f, 1}, {1008.1f, 0}, {1200.0f, 0},
                          {600.0f, 2}};
    for (const Case& c : cases) EXPECT_EQ(PointRegion(c.x), c.region) << "x " << c.x;
    // Each lane's end lies in the region of its own number.
    for (int lane = 0; lane < 3; ++lane) EXPECT_EQ(PointRegion(kStingraxLanes[lane].x), lane);
}

TEST(StingraxAngles, LerpTakesTheShorterWay) {
    struct Case {
        Angle a, b;
        float t;
        Angle expected;
    };
    // Across 0: 60000 and 2000 are 7536 apart the short way; half-way is
    // 63768. Within a half turn the blend is plain.
    const Case cases[] = {{60000, 2000, 0.5f, 63768}, {2000, 60000, 0.5f, 63768}, {1000, 3000, 0.5f, 2000},
                          {0, 16384, 0.25f, 4096},     {60000, 2000, 1.0f, 67536}, {60000, 2000, 0.0f, 60000}};
    for (const Case& c : cases)
        EXPECT_EQ(LerpAngle(c.a, c.b, c.t) & 0xFFFF, c.expected & 0xFFFF) << c.a << " to " << c.b << " at " << c.t;
    // The fast blend arrives at a third of the way.
    EXPECT_EQ(LerpAngleFast(0, 9000, 1.0f / 3.0f + 0.001f), 9000);
    EXPECT_EQ(LerpAngleFast(0, 9000, 0.1f), LerpAngle(0, 9000, 0.3f));
}

TEST_F(StingraxFightTest, FacesThePlayerOnEitherSide) {
    for (Vec3 at : {Vec3{600.0f, 100.0f, 760.0f}, Vec3{1150.0f, 100.0f, 900.0f}, Vec3{832.0f, 100.0f, 1300.0f}}) {
        SetUp();
        StartFight(at);
        Pass();
        const TaskWork* m = MachineWork();
        const float dx = player->position.x - m->position.x, dz = player->position.z - m->position.z;
        const float length = std::hypot(dx, dz);
        const float facing = (kvSin(m->rotation.y) * dx + kvCos(m->rotation.y) * dz) / length;
        EXPECT_GT(facing, 0.99f) << "player at " << at.x << ", " << at.z;
        TearDown();
    }
}

// As the machine appears it turns the player to where its own x axis points
// (its yaw negated as a player's yaw), from whichever side he stands.
TEST_F(StingraxFightTest, TheMachineTurnsThePlayerAlongItsOwnXAxis) {
    for (Vec3 at : {Vec3{1100.0f, 100.0f, 1000.0f}, Vec3{832.0f, 100.0f, 1250.0f}, Vec3{600.0f, 100.0f, 1000.0f},
                    Vec3{832.0f, 100.0f, 760.0f}}) {
        SCOPED_TRACE(testing::Message() << "player at " << at.x << ", " << at.z);
        SetUp();
        player = AddTestPlayer(at);
        CreateLevelTask();
        ASSERT_NE(LevelTask, nullptr);
        for (int i = 0; i < 4 && Machine() == nullptr; ++i) Pass();
        ASSERT_NE(Machine(), nullptr);
        const TaskWork* m = MachineWork();
        // The machine's x axis in the world, from its drawing turn.
        const float ax = kvCos(m->rotation.y), az = -kvSin(m->rotation.y);
        const Vec3 facing = YawOfPlayer(player).Direction();
        EXPECT_NEAR(facing.x, ax, 1e-3f);
        EXPECT_NEAR(facing.z, az, 1e-3f);
        // The machine itself faces him, so its x axis lies across the line.
        const float dx = player->position.x - m->position.x, dz = player->position.z - m->position.z;
        EXPECT_NEAR((facing.x * dx + facing.z * dz) / std::hypot(dx, dz), 0.0f, 0.02f);
        TearDown();
    }
}

TEST_F(StingraxFightTest, LaneFollowsTheRegions) {
    struct Case {
        float playerX;
        std::set<int> lanes;
    };
    // The machine starts in the middle region, so the player's region picks
    // the lane: its own outer region, or either outer lane from the middle.
    const Case cases[] = {{1010.0f, {0}}, {700.0f, {2}}, {752.0f, {0, 2}}, {1008.0f, {0, 2}}};
    for (const Case& c : cases) {
        SetUp();
        StartFight({c.playerX, 100.0f, 760.0f});
        ASSERT_LT(PassesUntilAction(4, 50), 50);
        EXPECT_TRUE(c.lanes.count(Work().lane)) << "x " << c.playerX << " lane " << Work().lane;
        EXPECT_EQ(Work().region, 1);
        TearDown();
    }
}

TEST_F(StingraxFightTest, KthMissileFollowsEightKPasses) {
    StartFight();
    // The first cycle changes lanes without a burst; the second bursts.
    ASSERT_LT(PassesUntilAction(2, 2000), 2000);
    std::vector<Task*> seen;
    std::vector<int> follows;
    for (int i = 0; i < 200 && follows.size() < 6; ++i) {
        for (Task* t : TasksOf(StingraxMissileExec, 3)) {
            if (std::find(seen.begin(), seen.end(), t) != seen.end()) continue;
            seen.push_back(t);
            const auto* m = t->motionWork->As<StingraxMissile>();
            const int runs = static_cast<int>(std::lround(m->progress / m->progressStep));
            // Each run while it follows uses one pass.
            follows.push_back(m->followPasses > 0 ? m->followPasses + runs : 0);
        }
        Pass();
    }
    ASSERT_EQ(follows.size(), 6u);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(follows[k], 8 * k) << "missile " << k;
}

TEST_F(StingraxFightTest, HitCutsTheStunAndTheGuardSparesTheRest) {
    StartFight();
    RunToStun();
    ASSERT_EQ(Work().hitPoints, 3);
    // The spheres the player can hit are on while it lies there.
    Task* strike = StrikeBoss(Machine());
    Pass();
    FreeTask(strike);
    // The machine takes the hit on its next pass.
    Pass();
    EXPECT_EQ(Work().hitPoints, 2);
    EXPECT_EQ(Work().burstLimit, 2);
    EXPECT_EQ(StingraxGuardTimer(MachineWork()), 60u);
    int passes = 1;
    while (Work().action == 15 && passes < 200) {
        Pass();
        ++passes;
    }
    EXPECT_EQ(passes, 15) << "a hit ends the stun 15 passes later";
}

// Torvy's body as it registers in his jump's ball (attack and defence 1)
// and his spin's rotor tips (no attack level), a sphere kept beside the
// machine every pass.
struct Blow {
    const char* what;
    uint8_t damage;
};
constexpr Blow kBall{"the jump's ball", 0xC5}, kSpinTip{"a spin's rotor tip", 0xC0};

void BlowExec(Task* task) {
    if (Task* boss = static_cast<Task*>(task->work->workPtrA); boss != nullptr && boss->work != nullptr)
        task->work->position = {boss->work->position.x, boss->work->position.y, boss->work->position.z + 20.0f};
    RegisterCollision(task->work);
}

Task* BlowAt(Task* boss, const Blow& blow) {
    const CollisionEntry shape = {0, kShapeSphere, 0x07, blow.damage, kEntryDamageable, {0.0f, 0.0f, 0.0f},
                                  6.0f, 0.0f, 0.0f, 0, {0, 0, 0}};
    Task* t = CreateTask(kTaskWork, 4, BlowExec);
    t->work->workPtrA = boss;
    InitCollision(t, &shape, 1, 0);
    return t;
}

TEST_F(StingraxFightTest, OnlyTheBallDentsTheHullAndOnlyWhileItLiesCrashed) {
    struct Case {
        Blow blow;
        bool crashed;
        int8_t pointsAfter;
    };
    // Crashed, the hull's sphere (no defence) is on: the ball's level 1
    // dents it, a tip's level 0 does not. Hovering, only the cockpit
    // (defence 1) and the tail are on: the ball glances off.
    const Case cases[] = {{kBall, true, 2}, {kSpinTip, true, 3}, {kBall, false, 3}};
    for (const Case& c : cases) {
        SetUp();
        StartFight();
        if (c.crashed) RunToStun();
        else ASSERT_LT(PassesUntilAction(1, 2000), 2000);
        Task* blow = BlowAt(Machine(), c.blow);
        for (int i = 0; i < 4; ++i) Pass();
        FreeTask(blow);
        Pass();
        EXPECT_EQ(Work().hitPoints, c.pointsAfter) << c.blow.what << (c.crashed ? " at the crash" : " in the hover");
        TearDown();
    }
}

TEST_F(StingraxFightTest, HitsWithinTheGuardCostNothing) {
    StartFight();
    RunToStun();
    Task* strike = StrikeBoss(Machine());
    for (int i = 0; i < 12; ++i) Pass();
    FreeTask(strike);
    EXPECT_EQ(Work().hitPoints, 2) << "twelve passes of hits inside the guard cost one point";
}

TEST_F(StingraxFightTest, ThreeHitsBreakItAndTheClearWaitsForTheBreakUp) {
    StartFight();
    for (int hit = 0; hit < 3; ++hit) {
        RunToStun();
        Task* strike = StrikeBoss(Machine());
        Pass();
        FreeTask(strike);
        Pass();
        ASSERT_EQ(Work().hitPoints, 2 - hit);
        if (hit < 2) ASSERT_LT(PassesUntilAction(0, 1000), 1000) << "it rises again";
    }
    EXPECT_EQ(MachineWork()->mode, kStingraxLastHit);
    // The lights are off now; a later request does not light them.
    SetStingraxLightMode(2);
    EXPECT_EQ(StingraxLightsOf(StingraxLightsTask)->mode, 0u);
    int passes = 0;
    while (MachineWork()->mode != kStingraxDefeated && passes < 2000) {
        Pass();
        ++passes;
    }
    ASSERT_EQ(MachineWork()->mode, kStingraxDefeated);
    // The defeat plays its motion, breaks the machine and hovers the wreck
    // 180 passes; only then, with the player standing, the stage clears.
    bool brokeBeforeClear = false, breakUpEnded = false;
    int breakUpPieces = 0;
    float lastHighest = -1.0f;
    const ModelBreakWork* pieces = nullptr;
    while (MachineWork()->mode == kStingraxDefeated && passes < 6000) {
        Pass();
        ++passes;
        if (Work().broken) brokeBeforeClear = true;
        const std::vector<Task*> breakUp = TasksOf(ModelBreakExec, 3);
        if (pieces == nullptr && !breakUp.empty()) {
            pieces = SmallWorkRecord<ModelBreakWork>(breakUp[0]);
            breakUpPieces = pieces != nullptr ? pieces->count : 0;
        }
        if (pieces != nullptr && !breakUpEnded) {
            if (breakUp.empty()) {
                breakUpEnded = true;
            } else {
                lastHighest = -1.0e30f;
                for (int i = 0; i < pieces->count; ++i)
                    if (pieces->pieces[i].model != nullptr)
                        lastHighest = std::max(lastHighest, pieces->pieces[i].position.y);
            }
        }
        if (Work().action < 5) ASSERT_EQ(MachineWork()->mode, kStingraxDefeated);
    }
    EXPECT_TRUE(brokeBeforeClear);
    EXPECT_EQ(MachineWork()->mode, kStingraxClear);
    EXPECT_EQ(Work().action, 5);
    Pass();
    EXPECT_EQ(MachineWork()->mode, kStingraxDone) << "the stage is cleared once";
    // The break-up's pieces flew apart and fell; it ended once the highest
    // of them was down at height 0.
    EXPECT_EQ(breakUpPieces, CountNodeTree(StingraxData.body));
    EXPECT_GT(lastHighest, 0.0f) << "the pieces were drawn while one was above the floor";
    EXPECT_TRUE(breakUpEnded);
}

TEST_F(StingraxFightTest, HintOnlyOnARetryAfterLongUnhit) {
    for (int retries : {0, 1}) {
        SetUp();
        StageRetryCount = retries;
        StingraxHintDone = 0;
        StartFight();
        int shownAt = -1;
        for (int i = 0; i < 5600 && shownAt < 0; ++i) {
            Pass();
            if (StingraxHintActive) shownAt = StingraxPassCount(MachineWork());
        }
        if (retries == 0) EXPECT_EQ(shownAt, -1) << "no hint on the first attempt";
        else EXPECT_EQ(shownAt, 5400) << "the hint at 90 seconds of a retry";
        TearDown();
    }
}

} // namespace
