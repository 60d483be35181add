/*
 * Runs a crate as a task that rests, is thrown and comes to rest again. CrateMain sets up
 * collision and state once the crate is in range and has motion work, then hands the task to
 * CrateExec and runs it in the same pass. CrateExec settles the mode, moves the crate, tests for
 * landing and draws. The thrown-object helpers keep the flight's records, so mode changes here go
 * hand in hand with calls to them.
 */
#include "stages/aerolune/crates.h"

#include "core/draw/drawing.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/thrown_objects.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "player/collision/collision_info.h"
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

// Whether a player held it on the last pass: the sub-mode byte.
uint8_t& HeldLastPass(TaskWork* tw) { return tw->subMode; }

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
    // Let go across the deck: thrown.
    if (tw->mode == kCrateResting && ThrownFlightStarts(task, HeldLastPass(tw) != 0)) tw->mode = kCrateFlying;
    // Stored after the throw test, which needs the value from the pass before: written earlier,
    // the moment of letting go would be lost.
    HeldLastPass(tw) = (tw->flags & kObjectHeld) != 0 ? 1 : 0;
    if (tw->mode == kCrateFlying && ThrownFlightEnds(task)) tw->mode = kCrateResting;
    MoveObjectWithGravity(task);
    if (tw->mode == kCrateFlying && (tw->flags & kObjectOnGround)) {
        EndThrownFlight(tw);
        tw->mode = kCrateResting;
    }
    DrawCrate(task);
}

} // namespace

void CrateMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    // Leaves the exec routine as it was, so set-up waits for the motion work that the preset call
    // needs.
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
