/*
 * Runs the drawing functions against a recording device and checks what reaches it: draw calls,
 * matrices, render states and vertex bytes. The functions work on global state, such as the
 * projection, matrix stack, texture list, material and pending logic passes, so the fixture resets
 * these before each test. Tests build small nodes, models or polygons, draw them, and read the
 * device's call list, clearing it first when earlier calls would confuse the count. Tests that
 * depend on screen size first run the whole program with a settings file and then draw again on
 * the fixture's own device.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/draw/drawing.h"
#include "core/frame.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/display.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/texture_manager.h"
#include "tests/core/startup_run.h"
#include "support/matrix_stack_guard.h"

using namespace host::gfx;

namespace {

Vec3 gPoints[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
int16_t gTriangle[3] = {0, 1, 2};

// Owns the device, the matrix stack and a one-triangle model that the tests share. The library
// holds pointers to the first two, so TearDown must detach the device before the fixture goes.
class Drawing : public ::testing::Test {
protected:
    // The device is set first because the calls after it create buffers and send state to it.
    // Clearing the call list comes last, so that a test counts its own calls and not those of the
    // set-up.
    void SetUp() override {
        kvSetDevice(&dev);
        kvDevCreatePolyBuffers(nullptr, 64);
        kvInitMatrixStack(stack, 16, 0);
        kvLoadIdentity(nullptr);
        kvModelDraw = ModelDrawState{};
        kvSetDrawControl(0);
        LogicPassesLeft = 0;
        SetTexlist(nullptr);
        ResetMaterial();
        SetNearFarPlanes(-1.0f, -2049.0f);
        dev.clearCalls();
    }
    // The buffers are released while the device is still set. Reversing the two calls would leave
    // the release without the device that made them.
    void TearDown() override {
        LogicPassesLeft = 0;
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
    }
    // Models are drawn with DrawPrimitive, while lines and polygons go through DrawPrimitiveUP, so
    // this count leaves the latter out.
    size_t modelDraws() const { return dev.count(CallKind::DrawPrimitive); }
    // Runs the program with a screen size from its settings file, then
    // draws again on this fixture's device, matrix stack and projection.
    void startWithScreenSize(int index) {
        // The fixture lets go of its device first, because the program run sets up its own. The
        // inner block ends the run before SetUp attaches this fixture again. The projection is
        // then reset so that the screen size is what remains of the run. A failed run returns from
        // this helper only, not from the calling test.
        TearDown();
        {
            StartupRun program;
            program.writeSettings("screen=0\r\nscreensize=" + std::to_string(index) + "\r\n");
            ASSERT_EQ(program.run(1), 0);
        }
        SetUp();
        kvProjection = ProjectionState{};
    }

    RecordingDevice dev;
    Matrix stack[16];
    test_support::MatrixStackGuard stackGuard;
    ModelMaterial material{0xFFFFFFFF, 0, 0, 0, 0};
    ModelMesh mesh{0, 1, gTriangle, nullptr, nullptr, nullptr, nullptr, nullptr};
    // Points at the fixture's own mesh and material and has radius 1. A test that changes
    // model.radius therefore changes what the next draw is culled with.
    Model model{gPoints, nullptr, 3, &mesh, &material, 1, 1, {0, 0, 0}, 1.0f, 0};
};

// Colours are given as alpha, red, green, blue and limited to -1 to 1: alpha 2 becomes 1 and red
// -3 becomes -1, while -0.5 is kept. Negative values are legal, so the lower limit is not zero.
TEST_F(Drawing, MaterialColourIsClampedAndHandedToTheLibrary) {
    ColorF c{2.0f, -3.0f, 0.25f, -0.5f};
    ApplyMaterialColor(&c);
    EXPECT_EQ(CurrentMaterialColor.a, 1.0f);
    EXPECT_EQ(CurrentMaterialColor.r, -1.0f);
    EXPECT_EQ(CurrentMaterialColor.g, 0.25f);
    EXPECT_EQ(kvMaterialColor.b, -0.5f);
    SetMaterial(0, 0.5f, 0.5f, 0.5f);
    ResetMaterial();
    EXPECT_EQ(kvMaterialColor.r, 0.0f);
    ResetMaterialAlt();
    EXPECT_EQ(kvMaterialColor.r, 0.5f);
}

TEST_F(Drawing, TextureAndBlendState) {
    // With no list set, the number is just remembered. Setting a list then puts it back to 0,
    // which is why a texture has to be selected after its list.
    SelectTexture(7);
    EXPECT_EQ(DrawTextureNumber, 7u); // no list: only recorded
    EXPECT_EQ(kvGetCurrentTexlist(), nullptr);
    TexList list{nullptr, 0};
    SetTexlist(&list);
    EXPECT_EQ(DrawTextureNumber, 0u);
    EXPECT_EQ(kvGetCurrentTexlist(), &list);
    SelectTexture(3);
    EXPECT_EQ(ApplyCurrentTexlist(), 3u);

    // The byte keeps both factors, source in the low four bits and destination in the high four,
    // and is carried from call to call, so it starts from zero here. Source alpha gives 8 and
    // inverse source alpha gives 6, hence 0x68.
    DrawBlendByte = 0;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    EXPECT_EQ(DrawBlendByte, 0x68);
    EXPECT_EQ(dev.getRenderState(RenderState::SrcBlend), blend::SrcAlpha);
    EXPECT_EQ(dev.getRenderState(RenderState::DestBlend), blend::InvSrcAlpha);
    // An additive destination keeps the source nibble and fills the high one.
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    EXPECT_EQ(DrawBlendByte, 0xA8);
    EXPECT_EQ(dev.getRenderState(RenderState::SrcBlend), blend::SrcAlpha);
    EXPECT_EQ(dev.getRenderState(RenderState::DestBlend), blend::One);

    SetDefaultZCompare(3);
    RestoreZCompare();
    EXPECT_EQ(dev.getRenderState(RenderState::ZFunc), cmp::LessEqual);
    // Clear colours are always opaque; the third also fills the fourth corner.
    SetClearColor(0x123456, 0, 0x80FFFFFF);
    EXPECT_EQ(BackgroundQuad.colors[0], 0xFF123456u);
    EXPECT_EQ(BackgroundQuad.colors[1], 0xFF000000u);
    EXPECT_EQ(BackgroundQuad.colors[2], 0xFFFFFFFFu);
    EXPECT_EQ(BackgroundQuad.colors[3], 0xFFFFFFFFu);
}

TEST_F(Drawing, TexlistLoadedTest) {
    ManagedTexture tex;
    TexListEntry loaded[2] = {{"a", 0, &tex}, {"b", 0, &tex}};
    TexListEntry partly[2] = {{"a", 0, &tex}, {"b", 0, nullptr}};
    // An entry whose name pointer is -1 makes the list count as not loaded even though its texture
    // is present.
    TexListEntry unnamed[1] = {{reinterpret_cast<const void*>(intptr_t{-1}), 0, &tex}};
    TexList a{loaded, 2}, b{partly, 2}, c{unnamed, 1}, empty{loaded, 0};
    EXPECT_EQ(IsTexlistNotLoaded(nullptr), 1);
    EXPECT_EQ(IsTexlistNotLoaded(&empty), 1);
    EXPECT_EQ(IsTexlistNotLoaded(&b), 1);
    EXPECT_EQ(IsTexlistNotLoaded(&c), 1);
    EXPECT_EQ(IsTexlistNotLoaded(&a), 0);
    // Textured 3D primitives wait for their list.
    float pts[9] = {};
    uint32_t cols[3] = {};
    int16_t uvs[6] = {};
    PolygonRecord rec{pts, cols, uvs, 3};
    // The same record is drawn twice with a partly loaded list. The textured call must draw
    // nothing, and the untextured one must still draw because it needs no list.
    SetTexlist(&b);
    DrawPolygon3D(&rec, 3, kPrimTextured);
    EXPECT_EQ(dev.count(CallKind::DrawPrimitiveUP), 0u);
    DrawPolygon3D(&rec, 3, 0);
    EXPECT_EQ(dev.count(CallKind::DrawPrimitiveUP), 1u);
}

TEST_F(Drawing, NothingIsDrawnDuringAnEarlyLogicPass) {
    ObjectNode root{0, &model, {0, 0, 10}, {}, {1, 1, 1}, nullptr, nullptr};
    // The drawing functions have to return early while logic passes remain. The line is repeated
    // with the counter at 0, to show that the counter was what held it back.
    LogicPassesLeft = 2;
    DrawObjectTree(&root);
    DrawModelDirect(&model);
    DrawLine3D(0, 0, 0, 1, 1, 1);
    Vec3 centre{0, 0, 0};
    EXPECT_EQ(CheckObjectVisible(&centre, 1.0f), 0);
    EXPECT_EQ(dev.count(CallKind::DrawPrimitive) + dev.count(CallKind::DrawPrimitiveUP), 0u);
    LogicPassesLeft = 0;
    DrawLine3D(0, 0, 0, 1, 1, 1);
    auto lines = dev.callsOf(CallKind::DrawPrimitiveUP);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].a[0], static_cast<uint32_t>(PrimitiveType::LineList));
    uint32_t color;
    // A line vertex starts with three floats, so its colour is at byte 12.
    std::memcpy(&color, lines[0].vertices.data() + 12, 4);
    EXPECT_EQ(color, 0xFFFFFFFFu);
}

TEST_F(Drawing, NodeFlagsSelectTheTransform) {
    // The world matrix of the model's draw shows which parts were applied.
    for (uint32_t flags = 0; flags < 8; ++flags) {
        SCOPED_TRACE(flags);
        // Each transform part leaves its own trace: x position 1, a quarter turn (16384 of 65536)
        // about z, and scale 2. Bits 1, 2 and 4 switch off translation, rotation and scale, and
        // the loop covers the eight combinations.
        ObjectNode root{flags, &model, {1, 2, 3}, {0, 0, 16384}, {2, 2, 2}, nullptr, nullptr};
        dev.clearCalls();
        DrawObjectTree(&root);
        // Level 1 after the draw means that each matrix pushed for the tree was popped again.
        EXPECT_EQ(kvMatrixStack.level, 1);
        auto worlds = dev.callsOf(CallKind::SetTransform);
        ASSERT_FALSE(worlds.empty());
        const Mat4& w = worlds[0].matrix;
        EXPECT_EQ(w.m[12], (flags & 1) ? 0.0f : 1.0f);
        // Translation x is in m[12], and the first row's length is the x scale. A quarter turn
        // moves that whole length from m[0] to m[1], so m[1] tells whether rotation was applied.
        float rowLength = std::sqrt(w.m[0] * w.m[0] + w.m[1] * w.m[1]);
        EXPECT_NEAR(rowLength, (flags & 4) ? 1.0f : 2.0f, 1e-5f);
        EXPECT_NEAR(std::fabs(w.m[1]), (flags & 2) ? 0.0f : rowLength, 1e-5f); // a quarter turn about z
        EXPECT_EQ(modelDraws(), 1u);
    }
}

TEST_F(Drawing, FlagSevenSharesTheParentsMatrixAndNullModelsAreSkipped) {
    ObjectNode grandchild{0, &model, {5, 0, 0}, {}, {1, 1, 1}, nullptr, nullptr};
    ObjectNode shared{7, nullptr, {100, 0, 0}, {}, {1, 1, 1}, &grandchild, nullptr};
    ObjectNode root{0, nullptr, {1, 0, 0}, {}, {1, 1, 1}, &shared, nullptr};
    DrawObjectTree(&root);
    auto worlds = dev.callsOf(CallKind::SetTransform);
    ASSERT_FALSE(worlds.empty());
    // The root moves by 1 and the grandchild by 5. The 100 of the node with flags 7 must be
    // ignored, or the result would be 106.
    EXPECT_EQ(worlds[0].matrix.m[12], 6.0f);
    EXPECT_EQ(modelDraws(), 1u);
    EXPECT_EQ(kvMatrixStack.level, 1);
}

TEST_F(Drawing, CullingBySphere) {
    struct Case {
        Vec3 position;
        float radius, scale;
        bool drawn;
    } cases[] = {
        {{0, 0, 100}, 1.0f, 1.0f, true},
        {{0, 0, 5000}, 1.0f, 1.0f, false},   // beyond the far distance
        {{0, 0, 0.5f}, 0.1f, 1.0f, false},   // in front of the near distance
        {{5000, 0, 100}, 1.0f, 1.0f, false}, // off to the side
        {{5000, 0, 100}, 0.0f, 1.0f, true},  // radius 0: never culled
        {{5000, 0, 100}, 1.0f, 0.0f, true},  // cull scale 0: never culled
        {{-5000, 0, 100}, 1.0f, 1.0f, false},
        {{0, 3000, 100}, 1.0f, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << "," << c.position.z);
        // SetUp put the planes at distances 1 and 2049, and positive z lies in front of the
        // viewer. At z 0.5 with radius 0.1 the sphere ends at 0.6, short of the near plane.
        model.radius = c.radius;
        ObjectNode root{0, &model, c.position, {}, {1, 1, 1}, nullptr, nullptr};
        dev.clearCalls();
        DrawObjectTreeCulled(&root, c.scale);
        EXPECT_EQ(modelDraws(), c.drawn ? 1u : 0u);
    }
    // A node's scale grows the sphere its children are tested with.
    // Here a child beyond the far distance reaches back into view through it.
    model.radius = 1.0f;
    for (float s : {1.0f, 1000.0f}) {
        ObjectNode child{kNodeNoTranslate | kNodeNoRotate, &model, {}, {}, {1, 1, 1}, nullptr, nullptr};
        // The child sits at its parent's distance of 3000. With scale 1 its sphere starts at 2999,
        // beyond 2049. With z scale 1000 it starts at 2000 and is drawn. The x and y scales are
        // tiny, so the largest axis must be the one that counts.
        ObjectNode root{kNodeNoRotate, nullptr, {0, 0, 3000}, {}, {0.001f, 0.001f, s}, &child, nullptr};
        dev.clearCalls();
        DrawObjectTreeCulled(&root, 1.0f);
        EXPECT_EQ(modelDraws(), s > 1.0f ? 1u : 0u);
    }
}

TEST_F(Drawing, VisibilityFollowsTheScreenSizeOfTheSettings) {
    // Spheres of radius 1 at the default projection: one reaching 698 px to
    // the right, one 536 px down, one 900 px to the right.
    const Vec3 right{380, 0, 554.25626f}, low{0, -350, 554.25626f}, farRight{600, 0, 554.25626f};
    struct Case {
        int screenSize;
        int32_t right, low, farRight;
    } cases[] = {
        {0, 0, 0, 0}, // 640 x 480
        {1, 1, 1, 0}, // 800 x 600
        {4, 1, 1, 1}, // 1280 x 1024
    };
    // The sphere at 698 px is outside a width of 640 but inside 800. The one at 536 px is outside
    // a height of 480 but inside 600, and the one at 900 px needs the width of 1280.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenSize);
        startWithScreenSize(c.screenSize);
        EXPECT_EQ(CheckObjectVisible(&right, 1.0f), c.right);
        EXPECT_EQ(CheckObjectVisible(&low, 1.0f), c.low);
        EXPECT_EQ(CheckObjectVisible(&farRight, 1.0f), c.farRight);
        EXPECT_EQ(CheckPointVisible(right.x, right.y, right.z, 1.0f), c.right);
    }
}

TEST_F(Drawing, NearFarPlanesRewriteTheProjection) {
    SetNearFarPlanes(-0.5f, -100.0f);
    EXPECT_EQ(NearPlane, -1.0f); // clamped
    EXPECT_EQ(FarPlane, -100.0f);
    Mat4 p = dev.getTransform(TransformType::Projection);
    // With near 1 and far 100, the depth terms are far / (far - near) and -near * far / (far -
    // near).
    EXPECT_FLOAT_EQ(p.m[10], 100.0f / 99.0f);
    EXPECT_FLOAT_EQ(p.m[14], -100.0f / 99.0f);
    dev.clearCalls();
    // The planes in force are already 1 and 100 because -0.5 was clamped, so this call must send
    // no new matrix.
    SetNearFarPlanes(-1.0f, -100.0f);
    EXPECT_EQ(dev.count(CallKind::SetTransform), 0u); // unchanged: the cache holds
}

TEST_F(Drawing, PerspectiveOnlyReachesTheLibraryOnAChange) {
    kvProjection = ProjectionState{};
    kvSetPerspective(0x2000);
    const float scale = kvProjection.scale;
    EXPECT_NEAR(scale, 772.548f, 0.01f); // 45 degrees: 640 / (2 tan 22.5 degrees)
    EXPECT_EQ(GetPerspective(), 0x2000);
    // The scale is overwritten by hand as a marker. Setting the same angle again must leave the
    // 1.0 in place, which shows that nothing was recomputed.
    kvProjection.scale = 1.0f;
    kvSetPerspective(0x2000);
    EXPECT_EQ(kvProjection.scale, 1.0f);
    kvSetPerspective(0x3000);
    EXPECT_NE(kvProjection.scale, 1.0f);
    kvSetPerspective(0x2000);
    EXPECT_FLOAT_EQ(kvProjection.scale, scale);

    // Whatever else sets the library's scale, the game's angle comes back
    // in full: a direct library call, a screen projection, a camera record.
    const float screen[5] = {640, 480, 0, 320, 240};
    ViewRecord camera;
    kvInitCameraRecord(&camera);
    const std::function<void()> changes[] = {
        [] { kvSetPerspectiveDirect(0x3000); },
        [&] { kvSetScreenProjection(screen); },
        [&] { kvApplyCameraRecord(&camera); },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        changes[i]();
        // Confirms that the change really altered the scale. Without this, the comparison after
        // restoring the angle would pass even if nothing had happened.
        ASSERT_NE(kvProjection.scale, scale);
        kvSetPerspective(0x2000);
        EXPECT_FLOAT_EQ(kvProjection.scale, scale);
        EXPECT_EQ(GetPerspective(), 0x2000);
    }
}

TEST_F(Drawing, TwoDimensionalOriginsFollowTheScreenSizeOfTheSettings) {
    const Draw2DParams p{100, 50, {1, 2, 3, 4, 5, 6}};
    struct Case {
        int screenSize;
        float scaledX, scaledY, centredX, centredY;
    } cases[] = {
        {0, 100, 50, 100, 50},
        {1, 125, 62.5f, 180, 110},             // 800 x 600
        {4, 200, 106.666672f, 420, 322.000031f}, // 1280 x 1024: 2 and 2.1333334
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenSize);
        startWithScreenSize(c.screenSize);
        Set2DOriginScaled(&p);
        EXPECT_FLOAT_EQ(Draw2D.x, c.scaledX);
        EXPECT_FLOAT_EQ(Draw2D.y, c.scaledY);
        EXPECT_TRUE(std::equal(std::begin(p.userWords), std::end(p.userWords), std::begin(Draw2D.userWords)));
        Set2DOriginCentred(&p);
        EXPECT_FLOAT_EQ(Draw2D.x, c.centredX);
        EXPECT_FLOAT_EQ(Draw2D.y, c.centredY);
    }
}

TEST_F(Drawing, TexturedPolygon2DBecomesItsBoundingRectangle) {
    const float points[8] = {30, 40, 10, 40, 30, 5, 10, 5};
    const uint32_t colors[4] = {0x80FF0000, 0, 0, 0};
    const int16_t uvs[8] = {255, 0, 0, 0, 255, 255, 0, 255};
    PolygonRecord rec{points, colors, uvs, 4};
    DrawPolygon2D(&rec, 4, -1.0f, kPrimTextured);
    auto d = dev.callsOf(CallKind::DrawPrimitiveUP);
    ASSERT_EQ(d.size(), 1u);
    float v[7];
    // A vertex is 28 bytes: four position floats, a colour, then u and v. The corners span x 10 to
    // 30 and y 5 to 40, and half a pixel is added, so the first vertex is at 10.5, 5.5. The fourth
    // starts at byte 84, and its texture coordinate 255 becomes 1.0.
    std::memcpy(v, d[0].vertices.data(), sizeof v);
    EXPECT_EQ(v[0], 10.5f);
    EXPECT_EQ(v[1], 5.5f);
    uint32_t color;
    std::memcpy(&color, &v[4], 4);
    EXPECT_EQ(color, 0x80FF0000u);
    std::memcpy(v, d[0].vertices.data() + 3 * 28, sizeof v);
    EXPECT_EQ(v[0], 30.5f);
    EXPECT_FLOAT_EQ(v[5], 1.0f);
    EXPECT_FLOAT_EQ(v[6], 1.0f);
    // Untextured: a strip of count - 2 triangles.
    dev.clearCalls();
    DrawPolygon2D(&rec, 4, -1.0f, 0);
    d = dev.callsOf(CallKind::DrawPrimitiveUP);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].a[0], static_cast<uint32_t>(PrimitiveType::TriangleStrip));
    EXPECT_EQ(d[0].a[1], 2u);

    // The count argument says how many points there are, not the record's
    // own count (copies in the draw queue do not keep it).
    struct Case {
        // A textured polygon draws just when the count argument is 4 in these cases: a record
        // count of 0 does not prevent it, and a record count of 4 does not rescue an argument of
        // 3.
        int32_t recordCount, count;
        bool drawn;
    } cases[] = {{4, 4, true}, {0, 4, true}, {4, 3, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.recordCount << " " << c.count);
        dev.clearCalls();
        PolygonRecord r{points, colors, uvs, c.recordCount};
        DrawPolygon2D(&r, c.count, -1.0f, kPrimTextured);
        EXPECT_EQ(dev.count(CallKind::DrawPrimitiveUP), c.drawn ? 1u : 0u);
    }
}

TEST_F(Drawing, VectorHelpers) {
    Vec3 v{3, -4, 0};
    // The largest component is read first because NormalizeVector changes the vector in place. It
    // returns the old length, 5 for (3, -4, 0), and for a zero vector returns 0 and leaves the
    // components at zero.
    EXPECT_EQ(MaxAbsComponent(&v), 4.0f);
    EXPECT_EQ(NormalizeVector(&v), 5.0f);
    EXPECT_FLOAT_EQ(v.y, -0.8f);
    Vec3 zero{0, 0, 0};
    EXPECT_EQ(NormalizeVector(&zero), 0.0f);
    EXPECT_EQ(zero.x, 0.0f);
}

} // namespace
