// ZERO's end: a blast that pulses, grows over the robot and fades, and the
// debris its body breaks into, piece by piece.
#include <algorithm>
#include <cmath>

#include "bosses/robots/model_files/zero_model_file.h"
#include "bosses/robots/zero/zero.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/node_matrices.h"
#include "objects/small_work_block.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"

namespace {

// Runs two effect tasks: a blast that pulses, grows and fades by its pass counter, and a set of
// debris pieces cut from a posed model tree. Each task keeps its record in the small work slot,
// steps it once a pass, draws it on the last logic pass of a frame and frees itself when done; the
// destructor then releases the record. The blast follows a position it only points to, while the
// debris copies its centre. BreakZeroApart must put ZERO's placement on the matrix stack before
// the pieces are made, because they read their starting matrices from there.
constexpr float kRingHeights[8] = {66.541f, 64.211f, 60.737f, 55.916f, 50.213f, 42.819f, 33.656f, 22.606f};
constexpr int kMostPieces = kNodeMatrixLimit;

struct BlastWork {
    int32_t counter;
    int32_t pulseAngle;
    int32_t pulseStep;
    float wobble;
    float size;
    float growthSpeed;
    float alpha;
    float ringScale;
    float columnScale;
    float ringHeight[8];
    int32_t ringAngle[8];
    int32_t spin[9];
    // The struct is copied but its position is a pointer, so the Vec3 it names must outlive the
    // blast.
    ZeroBlastParams params;
};

struct DebrisWork {
    Vec3 position;
    // The pieces belong to this record and are freed with it; the tree is the action's own model
    // and is only read.
    ZeroDebrisPiece* pieces;
    ObjectNode* tree;
    int32_t nodeCount;
    int32_t counter;
};

float RandomBelow(float n) { return Random01() * n; }

void SpawnZeroBlastSpark(const BlastWork& b) {
    // The extra 0.1 keeps sparks alive at the ends of the pulse. The spread runs from 8.5 when the
    // sine is 0 to 43.5 at its peak, centred on the blast.
    const float s = kvSin(b.pulseAngle) + 0.1f;
    const float spread = s * 35.0f + 5.0f;
    const Vec3& p = *b.params.position;
    const Vec3 at{p.x + RandomBelow(spread) - spread / 2, p.y + RandomBelow(spread) - spread / 2,
                  p.z + RandomBelow(spread) - spread / 2};
    SpawnZeroStaticSparks(&at, 0.0f, s * 0.6f);
}

void SpawnZeroBlastFlake(const BlastWork& b, float size) {
    const int32_t ax = crt_rand() * 2, ay = crt_rand() * 2;
    const Vec3& p = *b.params.position;
    // The two angles place the flake on a sphere of radius size around the blast.
    const Vec3 at{p.x + size * kvCos(ax) * kvCos(ay), p.y + size * kvSin(ax), p.z + size * kvCos(ax) * kvSin(ay)};
    SpawnZeroStaticSparks(&at, 0.0f, 0.5f);
}

void PulseZeroBlast(BlastWork& b) {
    const int32_t f = b.counter;
    // Both ends are excluded, so with a pulse from 0 to 300 the passes 1 to 299 count.
    if (!(b.params.pulseStart < f && f < b.params.pulseEnd)) return;
    b.pulseAngle += b.pulseStep;
    b.wobble = kvSin(b.pulseAngle) * b.params.pulseSize;
    SpawnZeroGlowBurst(b.params.position, b.wobble, b.params.glowRate);
    if (f % 7 == 0) {
        SpawnZeroBlastSpark(b);
        if (Random01() < 0.5f) {
            const Vec3& p = *b.params.position;
            PlaySoundAtPos(26, nullptr, 1, -16, p.x, p.y, p.z);
        }
    }
}

void GrowZeroBlast(BlastWork& b) {
    const ZeroBlastParams& q = b.params;
    const int32_t f = b.counter;
    if (f < q.growthStart) return;
    if (f == q.growthStart) PlaySound(812, nullptr, 0, 0);
    if (f < q.growthEnd) {
        // Passes growthStart to growthEnd - 1 each add an equal share: 30 over passes 200 to 250
        // is 0.6 a pass, and exactly 30 in all.
        b.growthSpeed = q.growthAmount / static_cast<float>(q.growthEnd - q.growthStart);
        b.size += b.growthSpeed;
    } else {
        // The last speed is kept and dies away by 5 percent a pass, so a speed of 0.6 adds at most
        // 12 more.
        b.size += b.growthSpeed;
        b.growthSpeed *= 0.95f;
    }
    if (f > q.fadeStart) b.size *= 1.005f;
    else if (f % 3 == 0) SpawnZeroBlastFlake(b, b.size);
    // At these rates the ring scale halves in about 69 passes and the column scale in about 23.
    b.ringScale *= 0.99f;
    b.columnScale *= 0.97f;
    for (int i = 0; i < 9; ++i) b.spin[i] += i % 2 == 0 ? 182 : -182;
    // Falls in a straight line from 0.8 to 0 at end: with a fade from 300 to 330, pass 315 gives
    // 0.4. The end must lie after fadeStart.
    if (f > q.fadeStart)
        b.alpha = (1.0f - static_cast<float>(f - q.fadeStart) / static_cast<float>(q.end - q.fadeStart)) * 0.8f;
}

// Called once with mirror 1 and once with -1. The sign flips height, scale and ring angle, so the
// second call draws the reflection below the centre.
void DrawBlastRings(const BlastWork& b, float mirror) {
    ObjectNode* column = ZeroFileNode(kZeroBlastColumnNode);
    if (column != nullptr) {
        kvPushMatrix(nullptr);
        kvScale(nullptr, 1.0f, mirror * b.columnScale, 1.0f);
        DrawObjectCulledSorted(column, 4, std::max(b.columnScale, 1.0f));
        kvPopMatrix1();
    }
    for (int r = 0; r < 8; ++r) {
        ObjectNode* ring = ZeroFileNode(kZeroBlastRingNodes[r]);
        if (ring == nullptr) continue;
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, 0.0f, mirror * kRingHeights[r], 0.0f);
        kvRotateY(nullptr, mirror > 0.0f ? b.ringAngle[r] : -b.ringAngle[r]);
        kvScale(nullptr, 1.0f, mirror * b.ringScale, 1.0f);
        DrawObjectCulledSorted(ring, 4, std::max(b.columnScale, 1.0f));
        kvPopMatrix1();
    }
}

void DrawZeroBlast(Task* task) {
    const BlastWork* b = SmallWorkRecord<BlastWork>(task);
    if (b == nullptr || LogicPassesLeft != 0 || b->params.position == nullptr) return;
    // A size of 63 draws the model at its own scale. The size starts at 0, so the blast has no
    // extent before its growth begins.
    const float k = b->size / 63.0f;
    SetTexlist(&ZeroTexList);
    SaveDrawControl();
    kvSetDrawControl(20);
    SetMaterial(b->alpha, 1.0f, 1.0f, 1.0f);
    SaveAttrMasks();
    SetAttrMaskBits(0x3FFFFFF, 0x86000000);
    const Vec3& p = *b->params.position;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, p.x, p.y, p.z);
    if (ObjectNode* core = ZeroFileNode(kZeroBlastCoreNode)) {
        kvPushMatrix(nullptr);
        kvScale(nullptr, k, k, k);
        LateDrawObjectCulled(core, 4, 1.0f);
        // This scale is applied on top of k, so the second draw is the same core turned upside
        // down.
        kvScale(nullptr, 1.0f, -1.0f, 1.0f);
        LateDrawObjectCulled(core, 4, 1.0f);
        kvPopMatrix1();
    }
    kvScale(nullptr, k, k, k);
    DrawBlastRings(*b, 1.0f);
    DrawBlastRings(*b, -1.0f);
    kvPopMatrix1();
    RestoreAttrMasks();
    RestoreDrawControl();
    ResetMaterial();
}

void ZeroBlastExec(Task* task) {
    BlastWork* b = SmallWorkRecord<BlastWork>(task);
    if (b == nullptr || b->params.position == nullptr) {
        FreeTask(task);
        return;
    }
    const int32_t f = ++b->counter;
    // Pulse and fade may end in either order; the task stays until both are over.
    if (f >= b->params.pulseEnd && f >= b->params.end) {
        FreeTask(task);
        return;
    }
    PulseZeroBlast(*b);
    GrowZeroBlast(*b);
    SetZeroBlastSize(b->size);
    if (f >= b->params.fadeStart) SetZeroCameraMode(6);
    DrawZeroBlast(task);
}

// Empties the slot before freeing, so the task does not keep a pointer to released memory.
template <class Record>
void FreeRecord(Task* task) {
    if (Record* r = SmallWorkRecord<Record>(task)) {
        SetSmallWorkRecord(task, nullptr);
        FreeMemory(r);
    }
}

void DrawZeroDebrisTree(const ObjectNode* node, const ZeroDebrisPiece* pieces, int32_t count, int32_t& index) {
    for (; node != nullptr && index < count; node = node->sibling) {
        // The index moves on for nodes that draw nothing too. It is shared through the recursion
        // and visits a node, its children, then its siblings, so each piece stays with its own
        // node.
        const ZeroDebrisPiece& piece = pieces[index++];
        if (node->model != nullptr && !(node->flags & kNodeNoDraw)) {
            kvPushMatrix(nullptr);
            // The offset comes before the piece's matrix, so a piece moves along the world's axes
            // however it is turned.
            kvTranslate(nullptr, piece.offset.x, piece.offset.y, piece.offset.z);
            kvMultMatrix(nullptr, &piece.matrix);
            DrawModelCulled(static_cast<Model*>(node->model), 1.0f);
            kvPopMatrix1();
        }
        if (node->child != nullptr) DrawZeroDebrisTree(node->child, pieces, count, index);
    }
}

void DrawZeroDebris(Task* task);

void ZeroDebrisExec(Task* task) {
    DebrisWork* d = SmallWorkRecord<DebrisWork>(task);
    if (d == nullptr) {
        FreeTask(task);
        return;
    }
    ++d->counter;
    bool flying = false;
    // Every piece must be stepped even once one is known to be flying, which |= ensures because it
    // does not cut the evaluation short.
    for (int32_t i = 0; i < d->nodeCount; ++i) flying |= !StepZeroDebrisPiece(d->pieces[i], d->position);
    if (d->nodeCount == 0 || !flying) {
        FreeTask(task);
        return;
    }
    DrawZeroDebris(task);
}

void DrawZeroDebris(Task* task) {
    const DebrisWork* d = SmallWorkRecord<DebrisWork>(task);
    if (d == nullptr || LogicPassesLeft != 0) return;
    SetTexlist(&ZeroTexList);
    int32_t index = 0;
    DrawZeroDebrisTree(d->tree, d->pieces, d->nodeCount, index);
}

void FreeZeroDebrisBuffer(Task* task) {
    if (DebrisWork* d = SmallWorkRecord<DebrisWork>(task)) {
        // The pieces go first, since the record holds the only pointer to them.
        FreeMemory(d->pieces);
        SetSmallWorkRecord(task, nullptr);
        FreeMemory(d);
    }
}

} // namespace

// Counts the node, its later siblings and everything below them: a root with two children gives 3,
// a null node 0.
int32_t CountTreeNodes(const ObjectNode* node) {
    int32_t n = 0;
    for (; node != nullptr; node = node->sibling) n += 1 + CountTreeNodes(node->child);
    return n;
}

// Returns the length in passes even if no task could be made, so the caller's countdown still
// runs. The local params may go out of scope because the task copies them.
int32_t CreateZeroFinalBlast(const Vec3* position) {
    const ZeroBlastParams params{position, 0, 300, 130.0f, 91, 200, 250, 300, 330, 30.0f};
    CreateZeroBlastTask(&params);
    return 330;
}

Task* CreateZeroBlastTask(const ZeroBlastParams* params) {
    Task* task = CreateTask(kTaskWork | kTaskSmallWork, 6, ZeroBlastExec);
    if (task == nullptr || task->work == nullptr) return nullptr;
    auto* b = static_cast<BlastWork*>(AllocMemory(sizeof(BlastWork)));
    if (b == nullptr) {
        FreeTask(task);
        return nullptr;
    }
    *b = {};
    // Half a turn spread over the pulse, so the sine rises from 0 and returns to it: 300 passes
    // give a step of 109. The start and end must differ.
    b->pulseStep = 32768 / (params->pulseEnd - params->pulseStart);
    b->alpha = 0.8f;
    b->params = *params;
    b->ringScale = 1.0f;
    b->columnScale = 2.0f;
    for (int r = 0; r < 8; ++r) {
        b->ringHeight[r] = kRingHeights[r];
        b->ringAngle[r] = static_cast<int32_t>(RandomBelow(65536.0f));
    }
    SetSmallWorkRecord(task, b);
    task->display = DrawZeroBlast;
    task->destructor = FreeRecord<BlastWork>;
    return task;
}

void BreakZeroApart(Task* boss) {
    const ZeroWork* w = ZeroWorkOf(boss);
    if (w == nullptr) return;
    const Action* action = w->motion.state == kMotionFading && w->motion.fadeAction != nullptr
                               ? w->motion.fadeAction
                               : ZeroMotionTable[w->motion.current % kZeroMotionCount].action;
    const TaskWork* tw = boss->work;
    kvPushMatrix(nullptr);
    // Starting from identity keeps the view out of the placement, so the pieces' matrices hold
    // world positions. The turns follow the order ZeroDisplay uses, which starts the debris where
    // the model was drawn.
    kvLoadIdentity(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateZ(nullptr, tw->rotation.z);
    kvRotateY(nullptr, -tw->rotation.y);
    kvRotateX(nullptr, tw->rotation.x);
    CreateZeroDebris(&tw->position, action, w->motion.frame);
    kvPopMatrix1();
}

Task* CreateZeroDebris(const Vec3* position, const Action* action, float frame) {
    if (action == nullptr || action->object == nullptr) return nullptr;
    Task* task = CreateTask(kTaskWork | kTaskSmallWork, 4, ZeroDebrisExec);
    if (task == nullptr || task->work == nullptr) return nullptr;
    // At most as many pieces as a pose holds matrices.
    const int32_t n = std::min(CountTreeNodes(action->object), kMostPieces);
    auto* d = static_cast<DebrisWork*>(AllocMemory(sizeof(DebrisWork)));
    auto* pieces = n > 0 ? static_cast<ZeroDebrisPiece*>(AllocMemory(sizeof(ZeroDebrisPiece) * n)) : nullptr;
    // Having no nodes is not a failure: the buffer is then null and the task frees itself on its
    // first pass.
    if (d == nullptr || (n > 0 && pieces == nullptr)) {
        FreeMemory(d);
        FreeMemory(pieces);
        FreeTask(task);
        return nullptr;
    }
    *d = {*position, pieces, action->object, n, 0};
    SetSmallWorkRecord(task, d);
    task->display = DrawZeroDebris;
    task->destructor = FreeZeroDebrisBuffer;
    // Must run while the caller's placement is still on top of the matrix stack.
    InitZeroDebrisPieces(pieces, action, frame, n);
    return task;
}

void InitZeroDebrisPieces(ZeroDebrisPiece* pieces, const Action* action, float frame, int32_t count) {
    Matrix placement;
    kvGetMatrix(&placement);
    // Nodes 0 to count - 1: one piece each, never one past the buffer.
    const bool posed = count > 0 && CalcMotionNodeMatrices(&placement, action, frame, count - 1, nullptr) != 0;
    for (int32_t i = 0; i < count; ++i) {
        ZeroDebrisPiece& p = pieces[i];
        p = {};
        // A node without a computed matrix starts from the placement of the whole model.
        p.matrix = posed && static_cast<uint32_t>(i) < NodeMatrices.nodeCount ? NodeMatrices.matrices[i] : placement;
        // A value from -60 to 0. Below zero it is a delay: a piece at -30 holds its pose for 29
        // steps and is launched on the 30th.
        p.counter = -static_cast<int32_t>(RandomBelow(61.0f));
    }
}

bool StepZeroDebrisPiece(ZeroDebrisPiece& p, const Vec3& centre) {
    if (p.counter >= 250) return true;
    ++p.counter;
    if (p.counter == 0) {
        // The last row of the matrix is the piece's position; the direction from the centre
        // through it becomes the launch direction. A piece exactly on the centre keeps a zero
        // direction and flies by the random part alone.
        const Vec3 at{p.matrix.m[12], p.matrix.m[13], p.matrix.m[14]};
        Vec3 d{at.x - centre.x, at.y - centre.y, at.z - centre.z};
        const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (l > 0.0f) d = {d.x / l, d.y / l, d.z / l};
        // A piece pointing down still flies up.
        if (d.y <= 0.0f) d.y = -d.y;
        p.velocity = {d.x + RandomBelow(1.0f) - 0.5f, d.y + RandomBelow(1.0f), d.z + RandomBelow(1.0f) - 0.5f};
        // Up to 10 degrees a pass either way, turned into units of 65536 a circle: 5 degrees gives
        // 910.
        for (int32_t& s : p.spin) s = static_cast<int32_t>((RandomBelow(20.0f) - 10.0f) * 65536.0f / 360.0f);
    }
    if (p.counter >= 0) {
        p.velocity.y -= 0.02f;
        p.offset = {p.offset.x + p.velocity.x, p.offset.y + p.velocity.y, p.offset.z + p.velocity.z};
        // Only the orientation in the matrix changes, as the flight is kept in offset, so a piece
        // tumbles about its own origin.
        kvRotateZ(&p.matrix, p.spin[0]);
        kvRotateX(&p.matrix, p.spin[1]);
        kvRotateY(&p.matrix, p.spin[2]);
    }
    return p.counter >= 250;
}
