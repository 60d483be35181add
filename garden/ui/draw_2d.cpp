/*
 * Puts flat shapes, digits and font cells on the screen layout as rectangles, quads and polygons.
 * The gauge, the number, the name line and the meter each draw nothing while LogicPassesLeft is
 * non-zero; otherwise they loosen the depth compare, draw their parts back to front at one shared
 * depth, and tighten it again. The textured rectangle calls all end in AL_DrawSpriteRectsTiledAt,
 * which takes its texture from the list and selection the caller has made and leaves the depth
 * state to the Begin and End calls around it. The flat shapes go through FlatPolygon, which sets
 * no depth state and has no LogicPassesLeft test.
 */
#include "garden/ui/draw_2d.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "garden/core/stages.h"
#include "platform/kv/device.h"
#include "platform/kv/primitives.h"

namespace {

constexpr float kFrontDepth = -1.0f;
// Less-or-equal lets a later shape at the same depth cover an earlier one, which the layered
// drawing here depends on; plain less is the state put back afterwards.
constexpr uint32_t kZLess = 1, kZLessEqual = 3, kZAlways = 7;

// Eleven entries, because the gauge looks up both its level (0 to 9) and the next one. Entries 8,
// 9 and 10 are equal, so from level 8 on the bar has the colour of its background.
constexpr std::array<uint32_t, 11> kGaugeColours = {0xFF7F7F7F, 0xFFFFFF00, 0xFFFF7F00, 0xFFFF0000,
                                                    0xFFFF7FC4, 0xFFFF7FC4, 0xFF00FF6E, 0xFF00A3FF,
                                                    0xFFFF0000, 0xFFFF0000, 0xFFFF0000};

// The common pack's digit cells: 0-4 in one row, 5-9 in the next.
constexpr float kDigitColumns[5] = {0.6582f, 0.7207f, 0.7832f, 0.8457f, 0.9082f};
constexpr float kDigitCellWidth = 0.04297f;
constexpr float kDigitRowTop[2] = {0.19141f, 0.31641f}, kDigitRowBottom[2] = {0.29297f, 0.41797f};
constexpr uint32_t kDigitTexture = 2, kNameFontTexture = 1;
constexpr int32_t kNameFontColumns = 23;

// Replaces the colour's own alpha instead of multiplying it. The fraction is cut off: 0.5 gives
// 127, and values outside 0 to 1 are clamped first.
uint32_t WithAlpha(uint32_t argb, float alpha) {
    const auto a = static_cast<uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    return (argb & 0x00FFFFFF) | a << 24;
}

TexList* CommonTexList() {
    return AL_GardenTexList("AL_TEX_COMMON");
}

// The channels go over as fractions of 255, alpha first. Callers end with kvResetQuadColor so that
// the tint does not reach later quads.
void SetQuadColourArgb(uint32_t argb) {
    kvSetQuadColor(static_cast<float>(argb >> 24) / 255.0f, static_cast<float>(argb >> 16 & 255) / 255.0f,
                   static_cast<float>(argb >> 8 & 255) / 255.0f, static_cast<float>(argb & 255) / 255.0f);
}

// The points are in strip order, and count may be at most 4, the size of the colour table.
void FlatPolygon(const float* points, int32_t count, float depth, uint32_t rgba, bool blended) {
    const uint32_t argb = AL_RgbaToArgb(rgba);
    const uint32_t colours[4] = {argb, argb, argb, argb};
    const PolygonRecord record{points, colours, nullptr, count};
    DrawPolygon2D(&record, count, depth, kPrimStrip | (blended ? kPrimAlpha : 0));
}

} // namespace

// For a size of 100 at 320, anchor 0 starts at 270 and anchor 1 at 220; every other value starts
// at 320.
float AL_AnchorStart(float at, float size, int32_t anchor) {
    return anchor == 0 ? at - size / 2.0f : anchor == 1 ? at - size : at;
}

uint32_t AL_GaugeColour(int32_t level) {
    return kGaugeColours[static_cast<size_t>(
        std::clamp(level, 0, static_cast<int32_t>(kGaugeColours.size()) - 1))];
}

// A value of 3250 is level 3 with progress 250: a black plate, an inset fill in colour 3, then a
// bar in colour 4 over the left quarter of the fill.
void AL_Draw2DPanel(int32_t value, float x, float y, float width, float height, int32_t anchorX,
                    int32_t anchorY, float alpha) {
    if (LogicPassesLeft != 0) return;
    const float left = AL_AnchorStart(x, width, anchorX), top = AL_AnchorStart(y, height, anchorY);
    // Levels past the colour table keep its last pair rather than read beyond it.
    const int32_t level = std::clamp(value / 1000, 0, 9);
    // A negative value has a negative remainder, which the clamp turns into an empty bar.
    const int32_t progress = std::clamp(value % 1000, 0, 999);
    kvSetZCompare(kZLessEqual);
    DrawRect2D(left, top, left + width, top + height, kFrontDepth, WithAlpha(0xFF000000, alpha));
    DrawRect2D(left + 2, top + 2, left + width - 2, top + height - 2, kFrontDepth,
               WithAlpha(AL_GaugeColour(level), alpha));
    // The bar is measured inside the two-unit border: a width of 104 at progress 250 gives 25
    // units. Zero progress draws no bar.
    const float bar = (width - 4.0f) * static_cast<float>(progress) * 0.001f;
    if (bar > 0.0f) {
        DrawRect2D(left + 2, top + 2, left + 2 + bar, top + height - 2, kFrontDepth,
                   WithAlpha(AL_GaugeColour(level + 1), alpha));
    }
    kvSetZCompare(kZLess);
}

void AL_Draw2DSpriteEx(int32_t value, float x, float y, int32_t anchorX, int32_t anchorY, float alpha) {
    if (LogicPassesLeft != 0) return;
    const float left = anchorX == 0 ? x - 26.0f : anchorX == 1 ? x - 52.0f : x;
    const float top = anchorY == 0 ? y - 7.0f : anchorY == 1 ? y - 14.0f : y;
    // Only the last four digits count: 12345 shows as 2345, and 42 as 0042.
    const uint32_t v = static_cast<uint32_t>(value) % 10000;
    const uint32_t digits[4] = {v / 1000, v % 1000 / 100, v % 100 / 10, v % 10};
    kvSetZCompare(kZLessEqual);
    SetQuadColourArgb(WithAlpha(0xFFFFFFFF, alpha));
    for (int32_t i = 0; i < 4; ++i) {
        const uint32_t d = digits[i];
        // Digit 7 is column 2 (7 % 5) of the second row (7 / 5).
        const float u0 = kDigitColumns[d % 5];
        const QuadRecord quad{1,
                              12.0f,
                              14.0f,
                              u0,
                              kDigitRowTop[d / 5],
                              u0 + kDigitCellWidth,
                              kDigitRowBottom[d / 5],
                              CommonTexList(),
                              kDigitTexture};
        kvDrawQuadRecord2D(&quad, left + 14.0f * static_cast<float>(i), top, kFrontDepth, 1.0f, 1.0f, 0.0f,
                           -1, -1);
    }
    kvResetQuadColor();
    kvSetZCompare(kZLess);
}

// Bytes 0, 95 and 255 have no cell. The cells are numbered without a gap, so bytes past 95 move
// down by one more: 94 is cell 93 and 96 is cell 94. The highest, 254, is cell 252, the last
// column of the eleventh row.
int32_t AL_NameFontCell(uint8_t c) {
    if (c == 0 || c == 95 || c == 255) return -1;
    return c < 95 ? c - 1 : c - 2;
}

void AL_Draw2DSprite(const char* text, float x, float y, float cellWidth, float cellHeight, int32_t anchorX,
                     int32_t anchorY, uint32_t argb, int32_t fullLength) {
    if (text == nullptr || LogicPassesLeft != 0) return;
    // The short form never reads past the seventh byte, so a seven-byte name needs no terminator.
    const size_t length = fullLength ? std::strlen(text) : strnlen(text, 7);
    // Neighbouring cells overlap by one unit. The anchor uses the same step: five bytes of width
    // 22 ending at 300 start at 300 - 5 * 21 = 195.
    const float advance = cellWidth - 1.0f;
    const float n = static_cast<float>(length);
    const float left = anchorX == 0 ? x - n * advance / 2.0f : anchorX == 1 ? x - n * advance : x;
    const float top = AL_AnchorStart(y, cellHeight, anchorY);
    kvSetZCompare(kZLessEqual);
    SetQuadColourArgb(argb);
    for (size_t i = 0; i < length; ++i) {
        const int32_t cell = AL_NameFontCell(static_cast<uint8_t>(text[i]));
        // A byte without a cell still takes its step, since positions come from i, and so leaves a
        // gap.
        if (cell < 0) continue;
        const float column = static_cast<float>(cell % kNameFontColumns),
                    row = static_cast<float>(cell / kNameFontColumns);
        // The cells are 22 texels square in a 512 x 256 texture. The tenth of a texel taken off
        // each edge keeps sampling from reaching the neighbouring cell.
        const QuadRecord quad{1,
                              22.0f,
                              22.0f,
                              (column * 22.0f + 0.1f) / 512.0f,
                              (row * 22.0f + 0.1f) / 256.0f,
                              (column * 22.0f + 21.9f) / 512.0f,
                              (row * 22.0f + 21.9f) / 256.0f,
                              CommonTexList(),
                              kNameFontTexture};
        kvDrawQuadRecord2D(&quad, left + static_cast<float>(i) * advance, top, kFrontDepth, cellWidth / 22.0f,
                           cellHeight / 22.0f, 0.0f, -1, -1);
    }
    kvResetQuadColor();
    kvSetZCompare(kZLess);
}

void AL_Draw2DSpriteSimple(const char* text, float x, float y, float cellWidth, float cellHeight,
                           int32_t anchorX, int32_t anchorY, uint32_t argb) {
    AL_Draw2DSprite(text, x, y, cellWidth, cellHeight, anchorX, anchorY, argb, 0);
}

// Both counts fill from pip 0. With counts 3 and 5, pips 0 to 2 get the shared colour, 3 and 4 the
// second count's own, and the rest are grey.
uint32_t AL_MeterPipColour(int32_t i, int32_t countA, int32_t countB) {
    const bool a = i < countA, b = i < countB;
    if (a && b) return 0xFF5A5AFF;
    if (a) return 0xFFFF0000;
    if (b) return 0xFFFFFF00;
    return 0xFF7F7F7F;
}

void AL_DrawAnchoredRect(int32_t countA, int32_t countB, float x, float y, float width, float height,
                         int32_t anchorX, int32_t anchorY, float alpha) {
    if (LogicPassesLeft != 0) return;
    const float left = AL_AnchorStart(x, width, anchorX), top = AL_AnchorStart(y, height, anchorY);
    kvSetZCompare(kZLessEqual);
    DrawRect2D(left, top, left + width, top + height, kFrontDepth, WithAlpha(0xFF000000, alpha));
    for (int32_t i = 0; i < 10; ++i) {
        // The pips keep a fixed pitch of 9 whatever the width: the last one ends at left + 90.
        // Width and height shape only the plate and the anchoring.
        const float px = left + 9.0f * static_cast<float>(i);
        DrawRect2D(px + 2.0f, top + 2.0f, px + 9.0f, top + 6.0f, kFrontDepth,
                   WithAlpha(AL_MeterPipColour(i, countA, countB), alpha));
    }
    kvSetZCompare(kZLess);
}

// ---- sprite rectangles ----

void AL_Begin2DSprites() {
    // AL_End2DSprites puts back the depth state only, so the cull mode set here stays in force.
    kvSetCullMode(0);
    AL_Begin2DOverlay();
}

void AL_Begin2DOverlay() {
    // Sprites pass whatever depth is already there, so their call order decides what is on top,
    // yet they still write their own depth.
    kvSetZCompare(kZAlways);
    kvSetZWrite(1);
}

// Sets fixed values, not ones saved at the start, so a nested pair would end the outer one's state
// early.
void AL_End2DSprites() {
    kvSetZCompare(kZLess);
    kvSetZWrite(1);
}

// Each rectangle is repeated edge to edge, stepping by its own size: one 100 wide has its third
// column 200 to the right. A column or row count below 1 draws nothing.
void AL_DrawSpriteRectsTiledAt(const GardenSpriteRect* rects, int32_t count, uint32_t rgba, int32_t columns,
                               int32_t rows, float dx, float dy) {
    if (rects == nullptr || LogicPassesLeft != 0) return;
    const uint32_t argb = AL_RgbaToArgb(rgba);
    // Blending is asked for only when the colour's alpha is below 255; one choice holds for the
    // whole batch.
    kvBegin2DPolygons((argb >> 24) != 0xFF);
    for (int32_t k = 0; k < count; ++k) {
        const GardenSpriteRect& r = rects[k];
        const float w = static_cast<float>(r.right - r.left), h = static_cast<float>(r.bottom - r.top);
        for (int32_t row = 0; row < rows; ++row) {
            for (int32_t column = 0; column < columns; ++column) {
                const float x0 = static_cast<float>(r.left) + dx + w * static_cast<float>(column);
                const float y0 = static_cast<float>(r.top) + dy + h * static_cast<float>(row);
                const ScreenRect s{x0,
                                   y0,
                                   x0 + w,
                                   y0 + h,
                                   static_cast<float>(r.u0) / 4096.0f,
                                   static_cast<float>(r.v0) / 4096.0f,
                                   static_cast<float>(r.u1) / 4096.0f,
                                   static_cast<float>(r.v1) / 4096.0f};
                kvSetRectTexture(ApplyCurrentTexlist(), argb);
                kvDrawRect2D(&s, 1.0f);
            }
        }
    }
    kvEnd2DPolygons();
}

void AL_DrawSpriteRect(const GardenSpriteRect* rect, uint32_t rgba) {
    AL_DrawSpriteRects(rect, 1, rgba);
}
void AL_DrawSpriteRects(const GardenSpriteRect* rects, int32_t count, uint32_t rgba) {
    AL_DrawSpriteRectsTiledAt(rects, count, rgba, 1, 1, 0.0f, 0.0f);
}
void AL_DrawSpriteRectsAt(const GardenSpriteRect* rects, int32_t count, uint32_t rgba, float dx, float dy) {
    AL_DrawSpriteRectsTiledAt(rects, count, rgba, 1, 1, dx, dy);
}
void AL_DrawSpriteRectsTiled(const GardenSpriteRect* rects, int32_t count, uint32_t rgba, int32_t columns,
                             int32_t rows) {
    AL_DrawSpriteRectsTiledAt(rects, count, rgba, columns, rows, 0.0f, 0.0f);
}

void AL_DrawFlatRect(float left, float right, float top, float bottom, float depth, uint32_t rgba) {
    // Strip order: both top corners, then both bottom ones. Going round the outline instead would
    // fold the two triangles over each other.
    const float points[8] = {left, top, right, top, left, bottom, right, bottom};
    FlatPolygon(points, 4, depth, rgba, false);
}

void AL_DrawFlatTriangle(float x0, float y0, float x1, float y1, float x2, float y2, float depth,
                         uint32_t rgba) {
    const float points[6] = {x0, y0, x1, y1, x2, y2};
    // The low byte is the alpha in RGBA, so only a translucent triangle asks for blending; a flat
    // rectangle never does.
    FlatPolygon(points, 3, depth, rgba, (rgba & 0xFF) < 0xFF);
}
