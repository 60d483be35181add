/*
 * Steps the hidden ways and finds of the field: a statue that swings aside on an event flag, a
 * block of rock that glows and bursts, and two patches that Brakklod digs up. Each entry function
 * sets up its task, then hands over to an exec that runs a small state machine or test, updates
 * collision and draws. Event flags and the key and switch pointers carry the results beyond these
 * tasks, so setup reads them to start in the right state. Nodes and heap blocks belong to the task
 * and are given back by its destructor.
 */
#include "fields/orlumbra/treasure_ways.h"

#include <cstring>
#include <utility>

#include "characters/brakklod/brakklod.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/orlumbra/keys.h"
#include "fields/orlumbra/orlumbra_models.h"
#include "fields/orlumbra/story_flags.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"

float& StatueFrame(TaskWork* tw) { return tw->workFloatA; }
uint8_t& RockBlockStateOf(TaskWork* tw) { return tw->spareByteA; }
uint16_t& RockBlockCount(TaskWork* tw) { return tw->spareWord; }
RockPieceBlock* RockPiecesOf(TaskWork* tw) { return static_cast<RockPieceBlock*>(tw->workPtrB); }

// The nodes are unregistered before they are freed, so the collision list never holds a freed
// node. Clearing each word makes a second call harmless, and an empty word is skipped.
void ReleaseTwoDynamicObjects(Task* task) {
    if (task == nullptr || task->work == nullptr) return;
    TaskWork* tw = task->work;
    for (void** word : {&tw->objectPtr, &tw->workPtrA}) {
        auto* node = static_cast<ObjectNode*>(*word);
        if (node == nullptr) continue;
        UnregisterDynamicCollision(task, node);
        FreeDynamicObject(node);
        *word = nullptr;
    }
}

namespace {

constexpr float kDigRangeSq = 250000.0f;
constexpr float kGravityStep = 0.027222222f;

// Spreads evenly from -a to a: a random 0.25 with a = 256 gives -128.
float Signed(float a) { return (2.0f * Random01() - 1.0f) * a; }

// ---- the statue ----

constexpr int kStatueShut = 4, kStatueSwungAside = 5, kStatueAction = 8;
constexpr uint32_t kStatueNodeFlags = 0x10, kStatueRegistration = 0x40000001;

void DrawStatue(Task* task) {
    TaskWork* tw = task->work;
    const Action* action = Orlumbra.actions[kStatueAction];
    if (action == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    DrawAction(action, StatueFrame(tw));
    kvPopMatrix1();
}

void SetUpStatue(Task* task) {
    TaskWork* tw = task->work;
    // Only Zibex finds the statue already open. For any other character it starts shut even with
    // the flag set, and StatueExec then swings it aside from the next frame on.
    const bool open = GetCurrentCharacter() == Character::Zibex && GetEventFlag(kStatueFlag) != 0;
    StatueFrame(tw) = open ? kStatueOpenFrame : 0.0f;
    if (ObjectNode* node = AttachObjectNode(task, Orlumbra.objects[open ? kStatueSwungAside : kStatueShut],
                                            kStatueRegistration, false)) {
        node->flags = kStatueNodeFlags;
    }
    task->destructor = ReleaseDynamicObjectClear;
    task->display = DrawStatue;
    // Closed is used even for an open start. StatueExec sees the flag, goes to opening, and the
    // first added 0.2 passes the last frame, so the statue reaches kStatueOpen without a visible
    // swing.
    tw->mode = kStatueClosed;
}

void StatueExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kStatueSetUp: SetUpStatue(task); break;
    case kStatueClosed:
        if (GetEventFlag(kStatueFlag) != 0) tw->mode = kStatueOpening;
        break;
    case kStatueOpening:
        // Five steps make one animation frame. The collision model stays the shut one until the
        // swing is over and is exchanged in a single step; until then the way remains blocked.
        StatueFrame(tw) += 0.2f;
        if (StatueFrame(tw) >= kStatueOpenFrame) {
            StatueFrame(tw) = kStatueOpenFrame;
            auto* node = static_cast<ObjectNode*>(tw->objectPtr);
            const ObjectNode* aside = Orlumbra.objects[kStatueSwungAside];
            if (node != nullptr && aside != nullptr) node->model = aside->model;
            tw->mode = kStatueOpen;
        }
        break;
    default: break;
    }
    SetSolidNearPlayer(tw, 100.0f);
    DrawStatue(task);
}

// ---- the rock block ----

constexpr int kBigPieces = 48, kSmallPieces = 49, kGlowObject = 50;
constexpr int kBigPieceCount = 14, kSmallPieceCount = 4;
constexpr CollisionEntry kRockBlockRow = {0, kShapeBox, 0x77, 0xE0, 0, {0, -2.12f, 0}, 15.0f, 2.12f, 8.5f, 0, {0, 0, 0}};
constexpr SpriteFxParams kRockPuff = {0.5f, 0.0f, 0.0f, 0.0f, 0.0f, {}, {0.0f, 1.0f, 0.0f}, 1.0f, 1.0f, 1.0f, 1.0f};

void FreeRockPieces(Task* task) {
    if (task->work->workPtrB != nullptr) FreeMemory(task->work->workPtrB);
    task->work->workPtrB = nullptr;
}

// The pieces back where the heap stands: the nodes of the two piece trees
// (each tree's child and the child's siblings) in the block's frame.
void ResetRockPieces(TaskWork* tw, RockPieceBlock* block) {
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(&m, tw->rotation.y);
    int n = 0;
    for (auto [tree, count] : {std::pair{kBigPieces, kBigPieceCount}, std::pair{kSmallPieces, kSmallPieceCount}}) {
        const ObjectNode* node = Orlumbra.objects[tree] != nullptr ? Orlumbra.objects[tree]->child : nullptr;
        for (int k = 0; k < count; ++k, ++n) {
            RockPiece& p = block->pieces[n];
            p = {};
            p.angle[1] = tw->rotation.y;
            // When a tree is missing or has too few siblings, the pieces left over get the block's
            // own position and no model, and DrawRockBlock passes over them.
            if (node == nullptr) {
                p.position = tw->position;
                continue;
            }
            kvTransformPoint(&m, &node->position, &p.position);
            p.model = static_cast<Model*>(node->model);
            node = node->sibling;
        }
    }
    block->count = kRockPieceCount;
}

// Each piece waits 5 to about 160 frames, so the block crumbles bit by bit. A delay is never 0
// here, which matters because StepRockPiece makes the first puff only when the delay runs out.
void StartBurst(RockPieceBlock* block) {
    for (RockPiece& p : block->pieces) {
        p.delay = static_cast<int32_t>(Random01() * 155.0f + 5.0f);
        p.velocity = {0.0f, 0.0f, 0.0f};
        for (int32_t& s : p.spin) s = static_cast<int32_t>(Signed(256.0f));
    }
}

// A waiting piece only counts down and gives its puff on the last count; it starts to move in the
// next frame. Position and angles use the speeds of the frame before, which are damped afterwards.
void StepRockPiece(RockPiece& p) {
    if (p.delay > 0) {
        if (--p.delay == 0) {
            SpriteFxParams fx = kRockPuff;
            fx.position = p.position;
            SpawnSpriteFxSpinFromDesc(&fx);
        }
        return;
    }
    p.position = {p.position.x + p.velocity.x, p.position.y + p.velocity.y, p.position.z + p.velocity.z};
    for (int k = 0; k < 3; ++k) p.angle[k] += p.spin[k];
    // About one frame in fifty knocks the piece sideways, and damping soon takes the push away
    // again, so the pieces drift unevenly as they fall.
    if (Random01() < 0.02f) {
        p.velocity.x += Signed(0.25f);
        p.velocity.z += Signed(0.25f);
    }
    p.velocity.x *= 0.84f;
    p.velocity.z *= 0.84f;
    // The drag limits the fall: the speed settles where v = (v - 0.0272) * 0.93, at about -0.36
    // units a frame.
    p.velocity.y = (p.velocity.y - kGravityStep) * 0.93f;
    // Cutting off to whole numbers takes at least 1 from any spin, so it ends at exactly 0: 8
    // becomes 7, and 1 becomes 0.
    for (int32_t& s : p.spin) s = static_cast<int32_t>(static_cast<float>(s) * 0.9f);
    if (Random01() < 0.013f) {
        SpriteFxParams fx = kRockPuff;
        fx.position = p.position;
        fx.velocity = {p.velocity.x, p.velocity.y + 1.0f, p.velocity.z};
        SpawnSpriteFxSpinFromDesc(&fx);
    }
}

void DrawRockBlock(Task* task) {
    TaskWork* tw = task->work;
    RockPieceBlock* block = RockPiecesOf(tw);
    const uint8_t state = RockBlockStateOf(tw);
    if (block == nullptr || state == kRockGone) return;
    SetTexlist(Orlumbra.texlists[kOlObjectTexlist]);
    const ObjectNode* glow = Orlumbra.objects[kGlowObject];
    // The glow is drawn before the pieces and only while the block glows or bursts. Its brightness
    // is the fade that RockBlockExec moves between -1 and 0.
    if ((state == kRockGlowing || state == kRockBursting) && glow != nullptr && glow->model != nullptr) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
        kvTranslate(nullptr, glow->position.x, glow->position.y, glow->position.z);
        kvScale(nullptr, 1.0f, 3.0f, 1.0f);
        SetMaterial(-0.4f, block->fade, block->fade, block->fade);
        LateDrawModelCulledDefault(static_cast<Model*>(glow->model), 4);
        ResetMaterial();
        kvPopMatrix1();
    }
    for (int k = 0; k < block->count; ++k) {
        const RockPiece& p = block->pieces[k];
        if (p.model == nullptr) continue;
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, p.position.x, p.position.y, p.position.z);
        if (state == kRockBursting) {
            kvRotateX(nullptr, p.angle[0]);
            kvRotateY(nullptr, p.angle[1]);
            kvRotateZ(nullptr, p.angle[2]);
        } else {
            // Until the burst the x and z angles are still 0 from ResetRockPieces, so the turn
            // about y is enough.
            kvRotateY(nullptr, p.angle[1]);
        }
        DrawModelCulledSorted(p.model, 0, 1.0f);
        kvPopMatrix1();
    }
}

void RockBlockExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kDigRangeSq)) return;
    TaskWork* tw = task->work;
    RockPieceBlock* block = RockPiecesOf(tw);
    if (block == nullptr) return;
    uint8_t& state = RockBlockStateOf(tw);
    uint16_t& count = RockBlockCount(tw);
    switch (state) {
    case kRockStanding:
        // Registered only while standing, so the way is passable as soon as the glow begins,
        // before the pieces have fallen.
        RegisterCollision(tw);
        if (IsRockBlockOpen()) {
            block->fade = -1.0f;
            count = 0;
            state = kRockGlowing;
        }
        break;
    case kRockGlowing:
        // From -1, fifty steps of 0.02 reach 0 just as the count ends the state, so the burst
        // begins at full glow. The fade back down takes 40 frames at 0.025.
        block->fade = block->fade + 0.02f > 0.0f ? 0.0f : block->fade + 0.02f;
        if (++count >= 50) {
            StartBurst(block);
            count = 0;
            state = kRockBursting;
        }
        break;
    case kRockBursting:
        for (RockPiece& p : block->pieces) StepRockPiece(p);
        block->fade = block->fade - 0.025f < -1.0f ? -1.0f : block->fade - 0.025f;
        // The longest delay is about 160 frames, so even the last piece has some 200 frames to
        // fall before all of them vanish together.
        if (++count >= 360) {
            SetEventFlag(kRockBlockOpenedFlag);
            state = kRockGone;
        }
        break;
    default:
        // If the block counts as closed again while the task is alive, it is put back whole and
        // becomes solid from the next frame.
        if (!IsRockBlockOpen()) {
            ResetRockPieces(tw, block);
            state = kRockStanding;
        }
        break;
    }
    DrawRockBlock(task);
}

// ---- the dig places ----

struct DigPlaceKind {
    int action;
    int nodes[2];
    float radius;
    bool givesKey;
};
constexpr DigPlaceKind kDigPlaces[2] = {{16, {51, 55}, 100.0f, true}, {15, {52, 53}, 20.0f, false}};
constexpr uint32_t kDigNodeFlags[2] = {0x40000000, 0x40000100};
constexpr CollisionEntry kDigRow = {0, kShapeUprightCylinder, 0x70, 0, 0, {0, 8, 0}, 3.0f, 10.0f, 0, 0, {0, 0, 0}};
constexpr int32_t kKillSwitchUsedFlag = 289, kDigSound = 12, kDugKeyKind = 3;

float& DigFrame(TaskWork* tw) { return tw->workFloatB; }
uint8_t& DigKind(TaskWork* tw) { return tw->spareByteB; }

// Tells whether the find is already out. The key counts only while its slot is filled, so an
// emptied slot lets the patch yield again; the switch also counts as out once its used flag is
// set.
bool DugThingExists(int kind) {
    if (kDigPlaces[kind].givesKey) return OrlumbraKeySlots[kDugKeyKind].key != nullptr;
    return OrlumbraKillSwitch != nullptr || GetEventFlag(kKillSwitchUsedFlag) != 0;
}

// Brakklod digging into the patch: the collision was hit by a player slot
// whose character is Brakklod, in his digging class.
bool DugByBrakklod(const TaskWork* tw) {
    const CollisionInfo* info = tw->collision;
    if ((tw->flags & kWorkHit) == 0 || info == nullptr || info->lastOther == nullptr) return false;
    const Task* by = info->lastOther->owner;
    for (int slot = 0; slot < kPlayerSlotCount; ++slot) {
        // The hit must come from a task that is a player's own; the first slot that matches
        // decides, and the digging class is read for that same slot.
        if (by == nullptr || PlayerTasks[slot] != by) continue;
        return GetCharacterOfPlayerTask(by) == Character::Brakklod && GetBrakklodActionClass(slot) == kDiggingClass;
    }
    return false;
}

void DigUp(TaskWork* tw, int kind) {
    const bool key = kDigPlaces[kind].givesKey;
    Task* t = CreateTask(kTaskWork | kTaskMotionWork, 3, key ? HandyKeyMain : KillSwitchMain);
    if (t != nullptr) {
        t->work->position = {tw->position.x, tw->position.y + (key ? 13.0f : 11.0f), tw->position.z};
        // The scale's x carries the key's kind to HandyKeyMain; it isn't a size here. The upward
        // speed of 0.5 makes the find rise out of the patch.
        t->work->scale.x = key ? static_cast<float>(kDugKeyKind) : 0.0f;
        if (ObjectMotionWork* m = ObjectMotion(t->motionWork)) m->velocity = {0.0f, 0.5f, 0.0f};
    }
    PlaySound(kDigSound, nullptr, 0, 0);
}

void DrawDigPlace(Task* task) {
    TaskWork* tw = task->work;
    const Action* action = Orlumbra.actions[kDigPlaces[DigKind(tw)].action];
    if (action == nullptr || FindPlayerInSphere(&tw->position, 500.0f) == 0) return;
    SetTexlist(Orlumbra.texlists[kOlObjectTexlist]);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    DrawActionSortedMesh(action, DigFrame(tw), 1);
    kvPopMatrix1();
}

void DigPlaceExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kDigRangeSq)) return;
    TaskWork* tw = task->work;
    const int kind = DigKind(tw);
    const bool exists = DugThingExists(kind);
    if (!exists && DugByBrakklod(tw)) DigUp(tw, kind);
    SetSolidNearPlayer(tw, 500.0f);
    // Asked again instead of using the earlier answer, so that a find which reports itself as soon
    // as it is made turns the patch's collision off in this same frame.
    if (!DugThingExists(kind)) RegisterCollision(tw);
    const float last = static_cast<float>(OrlumbraActionFrames(Orlumbra.actions[kDigPlaces[kind].action]));
    DigFrame(tw) += 0.3f;
    // Subtracting the length keeps the remainder, so the loop runs evenly: with 20 frames, 20.1
    // goes on at 0.1. With no frames loaded it doesn't wrap.
    if (last > 0.0f && DigFrame(tw) >= last) DigFrame(tw) -= last;
    DrawDigPlace(task);
}

// The kind is stored first, because the exec, called directly at the end, and the draw both look
// up their table row through it.
void StartDigPlace(Task* task, int kind) {
    TaskWork* tw = task->work;
    DigKind(tw) = static_cast<uint8_t>(kind);
    DigFrame(tw) = 0.0f;
    InitCollision(task, &kDigRow, 1, 4);
    if (tw->collision != nullptr) tw->collision->radius = kDigPlaces[kind].radius;
    if (task->extWork != nullptr) *task->extWork = {};
    task->destructor = ReleaseTwoDynamicObjects;
    // Two land nodes, each at its object's offset: the first in the
    // per-object word, the second in work word A.
    ObjectNode* first = AttachObjectNode(task, Orlumbra.objects[kDigPlaces[kind].nodes[0]], kDigNodeFlags[0], true);
    ObjectNode* second = AttachObjectNode(task, Orlumbra.objects[kDigPlaces[kind].nodes[1]], kDigNodeFlags[1], true);
    // Both words are written after the two attachments, so that whatever an attachment leaves in
    // the work, each node ends up where ReleaseTwoDynamicObjects looks for it.
    tw->objectPtr = first;
    tw->workPtrA = second;
    task->display = DrawDigPlace;
    task->exec = DigPlaceExec;
    tw->mode = 1;
    DigPlaceExec(task);
}

} // namespace

void BrakklodStatueMain(Task* task) {
    task->exec = StatueExec;
    StatueExec(task);
}

// Without memory the task frees itself before a destructor is set. The pieces are laid out even if
// the block is already open, and it then starts as gone, with no burst and the opened flag set.
void RockBlockMain(Task* task) {
    TaskWork* tw = task->work;
    auto* block = static_cast<RockPieceBlock*>(AllocMemory(sizeof(RockPieceBlock)));
    if (block == nullptr) {
        FreeTask(task);
        return;
    }
    *block = {};
    tw->workPtrB = block;
    task->destructor = FreeRockPieces;
    InitCollision(task, &kRockBlockRow, 1, 4);
    if (tw->collision != nullptr) tw->collision->radius = 180.0f;
    ResetRockPieces(tw, block);
    if (IsRockBlockOpen()) {
        SetEventFlag(kRockBlockOpenedFlag);
        RockBlockStateOf(tw) = kRockGone;
    } else {
        RockBlockStateOf(tw) = kRockStanding;
    }
    task->display = DrawRockBlock;
    task->exec = RockBlockExec;
    tw->mode = 1;
    RockBlockExec(task);
}

void DigPlace1Main(Task* task) { StartDigPlace(task, 0); }
void DigPlace2Main(Task* task) { StartDigPlace(task, 1); }
