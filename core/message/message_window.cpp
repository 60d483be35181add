/*
 * Lays text out as glyph pixels in a window's buffer, uploads the buffer as a texture and draws it
 * as a sprite over an optional panel. A string goes from SetMessageWindowText through
 * LayoutTextLine to MessagePutChar, whose upload flag DrawMessageWindows acts on. The draw list
 * holds plain pointers and is emptied by each draw, so a window must be queued again for each
 * frame and must stay alive until that draw. Closing copies the texture entry into a second queue,
 * which ReleaseClosedMessageWindows empties. The animations and the message sequence yield once
 * per frame, so they belong in a cooperative thread.
 */
#include "core/message/message_window.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/sprites.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/frame.h"
#include "core/message/fonts.h"
#include "core/thread.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_state.h"

uint8_t EventWindowEnableFlag;
uint8_t MessageSequenceBusy;

namespace {

MessageWindowGameLink GameLink;

// Already on a 32-byte boundary, so setUpWindow's rounding skips none of it.
alignas(32) uint8_t g_staticBuffer[kStaticMessageBufferSize];

MessageWindow* g_drawList[kMessageDrawListSize];
uint32_t g_drawCount;

// The list points at the entry of the same slot, so a slot that is moved must have its list
// pointed at its new entry.
struct ClosedWindow {
    TexListEntry entry;
    TexList list;
};
ClosedWindow g_closeQueue[kMessageCloseQueueSize];
uint32_t g_closeCount;

constexpr uint32_t kWindowTextureFormat = 0x902; // 4-4-4-4 ARGB, rectangle layout
constexpr uint32_t kWindowEntryAttributes = kTexAttrFromMemory | kTexAttrGlobalIndex;
constexpr int32_t kWindowPerspective = 12743;
constexpr float kWindowSpriteDepth = 22046.9f;
constexpr uint32_t kWindowSpriteAttributes = kPrimStrip | kPrimSpriteAlpha;
constexpr float kPanelDepth = -1.2f;
constexpr uint32_t kSkipButton = 0x2;

// Smallest power of two from 8 up that holds the size, stopping at the limit: 500 gives 512, 52
// gives 64, and zero or less gives 8.
uint32_t textureSizeFor(int32_t size, uint32_t limit) {
    uint32_t n = 8;
    while (n < limit && static_cast<int32_t>(n) < size) n <<= 1;
    return n;
}

// Next multiple of 256, not a power of two: 500 gives 512, 540 gives 768, and zero or less gives
// 0.
uint32_t roundUp256(int32_t size, uint32_t limit) {
    const uint32_t n = size <= 0 ? 0 : (static_cast<uint32_t>(size) + 255u) & ~255u;
    return std::min(n, limit);
}

// Common part of both open functions. It ends in ClearMessageWindow, which sets the cursor and,
// inside a cooperative thread, gives up one frame, so opening a window there takes a frame too.
void setUpWindow(MessageWindow* w, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t layoutW,
                 uint32_t layoutH, uint32_t textureW, uint32_t textureH, uint32_t textureId, void* buffer) {
    w->kind = MessageWindowKind::Plain;
    w->x = static_cast<int16_t>(x);
    w->y = static_cast<int16_t>(y);
    w->width = static_cast<uint16_t>(width);
    w->height = static_cast<uint16_t>(height);
    w->layoutWidth = static_cast<uint16_t>(layoutW);
    w->layoutHeight = static_cast<uint16_t>(layoutH);
    w->textureWidth = static_cast<uint16_t>(textureW);
    w->textureHeight = static_cast<uint16_t>(textureH);
    // Rounding up can skip as many as 31 bytes of the caller's buffer; the 32 spare bytes in
    // MessageWindowBufferSize cover that.
    const auto aligned = (reinterpret_cast<uintptr_t>(buffer) + 31u) & ~uintptr_t{31};
    w->pixels = buffer ? reinterpret_cast<uint16_t*>(aligned) : nullptr;
    w->textureId = textureId;
    w->charSpacing = 2;
    w->lineSpacing = 4;
    w->textColor = 0xFFFF;
    w->windowColor = 0xFFFFFFFF;
    w->panelColor = 0;
    w->scale = 1.0f;
    // An empty list makes MessageWindowHasTexture false, so the first upload creates a texture
    // instead of updating one.
    w->list = TexList{};
    w->entry = TexListEntry{};
    w->desc = TextureDesc{};
    w->flags = 0;
    ClearMessageWindow(w);
}

bool inMainContext() { return CurrentThread == nullptr || CurrentThread == &ThreadListHead; }

uint8_t alphaOf(uint32_t argb) { return static_cast<uint8_t>(argb >> 24); }
// Clamping lets a fade step past either end without wrapping: 224 + 32 becomes 255, and 31 - 32
// becomes 0.
void setAlpha(uint32_t& argb, int32_t alpha) {
    argb = (argb & 0x00FFFFFFu) | (static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24);
}

// Queueing comes before the yield because the main loop draws and empties the list while this
// thread waits.
void stepFrame(MessageWindow* w) {
    QueueMessageWindow(w);
    ThreadYield();
}

// ---- text ----

// The language-0 texts as wide characters, as the system converts them.
// Code page 949; a byte sequence that does not convert gives U+FFFD for its
// character, so the wide characters stay in step with the byte walk.
struct WideText {
    uint16_t chars[kMessageTextBufferChars];
    uint32_t count;
};

void convertToWide(const char* text, WideText* out) {
    // Opened on the first call and kept for later ones; the reset call below drops any state left
    // by the previous text.
    static iconv_t cd = iconv_open("UTF-16LE", "CP949");
    out->count = 0;
    std::memset(out->chars, 0, sizeof out->chars);
    // With no converter the count stays 0, and LayoutTextLine then draws nothing for language 0.
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const size_t length = std::strlen(text);
    char* in = const_cast<char*>(text);
    size_t inLeft = length;
    // The last wide character of the buffer stays the terminator.
    while (inLeft > 0 && out->count < kMessageTextBufferChars - 1) {
        char* dst = reinterpret_cast<char*>(&out->chars[out->count]);
        // Room for one 16-bit unit makes each call stop after one character. iconv then reports
        // E2BIG if input remains, so the filled room is tested before the error.
        size_t room = 2;
        const size_t r = iconv(cd, &in, &inLeft, &dst, &room);
        if (room == 0) {
            ++out->count;
            continue;
        }
        if (r != static_cast<size_t>(-1) || errno == E2BIG) break; // nothing left that converts
        const auto lead = static_cast<uint8_t>(*in);
        // Skips a whole two-byte code, but a single byte when only one is left, which keeps the
        // unsigned inLeft from wrapping below zero.
        const size_t skip = (lead >= 0x80 && inLeft >= 2) ? 2 : 1;
        in += skip;
        inLeft -= skip;
        out->chars[out->count++] = 0xFFFD;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
}

// Walks a string's characters: single bytes, or two-byte codes whose first
// byte lies in the current language's lead range. A lead byte right before
// the terminator stands alone.
struct CharWalker {
    const uint8_t* p;
    uint8_t first, last;
    int32_t next() {
        const uint8_t b = *p;
        // The terminator is not stepped over, so further calls keep returning 0.
        if (b == 0) return 0;
        ++p;
        // The lead byte becomes the high half: B0 then A1 gives 0xB0A1. A table whose first and
        // last lead are equal has no two-byte codes.
        if (b >= first && b <= last && first != last && *p != 0) return b << 8 | *p++;
        return b;
    }
};

CharWalker walkerFor(const char* text) {
    const FontTable& t = CurrentFontTable();
    return CharWalker{reinterpret_cast<const uint8_t*>(text), t.firstLead, t.lastLead};
}

// Width of the line starting at text (up to a newline or the end).
int32_t lineWidth(const MessageWindow* w, const char* text, const char** end) {
    CharWalker walk = walkerFor(text);
    int32_t width = 0;
    for (;;) {
        const uint8_t* at = walk.p;
        const int32_t code = walk.next();
        if (code == 0 || code == '\n') {
            // The end is the terminator itself or the character after the newline, so a caller can
            // go on from it line by line and stop on the zero.
            if (end) *end = reinterpret_cast<const char*>(code == 0 ? at : walk.p);
            break;
        }
        // Codes below 32 add no width, just as MessagePutChar draws nothing for them.
        if (code >= 32) width += w->charSpacing + GetGlyphWidth(code);
    }
    // The spacing after the last glyph is not part of the line; an empty line would come to -2
    // with the default spacing and is raised to 0.
    return std::max(0, width - w->charSpacing);
}

// Lines centres each line by its own width; Block gives all lines the left edge of the widest one.
enum class Centring { None, Lines, Block };

// Lays out the whole string, newlines included. The byte walk finds the ends of lines, while for
// language 0 the glyph drawn is the wide character at the same position in the converted text.
void LayoutTextLine(MessageWindow* w, const char* text, Centring centring, int32_t blockWidth) {
    WideText wide{};
    const bool useWide = TextLanguage == 0;
    if (useWide) convertToWide(text, &wide);
    uint32_t wideIndex = 0;
    // A line wider than the window starts at its left edge: centring it
    // would push its first letters out of the texture, where they are lost.
    auto startLine = [&](const char* line) {
        // Without centring the cursor stays where it is, so text can continue after an earlier
        // string.
        if (centring == Centring::None) return;
        const int32_t width = centring == Centring::Lines ? lineWidth(w, line, nullptr) : blockWidth;
        w->cursorX = static_cast<int16_t>(std::max((w->width - width) / 2, 0));
    };
    startLine(text);
    CharWalker walk = walkerFor(text);
    for (;;) {
        const int32_t code = walk.next();
        if (code == 0) break;
        int32_t drawn = code;
        if (useWide) {
            // The converted buffer bounds the text: a longer one is cut.
            if (wideIndex >= wide.count) break;
            drawn = wide.chars[wideIndex++];
        }
        MessagePutChar(w, drawn);
        // Must follow MessagePutChar, whose newline puts the cursor back to 0 and would undo the
        // centring.
        if (code == '\n') startLine(reinterpret_cast<const char*>(walk.p));
    }
}

// ---- drawing ----

void drawPanel(const MessageWindow* w) {
    if (alphaOf(w->panelColor) == 0) return;
    const float scale = w->scale;
    if (w->kind == MessageWindowKind::Gradient) {
        SetDrawColors4(w->panelColor, w->panelColor, w->panelColor, w->panelColor);
        DrawGradientWindow(w->x, w->y, 10.0f, (w->width + 4) * scale, (w->height + 4) * scale);
        return;
    }
    // This panel takes only its height and vertical place from the window; across, it spans 640
    // units times the scale. With all scales at 1, a window at y 384 and 52 high gets a panel from
    // 380 to 440.
    const float top = w->y * ScreenScaleY;
    const float bottomY = w->kind == MessageWindowKind::Centred ? w->y - 240.0f + 240.0f * ScreenScaleY : top;
    DrawRect2D(320.0f * ScreenScaleX - 320.0f, top - 4.0f, 640.0f * scale - 320.0f + 320.0f * ScreenScaleX,
               bottomY + (w->height + 4) * scale, kPanelDepth, w->panelColor);
}

void drawText(MessageWindow* w) {
    auto* frame = static_cast<SpriteFrame*>(late_alloca(sizeof(SpriteFrame)));
    // Without memory for the frame the text is left out this time, though the panel is already
    // drawn.
    if (frame == nullptr) return;
    *frame = SpriteFrame{static_cast<int16_t>(w->layoutWidth), static_cast<int16_t>(w->layoutHeight), 0, 0, 0, 0,
                         255, 255, 0, 0};
    Sprite sprite{{static_cast<float>(w->x), static_cast<float>(w->y), 0.0f}, w->scale, w->scale, 0, &w->list, frame};
    const uint32_t c = w->windowColor;
    const ColorF color{(c >> 24) / 255.0f, ((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f,
                       (c & 0xFF) / 255.0f};
    ApplyMaterialColor(&color);
    Draw2DParams origin{};
    origin.x = sprite.position.x;
    origin.y = sprite.position.y;
    Set2DOriginCentred(&origin);
    sprite.position.x = Draw2D.x;
    // A centred window keeps its distance from the middle of the screen, the others scale from the
    // top. At a vertical scale of 1.5, y 240 becomes 360 for both, but y 384 becomes 504 when
    // centred and 576 otherwise.
    sprite.position.y = w->kind == MessageWindowKind::Centred ? w->y - 240.0f + 240.0f * ScreenScaleY
                                                               : w->y * ScreenScaleY;
    LateDrawScreenSprite(&sprite, 0, kWindowSpriteDepth, kWindowSpriteAttributes, 0);
    // Replaces the window's tint with an all-zero colour once the sprite is submitted, so the
    // sprite call has to stay between the two colour calls.
    const ColorF none{};
    ApplyMaterialColor(&none);
}

} // namespace

uint8_t* const StaticMessageBuffer = g_staticBuffer;

// ---- windows ----

uint32_t MessageWindowBufferSize(int32_t width, int32_t height) {
    // A 500 x 52 window needs 512 * 64 * 2 + 32 = 65568 bytes. OpenMessageWindow does not check
    // the buffer it is given against this.
    return textureSizeFor(width, 1024) * textureSizeFor(height, 512) * 2 + 32; // + room to align to 32
}

// The layout area is the texture size, so a 500-wide window wraps at 512. With a null buffer the
// window still opens, but text calls leave no pixels.
MessageWindow* OpenMessageWindow(MessageWindow* w, int32_t x, int32_t y, int32_t width, int32_t height,
                                 uint32_t textureId, void* buffer) {
    if (w == nullptr) return nullptr;
    const uint32_t tw = textureSizeFor(width, 1024), th = textureSizeFor(height, 512);
    setUpWindow(w, x, y, width, height, tw, th, tw, th, textureId, buffer);
    return w;
}

MessageWindow* OpenMessageWindowAlloc(MessageWindow* w, int32_t x, int32_t y, int32_t width, int32_t height,
                                      uint32_t textureId) {
    if (w == nullptr) return nullptr;
    const uint32_t lw = roundUp256(width, 1024), lh = roundUp256(height, 512);
    const uint32_t tw = std::max(lw, 256u), th = std::max(lh, 256u);
    const uint32_t bytes = tw * th * 2;
    void* buffer = AllocMemory(bytes);
    // The fallback serves a 512 x 256 texture (262144 bytes) but not 768 x 256 (393216 bytes). The
    // event window uses the same pixels, so the two must not hold text at the same time.
    if (buffer == nullptr && bytes <= kStaticMessageBufferSize) buffer = StaticMessageBuffer;
    setUpWindow(w, x, y, width, height, lw, lh, tw, th, textureId, buffer);
    return w;
}

MessageWindow* OpenEventMessageWindow(MessageWindow* w) {
    return OpenMessageWindow(w, 70, 384, 500, 52, kEventWindowTextureId, StaticMessageBuffer);
}

// Clearing touches the pixel buffer but requests no upload, so an existing texture keeps the old
// text until an upload follows.
void ClearMessageWindow(MessageWindow* w) {
    if (w == nullptr) return;
    if (w->pixels) std::memset(w->pixels, 0, size_t{w->textureWidth} * w->textureHeight * 2);
    w->cursorX = 0;
    w->cursorY = 0;
    w->flags |= kMessageCleared;
    // Only a thread can wait for the next frame; the main loop is the one
    // drawing it, and the hold it set for a stage change must stay.
    if (inMainContext()) return;
    SetPresentHold(1);
    ThreadYield();
    SetPresentHold(0);
}

// Only the first byte can be a centring mark, and it is not drawn. Nothing is cleared here: new
// text is added to what the buffer already holds.
void SetMessageWindowText(MessageWindow* w, const char* text) {
    if (w == nullptr || text == nullptr) return;
    if (text[0] == '\t') {
        LayoutTextLine(w, text + 1, Centring::Lines, 0);
    } else if (text[0] == '\a') {
        int32_t widest = 0;
        // Measures all lines before any is drawn, since the block's left edge depends on the
        // widest.
        for (const char* line = text + 1; *line != '\0';) {
            const char* end = nullptr;
            widest = std::max(widest, lineWidth(w, line, &end));
            line = end;
        }
        LayoutTextLine(w, text + 1, Centring::Block, widest);
    } else {
        LayoutTextLine(w, text, Centring::None, 0);
    }
}

void MessageWindowNewLine(MessageWindow* w) {
    if (w == nullptr) return;
    // With the default spacing the lines start at 0, 28, 56 and so on.
    w->cursorY = static_cast<int16_t>(w->cursorY + w->lineSpacing + 24);
    w->cursorX = 0;
}

// Draws one glyph into the buffer and moves the cursor. A code with no glyph draws nothing but
// still advances by its width; of the control codes only newline has an effect.
void MessagePutChar(MessageWindow* w, int32_t code) {
    if (w == nullptr || w->pixels == nullptr) return;
    if (code < 32) {
        if (code == '\n') MessageWindowNewLine(w);
        return;
    }
    const uint8_t* glyph = GetGlyphAddress(code);
    const int32_t g = GetGlyphWidth(code);
    // In a 512-wide layout a 24-wide glyph wraps once the cursor is at 488 or beyond. A line
    // wrapped here starts at 0, even in centred text.
    if (w->cursorX >= w->layoutWidth - g) MessageWindowNewLine(w);
    const int32_t width = w->layoutWidth, stride = w->textureWidth;
    const uint16_t colour = w->textColor;
    // Same colour at half the alpha, for the soft edge on both sides of a pixel: 0xFFFF gives
    // 0x7FFF.
    const uint16_t half = static_cast<uint16_t>((colour & 0x0FFF) | ((colour >> 1) & 0x7000));
    for (int32_t row = 0; glyph != nullptr && row < static_cast<int32_t>(kGlyphRows); ++row) {
        const int32_t py = w->cursorY + row;
        if (py < 0) continue;
        // Clipping to the layout area keeps writes inside the buffer, because both open functions
        // make the layout no larger than the texture.
        if (py >= w->layoutHeight) break;
        uint16_t* line = w->pixels + py * stride;
        const uint8_t* bits = glyph + row * kGlyphRowBytes;
        for (int32_t column = 0; column < static_cast<int32_t>(kGlyphPixels); ++column) {
            const int32_t px = w->cursorX + column;
            if (px < 0 || px >= width) continue;
            // Column 10, for example, is bit 0x20 of the row's second byte.
            if ((bits[column >> 3] & (0x80 >> (column & 7))) == 0) continue;
            // Pixels are combined with OR, so a neighbour's half-alpha edge cannot dim a full
            // pixel: 0xFFFF with 0x7FFF stays 0xFFFF. Text laid over old text merges with it
            // unless the window is cleared first.
            line[px] |= colour;
            if (px > 0) line[px - 1] |= half;
            if (px + 1 < width) line[px + 1] |= half;
        }
    }
    w->cursorX = static_cast<int16_t>(w->cursorX + w->charSpacing + g);
    w->flags |= kMessageUploadPending;
}

void RequestMessageWindowUpload(MessageWindow* w) {
    if (w) w->flags |= kMessageUploadPending;
}

bool MessageWindowHasTexture(const MessageWindow* w) {
    // Asking the texture manager as well means a texture that is no longer loaded is created again
    // by the next upload.
    return w != nullptr && w->list.entries != nullptr && w->list.count > 0 && kvIsTexlistLoaded(&w->list);
}

void UploadMessageWindowTexture(MessageWindow* w) {
    if (w == nullptr || w->pixels == nullptr) return;
    if (!MessageWindowHasTexture(w)) {
        kvMakeTextureDesc(&w->desc, w->pixels, kWindowTextureFormat, w->textureWidth, w->textureHeight);
        w->desc.size = uint32_t{w->textureWidth} * w->textureHeight * 2;
        kvMakeTexlistEntry(&w->entry, &w->desc, w->textureId, kWindowEntryAttributes);
        // The window's own list is filled only after a successful load. On failure the upload flag
        // stays set, so a later draw tries again. The list points into the window itself, so the
        // window must not be copied or moved afterwards.
        TexList list{&w->entry, 1};
        if (LoadTexlist(&list) < 0) return;
        w->list = list;
    } else {
        kvUpdateTexture(static_cast<int32_t>(w->textureId), w->pixels);
    }
    w->flags &= ~kMessageUploadPending;
}

void QueueMessageWindow(MessageWindow* w) {
    if (w == nullptr) {
        g_drawCount = 0;
        return;
    }
    // A window queued when the list is full is dropped for this frame without notice.
    if (g_drawCount >= kMessageDrawListSize) return;
    if (w->kind == MessageWindowKind::Event && !EventWindowEnableFlag) return;
    // There is no check for duplicates, so this test is what keeps several logic passes before one
    // draw from filling the list with the same window.
    if (LogicPassesLeft != 0) return;
    g_drawList[g_drawCount++] = w;
}

uint32_t QueuedMessageWindowCount() { return g_drawCount; }

void DrawMessageWindows() {
    const int32_t angle = GetPerspective();
    kvSetPerspective(kWindowPerspective);
    kvSetZCompare(7);
    kvSetZWrite(0);
    // Goes backwards, so the window queued first is drawn last, over the others.
    for (uint32_t i = g_drawCount; i-- > 0;) {
        MessageWindow* w = g_drawList[i];
        if (w->kind == MessageWindowKind::Gradient) {
            SetBlendAlpha2D();
        } else {
            SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
            SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
        }
        drawPanel(w);
        // Uploading before the texture test lets new text appear in the same frame.
        if (w->flags & kMessageUploadPending) UploadMessageWindowTexture(w);
        if (MessageWindowHasTexture(w)) drawText(w);
    }
    if (angle != 0) kvSetPerspective(angle);
    kvSetZCompare(1);
    kvSetZWrite(1);
    g_drawCount = 0;
    // Called even when no window was queued.
    if (GameLink.windowsDrawn) GameLink.windowsDrawn();
}

void SetMessageWindowGameLink(const MessageWindowGameLink& link) { GameLink = link; }

// Copies the texture entry, so the window itself may go away before the release.
void MSGC_Close(MessageWindow* w) {
    if (w == nullptr) {
        g_closeCount = 0;
        return;
    }
    if (g_closeCount >= kMessageCloseQueueSize) {
        // More closes in one frame than the queue holds: the oldest goes now.
        ReleaseTexlistSafe(&g_closeQueue[0].list);
        std::move(g_closeQueue + 1, g_closeQueue + kMessageCloseQueueSize, g_closeQueue);
        --g_closeCount;
        // The moved lists still point at the entries of their old slots, so each is set to its own
        // again.
        for (uint32_t i = 0; i < g_closeCount; ++i) g_closeQueue[i].list.entries = &g_closeQueue[i].entry;
    }
    ClosedWindow& slot = g_closeQueue[g_closeCount++];
    slot.entry = w->entry;
    slot.list = TexList{&slot.entry, w->list.count};
}

// Lets go of the pixels without freeing them; the buffer stays the caller's.
void CloseMessageWindow(MessageWindow* w) {
    if (w == nullptr) return;
    MSGC_Close(w);
    w->pixels = nullptr;
}

void FreeMessageWindow(MessageWindow* w) {
    if (w == nullptr) return;
    if (w->list.entries != nullptr) MSGC_Close(w);
    auto* p = reinterpret_cast<uint8_t*>(w->pixels);
    // The static buffer may have stood in for a failed allocation, and a caller may have supplied
    // its own, so only memory of the game heap is freed.
    const bool inStatic = p >= g_staticBuffer && p < g_staticBuffer + sizeof g_staticBuffer;
    if (p != nullptr && !inStatic && IsInGameHeap(p)) FreeMemory(p);
    w->pixels = nullptr;
}

void ReleaseClosedMessageWindows() {
    for (uint32_t i = 0; i < g_closeCount; ++i) ReleaseTexlistSafe(&g_closeQueue[i].list);
    g_closeCount = 0;
}

void ResetMessageCloseQueue() { g_closeCount = 0; }

uint32_t ClosedMessageWindowCount() { return g_closeCount; }

// ---- animations ----

void MessageWindowOpenAnim(MessageWindow* w) {
    // The panel comes up first, then the text. Ten steps of 12 bring the panel to 120 and the line
    // after the loop sets 128; ten steps of 24 bring the text to 240, then 255.
    setAlpha(w->panelColor, 0);
    setAlpha(w->windowColor, 0);
    for (int i = 0; i < 10; ++i) {
        setAlpha(w->panelColor, alphaOf(w->panelColor) + 12);
        stepFrame(w);
    }
    setAlpha(w->panelColor, 128);
    for (int i = 0; i < 10; ++i) {
        setAlpha(w->windowColor, alphaOf(w->windowColor) + 24);
        stepFrame(w);
    }
    setAlpha(w->windowColor, 255);
}

void MessageWindowFadeIn(MessageWindow* w) {
    // Starts from the current alpha, so it relies on an earlier fade-out having left it at 0.
    for (int i = 0; i < 8; ++i) {
        setAlpha(w->windowColor, alphaOf(w->windowColor) + 32);
        stepFrame(w);
    }
}

void MessageWindowFadeOut(MessageWindow* w) {
    for (int i = 0; i < 8; ++i) {
        setAlpha(w->windowColor, alphaOf(w->windowColor) - 32);
        stepFrame(w);
    }
    // Two more frames with the text invisible while the panel stays up.
    WaitMessageFrames(w, 2);
}

void MessageWindowCloseAnim(MessageWindow* w) {
    // The opening in reverse: the text goes first, from 255 to 15 and then 0, then the panel from
    // 128 to 8 and then 0.
    for (int i = 0; i < 10; ++i) {
        setAlpha(w->windowColor, alphaOf(w->windowColor) - 24);
        stepFrame(w);
    }
    setAlpha(w->windowColor, 0);
    for (int i = 0; i < 10; ++i) {
        setAlpha(w->panelColor, alphaOf(w->panelColor) - 12);
        stepFrame(w);
    }
    setAlpha(w->panelColor, 0);
    WaitMessageFrames(w, 2);
}

void WaitMessageFrames(MessageWindow* w, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) stepFrame(w);
}

void WaitMessageFramesOrButton(MessageWindow* w, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
        // The frame is shown before the pad is read, so even a press at once leaves the text up
        // for one frame.
        stepFrame(w);
        const PadState* pad = GamePortPointers[0] ? GamePortPointers[0] : &GamePorts[0];
        if (pad->pressed & kSkipButton) break;
    }
}

// ---- the message sequence ----

void MessageSequenceThread(void* arg) {
    const auto* texts = static_cast<const char* const*>(arg);
    // Lives on this thread's stack; the draw list points at it while the thread yields.
    MessageWindow w{};
    bool opened = false;
    for (; texts != nullptr && *texts != nullptr; ++texts) {
        if (!opened) {
            OpenMessageWindow(&w, 70, 384, 500, 52, kEventWindowTextureId, StaticMessageBuffer);
            SetMessageWindowText(&w, *texts);
            RequestMessageWindowUpload(&w);
            MessageWindowOpenAnim(&w);
            opened = true;
        } else {
            // The next text reuses the same pixels and texture, so the old one must be faded out
            // before it is cleared.
            MessageWindowFadeOut(&w);
            ClearMessageWindow(&w);
            SetMessageWindowText(&w, *texts);
            RequestMessageWindowUpload(&w);
            MessageWindowFadeIn(&w);
        }
        WaitMessageFramesOrButton(&w, 120);
    }
    // An empty or null list opens no window and only clears the busy flag.
    if (opened) {
        MessageWindowCloseAnim(&w);
        MSGC_Close(&w);
    }
    MessageSequenceBusy = 0;
}

void ShowMessageSequence(const char** texts) {
    // Set before the thread exists, so a caller polling right away sees it. The array and its
    // strings must stay valid until the flag falls, as the thread reads them over many frames.
    MessageSequenceBusy = 1;
    if (CreateThreadTask(MessageSequenceThread, static_cast<void*>(texts), 0) == nullptr) MessageSequenceBusy = 0;
}

int8_t IsMessageSequenceBusy() { return static_cast<int8_t>(MessageSequenceBusy); }
