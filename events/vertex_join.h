#pragma once
// Vertex joining of jointed models drawn under scripted control: the border
// vertices of neighbouring mesh nodes are welded for the pose being drawn,
// and the model's tagged points (hands and the like) follow the pose.
#include <cstdint>

#include "platform/kv/math.h"
#include "platform/kv/model.h"

// A join of the event data: while its tree is the one being drawn, the
// vertex pairs of nodes A and B are welded, or (node B null) the origin of
// node A becomes a tagged point. Lists end at an entry whose root is null.
struct JoinTableEntry {
    ObjectNode* root;
    ObjectNode* nodeA;
    ObjectNode* nodeB;          // null for a tagged point
    uint8_t pairsOrAxis;        // pair count; tagged points: axis 0 x, 1 y, else z
    int8_t mode;                // JoinMode
    uint8_t indexA, indexB;     // depth-first node indexes in the tree
    Vec3* saved;                // per pair: A position, A normal, B position, B normal
    const uint16_t* pairs;      // per pair: vertex in A's model, vertex in B's model
};

namespace JoinMode {
inline constexpr int Off = 0;
inline constexpr int Average = 1;   // both to the midpoint
inline constexpr int AToB = 2;      // A drives B
inline constexpr int BToA = 3;      // B drives A
inline constexpr int Tagged0 = 4;   // 4-9: tagged points 0-5
inline constexpr int TaggedEnd = 10;
} // namespace JoinMode

// Welds the pairs of two nodes with the node matrices last evaluated and
// writes the result into both models; false (nothing written) for a mode
// that is not a join.
bool JoinVertexPairs(ObjectNode* nodeA, ObjectNode* nodeB, int32_t mode, uint8_t indexA, uint8_t indexB,
                     uint32_t pairCount, const Vec3* saved, const uint16_t* pairs);

// Joins the model of the player in the slot for the tree, motion and frame,
// and updates the player's tagged points.
void EPJoinVertexes(int32_t slot, ObjectNode* root, Motion* motion, float frame);
