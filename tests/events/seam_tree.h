// Two hand-built meshes for the seam-joining tests: node A at the origin
// carrying model A; its child B 4 along x and turned a quarter about z, so
// that B maps v to (-v.y, v.x, v.z) + (4, 0, 0). A's joined vertex sits at
// (1, 0, 0) in the world, B's at (3, 0, 0). Each test adds the join records
// and motion table of the joiner it drives.
#pragma once

#include <cstdint>

#include "platform/kv/model.h"

namespace evtest {

struct SeamTreeMeshes {
    Vec3 pointsA[2]{{1, 0, 0}, {9, 9, 9}}, normalsA[2]{{0, 0, 1}, {0, 0, 1}};
    Vec3 pointsB[1]{{0, 1, 0}}, normalsB[1]{{1, 0, 0}};
    Model modelA{pointsA, normalsA, 2, nullptr, nullptr, 0, 0, {0, 0, 0}, 1.0f, 0};
    Model modelB{pointsB, normalsB, 1, nullptr, nullptr, 0, 0, {0, 0, 0}, 1.0f, 0};
    ObjectNode nodeB{0, &modelB, {4, 0, 0}, {0, 0, 0x4000}, {1, 1, 1}, nullptr, nullptr};
    ObjectNode nodeA{0, &modelA, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &nodeB, nullptr};
    ObjectNode otherTree{0, nullptr, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
    Motion still{nullptr, 10, kKeyPosition | kKeyAngles, 2};
    Action action{&nodeA, &still};
    Action otherAction{&otherTree, &still};
    const uint16_t pairs[2] = {0, 0};
};

} // namespace evtest
