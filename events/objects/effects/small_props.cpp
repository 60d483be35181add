/*
 * Runs small scene props as tasks that callers start and stop through the EV_ functions. The ring
 * keeps a heap record on its task: each circling pass turns a base angle, works out seven
 * positions and writes them into tasks the caller supplied, until a scatter replaces the turning
 * with fixed velocities. The ring must exist before glows are attached or it is scattered, because
 * both go through GemRingTask. The collision floor moves a pooled copy of a model template along
 * with another task, and the scenery is a single drawing task.
 */
#include "events/objects/effects/small_props.h"

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "events/objects/effects/effect_models.h"
#include "events/objects/effects/slots.h"
#include "objects/common_routines.h"
#include "player/land/ground_cache.h"
#include "player/land/land_math.h"

Task* GemRingTask = nullptr;
// Radius and step are kept once for the file, not per ring; that holds because EV_CreateGemRing
// frees the standing ring before it sets them.
static float GemRingRadius = 0.0f;
static int32_t GemRingStep = 0;
Task* RushvaneSceneryTask = nullptr;

namespace {

constexpr int32_t kPropTaskList = 5;

GemRingRecord* RingRecordOf(Task* t) {
    return t != nullptr && t->work != nullptr ? static_cast<GemRingRecord*>(t->work->workPtrB) : nullptr;
}

// Angles count 65536 to a turn: 0 lies towards +x and 16384, a quarter turn, towards +z.
Vec3 OnRing(const Vec3& centre, int32_t angle) {
    return {centre.x + kvCos(angle) * GemRingRadius, centre.y, centre.z + kvSin(angle) * GemRingRadius};
}

void PlaceMember(GemRingRecord* r, int k) {
    if (r->members[k] != nullptr && r->members[k]->work != nullptr) r->members[k]->work->position = r->positions[k];
}

void GemRingExec(Task* t) {
    TaskWork* tw = t->work;
    GemRingRecord* r = RingRecordOf(t);
    if (r == nullptr) return;
    switch (tw->mode) {
    case GemRingMode::Start:
        tw->mode = GemRingMode::Circling;
        break;
    case GemRingMode::Circling:
        // The base turns before the members are placed, so the first circling pass puts member 0
        // one step on from angle 0. With a step of 256 a full turn takes 256 passes.
        r->baseAngle += GemRingStep;
        for (int k = 0; k < kGemRingMembers; ++k) {
            r->angles[k] = GemRingStartAngle(k) + r->baseAngle;
            r->positions[k] = OnRing(tw->position, r->angles[k]);
            PlaceMember(r, k);
        }
        break;
    case GemRingMode::Scattering:
        for (int k = 0; k < kGemRingMembers; ++k) {
            // Scattering has no end of its own: the members fly on until the ring is freed.
            r->positions[k] = land::Add(r->positions[k], r->velocities[k]);
            PlaceMember(r, k);
        }
        break;
    default:
        break;
    }
}

// The ring's sprites ride its members: they go with it, skipped or not. A
// ring freed for a new one has given its slots up already, and the slots
// may be the new ring's by the time this runs.
void GemRingDestructor(Task* t) {
    if (GemRingTask == t) {
        for (int16_t i = 0; i < kGemRingMembers; ++i) EV_DeleteSpriteSlot(i);
        GemRingTask = nullptr;
    }
    if (GemRingRecord* r = RingRecordOf(t)) {
        FreeMemory(r);
        t->work->workPtrB = nullptr;
    }
}

// Runs as the task's first pass. Calling GemRingExec at once uses up the Start mode, so circling
// begins on the next pass.
void GemRingInit(Task* t) {
    t->exec = GemRingExec;
    t->display = nullptr;
    t->destructor = GemRingDestructor;
    GemRingExec(t);
}

void RushvaneSceneryDraw(Task*) {
    ObjectNode* scenery = EffectModelSlots.rushvaneScenery;
    if (scenery == nullptr) return;
    SetTexlist(EffectModelSlots.rushvaneTexlist);
    DrawObjectCulled(scenery, 1.0f);
}

void RushvaneSceneryExec(Task* t) {
    if (LogicPassesLeft == 0) RushvaneSceneryDraw(t);
}

void RushvaneSceneryDestructor(Task* t) {
    if (RushvaneSceneryTask == t) RushvaneSceneryTask = nullptr;
}

// ---- moving floor ----

constexpr int32_t kFloorTaskList = 3;
constexpr uint32_t kFloorCollisionFlags = 0x68000001;
constexpr uint16_t kFloorNear = 0x0100;

Task* FollowedOf(const TaskWork* tw) { return static_cast<Task*>(tw->workPtrA); }

// Copies only x and z, so the floor keeps its height when the followed task rises or falls. Once
// that task is no longer live the floor stays where it last was; liveness is asked before its work
// is read.
void MovingFloorExec(Task* t) {
    TaskWork* tw = t->work;
    auto* node = static_cast<ObjectNode*>(tw->objectPtr);
    Task* followed = FollowedOf(tw);
    if (node == nullptr || followed == nullptr || !IsTaskLive(followed) || followed->work == nullptr) return;
    node->position.x = followed->work->position.x;
    node->position.z = followed->work->position.z;
}

void MovingFloorInit(Task* t) {
    TaskWork* tw = t->work;
    t->exec = MovingFloorExec;
    t->destructor = ReleaseDynamicObjectNoCheck;
    const ObjectNode* floor = EffectModelSlots.floorTemplate;
    ObjectNode* node = floor != nullptr ? AllocDynamicObject() : nullptr;
    if (node == nullptr) return;
    *node = *floor;
    const Task* followed = FollowedOf(tw);
    const Vec3 at = followed != nullptr && followed->work != nullptr ? followed->work->position : tw->position;
    // Must follow the struct copy, which brings the template's own position with it.
    node->position = {at.x, tw->position.y, at.z};
    tw->objectPtr = node;
    RegisterDynamicCollision(kFloorCollisionFlags, t, node);
    tw->flags |= kFloorNear;
}

} // namespace

// Multiplying before dividing keeps the truncation from adding up: member 6 starts at 56173, where
// six steps of 9362 would give 56172.
int32_t GemRingStartAngle(int k) { return static_cast<int32_t>(static_cast<int64_t>(k) * 65536 / kGemRingMembers); }

void EV_CreateGemRing(float x, float y, float z, float radius, int32_t step, Task* t1, Task* t2, Task* t3, Task* t4,
                      Task* t5, Task* t6, Task* t7) {
    EV_FreeGemRing();
    GemRingRadius = radius;
    GemRingStep = step;
    Task* t = CreateTask(kTaskWork, kPropTaskList, GemRingInit);
    if (t == nullptr) return;
    // Set here as well as in GemRingInit, so that a ring freed before its first pass still has its
    // destructor.
    t->destructor = GemRingDestructor;
    auto* r = static_cast<GemRingRecord*>(AllocMemoryZero(1, sizeof(GemRingRecord)));
    if (r == nullptr) {
        FreeTask(t);
        return;
    }
    t->work->position = {x, y, z};
    t->work->mode = GemRingMode::Start;
    t->work->workPtrB = r;
    Task* const members[kGemRingMembers] = {t1, t2, t3, t4, t5, t6, t7};
    for (int k = 0; k < kGemRingMembers; ++k) {
        r->members[k] = members[k];
        r->angles[k] = GemRingStartAngle(k);
        // Filled now although no member moves yet, so a scatter that comes before the first
        // circling pass has offsets to work from.
        r->positions[k] = OnRing(t->work->position, r->angles[k]);
    }
    GemRingTask = t;
}

// Counts i from 1, while members and sprite slots count from 0: i = 3 puts the glow in slot 2, on
// members[2].
void EV_AttachGemRingSprite(int32_t i, TexList* texlist, float size, float a, float r, float g, float b) {
    GemRingRecord* ring = RingRecordOf(GemRingTask);
    if (ring == nullptr || i < 1 || i > kGemRingMembers || ring->members[i - 1] == nullptr) return;
    const auto slot = static_cast<int16_t>(i - 1);
    EV_CreateSpriteOnTask(ring->members[i - 1], slot, 0.0f, 0.0f, 0.0f, texlist);
    EV_SetSpriteSlotSize(slot, size, size);
    EV_SetSpriteSlotColor(slot, a, r, g, b);
}

// Dividing a member's offset by the radius gives a direction of length 1, which is then scaled by
// the speed. With radius 20 and speed 3, an x, z offset of (0, 20) becomes a velocity of (0, 3) a
// pass.
void EV_ScatterGemRing(float speed) {
    GemRingRecord* r = RingRecordOf(GemRingTask);
    if (r == nullptr) return;
    const Vec3 c = GemRingTask->work->position;
    for (int k = 0; k < kGemRingMembers; ++k) {
        r->velocities[k] = {(r->positions[k].x - c.x) / GemRingRadius * speed, 0.0f,
                            (r->positions[k].z - c.z) / GemRingRadius * speed};
    }
    GemRingTask->work->mode = GemRingMode::Scattering;
}

// Gives the sprite slots up while the ring is still the current one; the record is left to the
// destructor.
void EV_FreeGemRing() {
    if (GemRingTask == nullptr) return;
    if (GemRingRecord* r = RingRecordOf(GemRingTask)) {
        for (int k = 0; k < kGemRingMembers; ++k) {
            if (r->members[k] != nullptr) EV_DeleteSpriteSlot(static_cast<int16_t>(k));
        }
    }
    FreeTask(GemRingTask);
    GemRingTask = nullptr;
}

void EV_CreateRushvaneModel() {
    if (RushvaneSceneryTask != nullptr) return;
    // Created without task work, so the exec, draw and destructor must not read t->work.
    Task* t = CreateTask(0, kPropTaskList, RushvaneSceneryExec);
    if (t == nullptr) return;
    t->display = RushvaneSceneryDraw;
    t->destructor = RushvaneSceneryDestructor;
    RushvaneSceneryTask = t;
}

void EV_FreeRushvaneModel() {
    if (RushvaneSceneryTask == nullptr) return;
    FreeTask(RushvaneSceneryTask);
    RushvaneSceneryTask = nullptr;
}

Task* EV_AttachDynamicCollision(Task* task, float height) {
    Task* t = CreateTask(kTaskWork | kTaskExtWork, kFloorTaskList, MovingFloorInit);
    if (t == nullptr) return nullptr;
    // MovingFloorInit reads both values, so they have to be in place before the task's first pass.
    t->work->workPtrA = task;
    t->work->position.y = height;
    return t;
}
