// The 2D blits every sprite and HUD element rests on, drawn through the
// OpenGL device and read back as pixels.
#include <gtest/gtest.h>

#include "support/gl_test_window.h"

#include <SDL.h>

#include <vector>

#include "host/gfx/gl_device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"

using namespace host::gfx;

namespace {

constexpr uint32_t kW = 64, kH = 48;
constexpr uint32_t kBackground = 0xFF202020;

struct Rgb {
    int r, g, b;
};

class KvBlitPixels : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        window = test_support::createGlTestWindow("blit pixels", kW, kH);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_DestroyWindow(window); }

    void SetUp() override {
        dev = GlDevice::create(window, kW, kH);
        ASSERT_NE(dev, nullptr) << "no OpenGL 3.3 core context";
        kvSetDevice(dev.get());
        kvDevCreatePolyBuffers(nullptr, 64);
        kvDevSetDefaultRenderStates();
        kvDevSetDefaultTextureStates();
        kvInitTextureManager(textures, 4);
        kvInitMatrixStack(stack, 4, 0);
        kvLoadIdentity(nullptr);
        kvDevSetProjection(1.5707964f, 1.0f, 1000.0f);
        dev->setRenderState(RenderState::ZEnable, 0);
        kvResetQuadBlend();
    }
    void TearDown() override {
        kvSetTexlist(nullptr);
        kvUnbindTexture();
        if (textures[0].deviceTexture) textures[0].deviceTexture->release();
        kvInitTextureManager(nullptr, 0);
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
        dev.reset();
    }

    // A 2 x 2 texture: red, green on top; blue, white below.
    void makeQuadrantTexture() {
        Texture* tex = dev->createTexture(2, 2, 1, 0, Format::A8R8G8B8, pool::Managed);
        ASSERT_NE(tex, nullptr);
        LockedRect lr;
        ASSERT_TRUE(tex->lock(0, &lr));
        const uint32_t texels[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
        for (int y = 0; y < 2; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch);
            row[0] = texels[y][0];
            row[1] = texels[y][1];
        }
        tex->unlock(0);
        textures[0].globalIndex = 1;
        textures[0].referenceCount = 1;
        textures[0].width = textures[0].height = 2;
        textures[0].pixelClass = kPixelClassArgb8888;
        textures[0].deviceTexture = tex;
    }

    std::vector<uint32_t> frame(void (*draw)()) {
        dev->clear(clearflag::Target | clearflag::ZBuffer, kBackground, 1.0f, 0);
        dev->beginScene();
        draw();
        dev->endScene();
        std::vector<uint32_t> image(kW * kH);
        EXPECT_TRUE(dev->readPixels(0, 0, kW, kH, image.data()));
        return image;
    }

    struct Probe {
        int x, y;
        Rgb want;
        const char* what;
    };
    static void expectPixels(const std::vector<uint32_t>& image, std::initializer_list<Probe> probes) {
        for (const Probe& p : probes) {
            const uint32_t v = image[p.y * kW + p.x];
            EXPECT_NEAR(int((v >> 16) & 255), p.want.r, 3) << p.what;
            EXPECT_NEAR(int((v >> 8) & 255), p.want.g, 3) << p.what;
            EXPECT_NEAR(int(v & 255), p.want.b, 3) << p.what;
        }
    }

    static SDL_Window* window;
    std::unique_ptr<GlDevice> dev;
    ManagedTexture textures[4];
    Matrix stack[4];
};

SDL_Window* KvBlitPixels::window = nullptr;

TEST_F(KvBlitPixels, TexturedRectanglesCoverTheirPixelsTintedByTheRectColour) {
    makeQuadrantTexture();
    TexListEntry entry{"quadrants", 0, &textures[0]};
    TexList list{&entry, 1};
    kvSetTexlist(&list);
    const auto image = frame([] {
        kvBegin2DPolygons(0);
        kvSetRectTexture(0, 0xFFFFFFFF);
        const ScreenRect whole{8, 8, 24, 24, 0, 0, 1, 1};
        kvDrawRect2D(&whole, 1.0f);
        // The same texture tinted cyan, mirrored left to right by its coordinates.
        kvSetRectTexture(0, 0xFF00FFFF);
        const ScreenRect tinted{32, 8, 48, 24, 1, 0, 0, 1};
        kvDrawRect2D(&tinted, 1.0f);
        kvEnd2DPolygons();
    });
    expectPixels(image, {
        {12, 12, {255, 0, 0}, "top left texel"},
        {20, 12, {0, 255, 0}, "top right texel"},
        {12, 20, {0, 0, 255}, "bottom left texel"},
        {20, 20, {255, 255, 255}, "bottom right texel"},
        // Edges at 8.5 and 24.5 with pixel centres on whole numbers.
        {9, 9, {255, 0, 0}, "first pixel inside"},
        {24, 24, {255, 255, 255}, "last pixel inside"},
        {8, 12, {32, 32, 32}, "left of the rectangle"},
        {25, 12, {32, 32, 32}, "right of the rectangle"},
        {12, 8, {32, 32, 32}, "above the rectangle"},
        {12, 25, {32, 32, 32}, "below the rectangle"},
        {36, 12, {0, 255, 0}, "mirrored: green on the left"},
        {44, 12, {0, 0, 0}, "mirrored: red without its red"},
        {36, 20, {0, 255, 255}, "mirrored: white tinted cyan"},
        {44, 20, {0, 0, 255}, "mirrored: blue"},
    });
}

TEST_F(KvBlitPixels, ScreenRectanglesFromTheCentredLayout) {
    // With a projection scale of 1.005 and a depth of 1 the layout's scale
    // term is 1.005 / 1.005: layout (x, y) lands on (x - 320, 240 - y).
    kvProjection.scale = 1.005f;
    const auto image = frame([] {
        kvDrawPrimitive2D(0xFFFFFF00, 360, 232, 376, 216, 1.0f);
        kvDrawPrimitive2D(0x80FF0000, 360, 210, 376, 198, 1.0f); // half over the background
    });
    kvProjection = ProjectionState{};
    expectPixels(image, {
        {48, 16, {255, 255, 0}, "inside the opaque rectangle"},
        {41, 9, {255, 255, 0}, "its first pixel"},
        {56, 24, {255, 255, 0}, "its last pixel"},
        {40, 16, {32, 32, 32}, "left of it"},
        {57, 16, {32, 32, 32}, "right of it"},
        {48, 8, {32, 32, 32}, "above it"},
        {48, 25, {32, 32, 32}, "below it"},
        {48, 36, {144, 16, 16}, "half red over the background"},
    });
}

} // namespace
