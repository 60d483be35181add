#pragma once
// Debug text: strings, numbers and formatted text queued at character-cell
// positions during the frame and drawn over everything at the scene end
// with a small built-in font, one 8-bit code per cell of a 16 x 16 grid.
#include <cstdint>

struct DebugTextEntry {
    uint16_t x, y;     // pixels
    uint16_t size;     // cell size in pixels
    uint32_t color;    // ARGB
    const char* text;  // in the queue's text area
};

constexpr uint32_t kDebugTextColor = 0xFFBFBFBF;
constexpr int32_t kDebugTextEntries = 128;
constexpr int32_t kDebugTextBytes = 2048;
constexpr int32_t kDebugFontSize = 128; // the font image, pixels a side

// A packed position: column in the high 16 bits, row in the low, each signed.
constexpr int32_t DebugTextPosition(int16_t column, int16_t row) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(column)) << 16 |
                                static_cast<uint16_t>(row));
}

void kvInitDebugText();
void kvSetupDebugText(void* buffer, int32_t entries, int32_t textBytes);
void kvLoadDebugFont();
void kvExitDebugText();
void kvReleaseDebugFont();
void kvSetDebugTextSize(uint16_t size);
void kvSetDebugTextColor(uint32_t argb);
void kvDebugText(int32_t position, const char* text);
void kvDebugNumber(int32_t position, int32_t value, int32_t digits);
void kvDebugHex(int32_t position, uint32_t value, int32_t digits);
void kvDebugFloat(int32_t position, float value, int32_t digits);
void kvDebugPrintf(int32_t position, const char* format, ...) __attribute__((format(printf, 2, 3)));
void kvQueueDebugText(uint16_t x, uint16_t y, uint16_t size, uint32_t color, const char* text);
void kvFlushDebugText(int32_t draw);
void kvDrawDebugChar(uint8_t code, int16_t x, int16_t y, int16_t size);

// The queue as it stands (for inspection).
int32_t kvDebugTextCount();
const DebugTextEntry* kvDebugTextEntry(int32_t i);
// The font image: 128 x 128 texels, 16-bit 1555, in twiddled order.
const uint16_t* kvDebugFontImage();
