#pragma once
// Logical screen and back-buffer constants set by kvSetDisplayMode.

struct KvDisplayConstants {
    float screenWidth = 640.0f;  // logical screen width (320 or 640, doubled in wide mode)
    float screenHeight = 480.0f; // logical screen height (240 or 480)
    float pixelWidth = 640.0f;   // back-buffer width in pixels
    float pixelHeight = 480.0f;  // back-buffer height in pixels
    float halfPixelWidth = 320.0f;
    float halfPixelHeight = 240.0f;
};

extern KvDisplayConstants kvDisplay;
