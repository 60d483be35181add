#include <gtest/gtest.h>

#include "support/gl_test_window.h"

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "../platform/kv_pixel_image.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/heap.h"
#include "core/frame.h"
#include "core/message/fonts.h"
#include "core/message/message_window.h"
#include "host/gfx/gl_device.h"
#include "message_font_fixture.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/texture_manager.h"
#include "support/matrix_stack_guard.h"

using namespace host::gfx;

namespace {

constexpr uint32_t kW = 640, kH = 480;
constexpr int kX = 64, kY = 100; // the window's place on the screen

// Expected brightness of a texel of the window from the glyph bits alone: a
// set pixel is white, a neighbour of one is white at the half alpha 7/15.
std::vector<int> referenceImage(const std::vector<std::pair<const uint8_t*, int>>& glyphs, int lineY,
                                std::vector<int> image) {
    for (auto [glyph, x0] : glyphs) {
        for (int row = 0; row < 24; ++row) {
            for (int c = 0; c < 24; ++c) {
                if (!FontFixture::bit(glyph, row, c)) continue;
                const int x = x0 + c, y = lineY + row;
                image[y * 512 + x] = 255;
                for (int n : {x - 1, x + 1}) {
                    if (n >= 0 && n < 512 && image[y * 512 + n] == 0) image[y * 512 + n] = 119;
                }
            }
        }
    }
    return image;
}

// A two-line window laid out with the bitmap font and drawn as the main loop
// draws it: the frame matches what the glyph bits say, texel for texel.
TEST(MessageWindowPixels, TwoLineWindowMatchesItsGlyphBits) {
    SDL_Window* window = test_support::createGlTestWindow("message window pixels", kW, kH);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    std::unique_ptr<GlDevice> dev = GlDevice::create(window, kW, kH);
    ASSERT_NE(dev, nullptr) << "no OpenGL 3.3 core context";
    kvCreateHeap();
    kvSetDevice(dev.get());
    kvDevCreatePolyBuffers(nullptr, 256);
    kvDevSetDefaultRenderStates();
    kvDevSetDefaultTextureStates();
    kvDevSetDefaultLights();
    ManagedTexture textures[4];
    kvInitTextureManager(textures, 4);
    Matrix stack[16];
    test_support::MatrixStackGuard stackGuard;
    kvInitMatrixStack(stack, 16, 0);
    kvLoadIdentity(nullptr);
    kvDevSetProjection(1.5707964f, 1.0f, 1000.0f);
    kvSetDrawControl(0);
    LogicPassesLeft = 0;
    ScreenScaleX = ScreenScaleY = 1.0f;
    InitGameHeap();
    InitLateDraw();

    // Glyphs with edges, holes and single pixels, so that any shift or
    // mirror of a row, column or line shows.
    FontFixture font;
    uint8_t* a = font.singleGlyph('A');
    FontFixture::fill(a, 2, 9, 0, 1);
    FontFixture::fill(a, 2, 3, 2, 20);
    FontFixture::fill(a, 8, 9, 2, 20);
    FontFixture::fill(a, 4, 7, 11, 12);
    uint8_t* b = font.singleGlyph('b');
    FontFixture::fill(b, 0, 0, 0, 23);
    FontFixture::fill(b, 5, 5, 10, 22);
    FontFixture::fill(b, 1, 4, 22, 23);
    FontFixture::fill(b, 1, 4, 10, 10);
    uint8_t* dot = font.singleGlyph('.');
    FontFixture::fill(dot, 1, 1, 21, 21);
    ASSERT_TRUE(font.install());
    TextLanguage = 1;

    std::vector<uint8_t> pixels(512 * 64 * 2 + 32);
    MessageWindow w{};
    OpenMessageWindow(&w, kX, kY, 500, 52, kEventWindowTextureId, pixels.data());
    SetMessageWindowText(&w, "Ab.\nbA");
    RequestMessageWindowUpload(&w);

    dev->clear(clearflag::Target | clearflag::ZBuffer, 0xFF000000, 1.0f, 0);
    dev->beginScene();
    FlushLateDraw();
    QueueMessageWindow(&w);
    DrawMessageWindows();
    dev->endScene();
    ASSERT_TRUE(MessageWindowHasTexture(&w));

    // Line one: A at 0 (width 11), b at 13 (width 7), . at 22; line two at 28.
    std::vector<int> expected(512 * 64, 0);
    expected = referenceImage({{a, 0}, {b, 13}, {dot, 22}}, 0, expected);
    expected = referenceImage({{b, 0}, {a, 9}}, 28, expected);

    std::vector<uint32_t> frame(kW * kH);
    ASSERT_TRUE(dev->readPixels(0, 0, kW, kH, frame.data()));
    pixel_image::savePpm(frame, kW, kH, "message_window.ppm");
    // The device may place pretransformed quads up to one pixel right and
    // down of their coordinates (the half-pixel rule); the image must match
    // whole at one of those places.
    auto mismatchesAt = [&](int dx, int dy, bool report) {
        int mismatches = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 512; ++x) {
                const auto rgb = pixel_image::rgbOf(frame[(kY + dy + y) * kW + kX + dx + x]);
                const int want = expected[y * 512 + x];
                if (std::abs(rgb.r - want) > 3 || std::abs(rgb.g - want) > 3 || std::abs(rgb.b - want) > 3) {
                    if (report && ++mismatches <= 5) {
                        ADD_FAILURE() << "texel " << x << "," << y << ": " << rgb.r << " want " << want;
                    } else if (!report) {
                        ++mismatches;
                    }
                }
            }
        }
        return mismatches;
    };
    int best = -1, bestCount = 1 << 30;
    for (int k = 0; k < 4; ++k) {
        const int n = mismatchesAt(k & 1, k >> 1, false);
        if (n < bestCount) bestCount = n, best = k;
    }
    EXPECT_EQ(bestCount, 0);
    if (bestCount != 0) mismatchesAt(best & 1, best >> 1, true);
    // Outside the window the screen stays black.
    EXPECT_EQ(pixel_image::rgbOf(frame[(kY - 2) * kW + kX + 4]).r, 0);

    CloseMessageWindow(&w);
    ReleaseClosedMessageWindows();
    ReleaseFonts();
    SetTexlist(nullptr);
    kvSetTexlist(nullptr);
    kvUnbindTexture();
    kvInitTextureManager(nullptr, 0);
    kvDevReleasePolyBuffers();
    kvSetDevice(nullptr);
    dev.reset();
    SDL_DestroyWindow(window);
}

} // namespace
