/*
 * Builds, breaks and clears a row of ice blocks under the control of one switch flag. The bar task
 * owns a table of its block tasks and a fixed pool of fragments; the blocks are its children and
 * reach the pool through their parent. On each pass the bar draws its fragments, then
 * IceBarManager reads the switch, adds blocks, spreads cracks between neighbours, moves the
 * fragments and last runs the blocks. When all the blocks are gone the manager releases the
 * switch, and the next pass empties the table so that the row can be built again.
 */
#include "stages/glacimor/ice_bars.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "events/objects/effects/event_props.h"
#include "objects/common/switches.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/debug_text.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "stages/glacimor/stage_effects.h"

IceBarModelSet IceBarModels{};

namespace {

constexpr uint8_t kBlockCollisionKind = 4;
constexpr CollisionEntry kBlockShape = {0, kShapeRolledBlock, 0x77, 0, 0, {0, -10, -0.7f}, 15, 10, 14, 0, {0, 0, 0}};
constexpr int32_t kFragmentSpinRange = 8192;

SpriteFxParams Sparkle = {0.04f, 0.01f, 0.05f, 0.06f, 0.0f, {0, 0, 0}, {0, 0, 0}, 1.0f, 0.9f, 0.95f, 1.0f};

// The bar's work: its kind (0 ICEBAR1, 1 ICEBAR2; its switch number), the
// row's frame counter, the fragment pool, the block table and the count.
uint8_t& BarKind(TaskWork* tw) { return tw->spareByteB; }
uint16_t& RowFrame(TaskWork* tw) { return tw->spareWord; }
IceFragmentPool* PoolOf(TaskWork* tw) { return static_cast<IceFragmentPool*>(tw->workPtrA); }
Task** TableOf(TaskWork* tw) { return static_cast<Task**>(tw->objectPtr); }
uint16_t& BlockCount(TaskWork* tw) { return tw->workHalvesB[0]; }
bool RowOut(const TaskWork* tw) { return tw->subMode == 1; }

// The block's work: frames in its state, its total frames and shake
// counter, and its fall record.
uint16_t& BlockFrame(TaskWork* tw) { return tw->spareWord; }
uint16_t& TotalFrames(TaskWork* tw) { return tw->objectHalves[0]; }
uint16_t& ShakeCounter(TaskWork* tw) { return tw->objectHalves[1]; }
IceBarFall* FallOf(TaskWork* tw) { return static_cast<IceBarFall*>(tw->workPtrB); }

// The mask keeps the result at 0 or 1, the two entries of the model arrays; a block without a
// usable parent falls back to 0.
uint8_t KindOfBlock(const Task* block) {
    return block->parent != nullptr && block->parent->work != nullptr ? block->parent->work->spareByteB & 1 : 0;
}

// Takes the vector by value because the rotation works in place, and hands back the turned copy.
// Offsets along a row are written as plain x distances and turned here.
Vec3 Turned(const TaskWork* tw, Vec3 v) {
    RotateVectorByObjectAngles(tw, &v);
    return v;
}

// Gives a signed turn per frame between about -8192 and 8192, where 65536 is a full circle.
int32_t RandomSpin() { return static_cast<int32_t>(Random01() * 2.0f * kFragmentSpinRange) - kFragmentSpinRange; }

void IceBarDisplay(Task* task) { DrawIceFragments(task->work); }

// The first pass sets the bar up and then falls through, so the manager already runs on that pass.
// Drawing comes before the manager, so fragments spat on one pass are first drawn on the next, at
// their starting point and full size.
void StartBar(Task* task, uint8_t kind) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        BarKind(tw) = kind;
        task->destructor = IceBarDestructor;
        task->display = IceBarDisplay;
        AllocIceBarWork(task);
        tw->mode = 1;
    }
    DrawIceFragments(tw);
    IceBarManager(task);
}

// True from minFrames after the block began to crack until it is gone. spareWord is the block's
// own frame counter here, which starts again from 0 when cracking begins.
bool Breaking(const Task* t, int32_t minFrames) {
    if (t == nullptr || t->work == nullptr) return false;
    const TaskWork* w = t->work;
    return w->mode == kBlockStanding && w->subMode == kBlockBreaking && w->spareWord >= minFrames;
}

// Sends out two fragments a pass, one from each side of the block's end at x 15, with z speeds of
// opposite sign between 0.05 and 0.55. Called while the breaking frame is below 40, it asks for up
// to 80 fragments a block, so the pool of 300 can run dry when four blocks crack close together.
void SpitFragments(Task* block) {
    TaskWork* tw = block->work;
    TaskWork* bar = block->parent->work;
    for (int side = 0; side < 2; ++side) {
        const Vec3 at = Turned(tw, {15.0f, side == 0 ? 8.0f : -8.0f, 0.0f});
        const Vec3 from{tw->position.x + at.x, tw->position.y + at.y, tw->position.z + at.z};
        const float z = side == 0 ? 0.05f + 0.5f * Random01() : -0.05f - 0.5f * Random01();
        const Vec3 v = Turned(tw, {(Random01() - 0.5f) * 0.6f, Random01() * 0.7f - 0.5f, z});
        SpawnIceFragment(bar, &from, &v, 1.0f + Random01());
    }
}

void SparkleNear(const TaskWork* tw) {
    for (int k = 0; k < 2; ++k) {
        // Two tries at one in twenty make about one sparkle every ten passes.
        if (!(Random01() < 1.0f / 20.0f)) continue;
        Sparkle.size = 0.04f;
        Sparkle.position = {tw->position.x + (Random01() - 0.5f) * 6.0f, tw->position.y + (Random01() - 0.5f) * 6.0f,
                            tw->position.z + (Random01() - 0.5f) * 6.0f};
        Sparkle.velocity = {0, 0, 0};
        SpawnSpriteFxRiseFromDesc(&Sparkle);
    }
}

void DrawGlint(TaskWork* tw, uint8_t kind) {
    Sprite* glint = IceBarModels.glints[kind];
    if (glint == nullptr || CameraView == nullptr) return;
    const Vec3 origin{0, 0, 0};
    Vec3 seen;
    // The caller's matrix is still in place, so this gives the block's position as the camera sees
    // it. A glint less than 100 units ahead, or behind the camera, is left out.
    kvTransformPoint(nullptr, &origin, &seen);
    if (!(seen.z >= 100.0f)) return;
    kvPushMatrix(nullptr);
    // Starting from a clean matrix keeps the block's turn and shake out of the glint; the camera's
    // own angles then make it face the viewer.
    kvLoadIdentity(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, CameraView->rotation.y);
    kvRotateX(nullptr, CameraView->rotation.x);
    // Uses the total frame count, which is not reset when the block cracks, so the glint does not
    // jump at that moment. 512 a frame makes a full turn in 128 frames.
    kvRotateZ(nullptr, -512 * TotalFrames(tw));
    kvScale(nullptr, 4.0f, 4.0f, 4.0f);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    const ColorF colour{0.2f, 1.0f, 1.0f, 1.0f};
    ApplyMaterialColor(&colour);
    // Eight pictures of four frames each: total frame 37 gives 37 / 4 = 9, then 9 % 8 = picture 1.
    LateDrawWorldSprite(glint, SpriteInModel{}, (TotalFrames(tw) / 4) % 8, 35, 4);
    ResetMaterial();
    kvPopMatrix1();
}

} // namespace

int32_t IceBarBlockCount(float parameter) {
    // The fraction is dropped before the limits apply: 7.9 gives 7, 0 gives 1 and 80 gives 50.
    return std::clamp(static_cast<int32_t>(parameter), int32_t{1}, kIceBarMaxBlocks);
}

void IceBarMain1(Task* task) { StartBar(task, 0); }
void IceBarMain2(Task* task) { StartBar(task, 1); }

void AllocIceBarWork(Task* task) {
    TaskWork* tw = task->work;
    const int32_t n = IceBarBlockCount(tw->scale.x);
    BlockCount(tw) = static_cast<uint16_t>(n);
    // One slot a block, null until that block is built; the manager depends on the zeroed memory
    // to tell an empty slot from a filled one.
    tw->objectPtr = AllocMemoryZero(static_cast<uint32_t>(n), sizeof(Task*));
    auto* pool = static_cast<IceFragmentPool*>(AllocMemoryZero(1, sizeof(IceFragmentPool)));
    tw->workPtrA = pool;
    // Without its table the bar has no row to build.
    if (tw->objectPtr == nullptr) BlockCount(tw) = 0;
    // A bar without a pool still builds its row; the spawn, update and draw routines return early
    // on a null pool.
    if (pool == nullptr) return;
    // Chains the fragments into the free list, 0 to 1 and so on, with the last ending in null. The
    // active list starts empty because the memory is zeroed.
    for (int i = 0; i < kIceBarFragments; ++i) pool->fragments[i].next = i + 1 < kIceBarFragments ? &pool->fragments[i + 1] : nullptr;
    pool->free = &pool->fragments[0];
}

void IceBarManager(Task* task) {
    TaskWork* tw = task->work;
    const int32_t flag = BarKind(tw);
    const int32_t n = BlockCount(tw);
    Task** table = TableOf(tw);
    // The switch flag is the only input. Releasing it clears a row at any stage of building or
    // breaking, and pressing it starts the counter again from 0.
    if (GetSwitchFlag(flag) == 0) {
        if (RowOut(tw)) ClearIceBarBlocks(tw);
    } else if (!RowOut(tw)) {
        tw->subMode = 1;
        RowFrame(tw) = 0;
    }
    // With no row out, fragments left from the last one still need to be moved and aged.
    if (!RowOut(tw)) {
        UpdateIceFragments(tw);
        RunChildTasks(task);
        return;
    }
    const int32_t frame = RowFrame(tw);
    // Flashes fall on odd frames, 15 units a frame, so they sit halfway between blocks: frame 1 at
    // 15, frame 3 at 45, with blocks at 0, 30 and 60.
    if ((frame & 1) != 0 && frame <= 2 * n) {
        const Vec3 p = Turned(tw, {frame * kIceBarFlashSpacing, 0.0f, 0.0f});
        const Vec3 at{tw->position.x + p.x, tw->position.y + p.y, tw->position.z + p.z};
        GlacimorEffectC(&at, frame * 8192, kIceBarFlashSize);
    }
    if (frame >= kIceBarFirstBlock) {
        // Two frames share each index, so frame 8 builds block 0 and frame 10 builds block 1. On
        // the odd frame the slot is normally filled; if creation failed, that frame tries once
        // more.
        const int32_t i = (frame - kIceBarFirstBlock) / 2;
        if (i < n && table[i] == nullptr) {
            if (Task* block = CreateChildTask(kTaskWork, IceBarBlockExec, task)) {
                const Vec3 p = Turned(tw, {kIceBarSpacing * i, 0.0f, 0.0f});
                block->work->position = {tw->position.x + p.x, tw->position.y + p.y, tw->position.z + p.z};
                block->work->rotation.x = tw->rotation.x;
                block->work->rotation.y = tw->rotation.y;
                block->work->rotation.z = tw->rotation.z;
                table[i] = block;
            }
        }
    }
    // Stops at 2n + 50, past the last flash and the last block, so the 16-bit counter cannot wrap
    // round and start the row's frames over.
    if (frame < 2 * n + kIceBarSettle) ++RowFrame(tw);
    for (int32_t i = 0; i < n; ++i) {
        Task* b = table[i];
        if (b == nullptr || b->work->mode != kBlockStanding || b->work->subMode != kBlockWhole) continue;
        // A crack spreads to both sides once a neighbour has been breaking for 131 frames. That is
        // before the neighbour starts to fall at 150 and well before it is gone at 200, when
        // Breaking would no longer see it. A block started here has frame 0, so the crack moves
        // one block at a time.
        if ((i + 1 < n && Breaking(table[i + 1], kIceBarChainDelay)) || (i > 0 && Breaking(table[i - 1], kIceBarChainDelay))) {
            b->work->subMode = kBlockBreaking;
            BlockFrame(b->work) = 0;
        }
    }
    // An empty slot counts as not gone, which keeps a row still being built from ending early.
    // With a count of 0 the result is true at once and the switch is released.
    bool allGone = true;
    for (int32_t i = 0; i < n; ++i) {
        if (table[i] == nullptr || table[i]->work->mode != kBlockGone) allGone = false;
    }
    if (allGone) SetSwitchFlag(flag, 0);
    UpdateIceFragments(tw);
    RunChildTasks(task);
}

// The pass that sets a block up does nothing else; drawing and logic begin on the next one.
void IceBarBlockExec(Task* task) {
    if (task->work->mode == kBlockStart) {
        InitIceBarBlock(task);
    } else if (task->work->mode == kBlockStanding) {
        DrawIceBarBlock(task);
        IceBarBlockLogic(task);
    }
}

void InitIceBarBlock(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = kBlockStanding;
    tw->subMode = kBlockWhole;
    BlockFrame(tw) = 0;
    TotalFrames(tw) = 0;
    ShakeCounter(tw) = 0;
    tw->workPtrB = AllocMemoryZero(1, sizeof(IceBarFall));
    if (tw->workPtrB == nullptr) {
        kvDebugText(DebugTextPosition(3, 7), "Memory shortage");
        // Without its fall record the block can neither break nor fall: it
        // leaves the row as if it had fallen.
        tw->mode = kBlockGone;
        return;
    }
    task->display = DrawIceBarBlock;
    task->destructor = EV_FreeTaskWorkBlock;
    if (InitCollision(task, &kBlockShape, 1, kBlockCollisionKind)) {
        // The shape is laid out without a rotation of its own, so the row's roll is written into
        // the block's entry to make the collision slope with the ice.
        if (CollisionEntry* e = GetCollisionEntry(tw, 0)) e->rotation[2] = tw->rotation.z;
    }
}

// Steps a block through its life by the frame counter. Whole, it waits for a hit or for frame 900.
// Breaking, it spits and shakes up to 100, shakes on to 150, drops from there and is gone at 200.
// A gone block stays in the table, because the manager counts it to know when the row is finished.
void IceBarBlockLogic(Task* task) {
    TaskWork* tw = task->work;
    IceBarFall* fall = FallOf(tw);
    const uint16_t f = BlockFrame(tw);
    if (tw->subMode == kBlockWhole) {
        if ((tw->flags & kObjectHitBits) != 0 || f > kIceBarCrackAfter - 1) {
            tw->subMode = kBlockBreaking;
            BlockFrame(tw) = 0;
        }
    } else if (f < 100) {
        if (f < 40) SpitFragments(task);
        SparkleNear(tw);
        // The counter is an angle that moves on by up to an eighth of a circle a pass, and its 16
        // bits wrap exactly at a full turn.
        ShakeCounter(tw) = static_cast<uint16_t>(ShakeCounter(tw) + static_cast<uint16_t>(Random01() * 8192.0f));
    } else if (f < 150) {
        ShakeCounter(tw) = static_cast<uint16_t>(ShakeCounter(tw) + static_cast<uint16_t>(Random01() * 8192.0f));
    } else if (f == 150) {
        // Up to here the 2-unit sink was only an offset in the drawing. The falling branch of the
        // drawing has no such offset, so the position takes it over.
        tw->position.y -= 2.0f;
        for (int32_t& s : fall->spin) s = RandomSpin() / 8;
    } else if (f < 200) {
        // Speed starts at 0 from the zeroed record and grows by 0.2 a frame: the 49 steps from 151
        // to 199 add up to a drop of about 235 units.
        tw->position.y += fall->speed;
        fall->speed -= 0.2f;
        for (int k = 0; k < 3; ++k) fall->rotation[k] += fall->spin[k];
    } else {
        tw->mode = kBlockGone;
    }
    // Collision is registered anew on each pass, through cracking and falling too, and ends when
    // the block is gone. Hit bits are cleared after they were read above, so a touch counts once.
    if (tw->mode == kBlockStanding) {
        RegisterCollision(tw);
        tw->flags &= static_cast<uint16_t>(~kObjectHitBits);
    }
    ++BlockFrame(tw);
    ++TotalFrames(tw);
}

void DrawIceBarBlock(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || tw->mode != kBlockStanding) return;
    const uint8_t kind = KindOfBlock(task);
    ObjectNode* block = IceBarModels.blocks[kind];
    const IceBarFall* fall = FallOf(tw);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    const uint16_t f = BlockFrame(tw);
    if (tw->subMode == kBlockBreaking) {
        const float shake = kvCos(ShakeCounter(tw));
        if (f < 100) {
            // Sinks 0.02 a frame, nearly 2 units by frame 99, which meets the fixed -2 of the next
            // stage; the shake then changes from up and down to sideways.
            kvTranslate(nullptr, 0.0f, shake * 0.33f - f * 0.02f, 0.0f);
        } else if (f < 150) {
            kvTranslate(nullptr, 0.0f, -2.0f, shake * 0.4f);
        } else if (fall != nullptr) {
            kvRotateZ(nullptr, fall->rotation[2]);
            kvRotateX(nullptr, fall->rotation[0]);
            kvRotateY(nullptr, fall->rotation[1]);
        }
    }
    if (block != nullptr && block->model != nullptr) LateDrawModelCulled(static_cast<Model*>(block->model), 1, 1.0f);
    DrawGlint(tw, kind);
    kvPopMatrix1();
}

// Destroys the block tasks but leaves the fragment pool alone, so pieces in the air finish their
// flight. Emptying the slots lets the next row fill them again.
void ClearIceBarBlocks(TaskWork* bar) {
    Task** table = TableOf(bar);
    for (int32_t i = 0; table != nullptr && i < BlockCount(bar); ++i) {
        if (table[i] != nullptr) DestroyTask(table[i]);
        table[i] = nullptr;
    }
    bar->subMode = 0;
}

void SpawnIceFragment(TaskWork* bar, const Vec3* position, const Vec3* velocity, float size) {
    IceFragmentPool* pool = PoolOf(bar);
    // With no free fragment the request is dropped; live ones are not cut short to make room.
    if (pool == nullptr || pool->free == nullptr) return;
    IceFragment* f = pool->free;
    pool->free = f->next;
    f->next = pool->active;
    pool->active = f;
    f->position = *position;
    f->velocity = *velocity;
    for (int k = 0; k < 3; ++k) {
        f->rotation[k] = static_cast<int32_t>(Random01() * 65536.0f);
        f->spin[k] = RandomSpin();
    }
    f->size = size;
    f->age = 0;
}

void UpdateIceFragments(TaskWork* bar) {
    IceFragmentPool* pool = PoolOf(bar);
    if (pool == nullptr) return;
    // Walks the list through the link that points at the current fragment, so one can be taken out
    // without knowing the fragment before it. After a removal the link already leads to the next,
    // so it is not moved on.
    IceFragment** link = &pool->active;
    while (IceFragment* f = *link) {
        if (++f->age > kFragmentLife) {
            *link = f->next;
            f->next = pool->free;
            pool->free = f;
            continue;
        }
        f->position.x += f->velocity.x;
        f->position.y += f->velocity.y;
        f->position.z += f->velocity.z;
        // Pull and damping balance out: the downward speed settles near 0.67 a frame, since (0.67
        // + 0.109) x 0.86 is again about 0.67.
        f->velocity.y -= 0.10888889f;
        f->velocity.x = (f->velocity.x + 0.1f - 0.2f * Random01()) * 0.86f;
        f->velocity.z = (f->velocity.z + 0.1f - 0.2f * Random01()) * 0.86f;
        f->velocity.y *= 0.86f;
        for (int k = 0; k < 3; ++k) {
            f->rotation[k] += f->spin[k];
            f->spin[k] = static_cast<int32_t>(static_cast<float>(f->spin[k] + 2048 - static_cast<int32_t>(4096 * Random01())) * 0.97f);
        }
        link = &f->next;
    }
}

void DrawIceFragments(TaskWork* bar) {
    IceFragmentPool* pool = PoolOf(bar);
    ObjectNode* model = IceBarModels.fragments[bar->spareByteB & 1];
    if (LogicPassesLeft != 0 || pool == nullptr || model == nullptr) return;
    SetStageObjectTexlist();
    for (const IceFragment* f = pool->active; f != nullptr; f = f->next) {
        // Shrinks in a straight line to nothing at age 60: a fragment of size 1.5 is drawn at 0.75
        // at age 30.
        const float s = (1.0f - static_cast<float>(f->age) / kFragmentLife) * f->size;
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, f->position.x, f->position.y, f->position.z);
        kvRotateY(nullptr, f->rotation[1]);
        kvRotateX(nullptr, f->rotation[0]);
        kvRotateZ(nullptr, f->rotation[2]);
        kvScale(nullptr, s, s, s);
        DrawObjectCulled(model, s);
        kvPopMatrix1();
    }
}

void IceBarDestructor(Task* task) {
    TaskWork* tw = task->work;
    // The blocks go first, because they reach the table's bar and its pool through their parent.
    DestroyChildTasks(task);
    if (tw->objectPtr != nullptr) FreeMemory(tw->objectPtr);
    tw->objectPtr = nullptr;
    if (tw->workPtrA != nullptr) FreeMemory(tw->workPtrA);
    tw->workPtrA = nullptr;
}
