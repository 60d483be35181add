// Q-702's drawn parts that his library tables feed: the five blended
// materials (their set-up, the glow and the fade of the time-up), the node
// callback that turns the turret and slides the gun, and the shot ring's
// frames and life.
#include <gtest/gtest.h>

#include <cmath>

#include "characters/q702/q702.h"
#include "characters/q702/q702_bound.h"
#include "characters/q702/q702_local.h"
#include "core/frame.h"
#include "core/task.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/player_fixture.h"

namespace {

// Six materials standing in for his table's first entries, restored on exit.
class Q702Materials : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = q702::BoundData;
        for (int k = 0; k < q702::kBoundMaterials; ++k) {
            mats_[k] = {0x00123456u + static_cast<uint32_t>(k), 0, 8.0f, 0, k % 2 ? 0xFFFFFFFFu : 0x00000000u};
            q702::BoundData.materials[k] = &mats_[k];
        }
    }
    void TearDown() override { q702::BoundData = saved_; }

    static uint32_t alpha(const ModelMaterial& m) { return m.diffuse >> 24; }

    ModelMaterial mats_[q702::kBoundMaterials]{};
    q702::Q702Data saved_{};
};

TEST_F(Q702Materials, HisSetUpBlendsTheFiveAndMakesTheFourPlainOnesOpaque) {
    LandBuilder land;
    land.Piece(land.Node(land.FloorQuad(-100, -100, 100, 100, 0.0f)), 0x1);
    PlayerWorld world;
    world.Use(land.Table());
    Task* task = CreateTask(kTaskMotionWork | kTaskWork | kTaskExtWork, 1, Q702Main);
    task->work->objectWord = 0;
    task->work->position = {0.0f, 2.0f, 0.0f};
    PlayerTasks[0] = task;
    PlayerTaskWorks[0] = task->work;
    PlayerMotionWorks[0] = task->motionWork;
    RunTaskList(1);
    ASSERT_NE(Q702WorkOf(PlayerWorks[0]), nullptr);
    // The flag word keeps its bits outside 0x7C100000 and takes source
    // blend 4 with the alpha blend bit.
    for (int k = 1; k <= 5; ++k) {
        const uint32_t before = k % 2 ? 0xFFFFFFFFu : 0u;
        EXPECT_EQ(mats_[k].attributes, k % 2 ? 0x83FFFFFFu : 0x80100000u) << k;
        EXPECT_EQ(mats_[k].attributes & ~0xFC100000u, before & ~0xFC100000u) << k;
    }
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(alpha(mats_[k]), 0xFFu) << k;
    // The glow's alpha is the display's from the first pass on, and the
    // colours are left alone; the table's first material is not his.
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(mats_[k].diffuse & 0xFFFFFF, 0x123456u + k) << k;
    EXPECT_EQ(mats_[0].attributes, 0u);
    EXPECT_EQ(mats_[0].diffuse, 0x00123456u);
    DestroyAllTasks();
}

TEST_F(Q702Materials, TheGlowPulsesAndTheFiveFadeFromFrame40To80OfTheFall) {
    Q702Work w{};
    struct Case {
        int32_t phase;
        uint32_t glow;
    };
    // |255 sin a|, a quarter turn 0x4000.
    for (const Case c : {Case{0, 0}, Case{0x4000, 255}, Case{0x2000, 180}, Case{0xC000, 255}, Case{0x8000, 0}}) {
        w.alphaPhase = c.phase;
        q702::Q702MaterialAlphas(&w, 1, 50.0f);
        EXPECT_NEAR(alpha(mats_[5]), c.glow, 1u) << c.phase;
        EXPECT_EQ(mats_[5].diffuse & 0xFFFFFF, 0x12345Bu);
    }
    for (int k = 1; k <= 4; ++k) mats_[k].diffuse |= 0xFF000000u;
    // Before frame 40 of motion 69, or in another motion, the fade does not run.
    q702::Q702MaterialAlphas(&w, q702::kTimeUpMotion, 39.0f);
    q702::Q702MaterialAlphas(&w, 70, 60.0f);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(alpha(mats_[k]), 0xFFu) << k;
    // (80 - frame) x 6.375: 255 at 40, half way at 60, gone at 80.
    struct Fade {
        float frame;
        uint32_t alpha;
    };
    for (const Fade f : {Fade{40.0f, 255}, Fade{60.0f, 127}, Fade{72.0f, 51}, Fade{80.0f, 0}, Fade{85.0f, 0}}) {
        q702::Q702MaterialAlphas(&w, q702::kTimeUpMotion, f.frame);
        for (int k = 1; k <= 5; ++k) EXPECT_EQ(alpha(mats_[k]), f.alpha) << f.frame << " material " << k;
        EXPECT_EQ(alpha(mats_[0]), 0u);
    }
}

// A matrix stack of the file's own for the tests that draw without a world.
void UseMatrixStack() {
    static Matrix stack[16];
    kvInitMatrixStack(stack, 16, 0);
}

// The matrix the callback leaves for a node, starting from identity.
Matrix AfterCallback(ObjectNode* node) {
    kvPushMatrix(nullptr);
    kvLoadIdentity(nullptr);
    q702::Q702NodeCallback(node);
    Matrix m;
    kvGetMatrix(&m);
    kvPopMatrix1();
    return m;
}

Vec3 Apply(const Matrix& m, Vec3 v) {
    Vec3 out;
    kvTransformVector(&m, &v, &out);
    return out;
}

TEST(Q702Nodes, TheTurretNodeTurnsByTheTurretYawAndTheGunNodeSlidesByTwiceTheExtension) {
    UseMatrixStack();
    const q702::Q702Data saved = q702::BoundData;
    ObjectNode turret{}, gun{}, other{};
    q702::BoundData.objects[q702::kObjTurretNode] = &turret;
    q702::BoundData.objects[q702::kObjGunNode] = &gun;
    Q702Work w{};
    w.turretYaw = 0x4000;
    w.gunExtend = 1.5f;
    Q702Work* const before = q702::NodeCallbackWork;
    q702::NodeCallbackWork = &w;
    // A quarter turn about y: x goes to the z axis, y stays, no translation.
    const Matrix t = AfterCallback(&turret);
    const Vec3 x = Apply(t, {1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(x.x, 0.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(x.z), 1.0f, 1e-4f);
    EXPECT_NEAR(Apply(t, {0.0f, 1.0f, 0.0f}).y, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(t.m[12] + t.m[13] + t.m[14], 0.0f);
    // The gun node moves up by 2 x 1.5 and keeps its axes.
    const Matrix g = AfterCallback(&gun);
    EXPECT_FLOAT_EQ(g.m[12], 0.0f);
    EXPECT_FLOAT_EQ(g.m[13], 3.0f);
    EXPECT_FLOAT_EQ(g.m[14], 0.0f);
    EXPECT_NEAR(Apply(g, {1.0f, 0.0f, 0.0f}).x, 1.0f, 1e-6f);
    // Other nodes, a turret at yaw 0 and a pass without his record are untouched.
    Matrix identity;
    kvLoadIdentity(&identity);
    const Matrix o = AfterCallback(&other);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(o.m[i], identity.m[i]) << i;
    w.turretYaw = 0;
    const Matrix z = AfterCallback(&turret);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(z.m[i], identity.m[i]) << i;
    q702::NodeCallbackWork = nullptr;
    const Matrix n = AfterCallback(&gun);
    EXPECT_FLOAT_EQ(n.m[13], 0.0f);
    q702::NodeCallbackWork = before;
    q702::BoundData = saved;
}

TEST(Q702Effects, TheRingShowsFramesZeroToSevenAndEndsWhenItReachesEight) {
    PlayerWorld world; // the heap, the task lists and a matrix stack
    const q702::Q702Data saved = q702::BoundData;
    ModelMaterial mats[1] = {{0xFFFFFFFFu, 0, 8.0f, 99, 0}};
    Model model{};
    model.materials = mats;
    model.materialCount = 1;
    ObjectNode ring{};
    ring.model = &model;
    ring.scale = {1.0f, 1.0f, 1.0f};
    q702::BoundData.objects[q702::kObjRing] = &ring;
    LogicPassesLeft = 0;
    Task* t = CreateTask(kTaskWork, 3, Q702RingExec);
    ASSERT_NE(t, nullptr);
    // value 0.5 a pass: the frame is its whole part; at 8.0 it is gone.
    for (int pass = 1; pass <= 16; ++pass) {
        ASSERT_TRUE(IsTaskLive(t)) << pass;
        RunTaskList(3);
        if (pass < 16) EXPECT_EQ(mats[0].texture, static_cast<uint32_t>(pass / 2)) << pass;
    }
    EXPECT_EQ(mats[0].texture, 7u);
    EXPECT_EQ(t->exec, DestroyTask) << "it ends on the pass its value reaches 8";
    RunTaskList(3);
    EXPECT_FALSE(IsTaskLive(t));
    DestroyAllTasks();
    q702::BoundData = saved;
}

} // namespace
