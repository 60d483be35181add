#include <gtest/gtest.h>

#include <utility>

#include <cstring>
#include <string>
#include <vector>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/flow/game_mode.h"
#include "core/heap.h"
#include "core/frame.h"
#include "core/message/fonts.h"
#include "core/message/message_window.h"
#include "core/message/popup_window.h"
#include "core/message/text_font.h"
#include "core/task.h"
#include "core/thread.h"
#include "host/gfx/recording_device.h"
#include "message_font_fixture.h"
#include "platform/kv/device.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/polygon_buffers.h"
#include "platform/kv/texture_manager.h"
#include "support/matrix_stack_guard.h"

using namespace host::gfx;

namespace {

constexpr uint16_t kHalf = 0x7FFF; // the text colour 0xFFFF at half alpha

class MessageWindows : public ::testing::Test {
protected:
    void SetUp() override {
        kvCreateHeap();
        kvSetDevice(&dev);
        kvDevCreatePolyBuffers(nullptr, 256);
        kvInitMatrixStack(stack, 16, 0);
        kvLoadIdentity(nullptr);
        kvInitTextureManager(textures, 40);
        InitGameHeap();
        InitTaskSystem();
        ResetThreadList();
        InitLateDraw();
        LogicPassesLeft = 0;
        ScreenScaleX = ScreenScaleY = 1.0f;
        TextLanguage = 1;
        EventWindowEnableFlag = 1;
        QueueMessageWindow(nullptr);
        ReleaseClosedMessageWindows();
    }
    void TearDown() override {
        QueueMessageWindow(nullptr);
        ReleaseClosedMessageWindows();
        ReleaseFonts();
        TextLanguage = 0;
        SetTexlist(nullptr);
        kvInitTextureManager(nullptr, 0);
        kvDevReleasePolyBuffers();
        kvSetDevice(nullptr);
    }
    static uint16_t texel(const MessageWindow& w, int x, int y) { return w.pixels[y * w.textureWidth + x]; }
    // Opens the event window with "A" in the given font and draws it once, as
    // the main loop does after the flush: its texture is uploaded then.
    // Returns that texture (null when there is none).
    ManagedTexture* drawWindowOfOneGlyph(FontFixture& font) {
        FontFixture::fill(font.singleGlyph('A'), 0, 11);
        if (!font.install()) return nullptr;
        OpenMessageWindow(&w, 70, 384, 500, 52, 0xD0000004, buffer.data());
        SetMessageWindowText(&w, "A");
        RequestMessageWindowUpload(&w);
        QueueMessageWindow(&w);
        FlushLateDraw();
        dev.clearCalls();
        DrawMessageWindows();
        return MessageWindowHasTexture(&w) ? w.entry.texture : nullptr;
    }

    RecordingDevice dev;
    Matrix stack[16];
    test_support::MatrixStackGuard stackGuard;
    ManagedTexture textures[40];
    std::vector<uint8_t> buffer = std::vector<uint8_t>(1024 * 512 * 2 + 32);
    MessageWindow w{};
};

TEST_F(MessageWindows, TextureAndLayoutSizes) {
    struct Case {
        bool alloc;
        int width, height;
        int layoutW, layoutH, textureW, textureH;
    } cases[] = {
        {false, 500, 52, 512, 64, 512, 64},   // the event window
        {false, 512, 40, 512, 64, 512, 64},   // the notice window
        {false, 140, 80, 256, 128, 256, 128}, // the saving window
        {false, 3000, 900, 1024, 512, 1024, 512},
        {true, 300, 40, 512, 256, 512, 256},
        {true, 100, 20, 256, 256, 256, 256},
        {true, 540, 300, 768, 512, 768, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << (c.alloc ? " alloc" : ""));
        if (c.alloc) {
            OpenMessageWindowAlloc(&w, 10, 20, c.width, c.height, 0xD0000010);
            EXPECT_TRUE(IsInGameHeap(w.pixels));
        } else {
            OpenMessageWindow(&w, 10, 20, c.width, c.height, 0xD0000010, buffer.data() + 3);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(w.pixels) % 32, 0u);
            EXPECT_GE(reinterpret_cast<uint8_t*>(w.pixels), buffer.data() + 3);
        }
        EXPECT_EQ(w.layoutWidth, c.layoutW);
        EXPECT_EQ(w.layoutHeight, c.layoutH);
        EXPECT_EQ(w.textureWidth, c.textureW);
        EXPECT_EQ(w.textureHeight, c.textureH);
        EXPECT_EQ(w.charSpacing, 2);
        EXPECT_EQ(w.lineSpacing, 4);
        EXPECT_EQ(w.textColor, 0xFFFF);
        EXPECT_EQ(w.windowColor, 0xFFFFFFFFu);
        EXPECT_EQ(w.flags, kMessageCleared);
        FreeMessageWindow(&w);
    }
}

TEST_F(MessageWindows, AllocFallsBackToTheStaticBufferThenToNone) {
    // Fill the game heap so that no window buffer fits.
    while (AllocMemory(0x100000) != nullptr) {
    }
    while (AllocMemory(0x10000) != nullptr) {
    }
    const uint32_t rejectedBefore = GameHeapRejectedFrees();
    OpenMessageWindowAlloc(&w, 0, 0, 300, 40, 0xD0000010); // 512 x 256 x 2 fits the static buffer
    EXPECT_EQ(reinterpret_cast<uint8_t*>(w.pixels), StaticMessageBuffer);
    FreeMessageWindow(&w); // not a heap block: nothing freed
    EXPECT_EQ(GameHeapRejectedFrees(), rejectedBefore);
    OpenMessageWindowAlloc(&w, 0, 0, 1000, 500, 0xD0000010); // 1024 x 512 x 2 does not
    EXPECT_EQ(w.pixels, nullptr);
    SetMessageWindowText(&w, "ignored");
    UploadMessageWindowTexture(&w);
    EXPECT_FALSE(MessageWindowHasTexture(&w));
}

TEST_F(MessageWindows, GlyphWidthsFromTheRightmostSetColumn) {
    FontFixture font;
    FontFixture::fill(font.singleGlyph('A'), 2, 11, 5, 5);   // rightmost column 11
    FontFixture::fill(font.singleGlyph('B'), 0, 0, 23, 23);  // column 0, last row only
    FontFixture::fill(font.singleGlyph('C'), 23, 23, 0, 0);  // the last column
    FontFixture::fill(font.singleGlyph('D'), 13, 13, 7, 7);  // rightmost column 13
    ASSERT_TRUE(font.install());
    OpenMessageWindow(&w, 0, 0, 500, 52, 0xD0000010, buffer.data());
    struct Case {
        int code, entry, width, advance;
    } cases[] = {
        {'A', 12, 13, 15}, {'B', 1, 2, 4}, {'C', 24, 25, 27}, {'D', 14, 15, 17}, {' ', 12, 13, 15}, {255, 12, 13, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GlyphWidths[c.code - 32], c.entry);
        EXPECT_EQ(GetGlyphWidth(c.code), c.width);
        w.cursorX = 100;
        MessagePutChar(&w, c.code);
        EXPECT_EQ(w.cursorX, 100 + c.advance);
    }
    EXPECT_EQ(GetGlyphWidth(0x8141), 24);
}

TEST_F(MessageWindows, GlyphPixelsAndTheirHalfAlphaNeighbours) {
    FontFixture font;
    FontFixture::fill(font.singleGlyph('A'), 3, 3, 0, 0); // one pixel at row 0, column 3
    FontFixture::fill(font.singleGlyph('A'), 0, 0, 2, 2); // one at row 2, column 0
    ASSERT_TRUE(font.install());
    OpenMessageWindow(&w, 0, 0, 500, 52, 0xD0000010, buffer.data());
    w.cursorX = 10;
    w.cursorY = 5;
    MessagePutChar(&w, 'A');
    EXPECT_EQ(texel(w, 13, 5), 0xFFFF);
    EXPECT_EQ(texel(w, 12, 5), kHalf);
    EXPECT_EQ(texel(w, 14, 5), kHalf);
    EXPECT_EQ(texel(w, 10, 7), 0xFFFF);
    EXPECT_EQ(texel(w, 9, 7), kHalf);
    EXPECT_EQ(texel(w, 11, 7), kHalf);
    EXPECT_EQ(texel(w, 13, 6), 0);
    EXPECT_NE(w.flags & kMessageUploadPending, 0u);
    // At the left edge there is no left neighbour; above the buffer is skipped.
    w.cursorX = 0;
    w.cursorY = -2;
    MessagePutChar(&w, 'A');
    EXPECT_EQ(texel(w, 0, 0), 0xFFFF);
    EXPECT_EQ(texel(w, 1, 0), kHalf);
}

TEST_F(MessageWindows, CentredBlockAndCentredLines) {
    FontFixture font;
    FontFixture::fill(font.singleGlyph('M'), 0, 18); // a solid 19-wide glyph: width 20
    ASSERT_TRUE(font.install());
    OpenMessageWindow(&w, 0, 0, 500, 52, 0xD0000010, buffer.data());
    w.charSpacing = 0; // a line of five is 100 wide, of three 60
    SetMessageWindowText(&w, "\aMMMMM\nMMM");
    for (int line = 0; line < 2; ++line) {
        const int y = line * 28 + 10;
        SCOPED_TRACE(line);
        EXPECT_EQ(texel(w, 199, y), kHalf);
        EXPECT_EQ(texel(w, 200, y), 0xFFFF);
        EXPECT_EQ(texel(w, 198, y), 0);
    }
    EXPECT_EQ(texel(w, 298, 10), 0xFFFF);
    EXPECT_EQ(texel(w, 299, 10), kHalf);
    EXPECT_EQ(texel(w, 258, 38), 0xFFFF);
    EXPECT_EQ(texel(w, 259, 38), kHalf);
    EXPECT_EQ(texel(w, 260, 38), 0);

    ClearMessageWindow(&w);
    SetMessageWindowText(&w, "\tMMMMM\nMMM");
    EXPECT_EQ(texel(w, 200, 10), 0xFFFF);
    EXPECT_EQ(texel(w, 219, 38), kHalf);
    EXPECT_EQ(texel(w, 220, 38), 0xFFFF);
}

// A centred line wider than the window starts at the left edge, so its first
// letters stay in the texture; the flow then wraps before the layout edge.
TEST_F(MessageWindows, CentredLineWiderThanTheWindowKeepsItsFirstLetters) {
    FontFixture font;
    FontFixture::fill(font.singleGlyph('M'), 0, 18); // width 20
    FontFixture::fill(font.singleGlyph('A'), 3, 3);  // width 5: a one-column mark at x + 3
    ASSERT_TRUE(font.install());
    for (const char* text : {"\aAMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", "\tAMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"}) {
        SCOPED_TRACE(text[0] == '\a' ? "block" : "lines");
        OpenMessageWindow(&w, 70, 384, 500, 52, 0xD0000004, buffer.data()); // 512 wide
        // 5 + 2 + 29 x 22 - 2 = 643 texels in a window 500 wide.
        SetMessageWindowText(&w, text);
        EXPECT_EQ(texel(w, 3, 10), 0xFFFF);
        EXPECT_EQ(texel(w, 5, 10), 0);      // between the A and the first M
        EXPECT_EQ(texel(w, 7, 10), 0xFFFF); // the first M at 7
        // 7 + 22k < 492 holds for k <= 22: 23 on the first line, 6 on the next.
        EXPECT_EQ(w.cursorY, 28);
        EXPECT_EQ(w.cursorX, 6 * 22);
    }
}

TEST_F(MessageWindows, FlowWrapsBeforeTheEdgeAndClipsBelow) {
    FontFixture font;
    FontFixture::fill(font.singleGlyph('A'), 0, 11); // width 13, advance 15
    ASSERT_TRUE(font.install());
    std::vector<uint8_t> pixels(128 * 64 * 2 + 32); // no more than the texture
    OpenMessageWindow(&w, 0, 0, 100, 40, 0xD0000010, pixels.data()); // 128 x 64
    // Positions 0, 15, ..., 105 fit (105 < 128 - 13); the ninth starts a new line.
    SetMessageWindowText(&w, "AAAAAAAAA");
    EXPECT_EQ(w.cursorY, 28);
    EXPECT_EQ(w.cursorX, 15);
    EXPECT_EQ(texel(w, 5, 28), 0xFFFF);
    // Lines below the layout height are clipped, not scrolled.
    SetMessageWindowText(&w, "\nA\nA");
    EXPECT_EQ(w.cursorY, 28 * 3);
    EXPECT_EQ(texel(w, 5, 63), 0xFFFF); // the top rows of the third line
}

TEST_F(MessageWindows, DoubleByteCodesPickTheirGlyphs) {
    // English row: lead bytes 0x80-0xFF; glyph = (lead - 0x81) x 188 + trail - 0x40 (- 0x41 above 0x7E).
    FontFixture font(260);
    FontFixture::fill(font.doubleGlyph(1), 0, 0);       // 0x81 0x41
    FontFixture::fill(font.doubleGlyph(251), 5, 5);     // 0x82 0x80
    FontFixture::fill(font.doubleGlyph(2), 0, 23);      // a neighbour that must not be picked
    ASSERT_TRUE(font.install());
    OpenMessageWindow(&w, 0, 0, 500, 52, 0xD0000010, buffer.data());
    SetMessageWindowText(&w, "\x81\x41\x82\x80");
    EXPECT_EQ(texel(w, 0, 12), 0xFFFF);
    EXPECT_EQ(texel(w, 2, 12), 0);
    EXPECT_EQ(texel(w, 26 + 5, 12), 0xFFFF); // the second glyph at 24 + spacing 2
    EXPECT_EQ(texel(w, 26 + 7, 12), 0);
    EXPECT_EQ(w.cursorX, 52);

    // Language 0: the wide characters of code page 949 text. U+AC00 folds to
    // glyph 0xAC00 - 0x8896; the ellipsis has its own glyph 809.
    // The font holds every glyph the test fills, the byte code's too.
    FontFixture korean((0xB0A1 & 0x7FFF) + 1);
    FontFixture::fill(korean.doubleGlyph(0xAC00 - 0x8896), 4, 4);
    FontFixture::fill(korean.doubleGlyph(809), 9, 9);
    FontFixture::fill(korean.doubleGlyph(0xB0A1 & 0x7FFF), 0, 23); // what the byte code would pick
    ASSERT_TRUE(korean.install());
    TextLanguage = 0;
    ClearMessageWindow(&w);
    SetMessageWindowText(&w, "\xB0\xA1\xA1\xA6");
    EXPECT_EQ(texel(w, 4, 12), 0xFFFF);
    EXPECT_EQ(texel(w, 0, 12), 0);
    EXPECT_EQ(texel(w, 26 + 9, 12), 0xFFFF);
    EXPECT_EQ(texel(w, 26 + 11, 12), 0);
}

TEST_F(MessageWindows, ShortFontsAndGlyphsPastTheFileAreRefused) {
    FontFixture font(2);
    FontFixture::fill(font.singleGlyph('A'), 0, 5);
    font.single.resize(kSingleByteFontMinSize - 1); // one byte short of the last glyph
    EXPECT_FALSE(font.install());
    EXPECT_EQ(GetGlyphAddress('A'), nullptr);
    EXPECT_EQ(GetGlyphWidth('A'), kEmptyGlyphWidth + 1);
    OpenMessageWindow(&w, 0, 0, 500, 52, 0xD0000010, buffer.data());
    SetMessageWindowText(&w, "A\x81\x42\x81\x43\xFE\xFE");
    for (int x = 0; x < 512; ++x) ASSERT_EQ(texel(w, x, 2), 0) << x;
    // The double-byte font holds glyphs 0 and 1 only; glyph 2 would read past it.
    EXPECT_NE(GetGlyphAddress(0x8141), nullptr);
    EXPECT_EQ(GetGlyphAddress(0x8142), nullptr);
    EXPECT_EQ(GetGlyphAddress(0x7F3F), nullptr); // below the first lead byte: a negative glyph
}

TEST_F(MessageWindows, RunawayTextIsCutAtTheTextBuffer) {
    FontFixture font(0x7FFF);
    FontFixture::fill(font.singleGlyph('A'), 0, 11); // advance 15: 68 per line of a 1024-wide window
    ASSERT_TRUE(font.install());
    struct Case {
        uint32_t language;
        int cursorX, cursorY;
    } cases[] = {
        {0, 35 * 15, 7 * 28}, // 511 characters fit the wide buffer: 7 lines of 68 and 35
        {1, 56 * 15, 8 * 28}, // byte codes are not cut: all 600
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        TextLanguage = c.language;
        OpenMessageWindow(&w, 0, 0, 1024, 512, 0xD0000010, buffer.data());
        std::vector<char> text(600, 'A');
        text.push_back('\0');
        SetMessageWindowText(&w, text.data());
        EXPECT_EQ(w.cursorX, c.cursorX);
        EXPECT_EQ(w.cursorY, c.cursorY);
    }
    // A lead byte right before the end stands alone; nothing after the end is read.
    TextLanguage = 1;
    OpenMessageWindow(&w, 0, 0, 500, 52, 0xD0000010, buffer.data());
    std::vector<char> tail = {'A', '\x81', '\0'};
    SetMessageWindowText(&w, tail.data());
    EXPECT_EQ(w.cursorX, 15 + 15);
}

TEST_F(MessageWindows, DrawListTakesFourAndEventWindowsOnlyWhenEnabled) {
    MessageWindow windows[6]{};
    for (auto& x : windows) OpenMessageWindow(&x, 0, 0, 64, 24, 0xD0000010, buffer.data());
    windows[0].kind = MessageWindowKind::Event;
    EventWindowEnableFlag = 0;
    QueueMessageWindow(&windows[0]);
    EXPECT_EQ(QueuedMessageWindowCount(), 0u);
    EventWindowEnableFlag = 1;
    QueueMessageWindow(&windows[0]);
    LogicPassesLeft = 1; // an extra logic pass queues nothing
    QueueMessageWindow(&windows[1]);
    LogicPassesLeft = 0;
    EXPECT_EQ(QueuedMessageWindowCount(), 1u);
    for (int i = 1; i < 6; ++i) QueueMessageWindow(&windows[i]);
    EXPECT_EQ(QueuedMessageWindowCount(), kMessageDrawListSize);
    QueueMessageWindow(nullptr);
    EXPECT_EQ(QueuedMessageWindowCount(), 0u);
}

TEST_F(MessageWindows, DrawUploadsOnceAndClosedTexturesLiveUntilTheRelease) {
    FontFixture font;
    ManagedTexture* t = drawWindowOfOneGlyph(font);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->globalIndex, static_cast<int32_t>(0xD0000004));
    EXPECT_EQ(t->width, 512u);
    EXPECT_EQ(t->height, 64u);
    EXPECT_EQ(w.flags & kMessageUploadPending, 0u);
    EXPECT_EQ(QueuedMessageWindowCount(), 0u);
    EXPECT_FALSE(dev.callsOf(CallKind::DrawPrimitiveUP).empty()); // the text sprite

    CloseMessageWindow(&w);
    EXPECT_EQ(w.pixels, nullptr);
    EXPECT_EQ(ClosedMessageWindowCount(), 1u);
    EXPECT_GT(t->referenceCount, 0); // still loaded this frame
    ReleaseClosedMessageWindows();
    EXPECT_EQ(t->referenceCount, 0);
    EXPECT_EQ(ClosedMessageWindowCount(), 0u);
}

// Releasing every texture drops the closed windows' pending releases too: the
// slot of a closed window's texture may hold another texture by the time the
// queue would have been released.
TEST_F(MessageWindows, ReleasingAllTexturesForgetsTheClosedWindows) {
    FontFixture font;
    ManagedTexture* t = drawWindowOfOneGlyph(font);
    ASSERT_NE(t, nullptr);
    CloseMessageWindow(&w);
    ASSERT_EQ(ClosedMessageWindowCount(), 1u);

    ReleaseAllTexturesSafe();
    EXPECT_EQ(t->referenceCount, 0);
    EXPECT_EQ(ClosedMessageWindowCount(), 0u);
    // The slot is taken by the next texture loaded; the end of frame leaves it be.
    t->globalIndex = 0x1234;
    t->referenceCount = 1;
    ReleaseClosedMessageWindows();
    EXPECT_EQ(t->referenceCount, 1);
    t->referenceCount = 0;
    ResetLateDraw();
}

TEST_F(MessageWindows, CloseQueueBeyondItsSizeReleasesTheOldestAtOnce) {
    MessageWindow windows[kMessageCloseQueueSize + 1]{};
    for (uint32_t i = 0; i <= kMessageCloseQueueSize; ++i) {
        MessageWindow& x = windows[i];
        OpenMessageWindow(&x, 0, 0, 8, 8, 0xD0000100 + i, buffer.data());
        UploadMessageWindowTexture(&x);
    }
    ManagedTexture* first = windows[0].entry.texture;
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(kvIsManagedTexture(first), true);
    for (auto& x : windows) CloseMessageWindow(&x);
    EXPECT_EQ(ClosedMessageWindowCount(), kMessageCloseQueueSize);
    EXPECT_EQ(first->referenceCount, 0);
    ReleaseClosedMessageWindows();
    for (auto& x : windows) EXPECT_EQ(x.entry.texture->referenceCount, 0);
}

// ---- clearing from the main loop and from a thread ----

int threadRuns;
MessageWindow threadWindow;
void CountingThread(void*) {
    for (;;) {
        ++threadRuns;
        ThreadYield();
    }
}
void ClearingThread(void*) {
    ClearMessageWindow(&threadWindow);
    for (;;) ThreadYield();
}

TEST_F(MessageWindows, ClearFromTheMainLoopNeitherYieldsNorTouchesTheHold) {
    threadRuns = 0;
    ASSERT_NE(CreateThreadTask(CountingThread, nullptr, 0), nullptr);
    OpenMessageWindow(&w, 0, 0, 64, 24, 0xD0000010, buffer.data());
    SetPresentHold(3);
    ClearMessageWindow(&w);
    EXPECT_EQ(threadRuns, 0);
    EXPECT_EQ(PresentHold, 3);
    ThreadYield();
    EXPECT_EQ(threadRuns, 1);
    KillAllThreads();
    SetPresentHold(0);
}

TEST_F(MessageWindows, ClearInAThreadWaitsAFrameWithTheScreenHeld) {
    std::vector<uint8_t> pixels(64 * 32 * 2 + 32, 0xAB);
    OpenMessageWindow(&threadWindow, 0, 0, 64, 24, 0xD0000010, pixels.data());
    ASSERT_NE(CreateThreadTask(ClearingThread, nullptr, 0), nullptr);
    SetPresentHold(0);
    ThreadYield(); // the thread clears and waits
    EXPECT_EQ(PresentHold, 1);
    ThreadYield(); // the next frame: the wait is over
    EXPECT_EQ(PresentHold, 0);
    KillAllThreads();
}

TEST_F(MessageWindows, SequenceRunsItsTextsAndClearsTheBusyFlag) {
    FontFixture font;
    ASSERT_TRUE(font.install());
    const char* none[] = {nullptr};
    ShowMessageSequence(none);
    for (int i = 0; i < 3 && IsMessageSequenceBusy(); ++i) ThreadYield();
    EXPECT_EQ(IsMessageSequenceBusy(), 0);

    const char* texts[] = {"one", "two", nullptr};
    ShowMessageSequence(texts);
    int frames = 0, queuedFrames = 0;
    while (IsMessageSequenceBusy() && frames < 1000) {
        ThreadYield();
        ++frames;
        if (QueuedMessageWindowCount() > 0) ++queuedFrames;
        QueueMessageWindow(nullptr);
    }
    EXPECT_EQ(IsMessageSequenceBusy(), 0);
    // Open: a cleared frame, 20 of animation, 120 shown; the second text:
    // 10 out, a cleared frame, 8 in, 120 shown; close: 22. The last frame
    // is the one that ends the thread.
    EXPECT_EQ(frames, 1 + 20 + 120 + 10 + 1 + 8 + 120 + 22 + 1);
    EXPECT_EQ(queuedFrames, frames - 3);
    EXPECT_EQ(ClosedMessageWindowCount(), 1u);
}

// ---- texture fonts ----

// A pop-up's text lines are laid out in one buffer shared by the pop-ups;
// from six lines on its texture is 1024 x 256 texels or more. Every line is
// written (the last glyph row included) and the window opens and shuts.
TEST_F(MessageWindows, PopUpsOfManyLinesFitTheirSharedBuffer) {
    FontFixture font;
    FontFixture::fill(font.singleGlyph('M'), 0, 18); // solid, down to the glyph's last row
    ASSERT_TRUE(font.install());
    std::vector<const char*> lines(21, "\tMMMMMMMMMMMMMMMMMMMMMMMM");
    for (const int32_t count : {1, 5, 6, 10, 21}) {
        InitTaskSystem();
        const PopupWindowParams params {lines.data(), count, 0xD0000040, 320.0f, 180.0f, 1.0f, {0, 0}};
        Task* popup = CreatePopupWindow(7, &params);
        ASSERT_NE(popup, nullptr) << count;
        for (int frame = 0; frame < 8; ++frame) PopupWindowExec(popup);
        EXPECT_EQ(GetPopupState(popup), PopupState::Open) << count;
        EXPECT_EQ(ClosePopupWindow(popup), 1) << count;
        for (int frame = 0; frame < 8 && GetPopupState(popup) != PopupState::Done; ++frame) PopupWindowExec(popup);
        EXPECT_EQ(GetPopupState(popup), PopupState::Done) << count;
        PopupWindowExec(popup); // frees the task and the buffer
    }
}

// The text style over a 256 x 256 font picture in the given texture: 16 x
// 16 glyphs of 16 pixels, white, with these widths.
struct TextFont {
    TexListEntry entry;
    TexList list;
    TextFont(ManagedTexture& texture, const uint8_t* widths) : entry{"font", 0, &texture}, list{&entry, 1} {
        texture.globalIndex = 7;
        texture.referenceCount = 1;
        texture.width = texture.height = 256;
        SetTextStyleArgs(16.0f, 16.0f, 16.0f, 16.0f, &list, widths, ~0u, ~0u, ~0u, ~0u);
    }
};

// A byte from 0x80 on (an accented letter of the European texts) is drawn
// from its own cell in the font's lower half: 0xE9 from row 14, column 9,
// as 0x69 is from row 6 of the same column.
TEST_F(MessageWindows, HighBytesDrawFromTheLowerRowsOfTheFont) {
    uint8_t widths[256] = {};
    TextFont font(textures[0], widths);
    dev.clearCalls();
    DrawTextGlyph(static_cast<int8_t>(0x69), 0, 0, 1.0f);
    DrawTextGlyph(static_cast<int8_t>(0xE9), 0, 0, 1.0f);
    auto calls = dev.callsOf(CallKind::DrawPrimitiveUP);
    ASSERT_EQ(calls.size(), 2u);
    auto uv = [&](size_t i) {
        float t[2];
        std::memcpy(t, calls[i].vertices.data() + 20, sizeof t); // x, y, z, rhw, colour, then u, v
        return std::pair<float, float>{t[0], t[1]};
    };
    const auto low = uv(0), high = uv(1);
    EXPECT_FLOAT_EQ(high.first, low.first);            // the same column
    EXPECT_GT(low.second, 0.0f);
    EXPECT_FLOAT_EQ(high.second, low.second * 14.0f / 6.0f); // row 14 against row 6
}

TEST_F(MessageWindows, Text2DAdvances) {
    uint8_t widths[256] = {};
    widths['A'] = 10;
    widths['B'] = 8;
    TextFont font(textures[0], widths);
    dev.clearCalls();
    DrawText2D("A B", 100.0f, 50.0f, 1.0f);
    auto calls = dev.callsOf(CallKind::DrawPrimitiveUP);
    ASSERT_EQ(calls.size(), 2u);
    auto left = [&](size_t i) {
        float x;
        std::memcpy(&x, calls[i].vertices.data(), sizeof x);
        return x - 0.5f;
    };
    // A at 100 (centred: 100 - 3), the space 11 on, B 4 after that (centred: - 4).
    EXPECT_FLOAT_EQ(left(0), 97.0f);
    EXPECT_FLOAT_EQ(left(1), 100.0f + 11 + 4 - 4);
    EXPECT_EQ(MeasureText("A B"), 11 + 4 + 9);
    EXPECT_EQ(DrawTextGlyph('A', 0, 0, 1.0f), 12);
}

} // namespace
