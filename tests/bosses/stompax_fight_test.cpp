// The Stompax fight, started as a stage start starts level 21 on the floor,
// machine and props the program builds: the opening, the stamps and falls,
// the cockpit hits down to the defeat, the cannon, the flamethrower, bombs,
// jumps, props, the arena box and the hints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "bosses/machines/stompax/stompax.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "objects/common/hints.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "platform/kv/draw_state.h"
#include "player_fixture.h"

namespace {

constexpr Vec3 kPlayerStart{-443.0f, -1.36f, 1100.0f};

// A player's attack (kind 1, attribute 0xF0, attack and defence 3),
// registered every pass at the point it follows, as an attack that reaches
// the machine there.
const CollisionEntry kStrike = {0, kShapeSphere, 0xF0, 0xCF, 0x400, {0.0f, 0.0f, 0.0f}, 4.0f, 0.0f, 0.0f, 0, {0, 0, 0}};
const Vec3* StrikeTarget = nullptr;

void StrikeExec(Task* task) {
    if (StrikeTarget == nullptr) return;
    task->work->position = *StrikeTarget;
    RegisterCollision(task->work);
}

float Flat(const Vec3& a, const Vec3& b) { return std::hypot(b.x - a.x, b.z - a.z); }

class StompaxFightTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartBossTest(Level::Stompax, 0, Character::Torvy);
        BindStompaxStageData();
        ResetCollisionLists();
        StageRetryCount = 0;
        SetTime(0, 0, 0);
        StompaxCamera = {};
        StompaxHints = {};
        StrikeTarget = nullptr;
    }
    void TearDown() override {
        StrikeTarget = nullptr;
        EndBossTest();
    }
    static Task* Machine() {
        for (Task* t = TaskListHeads[1]; t != nullptr; t = t->next)
            if (t->exec == StompaxExec) return t;
        return nullptr;
    }
    static StompaxWork& Work() { return *StompaxWorkOf(Machine()); }
    static std::vector<Task*> TasksOf(TaskFunc exec, int list) {
        std::vector<Task*> out;
        for (Task* t = TaskListHeads[list]; t != nullptr; t = t->next)
            if (t->exec == exec) out.push_back(t);
        return out;
    }
    // The tasks of list 3 whose one shape is a sphere of this radius and kind.
    static std::vector<Task*> Projectiles(float radius, int kind) {
        std::vector<Task*> out;
        for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next) {
            const CollisionInfo* c = t->work != nullptr ? t->work->collision : nullptr;
            if (t->exec != nullptr && t->exec != DestroyTask && c != nullptr && c->kind == kind && c->entryCount == 1 &&
                c->entries[0].a == radius)
                out.push_back(t);
        }
        return out;
    }
    // One pass as the game runs it: the tasks, the fight's camera once the
    // machine has installed it, the collision check and the stage timer.
    void Pass() {
        RunBossPass();
        if (StompaxCamera.machinePosition != nullptr) StompaxCameraMode(nullptr);
        RunCollisionChecks();
        UpdateStageTimer();
    }
    int PassesUntil(int action, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (Machine() != nullptr && Machine()->work->mode == action) return i;
            Pass();
        }
        return limit;
    }
    TaskWork* player = nullptr;
    void StartFight(Vec3 at = kPlayerStart) {
        player = AddTestPlayer(at);
        CreateLevelTask();
        ASSERT_NE(LevelTask, nullptr);
        for (int i = 0; i < 4 && Machine() == nullptr; ++i) Pass();
        ASSERT_NE(Machine(), nullptr);
        ASSERT_LT(PassesUntil(kStompaxWalking, 1500), 1500) << "the opening's orbit ends and the fight starts";
    }
    Task* Strike() {
        Task* t = CreateTask(kTaskWork, 4, StrikeExec);
        InitCollision(t, &kStrike, 1, 1);
        return t;
    }
    int ChosenOrStampedLegs() {
        int n = 0;
        for (uint8_t s : Work().legStates) n += s == kLegChosen || s == kLegStamped || s == kLegBroken;
        return n;
    }
};

// The fight from the opening to the fifth cockpit hit: the player stands by
// the machine whenever it waits, strikes every stamped foot and, while it
// lies, its cockpit. Each fall costs one point, the number of stamping legs
// follows the points left, and the fifth hit starts the defeat.
TEST_F(StompaxFightTest, FiveCockpitHitsThroughFallsBeatIt) {
    StartFight();
    EXPECT_EQ(BossHitPoints, 5.0f);
    EXPECT_EQ(BossMaxHitPoints, 5) << "the gauge shows five points";
    Task* strike = Strike();
    std::map<float, int> legsAtPoints;
    std::vector<float> pointsAfterFalls;
    int falls = 0;
    bool wasLying = false;
    for (int i = 0; i < 40000 && Machine() != nullptr && Machine()->work->mode != kStompaxDefeat; ++i) {
        TaskWork* m = Machine()->work;
        StompaxWork& w = Work();
        if (m->mode == kStompaxWalking && w.walkState == kWalkStanding)
            player->position = {m->position.x, -1.36f, m->position.z - 40.0f};
        StrikeTarget = nullptr;
        if (m->mode == kStompaxStamp && m->subMode <= 7) {
            legsAtPoints[w.hitPoints] = std::max(legsAtPoints[w.hitPoints], ChosenOrStampedLegs());
            for (int leg = 0; leg < 4; ++leg)
                if (w.legStates[leg] == kLegStamped) StrikeTarget = GetStompaxPoint(kPointFeet + leg);
        }
        const bool lying = m->mode == kStompaxStamp && m->subMode >= 9 && m->subMode <= 10;
        if (lying) StrikeTarget = GetStompaxPoint(kPointCockpit);
        if (wasLying && !lying) {
            ++falls;
            pointsAfterFalls.push_back(w.hitPoints);
        }
        wasLying = lying;
        Pass();
    }
    ASSERT_NE(Machine(), nullptr);
    EXPECT_EQ(Machine()->work->mode, kStompaxDefeat);
    EXPECT_EQ(Work().hitPoints, 0.0f);
    EXPECT_EQ(falls, 5);
    EXPECT_EQ(pointsAfterFalls, (std::vector<float>{4.0f, 3.0f, 2.0f, 1.0f, 0.0f})) << "one point per fall, never two";
    const std::map<float, int> expected = {{5.0f, 1}, {4.0f, 1}, {3.0f, 2}, {2.0f, 2}, {1.0f, 3}};
    EXPECT_EQ(legsAtPoints, expected);
    EXPECT_EQ(StompaxHints.legHitCount, 5);
    FreeTask(strike);
}

// A chosen leg cannot be broken before it stamps; the fall waits until it has
// stamped and been broken. Left lying without a cockpit hit, the machine
// costs nothing and jumps with all its points, scattering no bombs; after
// a hit (4 points) its jump scatters ten.
TEST_F(StompaxFightTest, FallWaitsForTheBrokenLegAndJumpBombsOnlyAfterAHit) {
    StartFight();
    Task* strike = Strike();
    TaskWork* m = Machine()->work;
    player->position = {m->position.x, -1.36f, m->position.z - 40.0f};
    ASSERT_LT(PassesUntil(kStompaxStamp, 200), 200) << "within 80 a standing machine stamps";
    Pass();
    int chosen = -1;
    for (int leg = 0; leg < 4; ++leg)
        if (Work().legStates[leg] == kLegChosen) chosen = leg;
    ASSERT_GE(chosen, 0);
    // Struck all through its raise, the leg stays whole until it has stamped.
    StrikeTarget = GetStompaxPoint(kPointFeet + chosen);
    int raised = 0;
    for (; raised < 100 && Work().legStates[chosen] == kLegChosen; ++raised) Pass();
    EXPECT_GE(raised, 60) << "raised over 40 passes, held 6, lowered over 20";
    EXPECT_NE(Work().legStates[chosen], kLegChosen);
    Pass();
    Pass();
    EXPECT_EQ(Work().legStates[chosen], kLegBroken);
    EXPECT_TRUE(StompaxStamp.fell) << "the broken leg fells it";
    EXPECT_GE(m->subMode, 9);
    StrikeTarget = nullptr;
    const size_t bombsBefore = Projectiles(8.0f, 4).size();
    ASSERT_LT(PassesUntil(kStompaxJump, 600), 600);
    EXPECT_EQ(Work().hitPoints, 5.0f);
    int mostBombs = 0;
    for (int i = 0; i < 200 && m->mode == kStompaxJump; ++i) {
        Pass();
        mostBombs = std::max<int>(mostBombs, static_cast<int>(Projectiles(8.0f, 4).size() - bombsBefore));
    }
    EXPECT_EQ(mostBombs, 0) << "a jump at 5 points scatters none";

    // Now a fall with a cockpit hit: the jump after it scatters ten bombs.
    ASSERT_LT(PassesUntil(kStompaxWalking, 600), 600);
    for (int i = 0; i < 20000 && m->mode != kStompaxJump; ++i) {
        StompaxWork& w = Work();
        if (m->mode == kStompaxWalking && w.walkState == kWalkStanding)
            player->position = {m->position.x, -1.36f, m->position.z - 40.0f};
        StrikeTarget = nullptr;
        for (int leg = 0; leg < 4; ++leg)
            if (m->mode == kStompaxStamp && w.legStates[leg] == kLegStamped) StrikeTarget = GetStompaxPoint(kPointFeet + leg);
        if (m->mode == kStompaxStamp && m->subMode >= 9) StrikeTarget = GetStompaxPoint(kPointCockpit);
        Pass();
    }
    ASSERT_EQ(m->mode, kStompaxJump);
    EXPECT_EQ(Work().hitPoints, 4.0f);
    StrikeTarget = nullptr;
    player->position = {-500.0f, -1.36f, 940.0f};
    const size_t before = Projectiles(8.0f, 4).size();
    size_t most = 0;
    for (int i = 0; i < 200 && m->mode == kStompaxJump; ++i) {
        Pass();
        most = std::max(most, Projectiles(8.0f, 4).size() - before);
    }
    EXPECT_EQ(most, 10u);
    FreeTask(strike);
}

// From afar the machine fires its cannon: three shells from the muzzle
// toward the player, at 74, 87 and 100 percent of the aimed speed.
TEST_F(StompaxFightTest, CannonShellsFlyTowardThePlayerAtRisingSpeeds) {
    StartFight({-443.0f, -1.36f, 1000.0f});
    ASSERT_LT(PassesUntil(kStompaxCannon, 200), 200);
    std::vector<float> ratios;
    std::vector<Task*> seen;
    for (int i = 0; i < 400 && ratios.size() < 3; ++i) {
        Pass();
        for (Task* shell : Projectiles(3.0f, 4)) {
            if (std::find(seen.begin(), seen.end(), shell) != seen.end()) continue;
            seen.push_back(shell);
            const Vec3 from = shell->work->position;
            const float aimed = Work().shotSpeed;
            Pass();
            // The pass moved it by its velocity, less the gravity of its first pass.
            const Vec3 d{shell->work->position.x - from.x, shell->work->position.y - from.y + 0.027222224f,
                         shell->work->position.z - from.z};
            ratios.push_back(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / aimed);
            // Headed at the player: the flight's ground direction points at him.
            const float toX = player->position.x - from.x, toZ = player->position.z - from.z;
            const float cosine = (d.x * toX + d.z * toZ) / (std::hypot(d.x, d.z) * std::hypot(toX, toZ));
            EXPECT_GT(cosine, 0.95f);
            EXPECT_GT(d.y, 0.0f) << "lobbed upward";
        }
    }
    ASSERT_EQ(ratios.size(), 3u);
    EXPECT_NEAR(ratios[0], 0.74f, 0.002f);
    EXPECT_NEAR(ratios[1], 0.87f, 0.002f);
    EXPECT_NEAR(ratios[2], 1.00f, 0.002f);
}

// Between 80 and 200 the machine answers with its flamethrower, whose flames
// fly toward the player; a player who closes to within 90 stops it.
TEST_F(StompaxFightTest, FlamethrowerBurnsTowardThePlayerAndStopsWithin90) {
    StartFight({-443.0f, -1.36f, 1230.0f});
    ASSERT_LT(PassesUntil(kStompaxFlame, 200), 200);
    for (int i = 0; i < 30; ++i) Pass();
    // The flames that have left the nozzle's reach all fly on the player's side.
    int toward = 0, flames = 0;
    const Vec3 machine = Machine()->work->position;
    for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next) {
        if (t->extWork == nullptr || t->work == nullptr || t->exec == DestroyTask) continue;
        const CollisionInfo* c = t->work->collision;
        if ((c != nullptr && c->kind != 3) || Flat(t->work->position, machine) < 40.0f) continue;
        ++flames;
        toward += t->work->position.z < machine.z;
    }
    EXPECT_GT(flames, 5);
    EXPECT_EQ(toward, flames) << "every flame flies out on the player's side";
    const TaskWork* m = Machine()->work;
    player->position = {m->position.x, -1.36f, m->position.z - 85.0f};
    Pass();
    Pass();
    EXPECT_NE(Machine()->work->mode, kStompaxFlame);
}

// The turret turns to the player on either side of the machine: the cannon's
// muzzle ends up between the body and the player.
TEST_F(StompaxFightTest, TurretTurnsToThePlayerOnEitherSide) {
    StartFight({-443.0f, -1.36f, 1100.0f});
    const Vec3 places[] = {{-500.0f, -1.36f, 1100.0f}, {-390.0f, -1.36f, 1470.0f}, {-380.0f, -1.36f, 1300.0f}};
    for (const Vec3& at : places) {
        SCOPED_TRACE(testing::Message() << at.x << " " << at.z);
        player->position = at;
        for (int i = 0; i < 150; ++i) {
            Pass();
            // Keep it from walking away or stamping: only its aim is looked at.
            AimStompaxTurret(Machine());
        }
        const Vec3 body = *GetStompaxPoint(kPointBody);
        const Vec3 muzzle = StompaxCannonMuzzle(Machine());
        const float mx = muzzle.x - body.x, mz = muzzle.z - body.z, px = at.x - body.x, pz = at.z - body.z;
        const float cosine = (mx * px + mz * pz) / (std::hypot(mx, mz) * std::hypot(px, pz));
        EXPECT_GT(cosine, 0.8f);
    }
}

// A walk toward lower z goes forward, toward higher z backward; the heading
// stays within a quarter turn of its start either way.
TEST_F(StompaxFightTest, WalksForwardToLowerZAndBackwardToHigherZ) {
    StartFight({-443.0f, -1.36f, 1000.0f});
    TaskWork* m = Machine()->work;
    struct Case {
        Vec3 target;
        uint16_t motion;
    };
    for (const Case& c : {Case{{-450.0f, -1.36f, 1050.0f}, kStompaxMotionWalkForward},
                          Case{{-420.0f, -1.36f, 1390.0f}, kStompaxMotionWalkBackward}}) {
        player->position = c.target;
        const float startZ = m->position.z;
        PlayerPads[0].pressed = 0x200;
        Pass();
        PlayerPads[0].pressed = 0;
        Pass();
        EXPECT_EQ(Work().motion.requested, c.motion);
        for (int i = 0; i < 3000 && Work().walkState != kWalkStanding; ++i) Pass();
        EXPECT_EQ(Work().walkState, kWalkStanding) << "it arrives and stops";
        EXPECT_LT(Flat(m->position, c.target), 80.0f);
        EXPECT_EQ(m->position.z < startZ, c.motion == kStompaxMotionWalkForward);
        EXPECT_LT(std::abs(AngleDiff(0, m->rotation.y)), 16384);
    }
}

// A player who walks or is thrown off the floor is put back inside the box
// in the same pass.
TEST_F(StompaxFightTest, ArenaBoxHoldsThePlayerInTheSamePass) {
    StartFight();
    struct Case {
        Vec3 at, expected;
    };
    const Case cases[] = {
        {{-600.0f, 10.0f, 1100.0f}, {-515.0f, 10.0f, 1100.0f}}, {{-300.0f, 10.0f, 1100.0f}, {-375.0f, 10.0f, 1100.0f}},
        {{-450.0f, 10.0f, 900.0f}, {-450.0f, 10.0f, 930.0f}},   {{-450.0f, 10.0f, 1600.0f}, {-450.0f, 10.0f, 1480.0f}},
        {{-450.0f, 80.0f, 1100.0f}, {-450.0f, 45.0f, 1100.0f}}, {{-450.0f, -20.0f, 1100.0f}, {-450.0f, -3.0f, 1100.0f}},
    };
    for (const Case& c : cases) {
        player->position = c.at;
        LevelTask->exec(LevelTask);
        EXPECT_EQ(player->position.x, c.expected.x);
        EXPECT_EQ(player->position.y, c.expected.y);
        EXPECT_EQ(player->position.z, c.expected.z);
    }
}

// A prop breaks only under a shock wave: an attack leaves it standing; 30
// passes after the wave it flashes and 30 later bursts into six shards.
TEST_F(StompaxFightTest, PropsBreakOnlyUnderAShockWave) {
    StartFight({-470.0f, -1.36f, 1110.0f});
    std::vector<Task*> props = TasksOf(StompaxPropExec, 3);
    ASSERT_EQ(props.size(), 3u);
    Task* prop = nullptr;
    for (Task* p : props)
        if (p->work->position.z == 1110.0f) prop = p;
    ASSERT_NE(prop, nullptr);
    Task* strike = Strike();
    const Vec3 middle{prop->work->position.x, prop->work->position.y + 15.0f, prop->work->position.z};
    StrikeTarget = &middle;
    for (int i = 0; i < 20; ++i) Pass();
    EXPECT_EQ(prop->work->mode, 1) << "an attack does not break it";
    StrikeTarget = nullptr;
    FreeTask(strike);
    player->position = prop->work->position;
    ASSERT_NE(CreateLegShockWave(4), nullptr);
    int struck = -1, flashed = -1, burst = -1;
    const size_t flashesBefore = TasksOf(TimedFlashExec, 4).size();
    for (int i = 0; i < 120 && burst < 0; ++i) {
        Pass();
        if (struck < 0 && prop->work->mode >= 2) struck = i;
        if (flashed < 0 && TasksOf(TimedFlashExec, 4).size() > flashesBefore) flashed = i;
        if (TasksOf(StompaxPropShardExec, 3).size() == 6) burst = i;
    }
    ASSERT_GE(struck, 0);
    EXPECT_NEAR(flashed - struck, 30, 1);
    EXPECT_NEAR(burst - flashed, 30, 1);
}

// The shards of a broken prop glow as they fade; a drawn pass with them
// leaves the draw state (draw control, attribute masks) as it found it, so
// the floor and the machine drawn after them keep their pictures.
TEST_F(StompaxFightTest, PropShardsLeaveTheDrawStateAsTheyFoundIt) {
    StartFight({-470.0f, -1.36f, 1110.0f});
    // The state a drawn pass of the fight leaves before any prop breaks.
    LogicPassesLeft = 0;
    Pass();
    const uint32_t control = kvDrawControl, andMask = kvAttrAndMask, orMask = kvAttrOrMask;
    LogicPassesLeft = 1;
    player->position = {-505.0f, -1.36f, 1110.0f};
    ASSERT_NE(CreateLegShockWave(4), nullptr);
    for (int i = 0; i < 120 && TasksOf(StompaxPropShardExec, 3).size() < 6; ++i) Pass();
    ASSERT_EQ(TasksOf(StompaxPropShardExec, 3).size(), 6u);
    LogicPassesLeft = 0;
    for (int i = 0; i < 3; ++i) {
        Pass();
        ASSERT_EQ(TasksOf(StompaxPropShardExec, 3).size(), 6u);
        EXPECT_EQ(kvDrawControl, control) << "pass " << i;
        EXPECT_EQ(kvAttrAndMask, andMask) << "pass " << i;
        // Restoring the masks always sets 0x800000; the glow's bit must go.
        constexpr uint32_t kSetByRestore = 0x800000u;
        EXPECT_EQ(kvAttrOrMask & ~kSetByRestore, orMask & ~kSetByRestore) << "pass " << i;
    }
    LogicPassesLeft = 1;
}

// A bomb dropped from the machine bounces, comes to rest and goes off by
// itself; its blast is larger and lasts longer than a shell's.
TEST_F(StompaxFightTest, BombComesToRestAndExplodesLargerThanAShell) {
    StartFight({-500.0f, -1.36f, 940.0f});
    const Vec3 drop{-420.0f, 30.0f, 1200.0f}, still{0.0f, 0.0f, 0.0f};
    Task* bomb = CreateStompaxBomb(&drop, &still, 0);
    ASSERT_NE(bomb, nullptr);
    const size_t before = TasksOf(TimedFlashExec, 4).size();
    int passes = 0;
    while (passes < 600 && TasksOf(TimedFlashExec, 4).size() == before) {
        Pass();
        ++passes;
    }
    ASSERT_LT(passes, 600) << "the resting bomb explodes";
    EXPECT_GT(passes, 48) << "it falls 30 first";
    struct Case {
        int32_t growthEnd, fadeStart, end;
        float size;
    };
    for (const Case& c : {Case{20, 40, 60, 25.0f}, Case{30, 60, 70, 35.0f}}) {
        Vec3 at{-430.0f, 0.0f, 1200.0f};
        TimedFlashParams params{};
        params.position = &at.x;
        params.flags = kFlashCopyPosition | kFlashFollow;
        params.growthEnd = c.growthEnd;
        params.fadeStart = c.fadeStart;
        params.end = c.end;
        params.fullSize = c.size;
        Task* flash = CreateTimedFlashEffect(&params);
        ASSERT_NE(flash, nullptr);
        float largest = 0.0f;
        int alive = 0;
        while (alive < 200 && flash->exec == TimedFlashExec) {
            Pass();
            if (flash->exec != TimedFlashExec) break;
            ++alive;
            largest = std::max(largest, flash->work->collision->entries[0].a);
        }
        EXPECT_EQ(alive, c.end - 1);
        EXPECT_NEAR(largest, c.size, 0.01f);
    }
}

// On a first try hint A waits for 90 seconds of the stage timer; on a retry
// it is shown as soon as the machine walks.
TEST_F(StompaxFightTest, HintAWaitsNinetySecondsOnlyOnTheFirstTry) {
    StartFight({-500.0f, -1.36f, 940.0f});
    CloseHintMessage();
    int shownAt = -1;
    for (int i = 0; i < 6000 && shownAt < 0; ++i) {
        Pass();
        if (StompaxHints.hintADone) shownAt = i;
    }
    uint8_t minutes = 0, seconds = 0, frames = 0;
    GetTime(&minutes, &seconds, &frames);
    ASSERT_GE(shownAt, 0);
    EXPECT_EQ(minutes * 60 + seconds, 90) << "shown at 90 seconds, not before";
    EXPECT_NE(CurrentHintMessageTask, nullptr);
}

TEST_F(StompaxFightTest, HintAIsShownAtOnceOnARetry) {
    StageRetryCount = 1;
    StartFight({-500.0f, -1.36f, 940.0f});
    for (int i = 0; i < 3 && !StompaxHints.hintADone; ++i) Pass();
    EXPECT_TRUE(StompaxHints.hintADone);
    EXPECT_NE(CurrentHintMessageTask, nullptr);
}

} // namespace

namespace {

// Freed with its leg raised, the machine takes its posed copies with it,
// shows the body model's legs again and leaves the current boss empty.
TEST_F(StompaxFightTest, FreedMachineLeavesNoBossAndNoPosedLegs) {
    StartFight();
    TaskWork* m = Machine()->work;
    player->position = {m->position.x, -1.36f, m->position.z - 40.0f};
    ASSERT_LT(PassesUntil(kStompaxStamp, 200), 200);
    for (int i = 0; i < 10; ++i) Pass();
    ASSERT_EQ(StompaxPoseMode, kPoseRaising);
    EXPECT_EQ(CurrentBossWork, m);
    DestroyTask(Machine());
    EXPECT_EQ(CurrentBossWork, nullptr);
    for (int leg = 0; leg < 4; ++leg) {
        EXPECT_EQ(StompaxLegPoses[leg].copy, nullptr) << leg;
        EXPECT_EQ(StompaxData.legNodes[leg]->flags & kNodeNoDraw, 0u) << leg;
    }
    for (int i = 0; i < 5; ++i) Pass();
}

} // namespace
