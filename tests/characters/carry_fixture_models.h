#pragma once
// A small body for the character tests: a root with two arms, each ending
// in a hand, swung by one motion of 40 frames. Bound into every row of the
// six characters' motion tables, whose play modes and links are then the
// tables' own, and, as the hands' two tagged points, into their player join
// lists, as the start-up binder binds the character library.
#include "platform/kv/model.h"

struct FixtureBody {
    ObjectNode root, armA, handA, armB, handB;
};
FixtureBody& CarryFixtureBody();
// Binds the body into the character tables (every row, both hands).
void BindCarryFixtureModels();
// Puts the tables back as an empty start-up leaves them.
void UnbindCarryFixtureModels();
constexpr uint32_t kFixtureMotionFrames = 40;
