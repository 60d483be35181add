#pragma once
// Texture fonts for short 2D strings (counters, "Now Loading..."): glyphs
// drawn one by one as screen quads from a 16 x 16 grid of one texture, in the
// current text style. Also the loading font of the "Now Loading..." frame.
#include <cstdint>

struct TexList;

struct TextStyle {
    float glyphWidth, glyphHeight; // on screen
    float columns, rows;           // divisors of the texture coordinates
    TexList* texlist;              // the font texture
    const uint8_t* widths;         // one entry per code, 0 = no glyph; null: none
    uint32_t colors[4];            // ARGB corner colours
};

struct TextFont {
    float uExtent, vExtent; // the part of the texture the 16 x 16 grid covers
    TexList* texlist;
};

// The font of the "Now Loading..." frame and its style.
extern TextFont NowLoadingFont;
extern const TextStyle NowLoadingStyle;

void SetTextFont(TextFont* font);
void ReleaseTextFont(TextFont* font);
void SetTextStyle(const TextStyle* style);
void GetTextStyle(TextStyle* style);
void SetTextStyleArgs(float glyphWidth, float glyphHeight, float columns, float rows, TexList* texlist,
                      const uint8_t* widths, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3);
void SetTextColors4(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3);
int32_t DrawTextGlyph(int8_t c, float x, float y, float z);
void DrawText2D(const char* s, float x, float y, float z);
int32_t MeasureText(const char* s);
float ReturnZeroFloat();
