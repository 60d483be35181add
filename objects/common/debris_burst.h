#pragma once
// A burst of debris where something breaks: tumbling pieces thrown out from a
// point, evenly round it with a random share taken off each one's speed, and
// up. They slow with drag, fall with gravity and fade out with their group's
// animation.
#include <cstdint>

#include "platform/kv/math.h"

struct DebrisBurstRecord {
    uint16_t count;   // pieces
    float speed;      // outward speed
    float rise;       // upward speed, of which a random half is taken off
    float jitter;     // the share of the outward speed taken off at random, 0..1
    float size;       // sprite scale
    float frameStep;  // animation step a pass: the pieces' life
    float drag;       // share of the speed lost each pass
    float gravity;    // added to the vertical speed each pass (negative: down)
    float a, r, g, b; // colour
};

// The burst the common objects use for broken furniture and crates.
extern const DebrisBurstRecord kCommonDebrisBurst;

void SpawnDebrisBurst(const Vec3& position, const DebrisBurstRecord& record);
