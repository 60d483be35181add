// What the OpenGL device sends, and that sending less draws the same.
#include <gtest/gtest.h>

#include "support/gl_test_window.h"
#include "support/test_temp_folder.h"

#include <SDL.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host/env.h"
#include "host/gfx/gl_device.h"
#include "host/trace.h"

using namespace host::gfx;

namespace {

// Tests below write 64 and fixed pixel positions directly, such as the quad of 0..64 whose pixel
// 40 must fall at u = 1.27, so changing this size means reworking those numbers too.
constexpr uint32_t kW = 64, kH = 64;

// Field order and size must match XyzRhw | Diffuse | Tex1, because the device reads raw bytes by
// format and stride: 16 + 4 + 8 = 28 bytes. Draws without Tex1 still pass this struct's size as
// the stride, which steps over u and v.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
// Matches Xyz | Normal | Diffuse | Tex1: 12 + 12 + 4 + 8 = 36 bytes, with no padding between
// fields.
struct ModelVertex {
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
};

// Positions are already in pixels and rhw is 1, so transforms and perspective play no part. The
// corners go left-right, then down, which is the order a two-triangle strip needs to cover the
// rectangle. With u1 or v1 above 1 the addressing modes come into play.
void rect(Device& d, float x0, float y0, float x1, float y1, uint32_t colour, float z = 0.5f,
                 float u1 = 1, float v1 = 1) {
    ScreenVertex v[4] = {{x0, y0, z, 1, colour, 0, 0},
                         {x1, y0, z, 1, colour, u1, 0},
                         {x0, y1, z, 1, colour, 0, v1},
                         {x1, y1, z, 1, colour, u1, v1}};
    // The vertex format stays set on the device after the call, so a caller that wants to draw in
    // another format must set it again after using this helper.
    d.setVertexShader(fvf::XyzRhw | fvf::Diffuse | fvf::Tex1);
    d.drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(ScreenVertex));
}
// Fills level 0 by repeating the colour list in reading order: a 2x2 texture with three colours
// gets the first one again in its last texel. The list must not be empty, since its size is a
// divisor. The caller owns the result and must release it; a failed creation comes back as null, a
// failed lock as a texture with nothing written.
Texture* makeTexture(Device& d, uint32_t w, uint32_t h, Format f, const std::vector<uint32_t>& argb) {
    Texture* t = d.createTexture(w, h, 1, 0, f, pool::Managed);
    LockedRect r;
    if (!t || !t->lock(0, &r)) return t;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t c = argb[(y * w + x) % argb.size()];
            // Rows are stepped by the pitch the lock reports, not by width times texel size,
            // because the two may differ.
            auto* row = static_cast<uint8_t*>(r.bits) + size_t(y) * uint32_t(r.pitch);
            // Four-byte formats take the ARGB value as it is; whatever else is passed is packed as
            // 5-6-5, so a new two-byte format would need its own branch here.
            if (formatBytesPerTexel(f) == 4) std::memcpy(row + 4 * x, &c, 4);
            else {
                // 5-6-5 from the top bits of each channel.
                auto p = uint16_t(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
                // For example grey 0xFF808080 gives 0x8000 | 0x0400 | 0x0010 = 0x8410. The alpha
                // byte is masked away.
                std::memcpy(row + 2 * x, &p, 2);
            }
        }
    t->unlock(0);
    return t;
}


// The window is shared by the whole suite, while each test creates its own device on it, so state
// set on one device does not have to be undone for the next test.
class GlStateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        window = test_support::createGlTestWindow("gfx state test", kW, kH);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    static void TearDownTestSuite() {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    // Starts from opaque black and the farthest depth, so that comparisons between two devices
    // begin with equal pixels. The result may be null, which each test checks before using it.
    static std::unique_ptr<GlDevice> newDevice() {
        auto d = GlDevice::create(window, kW, kH);
        if (d) d->clear(clearflag::Target | clearflag::ZBuffer, 0xFF000000u, 1.0f, 0);
        return d;
    }
    // A failed read is reported but does not stop the test; the caller then still gets a vector of
    // the full size.
    static std::vector<uint32_t> image(GlDevice& d) {
        std::vector<uint32_t> px(kW * kH);
        EXPECT_TRUE(d.readPixels(0, 0, kW, kH, px.data()));
        return px;
    }
    static SDL_Window* window;
};

SDL_Window* GlStateTest::window = nullptr;

// ---- Same pixels with and without the state cache --------------------------

// A small deterministic generator, so both runs see the same sequence.
struct Lcg {
    uint32_t s;
    // The multiplication wraps modulo 2^32, which is defined for unsigned values. The lowest eight
    // bits are dropped because they repeat with short periods in such a generator. What remains is
    // 24 bits, just enough for next(0x1000000) to reach every RGB value. The result lies in
    // 0..n-1, and n must not be 0.
    uint32_t next(uint32_t n) {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) % n;
    }
    // Steps of one thousandth from 0 to 0.999; 1 itself is not reached.
    float unit() { return float(next(1000)) / 1000.0f; }
};

// A few hundred draws of every kind, with states, textures, lights, fog and
// transforms changing between them as a frame's late drawing changes them;
// a texture is rewritten half-way, while draws that read it are queued.
void drawMixedSequence(GlDevice& d) {
    // The texels mix full, partial and zero alpha, so alpha test and blending give different
    // results from one texel to the next.
    Texture* tex[3] = {
        makeTexture(d, 4, 4, Format::A8R8G8B8, {0xFFFF0000u, 0x8000FF00u, 0x400000FFu, 0xFFFFFFFFu}),
        makeTexture(d, 2, 2, Format::R5G6B5, {0xFFFFFF00u, 0xFF00FFFFu, 0xFF808080u}),
        makeTexture(d, 8, 8, Format::A8R8G8B8, {0xFF102030u, 0xC0F0E0D0u, 0x00FFFFFFu}),
    };
    Mat4 proj;
    proj.m[10] = 0.05f; // depth 0..20 into 0..1
    d.setTransform(TransformType::Projection, proj);
    Lcg r{12345};
    const uint32_t blends[4][2] = {{blend::SrcAlpha, blend::InvSrcAlpha}, {blend::SrcAlpha, blend::One},
                                   {blend::One, blend::Zero}, {blend::DestColor, blend::Zero}};
    const uint32_t ops[5] = {top::Modulate, top::SelectArg1, top::SelectArg2, top::Add, top::Modulate2x};
    // Two of the twelve cases draw, so about 50 of the 300 steps issue geometry and the others
    // pile up state changes in between.
    for (int i = 0; i < 300; ++i) {
        switch (r.next(12)) {
        case 0: {
            const uint32_t* b = blends[r.next(4)];
            d.setRenderState(RenderState::AlphaBlendEnable, r.next(3) != 0);
            d.setRenderState(RenderState::SrcBlend, b[0]);
            d.setRenderState(RenderState::DestBlend, b[1]);
            break;
        }
        case 1:
            d.setRenderState(RenderState::AlphaTestEnable, r.next(2));
            d.setRenderState(RenderState::AlphaRef, r.next(256));
            // Adding 0 to 6 relies on the comparison codes being consecutive from Less upwards.
            // The cull, address and filter choices below use the same trick.
            d.setRenderState(RenderState::AlphaFunc, cmp::Less + r.next(7));
            break;
        case 2:
            d.setRenderState(RenderState::ZEnable, r.next(2));
            d.setRenderState(RenderState::ZFunc, cmp::Less + r.next(7));
            d.setRenderState(RenderState::ZWriteEnable, r.next(2));
            d.setRenderState(RenderState::CullMode, cull::None + r.next(3));
            break;
        case 3:
            d.setRenderState(RenderState::FogEnable, r.next(2));
            d.setRenderState(RenderState::FogColor, 0xFF000000u | r.next(0x1000000));
            d.setRenderState(RenderState::FogTableMode, r.next(2) ? fog::Linear : fog::None);
            d.setRenderState(RenderState::FogVertexMode, r.next(2) ? fog::Linear : fog::Exp);
            // Render states carry 32-bit integers, so floats travel as their bit patterns. Start
            // stays below 6 and end begins at 10, so the linear fog range is never empty or
            // reversed.
            d.setRenderState(RenderState::FogStart, floatBits(2.0f + 4 * r.unit()));
            d.setRenderState(RenderState::FogEnd, floatBits(10.0f + 8 * r.unit()));
            d.setRenderState(RenderState::FogDensity, floatBits(0.1f * r.unit()));
            break;
        case 4: {
            uint32_t s = r.next(2);
            // One time in four the stage is left without a texture, so draws with an unbound stage
            // are compared as well.
            d.setTexture(s, r.next(4) == 0 ? nullptr : tex[r.next(3)]);
            break;
        }
        case 5: {
            uint32_t s = r.next(2);
            // Only stage 1 can be disabled; stage 0 always keeps a real operation. The short
            // circuit also means stage 0 uses up one random number here, while stage 1 uses one or
            // two.
            d.setTextureStageState(s, TextureStageState::ColorOp, s == 1 && r.next(2) ? top::Disable : ops[r.next(5)]);
            d.setTextureStageState(s, TextureStageState::ColorArg1, r.next(2) ? ta::Texture : ta::TFactor);
            d.setTextureStageState(s, TextureStageState::ColorArg2, r.next(2) ? ta::Current : ta::Diffuse);
            d.setTextureStageState(s, TextureStageState::AlphaOp, ops[r.next(5)]);
            d.setTextureStageState(s, TextureStageState::AddressU, taddress::Wrap + r.next(3));
            d.setTextureStageState(s, TextureStageState::AddressV, taddress::Wrap + r.next(3));
            d.setTextureStageState(s, TextureStageState::MagFilter, texf::Point + r.next(2));
            d.setRenderState(RenderState::TextureFactor, r.next(0x1000000) | 0x80000000u);
            break;
        }
        case 6: {
            Light l;
            l.type = r.next(2) ? light::Directional : light::Point;
            l.diffuse = {r.unit(), r.unit(), r.unit(), 1};
            l.specular = {1, 1, 1, 1};
            l.ambient = {0.1f, 0.1f, 0.1f, 1};
            // The fixed z of 1 keeps the direction from ever being the zero vector.
            l.direction = {r.unit() - 0.5f, r.unit() - 0.5f, 1};
            l.position = {r.unit() * 4 - 2, r.unit() * 4 - 2, 0};
            l.range = 100;
            l.attenuation0 = 1;
            uint32_t n = r.next(3);
            d.setLight(n, l);
            d.lightEnable(n, r.next(4) != 0);
            d.setRenderState(RenderState::SpecularEnable, r.next(2));
            break;
        }
        case 7: {
            Material m;
            m.diffuse = {r.unit(), r.unit(), r.unit(), r.unit()};
            m.ambient = {r.unit(), r.unit(), r.unit(), 1};
            m.specular = {0.3f, 0.3f, 0.3f, 1};
            // Gives 0, 4 or 8, so power 0 occurs in the mix too.
            m.power = float(r.next(3)) * 4;
            d.setMaterial(m);
            d.setRenderState(RenderState::Ambient, 0xFF000000u | r.next(0x1000000));
            d.setRenderState(RenderState::Lighting, r.next(3) != 0);
            d.setRenderState(RenderState::DiffuseMaterialSource, r.next(2) ? mcs::Material : mcs::Color1);
            break;
        }
        case 8: {
            Mat4 w;
            w.m[0] = w.m[5] = 0.5f + r.unit();
            w.m[12] = r.unit() - 0.5f;
            w.m[13] = r.unit() - 0.5f;
            // Depth runs from 2 to just under 16, which the projection scales to 0.1 up to about
            // 0.8, so patches stay inside the depth range.
            w.m[14] = 2.0f + 14 * r.unit();
            d.setTransform(TransformType::World, w);
            if (r.next(4) == 0) {
                Mat4 v;
                v.m[12] = 0.2f * (r.unit() - 0.5f);
                d.setTransform(TransformType::View, v);
            }
            break;
        }
        case 9: {
            float x = float(r.next(56)), y = float(r.next(56)), s = 4.0f + float(r.next(24));
            // The shift binds tighter than the ors, so only the top two bits are drawn and bit 30
            // is always set: alpha is either 0x40 or 0xC0, never fully clear or opaque. Positions
            // up to 55 with sizes up to 27 let some quads cross the right and bottom edges.
            rect(d, x, y, x + s, y + s, 0x40000000u | r.next(0x1000000) | r.next(4) << 30, r.unit(), 2, 2);
            break;
        }
        case 10: {
            // An indexed lit patch.
            ModelVertex v[4];
            // Bit 0 of k picks left or right and bit 1 picks the row, giving corners at ±0.7.
            // Normals lean slightly by a random amount, so lighting varies over the patch, and
            // coordinates up to 3 exercise the addressing modes.
            for (int k = 0; k < 4; ++k)
                v[k] = {float(k & 1) * 1.4f - 0.7f, float(k >> 1) * 1.4f - 0.7f, 0, 0.2f * r.unit(), 0, -1,
                        0xFF000000u | r.next(0x1000000), float(k & 1) * 3, float(k >> 1) * 3};
            // Both triangles wind the same way, so culling keeps or drops the patch as a whole.
            const uint16_t idx[6] = {0, 1, 2, 1, 3, 2};
            d.setVertexShader(fvf::Xyz | fvf::Normal | fvf::Diffuse | fvf::Tex1);
            d.drawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, 4, 2, idx, Format::Index16, v,
                                     sizeof(ModelVertex));
            break;
        }
        case 11:
            if (i == 150 || r.next(8) == 0) {
                // New texels for a texture that queued draws read.
                LockedRect lr;
                if (tex[0]->lock(0, &lr)) {
                    // The size is pitch times the four rows of this 4x4 texture. One byte value
                    // fills all channels, alpha included. If only one of the two runs let earlier
                    // queued draws see these texels, the final images would differ.
                    std::memset(lr.bits, int(r.next(256)), size_t(lr.pitch) * 4);
                    tex[0]->unlock(0);
                }
            }
            break;
        }
    }
    // The textures may still be bound and the last draws still queued here, and the caller reads
    // the pixels only afterwards, so the device has to hold on to what those draws need.
    for (Texture* t : tex) t->release();
}

TEST_F(GlStateTest, SendingOnlyChangesDrawsTheSamePixelsAsSendingEverything) {
    auto cached = newDevice();
    ASSERT_NE(cached, nullptr);
    drawMixedSequence(*cached);
    std::vector<uint32_t> a = image(*cached);
    // Taken after the read-back in both runs, so the two totals cover the same work.
    uint64_t cachedCalls = cached->currentFrame().glCalls, cachedDraws = cached->currentFrame().draws;
    // The first device is destroyed before the second is created on the same window.
    cached.reset();

    auto everything = newDevice();
    ASSERT_NE(everything, nullptr);
    // Must come before the first draw, or part of this run would use the cache as well.
    everything->setStateCaching(false);
    drawMixedSequence(*everything);
    std::vector<uint32_t> b = image(*everything);
    EXPECT_EQ(everything->currentFrame().draws, cachedDraws);
    // The cached run has to get by with less than half the calls, so a cache that hardly saves
    // anything fails too.
    EXPECT_LT(2 * cachedCalls, everything->currentFrame().glCalls);

    // The scene is not trivially uniform.
    EXPECT_GT(std::set<uint32_t>(a.begin(), a.end()).size(), 20u);
    EXPECT_GT(cachedDraws, 30u);
    int differing = 0;
    // Counts the mismatching pixels instead of stopping at the first, so a failure shows how far
    // the images drift apart.
    for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
    EXPECT_EQ(differing, 0);
}

// Addressing and filtering belong to the stage: one texture on two stages
// is sampled by each with its own. The quad's u runs 0..2; at u = 1.27 a
// clamped or mirrored stage reads the right texel (blue), a wrapping one the
// left texel (red). Stage 1 adds its texel to stage 0's.
TEST_F(GlStateTest, OneTextureOnTwoStagesSamplesEachStageItsOwnWay) {
    auto d = newDevice();
    ASSERT_NE(d, nullptr);
    Texture* t = makeTexture(*d, 2, 1, Format::X8R8G8B8, {0xFFFF0000u, 0xFF0000FFu});
    ASSERT_NE(t, nullptr);
    d->setRenderState(RenderState::ZEnable, 0);
    d->setRenderState(RenderState::CullMode, cull::None);
    d->setRenderState(RenderState::Lighting, 0);
    for (uint32_t s = 0; s < 2; ++s) {
        d->setTexture(s, t);
        // The quad carries a single coordinate pair, so both stages must be pointed at pair 0.
        d->setTextureStageState(s, TextureStageState::TexCoordIndex, 0);
        d->setTextureStageState(s, TextureStageState::ColorArg1, ta::Texture);
        d->setTextureStageState(s, TextureStageState::ColorArg2, ta::Current);
    }
    d->setTextureStageState(0, TextureStageState::ColorOp, top::SelectArg1);
    d->setTextureStageState(1, TextureStageState::ColorOp, top::Add);
    // Worked through for u = 1.27: wrap gives 0.27, the red left half; mirror gives 0.73 and clamp
    // the right edge, both blue. Clamp on stage 0 with wrap on stage 1 is then blue + red =
    // 0xFF00FF, while blue + blue saturates and stays 0x0000FF.
    struct Case {
        uint32_t address0, address1, expect; // colour at u = 1.27
    } cases[] = {{taddress::Clamp, taddress::Wrap, 0xFF00FFu},
                 {taddress::Wrap, taddress::Clamp, 0xFF00FFu},
                 {taddress::Mirror, taddress::Wrap, 0xFF00FFu},
                 {taddress::Clamp, taddress::Clamp, 0x0000FFu},
                 {taddress::Wrap, taddress::Wrap, 0xFF0000u}};
    for (const Case& c : cases) {
        d->setTextureStageState(0, TextureStageState::AddressU, c.address0);
        d->setTextureStageState(1, TextureStageState::AddressU, c.address1);
        rect(*d, 0, 0, 64, 64, 0xFFFFFFFFu, 0.5f, 2, 1);
        uint32_t px[2] = {};
        // Pixel centres set the coordinate: (40 + 0.5) / 64 * 2 is about 1.27, and (8 + 0.5) / 64
        // * 2 about 0.27. The second point lies inside 0..1, where the addressing modes agree.
        ASSERT_TRUE(d->readPixels(40, 10, 1, 1, px));
        ASSERT_TRUE(d->readPixels(8, 10, 1, 1, px + 1));
        EXPECT_EQ(px[0] & 0xFFFFFFu, c.expect) << c.address0 << "/" << c.address1;
        EXPECT_EQ(px[1] & 0xFFFFFFu, 0xFF0000u) << "u = 0.27 reads red on both stages";
    }
    t->release();
}

// Every vertex format reaches the shader field by field, wherever a field
// sits in the caller's vertex: a quad in each format shows its diffuse
// colour, its specular colour or the texel its first or second coordinate
// pair names (u = 0.25 red, u = 0.75 blue), as stage 0 selects.
TEST_F(GlStateTest, EveryVertexFieldReachesTheStages) {
    auto d = newDevice();
    ASSERT_NE(d, nullptr);
    Texture* t = makeTexture(*d, 2, 1, Format::X8R8G8B8, {0xFFFF0000u, 0xFF0000FFu});
    ASSERT_NE(t, nullptr);
    d->setTexture(0, t);
    d->setRenderState(RenderState::ZEnable, 0);
    d->setRenderState(RenderState::CullMode, cull::None);
    d->setRenderState(RenderState::Lighting, 0);
    d->setTextureStageState(0, TextureStageState::MinFilter, texf::Point);
    d->setTextureStageState(0, TextureStageState::MagFilter, texf::Point);
    d->setTextureStageState(0, TextureStageState::ColorOp, top::SelectArg1);
    // In the full formats every field has its own recognisable value, so an offset that is wrong
    // by one field shows up as another field's colour or texel.
    constexpr uint32_t kScreenAll = fvf::XyzRhw | fvf::Diffuse | fvf::Specular | fvf::Tex2;
    constexpr uint32_t kWorldAll = fvf::Xyz | fvf::Normal | fvf::Diffuse | fvf::Specular | fvf::Tex2;
    struct Case {
        uint32_t format, arg, coordIndex, expect;
    } cases[] = {
        {kScreenAll, ta::Diffuse, 0, 0x204060u},
        {kScreenAll, ta::Specular, 0, 0x608020u},
        {kScreenAll, ta::Texture, 0, 0xFF0000u},
        {kScreenAll, ta::Texture, 1, 0x0000FFu},
        {fvf::XyzRhw | fvf::Specular | fvf::Tex1, ta::Specular, 0, 0x608020u},
        {fvf::XyzRhw | fvf::Tex1, ta::Texture, 0, 0xFF0000u},
        {kWorldAll, ta::Diffuse, 0, 0x204060u},
        {kWorldAll, ta::Specular, 0, 0x608020u},
        {kWorldAll, ta::Texture, 1, 0x0000FFu},
        {fvf::Xyz | fvf::Specular | fvf::Tex2, ta::Texture, 1, 0x0000FFu},
        {fvf::Xyz | fvf::Diffuse, ta::Diffuse, 0, 0x204060u},
    };
    for (const Case& c : cases) {
        // Four corners in the format's field order.
        const bool screen = (c.format & fvf::PositionMask) == fvf::XyzRhw;
        std::vector<uint8_t> bytes;
        // Appends the raw bytes of the value, so the argument's type decides the field size.
        // Floats and uint32_t both give four bytes; passing a double would shift all fields after
        // it.
        auto add = [&](auto value) {
            const auto* p = reinterpret_cast<const uint8_t*>(&value);
            bytes.insert(bytes.end(), p, p + sizeof value);
        };
        for (int k = 0; k < 4; ++k) {
            const float x = float(k & 1), y = float(k >> 1);
            if (screen) {
                for (float f : {x * kW, y * kH, 0.5f, 1.0f}) add(f);
            } else {
                // Clip-space corners with y flipped, so that k = 0 is the top left as in the
                // screen branch. The test sets no transforms and relies on the device's initial
                // ones leaving these positions alone.
                for (float f : {x * 2 - 1, 1 - y * 2, 0.5f}) add(f);
            }
            // The order normal, diffuse, specular, coordinates is the one Direct3D prescribes for
            // such formats; moving a block would put bytes where another field is expected.
            if (c.format & fvf::Normal)
                for (float f : {0.0f, 0.0f, -1.0f}) add(f);
            if (c.format & fvf::Diffuse) add(0xFF204060u);
            if (c.format & fvf::Specular) add(0xFF608020u);
            const uint32_t pairs = (c.format & fvf::TexCountMask) >> fvf::TexCountShift;
            // All four corners get the same coordinates, so the whole quad shows one texel and any
            // pixel can be checked.
            for (uint32_t pair = 0; pair < pairs; ++pair)
                for (float f : {pair == 0 ? 0.25f : 0.75f, 0.5f}) add(f);
        }
        d->setTextureStageState(0, TextureStageState::ColorArg1, c.arg);
        d->setTextureStageState(0, TextureStageState::TexCoordIndex, c.coordIndex);
        // Wipes the previous case's quad, so a draw that produces nothing cannot pass on leftover
        // pixels.
        d->clear(clearflag::Target, 0xFF000000u, 1.0f, 0);
        d->setVertexShader(c.format);
        // The stride is a quarter of the buffer, since four equal vertices were written: 40 bytes
        // for kScreenAll, 48 for kWorldAll.
        d->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, bytes.data(), uint32_t(bytes.size() / 4));
        // The first point lies in the strip's upper-left triangle and the last in its lower-right
        // one, so both halves are covered.
        for (auto [x, y] : {std::pair{5u, 5u}, std::pair{32u, 32u}, std::pair{60u, 58u}}) {
            uint32_t px = 0;
            ASSERT_TRUE(d->readPixels(x, y, 1, 1, &px));
            EXPECT_EQ(px & 0xFFFFFFu, c.expect) << "format " << std::hex << c.format << " arg " << c.arg
                                                << " pair " << c.coordIndex << " at " << std::dec << x << "," << y;
        }
    }
    t->release();
}

// The per-frame count is what reached OpenGL: a draw that changes nothing
// costs the batch upload and the draw; each change adds exactly its calls.
TEST_F(GlStateTest, FrameCountsWhatWasSent) {
    auto d = newDevice();
    ASSERT_NE(d, nullptr);
    Texture* tex[2] = {makeTexture(*d, 2, 2, Format::A8R8G8B8, {0xFFFFFFFFu}),
                       makeTexture(*d, 2, 2, Format::A8R8G8B8, {0xFF808080u})};
    d->setTexture(0, tex[0]);
    // The cases run in order on one device and nothing is reset between them, so each count is
    // relative to the state the case before left behind. Reordering them can change the expected
    // numbers.
    struct Case {
        const char* what;
        std::function<void(GlDevice&)> change;
        uint64_t calls; // for one draw after the change, flushed alone
    } cases[] = {
        {"nothing", [](GlDevice&) {}, 2},
        {"the same values again",
         [&](GlDevice& g) {
             g.setRenderState(RenderState::AlphaBlendEnable, 0);
             g.setTexture(0, tex[0]);
             // Writes back what the device itself reports, so only a comparison by value can
             // recognise it as no change.
             g.setMaterial(g.getMaterial());
             g.setLight(0, g.getLight(0));
         },
         2},
        {"blending on", [](GlDevice& g) { g.setRenderState(RenderState::AlphaBlendEnable, 1); }, 2 + 2},
        {"blend factor", [](GlDevice& g) { g.setRenderState(RenderState::DestBlend, blend::One); }, 2 + 1},
        {"texture", [&](GlDevice& g) { g.setTexture(0, tex[1]); }, 2 + 1},
        {"material and world matrix (one upload)",
         [](GlDevice& g) {
             // Two setters are called here but a single extra call is expected, so both values
             // have to go out together.
             Material m;
             m.diffuse = {0.5f, 0.5f, 0.5f, 1};
             g.setMaterial(m);
             Mat4 w;
             w.m[12] = 0.25f;
             g.setTransform(TransformType::World, w);
         },
         2 + 1},
        // Every format is written into the batch in one layout: no VAO switch.
        {"vertex layout", [](GlDevice& g) { g.setVertexShader(fvf::XyzRhw | fvf::Diffuse); }, 2},
    };
    // Warm up: every texture uploaded and every layout made once.
    ScreenVertex v[3] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0}, {8, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                         {0, 8, 0.5f, 1, 0xFFFFFFFFu, 0, 0}};
    d->setTexture(0, tex[1]);
    d->setVertexShader(fvf::XyzRhw | fvf::Diffuse);
    d->drawPrimitiveUP(PrimitiveType::TriangleList, 1, v, sizeof(ScreenVertex));
    // Goes back to the first texture and, through rect, to the textured format, which is the state
    // the "nothing" case starts from.
    d->setTexture(0, tex[0]);
    rect(*d, 0, 0, 8, 8, 0xFFFFFFFFu);
    // Sends the warm-up draws now; otherwise their calls would be charged to the first case.
    d->flush();
    for (const Case& c : cases) {
        // Picked by the case's name. With rect the format would be set back to the textured one
        // before drawing and the change would be lost, so the string here must follow the one in
        // the table.
        bool screenOnly = std::string(c.what) == "vertex layout";
        c.change(*d);
        // The snapshot comes after the change, so the difference covers what the draw and the
        // flush send, including state the change left pending.
        uint64_t before = d->currentFrame().glCalls, draws = d->currentFrame().draws;
        if (screenOnly) {
            d->drawPrimitiveUP(PrimitiveType::TriangleList, 1, v, sizeof(ScreenVertex));
        } else {
            rect(*d, 0, 0, 8, 8, 0xFFFFFFFFu);
        }
        d->flush();
        EXPECT_EQ(d->currentFrame().glCalls - before, c.calls) << c.what;
        EXPECT_EQ(d->currentFrame().draws - draws, 1u) << c.what;
    }

    // Without the cache the same unchanged draw sends every state again.
    d->setStateCaching(false);
    uint64_t before = d->currentFrame().glCalls;
    rect(*d, 0, 0, 8, 8, 0xFFFFFFFFu);
    d->flush();
    // A lower bound rather than an exact number, so adding another state to the full set does not
    // break the test.
    EXPECT_GE(d->currentFrame().glCalls - before, 15u);

    // Present closes the frame. A shown window gets the frame copied to it;
    // a headless one is never seen, and present sends nothing more.
    const bool wasHeadless = host::env::headless();
    host::env::setHeadlessForTest(false);
    uint64_t sent = d->currentFrame().glCalls, draws = d->currentFrame().draws;
    EXPECT_TRUE(d->present());
    EXPECT_EQ(d->lastFrame().frame, 0u);
    EXPECT_EQ(d->lastFrame().draws, draws);
    EXPECT_GT(d->lastFrame().glCalls, sent); // present's own copy to the window
    EXPECT_EQ(d->currentFrame().frame, 1u);
    // Both counters belong to a frame: present moves them to lastFrame and starts the next one at
    // zero, with the frame number one higher.
    EXPECT_EQ(d->currentFrame().glCalls, 0u);
    host::env::setHeadlessForTest(true);
    rect(*d, 0, 0, 8, 8, 0xFFFFFFFFu);
    d->flush();
    // Read after the flush, so nothing is left for present to send and the totals can be required
    // to match exactly.
    sent = d->currentFrame().glCalls;
    EXPECT_TRUE(d->present());
    EXPECT_EQ(d->lastFrame().frame, 1u);
    EXPECT_EQ(d->lastFrame().glCalls, sent);
    host::env::setHeadlessForTest(wasHeadless);
    for (Texture* t : tex) t->release();
}

TEST_F(GlStateTest, PresentWritesOneTraceLinePerFrame) {
    TempFolder folder;
    const std::string file = (folder.path() / "trace.txt").string();
    // Set before the device exists, so the first present is already traced.
    host::trace::setFileForTest(file);
    {
        auto d = newDevice();
        ASSERT_NE(d, nullptr);
        for (uint32_t frame = 0; frame < 3; ++frame) {
            // Frame n draws n + 1 quads, so a line with the wrong frame's count is noticed.
            for (uint32_t i = 0; i <= frame; ++i) rect(*d, 0, 0, 8, 8, 0xFFFFFFFFu);
            ASSERT_TRUE(d->present());
            EXPECT_EQ(d->lastFrame().draws, frame + 1);
        }
        // The file is read while tracing is still directed at it and the device is alive, so each
        // line must have reached the file by the time present returns.
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        ASSERT_EQ(lines.size(), 3u);
        // rfind with position 0 can match only at the start, which makes it a prefix test. The
        // call count is left open because lastFrame now holds only the last frame's value; that
        // one is compared in full below.
        for (uint32_t frame = 0; frame < 3; ++frame)
            EXPECT_EQ(lines[frame].rfind(std::to_string(frame) + " gfx draws=" + std::to_string(frame + 1) +
                                             " gl_calls=",
                                         0),
                      0u)
                << lines[frame];
        EXPECT_EQ(lines[2], "2 gfx draws=3 gl_calls=" + std::to_string(d->lastFrame().glCalls));
    }
    // Comes after the inner block, when the device and the input stream are gone, and before the
    // temporary folder goes out of scope.
    host::trace::setFileForTest("");
}

// Specular highlights at the edges GLSL leaves undefined: power 0 lights the
// lit side fully, and a light straight from behind the viewer (L = -V, no
// half vector) gives no highlight unless the power is 0. The material has
// only a specular colour of one half, so the pixel is the highlight alone.
TEST_F(GlStateTest, SpecularAtPowerZeroAndWithoutAHalfVector) {
    auto d = newDevice();
    ASSERT_NE(d, nullptr);
    d->setRenderState(RenderState::ZEnable, 0);
    d->setRenderState(RenderState::CullMode, cull::None);
    d->setRenderState(RenderState::Lighting, 1);
    d->setRenderState(RenderState::SpecularEnable, 1);
    // With a fixed viewer direction the half vector is the same at every pixel, so one sample
    // stands for the whole surface.
    d->setRenderState(RenderState::LocalViewer, 0);
    // The vertices carry no colours, so both sources have to come from the material.
    d->setRenderState(RenderState::SpecularMaterialSource, mcs::Material);
    d->setRenderState(RenderState::DiffuseMaterialSource, mcs::Material);
    // The stage passes on the diffuse colour, which is black here, and leaves textures out; the
    // highlight is added on top of that.
    d->setTextureStageState(0, TextureStageState::ColorOp, top::SelectArg2);
    d->setTextureStageState(0, TextureStageState::ColorArg2, ta::Diffuse);
    struct V {
        float x, y, z, nx, ny, nz;
    };
    // One oversized triangle covers the whole view: its long edge x + y = 2 just touches the
    // corner (1, 1). Its normals point towards negative z.
    const V tri[3] = {{-1, -1, 0.5f, 0, 0, -1}, {3, -1, 0.5f, 0, 0, -1}, {-1, 3, 0.5f, 0, 0, -1}};
    // L is the reversed direction. For (0, -0.6, 0.8) it is (0, 0.6, -0.8), and N.L = 0.8, so the
    // surface is lit. With V = (0, 0, 1) the sum is (0, 0.6, 0.2), which gives N.H of about -0.32:
    // no highlight at power 2, a full one at power 0. Full means 0.5 * 255, rounded to 128.
    struct Case {
        float power;
        Vector3 direction; // of the light
        int expect;        // red, green and blue
    } cases[] = {
        {0, {0, 0, 1}, 128},       // L = -V, power 0: full highlight
        {8, {0, 0, 1}, 0},         // L = -V: no highlight
        {0, {0, -0.6f, 0.8f}, 128}, // N.H below 0 (pow(0, 0)), power 0: full highlight
        {2, {0, -0.6f, 0.8f}, 0},
    };
    for (const Case& c : cases) {
        Material m;
        m.specular = {0.5f, 0.5f, 0.5f, 1};
        m.power = c.power;
        d->setMaterial(m);
        Light l;
        l.type = light::Directional;
        l.specular = {1, 1, 1, 1};
        l.direction = c.direction;
        d->setLight(0, l);
        d->lightEnable(0, true);
        d->clear(clearflag::Target, 0xFF000000u, 1.0f, 0);
        d->setVertexShader(fvf::Xyz | fvf::Normal);
        d->drawPrimitiveUP(PrimitiveType::TriangleList, 1, tri, sizeof(V));
        uint32_t p = 0;
        ASSERT_TRUE(d->readPixels(20, 20, 1, 1, &p));
        // Each channel is checked on its own, with a tolerance of 2 for rounding in the shader and
        // the frame buffer.
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int((p >> shift) & 0xFF), c.expect, 2) << "power " << c.power << " dir.y " << c.direction.y;
    }
}

} // namespace
