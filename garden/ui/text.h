#pragma once
// The garden's own text: glyphs taken from the game's two font images into
// one cache of 210 cells of 24 x 24 pixels, texts laid out with wrapping and
// colour codes, the garden's reading of Shift-JIS strings, and the message
// files ("%s_%c.bin" in SYSTEM: a big-endian offset table ended by
// 0xFFFFFFFF, then zero-terminated strings).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

constexpr int32_t kGlyphCacheCells = 210;
constexpr int32_t kGlyphCacheColumns = 21;
constexpr int32_t kGlyphCacheWidth = 512, kGlyphCacheHeight = 256;
constexpr int32_t kDoubleByteGlyphCount = 8836;
constexpr int32_t kMissingGlyphIndex = 809;  // what a code outside the font draws
constexpr int32_t kTextCodeLimit = 511;      // codes one string converts to
constexpr uint32_t kGlyphCacheTextureId = 199990;
constexpr uint8_t kGlyphAfterSpace = 1, kGlyphLineStart = 2;

struct GardenGlyph {
    uint16_t cell;
    int16_t x, y;
    uint8_t flags;
    uint32_t colour;
};

struct GardenText {
    int16_t glyphCount;
    int16_t width;
    int16_t height;
    GardenGlyph* glyphs;
};

struct GlyphCacheCell {
    uint16_t code;  // 0: free
    uint8_t width;
    uint8_t useCount;
};
extern GlyphCacheCell GlyphCache[kGlyphCacheCells];

// One message set in one language, its offsets checked against its size.
struct GardenMessageFile {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> offsets;  // each inside the file
};

void AL_TextBegin();
void AL_TextEnd();
int32_t AL_GetTextRefCount();
void AL_InitGardenFonts();

// The font entry (0 double-byte, 1 single-byte) and glyph index of a code.
struct GlyphRef {
    int32_t entry;
    int32_t index;
};
GlyphRef AL_GlyphIndex(uint32_t code, uint32_t language);
// The glyph's 24 x 24 bits (null when the font has none there), its width
// and its left bearing.
void AL_GetGlyphAddress(uint32_t code, const uint8_t** address, int32_t* width, int32_t* bearing);

// A cache cell holding the code's glyph (rendered when new), -1 when full.
int32_t AL_CacheGlyph(uint16_t code);
const uint16_t* AL_GetGlyphCachePixels();

// Lays out a zero-terminated array of codes; false when the glyphs cannot
// be allocated.
bool AL_MakeText(GardenText* text, const uint16_t* codes, int32_t wrapWidth);
bool AL_MakeTextFromString(GardenText* text, const char* string, int32_t length, int32_t wrapWidth);
void AL_FreeText(GardenText* text);
void AL_SetTextColor(int32_t index, uint32_t colour);

// Each glyph a 24 x 24 quad (times the scale) in its colour, in front of
// everything and writing no depth.
void AL_DrawText(const GardenText* text, float x, float y, float depth);
void AL_DrawTextScaled(const GardenText* text, float x, float y, float depth, float scale);
// The first `count` glyphs (all when negative), each row at y + its y x
// scaleY - scrollY; rows ending above y or starting below y + top are left
// out, a row reaching past y + top is cut there.
void AL_DrawTextClipped(const GardenText* text, float x, float y, float depth, float scaleX, float scrollY,
                        int32_t count, float top, float scaleY);
struct TexList;
// The cache's texture list once something was drawn from it; null before.
const TexList* AL_GetGlyphCacheTexList();

// Joins the string's Shift-JIS lead and trail bytes into 16-bit codes (one
// byte a code otherwise), at most kTextCodeLimit of them, zero-terminated.
// Returns the count.
int32_t AL_DecodeShiftJis(const char* string, int32_t length, std::span<uint16_t, kTextCodeLimit + 1> out);

// The garden's own reading of message strings: byte 14 turns double-byte
// mode on and 15 off (neither is kept); in double-byte mode a byte with its
// top bit set joins the next one (first byte high). At most kTextCodeLimit
// codes, zero-terminated; returns the count.
int32_t AL_DecodeGardenString(std::span<uint16_t, kTextCodeLimit + 1> out, const char* string, int32_t length,
                              int32_t doubleByte);

// The file of a set in a language (0-4: j, e, f, s, g); null when it cannot
// be read. The caller frees it with AL_FreeMessageFile.
GardenMessageFile* AL_LoadMessageFile(const char* set, uint32_t language);
void AL_FreeMessageFile(GardenMessageFile* file);
// Message n, or null when the file has no such message (or it does not end
// inside the file).
const char* AL_GetMessage(const GardenMessageFile* file, int32_t n);
int32_t AL_GetMessageCount(const GardenMessageFile* file);
GardenMessageFile* AL_ParseMessageFile(std::vector<uint8_t> bytes);

// The garden menus' texture pack "al_stg_kinder_ad_tex" (frames, panels and
// plates), loaded by the rooms that show menus and released when they end.
void AL_LoadMenuTexturePack();
void AL_ReleaseMenuTexturePack();
TexList* AL_GetMenuTexList();
