/*
 * Builds short-lived or lasting tasks that carry one collision sphere and offer it for collision
 * on each run. The creators make the task, a shared helper gives it work memory and a shape, and
 * the exec function then counts it down and frees it. A child marker is also linked from its
 * owner's work, and its destructor undoes that link.
 */
#include "garden/creature/markers.h"

#include "core/heap.h"
#include "core/task.h"
#include "garden/creature/mopi_task.h"
#include "player/collision/collision_info.h"

namespace {

constexpr int32_t kProbeTaskLevel = 2;
constexpr uint8_t kMarkerCollisionKind = 3;

struct MarkerWork {
    // Must stay the first member: the task stores the address of this head, and markerWork casts
    // that address back to the whole struct.
    TaskWork head;      // position; x scale the radius
    int32_t life;       // frames left while timed
    uint32_t timed;
    int32_t value;      // a probe's value
};

// One sphere: kinds 0-7 push it not (0x70), defence level 3 (0x0C).
const CollisionEntry kMarkerShape[1] = {
    {0, kShapeSphere, 0x70, 0x0C, 0, {0, 0, 0}, 1.0f, 0, 0, 0, {0, 0, 0}},
};

MarkerWork* markerWork(Task* t) { return reinterpret_cast<MarkerWork*>(t->work); }

void markerExec(Task* t) {
    MarkerWork* w = markerWork(t);
    if (w->timed != 0) {
        // Tested before the countdown, so a lifetime of 3 registers the sphere on three runs and
        // frees the task on the fourth.
        if (w->life == 0) {
            FreeTask(t);
            return;
        }
        --w->life;
    }
    RegisterTaskCollision(t);
}

// A creature may place a new marker before its last one runs out: the old
// one then leaves the owner's pointer to the new one alone.
void childMarkerDestructor(Task* t) {
    MopiWork* owner = t->parent != nullptr ? AL_GetMopiWork(t->parent) : nullptr;
    if (owner != nullptr && owner->marker == t) owner->marker = nullptr;
}

bool fill(Task* t, uint8_t classByte, const Vec3& at, float radius, int32_t value, int32_t lifetime) {
    auto* w = static_cast<MarkerWork*>(AllocMemoryZero(1, sizeof(MarkerWork)));
    if (w == nullptr) return false;
    t->work = &w->head;
    w->head.position = at;
    w->head.scale = {radius, 1.0f, 1.0f};
    w->timed = lifetime > 0 ? 1 : 0;
    w->life = lifetime;
    w->value = value;
    if (InitCollision(t, kMarkerShape, 1, kMarkerCollisionKind) == 0 || w->head.collision == nullptr) return false;
    // The template is shared by all markers, so class and radius are written after the setup; the
    // radius update follows to take in the new size.
    CollisionEntry& e = w->head.collision->entries[0];
    e.classByte = classByte;
    e.a = radius;
    UpdateCollisionRadius(&w->head);
    return true;
}

} // namespace

Task* AL_CreateChildMarker(Task* owner, uint8_t classByte, const Vec3& at, float radius, int32_t lifetime) {
    MopiWork* ow = AL_GetMopiWork(owner);
    if (ow == nullptr) return nullptr;
    Task* t = CreateChildTask(0, markerExec, owner);
    if (t == nullptr) return nullptr;
    t->destructor = childMarkerDestructor;
    if (!fill(t, classByte, at, radius, 0, lifetime)) {
        FreeTask(t);
        return nullptr;
    }
    // Linked only once the marker is complete. If filling fails, the destructor finds a different
    // pointer here and leaves an earlier marker linked.
    ow->marker = t;
    return t;
}

Task* AL_CreateHitProbe(uint8_t classByte, const Vec3& at, float radius, int32_t value, int32_t lifetime) {
    Task* t = CreateTask(0, kProbeTaskLevel, markerExec);
    if (t == nullptr) return nullptr;
    if (!fill(t, classByte, at, radius, value, lifetime)) {
        FreeTask(t);
        return nullptr;
    }
    return t;
}

Task* AL_CreateHitProbeAt(uint8_t classByte, const Vec3& at, float radius, int32_t lifetime) {
    return AL_CreateHitProbe(classByte, at, radius, 0, lifetime);
}

// An untimed marker returns the lifetime it was given, 0 or negative, so 0 does not prove that it
// is about to end.
int32_t AL_GetMarkerLife(Task* marker) { return marker != nullptr ? markerWork(marker)->life : 0; }
int32_t AL_GetHitProbeValue(Task* probe) { return probe != nullptr ? markerWork(probe)->value : 0; }
