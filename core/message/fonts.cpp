/*
 * Finds glyph images and widths for character codes in two font images, one for single-byte and
 * one for double-byte codes. LoadFonts reads the files, and InstallFonts points every language's
 * table at them and measures the single-byte widths. Lookups then go through the table that
 * TextLanguage selects, so changing the language needs no reload. The tables only borrow the
 * images: those passed to InstallFonts directly must outlive their use, while blocks loaded here
 * are kept in g_loaded and freed by ReleaseFonts.
 */
#include "core/message/fonts.h"

#include <cstdio>
#include <cstring>

#include "core/load/files.h"
#include "host/trace.h"
#include "platform/kv/library_heap.h"

uint32_t TextLanguage;
// Columns up to the last set pixel of each glyph, indexed by code minus 32.
int8_t GlyphWidths[kSingleByteCodeCount];
static FontTable FontTables[kTextLanguageCount];

namespace {

// Lead-byte ranges: the Japanese and English rows read two-byte codes.
constexpr uint8_t kLeadRanges[kTextLanguageCount][2] = {{0x80, 0xFF}, {0x80, 0xFF}, {0, 0}, {0, 0}, {0, 0}};

// Double-byte glyphs that the language-0 font keeps apart from the code order.
constexpr int32_t kEllipsisCode = 0x2026, kEllipsisGlyph = 809;
constexpr int32_t kOpenQuoteCode = 0x300C, kOpenQuoteGlyph = 1180;
constexpr int32_t kCloseQuoteCode = 0x300D, kCloseQuoteGlyph = 1181;
// In language 0, codes above this base fold back to low glyph numbers: 0x8897 becomes glyph 1.
constexpr int32_t kFoldedCodeBase = 0x8896;

uint8_t* g_loaded[2]; // images LoadFonts owns: double-byte, single-byte

// The file read whole into a library-heap block; null when it cannot be read.
uint8_t* readFontFile(const char* name, size_t* size) {
    void* block = nullptr;
    uint32_t length = 0;
    *size = 0;
    if (LoadFileWithMalloc(name, &block, &length) != 0 || block == nullptr) return nullptr;
    // An empty file may still come with a block, which is freed here because the caller sees only
    // null.
    if (length == 0) {
        kvFree(block);
        return nullptr;
    }
    *size = length;
    host::trace::event("load", name);
    return static_cast<uint8_t*>(block);
}

const uint8_t* glyphAt(const uint8_t* image, uint32_t imageSize, uint64_t offset) {
    // The whole glyph must fit in the image. The offset is 64-bit, so a large glyph number cannot
    // wrap round and pass the test.
    if (image == nullptr || offset + kGlyphImageBytes > imageSize) return nullptr;
    return image + offset;
}

// Index of a single-byte code into the glyph table, after the lead-byte shift
// and the remap table.
int32_t singleByteIndex(const FontTable& t, int32_t code) {
    if (code > t.lastLead) code += t.firstLead - t.lastLead;
    int32_t index = code - 32;
    // Control codes below 32 share the first glyph, and codes past the table share the last.
    if (index < 0) index = 0;
    if (index >= static_cast<int32_t>(kSingleByteCodeCount)) index = kSingleByteCodeCount - 1;
    if (t.remap != nullptr) {
        index = t.remap[index] - 32;
        if (index < 0) index = 0;
    }
    return index;
}

int64_t doubleByteGlyph(int32_t code) {
    if (TextLanguage == 0) {
        if (code == kEllipsisCode) return kEllipsisGlyph;
        if (code == kOpenQuoteCode) return kOpenQuoteGlyph;
        if (code == kCloseQuoteCode) return kCloseQuoteGlyph;
        return code <= kFoldedCodeBase ? code : code - kFoldedCodeBase;
    }
    const int32_t lead = (code >> 8) & 0xFF, trail = code & 0xFF;
    // Shift-JIS layout: each lead byte from 0x81 holds 188 glyphs, and trail byte 0x7F is unused,
    // so later trails move down by one. 0x817E gives 62, 0x8180 gives 63 and 0x8240 gives 188.
    // Codes below 0x8140 come out negative, which GetGlyphAddress turns into null.
    return int64_t{lead - 0x81} * 188 + (trail <= 0x7E ? trail - 0x40 : trail - 0x41);
}

// Rightmost column with a set pixel in any row, or -1 for an empty glyph.
int32_t rightmostColumn(const uint8_t* glyph) {
    int32_t right = -1;
    for (uint32_t row = 0; row < kGlyphRows; ++row) {
        const uint8_t* bits = glyph + row * kGlyphRowBytes;
        // Columns run from the right and stop at the best found so far, so later rows test only
        // what could widen the glyph. The highest bit of a byte is its leftmost pixel.
        for (int32_t column = kGlyphPixels - 1; column > right; --column) {
            if (bits[column >> 3] & (0x80 >> (column & 7))) {
                right = column;
                break;
            }
        }
    }
    return right;
}

void fillWidthTable() {
    for (uint32_t i = 0; i < kSingleByteCodeCount; ++i) {
        const uint8_t* glyph = GetGlyphAddress(static_cast<int32_t>(i + 32));
        const int32_t right = glyph ? rightmostColumn(glyph) : -1;
        // Column numbers start at 0, hence the + 1; a blank or unavailable glyph gets the fixed
        // empty width.
        GlyphWidths[i] = static_cast<int8_t>(right < 0 ? kEmptyGlyphWidth : right + 1);
    }
}

} // namespace

const FontTable& CurrentFontTable() {
    // An unknown language falls back to the first table.
    return FontTables[TextLanguage < kTextLanguageCount ? TextLanguage : 0];
}

const uint8_t* GetGlyphAddress(int32_t code) {
    const FontTable& t = CurrentFontTable();
    if (code < 256) {
        const uint64_t offset = kSingleByteGlyphStart + uint64_t(singleByteIndex(t, code)) * kGlyphBytes;
        return glyphAt(t.singleByte, t.singleByteSize, offset);
    }
    // With no double-byte image, the start of the single-byte image stands in for every wide
    // character.
    if (t.doubleByte == nullptr) return glyphAt(t.singleByte, t.singleByteSize, 0);
    const int64_t glyph = doubleByteGlyph(code);
    if (glyph < 0) return nullptr;
    return glyphAt(t.doubleByte, t.doubleByteSize, kDoubleByteGlyphStart + uint64_t(glyph) * kGlyphBytes);
}

int32_t GetGlyphWidth(int32_t code) {
    if (code >= 256) return kDoubleByteGlyphWidth;
    const FontTable& t = CurrentFontTable();
    const int8_t* widths = t.widths ? t.widths : GlyphWidths;
    // Adds one column of space after the glyph: a last pixel in column 9 is stored as 10 and
    // returned as 11.
    return widths[singleByteIndex(t, code)] + 1;
}

bool InstallFonts(const uint8_t* singleByte, size_t singleSize, const uint8_t* doubleByte, size_t doubleSize) {
    // Sizes are stored in 32 bits, so a larger image is refused, as is a single-byte image too
    // short for its table. A missing double-byte image does not affect the result.
    const bool singleOk = singleByte != nullptr && singleSize >= kSingleByteFontMinSize && singleSize <= UINT32_MAX;
    if (doubleSize > UINT32_MAX) doubleByte = nullptr;
    for (uint32_t i = 0; i < kTextLanguageCount; ++i) {
        FontTable& t = FontTables[i];
        t.remap = nullptr;
        t.widths = GlyphWidths;
        t.singleByte = singleOk ? singleByte : nullptr;
        t.singleByteSize = singleOk ? static_cast<uint32_t>(singleSize) : 0;
        t.doubleByte = doubleByte;
        t.doubleByteSize = doubleByte ? static_cast<uint32_t>(doubleSize) : 0;
        t.firstLead = kLeadRanges[i][0];
        t.lastLead = kLeadRanges[i][1];
    }
    // Comes after the loop because it reads the glyphs through the tables just filled.
    fillWidthTable();
    return singleOk;
}

void ReleaseFonts() {
    // Clears the tables before the blocks are freed, so no lookup can reach freed memory.
    InstallFonts(nullptr, 0, nullptr, 0);
    for (uint8_t*& image : g_loaded) {
        kvFree(image);
        image = nullptr;
    }
}

void LoadFonts() {
    ReleaseFonts();
    size_t doubleSize = 0, singleSize = 0;
    g_loaded[0] = readFontFile("fontdata0.bin", &doubleSize);
    g_loaded[1] = readFontFile("fontdata1.bin", &singleSize);
    // A refused single-byte image is in no table by now, so its block can be freed at once; the
    // double-byte image stays installed.
    if (!InstallFonts(g_loaded[1], singleSize, g_loaded[0], doubleSize) && g_loaded[1] != nullptr) {
        std::fprintf(stderr, "fontdata1.bin: %zu bytes, shorter than its glyph table; no single-byte glyphs\n",
                     singleSize);
        kvFree(g_loaded[1]);
        g_loaded[1] = nullptr;
    }
}
