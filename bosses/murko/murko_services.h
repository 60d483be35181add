#pragma once
// Provisional: the least the event scenes need of the water creature until
// its boss code is built: the appearance flag B and the word the final
// events read are kept here and nothing else happens. Replaced by the
// water creature's own code.
#include <cstdint>

#include "platform/kv/math.h"

// Set by SetMurkoAppearFlagB; cleared only by the water creature's own code.
extern int32_t MurkoAppearFlagB;
// The word stored by SetMurkoEventWord.
extern uint32_t MurkoEventWord;

void SetMurkoAppearFlagB();
void SetMurkoEventWord(uint32_t value);

// A layer of clouds or particles repeated around the camera: its position,
// the offset WrapPositionAroundCamera works out, and the tile it repeats in.
struct CameraWrapLayer {
    Vec3 position;
    Vec3 wrapped;
    Vec3 tile;
};
// wrapped := (layer position - camera position) reduced into the tile on
// each axis (x - floor(x / tile) x tile), so the layer stays round the
// camera wherever it goes. Without a camera view the camera is at the origin.
void WrapPositionAroundCamera(CameraWrapLayer* layer);
