/*
 * Tracks thrown objects in flight through a fixed table of work pointers and two flag bits in byte
 * B. A release above throwing speed enters the object; a catch or the spent flag ends the flight
 * through EndThrownFlight, which clears slot and flags together.
 */
#include "objects/common/thrown_objects.h"

#include <cmath>

#include "core/task.h"
#include "core/work.h"
#include "objects/object_movement.h"

TaskWork* ThrownObjects[kThrownObjectSlots] = {};

namespace {

// A thrown object turned away comes back at half its speed.
constexpr float kBounceBack = -0.5f;

} // namespace

bool EnterThrownObject(TaskWork* thrown) {
    TaskWork** free = nullptr;
    // The scan goes on past a free slot, so an object already entered further along is found and
    // not entered twice.
    for (TaskWork*& slot : ThrownObjects) {
        if (slot == thrown) return true;
        if (slot == nullptr && free == nullptr) free = &slot;
    }
    if (free == nullptr) return false;
    *free = thrown;
    return true;
}

void LeaveThrownObject(const TaskWork* thrown) {
    for (TaskWork*& slot : ThrownObjects)
        if (slot == thrown) slot = nullptr;
}

bool ThrownFlightStarts(Task* task, bool heldLastPass) {
    TaskWork* tw = task->work;
    const ObjectMotionWork* m = ObjectMotion(task->motionWork);
    if (m == nullptr || !heldLastPass || (tw->flags & kObjectHeld) != 0) return false;
    // Only ground speed counts: 1 along both x and z gives about 1.41, which is no throw.
    if (std::hypot(m->velocity.x, m->velocity.z) <= kThrowSpeed) return false;
    if (EnterThrownObject(tw)) tw->spareByteB = static_cast<uint8_t>((tw->spareByteB & ~kThrownSpent) | kThrownFlying);
    return true;
}

bool ThrownFlightEnds(Task* task) {
    TaskWork* tw = task->work;
    if (tw->flags & kObjectHeld) {
        EndThrownFlight(tw);
        return true;
    }
    if ((tw->spareByteB & kThrownSpent) == 0) return false;
    if (ObjectMotionWork* m = ObjectMotion(task->motionWork)) {
        m->velocity.x *= kBounceBack;
        m->velocity.z *= kBounceBack;
    }
    EndThrownFlight(tw);
    return true;
}

void EndThrownFlight(TaskWork* thrown) {
    LeaveThrownObject(thrown);
    thrown->spareByteB &= static_cast<uint8_t>(~(kThrownFlying | kThrownSpent));
}
