/*
 * Plays a player's motions frame by frame, blends each new motion in from the present pose, and
 * poses the node tree to place tagged points and close welded seams. UpdatePlayerMotionState
 * drives playback: set-up allocates the transition, a change fills it with two-key lists, the fade
 * runs its frame up to 1, and then the entry's own mode takes over. UpdatePlayerNodePoints reads
 * the mode, frame and current motion left by that, posing the transition while it fades and the
 * table's action otherwise. The transition owns its key lists, and they are freed before new ones
 * are built. The head and eye turners share nothing with this.
 */
#include "player/player_motion.h"

#include <cmath>
#include <algorithm>
#include <cstring>

// The node matrix buffer comes before the game helpers, whose older array of
// the same name hides its type.
#include "objects/node_matrices.h"

#include "core/heap.h"
#include "core/math/game_math.h"
#include "core/work.h"
#include "events/vertex_join.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_buffers.h"
#include "player/land/land_math.h"
#include "player/player_slots.h"

namespace {

constexpr float kNoBlend = 1.0f;
constexpr uint16_t kKeyTypeMoveTurn = kKeyPosition | kKeyAngles;
constexpr uint16_t kKeyTypeWithScale = kKeyPosition | kKeyAngles | kKeyScale;

const PlayerMotionEntry& entryOf(const MotionStateRecord* s, uint16_t motion) { return s->table[motion]; }

// Blend keys are matched by node index, so two motions may blend when these pointers are equal.
// Two entries without an action compare equal as null, and BuildMotionBlend then leaves the lists
// empty.
ObjectNode* treeOf(const PlayerMotionEntry& e) { return e.action ? e.action->object : nullptr; }

// Zero stands for no motion: wrapFrame then holds the frame at 0, and oneShotEnd is true from
// frame -1 upwards.
float frameCountOf(const PlayerMotionEntry& e) {
    return e.action && e.action->motion ? static_cast<float>(e.action->motion->frameCount) : 0.0f;
}

// Keeps the fraction when it wraps: with n = 30, frame 31.5 becomes 1.5 and -0.5 becomes 29.5.
// Without the test for n, a length of zero would keep the loops running for ever.
float wrapFrame(float frame, float n) {
    if (n <= 0.0f) return 0.0f;
    while (frame >= n) frame -= n;
    while (frame < 0.0f) frame += n;
    return frame;
}

// Frames count from 0, so a motion of 30 frames is through at 29, while the looping modes wrap at
// 30.
bool oneShotEnd(float frame, float n) { return frame >= n - 1.0f; }

// Frees from the inside out: the lists are found through the key table and the table through the
// record. Clearing the pointer lets this run again on each update while the mode stays out of
// range.
void releaseTransition(MotionStateRecord* s) {
    FreeMotionBlendKeys(s);
    if (s->transition) {
        FreeMemory(s->transition->keys);
        FreeMemory(s->transition);
    }
    s->transition = nullptr;
}

void setUp(MotionStateRecord* s) {
    s->current = s->requested;
    s->mode = kMotionChange;
    s->savedFrame = 0.0f;
    s->frame = 0.0f;
    // A later set-up keeps the transition it already has, so the record is allocated once until it
    // is released. If allocation fails, motions still play: BuildMotionBlend returns early and
    // UpdatePlayerNodePoints falls back to the table's action.
    if (s->transition) return;
    auto* t = static_cast<MotionTransition*>(AllocMemoryZero(1, sizeof(MotionTransition)));
    if (!t) return;
    // Six entries per node cover the widest layout, three lists and three counts, so a blend that
    // gains the scale channel needs no new table.
    t->keys = static_cast<MotionKeyEntry*>(AllocMemoryZero(kTransitionNodes * 6, sizeof(MotionKeyEntry)));
    if (!t->keys) {
        FreeMemory(t);
        return;
    }
    t->header.keys = t->keys;
    t->header.frameCount = 2;
    t->header.kindMask = kKeyTypeMoveTurn;
    t->header.listWord = 2;
    t->channels = 2;
    t->action = {treeOf(entryOf(s, s->requested)), &t->header};
    s->transition = t;
}

// Continues a transition; once it is through, the new motion's own mode runs.
void runTransition(MotionStateRecord* s) {
    const PlayerMotionEntry& e = entryOf(s, s->current);
    // With a step of 0.25 the fade ends on the fourth call, and the first call comes in the same
    // update as the change. A caller that wants no blend sets the frame to 1.0 beforehand, which
    // ends it at once.
    s->frame += e.startBlendStep;
    if (s->frame < 1.0f) return;
    s->mode = e.modeAfterStart;
    FreeMotionBlendKeys(s);
    // Must follow the mode assignment, as the starting frame is chosen by the new mode.
    SetMotionFrameForMode(s);
}

// The value of one channel of a node at a frame, or the node's own pose.
void channelValue(const Motion* m, uint32_t node, uint32_t kind, float frame, const ObjectNode* own, float* f,
                  int32_t* a, bool first) {
    bool found = false;
    if (m && (m->kindMask & (1u << kind))) {
        const uint32_t k = static_cast<uint32_t>(MotionKeyKindCount(m));
        uint32_t slot = 0;
        // Entries exist just for the kinds in the mask, so the slot is the number of lower bits
        // set. With bits 0 and 2 set, kind 2 is in slot 1.
        for (uint32_t b = 0; b < kind; ++b) slot += (m->kindMask >> b) & 1;
        // A node takes k list entries followed by k entries that hold the counts, hence the stride
        // of 2 * k and the count at k + slot.
        const MotionKeyEntry* rec = m->keys + node * 2 * k;
        const void* list = rec[slot].list;
        const uint32_t count = static_cast<uint32_t>(rec[k + slot].count);
        if (list && count) {
            // The first key is copied without interpolation, read both as a vector and as a
            // rotation. The caller must use the one that fits the kind; the other holds
            // reinterpreted bits.
            if (first) {
                const auto* vk = static_cast<const MotionKeyVector*>(list);
                f[0] = vk->x, f[1] = vk->y, f[2] = vk->z;
                const auto* rk = static_cast<const MotionKeyRotation*>(list);
                a[0] = rk->x, a[1] = rk->y, a[2] = rk->z;
                found = true;
            } else {
                found = InterpolateMotionKey(list, count, kind, frame, m->frameCount, f, a) != 0;
            }
        }
    }
    if (found) return;
    // A channel without keys takes the node's own pose, so a blend between a motion that drives
    // the node and one that doesn't still has two end values.
    if (kind == 0) f[0] = own->position.x, f[1] = own->position.y, f[2] = own->position.z;
    if (kind == 1) a[0] = own->rotation[0], a[1] = own->rotation[1], a[2] = own->rotation[2];
    if (kind == 2) f[0] = own->scale.x, f[1] = own->scale.y, f[2] = own->scale.z;
}

// Finds the record the same way as channelValue. It lets BuildMotionBlend leave a channel empty
// when neither motion drives it.
bool hasKeys(const Motion* m, uint32_t node, uint32_t kind) {
    if (!m || !(m->kindMask & (1u << kind)) || !m->keys) return false;
    const uint32_t k = static_cast<uint32_t>(MotionKeyKindCount(m));
    uint32_t slot = 0;
    for (uint32_t b = 0; b < kind; ++b) slot += (m->kindMask >> b) & 1;
    const MotionKeyEntry* rec = m->keys + node * 2 * k;
    return rec[slot].list && rec[k + slot].count;
}

} // namespace

// Advances playback by one frame. The end flag is cleared first, so it reports an ending reached
// in this very update, and the previous motion is noted before anything can change the current
// one.
void UpdatePlayerMotionState(MotionStateRecord* s) {
    s->previous = s->current;
    s->endFlag = 0;
    // A request made during a fade waits until the motion's own mode runs. While fading, the frame
    // measures blend progress, and BuildMotionBlend would wrongly sample the current motion at
    // that value.
    const bool settled = s->mode >= kMotionChange && s->mode <= kMotionExternalFrame && s->mode != kMotionFading;
    if (s->requested != s->current && settled) {
        s->mode = kMotionChange;
        s->frameCounter = 0;
    } else {
        ++s->frameCounter;
    }
    // A mode outside the range is the way to release the transition; it comes before the table
    // test so that it works without a table.
    if (s->mode < 0 || s->mode > kMotionExternalFrame) {
        releaseTransition(s);
        return;
    }
    if (!s->table) return;
    const PlayerMotionEntry& e = entryOf(s, s->current);
    const float n = frameCountOf(e);
    switch (s->mode) {
    case kMotionSetUp:
        setUp(s);
        return;
    case kMotionChange: {
        const PlayerMotionEntry& r = entryOf(s, s->requested);
        if (r.startBlendStep != kNoBlend && treeOf(r) == treeOf(e)) {
            // Samples the old motion at the present frame, so the frame reset and the change of
            // current must come after it.
            StartMotionTransition(s);
            s->frame = 0.0f;
        } else {
            s->frame = 1.0f;
        }
        s->current = s->requested;
        s->mode = kMotionFading;
        s->followUp = r.followUp;
        runTransition(s);
        return;
    }
    case kMotionFading:
        runTransition(s);
        return;
    case kMotionLoop:
        s->frame = wrapFrame(s->frame + e.speed, n);
        return;
    case kMotionOnceThenNext:
        s->frame += e.speed;
        if (oneShotEnd(s->frame, n)) EnterFollowUpMotion(s, s->current);
        return;
    case kMotionOnceHold:
        s->frame += e.speed;
        // While the end is held, the next step passes it again and is pulled back, so with a
        // forward speed the end flag is raised on every held update.
        if (oneShotEnd(s->frame, n)) {
            s->frame = n - 1.0f;
            s->endFlag = 1;
        }
        return;
    case kMotionBackwardsThenNext:
        s->frame -= e.speed;
        if (s->frame < 0.0f) EnterFollowUpMotion(s, s->current);
        return;
    case kMotionBackwardsHold:
        s->frame -= e.speed;
        // Frame 0 itself is still shown; the end comes when a step goes below it.
        if (s->frame < 0.0f) {
            s->frame = 0.0f;
            s->endFlag = 1;
        }
        return;
    case kMotionOnceThenBlend: {
        s->frame += e.speed;
        if (!oneShotEnd(s->frame, n)) return;
        s->frameCounter = 0;
        const PlayerMotionEntry& f = entryOf(s, e.followUp);
        uint16_t taken = s->current;
        if (e.startBlendStep != kNoBlend && treeOf(f) == treeOf(e)) {
            // Set before the blend is built, since BuildMotionBlend takes its target from the
            // request. It also leaves no pending request once the fade is over.
            s->requested = e.followUp;
            StartMotionTransition(s);
            s->frame = 0.0f;
            taken = e.followUp;
        } else {
            s->frame = 1.0f;
        }
        s->current = taken;
        s->followUp = entryOf(s, taken).followUp;
        s->mode = kMotionFading;
        runTransition(s);
        return;
    }
    case kMotionLoopAtSpeed:
        // The source scales the entry's speed: 2.0 with a speed of 0.5 advances one frame. Without
        // a source the motion stands still.
        s->frame = wrapFrame(s->frame + (s->speedSource ? *s->speedSource : 0.0f) * e.speed, n);
        return;
    case kMotionLoopAtStep:
        s->frame = wrapFrame(s->frame + (s->stepSource ? *s->stepSource : 0.0f) * e.speed, n);
        return;
    case kMotionOnceAtStep:
        // The step is used as it is, without the entry's speed that the two looping variants
        // multiply in.
        s->frame += s->stepSource ? *s->stepSource : 0.0f;
        if (oneShotEnd(s->frame, n)) EnterFollowUpMotion(s, s->current);
        return;
    case kMotionExternalFrame:
        s->frame = wrapFrame(s->frame, n);
        return;
    default:
        return;
    }
}

// Cuts to the follow-up without a blend. Request and current are set together so that the next
// update doesn't take the switch for a new request.
void EnterFollowUpMotion(MotionStateRecord* s, uint16_t motion) {
    const uint16_t next = entryOf(s, motion).followUp;
    s->requested = s->current = next;
    s->mode = entryOf(s, next).modeAfterStart;
    s->followUp = entryOf(s, next).followUp;
    s->endFlag |= 1;
    SetMotionFrameForMode(s);
}

void SetMotionFrameForMode(MotionStateRecord* s) {
    switch (s->mode) {
    case kMotionBackwardsThenNext:
    case kMotionBackwardsHold:
        // Backwards modes start on the last frame, 29 for a motion of 30.
        s->frame = frameCountOf(entryOf(s, s->current)) - 1.0f;
        break;
    case kMotionLoop:
    case kMotionLoopAtSpeed:
    case kMotionLoopAtStep:
    case kMotionExternalFrame:
        // The saved frame serves for one start and is then cleared, so later loops begin at 0
        // unless it is set again.
        s->frame = s->savedFrame;
        s->savedFrame = 0.0f;
        break;
    default:
        s->frame = 0.0f;
        break;
    }
}

void StartMotionTransition(MotionStateRecord* s) { BuildMotionBlend(s); }

// Writes two keys per driven channel: the current motion at its present frame, then the first key
// of the requested one. Both indices must still name the old and new motion when this is called.
void BuildMotionBlend(MotionStateRecord* s) {
    MotionTransition* t = s->transition;
    if (!t || !s->table) return;
    const PlayerMotionEntry& from = entryOf(s, s->current);
    const PlayerMotionEntry& to = entryOf(s, s->requested);
    ObjectNode* tree = treeOf(to);
    const Motion* a = from.action ? from.action->motion : nullptr;
    const Motion* b = to.action ? to.action->motion : nullptr;
    const bool scale = (a && (a->kindMask & kKeyScale)) || (b && (b->kindMask & kKeyScale));
    // Must come before the channel count changes, because the lists are located with the old
    // stride; with the new one, some would be missed and lost.
    FreeMotionBlendKeys(s);
    // One motion with scale keys is enough for three channels; the other side then falls back to
    // its nodes' own scale.
    t->channels = scale ? 3 : 2;
    t->header.kindMask = scale ? kKeyTypeWithScale : kKeyTypeMoveTurn;
    t->header.listWord = static_cast<uint16_t>(t->channels);
    t->action.object = tree;
    static ObjectNode* nodes[kTransitionNodes + 1];
    // The first call just counts, so a tree too large for the fixed array is turned away before
    // the array is filled.
    const int32_t listed = tree ? ListObjectNodes(tree, nullptr) : 0;
    if (listed > kTransitionNodes || !tree) return;
    ListObjectNodes(tree, nodes);
    const uint32_t count = std::min<uint32_t>(to.nodeCount, static_cast<uint32_t>(listed));
    for (uint32_t i = 0; i < count; ++i) {
        // With three channels node 2 starts at entry 12, with two at entry 8.
        MotionKeyEntry* rec = t->keys + i * 2 * t->channels;
        for (uint32_t ch = 0; ch < t->channels; ++ch) {
            if (!hasKeys(a, i, ch) && !hasKeys(b, i, ch)) continue;
            auto* keys = static_cast<MotionKeyVector*>(AllocMemory(2 * sizeof(MotionKeyVector)));
            // A failed allocation leaves this channel's list null and its count zero, and the
            // remaining channels are still built.
            if (!keys) continue;
            float f0[3] = {}, f1[3] = {};
            int32_t a0[3] = {}, a1[3] = {};
            channelValue(a, i, ch, s->frame, nodes[i], f0, a0, false);
            channelValue(b, i, ch, 0.0f, nodes[i], f1, a1, true);
            keys[0].frame = 0;
            keys[1].frame = 1;
            if (ch == 1) {
                auto* rk = reinterpret_cast<MotionKeyRotation*>(keys);
                int32_t* k0 = &rk[0].x;
                int32_t* k1 = &rk[1].x;
                for (int c = 0; c < 3; ++c) {
                    // Angles are brought into the signed 16-bit range, then the second is
                    // unwrapped against the first. Plain interpolation from 28672 to -28672 would
                    // swing back through 0, though the two are just 8192 apart.
                    k0[c] = static_cast<int16_t>(a0[c]);
                    k1[c] = UnwrapAngleToward(k0[c], static_cast<int16_t>(a1[c]));
                }
            } else {
                keys[0].x = f0[0], keys[0].y = f0[1], keys[0].z = f0[2];
                keys[1].x = f1[0], keys[1].y = f1[1], keys[1].z = f1[2];
            }
            rec[ch].list = keys;
            rec[t->channels + ch].count = 2;
        }
    }
}

void FreeMotionBlendKeys(MotionStateRecord* s) {
    MotionTransition* t = s->transition;
    if (!t || !t->keys) return;
    // Every node's lists: the blend may have been built for a motion of more
    // nodes than the one requested now, whose lists would otherwise be lost.
    for (uint32_t i = 0; i < kTransitionNodes; ++i) {
        MotionKeyEntry* rec = t->keys + i * 2 * t->channels;
        for (uint32_t ch = 0; ch < t->channels; ++ch) {
            FreeMemory(const_cast<void*>(rec[ch].list));
            rec[ch].list = nullptr;
            rec[t->channels + ch].count = 0;
        }
    }
}

// ---- tagged points and welds ----

namespace {

// An index past the model's vertices, or no model, gives a zero vector instead of a read outside
// the array; setVertex ignores the same cases.
Vec3 weldVertex(const Model* m, uint16_t i) { return m && i < m->vertexCount ? m->points[i] : Vec3{0, 0, 0}; }
Vec3 weldNormal(const Model* m, uint16_t i) {
    return m && m->normals && i < m->vertexCount ? m->normals[i] : Vec3{0, 0, 0};
}
void setVertex(Model* m, uint16_t i, Vec3 p, Vec3 n) {
    if (!m || i >= m->vertexCount) return;
    m->points[i] = p;
    if (m->normals) m->normals[i] = n;
}

void restoreWeld(PlayerModelPoint& p, bool a, bool b) {
    auto* ma = p.nodeA ? static_cast<Model*>(p.nodeA->model) : nullptr;
    auto* mb = p.nodeB ? static_cast<Model*>(p.nodeB->model) : nullptr;
    for (uint32_t k = 0; k < p.pairsOrAxis; ++k) {
        // Four vectors belong to a pair, so pair 1 uses saved[4] to saved[7] with pairs[2] and
        // pairs[3].
        const Vec3* sv = p.saved + 4 * k;
        if (a) setVertex(ma, p.pairs[2 * k], sv[0], sv[1]);
        if (b) setVertex(mb, p.pairs[2 * k + 1], sv[2], sv[3]);
    }
}

void runWeld(PlayerModelPoint& p) {
    JoinVertexPairs(p.nodeA, p.nodeB, p.kind, p.indexA, p.indexB, p.pairsOrAxis, p.saved, p.pairs);
}

// The index is kept in a byte whose value 255 means unresolved, so a node not found and an index
// of 255 or more both end up as unresolved and are looked up again later.
uint8_t resolve(const PlayerModelPoint& p, const ObjectNode* node) {
    const int32_t i = p.action ? FindObjectNodeIndex(p.action->object, node) : -1;
    return i < 0 || i >= kNodeIndexUnresolved ? kNodeIndexUnresolved : static_cast<uint8_t>(i);
}

} // namespace

namespace {
// A node index below -1 evaluates the whole tree.
constexpr int32_t kAllNodes = -2;
} // namespace

// Set-up stores the welds' original vertices and places no points, so the first positions come
// with the next call. Release undoes the welds, and the running state poses the tree.
uint32_t UpdatePlayerNodePoints(TaskWork*, MotionWork*, PlayerWork* pw) {
    MotionStateRecord& s = pw->motion;
    PlayerModelPoint* list = s.points;
    if (s.pointState == 0) {
        for (PlayerModelPoint* p = list; p && p->action; ++p) {
            if (p->kind >= kPointTagged0) {
                p->indexA = resolve(*p, p->nodeA);
            } else if (p->kind != kPointNone) {
                p->saved = static_cast<Vec3*>(AllocMemory(p->pairsOrAxis * 4 * sizeof(Vec3)));
                const auto* ma = static_cast<const Model*>(p->nodeA->model);
                const auto* mb = static_cast<const Model*>(p->nodeB->model);
                // If the allocation failed the copy is skipped, and the null pointer later keeps
                // the weld from running or being restored.
                for (uint32_t k = 0; p->saved && k < p->pairsOrAxis; ++k) {
                    p->saved[4 * k] = weldVertex(ma, p->pairs[2 * k]);
                    p->saved[4 * k + 1] = weldNormal(ma, p->pairs[2 * k]);
                    p->saved[4 * k + 2] = weldVertex(mb, p->pairs[2 * k + 1]);
                    p->saved[4 * k + 3] = weldNormal(mb, p->pairs[2 * k + 1]);
                }
                p->indexA = resolve(*p, p->nodeA);
                p->indexB = resolve(*p, p->nodeB);
            }
        }
        s.pointState = 1;
        return 1;
    }
    if (s.pointState == 2) {
        for (PlayerModelPoint* p = list; p && p->action; ++p) {
            // The state stays at release, so this test makes a repeated call do nothing to welds
            // already given back.
            if (!p->saved) continue;
            restoreWeld(*p, true, true);
            kvRefreshModelBuffers(static_cast<Model*>(p->nodeA->model));
            kvRefreshModelBuffers(static_cast<Model*>(p->nodeB->model));
            FreeMemory(p->saved);
            p->saved = nullptr;
        }
        return 1;
    }
    if (!s.table) return 0;
    const PlayerMotionEntry& e = s.table[s.current];
    const Action* shown = s.mode == kMotionFading && s.transition ? &s.transition->action : e.action;
    // The pose is evaluated from the identity: the tagged points are in the
    // model's own frame, unturned and relative to the model's origin. Each
    // character places them as it places its drawn model: turned about z,
    // then x, then y by 0x8000 minus the yaw, and added to its body centre.
    // Welds work in any frame, as they go back through each node's inverse.
    Matrix base;
    kvLoadIdentity(&base);
    // The limit is the last index, so 20 nodes give 19.
    const int32_t lastNode = e.nodeCount > 0 ? static_cast<int32_t>(e.nodeCount) - 1 : kAllNodes;
    if (!CalcMotionNodeMatrices(&base, shown, s.frame, lastNode, nullptr)) return 0;
    for (PlayerModelPoint* p = list; p && p->action; ++p) {
        // An entry belongs to a tree: it runs in every motion posing that tree.
        if (!e.action || p->action->object != e.action->object || p->kind == kPointNone) continue;
        if (p->indexA == kNodeIndexUnresolved) p->indexA = resolve(*p, p->nodeA);
        if (p->indexA == kNodeIndexUnresolved) continue;
        if (p->kind >= kPointTagged0 && p->kind < kPointTagged0 + kTaggedPointCount) {
            Matrix m;
            if (!GetMotionNodeMatrix(p->indexA, &m)) continue;
            const Vec3 axis = p->pairsOrAxis == 0 ? Vec3{1, 0, 0} : p->pairsOrAxis == 1 ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
            // The point is the node's origin and the direction one of its axes; the axis is turned
            // without the node's translation.
            pw->pointPositions[p->kind - kPointTagged0] = land::TransformPoint(m, {0, 0, 0});
            pw->pointDirections[p->kind - kPointTagged0] = land::TransformVector(m, axis);
        } else if (p->kind <= kPointWeldAFollowsB && p->saved) {
            if (p->indexB == kNodeIndexUnresolved) p->indexB = resolve(*p, p->nodeB);
            if (p->indexB == kNodeIndexUnresolved) continue;
            runWeld(*p);
        }
    }
    return 1;
}

// ---- head and eyes ----

namespace {

// Turns 0xFFFF into -1 and 40000 into -25536. The limits are signed, so without this a small
// negative angle would be clamped to the maximum.
int32_t signedAngle(uint32_t a) { return (a & 0x8000) ? static_cast<int32_t>(a & 0xFFFF) - 0x10000 : static_cast<int32_t>(a & 0xFFFF); }
int32_t clampAngle(int32_t a, int32_t lo, int32_t hi) { return a < lo ? lo : a > hi ? hi : a; }

} // namespace

void ClampHeadAngles(PlayerLookRecord* l) {
    l->headYaw = clampAngle(signedAngle(AngleApproach(l->headYaw, l->headTargetYaw, 4096)), l->headYawMin, l->headYawMax);
    l->headPitch =
        clampAngle(signedAngle(AngleApproach(l->headPitch, l->headTargetPitch, 4096)), l->headPitchMin, l->headPitchMax);
    if (l->headNode) {
        l->headNode->rotation[1] = l->headYaw;
        l->headNode->rotation[2] = l->headPitch;
    }
}

void ClampEyeAngles(PlayerLookRecord* l) {
    l->eye1Yaw = clampAngle(signedAngle(AngleApproach(l->eye1Yaw, l->eyeTargetYaw, 2048)), l->eye1YawMin, l->eye1YawMax);
    l->eye2Yaw = clampAngle(signedAngle(AngleApproach(l->eye2Yaw, l->eyeTargetYaw, 2048)), l->eye2YawMin, l->eye2YawMax);
    // Both eyes share one pitch, approached from the first eye's value, while each yaw has limits
    // of its own.
    const int32_t pitch =
        clampAngle(signedAngle(AngleApproach(l->eye1Pitch, l->eyeTargetPitch, 2048)), l->eyePitchMin, l->eyePitchMax);
    l->eye1Pitch = l->eye2Pitch = pitch;
    if (l->eye1Node) {
        l->eye1Node->rotation[1] = l->eye1Yaw;
        l->eye1Node->rotation[2] = pitch;
    }
    if (l->eye2Node) {
        l->eye2Node->rotation[1] = l->eye2Yaw;
        l->eye2Node->rotation[2] = pitch;
    }
}
