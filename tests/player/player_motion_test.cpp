// The motion state: one-shot ends, follow-ups, the blend fallback, release.
#include <gtest/gtest.h>

#include "player_fixture.h"

namespace {

struct Motions {
    Motion shortMotion{nullptr, 1, 0, 0};
    Motion longMotion{nullptr, 10, 0, 0};
    ObjectNode treeA{}, treeB{};
    Action a0{&treeA, &shortMotion};
    Action a1{&treeA, &longMotion};
    Action b1{&treeB, &longMotion};
};

TEST(PlayerMotionTest, OneShotOfOneFrameGoesToItsFollowUpAtOnce) {
    Motions m;
    const PlayerMotionEntry table[] = {
        {&m.a0, 1, kMotionOnceThenNext, 1, 1.0f, 1.0f},
        {&m.a1, 1, kMotionLoop, 1, 1.0f, 1.0f},
    };
    MotionStateRecord s{};
    s.table = table;
    s.mode = kMotionOnceThenNext;
    UpdatePlayerMotionState(&s);
    EXPECT_EQ(s.current, 1);
    EXPECT_EQ(s.requested, 1);
    EXPECT_EQ(s.mode, kMotionLoop);
    EXPECT_EQ(s.endFlag & 1, 1);
}

TEST(PlayerMotionTest, BlendModeFallsBackToItsOwnMotion) {
    Motions m;
    struct Case { Action* followAction; float blend; };
    // Another tree, or no blend: the motion starts over instead.
    const Case cases[] = {{&m.b1, 0.5f}, {&m.a1, 1.0f}};
    for (const Case& c : cases) {
        const PlayerMotionEntry table[] = {
            {&m.a1, 1, kMotionOnceThenBlend, 1, c.blend, 3.0f},
            {c.followAction, 1, kMotionLoop, 1, 1.0f, 1.0f},
        };
        MotionStateRecord s{};
        s.table = table;
        s.mode = kMotionOnceThenBlend;
        s.frame = 7.0f;
        UpdatePlayerMotionState(&s);
        EXPECT_EQ(s.current, 0);
        EXPECT_EQ(s.requested, 0);
        EXPECT_EQ(s.frameCounter, 0);
        EXPECT_EQ(s.followUp, 1);
        // The restart begins at frame 1.0, so its blend is through at once.
        EXPECT_EQ(s.mode, kMotionOnceThenBlend);
        EXPECT_EQ(s.frame, 0.0f);
    }
}

TEST(PlayerMotionTest, SetUpStartAndReleaseOnTheHeap) {
    PlayerWorld world;
    Motions m;
    const PlayerMotionEntry table[] = {
        {&m.a1, 1, kMotionLoop, 0, 1.0f, 2.0f},
        {&m.a1, 1, kMotionOnceHold, 0, 0.5f, 4.0f},
    };
    MotionStateRecord s{};
    s.table = table;
    UpdatePlayerMotionState(&s);          // set-up
    ASSERT_NE(s.transition, nullptr);
    EXPECT_EQ(s.mode, kMotionChange);
    UpdatePlayerMotionState(&s);          // start without a blend: the loop runs at once
    EXPECT_EQ(s.mode, kMotionLoop);
    for (int i = 0; i < 6; ++i) UpdatePlayerMotionState(&s);
    EXPECT_FLOAT_EQ(s.frame, 2.0f);       // 12 wrapped into 10 frames
    s.requested = 1;
    UpdatePlayerMotionState(&s);          // the blend into the new motion starts
    EXPECT_EQ(s.mode, kMotionFading);
    s.requested = 0;                      // a request during the blend waits
    UpdatePlayerMotionState(&s);
    EXPECT_EQ(s.mode, kMotionOnceHold);
    EXPECT_EQ(s.current, 1);
    for (int i = 0; i < 3; ++i) UpdatePlayerMotionState(&s);
    EXPECT_EQ(s.current, 0);              // the waiting request took over
    s.mode = kMotionRelease;
    UpdatePlayerMotionState(&s);
    EXPECT_EQ(s.transition, nullptr);
    EXPECT_EQ(GameHeapRejectedFrees(), 0u);
}

TEST(PlayerMotionTest, ReverseModesEndBelowZero) {
    Motions m;
    const PlayerMotionEntry table[] = {{&m.a1, 1, kMotionBackwardsHold, 0, 1.0f, 1.0f}};
    MotionStateRecord s{};
    s.table = table;
    s.mode = kMotionBackwardsHold;
    s.frame = 1.0f;
    UpdatePlayerMotionState(&s);
    EXPECT_EQ(s.frame, 0.0f);
    EXPECT_EQ(s.endFlag, 0);
    UpdatePlayerMotionState(&s);
    EXPECT_EQ(s.endFlag, 1);
}

TEST(PlayerMotionTest, HeadTurnsByStepsWithinItsLimits) {
    PlayerLookRecord look{};
    ObjectNode head{};
    look.headNode = &head;
    look.headTargetYaw = 20000;
    look.headYawMax = 6000;
    look.headYawMin = -6000;
    look.headPitchMax = 100;
    look.headPitchMin = -100;
    ClampHeadAngles(&look);
    EXPECT_EQ(look.headYaw, 4096);
    ClampHeadAngles(&look);
    EXPECT_EQ(look.headYaw, 6000);
    EXPECT_EQ(head.rotation[1], 6000);
    look.headTargetYaw = 0x10000 - 20000;   // the other way: negative
    for (int i = 0; i < 8; ++i) ClampHeadAngles(&look);
    EXPECT_EQ(look.headYaw, -6000);
}

// A still pose of three nodes: the root 5 up and turned a quarter about z,
// its child 2 along x, and that child's sibling 3 along z. Node 0 carries
// model A, node 1 model B.
struct PosedTree {
    Vec3 pointsA[1]{{1, 0, 0}}, normalsA[1]{{0, 0, 1}};
    Vec3 pointsB[1]{{0, 0, 0}}, normalsB[1]{{0, 1, 0}};
    Model modelA{pointsA, normalsA, 1, nullptr, nullptr, 0, 0, {0, 0, 0}, 1.0f, 0};
    Model modelB{pointsB, normalsB, 1, nullptr, nullptr, 0, 0, {0, 0, 0}, 1.0f, 0};
    ObjectNode sibling{0, nullptr, {0, 0, 3}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
    ObjectNode hand{0, &modelB, {2, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, &sibling};
    ObjectNode root{0, &modelA, {0, 5, 0}, {0, 0, 0x4000}, {1, 1, 1}, &hand, nullptr};
    Motion still{nullptr, 10, kKeyPosition | kKeyAngles, 2};
    Action action{&root, &still};
    PlayerMotionEntry table[1]{{&action, 3, kMotionLoop, 0, 1.0f, 1.0f}};
};

// Tagged points are the posed nodes in the model's own frame: where the
// player stands and how it is turned does not enter (the characters place
// them as they place the drawn model).
TEST(PlayerMotionTest, TaggedPointsArePosedInTheModelsOwnFrame) {
    PlayerWorld world;
    PosedTree t;
    const uint16_t noPairs[1] = {0};
    PlayerModelPoint points[] = {
        {&t.action, &t.hand, nullptr, 0, kPointTagged0 + 2, kNodeIndexUnresolved, kNodeIndexUnresolved, nullptr, noPairs},
        {&t.action, &t.sibling, nullptr, 1, kPointTagged0 + 5, kNodeIndexUnresolved, kNodeIndexUnresolved, nullptr,
         noPairs},
        {},
    };
    PlayerWork pw{};
    pw.motion.table = t.table;
    pw.motion.points = points;
    pw.motion.mode = kMotionLoop;
    TaskWork tw{};
    tw.position = {100, -40, 7};
    tw.rotation = {0x1000, 0x2345, 0x0800};
    EXPECT_EQ(UpdatePlayerNodePoints(&tw, nullptr, &pw), 1u); // set-up: indices resolved
    EXPECT_EQ(pw.motion.pointState, 1);
    EXPECT_EQ(points[0].indexA, 1);
    EXPECT_EQ(points[1].indexA, 2);
    ASSERT_EQ(UpdatePlayerNodePoints(&tw, nullptr, &pw), 1u);
    struct Case {
        int k;
        Vec3 position, direction;
    } cases[] = {
        // (2, 0, 0) turned a quarter about z is (0, 2, 0), plus the root's 5;
        // its x axis turns into y.
        {2, {0, 7, 0}, {0, 1, 0}},
        // (0, 0, 3) stays on z; its y axis turns into -x.
        {5, {0, 5, 3}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(pw.pointPositions[c.k].x, c.position.x, 1e-5f) << c.k;
        EXPECT_NEAR(pw.pointPositions[c.k].y, c.position.y, 1e-5f) << c.k;
        EXPECT_NEAR(pw.pointPositions[c.k].z, c.position.z, 1e-5f) << c.k;
        EXPECT_NEAR(pw.pointDirections[c.k].x, c.direction.x, 1e-5f) << c.k;
        EXPECT_NEAR(pw.pointDirections[c.k].y, c.direction.y, 1e-5f) << c.k;
        EXPECT_NEAR(pw.pointDirections[c.k].z, c.direction.z, 1e-5f) << c.k;
    }
}

// A weld of kind "B follows A" puts B's vertex where A's lies in the posed
// model; releasing the points puts the vertices back.
TEST(PlayerMotionTest, AWeldMovesTheFollowingVertexOntoTheLeadingOne) {
    PlayerWorld world;
    PosedTree t;
    const uint16_t pairs[2] = {0, 0};
    PlayerModelPoint points[] = {
        {&t.action, &t.root, &t.hand, 1, kPointWeldBFollowsA, kNodeIndexUnresolved, kNodeIndexUnresolved, nullptr, pairs},
        {},
    };
    PlayerWork pw{};
    pw.motion.table = t.table;
    pw.motion.points = points;
    pw.motion.mode = kMotionLoop;
    TaskWork tw{};
    ASSERT_EQ(UpdatePlayerNodePoints(&tw, nullptr, &pw), 1u);
    ASSERT_NE(points[0].saved, nullptr);
    ASSERT_EQ(UpdatePlayerNodePoints(&tw, nullptr, &pw), 1u);
    // A's (1, 0, 0) is posed at (0, 6, 0). B's node maps v to
    // quarter-z(v + (2, 0, 0)) + (0, 5, 0), which is (0, 6, 0) for v = (-1, 0, 0).
    EXPECT_NEAR(t.pointsB[0].x, -1.0f, 1e-5f);
    EXPECT_NEAR(t.pointsB[0].y, 0.0f, 1e-5f);
    EXPECT_NEAR(t.pointsB[0].z, 0.0f, 1e-5f);
    // A's normal (0, 0, 1) is unturned by a turn about z, so B's is the same.
    EXPECT_NEAR(t.normalsB[0].z, 1.0f, 1e-5f);
    EXPECT_EQ(t.pointsA[0].x, 1.0f); // the leading vertex stays
    pw.motion.pointState = 2;
    UpdatePlayerNodePoints(&tw, nullptr, &pw);
    EXPECT_EQ(points[0].saved, nullptr);
    EXPECT_EQ(t.pointsB[0].x, 0.0f);
    EXPECT_EQ(t.normalsB[0].y, 1.0f);
    EXPECT_EQ(GameHeapRejectedFrees(), 0u);
}

// A request for a motion of fewer nodes, made while a blend of a motion of
// more nodes runs, still gives back every key list the blend took.
TEST(PlayerMotionTest, ARequestDuringABlendLosesNoKeyLists) {
    PlayerWorld world;
    ObjectNode n2{0, nullptr, {0, 0, 1}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
    ObjectNode n1{0, nullptr, {1, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, &n2};
    ObjectNode root{0, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &n1, nullptr};
    const MotionKeyVector moves[2] = {{0, 0, 0, 0}, {9, 1, 2, 3}};
    MotionKeyEntry keys[3 * 4] = {};
    for (int n = 0; n < 3; ++n) {
        keys[n * 4].list = moves;
        keys[n * 4 + 2].count = 2;
    }
    Motion keyed{keys, 10, kKeyPosition | kKeyAngles, 2};
    Action action{&root, &keyed};
    const PlayerMotionEntry table[] = {
        {&action, 3, kMotionLoop, 0, 0.5f, 1.0f},
        {&action, 3, kMotionLoop, 0, 0.3f, 1.0f},
        {&action, 1, kMotionLoop, 0, 0.5f, 1.0f},
    };
    const uint32_t before = FreeHeapBytes();
    MotionStateRecord s{};
    s.table = table;
    for (int i = 0; i < 6; ++i) UpdatePlayerMotionState(&s);
    ASSERT_EQ(s.mode, kMotionLoop);
    s.requested = 1;
    UpdatePlayerMotionState(&s);
    ASSERT_EQ(s.mode, kMotionFading);
    s.requested = 2; // fewer nodes, while the three-node blend runs
    for (int i = 0; i < 12; ++i) UpdatePlayerMotionState(&s);
    EXPECT_EQ(s.current, 2);
    s.mode = kMotionRelease;
    UpdatePlayerMotionState(&s);
    EXPECT_EQ(s.transition, nullptr);
    EXPECT_EQ(FreeHeapBytes(), before);
    EXPECT_EQ(GameHeapRejectedFrees(), 0u);
}

// The blend into a new motion of the same tree runs, per node and channel,
// from the old motion's pose at its frame to the new motion's first key.
TEST(PlayerMotionTest, BlendKeysRunFromThePoseShownToTheNewFirstKey) {
    PlayerWorld world;
    ObjectNode root{0, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
    const MotionKeyVector movesA[2] = {{0, 0, 0, 0}, {9, 9, 18, 27}};
    const MotionKeyVector movesB[2] = {{0, 100, 0, -5}, {9, 0, 0, 0}};
    MotionKeyEntry keysA[4] = {}, keysB[4] = {};
    keysA[0].list = movesA;
    keysA[2].count = 2;
    keysB[0].list = movesB;
    keysB[2].count = 2;
    Motion a{keysA, 10, kKeyPosition | kKeyAngles, 2}, b{keysB, 10, kKeyPosition | kKeyAngles, 2};
    Action actionA{&root, &a}, actionB{&root, &b};
    const PlayerMotionEntry table[] = {
        {&actionA, 1, kMotionLoop, 0, 0.5f, 1.0f},
        {&actionB, 1, kMotionLoop, 0, 0.25f, 1.0f},
    };
    MotionStateRecord s{};
    s.table = table;
    for (int i = 0; i < 4; ++i) UpdatePlayerMotionState(&s);
    ASSERT_EQ(s.mode, kMotionLoop);
    s.frame = 3.0f;
    s.requested = 1;
    UpdatePlayerMotionState(&s);
    ASSERT_EQ(s.mode, kMotionFading);
    ASSERT_NE(s.transition, nullptr);
    const MotionKeyEntry* rec = s.transition->keys;
    ASSERT_NE(rec[0].list, nullptr);
    EXPECT_EQ(rec[2].count, 2u);
    const auto* k = static_cast<const MotionKeyVector*>(rec[0].list);
    EXPECT_EQ(k[0].frame, 0u);
    EXPECT_FLOAT_EQ(k[0].x, 3.0f); // A at frame 3 of its 0..9 run
    EXPECT_FLOAT_EQ(k[0].y, 6.0f);
    EXPECT_FLOAT_EQ(k[0].z, 9.0f);
    EXPECT_EQ(k[1].frame, 1u);
    EXPECT_FLOAT_EQ(k[1].x, 100.0f); // B's first key
    EXPECT_FLOAT_EQ(k[1].z, -5.0f);
    EXPECT_EQ(rec[1].list, nullptr); // neither motion turns the node
    EXPECT_FLOAT_EQ(s.frame, 0.25f);
    s.mode = kMotionRelease;
    UpdatePlayerMotionState(&s);
    EXPECT_EQ(GameHeapRejectedFrees(), 0u);
}

} // namespace
