// The garden's screen furniture drawn on a real device and read back: the
// level gauge's three layers and the message window's typed glyphs in their
// colour, cut to what has been typed.
#include <gtest/gtest.h>

#include "support/gl_test_window.h"

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "../platform/kv_pixel_image.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/message/fonts.h"
#include "core/message_font_fixture.h"
#include "garden/ui/draw_2d.h"
#include "garden/ui/message_window.h"
#include "garden/ui/text.h"
#include "host/gfx/gl_device.h"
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

class GardenDrawPixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = test_support::createGlTestWindow("garden pixels", kW, kH);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        dev_ = GlDevice::create(window_, kW, kH);
        ASSERT_NE(dev_, nullptr) << "no OpenGL 3.3 core context";
        kvCreateHeap();
        kvSetDevice(dev_.get());
        kvDevCreatePolyBuffers(nullptr, 256);
        kvDevSetDefaultRenderStates();
        kvDevSetDefaultTextureStates();
        kvDevSetDefaultLights();
        kvInitTextureManager(textures_, 4);
        kvInitMatrixStack(stack_, 16, 0);
        kvLoadIdentity(nullptr);
        kvDevSetProjection(1.5707964f, 1.0f, 1000.0f);
        kvSetDrawControl(0);
        LogicPassesLeft = 0;
        ScreenScaleX = ScreenScaleY = 1.0f;
        InitGameHeap();
        InitLateDraw();
        savedLanguage_ = TextLanguage;
        TextLanguage = 1;
    }
    void TearDown() override {
        TextLanguage = savedLanguage_;
        SetTexlist(nullptr);
        kvSetTexlist(nullptr);
        kvUnbindTexture();
        kvInitTextureManager(nullptr, 0);
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
        dev_.reset();
        if (window_ != nullptr) SDL_DestroyWindow(window_);
    }
    template <class Draw>
    void Frame(Draw draw) {
        dev_->clear(clearflag::Target | clearflag::ZBuffer, 0xFF000000, 1.0f, 0);
        dev_->beginScene();
        draw();
        dev_->endScene();
        frame_.assign(kW * kH, 0);
        ASSERT_TRUE(dev_->readPixels(0, 0, kW, kH, frame_.data()));
    }
    uint32_t Rgb(int x, int y) const { return frame_[static_cast<size_t>(y) * kW + static_cast<size_t>(x)] & 0xFFFFFF; }

    SDL_Window* window_ = nullptr;
    std::unique_ptr<GlDevice> dev_;
    ManagedTexture textures_[4];
    Matrix stack_[16];
    test_support::MatrixStackGuard stackGuard_;
    std::vector<uint32_t> frame_;
    uint32_t savedLanguage_ = 0;
};

// Level 2 half way: a black frame two pixels wide, the inside in level 2's
// orange, and its left half covered by level 3's red bar.
TEST_F(GardenDrawPixelTest, TheGaugeFillsEachLevelOverThePreviousLevelsColour) {
    Frame([] {
        AL_Draw2DPanel(2500, 100.0f, 50.0f, 204.0f, 20.0f, -1, -1, 1.0f);
        // Centred on (320, 200): level 1 a quarter full.
        AL_Draw2DPanel(1250, 320.0f, 200.0f, 104.0f, 20.0f, 0, 0, 1.0f);
    });
    const struct {
        int x, y;
        uint32_t rgb;
    } cases[] = {
        {100, 60, 0x000000},  // frame
        {140, 60, 0xFF0000},  // bar: level 3, from x 102 to 202
        {198, 60, 0xFF0000},
        {206, 60, 0xFF7F00},  // the rest: level 2
        {298, 60, 0xFF7F00},
        {303, 60, 0x000000},  // frame
        {200, 51, 0x000000},
        {200, 80, 0x000000},  // below: nothing drawn
        {280, 200, 0xFF7F00}, // centred gauge: bar from 270 to 295 in level 2
        {330, 200, 0xFFFF00}, // level 1's yellow
        {269, 200, 0x000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Rgb(c.x, c.y), c.rgb) << "at " << c.x << "," << c.y;
    }
}

// A window typing "AA" in green: after one frame only the first glyph
// shows; once both are typed both show, and nothing outside them.
TEST_F(GardenDrawPixelTest, TheMessageWindowDrawsWhatItHasTypedInTheTextColour) {
    FontFixture font;
    FontFixture::fill(font.singleGlyph('A'), 0, 9, 4, 19); // ten pixels wide, rows 4 to 19
    ASSERT_TRUE(font.install());
    AL_TextBegin();
    GardenMessageWindow w{};
    AL_MsgWinInit(&w);
    AL_MsgWinSetPos(&w, 64.0f, 300.0f, -1.0f);
    AL_MsgWinSetSize(&w, 300.0f, 60.0f);
    AL_MsgWinShow(&w);
    AL_SetTextColor(0, 0xFF00FF00);
    AL_MsgWinPutText(&w, "AA", 0);
    AL_SetTextColor(0, 0xFFFFFFFF);
    AL_MsgWinExecButtons(&w, 0, 0); // shown
    AL_MsgWinExecButtons(&w, 0, 0); // one character
    // The second glyph sits at 10 + the letter spacing 2.
    Frame([&] { AL_MsgWinDisp(&w); });
    EXPECT_EQ(Rgb(64 + 5, 300 + 12), 0x00FF00u);
    EXPECT_EQ(Rgb(64 + 12 + 5, 300 + 12), 0x000000u) << "a glyph not yet typed is drawn";
    AL_MsgWinExecButtons(&w, 0, 0);
    EXPECT_EQ(AL_MsgWinIsBusy(&w), 0);
    Frame([&] { AL_MsgWinDisp(&w); });
    EXPECT_EQ(Rgb(64 + 5, 300 + 12), 0x00FF00u);
    EXPECT_EQ(Rgb(64 + 12 + 5, 300 + 12), 0x00FF00u);
    EXPECT_EQ(Rgb(64 + 5, 300 + 1), 0x000000u);    // rows above the glyph's pixels
    EXPECT_EQ(Rgb(64 + 10 + 1, 300 + 12), 0x000000u); // the space between the glyphs
    AL_MsgWinDestroy(&w);
    AL_TextEnd();
    ReleaseFonts();
}

} // namespace
