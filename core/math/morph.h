#pragma once
// Morphing a model between two vertex sets with recomputed normals, and
// joining the vertices of posed nodes (skin seams between two parts).
#include <cstdint>

#include "platform/kv/model.h"

// {pair count (0 ends the list), node a, node b, pairs of (vertex in a's
// model, vertex in b's model)}.
struct JoinRecord {
    int16_t pairCount;
    int8_t nodeA;
    int8_t nodeB;
    const uint16_t* pairs;
};

// out's vertices = a's and b's eased by t; out's normals are recomputed.
void MorphModel(const Model* a, const Model* b, Model* out, float t);
// One normal per polygon (strip triangle) into each mesh's face-normal array;
// a mesh with no polygons to draw ends the pass.
void CalcMorphFaceNormals(Model* m);
// Each vertex normal is the plain average of its polygons' face normals; a
// vertex no polygon uses keeps a zero normal.
void CalcMorphVertexNormals(Model* m);

// Moves b's joined vertices onto a's, as posed in the node matrices.
void JoinNodeVertexes(ObjectNode* const* nodes, int32_t nodeCount, const JoinRecord* joins);
// The same with the posed matrices given by matrixOf, by the node's
// depth-first number (false when that node was not posed); the motion
// evaluator's own join (JoinMotionVertexes, objects/node_matrices.h) poses
// the nodes of a motion this way.
using PosedNodeMatrix = bool (*)(int32_t node, Matrix* out);
void JoinPosedVertexes(ObjectNode* const* nodes, int32_t nodeCount, const JoinRecord* joins, PosedNodeMatrix matrixOf);
// The first kMaxJoinNodes nodes of a tree in depth-first order, after the
// `n` already in `out`; n counts them.
constexpr int kMaxJoinNodes = 64;
void ListJoinNodes(const ObjectNode* node, ObjectNode** out, int32_t& n);
