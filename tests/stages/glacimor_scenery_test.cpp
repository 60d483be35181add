// The ice stage's small scenery: how a balloon rises, turns and leaves, how
// the large crystal topples once and stays down while the standing ones keep
// their collision, how the windmill's blades gust, and how the water grass
// loops its motion.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/frame.h"
#include "core/ids.h"
#include "core/task.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/motion.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/glacimor/crystals.h"
#include "stages/glacimor/stage_data.h"
#include "stages/glacimor/windmill.h"
#include "tests/stages/glacimor_fixture.h"

namespace {

class GlacimorSceneryTest : public GlacimorStageTest {
protected:
    void SetUp() override {
        GlacimorStageTest::SetUp();
        StopAllSounds();
    }
    void TearDown() override {
        StopAllSounds();
        GlacimorStageTest::TearDown();
    }
    Task* Placed(TaskFunc main, Vec3 at) {
        Task* t = CreateTask(kTaskWork, 3, main);
        t->work->position = at;
        main(t);
        return t;
    }
    static bool SoundPosted(int32_t sound) {
        for (const SoundEffectSlot& s : SoundEffectSlots)
            if (s.sound == sound && s.framesLeft != 0) return true;
        return false;
    }
};

TEST_F(GlacimorSceneryTest, BalloonsRiseAndTurnEachPassAndLeaveBeyondTheCamerasReach) {
    const TaskFunc mains[4] = {BalloonMain1, BalloonMain2, BalloonMain3, BalloonMain4};
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        Task* b = Placed(mains[kind], {100.0f, 50.0f, 0.0f});
        ASSERT_EQ(b->exec, BalloonExec);
        EXPECT_EQ(b->display, DrawBalloon);
        for (int i = 1; i <= 3; ++i) {
            b->exec(b);
            EXPECT_FLOAT_EQ(b->work->position.y, 50.0f + i * 1.0f);
            EXPECT_EQ(b->work->rotation.y, i * 102);
        }
        // 3000 from the camera (it rose to 53) it is gone, to come back from
        // its placement; just inside it stays.
        camera_.position = {100.0f, 53.0f + 2999.0f, 0.0f};
        b->exec(b);
        EXPECT_EQ(b->exec, BalloonExec);
        camera_.position = {100.0f + 3000.0f, 54.0f + 1.0f, 0.0f};
        b->exec(b);
        EXPECT_NE(b->exec, BalloonExec);
        camera_.position = {};
    }
}

TEST_F(GlacimorSceneryTest, TheLargeCrystalToppleWaitsForThePlayerFallsInFifteenPassesAndStaysDown) {
    Task* c = Placed(CrystalMainTaore, {0.0f, 0.0f, 0.0f});
    ASSERT_EQ(c->exec, CrystalExec);
    ASSERT_NE(c->work->collision, nullptr);
    EXPECT_EQ(c->work->collision->entryCount, 2);
    EXPECT_EQ(c->work->collision->kind, 4);
    EXPECT_EQ(c->work->flags & (kCrystalFalling | kCrystalLying), 0);
    // Farther than 850: it stands.
    player_->work->position = {851.0f, 0.0f, 0.0f};
    for (int i = 0; i < 5; ++i) c->exec(c);
    EXPECT_EQ(c->work->flags & kCrystalFalling, 0);
    EXPECT_FLOAT_EQ(c->work->workFloatB, 0.0f);
    // Within 850 it wakes, then falls two frames a pass: down on the 15th.
    player_->work->position = {849.0f, 0.0f, 0.0f};
    c->exec(c);
    EXPECT_NE(c->work->flags & kCrystalFalling, 0);
    for (int pass = 1; pass <= 15; ++pass) {
        EXPECT_EQ(c->work->flags & kCrystalLying, 0) << pass;
        c->exec(c);
    }
    EXPECT_NE(c->work->flags & kCrystalLying, 0);
    EXPECT_FLOAT_EQ(c->work->workFloatB, 29.0f);
    EXPECT_TRUE(SoundPosted(kCrystalDownSound));
    // It stays down, the player gone or not, and never sounds again.
    StopAllSounds();
    player_->work->position = {5000.0f, 0.0f, 0.0f};
    camera_.position = c->work->position;
    for (int i = 0; i < 10; ++i) c->exec(c);
    EXPECT_FLOAT_EQ(c->work->workFloatB, 29.0f);
    EXPECT_FALSE(SoundPosted(kCrystalDownSound));
}

// The drawn crystal stands at the frame it waits at and, at the frame it
// lies at, lies where its two collision shapes lie: along x from 0 to 180,
// its axis 44 up.
TEST_F(GlacimorSceneryTest, TheLargeCrystalIsDrawnStandingThenLyingOverItsCollision) {
    const Action* topple = BalloonCrystalModels.topple;
    ASSERT_NE(topple, nullptr);
    ASSERT_NE(topple->motion, nullptr);
    const ObjectNode* body = topple->object->child;
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->model, nullptr);
    const auto middle = [&](float frame) {
        Vec3 positions[2], scales[2];
        int32_t rotations[6];
        MotionPoseArrays arrays{positions, rotations, scales};
        kvEvalMotionPose(topple->object, topple->motion, &arrays, frame);
        Matrix m;
        kvLoadIdentity(&m);
        kvRotateZ(&m, rotations[2]);
        kvRotateY(&m, rotations[1]);
        kvRotateX(&m, rotations[0]);
        const Vec3 local = static_cast<const Model*>(body->model)->center;
        Vec3 turned;
        kvTransformVector(&m, &local, &turned);
        return Vec3{positions[0].x + turned.x, positions[0].y + turned.y, positions[0].z + turned.z};
    };
    const Vec3 standing = middle(0.0f), lying = middle(kCrystalLyingFrame);
    EXPECT_NEAR(standing.x, 0.0f, 0.5f);
    EXPECT_GT(standing.y, 90.0f);
    EXPECT_GT(lying.x, 0.0f);
    EXPECT_LT(lying.x, 180.0f);
    EXPECT_NEAR(lying.y, 44.0f, 0.5f);
    EXPECT_NEAR(lying.z, 0.0f, 0.5f);
    // Half way down it leans toward where it comes to lie.
    const Vec3 falling = middle(kCrystalLyingFrame / 2);
    EXPECT_GT(falling.x, 20.0f);
    EXPECT_LT(falling.x, lying.x);
    EXPECT_GT(falling.y, lying.y);
}

TEST_F(GlacimorSceneryTest, StandingCrystalsKeepTheirShapeAndNeverTopple) {
    const struct {
        TaskFunc main;
        int8_t kind;
        float centreY, radius;
    } cases[] = {{CrystalMainB, kCrystalB, 8, 9}, {CrystalMainBM, kCrystalBM, 6, 7}, {CrystalMainR, kCrystalR, 4, 5}};
    player_->work->position = {0.0f, 0.0f, 0.0f};
    for (const auto& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.kind));
        Task* c = Placed(k.main, {10.0f, 0.0f, 0.0f});
        ASSERT_NE(c->work->collision, nullptr);
        EXPECT_EQ(c->work->mode, k.kind);
        EXPECT_EQ(c->work->collision->entryCount, 1);
        EXPECT_EQ(c->work->collision->kind, 4);
        EXPECT_FLOAT_EQ(c->work->collision->entries[0].centre.y, k.centreY);
        EXPECT_FLOAT_EQ(c->work->collision->entries[0].a, k.radius);
        for (int i = 0; i < 30; ++i) c->exec(c);
        EXPECT_EQ(c->work->flags & (kCrystalFalling | kCrystalLying), 0);
        EXPECT_EQ(c->exec, CrystalExec);
    }
}

TEST_F(GlacimorSceneryTest, TheWindmillTurnsBetweenTwoPointTwoAndTwoPointSevenDegreesAGustEvery130Frames) {
    Task* w = Placed(WindmillMain, {0.0f, 0.0f, 0.0f});
    ASSERT_EQ(w->exec, WindmillExec);
    player_->work->position = {};
    constexpr float kUnitsPerDegree = 65536.0f / 360.0f;
    std::vector<int32_t> steps;
    int32_t angle = 0;
    for (int frame = 0; frame < 260; ++frame) {
        w->exec(w);
        steps.push_back(w->work->rotation.z - angle);
        angle = w->work->rotation.z;
    }
    // Never stopping: 2.2 degrees at least (frames 0 and 130), 2.7 at the
    // gust's height (frames 65 and 195).
    const int32_t slow = static_cast<int32_t>(2.2f * kUnitsPerDegree), fast = static_cast<int32_t>(2.7f * kUnitsPerDegree);
    EXPECT_EQ(*std::min_element(steps.begin(), steps.end()), slow);
    EXPECT_EQ(*std::max_element(steps.begin(), steps.end()), fast);
    for (int frame : {0, 130}) EXPECT_EQ(steps[frame], slow) << frame;
    for (int frame : {65, 195}) EXPECT_EQ(steps[frame], fast) << frame;
}

TEST_F(GlacimorSceneryTest, WaterGrassLoopsItsTwentyNineFramesAndOnlyKindBMovesInExtraPasses) {
    player_->work->position = {};
    Task* a = Placed(WaterGrassMainA, {0.0f, 0.0f, 0.0f});
    Task* b = Placed(WaterGrassMainB, {0.0f, 0.0f, 0.0f});
    ASSERT_EQ(a->exec, WaterGrassExecA);
    ASSERT_EQ(b->display, WaterGrassExecB);
    // Two passes a drawn frame: kind A once, kind B twice.
    for (int frame = 0; frame < 10; ++frame) {
        LogicPassesLeft = 1;
        a->exec(a);
        b->exec(b);
        LogicPassesLeft = 0;
        a->exec(a);
        b->exec(b);
    }
    EXPECT_FLOAT_EQ(a->work->workFloatA, 10.0f);
    EXPECT_FLOAT_EQ(b->work->workFloatA, 20.0f);
    // Frames 0-28, then 0 again.
    for (int i = 0; i < 18; ++i) a->exec(a);
    EXPECT_FLOAT_EQ(a->work->workFloatA, 28.0f);
    a->exec(a);
    EXPECT_FLOAT_EQ(a->work->workFloatA, 0.0f);
}

} // namespace
