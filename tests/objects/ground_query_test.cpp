/*
 * Builds small worlds out of flat horizontal planes, asks the ground queries what lies around a
 * point, and checks the drop shadows that rest on those answers. Each test makes its pieces with
 * the builder or registers a moving platform, hands a table or null to the world and updates it,
 * and only then queries. The flags given to a piece decide which queries see it, so the same point
 * can give different heights. The last test reads the late draw buckets to see where a shadow was
 * queued. The pass counter, draw queue and dynamic collision list are global, so tests set or
 * empty them themselves.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "core/task.h"
#include "objects/ground_query.h"
#include "tests/player/land_fixture.h"

namespace {

class GroundQueryTest : public ::testing::Test {
protected:
    LandWorld world_;
    LandBuilder b_;
};

TEST_F(GroundQueryTest, HeightQueriesSkipWaterAndPlanesAtThePoint) {
    // The last argument of FloorQuad is the plane's height. From y = 10 the planes at 8 and 6 are
    // nearer, yet the answer is 0 because neither of them is solid.
    b_.Piece(b_.Node(b_.FloorQuad(-50, -50, 50, 50, 0)), kLandSolid);
    b_.Piece(b_.Node(b_.FloorQuad(-50, -50, 50, 50, 8)), kLandWater);
    b_.Piece(b_.Node(b_.FloorQuad(-50, -50, 50, 50, 6)), kLandWaterLike);
    world_.Use(b_.Table());
    world_.Update();
    struct Case {
        float y;
        float height;
    } cases[] = {
        {10.0f, 0.0f},            // water above the floor is no ground
        {0.0f, kNoFloorHeight},   // a plane at the point is a ceiling
        {-5.0f, kNoFloorHeight},
    };
    for (const Case& c : cases) {
        // The odd starting values show what the query writes: the first angle becomes 0 even when
        // no floor is found, and the second is left alone.
        int32_t angles[3] = {7, 99, 7};
        EXPECT_EQ(GetGroundHeightAt(3, c.y, 3, angles), c.height) << c.y;
        EXPECT_EQ(angles[0], 0);
        EXPECT_EQ(angles[1], 99);
    }
    // The nearest plane in height, water included, or the solid land only.
    EXPECT_EQ(GetGroundHeightAtEx(3, 9, 3, nullptr), 8.0f);
    EXPECT_EQ(GetGroundHeightAtR5(3, 9, 3, nullptr), 0.0f);
}

TEST_F(GroundQueryTest, AxisQueryReportsWaterOnlyFromTheWideVariant) {
    b_.Piece(b_.Node(b_.FloorQuad(-50, -50, 50, 50, 0)), kLandSolid);
    b_.Piece(b_.Node(b_.FloorQuad(-50, -50, 50, 50, 3)), kLandWater);
    world_.Use(b_.Table());
    world_.Update();
    AxisProbe solid{1, 5, 1, {}};
    EXPECT_EQ(QueryGroundAndWalls(&solid), 1);
    EXPECT_EQ(solid.hits[kAxisYBelow].coordinate, 0.0f);
    EXPECT_EQ(solid.hits[kAxisXBelow].coordinate, kNoFloorHeight);
    AxisProbe all{1, 5, 1, {}};
    EXPECT_EQ(QueryGroundAndWallsEx(&all), 1);
    EXPECT_EQ(all.hits[kAxisYBelow].coordinate, 3.0f);
    EXPECT_EQ(all.hits[kAxisYBelow].flags, kLandWater);
}

TEST_F(GroundQueryTest, MovingPlatformHeightIncludesItsDisplacement) {
    MovingOwner owner({0, 1.5f, 0});
    ObjectNode* platform = b_.Node(b_.FloorQuad(-10, -10, 10, 10, 0), {0, 2, 0});
    RegisterDynamicCollision(kLandSolid | kLandRebuild, &owner.task, platform);
    world_.Use(nullptr);
    world_.Update();
    // The node stands at 2 and its owner has moved it by 1.5, which gives 3.5.
    EXPECT_EQ(GetGroundHeightAt(1, 10, 1, nullptr), 3.5f);
    // Outside the platform's reach in x and z it is not probed at all.
    EXPECT_EQ(GetGroundHeightAt(40, 10, 1, nullptr), kNoFloorHeight);
    // The owner and the platform end with this test while the list is global, so it is emptied
    // before they go.
    DynamicCollisionList.count = 0;
}

TEST_F(GroundQueryTest, ShadowQueriesStartAboveTheBodyAndPlayerShadowFindsWater) {
    b_.Piece(b_.Node(b_.FloorQuad(-50, -50, 50, 50, 0)), kLandSolid);
    b_.Piece(b_.Node(b_.FloorQuad(-50, -50, 50, 50, 12)), kLandWaterLike);
    world_.Use(b_.Table());
    world_.Update();
    TaskWork body{};
    body.position = {1, -3, 1}; // 3 below the ledge at 0
    // The plain shadow finds the floor at 0 although the body is 3 below it, so its search starts
    // above the body. The enemy shadow, from the same place, finds nothing. Neither reports the
    // water-like plane at 12.
    EXPECT_EQ(DrawDropShadow(&body, 1.0f), 0.0f);
    int32_t angles[3] = {};
    EXPECT_EQ(DrawEnemyDropShadow(&body, 1.0f, angles), kNoFloorHeight);

    ShadowGroundRecord record{};
    record.size = 1.0f;
    body.position = {1, 5, 1};
    UpdatePlayerShadowGround(&body, &record);
    EXPECT_EQ(record.floorHeight, 0.0f);
    EXPECT_EQ(record.floorFlags, kLandSolid);
    EXPECT_EQ(record.aboveHeight, 12.0f);
    EXPECT_EQ(record.aboveFlags, kLandWaterLike);
}

// The model entries queued so far, with their buckets.
std::vector<std::pair<int32_t, const LateModelEntry*>> QueuedModels() {
    std::vector<std::pair<int32_t, const LateModelEntry*>> out;
    for (int32_t b = 0; b < kLateBucketCount; ++b) {
        for (const LateDrawEntry* e = LateBucketFirst(b); e; e = e->next) {
            // Only the kind bits are compared, since the field can carry others. The cast is valid
            // just for entries that pass this test.
            if ((e->kind & kLateKindMask) == kLateModel) out.push_back({b, static_cast<const LateModelEntry*>(e)});
        }
    }
    return out;
}

TEST_F(GroundQueryTest, DropShadowsAreQueuedUnderEverythingOnTheGround) {
    b_.Piece(b_.Node(b_.FloorQuad(-50, -50, 50, 50, 0)), kLandSolid);
    world_.Use(b_.Table());
    world_.Update();
    LogicPassesLeft = 0;
    SetLateDepthBias(0.0f);
    TaskWork body{};
    body.position = {2, 10, 3};
    const float s = 1.0f / 1.3f; // 10 above the ground
    struct Case {
        const char* what;
        void (*draw)(TaskWork*);
        const Model* model;
        float height;
        float scale;
    } cases[] = {
        {"drop shadow", [](TaskWork* w) { EXPECT_EQ(DrawDropShadow(w, 1.0f), 0.0f); }, &DropShadowModel, 0.3f, s},
        {"enemy shadow", [](TaskWork* w) { EXPECT_EQ(DrawEnemyDropShadow(w, 1.0f, nullptr), 0.0f); },
         &DropShadowModel, 0.3f, s},
        {"simple shadow", [](TaskWork* w) { DrawDropShadowSimple(w, 0.0f); }, &DropShadowModel, 0.2f, s},
        {"shadow at", [](TaskWork*) {
             const int32_t angles[3] = {};
             const float at[3] = {2, 0.5f, 3};
             DrawDropShadowAt(angles, at, 0.5f);
         }, &DropShadowModel, 0.5f, 0.25f},
        {"character shadow", [](TaskWork* w) {
             ShadowGroundRecord record{};
             record.size = 1.0f;
             UpdatePlayerShadowGround(w, &record);
         }, &DropShadowModel, 0.3f, 1.0f / 1.33f},
    };
    for (const Case& c : cases) {
        // The queue is emptied for each case, so exactly one entry must be there after the draw.
        InitLateDraw();
        kvLoadIdentity(nullptr);
        // This shift goes into the queued matrix: the body's z of 3 becomes 103, while x stays 2.
        kvTranslate(nullptr, 0.0f, 0.0f, 100.0f); // the camera stands 100 back
        c.draw(&body);
        const auto queued = QueuedModels();
        ASSERT_EQ(queued.size(), 1u) << c.what;
        const auto [bucket, entry] = queued[0];
        EXPECT_EQ(entry->model, c.model) << c.what;
        EXPECT_EQ(bucket, 2) << c.what << ": before every ordinary entry";
        EXPECT_NEAR(entry->matrix.m[12], 2.0f, 1e-4f) << c.what;
        EXPECT_NEAR(entry->matrix.m[13], c.height, 1e-4f) << c.what;
        EXPECT_NEAR(entry->matrix.m[14], 103.0f, 1e-4f) << c.what;
        EXPECT_NEAR(entry->matrix.m[0], c.scale, 1e-4f) << c.what;
        // The shadow is flattened along z to 0.8 of its width: for s = 0.769 that is about 0.615.
        EXPECT_NEAR(entry->matrix.m[10], 0.8f * c.scale, 1e-4f) << c.what;
        // The bias was 0 before the draw, so whatever a shadow sets for itself has to be put back.
        EXPECT_EQ(LateDrawDepthBias, 0.0f) << c.what;
    }
    // Only the pass that draws queues a shadow.
    InitLateDraw();
    LogicPassesLeft = 1;
    DrawDropShadow(&body, 1.0f);
    LogicPassesLeft = 0;
    EXPECT_TRUE(QueuedModels().empty());
    // The square covers 10 x 10 under texture 58 of the level's list.
    EXPECT_EQ(DropShadowModel.materials[0].texture, kDropShadowTexture);
    EXPECT_EQ(DropShadowObject.model, &DropShadowModel);
}

} // namespace
