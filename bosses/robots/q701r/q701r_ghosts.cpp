// Q701R's afterimages: a ring of its last 32 poses drawn as up to four
// fading copies while it dashes or teleports, the hands' copies along their
// path while it deflects or lunges, and the one copy a teleport leaves that
// grows and fades on its own.
#include "bosses/robots/q701r/q701r.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/small_work_block.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"

// Poses and hand matrices go into rings of 32 slots, and the copies are drawn from every second
// slot behind the newest, so their spacing follows the speed of movement. A recording call has to
// run before the matching draw call, and FillQ701RPoseRing gives the pose ring a valid start. The
// draw calls share one alpha table and the wrap rule of the index. The fading ghost instead takes
// a copy of one pose into its own task and no longer depends on the ring.
Q701RPoseRing Q701RPoses;
static Q701RHandRing Q701RHandRings[2];
const float Q701RGhostAlpha[4] = {0.30f, 0.25f, 0.20f, 0.15f};

namespace {

struct FadingGhost {
    Q701RPoseEntry entry;
    // Borrowed, not owned: FreeFadingGhost frees the record only, so the action must outlive the
    // ghost.
    const Action* action;
    float scale;
    float alpha;
};

// The sway the ghost being drawn leans its head by.
float GhostSway = 0.0f;

Q701RPoseEntry CurrentPose(const Task* boss) {
    const TaskWork* tw = boss->work;
    const Q701RBossWork* w = Q701RWorkOf(boss);
    Q701RPoseEntry e{};
    e.position = tw->position;
    e.rotation[0] = tw->rotation.x;
    e.rotation[1] = tw->rotation.y;
    e.rotation[2] = tw->rotation.z;
    // Without the boss's record the tilts, frame and sway stay at the zeros of the initializer.
    if (w != nullptr) {
        e.tiltX = w->tiltX;
        e.tiltZ = w->tiltZ;
        e.frame = w->motion.frame;
        e.sway = w->sway;
    }
    return e;
}

// Adding 32 before the second remainder handles negative indexes, which C++ leaves negative: -5
// gives -5, then 27.
int32_t Wrap(int32_t i) { return ((i % 32) + 32) % 32; }

} // namespace

void FillQ701RPoseRing(const Task* boss) {
    Q701RPoseEntry e = CurrentPose(boss);
    e.frame = 0.0f;
    e.sway = 0.0f;
    // Fills all 32 slots, so a ghost drawn right after this finds the current place instead of
    // poses from earlier use.
    for (Q701RPoseEntry& slot : Q701RPoses.entries) slot = e;
    Q701RPoses.index = 0;
}

// Only the indexes return to 0; the matrices stay until RecordQ701RHandMatrix overwrites them.
void ResetQ701RHandRings() {
    Q701RHandRings[0].index = 0;
    Q701RHandRings[1].index = 0;
}

void RecordQ701RPose(const Task* boss) {
    Q701RPoses.index = Wrap(Q701RPoses.index + 1);
    Q701RPoses.entries[Q701RPoses.index] = CurrentPose(boss);
}

// The index moves by one as in RecordQ701RPose, but the newest eight slots all receive the current
// pose. The ghosts 2, 4 and 6 slots back then coincide with it, and only the fourth, 8 back, shows
// an older one.
void RecordQ701RPoseDense(const Task* boss) {
    Q701RPoses.index = Wrap(Q701RPoses.index + 1);
    const Q701RPoseEntry e = CurrentPose(boss);
    for (int k = 0; k < 8; ++k) Q701RPoses.entries[Wrap(Q701RPoses.index - k)] = e;
}

void RecordQ701RHandMatrix(int32_t hand, const Matrix* matrix) {
    if (hand < 0 || hand > 1) return;
    Q701RHandRing& r = Q701RHandRings[hand];
    r.index = Wrap(r.index + 1);
    r.matrices[r.index] = *matrix;
}

// Moves the count by at most one, on even passes only, so ghosts appear and vanish one at a time
// between 0 and 4.
void StepQ701RGhostCount(uint32_t flags, int32_t passCount, uint32_t mask, int32_t* count) {
    if (passCount % 2 != 0) return;
    if (flags & mask) {
        if (*count < 4) ++*count;
    } else if (*count > 0) {
        --*count;
    }
}

// Ghost 0 is 2 slots behind the newest pose and ghost 3 is 8 behind: with index 3 that is -5,
// wrapped to 27.
int32_t Q701RGhostEntry(int32_t k) { return Wrap(Q701RPoses.index - 2 - 2 * k); }

// The callback is handed only the node, so the sway reaches it through GhostSway, which
// DrawQ701RGhostPose sets before drawing.
void Q701RGhostNodeCallback(ObjectNode* node) {
    if (node == Q701RFileNode(kQ701RHeadNode) && GhostSway != 0.0f) kvTranslate(nullptr, 0.0f, 0.0f, GhostSway);
}

void DrawQ701RGhostPose(const Q701RPoseEntry& e, const Action* action, float scale, float alpha) {
    GhostSway = e.sway;
    if (LogicPassesLeft != 0 || action == nullptr || action->object == nullptr) return;
    SetMaterial(alpha, alpha, alpha, alpha);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, e.position.x, e.position.y, e.position.z);
    // Rotations do not commute: the tilts must stay ahead of the pose's own z, y, x turns, and the
    // y angle is negated.
    if (e.tiltZ != 0) kvRotateZ(nullptr, e.tiltZ);
    if (e.tiltX != 0) kvRotateX(nullptr, e.tiltX);
    if (e.rotation[2] != 0) kvRotateZ(nullptr, e.rotation[2]);
    if (e.rotation[1] != 0) kvRotateY(nullptr, -e.rotation[1]);
    if (e.rotation[0] != 0) kvRotateX(nullptr, e.rotation[0]);
    kvScale(nullptr, scale, scale, scale);
    DrawActionSorted(action, e.frame, 1);
    kvPopMatrix1();
    ResetMaterial();
}

void DrawQ701RBodyGhosts(const Task* boss, const Action* action) {
    const Q701RBossWork* w = Q701RWorkOf(boss);
    if (w == nullptr || w->bodyGhosts < 1) return;
    const int32_t n = w->bodyGhosts > 4 ? 4 : w->bodyGhosts;
    SaveDrawControl();
    kvSetDrawControl(28);
    SaveAttrMasks();
    SetAttrMaskBits(0x9999999, 0x24100000);
    SetTexlist(&Q701RTexList);
    kvSetNodeDrawCallback(Q701RGhostNodeCallback);
    for (int32_t k = 0; k < n; ++k) {
        // Reading the alphas from 4 - n keeps the farthest ghost at 0.15 for any n: two ghosts get
        // 0.20 and 0.15, four start at 0.30. This needs n to be at most 4.
        DrawQ701RGhostPose(Q701RPoses.entries[Q701RGhostEntry(k)], action, 1.0f + 0.04f * static_cast<float>(k),
                           Q701RGhostAlpha[4 - n + k]);
    }
    kvSetNodeDrawCallback(nullptr);
    RestoreAttrMasks();
    RestoreDrawControl();
}

void DrawQ701RHandGhosts(int32_t hand, int32_t count) {
    if (hand < 0 || hand > 1 || count < 1) return;
    const int32_t n = count > 4 ? 4 : count;
    const Q701RHandRing& r = Q701RHandRings[hand];
    SaveDrawControl();
    kvSetDrawControl(28);
    SaveAttrMasks();
    SetAttrMaskBits(0x9999999, 0x24100000);
    SetTexlist(&Q701RTexList);
    for (int32_t k = 0; k < n; ++k) {
        const float a = Q701RGhostAlpha[4 - n + k];
        SetMaterial(a, a, a, a);
        // A skipped copy has already set its material, which is why ResetMaterial stands after the
        // loop.
        if (LogicPassesLeft != 0 || Q701RHandRootNode[hand].child == nullptr) continue;
        kvPushMatrix(nullptr);
        kvMultMatrix(nullptr, &r.matrices[Wrap(r.index - 2 - 2 * k)]);
        const float s = 1.1f + 0.04f * static_cast<float>(k);
        kvScale(nullptr, s, s, s);
        LateDrawObjectCulledDefault(&Q701RHandRootNode[hand], 1);
        kvPopMatrix1();
    }
    RestoreAttrMasks();
    RestoreDrawControl();
    ResetMaterial();
}

namespace {

void DrawQ701RFadingGhost(Task* task) {
    const FadingGhost* g = SmallWorkRecord<FadingGhost>(task);
    if (g == nullptr) return;
    SaveDrawControl();
    kvSetDrawControl(28);
    SaveAttrMasks();
    SetAttrMaskBits(0xFFFFFFFF, 0x100000);
    SetTexlist(&Q701RTexList);
    kvSetNodeDrawCallback(Q701RGhostNodeCallback);
    DrawQ701RGhostPose(g->entry, g->action, g->scale, g->alpha);
    kvSetNodeDrawCallback(nullptr);
    RestoreAttrMasks();
    RestoreDrawControl();
}

void FreeFadingGhost(Task* task) {
    if (FadingGhost* g = SmallWorkRecord<FadingGhost>(task)) {
        SetSmallWorkRecord(task, nullptr);
        FreeMemory(g);
    }
}

} // namespace

void SpawnQ701RFadingGhost(const Task* boss, const Action* action) {
    Task* task = CreateTask(kTaskWork | kTaskSmallWork, 4, Q701RFadingGhostExec);
    if (task == nullptr) return;
    auto* g = static_cast<FadingGhost*>(AllocMemory(sizeof(FadingGhost)));
    if (g == nullptr || task->smallWork == nullptr) {
        // The record is not attached and no destructor is set yet, so freeing the task alone would
        // leak it.
        if (g != nullptr) FreeMemory(g);
        FreeTask(task);
        return;
    }
    (void)boss;
    *g = {Q701RPoses.entries[Wrap(Q701RPoses.index - 1)], action, 1.0f, 0.5f};
    SetSmallWorkRecord(task, g);
    task->destructor = FreeFadingGhost;
    task->display = DrawQ701RFadingGhost;
}

// Steps before drawing, so the first copy drawn from here has scale 1.05 and alpha 0.45. It ends
// after about ten passes, at roughly one and a half times its size.
void Q701RFadingGhostExec(Task* task) {
    FadingGhost* g = SmallWorkRecord<FadingGhost>(task);
    if (g == nullptr) {
        FreeTask(task);
        return;
    }
    g->scale *= 1.05f;
    g->alpha -= 0.05f;
    if (g->alpha <= 0.0f) {
        FreeTask(task);
        return;
    }
    DrawQ701RFadingGhost(task);
}
