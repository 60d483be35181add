// The first water fight, started as a stage start starts level 15, on a
// boss shaped as the data gives it: the opening, the arm attack's range,
// hits on the ground and on a pole, and the clear after the third hit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "bosses/murko/form0/murko0.h"
#include "core/draw/stand_in_models.h"
#include "core/flow/game_state.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/task.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "objects/small_work_block.h"
#include "platform/kv/draw_count.h"
#include "platform/kv/matrix_stack.h"
#include "player_fixture.h"
#include "support/startup_drawing.h"

namespace {

float DistanceXZ(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The boss library's numbering: the arm (0), the arm's nodes, the body's
// root (33) and its nodes, the liquid mesh with its rim among 332 vertices,
// the 140-vertex body mesh and the column; the square's nodes 66 to 72.
void BuildKitShapedBoss() {
    static bool built;
    static ObjectNode* nodes[77];
    static ObjectNode* land[7];
    static Action* actions[18];
    if (!built) {
        for (int k : {0, 1, 2, 3, 6, 11, 13, 23, 25, 26, 33, 34, 35, 36, 39, 76})
            nodes[k] = stand_in::BoxNode(stand_in::Sphere({0.0f, 0.0f, 0.0f}, 1.0f), 0xFF2060F0);
        std::vector<Vec3> liquid(332, Vec3{4.0f, 0.0f, 4.0f});
        std::vector<Vec3> body(140, Vec3{2.0f, 3.0f, 0.0f});
        const int16_t quad[4] = {0, 1, 2, 3};
        nodes[kMurko0LiquidMesh] = stand_in::Node(stand_in::Quads(liquid, quad, 0xFF2060F0));
        nodes[kMurko0BodyMesh] = stand_in::Node(stand_in::Quads(body, quad, 0xFF2060F0));
        for (ObjectNode*& n : land) n = stand_in::BoxNode(stand_in::Sphere({0.0f, 0.0f, 0.0f}, 2.0f), 0xFF808080);
        for (Action*& a : actions) a = stand_in::Held(nodes[kMurko0ArmRoot], 20);
        built = true;
    }
    for (int k = 0; k < 77; ++k) Murko0Data.node[k] = nodes[k];
    for (int k = 0; k < 7; ++k) Murko0Data.land[k] = land[k];
    FillMurko0Motions(actions);
}

class Murko0FightTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        InitStartupMatrixStack();
        ClearTestPlayers();
        BuildKitShapedBoss();
        CurrentLevel = Level::Murko0;
        CurrentAct = 0;
        CurrentCharacter = Character::Zibex;
        // Passes that do not draw: the fight's logic is the same.
        LogicPassesLeft = 1;
        BossIntroCameraDone = 0;
    }
    void TearDown() override {
        DestroyAllTasks();
        ClearTestPlayers();
        Murko0Data = {};
        LogicPassesLeft = 0;
    }
    TaskWork* AddPlayer(Vec3 at) { return AddTestPlayer(at); }
    // The level task as the stage start makes it, then the passes until the
    // fight begins (the orbit camera's quarter turn included).
    TaskWork* StartFight() {
        CreateLevelTask();
        EXPECT_NE(LevelTask, nullptr);
        for (int i = 0; i < 600 && !(Murko0Fight.running && Boss() && Boss()->mode == kMurko0Walk); ++i) Pass();
        EXPECT_TRUE(Murko0Fight.running);
        return Boss();
    }
    TaskWork* Boss() const { return Murko0Boss != nullptr ? Murko0Boss->work : nullptr; }
    void Pass() {
        if (CameraSpin.task != nullptr) CameraModeSpinAroundPoint(nullptr);
        RunAllTasks();
    }
    // One pass in which the player's attack meets the boss's collision.
    void HitBoss() {
        Boss()->flags |= 0x0004;
        Pass();
        if (Boss() != nullptr) Boss()->flags &= static_cast<uint16_t>(~0x0004);
    }
    int PassesUntil(int action, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (Boss() == nullptr || Boss()->mode == action) return i;
            Pass();
        }
        return limit;
    }
    static int ClearTasks() {
        int n = 0;
        for (int level = 0; level < kTaskListCount; ++level)
            for (Task* t = TaskListHeads[level]; t != nullptr; t = t->next)
                if (t->exec == StageClearWaitTask) ++n;
        return n;
    }
};

TEST_F(Murko0FightTest, OpeningWaitsForTheOrbitThenShowsTheGauge) {
    AddPlayer({270.0f, 0.0f, 390.0f});
    CreateLevelTask();
    Pass();
    ASSERT_NE(Boss(), nullptr);
    EXPECT_EQ(CurrentBossWork, Boss());
    for (int i = 0; i < 4; ++i) Pass();
    EXPECT_EQ(Boss()->mode, kMurko0WaitCamera);
    EXPECT_EQ(MurkoIntroPending, 0);
    // Facing the player from the kind's start.
    EXPECT_EQ(Boss()->position.x, 270.0f);
    EXPECT_EQ(Boss()->position.z, 267.0f);
    int passes = 0;
    while (!BossIntroCameraDone && passes < 600) {
        EXPECT_EQ(Boss()->mode, kMurko0WaitCamera) << "no fight before the quarter turn";
        Pass();
        ++passes;
    }
    EXPECT_GT(passes, 200) << "the orbit takes its 240 passes";
    Pass();
    Pass();
    EXPECT_EQ(Boss()->mode, kMurko0Walk);
    EXPECT_EQ(BossMaxHitPoints, 3);
    EXPECT_EQ(BossHitPoints, 3.0f);
}

// The player runs round inside the arena's circle (radius 85 about its
// centre), always the given distance from the creature that follows him.
void KeepAhead(TaskWork* player, const TaskWork* boss, float d) {
    const float cx = 270.0f, cz = 315.0f, r = 85.0f;
    const float dx = boss->position.x - cx, dz = boss->position.z - cz;
    const float rb = std::hypot(dx, dz);
    const float a = (r * r - d * d + rb * rb) / (2.0f * rb);
    const float h = std::sqrt(std::max(r * r - a * a, 0.0f));
    const float ux = dx / rb, uz = dz / rb;
    player->position = {cx + a * ux - h * uz, boss->position.y, cz + a * uz + h * ux};
}

TEST_F(Murko0FightTest, ArmAttackStartsWithinEightyNotBeyond) {
    for (float distance : {79.0f, 81.0f}) {
        SCOPED_TRACE(distance);
        TearDown();
        SetUp();
        TaskWork* player = AddPlayer({270.0f, 0.0f, 390.0f});
        TaskWork* boss = StartFight();
        ASSERT_NE(boss, nullptr);
        int walked = 0;
        for (; walked < 400 && boss->mode == kMurko0Walk; ++walked) {
            KeepAhead(player, boss, distance + 0.6f); // the creature's step closes 0.6 of it
            Pass();
        }
        if (distance < 80.0f) {
            EXPECT_EQ(boss->mode, kMurko0Arm);
            EXPECT_GE(walked, 181) << "the attack timer runs to 181 first";
            EXPECT_LE(walked, 200);
        } else {
            EXPECT_EQ(boss->mode, kMurko0Walk) << "out of range the walk goes on";
        }
    }
}

// The thrown arm's claw is where the drawn arm object's node 7 is, however
// far the arm stretches: the arm object here is a chain of eight nodes, each
// 2 along the x of the one before.
TEST_F(Murko0FightTest, TheThrownArmsClawIsTheDrawnArmsNodeSeven) {
    static ObjectNode* arm[8];
    if (arm[0] == nullptr)
        for (int k = 0; k < 8; ++k) {
            arm[k] = stand_in::BoxNode(stand_in::Sphere({0.0f, 0.0f, 0.0f}, 0.5f), 0xFF2060F0);
            if (k > 0) {
                arm[k]->position = {2.0f, 0.0f, 0.0f};
                arm[k - 1]->child = arm[k];
            }
        }
    for (int k = 0; k < 8; ++k) Murko0Data.node[k] = arm[k]; // the arm (0) and its nodes
    TaskWork* player = AddPlayer({270.0f, 0.0f, 390.0f});
    TaskWork* boss = StartFight();
    ASSERT_NE(boss, nullptr);
    const MurkoBodyWork* w = SmallWorkRecord<MurkoBodyWork>(Murko0Boss);
    ASSERT_NE(w, nullptr);
    auto thrown = [w] { return (w->flagsB & kMurkoDrawBody) && (w->flagsB & kMurkoArmThrown); };
    for (int i = 0; i < 400 && !thrown(); ++i) {
        KeepAhead(player, boss, 60.6f);
        Pass();
    }
    ASSERT_TRUE(thrown()) << "the arm attack throws the arm";
    static Vec3 drawnClaw;
    static int drawn;
    drawn = 0;
    kvModelDrawnHook = [](const void* model) {
        if (model != arm[7]->model) return;
        Matrix m;
        kvGetMatrix(&m);
        kvGetTranslation(&m, &drawnClaw);
        ++drawn;
    };
    int checked = 0;
    for (int i = 0; i < 40 && thrown(); ++i, ++checked) {
        drawn = 0;
        Matrix view; // what the drawing puts before the world
        kvGetMatrix(&view);
        LogicPassesLeft = 0; // a drawn pass
        Pass();
        LogicPassesLeft = 1;
        if (!thrown()) break;
        ASSERT_EQ(drawn, 1) << "the arm object is drawn once a drawn pass";
        Vec3 claw;
        kvTransformPoint(&view, &Murko0Fight.claw[0], &claw);
        EXPECT_NEAR(claw.x, drawnClaw.x, 1e-3f) << "pass " << i;
        EXPECT_NEAR(claw.y, drawnClaw.y, 1e-3f) << "pass " << i;
        EXPECT_NEAR(claw.z, drawnClaw.z, 1e-3f) << "pass " << i;
        const CollisionEntry& shape = boss->collision->entries[3];
        EXPECT_FALSE(shape.flags & kEntryDisabled) << "the claw's shape is on while the arm is out";
        EXPECT_EQ(shape.centre.x, Murko0Fight.claw[0].x);
        EXPECT_EQ(shape.centre.y, Murko0Fight.claw[0].y);
        EXPECT_EQ(shape.centre.z, Murko0Fight.claw[0].z);
    }
    kvModelDrawnHook = nullptr;
    EXPECT_GT(checked, 0);
}

TEST_F(Murko0FightTest, HitOnThePoleKnocksItOffAwayFromThePlayer) {
    // The player stands by the pole top at (320, 65, 260).
    TaskWork* player = AddPlayer({315.0f, 0.0f, 272.0f});
    TaskWork* boss = StartFight();
    ASSERT_NE(boss, nullptr);
    HitBoss();
    ASSERT_LT(PassesUntil(kMurko0SwimToArena, 200), 200) << "melts, then swims off";
    ASSERT_LT(PassesUntil(kMurko0Walk, 2000), 2000);
    // The second hit leaves one point: the swim to the player, the rise, the jump onto a pole.
    player->position = {315.0f, 0.0f, 272.0f};
    HitBoss();
    EXPECT_EQ(boss->mode, kMurko0Hit);
    ASSERT_LT(PassesUntil(kMurko0SwimToPlayer, 200), 200);
    ASSERT_LT(PassesUntil(kMurko0Pole, 1500), 1500);
    EXPECT_GE(boss->position.y, kMurko0PerchHeight);
    ASSERT_LT(PassesUntil(kMurko0Arm, 50), 50) << "the player is near: an arm attack from the pole";
    const float before = DistanceXZ(boss->position, player->position);
    HitBoss();
    ASSERT_LT(PassesUntil(kMurko0KnockOff, 5), 5);
    for (int i = 0; i < 8; ++i) Pass();
    EXPECT_GT(DistanceXZ(boss->position, player->position), before + 10.0f) << "thrown away from him";
    ASSERT_LT(PassesUntil(kMurko0Hit, 400), 400) << "knocked off, then hit";
    EXPECT_LT(boss->position.y, kMurko0PerchHeight);
}

TEST_F(Murko0FightTest, ThirdHitClearsTheStageOnceAfterTheMelt) {
    TaskWork* player = AddPlayer({270.0f, 0.0f, 390.0f});
    TaskWork* boss = StartFight();
    ASSERT_NE(boss, nullptr);
    for (int hit = 0; hit < 2; ++hit) {
        HitBoss();
        ASSERT_LT(PassesUntil(kMurko0Walk, 3000), 3000) << "hit " << hit;
        (void)player;
    }
    EXPECT_EQ(BossHitPoints, 1.0f);
    HitBoss();
    ASSERT_NE(Boss(), nullptr);
    EXPECT_EQ(Boss()->mode, kMurko0Hit);
    int melt = 0;
    while (Murko0Boss != nullptr && Murko0Boss->exec == Murko0Exec && melt < 200) {
        EXPECT_EQ(ClearTasks(), 0) << "no clear before the melt ends";
        Pass();
        ++melt;
    }
    EXPECT_GE(melt, 90);
    Pass();
    EXPECT_EQ(Murko0Boss, nullptr) << "the boss is freed";
    EXPECT_LE(melt, 96);
    EXPECT_EQ(ClearTasks(), 1);
    EXPECT_EQ(BossHitPoints, 0.0f);
    EXPECT_EQ(CurrentBossWork, nullptr) << "nothing reaches the freed boss";
}

// A player's body at attack strength 1 (a jump or a homing attack) meets the
// creature as the collision pass pairs them: on the head it hurts it, on
// the body (defence 2) it does not.
TEST_F(Murko0FightTest, AnAttackOnTheHeadHurtsItOneOnTheBodyDoesNot) {
    struct Case {
        const char* what;
        Vec3 offset;   // of the player's body centre from the creature's feet
        bool hurts;
    };
    const Case cases[] = {
        {"head, from above", {0.0f, 15.0f + 4.0f, 0.0f}, true},
        {"body, from the side", {8.0f, 7.5f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        TaskWork* player = AddPlayer({270.0f, 0.0f, 390.0f});
        TaskWork* boss = StartFight();
        ASSERT_NE(boss, nullptr);
        // The body every character has: attacks reach objects and enemies.
        const CollisionEntry body{0, kShapeBody, 0x07, 0x40 | 0x80 | 1 | 1 << 2, kEntryWorldCentre | kEntryDamageable,
                                  {0.0f, 0.0f, 0.0f}, 4.0f, 4.0f, 0.65f, 0, {0, 0, 0}};
        ASSERT_NE(InitCollision(TestPlayerTask(), &body, 1, 0), 0u);
        ResetCollisionLists();
        Pass();
        ASSERT_EQ(boss->mode, kMurko0Walk);
        const Vec3 at{boss->position.x + c.offset.x, boss->position.y + c.offset.y, boss->position.z + c.offset.z};
        player->position = {at.x, at.y - 4.0f, at.z};
        player->collision->entries[0].centre = at;
        RegisterCollision(player);
        RunCollisionChecks();
        Pass();
        EXPECT_EQ(boss->mode == kMurko0Hit, c.hurts) << "mode " << static_cast<int>(boss->mode);
        FreeCollision(player);
    }
}

TEST_F(Murko0FightTest, ClockGainsAMinuteEvery361Passes) {
    Task* clock = CreateTask(kTaskWork, 3, BigClockMain);
    for (int i = 0; i < 360; ++i) clock->exec(clock);
    EXPECT_EQ(ReadBigClock(clock).hours, 10);
    EXPECT_EQ(ReadBigClock(clock).minutes, 0);
    clock->exec(clock);
    EXPECT_EQ(ReadBigClock(clock).hours, 10);
    EXPECT_EQ(ReadBigClock(clock).minutes, 1);
}

} // namespace
