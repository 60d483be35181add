// Vertex joining for a player drawn under scripted control: the three seam
// rules on two hand-built meshes, tagged points, and entries of other trees.
#include <gtest/gtest.h>

#include "event_fixture.h"
#include "seam_tree.h"
#include "events/vertex_join.h"
#include "player/player_motion.h"
#include "player/player_slots.h"

namespace {

using evtest::EventTest;

struct SeamTree : evtest::SeamTreeMeshes {
    PlayerMotionEntry table[1]{{&action, 2, kMotionLoop, 0, 1.0f, 1.0f}};
    // Saved as the models held them: A position, A normal, B position, B normal.
    Vec3 saved[4] = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
};

class VertexJoinTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        pw.motion.table = tree.table;
        pw.motion.pointState = 1;
        PlayerWorks[1] = &pw;
    }
    void TearDown() override {
        PlayerWorks[1] = nullptr;
        EventTest::TearDown();
    }
    void Use(PlayerModelPoint* list) { pw.motion.points = list; }
    static void ExpectVec(Vec3 got, Vec3 want, const char* what) {
        EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
        EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
        EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
    }
    SeamTree tree;
    PlayerWork pw{};
};

TEST_F(VertexJoinTest, EachSeamRuleMovesThePairAsItsModeSays) {
    constexpr float h = 0.70710677f;
    // A's vertex is at (1, 0, 0) in the world, B's at (3, 0, 0).
    const struct Case {
        uint8_t mode;
        Vec3 a, aNormal, b, bNormal;
    } cases[] = {
        // Average: both at (2, 0, 0); normals the normalised sum (0, 1, 1) of
        // A's (0, 0, 1) and B's turned (0, 1, 0), each in its own frame.
        {kPointWeldMidpoint, {2, 0, 0}, {0, h, h}, {0, 2, 0}, {h, 0, h}},
        // A drives B: B's vertex lands on (1, 0, 0).
        {kPointWeldBFollowsA, {1, 0, 0}, {0, 0, 1}, {0, 3, 0}, {0, 0, 1}},
        // B drives A: A's vertex lands on (3, 0, 0), with B's world normal.
        {kPointWeldAFollowsB, {3, 0, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SeamTree t;  // fresh vertices
        pw.motion.table = t.table;
        PlayerModelPoint list[] = {
            {&t.action, &t.nodeA, &t.nodeB, 1, c.mode, 0, 1, t.saved, t.pairs},
            {},
        };
        Use(list);
        EPJoinVertexes(1, &t.nodeA, &t.still, 0.0f);
        ExpectVec(t.pointsA[0], c.a, "A position");
        ExpectVec(t.normalsA[0], c.aNormal, "A normal");
        ExpectVec(t.pointsB[0], c.b, "B position");
        ExpectVec(t.normalsB[0], c.bNormal, "B normal");
        // The vertex outside the pair list is left alone.
        ExpectVec(t.pointsA[1], {9, 9, 9}, "unjoined");
    }
}

TEST_F(VertexJoinTest, AnotherTreeOrAJoinListNotReadyLeavesTheModelsAlone) {
    PlayerModelPoint list[] = {
        {&tree.otherAction, &tree.nodeA, &tree.nodeB, 1, kPointWeldMidpoint, 0, 1, tree.saved, tree.pairs},
        {},
    };
    Use(list);
    EPJoinVertexes(1, &tree.nodeA, &tree.still, 0.0f);
    ExpectVec(tree.pointsA[0], {1, 0, 0}, "other tree: A");
    ExpectVec(tree.pointsB[0], {0, 1, 0}, "other tree: B");

    list[0].action = &tree.action;
    pw.motion.pointState = 0;
    EPJoinVertexes(1, &tree.nodeA, &tree.still, 0.0f);
    ExpectVec(tree.pointsA[0], {1, 0, 0}, "not ready: A");
    // An empty slot is reported, not followed.
    EPJoinVertexes(3, &tree.nodeA, &tree.still, 0.0f);
    // Modes outside the rules are skipped.
    pw.motion.pointState = 1;
    list[0].kind = 12;
    EPJoinVertexes(1, &tree.nodeA, &tree.still, 0.0f);
    ExpectVec(tree.pointsB[0], {0, 1, 0}, "bad mode: B");
}

TEST_F(VertexJoinTest, TaggedPointsFollowThePose) {
    const uint16_t none[1] = {0};
    PlayerModelPoint list[] = {
        {&tree.action, &tree.nodeB, nullptr, 0, kPointTagged0 + 3, 1, kNodeIndexUnresolved, nullptr, none},
        {&tree.action, &tree.nodeB, nullptr, 2, 3, 1, kNodeIndexUnresolved, nullptr, none},  // not a point mode
        {},
    };
    Use(list);
    pw.pointPositions[3] = {-7, -7, -7};
    EPJoinVertexes(1, &tree.nodeA, &tree.still, 0.0f);
    // B's origin is (4, 0, 0); its x axis turns into y.
    ExpectVec(pw.pointPositions[3], {4, 0, 0}, "position");
    ExpectVec(pw.pointDirections[3], {0, 1, 0}, "direction");
}

} // namespace
