#pragma once
// The water strips of the hub fields: a grid of textured squares laid in
// strip slot 0 (objects/effects/strips_beams.h) and drawn from the field's
// background as two layers of 3D strips, the second one unit higher.
#include <cstdint>

#include "platform/kv/math.h"

struct FieldWaterStrip {
    Vec3 origin;
    uint8_t strips;       // side by side along x, `spacing` apart
    uint8_t squares;      // per strip, along z
    float spacing;        // a square's side
    float swayAmplitude;
};

// Skarnhold outside, acts 0-2 once the key event has turned the weather.
constexpr FieldWaterStrip kStormWaterStrip = {{-4000.0f, 415.0f, -4000.0f}, 30, 30, 512.0f, 50.0f};
// The past, acts 1 and 2: the river below the village.
constexpr FieldWaterStrip kPastWaterStrip = {{-2800.0f, -220.0f, -500.0f}, 40, 23, 128.0f, 50.0f};

// Writes the strip into slot 0 and lays its vertices.
void SetUpFieldWaterStrip(const FieldWaterStrip& strip);

// Queues slot 0's strips for the depth-sorted draw of this frame: the
// storm water (blend 8/10, depth compare 3, its act's two textures, swaying
// with the background's frame counter) or the past's river (depth compare 1,
// depth writes off, no sway), both on the texture list the field's sky
// draws with.
void QueueStormWaterStrip(int act, int32_t swayCounter);
void QueuePastWaterStrip(int act);

// The depth the water strips are queued at.
constexpr float kFieldWaterDepth = -7952.0f;
