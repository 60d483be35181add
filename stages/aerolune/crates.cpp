#include "stages/aerolune/crates.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "player/collision/collision_info.h"
#include "stages/aerolune/cannons.h"
#include "stages/common/shared_destructors.h"

ObjectNode* CrateObject = nullptr;

namespace {

// A body the players stand against and lift, and a core; the crate sits
// on its base.
const CollisionEntry kCrateShapes[2] = {
    {0, kShapeUprightCylinder, 0x70, 0, 0, {0, 8.0f, 0}, 13.0f, 10.0f, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 8.0f, 0}, 4.0f, 10.0f, 0, 0, {0, 0, 0}},
};
constexpr int32_t kLiftablePreset = 4;
constexpr uint16_t kAllCharacters = 0xFFFF;
// A crate turned away from a gun comes back at half its speed.
constexpr float kBounceBack = -0.5f;

// Whether a player held it on the last pass: the sub-mode byte.
uint8_t& HeldLastPass(TaskWork* tw) { return tw->subMode; }

float SpeedAcross(const ObjectMotionWork* m) { return std::hypot(m->velocity.x, m->velocity.z); }

void StopFlying(TaskWork* tw) {
    LeaveThrownObject(tw);
    tw->spareByteB &= static_cast<uint8_t>(~(kThrownFlying | kThrownSpent));
    tw->mode = kCrateResting;
}

void DrawCrate(Task* task) {
    if (LogicPassesLeft != 0) return;
    HighlightWhenPlayerNear(task->work, kAllCharacters);
    DrawObjectAtTaskTransform(task);
    ResetMaterial();
}

void CrateEnd(Task* task) { LeaveThrownObject(task->work); }

void CrateExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    ObjectMotionWork* m = ObjectMotion(task->motionWork);
    const bool held = (tw->flags & kObjectHeld) != 0;
    // Let go across the deck: thrown.
    if (tw->mode == kCrateResting && !held && HeldLastPass(tw) != 0 && SpeedAcross(m) > kCrateThrowSpeed) {
        tw->mode = kCrateFlying;
        if (EnterThrownObject(tw)) tw->spareByteB |= kThrownFlying;
    }
    HeldLastPass(tw) = held ? 1 : 0;
    if (tw->mode == kCrateFlying) {
        if (held) {
            StopFlying(tw);
        } else if (tw->spareByteB & kThrownSpent) {
            m->velocity.x *= kBounceBack;
            m->velocity.z *= kBounceBack;
            StopFlying(tw);
        }
    }
    MoveObjectWithGravity(task);
    if (tw->mode == kCrateFlying && (tw->flags & kObjectOnGround)) StopFlying(tw);
    DrawCrate(task);
}

} // namespace

bool EnterThrownObject(TaskWork* thrown) {
    TaskWork** free = nullptr;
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

void CrateMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    if (task->motionWork == nullptr) return;
    TaskWork* tw = task->work;
    tw->objectPtr = CrateObject;
    InitCollision(task, kCrateShapes, 2, 4);
    SetCollisionPreset(tw, task->motionWork, kLiftablePreset);
    tw->spareByteB = 0;
    HeldLastPass(tw) = 0;
    tw->mode = kCrateResting;
    task->display = DrawCrate;
    task->destructor = CrateEnd;
    task->exec = CrateExec;
    CrateExec(task);
}
