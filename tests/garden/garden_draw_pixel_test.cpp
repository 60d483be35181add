// The garden's screen furniture drawn on a real device and read back: the
// level gauge's three layers, the message window's typed glyphs in their
// colour, cut to what has been typed, and the four-digit number.
#include <gtest/gtest.h>

#include "../platform/kv_gl_pixel_test.h"

#include <vector>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/message/fonts.h"
#include "core/message_font_fixture.h"
#include "garden/core/stages.h"
#include "garden/creature/stand_ins.h"
#include "garden/ui/draw_2d.h"
#include "garden/ui/message_window.h"
#include "garden/ui/text.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/texture_formats.h"
#include "platform/kv/texture_manager.h"

using namespace host::gfx;

namespace {

class GardenDrawPixelTest : public KvGlPixelTest<640, 480> {
  protected:
    void SetUp() override {
        KvGlPixelTest::SetUp();
        if (HasFatalFailure()) return;
        kvCreateHeap();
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
        KvGlPixelTest::TearDown();
    }
    template <class Draw> void Frame(Draw draw) {
        dev->clear(clearflag::Target | clearflag::ZBuffer, 0xFF000000, 1.0f, 0);
        dev->beginScene();
        draw();
        dev->endScene();
        frame_ = readBack();
    }
    uint32_t Rgb(int x, int y) const {
        return frame_[static_cast<size_t>(y) * kW + static_cast<size_t>(x)] & 0xFFFFFF;
    }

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
        {100, 60, 0x000000},                       // frame
        {140, 60, 0xFF0000},                       // bar: level 3, from x 102 to 202
        {198, 60, 0xFF0000},  {206, 60, 0xFF7F00}, // the rest: level 2
        {298, 60, 0xFF7F00},  {303, 60, 0x000000}, // frame
        {200, 51, 0x000000},  {200, 80, 0x000000}, // below: nothing drawn
        {280, 200, 0xFF7F00},                      // centred gauge: bar from 270 to 295 in level 2
        {330, 200, 0xFFFF00},                      // level 1's yellow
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
    EXPECT_EQ(Rgb(64 + 5, 300 + 1), 0x000000u);       // rows above the glyph's pixels
    EXPECT_EQ(Rgb(64 + 10 + 1, 300 + 12), 0x000000u); // the space between the glyphs

    // Waiting for a button, the triangle below the window's middle blinks in
    // the cursor colour: on for 20 frames, then off for 20.
    AL_MsgWinSetCursorColor(&w, 0xFFFF0000);
    AL_MsgWinWaitArrow(&w);
    AL_MsgWinExecButtons(&w, 0, 0);
    const int cx = 64 + 150, below = 300 + 60;
    Frame([&] { AL_MsgWinDisp(&w); });
    EXPECT_EQ(Rgb(cx, below + 4), 0xFF0000u);
    EXPECT_EQ(Rgb(cx - 7, below + 8), 0x000000u); // outside the narrowing triangle
    for (int i = 0; i < 19; ++i)
        AL_MsgWinExecButtons(&w, 0, 0);
    Frame([&] { AL_MsgWinDisp(&w); });
    EXPECT_EQ(Rgb(cx, below + 4), 0x000000u) << "the cursor does not blink";
    EXPECT_EQ(Rgb(64 + 5, 300 + 12), 0x00FF00u); // the text stays
    AL_MsgWinExecButtons(&w, kMsgWinAnyButton, 0);
    EXPECT_EQ(AL_MsgWinIsBusy(&w), 0);
    AL_MsgWinDestroy(&w);
    AL_TextEnd();
    ReleaseFonts();
}

// The common pack's digit picture with each digit's cell painted in a colour
// of its own (4-4-4-4 ARGB): 0 red, 7 green, the others blue.
TEST_F(GardenDrawPixelTest, FourDigitsComeFromTheirCellsWithLeadingZeros) {
    constexpr uint32_t kSide = 1024, kTall = 512;
    std::vector<uint16_t> pixels(kSide * kTall, 0);
    const float columns[5] = {0.6582f, 0.7207f, 0.7832f, 0.8457f, 0.9082f};
    const float tops[2] = {0.19141f, 0.31641f};
    for (int d = 0; d < 10; ++d) {
        const uint16_t colour = d == 0 ? 0xFF00 : d == 7 ? 0xF0F0 : 0xF00F;
        const auto x0 = static_cast<uint32_t>(columns[d % 5] * kSide),
                   x1 = static_cast<uint32_t>((columns[d % 5] + 0.04297f) * kSide);
        const auto y0 = static_cast<uint32_t>(tops[d / 5] * kTall),
                   y1 = static_cast<uint32_t>((tops[d / 5] + 0.10156f) * kTall);
        for (uint32_t y = y0; y < y1; ++y) {
            for (uint32_t x = x0; x < x1; ++x)
                pixels[y * kSide + x] = colour;
        }
    }
    TextureDesc desc{};
    kvMakeTextureDesc(&desc, pixels.data(), 0x902, kSide, kTall);
    desc.size = static_cast<uint32_t>(pixels.size() * 2);
    TexListEntry entries[3];
    for (uint32_t k = 0; k < 3; ++k)
        kvMakeTexlistEntry(&entries[k], &desc, 700000 + k, kTexAttrFromMemory | kTexAttrGlobalIndex);
    TexList* common = AL_GardenTexList("AL_TEX_COMMON");
    *common = TexList{entries, 3};
    ASSERT_GE(LoadTexlist(common), 0);

    Frame([] {
        AL_Draw2DSpriteEx(7, 100.0f, 100.0f, -1, -1, 1.0f);
        AL_Draw2DSpriteEx(7, 400.0f, 300.0f, 1, 1, 1.0f); // right and bottom at (400, 300)
    });
    // Digits at x, x + 14, x + 28 and x + 42, each 12 x 14.
    for (int i = 0; i < 4; ++i) {
        const uint32_t want = i == 3 ? 0x00FF00u : 0xFF0000u;
        EXPECT_EQ(Rgb(100 + 14 * i + 6, 107), want) << "digit " << i;
        EXPECT_EQ(Rgb(348 + 14 * i + 6, 293), want) << "right-anchored digit " << i;
    }
    EXPECT_EQ(Rgb(100 + 13, 107), 0x000000u); // the gap between two digits
    EXPECT_EQ(Rgb(100 + 6, 117), 0x000000u);  // below the row
    ReleaseTexlistSafe(common);
    *common = TexList{};
}

} // namespace

namespace {

// The skill gauge's stand-in pictures drawn as the gauge draws a row: the
// panel, then over it a skill's label and a digit, then the row's points
// bar (y 112 to 120) in front of them all. Each is seen in
// its own colour over what it covers.
TEST_F(GardenDrawPixelTest, TheSkillGaugesPicturesShowOverItsPanelAndUnderItsBars) {
    Frame([] {
        AL_DrawSkillGaugeStandIn(kGaugePanelMiddle, 200.0f, 100.0f, 1.0f);   // x 90 to 310, y 100 to 140
        AL_DrawSkillGaugeStandIn(kGaugeLabel0 + 1, 130.0f, 110.0f, 1.0f);   // fly: x 130 to 150
        AL_DrawSkillGaugeStandIn(kGaugeDigit0 + 3, 160.0f, 110.0f, 1.0f);   // x 160 to 169
        AL_Draw2DPanel(500, 140.0f, 112.0f, 92.0f, 8.0f, -1, -1, 1.0f);      // over the label's right
    });
    const struct {
        int x, y;
        uint32_t rgb;
    } cases[] = {
        {100, 120, 0x284878}, {300, 138, 0x284878},   // the panel
        {133, 122, 0xF0E040},                         // the fly label
        {165, 122, 0xFFFFFF},                         // the digit below its notches
        {145, 113, 0x000000},                         // the bar's frame over the label
        {145, 116, 0xFFFF00},                         // its half-way bar
        {145, 121, 0xF0E040},                         // the label below the bar
        {89, 120, 0x000000},  {311, 120, 0x000000},   // beside the panel: nothing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Rgb(c.x, c.y), c.rgb) << "at " << c.x << "," << c.y;
    }
}

} // namespace
