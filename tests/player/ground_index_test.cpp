// The ground index only narrows the search of the floor, axis and sweep
// probes, and the grid of a placed root model that of the probes straight
// on a piece: every probe must find through them exactly what it finds
// walking each cached piece's whole chain of triangles or the whole model. 100,000 seeded probes over
// the data kit's course and as many over a generated land of 50,000
// triangles are run both ways and compared bit for bit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/test_paths.h"
#include "player/land/ground_index.h"
#include "tests/player/land_fixture.h"

namespace {

namespace fs = std::filesystem;

struct PieceMesh {
    uint32_t flags = 0;
    std::vector<Vec3> points;
    std::vector<int16_t> triangles; // three point indices each
};

// The kit's course as its land table "VG" holds it (the course and the hub
// field's pads), read from the kit's own shape module.
std::vector<PieceMesh> KitCourse() {
    fs::path source = __FILE__;
    if (source.is_relative()) source = test_paths::testsBuild().parent_path() / source;
    const fs::path kit = source.lexically_normal().parent_path().parent_path().parent_path() / "tools" / "datakit";
    const std::string script =
        "import sys; sys.path.insert(0, sys.argv[1]); import shapes\n"
        "for piece in shapes.course_pieces('VG'):\n"
        "    points, normals, tris = piece.mesh()\n"
        "    flat = tris[0] + tris[1]\n"
        "    print('piece', piece.flags, len(points), len(flat) // 3)\n"
        "    for p in points: print(repr(float(p[0])), repr(float(p[1])), repr(float(p[2])))\n"
        "    for i in range(0, len(flat), 3): print(flat[i], flat[i + 1], flat[i + 2])\n";
    const std::string command = "python3 -c \"" + script + "\" '" + kit.string() + "'";
    std::vector<PieceMesh> pieces;
    FILE* out = popen(command.c_str(), "r");
    if (!out) return pieces;
    char word[16];
    unsigned flags;
    int points, triangles;
    while (std::fscanf(out, "%15s %u %d %d", word, &flags, &points, &triangles) == 4 && std::string(word) == "piece") {
        PieceMesh& m = pieces.emplace_back();
        m.flags = flags;
        for (int i = 0; i < points; ++i) {
            double x, y, z;
            if (std::fscanf(out, "%lf %lf %lf", &x, &y, &z) != 3) break;
            m.points.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
        }
        for (int i = 0; i < triangles * 3; ++i) {
            int k;
            if (std::fscanf(out, "%d", &k) != 1) break;
            m.triangles.push_back(static_cast<int16_t>(k));
        }
    }
    pclose(out);
    return pieces;
}

constexpr int kGeneratedPieces = 10;
constexpr float kGeneratedSpacing = 1500.0f;
constexpr int kFieldColumns = 40, kFieldRows = 50; // 4,000 triangles a piece
constexpr int kLooseTriangles = 1000;              // and 1,000 of any shape

// Ten pieces of 5,000 triangles, far enough apart that one is cached at a
// time: a rough height field and loose triangles of every orientation and
// size over it (slivers, needles, repeated corners and some very large).
std::vector<PieceMesh> GeneratedLand(uint32_t seed) {
    std::mt19937 rng(seed);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    std::vector<PieceMesh> pieces;
    for (int k = 0; k < kGeneratedPieces; ++k) {
        PieceMesh& m = pieces.emplace_back();
        m.flags = kLandSolid;
        const float cx = k * kGeneratedSpacing, cell = 20.0f;
        for (int j = 0; j <= kFieldRows; ++j) {
            for (int i = 0; i <= kFieldColumns; ++i) {
                m.points.push_back({cx - 400.0f + i * cell, uniform(-20.0f, 20.0f) + 0.05f * i * cell, -500.0f + j * cell});
            }
        }
        for (int j = 0; j < kFieldRows; ++j) {
            for (int i = 0; i < kFieldColumns; ++i) {
                const int p00 = j * (kFieldColumns + 1) + i, p10 = p00 + 1, p01 = p00 + kFieldColumns + 1, p11 = p01 + 1;
                for (int v : {p00, p01, p10, p10, p01, p11}) m.triangles.push_back(static_cast<int16_t>(v));
            }
        }
        for (int t = 0; t < kLooseTriangles; ++t) {
            const Vec3 c{cx + uniform(-400.0f, 400.0f), uniform(-50.0f, 150.0f), uniform(-500.0f, 500.0f)};
            const int shape = t % 10;
            const float size = shape == 0 ? 600.0f : shape == 1 ? 0.05f : uniform(2.0f, 80.0f);
            auto corner = [&] {
                return Vec3{c.x + uniform(-size, size), c.y + uniform(-size, size), c.z + uniform(-size, size)};
            };
            Vec3 a = corner(), b = corner(), d = corner();
            if (shape == 2) d = land::Add(a, land::Scale(land::Sub(b, a), 0.5f)); // three in a line
            if (shape == 3) b = a;                                                  // a repeated corner
            if (shape == 4) d = {d.x, a.y, a.z};                                    // a needle along x
            const auto base = static_cast<int16_t>(m.points.size());
            m.points.insert(m.points.end(), {a, b, d});
            m.triangles.insert(m.triangles.end(), {base, static_cast<int16_t>(base + 1), static_cast<int16_t>(base + 2)});
        }
    }
    return pieces;
}

// What one probe found, byte for byte.
using Outcome = std::vector<unsigned char>;
template <typename T>
void Append(Outcome& out, const T& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

struct Tally {
    int probes = 0, mismatches = 0;
    int floorHits = 0, axisHits = 0, sweepListed = 0, sweepHits = 0;
    int rootProbes = 0, rootHits = 0; // on the pieces' placed root models
};

class GroundIndexTest : public ::testing::Test {
protected:
    ~GroundIndexTest() override { UseGroundTriangleIndex(true); }

    void Build(const std::vector<PieceMesh>& pieces) {
        for (const PieceMesh& p : pieces) {
            Model* model = b_.MeshModel(p.points, kMeshTriangles, p.triangles,
                                        static_cast<uint16_t>(p.triangles.size() / 3));
            nodes_.push_back(b_.Node(model));
            b_.Piece(nodes_.back(), p.flags);
            pieceFlags_[nodes_.back()] = p.flags;
        }
        world_.Use(b_.Table());
    }

    // The player stands at the point; the pieces near it are cached, as at
    // the end of a logic pass. Returns the cached pieces.
    std::vector<ObjectNode*> StandAt(Vec3 p) {
        world_.PlayerAt(p);
        world_.Update();
        std::vector<ObjectNode*> cached;
        for (ObjectNode* n : nodes_) {
            const GroundCacheRecord* r = FindGroundCacheRecord(n);
            if (r && r->first) cached.push_back(n);
        }
        return cached;
    }

    // A point in the box, or on a corner or an edge of a cached triangle
    // (where the inside tests are closest to their limits).
    Vec3 ProbePoint(const std::vector<ObjectNode*>& cached, Vec3 lo, Vec3 hi) {
        auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); };
        const Vec3 free{uniform(lo.x, hi.x), uniform(lo.y, hi.y), uniform(lo.z, hi.z)};
        if (rng_() % 4 != 0) return free;
        const GroundTriangleIndex* ix = GroundIndexOfRecord(FindGroundCacheRecord(cached[rng_() % cached.size()]));
        const GroundTriangle* t = ix->byRank[rng_() % ix->byRank.size()];
        const Vec3 corners[3] = {t->a, t->b, t->c};
        const Vec3 a = corners[rng_() % 3], b = corners[rng_() % 3];
        Vec3 on = rng_() % 2 ? a : land::Scale(land::Add(a, b), 0.5f);
        // Exactly on the point in two of the three coordinates.
        switch (rng_() % 3) {
        case 0: on.y = free.y; break;
        case 1: on.x = free.x; break;
        default: on.z = free.z; break;
        }
        return on;
    }

    Outcome Floor(ObjectNode* piece, Vec3 p) {
        FloorCeilingProbe probe{p.x, p.y, p.z, {}, {}};
        const int32_t found = GetFloorOnLandObject(&probe, piece);
        Outcome out;
        Append(out, found);
        Append(out, probe);
        return out;
    }

    // The probe straight on a piece's root model: without a reach, or with
    // the reach of the piece's size class.
    Outcome Root(ObjectNode* piece, uint32_t flags, Vec3 p, bool nearOnly) {
        FloorCeilingProbe probe{p.x, p.y, p.z, {}, {}};
        const int32_t found = nearOnly ? ProbeLandObjectNear(&probe, piece, flags) : SphereHitsLandObject(&probe, piece);
        Outcome out;
        Append(out, found);
        Append(out, probe);
        return out;
    }

    Outcome Axis(ObjectNode* piece, Vec3 p) {
        AxisProbe probe{p.x, p.y, p.z, {}};
        const int32_t found = ProbeVerticalHits(&probe, piece);
        Outcome out;
        Append(out, found);
        Append(out, probe);
        return out;
    }

    // The listed triangles, and where each gathered piece's run of them
    // starts; then, with sweeps, each piece's sweep over its run (the
    // sweeps only read the list, so a share of them is enough).
    Outcome Sweep(const SphereSweepRecord& start, bool sweeps = true) {
        SphereSweepRecord s = start;
        SweepsHit = false;
        Outcome out;
        Append(out, ListGroundForCollision(&s));
        for (int i = 0; i < GroundCollisionList.count; ++i) Append(out, GroundCollisionList.entries[i]);
        std::vector<ObjectNode*> pieces;
        for (int i = 0; i < GroundList.count; ++i) pieces.push_back(GroundList.entries[i].object);
        for (ObjectNode* piece : pieces) {
            const GroundCacheRecord* r = FindGroundCacheRecord(piece);
            Append(out, r ? r->listedCount : -1);
            Append(out, r && r->listedFirst ? r->listedFirst - GroundCollisionList.entries : -1);
            if (!sweeps) continue;
            SweepContactList = SweepContactData{};
            const int32_t hit = SweepSphereAgainstGround(&s, piece);
            SweepsHit = SweepsHit || hit != 0;
            Append(out, hit);
            Append(out, s);
            Append(out, SweepContactList);
        }
        return out;
    }

    // Returns what the probe found through the index.
    template <typename Probe>
    Outcome Compare(Tally& tally, const char* what, Vec3 p, Probe probe, int Tally::* count = &Tally::probes) {
        UseGroundTriangleIndex(true);
        const Outcome indexed = probe();
        UseGroundTriangleIndex(false);
        const Outcome walked = probe();
        UseGroundTriangleIndex(true);
        ++(tally.*count);
        if (indexed != walked && ++tally.mismatches <= 5) {
            ADD_FAILURE() << what << " differs at (" << p.x << ", " << p.y << ", " << p.z << ")";
        }
        return indexed;
    }

    // A cached piece, preferably one whose bounding sphere holds the point.
    ObjectNode* PieceFor(const std::vector<ObjectNode*>& cached, Vec3 p) {
        std::vector<ObjectNode*> around;
        for (ObjectNode* n : cached) {
            const Model* m = static_cast<const Model*>(n->model);
            if (land::LengthSq(land::Sub(m->center, p)) <= m->radius * m->radius) around.push_back(n);
        }
        const std::vector<ObjectNode*>& from = around.empty() ? cached : around;
        return from[rng_() % from.size()];
    }

    // Probes of all three kinds in turn around the player's place.
    void ProbeAround(Tally& tally, Vec3 at, Vec3 lo, Vec3 hi, int count) {
        const std::vector<ObjectNode*> cached = StandAt(at);
        ASSERT_FALSE(cached.empty()) << "nothing cached at x " << at.x;
        for (ObjectNode* n : cached) ASSERT_NE(GroundIndexOfRecord(FindGroundCacheRecord(n)), nullptr) << "a piece without its index";
        auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); };
        for (int i = 0; i < count; ++i) {
            const Vec3 p = ProbePoint(cached, lo, hi);
            ObjectNode* piece = PieceFor(cached, p);
            switch (i % 3) {
            case 0: {
                tally.floorHits += Compare(tally, "the floor probe", p, [&] { return Floor(piece, p); })[0] != 0;
                const uint32_t flags = pieceFlags_[piece];
                const bool nearOnly = i % 2 != 0;
                tally.rootHits += Compare(tally, "the root model probe", p, [&] { return Root(piece, flags, p, nearOnly); },
                                          &Tally::rootProbes)[0] != 0;
                break;
            }
            case 1:
                tally.axisHits += Compare(tally, "the axis probe", p, [&] { return Axis(piece, p); })[0] != 0;
                break;
            default: {
                // A sphere of 1 to 20 moving up to 80 units in any direction.
                Vec3 move{uniform(-1.0f, 1.0f), uniform(-1.0f, 1.0f), uniform(-1.0f, 1.0f)};
                move = land::Scale(move, uniform(0.0f, 80.0f) / std::max(land::Length(move), 1e-3f));
                const SphereSweepRecord s = MakeSweep(uniform(1.0f, 20.0f), p, move);
                const bool sweeps = i % 24 == 2;
                Compare(tally, "the sweep", p, [&] { return Sweep(s, sweeps); });
                tally.sweepListed += GroundCollisionList.count > 0;
                tally.sweepHits += SweepsHit;
                break;
            }
            }
        }
    }

    LandWorld world_;
    LandBuilder b_;
    std::vector<ObjectNode*> nodes_;
    std::map<ObjectNode*, uint32_t> pieceFlags_;
    bool SweepsHit = false; // by the last sweep
    std::mt19937 rng_{20261213};
};

// Every probe ran and agreed, and the probes met the land: a quarter of
// each kind at least found something (one sweep probe in 24 sweeps, and
// one in sweepHitShare of those hit).
void ExpectAgreement(const Tally& tally, int probes, int places, int sweepHitShare) {
    EXPECT_EQ(tally.probes, probes);
    EXPECT_EQ(tally.mismatches, 0);
    EXPECT_GT(tally.floorHits, probes / 3 / 4);
    EXPECT_GT(tally.axisHits, probes / 3 / 4);
    EXPECT_GT(tally.sweepListed, probes / 3 / 4);
    EXPECT_GT(tally.sweepHits, probes / 24 / sweepHitShare);
    // A root model probe beside every floor probe, a third of each place's.
    EXPECT_EQ(tally.rootProbes, places * ((probes / places + 2) / 3));
    EXPECT_GT(tally.rootHits, probes / 3 / 4);
}

TEST_F(GroundIndexTest, KitCourseProbesFindWhatTheWalkFinds) {
    const std::vector<PieceMesh> course = KitCourse();
    ASSERT_GT(course.size(), 30u) << "the kit's course did not load";
    Build(course);
    float xmin = INFINITY, xmax = -INFINITY;
    for (const PieceMesh& p : course) {
        for (const Vec3& v : p.points) {
            xmin = std::min(xmin, v.x);
            xmax = std::max(xmax, v.x);
        }
    }
    // The player walks the course; at each place the probes spread over the
    // cached pieces around him, above and below the course.
    Tally tally;
    constexpr int kPlaces = 20, kProbes = 100000;
    for (int k = 0; k < kPlaces; ++k) {
        const float x = xmin + (xmax - xmin) * (k + 0.5f) / kPlaces;
        ProbeAround(tally, {x, 20.0f, 0.0f}, {x - 200.0f, -120.0f, -140.0f}, {x + 200.0f, 260.0f, 140.0f},
                    kProbes / kPlaces);
    }
    ExpectAgreement(tally, kProbes, kPlaces, 20);
}

// The generated land's run, 100,000 probes over its ten pieces, is the
// longest of the executable: it is run as two halves of the same density,
// each an entry of its own.
class GeneratedLandHalf : public GroundIndexTest {
protected:
    void ProbeHalf(int firstPiece) {
        const std::vector<PieceMesh> land = GeneratedLand(7);
        size_t triangles = 0;
        for (const PieceMesh& p : land) triangles += p.triangles.size() / 3;
        ASSERT_EQ(triangles, 50000u);
        Build(land);
        Tally tally;
        constexpr int kPieces = kGeneratedPieces / 2, kProbes = 100000 / 2;
        for (int k = firstPiece; k < firstPiece + kPieces; ++k) {
            const float x = k * kGeneratedSpacing;
            ProbeAround(tally, {x, 0.0f, 0.0f}, {x - 450.0f, -80.0f, -550.0f}, {x + 450.0f, 200.0f, 550.0f},
                        kProbes / kPieces);
        }
        ExpectAgreement(tally, kProbes, kPieces, 10);
    }
};

TEST_F(GeneratedLandHalf, ProbesOverTheFirstFivePiecesFindWhatTheWalkFinds) { ProbeHalf(0); }

TEST_F(GeneratedLandHalf, ProbesOverTheLastFivePiecesFindWhatTheWalkFinds) { ProbeHalf(kGeneratedPieces / 2); }

// A floor of 6 x 6 squares of 10 units (72 triangles) at height y.
PieceMesh Floor6(float y) {
    PieceMesh m;
    m.flags = kLandSolid;
    for (int j = 0; j <= 6; ++j) {
        for (int i = 0; i <= 6; ++i) m.points.push_back({-30.0f + 10.0f * i, y, -30.0f + 10.0f * j});
    }
    for (int j = 0; j < 6; ++j) {
        for (int i = 0; i < 6; ++i) {
            const int p00 = j * 7 + i, p10 = p00 + 1, p01 = p00 + 7, p11 = p01 + 1;
            for (int v : {p00, p01, p10, p10, p01, p11}) m.triangles.push_back(static_cast<int16_t>(v));
        }
    }
    return m;
}

// A point that is not finite, and a piece with a corner that is not, take
// the walk; both ways agree there too.
TEST_F(GroundIndexTest, PointsAndCornersThatAreNotFiniteAreWalked) {
    PieceMesh bad = Floor6(0.0f);
    bad.points[10].y = NAN;
    Build({bad, Floor6(10.0f)});
    ASSERT_EQ(StandAt({0, 20, 0}).size(), 2u);
    EXPECT_EQ(GroundIndexOfRecord(FindGroundCacheRecord(nodes_[0])), nullptr);
    EXPECT_NE(GroundIndexOfRecord(FindGroundCacheRecord(nodes_[1])), nullptr);
    Tally tally;
    for (const Vec3 p : {Vec3{1, 5, 1}, Vec3{1, 15, 1}, Vec3{NAN, 5, 0}, Vec3{0, INFINITY, 0}, Vec3{-INFINITY, 5, 3}}) {
        for (ObjectNode* piece : nodes_) {
            Compare(tally, "the floor probe", p, [&] { return Floor(piece, p); });
            Compare(tally, "the axis probe", p, [&] { return Axis(piece, p); });
            for (const bool nearOnly : {false, true}) {
                Compare(tally, "the root model probe", p, [&] { return Root(piece, kLandSolid, p, nearOnly); },
                        &Tally::rootProbes);
            }
        }
        Compare(tally, "the sweep", p, [&] { return Sweep(MakeSweep(5.0f, p, {0, -20, 0})); });
    }
    EXPECT_EQ(tally.probes, 25);
    EXPECT_EQ(tally.rootProbes, 20);
    EXPECT_EQ(tally.mismatches, 0);
    // Through the index, the upper floor is found under the point.
    FloorCeilingProbe probe{1, 15, 1, {}, {}};
    EXPECT_EQ(GetFloorOnLandObject(&probe, nodes_[1]), 1);
    EXPECT_EQ(probe.floor.coordinate, 10.0f);
    // And on the root model, the lower floor under a point between them,
    // the upper one over it.
    FloorCeilingProbe between{1, 5, 1, {}, {}};
    EXPECT_EQ(SphereHitsLandObject(&between, nodes_[1]), 1);
    EXPECT_FALSE(between.floor.found);
    EXPECT_TRUE(between.ceiling.found);
    EXPECT_EQ(between.ceiling.coordinate, 10.0f);
}

} // namespace
