// The floating bridge: plank heights and tilts from the water, the creak,
// when a piece is solid, and the bridge as the stage's own data makes it:
// drawn, and ground a player stands on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "core/draw/scene_state.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "host/gfx/recording_device.h"
#include "objects/ground_query.h"
#include "objects/object_system.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/polygon_buffers.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"
#include "player/land/probes.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"
#include "stages/tidemarl/floating_bridge.h"
#include "stages/tidemarl/sea.h"
#include "stages/tidemarl/stage_data.h"
#include "stages/tidemarl/tidemarl.h"
#include "ground_drop.h"
#include "stage_object_fixture.h"
#include "tidemarl_binding.h"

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

// The act-0 set-up with the stage's own data bound, as the game runs it:
// the bridge and the water it floats on, drawn on the recording device.
class BoundFloatingBridgeTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        kvSetDevice(&dev_);
        kvDevCreatePolyBuffers(nullptr, 64);
        // The view from 900 before the bridge's middle, looking at it.
        kvTranslate(nullptr, -(kBridgeX + 575.0f), -60.0f, -(kBridgeZ - 900.0f));
        binding_.emplace();
        ResetLandState();
        ResetGroundCollisionCache();
        ResetGroundGatherRadius();
        camera_.position = {kBridgeX + 575.0f, 60.0f, kBridgeZ + 100.0f};
        CameraView = &camera_;
        CameraData.position = camera_.position;
        player_->work->position = {kBridgeX + 575.0f, 500.0f, kBridgeZ}; // high over the bridge: near no piece
        CurrentWaterTask = nullptr;
        CreateTidemarlAct0Tasks();
        bridge_ = FloatingBridgeTask;
        ASSERT_NE(bridge_, nullptr);
        ASSERT_NE(CurrentWaterTask, nullptr);
        Frame(); // the bridge makes its pieces
        Frame(); // and they set themselves up
    }
    void TearDown() override {
        kvSetMeshDrawCallback(nullptr);
        DestroyAllTasks();
        ResetLandState();
        CameraView = nullptr;
        CurrentWaterTask = nullptr;
        FloatingBridgeTask = nullptr;
        binding_.reset();
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
        StageObjectTest::TearDown();
    }
    // One logic pass of the act's tasks: the water, then the bridge and its
    // pieces; then the ground the next pass stands on.
    void Frame() {
        RunTaskList(6);
        RunTaskList(3);
        UpdateGroundCollisionCache();
    }
    // A ball of radius 5 dropped 40 onto (x, z) from above the deck.
    static int Drop(float x, float z, SphereSweepRecord& s) {
        return DropBall({x, kTidemarlBridgeDeck + 30.0f, z}, 5.0f, 40.0f, s);
    }
    std::vector<Task*> Pieces() {
        std::vector<Task*> out;
        for (Task* c = bridge_->firstChild; c != nullptr; c = c->next) out.push_back(c);
        return out;
    }
    Task* Plank(int i) {
        for (Task* c : Pieces())
            if (c->exec == BridgePlankExec && c->work->subMode == i) return c;
        return nullptr;
    }
    static int MeshesDrawn;
    host::gfx::RecordingDevice dev_;
    TaskWork camera_{};
    Task* bridge_ = nullptr;
    std::optional<TidemarlBinding> binding_;
};
int BoundFloatingBridgeTest::MeshesDrawn = 0;

TEST_F(BoundFloatingBridgeTest, EveryPieceIsDrawnAndHasItsOwnLandAndShapes) {
    const std::vector<Task*> pieces = Pieces();
    ASSERT_EQ(pieces.size(), 27u);
    for (Task* c : pieces) {
        const bool plank = c->exec == BridgePlankExec;
        ASSERT_TRUE(plank || c->exec == BridgeEndPieceExec);
        const int kind = c->work->subMode;
        // A node of the dynamic land, registered for the piece, with the piece's land model.
        const ObjectNode* node = static_cast<const ObjectNode*>(c->work->objectPtr);
        ASSERT_NE(node, nullptr) << kind;
        const ObjectNode* land = plank ? FloatingBridgeData.plankLand : FloatingBridgeData.endPieceLand[kind];
        ASSERT_NE(land, nullptr);
        EXPECT_EQ(node->model, land->model);
        bool registered = false;
        for (int i = 0; i < DynamicCollisionList.count; ++i)
            registered |= DynamicCollisionList.entries[i].owner == c && DynamicCollisionList.entries[i].object == node;
        EXPECT_TRUE(registered) << kind;
        ASSERT_NE(c->work->collision, nullptr);
        EXPECT_EQ(c->work->collision->entryCount, plank ? 2 : 4);
    }
    EXPECT_NE(FloatingBridgeData.endPiece[0], FloatingBridgeData.endPiece[1]) << "two different trees";
    // Each pass draws every piece within 600 of the camera: here all 27.
    MeshesDrawn = 0;
    kvSetMeshDrawCallback([] { ++MeshesDrawn; });
    Frame();
    EXPECT_GE(MeshesDrawn, 27);
    // Beyond the camera's reach (1500 from the middle) nothing is drawn.
    CameraData.position = {kBridgeX + 575.0f, 0.0f, kBridgeZ + 1600.0f};
    MeshesDrawn = 0;
    Frame();
    EXPECT_EQ(MeshesDrawn, 0);
}

TEST_F(BoundFloatingBridgeTest, APlayerStandsOnThePlanksAtTheRoadsHeight) {
    // On calm water a plank's top and a pontoon's deck lie at the deck
    // height of the road that leads onto the bridge.
    Task* plank = Plank(12);
    ASSERT_NE(plank, nullptr);
    const float x = plank->work->position.x, z = plank->work->position.z;
    EXPECT_EQ(GetGroundHeightAt(x, 40.0f, z, nullptr), kNoFloorHeight) << "nobody near: not solid";
    player_->work->position = {x, kTidemarlBridgeDeck, z};
    Frame();
    Frame();
    EXPECT_NEAR(GetGroundHeightAt(x, 40.0f, z, nullptr), kTidemarlBridgeDeck, 0.01f);
    EXPECT_NEAR(GetGroundHeightAt(x + 40.0f, 40.0f, z + 30.0f, nullptr), kTidemarlBridgeDeck, 0.01f) << "plank 13";
    // Falling onto the plank, the player comes to rest on its top, which faces up.
    SphereSweepRecord s;
    ASSERT_GE(Drop(x, z, s), 1);
    EXPECT_NEAR(s.rest.y, kTidemarlBridgeDeck + 5.0f, 0.01f);
    EXPECT_FLOAT_EQ(s.orientedNormal.y, 1.0f);
    // Far along the bridge the planks are not solid.
    EXPECT_EQ(GetGroundHeightAt(kBridgeX + 95.0f, 40.0f, z, nullptr), kNoFloorHeight);
    // The pontoon at the near end, with the player on it.
    player_->work->position = {kBridgeX, kTidemarlBridgeDeck, z};
    Frame();
    Frame();
    EXPECT_NEAR(GetGroundHeightAt(kBridgeX - 60.0f, 40.0f, z, nullptr), kTidemarlBridgeDeck, 0.01f);
    ASSERT_GE(Drop(kBridgeX - 60.0f, z, s), 1);
    EXPECT_NEAR(s.rest.y, kTidemarlBridgeDeck + 5.0f, 0.01f);
    EXPECT_FLOAT_EQ(s.orientedNormal.y, 1.0f);
    // A ripple passing under the planks drops and lifts them, and the ground
    // with them: its trough comes first, then its crest.
    player_->work->position = {x, kTidemarlBridgeDeck, z};
    AddWaterRipple(x + 100.0f, z, 0.0f, 1.0f, 10.0f);
    float lowest = kTidemarlBridgeDeck, highest = kTidemarlBridgeDeck;
    for (int i = 0; i < 80; ++i) {
        Frame();
        const float h = GetGroundHeightAt(x, 60.0f, z, nullptr);
        EXPECT_NEAR(h, plank->work->position.y + 1.0f, 0.5f) << i;
        lowest = std::min(lowest, h);
        highest = std::max(highest, h);
    }
    EXPECT_LT(lowest, kTidemarlBridgeDeck - 1.0f);
    EXPECT_GT(highest, kTidemarlBridgeDeck + 1.0f);
}

} // namespace
