#pragma once
// The bitmap fonts of the message windows: "fontdata1.bin" holds the
// single-byte glyphs, "fontdata0.bin" the double-byte ones. A glyph is 24
// rows of 24 pixels at one bit per pixel (3 bytes a row, leftmost pixel in
// the top bit) padded to 88 bytes. Every glyph read is checked against the
// file's real length; a code that points outside the file has no glyph.
#include <cstddef>
#include <cstdint>

constexpr uint32_t kGlyphBytes = 88;
constexpr uint32_t kGlyphRows = 24;
constexpr uint32_t kGlyphRowBytes = 3;
constexpr uint32_t kGlyphPixels = 24;
constexpr uint32_t kGlyphImageBytes = kGlyphRows * kGlyphRowBytes; // the part of a glyph that is read
constexpr uint32_t kSingleByteGlyphStart = 0xB10;                    // code 32 in fontdata1.bin
constexpr uint32_t kDoubleByteGlyphStart = 16;                       // glyph 0 in fontdata0.bin
constexpr uint32_t kSingleByteCodeCount = 224;                       // codes 32-255
// A single-byte font must hold every glyph of codes 32-255.
constexpr uint32_t kSingleByteFontMinSize = kSingleByteGlyphStart + kSingleByteCodeCount * kGlyphBytes;
constexpr int32_t kEmptyGlyphWidth = 12;
constexpr int32_t kDoubleByteGlyphWidth = 24;
constexpr uint32_t kTextLanguageCount = 5;

// The language of the texts shown: 0 Japanese (Korean in some tables),
// 1 English, 2 French, 3 Spanish, 4 German. Set to 0 at start-up.
extern uint32_t TextLanguage;

// One row per text language.
struct FontTable {
    const uint8_t* remap;      // single-byte code remapping; null in this game
    int8_t* widths;            // 224 entries, codes 32-255, shared by every row
    const uint8_t* singleByte; // image of fontdata1.bin; null: none
    const uint8_t* doubleByte; // image of fontdata0.bin; null: no double-byte glyphs
    uint8_t firstLead;         // first byte that starts a two-byte code
    uint8_t lastLead;          // last such byte
    uint32_t singleByteSize;   // bytes of the images, for the bounds of every glyph read
    uint32_t doubleByteSize;
};

// Exported for tests.
extern int8_t GlyphWidths[kSingleByteCodeCount];

// Loads both font files from the data folder and computes the width table.
// A single-byte font shorter than its glyph table is refused (no glyphs; every
// width is that of an empty glyph).
void LoadFonts();
// Installs font images already in memory (the caller keeps them alive) and
// computes the width table; what LoadFonts does after reading the files.
// Returns false when the single-byte image was refused.
bool InstallFonts(const uint8_t* singleByte, size_t singleSize, const uint8_t* doubleByte, size_t doubleSize);
// Forgets the fonts (the images loaded by LoadFonts are freed).
void ReleaseFonts();

// The current text language's row.
const FontTable& CurrentFontTable();
// Glyph image of a character code, or null when the font has no glyph there.
const uint8_t* GetGlyphAddress(int32_t code);
// Advance of a character code before the spacing.
int32_t GetGlyphWidth(int32_t code);
