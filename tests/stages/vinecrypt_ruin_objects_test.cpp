// The ruin's statues, gate and fire, its box piles and turning cube, its
// grass, its waterfall and tap: each met through the collision pass and
// the passes of play.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/draw/late_draw.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/motion.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/vinecrypt/box_piles.h"
#include "stages/vinecrypt/ruin_grass.h"
#include "stages/vinecrypt/snake_statues.h"
#include "stages/vinecrypt/waterfall.h"
#include "tests/stages/vinecrypt_fixture.h"

namespace {

class RuinObjectTest : public VinecryptObjectTest {
protected:
    void SetUp() override {
        VinecryptObjectTest::SetUp();
        EnterAct(1);
        ResetCollisionLists();
        pw_ = PlayerWork{};
        PlayerWorks[0] = &pw_;
        // His body: radius 4, 5 each side of its centre 5 above his feet,
        // feet of radius 3.
        CollisionEntry body{};
        body.shape = kShapeBody;
        body.push = 0x77;
        body.a = 4.0f;
        body.b = 5.0f;
        body.c = 3.0f;
        InitCollision(player_, &body, 1, 0);
        player_->work->position = {0.0f, 0.0f, 250.0f};
    }
    void TearDown() override {
        ResetCollisionLists();
        PlayerWorks[0] = nullptr;
        VinecryptObjectTest::TearDown();
    }
    static Task* Placed(TaskFunc main, Vec3 at, Vec3 parameters = {}, int32_t yaw = 0, uint8_t flags = kTaskWork) {
        Task* t = CreateTask(flags, 3, main);
        t->work->position = at;
        t->work->rotation.y = yaw;
        t->work->scale = parameters;
        return t;
    }
    // A pass of play: every task runs and registers, player 0 too, then the
    // collision pass writes the hits they read on the next pass.
    void Pass() {
        UpdateStageTimer();
        RunAllTasks();
        RegisterCollision(player_->work);
        RunCollisionChecks();
    }
    // Player 0 runs (forward speed) or stands on the ground at a point.
    void PlayerAt(Vec3 at, float speed) {
        player_->work->position = at;
        player_->work->flags |= kWorkOnGround;
        pw_.localSpeed = {speed, 0.0f, 0.0f};
    }
    static std::vector<Task*> Running(TaskFunc exec) {
        std::vector<Task*> out;
        for (Task* head : TaskListHeads)
            for (Task* t = head; t != nullptr; t = t->next)
                if (t->exec == exec) out.push_back(t);
        return out;
    }
    PlayerWork pw_{};
};

// ---- statues, gate, fire ----

TEST_F(RuinObjectTest, AStatueCarriesAFireAndShattersOnlyWhenTheRollerStrikesIt) {
    Task* statue = Placed(vinecrypt::SnakeStatueMain, {0.0f, 0.0f, 0.0f}, {}, 0x4000);
    Pass();
    ASSERT_NE(statue->firstChild, nullptr);
    EXPECT_EQ(statue->firstChild->exec, VinecryptFireMain);
    // The fire stands in its mouth, 2 along its yaw and 10 up.
    EXPECT_NEAR(statue->firstChild->work->position.x, 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(statue->firstChild->work->position.y, 10.0f);
    // Player 0 walking into it breaks nothing.
    PlayerAt({0.0f, 0.0f, 0.0f}, 3.0f);
    for (int i = 0; i < 3; ++i) Pass();
    EXPECT_EQ(statue->exec, SnakeStatueExec);
    // Something of collision kind 3 rolling into it does.
    player_->work->position = {0.0f, 0.0f, 250.0f};
    Task* roller = CreateTask(kTaskWork, 3, NullFunction);
    roller->work->position = {0.0f, 5.0f, 3.0f};
    CollisionEntry ball{};
    ball.shape = kShapeSphere;
    ball.push = 0x07;
    ball.a = 6.0f;
    InitCollision(roller, &ball, 1, 3);
    RegisterCollision(roller->work);
    Pass();
    Pass();
    ASSERT_EQ(statue->exec, BreakSnakeStatueExec);
    // The pieces rise and fall until their upward speed reaches -10: 66 passes.
    int passes = 0;
    while (!(statue->work->flags & kStatuePiecesDown) && passes < 200) {
        Pass();
        ++passes;
    }
    EXPECT_EQ(passes, 67); // 66 steps, and the pass that sees the speed at -10
    EXPECT_NEAR(statue->work->scale.z, -488.4f, 0.5f);
}

TEST_F(RuinObjectTest, TheSnakeGateStartsWhenPlayerZeroPassesItsLineInXAndPlaysBackOnce) {
    Task* gate = Placed(SnakeGateMain, {1000.0f, 0.0f, 0.0f});
    PlayerAt({601.0f, 0.0f, 0.0f}, 0.0f);
    Pass();
    // Off to the side and above, but beyond x 600: it starts.
    PlayerAt({599.0f, 0.0f, 0.0f}, 0.0f);
    Pass();
    EXPECT_EQ(gate->work->workIntB, kGateWaiting);
    PlayerAt({601.0f, 60.0f, -60.0f}, 0.0f);
    Pass();
    EXPECT_EQ(gate->work->workIntB, kGatePlaying);
    // Frame 99 down to frame 1, one a pass, in 98 passes; the next pass ends it.
    for (int pass = 0; pass < 98; ++pass) Pass();
    EXPECT_EQ(gate->work->workFloatA, 1.0f);
    EXPECT_EQ(gate->work->workIntB, kGatePlaying);
    Pass();
    EXPECT_EQ(gate->work->workIntB, kGateDone);
    EXPECT_EQ(gate->work->workFloatA, 1.0f);
    ASSERT_NE(gate->work->objectPtr, nullptr);
}

// The gate's drawn leaves: shut across the opening at frame 99, where it
// starts, and swung aside, clearing the opening, at frame 1, where it
// ends; each leaf keeps to its own hinge at an end of the opening.
TEST_F(RuinObjectTest, TheSnakeGatesLeavesStandAcrossTheOpeningAtItsFirstFrameAndAsideAtItsLast) {
    const Action* gate = SnakeStatues.gate;
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(gate->motion, nullptr);
    EXPECT_EQ(gate->motion->frameCount, 100u);
    const ObjectNode* leaves[2] = {gate->object->child, gate->object->child->sibling};
    ASSERT_NE(leaves[0], nullptr);
    ASSERT_NE(leaves[1], nullptr);
    // The middle of each leaf's box, where its pose puts it.
    const auto leafMiddles = [&](float frame) {
        Vec3 positions[3], scales[3];
        int32_t rotations[9];
        MotionPoseArrays arrays{positions, rotations, scales};
        kvEvalMotionPose(gate->object, gate->motion, &arrays, frame);
        std::vector<Vec3> out;
        for (int i = 0; i < 2; ++i) {
            Matrix m;
            kvLoadIdentity(&m);
            kvRotateY(&m, rotations[3 * (i + 1) + 1]);
            const Vec3 local = static_cast<const Model*>(leaves[i]->model)->center;
            Vec3 turned;
            kvTransformVector(&m, &local, &turned);
            const Vec3& at = positions[i + 1];
            out.push_back({at.x + turned.x, at.y + turned.y, at.z + turned.z});
        }
        return out;
    };
    const std::vector<Vec3> shut = leafMiddles(kSnakeGateFirstFrame), open = leafMiddles(1.0f);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Shut: the two leaves meet across the opening's middle, in its plane.
        EXPECT_NEAR(shut[i].x, 0.0f, 0.5f);
        EXPECT_NEAR(std::fabs(shut[i].z), 20.0f, 0.5f);
        // Open: each stands out from its hinge, 40 off the middle, and the
        // way between them is clear.
        EXPECT_GT(std::fabs(open[i].x), 15.0f);
        EXPECT_NEAR(std::fabs(open[i].z), 40.0f, 0.5f);
        EXPECT_EQ(open[i].z > 0.0f, shut[i].z > 0.0f) << "the leaf swings about its own hinge";
    }
    EXPECT_EQ(open[0].x > 0.0f, open[1].x > 0.0f) << "both leaves swing the same way";
}

TEST_F(RuinObjectTest, TheLitTorchSetsAFireAtItsHead) {
    // The fire is a task of its own that makes flames only while in view.
    Task* fire = Placed(VinecryptFireMain, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    Pass();
    EXPECT_EQ(fire->display, DrawVinecryptFire);
    EXPECT_EQ(FireSprite.frames, SnakeStatues.fireFrame);
}

// ---- box piles and the cube ----

TEST_F(RuinObjectTest, TheTouchPileFliesAwayFromPlayerZero) {
    // (pile yaw, player relative to the pile)
    const struct {
        int32_t yaw;
        Vec3 from;
    } cases[] = {{0, {-20.0f, 0.0f, 0.0f}},      {0, {0.0f, 0.0f, 20.0f}},      {0x4000, {-20.0f, 0.0f, 0.0f}},
                 {0x4000, {14.0f, 0.0f, 14.0f}}, {0x9000, {5.0f, 0.0f, -19.0f}}, {0xC000, {0.0f, 0.0f, -20.0f}}};
    for (const auto& c : cases) {
        const int32_t away = TouchPileAwayDirection({0, 0, 0}, c.yaw, c.from);
        // The part's push, (sin L, -cos L) in the pile's frame, in the world.
        Matrix m;
        kvLoadIdentity(&m);
        kvRotateY(&m, c.yaw);
        const Vec3 local{kvSin(away), 0.0f, -kvCos(away)};
        Vec3 world;
        kvTransformVector(&m, &local, &world);
        const float n = std::sqrt(c.from.x * c.from.x + c.from.z * c.from.z);
        const float along = -(world.x * c.from.x + world.z * c.from.z) / n;
        EXPECT_GT(along, 0.99f) << "yaw " << c.yaw << " from " << c.from.x << ", " << c.from.z;
    }
}

TEST_F(RuinObjectTest, TouchingThePileBurstsItAndItIsGoneOnTheFiftyFourthPass) {
    Task* pile = Placed(TouchBoxPileMain, {0.0f, 0.0f, 0.0f});
    Pass();
    PlayerAt({-10.0f, 0.0f, 0.0f}, 2.0f);
    Pass();
    Pass();
    ASSERT_EQ(pile->exec, BurstTouchBoxPileExec);
    EXPECT_EQ(pile->work->workIntA, TouchPileAwayDirection({0, 0, 0}, 0, {-10.0f, 0.0f, 0.0f}));
    PlayerAt({0.0f, 0.0f, 250.0f}, 0.0f);
    int passes = 0;
    while (!Running(BurstTouchBoxPileExec).empty() && passes < 100) {
        Pass();
        ++passes;
    }
    EXPECT_EQ(passes, 54);
}

TEST_F(RuinObjectTest, AttackingTheBreakablePileThrowsFivePartsThatLiveThreeHundredPasses) {
    Task* pile = Placed(BreakableBoxPileMain, {0.0f, 0.0f, 0.0f});
    Pass();
    ASSERT_NE(pile->firstChild, nullptr); // the solid part
    EXPECT_EQ(pile->work->collision->kind, 2);
    // What an attack leaves on an enemy: damaged this pass, by player 0.
    pile->work->flags |= kWorkDamaged;
    static CollisionInfo attacker{};
    attacker.owner = player_;
    pile->work->collision->lastOther = &attacker;
    Pass();
    std::vector<Task*> debris = Running(BoxPileDebrisTask);
    ASSERT_EQ(debris.size(), 1u);
    Pass();
    int parts = 0;
    for (Task* c = debris[0]->firstChild; c != nullptr; c = c->next) ++parts;
    EXPECT_EQ(parts, 5);
    for (int i = 0; i < 320; ++i) Pass();
    EXPECT_TRUE(Running(BoxPileDebrisTask).empty());
    EXPECT_TRUE(Running(MoveBoxPileDebris).empty());
}

TEST_F(RuinObjectTest, TheCubeSnapsOntoEachQuarterItPassesAndPausesThere) {
    // (speed, stop time, angles after each pass)
    const struct {
        int32_t speed;
        float stop;
        std::vector<int32_t> angles;
    } cases[] = {
        {0x1000, 2.0f, {0x1000, 0x2000, 0x3000, 0x4000, 0x4000, 0x4000, 0x5000}},
        // Overshooting a quarter snaps back onto it; with no stop time it
        // goes straight on.
        {0x1800, 0.0f, {0x1800, 0x3000, 0x4000, 0x5800, 0x7000, 0x8000}},
        {0, 3.0f, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        Task* cube = Placed(TurnCubeMain, {0.0f, 0.0f, 0.0f}, {c.stop, 0.0f, 0.0f});
        cube->work->rotation.x = c.speed;
        Pass(); // set-up
        for (size_t i = 0; i < c.angles.size(); ++i) {
            Pass();
            EXPECT_EQ(cube->work->rotation.x & 0xFFFF, c.angles[i]) << "speed " << c.speed << " pass " << i;
            EXPECT_EQ(GetCollisionEntry(cube->work, 0)->rotation[2], cube->work->rotation.x);
        }
        DestroyTask(cube);
    }
}

// ---- grass ----

TEST_F(RuinObjectTest, TuftsSwayOnlyForARunningPlayerAndSlowToAStop) {
    Task* tuft = Placed(GrassBMain, {0.0f, 0.0f, 0.0f});
    Pass();
    PlayerAt({0.0f, 0.0f, 0.0f}, 0.0f);
    for (int i = 0; i < 5; ++i) Pass();
    EXPECT_EQ(tuft->work->workFloatB, 0.0f);
    EXPECT_EQ(tuft->work->objectFloat, 0.0f);
    PlayerAt({0.0f, 0.0f, 0.0f}, 2.0f);
    Pass();
    Pass();
    EXPECT_GT(tuft->work->workFloatB, 0.7f);
    PlayerAt({0.0f, 0.0f, 250.0f}, 2.0f);
    float lowest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Pass();
        lowest = std::fmin(lowest, tuft->work->objectFloat);
        EXPECT_LT(tuft->work->objectFloat, 7.0f);
    }
    EXPECT_EQ(tuft->work->workFloatB, 0.0f);
    EXPECT_GT(lowest, -1.01f);
}

TEST_F(RuinObjectTest, UndergrowthThrowsALeafThatFluttersDownBelowItsHeight) {
    Placed(UnderGrassMain, {0.0f, 0.0f, 0.0f});
    Pass();
    PlayerAt({0.0f, 0.0f, 0.0f}, 1.0f);
    Pass();
    Pass();
    std::vector<Task*> leaves = Running(GrassLeafExec);
    ASSERT_FALSE(leaves.empty());
    Task* leaf = leaves.front();
    PlayerAt({0.0f, 0.0f, 250.0f}, 0.0f);
    // Up 4 (3 + speed 1) on its first pass, then 2, 1, 0.5; then down 0.25 a pass.
    std::vector<float> ys;
    for (int i = 0; i < 8; ++i) {
        Pass();
        if (Running(GrassLeafExec).empty()) break;
        ys.push_back(leaf->work->position.y);
    }
    ASSERT_GE(ys.size(), 6u);
    EXPECT_FLOAT_EQ(ys[1] - ys[0], 2.0f);
    EXPECT_FLOAT_EQ(ys[3] - ys[2], 0.5f);
    EXPECT_FLOAT_EQ(ys[5] - ys[4], -0.25f);
    for (int i = 0; i < 200 && !Running(GrassLeafExec).empty(); ++i) Pass();
    EXPECT_TRUE(Running(GrassLeafExec).empty());
}

// ---- waterfall and tap ----

TEST_F(RuinObjectTest, TheWaterfallShiftRepeatsEveryHundredTwentyEightPasses) {
    TakiSpeed = kTakiSpeedStart;
    for (uint16_t c = 0; c < 512; ++c) {
        EXPECT_EQ(WaterfallShift(c), (18 * c) % 256);
        EXPECT_EQ(WaterfallShift(c), WaterfallShift(static_cast<uint16_t>(c + 128)));
    }
}

TEST_F(RuinObjectTest, EachTapScrollsTheSharedStreamByItsOwnStep) {
    Placed(TapMain, {0.0f, 0.0f, 0.0f});
    Placed(TapMain, {50.0f, 0.0f, 0.0f});
    Pass(); // set-up
    auto* stream = static_cast<Model*>(RuinWater.tapStream->model);
    ASSERT_NE(stream->meshes[0].uvs, nullptr);
    const uint32_t pairs = MeshUvPairs(&stream->meshes[0]);
    std::vector<int16_t> u0;
    for (uint32_t i = 0; i < pairs; ++i) u0.push_back(stream->meshes[0].uvs[2 * i]);
    TapScroll = 0;
    Pass();
    // Two taps, two steps of 30.
    EXPECT_EQ(TapScroll, 60);
    for (uint32_t i = 0; i < pairs; ++i) EXPECT_EQ(stream->meshes[0].uvs[2 * i], u0[i] + 60);
}

} // namespace
