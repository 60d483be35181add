/*
 * Runs an egg as a task with a small state machine: eggExec dispatches the current state once a
 * frame, then updates growth, the squash spring, collision and drawing. A new egg starts out
 * rolling and settles into waiting, from which the player's hand, a push, enough shaking or the
 * timer moves it on. Wobbling leads to one of two hatching states, while a hard wall hit while
 * rolling goes straight to broken; these end in the empty shell. The egg and its child share one
 * MopiRecord, and recordOwned tells whether the egg must free it.
 */
#include "garden/items/eggs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/draw/drawing.h"
#include "core/flow/game_state.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/task.h"
#include "garden/core/main_task.h"
#include "garden/core/save_file.h"
#include "garden/core/world_registry.h"
#include "garden/creature/genes.h"
#include "garden/creature/held.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/movement.h"
#include "garden/creature/stand_ins.h"
#include "garden/items/fruit_hats.h"
#include "host/trace.h"
#include "objects/object_movement.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

namespace {

constexpr uint8_t kEggCollisionKind = 5;
constexpr int32_t kEggTaskLevel = 2;
constexpr int32_t kEggShakes = 8;
// Motion advances by 0.16 a frame, so a wobble of 16 takes about 100 frames and a hatching of 15
// about 94.
constexpr float kWobbleFrames = 16.0f, kHatchFrames = 15.0f, kMotionStep = 0.16f;
constexpr int32_t kKindness = kTraitKindness - kTraitCuriosity, kAggressive = kTraitAggressive - kTraitCuriosity;

// The states switch these entries by position, so the order must stay: 0 and 1 are on while the
// egg waits or rolls, 2 only while it wobbles.
const CollisionEntry kEggShapes[3] = {
    {0, kShapeUprightCylinder, 0x70, 0x00, 0x2400, {0, 1.5f, 0}, 4.0f, 3.0f, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x06, 0x0C, 0, {0, 2.0f, 0}, 2.0f, 0, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x0C, 0x10, {0, 2.0f, 0}, 2.0f, 0, 0, 0, {0, 0, 0}},
};

// Each character's put-down action (its mode); -1: it never puts down.
constexpr int8_t kPutDownMode[8] = {22, -1, 22, 28, -1, 24, 16, 16};

// Clearing step makes firstFrame answer true once in the new state. That state's code first runs
// on the next frame, since runState dispatches once a frame.
void setState(GardenEggWork* w, int8_t s) {
    w->state = s;
    w->step = 0;
}

bool firstFrame(GardenEggWork* w) {
    if (w->step != 0) return false;
    w->step = 1;
    return true;
}

void entries(GardenEggWork* w, bool a, bool b, bool c) {
    TaskWork* h = &w->head;
    (a ? EnableCollisionEntry : DisableCollisionEntry)(h, 0);
    (b ? EnableCollisionEntry : DisableCollisionEntry)(h, 1);
    (c ? EnableCollisionEntry : DisableCollisionEntry)(h, 2);
}

bool held(const GardenEggWork* w) { return (w->head.flags & kItemHeldFlag) != 0; }

float length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Shaking makes a kinder creature, breaking a rougher one.
void shiftTemper(MopiRecord* r, int32_t kinder) {
    // Both values of a pair move against each other and stop at 0 and 4: with kinder at 1,
    // kindness 2 and aggression 2 become 3 and 1, while 4 and 0 stay as they are.
    for (int8_t& a : r->gene.traits[kKindness]) a = static_cast<int8_t>(std::clamp(a + kinder, 0, 4));
    for (int8_t& a : r->gene.traits[kAggressive]) a = static_cast<int8_t>(std::clamp(a - kinder, 0, 4));
}

// Leaves the shell behind as a hat. Kinds above kMopiFixedHats are shells, and adding the creation
// code lets the hat's display find the egg's surface again. The speed in plus is passed on to it.
void dropShell(GardenEggWork* w, const Vec3& plus) {
    const auto r = static_cast<int32_t>(Random01() * 65536.0f);
    const Vec3 at{w->head.position.x, w->head.position.y + 1.5f, w->head.position.z};
    // The sine of a random angle and the sine a quarter turn further give a push of 0.15 in a
    // random level direction.
    const Vec3 v{plus.x + 0.15f * kvSin(r), plus.y + 1.0f, plus.z + 0.15f * kvSin(r + 16384)};
    const auto yaw = static_cast<int32_t>(Random01() * 65536.0f);
    AL_CreateItemKind9(kMopiFixedHats + 1 + w->record->creationCode, &at, yaw, &v, AL_FindFreeSavedItemSlot(kWorldHat));
}

// The child comes out on the egg's own record; it keeps the record the
// egg owned, so the empty shell left lying frees nothing it still uses.
Task* hatch(Task* egg, GardenEggWork* w, MopiBehavior first) {
    // The egg leaves the world registry before the child is created on the same record, so the two
    // are not registered with it together.
    AL_RemoveWorldEntry(egg);
    MopiRecord* r = w->record;
    r->type = 2;
    r->away = -1;
    Task* child = CreateMopi(static_cast<MopiSaveRecord*>(r), 0, nullptr, &w->head.position, w->head.rotation.y);
    // Ownership moves only when there is a child to take it; otherwise the egg still holds the
    // record and frees it in its destructor.
    if (child != nullptr && w->recordOwned) {
        AL_GetMopiWork(child)->recordOwned = 1;
        w->recordOwned = 0;
    }
    if (host::trace::enabled()) {
        // The record's place in the garden file (-1: a record of its own).
        const MopiSaveRecord* records = AL_GetSaveBuffer()->records;
        int32_t index = -1;
        for (int32_t i = 0; i < kMopiRecordCount; ++i)
            if (static_cast<const MopiRecord*>(&records[i]) == r) index = i;
        host::trace::event("garden", "hatch " + std::to_string(index));
    }
    if (child != nullptr) AL_SetBehavior(child, first);
    return child;
}

// Ends the carry: the egg is set down if the player is in his character's put-down mode, and
// thrown otherwise. Characters with -1, or beyond the table's eight, always throw.
void release(Task* egg, GardenEggWork* w) {
    TaskWork* player = PlayerTasks[0] != nullptr ? PlayerTasks[0]->work : nullptr;
    const uint32_t character = GetCurrentCharacter();
    const int8_t putDown = character < 8 ? kPutDownMode[character] : -1;
    if (player != nullptr && putDown >= 0 && player->mode == putDown) {
        AL_ClearMoveVelocity(egg);
        AL_ClearMoveAccel(egg);
    } else {
        // A player yaw of 0 gives 16384, a quarter turn, so the throw goes 1.2 along x and 0 along
        // z.
        const int32_t yaw = 16384 - (player != nullptr ? player->rotation.y : 0);
        w->head.rotation.y = yaw;
        w->head.position.y += 1.0f;
        AL_SetMoveVelocity(egg, {1.2f * kvSin(yaw), 0.87f, 1.2f * kvSin(yaw + 16384)});
        AL_ClearMoveAccel(egg);
        AL_SaveMovePosition(egg);
    }
    setState(w, kEggRolling);
}

void waiting(Task* egg, GardenEggWork* w) {
    uint16_t& counter = w->head.spareWord;
    if (firstFrame(w)) {
        entries(w, true, true, false);
        // A delay of 60 to 180 frames, drawn anew whenever the egg comes to rest. It runs only
        // once the shakes are used up.
        counter = static_cast<uint16_t>(60 + Random01() * 120.0f);
    }
    const bool shaken = w->egg.shakesLeft == 0;
    const bool counterDone = shaken && counter-- == 0;
    // Counts down only in this state, so time spent rolling or in the hand is not counted. Once
    // below zero it stays there, and an egg kept from wobbling tries again on its next waiting
    // frame.
    const bool timeUp = w->egg.hatchTimer-- < 0;
    if (held(w)) return setState(w, kEggHeld);
    if (counterDone) {
        // Only the shaken path changes the gene; an egg that merely runs out its timer hatches
        // with its temper untouched.
        shiftTemper(w->record, 1);
        setState(w, kEggWobbling);
    }
    if (timeUp) setState(w, kEggWobbling);
    // Tested last, so a push overrides a wobble chosen on the same frame.
    if (w->head.collision != nullptr && (w->head.collision->flags & kCollisionPushed)) setState(w, kEggRolling);
    (void)egg;
}

void rolling(Task* egg, GardenEggWork* w) {
    uint16_t& counter = w->head.spareWord;
    if (firstFrame(w)) {
        entries(w, true, true, false);
        counter = 0;
    }
    AL_FloatInWater(egg, 2.5f);
    if (w->stateBits & kEggRolls) AL_MoveStep(egg);
    AL_SaveMovePosition(egg);
    AL_ResetMoveState(egg);
    const GardenMoveWork* m = AL_GetMoveWork(egg);
    const float speed = m != nullptr ? length(m->velocity) : 0.0f;
    // Tested before the wall, so an egg caught on the very frame it strikes does not break.
    if (held(w)) return setState(w, kEggHeld);
    if (m != nullptr && (m->state & kMoveTouchingWall) && speed > 0.8f) return setState(w, kEggBroken);
    if (!(w->head.flags & kWorkOnGround)) return;
    // Rest needs 31 slow frames on the ground. A faster one restarts the count, while frames in
    // the air return above and leave it as it was.
    counter = speed < 0.05f ? static_cast<uint16_t>(counter + 1) : 0;
    if (counter > 30) {
        AL_ClearMoveVelocity(egg);
        AL_ClearMoveAccel(egg);
        setState(w, kEggWaiting);
    }
}

void heldFrame(Task* egg, GardenEggWork* w) {
    if (firstFrame(w)) {
        DisableCollisionEntry(&w->head, 0);
        DisableCollisionEntry(&w->head, 1);
    }
    if (!held(w)) return release(egg, w);
    const GardenMoveWork* m = AL_GetMoveWork(egg);
    const float l = m != nullptr ? length(m->acceleration) : 0.0f;
    EggRecord& e = w->egg;
    // The gap between 0.1 and 0.2 keeps small jitter from counting. Each change, into motion or
    // out of it, uses up one shake, so the 8 are gone after four starts and four stops.
    if ((l < 0.1f && e.moving) || (l > 0.2f && !e.moving)) {
        e.moving = !e.moving;
        e.shakesLeft = std::max(0, e.shakesLeft - 1);
    }
    TaskWork* player = PlayerTasks[0] != nullptr ? PlayerTasks[0]->work : nullptr;
    if (player != nullptr) w->head.rotation.y = 16384 - player->rotation.y;
    AL_ResetMoveState(egg);
}

// Creates the child on the first frame and then only plays the lid's motion until the shell drops.
// The two states differ in the child's first behaviour and in the way the top tips.
void hatching(Task* egg, GardenEggWork* w, int8_t state) {
    if (firstFrame(w)) {
        entries(w, false, false, false);
        hatch(egg, w, state == kEggHatchA ? AL_BehaviorHatchA : AL_BehaviorHatchB);
        // Wobbling leaves a small remainder here, and the lid must start from its closed position.
        w->egg.motionFrame = 0.0f;
    }
    w->egg.motionFrame += kMotionStep;
    if (w->egg.motionFrame > kHatchFrames) {
        dropShell(w, {0, 0, 0});
        setState(w, kEggEmpty);
    }
}

void broken(Task* egg, GardenEggWork* w) {
    if (firstFrame(w)) {
        entries(w, false, false, false);
        // Has to come before hatch, because the child is created from this record.
        shiftTemper(w->record, -1);
        GardenMoveWork* m = AL_GetMoveWork(egg);
        const Vec3 v = m != nullptr ? m->velocity : Vec3{0, 0, 0};
        // The child and the shell take over the egg's present speed, each with 1.0 more upward, so
        // they fly on with it.
        if (Task* child = hatch(egg, w, AL_BehaviorHatchLanding)) AL_SetMoveVelocity(child, {v.x, v.y + 1.0f, v.z});
        dropShell(w, v);
        if (m != nullptr) m->velocity.y += 0.7f;
    }
    AL_MoveStep(egg);
    AL_SaveMovePosition(egg);
    AL_ResetMoveState(egg);
    const GardenMoveWork* m = AL_GetMoveWork(egg);
    if ((w->head.flags & kWorkOnGround) && m != nullptr && length(m->velocity) < 0.3f) setState(w, kEggEmpty);
}

void runState(Task* egg, GardenEggWork* w) {
    switch (w->state) {
    case kEggWaiting: waiting(egg, w); break;
    case kEggRolling: rolling(egg, w); break;
    case kEggHeld: heldFrame(egg, w); break;
    case kEggWobbling:
        if (firstFrame(w)) {
            entries(w, false, false, true);
            w->head.flags &= static_cast<uint16_t>(~(0x0040 | 0x0200));
            // Two cycles in six cases of ten, otherwise three: about 200 or 300 frames before the
            // egg opens.
            w->wobbleCycles = Random01() < 0.6f ? 2 : 3;
        }
        w->egg.motionFrame += kMotionStep;
        if (w->egg.motionFrame > kWobbleFrames) {
            // The remainder is carried over instead of cleared, so the rocking runs evenly into
            // the next cycle.
            w->egg.motionFrame -= kWobbleFrames;
            if (--w->wobbleCycles == 0) setState(w, Random01() < 0.5f ? kEggHatchA : kEggHatchB);
        }
        AL_MoveStep(egg);
        AL_SaveMovePosition(egg);
        AL_ResetMoveState(egg);
        break;
    case kEggHatchA:
    case kEggHatchB: hatching(egg, w, w->state); break;
    case kEggBroken: broken(egg, w); break;
    default:
        // The empty shell ends up here: it is still drawn, but has no collision entry on and no
        // way to another state.
        if (firstFrame(w)) entries(w, false, false, false);
        break;
    }
}

void eggDisplay(Task* egg);

void eggExec(Task* egg) {
    GardenEggWork* w = AL_GetEggWork(egg);
    runState(egg, w);
    EggRecord& e = w->egg;
    // A laid egg starts at 0.1 and passes 0.8 on its 12th frame, when it begins to register its
    // collision.
    if (e.scale < 1.0f) e.scale += 0.06f;
    // A damped spring towards 1.0. A laid egg at 0.2 first gains a speed of 0.12 and moves to
    // 0.32; the factor 0.9 then lets the swings die out.
    e.shapeVelocity += (1.0f - e.shape) * 0.15f;
    e.shape += e.shapeVelocity;
    e.shapeVelocity *= 0.9f;
    if (e.collisionDelay > 0) --e.collisionDelay;
    else if (e.scale > 0.8f) RegisterTaskCollision(egg);
    eggDisplay(egg);
}

// The stand-in egg: whole, rocking through its 16-frame wobble, its top
// lifting off as it hatches, the lower half left as the shell.
void eggDisplay(Task* egg) {
    GardenEggWork* w = AL_GetEggWork(egg);
    if (!AL_IsMopiVisibleR(egg, 3.5f, 3.0f)) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    ResetMaterial();
    const EggRecord& e = w->egg;
    const Vec3& p = w->head.position;
    kvPushMatrixDup();
    kvTranslate(nullptr, p.x, p.y - (held(w) ? 1.5f : 0.0f), p.z);
    if (AL_GetHitTask(egg, 1, kTouchedByTreeClass) != nullptr) kvDrawControl |= 0x2400;
    kvRotateY(nullptr, w->head.rotation.y);
    // Width and height change against each other: at full scale a shape of 0.2 is 0.2 wide and 1.8
    // tall, and 1.0 is undistorted.
    kvScale(nullptr, e.scale * e.shape, (2.0f - e.shape) * e.scale, e.scale * e.shape);
    const MopiEggModel& m = AL_GetEggModel();
    const int32_t surface = w->record != nullptr ? w->record->creationCode : 0;
    switch (w->state) {
    case kEggWobbling:
        // 16 times 4096 is 65536, one full turn of the sine, so each cycle ends upright. The lean
        // is at most 2500 units, about 14 degrees.
        kvRotateZ(nullptr, static_cast<int32_t>(kvSin(static_cast<int32_t>(e.motionFrame * 4096.0f)) * 2500.0f));
        AL_DrawEggSurface(m.whole, surface);
        break;
    case kEggHatchA:
    case kEggHatchB:
        AL_DrawEggSurface(m.shell, surface);
        // At 15 the top has risen by 3 model units and tipped by 9000 angle units, about 49
        // degrees, to opposite sides for A and B.
        kvTranslate(nullptr, 0.0f, e.motionFrame * 0.2f, 0.0f);
        kvRotateZ(nullptr, static_cast<int32_t>(e.motionFrame * (w->state == kEggHatchA ? 600.0f : -600.0f)));
        AL_DrawEggSurface(m.top, surface);
        break;
    case kEggBroken:
    case kEggEmpty: AL_DrawEggSurface(m.shell, surface); break;
    default: AL_DrawEggSurface(m.whole, surface); break;
    }
    kvDrawControl &= ~0x2400u;
    kvPopMatrix1();
    AL_DrawTaskShadow(egg, 0.4f, 1.0f, 0.5f);
}

void eggDestructor(Task* egg) {
    GardenEggWork* w = AL_GetEggWork(egg);
    AL_RemoveWorldEntry(egg);
    // A record shared with the caller, or handed over to the child in hatch, must outlive the egg,
    // so only one it still owns is freed.
    if (w != nullptr && w->recordOwned && w->record != nullptr) FreeMemory(w->record);
    if (w != nullptr) w->record = nullptr;
    AL_FreeMoveWork(egg);
}

// Gives back the caller's own record unless a copy is asked for. Otherwise the egg gets an
// allocated one, filled from the given record or with a new gene; null means the allocation
// failed.
MopiRecord* takeRecord(GardenEggWork* w, MopiRecord* record, uint32_t copy) {
    if (record != nullptr && !copy) return record;
    // A whole save slot, though the record fills only its first part: the
    // child hatched on it is registered with it as its slot.
    auto* own = static_cast<MopiSaveRecord*>(AllocMemoryZero(1, sizeof(MopiSaveRecord)));
    if (own == nullptr) return nullptr;
    w->recordOwned = 1;
    if (record != nullptr) std::memcpy(own, record, sizeof(MopiRecord));
    else AL_CreateGene(&own->gene);
    return own;
}

} // namespace

GardenEggWork* AL_GetEggWork(Task* egg) {
    // The head is the record's first member: the task's work is the record.
    return egg != nullptr && egg->work != nullptr ? reinterpret_cast<GardenEggWork*>(egg->work) : nullptr;
}

Task* AL_CreateEgg(const MopiGene* gene, MopiRecord* record, uint32_t copy, const Vec3* position, uint32_t origin) {
    Task* task = CreateTask(0, kEggTaskLevel, eggExec);
    if (task == nullptr) return nullptr;
    auto* w = static_cast<GardenEggWork*>(AllocMemoryZero(1, sizeof(GardenEggWork)));
    if (w == nullptr) {
        FreeTask(task);
        return nullptr;
    }
    task->work = &w->head;
    task->display = eggDisplay;
    task->destructor = eggDestructor;
    w->head.scale = {1, 1, 1};
    InitCollision(task, kEggShapes, 3, kEggCollisionKind);
    if (AL_AllocMoveWork(task) == nullptr) {
        FreeTask(task);
        return nullptr;
    }
    if (position != nullptr) w->head.position = *position;
    w->head.rotation.y = static_cast<int32_t>(Random01() * 65536.0f);
    GardenMoveWork* m = AL_GetMoveWork(task);
    AL_SetMoveGravity(task, -0.07f);
    m->probeHeight = 3.0f;
    m->spareHeight = 1.5f;
    m->footOffset = -3.0f;
    m->groundRestitution = 0.7f;
    m->groundFriction = 0.85f;
    AL_SaveMovePosition(task);
    MotionWork scratch{};
    SetCollisionPreset(&w->head, &scratch, 4);
    setState(w, kEggRolling);
    // A copying egg registers without the caller's record, since that is not the one it will live
    // on.
    AL_RegisterWorldEntry(kWorldKindEgg, task, 0, copy ? nullptr : record);
    EggRecord& e = w->egg;
    e.origin = origin;
    e.shakesLeft = kEggShakes;
    // Between 6000 and 11400 frames of lying still.
    e.hatchTimer = (100 + static_cast<int32_t>(Random01() * 90.0f)) * 60;
    e.scale = origin == kEggLaid ? 0.1f : 1.0f;
    e.shape = origin == kEggLaid ? 0.2f : 1.0f;
    // An egg from a rebirth stays out of collision for 1835 frames, one from the machine for 60.
    e.collisionDelay = origin == kEggRebirth ? 35 + 900 + 900 : (origin == kEggFromMachine ? 60 : 0);
    w->record = takeRecord(w, record, copy);
    if (w->record == nullptr) {
        FreeTask(task);
        return nullptr;
    }
    // A given gene replaces the one in the record in use, even when that is the caller's own
    // record and not a copy.
    if (gene != nullptr) std::memcpy(&w->record->gene, gene, sizeof(MopiGene));
    if (w->record->gene.expressed == 0) {
        // The record is set up as a creature's would be, without one yet.
        w->record->garden = static_cast<uint8_t>(AL_GetCurrentStage());
        std::memset(w->record->oldParts, kNoPart, sizeof w->record->oldParts);
        std::memset(w->record->animalParts, kNoPart, sizeof w->record->animalParts);
        AL_ExpressGene(&w->record->gene, w->record);
    }
    // Marks the record as an egg's; hatch turns it to 2 for the child.
    w->record->type = 1;
    if (IsGardenProper(AL_GetCurrentStage())) w->record->garden = static_cast<uint8_t>(AL_GetCurrentStage());
    w->stateBits |= kEggRolls;
    return task;
}
