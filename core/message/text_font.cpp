#include "core/message/text_font.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/sprites.h"
#include "core/load/texture_packs.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"

static TextStyle CurrentTextStyle;
static TextFont* CurrentTextFont;

namespace {

float g_uExtent = 1.0f, g_vExtent = 1.0f;

// The loading font: one 256 x 256 texture of 16 x 16 cells of ASCII glyphs,
// loaded by name from the data folder.
TexListEntry g_loadingEntry{"b32ascii", 0, nullptr};
TexList g_loadingList{&g_loadingEntry, 1};

// Advance of the glyph of c: its width entry, or the style's glyph width
// without a width table.
int32_t widthEntry(uint8_t c) {
    if (CurrentTextStyle.widths != nullptr) return CurrentTextStyle.widths[c];
    return static_cast<int32_t>(CurrentTextStyle.glyphWidth);
}

} // namespace

TextFont NowLoadingFont{1.0f, 1.0f, &g_loadingList};
const TextStyle NowLoadingStyle{16.0f, 16.0f, 16.0f, 16.0f, &g_loadingList, nullptr,
                                {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}};

void SetTextFont(TextFont* font) {
    if (font == nullptr) return;
    CurrentTextFont = font;
    g_uExtent = font->uExtent;
    g_vExtent = font->vExtent;
    // A font drawn every frame is loaded once, not once a frame.
    if (font->texlist != nullptr && !kvIsTexlistLoaded(font->texlist)) LoadTexlist(font->texlist);
}

void ReleaseTextFont(TextFont* font) {
    if (font != nullptr && font->texlist != nullptr) ReleaseTexlistSafe(font->texlist);
}

void SetTextStyle(const TextStyle* style) {
    if (style) CurrentTextStyle = *style;
}

void GetTextStyle(TextStyle* style) {
    if (style) *style = CurrentTextStyle;
}

void SetTextStyleArgs(float glyphWidth, float glyphHeight, float columns, float rows, TexList* texlist,
                      const uint8_t* widths, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3) {
    CurrentTextStyle = TextStyle{glyphWidth, glyphHeight, columns, rows, texlist, widths, {c0, c1, c2, c3}};
}

void SetTextColors4(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3) {
    CurrentTextStyle.colors[0] = c0;
    CurrentTextStyle.colors[1] = c1;
    CurrentTextStyle.colors[2] = c2;
    CurrentTextStyle.colors[3] = c3;
}

int32_t DrawTextGlyph(int8_t c, float x, float y, float z) {
    const TextStyle& s = CurrentTextStyle;
    // The cell of the byte as the width table takes it: bytes from 0x80 on
    // (accented letters) are the font's lower rows, not rows above it.
    const auto cell = static_cast<uint8_t>(c);
    const int32_t column = cell & 15, row = cell / 16;
    const float w = s.glyphWidth, h = s.glyphHeight;
    const float rhw = 1.0f / std::fabs(z);
    const float u0 = column * g_uExtent / s.columns, u1 = (column + 1) * g_uExtent / s.columns;
    const float v0 = row * g_vExtent / s.rows, v1 = (row + 1) * g_vExtent / s.rows;
    const ScreenVertexTex quad[4] = {
        {x, y, rhw, u0, v0, s.colors[0]},
        {x, y + h, rhw, u0, v1, s.colors[1]},
        {x + w, y, rhw, u1, v0, s.colors[2]},
        {x + w, y + h, rhw, u1, v1, s.colors[3]},
    };
    DrawTextureRect(quad, 4, static_cast<int32_t>(GetTextureHandle(s.texlist, 0)), kPrimAlpha);
    if (s.widths != nullptr) return s.widths[static_cast<uint8_t>(c)] + 2;
    return static_cast<int32_t>(w);
}

void DrawText2D(const char* s, float x, float y, float z) {
    if (s == nullptr) return;
    for (; *s != '\0'; ++s) {
        const auto c = static_cast<uint8_t>(*s);
        const int32_t e = widthEntry(c);
        if (e > 0) {
            DrawTextGlyph(static_cast<int8_t>(c), x - std::trunc((CurrentTextStyle.glyphWidth - e) * 0.5f), y, z);
            x += static_cast<float>(e + 1);
        } else {
            x += 4.0f;
        }
    }
}

int32_t MeasureText(const char* s) {
    int32_t width = 0;
    for (; s != nullptr && *s != '\0'; ++s) {
        const int32_t e = widthEntry(static_cast<uint8_t>(*s));
        width += e > 0 ? e + 1 : 4;
    }
    return width;
}

float ReturnZeroFloat() { return 0.0f; }
