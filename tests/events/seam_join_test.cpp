// Seam joining of event models and their motion control: the join rules of
// the plain and the motion-control joiners, restoring the shared vertices,
// and the cross-fade state machine with its two-key blend motion.
#include <gtest/gtest.h>

#include <vector>

#include "event_fixture.h"
#include "seam_tree.h"
#include "events/objects/actors/seam_join.h"
#include "objects/node_matrices.h"
#include "player/land/land_math.h"

namespace {

using evtest::EventTest;

struct SeamTree : evtest::SeamTreeMeshes {
    JoinTableEntry joins[2]{{&nodeA, &nodeA, &nodeB, 1, 1, kSeamNodeIndexUnknown, kSeamNodeIndexUnknown, nullptr, pairs},
                            {}};
    EventMotionEntry table[1]{{&action, 2, EventMotionState::Loop, 0, 1.0f, 1.0f}};
};

void ExpectVec(Vec3 got, Vec3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

class SeamJoinTest : public EventTest {
protected:
    Task* ModelTask() { return CreateTask(kTaskWork, 5, NullFunction); }
};

TEST_F(SeamJoinTest, ThePlainJoinerLetsADriveBInModeOneAndSkipsOtherTrees) {
    SeamTree t;
    EV_JoinModelSeams(t.joins, &t.action, 0.0f, 2, SeamJoinPhase::Build);
    EXPECT_EQ(t.joins[0].indexA, 0);
    EXPECT_EQ(t.joins[0].indexB, 1);

    // Another tree is being animated: nothing moves.
    EV_JoinModelSeams(t.joins, &t.otherAction, 0.0f, 2, SeamJoinPhase::Apply);
    ExpectVec(t.pointsB[0], {0, 1, 0}, "other tree");

    // Mode 1 here is not averaged: B's vertex lands on A's (1, 0, 0).
    EV_JoinModelSeams(t.joins, &t.action, 0.0f, 2, SeamJoinPhase::Apply);
    ExpectVec(t.pointsA[0], {1, 0, 0}, "A kept");
    ExpectVec(t.pointsB[0], {0, 3, 0}, "B on A");
    ExpectVec(t.normalsB[0], {0, 0, 1}, "B normal from A");

    // The release puts the shared vertices back as they were loaded.
    EV_JoinModelSeams(t.joins, &t.action, 0.0f, 2, SeamJoinPhase::Restore);
    EXPECT_EQ(t.joins[0].saved, nullptr);
    ExpectVec(t.pointsB[0], {0, 1, 0}, "B restored");
    ExpectVec(t.normalsB[0], {1, 0, 0}, "B normal restored");
}

TEST_F(SeamJoinTest, TheMotionControlJoinerAveragesModeOneAndItsFreeRestoresTheVertices) {
    constexpr float h = 0.70710677f;
    SeamTree t;
    Task* task = ModelTask();
    const uint32_t freeBefore = LargestFreeBlock();
    EventMotionControl* mc = EV_AllocEventMotionControl(task->work);
    ASSERT_NE(mc, nullptr);
    EXPECT_EQ(EV_GetEventMotionControl(task), mc);
    mc->table = t.table;
    mc->joins = t.joins;
    EV_JoinModelSeamsMC(task, mc);
    EXPECT_EQ(mc->joinPhase, SeamJoinPhase::Apply);
    EV_UpdateEventMotion(mc);
    EV_JoinModelSeamsMC(task, mc);
    // Both vertices meet at the midpoint (2, 0, 0) of the world with the
    // normalised sum of the two world normals.
    ExpectVec(t.pointsA[0], {2, 0, 0}, "A at the midpoint");
    ExpectVec(t.pointsB[0], {0, 2, 0}, "B at the midpoint");
    ExpectVec(t.normalsA[0], {0, h, h}, "A normal");
    ExpectVec(t.normalsB[0], {h, 0, h}, "B normal");
    ExpectVec(t.pointsA[1], {9, 9, 9}, "a vertex outside the pairs");

    EV_FreeEventMotionControl(task);
    EXPECT_EQ(task->work->workPtrB, nullptr);
    ExpectVec(t.pointsA[0], {1, 0, 0}, "A restored");
    ExpectVec(t.pointsB[0], {0, 1, 0}, "B restored");
    ExpectVec(t.normalsA[0], {0, 0, 1}, "A normal restored");
    ExpectVec(t.normalsB[0], {1, 0, 0}, "B normal restored");
    EXPECT_EQ(LargestFreeBlock(), freeBefore) << "blocks, blend and record all given back";
}

TEST_F(SeamJoinTest, EmptyTablesAndPairsPastAModelAreRefused) {
    SeamTree t;
    Task* task = ModelTask();
    EventMotionControl* mc = EV_AllocEventMotionControl(task->work);
    mc->table = t.table;
    JoinTableEntry empty[1] = {};
    mc->joins = empty;
    EV_JoinModelSeamsMC(task, mc);
    EXPECT_EQ(mc->joinPhase, SeamJoinPhase::Apply) << "an empty table is built at once";
    EV_JoinModelSeams(nullptr, &t.action, 0.0f, 2, SeamJoinPhase::Build);

    // B has one vertex: a pair naming its sixth is never written through.
    const uint16_t pastB[2] = {0, 5};
    t.joins[0].pairs = pastB;
    EV_JoinModelSeams(t.joins, &t.action, 0.0f, 2, SeamJoinPhase::Build);
    EXPECT_EQ(t.joins[0].saved, nullptr);
    EV_JoinModelSeams(t.joins, &t.action, 0.0f, 2, SeamJoinPhase::Apply);
    ExpectVec(t.pointsA[0], {1, 0, 0}, "A untouched");
    ExpectVec(t.pointsB[0], {0, 1, 0}, "B untouched");
    EV_JoinModelSeams(t.joins, &t.action, 0.0f, 2, SeamJoinPhase::Restore);
    EV_FreeEventMotionControl(task);
}

// ---- motion control ----

// A one-node tree and motions of one position key and one angle key.
struct FadeModel {
    ObjectNode node{0, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
    struct Keyed {
        MotionKeyVector pos[2];
        MotionKeyRotation ang[1];
        MotionKeyEntry record[4];
        Motion motion;
        Action action;
        Keyed(ObjectNode* n, std::vector<MotionKeyVector> p, int32_t angleZ, uint32_t frames)
            : pos{}, ang{{0, 0, 0, angleZ}}, record{}, motion{record, frames, kKeyPosition | kKeyAngles, 2},
              action{n, &motion} {
            for (size_t i = 0; i < p.size(); ++i) pos[i] = p[i];
            record[0].list = pos;
            record[1].list = ang;
            record[2].count = p.size();
            record[3].count = 1;
        }
    };
    // Motion 0: x 0 at frame 0 and 10 at frame 10 of 20, turned 0xF000.
    Keyed a{&node, {{0, 0, 0, 0}, {10, 10, 0, 0}}, 0xF000, 20};
    // Motion 1: x 30, turned 0x1000.
    Keyed b{&node, {{0, 30, 0, 0}}, 0x1000, 10};
    EventMotionEntry table[4]{
        {&a.action, 1, EventMotionState::Loop, 0, 0.25f, 1.0f},
        {&b.action, 1, EventMotionState::Loop, 0, 0.25f, 1.0f},
        {&b.action, 1, EventMotionState::OnceAndHold, 0, 1.0f, 1.0f},
        {&b.action, 1, EventMotionState::OnceThenFollow, 0, 1.0f, 1.0f},
    };
};

class EventMotionTest : public SeamJoinTest {
protected:
    void SetUp() override {
        SeamJoinTest::SetUp();
        task = ModelTask();
        mc = EV_AllocEventMotionControl(task->work);
        mc->table = m.table;
    }
    void TearDown() override {
        EV_FreeEventMotionControl(task);
        SeamJoinTest::TearDown();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) EV_UpdateEventMotion(mc);
    }
    // Runs motion 0 into its loop and on to frame f.
    void LoopAt(float f) {
        Steps(3); // start, begin change, cross-fade to 1.0 at 0.25 a step...
        while (mc->state != EventMotionState::Loop) EV_UpdateEventMotion(mc);
        while (mc->frame < f) EV_UpdateEventMotion(mc);
    }
    // The blend pose of the single node at a weight: its x and its turn of +x.
    Vec3 BlendPoint(float weight) {
        const Action pose = EV_EventMotionPose(mc);
        Matrix base;
        kvLoadIdentity(&base);
        EXPECT_EQ(CalcMotionNodeMatrices(&base, &pose, weight, -2, nullptr), 1);
        Matrix n0;
        EXPECT_EQ(GetMotionNodeMatrix(0, &n0), 1);
        return land::TransformPoint(n0, {1, 0, 0});
    }
    FadeModel m;
    Task* task = nullptr;
    EventMotionControl* mc = nullptr;
};

TEST_F(EventMotionTest, ACrossFadeRunsAtItsStepAndAStepOfOneSwitchesAtOnce) {
    LoopAt(5.0f);
    ASSERT_EQ(mc->current, 0);
    mc->requested = 1;
    EV_UpdateEventMotion(mc);
    EXPECT_EQ(mc->state, EventMotionState::CrossFade);
    EXPECT_EQ(mc->current, 1);
    EXPECT_FLOAT_EQ(mc->frame, 0.0f);
    for (int i = 0; i < 3; ++i) {
        EV_UpdateEventMotion(mc);
        EXPECT_EQ(mc->state, EventMotionState::CrossFade) << "step " << i;
    }
    EV_UpdateEventMotion(mc);
    EXPECT_EQ(mc->state, EventMotionState::Loop);
    // Into a loop the saved frame (none kept: 0) is taken, not the weight.
    EXPECT_FLOAT_EQ(mc->frame, 0.0f);
    EXPECT_EQ(mc->blend->motion->keys, nullptr) << "the transition keys are released";

    // Motion 2's step is 1.0: the weight is full at once, the next step ends it.
    mc->requested = 2;
    EV_UpdateEventMotion(mc);
    EXPECT_EQ(mc->state, EventMotionState::CrossFade);
    EXPECT_FLOAT_EQ(mc->frame, 1.0f);
    EXPECT_EQ(mc->blend->motion->keys, nullptr) << "no transition built";
    EV_UpdateEventMotion(mc);
    EXPECT_EQ(mc->state, EventMotionState::OnceAndHold);
}

TEST_F(EventMotionTest, TheBlendLeavesThePoseAtTheFrameAndTurnsTheShortWay) {
    const struct Case {
        float leaveAt;
        float x0; // motion 0's x at that frame
    } cases[] = {
        {5.0f, 5.0f},   // between its two keys
        {15.0f, 5.0f},  // past the last key: back toward the first one a motion length later
    };
    for (const Case& c : cases) {
        FadeModel fresh;
        mc->table = fresh.table;
        mc->state = EventMotionState::Start;
        mc->current = mc->requested = 0;
        LoopAt(c.leaveAt);
        ASSERT_FLOAT_EQ(mc->frame, c.leaveAt);
        mc->requested = 1;
        EV_UpdateEventMotion(mc);
        ASSERT_NE(mc->blend->motion->keys, nullptr);
        // Weight 0 is the pose left; weight 1 motion 1's first pose.
        EXPECT_NEAR(BlendPoint(0.0f).x - kvCos(0xF000), c.x0, 1e-3f) << c.leaveAt;
        EXPECT_NEAR(BlendPoint(1.0f).x - kvCos(0x1000), 30.0f, 1e-3f) << c.leaveAt;
        // Half-way the turn has passed 0, not 0x8000: +x still points along +x.
        const Vec3 half = BlendPoint(0.5f);
        EXPECT_NEAR(half.x, (c.x0 + 30.0f) / 2.0f + 1.0f, 1e-3f) << c.leaveAt;
        EXPECT_NEAR(half.y, 0.0f, 1e-3f) << c.leaveAt;
        Steps(4);
        EXPECT_EQ(mc->state, EventMotionState::Loop);
    }
}

TEST_F(EventMotionTest, PlayOnceHoldsItsLastFrameOrFollowsOn) {
    // Motion 2 plays once and holds at frame count - 1 with the flag set.
    mc->requested = 2;
    Steps(3);
    ASSERT_EQ(mc->state, EventMotionState::OnceAndHold);
    Steps(8);
    EXPECT_EQ(mc->flags, 0);
    Steps(1);
    EXPECT_FLOAT_EQ(mc->frame, 9.0f);
    EXPECT_EQ(mc->flags, kEventMotionFinished);
    Steps(5);
    EXPECT_FLOAT_EQ(mc->frame, 9.0f);
    EXPECT_EQ(mc->flags, kEventMotionFinished);

    // Motion 3 plays forward once, then motion 0 (its follow-up) loops.
    mc->requested = 3;
    Steps(2);
    ASSERT_EQ(mc->state, EventMotionState::OnceThenFollow);
    float last = mc->frame;
    for (int i = 0; i < 8; ++i) {
        EV_UpdateEventMotion(mc);
        EXPECT_GT(mc->frame, last) << "played forward";
        last = mc->frame;
    }
    EV_UpdateEventMotion(mc);
    EXPECT_EQ(mc->current, 0);
    EXPECT_EQ(mc->requested, 0);
    EXPECT_EQ(mc->state, EventMotionState::Loop);
    EXPECT_EQ(mc->flags & kEventMotionFinished, kEventMotionFinished);
    EXPECT_FLOAT_EQ(mc->frame, 0.0f);
}

TEST_F(EventMotionTest, ATreeOfMoreThanAHundredAndElevenNodesFades) {
    constexpr int kNodes = 128;
    std::vector<ObjectNode> nodes(kNodes, ObjectNode{0, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr});
    for (int i = 1; i < kNodes; ++i) {
        if (i == 1) nodes[0].child = &nodes[1];
        else nodes[i - 1].sibling = &nodes[i];
    }
    // Every node 1 along x in motion 0 and 3 in motion 1: half-way 2.
    MotionKeyVector one[1] = {{0, 1, 0, 0}}, three[1] = {{0, 3, 0, 0}};
    std::vector<MotionKeyEntry> recordsA(kNodes * 4), recordsB(kNodes * 4);
    for (int i = 0; i < kNodes; ++i) {
        recordsA[i * 4].list = one;
        recordsA[i * 4 + 2].count = 1;
        recordsB[i * 4].list = three;
        recordsB[i * 4 + 2].count = 1;
    }
    Motion a{recordsA.data(), 10, kKeyPosition | kKeyAngles, 2}, b{recordsB.data(), 10, kKeyPosition | kKeyAngles, 2};
    Action actA{nodes.data(), &a}, actB{nodes.data(), &b};
    EventMotionEntry table[2]{{&actA, kNodes, EventMotionState::Loop, 0, 0.5f, 1.0f},
                              {&actB, kNodes, EventMotionState::Loop, 0, 0.5f, 1.0f}};
    mc->table = table;
    Steps(5);
    mc->requested = 1;
    EV_UpdateEventMotion(mc);
    ASSERT_NE(mc->blend->motion->keys, nullptr);
    const Action pose = EV_EventMotionPose(mc);
    ASSERT_EQ(pose.object, nodes.data());
    ASSERT_EQ(CalcMotionNodeMatrices(nullptr, &pose, 0.5f, kNodes - 1, nullptr), 1);
    ASSERT_EQ(NodeMatrices.nodeCount, static_cast<uint32_t>(kNodes));
    Matrix last;
    ASSERT_EQ(GetMotionNodeMatrix(kNodes - 1, &last), 1);
    EXPECT_NEAR(land::TransformPoint(last, {0, 0, 0}).x, 4.0f, 1e-4f) << "root 2, the last node 2 more";
}

TEST_F(EventMotionTest, AnyOtherStateReleasesTheBlend) {
    LoopAt(2.0f);
    mc->requested = 1;
    EV_UpdateEventMotion(mc);
    ASSERT_NE(mc->blend, nullptr);
    mc->state = EventMotionState::Release;
    EV_UpdateEventMotion(mc);
    EXPECT_EQ(mc->blend, nullptr);
}

} // namespace
