/*
 * Builds a floor from three levels of task: the floor, its assemblies and their blocks, with the
 * lower two placed relative to their parent. An assembly owns a heap grid of pointers to its
 * blocks and uses it to spread a fall to the blocks beside a falling one. A block is set off by
 * its collision hit flag or by that spread, counts its passes in spareWord and moves by its own
 * fall record. The assembly's subMode counts the blocks that were touched, and the blocks read it
 * when drawn. An assembly scans its grid before its blocks run, so the scan sees their state from
 * the pass before.
 */
#include "stages/cindrel/breaking_steps.h"

#include <algorithm>
#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "events/objects/effects/event_props.h"
#include "fields/field_destructors.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/debug_text.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"

Model* BreakStepModels[kBreakStepShapes] = {};

// Three rows of four: z = +20, 0, -20.
const Vec3 BreakStepOffsets[kBreakStepShapes] = {
    {-14, -6, 20}, {-4, -7, 18}, {6, -7, 20},  {15, -8, 20},  {-15, -7, 0},   {-4, -7, -1},
    {4, -7, 0},    {15, -7, 0},  {-15, -7, -20}, {-6, -7, -20}, {4, -7, -20}, {15, -6, -19},
};

namespace {

constexpr int32_t kMaxCount = 50;
constexpr float kGroupStep = -60.0f;
constexpr int8_t kColumnCodes[4] = {-4, -2, 2, 4};
constexpr CollisionEntry kBlockShape = {0, kShapeBox, 0x77, 0, 0, {0, -2, 0}, 5, 9, 10, 0, {0, 0, 0}};
constexpr float kFallGravity = 0.10888889f;

// The conversion drops the fraction, so 2.9 gives 2; zero or a negative parameter still gives 1.
int32_t Count(float parameter) { return std::clamp(static_cast<int32_t>(parameter), 1, kMaxCount); }

// Bytes of the block's per-object word.
uint8_t Shape(const TaskWork* tw) { return tw->objectBytes[0]; }
int8_t ColumnCode(const TaskWork* tw) { return tw->objectSignedBytes[2]; }
int8_t RowCode(const TaskWork* tw) { return tw->objectSignedBytes[3]; }
int16_t& WobblePhase(TaskWork* tw) { return tw->workSignedHalvesA[1]; }
int32_t Rows(const TaskWork* assembly) { return assembly->workIntB; }

// Turns a vector about the y axis and keeps its height. With sine 1 and cosine 0, (0, 0, -20)
// becomes (-20, 0, 0).
Vec3 Turned(const Vec3& v, int32_t yaw) {
    const float c = kvCos(yaw), s = kvSin(yaw);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// The child takes over the parent's rotation, so the floor's yaw reaches the assemblies and then
// the blocks, and offsets at both levels are given unturned. The result is null when no task could
// be made, which both callers check.
Task* CreatePlaced(Task* parent, TaskFunc exec, const Vec3& offset) {
    Task* t = CreateChildTask(kTaskWork, exec, parent);
    if (t == nullptr) return nullptr;
    const TaskWork* pw = parent->work;
    const Vec3 d = Turned(offset, pw->rotation.y);
    t->work->position = {pw->position.x + d.x, pw->position.y + d.y, pw->position.z + d.z};
    t->work->rotation = pw->rotation;
    return t;
}

void FreeAssembly(Task* task) {
    DestroyChildTasks(task);
    if (task->work->objectPtr != nullptr) FreeMemory(task->work->objectPtr);
    // With the pointer cleared, BreakStepGridOf reports no grid and a repeated call would free
    // nothing.
    task->work->objectPtr = nullptr;
}

// A block that has finished its fall no longer counts, because its mode is then kBlockGone.
bool Falling(const Task* block) {
    return block != nullptr && block->work->mode == kBlockLive && block->work->subMode == kBlockFalling;
}

void SetUpAssembly(Task* task) {
    TaskWork* tw = task->work;
    // BreakStepMain clamps the rows too, but n sizes the allocation below, so the limit is applied
    // here as well.
    const int32_t n = std::clamp(Rows(tw), 1, kMaxCount);
    tw->workIntB = n;
    tw->scale.y = static_cast<float>(n);
    task->destructor = FreeAssembly;
    auto** grid = static_cast<Task**>(AllocMemory(static_cast<uint32_t>(sizeof(Task*) * 4 * n)));
    if (grid == nullptr) {
        // No grid, no floor: the assembly stays empty.
        tw->mode = 2;
        return;
    }
    tw->objectPtr = grid;
    for (int32_t b = 0; b < 4 * n; ++b) {
        // The twelve offsets repeat every three rows, 60 units further along negative z. Block 17
        // has shape 5 in group 1, so its offset is (-4, -7, -1 - 60), with z at -61.
        const int32_t t = b % kBreakStepShapes, g = b / kBreakStepShapes;
        const Vec3& o = BreakStepOffsets[t];
        Task* block = CreatePlaced(task, BreakStepBlockExec, {o.x, o.y, o.z + kGroupStep * static_cast<float>(g)});
        // A block that could not be made leaves a null slot, which the scan in
        // BreakStepAssemblyExec and Falling both allow for.
        grid[b] = block;
        if (block == nullptr) continue;
        const int32_t row = t / 4;
        int8_t rowCode = 0;
        if (row == 0) rowCode = 3;
        else if (row == n - 1) rowCode = -3;
        block->work->objectBytes[0] = static_cast<uint8_t>(t);
        // The sign throws a falling block away from the middle of the strip, and the outer columns
        // get twice the value of the inner ones.
        block->work->objectSignedBytes[2] = kColumnCodes[b % 4];
        block->work->objectSignedBytes[3] = rowCode;
    }
    tw->mode = 1;
    RunChildTasks(task);
}

} // namespace

void BreakStepMain(Task* task) {
    // The floor ends where it spawns, at its row's range: ending it sooner,
    // inside the range the manager spawns it in, would have it built afresh
    // every pass between the two, broken blocks and all.
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        task->display = nullptr;
        task->destructor = DeleteTaskNow;
        const int32_t assemblies = Count(tw->scale.x), rows = Count(tw->scale.y);
        for (int32_t j = 0; j < assemblies; ++j) {
            // A row takes 20 units, so with 3 rows the assemblies start at z 0, -60 and -120, end
            // to end. The row count is handed over before RunChildTasks because SetUpAssembly
            // reads it on the child's first pass.
            Task* a = CreatePlaced(task, BreakStepAssemblyExec, {0.0f, 0.0f, -20.0f * static_cast<float>(rows * j)});
            if (a != nullptr) a->work->workIntB = rows;
        }
        tw->mode = 1;
    }
    RunChildTasks(task);
}

Task** BreakStepGridOf(Task* assembly) { return static_cast<Task**>(assembly->work->objectPtr); }

BreakStepFall* BreakStepFallOf(Task* block) { return static_cast<BreakStepFall*>(block->work->workPtrB); }

void BreakStepAssemblyExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        SetUpAssembly(task);
        return;
    }
    Task** grid = BreakStepGridOf(task);
    if (grid == nullptr) return;
    const int32_t n = Rows(tw);
    const auto pulls = [&](int32_t r, int32_t c) {
        // The column limits matter as much as the row limits: without them the left neighbour of
        // column 0 would be the last block of the row before.
        if (r < 0 || r >= n || c < 0 || c >= 4) return false;
        const Task* b = grid[r * 4 + c];
        return Falling(b) && b->work->spareWord > kBlockPullPasses;
    };
    for (int32_t r = 0; r < n; ++r) {
        for (int32_t c = 0; c < 4; ++c) {
            Task* block = grid[r * 4 + c];
            if (block == nullptr) continue;
            // A block started in this scan has its counter at 0, so it cannot pull others in the
            // same scan. The counter reaches 9 after nine passes of falling, so the fall moves on
            // one block about every nine passes, along rows and columns but not diagonally.
            if (pulls(r, c - 1) || pulls(r, c + 1) || pulls(r - 1, c) || pulls(r + 1, c)) StartBreakStepFall(block);
        }
    }
    RunChildTasks(task);
}

void StartBreakStepFall(Task* block) {
    TaskWork* tw = block->work;
    BreakStepFall* f = BreakStepFallOf(block);
    // A block whose set-up found no memory has nothing to fall with.
    if (f == nullptr || tw->mode != kBlockLive || tw->subMode == kBlockFalling) return;
    // Column code 4 gives a speed of 0.24 * 0.7 * 4 = 0.672 when Random01 is 0 and 0.96 when it is
    // 1. A row code of 0 gives neither z speed nor spinX.
    const float column = ColumnCode(tw), row = RowCode(tw);
    const Vec3 v{0.24f * (0.7f + 0.3f * Random01()) * column, 0.0f, 0.24f * (0.7f + 0.3f * Random01()) * row};
    f->velocity = Turned(v, tw->rotation.y);
    f->spinZ = (0.7f + 0.3f * Random01()) * column * -768.0f;
    f->spinX = (0.7f + 0.3f * Random01()) * row * 768.0f;
    tw->subMode = kBlockFalling;
    // The counter changes here from shake passes to fall passes. Left at 30 from the shake, it
    // would let the block pull its neighbours at once.
    tw->spareWord = 0;
}

void BreakStepBlockExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == kBlockSetUp) {
        // The mode moves on before the allocation, so a failure is reported once and not tried
        // again.
        tw->mode = kBlockLive;
        tw->subMode = kBlockStill;
        tw->spareWord = 0;
        tw->spareByteB = 0;
        task->destructor = EV_FreeTaskWorkBlock;
        auto* f = static_cast<BreakStepFall*>(AllocMemory(sizeof(BreakStepFall)));
        if (f == nullptr) {
            kvDebugText(DebugTextPosition(3, 7), "Memory shortage");
            return;
        }
        *f = BreakStepFall{};
        tw->workPtrB = f;
        task->display = DrawBreakStepBlock;
        InitCollision(task, &kBlockShape, 1, 4);
        // The still state takes this flag as a touch, so it is cleared before the first live pass.
        if (tw->collision != nullptr) tw->collision->flags &= static_cast<uint16_t>(~kCollisionHit);
        return;
    }
    BreakStepFall* f = BreakStepFallOf(task);
    // Without a fall record the block was never built: it does nothing.
    if (tw->mode != kBlockLive || f == nullptr) return;
    // These steps run in all live states. The record starts zeroed, so a still or touched block
    // stays where it is until StartBreakStepFall gives it speed.
    tw->position.x += f->velocity.x;
    tw->position.y += f->velocity.y;
    tw->position.z += f->velocity.z;
    f->angleX += static_cast<int32_t>(f->spinX);
    f->angleZ += static_cast<int32_t>(f->spinZ);
    f->velocity = {f->velocity.x * 0.98f, f->velocity.y * 0.98f, f->velocity.z * 0.98f};
    f->spinX *= 0.98f;
    f->spinZ *= 0.98f;
    Task* assembly = task->parent;
    switch (tw->subMode) {
    case kBlockStill:
        if (tw->collision != nullptr && (tw->collision->flags & kCollisionHit) != 0) {
            tw->subMode = kBlockTouched;
            tw->spareWord = 0;
            // From the first touch on, the blocks of this assembly that are not yet falling bob up
            // and down when drawn.
            if (assembly != nullptr) ++assembly->work->subMode;
        }
        break;
    case kBlockTouched:
        PlaySoundAtTask(kBlockRattleSound, tw, 1, 0, 30, tw);
        // The counter runs from 1 to 30, and 30 is the first value above 29, so the fall starts on
        // the thirtieth pass.
        if (++tw->spareWord > kBlockShakePasses - 1) StartBreakStepFall(task);
        break;
    default:
        if (tw->spareWord < kBlockFallPasses) {
            if (Random01() < 0.1f) {
                const Vec3 v{f->velocity.x + (2.0f * Random01() - 1.0f) * 0.6f, f->velocity.y,
                             f->velocity.z + (2.0f * Random01() - 1.0f) * 0.6f};
                SpawnSpriteFxSpin(&tw->position, &v, 6.0f);
            }
            // Together with the 0.98 damping above, the downward speed settles where 0.02 of it
            // equals this gravity, at about 5.44 units a pass.
            f->velocity.y -= kFallGravity;
            ++tw->spareWord;
        } else {
            // The task itself is kept, because the assembly's grid still points at it. Returning
            // here also skips the registration and the drawing below.
            tw->mode = kBlockGone;
            return;
        }
        break;
    }
    WobblePhase(tw) = static_cast<int16_t>(WobblePhase(tw) + static_cast<int32_t>(14000.0f * Random01() + 6600.0f));
    if (tw->collision != nullptr) RegisterCollision(tw);
    if (tw->spareByteB > 1) {
        // One count is 0.15 of a 65536-unit turn. At 20 that makes 196608, three whole turns, so
        // the tremble starts from a sine of about 0; the count of 1 then ends it at exactly 0.
        const float q = kvSin(static_cast<int32_t>(static_cast<float>(tw->spareByteB) * 9830.4f));
        f->trembleX = static_cast<int8_t>(static_cast<float>(f->amplitudeX) * q);
        f->trembleZ = static_cast<int8_t>(static_cast<float>(f->amplitudeZ) * q);
        --tw->spareByteB;
    } else if (tw->spareByteB == 1) {
        f->trembleX = f->trembleZ = 0;
        tw->spareByteB = 0;
    } else if (Random01() < 0.005f) {
        // The cast drops the fraction, so the amplitudes lie between -5 and 5 tenths of a unit.
        f->amplitudeX = static_cast<int8_t>((2.0f * Random01() - 1.0f) * 5.0f);
        f->amplitudeZ = static_cast<int8_t>((2.0f * Random01() - 1.0f) * 5.0f);
        tw->spareByteB = 20;
    }
    DrawBreakStepBlock(task);
}

void DrawBreakStepBlock(Task* task) {
    TaskWork* tw = task->work;
    const BreakStepFall* f = BreakStepFallOf(task);
    Model* model = BreakStepModels[Shape(tw) % kBreakStepShapes];
    if (LogicPassesLeft != 0 || f == nullptr || model == nullptr || tw->mode != kBlockLive) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    float lift = 0.0f;
    const Task* assembly = task->parent;
    if (tw->subMode != kBlockFalling && assembly != nullptr && assembly->work->subMode != 0)
        lift = 0.5f * kvSin(WobblePhase(tw));
    kvTranslate(nullptr, tw->position.x + f->trembleX * 0.1f, tw->position.y + lift, tw->position.z + f->trembleZ * 0.1f);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    // The tumble angles are kept apart from the rotation, so the yaw the block was placed with is
    // not disturbed by the fall.
    if (tw->subMode == kBlockFalling) {
        if (f->angleZ) kvRotateZ(nullptr, f->angleZ);
        if (f->angleX) kvRotateX(nullptr, f->angleX);
    }
    DrawModelCulled(model, 1.0f);
    kvPopMatrix1();
}
