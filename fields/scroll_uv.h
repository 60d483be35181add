#pragma once
// Texture-coordinate scrolling of model strips: water, light bands and signs
// of the field objects slide their textures a step every few frames.
#include <cstdint>

// One strip of a model: its texture coordinate pairs (u then v, 256 units a
// repeat) and how many vertices it has.
struct UVScrollStrip {
    int16_t* uvs;
    int16_t vertexCount;
};

namespace UVScrollFlag {
enum : uint16_t { U = 0x0002, V = 0x0004, Positive = 0x0008 };
}

// A scrolled surface, static data of its owner; counter and offset run.
struct UVScrollDesc {
    UVScrollStrip* strips;
    int16_t stripCount;
    uint16_t flags;   // UVScrollFlag; U wins over V
    int16_t step;     // coordinate units per shift
    int16_t period;   // the coordinates move on every (period + 1)-th call
    int16_t counter;
    int16_t offset;   // kept within 0..255
};

// One frame of the scroll.
void ScrollModelUV(UVScrollDesc* desc);
