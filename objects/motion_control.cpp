/*
 * Plays an object's motions from a table: it advances the frame by the play mode of each entry and
 * blends from one motion to the next. A blend is itself a small motion of two keys per node, built
 * in memory owned by the control. UpdateMotionControl moves the state and the frame;
 * UpdateMotionNodeLinks then uses both to pose the tree and move linked vertices, so that seams
 * between nodes stay closed. Owners ask for a motion by setting requested, and current follows
 * when the change begins.
 */
#include "objects/motion_control.h"

#include <cmath>
#include <cstring>

#include "core/heap.h"
#include "core/work.h"
#include "objects/node_matrices.h"
#include "platform/kv/matrix_stack.h"

// One byte shared by all controls. Allocating or setting up any control clears it, so it does not
// tell which control set a bit.
uint8_t MotionControlStatus = 0;

namespace {

constexpr uint32_t kFadeKindSlots = 3; // pointers (and counts) per node in the key block

// Depth-first node order of a tree (a node, its children, then its siblings).
int32_t listNodes(ObjectNode* node, ObjectNode** out, int32_t n, int32_t limit) {
    // Siblings are walked by the loop and children by recursion: a root with children A and B,
    // where A has a child C, gives root, A, C, B. The motions' key records are matched to nodes by
    // this order.
    for (; node && n < limit; node = node->sibling) {
        out[n++] = node;
        n = listNodes(node->child, out, n, limit);
    }
    return n;
}

// Lists at most 256 nodes, so an index that is found fits the byte the links keep it in.
int32_t nodeIndex(ObjectNode* tree, const ObjectNode* node) {
    ObjectNode* nodes[256];
    const int32_t n = listNodes(tree, nodes, 0, 256);
    for (int32_t i = 0; i < n; ++i) {
        if (nodes[i] == node) return i;
    }
    return -1;
}

// The motion number is not checked against the table's length; it must be valid whenever a table
// is set.
const MotionTableEntry* entryOf(const MotionControl* r, uint16_t motion) { return r->table ? &r->table[motion] : nullptr; }

uint32_t frameCountOf(const MotionTableEntry* e) {
    return (e && e->action && e->action->motion) ? e->action->motion->frameCount : 0;
}

Motion* fadeMotion(const MotionControl* r) { return r->fadeAction ? r->fadeAction->motion : nullptr; }

bool hasScaleKeys(const Motion* m) { return m && MotionKeyKindCount(m) == 3; }

// The node's value of one kind, from the motion's keys or the node's own pose.
void nodeValue(const MotionKeyEntry* rec, uint32_t k, uint32_t kind, float frame, uint32_t frameCount,
               const ObjectNode* node, MotionKeyVector* out) {
    out->frame = 0;
    float v[3];
    int32_t a[3];
    // A node's record holds k list pointers followed by k counts: with k = 3 the angles (kind 1)
    // have their list in entry 1 and their count in entry 4.
    const void* list = (rec && kind < k) ? rec[kind].list : nullptr;
    const uint32_t count = (rec && kind < k) ? static_cast<uint32_t>(rec[k + kind].count) : 0;
    // When there is nothing to interpolate, the node's own pose below stands in. Angles are
    // integers and the other kinds floats, hence the two buffers.
    if (InterpolateMotionKey(list, count, kind, frame, frameCount, v, a)) {
        if (kind == 1) std::memcpy(&out->x, a, sizeof a);
        else std::memcpy(&out->x, v, sizeof v);
        return;
    }
    if (kind == 0) std::memcpy(&out->x, &node->position, sizeof(Vec3));
    else if (kind == 1) std::memcpy(&out->x, node->rotation, sizeof node->rotation);
    else std::memcpy(&out->x, &node->scale, sizeof(Vec3));
}

void releaseFade(MotionControl* r) {
    // The key lists are reached through the motion and its key block, so they must go first.
    FreeMotionFadeKeys(r);
    if (Motion* m = fadeMotion(r)) {
        FreeMemory(m->keys);
        FreeMemory(m);
    }
    FreeMemory(r->fadeAction);
    r->fadeAction = nullptr;
}

// Does nothing when a fade exists. If one of the three allocations fails, fadeAction stays null,
// and motions then change without a blend.
void allocateFade(MotionControl* r) {
    if (r->fadeAction) return;
    auto* action = static_cast<Action*>(AllocMemoryZero(1, sizeof(Action)));
    auto* motion = static_cast<Motion*>(AllocMemoryZero(1, sizeof(Motion)));
    // Sized for three kinds on every node, so the block serves fades with or without scale keys
    // and is never reallocated.
    auto* keys = static_cast<MotionKeyEntry*>(AllocMemoryZero(kMotionFadeNodeLimit * 2 * kFadeKindSlots, sizeof(MotionKeyEntry)));
    if (!action || !motion || !keys) {
        FreeMemory(action);
        FreeMemory(motion);
        FreeMemory(keys);
        return;
    }
    motion->keys = keys;
    // Two frames, 0 and 1, so during a fade the control's frame is also the share of the blend
    // done.
    motion->frameCount = 2;
    motion->kindMask = kKeyPosition | kKeyAngles;
    motion->listWord = 2;
    action->motion = motion;
    const MotionTableEntry* e = entryOf(r, r->requested);
    action->object = e && e->action ? e->action->object : nullptr;
    r->fadeAction = action;
}

// Wraps a frame into [0, n).
float wrapFrame(float frame, float n) {
    // fmod keeps the sign of the frame, so a negative one needs n added: -1.5 with n = 20 becomes
    // 18.5.
    float f = std::fmod(frame, n);
    if (f < 0.0f) f += n;
    return f;
}

} // namespace

MotionControl* AllocMotionControl(TaskWork* work, uint32_t size) {
    // Owners may ask for a larger record that begins with a MotionControl; a smaller size is
    // raised to fit one.
    if (size < sizeof(MotionControl)) size = sizeof(MotionControl);
    auto* r = static_cast<MotionControl*>(AllocMemoryZero(1, size));
    if (!r) return nullptr;
    if (work) work->flags |= 0x0001;
    MotionControlStatus = 0;
    return r;
}

// Reads current and state, so both must be set before the call. A backwards motion of 30 frames
// starts at 29, the others at 0.
void SetMotionStartFrame(MotionControl* record) {
    const MotionTableEntry* e = entryOf(record, record->current);
    const uint32_t n = frameCountOf(e);
    record->frame = (record->state == kMotionBackwardsThenNext && n > 0) ? static_cast<float>(n - 1) : 0.0f;
}

void StartNextMotion(MotionControl* record, const MotionTableEntry* table, uint16_t motion) {
    const uint16_t next = table[motion].nextMotion;
    // Both numbers are set together, so the next update sees no change of motion and the follow-up
    // starts without a fade.
    record->requested = record->current = next;
    record->state = table[next].playMode;
    SetMotionStartFrame(record);
}

void FreeMotionFadeKeys(MotionControl* record) {
    Motion* m = fadeMotion(record);
    if (!m || !m->keys) return;
    // Every list the block can hold, so nothing leaks when the request changed.
    const uint32_t kf = static_cast<uint32_t>(MotionKeyKindCount(m));
    // The step from node to node depends on the kind count the lists were stored with, so this
    // must run before that count changes. The second test keeps the walk inside the block.
    for (uint32_t node = 0; node < kMotionFadeNodeLimit && kf * 2 * (node + 1) <= kMotionFadeNodeLimit * 2 * kFadeKindSlots; ++node) {
        MotionKeyEntry* rec = m->keys + node * 2 * kf;
        for (uint32_t kind = 0; kind < kf; ++kind) {
            FreeMemory(const_cast<void*>(rec[kind].list));
            rec[kind].list = nullptr;
            rec[kf + kind].count = 0;
        }
    }
}

// Key 0 is the pose of the current motion at the frame it has reached, key 1 the first key of the
// requested one. It must therefore run before current and frame are overwritten.
void BuildMotionFade(MotionControl* record) {
    Motion* fade = fadeMotion(record);
    const MotionTableEntry* from = entryOf(record, record->current);
    const MotionTableEntry* to = entryOf(record, record->requested);
    if (!fade || !from || !to || !from->action || !to->action || !to->action->object) return;
    // Frees the old lists while the fade motion still has the kind count they were laid out with;
    // the new count is set further down.
    FreeMotionFadeKeys(record);
    const Motion* cur = from->action->motion;
    const Motion* req = to->action->motion;
    const uint32_t kc = cur ? static_cast<uint32_t>(MotionKeyKindCount(cur)) : 0;
    const uint32_t kr = req ? static_cast<uint32_t>(MotionKeyKindCount(req)) : 0;
    // Scale is blended if either motion has scale keys; a side without them uses the node's own
    // scale.
    const uint32_t kf = (hasScaleKeys(cur) || hasScaleKeys(req)) ? 3 : 2;
    fade->kindMask = kf == 3 ? (kKeyPosition | kKeyAngles | kKeyScale) : (kKeyPosition | kKeyAngles);
    fade->listWord = static_cast<uint16_t>(kf);
    record->fadeAction->object = to->action->object;

    ObjectNode* nodes[kMotionFadeNodeLimit];
    const int32_t limit = to->nodeNumber < kMotionFadeNodeLimit ? to->nodeNumber : kMotionFadeNodeLimit;
    const int32_t n = listNodes(to->action->object, nodes, 0, limit);
    const MotionKeyEntry* curRec = cur ? cur->keys : nullptr;
    const MotionKeyEntry* reqRec = req ? req->keys : nullptr;
    const uint32_t curFrames = cur ? cur->frameCount : 0;
    for (int32_t i = 0; i < n; ++i) {
        MotionKeyEntry* out = fade->keys + static_cast<size_t>(i) * 2 * kf;
        for (uint32_t kind = 0; kind < kf; ++kind) {
            const bool curKeys = curRec && kind < kc && curRec[kind].list && curRec[kc + kind].count;
            const bool reqKeys = reqRec && kind < kr && reqRec[kind].list && reqRec[kr + kind].count;
            out[kind].list = nullptr;
            out[kf + kind].count = 0;
            // Without keys on either side there is nothing to blend, so the entry stays empty and
            // no memory is spent on it.
            if (!curKeys && !reqKeys) continue;
            auto* keys = static_cast<MotionKeyVector*>(AllocMemory(2 * sizeof(MotionKeyVector)));
            if (!keys) continue;
            nodeValue(curRec, kc, kind, record->frame, curFrames, nodes[i], &keys[0]);
            if (reqKeys) std::memcpy(&keys[1], reqRec[kind].list, sizeof(MotionKeyVector));
            else nodeValue(nullptr, 0, kind, 0.0f, 0, nodes[i], &keys[1]);
            keys[0].frame = 0;
            keys[1].frame = 1;
            if (kind == 1) {
                // The fade turns the shorter way.
                auto* r0 = reinterpret_cast<MotionKeyRotation*>(&keys[0]);
                auto* r1 = reinterpret_cast<MotionKeyRotation*>(&keys[1]);
                int32_t* a = &r0->x;
                int32_t* b = &r1->x;
                // The difference is cut to 16 bits and read as signed, so no axis turns more than
                // half a circle. From 61440 to 4096 the plain difference is -57344; it wraps to
                // 8192, and the end key becomes 69632, the same angle reached by the short way.
                for (int c = 0; c < 3; ++c) b[c] = a[c] + static_cast<int16_t>(static_cast<uint16_t>(b[c] - a[c]));
            }
            out[kind].list = keys;
            out[kf + kind].count = 2;
        }
        // Each motion moves on by its own record size, since the two may hold different numbers of
        // kinds.
        if (curRec) curRec += 2 * kc;
        if (reqRec) reqRec += 2 * kr;
    }
}

void UpdateMotionControl(Task*, MotionControl* r) {
    r->previous = r->current;
    if (r->state != kMotionRelease) {
        // A request made during a fade does not restart it: the fade runs on with the new entry's
        // step, and the change begins on the pass after it ends.
        if (r->requested != r->current && r->state != kMotionFading) {
            r->state = kMotionChange;
            r->framesInMotion = 0;
        } else {
            ++r->framesInMotion;
        }
    }
    if (!r->table) return;
    const MotionTableEntry* e = entryOf(r, r->requested);
    const float n = static_cast<float>(frameCountOf(e));
    switch (r->state) {
    // Takes a pass of its own; the first motion begins on the next one through the change state.
    case kMotionSetUp:
        r->frame = 0.0f;
        r->current = r->requested;
        r->state = kMotionChange;
        allocateFade(r);
        MotionControlStatus = 0;
        return;
    case kMotionChange: {
        const MotionTableEntry* cur = entryOf(r, r->current);
        const bool sameTree = cur && cur->action && e->action && cur->action->object == e->action->object;
        // A blend needs the same object tree on both sides, because keys are matched node by node.
        // Otherwise the frame starts at 1, and the fading case just below ends the change in this
        // same pass.
        if (e->blendStep != 1.0f && sameTree && r->fadeAction) {
            BuildMotionFade(r);
            r->frame = 0.0f;
        } else {
            r->frame = 1.0f;
        }
        r->current = r->requested;
        r->state = kMotionFading;
        [[fallthrough]];
    }
    case kMotionFading:
        // The pass that starts the fade already takes a step: with blendStep 0.25 the frame
        // reaches 1 on the fourth pass, and the motion's own play mode takes over.
        r->frame += e->blendStep;
        if (r->frame >= 1.0f) {
            r->state = e->playMode;
            FreeMotionFadeKeys(r);
            SetMotionStartFrame(r);
        }
        return;
    default:
        break;
    }
    // A motion without frames stays where it is.
    if (n <= 0.0f && r->state != kMotionRelease) return;
    switch (r->state) {
    case kMotionLoop:
        r->frame += e->frameStep;
        if (r->frame >= n) {
            // Keeps the part beyond the end: with 20 frames and a step of 1, 19.5 goes to 20.5 and
            // wraps to 0.5.
            r->frame = wrapFrame(r->frame, n);
            MotionControlStatus |= kMotionStatusWrapped;
        }
        break;
    case kMotionOnceThenNext:
        r->frame += e->frameStep;
        // The last frame is n - 1, so a motion of 30 frames hands over on reaching 29.
        if (r->frame >= n - 1.0f) {
            StartNextMotion(r, r->table, r->current);
            MotionControlStatus |= kMotionStatusWrapped;
        }
        break;
    case kMotionBackwardsThenNext:
        r->frame -= e->frameStep;
        if (r->frame < 0.0f) {
            StartNextMotion(r, r->table, r->current);
            MotionControlStatus |= kMotionStatusWrapped;
        }
        break;
    case kMotionLoopAtSpeed:
        r->frame += e->frameStep * r->speed;
        // The speed may be negative, so both ends wrap. This mode does not set the wrapped bit.
        if (r->frame >= n || r->frame < 0.0f) r->frame = wrapFrame(r->frame, n);
        break;
    case kMotionByRatio:
        // Here outsideValue is a share of the whole length: 0.5 of 40 frames shows frame 20. In
        // kMotionOnceAtStep the same field is the step per pass.
        r->frame = n * r->outsideValue;
        break;
    case kMotionOnceAtStep:
        r->frame += r->outsideValue;
        if (r->frame >= n - 1.0f) StartNextMotion(r, r->table, r->current);
        break;
    case kMotionRelease:
        // Frees the fade but not the control. The state stays kMotionRelease, and the test makes
        // later passes do nothing.
        if (r->fadeAction) releaseFade(r);
        break;
    case kMotionOnceAndHold:
        r->frame += e->frameStep;
        if (r->frame >= n - 1.0f) {
            r->frame = n - 1.0f;
            MotionControlStatus ^= kMotionStatusHeld;
        }
        break;
    default:
        break;
    }
}

namespace {

// Null when the node has no model, the index is past its vertices or the array is missing; the
// copy helpers skip such a vertex.
Vec3* vertexOf(ObjectNode* node, uint16_t index, bool normal) {
    auto* m = node ? static_cast<Model*>(node->model) : nullptr;
    if (!m || index >= m->vertexCount) return nullptr;
    Vec3* array = normal ? m->normals : m->points;
    return array ? &array[index] : nullptr;
}

void copyVec(float* dst, const Vec3* src) {
    if (src) std::memcpy(dst, src, sizeof(Vec3));
}
void restoreVec(Vec3* dst, const float* src) {
    if (dst) std::memcpy(dst, src, sizeof(Vec3));
}

void saveOrRestoreLink(MotionNodeLink* l, bool save) {
    for (uint32_t p = 0; p < l->pairCount; ++p) {
        // Twelve floats per pair: the point and normal of a's vertex, then those of b's, at
        // offsets 0, 3, 6 and 9.
        float* s = l->saved + p * 12;
        Vec3* v[4] = {vertexOf(l->a, l->pairs[p * 2], false), vertexOf(l->a, l->pairs[p * 2], true),
                      vertexOf(l->b, l->pairs[p * 2 + 1], false), vertexOf(l->b, l->pairs[p * 2 + 1], true)};
        for (int k = 0; k < 4; ++k) {
            if (save) copyVec(s + k * 3, v[k]);
            else restoreVec(v[k], s + k * 3);
        }
    }
}

// Treats p as a row vector. A point uses w = 1; a normal uses w = 0, which leaves out the matrix's
// translation.
Vec3 rowTransform(const Matrix& m, Vec3 p, float w) {
    const float* a = m.m;
    return {p.x * a[0] + p.y * a[4] + p.z * a[8] + w * a[12], p.x * a[1] + p.y * a[5] + p.z * a[9] + w * a[13],
            p.x * a[2] + p.y * a[6] + p.z * a[10] + w * a[14]};
}

} // namespace

// linkState 0 saves the vertices and moves to 1, 1 joins them each pass, and 2 or more puts them
// back and frees the copies. The link array ends at an entry with a null object. The vertices are
// changed in the models themselves, so they stay altered until they are put back.
void UpdateMotionNodeLinks(Task*, MotionControl* r) {
    if (!r->links || !r->table) return;
    if (r->linkState == 0) {
        r->linkState = 1;
        for (MotionNodeLink* l = r->links; l->object; ++l) {
            // A link without pairs still gets one float, so a null saved means that the allocation
            // failed, or that the link was already released.
            l->saved = static_cast<float*>(AllocMemoryZero(l->pairCount ? l->pairCount * 12u : 1u, sizeof(float)));
            if (l->saved) saveOrRestoreLink(l, true);
            l->indexA = static_cast<uint8_t>(nodeIndex(l->object, l->a));
            l->indexB = static_cast<uint8_t>(nodeIndex(l->object, l->b));
        }
        return;
    }
    if (r->linkState >= 2) {
        for (MotionNodeLink* l = r->links; l->object; ++l) {
            if (!l->saved) continue;
            saveOrRestoreLink(l, false);
            FreeMemory(l->saved);
            l->saved = nullptr;
        }
        return;
    }
    const MotionTableEntry* e = entryOf(r, r->requested);
    // While fading, frame runs from 0 to 1 and fits only the fade's two keys, so the matrices must
    // come from that action.
    const Action* action = (r->state == kMotionFading && r->fadeAction) ? r->fadeAction : e->action;
    if (!action) return;
    Matrix identity;
    kvLoadIdentity(&identity);
    if (!CalcMotionNodeMatrices(&identity, action, r->frame, static_cast<int32_t>(e->nodeNumber) - 1, nullptr)) return;
    const MotionTableEntry* cur = entryOf(r, r->current);
    for (MotionNodeLink* l = r->links; l->object; ++l) {
        // A link is worked only while the current motion drives its own tree; the node matrices
        // belong to that tree's order.
        if (!cur || !cur->action || cur->action->object != l->object || !l->saved) continue;
        if (l->mode < 1 || l->mode > 3) continue;
        Matrix ma, mb;
        if (!GetMotionNodeMatrix(l->indexA, &ma) || !GetMotionNodeMatrix(l->indexB, &mb)) continue;
        // In modes 1 and 2 b's vertices follow a's; in mode 3 a's follow b's.
        const bool bFollows = l->mode != 3;
        Matrix leaderM = bFollows ? ma : mb, followerInv = bFollows ? mb : ma;
        kvInvertMatrix(&followerInv);
        Matrix t;
        // Takes a position from the leader's space to the tree's and from there into the
        // follower's, so the follower's vertex lands where the leader's does once both nodes are
        // posed.
        kvMatrixProduct(&t, &leaderM, &followerInv);
        for (uint32_t p = 0; p < l->pairCount; ++p) {
            const float* s = l->saved + p * 12;
            const uint16_t ia = l->pairs[p * 2], ib = l->pairs[p * 2 + 1];
            ObjectNode* leader = bFollows ? l->a : l->b;
            ObjectNode* follower = bFollows ? l->b : l->a;
            const uint16_t il = bFollows ? ia : ib, ifw = bFollows ? ib : ia;
            const float* ls = bFollows ? s : s + 6;
            Vec3* lv = vertexOf(leader, il, false);
            Vec3* ln = vertexOf(leader, il, true);
            // The leader starts from its saved values each time, so changes do not add up from
            // pass to pass.
            restoreVec(lv, ls);
            restoreVec(ln, ls + 3);
            Vec3* fv = vertexOf(follower, ifw, false);
            Vec3* fn = vertexOf(follower, ifw, true);
            if (fv && lv) *fv = rowTransform(t, *lv, 1.0f);
            if (fn && ln) *fn = rowTransform(t, *ln, 0.0f);
        }
    }
}
