#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/kv/math.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/vector.h"
#include "support/matrix_stack_guard.h"

namespace {

Matrix identity() {
    Matrix m;
    kvLoadIdentity(&m);
    return m;
}

class KvMath : public ::testing::Test {
protected:
    void SetUp() override { kvInitMatrixStack(stack, 128, 0); }
    Matrix stack[128];
    test_support::MatrixStackGuard stackGuard;
};

TEST_F(KvMath, SineTableValues) {
    struct Case {
        Angle a;
        float expect;
    } cases[] = {
        {0, 0.0f},           {16384, 1.0f},   {-16384, -1.0f}, {32768, 0.0f},
        {8192, 0.707107f},   {65536 + 16384, 1.0f},
        {8, 0.000767f}, // half way between the first two table steps
    };
    for (const Case& c : cases) EXPECT_NEAR(kvSin(c.a), c.expect, 1e-6f) << c.a;
    EXPECT_EQ(kvSin(16384), 1.0f);
    EXPECT_EQ(kvSineTable[512], 0.707107f);
    EXPECT_FLOAT_EQ(kvCos(0), 1.0f);
    EXPECT_FLOAT_EQ(kvCos(16384), 0.0f);
    EXPECT_FLOAT_EQ(kvCos(32768), -1.0f);
    // Both follow the true curves everywhere, within the table's six
    // decimals and its straight steps.
    constexpr double kRadiansPerUnit = 3.14159265358979323846 / 32768.0;
    for (Angle a = -70000; a < 70000; a += 997) {
        EXPECT_NEAR(kvSin(a), std::sin(a * kRadiansPerUnit), 1.5e-6) << a;
        EXPECT_NEAR(kvCos(a), std::cos(a * kRadiansPerUnit), 1.5e-6) << a;
    }
    EXPECT_NEAR(kvTan(8192), 1.0f, 1e-6f);
}

TEST_F(KvMath, StackStartsFlippedAndZeroRotationIsBitIdentical) {
    const float* m = kvMatrixStack.current->m;
    EXPECT_EQ(m[0], -1.0f);
    EXPECT_EQ(m[5], -1.0f);
    EXPECT_EQ(m[10], 1.0f);
    Matrix a = identity();
    kvTranslate(&a, 1.5f, -2.25f, 3.0f);
    kvRotateY(&a, 1234);
    Matrix before = a;
    kvRotateXYZ(&a, 0, 0, 0);
    kvRotateZXY(&a, 0, 0, 0);
    EXPECT_EQ(std::memcmp(&a, &before, sizeof a), 0);
}

TEST_F(KvMath, CompositionAppliesLocalTransformFirst) {
    // Translate then rotate: a point is rotated first, then translated.
    Matrix m = identity();
    kvTranslate(&m, 10, 0, 0);
    kvRotateZ(&m, 16384);
    Vec3 p{1, 0, 0}, out;
    kvTransformPoint(&m, &p, &out);
    // Rotation by +90 about z with row0' = c*row0 + s*row1 maps x to y.
    EXPECT_NEAR(out.x, 10.0f, 1e-6f);
    EXPECT_NEAR(out.y, 1.0f, 1e-6f);

    // Quarter turns, worked by hand: about X, y goes to z; about Y, z goes
    // to x; about Z, x goes to y. Each row is where an axis ends up.
    struct Turn {
        const char* what;
        void (*rotate)(Matrix*);
        float rows[3][3];
    } turns[] = {
        {"X", [](Matrix* m) { kvRotateX(m, 16384); }, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},
        {"Y", [](Matrix* m) { kvRotateY(m, 16384); }, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}},
        {"Z", [](Matrix* m) { kvRotateZ(m, 16384); }, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
        // X first, then Y, then Z: x -> x -> -z -> -z; y -> z -> x -> y; z -> -y -> -y -> x.
        {"XYZ", [](Matrix* m) { kvRotateXYZ(m, 16384, 16384, 16384); }, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}},
        // Z first, then X, then Y: x -> y -> z -> x; y -> -x -> -x -> z; z -> z -> -y -> -y.
        {"ZXY", [](Matrix* m) { kvRotateZXY(m, 16384, 16384, 16384); }, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},
        // X then Y only: y -> z -> x.
        {"XY", [](Matrix* m) { kvRotateXYZ(m, 16384, 16384, 0); }, {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}}},
    };
    for (const Turn& t : turns) {
        Matrix m = identity();
        t.rotate(&m);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.m[4 * r + k], t.rows[r][k], 1e-6f) << t.what << " row " << r;
    }

    // kvMultMatrix composes on the local side too.
    Matrix t = identity(), s = identity();
    kvTranslate(&t, 0, 5, 0);
    kvScale(&s, 2, 2, 2);
    kvMultMatrix(&t, &s); // t' = s * t: scale, then translate
    Vec3 q{1, 1, 1};
    kvTransformPoint(&t, &q, &out);
    EXPECT_FLOAT_EQ(out.y, 7.0f);
}

TEST_F(KvMath, RotateAboutAxis) {
    // Turns worked by hand: a quarter about z takes x to y; a quarter about
    // x takes y to z; half a turn about a unit axis a takes p to 2 (p.a) a - p.
    struct Case {
        Vec3 axis;
        Angle angle;
        Vec3 p, expect;
    } cases[] = {
        {{0, 0, 1}, 16384, {1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, 16384, {0, 1, 0}, {0, 0, 1}},
        {{0.6f, 0.8f, 0}, 32768, {1, 0, 0}, {-0.28f, 0.96f, 0}},
        {{0, 0.6f, -0.8f}, 32768, {0, 0, 1}, {0, -0.96f, 0.28f}},
    };
    for (const Case& c : cases) {
        Matrix m = identity();
        kvRotateAboutAxis(&m, &c.axis, c.angle);
        Vec3 out;
        kvTransformPoint(&m, &c.p, &out);
        EXPECT_NEAR(out.x, c.expect.x, 1e-5f) << c.angle;
        EXPECT_NEAR(out.y, c.expect.y, 1e-5f) << c.angle;
        EXPECT_NEAR(out.z, c.expect.z, 1e-5f) << c.angle;
    }
    // Points on the axis stay put, for any unit axis, including the x axis.
    for (Vec3 axis : {Vec3{0.6f, 0.8f, 0.0f}, Vec3{1, 0, 0}, Vec3{0, 0.6f, -0.8f}}) {
        Matrix m = identity();
        kvRotateAboutAxis(&m, &axis, 7000);
        Vec3 p{axis.x * 3, axis.y * 3, axis.z * 3}, out;
        kvTransformPoint(&m, &p, &out);
        EXPECT_NEAR(out.x, p.x, 1e-5f);
        EXPECT_NEAR(out.y, p.y, 1e-5f);
        EXPECT_NEAR(out.z, p.z, 1e-5f);
    }
}

TEST_F(KvMath, ReflectAcrossPlane) {
    kvLoadIdentity(nullptr);
    float plane[6] = {0, 2, 0, 0, 5, 0}; // y = 2, normal of any length
    kvReflectAcrossPlane(plane);
    Vec3 p{1, 5, -3}, out;
    kvTransformPoint(nullptr, &p, &out);
    EXPECT_NEAR(out.x, 1.0f, 1e-5f);
    EXPECT_NEAR(out.y, -1.0f, 1e-5f);
    EXPECT_NEAR(out.z, -3.0f, 1e-5f);
}

TEST_F(KvMath, PushPopLimitsAreReported) {
    for (int i = 1; i < 128; ++i) kvPushMatrixDup();
    EXPECT_EQ(kvMatrixStack.level, 128);
    Matrix* top = kvMatrixStack.current;
    EXPECT_EQ(kvPushMatrixDup(), 128);
    EXPECT_EQ(kvMatrixStack.current, top);
    EXPECT_EQ(kvMatrixStack.overflows, 1u);
    EXPECT_EQ(kvPopMatrix1(), 128);
    EXPECT_EQ(kvMatrixStack.level, 127);
    EXPECT_EQ(kvPopMatrix(127), 0); // n equal to the level count: nothing
    EXPECT_EQ(kvMatrixStack.level, 127);
    EXPECT_EQ(kvPopMatrix(126), 1);
    EXPECT_EQ(kvPopMatrix1(), 1); // the bottom stays
    EXPECT_EQ(kvMatrixStack.level, 1);
    EXPECT_EQ(kvMatrixStack.current, stack);
    EXPECT_EQ(kvMatrixStack.underflows, 1u);
    // kvPushMatrix copies its argument.
    Matrix m = identity();
    m.m[12] = 42;
    kvPushMatrix(&m);
    EXPECT_EQ(kvMatrixStack.current->m[12], 42.0f);
}

TEST_F(KvMath, InvertAndDeterminant) {
    Matrix m = identity();
    kvTranslate(&m, 1, 2, 3);
    kvRotateXYZ(&m, 1000, 2000, 3000);
    kvScale(&m, 2, 3, 4);
    Matrix inv = m, r;
    EXPECT_EQ(kvInvertMatrix(&inv), 1);
    kvMatrixProduct(&r, &m, &inv);
    Matrix id = identity();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(r.m[i], id.m[i], 1e-5f);
    EXPECT_NEAR(kvMatrixDeterminant(&m), 24.0f, 1e-3f);
    Matrix s{};
    EXPECT_EQ(kvInvertMatrix(&s), 0);
    for (float v : s.m) EXPECT_EQ(v, 3.4e38f);
}

TEST_F(KvMath, CameraViewMatrix) {
    ViewRecord rec;
    kvInitCameraRecord(&rec);
    EXPECT_EQ(rec.fov, 10922);
    EXPECT_EQ(rec.farZ, -60000.0f);
    rec.position = {1, 2, 3};
    kvPushMatrixDup();
    kvApplyCameraRecord(&rec);
    EXPECT_EQ(kvMatrixStack.level, 1);
    // The default camera looking along -z sees a point 5 ahead at depth +5,
    // with x to the right and y down the screen.
    Vec3 p{2, 3, -2}, out;
    kvTransformPoint(nullptr, &p, &out);
    EXPECT_NEAR(out.x, 1.0f, 1e-6f);
    EXPECT_NEAR(out.y, -1.0f, 1e-6f);
    EXPECT_NEAR(out.z, 5.0f, 1e-6f);
    EXPECT_EQ(std::memcmp(&kvSavedViewMatrix, stack, sizeof(Matrix)), 0);
    EXPECT_FLOAT_EQ(kvProjection.nearZ, 1.0f);
    EXPECT_FLOAT_EQ(kvProjection.farZ, 60000.0f);
    // Half of the default 10922 is 5461 units, just under 30 degrees:
    // 640 / (2 tan(5461 pi / 32768)).
    EXPECT_NEAR(kvProjection.scale, 554.2972f, 2e-3f);

    // Looking along +x: a point ahead is at positive depth, one to the
    // camera's left (-z when facing +x with y up) has negative screen x.
    rec.position = {0, 0, 0};
    rec.direction = {4, 0, 0};
    kvApplyCameraRecord(&rec);
    Vec3 ahead{10, 0, 0}, left{10, 0, -1};
    kvTransformPoint(nullptr, &ahead, &out);
    EXPECT_NEAR(out.z, 10.0f, 1e-5f);
    kvTransformPoint(nullptr, &left, &out);
    EXPECT_NEAR(out.x, -1.0f, 1e-5f);
}

TEST_F(KvMath, ProjectionHelpers) {
    kvSetNearFarPlanes(-0.5f, -100000.0f);
    EXPECT_EQ(kvProjection.nearZ, 1.0f);
    EXPECT_EQ(kvProjection.farZ, 65535.0f);
    float rec[5] = {100, 0, 0, 320, 240};
    kvSetScreenProjection(rec);
    Matrix m = identity();
    Vec3 atZero{5, 5, 0}, p{1, 2, 4};
    float s[2];
    kvProjectToScreen(&m, &atZero, s);
    EXPECT_EQ(s[0], 320.0f);
    EXPECT_EQ(s[1], 240.0f);
    kvProjectToScreen(&m, &p, s);
    EXPECT_FLOAT_EQ(s[0], 345.0f);
    EXPECT_FLOAT_EQ(s[1], 290.0f);
}

TEST_F(KvMath, VectorsLinesAndPlanes) {
    Vec3 a{1, 0, 0}, b{0, 1, 0}, c;
    EXPECT_FLOAT_EQ(kvCrossProduct(&a, &b, &c), 1.0f);
    EXPECT_EQ(c.z, 1.0f);
    EXPECT_EQ(kvSqrt(-4.0f), -2.0f);
    EXPECT_EQ(kvIntegerPart(-2.75f), -2.0f);
    EXPECT_EQ(kvFractionalPart(-2.75f), -0.75f);
    float s1[4] = {0, 0, 0, 1}, s2[4] = {1.9f, 0, 0, 1}, s3[4] = {2, 0, 0, 1};
    EXPECT_EQ(kvSpheresOverlap(s1, s2), 1);
    EXPECT_EQ(kvSpheresOverlap(s1, s3), 0);

    KvLine line{{0, 0, 0}, {1, 0, 0}};
    Vec3 near{3, 0.1f, 0}, far{3, 2, 0}, foot;
    EXPECT_EQ(kvPointToLineDistance(&near, &line, &foot), 0.0f);
    EXPECT_FLOAT_EQ(kvPointToLineDistance(&far, &line, &foot), 2.0f);
    EXPECT_FLOAT_EQ(foot.x, 3.0f);

    KvPlane ground{{0, 1, 0}, {0, 2, 0}};
    KvLine down{{2, 5, 3}, {0, -1, 0}};
    Vec3 hit;
    EXPECT_EQ(kvIntersectLinePlane(&down, &ground, &hit), 0.0f);
    EXPECT_FLOAT_EQ(hit.y, 1.0f);
    KvLine flat{{0, 4, 0}, {1, 0, 0}};
    EXPECT_FLOAT_EQ(kvIntersectLinePlane(&flat, &ground, &hit), 3.0f);
    EXPECT_FLOAT_EQ(hit.y, 1.0f);

    KvPlane wall{{3, 0, 0}, {1, 0, 0}};
    float l6[6];
    EXPECT_EQ(kvIntersectPlanes(&ground, &wall, l6), 0.0f);
    EXPECT_NEAR(l6[0], 3.0f, 1e-5f);
    EXPECT_NEAR(l6[1], 1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(l6[5]), 2.0f, 1e-5f);
    KvPlane ceiling{{0, 7, 0}, {0, -1, 0}};
    EXPECT_FLOAT_EQ(kvIntersectPlanes(&ground, &ceiling, l6), 6.0f);
    EXPECT_EQ(l6[0], 0.0f);
}

// The crossing point lies on the three planes the lines give; the second
// output is the unnormalised cross product. Nearly parallel lines (|cos| above
// 0.975) give zero outputs and the distance across B's direction.
TEST_F(KvMath, DistanceLineLine) {
    struct Case {
        KvLine a, b;
        Vec3 point, direction;
    };
    const Case crossing[] = {
        // planes x = 1, y = -1 and z = 7
        {{{1, 2, 3}, {1, 0, 0}}, {{5, -1, 7}, {0, 1, 0}}, {1, -1, 7}, {0, 0, 1}},
        {{{1, 2, 3}, {2, 0, 0}}, {{5, -1, 7}, {0, 3, 0}}, {1, -1, 7}, {0, 0, 6}},
        // A across z, B along x: planes z = 0, x = 4 and y = 2
        {{{0, 9, 0}, {0, 0, -1}}, {{4, 2, 5}, {1, 0, 0}}, {4, 2, 0}, {0, -1, 0}},
    };
    for (const Case& c : crossing) {
        Vec3 out[2];
        EXPECT_EQ(kvDistanceLineLine(&c.a, &c.b, out), 0.0f);
        EXPECT_NEAR(out[0].x, c.point.x, 1e-5f);
        EXPECT_NEAR(out[0].y, c.point.y, 1e-5f);
        EXPECT_NEAR(out[0].z, c.point.z, 1e-5f);
        EXPECT_EQ(out[1].x, c.direction.x);
        EXPECT_EQ(out[1].y, c.direction.y);
        EXPECT_EQ(out[1].z, c.direction.z);
        EXPECT_EQ(kvDistanceLineLine(&c.a, &c.b, nullptr), 0.0f);
    }

    // |cos| = 1 / sqrt(1.01), above 0.975: A's point is |(-2, 4, 0) . (1, 0.1, 0)| / |(1, 0.1, 0)| away.
    const KvLine a{{0, 4, 0}, {1, 0, 0}}, b{{2, 0, 0}, {1, 0.1f, 0}};
    Vec3 out[2] = {{9, 9, 9}, {9, 9, 9}};
    EXPECT_NEAR(kvDistanceLineLine(&a, &b, out), 1.6f / std::sqrt(1.01f), 1e-5f);
    for (const Vec3& v : out) EXPECT_TRUE(v.x == 0.0f && v.y == 0.0f && v.z == 0.0f);
    // A direction of length 0 counts as parallel.
    const KvLine still{{0, 4, 0}, {0, 0, 0}};
    EXPECT_NEAR(kvDistanceLineLine(&still, &b, out), 1.6f / std::sqrt(1.01f), 1e-5f);
}

} // namespace
