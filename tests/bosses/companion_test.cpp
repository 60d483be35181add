// The villain's robot companion, spawned through its handle on the long
// floor the program builds (y -1.36 over x -515..-375, z 930..1480), with
// Ryn's slot 0 player: who may spawn it, replacing it, dropping in and
// facing the player, the five hits, the distance rule, leaving, the sight
// rules.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bosses/machines/stompax/stompax.h"
#include "bosses/robots/companion/companion.h"
#include "bosses/robots/companion/companion_local.h"
#include "platform/kv/matrix_stack.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/task.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/camera/camera.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"
#include "player/player_slots.h"
#include "player_fixture.h"

namespace {

constexpr float kFloor = -1.36f;
constexpr Vec3 kPlayerAt{-443.0f, kFloor, 1100.0f};

// The player's body (kind 0) and, when a test swings, an attack (kind 1)
// that meets the robot where it stands.
const CollisionEntry kBody = {0, kShapeSphere, 0x77, 0x0F, 0x400, {0.0f, 5.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, {0, 0, 0}};
const CollisionEntry kStrike = {0, kShapeSphere, 0xF0, 0xCF, 0x400, {0.0f, 0.0f, 0.0f}, 4.0f, 0.0f, 0.0f, 0, {0, 0, 0}};
bool Swinging = false;

void PlayerBodyExec(Task* task) {
    UpdateCollisionRadius(task->work);
    RegisterCollision(task->work);
}
void StrikeExec(Task* task) {
    if (!Swinging || GraxrobHandle == nullptr) return;
    task->work->position = GraxrobHandle->work->position;
    RegisterCollision(task->work);
}

float Flat(const Vec3& a, const Vec3& b) { return std::hypot(b.x - a.x, b.z - a.z); }

class CompanionTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartBossTest(Level::Stompax, 0, Character::Ryn);
        BindStompaxStageData();
        BindGraxrobData();
        LandManager.current = LandTableSlots[Level::Stompax * kLandActCount];
        LandManager.collisionSwitch = 1;
        ResetCollisionLists();
        Graxrob = {};
        GraxrobHandle = nullptr;
        Swinging = false;
        player = AddTestPlayer(kPlayerAt);
        InitCollision(TestPlayerTask(), &kBody, 1, 0);
        TestPlayerTask()->exec = PlayerBodyExec;
        view.position = kPlayerAt;
        CameraView = &view;
    }
    void TearDown() override {
        EndBossTest();
        GraxrobHandle = nullptr;
        CameraView = nullptr;
        ResetLandState();
    }
    // One pass: the ground round the view, the tasks, the collision check.
    void Pass() {
        view.position = player->position;
        BuildGroundCandidates();
        UpdateGroundCollisionCache();
        RunBossPass();
        RunCollisionChecks();
    }
    static TaskWork* Robot() { return GraxrobHandle != nullptr ? GraxrobHandle->work : nullptr; }
    static int RobotTasks() {
        int n = 0;
        for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next)
            if (t->exec == GraxrobInit || t->exec == GraxrobExec) ++n;
        return n;
    }
    static bool Spawn(int kind, Vec3 at, Vec3 target = {}) {
        const GraxrobSpawnRecord r{kind, at, target};
        return SpawnGraxrob(&r) == 1;
    }
    // Passes until the robot's state is `state`: the passes run, or -1.
    int PassesUntil(int state, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (Robot() == nullptr) return -1;
            if (Robot()->mode == state) return i;
            Pass();
        }
        return -1;
    }
    TaskWork* player = nullptr;
    TaskWork view{};
};

// Each link of the thrown arm's chain is drawn from one chain point to the
// next, whichever way the arm flies: the four headings, two between them and
// one climbing.
TEST_F(CompanionTest, ArmChainLinksReachFromEachPointToTheNext) {
    const Vec3 a{-430.0f, 40.0f, 1300.0f};
    const Vec3 offsets[] = {{10, 0, 0},  {0, 0, 10},  {-10, 0, 0}, {0, 0, -10},
                            {-7, 0, 7}, {7, 0, -7}, {-6, 4, -3}};
    for (const Vec3& d : offsets) {
        SCOPED_TRACE(testing::Message() << "(" << d.x << ", " << d.y << ", " << d.z << ")");
        kvPushMatrix(nullptr);
        kvLoadIdentity(nullptr);
        TurnArmChainLink(a, {a.x + d.x, a.y + d.y, a.z + d.z});
        Matrix m;
        kvGetMatrix(&m);
        kvPopMatrix1();
        const Vec3 far{10.0f, 0.0f, 0.0f};
        Vec3 end;
        kvTransformPoint(&m, &far, &end);
        EXPECT_NEAR(end.x, a.x + d.x, 1e-2f);
        EXPECT_NEAR(end.y, a.y + d.y, 1e-2f);
        EXPECT_NEAR(end.z, a.z + d.z, 1e-2f);
    }
}

TEST_F(CompanionTest, OnlyRynWithAPlayerBringsTheRobot) {
    struct Case {
        int character;
        bool withPlayer;
        bool made;
    };
    for (const Case c : {Case{Character::Ryn, true, true}, Case{Character::Torvy, true, false},
                         Case{Character::Ryn, false, false}}) {
        SCOPED_TRACE(c.character * 10 + c.withPlayer);
        DeleteGraxrob();
        CurrentCharacter = static_cast<uint16_t>(c.character);
        PlayerTaskWorks[0] = c.withPlayer ? player : nullptr;
        EXPECT_EQ(Spawn(1, {-443.0f, 20.0f, 1060.0f}), c.made);
        EXPECT_EQ(GraxrobHandle != nullptr, c.made);
        PlayerTaskWorks[0] = player;
    }
    CurrentCharacter = Character::Ryn;
}

TEST_F(CompanionTest, ANewSpawnReplacesTheOldRobot) {
    ASSERT_TRUE(Spawn(1, {-443.0f, 20.0f, 1060.0f}));
    Task* first = GraxrobHandle;
    Pass();
    ASSERT_TRUE(Spawn(1, {-420.0f, 20.0f, 1060.0f}));
    EXPECT_NE(GraxrobHandle, first);
    EXPECT_EQ(RobotTasks(), 1);
    EXPECT_FLOAT_EQ(Robot()->position.x, -420.0f);
    EXPECT_EQ(DeleteGraxrob(), 1);
    EXPECT_EQ(DeleteGraxrob(), 0);
    Vec3 out{};
    EXPECT_EQ(GetGraxrobPosition(&out), 0);
    EXPECT_EQ(HideGraxrob(), 0);
}

// Dropped in on either side of the player, it faces her: a step along its
// heading (x -= cos, z += sin) brings it nearer.
TEST_F(CompanionTest, TheDroppedRobotFacesThePlayerAndLands) {
    for (const Vec3 offset : {Vec3{60.0f, 0.0f, 0.0f}, Vec3{-60.0f, 0.0f, 0.0f}, Vec3{0.0f, 0.0f, 70.0f},
                              Vec3{30.0f, 0.0f, -50.0f}}) {
        SCOPED_TRACE(offset.x * 1000 + offset.z);
        const Vec3 at{kPlayerAt.x + offset.x, 20.0f, kPlayerAt.z + offset.z};
        ASSERT_TRUE(Spawn(1, at));
        const float a = static_cast<float>(Robot()->rotation.y & 0xFFFF) * 6.2831853f / 65536.0f;
        const float len = std::hypot(offset.x, offset.z);
        EXPECT_NEAR(-std::cos(a), -offset.x / len, 1e-3f);
        EXPECT_NEAR(std::sin(a), -offset.z / len, 1e-3f);
    }
    // The last one falls onto the floor and stands 12 above it.
    bool landed = false;
    for (int i = 0; i < 200 && Robot() != nullptr && !landed; ++i) {
        Pass();
        landed = (Robot()->flags & 0x0001) != 0;
    }
    ASSERT_TRUE(landed);
    EXPECT_NEAR(Robot()->position.y, kFloor + 12.0f, 0.5f);
}

TEST_F(CompanionTest, ItChasesThePlayerAlongTheFloor) {
    ASSERT_TRUE(Spawn(1, {kPlayerAt.x, 20.0f, kPlayerAt.z + 120.0f}));
    ASSERT_GE(PassesUntil(10, 300), 0);
    const float before = Flat(Robot()->position, kPlayerAt);
    for (int i = 0; i < 40 && Robot()->mode == 10; ++i) Pass();
    EXPECT_LT(Flat(Robot()->position, kPlayerAt), before - 10.0f);
}

// Five hits knock it about and leave it at damage 1.0; from then on a hit
// changes nothing, and the robot smokes now and then.
TEST_F(CompanionTest, FiveHitsLeaveItSmokingAndHitsIgnored) {
    Task* strike = CreateTask(kTaskWork, 4, StrikeExec);
    InitCollision(strike, &kStrike, 1, 1);
    ASSERT_TRUE(Spawn(1, {kPlayerAt.x, 20.0f, kPlayerAt.z + 60.0f}));
    std::vector<float> damages;
    for (int i = 0; i < 3000 && Robot() != nullptr && damages.size() < 5; ++i) {
        const bool knocked = Robot()->mode == 12 || Robot()->mode == 13;
        const float before = Graxrob.damage;
        Swinging = !knocked;
        Pass();
        if (Graxrob.damage == before) continue;
        damages.push_back(Graxrob.damage);
        EXPECT_TRUE(Robot()->mode == 12 || Robot()->mode == 13) << int(Robot()->mode);
    }
    ASSERT_EQ(damages.size(), 5u);
    for (size_t k = 0; k < 5; ++k) EXPECT_NEAR(damages[k], 0.2f * static_cast<float>(k + 1), 1e-5f);
    ASSERT_GE(PassesUntil(5, 600), 0);
    Swinging = true;
    int knocks = 0;
    for (int i = 0; i < 300 && Robot() != nullptr; ++i) {
        Pass();
        if (Robot()->mode == 12 || Robot()->mode == 13) ++knocks;
    }
    EXPECT_EQ(knocks, 0);
    EXPECT_FLOAT_EQ(Graxrob.damage, 1.0f);
}

TEST_F(CompanionTest, APlayerFourHundredAwayDeletesItThatPass) {
    ASSERT_TRUE(Spawn(1, {kPlayerAt.x, 20.0f, kPlayerAt.z + 60.0f}));
    Pass();
    ASSERT_NE(Robot(), nullptr);
    player->position.z = Robot()->position.z - 401.0f;
    player->position.y = Robot()->position.y - 5.0f;
    Pass();
    EXPECT_EQ(GraxrobHandle, nullptr);
    EXPECT_EQ(RobotTasks(), 0);
}

// Hiding: it rises for 60 passes, its climb growing by 0.2 to 4.0, then it is gone.
TEST_F(CompanionTest, HidingRisesSixtyPassesThenVanishes) {
    ASSERT_TRUE(Spawn(1, {kPlayerAt.x, 20.0f, kPlayerAt.z + 60.0f}));
    Pass();
    ASSERT_EQ(HideGraxrob(), 1);
    std::vector<float> heights;
    for (int i = 0; i < 80 && Robot() != nullptr; ++i) {
        heights.push_back(Robot()->position.y);
        Pass();
    }
    EXPECT_EQ(GraxrobHandle, nullptr);
    ASSERT_GE(heights.size(), 60u);
    EXPECT_LE(heights.size(), 62u);
    EXPECT_NEAR(heights[2] - heights[1], 0.4f, 1e-3f);
    EXPECT_NEAR(heights[40] - heights[39], 4.0f, 1e-3f);
}

// The sight rules: the robot is dropped facing the player 80 ahead of it;
// she then steps to the case's place, and the probes fly. A probe that met
// her counts only within 150 and 100 degrees of the heading.
TEST_F(CompanionTest, SightReachAndCone) {
    struct Case {
        float distance;
        float degreesOff;
        int32_t seen;
    };
    for (const Case c : {Case{80.0f, 0.0f, 1}, Case{140.0f, 0.0f, 1}, Case{160.0f, 0.0f, 0}, Case{80.0f, 90.0f, 1},
                         Case{80.0f, 120.0f, 0}}) {
        SCOPED_TRACE(c.distance * 1000 + c.degreesOff);
        const Vec3 robotAt{kPlayerAt.x, kFloor + 12.0f, kPlayerAt.z + 200.0f};
        player->position = {robotAt.x, kFloor, robotAt.z - 80.0f};
        ASSERT_TRUE(Spawn(1, robotAt));
        Task* robot = GraxrobHandle;
        const float r = c.degreesOff * 3.14159265f / 180.0f;
        player->position = {robotAt.x + std::sin(r) * c.distance, kFloor, robotAt.z - std::cos(r) * c.distance};
        int32_t answer = 0;
        for (int i = 0; i < 40; ++i) {
            answer = GraxrobCanAttack(robot);
            PlayerBodyExec(TestPlayerTask());
            for (Task* t = TaskListHeads[6]; t != nullptr;) {
                Task* next = t->next;
                if (t->exec == GraxrobSightProbeExec) t->exec(t);
                t = next;
            }
            RunCollisionChecks();
        }
        EXPECT_EQ(answer, c.seen);
        DeleteGraxrob();
    }
}

} // namespace
