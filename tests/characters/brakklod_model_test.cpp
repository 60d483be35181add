// Brakklod's model parts: which model each upgrade hangs on a claw range,
// the sway's amplitude and phase, and the bend of the swaying mesh.
#include <gtest/gtest.h>

#include <cmath>

#include "characters/brakklod/brakklod_local.h"
#include "core/math/game_math.h"
#include "platform/kv/model.h"

namespace {

using namespace brakklod;

TEST(BrakklodModel, UpgradeBitsChooseTheClawModels) {
    struct Case {
        uint16_t bits;
        int models[8];
    };
    // Plain 7-14, charge 15-22; the dig upgrade puts 0 and 2 (1 and 3 with
    // the charge upgrade) on the third and seventh node.
    const Case cases[] = {
        {0, {7, 8, 9, 10, 11, 12, 13, 14}},
        {kUpgradeCharge, {15, 16, 17, 18, 19, 20, 21, 22}},
        {kUpgradeDig, {7, 8, 0, 10, 11, 12, 2, 14}},
        {kUpgradeDig | kUpgradeCharge, {15, 16, 1, 18, 19, 20, 3, 22}},
        {0x01 | 0x02 | 0x04, {7, 8, 9, 10, 11, 12, 13, 14}}, // other upgrades change nothing
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 8; ++i) EXPECT_EQ(UpgradeModelFor(c.bits, i), c.models[i]) << std::hex << c.bits << " " << i;
    }
}

TEST(BrakklodModel, SwayFollowsSpeedAndDecays) {
    float amplitude = 0.0f;
    int32_t phase = 0;
    // Speed 1 pulls the amplitude to 2, decayed once to 1.96; the phase
    // advances by 0x800 + 512 x 1.96.
    int32_t angle = BrakklodSwayStep(&amplitude, &phase, 1.0f);
    EXPECT_FLOAT_EQ(amplitude, 1.96f);
    EXPECT_EQ(phase, 0x800 + 1003);
    EXPECT_EQ(angle, static_cast<int32_t>(4096.0f * 0.2f * 1.96f * kvCos(0x800 + 1003)));
    // A fast player is held to 5 before the decay.
    amplitude = 0.0f;
    phase = 0;
    BrakklodSwayStep(&amplitude, &phase, 40.0f);
    EXPECT_FLOAT_EQ(amplitude, 4.9f);
    EXPECT_EQ(phase, 0x800 + 2508);
    // A swing the player's speed does not exceed keeps its sign and decays.
    amplitude = -3.0f;
    BrakklodSwayStep(&amplitude, &phase, 1.0f);
    EXPECT_FLOAT_EQ(amplitude, -2.94f);
    // Standing still it dies out: 0.2 itself still decays, below it stops.
    amplitude = 0.2f;
    BrakklodSwayStep(&amplitude, &phase, 0.0f);
    EXPECT_FLOAT_EQ(amplitude, 0.196f);
    phase = 0xFF00;
    angle = BrakklodSwayStep(&amplitude, &phase, 0.0f);
    EXPECT_EQ(amplitude, 0.0f);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(phase, (0xFF00 + 0x800) & 0xFFFF); // the phase wraps in 16 bits
}

TEST(BrakklodModel, SwayBendsBandsAboutThePivot) {
    const int32_t angle = 0x2000; // an eighth of a turn
    // Each vertex turns about (-1, -3) in x and y by the share of its band.
    auto turned = [](Vec3 p, double share) {
        const double a = share * 2.0 * M_PI * 0x2000 / 65536.0;
        const double x = p.x + 1.0, y = p.y + 3.0;
        return Vec3{static_cast<float>(-1.0 + x * std::cos(a) - y * std::sin(a)),
                    static_cast<float>(-3.0 + x * std::sin(a) + y * std::cos(a)), p.z};
    };
    const Vec3 source[] = {
        {0.0f, 1.0f, 0.5f},   // above 0.2: full angle
        {3.0f, 0.2f, 3.0f},   // 0.2 itself is in the top band
        {-3.0f, 0.0f, 3.0f},  // below, left of -2: half (before the z test)
        {0.0f, -1.0f, -3.0f}, // |z| above 2: a quarter
        {0.0f, -1.0f, 2.0f},  // none of them: keeps its last value
        {-2.0f, 0.1f, 0.0f},  // x of -2 is not left of -2
    };
    const Vec3 sentinel{9.0f, 9.0f, 9.0f};
    Vec3 output[6] = {sentinel, sentinel, sentinel, sentinel, sentinel, sentinel};
    BrakklodSwayVertices(source, 6, output, angle);
    const Vec3 expected[] = {turned(source[0], 1.0), turned(source[1], 1.0), turned(source[2], 0.5),
                             turned(source[3], 0.25), sentinel, sentinel};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(output[i].x, expected[i].x, 1e-3) << i;
        EXPECT_NEAR(output[i].y, expected[i].y, 1e-3) << i;
        EXPECT_EQ(output[i].z, expected[i].z) << i;
    }
    // No angle leaves the bent copy equal to the source.
    BrakklodSwayVertices(source, 4, output, 0);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(output[i].y, source[i].y, 1e-5) << i;
}

TEST(BrakklodModel, DashRingAlphaRisesAndFallsOverTheDash) {
    struct Case {
        float frame, alpha;
    } const cases[] = {{20.0f, 0.0f}, {22.0f, 0.3f}, {24.0f, 0.6f}, {25.0f, 0.75f}, {27.0f, 0.45f}, {30.0f, 0.0f}};
    for (const Case& c : cases) EXPECT_NEAR(DashRingAlpha(c.frame), c.alpha, 1e-5f) << "frame " << c.frame;
}

// The effect models: every quad indexes the model's own points, the ring is
// a closed band of radius 1 round the x axis and the glow a ball of radius 1;
// both blend additively over the glow texture.
TEST(BrakklodModel, EffectModelsAreClosedShapesOfRadiusOne) {
    struct Case {
        const char* name;
        Model* model;
        bool ring;
    } const cases[] = {{"ring", DashRingModel(), true}, {"glow", ChargeGlowModel(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Model* m = c.model;
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->meshCount, 1u);
        ASSERT_EQ(m->materialCount, 1u);
        const ModelMesh& mesh = m->meshes[0];
        EXPECT_EQ(meshPolygonType(&mesh), kMeshQuads);
        ASSERT_GT(mesh.polygonCount, 0u);
        for (uint32_t i = 0; i < mesh.polygonCount * 4u; ++i) {
            ASSERT_GE(mesh.polygons[i], 0);
            ASSERT_LT(static_cast<uint32_t>(mesh.polygons[i]), m->vertexCount);
        }
        const uint32_t a = m->materials[0].attributes;
        EXPECT_EQ((a >> kMatSrcBlendShift) & 7u, 4u);  // source alpha
        EXPECT_EQ((a >> kMatDstBlendShift) & 7u, 1u);  // one
        EXPECT_TRUE(a & kMatTextured);
        for (uint32_t i = 0; i < m->vertexCount; ++i) {
            const Vec3& p = m->points[i];
            if (c.ring) {
                EXPECT_NEAR(std::hypot(p.y, p.z), 1.0f, 1e-5f);
                EXPECT_LE(std::fabs(p.x), 0.5f + 1e-6f);
            } else {
                EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1.0f, 1e-5f);
            }
            EXPECT_LE(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), m->radius);
        }
    }
    // The band closes: the last column of points meets the first.
    const Model* ring = DashRingModel();
    const uint32_t row = ring->vertexCount / 2;
    for (uint32_t i = 0; i < 2; ++i) {
        const Vec3& first = ring->points[i * row];
        const Vec3& last = ring->points[i * row + row - 1];
        EXPECT_NEAR(first.y, last.y, 1e-5f);
        EXPECT_NEAR(first.z, last.z, 1e-5f);
        EXPECT_FLOAT_EQ(first.x, last.x);
    }
}

} // namespace
