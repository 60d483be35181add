/*
 * Closes the gaps between mesh nodes by moving paired vertices, and steps the motion state machine
 * that supplies the frame for it. A control record hangs on its task's workPtrB and carries a
 * motion table, a join table and a blend motion. EV_UpdateEventMotion advances state and frame;
 * the pose and join functions then read the same record to choose between the blend and the
 * table's own motion. Joins write into shared model vertices, so the Build phase has to save them
 * before Apply has any effect, and Restore has to run before the record is freed.
 */
#include "events/objects/actors/seam_join.h"

#include <cmath>

#include "core/heap.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "events/player_control.h"
#include "objects/node_matrices.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_buffers.h"

namespace {

constexpr int32_t kSeamLightSet = 2;
constexpr uint32_t kKindPosition = 0;
constexpr uint32_t kKindAngle = 1;
constexpr uint32_t kKindScale = 2;
constexpr uint16_t kBlendListWord = 2;

bool TableEmpty(const JoinTableEntry* table) { return table == nullptr || table->root == nullptr; }

int32_t CountNodes(const ObjectNode* n) {
    int32_t count = 0;
    for (; n != nullptr; n = n->sibling) count += 1 + CountNodes(n->child);
    return count;
}

// The node count handed to the evaluator is the last node index it fills.
int32_t LastNodeIndex(int32_t nodeCount) { return nodeCount > 0 ? nodeCount - 1 : -2; }

// Only indexes 0 to 254 fit, because 255 is kSeamNodeIndexUnknown. A node that is not found, or
// has a higher index, is reported as unknown and JoinEntries leaves its entry alone.
uint8_t NodeIndexByte(const ObjectNode* root, const ObjectNode* node) {
    const int32_t i = FindObjectNodeIndex(root, node);
    return (i < 0 || i >= kSeamNodeIndexUnknown) ? kSeamNodeIndexUnknown : static_cast<uint8_t>(i);
}

Model* ModelOf(const ObjectNode* node) { return node != nullptr ? static_cast<Model*>(node->model) : nullptr; }

// A pair list that names a vertex a model does not have is refused whole:
// writing through it would land past the model's arrays.
bool PairsFit(const JoinTableEntry& e) {
    const Model* a = ModelOf(e.nodeA);
    const Model* b = ModelOf(e.nodeB);
    if (a == nullptr || b == nullptr || a->points == nullptr || b->points == nullptr || e.pairs == nullptr) return false;
    for (uint32_t k = 0; k < e.pairsOrAxis; ++k) {
        if (e.pairs[2 * k] >= a->vertexCount || e.pairs[2 * k + 1] >= b->vertexCount) return false;
    }
    return true;
}

Vec3 NormalOf(const Model* m, uint16_t i) { return m->normals != nullptr ? m->normals[i] : Vec3{0.0f, 0.0f, 0.0f}; }

// Walks the table up to the entry with a null root, which ends it. Node indexes are looked up
// again on each call, but the vertices are saved just once, because a later call could find them
// already moved by a join.
void BuildSaved(JoinTableEntry* table) {
    for (JoinTableEntry* e = table; e->root != nullptr; ++e) {
        e->indexA = NodeIndexByte(e->root, e->nodeA);
        e->indexB = NodeIndexByte(e->root, e->nodeB);
        // A table another model already holds keeps the vertices as first loaded.
        if (e->saved != nullptr || e->pairsOrAxis == 0 || !PairsFit(*e)) continue;
        // Each pair takes four vectors in the order A point, A normal, B point, B normal, so 10
        // pairs need 40 and pair k starts at 4 * k.
        auto* saved = static_cast<Vec3*>(AllocMemory(static_cast<uint32_t>(e->pairsOrAxis * 4 * sizeof(Vec3))));
        if (saved == nullptr) continue;
        const Model* a = ModelOf(e->nodeA);
        const Model* b = ModelOf(e->nodeB);
        for (uint32_t k = 0; k < e->pairsOrAxis; ++k) {
            const uint16_t ia = e->pairs[2 * k], ib = e->pairs[2 * k + 1];
            saved[4 * k + 0] = a->points[ia];
            saved[4 * k + 1] = NormalOf(a, ia);
            saved[4 * k + 2] = b->points[ib];
            saved[4 * k + 3] = NormalOf(b, ib);
        }
        // Set last, since a non-null saved tells the other phases that the pairs were checked and
        // the block is filled.
        e->saved = saved;
    }
}

// Puts the vertices back as they were when the block was built and frees it,
// so the shared model data leaves the scene as it was loaded.
void RestoreAndFreeSaved(JoinTableEntry* table) {
    for (JoinTableEntry* e = table; e->root != nullptr; ++e) {
        if (e->saved == nullptr) continue;
        Model* a = ModelOf(e->nodeA);
        Model* b = ModelOf(e->nodeB);
        for (uint32_t k = 0; k < e->pairsOrAxis; ++k) {
            const uint16_t ia = e->pairs[2 * k], ib = e->pairs[2 * k + 1];
            a->points[ia] = e->saved[4 * k + 0];
            if (a->normals != nullptr) a->normals[ia] = e->saved[4 * k + 1];
            b->points[ib] = e->saved[4 * k + 2];
            if (b->normals != nullptr) b->normals[ib] = e->saved[4 * k + 3];
        }
        kvRefreshModelBuffers(a);
        kvRefreshModelBuffers(b);
        FreeMemory(e->saved);
        e->saved = nullptr;
    }
}

// Joins every entry of the tree with the node matrices just evaluated.
void JoinEntries(JoinTableEntry* table, const ObjectNode* tree, bool averageMode1) {
    for (JoinTableEntry* e = table; e->root != nullptr; ++e) {
        // The matrices belong to the tree just evaluated, so entries of other trees in the same
        // table are passed over. Entries without saved vertices are skipped too, which is why the
        // build phase has to come first.
        if (e->root != tree || e->saved == nullptr) continue;
        if (e->indexA == kSeamNodeIndexUnknown) e->indexA = NodeIndexByte(e->root, e->nodeA);
        if (e->indexB == kSeamNodeIndexUnknown) e->indexB = NodeIndexByte(e->root, e->nodeB);
        if (e->indexA == kSeamNodeIndexUnknown || e->indexB == kSeamNodeIndexUnknown) continue;
        // EV_JoinModelSeams passes false and has Average entries driven by A, while the
        // motion-control paths pass true and keep the average. The other modes go through
        // unchanged.
        const int32_t mode = (e->mode == JoinMode::Average && !averageMode1) ? JoinMode::AToB : e->mode;
        JoinVertexPairs(e->nodeA, e->nodeB, mode, e->indexA, e->indexB, e->pairsOrAxis, e->saved, e->pairs);
    }
}

void JoinAt(JoinTableEntry* table, const Action& action, float frame, int32_t nodeCount, bool averageMode1) {
    if (action.object == nullptr || action.motion == nullptr) return;
    // Starting from identity gives node matrices relative to the model's own origin, without the
    // actor's position. The evaluation must succeed before JoinEntries runs, since the join works
    // from the matrices it leaves behind.
    Matrix base;
    kvLoadIdentity(&base);
    if (!CalcMotionNodeMatrices(&base, &action, frame, LastNodeIndex(nodeCount), nullptr)) return;
    JoinEntries(table, action.object, averageMode1);
}

const EventMotionEntry* EntryOf(const EventMotionControl* mc, uint16_t motion) {
    return mc->table != nullptr ? &mc->table[motion] : nullptr;
}

float FrameCountOf(const EventMotionEntry* e) {
    return (e != nullptr && e->action != nullptr && e->action->motion != nullptr)
               ? static_cast<float>(e->action->motion->frameCount)
               : 0.0f;
}

ObjectNode* TreeOf(const EventMotionEntry* e) { return (e != nullptr && e->action != nullptr) ? e->action->object : nullptr; }

// ---- the two-key blend motion ----

// One node's value of one key kind at a frame: the last key at or before the
// frame and the next one, linear by frame; after the last key the next is the
// first one a motion length later; at or before the first key its value.
bool KeyValueAt(const Motion* m, uint32_t nodeIndex, uint32_t kind, float frame, float* v,
                int32_t* a) {
    const int32_t k = MotionKeyKindCount(m);
    const uint32_t slot = kind == kKindScale ? 2u : kind;
    if (m->keys == nullptr || static_cast<int32_t>(slot) >= k) return false;
    // Each node's record is k lists followed by k counts. With k = 3, node 2 starts at entry 12,
    // its angle list is entry 13 and the count of that list is entry 16.
    const MotionKeyEntry* record = m->keys + static_cast<size_t>(nodeIndex) * 2 * k;
    const void* list = record[slot].list;
    const uint32_t count = static_cast<uint32_t>(record[k + slot].count);
    if (list == nullptr || count == 0) return false;
    const auto* vk = static_cast<const MotionKeyVector*>(list);
    const auto* rk = static_cast<const MotionKeyRotation*>(list);
    uint32_t i = 0;
    if (frame <= static_cast<float>(vk[0].frame)) {
        i = 0;
    } else {
        while (i + 1 < count && static_cast<float>(vk[i + 1].frame) <= frame) ++i;
    }
    uint32_t j = i;
    float span = 0.0f;
    if (frame > static_cast<float>(vk[0].frame)) {
        if (i + 1 < count) {
            j = i + 1;
            span = static_cast<float>(vk[j].frame) - static_cast<float>(vk[i].frame);
        } else {
            // Past the last key the value heads for the first key of the next cycle. With keys at
            // 0, 10 and 25 in a 30-frame motion, frame 28 gives a span of 0 + 30 - 25 = 5 and a
            // weight of 3 / 5 = 0.6.
            j = 0;
            span = static_cast<float>(vk[0].frame) + static_cast<float>(m->frameCount) - static_cast<float>(vk[i].frame);
        }
    }
    const float t = span > 0.0f ? (frame - static_cast<float>(vk[i].frame)) / span : 0.0f;
    if (kind == kKindAngle) {
        const int32_t* av = &rk[i].x;
        const int32_t* bv = &rk[j].x;
        for (int c = 0; c < 3; ++c) a[c] = av[c] + static_cast<int32_t>(static_cast<float>(AngleDiff(av[c], bv[c])) * t);
    } else {
        const float* av = &vk[i].x;
        const float* bv = &vk[j].x;
        for (int c = 0; c < 3; ++c) v[c] = av[c] + (bv[c] - av[c]) * t;
    }
    return true;
}

void RestValue(const ObjectNode* node, uint32_t kind, float* v, int32_t* a) {
    if (kind == kKindPosition) {
        v[0] = node->position.x, v[1] = node->position.y, v[2] = node->position.z;
    } else if (kind == kKindAngle) {
        for (int c = 0; c < 3; ++c) a[c] = node->rotation[c];
    } else {
        v[0] = node->scale.x, v[1] = node->scale.y, v[2] = node->scale.z;
    }
}

// Lists a node before its children and the children before its next sibling. BuildTransition uses
// the position in this list as the node's record number in the motion, so the order must match the
// motion data. The index is a reference so that it runs on through the recursion, and out needs
// CountNodes(root) slots.
void ListNodes(ObjectNode* n, ObjectNode** out, int32_t& i) {
    for (; n != nullptr; n = n->sibling) {
        out[i++] = n;
        ListNodes(n->child, out, i);
    }
}

// Frees the key pairs, then the record array. The stride is taken from the blend motion, so this
// has to run while that motion still describes the old keys. With keys set to null, Fading turns
// false and a repeated call returns at once.
void ReleaseTransitionKeys(EventMotionBlend* blend) {
    if (blend == nullptr || blend->motion == nullptr || blend->motion->keys == nullptr) return;
    Motion* m = blend->motion;
    const int32_t k = MotionKeyKindCount(m);
    MotionKeyEntry* keys = m->keys;
    for (int32_t n = 0; n < blend->keyNodes; ++n) {
        for (int32_t kind = 0; kind < k; ++kind) {
            const void* pair = keys[static_cast<size_t>(n) * 2 * k + kind].list;
            if (pair != nullptr) FreeMemory(const_cast<void*>(pair));
        }
    }
    FreeMemory(keys);
    m->keys = nullptr;
    blend->keyNodes = 0;
}

// Key 0 the pose being left at the current frame, key 1 the new motion's
// first pose, one record per node of the tree (its real count: a tree of
// any size fades).
void BuildTransition(EventMotionControl* mc, const EventMotionEntry* oldEntry, const EventMotionEntry* newEntry) {
    EventMotionBlend* blend = mc->blend;
    if (blend == nullptr || blend->motion == nullptr) return;
    // Done before the early returns below, so a transition that cannot be built leaves no keys and
    // the pose falls back to the new motion's table row.
    ReleaseTransitionKeys(blend);
    ObjectNode* tree = TreeOf(newEntry);
    const Motion* from = oldEntry->action->motion;
    const Motion* to = newEntry->action->motion;
    if (tree == nullptr || from == nullptr || to == nullptr) return;
    const bool scaled = (from->kindMask & kKeyScale) || (to->kindMask & kKeyScale);
    const int32_t k = scaled ? 3 : 2;
    const int32_t nodeCount = CountNodes(tree);
    auto** nodes = static_cast<ObjectNode**>(AllocMemory(static_cast<uint32_t>(nodeCount * sizeof(ObjectNode*))));
    auto* keys = static_cast<MotionKeyEntry*>(
        AllocMemoryZero(static_cast<uint32_t>(nodeCount * 2 * k), sizeof(MotionKeyEntry)));
    if (nodes == nullptr || keys == nullptr) {
        if (nodes != nullptr) FreeMemory(nodes);
        if (keys != nullptr) FreeMemory(keys);
        return;
    }
    int32_t listed = 0;
    ListNodes(tree, nodes, listed);
    for (int32_t n = 0; n < nodeCount; ++n) {
        MotionKeyEntry* record = keys + static_cast<size_t>(n) * 2 * k;
        for (int32_t kind = 0; kind < k; ++kind) {
            float v0[3], v1[3];
            int32_t a0[3], a1[3];
            // mc->frame is still the old motion's frame here; BeginChange turns it into the fade
            // weight only after this function returns.
            if (!KeyValueAt(from, n, kind, mc->frame, v0, a0)) RestValue(nodes[n], kind, v0, a0);
            if (!KeyValueAt(to, n, kind, 0.0f, v1, a1)) RestValue(nodes[n], kind, v1, a1);
            // Both key formats are a frame word and three values (16 bytes).
            void* pair = AllocMemoryZero(2, sizeof(MotionKeyVector));
            if (pair == nullptr) continue;
            if (kind == kKindAngle) {
                // Key 1 is stored as the start plus the turn, not as the raw target. With 0x10000
                // to a full turn, going from 0xF000 to 0x1000 stores 0x11000, so a plain
                // interpolation moves forward by 0x2000.
                auto* r = static_cast<MotionKeyRotation*>(pair);
                r[0] = {0, a0[0], a0[1], a0[2]};
                // The fade takes the shorter way between the two angles.
                r[1] = {1, a0[0] + AngleDiff(a0[0], a1[0]), a0[1] + AngleDiff(a0[1], a1[1]),
                        a0[2] + AngleDiff(a0[2], a1[2])};
            } else {
                auto* p = static_cast<MotionKeyVector*>(pair);
                p[0] = {0, v0[0], v0[1], v0[2]};
                p[1] = {1, v1[0], v1[1], v1[2]};
            }
            record[kind].list = pair;
            record[k + kind].count = 2;
        }
    }
    FreeMemory(nodes);
    blend->root = tree;
    blend->keyNodes = nodeCount;
    // Attached only after the records are filled, because a non-null keys pointer is what makes
    // Fading choose the blend.
    blend->motion->keys = keys;
    blend->motion->kindMask = scaled ? (kKeyPosition | kKeyAngles | kKeyScale) : (kKeyPosition | kKeyAngles);
}

void AllocBlend(EventMotionControl* mc, ObjectNode* root) {
    if (mc->blend != nullptr) return;
    auto* blend = static_cast<EventMotionBlend*>(AllocMemoryZero(1, sizeof(EventMotionBlend)));
    auto* motion = static_cast<Motion*>(AllocMemoryZero(1, sizeof(Motion)));
    if (blend == nullptr || motion == nullptr) {
        if (blend != nullptr) FreeMemory(blend);
        if (motion != nullptr) FreeMemory(motion);
        return;
    }
    *motion = {nullptr, 2, kKeyPosition | kKeyAngles, kBlendListWord};
    *blend = {root, motion, 0};
    mc->blend = blend;
}

void FreeBlend(EventMotionControl* mc) {
    if (mc->blend == nullptr) return;
    ReleaseTransitionKeys(mc->blend);
    if (mc->blend->motion != nullptr) FreeMemory(mc->blend->motion);
    FreeMemory(mc->blend);
    mc->blend = nullptr;
}

// The state alone is not enough: an immediate change also passes through CrossFade, and a failed
// build leaves it without keys. In both cases the new motion itself is posed instead.
bool Fading(const EventMotionControl* mc) {
    return mc->state == EventMotionState::CrossFade && mc->blend != nullptr && mc->blend->motion != nullptr &&
           mc->blend->motion->keys != nullptr;
}

void JoinSeamsForWork(TaskWork* tw, ObjectNode* object, Motion* motion, float frame) {
    EventMotionControl* mc = tw != nullptr ? static_cast<EventMotionControl*>(tw->workPtrB) : nullptr;
    if (mc == nullptr || TableEmpty(mc->joins) || object == nullptr || motion == nullptr) return;
    const Action action{object, motion};
    JoinAt(mc->joins, action, frame, CountNodes(object), true);
}

} // namespace

void EV_JoinModelSeams(JoinTableEntry* table, const Action* action, float frame, int32_t nodeCount, int32_t phase) {
    if (TableEmpty(table)) return;
    if (phase == SeamJoinPhase::Build) {
        BuildSaved(table);
    } else if (phase == SeamJoinPhase::Apply) {
        if (action != nullptr) JoinAt(table, *action, frame, nodeCount, false);
    } else if (phase == SeamJoinPhase::Restore) {
        RestoreAndFreeSaved(table);
    }
}

void EV_JoinModelSeamsMC(Task* task, EventMotionControl* mc) {
    if (task == nullptr || mc == nullptr) return;
    if (TableEmpty(mc->joins)) {
        if (mc->joinPhase == SeamJoinPhase::Build) mc->joinPhase = SeamJoinPhase::Apply;
        return;
    }
    if (mc->joinPhase == SeamJoinPhase::Build) {
        BuildSaved(mc->joins);
        mc->joinPhase = SeamJoinPhase::Apply;
    } else if (mc->joinPhase == SeamJoinPhase::Apply) {
        const EventMotionEntry* e = EntryOf(mc, mc->current);
        if (e == nullptr) return;
        // During a fade mc->frame is a weight from 0 to 1, which also serves as the frame of the
        // two-key blend motion. Without blend keys the row's own motion is evaluated at mc->frame.
        if (Fading(mc)) JoinAt(mc->joins, {mc->blend->root, mc->blend->motion}, mc->frame, e->nodeCount, true);
        else if (e->action != nullptr) JoinAt(mc->joins, *e->action, mc->frame, e->nodeCount, true);
    } else if (mc->joinPhase == SeamJoinPhase::Restore) {
        RestoreAndFreeSaved(mc->joins);
    }
}

void EV_JoinSeamsForAction(Task* task, const Action* action, const Motion* motion, float frame) {
    if (task == nullptr || action == nullptr) return;
    JoinSeamsForWork(task->work, action->object, const_cast<Motion*>(motion), frame);
}

void EV_UpdateEventMotion(EventMotionControl* mc) {
    if (mc == nullptr || mc->table == nullptr) return;
    mc->previous = mc->current;
    mc->flags = 0;
    // A new request interrupts a loop or a play-once motion, but not a start or a running fade;
    // there it waits in requested until the fade has ended.
    if (mc->current == mc->requested || mc->state == EventMotionState::Start ||
        mc->state == EventMotionState::CrossFade) {
        ++mc->stateFrames;
    } else {
        mc->state = EventMotionState::BeginChange;
        mc->stateFrames = 0;
    }
    // During a fade current is already the new motion, so e is the row being faded in; in
    // BeginChange it is still the row being left.
    const EventMotionEntry* e = EntryOf(mc, mc->current);
    switch (mc->state) {
    case EventMotionState::Start:
        mc->frame = 0.0f;
        mc->current = mc->requested;
        mc->state = EventMotionState::BeginChange;
        AllocBlend(mc, TreeOf(EntryOf(mc, mc->requested)));
        break;
    case EventMotionState::BeginChange: {
        const EventMotionEntry* next = EntryOf(mc, mc->requested);
        const EventMotionEntry* old = EntryOf(mc, mc->previous);
        // No transition is built when the row asks for an immediate change, or when the trees
        // differ, because both keys must describe the same nodes. A weight of 1.0 lets the next
        // update end the fade.
        if (next->fadeStep == 1.0f || TreeOf(next) != TreeOf(old) || TreeOf(next) == nullptr) {
            mc->frame = 1.0f;
        } else {
            BuildTransition(mc, old, next);
            mc->frame = 0.0f;
        }
        mc->current = mc->requested;
        mc->state = EventMotionState::CrossFade;
        mc->followUp = next->followUp;
        break;
    }
    case EventMotionState::CrossFade:
        // With a fadeStep of 0.25 the weight goes 0.25, 0.5, 0.75, 1.0 and the fade ends on the
        // fourth update.
        mc->frame += e->fadeStep;
        if (mc->frame >= 1.0f) {
            mc->state = e->afterFadeState;
            ReleaseTransitionKeys(mc->blend);
            if (mc->state == EventMotionState::Loop) {
                mc->frame = mc->savedFrame;
                mc->savedFrame = 0.0f;
            } else {
                mc->frame = 0.0f;
            }
        }
        break;
    case EventMotionState::Loop:
        mc->frame += e->frameStep;
        if (mc->frame >= FrameCountOf(e)) mc->frame = 0.0f;
        break;
    case EventMotionState::OnceThenFollow:
        // Played forward; the last frame hands over to the follow-up motion.
        mc->frame += e->frameStep;
        if (mc->frame >= FrameCountOf(e) - 1.0f) {
            const uint16_t follow = e->followUp;
            const EventMotionEntry* f = EntryOf(mc, follow);
            // Setting both numbers keeps the next update from seeing a pending change, so the
            // follow-up starts at once without a fade, in the state its row names.
            mc->requested = mc->current = follow;
            mc->state = f->afterFadeState;
            mc->flags |= kEventMotionFinished;
            mc->followUp = f->followUp;
            mc->frame = mc->state == EventMotionState::Loop ? mc->savedFrame : 0.0f;
        }
        break;
    case EventMotionState::OnceAndHold:
        mc->frame += e->frameStep;
        if (mc->frame >= FrameCountOf(e) - 1.0f) {
            mc->frame = FrameCountOf(e) - 1.0f;
            mc->flags = kEventMotionFinished;
        }
        break;
    default:
        FreeBlend(mc);
        break;
    }
}

// Zeroed memory is a usable start: state Start, phase Build, motion 0. Updates do nothing until
// table is set. A pointer already in workPtrB is overwritten, so an earlier record must be freed
// first.
EventMotionControl* EV_AllocEventMotionControl(TaskWork* work) {
    if (work == nullptr) return nullptr;
    auto* mc = static_cast<EventMotionControl*>(AllocMemoryZero(1, sizeof(EventMotionControl)));
    work->workPtrB = mc;
    return mc;
}

EventMotionControl* EV_GetEventMotionControl(Task* task) {
    return (task != nullptr && task->work != nullptr) ? static_cast<EventMotionControl*>(task->work->workPtrB) : nullptr;
}

void EV_FreeEventMotionControl(Task* task) {
    EventMotionControl* mc = EV_GetEventMotionControl(task);
    if (mc == nullptr) return;
    if (mc->blend != nullptr) {
        mc->state = EventMotionState::Release;
        EV_UpdateEventMotion(mc);
        // Needed as well because a pending request makes the update enter BeginChange rather than
        // release. If the blend is already gone, the call does nothing.
        FreeBlend(mc);
    }
    if (mc->joins != nullptr) {
        mc->joinPhase = SeamJoinPhase::Restore;
        EV_JoinModelSeamsMC(task, mc);
    }
    FreeMemory(mc);
    task->work->workPtrB = nullptr;
}

Action EV_EventMotionPose(const EventMotionControl* mc) {
    if (mc == nullptr || mc->table == nullptr) return {nullptr, nullptr};
    if (Fading(mc)) return {mc->blend->root, mc->blend->motion};
    const EventMotionEntry* e = EntryOf(mc, mc->current);
    return e->action != nullptr ? *e->action : Action{nullptr, nullptr};
}

// JoinSeamsForWork is handed over as a callback and finds the join table through workPtrB. Without
// an earlier build phase there are no saved vertices and no seam is joined.
void EV_DrawQueuedMotionJoined(Task* task) {
    if (task == nullptr || task->work == nullptr) return;
    PlayControlMotionJoined(task->work, kSeamLightSet, JoinSeamsForWork);
}
