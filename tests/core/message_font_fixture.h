#pragma once
// Synthetic font files for the message-window tests: a single-byte font with
// every glyph of codes 32-255 and a double-byte font of a chosen length.
#include <cstdint>
#include <vector>

#include "core/message/fonts.h"

struct FontFixture {
    std::vector<uint8_t> single = std::vector<uint8_t>(kSingleByteFontMinSize, 0);
    std::vector<uint8_t> dbl;

    explicit FontFixture(uint32_t doubleGlyphs = 0) : dbl(kDoubleByteGlyphStart + doubleGlyphs * kGlyphBytes, 0) {}

    uint8_t* singleGlyph(int code) { return single.data() + kSingleByteGlyphStart + (code - 32) * kGlyphBytes; }
    uint8_t* doubleGlyph(uint32_t glyph) { return dbl.data() + kDoubleByteGlyphStart + glyph * kGlyphBytes; }

    // Sets the pixels of columns first..last in rows top..bottom.
    static void fill(uint8_t* glyph, int first, int last, int top = 0, int bottom = 23) {
        for (int row = top; row <= bottom; ++row) {
            for (int c = first; c <= last; ++c) glyph[row * 3 + c / 8] |= uint8_t(0x80 >> (c % 8));
        }
    }
    static bool bit(const uint8_t* glyph, int row, int column) {
        return (glyph[row * 3 + column / 8] & (0x80 >> (column % 8))) != 0;
    }

    bool install() {
        return InstallFonts(single.data(), single.size(), dbl.empty() ? nullptr : dbl.data(), dbl.size());
    }
};
