#pragma once
// The display: logical screen and back-buffer constants set by
// kvSetDisplayMode, the quad the scene start draws as every frame's
// background, the vertex work area, and the frame bracket outside the main
// loop.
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

extern KvBackgroundQuad BackgroundQuad;

// Vertex work area (allocated, never read by the library).
struct KvVertexWork {
    void* pointer = nullptr;
    uint32_t size = 0;
};

// Exported for tests.
extern KvVertexWork kvVertexWork;

void kvSetDisplayMode(uint32_t mode, uint32_t word2, uint32_t interval);
void kvSetClearColor(uint32_t c0, uint32_t c1, uint32_t c2);
void kvSetVertexWorkSizes(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
void kvFreeVertexWork();
// Completes a frame outside the main loop.
void kvShowFrame();
// Public forms of the device's scene bracket.
void kvEndScene();
void kvPresent();
void kvClear();
void kvBeginScene();
