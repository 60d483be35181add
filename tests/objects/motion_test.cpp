#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// The bound tables, the motion control and the player's motion share their
// rows and play modes, so their headers build together.
#include "core/bind/character_tables.h"
#include "core/heap.h"
#include "core/work.h"
#include "objects/motion_control.h"
#include "objects/node_matrices.h"
#include "platform/kv/matrix_stack.h"
#include "player/player_motion.h"
#include "support/matrix_stack_guard.h"

namespace {

// Root (keyed along x), its child with a grandchild, and the child's sibling.
struct Rig {
    ObjectNode nodes[4] = {};
    MotionKeyVector rootPos[3] = {{0, 0, 0, 0}, {10, 10, 0, 0}, {59, 59, 0, 0}};
    MotionKeyRotation rootRot[2] = {{0, 0, 0, 0}, {10, 0, 0x1000, 0}};
    MotionKeyEntry keys[4 * 4] = {};
    Motion motion{};
    Action action{};

    Rig() {
        for (int i = 0; i < 4; ++i) nodes[i] = ObjectNode{0, nullptr, {0, static_cast<float>(i), 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
        nodes[0].child = &nodes[1];
        nodes[1].child = &nodes[2];
        nodes[1].sibling = &nodes[3];
        keys[0].list = rootPos;
        keys[1].list = rootRot;
        keys[2].count = 3;
        keys[3].count = 2;
        motion = Motion{keys, 60, kKeyPosition | kKeyAngles, 2};
        action = Action{&nodes[0], &motion};
    }
};

class MotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        kvInitMatrixStack(stack_, 64, 0);
        InitGameHeap();
    }
    Matrix stack_[64];
    test_support::MatrixStackGuard stackGuard;
    Rig rig_;
};

Matrix identity() {
    Matrix m;
    kvLoadIdentity(&m);
    return m;
}

TEST_F(MotionTest, FrameBeyondTheMotionWrapsIntoIt) {
    const Matrix base = identity();
    Matrix out;
    ASSERT_EQ(CalcMotionNodeMatrices(&base, &rig_.action, 61.5f, 0, &out), 1);
    EXPECT_FLOAT_EQ(out.m[12], 1.5f);
    Matrix at;
    CalcMotionNodeMatrices(&base, &rig_.action, 1.5f, 0, &at);
    EXPECT_EQ(std::memcmp(&at, &out, sizeof at), 0);
    // From the key of the last frame the pose runs back to the first key.
    CalcMotionNodeMatrices(&base, &rig_.action, 59.5f, 0, &out);
    EXPECT_FLOAT_EQ(out.m[12], 29.5f);
}

TEST_F(MotionTest, NodeIndexSetsHowManyNodesAreEvaluated) {
    const Matrix base = identity();
    struct Case {
        int32_t index;
        uint32_t evaluated;
    } cases[] = {{3, 4}, {1, 2}, {200, 4}, {-5, 4}, {-1, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(CalcMotionNodeMatrices(&base, &rig_.action, 0.0f, c.index, nullptr), 1);
        EXPECT_EQ(NodeMatrices.nodeCount, c.evaluated) << c.index;
    }
    // A node past the tree's four has no matrix to give: refused, the
    // caller's matrix left as it was, the four evaluated all the same.
    Matrix beyond{};
    beyond.m[12] = 77.0f;
    EXPECT_EQ(CalcMotionNodeMatrices(&base, &rig_.action, 0.0f, 6, &beyond), 0);
    EXPECT_FLOAT_EQ(beyond.m[12], 77.0f);
    EXPECT_EQ(NodeMatrices.nodeCount, 4u);
    CalcMotionNodeMatrices(&base, &rig_.action, 0.0f, 3, nullptr);
    Matrix m;
    EXPECT_EQ(GetMotionNodeMatrix(4, &m), 0);
    ASSERT_EQ(GetMotionNodeMatrix(2, &m), 1);
    // The grandchild: root at 0, child at y 1, grandchild at y 2 below it.
    EXPECT_FLOAT_EQ(m.m[13], 3.0f);
    ASSERT_EQ(GetMotionNodeMatrix(3, &m), 1);
    EXPECT_FLOAT_EQ(m.m[13], 3.0f); // the sibling at y 3 under the root
}

TEST_F(MotionTest, UnusableMotionsAreRefused) {
    const Matrix base = identity();
    const int32_t level = kvMatrixStack.level;
    rig_.motion.frameCount = 0;
    EXPECT_EQ(CalcMotionNodeMatrices(&base, &rig_.action, 1.0f, 3, nullptr), 0);
    EXPECT_EQ(NodeMatrices.nodeCount, 0u);
    rig_.motion.frameCount = 60;
    EXPECT_EQ(CalcMotionNodeMatrices(&base, &rig_.action, NAN, 3, nullptr), 0);
    rig_.motion.kindMask = kKeyPosition;
    EXPECT_EQ(CalcMotionNodeMatrices(&base, &rig_.action, 1.0f, 3, nullptr), 0);
    EXPECT_EQ(kvMatrixStack.level, level);
}

class MotionControlTest : public MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        stillMotion_ = Motion{stillKeys_, 60, kKeyPosition | kKeyAngles, 2};
        stillAction_ = Action{&rig_.nodes[0], &stillMotion_};
        emptyMotion_ = Motion{stillKeys_, 0, kKeyPosition | kKeyAngles, 2};
        emptyAction_ = Action{&rig_.nodes[0], &emptyMotion_};
        table_[0] = {&rig_.action, 4, kMotionLoop, 0, 1.0f, 1.0f};
        table_[1] = {&stillAction_, 4, kMotionOnceAndHold, 0, 0.25f, 2.0f};
        table_[2] = {&rig_.action, 4, kMotionBackwardsThenNext, 0, 1.0f, 30.0f};
        table_[3] = {&emptyAction_, 4, kMotionLoop, 0, 1.0f, 1.0f};
        r_ = AllocMotionControl(&work_, 0);
        ASSERT_NE(r_, nullptr);
        r_->table = table_;
    }
    void Update(int n = 1) {
        for (int i = 0; i < n; ++i) UpdateMotionControl(nullptr, r_);
    }
    MotionKeyEntry stillKeys_[16] = {};
    Motion stillMotion_{}, emptyMotion_{};
    Action stillAction_{}, emptyAction_{};
    MotionTableEntry table_[4];
    TaskWork work_{};
    MotionControl* r_ = nullptr;
};

TEST_F(MotionControlTest, LoopWrapsAndReportsIt) {
    EXPECT_TRUE(work_.flags & 1);
    Update(2); // set-up, then the change without a fade into the loop
    ASSERT_EQ(r_->state, kMotionLoop);
    EXPECT_EQ(r_->frame, 0.0f);
    r_->frame = 59.5f;
    MotionControlStatus = 0;
    Update();
    EXPECT_FLOAT_EQ(r_->frame, 0.5f);
    EXPECT_EQ(MotionControlStatus & kMotionStatusWrapped, kMotionStatusWrapped);
    // Asking for the motion that plays changes nothing.
    const uint16_t frames = r_->framesInMotion;
    r_->requested = 0;
    Update();
    EXPECT_EQ(r_->state, kMotionLoop);
    EXPECT_EQ(r_->framesInMotion, frames + 1);
}

TEST_F(MotionControlTest, CrossFadeIntoASecondMotionThenHold) {
    Update(2);
    r_->frame = 5.0f;
    r_->requested = 1;
    Update();
    ASSERT_EQ(r_->state, kMotionFading);
    EXPECT_FLOAT_EQ(r_->frame, 0.25f);
    ASSERT_NE(r_->fadeAction, nullptr);
    const Motion* fade = r_->fadeAction->motion;
    // The root's fade starts at the old pose (x 5 at frame 5) and ends at the
    // node's own position, the new motion having no keys.
    const auto* pos = static_cast<const MotionKeyVector*>(fade->keys[0].list);
    ASSERT_NE(pos, nullptr);
    EXPECT_FLOAT_EQ(pos[0].x, 5.0f);
    EXPECT_FLOAT_EQ(pos[1].x, 0.0f);
    Update(3);
    EXPECT_EQ(r_->state, kMotionOnceAndHold);
    EXPECT_EQ(fade->keys[0].list, nullptr);
    MotionControlStatus = 0;
    Update(40);
    EXPECT_FLOAT_EQ(r_->frame, 59.0f);
    r_->state = kMotionRelease;
    Update();
    EXPECT_EQ(r_->fadeAction, nullptr);
}

TEST_F(MotionControlTest, BackwardsRunsDownFromTheLastFrame) {
    Update(2);
    r_->requested = 2;
    Update();
    ASSERT_EQ(r_->state, kMotionBackwardsThenNext);
    EXPECT_FLOAT_EQ(r_->frame, 59.0f);
    MotionControlStatus = 0;
    Update(2);
    EXPECT_EQ(r_->current, 0); // the next motion
    EXPECT_EQ(r_->state, kMotionLoop);
    EXPECT_TRUE(MotionControlStatus & kMotionStatusWrapped);
}

TEST_F(MotionControlTest, LoopAtNegativeSpeedWrapsAtZeroAndMotionWithoutFramesStays) {
    Update(2);
    r_->state = kMotionLoopAtSpeed;
    r_->speed = -3.0f;
    r_->frame = 1.0f;
    Update();
    EXPECT_FLOAT_EQ(r_->frame, 58.0f);
    r_->speed = 200.0f; // several turns in one pass
    Update();
    EXPECT_GE(r_->frame, 0.0f);
    EXPECT_LT(r_->frame, 60.0f);
    r_->requested = 3;
    Update(2);
    const float f = r_->frame;
    Update(5);
    EXPECT_EQ(r_->frame, f);
}

TEST_F(MotionControlTest, VertexLinksWeldBToA) {
    Vec3 aPoints[1] = {{1, 0, 0}};
    Vec3 aNormals[1] = {{0, 1, 0}};
    Vec3 bPoints[1] = {{0, 0, 0}};
    Vec3 bNormals[1] = {{0, 0, 0}};
    Model a{aPoints, aNormals, 1, nullptr, nullptr, 0, 0, {0, 0, 0}, 1.0f, 0};
    Model b{bPoints, bNormals, 1, nullptr, nullptr, 0, 0, {0, 0, 0}, 1.0f, 0};
    rig_.nodes[1].model = &a;
    rig_.nodes[3].model = &b;
    const uint16_t pairs[2] = {0, 0};
    MotionNodeLink links[2] = {{&rig_.nodes[0], &rig_.nodes[1], &rig_.nodes[3], 1, 1, 0, 0, nullptr, pairs}, {}};
    r_->links = links;
    Update(2);
    UpdateMotionNodeLinks(nullptr, r_);
    EXPECT_EQ(links[0].indexA, 1);
    EXPECT_EQ(links[0].indexB, 3);
    UpdateMotionNodeLinks(nullptr, r_);
    // A's vertex sits at (1, 1, 0) in the world, B's node at (0, 3, 0).
    EXPECT_FLOAT_EQ(bPoints[0].x, 1.0f);
    EXPECT_FLOAT_EQ(bPoints[0].y, -2.0f);
    EXPECT_FLOAT_EQ(bNormals[0].y, 1.0f);
    r_->linkState = 2;
    UpdateMotionNodeLinks(nullptr, r_);
    EXPECT_FLOAT_EQ(bPoints[0].y, 0.0f);
    EXPECT_EQ(links[0].saved, nullptr);
}

} // namespace
