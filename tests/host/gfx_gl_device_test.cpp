/*
 * Draws small scenes into a 64x64 OpenGL window through GlDevice and checks the pixels read back,
 * the draw counts and the number of OpenGL calls. Both fixtures share one static window per suite
 * and build a new device for each test, so render state set in one test does not reach the next. A
 * test sets states, transforms and a vertex format, draws from its own memory or from buffers, and
 * then reads pixels. The second fixture lets the device hold a presented frame back, and its tests
 * check that dropping or skipping such a frame never changes what a reader sees.
 */
#include <gtest/gtest.h>

#include "support/gl_test_window.h"

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "host/env.h"
#include "host/gfx/gl_device.h"

using namespace host::gfx;

namespace {

constexpr uint32_t kW = 64, kH = 64;

struct Rgba {
    int r, g, b, a;
};

Rgba unpack(uint32_t argb) {
    // The input is laid out as 0xAARRGGBB. The shift for alpha needs no mask because the value is
    // unsigned.
    return {int((argb >> 16) & 255), int((argb >> 8) & 255), int(argb & 255), int(argb >> 24)};
}

class GlDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        window = test_support::createGlTestWindow("gfx test", kW, kH);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    static void TearDownTestSuite() {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    void SetUp() override {
        dev = GlDevice::create(window, kW, kH);
        ASSERT_NE(dev, nullptr) << "no OpenGL 3.3 core context";
        // With depth testing and culling off, later draws cover earlier ones and winding does not
        // matter. DepthTestAndCulling turns both on again and relies on the depth of 1.0 cleared
        // here.
        dev->setRenderState(RenderState::ZEnable, 0);
        dev->setRenderState(RenderState::CullMode, cull::None);
        dev->clear(clearflag::Target | clearflag::ZBuffer, 0xFF000000u, 1.0f, 0);
    }
    // The device goes after each test, and so before TearDownTestSuite destroys the window it was
    // created on.
    void TearDown() override { dev.reset(); }

    Rgba pixel(uint32_t x, uint32_t y) {
        // Starting from zero means a failed read yields a defined colour as well as a test
        // failure.
        uint32_t p = 0;
        EXPECT_TRUE(dev->readPixels(x, y, 1, 1, &p));
        return unpack(p);
    }
    // Alpha is not compared, so the 255 in the expected values is only a filler. The default
    // tolerance absorbs rounding in blending and lighting, and a tolerance of 0 asks for an exact
    // match.
    static void expectNear(Rgba got, Rgba want, int tol = 3) {
        EXPECT_NEAR(got.r, want.r, tol);
        EXPECT_NEAR(got.g, want.g, tol);
        EXPECT_NEAR(got.b, want.b, tol);
    }

    // A screen rectangle of pre-transformed vertices.
    struct ScreenVertex {
        // The field order must match XyzRhw, Diffuse and Tex1, since the device reads these
        // vertices as raw memory: four floats, a colour and two floats, 28 bytes in all.
        float x, y, z, rhw;
        uint32_t colour;
        float u, v;
    };
    void drawRect(float x0, float y0, float x1, float y1, uint32_t colour) {
        // The corners go top left, top right, bottom left, bottom right, the order in which a
        // strip of two triangles fills a rectangle. Texture coordinates run from 0 to 1 across it.
        ScreenVertex v[4] = {{x0, y0, 0.5f, 1, colour, 0, 0},
                             {x1, y0, 0.5f, 1, colour, 1, 0},
                             {x0, y1, 0.5f, 1, colour, 0, 1},
                             {x1, y1, 0.5f, 1, colour, 1, 1}};
        // The vertex format stays set on the device after the draw, so a test with another vertex
        // layout must set its own.
        dev->setVertexShader(fvf::XyzRhw | fvf::Diffuse | fvf::Tex1);
        dev->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(ScreenVertex));
    }

    // Static because the suite set-up runs before any fixture object exists. The derived fixture
    // uses the same member, and its suite creates the window again after this one has destroyed
    // it.
    static SDL_Window* window;
    std::unique_ptr<GlDevice> dev;
};

SDL_Window* GlDeviceTest::window = nullptr;

TEST_F(GlDeviceTest, ClearColour) {
    dev->clear(clearflag::Target, 0xFF336699u, 1.0f, 0);
    // Two opposite corners are read to show that the clear covers the whole target.
    expectNear(pixel(0, 0), {0x33, 0x66, 0x99, 255}, 0);
    expectNear(pixel(63, 63), {0x33, 0x66, 0x99, 255}, 0);
    EXPECT_TRUE(dev->present());
}

TEST_F(GlDeviceTest, PretransformedVerticesLandOnTheirPixels) {
    dev->setRenderState(RenderState::Lighting, 0);
    // Selecting the second argument passes the vertex colour through, so no texture is needed.
    dev->setTextureStageState(0, TextureStageState::ColorOp, top::SelectArg2);
    dev->setTextureStageState(0, TextureStageState::ColorArg2, ta::Diffuse);
    drawRect(10, 20, 20, 30, 0xFFFFFFFFu);
    struct Case {
        uint32_t x, y;
        bool covered;
    } cases[] = {{10, 20, true}, {19, 29, true}, {9, 20, false}, {10, 19, false}, {20, 25, false}, {15, 30, false}};
    // The left and top edges belong to the rectangle and the right and bottom edges do not: it
    // covers x 10 to 19 and y 20 to 29. The cases probe one pixel on either side of these limits.
    for (const Case& c : cases) EXPECT_EQ(pixel(c.x, c.y).r, c.covered ? 255 : 0) << c.x << "," << c.y;
}

TEST_F(GlDeviceTest, LitTriangleFollowsTheLightingEquation) {
    struct V {
        float x, y, z, nx, ny, nz;
    };
    // Identity transforms: view space is clip space.
    V tri[3] = {{-1, -1, 0.5f, 0, 0, -1}, {3, -1, 0.5f, 0, 0, -1}, {-1, 3, 0.5f, 0, 0, -1}};
    Material m;
    m.diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    m.ambient = {1, 1, 1, 1};
    dev->setMaterial(m);
    dev->setRenderState(RenderState::Lighting, 1);
    // Each channel is 0x20 = 32, which the white ambient material passes on unchanged.
    dev->setRenderState(RenderState::Ambient, 0xFF202020u);
    dev->setRenderState(RenderState::DiffuseMaterialSource, mcs::Material);
    dev->setRenderState(RenderState::AmbientMaterialSource, mcs::Material);
    Light l;
    l.type = light::Directional;
    l.diffuse = {1, 1, 1, 1};
    // The direction has length 1 (0.36 + 0.64). The normal is (0, 0, -1), so its product with the
    // reversed direction is 0.8.
    l.direction = {0, 0.6f, 0.8f};
    dev->setLight(0, l);
    dev->lightEnable(0, true);
    // A point light behind the surface adds nothing.
    Light behind;
    behind.type = light::Point;
    behind.diffuse = {1, 1, 1, 1};
    behind.position = {0, 0, 5};
    // The range takes in the surface and the attenuation is constant, so only the angle can remove
    // this light: it sits at z = 5 while the surface at 0.5 faces the other way.
    behind.range = 100;
    behind.attenuation0 = 1;
    dev->setLight(1, behind);
    dev->lightEnable(1, true);
    dev->setTextureStageState(0, TextureStageState::ColorArg2, ta::Diffuse);
    dev->setVertexShader(fvf::Xyz | fvf::Normal);
    dev->drawPrimitiveUP(PrimitiveType::TriangleList, 1, tri, sizeof(V));
    // ambient 32/255 + diffuse * N.L (0.8)
    float amb = 32.0f / 255.0f;
    // This works out as 32 + 204 = 236 for red, 32 + 102 = 134 for green and 32 + 51 = 83 for
    // blue.
    Rgba want{int(std::lround((amb + 0.8f) * 255)), int(std::lround((amb + 0.4f) * 255)),
              int(std::lround((amb + 0.2f) * 255)), 255};
    expectNear(pixel(20, 20), want);

    // Vertex colour as the diffuse source.
    struct VC {
        float x, y, z, nx, ny, nz;
        uint32_t c;
    };
    VC tri2[3] = {{-1, -1, 0.5f, 0, 0, -1, 0xFF00FF00u}, {3, -1, 0.5f, 0, 0, -1, 0xFF00FF00u},
                  {-1, 3, 0.5f, 0, 0, -1, 0xFF00FF00u}};
    // With the point light and the ambient term off, only the directional light is left, so green
    // alone shows, at 0.8 * 255 = 204. Red would show if the material's diffuse colour were still
    // in use.
    dev->lightEnable(1, false);
    dev->setRenderState(RenderState::Ambient, 0);
    dev->setRenderState(RenderState::DiffuseMaterialSource, mcs::Color1);
    dev->setVertexShader(fvf::Xyz | fvf::Normal | fvf::Diffuse);
    dev->drawPrimitiveUP(PrimitiveType::TriangleList, 1, tri2, sizeof(VC));
    expectNear(pixel(20, 20), {0, int(std::lround(0.8f * 255)), 0, 255});
}

// The library hands material colours over in 0-255 per channel; the lit
// vertex colour saturates, and its alpha must saturate at 1 as well so a
// modulated alpha still blends.
TEST_F(GlDeviceTest, LitAlphaFromAMaterialIn255Saturates) {
    drawRect(0, 0, 64, 64, 0xFFFF0000u); // red under it (lighting is not applied to screen vertices)
    struct V {
        float x, y, z, nx, ny, nz;
    };
    V tri[3] = {{-1, -1, 0.5f, 0, 0, -1}, {3, -1, 0.5f, 0, 0, -1}, {-1, 3, 0.5f, 0, 0, -1}};
    Material m;
    // No light is enabled, so the colour comes from ambient alone: 255 * 0x88 / 255 = 136, far
    // above 1, and it clamps to white.
    m.diffuse = m.ambient = {255.0f, 255.0f, 255.0f, 255.0f};
    dev->setMaterial(m);
    dev->setRenderState(RenderState::Lighting, 1);
    dev->setRenderState(RenderState::Ambient, 0xFF888888u);
    dev->setRenderState(RenderState::DiffuseMaterialSource, mcs::Material);
    dev->setRenderState(RenderState::AmbientMaterialSource, mcs::Material);
    dev->setRenderState(RenderState::TextureFactor, 0x80FFFFFFu);
    dev->setTextureStageState(0, TextureStageState::ColorOp, top::SelectArg2);
    dev->setTextureStageState(0, TextureStageState::ColorArg2, ta::Diffuse);
    // The factor's alpha is 0x80 / 255, about 0.502. Times a saturated alpha of 1 it stays 0.502;
    // times an unclamped 255 it would be opaque and the red below would vanish.
    dev->setTextureStageState(0, TextureStageState::AlphaOp, top::Modulate);
    dev->setTextureStageState(0, TextureStageState::AlphaArg1, ta::TFactor);
    dev->setTextureStageState(0, TextureStageState::AlphaArg2, ta::Diffuse);
    dev->setRenderState(RenderState::AlphaBlendEnable, 1);
    // White at 0.502 over red at 0.498 keeps red at 255 and gives green and blue 128.
    dev->setRenderState(RenderState::SrcBlend, blend::SrcAlpha);
    dev->setRenderState(RenderState::DestBlend, blend::InvSrcAlpha);
    dev->setVertexShader(fvf::Xyz | fvf::Normal);
    dev->drawPrimitiveUP(PrimitiveType::TriangleList, 1, tri, sizeof(V));
    // Half white over red.
    expectNear(pixel(20, 20), {255, 128, 128, 255});
}

TEST_F(GlDeviceTest, LinearFogAtNearMiddleAndFar) {
    struct V {
        float x, y, z;
        uint32_t c;
    };
    Mat4 proj; // depth 0..100 into 0..1, x and y unchanged
    // Element 10 scales z, so depth 15 lands at 0.15 and stays inside the clip range. The fog
    // limits are still given in view depth, 10 to 20, not in projected depth.
    proj.m[10] = 0.01f;
    dev->setTransform(TransformType::Projection, proj);
    dev->setRenderState(RenderState::Lighting, 0);
    dev->setRenderState(RenderState::FogEnable, 1);
    dev->setRenderState(RenderState::FogColor, 0xFFFFFFFFu);
    // Render states are 32-bit integers, so a float is passed as its bit pattern, not converted to
    // a whole number.
    dev->setRenderState(RenderState::FogStart, floatBits(10.0f));
    dev->setRenderState(RenderState::FogEnd, floatBits(20.0f));
    dev->setTextureStageState(0, TextureStageState::ColorArg2, ta::Diffuse);
    dev->setVertexShader(fvf::Xyz | fvf::Diffuse);
    for (uint32_t mode : {0u, 1u}) { // vertex fog, then table fog
        // Only one of the two fog modes is on in each pass, and both must give the same three
        // values.
        dev->setRenderState(RenderState::FogVertexMode, mode == 0 ? fog::Linear : fog::None);
        dev->setRenderState(RenderState::FogTableMode, mode == 1 ? fog::Linear : fog::None);
        const float depths[3] = {10.0f, 15.0f, 20.0f};
        // Depth 10 is the fog start and leaves the black quad as it is, 15 is halfway and gives
        // 128, and 20 is the fog end and gives full white.
        const int expect[3] = {0, 128, 255};
        for (int i = 0; i < 3; ++i) {
            // Each depth gets its own vertical strip, a third of the screen or about 21 pixels
            // wide. The reads at x = 10, 31 and 52 fall near the middle of the strips.
            float x0 = -1.0f + i * (2.0f / 3.0f), x1 = x0 + 2.0f / 3.0f, z = depths[i];
            V q[4] = {{x0, -1, z, 0xFF000000u}, {x1, -1, z, 0xFF000000u}, {x0, 1, z, 0xFF000000u},
                      {x1, 1, z, 0xFF000000u}};
            dev->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, q, sizeof(V));
            Rgba p = pixel(uint32_t(10 + 21 * i), 32);
            EXPECT_NEAR(p.r, expect[i], 3) << "mode " << mode << " depth " << z;
        }
    }
}

TEST_F(GlDeviceTest, TextureModulatedByVertexColour) {
    Texture* t = dev->createTexture(2, 2, 1, 0, Format::A8R8G8B8, pool::Managed);
    ASSERT_NE(t, nullptr);
    LockedRect r;
    ASSERT_TRUE(t->lock(0, &r));
    const uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    // Rows are copied one at a time because the pitch of a locked texture may be larger than the 8
    // bytes of a row.
    for (int y = 0; y < 2; ++y) std::memcpy(static_cast<uint8_t*>(r.bits) + y * r.pitch, texels + 2 * y, 8);
    ASSERT_TRUE(t->unlock(0));
    dev->setTexture(0, t);
    dev->setRenderState(RenderState::Lighting, 0);
    dev->setTextureStageState(0, TextureStageState::ColorOp, top::Modulate);
    dev->setTextureStageState(0, TextureStageState::ColorArg1, ta::Texture);
    dev->setTextureStageState(0, TextureStageState::ColorArg2, ta::Diffuse);
    // Grey 0x80 halves each texel, 255 * 128 / 255 = 128. Each texel covers a 32x32 quarter, and
    // the reads at 16 and 48 sit at texel centres, away from the seams.
    drawRect(0, 0, 64, 64, 0xFF808080u);
    expectNear(pixel(16, 16), {128, 0, 0, 255});
    expectNear(pixel(48, 16), {0, 128, 0, 255});
    expectNear(pixel(16, 48), {0, 0, 128, 255});
    expectNear(pixel(48, 48), {128, 128, 128, 255});
    // The texture is released while still bound to stage 0. The binding must then read as null and
    // not keep pointing at the released texture.
    t->release();
    EXPECT_EQ(dev->getTexture(0), nullptr);
}

TEST_F(GlDeviceTest, AlphaTestAndBlend) {
    dev->setRenderState(RenderState::Lighting, 0);
    dev->setTextureStageState(0, TextureStageState::ColorOp, top::SelectArg2);
    dev->setTextureStageState(0, TextureStageState::ColorArg2, ta::Diffuse);
    // The alpha stage also has to pass the vertex alpha through, since both the blend and the
    // alpha test below work on its result.
    dev->setTextureStageState(0, TextureStageState::AlphaOp, top::SelectArg2);
    dev->setTextureStageState(0, TextureStageState::AlphaArg2, ta::Diffuse);
    drawRect(0, 0, 64, 64, 0xFFFF0000u);
    dev->setRenderState(RenderState::AlphaBlendEnable, 1);
    dev->setRenderState(RenderState::SrcBlend, blend::SrcAlpha);
    dev->setRenderState(RenderState::DestBlend, blend::InvSrcAlpha);
    // Alpha 0x80 is 128 / 255, so blue gets 128 and the red beneath keeps 127. Only the left half
    // is covered, which leaves the right half plain red for the alpha test.
    drawRect(0, 0, 32, 64, 0x800000FFu);
    expectNear(pixel(10, 10), {127, 0, 128, 255});
    // Alpha 0x80 fails a reference of 0x90 with greater-or-equal.
    dev->setRenderState(RenderState::AlphaTestEnable, 1);
    dev->setRenderState(RenderState::AlphaFunc, cmp::GreaterEqual);
    dev->setRenderState(RenderState::AlphaRef, 0x90);
    drawRect(32, 0, 64, 64, 0x800000FFu);
    expectNear(pixel(40, 10), {255, 0, 0, 255});
    // Now alpha equals the reference, the boundary that greater-or-equal must let through. The
    // earlier draw was rejected whole, so this one blends over untouched red.
    dev->setRenderState(RenderState::AlphaRef, 0x80);
    drawRect(32, 0, 64, 64, 0x800000FFu);
    expectNear(pixel(40, 10), {127, 0, 128, 255});
}

TEST_F(GlDeviceTest, DepthTestAndCulling) {
    dev->setRenderState(RenderState::Lighting, 0);
    dev->setTextureStageState(0, TextureStageState::ColorArg2, ta::Diffuse);
    dev->setRenderState(RenderState::ZEnable, 1);
    dev->setRenderState(RenderState::ZFunc, cmp::LessEqual);
    // Covers the whole target at one depth. It also sets the vertex format that the two culling
    // draws further down rely on.
    auto quadAt = [&](float z, uint32_t c) {
        ScreenVertex v[4] = {{0, 0, z, 1, c, 0, 0}, {64, 0, z, 1, c, 0, 0}, {0, 64, z, 1, c, 0, 0},
                             {64, 64, z, 1, c, 0, 0}};
        dev->setVertexShader(fvf::XyzRhw | fvf::Diffuse | fvf::Tex1);
        dev->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(ScreenVertex));
    };
    quadAt(0.3f, 0xFF00FF00u);
    quadAt(0.6f, 0xFFFF0000u); // behind: hidden
    expectNear(pixel(5, 5), {0, 255, 0, 255});
    // A clockwise screen triangle is culled by the clockwise mode only.
    ScreenVertex cw[3] = {{0, 0, 0.1f, 1, 0xFF0000FFu, 0, 0}, {64, 0, 0.1f, 1, 0xFF0000FFu, 0, 0},
                          {0, 64, 0.1f, 1, 0xFF0000FFu, 0, 0}};
    // The triangle lies at 0.1, nearer than the green quad at 0.3, so it would pass the depth test
    // and only culling can hide it.
    dev->setRenderState(RenderState::CullMode, cull::CW);
    dev->drawPrimitiveUP(PrimitiveType::TriangleList, 1, cw, sizeof(ScreenVertex));
    expectNear(pixel(5, 5), {0, 255, 0, 255});
    dev->setRenderState(RenderState::CullMode, cull::CCW);
    dev->drawPrimitiveUP(PrimitiveType::TriangleList, 1, cw, sizeof(ScreenVertex));
    expectNear(pixel(5, 5), {0, 0, 255, 255});
}

TEST_F(GlDeviceTest, EnvironmentCoordinatesFromCameraNormals) {
    // A 2x1 texture: left red, right green. The environment matrix maps a
    // normal facing right (x = +1) to u = 0 and one facing left to u = 1.
    Texture* t = dev->createTexture(2, 1, 1, 0, Format::X8R8G8B8, pool::Managed);
    LockedRect r;
    ASSERT_TRUE(t->lock(0, &r));
    // The format has no alpha, so the top byte of each texel is unused and left at zero.
    const uint32_t texels[2] = {0x00FF0000u, 0x0000FF00u};
    std::memcpy(r.bits, texels, 8);
    t->unlock(0);
    dev->setTexture(0, t);
    Mat4 env;
    // Vectors are rows, with the offset in the last row: u = 0.5 - 0.5 * nx and v = 0.5 + 0.5 *
    // ny. A normal with nx = 0.9 gives u = 0.05, in the red texel, and -0.9 gives 0.95, in the
    // green one.
    env.m = {-0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1};
    dev->setTransform(TransformType::Texture0, env);
    dev->setTextureStageState(0, TextureStageState::TextureTransformFlags, ttff::Count2);
    dev->setTextureStageState(0, TextureStageState::TexCoordIndex, tci::CameraSpaceNormal);
    dev->setTextureStageState(0, TextureStageState::ColorOp, top::SelectArg1);
    // Both coordinates lie close to an edge of the texture. Clamping keeps the opposite edge from
    // being filtered in.
    dev->setTextureStageState(0, TextureStageState::AddressU, taddress::Clamp);
    dev->setRenderState(RenderState::Lighting, 0);
    struct V {
        float x, y, z, nx, ny, nz;
    };
    for (float nx : {0.9f, -0.9f}) {
        V q[4] = {{-1, -1, 0.5f, nx, 0, 0}, {1, -1, 0.5f, nx, 0, 0}, {-1, 1, 0.5f, nx, 0, 0}, {1, 1, 0.5f, nx, 0, 0}};
        // The vertices carry no texture coordinates, so the normal is the only source for them.
        // World and view are left alone, so it reaches camera space unchanged.
        dev->setVertexShader(fvf::Xyz | fvf::Normal);
        dev->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, q, sizeof(V));
        Rgba p = pixel(32, 32);
        if (nx > 0) expectNear(p, {255, 0, 0, 255});
        else expectNear(p, {0, 255, 0, 255});
    }
}

TEST_F(GlDeviceTest, BufferDrawsAndBadRangesAreRefused) {
    struct V {
        float x, y, z, rhw;
        uint32_t c;
    };
    VertexBuffer* vb = dev->createVertexBuffer(sizeof(V) * 8, usage::Dynamic, fvf::XyzRhw | fvf::Diffuse, pool::Default);
    ASSERT_NE(vb, nullptr);
    // Offset 0 and size 0 lock the whole buffer, which the copy to vertices 4 to 7 below needs.
    auto* v = static_cast<V*>(vb->lock(0, 0, lockflag::Discard));
    ASSERT_NE(v, nullptr);
    V quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFF00u}, {64, 0, 0.5f, 1, 0xFFFFFF00u}, {0, 64, 0.5f, 1, 0xFFFFFF00u},
                 {64, 64, 0.5f, 1, 0xFFFFFF00u}};
    // Only the second half is filled, so the draw that works also shows that the start vertex is
    // honoured.
    std::memcpy(v + 4, quad, sizeof quad);
    vb->unlock();
    EXPECT_EQ(vb->lock(sizeof(V) * 8, 1, 0), nullptr);
    dev->setRenderState(RenderState::Lighting, 0);
    dev->setTextureStageState(0, TextureStageState::ColorArg2, ta::Diffuse);
    dev->setVertexShader(fvf::XyzRhw | fvf::Diffuse);
    dev->setStreamSource(0, vb, sizeof(V));
    // A strip of two triangles reads four vertices, here 5 to 8, and the last valid one is 7. The
    // draw is dropped whole and not counted.
    dev->drawPrimitive(PrimitiveType::TriangleStrip, 5, 2); // past the end: nothing
    EXPECT_EQ(dev->drawCalls(), 0u);
    dev->drawPrimitive(PrimitiveType::TriangleStrip, 4, 2);
    EXPECT_EQ(dev->drawCalls(), 1u);
    expectNear(pixel(32, 32), {255, 255, 0, 255});

    IndexBuffer* ib = dev->createIndexBuffer(12, usage::WriteOnly, Format::Index16, pool::Managed);
    auto* idx = static_cast<uint16_t*>(ib->lock(0, 0, 0));
    const uint16_t list[6] = {4, 5, 6, 5, 7, 9}; // 9 is outside the buffer
    std::memcpy(idx, list, sizeof list);
    ib->unlock();
    dev->setIndices(ib, 0);
    // Two triangles read all six indices, including the 9, so nothing is drawn. The next call
    // reads only 4, 5 and 6 and goes through, so the check covers the indices used and not the
    // whole buffer.
    dev->drawIndexedPrimitive(PrimitiveType::TriangleList, 4, 4, 0, 2);
    EXPECT_EQ(dev->drawCalls(), 1u);
    dev->drawIndexedPrimitive(PrimitiveType::TriangleList, 4, 4, 0, 1);
    EXPECT_EQ(dev->drawCalls(), 2u);
    vb->release();
    ib->release();
    // Both buffers are still set as stream and index source, and that binding must not count as
    // keeping them alive.
    EXPECT_EQ(dev->liveResourceCount(), 0u);

    // Caller-memory indices may only name the vertices handed over (0..3).
    const uint16_t outside16[3] = {0, 1, 4}, inside16[3] = {0, 1, 3};
    const uint32_t outside32[3] = {0, 4, 1}, inside32[3] = {3, 1, 2};
    dev->drawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, 4, 1, outside16, Format::Index16, quad, sizeof(V));
    dev->drawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, 4, 1, outside32, Format::Index32, quad, sizeof(V));
    EXPECT_EQ(dev->drawCalls(), 2u);
    dev->drawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, 4, 1, inside16, Format::Index16, quad, sizeof(V));
    dev->drawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, 4, 1, inside32, Format::Index32, quad, sizeof(V));
    EXPECT_EQ(dev->drawCalls(), 4u);
}

} // namespace

namespace {

// The first white rectangle of each case is drawn on a fresh device, in a
// frame that is presented and not saved; what the next frame does decides
// whether that frame is ever rasterised. Every pixel read shows what a
// device that rasterises every frame shows.
class HeldFrameTest : public GlDeviceTest {
public:
    using GlDeviceTest::dev;
    using GlDeviceTest::drawRect;
    // Replaces the base set-up without calling it, so the device has no clear behind it when a
    // test begins its first frame. Some tests call this by hand for each case; the assignment to
    // dev then destroys the previous device.
    void SetUp() override {
        dev = GlDevice::create(window, kW, kH);
        ASSERT_NE(dev, nullptr) << "no OpenGL 3.3 core context";
        dev->setKeepUnseenFrames(false);
        dev->setRenderState(RenderState::ZEnable, 0);
        dev->setRenderState(RenderState::CullMode, cull::None);
        dev->setRenderState(RenderState::Lighting, 0);
        dev->setTextureStageState(0, TextureStageState::ColorOp, top::SelectArg2);
        dev->setTextureStageState(0, TextureStageState::ColorArg2, ta::Diffuse);
    }
    // Clears colour and depth together. With a full viewport this hides everything drawn before
    // it, which is what allows a held frame to be dropped.
    void clearAll(uint32_t argb) { dev->clear(clearflag::Target | clearflag::ZBuffer, argb, 1.0f, 0); }
};

TEST_F(HeldFrameTest, AWholeClearDropsTheHeldFrameUnsent) {
    // A clear alone, on nothing held: what it sends (once the depth mask it
    // sets is known).
    for (int i = 0; i < 2; ++i) {
        clearAll(0xFF000000u);
        ASSERT_TRUE(dev->present());
    }
    // The second pass is the one measured, because the first also sends state that is already
    // known by then.
    const uint64_t clearAlone = dev->lastFrame().glCalls;

    clearAll(0xFF000000u);
    drawRect(10, 20, 20, 30, 0xFFFFFFFFu);
    ASSERT_TRUE(dev->present());
    EXPECT_EQ(dev->lastFrame().draws, 1u); // held, and counted in its own frame
    clearAll(0xFF0000FFu);
    // The held rectangle's calls would add to this frame's count, so an equal count shows it was
    // dropped. The draw was counted in its own frame and must not appear here again.
    EXPECT_EQ(dev->currentFrame().glCalls, clearAlone) << "the held frame was sent before the clear";
    EXPECT_EQ(dev->currentFrame().draws, 0u);
    expectNear(pixel(15, 25), {0, 0, 255, 255}, 0);

    // The dropped draw's state values never reached OpenGL: the same draw
    // again must still come out white.
    drawRect(10, 20, 20, 30, 0xFFFFFFFFu);
    expectNear(pixel(15, 25), {255, 255, 255, 255}, 0);
    expectNear(pixel(5, 5), {0, 0, 255, 255}, 0);
}

TEST_F(HeldFrameTest, WhatTheNextFrameDoesNotHideStillShows) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas capture nothing and reach the fixture through
        // their argument. That is why the fixture makes dev and drawRect public: protected access
        // through a base reference would not compile.
        void (*next)(HeldFrameTest&);
        Rgba atHeldRect;
    } cases[] = {
        {"a draw before any clear", [](HeldFrameTest& t) { t.drawRect(40, 40, 50, 50, 0xFFFF0000u); },
         {255, 255, 255, 255}},
        {"a colour-only clear", [](HeldFrameTest& t) { t.dev->clear(clearflag::Target, 0xFF00FF00u, 1.0f, 0); },
         {0, 255, 0, 255}},
        {"a clear of part of the screen",
         [](HeldFrameTest& t) {
             // Limits the clear to x 32 to 63. Both pixels read below lie to the left of that, so
             // the held frame must still show there.
             t.dev->setViewport({32, 0, 32, 64, 0.0f, 1.0f});
             t.clearAll(0xFF00FF00u);
             t.dev->setViewport({0, 0, kW, kH, 0.0f, 1.0f});
         },
         {255, 255, 255, 255}},
        {"a second frame presented", [](HeldFrameTest& t) { ASSERT_TRUE(t.dev->present()); },
         {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        // Each case needs its own device, or a frame held in one case could affect the next.
        SetUp();
        clearAll(0xFF000000u);
        drawRect(10, 20, 20, 30, 0xFFFFFFFFu);
        ASSERT_TRUE(dev->present());
        c.next(*this);
        expectNear(pixel(15, 25), c.atHeldRect, 0);
        // The corner tells the cases apart: where the held frame survives it shows that frame's
        // black clear, and where the colour-only clear covered the screen it is green like the
        // rectangle. The red channel, 255 for white and 0 for green, picks between them.
        expectNear(pixel(5, 5), c.atHeldRect.r == 255 ? Rgba{0, 0, 0, 255} : c.atHeldRect, 0);
    }
}


// ZX_SHOT_LEAD on a headless run that saves frame 5 only: with a lead of 1,
// frames 1 to 3 are seen by nobody, so their clears and draws are counted
// and never sent; frame 4 is drawn, and shows nothing of them. Without a
// lead every frame is sent.
TEST_F(HeldFrameTest, FramesOutsideTheLeadOfASavedFrameAreCountedAndNeverSent) {
    struct Case {
        // An unset lead and a negative one behave alike: every frame is sent. A lead of 1 before
        // frame 5 makes frame 4 the first one drawn.
        std::optional<int64_t> lead;
        bool earlyFramesSent;
    } cases[] = {{std::nullopt, true}, {int64_t(-1), true}, {int64_t(1), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lead ? std::to_string(*c.lead) : "unset");
        // Both settings are made before SetUp, so each device runs under them from its creation.
        host::env::setShotFramesForTest(std::vector<uint64_t> {5});
        host::env::setShotLeadForTest(c.lead);
        SetUp();
        const uint64_t callsBefore = dev->drawCalls();
        for (int frame = 1; frame <= 3; ++frame) {
            clearAll(0xFF000000u);
            drawRect(10, 20, 20, 30, 0xFFFFFFFFu);
            // Where frames are sent, the rectangle is still held at this point and not yet
            // counted. Where they are skipped, it is counted at once. After present both ways
            // report one draw.
            EXPECT_EQ(dev->currentFrame().draws, c.earlyFramesSent ? 0u : 1u) << "frame " << frame;
            EXPECT_EQ(dev->currentFrame().glCalls != 0, c.earlyFramesSent) << "frame " << frame;
            ASSERT_TRUE(dev->present());
            EXPECT_EQ(dev->lastFrame().draws, 1u) << "frame " << frame;
        }
        // The total is the same whether or not the frames were sent, so draw counts can be
        // compared between runs with different leads.
        EXPECT_EQ(dev->drawCalls() - callsBefore, 3u);
        // Frame 4 is within the lead of frame 5: drawn as ever.
        clearAll(0xFF0000FFu);
        drawRect(40, 40, 50, 50, 0xFFFF0000u);
        expectNear(pixel(45, 45), {255, 0, 0, 255}, 0);
        // Blue here shows that nothing of the white rectangle from the first three frames is left.
        expectNear(pixel(15, 25), {0, 0, 255, 255}, 0);
        EXPECT_NE(dev->currentFrame().glCalls, 0u);
    }
    // These settings live outside the fixture and would otherwise carry over into later tests in
    // the same process.
    host::env::setShotFramesForTest(std::nullopt);
    host::env::setShotLeadForTest(std::nullopt);
}

} // namespace
