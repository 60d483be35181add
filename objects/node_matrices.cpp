/*
 * Evaluates a motion by walking the node tree depth first on the matrix stack, so a child's matrix
 * builds on its parent's. CalcMotionNodeMatrices checks the input and sets the shared walk state
 * (key cursor, kind count, reduced frame, node limit) before the recursive walk consumes it. The
 * results stay in NodeMatrices, where GetMotionNodeMatrix reads them until the next calculation
 * overwrites them. Because that state is shared, one evaluation has to finish, and its matrices be
 * used or copied out, before another starts.
 */
#include "objects/node_matrices.h"

#include <bit>
#include <cmath>

#include "core/math/morph.h"
#include "platform/kv/matrix_stack.h"

NodeMatrixBuffer NodeMatrices;

namespace {

constexpr uint32_t kKindPosition = 0;
constexpr uint32_t kKindAngle = 1;
constexpr uint32_t kKindScale = 2;

// Cursor into the motion's key entries. A node owns 2 * k of them: k list entries, then k counts
// for the same kinds. It is null for a motion without keys, and the nodes then take their own
// stored pose.
const MotionKeyEntry* NodeRecord = nullptr;
uint32_t KindCount = 0;
float EvalFrame = 0.0f;
uint32_t EvalFrameCount = 0;

const ObjectNode* CalcMotionNodeMatrixRec(const ObjectNode* node) {
    // Counting comes before the check, so the excess node is taken back. The null result also ends
    // the parent's loop over siblings.
    if (++NodeMatrices.nodeCount > NodeMatrices.limit) {
        NodeMatrices.nodeCount = NodeMatrices.limit;
        return nullptr;
    }
    kvPushMatrixDup();
    const uint32_t k = KindCount;
    for (uint32_t kind = 0; kind < k; ++kind) {
        const void* list = NodeRecord ? NodeRecord[kind].list : nullptr;
        const uint32_t count = NodeRecord ? static_cast<uint32_t>(NodeRecord[k + kind].count) : 0;
        float v[3];
        int32_t a[3];
        const bool keyed = list && InterpolateMotionKey(list, count, kind, EvalFrame, EvalFrameCount, v, a);
        switch (kind) {
        case kKindPosition:
            // With two kinds an unkeyed node is moved by its own position even if kNodeNoTranslate
            // is set; the flag counts only with three kinds.
            if (keyed) kvTranslate(nullptr, v[0], v[1], v[2]);
            else if (k == 2 || !(node->flags & kNodeNoTranslate))
                kvTranslate(nullptr, node->position.x, node->position.y, node->position.z);
            break;
        case kKindAngle:
            if (keyed) kvRotateXYZ(nullptr, a[0], a[1], a[2]);
            else if (!(node->flags & kNodeNoRotate))
                kvRotateXYZ(nullptr, node->rotation[0], node->rotation[1], node->rotation[2]);
            break;
        default:
            if (keyed) kvScale(nullptr, v[0], v[1], v[2]);
            else if (!(node->flags & kNodeNoScale)) kvScale(nullptr, node->scale.x, node->scale.y, node->scale.z);
            break;
        }
    }
    // A motion of two kinds has no scale pass in the loop, so the node's own scale is applied
    // here, after translation and rotation as with three kinds.
    if (k == 2 && !(node->flags & kNodeNoScale)) kvScale(nullptr, node->scale.x, node->scale.y, node->scale.z);
    // Must advance before the children are walked, since their entries follow in depth-first
    // order. With k = 3 the step is six entries.
    if (NodeRecord) NodeRecord += 2 * k;
    kvGetMatrix(&NodeMatrices.matrices[NodeMatrices.nodeCount - 1]);
    const ObjectNode* c = node->child;
    while (c) c = CalcMotionNodeMatrixRec(c);
    kvPopMatrix1();
    // The walk ends for good once the limit is reached.
    if (NodeMatrices.nodeCount >= NodeMatrices.limit && node->sibling) return nullptr;
    return node->sibling;
}

} // namespace

int32_t MotionKeyKindCount(const Motion* motion) { return std::popcount(static_cast<uint32_t>(motion->kindMask & 0x1F)); }

int32_t InterpolateMotionKey(const void* keys, uint32_t count, uint32_t kind, float frame, uint32_t frameCount,
                             float* outFloats, int32_t* outAngles) {
    if (!keys || count == 0) return 0;
    // Position, angle and scale keys are all a frame word and three values.
    const auto* vk = static_cast<const MotionKeyVector*>(keys);
    const auto* rk = static_cast<const MotionKeyRotation*>(keys);
    const float whole = static_cast<float>(static_cast<int32_t>(frame));
    uint32_t a = 0;
    while (a + 1 < count && static_cast<float>(vk[a + 1].frame) <= whole) ++a;
    uint32_t b;
    float t;
    // In a motion of 30 frames with a key at 29, frame 29.25 blends a quarter of the way to the
    // first key. If the last key lies earlier, t is 0 and that key is held.
    if (vk[a].frame + 1 == frameCount || a + 1 == count) {
        // From the key of the last frame the pose runs back to the first key.
        b = 0;
        t = vk[a].frame + 1 == frameCount ? frame - static_cast<float>(vk[a].frame) : 0.0f;
    } else {
        b = a + 1;
        t = (frame - static_cast<float>(vk[a].frame)) / static_cast<float>(vk[b].frame - vk[a].frame);
    }
    if (kind == kKindAngle) {
        const int32_t* av = &rk[a].x;
        const int32_t* bv = &rk[b].x;
        for (int i = 0; i < 3; ++i) {
            // The difference is wrapped to 16 bits so the turn takes the short way round: from
            // 0xF000 to 0x1000 it is +0x2000, not -0xE000.
            const int32_t diff = static_cast<int16_t>(static_cast<uint16_t>(bv[i] - av[i]));
            outAngles[i] = av[i] + static_cast<int32_t>(static_cast<float>(diff) * t);
        }
    } else {
        const float* av = &vk[a].x;
        const float* bv = &vk[b].x;
        for (int i = 0; i < 3; ++i) outFloats[i] = av[i] + (bv[i] - av[i]) * t;
    }
    return 1;
}

int32_t CalcMotionNodeMatrices(const Matrix* base, const Action* action, float frame, int32_t nodeIndex, Matrix* out) {
    // Cleared before the checks, so after a refused call GetMotionNodeMatrix returns 0 instead of
    // handing out matrices of an earlier model.
    NodeMatrices.nodeCount = 0;
    if (!action || !action->object || !action->motion) return 0;
    const Motion* motion = action->motion;
    const int32_t k = MotionKeyKindCount(motion);
    // A frame that cannot be brought into the motion is refused like a motion without frames.
    if (motion->frameCount == 0 || (k != 2 && k != 3) || !(std::fabs(frame) < 1.0e9f)) return 0;
    // The walk stops at the node asked for: index 5 gives a limit of 6. Index -1 gives 0 and skips
    // the walk, while other out-of-range indices allow the full buffer.
    NodeMatrices.limit = (nodeIndex < -1 || nodeIndex >= kNodeMatrixLimit) ? kNodeMatrixLimit : static_cast<uint32_t>(nodeIndex + 1);
    kvPushMatrix(nullptr);
    if (base) kvSetMatrix(nullptr, base);
    // Takes whole runs of the motion off the frame: frame 65 of a 30-frame motion becomes 5.
    const int64_t n = static_cast<int64_t>(frame) / static_cast<int64_t>(motion->frameCount);
    EvalFrame = frame - static_cast<float>(n * static_cast<int64_t>(motion->frameCount));
    EvalFrameCount = motion->frameCount;
    KindCount = static_cast<uint32_t>(k);
    NodeRecord = motion->keys;
    // The returned sibling is ignored, so siblings of the root itself are not evaluated.
    if (NodeMatrices.limit > 0) CalcMotionNodeMatrixRec(action->object);
    // A node the tree ends before has no matrix: the caller that asked for
    // it is told so rather than left with whatever its matrix held.
    bool written = true;
    if (out && nodeIndex >= 0) {
        written = static_cast<uint32_t>(nodeIndex) < NodeMatrices.nodeCount;
        if (written) *out = NodeMatrices.matrices[nodeIndex];
    }
    kvPopMatrix1();
    return written ? 1 : 0;
}

int32_t GetMotionNodeMatrix(uint32_t nodeIndex, Matrix* out) {
    if (nodeIndex >= NodeMatrices.nodeCount) return 0;
    *out = NodeMatrices.matrices[nodeIndex];
    return 1;
}

void JoinMotionVertexes(const ObjectNode* root, const Motion* motion, float frame, const JoinRecord* joins) {
    ObjectNode* nodes[kMaxJoinNodes];
    int32_t count = 0;
    ListJoinNodes(root, nodes, count);
    if (count == 0) return;
    const Action action{const_cast<ObjectNode*>(root), const_cast<Motion*>(motion)};
    // Asking for index count - 1 limits the walk to the listed nodes. List positions then serve as
    // matrix indices, so the list must be in the same depth-first order.
    if (!CalcMotionNodeMatrices(nullptr, &action, frame, count - 1, nullptr)) return;
    JoinPosedVertexes(nodes, count, joins,
                      [](int32_t n, Matrix* out) { return GetMotionNodeMatrix(static_cast<uint32_t>(n), out) != 0; });
}
