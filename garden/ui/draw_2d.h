#pragma once
// The garden's screen furniture on the 640 x 480 layout, in front of the
// scene: the level gauge, the four-digit number, a line of creature-name
// text, the ten-pip meter, textured rectangles from per-screen tables and
// flat rectangles and triangles.
//
// Gauge, number, name and meter take ARGB colours (0xAARRGGBB); the sprite
// rectangles and flat shapes take RGBA (0xRRGGBBAA).
#include <cstdint>

// One rectangle of a screen's frame table: both x values before both y
// values, on the screen and in the texture (1/4096 of the texture).
struct GardenSpriteRect {
    int16_t left, right, top, bottom;
    int16_t u0, u1, v0, v1;
};
static_assert(sizeof(GardenSpriteRect) == 16);

// Where a rectangle of this size starts for an anchor (-1 the given point
// is its start, 0 its middle, 1 its end).
float AL_AnchorStart(float at, float size, int32_t anchor);

// The gauge colour of a level (0..10), ARGB.
uint32_t AL_GaugeColour(int32_t level);
// value: level x 1000 + progress in thousandths.
void AL_Draw2DPanel(int32_t value, float x, float y, float width, float height, int32_t anchorX,
                    int32_t anchorY, float alpha);
// Four digits of the value, leading zeros drawn.
void AL_Draw2DSpriteEx(int32_t value, float x, float y, int32_t anchorX, int32_t anchorY, float alpha);
// One line of name text in the name font; with fullLength 0 at most seven
// bytes, else up to the terminator.
void AL_Draw2DSprite(const char* text, float x, float y, float cellWidth, float cellHeight, int32_t anchorX,
                     int32_t anchorY, uint32_t argb, int32_t fullLength);
void AL_Draw2DSpriteSimple(const char* text, float x, float y, float cellWidth, float cellHeight,
                           int32_t anchorX, int32_t anchorY, uint32_t argb);
// The name-font cell of a byte, -1 for the bytes that draw nothing.
int32_t AL_NameFontCell(uint8_t c);
// The pip colour (ARGB without its alpha) of pip i for the two counts.
uint32_t AL_MeterPipColour(int32_t i, int32_t countA, int32_t countB);
void AL_DrawAnchoredRect(int32_t countA, int32_t countB, float x, float y, float width, float height,
                         int32_t anchorX, int32_t anchorY, float alpha);

void AL_Begin2DSprites();
void AL_Begin2DOverlay();
void AL_End2DSprites();
void AL_DrawSpriteRect(const GardenSpriteRect* rect, uint32_t rgba);
void AL_DrawSpriteRects(const GardenSpriteRect* rects, int32_t count, uint32_t rgba);
void AL_DrawSpriteRectsAt(const GardenSpriteRect* rects, int32_t count, uint32_t rgba, float dx, float dy);
void AL_DrawSpriteRectsTiled(const GardenSpriteRect* rects, int32_t count, uint32_t rgba, int32_t columns,
                             int32_t rows);
void AL_DrawSpriteRectsTiledAt(const GardenSpriteRect* rects, int32_t count, uint32_t rgba, int32_t columns,
                               int32_t rows, float dx, float dy);
void AL_DrawFlatRect(float left, float right, float top, float bottom, float depth, uint32_t rgba);
void AL_DrawFlatTriangle(float x0, float y0, float x1, float y1, float x2, float y2, float depth,
                         uint32_t rgba);

// RGBA to ARGB.
constexpr uint32_t AL_RgbaToArgb(uint32_t rgba) {
    return rgba >> 8 | rgba << 24;
}
constexpr uint32_t AL_ArgbToRgba(uint32_t argb) {
    return argb << 8 | argb >> 24;
}
