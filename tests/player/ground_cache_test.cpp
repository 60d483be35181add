#include <gtest/gtest.h>

#include <set>

#include "core/task.h"
#include "player/gravity.h"
#include "tests/player/land_fixture.h"

namespace {

class GroundCacheTest : public ::testing::Test {
protected:
    LandWorld world_;
    LandBuilder b_;
};

std::vector<const GroundTriangle*> chainOf(const ObjectNode* key) {
    std::vector<const GroundTriangle*> out;
    if (const GroundCacheRecord* r = FindGroundCacheRecord(key)) {
        for (const GroundTriangle* t = r->first; t; t = t->next) out.push_back(t);
    }
    return out;
}

bool sameVec(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST_F(GroundCacheTest, PlayerAtOriginPreparesNearPiecesWithWorldTrianglesInWindingOrder) {
    // A strip starting with the winding bit set: its first triangle is (0, 2, 1).
    Model* strip = b_.Strip({{0, 0, 0}, {0, 0, 10}, {10, 0, 0}, {10, 0, 10}}, true);
    ObjectNode* stripNode = b_.Node(strip, {5, 1, 0});
    b_.Piece(stripNode, kLandSolid);
    ObjectNode* floorNode = b_.Node(b_.FloorQuad(-20, -20, 20, 20, 0));
    b_.Piece(floorNode, kLandWaterLike);
    b_.Piece(b_.FloorQuad(-20, -20, 20, 20, 0), kLandDrawable);          // scenery only
    b_.Piece(b_.Node(b_.FloorQuad(-5, -5, 5, 5, 0), {3000, 0, 0}), kLandSolid); // far away
    world_.Use(b_.Table());
    world_.PlayerAt({0, 0, 0});
    world_.Update();

    EXPECT_EQ(GroundCandidates.landCount, 2);
    EXPECT_EQ(GroundCacheRecordsInUse(), 2);
    EXPECT_EQ(GroundTrianglesInUse(), 4);
    const auto tris = chainOf(stripNode);
    ASSERT_EQ(tris.size(), 2u);
    // In ascending centroid z; the first triangle swapped by the winding bit.
    EXPECT_TRUE(sameVec(tris[0]->a, {5, 1, 0}));
    EXPECT_TRUE(sameVec(tris[0]->b, {15, 1, 0}));
    EXPECT_TRUE(sameVec(tris[0]->c, {5, 1, 10}));
    EXPECT_TRUE(sameVec(tris[1]->a, {5, 1, 10}));
    EXPECT_TRUE(sameVec(tris[1]->b, {15, 1, 0}));
    EXPECT_TRUE(sameVec(tris[1]->c, {15, 1, 10}));
    const GroundCacheRecord* r = FindGroundCacheRecord(stripNode);
    EXPECT_FLOAT_EQ(r->windowExtent, 10.0f);
    EXPECT_EQ(r->flags, kLandSolid);
}

TEST_F(GroundCacheTest, CachedPieceIsPreparedOnceAndRebuildPiecesEveryPass) {
    ObjectNode* still = b_.Node(b_.FloorQuad(-10, -10, 10, 10, 0));
    ObjectNode* moving = b_.Node(b_.FloorQuad(-10, -10, 10, 10, 0), {0, 5, 0});
    b_.Piece(still, kLandSolid);
    b_.Piece(moving, kLandSolid | kLandRebuild);
    world_.Use(b_.Table());
    world_.Update();
    const GroundTriangle* stillFirst = chainOf(still)[0];
    ASSERT_FLOAT_EQ(chainOf(moving)[0]->a.y, 5.0f);
    still->position.y = 7.0f;  // moved without the rebuild bit: keeps its triangles
    moving->position.y = 9.0f;
    world_.Update();
    EXPECT_EQ(chainOf(still)[0], stillFirst);
    EXPECT_FLOAT_EQ(chainOf(still)[0]->a.y, 0.0f);
    EXPECT_FLOAT_EQ(chainOf(moving)[0]->a.y, 9.0f);
    EXPECT_EQ(GroundCacheRecordsInUse(), 2);
    EXPECT_EQ(GroundTrianglesInUse(), 4);
}

TEST_F(GroundCacheTest, DynamicRegistrationLimitsAndSwitch) {
    Task owner{};
    TaskWork work{};
    owner.work = &work;
    ObjectNode* node = AllocDynamicObject();
    ASSERT_NE(node, nullptr);
    *node = ObjectNode{0, b_.FloorQuad(-5, -5, 5, 5, 0), {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
    for (int i = 0; i < 257; ++i) RegisterDynamicCollision(kLandSolid, &owner, node);
    EXPECT_EQ(DynamicCollisionList.count, 256);
    EXPECT_TRUE(work.flags & kTaskDynamicCollision);
    DynamicCollisionList.count = 1;

    world_.Use(nullptr);
    world_.Update();
    EXPECT_EQ(GroundCandidates.dynamicCount, 1);
    EXPECT_NE(FindGroundCacheRecord(node), nullptr);
    // Switched off by its owner: out of the candidates, then released.
    work.flags = 0;
    world_.Update();
    EXPECT_EQ(GroundCandidates.dynamicCount, 0);
    EXPECT_EQ(FindGroundCacheRecord(node), nullptr);

    UnregisterDynamicCollision(&owner, node);
    EXPECT_EQ(DynamicCollisionList.count, 0);
    UnregisterDynamicCollision(&owner, node);
    EXPECT_EQ(DynamicCollisionList.count, 0);
    FreeDynamicObject(node);
}

TEST_F(GroundCacheTest, DynamicPoolHandsOutEveryNodeOnce) {
    FreeAllDynamicObjects();
    std::set<ObjectNode*> nodes;
    for (int i = 0; i < kDynamicObjectPoolSize; ++i) nodes.insert(AllocDynamicObject());
    EXPECT_EQ(nodes.size(), 256u);
    EXPECT_EQ(nodes.count(nullptr), 0u);
    EXPECT_EQ(AllocDynamicObject(), nullptr);
    ObjectNode outside{};
    FreeDynamicObject(&outside); // not the pool's: ignored
    EXPECT_EQ(AllocDynamicObject(), nullptr);
    FreeAllDynamicObjects();
}

// Triangles far from the piece's centre in z land in the end buckets; the
// window walk still finds them.
TEST_F(GroundCacheTest, LongPieceIsFoundFarFromItsCentre) {
    std::vector<Vec3> pts;
    std::vector<int16_t> polys;
    for (int i = 0; i < 60; ++i) {
        const float z = -3000.0f + 100.0f * static_cast<float>(i);
        const int16_t base = static_cast<int16_t>(pts.size());
        pts.insert(pts.end(), {{-50, 0, z}, {-50, 0, z + 100}, {50, 0, z}, {50, 0, z + 100}});
        polys.insert(polys.end(), {base, static_cast<int16_t>(base + 1), static_cast<int16_t>(base + 2), static_cast<int16_t>(base + 3)});
    }
    // Shuffle the quads so that bucket order and insertion order disagree.
    for (size_t i = 0; i + 8 <= polys.size(); i += 8) std::swap_ranges(polys.begin() + i, polys.begin() + i + 4, polys.begin() + i + 4);
    ObjectNode* node = b_.Node(b_.MeshModel(pts, kMeshQuads, polys, 60));
    b_.Piece(node, kLandSolid);
    world_.Use(b_.Table());
    for (float z : {-2950.0f, -1500.0f, 20.0f, 1700.0f, 2950.0f}) {
        world_.PlayerAt({0, 10, z});
        world_.Update();
        SphereSweepRecord s = MakeSweep(5.0f, {0, 10, z}, {0, -10, 0});
        ASSERT_EQ(world_.Sweep(s), 1) << "z " << z;
        EXPECT_FLOAT_EQ(s.rest.y, 5.0f);
    }
}

TEST_F(GroundCacheTest, NodeWithoutModelStillHasItsChildrenCollide) {
    ObjectNode* child = b_.Node(b_.FloorQuad(-10, -10, 10, 10, 0), {0, 2, 0});
    ObjectNode* root = b_.Node(nullptr, {0, 1, 0});
    root->child = child;
    b_.Piece(root, kLandSolid).radius = 30.0f;
    world_.Use(b_.Table());
    world_.Update();
    const auto tris = chainOf(root);
    ASSERT_EQ(tris.size(), 2u);
    EXPECT_FLOAT_EQ(tris[0]->a.y, 3.0f);
}

TEST_F(GroundCacheTest, LongStripIsReadWholeAndBadIndicesAreSkipped) {
    std::vector<Vec3> pts;
    for (int i = 0; i < 1030; ++i) pts.push_back({static_cast<float>(i / 2), 0.0f, static_cast<float>(i % 2)});
    std::vector<int16_t> polys{static_cast<int16_t>(1030)};
    for (int i = 0; i < 1030; ++i) polys.push_back(static_cast<int16_t>(i));
    // A second strip after it, then one naming a vertex that does not exist.
    polys.insert(polys.end(), {3, 0, 1, 2, 3, 0, 1, 5000});
    ObjectNode* node = b_.Node(b_.MeshModel(pts, kMeshStrips, polys, 3));
    b_.Piece(node, kLandSolid).radius = 2000.0f;
    world_.Use(b_.Table());
    world_.Update();
    EXPECT_EQ(chainOf(node).size(), 1022u + 1u);
}

TEST_F(GroundCacheTest, GatherSeesOnlyCandidatesNearThePoint) {
    b_.Piece(b_.Node(b_.FloorQuad(-10, -10, 10, 10, 0)), kLandSolid);
    world_.Use(b_.Table());
    world_.Update();
    GatherGroundNearPoint(0, 0, 0, 5.0f);
    EXPECT_EQ(GroundList.count, 1);
    GatherGroundNearPoint(100, 0, 0, 5.0f);
    EXPECT_EQ(GroundList.count, 0);
    // The player far away: the piece is no candidate any more.
    world_.PlayerAt({2000, 0, 0});
    world_.Update();
    GatherGroundNearPoint(0, 0, 0, 5.0f);
    EXPECT_EQ(GroundList.count, 0);
}

TEST_F(GroundCacheTest, GravityFromAngles) {
    SetGravityFromAngles(0, 0);
    EXPECT_FLOAT_EQ(Gravity.y, -1.0f);
    EXPECT_EQ(Gravity.angleX, 0);
    EXPECT_EQ(Gravity.angleZ, 0);
    SetGravityFromAngles(0x1000, 0);
    EXPECT_FLOAT_EQ(Gravity.x, 0.0f);
    EXPECT_LT(Gravity.z, 0.0f);
    EXPECT_NEAR(Gravity.angleX, 0x1000, 2);
    ResetGravityVector();
}

} // namespace

namespace {

// A floor of the given cell size over 100 x 100 units around the origin,
// two triangles per cell, in one piece.
Model* FineFloor(LandBuilder& b, float cell) {
    const int n = static_cast<int>(100.0f / cell);
    std::vector<Vec3> pts;
    for (int i = 0; i <= n; ++i)
        for (int k = 0; k <= n; ++k) pts.push_back({-50.0f + cell * i, 0.0f, -50.0f + cell * k});
    std::vector<int16_t> quads;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) {
            const int16_t a = static_cast<int16_t>(i * (n + 1) + k);
            quads.insert(quads.end(), {a, static_cast<int16_t>(a + 1), static_cast<int16_t>(a + n + 1),
                                       static_cast<int16_t>(a + n + 2)});
        }
    return b.MeshModel(pts, kMeshQuads, quads, static_cast<uint16_t>(n * n));
}

} // namespace

// Finely cut ground puts far more triangles within a sweep's reach than the
// collision list holds: the list keeps the nearest, so the floor right
// under a falling sphere is always among them.
TEST_F(GroundCacheTest, AFullCollisionListKeepsTheFloorUnderTheSphere) {
    for (float cell : {1.25f, 2.0f, 3.125f, 5.0f}) {
        ResetGroundCollisionCache();
        LandBuilder b;
        b.Piece(b.Node(FineFloor(b, cell)), kLandSolid);
        world_.Use(b.Table());
        for (Vec3 at : {Vec3{0, 16, 0}, Vec3{-31.3f, 16, 22.7f}, Vec3{40.2f, 16, -44.9f}}) {
            world_.PlayerAt(at);
            world_.Update();
            SphereSweepRecord s = MakeSweep(6.0f, at, {0, -15, 0});
            EXPECT_EQ(world_.Sweep(s), 1) << "cell " << cell << " at " << at.x << "," << at.z;
            EXPECT_NEAR(s.rest.y, 6.0f, 1e-3f) << "cell " << cell << " at " << at.x << "," << at.z;
            EXPECT_LE(GroundCollisionList.count, kGroundCollisionListSize);
        }
        world_.Use(nullptr);
        world_.Update();
    }
}

// A small sphere moving fast onto a large triangle starts outside the
// piece's bounding sphere and farther from the triangle's centre than the
// older listing bound: gathered and listed within its whole reach, it lands.
TEST_F(GroundCacheTest, AFastSmallSphereLandsOnALargeTriangle) {
    // Circumradius 100 around the origin, one corner at +x.
    const float r = 100.0f, h = r * 0.8660254f;
    Model* big = b_.MeshModel({{r, 0, 0}, {-r / 2, 0, h}, {-r / 2, 0, -h}}, kMeshTriangles, {0, 2, 1}, 1);
    b_.Piece(b_.Node(big), kLandSolid);
    world_.Use(b_.Table());
    world_.PlayerAt({150, 20, 0});
    world_.Update();
    SphereSweepRecord s = MakeSweep(1.0f, {150, 20, 0}, {-60, -20, 0});
    ASSERT_EQ(world_.Sweep(s), 1);
    EXPECT_NEAR(s.rest.y, 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(s.orientedNormal.y, 1.0f);
}

namespace {

int ChainLength(const ObjectNode* key) { return static_cast<int>(chainOf(key).size()); }

// The triangle pool hands out 16383 nodes (never its last). A piece that runs
// it dry keeps what it got and stays so; a piece prepared after it stays
// cached empty until it is forgotten; a piece that leaves the candidates
// gives its triangles back.
TEST_F(GroundCacheTest, ARunDryTrianglePoolKeepsPartialPiecesUntilTheyAreReleased) {
    // 20000 triangles on three shared vertices, 300 to the left of the
    // origin; a floor quad of two triangles 300 to the right.
    std::vector<int16_t> indices;
    for (int i = 0; i < 20000; ++i) indices.insert(indices.end(), {0, 1, 2});
    Model* many = b_.MeshModel({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 0}}, kMeshTriangles, indices, 20000);
    ObjectNode* big = b_.Node(many, {-300, 0, 0});
    ObjectNode* small = b_.Node(b_.FloorQuad(-5, -5, 5, 5, 0), {300, 0, 0});
    b_.Piece(big, kLandSolid);
    b_.Piece(small, kLandSolid);
    world_.Use(b_.Table());
    world_.PlayerAt({0, 0, 0});
    for (int pass = 0; pass < 2; ++pass) {
        world_.Update();
        EXPECT_EQ(GroundTrianglesInUse(), 16383) << pass;
        EXPECT_EQ(ChainLength(big), 16383) << pass;
        EXPECT_NE(FindGroundCacheRecord(small), nullptr) << pass;
        EXPECT_EQ(ChainLength(small), 0) << pass;   // not completed on a later pass
    }
    // 600 right: the big piece is out of reach and is released.
    world_.PlayerAt({600, 0, 0});
    world_.Update();
    EXPECT_EQ(FindGroundCacheRecord(big), nullptr);
    EXPECT_EQ(GroundTrianglesInUse(), 0);
    EXPECT_EQ(ChainLength(small), 0);
    // Forgotten, the small piece is prepared anew, whole.
    ForgetGroundEntry(small);
    world_.Update();
    EXPECT_EQ(ChainLength(small), 2);
    EXPECT_EQ(GroundTrianglesInUse(), 2);
    EXPECT_EQ(GroundCacheRecordsInUse(), 1);
}

// 128 dynamic and 128 land candidates want 256 records; the pool gives 255
// (never its last), so the last chosen piece, the last land entry, waits
// until a record comes free, and then is prepared.
TEST_F(GroundCacheTest, ARunDryRecordPoolLeavesTheLastPieceForALaterPass) {
    FreeAllDynamicObjects();
    Model* tile = b_.FloorQuad(-1, -1, 1, 1, 0);
    std::vector<Task> owners(128);
    std::vector<TaskWork> works(128);
    std::vector<ObjectNode*> dynamic;
    for (int i = 0; i < 128; ++i) {
        owners[i].work = &works[i];
        ObjectNode* node = AllocDynamicObject();
        ASSERT_NE(node, nullptr);
        *node = ObjectNode{0, tile, {static_cast<float>(i), 0, 5}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
        RegisterDynamicCollision(kLandSolid, &owners[i], node);
        dynamic.push_back(node);
    }
    std::vector<ObjectNode*> land;
    for (int i = 0; i < 130; ++i) {
        land.push_back(b_.Node(tile, {static_cast<float>(i), 0, -5}));
        b_.Piece(land.back(), kLandSolid);
    }
    world_.Use(b_.Table());
    world_.PlayerAt({64, 0, 0});
    world_.Update();
    EXPECT_EQ(GroundCandidates.dynamicCount, 128);
    EXPECT_EQ(GroundCandidates.landCount, 128);   // entries 128 and 129 dropped
    EXPECT_EQ(GroundCacheRecordsInUse(), 255);
    EXPECT_NE(FindGroundCacheRecord(land[126]), nullptr);
    EXPECT_EQ(FindGroundCacheRecord(land[127]), nullptr);
    EXPECT_EQ(FindGroundCacheRecord(land[128]), nullptr);
    world_.Update();   // still no record free
    EXPECT_EQ(FindGroundCacheRecord(land[127]), nullptr);
    // One object goes: its record is released and the waiting piece prepared.
    UnregisterDynamicCollision(&owners[5], dynamic[5]);
    world_.Update();
    EXPECT_EQ(FindGroundCacheRecord(dynamic[5]), nullptr);
    EXPECT_NE(FindGroundCacheRecord(land[127]), nullptr);
    EXPECT_EQ(ChainLength(land[127]), 2);
    EXPECT_EQ(GroundCacheRecordsInUse(), 255);
    for (int i = 0; i < 128; ++i) UnregisterDynamicCollision(&owners[i], dynamic[i]);
    FreeAllDynamicObjects();
    world_.Use(nullptr);
    world_.Update();
}

} // namespace

namespace {

// After the cache is marked dirty one update takes every collision piece,
// however far and whether or not its owner offers it now; the next update
// goes back to the pieces near the players.
TEST_F(GroundCacheTest, ADirtyCacheTakesEveryPieceForOneUpdate) {
    FreeAllDynamicObjects();
    Model* tile = b_.FloorQuad(-1, -1, 1, 1, 0);
    Task owner{};
    TaskWork work{};
    owner.work = &work;
    ObjectNode* node = AllocDynamicObject();
    ASSERT_NE(node, nullptr);
    *node = ObjectNode{0, tile, {3000, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
    RegisterDynamicCollision(kLandSolid, &owner, node);
    work.flags &= ~kTaskDynamicCollision;   // not offered at present
    ObjectNode* nearPiece = b_.Node(tile, {0, 0, 0});
    ObjectNode* farPiece = b_.Node(tile, {3000, 0, 0});
    ObjectNode* scenery = b_.Node(tile, {0, 0, 0});
    b_.Piece(nearPiece, kLandSolid);
    b_.Piece(farPiece, kLandWaterLike);
    b_.Piece(scenery, kLandDrawable);
    world_.Use(b_.Table());
    world_.PlayerAt({0, 0, 0});
    world_.Update();
    EXPECT_EQ(GroundCandidates.dynamicCount, 0);
    EXPECT_EQ(GroundCandidates.landCount, 1);

    SetGroundCacheDirty();
    world_.Update();
    EXPECT_EQ(GroundCandidates.dynamicCount, 1);
    EXPECT_EQ(GroundCandidates.landCount, 2);   // not the scenery
    EXPECT_NE(FindGroundCacheRecord(node), nullptr);
    EXPECT_NE(FindGroundCacheRecord(farPiece), nullptr);
    EXPECT_EQ(FindGroundCacheRecord(scenery), nullptr);

    world_.Update();
    EXPECT_EQ(GroundCandidates.dynamicCount, 0);
    EXPECT_EQ(GroundCandidates.landCount, 1);
    EXPECT_EQ(FindGroundCacheRecord(farPiece), nullptr);
    EXPECT_EQ(FindGroundCacheRecord(node), nullptr);
    UnregisterDynamicCollision(&owner, node);
    FreeAllDynamicObjects();
}

} // namespace
