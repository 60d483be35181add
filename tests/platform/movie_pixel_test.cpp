// A movie frame on screen: the picture copied into the image, uploaded into
// its texture and drawn as the full-screen sprite through the OpenGL device,
// read back and saved.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "host/gfx/gl_device.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/texture_manager.h"
#include "platform/kv_pixel_image.h"
#include "platform/video/movie.h"
#include "host/media/media.h"
#include "support/gl_test_window.h"
#include "support/matrix_stack_guard.h"

namespace {

constexpr uint32_t kW = 640, kH = 480;

TEST(MoviePixels, FrameFillsTheScreen) {
    SDL_Window* window = test_support::createGlTestWindow("movie pixels", kW, kH);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    auto dev = host::gfx::GlDevice::create(window, kW, kH);
    ASSERT_NE(dev, nullptr);
    ManagedTexture textures[4];
    Matrix stack[8];
    test_support::MatrixStackGuard stackGuard;
    kvSetDevice(dev.get());
    kvDevCreatePolyBuffers(nullptr, 256);
    kvDevSetDefaultRenderStates();
    kvDevSetDefaultTextureStates();
    kvInitTextureManager(textures, 4);
    kvInitMatrixStack(stack, 8, 0);
    kvDevSetProjection(1.0f, 1.0f, 2049.0f); // the game's clip distances

    ASSERT_EQ(CreateMovieTexture(), 1);
    ASSERT_NE(GetMovieTexlist(), nullptr);
    // Quarters: red, green / blue, white.
    std::vector<uint32_t> picture(kW * kH);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x)
            picture[y * kW + x] = y < kH / 2 ? (x < kW / 2 ? 0xFFFF0000 : 0xFF00FF00) : (x < kW / 2 ? 0xFF0000FF : 0xFFFFFFFF);
    TextureRendererRenderSample({reinterpret_cast<const uint8_t*>(picture.data()), kW, kH, kW * 4, 0.0});
    EXPECT_EQ(UpdateMovieTexture(), 1);
    EXPECT_EQ(MovieFrames.flags, kMovieUploaded);

    dev->clear(host::gfx::clearflag::Target | host::gfx::clearflag::ZBuffer, 0xFF000000, 1.0f, 0);
    dev->beginScene();
    DrawMovieFrame(640, 480);
    dev->endScene();
    std::vector<uint32_t> image(kW * kH);
    ASSERT_TRUE(dev->readPixels(0, 0, kW, kH, image.data()));
    pixel_image::savePpm(image, kW, kH, "movie_frame.ppm");
    struct Probe {
        uint32_t x, y, color;
    } probes[] = {{20, 20, 0xFF0000}, {620, 20, 0x00FF00}, {20, 460, 0x0000FF}, {620, 460, 0xFFFFFF},
                  {300, 220, 0xFF0000}, {340, 260, 0xFFFFFF}};
    for (const Probe& p : probes) EXPECT_EQ(image[p.y * kW + p.x] & 0xFFFFFF, p.color) << p.x << "," << p.y;
    // The picture reaches the right and bottom edges: no texel past it
    // (black) is shown there. (Rows and columns next to the quarters' borders
    // may blend; the first row and column are left to the 2D quads' half-pixel
    // placement.)
    auto nearBorder = [](uint32_t i, uint32_t middle) { return i == 0 || (i + 3 >= middle && i <= middle + 3); };
    for (uint32_t y = 0; y < kH; ++y) {
        if (nearBorder(y, kH / 2)) continue;
        EXPECT_EQ(image[y * kW + kW - 1] & 0xFFFFFF, y < kH / 2 ? 0x00FF00u : 0xFFFFFFu) << "right column, row " << y;
        EXPECT_EQ(image[y * kW + kW - 2] & 0xFFFFFF, y < kH / 2 ? 0x00FF00u : 0xFFFFFFu) << "column 638, row " << y;
    }
    for (uint32_t x = 0; x < kW; ++x) {
        if (nearBorder(x, kW / 2)) continue;
        EXPECT_EQ(image[(kH - 1) * kW + x] & 0xFFFFFF, x < kW / 2 ? 0x0000FFu : 0xFFFFFFu) << "bottom row, column " << x;
    }

    ReleaseMovieGraph();
    EXPECT_EQ(MovieFrames.image, nullptr);
    kvSetTexlist(nullptr);
    kvUnbindTexture();
    kvInitTextureManager(nullptr, 0);
    kvDevReleasePolyBuffers();
    kvSetDevice(nullptr);
    dev.reset();
    SDL_DestroyWindow(window);
}

} // namespace
