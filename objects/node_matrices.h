#pragma once
// World matrices of the nodes of an animated model at a frame, evaluated
// without drawing into one shared buffer (a hand that holds something, a
// muzzle that fires, a part that carries a collision shape).
#include <cstdint>

#include "platform/kv/model.h"

struct JoinRecord;

constexpr int kNodeMatrixLimit = 128;

struct NodeMatrixBuffer {
    uint32_t nodeCount;                   // nodes evaluated by the last call
    Matrix matrices[kNodeMatrixLimit];    // depth-first tree order
    uint32_t limit;                       // most nodes of the current call
};
extern NodeMatrixBuffer NodeMatrices;

// Returns 1; 0 when the motion cannot be evaluated (no frames, or a key-kind
// count other than 2 or 3).
int32_t CalcMotionNodeMatrices(const Matrix* base, const Action* action, float frame, int32_t nodeIndex, Matrix* out);
int32_t GetMotionNodeMatrix(uint32_t nodeIndex, Matrix* out);

// Poses the tree's nodes by the motion at the frame and moves each joined
// vertex of node b onto its pair of node a (core/math/morph.h); nothing when
// the motion cannot be evaluated.
void JoinMotionVertexes(const ObjectNode* root, const Motion* motion, float frame, const JoinRecord* joins);

// The key kinds of a motion (bits of its mask, at most five counted).
int32_t MotionKeyKindCount(const Motion* motion);
// One node's value of one key kind at a frame: the key at or before the
// frame's whole part and the next one (from the key of the motion's last
// frame, the first key). Position and scale keys give three floats, angle
// keys three angles. Returns 0 when the list is empty.
int32_t InterpolateMotionKey(const void* keys, uint32_t count, uint32_t kind, float frame, uint32_t frameCount,
                             float* outFloats, int32_t* outAngles);
