// Garden text: glyph lookup, the garden's Shift-JIS reading, layout with
// wrapping and colour codes, and message files read within their size.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/message/fonts.h"
#include "core/heap.h"
#include "garden/ui/message_window.h"
#include "garden/ui/text.h"

namespace {

class GardenTextTest : public ::testing::Test {
protected:
    // A single-byte font whose glyphs are ten pixels wide, installed as the
    // game's start-up installs its fonts.
    void SetUp() override {
        savedLanguage_ = TextLanguage;
        font_.assign(kSingleByteFontMinSize, 0);
        for (uint32_t g = 0; g < kSingleByteCodeCount; ++g) {
            uint8_t* glyph = font_.data() + kSingleByteGlyphStart + g * kGlyphBytes;
            for (uint32_t row = 4; row < 20; ++row) {
                glyph[row * 3] = 0xFF;
                glyph[row * 3 + 1] = 0xC0;
            }
        }
        ASSERT_TRUE(InstallFonts(font_.data(), font_.size(), nullptr, 0));
        AL_TextBegin();
    }
    void TearDown() override {
        AL_TextEnd();
        ReleaseFonts();
        TextLanguage = savedLanguage_;
    }
    std::vector<uint8_t> font_;
    static std::vector<uint16_t> Codes(const std::string& s) {
        std::vector<uint16_t> out(s.begin(), s.end());
        out.push_back(0);
        return out;
    }
    static int32_t Width(uint16_t code) {
        int32_t w = 0;
        AL_GetGlyphAddress(code, nullptr, &w, nullptr);
        return w;
    }
    uint32_t savedLanguage_ = 0;
};

TEST(GardenGlyphTest, CodesFindTheirGlyphsAndCodesOutsideTheFontDrawTheMissingOne) {
    const struct {
        uint32_t code, language;
        int32_t entry, index;
    } cases[] = {
        {'A', 1, 1, 'A' - 32},
        {0x829F, 0, 0, 282},                // (0x82 - 129) x 188 + (0x9F - 65)
        {0x8140, 0, 0, 0},
        {0x817E, 0, 0, 62},                 // a trail byte of 126 or less counts from 64
        {0x8896, 1, 0, kMissingGlyphIndex}, // not above 34966 outside Japanese
        {0x8897, 1, 0, 1},
        {0xFCFC, 0, 0, kMissingGlyphIndex}, // past the 8836 glyphs
        {0xFFFE, 2, 0, kMissingGlyphIndex},
        {0x8000, 0, 0, kMissingGlyphIndex}, // before the first lead byte
    };
    for (const auto& c : cases) {
        const GlyphRef ref = AL_GlyphIndex(c.code, c.language);
        EXPECT_EQ(ref.entry, c.entry) << std::hex << c.code;
        EXPECT_EQ(ref.index, c.index) << std::hex << c.code;
    }
}

TEST(GardenShiftJisTest, LeadAndTrailBytesJoinAndAStringStopsAt511Codes) {
    std::array<uint16_t, kTextCodeLimit + 1> out{};
    const char text[] = "A\x82\x9F" "B\xE0\x40";
    EXPECT_EQ(AL_DecodeShiftJis(text, sizeof text - 1, out), 4);
    EXPECT_EQ(out[0], 'A');
    EXPECT_EQ(out[1], 0x829F);
    EXPECT_EQ(out[2], 'B');
    EXPECT_EQ(out[3], 0xE040);
    EXPECT_EQ(out[4], 0);
    const std::string lead(3, '\x82'); // a lead byte at the end has no trail
    EXPECT_EQ(AL_DecodeShiftJis(lead.c_str(), 3, out), 2);
    EXPECT_EQ(out[1], 0x82);
    const std::string longText(600, 'x');
    EXPECT_EQ(AL_DecodeShiftJis(longText.c_str(), 600, out), kTextCodeLimit);
    EXPECT_EQ(out[kTextCodeLimit], 0);
}

TEST(GardenStringTest, ModeBytesSwitchPairsOnAndOff) {
    std::array<uint16_t, kTextCodeLimit + 1> out{};
    const char text[] = "a\x82\x9F\x0E\x82\x9F\x0F\x82z";
    EXPECT_EQ(AL_DecodeGardenString(out, text, sizeof text - 1, 0), 6);
    const uint16_t expected[] = {'a', 0x82, 0x9F, 0x829F, 0x82, 'z', 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(out[i], expected[i]) << i;
    // Starting in double-byte mode; a lead byte before the end stays alone.
    const char lead[] = "\x88\x97\x88";
    EXPECT_EQ(AL_DecodeGardenString(out, lead, sizeof lead - 1, 1), 2);
    EXPECT_EQ(out[0], 0x8897);
    EXPECT_EQ(out[1], 0x88);
}

TEST_F(GardenTextTest, ALongTextBreaksAfterTheLastSpaceThatFits) {
    TextLanguage = 1;
    ASSERT_GT(Width('a'), 0);
    const int32_t w = Width('a') + 2; // advance of one letter
    // "aaa aaa aaa": each word 3w; the third word starts at 6w + 2 spaces.
    const int32_t wrap = 6 * w + 2 * 8 + 1;
    const auto codes = Codes("aaa aaa aaa");
    GardenText text{};
    ASSERT_TRUE(AL_MakeText(&text, codes.data(), wrap));
    ASSERT_EQ(text.glyphCount, 9);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(text.glyphs[i].y, 0) << i;
    EXPECT_EQ(text.glyphs[6].y, 26) << "the third word starts the second line";
    EXPECT_EQ(text.glyphs[6].x, 0);
    EXPECT_EQ(text.glyphs[3].x, 3 * w + 8);
    EXPECT_EQ(text.height, 26 + 24);
    AL_FreeText(&text);

    // A word longer than the line is broken where it reaches the width.
    const auto word = Codes("aaaaaaaaaa");
    ASSERT_TRUE(AL_MakeText(&text, word.data(), 4 * w));
    int lines = 0;
    for (int i = 0; i < text.glyphCount; ++i) lines += (text.glyphs[i].flags & kGlyphLineStart) != 0;
    EXPECT_GE(lines, 2);
    for (int i = 0; i < text.glyphCount; ++i) EXPECT_LT(text.glyphs[i].x + Width('a'), 4 * w + w) << i;
    AL_FreeText(&text);
}

TEST_F(GardenTextTest, ColourCodesColourWhatFollowsAndOtherControlsTakeNoCell) {
    TextLanguage = 1;
    AL_SetTextColor(3, 0xFF00FF00);
    const uint16_t codes[] = {'A', 0xFF13, 'B', 0xFF05, 0xFF40, 'C', 0};
    GardenText text{};
    ASSERT_TRUE(AL_MakeText(&text, codes, 400));
    ASSERT_EQ(text.glyphCount, 3);
    EXPECT_NE(text.glyphs[0].colour, 0xFF00FF00u);
    EXPECT_EQ(text.glyphs[1].colour, 0xFF00FF00u);
    EXPECT_EQ(text.glyphs[2].colour, 0xFF00FF00u);
    int used = 0;
    for (const GlyphCacheCell& c : GlyphCache) used += c.code != 0;
    EXPECT_EQ(used, 3);
    AL_FreeText(&text);
    for (const GlyphCacheCell& c : GlyphCache) EXPECT_EQ(c.useCount, 0);
}

class GardenMessageWindowTest : public GardenTextTest {
protected:
    void SetUp() override {
        InitGameHeap();
        GardenTextTest::SetUp();
        TextLanguage = 1;
        AL_MsgWinInit(&w_);
        AL_MsgWinSetSize(&w_, 200, 30); // one line high
    }
    void TearDown() override {
        AL_MsgWinDestroy(&w_);
        GardenTextTest::TearDown();
    }
    // Frames until the queue is empty (at most `limit`).
    int Work(int limit = 200) {
        int n = 0;
        while (AL_MsgWinExecButtons(&w_, 0, 0) && n < limit) ++n;
        return n + 1;
    }
    GardenMessageWindow w_{};
};

TEST_F(GardenMessageWindowTest, TypesACharacterAFrameAndScrollsTwoUnitsAFrame) {
    AL_MsgWinShow(&w_);
    AL_MsgWinPutText(&w_, "abc", 0);
    EXPECT_EQ(Work(), 1 + 3); // show, then one frame per character
    EXPECT_EQ(w_.visible, 1);
    ASSERT_EQ(w_.lineCount, 1);
    EXPECT_EQ(w_.contentHeight, 26.0f);
    // The next line would end at 26 + 24 = 50, below the window's 30: the
    // window scrolls 2 a frame, ten frames, then types its two characters.
    AL_MsgWinPutText(&w_, "de", 0);
    EXPECT_EQ(Work(), 10 + 2);
    EXPECT_EQ(w_.scroll, 20.0f);
    EXPECT_EQ(w_.lineCount, 2);
    // A third line scrolls the first out above the window: it is dropped.
    AL_MsgWinPutText(&w_, "f", 0);
    Work();
    EXPECT_EQ(w_.lineCount, 2);
    AL_MsgWinClear(&w_);
    Work();
    EXPECT_EQ(w_.lineCount, 0);
    EXPECT_EQ(w_.scroll, 0.0f);
}

TEST_F(GardenMessageWindowTest, TheQueueAndTheLinesAreBoundedAndEmptyTextsDropped) {
    AL_MsgWinPutText(&w_, "", 0);
    AL_MsgWinPutText(&w_, "  ", 0);
    EXPECT_EQ(w_.commandCount, 0);
    for (int i = 0; i < kMsgWinQueueSize + 5; ++i) AL_MsgWinPutText(&w_, "x", 0);
    EXPECT_EQ(w_.commandCount, kMsgWinQueueSize);
    AL_MsgWinSetSize(&w_, 200, 1000); // room for every line without scrolling
    Work(1000);
    EXPECT_EQ(w_.lineCount, kMsgWinLineCount);
    // A wait ends on its buttons only; masks 0 and 0 never end.
    AL_MsgWinWaitArrow(&w_);
    EXPECT_EQ(AL_MsgWinExecButtons(&w_, 0x10, 0), 1);
    EXPECT_EQ(AL_MsgWinExecButtons(&w_, 0x08, 0), 0);
    AL_MsgWinWaitBarEx(&w_, 0, 0);
    for (int i = 0; i < 100; ++i) AL_MsgWinExecButtons(&w_, 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(AL_MsgWinIsBusy(&w_), 1);
    EXPECT_LT(w_.counter, 40);
}

std::vector<uint8_t> MessageBytes(const std::vector<uint32_t>& offsets, const std::string& body) {
    std::vector<uint8_t> b;
    for (uint32_t o : offsets) {
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(o >> s));
    }
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

TEST(GardenMessageFileTest, MessagesAreReadOnlyWithinTheFile) {
    // Two messages, then the terminator; 12 bytes of table.
    const std::string body = std::string("first") + '\0' + "second" + '\0';
    GardenMessageFile* f = AL_ParseMessageFile(MessageBytes({12, 18, 0xFFFFFFFF}, body));
    ASSERT_EQ(AL_GetMessageCount(f), 2);
    EXPECT_STREQ(AL_GetMessage(f, 0), "first");
    EXPECT_STREQ(AL_GetMessage(f, 1), "second");
    EXPECT_EQ(AL_GetMessage(f, 2), nullptr);
    AL_FreeMessageFile(f);

    // No messages at all.
    f = AL_ParseMessageFile(MessageBytes({0xFFFFFFFF}, ""));
    EXPECT_EQ(AL_GetMessageCount(f), 0);
    EXPECT_EQ(AL_GetMessage(f, 0), nullptr);
    AL_FreeMessageFile(f);

    // A string that does not end inside the file, an offset past the end,
    // and a table that runs out before its terminator.
    f = AL_ParseMessageFile(MessageBytes({8, 0xFFFFFFFF}, "open"));
    EXPECT_EQ(AL_GetMessageCount(f), 1);
    EXPECT_EQ(AL_GetMessage(f, 0), nullptr);
    AL_FreeMessageFile(f);
    f = AL_ParseMessageFile(MessageBytes({4000, 0xFFFFFFFF}, std::string("x") + '\0'));
    EXPECT_EQ(AL_GetMessage(f, 0), nullptr);
    AL_FreeMessageFile(f);
    f = AL_ParseMessageFile(MessageBytes({4}, ""));
    EXPECT_EQ(AL_GetMessageCount(f), 1);
    EXPECT_EQ(AL_GetMessage(f, 0), nullptr);
    AL_FreeMessageFile(f);
    EXPECT_EQ(AL_GetMessage(nullptr, 0), nullptr);
}

} // namespace
