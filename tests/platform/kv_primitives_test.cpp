/*
 * Draws 2D polygons, quads, sprites and 3D primitives, then reads back what reached the device:
 * primitive type, primitive count, vertex stride, vertex format and the raw vertex bytes. The
 * fixture installs a known projection, viewport and identity matrix, so the expected positions and
 * depths can be worked out by hand. Colour, blend mode, texture list and matrix stack are shared
 * state outside the fixture, which is why SetUp resets them before each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/primitives.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/texture_manager.h"
#include "support/matrix_stack_guard.h"

using namespace host::gfx;

namespace {

constexpr float kNear = 1.0f, kFar = 1000.0f;

// Device z of a point at a distance in front of the camera, for the
// left-handed perspective the tests install.
float projectedZ(float distance) {
    // The projection's z row applied to the distance, then divided by w, which equals the
    // distance. Distance 1 gives 0, distance 10 gives 9000 / 9990 = 0.9009 and distance 1000 gives
    // 1.
    return (distance * kFar / (kFar - kNear) - kNear * kFar / (kFar - kNear)) / distance;
}

// Matches the byte order of the textured screen vertex, 28 bytes. Untextured vertices are 20 bytes
// long and end after the colour.
struct TlVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};

class KvPrimitives : public ::testing::Test {
protected:
    void SetUp() override {
        // The device must be registered before the buffers are created, because they are made on
        // it.
        kvSetDevice(&dev);
        kvDevCreatePolyBuffers(nullptr, 64);
        kvInitMatrixStack(stack, 16, 0);
        // A null matrix stands for the top of the matrix stack, which kvInitMatrixStack has just
        // set up.
        kvLoadIdentity(nullptr);
        kvProjection = ProjectionState{};
        Mat4 p;
        // The 1 at the end of the third row copies z into w, so positive z lies in front of the
        // camera.
        p.m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, kFar / (kFar - kNear), 1, 0, 0, -kNear * kFar / (kFar - kNear), 0};
        dev.setTransform(TransformType::Projection, p);
        dev.setViewport({0, 0, 640, 480, 0.0f, 1.0f});
        kvResetQuadColor();
        kvResetQuadBlend();
        ColorF zero{0, 0, 0, 0};
        kvSetMaterialColor(&zero);
        kvSetTexlist(nullptr);
        // Clearing comes last, so calls made during set-up never count in a test.
        dev.clearCalls();
    }
    void TearDown() override {
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
    }
    std::vector<RecordedCall> draws() const { return dev.callsOf(CallKind::DrawPrimitiveUP); }
    template <typename T>
    static T vertex(const RecordedCall& c, uint32_t i) {
        T v{};
        // Steps by the recorded stride and copies no more than one vertex. For a 20-byte vertex u
        // and v therefore stay zero instead of taking bytes from the next one.
        std::memcpy(&v, c.vertices.data() + i * c.a[2], std::min<size_t>(sizeof v, c.a[2]));
        return v;
    }
    RecordingDevice dev;
    Matrix stack[16];
    // Declared after the stack array and so destroyed before it: whatever the guard does at the
    // end, the array still exists.
    test_support::MatrixStackGuard stackGuard;
};

TEST_F(KvPrimitives, DepthToZProjectsTheDistance) {
    EXPECT_NEAR(kvDepthToZ(1.0f), 0.0f, 1e-6f);
    // The argument is the reciprocal of the distance: 0.1 means 10 units away.
    EXPECT_NEAR(kvDepthToZ(0.1f), projectedZ(10.0f), 1e-6f);
    // The reciprocal of 1e-6 would be 1000000, but the distance is held at 65535.
    EXPECT_NEAR(kvDepthToZ(1e-6f), projectedZ(65535.0f), 1e-6f); // below 1/65535: the farthest
}

TEST_F(KvPrimitives, FanNeverComesNearerThanTheNearPlane) {
    const float points[8] = {0, 0, 10, 0, 10, 10, 0, 10};
    const uint32_t colors[4] = {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF};
    PolygonRecord rec{points, colors, nullptr, 4};
    // The 2D calls take the distance as a negative number. Here 0.5 lies before the near plane at
    // 1, so the depth is held at 0.
    kvDrawFan2D(&rec, 4, -0.5f, 0);
    kvDrawFan2D(&rec, 4, -10.0f, 0);
    auto d = draws();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_NEAR(vertex<TlVertex>(d[0], 0).z, 0.0f, 1e-6f);
    EXPECT_NEAR(vertex<TlVertex>(d[1], 0).z, projectedZ(10.0f), 1e-6f);
    EXPECT_EQ(vertex<TlVertex>(d[1], 1).x, 10.5f); // pixel centres
    EXPECT_EQ(vertex<TlVertex>(d[1], 1).rhw, 1.0f);
    EXPECT_EQ(d[1].a[0], static_cast<uint32_t>(PrimitiveType::TriangleFan));
    EXPECT_EQ(d[1].a[3], 0x44u);
}

TEST_F(KvPrimitives, Polygon2DShapes) {
    float points[12] = {};
    uint32_t colors[6] = {};
    PolygonRecord rec{points, colors, nullptr, 6};
    struct Case {
        uint32_t attributes;
        PrimitiveType type;
        size_t vertices;
    } cases[] = {
        {0, PrimitiveType::TriangleList, 6},
        {kPrimStrip, PrimitiveType::TriangleStrip, 4},
        {kPrimFan, PrimitiveType::TriangleFan, 4},
    };
    for (const Case& c : cases) {
        dev.clearCalls();
        // The count is in triangles, not vertices: two triangles need 2 x 3 = 6 vertices as a
        // list, but 2 + 2 = 4 as a strip or fan.
        kvDrawPolygon2D(&rec, 2, -1.0f, c.attributes);
        auto d = draws();
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].a[0], static_cast<uint32_t>(c.type));
        EXPECT_EQ(d[0].a[1], 2u);
        EXPECT_EQ(d[0].vertices.size(), c.vertices * 20);
    }
    // Alpha blending only with attribute bit 6.
    kvDrawPolygon2D(&rec, 2, -1.0f, kPrimAlpha);
    EXPECT_EQ(dev.getRenderState(RenderState::AlphaBlendEnable), 1u);
    // Drawn after the blended one on purpose: the device keeps its state, so the call must switch
    // blending off itself.
    kvDrawPolygon2D(&rec, 2, -1.0f, 0);
    EXPECT_EQ(dev.getRenderState(RenderState::AlphaBlendEnable), 0u);
}

TEST_F(KvPrimitives, TooManyVerticesForTheWorkAreaDrawNothing) {
    std::vector<float> points(2 * 100);
    std::vector<uint32_t> colors(100);
    PolygonRecord rec{points.data(), colors.data(), nullptr, 100};
    // The fixture creates the buffers with 64 as the work size, which 100 vertices exceed. The
    // line strip fails for the same reason through the record's count, and the last fan has fewer
    // than three vertices.
    kvDrawFan2D(&rec, 100, -1.0f, 0);
    kvDrawLineStrip2D(&rec, 0, -1.0f, 0);
    kvDrawFan2D(&rec, 2, -1.0f, 0);
    EXPECT_TRUE(draws().empty());
    rec.count = 3;
    kvDrawLineStrip2D(&rec, 99, -1.0f, 0); // the record's count is drawn
    ASSERT_EQ(draws().size(), 1u);
    // Three points joined in a strip give two lines, whatever count was passed.
    EXPECT_EQ(draws()[0].a[1], 2u);
}

TEST_F(KvPrimitives, QuadColourAndRecordAlignment) {
    kvSetQuadColor(1.0f, 0.5f, 0.0f, 1.0f);
    // The arguments fill the bytes from the top down, and 0.5 x 255 = 127.5 is cut to 0x7F.
    EXPECT_EQ(QuadColor, 0xFF7F00FFu);
    QuadRecord rec{0, 20, 10, 0, 0, 256, 128, nullptr, 0};
    struct Case {
        int16_t alignX, alignY;
        // The quad is 20 x 10 and drawn at (100, 50). Alignment 0 centres it, 100 - 10 = 90; -1
        // puts its left top corner at the position; 1 puts its right bottom corner there, 100 - 20
        // = 80.
        float left, top;
    } cases[] = {{0, 0, 90, 45}, {-1, -1, 100, 50}, {1, 1, 80, 40}};
    for (const Case& c : cases) {
        dev.clearCalls();
        kvDrawQuadRecord2D(&rec, 100, 50, -1.0f, 1.0f, 1.0f, 0, c.alignX, c.alignY);
        auto d = draws();
        ASSERT_EQ(d.size(), 1u);
        TlVertex v0 = vertex<TlVertex>(d[0], 0), v3 = vertex<TlVertex>(d[0], 3);
        EXPECT_EQ(v0.x, c.left + 0.5f);
        EXPECT_EQ(v0.y, c.top + 0.5f);
        EXPECT_EQ(v3.x, c.left + 20.5f);
        EXPECT_EQ(v3.u, 1.0f); // 256 in 1/256 units
        EXPECT_EQ(v3.v, 0.5f);
        EXPECT_EQ(v0.color, 0xFF7F00FFu);
    }
    EXPECT_EQ(dev.getRenderState(RenderState::DestBlend), blend::InvSrcAlpha);
    // A nonzero value selects additive blending. It outlives the call, so SetUp resets it for the
    // next test.
    QuadBlend = 1;
    kvDrawQuadRecord2D(&rec, 100, 50, -1.0f, 1.0f, 1.0f, 0, 0, 0);
    EXPECT_EQ(dev.getRenderState(RenderState::DestBlend), blend::One);
}

class KvSprites : public KvPrimitives {
protected:
    TexListEntry entry{};
    TexList list{&entry, 1};
    // A frame of 16 x 8 texels with its centre at (8, 4). With the sprite's scale of 2 x 1 it
    // covers 32 x 8 pixels around the position.
    SpriteFrame frames[1] = {{16, 8, 8, 4, 0, 0, 255, 255, 0, 0}};
    Sprite sprite{{100, 50, 10}, 2.0f, 1.0f, 0, &list, frames};
};

TEST_F(KvSprites, ScreenSpriteCornersAndMirroring) {
    kvDrawScreenSprite(&sprite, 0, -1.0f, kPrimMirrorU | kPrimMirrorV);
    auto d = draws();
    ASSERT_EQ(d.size(), 1u);
    TlVertex v0 = vertex<TlVertex>(d[0], 0), v3 = vertex<TlVertex>(d[0], 3);
    EXPECT_EQ(v0.x, 100 - 16 + 0.5f);
    EXPECT_EQ(v0.y, 50 - 4 + 0.5f);
    EXPECT_EQ(v3.x, 100 + 16 + 0.5f);
    EXPECT_EQ(v3.y, 50 + 4 + 0.5f);
    // Both mirrors turn the frame half a turn in texture space.
    EXPECT_FLOAT_EQ(v0.u, 1.0f);
    EXPECT_FLOAT_EQ(v0.v, 1.0f);
    EXPECT_FLOAT_EQ(v3.u, 0.0f);
    EXPECT_FLOAT_EQ(v3.v, 0.0f);
    EXPECT_EQ(v0.color, 0xFFFFFFFFu);
    EXPECT_EQ(dev.getTextureStageState(0, TextureStageState::MagFilter), texf::Linear);
}

TEST_F(KvSprites, TurnedScreenSpriteAndConstantColour) {
    // A full turn is 65536, so this is a quarter.
    sprite.angle = 16384;
    sprite.scaleX = 1.0f;
    ColorF c{1.0f, 0.0f, 1.0f, 0.0f};
    kvSetMaterialColor(&c);
    // The caller's matrix stack is full and its top holds a translation:
    // turning the sprite must neither lose a level nor touch that matrix.
    while (kvMatrixStack.level < kvMatrixStack.capacity) kvPushMatrixDup();
    kvTranslate(nullptr, 7, 8, 9);
    const Matrix top = *kvMatrixStack.current;
    kvDrawScreenSprite(&sprite, 0, -1.0f, kPrimFan | kPrimStrip);
    auto d = draws();
    ASSERT_EQ(d.size(), 1u);
    // Corners (-8, -4), (8, -4) and (-8, 4) turned a quarter (x goes to y,
    // y to -x): (4, -8), (4, 8) and (-4, -8), around the position (100, 50).
    struct Corner {
        uint32_t vertex;
        float x, y;
    } corners[] = {{0, 104.5f, 42.5f}, {1, 104.5f, 58.5f}, {2, 96.5f, 42.5f}, {3, 96.5f, 58.5f}};
    for (const Corner& k : corners) {
        TlVertex v = vertex<TlVertex>(d[0], k.vertex);
        EXPECT_NEAR(v.x, k.x, 1e-4f) << k.vertex;
        EXPECT_NEAR(v.y, k.y, 1e-4f) << k.vertex;
        EXPECT_EQ(v.color, 0xFF00FF00u);
    }
    EXPECT_EQ(kvMatrixStack.level, 16);
    // Compared bit for bit: turning and turning back would leave rounding errors and fail here.
    EXPECT_EQ(std::memcmp(kvMatrixStack.current, &top, sizeof top), 0);
}

TEST_F(KvSprites, WorldSpriteOnScreenOrInTheWorld) {
    sprite.position = {0, 0, -5};
    kvDrawWorldSprite(&sprite, 0, kPrimOnScreen); // behind the camera
    EXPECT_TRUE(draws().empty());

    sprite.position = {10, 20, 100};
    kvDrawWorldSprite(&sprite, 0, kPrimOnScreen);
    auto d = draws();
    ASSERT_EQ(d.size(), 1u);
    // The default projection: 554.25626 pixels per unit at depth 1. The
    // left edge: (10 - 8 x 2) units at depth 100 from the centre 320.
    TlVertex v0 = vertex<TlVertex>(d[0], 0);
    // The edge is at 10 - 16 = -6 units, and 554.25626 / 100 gives 5.5425626 pixels per unit.
    EXPECT_NEAR(v0.x, 320 - 6 * 5.5425626f, 1e-3f); // no half-pixel offset
    EXPECT_NEAR(v0.z, projectedZ(100.0f), 1e-6f);

    dev.clearCalls();
    sprite.position = {1, 2, 3};
    kvDrawWorldSprite(&sprite, 0, 0);
    d = draws();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].a[3], 0x142u);
    float v[6];
    std::memcpy(v, d[0].vertices.data(), sizeof v);
    // Without the on-screen flag the corners stay in world units, 8 x 2 to the left of x and 4
    // below y, and the device's transforms do the projection.
    EXPECT_EQ(v[0], 1 - 16.0f);
    EXPECT_EQ(v[1], 2 - 4.0f);
    EXPECT_EQ(v[2], 3.0f);
    EXPECT_EQ(dev.getTransform(TransformType::World), Mat4::identity());
}

TEST_F(KvPrimitives, LinesAndStrips3D) {
    const float points[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    const uint32_t colors[4] = {1, 2, 3, 4};
    PolygonRecord rec{points, colors, nullptr, 4};
    // The passed count is 0, yet the record's four points give two lines.
    kvDrawLines3D(&rec, 0, 0);
    StripVertex3D strip[3] = {{0, 0, 0, 0.5f, 0.25f, 7}, {1, 0, 0, 0, 0, 7}, {0, 1, 0, 0, 0, 7}};
    kvDrawStrip3D(strip, 3, 1);
    kvDrawPolygon3D(&rec, 2, 0); // fewer than 3: nothing
    auto d = draws();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].a[0], static_cast<uint32_t>(PrimitiveType::LineList));
    EXPECT_EQ(d[0].a[1], 2u);
    EXPECT_EQ(d[1].a[0], static_cast<uint32_t>(PrimitiveType::TriangleStrip));
    uint32_t color;
    float uv[2];
    // The source vertex has its texture coordinates before the colour, the device vertex the
    // colour at byte 12 and the coordinates at 16, so the fields must be reordered, not copied as
    // a block.
    std::memcpy(&color, d[1].vertices.data() + 12, 4);
    std::memcpy(uv, d[1].vertices.data() + 16, 8);
    EXPECT_EQ(color, 7u);
    EXPECT_EQ(uv[0], 0.5f);
    EXPECT_EQ(uv[1], 0.25f);
    EXPECT_EQ(dev.getTransform(TransformType::World), Mat4::identity());
}

TEST_F(KvPrimitives, MatrixHelpers) {
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, 1, 2, 3);
    // The later call acts on the point first: x = 1 is scaled to 2, then moved to 3. The other
    // order would give (1 + 1) x 2 = 4.
    kvScale(&m, 2, 2, 2);
    Vec3 in[2] = {{1, 0, 0}, {0, 1, 1}}, out[2];
    kvTransformPoints(&m, in, out, 2);
    EXPECT_EQ(out[0].x, 3.0f);
    EXPECT_EQ(out[1].y, 4.0f);
    EXPECT_EQ(out[1].z, 5.0f);
    Matrix same = m;
    kvSubtractMatrix(&same, &m);
    for (float f : same.m) EXPECT_EQ(f, 0.0f);
}

} // namespace
