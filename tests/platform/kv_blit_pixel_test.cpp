// The 2D blits every sprite and HUD element rests on, drawn through the
// OpenGL device and read back as pixels.
#include <gtest/gtest.h>

#include <vector>

#include "platform/kv/primitives.h"
#include "platform/kv_gl_pixel_test.h"

using namespace host::gfx;

namespace {

constexpr uint32_t kW = 64, kH = 48;
constexpr uint32_t kBackground = 0xFF202020;

struct Rgb {
    int r, g, b;
};

class KvBlitPixels : public KvGlPixelTest<kW, kH> {
protected:
    void SetUp() override {
        KvGlPixelTest::SetUp();
        dev->setRenderState(RenderState::ZEnable, 0);
        kvResetQuadBlend();
    }

    std::vector<uint32_t> frame(void (*draw)()) {
        dev->clear(clearflag::Target | clearflag::ZBuffer, kBackground, 1.0f, 0);
        dev->beginScene();
        draw();
        dev->endScene();
        return readBack();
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
};

TEST_F(KvBlitPixels, TexturedRectanglesCoverTheirPixelsTintedByTheRectColour) {
    makeTexture({{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}}); // red, green; blue, white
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
