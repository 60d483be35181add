#pragma once
// Logical screen and back-buffer constants set by kvSetDisplayMode, and the
// quad the scene start draws as every frame's background.
#include <cstdint>

struct KvDisplayConstants {
    float screenWidth = 640.0f;  // logical screen width (320 or 640, doubled in wide mode)
    float screenHeight = 480.0f; // logical screen height (240 or 480)
    float pixelWidth = 640.0f;   // back-buffer width in pixels
    float pixelHeight = 480.0f;  // back-buffer height in pixels
    float halfPixelWidth = 320.0f;
    float halfPixelHeight = 240.0f;
};

extern KvDisplayConstants kvDisplay;

struct KvScreenPoint {
    float x, y;
};

// Corners clockwise from the top left; colours per corner (ARGB); no
// texture coordinates.
struct KvBackgroundQuad {
    KvScreenPoint corners[4] = {{0, 0}, {640, 0}, {640, 480}, {0, 480}};
    uint32_t colors[4] = {0, 0, 0, 0};
    uint32_t vertexCount = 4;
};

extern KvBackgroundQuad kvBackgroundQuad;
