#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <span>

#include "core/task.h"
#include "objects/ground_query.h"
#include "tests/player/land_fixture.h"

namespace {

class ProbeTest : public ::testing::Test {
protected:
    // One piece made of the model, prepared around the origin.
    ObjectNode* Prepare(Model* m, uint32_t flags = kLandSolid, Vec3 at = {0, 0, 0}) {
        ObjectNode* n = b_.Node(m, at);
        b_.Piece(n, flags);
        world_.Use(b_.Table());
        world_.Update();
        return n;
    }
    LandWorld world_;
    LandBuilder b_;
};

TEST_F(ProbeTest, SphereSweptOntoAFloorRestsOneRadiusAbove) {
    Prepare(b_.FloorQuad(-50, -50, 50, 50, 0));
    struct Case {
        Vec3 from, move;
        int hits;
    } cases[] = {
        {{0, 20, 0}, {0, -30, 0}, 1},  // falls through the floor's band
        {{3, 5, 4}, {0, 0, 0}, 1},     // zero move touching at exactly one radius
        {{0, 20, 0}, {0, -5, 0}, 0},   // stops short
        {{0, 20, 0}, {1, -200, 0}, 1}, // long move, sampled every half radius
    };
    for (const Case& c : cases) {
        SphereSweepRecord s = MakeSweep(5.0f, c.from, c.move);
        EXPECT_EQ(world_.Sweep(s), c.hits);
        if (!c.hits) continue;
        EXPECT_FLOAT_EQ(s.rest.y, 5.0f);
        EXPECT_FLOAT_EQ(s.orientedNormal.y, 1.0f);
        EXPECT_FLOAT_EQ(s.contact.y, 0.0f);
        EXPECT_FLOAT_EQ(s.rest.x, c.from.x);
    }
    SphereSweepRecord none = MakeSweep(0.0f, {0, 1, 0}, {0, -5, 0});
    EXPECT_EQ(world_.Sweep(none), 0);
}

TEST_F(ProbeTest, TwoSidedTriangleHitFromBelowFacesDown) {
    Prepare(b_.FloorQuad(-50, -50, 50, 50, 0, kMaterialTwoSided));
    SphereSweepRecord s = MakeSweep(5.0f, {0, -20, 0}, {0, 30, 0});
    ASSERT_EQ(world_.Sweep(s), 1);
    EXPECT_FLOAT_EQ(s.orientedNormal.y, -1.0f);
    EXPECT_FLOAT_EQ(s.normal.y, 1.0f);
    EXPECT_FLOAT_EQ(s.rest.y, -5.0f);
    EXPECT_EQ(s.angleX, 0);
}

TEST_F(ProbeTest, SweepIntoAWallRestsOneRadiusInFront) {
    Prepare(b_.Wall(0, -50, 50, -50, 50));
    SphereSweepRecord s = MakeSweep(4.0f, {20, 0, 0}, {-30, 0, 0});
    ASSERT_EQ(world_.Sweep(s), 1);
    EXPECT_NEAR(s.rest.x, 4.0f, 1e-3f);
    EXPECT_NEAR(s.orientedNormal.x, 1.0f, 1e-4f);
    EXPECT_NEAR(s.slide.x, 0.0f, 1e-3f);
    EXPECT_NEAR(s.normalPart.x, -30.0f, 1e-3f);
}

TEST_F(ProbeTest, FloorAndCeilingAroundAPoint) {
    ObjectNode* low = Prepare(b_.FloorQuad(-50, -50, 50, 50, 0));
    struct Case {
        float y;
        bool floor, ceiling;
    } cases[] = {{10, true, false}, {0, false, true}, {-3, false, true}};
    for (const Case& c : cases) {
        FloorCeilingProbe p{1, c.y, 1, {}, {}};
        GetFloorOnLandObject(&p, low);
        EXPECT_EQ(p.floor.found != 0, c.floor) << c.y;
        EXPECT_EQ(p.ceiling.found != 0, c.ceiling) << c.y;
        EXPECT_EQ((c.floor ? p.floor : p.ceiling).coordinate, 0.0f);
        EXPECT_EQ((c.floor ? p.floor : p.ceiling).flags, kLandSolid);
    }
}

TEST_F(ProbeTest, RampHeightAndAnglesFromEveryProbe) {
    // Rises 50 over 100 in x: height at x = 20 is 35 (the ramp starts at -50).
    ObjectNode* ramp = Prepare(b_.Ramp(-50, -50, 50, 50, 0, 50));
    FloorCeilingProbe f{20, 100, 0, {}, {}};
    ASSERT_TRUE(GetFloorOnLandObject(&f, ramp));
    EXPECT_NEAR(f.floor.coordinate, 35.0f, 1e-4f);
    EXPECT_EQ(f.floor.angleZ, 4836); // the normal leans to -x: atan(0.5)
    LandProbe o{20, 30, 0, {}};
    ASSERT_TRUE(ProbeObjectGround(&o, ramp));
    EXPECT_NEAR(o.hit.coordinate, 35.0f, 1e-4f);
    RayProbe ray{};
    ray.maxDistance = 0.0f; // 400 units
    ray.origin = {20, 300, 0};
    ray.direction = {0, -1, 0};
    ASSERT_TRUE(ProbeGroundBelow(&ray));
    EXPECT_NEAR(ray.hitPoint.y, 35.0f, 0.05f);
    EXPECT_NEAR(ray.hitPoint.x, 20.0f, 0.05f);
    EXPECT_NEAR(ray.hitDistance, 265.0f, 0.05f);
    FloorCeilingProbe direct{20, 100, 0, {}, {}};
    ASSERT_TRUE(SphereHitsLandObject(&direct, ramp));
    EXPECT_NEAR(direct.floor.coordinate, 35.0f, 1e-4f);
}

TEST_F(ProbeTest, AxisProbeFindsFloorAndWall) {
    b_.Piece(b_.Node(b_.FloorQuad(-50, -50, 50, 50, 0)), kLandSolid);
    b_.Piece(b_.Node(b_.Wall(10, -50, 50, -50, 50)), kLandSolid);
    world_.Use(b_.Table());
    world_.Update();
    AxisProbe p{};
    p.x = 0;
    p.y = 5;
    p.z = 0;
    for (int i = 0; i < 2; ++i) {
        AxisProbe one{0, 5, 0, {}};
        ProbeVerticalHits(&one, b_.Table()->entries[i].object);
        for (int k = 0; k < kAxisHitCount; ++k) {
            if (one.hits[k].found) p.hits[k] = one.hits[k];
        }
    }
    EXPECT_TRUE(p.hits[kAxisYBelow].found);
    EXPECT_FLOAT_EQ(p.hits[kAxisYBelow].coordinate, 0.0f);
    EXPECT_TRUE(p.hits[kAxisXAbove].found);
    EXPECT_FLOAT_EQ(p.hits[kAxisXAbove].coordinate, 10.0f);
    EXPECT_FALSE(p.hits[kAxisZAbove].found);
}

TEST_F(ProbeTest, SegmentProbeNeedsAStrictInsideHitFromTheFront) {
    // One triangle: (0,0,0), (0,0,10), (10,0,0), normal up.
    ObjectNode* tri = Prepare(b_.MeshModel({{0, 0, 0}, {0, 0, 10}, {10, 0, 0}}, kMeshTriangles, {0, 1, 2}, 1));
    struct Case {
        const char* name;
        Vec3 origin, vector;
        bool hit;
    } cases[] = {
        {"through the middle", {2, 5, 2}, {0, -10, 0}, true},
        {"exactly on an edge", {0, 5, 3}, {0, -10, 0}, false},
        {"from behind", {2, -5, 2}, {0, 10, 0}, false},
        {"starting on the face", {2, 0, 2}, {0, -10, 0}, false},
        {"too short", {2, 5, 2}, {0, -4, 0}, false},
    };
    for (const Case& c : cases) {
        GroundSegmentProbe p{};
        p.origin = c.origin;
        p.vector = c.vector;
        EXPECT_EQ(ProbeGroundAtPoint(&p, nullptr) != nullptr, c.hit) << c.name;
        if (c.hit) {
            EXPECT_FLOAT_EQ(p.t, 0.5f);
            EXPECT_FLOAT_EQ(p.hitPoint.y, 0.0f);
        }
    }
    GroundSegmentProbe preferred{};
    preferred.origin = {2, 5, 2};
    preferred.vector = {0, -10, 0};
    preferred.flags = 0x77;
    EXPECT_EQ(ProbeGroundAtPoint(&preferred, tri), tri);
    EXPECT_EQ(preferred.flags, 0x77u);
}

TEST_F(ProbeTest, SphereTouchesGroundReportsTheLowerOfTwoStackedFloors) {
    b_.Piece(b_.Node(b_.FloorQuad(-50, -50, 50, 50, 0)), kLandSolid);
    b_.Piece(b_.Node(b_.FloorQuad(-50, -50, 50, 50, 4)), kLandSolid);
    world_.Use(b_.Table());
    world_.Update();
    FloorCeilingProbe p{0, 10, 0, {}, {}};
    ASSERT_TRUE(SphereTouchesGround(&p, 5.0f));
    EXPECT_TRUE(p.floor.found);
    EXPECT_FLOAT_EQ(p.floor.coordinate, 0.0f);
    EXPECT_FALSE(p.ceiling.found);
}

TEST_F(ProbeTest, UncachedPieceYieldsNothing) {
    ObjectNode* stray = b_.Node(b_.FloorQuad(-50, -50, 50, 50, 0));
    FloorCeilingProbe p{0, 10, 0, {}, {}};
    EXPECT_EQ(GetFloorOnLandObject(&p, stray), 0);
    LandProbe o{0, 10, 0, {}};
    EXPECT_EQ(ProbeObjectGround(&o, stray), 0);
    SphereSweepRecord s = MakeSweep(5.0f, {0, 10, 0}, {0, -10, 0});
    EXPECT_EQ(SweepSphereAgainstGround(&s, stray), 0);
    // The direct probe reads the model itself.
    EXPECT_EQ(SphereHitsLandObject(&p, stray), 1);
}

// The direct probe follows its piece: after each change to the node, to its
// model or to the model's points (with the land reset, as a new stage has
// it), the floor is where the piece now puts it, not where it was.
TEST_F(ProbeTest, DirectProbeFollowsItsPieceAfterEveryChange) {
    Model* low = b_.FloorQuad(-50, -50, 50, 50, 3);
    Model* high = b_.FloorQuad(-50, -50, 50, 50, 9);
    ObjectNode* piece = Prepare(low);
    auto floorAt = [&]() {
        FloorCeilingProbe p{1, 40, 1, {}, {}};
        EXPECT_EQ(SphereHitsLandObject(&p, piece), 1);
        return p.floor.found ? p.floor.coordinate : NAN;
    };
    struct Step {
        const char* change;
        std::function<void()> apply;
        float floor;
    } steps[] = {
        {"as placed", [] {}, 3.0f},
        {"raised 7", [&] { piece->position.y = 7.0f; }, 10.0f},
        {"scaled twice in y", [&] { piece->scale.y = 2.0f; }, 13.0f},
        {"place ignored", [&] { piece->flags = kNodeNoTranslate; }, 6.0f},
        {"other model", [&] { piece->model = high; }, 18.0f},
        {"back as placed", [&] { *piece = ObjectNode{0, low, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr}; }, 3.0f},
    };
    for (const Step& s : steps) {
        s.apply();
        EXPECT_FLOAT_EQ(floorAt(), s.floor) << s.change;
    }
    // The same model record with new points, after the land is reset.
    for (Vec3& v : std::span(low->points, low->vertexCount)) v.y = 5.0f;
    ResetGroundCollisionCache();
    EXPECT_FLOAT_EQ(floorAt(), 5.0f);
}

// Random spheres swept at random floors and walls never end inside them:
// either the sweep reports the surface and puts the sphere one radius in
// front of it, or the end point lies clear of it.
TEST_F(ProbeTest, RandomSweepsNeverEndInsideTheSurface) {
    uint32_t seed = 12345;
    auto rnd = [&](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    int hits = 0;
    for (int round = 0; round < 300; ++round) {
        LandBuilder b;
        const bool wall = round % 2 == 1;
        const float level = rnd(-20, 20);
        Model* m = wall ? b.Wall(level, -60, 60, -60, 60) : b.FloorQuad(-60, -60, 60, 60, level);
        b.Piece(b.Node(m), kLandSolid);
        world_.Use(b.Table());
        const float r = rnd(1, 12);
        // Start on the front side, clear of the surface.
        const float clear = rnd(r + 0.01f, 40);
        Vec3 p{rnd(-40, 40), rnd(-40, 40), rnd(-40, 40)};
        if (wall) p.x = level + clear;
        else p.y = level + clear;
        const Vec3 move{rnd(-60, 60), rnd(-60, 60), rnd(-60, 60)};
        world_.PlayerAt(p);
        world_.Update();
        SphereSweepRecord s = MakeSweep(r, p, move);
        const bool hit = world_.Sweep(s) > 0;
        if (hit) {
            ++hits;
            const float restHeight = wall ? s.rest.x - level : s.rest.y - level;
            EXPECT_NEAR(restHeight, r, 1e-3f) << "round " << round;
        } else {
            // Without a hit the sphere must not have entered the surface's
            // band through its face.
            const Vec3 end = land::Add(p, move);
            const float h0 = clear, h1 = wall ? end.x - level : end.y - level;
            if (h1 <= r) {
                const Vec3 q = land::Add(p, land::Scale(move, (h0 - r) / (h0 - h1)));
                const float u = wall ? q.y : q.x;
                EXPECT_FALSE(std::fabs(u) < 50.0f && std::fabs(q.z) < 50.0f) << "round " << round;
            }
        }
        world_.~LandWorld();
        new (&world_) LandWorld();
    }
    EXPECT_GT(hits, 30);
}

// The near probe skips a triangle whose first vertex lies beyond the reach of
// the piece's size class (flag bits 29-30): 220, 202, 101 or about 30.3
// units, compared squared (48400, 40804, 10201, 918.09).
TEST_F(ProbeTest, NearProbeReachesAsFarAsTheSizeClassAllows) {
    struct Case {
        uint32_t sizeClass;
        float firstVertexX;   // the point is (0, 5, 0): squared distance x^2 + 25
        bool found;
    } cases[] = {
        {0, 219, true}, {0, 220, false},     // 47986 / 48425 against 48400
        {1, 201, true}, {1, 202, false},     // 40426 / 40829 against 40804
        {2, 100, true}, {2, 101, false},     // 10025 / 10226 against 10201
        {3, 29, true}, {3, 30, false},       // 866 / 925 against 918.09
    };
    for (const Case& c : cases) {
        // One floor triangle at y 0 around the point, its first vertex along +x.
        ObjectNode* piece = b_.Node(b_.MeshModel({{c.firstVertexX, 0, 0}, {-400, 0, 400}, {-400, 0, -400}},
                                                 kMeshTriangles, {0, 1, 2}, 1));
        FloorCeilingProbe p{0, 5, 0, {}, {}};
        const uint32_t flags = kLandSolid | (c.sizeClass << kLandSizeClassShift);
        EXPECT_EQ(ProbeLandObjectNear(&p, piece, flags), c.found ? 1 : 0) << c.sizeClass << " " << c.firstVertexX;
        EXPECT_EQ(p.floor.found, c.found ? 1u : 0u) << c.sizeClass << " " << c.firstVertexX;
        if (c.found) {
            EXPECT_NEAR(p.floor.coordinate, 0.0f, 1e-4f);
        }
        // Without the limit the same triangle is always found.
        FloorCeilingProbe all{0, 5, 0, {}, {}};
        EXPECT_EQ(SphereHitsLandObject(&all, piece), 1);
    }
}

// Ground of 200-unit floor tiles, each its own piece, as a stage lays it:
// every point over a tile has that tile under it, whichever of its two
// triangles holds the point and however far that triangle's first vertex
// lies (up to the tile's diagonal, 283). A floor more than 220 below the
// point is out of the floor probe's reach everywhere alike.
TEST_F(ProbeTest, FloorOfWideTilesHasNoHoles) {
    constexpr float kTile = 200.0f, kFloor = 3.0f;
    for (float z = -300.0f; z < 300.0f; z += kTile) {
        for (float x = -300.0f; x < 300.0f; x += kTile) {
            b_.Piece(b_.Node(b_.FloorQuad(x, z, x + kTile, z + kTile, kFloor)), kLandSolid);
        }
    }
    LandTable* table = b_.Table();
    world_.Use(table);
    world_.PlayerAt({0, kFloor, 0});
    world_.Update();
    int missed = 0;
    auto miss = [&](float x, float z, const char* what, float got) {
        if (++missed <= 5) ADD_FAILURE() << what << " at (" << x << ", " << z << "): " << got;
    };
    // The ground queries, over the gathered tiles.
    for (float z = -295.0f; z < 300.0f; z += 10.0f) {
        for (float x = -295.0f; x < 300.0f; x += 10.0f) {
            int32_t angles[3] = {9, 9, 9};
            const float h = GetGroundHeightAt(x, kFloor + 5.0f, z, angles);
            if (h != kFloor || angles[0] != 0 || angles[2] != 0) miss(x, z, "ground height", h);
            AxisProbe axis{x, kFloor + 5.0f, z, {}};
            QueryGroundAndWalls(&axis);
            if (axis.hits[kAxisYBelow].coordinate != kFloor) miss(x, z, "axis floor", axis.hits[kAxisYBelow].coordinate);
        }
    }
    // Each tile alone, up to the reach and past it.
    struct Case {
        float above;
        bool found;
    } cases[] = {{5.0f, true}, {219.0f, true}, {221.0f, false}};
    for (int i = 0; i < table->entryCount; ++i) {
        ObjectNode* tile = table->entries[i].object;
        const Vec3 corner = static_cast<const Model*>(tile->model)->points[0];
        for (const Case& c : cases) {
            for (float dz = 5.0f; dz < kTile; dz += 10.0f) {
                for (float dx = 5.0f; dx < kTile; dx += 10.0f) {
                    FloorCeilingProbe p{corner.x + dx, kFloor + c.above, corner.z + dz, {}, {}};
                    GetFloorOnLandObject(&p, tile);
                    if ((p.floor.found != 0) != c.found || (c.found && p.floor.coordinate != kFloor)) {
                        miss(p.x, p.z, c.found ? "floor missed" : "floor past the reach", p.floor.coordinate);
                    }
                }
            }
        }
    }
    EXPECT_EQ(missed, 0);
}

// The axis lines across a wall of 200 x 200 find it wherever they cross it,
// and only within the same 220-unit reach.
TEST_F(ProbeTest, AxisLineMeetsAWideWallEverywhere) {
    ObjectNode* wall = Prepare(b_.Wall(0, 0, 200, 0, 200));
    struct Case {
        float x;
        bool found;
    } cases[] = {{10.0f, true}, {-219.0f, true}, {221.0f, false}};
    for (const Case& c : cases) {
        int missed = 0;
        for (float z = 5.0f; z < 200.0f; z += 10.0f) {
            for (float y = 5.0f; y < 200.0f; y += 10.0f) {
                AxisProbe p{c.x, y, z, {}};
                ProbeVerticalHits(&p, wall);
                const LandHit& hit = p.hits[c.x > 0.0f ? kAxisXBelow : kAxisXAbove];
                if ((hit.found != 0) != c.found || (c.found && hit.coordinate != 0.0f)) {
                    if (++missed <= 5) ADD_FAILURE() << "at y " << y << ", z " << z << " from x " << c.x;
                }
            }
        }
        EXPECT_EQ(missed, 0) << c.x;
    }
}

} // namespace
