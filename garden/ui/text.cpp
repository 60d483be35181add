/*
 * Lays out the gardens' strings as positioned glyphs and draws them from one shared glyph texture.
 * A string is decoded to 16-bit codes, AL_MakeText gives each drawable code a cache cell and a
 * position, and the draw calls emit a textured quad for each visible glyph, uploading the cell
 * pixels first when they changed. Texts refer to cells by number and hold use counts on them, so a
 * text must go back through AL_FreeText before its cells can be reused. AL_TextBegin must come
 * before layout and pairs with AL_TextEnd. Message files and the menu texture pack are handled
 * separately from the cache.
 */
#include "garden/ui/text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "core/draw/drawing.h"
#include "core/frame.h"
#include "core/load/files.h"
#include "core/load/texture_packs.h"
#include "core/message/fonts.h"
#include "garden/core/stages.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_formats.h"

GlyphCacheCell GlyphCache[kGlyphCacheCells];

namespace {

// A glyph is 24 rows of 3 bytes, the top bit of each byte leftmost. Null bearings read as 0 in
// AL_GetGlyphAddress.
struct FontEntry {
    const uint8_t* image;  // glyphs start 16 bytes in
    size_t glyphs;         // how many whole glyphs the image holds
    const int8_t* widths;
    const int8_t* bearings;
};
FontEntry Fonts[2];
// Measured from the glyph bits by AL_InitGardenFonts, since the double-byte image comes without a
// width table here.
int8_t DoubleWidths[kDoubleByteGlyphCount];
int8_t DoubleBearings[kDoubleByteGlyphCount];

int32_t RefCount;
// Empty outside AL_TextBegin and AL_TextEnd; RenderCell and UploadCache take that as the sign that
// there is no cache to work on.
std::vector<uint16_t> CachePixels;
// Only entry 0 starts out white; the others are 0 until AL_SetTextColor fills them.
uint32_t Colours[16] = {0xFFFFFFFF};
int8_t LetterSpacing = 2, LineSpacing = 2, SpaceWidth = 8;

// The cache's texture: its pixels in 4-4-4-4 ARGB, white where a glyph is
// set and clear elsewhere, so a glyph quad takes its colour from the quad.
constexpr uint32_t kCacheTextureFormat = 0x902;
TextureDesc CacheDesc;
// CacheList points at this entry, so it has to live as long as the list and cannot be a local of
// UploadCache.
TexListEntry CacheEntry;
TexList CacheList;
bool CacheChanged;

// Double-byte codes before which a line may not be broken, so that they stay with the preceding
// glyph. A space in front of one still allows the break.
constexpr uint16_t kNoBreakCodes[] = {0x8141, 0x8142, 0x8148, 0x8149, 0x8169, 0x8175};

bool IsLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Rightmost set column (1-based from the left) of one byte, 0 for none.
int32_t RightmostColumn(uint8_t b) {
    for (int32_t c = 8; c >= 1; --c) {
        if (b & (0x80 >> (c - 1))) return c;
    }
    return 0;
}

int32_t LeadingClear(uint8_t b) {
    int32_t n = 0;
    while (n < 8 && !(b & (0x80 >> n))) ++n;
    return n;
}

// Writes all 576 pixels of the cell, clear ones too, because a recycled cell still holds its
// former glyph. A null glyph therefore leaves a blank cell. Cell 22, for example, is column 1 of
// row 1 and starts at pixel (24, 24).
void RenderCell(int32_t cell, const uint8_t* glyph) {
    if (CachePixels.empty()) return;
    const int32_t x0 = (cell % kGlyphCacheColumns) * 24, y0 = (cell / kGlyphCacheColumns) * 24;
    for (int32_t row = 0; row < 24; ++row) {
        for (int32_t col = 0; col < 24; ++col) {
            const bool set = glyph != nullptr && (glyph[row * 3 + col / 8] & (0x80 >> (col % 8)));
            CachePixels[(y0 + row) * kGlyphCacheWidth + x0 + col] = set ? 0xFFFF : 0;
        }
    }
    CacheChanged = true;
}

// Hands the cache's pixels to its texture when cells changed since the last
// draw; false when there is no texture to draw from.
bool UploadCache() {
    if (CachePixels.empty()) return false;
    // The texture is made on the first draw, and again if its list is no longer loaded. CacheList
    // is set only after a successful load, so a failed one is tried again on the next draw.
    if (CacheList.entries == nullptr || !kvIsTexlistLoaded(&CacheList)) {
        kvMakeTextureDesc(&CacheDesc, CachePixels.data(), kCacheTextureFormat, kGlyphCacheWidth, kGlyphCacheHeight);
        CacheDesc.size = static_cast<uint32_t>(CachePixels.size() * sizeof(uint16_t));
        kvMakeTexlistEntry(&CacheEntry, &CacheDesc, kGlyphCacheTextureId, kTexAttrFromMemory | kTexAttrGlobalIndex);
        TexList list{&CacheEntry, 1};
        if (LoadTexlist(&list) < 0) return false;
        CacheList = list;
    } else if (CacheChanged) {
        // The texture already exists, so only its pixels are replaced, found by the global index
        // it was registered under.
        kvUpdateTexture(static_cast<int32_t>(kGlyphCacheTextureId), CachePixels.data());
    }
    CacheChanged = false;
    return true;
}

// Clearing the list makes the next UploadCache build a new texture and makes
// AL_GetGlyphCacheTexList return null again.
void ReleaseCacheTexture() {
    if (CacheList.entries != nullptr && kvIsTexlistLoaded(&CacheList)) ReleaseTexlistSafe(&CacheList);
    CacheList = TexList{};
    CacheEntry = TexListEntry{};
    CacheDesc = TextureDesc{};
}

// The span is 23 texels rather than 24, which keeps the quad's far edge off the neighbouring cell.
constexpr float kCellU = 24.0f / kGlyphCacheWidth, kCellUSpan = 23.0f / kGlyphCacheWidth;
constexpr float kCellV = 24.0f / kGlyphCacheHeight, kCellVSpan = 23.0f / kGlyphCacheHeight;

int32_t FindFreeCell() {
    for (int32_t i = 0; i < kGlyphCacheCells; ++i) {
        if (GlyphCache[i].code == 0) return i;
    }
    return -1;
}

} // namespace

// ---- fonts ----

void AL_InitGardenFonts() {
    const FontTable& t = CurrentFontTable();
    Fonts[1] = {};
    if (t.singleByte != nullptr && t.singleByteSize >= kSingleByteGlyphStart) {
        // Entry 1 starts 2816 bytes in, so that its glyph 0 is code 32.
        Fonts[1] = {t.singleByte + kSingleByteGlyphStart - 16, (t.singleByteSize - kSingleByteGlyphStart) / kGlyphBytes,
                    GlyphWidths, nullptr};
    }
    Fonts[0] = {};
    size_t glyphs = 0;
    if (t.doubleByte != nullptr && t.doubleByteSize > 16) glyphs = (t.doubleByteSize - 16) / kGlyphBytes;
    // Glyphs past the table size are ignored; codes beyond a shorter image keep the default width
    // 18 and bearing 0 set below.
    glyphs = std::min<size_t>(glyphs, kDoubleByteGlyphCount);
    for (int32_t i = 0; i < kDoubleByteGlyphCount; ++i) {
        int32_t width = 18, bearing = 0;
        if (static_cast<size_t>(i) < glyphs) {
            const uint8_t* g = t.doubleByte + 16 + static_cast<size_t>(i) * kGlyphBytes;
            // c1, c2 and c3 collect the rightmost set column over all rows for the left, middle
            // and right byte; lead collects the smallest left margin.
            int32_t c3 = 0, c2 = 0, c1 = 0, lead = 8;
            bool first = false, later = false;
            for (int32_t row = 0; row < 24; ++row) {
                c1 = std::max(c1, RightmostColumn(g[row * 3]));
                c2 = std::max(c2, RightmostColumn(g[row * 3 + 1]));
                c3 = std::max(c3, RightmostColumn(g[row * 3 + 2]));
                if (g[row * 3] != 0) {
                    first = true;
                    lead = std::min(lead, LeadingClear(g[row * 3]));
                }
                later = later || g[row * 3 + 1] != 0 || g[row * 3 + 2] != 0;
            }
            // The rightmost byte with a set bit decides the width: column 5 of the middle byte
            // gives 8 + 5 = 13. A blank glyph gets 18.
            width = c3 ? 16 + c3 : c2 ? 8 + c2 : c1 ? c1 : 18;
            // The margin is measured in the left byte alone. A glyph with nothing there but
            // something further right gets 7, a blank one 0.
            bearing = first ? lead : later ? 7 : 0;
        }
        DoubleWidths[i] = static_cast<int8_t>(width);
        DoubleBearings[i] = static_cast<int8_t>(bearing);
    }
    Fonts[0] = {t.doubleByte, glyphs, DoubleWidths, DoubleBearings};
}

// Codes up to 255 use the single-byte font, whose glyph 0 is code 32; lower codes give a negative
// index, which callers must check as AL_GetGlyphAddress does.
GlyphRef AL_GlyphIndex(uint32_t code, uint32_t language) {
    if (code <= 255) return {1, static_cast<int32_t>(code) - 32};
    int32_t index;
    if (language == 0) {
        const int32_t hi = static_cast<int32_t>(code >> 8), lo = static_cast<int32_t>(code & 0xFF);
        // Each lead byte covers 188 trail bytes starting at 0x40, with 0x7F skipped: 0x817E gives
        // 62 and 0x8180 gives 63. 0x889F gives 7 * 188 + 94 = 1410.
        index = (hi - 129) * 188 + (lo <= 126 ? lo - 64 : lo - 65);
    } else {
        // The other languages number their glyphs straight on from 34966, so code 34967 is glyph
        // 1; double-byte codes up to 34966 draw the missing glyph.
        index = code > 34966 ? static_cast<int32_t>(code) - 34966 : kMissingGlyphIndex;
    }
    // A code that falls outside the double-byte table draws the missing glyph.
    if (index < 0 || index >= kDoubleByteGlyphCount) index = kMissingGlyphIndex;
    return {0, index};
}

void AL_GetGlyphAddress(uint32_t code, const uint8_t** address, int32_t* width, int32_t* bearing) {
    const GlyphRef ref = AL_GlyphIndex(code, TextLanguage);
    const FontEntry& f = Fonts[ref.entry];
    // Image and width table are checked separately: a code can have a width although the loaded
    // image holds no bits for it.
    const bool inFont = ref.index >= 0 && static_cast<size_t>(ref.index) < f.glyphs && f.image != nullptr;
    if (address != nullptr) *address = inFont ? f.image + 16 + static_cast<size_t>(ref.index) * kGlyphBytes : nullptr;
    const bool inTable = ref.index >= 0 && (ref.entry == 0 ? ref.index < kDoubleByteGlyphCount
                                                           : ref.index < static_cast<int32_t>(kSingleByteCodeCount));
    if (width != nullptr) *width = inTable && f.widths != nullptr ? f.widths[ref.index] : kEmptyGlyphWidth;
    if (bearing != nullptr) *bearing = inTable && f.bearings != nullptr ? f.bearings[ref.index] : 0;
}

// ---- the cache ----

void AL_TextBegin() {
    // Only the first user sets up the cache. Clearing the cells here voids the cell numbers of
    // texts made before, so those must have been freed by then.
    if (RefCount++ > 0) return;
    AL_InitGardenFonts();
    CachePixels.assign(static_cast<size_t>(kGlyphCacheWidth) * kGlyphCacheHeight, 0);
    std::fill(std::begin(GlyphCache), std::end(GlyphCache), GlyphCacheCell{});
    LetterSpacing = 2;
    LineSpacing = 2;
    SpaceWidth = 8;
}

void AL_TextEnd() {
    // Only the last user releases the texture and pixels; an extra call without a matching
    // AL_TextBegin does nothing.
    if (RefCount == 0 || --RefCount > 0) return;
    ReleaseCacheTexture();
    CachePixels.clear();
    CachePixels.shrink_to_fit();
}

int32_t AL_GetTextRefCount() { return RefCount; }
const uint16_t* AL_GetGlyphCachePixels() { return CachePixels.empty() ? nullptr : CachePixels.data(); }

// The returned cell is not yet counted as used, so the caller must raise useCount before it caches
// another glyph, or a later sweep may take the cell. Code 0 marks a free cell and must not be
// passed.
int32_t AL_CacheGlyph(uint16_t code) {
    for (int32_t i = 0; i < kGlyphCacheCells; ++i) {
        if (GlyphCache[i].code == code) return i;
    }
    int32_t cell = FindFreeCell();
    // Cells of freed texts keep their glyphs until room runs out; then all unused ones are dropped
    // in one sweep.
    if (cell < 0) {
        for (GlyphCacheCell& c : GlyphCache) {
            if (c.useCount == 0) c = {};
        }
        cell = FindFreeCell();
    }
    if (cell < 0) return -1;
    const uint8_t* glyph = nullptr;
    int32_t width = 0;
    AL_GetGlyphAddress(code, &glyph, &width, nullptr);
    // Double-byte glyphs get a fixed width of 22 whatever their measured width, matching the pen
    // step in AL_MakeText.
    GlyphCache[cell] = {code, static_cast<uint8_t>(code > 255 ? 22 : width), 0};
    RenderCell(cell, glyph);
    return cell;
}

// ---- layout ----

bool AL_MakeText(GardenText* text, const uint16_t* codes, int32_t wrapWidth) {
    // Overwrites the text without freeing it, so it must not still own glyphs. The result owns its
    // array until AL_FreeText.
    if (text == nullptr) return false;
    *text = GardenText{0, 0, 24, nullptr};
    if (codes == nullptr) return true;
    int32_t count = 0;
    // Counts the codes that can produce a glyph, so the array is large enough even if some find no
    // cell. With none, the text stays empty with height 24.
    for (const uint16_t* c = codes; *c != 0; ++c) count += *c >= 33 && *c <= 0xFEFF;
    if (count == 0) return true;
    auto* glyphs = static_cast<GardenGlyph*>(kvMalloc(static_cast<uint32_t>(count * sizeof(GardenGlyph))));
    if (glyphs == nullptr) return false;
    text->glyphs = glyphs;
    uint8_t pending = 0;
    uint32_t colour = Colours[0];
    int32_t n = 0;
    // Runs parallel to the glyph array: a glyph records only its cell, but wrapping needs to know
    // the code.
    std::vector<uint16_t> glyphCodes;
    for (const uint16_t* c = codes; *c != 0; ++c) {
        const uint16_t code = *c;
        if (code == 10) {
            pending = kGlyphLineStart;
        } else if (code == 32) {
            // Runs of spaces collapse into one gap, and spaces following a newline are dropped.
            // Several newlines in a row likewise give a single line break.
            if (pending != kGlyphLineStart) pending = kGlyphAfterSpace;
        } else if (code < 33) {
        } else if (code >= 0xFF00) {
            // Colour codes; other controls take no cell (and no glyph).
            if (code >= 0xFF10 && code <= 0xFF1F) colour = Colours[code & 15];
        } else {
            const int32_t cell = AL_CacheGlyph(code);
            if (cell < 0) continue; // the cache is full: the glyph is left out
            ++GlyphCache[cell].useCount;
            // The colour value itself is stored, so a later AL_SetTextColor does not change texts
            // already made. 0xFF13, for instance, selects Colours[3] for the glyphs after it.
            glyphs[n] = {static_cast<uint16_t>(cell), 0, 0, pending, colour};
            glyphCodes.push_back(code);
            pending = 0;
            ++n;
        }
    }
    text->glyphCount = static_cast<int16_t>(n);
    // Wrapping.
    int32_t x = 0, breakAt = -1, breakX = 0;
    // x is the pen on the current line, breakAt the latest glyph that may start a new line and
    // breakX the pen position there.
    for (int32_t i = 0; i < n; ++i) {
        GardenGlyph& g = glyphs[i];
        const uint16_t code = glyphCodes[i];
        const int32_t width = GlyphCache[g.cell].width;
        if (g.flags & kGlyphLineStart) {
            x = 0;
            breakAt = i;
            breakX = 0;
        } else if (g.flags & kGlyphAfterSpace) {
            x += SpaceWidth;
            breakAt = i;
            breakX = x;
        } else if (code > 255 && std::find(std::begin(kNoBreakCodes), std::end(kNoBreakCodes), code) ==
                                     std::end(kNoBreakCodes)) {
            breakAt = i;
            breakX = x;
        }
        // Reaching the wrap width exactly already wraps.
        if (x + width >= wrapWidth) {
            // There is no earlier place to break on this line, as in a word longer than the line,
            // so the break falls right before this glyph.
            if (breakAt < 0 || (glyphs[breakAt].flags & kGlyphLineStart)) {
                g.flags |= kGlyphLineStart;
                g.flags &= static_cast<uint8_t>(~kGlyphAfterSpace);
                x = 0;
                breakAt = i;
                breakX = 0;
            } else {
                glyphs[breakAt].flags |= kGlyphLineStart;
                glyphs[breakAt].flags &= static_cast<uint8_t>(~kGlyphAfterSpace);
                // The glyphs since breakAt move to the new line with their offset kept. With a
                // wrap width of 100, a word starting at 60 and a 12-wide glyph at 90, the glyph
                // lands at 30.
                x -= breakX;
            }
        }
        x += code > 255 ? 22 : width + LetterSpacing;
    }
    // Positions.
    x = 0;
    // Positions need a second pass, because a wrap can turn an earlier glyph into a line start
    // after the pen has passed it.
    int32_t y = 0, widest = 0;
    for (int32_t i = 0; i < n; ++i) {
        GardenGlyph& g = glyphs[i];
        if (g.flags & kGlyphLineStart) {
            // A line start on the very first glyph adds no empty line above the text.
            if (i > 0) y += 24 + LineSpacing;
            x = 0;
        } else if (g.flags & kGlyphAfterSpace) {
            x += SpaceWidth;
        }
        g.x = static_cast<int16_t>(x);
        g.y = static_cast<int16_t>(y);
        const int32_t width = GlyphCache[g.cell].width;
        widest = std::max(widest, x + width);
        x += glyphCodes[i] > 255 ? 22 : width + LetterSpacing;
    }
    text->width = static_cast<int16_t>(widest);
    // Lines are 24 high with LineSpacing between them: three lines give 2 * 26 + 24 = 76.
    text->height = static_cast<int16_t>(y + 24);
    return true;
}

int32_t AL_DecodeShiftJis(const char* string, int32_t length, std::span<uint16_t, kTextCodeLimit + 1> out) {
    int32_t n = 0;
    const auto* s = reinterpret_cast<const uint8_t*>(string);
    for (int32_t i = 0; s != nullptr && i < length && s[i] != 0 && n < kTextCodeLimit; ++i) {
        // A lead byte at the end of the string, or before a byte below 0x40, is kept as a code of
        // its own. 0xFF is no lead byte, so this reading yields no colour codes.
        if (IsLead(s[i]) && i + 1 < length && s[i + 1] >= 0x40) {
            out[n++] = static_cast<uint16_t>(s[i] << 8 | s[i + 1]);
            ++i;
        } else {
            out[n++] = s[i];
        }
    }
    out[n] = 0;
    return n;
}

int32_t AL_DecodeGardenString(std::span<uint16_t, kTextCodeLimit + 1> out, const char* string, int32_t length,
                              int32_t doubleByte) {
    int32_t n = 0;
    const auto* s = reinterpret_cast<const uint8_t*>(string);
    for (int32_t i = 0; s != nullptr && i < length && s[i] != 0 && n < kTextCodeLimit; ++i) {
        const uint8_t b = s[i];
        if (b == 14 || b == 15) {
            doubleByte = b == 14;
        } else if (doubleByte && (b & 0x80) && i + 1 < length && s[i + 1] != 0) {
            // The bytes 14, 0x88, 0x97, 15, 0x41 give the codes 0x8897 and 0x41. Colour codes
            // arise here too, from 0xFF and its following byte.
            out[n++] = static_cast<uint16_t>(b << 8 | s[++i]);
        } else {
            out[n++] = b;
        }
    }
    out[n] = 0;
    return n;
}

bool AL_MakeTextFromString(GardenText* text, const char* string, int32_t length, int32_t wrapWidth) {
    // Starts zeroed, and both decoders end it with a zero, so a null string becomes an empty text.
    std::array<uint16_t, kTextCodeLimit + 1> codes{};
    if (TextLanguage == 0) {
        AL_DecodeShiftJis(string, length, codes);
    } else {
        AL_DecodeGardenString(codes, string, length, 0);
    }
    return AL_MakeText(text, codes.data(), wrapWidth);
}

// Gives back one use for each glyph but leaves the cells filled, so the same characters can be
// laid out again without rendering. Calling it twice is harmless, since the pointer is cleared.
void AL_FreeText(GardenText* text) {
    if (text == nullptr || text->glyphs == nullptr) return;
    for (int32_t i = 0; i < text->glyphCount; ++i) {
        GlyphCacheCell& c = GlyphCache[text->glyphs[i].cell];
        if (c.useCount > 0) --c.useCount;
    }
    kvFree(text->glyphs);
    text->glyphs = nullptr;
    text->glyphCount = 0;
}

void AL_SetTextColor(int32_t index, uint32_t colour) {
    if (index >= 0 && index < 16) Colours[index] = colour;
}

// ---- message files ----

// ---- drawing ----

namespace {

// Draws the first `count` glyphs (all when negative or too many), each row
// at y + its y x scale y - scroll; rows ending above y or starting below
// y + limit are left out and a row reaching past the limit is cut there.
void DrawGlyphs(const GardenText* text, float x, float y, float depth, float scaleX, float scaleY, float scroll,
                int32_t count, float limit) {
    // Nothing is drawn while logic passes remain in this frame.
    if (text == nullptr || text->glyphs == nullptr || LogicPassesLeft != 0) return;
    if (count < 0 || count > text->glyphCount) count = text->glyphCount;
    // The screen quads take an inverse distance; the garden's depths in
    // front of the scene are negative (-1 the nearest).
    const float z = depth < 0.0f ? std::min(-1.0f / depth, 1.0f) : depth;
    bool begun = false;
    for (int32_t i = 0; i < count; ++i) {
        const GardenGlyph& g = text->glyphs[i];
        const float top = static_cast<float>(g.y) * scaleY - scroll;
        const float height = 24.0f * scaleY;
        // A row that only partly rises above y is still drawn whole; cutting happens at the lower
        // limit alone.
        if (top + height < 0.0f || top > limit) continue;
        const float shown = std::min(height, limit - top);
        // Upload and draw states wait for the first visible glyph, so a text scrolled wholly out
        // of view changes no state.
        if (!begun) {
            if (!UploadCache()) return;
            SetTexlist(&CacheList);
            kvBegin2DPolygons(1);
            kvSetZCompare(7);
            kvSetZWrite(0);
            begun = true;
        }
        const float u0 = static_cast<float>(g.cell % kGlyphCacheColumns) * kCellU;
        const float v0 = static_cast<float>(g.cell / kGlyphCacheColumns) * kCellV;
        const float left = x + static_cast<float>(g.x) * scaleX;
        // The texture height shrinks with the quad, so a cut row is cropped and not squashed: with
        // limit 100, a row at 90 shows 10 of its 24 pixels.
        const ScreenRect r{left, y + top, left + 24.0f * scaleX, y + top + shown,
                           u0, v0, u0 + kCellUSpan, v0 + kCellVSpan * (shown / height)};
        kvSetRectTexture(0, g.colour);
        kvDrawRect2D(&r, z);
    }
    if (!begun) return;
    kvSetZCompare(1);
    kvSetZWrite(1);
    kvResetTextureFilter();
}

} // namespace

void AL_DrawText(const GardenText* text, float x, float y, float depth) {
    DrawGlyphs(text, x, y, depth, 1.0f, 1.0f, 0.0f, -1, 1.0e9f);
}

void AL_DrawTextScaled(const GardenText* text, float x, float y, float depth, float scale) {
    DrawGlyphs(text, x, y, depth, scale, scale, 0.0f, -1, 1.0e9f);
}

// Despite its name, top is the height of the visible area below y, not a coordinate.
void AL_DrawTextClipped(const GardenText* text, float x, float y, float depth, float scaleX, float scrollY,
                        int32_t count, float top, float scaleY) {
    DrawGlyphs(text, x, y, depth, scaleX, scaleY, scrollY, count, top);
}

const TexList* AL_GetGlyphCacheTexList() { return CacheList.entries != nullptr ? &CacheList : nullptr; }

GardenMessageFile* AL_ParseMessageFile(std::vector<uint8_t> bytes) {
    auto* file = new GardenMessageFile{std::move(bytes), {}};
    const std::vector<uint8_t>& b = file->bytes;
    // Offsets are stored as read, and a table without its end mark stops at the end of the data;
    // AL_GetMessage does the checking against the size.
    for (size_t at = 0; at + 4 <= b.size(); at += 4) {
        const uint32_t offset = static_cast<uint32_t>(b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]);
        if (offset == 0xFFFFFFFFu) break;
        file->offsets.push_back(offset);
    }
    return file;
}

GardenMessageFile* AL_LoadMessageFile(const char* set, uint32_t language) {
    static constexpr char kLetters[] = "jefsg";
    // The limit matches the five letters in kLetters.
    if (set == nullptr || language >= 5) return nullptr;
    char name[96];
    std::snprintf(name, sizeof name, "%s_%c.bin", set, kLetters[language]);
    void* block = nullptr;
    uint32_t size = 0;
    if (LoadFileWithMalloc(name, &block, &size) != 0 || block == nullptr) return nullptr;
    const auto* p = static_cast<const uint8_t*>(block);
    // Copied because the loaded block belongs to the library heap and must go back through kvFree,
    // while the message file owns a vector.
    std::vector<uint8_t> bytes(p, p + size);
    kvFree(block);
    return AL_ParseMessageFile(std::move(bytes));
}

void AL_FreeMessageFile(GardenMessageFile* file) { delete file; }

int32_t AL_GetMessageCount(const GardenMessageFile* file) {
    return file != nullptr ? static_cast<int32_t>(file->offsets.size()) : 0;
}

const char* AL_GetMessage(const GardenMessageFile* file, int32_t n) {
    if (file == nullptr || n < 0 || n >= AL_GetMessageCount(file)) return nullptr;
    const uint32_t at = file->offsets[static_cast<size_t>(n)];
    const std::vector<uint8_t>& b = file->bytes;
    // The range check must come first, as the search starts at that offset. The returned pointer
    // lies inside the file's bytes and ends with AL_FreeMessageFile.
    if (at >= b.size() || std::find(b.begin() + at, b.end(), uint8_t{0}) == b.end()) return nullptr;
    return reinterpret_cast<const char*>(b.data() + at);
}

TexList* AL_GetMenuTexList() { return AL_GardenTexList("al_stg_kinder_ad_tex"); }

void AL_LoadMenuTexturePack() {
    TexList* list = AL_GetMenuTexList();
    // Releases what the list holds before it is filled again, so loading twice does not leave the
    // first textures behind.
    ReleaseTexlistSafe(list);
    LoadPvm("al_stg_kinder_ad_tex", list);
}

void AL_ReleaseMenuTexturePack() { ReleaseTexlistSafe(AL_GetMenuTexList()); }
