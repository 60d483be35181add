// The floating bridge: plank heights and tilts from the water, the creak,
// and when a piece is solid.
#include <gtest/gtest.h>

#include <cmath>

#include "core/draw/scene_state.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/task.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"
#include "stages/tidemarl/floating_bridge.h"
#include "stages/tidemarl/sea.h"
#include "stage_object_fixture.h"

namespace {

class FloatingBridgeTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentWaterTask = nullptr;
        CameraData.position = {kBridgeX + 575.0f, 0.0f, kBridgeZ + 100.0f};
        CreateFloatingBridge();
        bridge_ = FloatingBridgeTask;
        ASSERT_NE(bridge_, nullptr);
        bridge_->exec(bridge_); // creates the pieces
    }
    void TearDown() override {
        CurrentWaterTask = nullptr;
        FloatingBridgeTask = nullptr;
        StageObjectTest::TearDown();
    }
    Task* Piece(int n) {
        Task* c = bridge_->firstChild;
        for (int i = 0; i < n && c != nullptr; ++i) c = c->next;
        return c;
    }
    void Frame() {
        bridge_->exec(bridge_);
        for (Task* c = bridge_->firstChild; c != nullptr; c = c->next) c->exec(c);
    }
    Task* bridge_ = nullptr;
};

TEST_F(FloatingBridgeTest, PiecesLieAlongTheBridge) {
    int planks = 0, ends = 0;
    for (Task* c = bridge_->firstChild; c != nullptr; c = c->next) {
        if (c->exec == BridgePlankInit) {
            EXPECT_EQ(c->work->position.x, kBridgeX + 95.0f + 40.0f * c->work->subMode);
            ++planks;
        } else if (c->exec == BridgeEndPieceInit) {
            EXPECT_EQ(c->work->position.x, kBridgeX + kBridgeLength * c->work->subMode);
            ++ends;
        }
    }
    EXPECT_EQ(planks, 25);
    EXPECT_EQ(ends, 2);
}

TEST_F(FloatingBridgeTest, CalmWaterLaysThePlanksFlatAndSilent) {
    Task* water = CreateTidemarlWaterTask();
    water->exec(water);
    Frame();
    Frame();
    for (int i = 0; i < kBridgePlanks; ++i) {
        EXPECT_FLOAT_EQ(FloatingBridgeHeights.plank[i], kBridgeY + 8.0f) << i;
        EXPECT_EQ(FloatingBridgeHeights.tilt[i], 0) << i;
    }
    EXPECT_EQ(FloatingBridgeHeights.end[0], -1.5f);
    EXPECT_EQ(bridge_->work->workWordA, 0u) << "no creak";

    // A ripple under the bridge tilts the planks and starts the creak.
    AddWaterRipple(kBridgeX + 400.0f, kBridgeZ, 0.5f, 0.5f, 3.0f);
    Frame();
    bool tilted = false;
    for (int i = 0; i < kBridgePlanks; ++i) tilted |= FloatingBridgeHeights.tilt[i] != 0;
    EXPECT_TRUE(tilted);
    EXPECT_EQ(bridge_->work->workWordA, 1u);
    // Each plank sits on the mean of the water at its two ends.
    for (int i = 0; i < kBridgePlanks; ++i) {
        const float a = GetWaterHeight(kBridgeX + 75.0f + 40.0f * i, kBridgeZ);
        const float b = GetWaterHeight(kBridgeX + 75.0f + 40.0f * (i + 1), kBridgeZ);
        EXPECT_NEAR(FloatingBridgeHeights.plank[i], (a + b) / 2.0f + kBridgeY + 9.5f, 1e-4f);
    }
    const Task* plank3 = Piece(5);
    EXPECT_EQ(plank3->work->position.y, FloatingBridgeHeights.plank[plank3->work->subMode]);
}

TEST_F(FloatingBridgeTest, WithoutWaterTheBridgeLiesHigherAndCountsAsMoving) {
    Frame();
    Frame();
    for (int i = 0; i < kBridgePlanks; ++i) EXPECT_FLOAT_EQ(FloatingBridgeHeights.plank[i], kBridgeY + 9.5f);
    EXPECT_EQ(bridge_->work->workWordA, 1u);
}

TEST_F(FloatingBridgeTest, APieceIsSolidOnlyWithinReachOfAPlayer) {
    Frame();
    Task* piece = Piece(0);
    const Vec3 at = piece->work->position;
    Task* p = CreateTask(kTaskWork, 1, NullFunction);
    PlayerTasks[1] = p;
    PlayerTaskWorks[1] = p->work;
    struct Case {
        float distance;
        bool solid;
    };
    for (const Case c : {Case{95.0f, true}, Case{95.01f, false}, Case{10.0f, true}, Case{500.0f, false}}) {
        p->work->position = {at.x, at.y + c.distance, at.z}; // slot 1 counts too
        Frame();
        EXPECT_EQ((piece->work->flags & 0x0100) != 0, c.solid) << c.distance;
    }
    CameraData.position = {kBridgeX + 575.0f, 0.0f, kBridgeZ + 1600.0f};
    p->work->position = at;
    piece->work->flags = 0;
    Frame();
    EXPECT_EQ(piece->work->flags & 0x0100, 0) << "beyond the camera's reach nothing is updated";
}

} // namespace
