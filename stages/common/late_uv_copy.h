#pragma once
// A copy, in the frame's late-draw buffer, of an object whose first mesh
// takes its texture pairs from a given array: the late queue keeps only the
// node's address, so a layer that scrolls its pairs per draw hands each
// draw its own copy (the clouds of the volcano and of the fortress).
#include <cstdint>

struct ObjectNode;

// Null when the frame's draw buffer is spent, the object has no model or no
// first mesh with texture pairs, or fewer than one pair is given.
ObjectNode* LateCopyWithUvs(const ObjectNode* object, const int16_t* uvPairs, int32_t count);
