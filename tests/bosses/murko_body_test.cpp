// The water creature's shared body: the mesh that trails behind a moving
// body, the feet that follow the ground, the columns, the bounded drop list
// and the turning helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bosses/common/boss_actions.h"
#include "bosses/murko/murko.h"
#include "core/heap.h"
#include "core/task.h"
#include "player_fixture.h"
#include "support/startup_drawing.h"

namespace {

// Drives the shared body functions directly on one body, work record and mesh node owned by the
// fixture, with no boss fight running. SetUp rebuilds the heap, the tasks and the fixture's
// records, so a test starts from zeroed state. A mesh test calls UseMesh first and then Step once
// a pass; the body's position and yaw between steps are its input, and the rewritten vertices its
// result. The other tests call one helper each and read its return value or the globals it fills.
class MurkoBodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitGameHeap();
        InitTaskSystem();
        InitStartupMatrixStack(); // the drop list draws when it empties
        ClearTestPlayers();
        CurrentMurkoKindRecord = &MurkoKindTable[kMurkoKind0];
        MurkoBodyDeformation = {};
        work_ = {};
        body_ = {};
        model_ = {};
        node_ = {};
    }
    void TearDown() override {
        // One last pass in state 3 runs while the mesh and its node still exist. A test that never
        // called UseMesh has a null points pointer and skips it.
        work_.deformState = 3;
        if (model_.points != nullptr) SetupMurkoBodyNodes(&body_, &work_, &node_);
        DestroyAllTasks();
        ClearTestPlayers();
    }
    // A mesh of the given vertices on its own node.
    void UseMesh(std::vector<Vec3> vertices) {
        // The model only borrows the vector's storage, so points_ must not be resized after this
        // call.
        points_ = std::move(vertices);
        model_.points = points_.data();
        model_.vertexCount = static_cast<uint32_t>(points_.size());
        node_.model = &model_;
    }
    void Step() { SetupMurkoBodyNodes(&body_, &work_, &node_); }
    TaskWork* AddPlayer(Vec3 at) { return AddTestPlayer(at); }

    TaskWork body_{};
    MurkoBodyWork work_{};
    std::vector<Vec3> points_;
    Model model_{};
    ObjectNode node_{};
};

TEST_F(MurkoBodyTest, StillBodyKeepsItsMeshUndeformed) {
    UseMesh({{3.0f, 1.0f, 0.0f}, {-3.0f, 2.0f, 0.0f}, {0.0f, 0.5f, 3.0f}, {0.0f, 0.0f, -3.0f}});
    // A copy is needed because the passes write into points_ itself.
    const std::vector<Vec3> saved = points_;
    body_.position = {50.0f, 0.0f, 50.0f};
    body_.rotation.y = 20000;
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_EQ(work_.deformState, 2);
    for (size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(points_[i].x, saved[i].x) << i;
        EXPECT_EQ(points_[i].y, saved[i].y) << i;
        EXPECT_EQ(points_[i].z, saved[i].z) << i;
    }
}

TEST_F(MurkoBodyTest, RearVerticesLagUpToSeventeenPasses) {
    // Vertex 0 in front (angle 0), vertex 2 straight behind (angle 32768),
    // vertex 3 off to the side, which lags less.
    UseMesh({{2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {-2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}});
    body_.rotation.y = 0;
    const float step = 1.0f;
    // The body moves after each pass, so the final Step sees x = 30. Seventeen entries back it
    // stood at 13, which puts the rear vertex at -2 + (13 - 30) = -19 in the body's own space.
    for (int i = 0; i < 30; ++i) {
        Step();
        body_.position.x += step;
    }
    Step();
    EXPECT_EQ(points_[0].x, 2.0f) << "the front follows the body at once";
    EXPECT_FLOAT_EQ(points_[2].x, -2.0f - 17.0f * step) << "the rear trails 17 history entries";
    // Side vertex: |diff| 16384 gives k = ((16384 x 9 - 147456) x 2) / 16384 = 0.
    EXPECT_EQ(points_[3].x, 0.0f);
    // Turned round: what was the rear is now in front.
    body_.rotation.y = 32768;
    // The move comes before the step to keep one unit between entries: at x = 31 the entry 17 back
    // is 14, so vertex 0 lands at 2 - 17 = -15.
    body_.position.x += step;
    Step();
    EXPECT_FLOAT_EQ(points_[0].x, 2.0f - 17.0f * step);
    EXPECT_EQ(points_[2].x, -2.0f);
}

TEST_F(MurkoBodyTest, FootOverAHoleSinksATenthAPass) {
    // The liquid mesh's rim: its eight feet among 332 vertices.
    std::vector<Vec3> rim(332, Vec3{1.0f, 0.0f, 1.0f});
    UseMesh(rim);
    body_.position = {0.0f, 10.0f, 0.0f};
    Step(); // set-up
    // The set-up pass does not sink the body, so five passes of 0.1 take it from 10 to 9.5.
    for (int i = 0; i < 5; ++i) Step();
    // No ground anywhere: every foot reads the hole, the body sinks 0.1 a pass.
    EXPECT_NEAR(body_.position.y, 9.5f, 1e-4f);
    EXPECT_NEAR(MurkoBodyDeformation.footOffset[0], -0.5f, 1e-4f) << "the feet ease toward the hole as slowly";
}

TEST_F(MurkoBodyTest, ColumnsAreCappedAtSixteen) {
    const Vec3 centre{0.0f, 0.0f, 0.0f};
    EXPECT_EQ(SpawnWaterColumns(&centre, 40), 16);
    EXPECT_EQ(WaterColumnCount, 16);
    for (int i = 0; i < 16; ++i) {
        // Squared distances avoid a root; the columns must lie in a ring 10 to 15 from the centre,
        // with 0.01 allowed for rounding.
        const float r2 = WaterColumns[i].offset.x * WaterColumns[i].offset.x +
                         WaterColumns[i].offset.z * WaterColumns[i].offset.z;
        EXPECT_GE(r2, 10.0f * 10.0f - 0.01f) << i;
        EXPECT_LE(r2, 15.0f * 15.0f + 0.01f) << i;
        EXPECT_GE(WaterColumns[i].scale, 0.5f);
        EXPECT_LT(WaterColumns[i].scale, 0.9f);
    }
    // The sixteen columns of the earlier call do not count against the cap.
    EXPECT_EQ(SpawnWaterColumns(&centre, 3), 3);
}

TEST_F(MurkoBodyTest, DropListHoldsTwoHundredFiftySix) {
    InitMurkoBossGlobals();
    std::vector<SmallDropRecord> drops(257);
    for (int i = 0; i < 256; ++i) EXPECT_TRUE(QueueSmallDrop(&drops[i])) << i;
    EXPECT_FALSE(QueueSmallDrop(&drops[256])) << "the 257th is not drawn";
    EXPECT_EQ(SmallDropCount, 256);
    // The list's draw task empties it for the next pass.
    for (Task* t = TaskListHeads[6]; t != nullptr; t = t->next)
        if (t->exec == DrawDropList) t->exec(t);
    EXPECT_EQ(SmallDropCount, 0);
    EXPECT_TRUE(QueueSmallDrop(&drops[256]));
}

TEST_F(MurkoBodyTest, ColourScaleChangesOnlyPositiveArguments) {
    InitMurkoBossGlobals();
    // Zero and negative both mean "keep": only the third value, 2.0, replaces its setting.
    SetMurkoColourScale(0.0f, 0.0f, 2.0f, -1.0f);
    EXPECT_EQ(SplashRingSize, 1.3f);
    EXPECT_EQ(SplashParticleSize, 1.3f);
    EXPECT_EQ(DropletSize, 2.0f);
    EXPECT_EQ(DropletSpeed, 0.2f);
}

TEST_F(MurkoBodyTest, ShortSegmentGivesDropletsButNoParticles) {
    InitMurkoBossGlobals();
    // The segment to b is 3 long, under one 3.5 spacing, and gives 0; the one to c gives 35 / 3.5
    // = 10.
    const Vec3 a{0.0f, 0.0f, 0.0f}, b{3.0f, 0.0f, 0.0f}, c{35.0f, 0.0f, 0.0f};
    EXPECT_EQ(SpawnTasksAlongSegment(&a, &b, 0), 0);
    EXPECT_EQ(SpawnTasksAlongSegment(&a, &c, 0), 10) << "one particle per 3.5 units";
}

TEST_F(MurkoBodyTest, TurnsTowardThePlayerOnEitherSide) {
    for (float side : {100.0f, -100.0f}) {
        SCOPED_TRACE(side);
        // Clears the yaw left by the first side, so both sides start from angle 0.
        body_ = {};
        TaskWork* player = AddPlayer({0.0f, 0.0f, side});
        // +z lies at +16384, -z at -16384.
        TurnTowardPlayer(&body_, &work_);
        // The cast reads the yaw as a signed 16-bit angle, so a turn the other way compares as
        // -455.
        EXPECT_EQ(static_cast<int16_t>(body_.rotation.y), side > 0 ? 455 : -455) << "one turn step toward him";
        // At 455 a pass, 36 turns reach 16380 and the 37th needs only 4 more. The remaining passes
        // check that the turn stops on the player's angle without swinging past it.
        for (int i = 0; i < 60; ++i) TurnTowardPlayer(&body_, &work_);
        EXPECT_EQ(static_cast<int16_t>(body_.rotation.y), side > 0 ? 16384 : -16384);
        // Walking now closes on him.
        work_.target = player->position;
        const float before = std::fabs(player->position.z - body_.position.z);
        // Ten passes close 6 units, or 0.6 a pass.
        for (int i = 0; i < 10; ++i) MoveTowardTarget(&body_, &work_);
        EXPECT_NEAR(std::fabs(player->position.z - body_.position.z), before - 6.0f, 0.01f);
        ClearTestPlayers();
    }
    EXPECT_EQ(AngleToPlayer(&body_.position, 0), 0) << "an empty slot";
}

TEST_F(MurkoBodyTest, FlattenedTreeStopsAtItsRoom) {
    std::vector<ObjectNode> nodes(10);
    for (int i = 0; i + 1 < 10; ++i) nodes[i].child = &nodes[i + 1];
    // Left unset on purpose for the check below: the null in out[4] has to be written by the call,
    // which keeps the last of the five places for it and so returns 4.
    ObjectNode* out[5];
    EXPECT_EQ(FlattenObjectTree(&nodes[0], out, 5), 4);
    EXPECT_EQ(out[0], &nodes[0]);
    EXPECT_EQ(out[3], &nodes[3]);
    EXPECT_EQ(out[4], nullptr);
}

TEST_F(MurkoBodyTest, EffectSlotReplacesItsOldGem) {
    Vec3 anchor{1.0f, 2.0f, 3.0f};
    Task* first = CreateMurkoEffect(&anchor, 2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(MurkoEffectSlots[2], first);
    Task* second = CreateMurkoEffect(&anchor, 2);
    EXPECT_EQ(MurkoEffectSlots[2], second);
    int gems = 0;
    // Counts the whole list, which works because this test puts nothing else on it. No pass runs
    // between the two creations, so the old gem must go within the second call.
    for (Task* t = TaskListHeads[2]; t != nullptr; t = t->next) ++gems;
    EXPECT_EQ(gems, 1) << "the old gem went when the slot was made again";
}

} // namespace
