// The seams of skinned people. A kind's model is shared data, edited in place
// each frame a person of the kind is drawn: the vertices of node B on a seam
// are moved onto node A's. What the model held before anyone edited it is
// saved once, when the first person of the kind appears, and written back
// once, when the last one goes, so two people of one kind never save each
// other's edits as the model's own.
#include "fields/people/people.h"

#include "core/bind/character_tables.h"
#include "core/heap.h"
#include "core/math/game_math.h"
#include "objects/node_matrices.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_buffers.h"
#include "platform/kv/model.h"
#include "player/land/land_math.h"

namespace {

// Per pair: A's position and normal, B's position and normal.
constexpr int kSavedPerPair = 4;

struct JoinUse {
    VertexJoinEntry* list;
    int32_t users;
};
// Skinned kinds in use at once: a field has a handful.
constexpr int kJoinUses = 16;
JoinUse JoinUses[kJoinUses];

JoinUse* FindUse(VertexJoinEntry* list) {
    for (JoinUse& u : JoinUses) {
        if (u.list == list) return &u;
    }
    return nullptr;
}

Model* ModelOf(ObjectNode* node) { return node != nullptr ? static_cast<Model*>(node->model) : nullptr; }

Vec3 VertexOf(const Model* m, uint16_t i) { return m != nullptr && i < m->vertexCount ? m->points[i] : Vec3{}; }
Vec3 NormalOf(const Model* m, uint16_t i) {
    return m != nullptr && m->normals != nullptr && i < m->vertexCount ? m->normals[i] : Vec3{};
}
void SetVertex(Model* m, uint16_t i, Vec3 p, Vec3 n) {
    if (m == nullptr || i >= m->vertexCount) return;
    m->points[i] = p;
    if (m->normals != nullptr) m->normals[i] = n;
}

bool IsSeam(const VertexJoinEntry& e) { return e.nodeA != nullptr && e.nodeB != nullptr && e.pairs != nullptr; }

// Every pair names a vertex its model has: a list that does not is never
// welded (it would write past the model).
bool PairsFit(const VertexJoinEntry& e) {
    const Model* ma = ModelOf(e.nodeA);
    const Model* mb = ModelOf(e.nodeB);
    if (ma == nullptr || mb == nullptr) return false;
    for (uint32_t k = 0; k < e.countOrAxis; ++k) {
        if (e.pairs[k].vertexA >= ma->vertexCount || e.pairs[k].vertexB >= mb->vertexCount) return false;
    }
    return true;
}

void SaveJoins(VertexJoinEntry* list) {
    for (VertexJoinEntry* e = list; e->base != nullptr; ++e) {
        e->work = nullptr;
        if (!IsSeam(*e) || !PairsFit(*e)) continue;
        const int32_t a = FindObjectNodeIndex(e->base, e->nodeA), b = FindObjectNodeIndex(e->base, e->nodeB);
        if (a < 0 || b < 0) continue; // nodes of another tree: nothing to weld
        e->nodeNumberA = static_cast<uint8_t>(a);
        e->nodeNumberB = static_cast<uint8_t>(b);
        auto* saved = static_cast<Vec3*>(AllocMemory(static_cast<uint32_t>(sizeof(Vec3) * kSavedPerPair * e->countOrAxis)));
        if (saved == nullptr) continue;
        const Model* ma = ModelOf(e->nodeA);
        const Model* mb = ModelOf(e->nodeB);
        for (uint32_t k = 0; k < e->countOrAxis; ++k) {
            const VertexJoinPair& p = e->pairs[k];
            saved[kSavedPerPair * k + 0] = VertexOf(ma, p.vertexA);
            saved[kSavedPerPair * k + 1] = NormalOf(ma, p.vertexA);
            saved[kSavedPerPair * k + 2] = VertexOf(mb, p.vertexB);
            saved[kSavedPerPair * k + 3] = NormalOf(mb, p.vertexB);
        }
        e->work = saved;
    }
}

void RestoreJoins(VertexJoinEntry* list) {
    for (VertexJoinEntry* e = list; e->base != nullptr; ++e) {
        auto* saved = static_cast<Vec3*>(e->work);
        if (saved == nullptr) continue;
        Model* ma = ModelOf(e->nodeA);
        Model* mb = ModelOf(e->nodeB);
        for (uint32_t k = 0; k < e->countOrAxis; ++k) {
            const VertexJoinPair& p = e->pairs[k];
            SetVertex(ma, p.vertexA, saved[kSavedPerPair * k + 0], saved[kSavedPerPair * k + 1]);
            SetVertex(mb, p.vertexB, saved[kSavedPerPair * k + 2], saved[kSavedPerPair * k + 3]);
        }
        kvRefreshModelBuffers(ma);
        kvRefreshModelBuffers(mb);
        FreeMemory(saved);
        e->work = nullptr;
    }
}

} // namespace

void AcquireNpcJoins(VertexJoinEntry* joins) {
    if (joins == nullptr) return;
    if (JoinUse* u = FindUse(joins)) {
        ++u->users;
        return;
    }
    JoinUse* slot = FindUse(nullptr);
    if (slot == nullptr) return; // never welded: the model stays as the data has it
    *slot = {joins, 1};
    SaveJoins(joins);
}

void ReleaseNpcJoins(VertexJoinEntry* joins) {
    if (joins == nullptr) return;
    JoinUse* u = FindUse(joins);
    if (u == nullptr || --u->users > 0) return;
    RestoreJoins(joins);
    *u = {};
}

void JoinNpcVertexes(uint32_t nodeCount, const Action* action, VertexJoinEntry* joins, float frame) {
    if (action == nullptr || joins == nullptr || FindUse(joins) == nullptr) return;
    const int32_t last = nodeCount > 0 ? static_cast<int32_t>(nodeCount) - 1 : -2;
    if (CalcMotionNodeMatrices(nullptr, action, frame, last, nullptr) == 0) return;
    for (VertexJoinEntry* e = joins; e->base != nullptr; ++e) {
        const auto* saved = static_cast<const Vec3*>(e->work);
        if (e->base != action->object || saved == nullptr) continue;
        Matrix a, b;
        if (GetMotionNodeMatrix(e->nodeNumberA, &a) == 0 || GetMotionNodeMatrix(e->nodeNumberB, &b) == 0) continue;
        // From A's space into B's.
        Matrix bInverse = b;
        kvInvertMatrix(&bInverse);
        Model* ma = ModelOf(e->nodeA);
        Model* mb = ModelOf(e->nodeB);
        for (uint32_t k = 0; k < e->countOrAxis; ++k) {
            const VertexJoinPair& p = e->pairs[k];
            const Vec3 pa = saved[kSavedPerPair * k + 0], na = saved[kSavedPerPair * k + 1];
            SetVertex(ma, p.vertexA, pa, na);
            const Vec3 world = land::TransformPoint(a, pa), worldNormal = land::TransformVector(a, na);
            SetVertex(mb, p.vertexB, land::TransformPoint(bInverse, world), land::TransformVector(bInverse, worldNormal));
        }
        kvRefreshModelBuffers(ma);
        kvRefreshModelBuffers(mb);
    }
}
