/*
 * Creates, runs, draws and frees a creature task, and holds the queue that decides which behaviour
 * routine it runs. CreateMopi attaches a zeroed MopiWork as the task's work and then fills it in a
 * fixed order, since later set-up reads the palette bank, record and collision entries made
 * earlier. AL_MopiExec lets the behaviour act first, so the motion, face, body, movement and
 * collision steps after it use what it decided in the same frame. The queue is a window over the
 * routines array: queueIndex is the running routine and queueCount counts it together with those
 * waiting.
 */
#include "garden/creature/mopi_task.h"

#include "garden/items/eggs.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/draw/drawing.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "garden/core/main_task.h"
#include "garden/core/save_file.h"
#include "garden/core/world_registry.h"
#include "garden/creature/behaviour.h"
#include "garden/creature/body.h"
#include "garden/creature/face.h"
#include "garden/creature/genes.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/moods.h"
#include "garden/creature/movement.h"
#include "garden/creature/skill_gauge.h"
#include "host/trace.h"
#include "objects/effects/effect_tasks.h"
#include "objects/object_movement.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"

namespace {

// Task list level for creatures made in the entrance stage. It is read only at creation, so
// AL_SetEntranceWord does not move creatures that already exist.
int32_t EntranceWord = 2;
int32_t DisplayWords[3];

constexpr uint32_t kNoHitsFlags = 0x782008;
// The creature's five shapes: its body (two cylinders), the touch sphere
// other code reads as entry 1, and two that start disabled.
const CollisionEntry kMopiShapes[kMopiCollisionEntries] = {
    {145, kShapeUprightCylinder, 0x70, 0, kNoHitsFlags, {0, 2, 0}, 4.0f, 4.0f, 0, 0, {0, 0, 0}},
    {129, kShapeSphere, 0x07, 0, 0x2400, {0, 2, 0}, 1.5f, 2.5f, 0.7f, 0, {0, 0, 0}},
    {146, kShapeUprightCylinder, 0x70, 0, kNoHitsFlags, {0, 2, 0}, 5.0f, 4.0f, 0, 0, {0, 0, 0}},
    {149, kShapeSphere, 0x70, 0xEE, 0x2410, {0, 2, 3.7f}, 2.8f, 0, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x70, 0, 0x2410, {0, 2, 0}, 1.4f, 0, 0, 0, {0, 0, 0}},
};

int32_t listLevelFor(int32_t stage) {
    if (stage == kStageOdekake) return 4;
    if (stage == kStageEntrance) return EntranceWord;
    return 2;
}

// The record the creature works on: its slot in place, a copy, or a new one.
MopiRecord* takeRecord(MopiWork* w, MopiSaveRecord* save, uint32_t copy) {
    // With no save there is nothing to share: the record is allocated here, gets a fresh gene, and
    // is marked as owned so that the destructor frees it.
    if (save == nullptr) {
        auto* r = static_cast<MopiRecord*>(AllocMemoryZero(1, sizeof(MopiRecord)));
        if (r == nullptr) return nullptr;
        AL_CreateGene(&r->gene);
        w->recordOwned = 1;
        return r;
    }
    MopiRecord* slot = static_cast<MopiRecord*>(save);
    if (copy == 0) {
        // In-place use: changes to the record go straight into the save slot, and the zero here
        // keeps the destructor from freeing that slot.
        w->recordOwned = 0;
        return slot;
    }
    auto* r = static_cast<MopiRecord*>(AllocMemory(sizeof(MopiRecord)));
    if (r == nullptr) return nullptr;
    std::memcpy(r, slot, sizeof(MopiRecord));
    // Always nonzero here, because a copy value of 0 has returned above.
    w->recordOwned = copy;
    return r;
}

void setUpRecord(Task* task, MopiWork* w, const MopiCompactRecord* compact) {
    MopiRecord* r = w->record;
    // A record whose gene is already expressed skips this, so a returning creature is not set up a
    // second time.
    if (!r->gene.expressed) AL_SetupMopiRecord(task);
    // The marker makes this a one-time step: after the part list has been emptied once, parts the
    // record gains later survive the next creation.
    if (r->partMarker != kNoPart) {
        std::memset(r->animalParts, kNoPart, sizeof r->animalParts);
        r->partMarker = kNoPart;
    }
    AL_RestoreCharacterRecord(task);
    const int32_t stage = AL_GetCurrentStage();
    // Outside the garden proper the field keeps the last garden the creature lived in.
    if (IsGardenProper(stage)) r->garden = static_cast<uint8_t>(stage);
    // Applied last, so what the compact record supplies wins over the set-up above.
    if (compact != nullptr) AL_MopiRecordFromSave(r, *compact);
}

void setUpMovement(Task* task, MopiWork* w) {
    GardenMoveWork* m = AL_AllocMoveWork(task);
    // The creature can exist without a movement record, which is why the helpers below that fetch
    // it test for null.
    if (m == nullptr) return;
    // Negative is downward: AL_FloatInWater subtracts this value to push the creature up.
    m->gravity = -0.055f;
    m->word = AL_GetPaletteBank(w);
    m->probeHeight = 4.0f;
    m->spareHeight = 1.5f;
    m->footOffset = -4.0f;
    m->groundRestitution = 0.7f;
    m->groundFriction = 0.6f;
    m->state |= kMoveStopWhenSlow;
}

} // namespace

MopiWork* AL_GetMopiWork(Task* creature) {
    // The head is the record's first member: the task's work is the record.
    return creature != nullptr && creature->work != nullptr ? reinterpret_cast<MopiWork*>(creature->work) : nullptr;
}

MopiRecord* AL_GetMopiRecord(Task* creature) {
    MopiWork* w = AL_GetMopiWork(creature);
    return w != nullptr ? w->record : nullptr;
}

void AL_SetEntranceWord(int32_t value) { EntranceWord = value; }

// Depending on the slot's type the result is a creature or an egg: type 1 is handed to
// AL_CreateEgg, type 0 is turned into a new type 2 creature, and other types are used as they are.
// Returns null for a rejected slot or when the task, its work or its record can't be allocated.
Task* CreateMopi(MopiSaveRecord* save, uint32_t copy, const MopiCompactRecord* compact, const Vec3* position,
                 int32_t yaw) {
    if (save != nullptr) {
        MopiRecord* slot = static_cast<MopiRecord*>(save);
        if (slot->type == 0) {
            if (slot->validity == 255) {
                std::fputs("CreateMopi Recieved Illegal Data !!!!\n", stderr);
                return nullptr;
            }
            // Written to the slot itself before any copy is taken, so the slot gains its type and
            // gene even when the creature will work on a copy.
            slot->type = 2;
            AL_CreateGene(&slot->gene);
        } else if (slot->type == 1) {
            return AL_CreateEgg(nullptr, slot, copy, position, kEggFromSave);
        }
    }
    const int32_t stage = AL_GetCurrentStage();
    Task* task = CreateTask(0, listLevelFor(stage), AL_MopiExec);
    if (task == nullptr) return nullptr;
    auto* w = static_cast<MopiWork*>(AllocMemoryZero(1, sizeof(MopiWork)));
    if (w == nullptr) {
        FreeTask(task);
        return nullptr;
    }
    // Attached before the set-up calls below, because AL_GetMopiWork and its users reach the work
    // through the task.
    task->work = &w->head;
    // The block was allocated as zeros, which would be a scale of nothing; a missing position, in
    // contrast, simply leaves the creature at the origin.
    w->head.scale = {1, 1, 1};
    if (position != nullptr) w->head.position = *position;
    w->head.rotation.y = yaw;
    // Must come before setUpMovement, which stores the palette bank that the registry assigns. A
    // creature working on a copy registers without a save slot.
    AL_RegisterWorldEntry(kWorldKindCreature, task, 0, copy == 0 ? save : nullptr);
    // In place before the record is allocated; the destructor accepts a null record.
    task->destructor = AL_MopiDestructor;
    task->display = AL_MopiDisplay;
    InitCollision(task, kMopiShapes, kMopiCollisionEntries, kMopiCollisionKind);
    w->groundWord = 0;
    setUpMovement(task, w);
    w->record = takeRecord(w, save, copy);
    if (w->record == nullptr) {
        FreeTask(task);
        return nullptr;
    }
    setUpRecord(task, w, compact);
    AL_AllocPaletteCopy(task);
    AL_BuildMopiBody(task);
    AL_InitPerception(task);
    // Takes the current position as home and starts the first routine, which switches collision
    // entries on. Position and InitCollision must therefore come earlier.
    AL_InitBehaviorSlot(task);
    AL_InitMopiMotion(task);
    AL_InitExpression(task);
    AL_InitFace(task);
    AL_ApplyAnimalParts(task);
    // The shared presets write an object's motion record; ours holds the
    // movement record, so the preset's motion half goes to a scratch block.
    MotionWork scratch{};
    SetCollisionPreset(&w->head, &scratch, 4);
    // Switches for the per-frame stages. A behaviour can turn some of them off later;
    // AL_StartBehaviorCommon turns collision and movement back on.
    w->flags |= kMopiBodyDrawn | kMopiCollision | kMopiMovement | kMopiMotionRuns | kMopiBehaviorRuns |
                kMopiParamUpdate | kMopiSprings | kMopiCourseGround;
    w->flags &= ~(kMopiGroundRequery | kMopiLightMode);
    w->flags |= kMopiCreated | kMopiHeadSymbol;
    if (stage == kStageOdekake) w->flags &= ~kMopiShadow;
    else w->flags |= kMopiShadow;
    if (host::trace::enabled()) {
        const int32_t slot = task->worldEntry != nullptr ? task->worldEntry->slot : -1;
        host::trace::event("garden", "creature " + std::to_string(slot) + " " + std::to_string(w->record->type));
    }
    return task;
}

void AL_MopiExec(Task* task) {
    MopiWork* w = AL_GetMopiWork(task);
    // The counter advances only in the enabled part below, so a creature made while updates are
    // off keeps this neutral face until they resume.
    if (w->frameCounter < 3) {
        AL_UpdateExpressionPlain(task);
        AL_SetEyesDefault(task);
    }
    if (AL_IsMopiUpdateEnabled()) {
        // Runs first so that a routine can change the motion, or clear the movement or collision
        // flag, with effect in this same frame.
        AL_ExecBehavior(task);
        AL_UpdateMopiMotion(task);
        AL_UpdateExpressionWithEyes(task);
        AL_UpdateFace(task);
        AL_RebuildMopiBody(task);
        if (w->flags & kMopiMovement) AL_MoveStep(task);
        AL_UpdateMopiGround(task);
        ++w->frameCounter;
        if (w->flags & kMopiCollision) RegisterTaskCollision(task);
        else ClearCollisionHits(&w->head);
        if (w->record->displayMode == 3) AL_MotionCtrlStep(&w->motion2);
    }
    const uint8_t type = w->record->type;
    // True at counter values 1, 33, 65 and so on: one sparkle in 32 updated frames for types 20 to
    // 22.
    if (type >= 20 && type <= 22 && (w->frameCounter & 31) == 1) {
        // Angles use 65536 for a full turn, so adding 16384 turns the sine into a cosine. The
        // point lies on a circle of radius 3 around the creature, from 0.2 up to about 4.2 above
        // its position.
        const int32_t angle = static_cast<int32_t>(Random01() * 65536.0f);
        const Vec3 at{w->head.position.x + kvSin(angle) * 3.0f, w->head.position.y + 0.2f + Random01() * 4.0f,
                      w->head.position.z + kvSin(angle + 16384) * 3.0f};
        SpawnSparkle(&at, 0.22f, 0.4f);
    }
    // Drawing and child tasks still run while updates are disabled, so a paused creature stays on
    // screen.
    if (task->display != nullptr) task->display(task);
    RunChildTasks(task);
}

void AL_MopiDisplay(Task* task) {
    MopiWork* w = AL_GetMopiWork(task);
    // Done before the visibility test, so the appearance is kept current for creatures out of view
    // too.
    AL_SetupMopiAppearance(task, w->record, AL_GetPaletteBank(w));
    // The test also fails while logic passes remain, so the on-screen flag is cleared and nothing
    // is queued during those passes.
    if (!AL_IsMopiVisible(task, 6.0f, 6.0f, 3.0f)) {
        w->flags &= ~kMopiOnScreen;
        return;
    }
    w->flags |= kMopiOnScreen;
    const uint8_t mode = w->record->displayMode;
    // Modes 1 and 2 draw fixed shapes of the garden's data, which the
    // program has none of; mode 3 only places the creature.
    if (mode == 0 || mode == 4) AL_DrawMopi(task);
    AL_QueueHeadSymbolDraw(task);
}

void AL_MopiDestructor(Task* task) {
    MopiWork* w = AL_GetMopiWork(task);
    if (w == nullptr) return;
    AL_ForgetSkillGaugeCreature(task);
    AL_FreeMopiBody(task);
    AL_FreePaletteCopy(task);
    AL_RemoveWorldEntry(task);
    DestroyChildTasks(task);
    // A record used in place belongs to the save and must outlive the task; only an allocated one
    // is released.
    if (w->recordOwned && w->record != nullptr) FreeMemory(w->record);
    w->record = nullptr;
    AL_FreeMoveWork(task);
}

// Unlike a plain FreeTask, this wipes the record as well. For a creature working in place that
// empties its save slot; for a copy only the copy is cleared. The wipe has to come first, since
// the destructor drops the record.
void AL_DeleteMopi(Task* task) {
    AL_ClearMopiRecord(AL_GetMopiRecord(task));
    FreeTask(task);
}

// ---- the behaviour slot ----

namespace {

// Gives the next routine a first frame with subState 0. The flags, value, requests and countdowns
// are left alone, so they carry over from one routine to the next.
void resetRoutineState(MopiWork* w) {
    MopiBehaviorState& b = w->behaviour;
    b.subState = 0;
    b.subState2 = 0;
    b.timerA = b.timerB = 0;
    b.timerC = kMopiTimerCStart;
    b.framesRun = 0;
}

} // namespace

// Replaces the whole queue with one routine. A positive argument is its limit in frames; 0 or less
// means no limit.
void AL_SetBehaviorEx(Task* c, MopiBehavior routine, int32_t argument) {
    MopiWork* w = AL_GetMopiWork(c);
    resetRoutineState(w);
    // Saved before the array is cleared. AL_StartBehaviorCommon compares it with the new routine.
    w->previous = w->routines[w->queueIndex];
    std::memset(w->routines, 0, sizeof w->routines);
    w->routines[0] = routine;
    w->arguments[0] = argument;
    w->queueCount = 1;
    w->queueIndex = 0;
    w->behaviourWord = 0;
    AL_SendWorldCommand(c, 3);
    AL_StartBehaviorCommon(c);
}

void AL_SetBehavior(Task* c, MopiBehavior routine) { AL_SetBehaviorEx(c, routine, -1); }

// Queued after the last queued routine (index + count), so a push never
// overwrites one still waiting; a full queue drops it.
void AL_PushBehavior(Task* c, MopiBehavior routine) {
    MopiWork* w = AL_GetMopiWork(c);
    // With index 2 and count 3, places 2 to 4 are taken and the new routine goes to 5.
    const int32_t at = w->queueIndex + w->queueCount;
    // The index doesn't wrap round, so places already passed are not reused: with index 13 and
    // count 3 the place would be 16, past the array, and the push is dropped although only three
    // are queued.
    if (w->queueCount >= kMopiQueueLimit || at >= kMopiQueueSize) return;
    w->routines[at] = routine;
    w->arguments[at] = -1;
    ++w->queueCount;
}

// Moves to the next queued routine and returns 1 if there is one to run. On 0 the caller has to
// set a new behaviour, as AL_ExecBehavior does. It doesn't call AL_StartBehaviorCommon, so the
// expression, owned children and flags pass on to the queued routine.
int32_t AL_NextBehavior(Task* c) {
    MopiWork* w = AL_GetMopiWork(c);
    resetRoutineState(w);
    w->previous = w->routines[w->queueIndex];
    --w->queueCount;
    if (w->queueIndex + 1 >= kMopiQueueSize) return 0;
    ++w->queueIndex;
    return w->queueCount > 0 && w->routines[w->queueIndex] != nullptr ? 1 : 0;
}

// Swaps the running and the previous routine, so a second call swaps them back. The routines
// waiting behind and the frame limit of this place stay as they are. If there was no previous
// routine, the null put here counts as finished in AL_ExecBehavior.
void AL_RestartPreviousBehavior(Task* c) {
    MopiWork* w = AL_GetMopiWork(c);
    resetRoutineState(w);
    MopiBehavior current = w->routines[w->queueIndex];
    w->routines[w->queueIndex] = w->previous;
    w->previous = current;
    w->behaviourWord = 0;
    AL_SendWorldCommand(c, 3);
    AL_StartBehaviorCommon(c);
    w->behaviour.value = 0;
}

MopiBehavior AL_GetCurrentBehavior(Task* c) {
    MopiWork* w = AL_GetMopiWork(c);
    return w->routines[w->queueIndex];
}

// The word is cleared by AL_SetBehaviorEx and AL_RestartPreviousBehavior but not by
// AL_NextBehavior, so a routine can leave a value for the one queued after it.
void AL_SetBehaviorWord(Task* c, uint32_t value) { AL_GetMopiWork(c)->behaviourWord = value; }
uint32_t AL_GetBehaviorWord(Task* c) { return AL_GetMopiWork(c)->behaviourWord; }

// Brings the creature back to a common state when a behaviour is set or restarted. The caller must
// have stored both the new routine and previous, because they are compared here.
void AL_StartBehaviorCommon(Task* c) {
    MopiWork* w = AL_GetMopiWork(c);
    w->bodyPitch = 0;
    AL_HideAllAttached(c);
    // Setting the same routine again keeps the face and expression, which avoids a visible reset.
    if (w->routines[w->queueIndex] != w->previous) {
        AL_ClearExpression(c);
        AL_SetEyesDefault(c);
        AL_SetMouthDefault(c);
    }
    w->expression.queued = kNoExpression;
    // The loop variable is a reference, so the null is written into the work and a freed child
    // can't be freed again at the next start.
    for (Task*& child : w->ownedChildren) {
        if (child != nullptr) FreeTask(child);
        child = nullptr;
    }
    // The last routine may have switched off collision, movement or the body cylinders; a new one
    // can rely on having them.
    w->flags |= kMopiCollision;
    AL_SetCollisionEntry1Attr7(c);
    AL_ClearCollisionEntry1Attr70(c);
    AL_EnableBodyCollision(c);
    w->flags |= kMopiMovement;
}

void AL_InitBehaviorSlot(Task* c) {
    MopiWork* w = AL_GetMopiWork(c);
    w->behaviour.subState = 0;
    w->behaviour.timerA = w->behaviour.timerB = 0;
    w->homeRadius = 80.0f;
    w->home = w->head.position;
    AL_SetBehaviorEx(c, AL_BehaviorThink, -1);
    // Cleared only at creation, since changing routines must not cut the cooldowns short.
    std::memset(w->behaviour.countdowns, 0, sizeof w->behaviour.countdowns);
    std::memset(w->behaviour.spare, 0, sizeof w->behaviour.spare);
}

void AL_ExecBehavior(Task* c) {
    MopiWork* w = AL_GetMopiWork(c);
    if (!(w->flags & kMopiBehaviorRuns)) return;
    // In light mode the routine still runs, but cooldowns, the frame count, frame limits and the
    // choice of a new behaviour stand still.
    const bool light = (w->flags & kMopiLightMode) != 0;
    if (!light) AL_TickBehaviorCooldowns(c);
    // Comes before the routine is fetched, so a behaviour set by an interrupt already runs this
    // frame.
    AL_CheckBehaviorInterrupts(c);
    MopiBehavior routine = w->routines[w->queueIndex];
    int32_t result = routine != nullptr ? routine(c) : kBehaviorFinished;
    if (!light) {
        ++w->behaviour.framesRun;
        // The index is read again because the routine may have replaced the queue. A limit of 3
        // lets the routine run three times: it falls to 2, then 1, and at 0 the third result is
        // turned into finished.
        int32_t& limit = w->arguments[w->queueIndex];
        if (limit > 0 && --limit == 0) result = kBehaviorFinished;
    }
    switch (result) {
    case kBehaviorFinished:
        if (!AL_NextBehavior(c)) AL_SetBehaviorEx(c, AL_BehaviorThink, -1);
        break;
    case kBehaviorChoose:
        if (!light) AL_SelectBehavior(c);
        break;
    // Drops the queued routines too, whereas a finished routine lets the next one in the queue
    // run.
    case kBehaviorAbandon:
        AL_SetBehaviorEx(c, AL_BehaviorThink, -1);
        break;
    default:
        break;
    }
}

// ---- collision helpers ----

namespace {

CollisionEntry* entryOf(Task* c, int32_t n) {
    // Null when the creature has no collision or too few entries, which makes the attribute
    // helpers below do nothing. The task's work itself must exist.
    CollisionInfo* info = c->work->collision;
    return info != nullptr && n < info->entryCount ? &info->entries[n] : nullptr;
}

} // namespace

void AL_SetCollisionEntry1Attr7(Task* c) {
    if (CollisionEntry* e = entryOf(c, 1)) e->push |= 0x07;
}
void AL_SetCollisionEntry1Attr70(Task* c) {
    if (CollisionEntry* e = entryOf(c, 1)) e->push |= 0x70;
}
void AL_ClearCollisionEntry1Attr70(Task* c) {
    if (CollisionEntry* e = entryOf(c, 1)) e->push &= static_cast<uint8_t>(~0x70);
}
// The flag bits and the two body cylinders, entries 0 and 2, are switched together; the three
// spheres are not affected.
void AL_EnableBodyCollision(Task* c) {
    c->work->flags |= kMopiBodyCollisionBits;
    EnableCollisionEntry(c->work, 0);
    EnableCollisionEntry(c->work, 2);
}
void AL_DisableBodyCollision(Task* c) {
    c->work->flags &= static_cast<uint16_t>(~kMopiBodyCollisionBits);
    DisableCollisionEntry(c->work, 0);
    DisableCollisionEntry(c->work, 2);
}
// Leaves entry 0 and the body flag bits on; the next AL_StartBehaviorCommon enables the entry
// again.
void AL_DisableCollisionEntry2(Task* c) { DisableCollisionEntry(c->work, 2); }

// ---- small helpers ----

int32_t AL_IsMopiVisible(Task* c, float radiusX, float, float height) {
    if (LogicPassesLeft != 0) return 0;
    const Vec3& p = c->work->position;
    // Only the first radius takes part; the test point is raised by height above the task's
    // position.
    return CheckPointVisible(p.x, p.y + height, p.z, radiusX) ? 1 : 0;
}
int32_t AL_IsMopiVisibleR(Task* c, float radius, float height) { return AL_IsMopiVisible(c, radius, radius, height); }

// Turns by at most step and returns the angle still left. A result of 0 means it faces the target,
// or that a task or its work is missing.
uint32_t AL_TurnToward(Task* task, Task* target, int32_t step) {
    if (task == nullptr || target == nullptr || task->work == nullptr || target->work == nullptr) return 0;
    const int32_t yaw = AL_YawToward(task->work->position, target->work->position);
    if (GardenMoveWork* m = AL_GetMoveWork(task)) m->aimYaw = yaw;
    task->work->rotation.y = static_cast<Angle>(AngleApproach(task->work->rotation.y, yaw, step));
    return AngleAbsDiff(task->work->rotation.y, yaw);
}

// Returns -1 when a task or its work is missing. A test such as "nearer than 10" would accept
// that, so callers must rule out negative results first.
float AL_TaskDistance(Task* a, Task* b) {
    if (a == nullptr || b == nullptr || a->work == nullptr || b->work == nullptr) return -1.0f;
    return std::sqrt(DistanceSquared3(&a->work->position, &b->work->position));
}

// Squared, so compare it with a squared radius: 25 for a reach of 5. Without a movement record the
// result is 0, which reads as having arrived.
float AL_HorizontalDistanceToTargetSq(Task* task) {
    const GardenMoveWork* m = AL_GetMoveWork(task);
    if (m == nullptr) return 0.0f;
    const float dx = m->target.x - task->work->position.x, dz = m->target.z - task->work->position.z;
    return dx * dx + dz * dz;
}

int32_t AL_IsStopped(Task* task) {
    const GardenMoveWork* m = AL_GetMoveWork(task);
    if (m == nullptr || !(m->state & kMoveOnGround)) return 0;
    // Only horizontal speed counts, and only on the ground. A velocity of 0.03 on both axes gives
    // about 0.042, which is still moving.
    return std::sqrt(m->velocity.x * m->velocity.x + m->velocity.z * m->velocity.z) < 0.04f ? 1 : 0;
}

// Sets the horizontal acceleration, not the velocity, and leaves the vertical part alone. Angle 0
// points along positive z.
void AL_SetVelocityByAngle(Task* task, int32_t angle, float speed) {
    if (GardenMoveWork* m = AL_GetMoveWork(task)) {
        m->acceleration.x = kvSin(angle) * speed;
        m->acceleration.z = kvSin(angle + 16384) * speed;
    }
}

// Shifts the position directly, without going through the movement record.
void AL_MoveByAngle(Task* task, int32_t angle, float distance) {
    task->work->position.x += kvSin(angle) * distance;
    task->work->position.z += kvSin(angle + 16384) * distance;
}

void AL_ScaleVelocity(Task* task, float factor) {
    GardenMoveWork* m = AL_GetMoveWork(task);
    if (m == nullptr || !(m->state & kMoveOnGround)) return;
    m->velocity = {m->velocity.x * factor, m->velocity.y * factor, m->velocity.z * factor};
}

// The owner of the first hit slot of the entry with the class
// (GetCollisionHitEntry's slot).
Task* AL_GetHitTask(Task* task, int32_t entry, int32_t classByte) {
    if (task == nullptr || task->work == nullptr || task->work->collision == nullptr) return nullptr;
    ResetCollisionQueryCursor();
    return GetHitTaskByEntryAndClass(task->work, entry, static_cast<uint8_t>(classByte));
}

void AL_FloatInWater(Task* task, float depth) {
    GardenMoveWork* m = AL_GetMoveWork(task);
    // Ends early out of the water, and for a depth of 0, which would divide by zero below.
    if (m == nullptr || !(m->waterLevel > task->work->position.y) || depth == 0.0f) return;
    const float y = task->work->position.y;
    // The upward push grows with the distance below the surface. At exactly depth below it equals
    // gravity, so the creature settles there; from twice that depth on it is held at two
    // gravities, the value the other branch also reaches at that point. With gravity -0.055 the
    // largest push is 0.11.
    if (y < m->waterLevel - 2.0f * depth) m->velocity.y -= 2.0f * m->gravity;
    else m->velocity.y -= m->gravity * (m->waterLevel - y) / depth;
    // Damping per call, stronger vertically so that the bobbing dies down.
    m->velocity.x *= 0.975f;
    m->velocity.z *= 0.975f;
    m->velocity.y *= 0.93f;
}

int32_t AL_ResetDisplayFlags() {
    if (DisplayWords[0] != 0) {
        DisplayWords[0] = 0;
        DisplayWords[1] = 0;
    } else {
        DisplayWords[0] = 1;
        DisplayWords[2] = 0;
    }
    return 0;
}
