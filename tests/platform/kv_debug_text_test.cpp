/*
 * Checks the debug text queue first as data, reading back queued entries, their pixel positions
 * and the limits on entries and text bytes, then as pixels, drawing one string on a real OpenGL
 * device and counting lit pixels in its cells. Both tests share a fixture that hands the library a
 * static queue buffer and a small texture table. Text is queued first and leaves the queue on a
 * flush.
 */
#include <gtest/gtest.h>

#include "support/gl_test_window.h"
#include "platform/kv_pixel_image.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "host/gfx/gl_device.h"
#include "platform/kv/debug_text.h"
#include "platform/kv/device.h"
#include "platform/kv/fog.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/texture_manager.h"

using namespace host::gfx;

namespace {

// One block has room for both the entry records and the text bytes; it is aligned because records
// are placed in raw bytes.
alignas(16) unsigned char queueBuffer[kDebugTextEntries * sizeof(DebugTextEntry) + kDebugTextBytes];

class DebugText : public ::testing::Test {
protected:
    void SetUp() override {
        kvInitTextureManager(textures, 4);
        kvSetupDebugText(queueBuffer, kDebugTextEntries, kDebugTextBytes);
        kvSetDebugTextSize(8);
        kvSetDebugTextColor(kDebugTextColor);
    }
    void TearDown() override {
        kvFlushDebugText(0);
        kvReleaseDebugFont();
        // The table is a fixture member, so the manager must let go of it before the fixture is
        // destroyed.
        kvInitTextureManager(nullptr, 0);
    }
    ManagedTexture textures[4];
};

TEST_F(DebugText, QueueLimitsAndPositions) {
    kvSetDebugTextSize(12);
    // Positions are in cells and scale with the text size: column 3 x 12 = 36, row 2 x 12 = 24.
    kvDebugText(DebugTextPosition(3, 2), "hi");
    ASSERT_EQ(kvDebugTextCount(), 1);
    EXPECT_EQ(kvDebugTextEntry(0)->x, 36);
    EXPECT_EQ(kvDebugTextEntry(0)->y, 24);
    EXPECT_EQ(kvDebugTextEntry(0)->size, 12);
    EXPECT_EQ(kvDebugTextEntry(0)->color, kDebugTextColor);

    const struct {
        int32_t digits;
        const char* text;
    } numbers[] = {{5, "00042"}, {12, "000000042"}, {0, "42"}};
    for (const auto& n : numbers) {
        kvFlushDebugText(0);
        kvDebugNumber(0, 42, n.digits);
        EXPECT_STREQ(kvDebugTextEntry(0)->text, n.text) << n.digits;
    }
    kvFlushDebugText(0);
    kvDebugHex(0, 0xBEEF, 6);
    kvDebugPrintf(0, "%s=%d", "x", 7);
    EXPECT_STREQ(kvDebugTextEntry(0)->text, "00beef");
    EXPECT_STREQ(kvDebugTextEntry(1)->text, "x=7");

    // 128 entries at most; the 129th is dropped and the next frame starts empty.
    kvFlushDebugText(0);
    // 129 one-letter texts with terminators take 258 bytes, so the entry limit is reached long
    // before the text space runs out.
    for (int i = 0; i < 129; ++i) kvDebugText(0, "a");
    EXPECT_EQ(kvDebugTextCount(), 128);
    kvFlushDebugText(0);
    EXPECT_EQ(kvDebugTextCount(), 0);
    // A text must be shorter than the free text bytes.
    const std::string longText(2048, 'x');
    kvDebugText(0, longText.c_str());
    EXPECT_EQ(kvDebugTextCount(), 0);
    kvDebugText(0, longText.substr(0, 2047).c_str()); // with its terminator it just fits
    EXPECT_EQ(kvDebugTextCount(), 1);
    // The text space is now full; neither an empty string nor null adds an entry.
    kvDebugText(0, "");
    EXPECT_EQ(kvDebugTextCount(), 1);
    kvDebugText(0, nullptr);
    EXPECT_EQ(kvDebugTextCount(), 1);
}

// "A-" at column 3, row 2 with 12-pixel cells: ink only in those two cells,
// the dash across the middle of the second.
TEST_F(DebugText, StringLandsAtItsCells) {
    constexpr uint32_t kW = 128, kH = 96;
    SDL_Window* window = test_support::createGlTestWindow("debug text", kW, kH);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    std::unique_ptr<GlDevice> dev = GlDevice::create(window, kW, kH);
    ASSERT_NE(dev, nullptr) << "no OpenGL 3.3 core context";
    kvSetDevice(dev.get());
    kvDevCreatePolyBuffers(nullptr, 256);
    kvDevSetDefaultRenderStates();
    kvDevSetDefaultTextureStates();
    kvDevInitFog();
    kvDevSetProjection(1.5707964f, 1.0f, 1000.0f);
    // SetUp prepared the text before there was a device, so the font is dropped and loaded again.
    kvReleaseDebugFont();
    kvLoadDebugFont(); // now with a device to hold the font

    kvSetDebugTextSize(12);
    kvSetDebugTextColor(0xFFFFFFFF);
    kvDebugText(DebugTextPosition(3, 2), "A-");
    dev->beginScene();
    dev->clear(clearflag::Target, 0xFF000000, 1.0f, 0);
    dev->setRenderState(RenderState::ZEnable, 0);
    // 1 draws the queued text; either argument leaves the queue empty.
    kvFlushDebugText(1);
    dev->endScene();
    EXPECT_EQ(kvDebugTextCount(), 0);
    EXPECT_EQ(kvGetFogState().enabled, 1u); // the scene end leaves device fog on

    std::vector<uint32_t> image(kW * kH);
    ASSERT_TRUE(dev->readPixels(0, 0, kW, kH, image.data()));
    pixel_image::savePpm(image, kW, kH, "debug_text.ppm");
    // White text on a black clear: the blue byte alone tells ink from background.
    auto lit = [&](uint32_t x, uint32_t y) { return (image[y * kW + x] & 0xFF) > 128; };
    int inkA = 0, inkDash = 0, inkOutside = 0;
    for (uint32_t y = 0; y < kH; ++y) {
        for (uint32_t x = 0; x < kW; ++x) {
            if (!lit(x, y)) continue;
            const bool row = y >= 24 && y < 36;
            if (row && x >= 36 && x < 48) ++inkA;
            else if (row && x >= 48 && x < 60) ++inkDash;
            else ++inkOutside;
        }
    }
    EXPECT_GT(inkA, 20);
    EXPECT_GT(inkDash, 5);
    EXPECT_EQ(inkOutside, 0);
    // The dash is glyph row 3 of 8: pixel rows 28-29 of the cell's 24-35.
    EXPECT_TRUE(lit(54, 29));
    EXPECT_FALSE(lit(54, 25));
    EXPECT_FALSE(lit(54, 33));

    // Font and buffers go while the device is still set, then the library lets go of the device
    // before it is destroyed. The window goes last because the GL device was made on it.
    kvReleaseDebugFont();
    kvDevReleasePolyBuffers();
    kvSetDevice(nullptr);
    dev.reset();
    SDL_DestroyWindow(window);
}

} // namespace
