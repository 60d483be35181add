/*
 * Closes the seams between separately moving model parts by rewriting paired vertices for the
 * frame shown, and records tagged points for the player. EPJoinVertexes computes the node matrices
 * of that motion frame, then walks the player's point table: entries with a second node go to
 * JoinVertexPairs, the others give a position and a direction. Both paths fetch matrices by node
 * index, so the calculation must come first.
 */
#include "events/vertex_join.h"

#include "core/frame.h"
#include "objects/node_matrices.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_buffers.h"
#include "player/land/land_math.h"
#include "player/player_motion.h"
#include "player/player_slots.h"

namespace {

constexpr const char* kSourceName = "eventdraw";

// Takes the point and normal in the model's own space. A bad index skips only this side of the
// pair.
void SetJoinedVertex(Model* m, uint16_t i, Vec3 p, Vec3 n) {
    if (m == nullptr || i >= m->vertexCount) return;
    m->points[i] = p;
    if (m->normals != nullptr) m->normals[i] = n;
}

Vec3 AxisOf(uint8_t axis) {
    if (axis == 0) return {1.0f, 0.0f, 0.0f};
    if (axis == 1) return {0.0f, 1.0f, 0.0f};
    return {0.0f, 0.0f, 1.0f};
}

} // namespace

// Returns false only for an unknown mode. Missing nodes, tables or matrices skip the join but
// still return true, so the caller reports nothing for them.
bool JoinVertexPairs(ObjectNode* nodeA, ObjectNode* nodeB, int32_t mode, uint8_t indexA, uint8_t indexB,
                     uint32_t pairCount, const Vec3* saved, const uint16_t* pairs) {
    if (mode < JoinMode::Average || mode > JoinMode::BToA) return false;
    if (nodeA == nullptr || nodeB == nullptr || saved == nullptr || pairs == nullptr) return true;
    Matrix A, B;
    if (!GetMotionNodeMatrix(indexA, &A) || !GetMotionNodeMatrix(indexB, &B)) return true;
    Matrix Ai = A, Bi = B;
    kvInvertMatrix(&Ai);
    kvInvertMatrix(&Bi);
    auto* ma = static_cast<Model*>(nodeA->model);
    auto* mb = static_cast<Model*>(nodeB->model);
    for (uint32_t k = 0; k < pairCount; ++k) {
        // Four vectors per pair: A's point and normal, then B's. Starting from saved values
        // instead of the model's current ones keeps joins from building up frame after frame.
        const Vec3* sv = saved + 4 * k;
        const uint16_t ia = pairs[2 * k], ib = pairs[2 * k + 1];
        const Vec3 pa = land::TransformPoint(A, sv[0]), pb = land::TransformPoint(B, sv[2]);
        const Vec3 na = land::TransformVector(A, sv[1]), nb = land::TransformVector(B, sv[3]);
        if (mode == JoinMode::Average) {
            const Vec3 mid = land::Scale(land::Add(pa, pb), 0.5f);
            Vec3 n = land::Add(na, nb);
            const float l = land::Length(n);
            // Exactly opposite normals add up to zero; the test avoids dividing by that length.
            if (l > 0.0f) n = land::Scale(n, 1.0f / l);
            SetJoinedVertex(ma, ia, land::TransformPoint(Ai, mid), land::TransformVector(Ai, n));
            SetJoinedVertex(mb, ib, land::TransformPoint(Bi, mid), land::TransformVector(Bi, n));
        } else if (mode == JoinMode::AToB) {
            // A goes back to its saved shape, undoing any earlier averaged join, and B alone moves
            // to meet it.
            SetJoinedVertex(ma, ia, sv[0], sv[1]);
            SetJoinedVertex(mb, ib, land::TransformPoint(Bi, pa), land::TransformVector(Bi, na));
        } else {
            SetJoinedVertex(mb, ib, sv[2], sv[3]);
            SetJoinedVertex(ma, ia, land::TransformPoint(Ai, pb), land::TransformVector(Ai, nb));
        }
    }
    // The device keeps its own copy of the vertices.
    kvRefreshModelBuffers(ma);
    kvRefreshModelBuffers(mb);
    return true;
}

void EPJoinVertexes(int32_t slot, ObjectNode* root, Motion* motion, float frame) {
    PlayerWork* pw = GetPlayerWork(slot);
    if (pw == nullptr || pw->motion.pointState != 1) {
        DebugPrint("%s %d : EPJoinVertexes Error\n", kSourceName, __LINE__);
        return;
    }
    const MotionStateRecord& s = pw->motion;
    const uint8_t nodeCount = s.table != nullptr ? s.table[s.current].nodeCount : 0;
    Action shown = {root, motion};
    Matrix base;
    kvLoadIdentity(&base);
    // On failure the vertices and tagged points keep their previous values.
    if (!CalcMotionNodeMatrices(&base, &shown, frame, nodeCount > 0 ? nodeCount - 1 : -2, nullptr)) return;
    for (PlayerModelPoint* p = s.points; p != nullptr && p->action != nullptr; ++p) {
        // The matrices were computed for root only, so entries of other models are passed over.
        if (p->action->object != root || p->kind == JoinMode::Off) continue;
        if (p->nodeB != nullptr) {
            // With a second node pairsOrAxis is the pair count; without one it picks the axis.
            if (!JoinVertexPairs(p->nodeA, p->nodeB, p->kind, p->indexA, p->indexB, p->pairsOrAxis, p->saved,
                                 p->pairs)) {
                DebugPrint("%s %d : EPJoinVertexes ~1 (inpmode=%d)\n", kSourceName, __LINE__, p->kind);
            }
            continue;
        }
        if (p->kind < JoinMode::Tagged0 || p->kind >= JoinMode::TaggedEnd) {
            DebugPrint("%s %d : EPJoinVertexes ~2 (inpmode=%d)\n", kSourceName, __LINE__, p->kind);
            continue;
        }
        Matrix m;
        if (!GetMotionNodeMatrix(p->indexA, &m)) continue;
        // The range check above keeps k within the tagged kinds; the first one gives slot 0.
        const int k = p->kind - JoinMode::Tagged0;
        pw->pointPositions[k] = land::TransformPoint(m, {0.0f, 0.0f, 0.0f});
        pw->pointDirections[k] = land::TransformVector(m, AxisOf(p->pairsOrAxis));
    }
}
