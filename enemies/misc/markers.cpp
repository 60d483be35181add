/*
 * Runs a trigger point that polls for a player's touch until its level's event flag replaces it
 * with the goal capsule, and drives four placed sample objects that share one draw routine. A
 * sample's Init copies its constant row into the task and swaps in the matching Exec, so Init has
 * to run first. What differs between samples sits in the row; the pole alone has an Exec body of
 * its own, because its row carries no move function. Each exec starts with KillIfOutOfRange and
 * must leave the task alone once that returns true.
 */
#include "enemies/misc/markers.h"

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/task.h"
#include "objects/common/goal_capsule.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "player/collision/collision_info.h"
#include "stages/forgemaw/release_touch.h"
#include "stages/tidemarl/clear_target.h"

ObjectNode* SampleObjectTree;

namespace {

// The level's event flag that turns the marker into the goal capsule.
struct MarkerFlagRow {
    int level;
    uint32_t flag;
};
// A level missing from this table leaves objectWord untouched, so its marker polls whatever flag
// number the word already holds.
constexpr MarkerFlagRow kMarkerFlags[] = {{Level::Cindrel, 171}, {Level::Vinecrypt, 174}, {Level::Forgemaw, 175}};

// One row per sample object.
struct SampleKind {
    CollisionEntry shapes[2];
    int32_t preset;
    // Null for the pole. sampleExec calls this unchecked, so that row must not be passed to it.
    void (*move)(Task*);
    uint16_t highlightMask;
    // Raises the drawn model only; the collision shapes carry their own centre offsets.
    float height;
    Vec3 scale;
    TaskFunc exec;
};
constexpr uint32_t kSampleEntryFlags = 0x2400;
const SampleKind kSampleS{{{0, kShapeUprightCylinder, 0x70, 0x00, kSampleEntryFlags, {0, 2.0f, 0}, 15.0f, 4.0f, 0, 0, {0, 0, 0}},
                           {0, kShapeUprightCylinder, 0x27, 0xE0, kSampleEntryFlags, {0, 2.0f, 0}, 0.1f, 2.5f, 0, 0, {0, 0, 0}}},
                          4, MoveObjectWithGravity, 0xFF, 2.5f, {0.25f, 0.25f, 0.25f}, SampleSExec};
const SampleKind kSampleM{{{0, kShapeUprightCylinder, 0x70, 0, 0, {0, 5.0f, 0}, 18.2f, 6.0f, 0, 0, {0, 0, 0}},
                           {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 4.5f, 0}, 2.6f, 6.0f, 0, 0, {0, 0, 0}}},
                          5, MoveObjectWithGravityB, 0xFF, 5.0f, {0.5f, 0.5f, 0.5f}, SampleMExec};
const SampleKind kSampleL{{{0, kShapeUprightCylinder, 0x70, 0, 0, {0, 15.0f, 0}, 22.0f, 15.0f, 0, 0, {0, 0, 0}},
                           {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 15.0f, 0}, 12.6f, 15.0f, 0, 0, {0, 0, 0}}},
                          6, MoveObjectWithGravityB, 0x80, 15.0f, {1.5f, 1.5f, 1.5f}, SampleLExec};
const SampleKind kSampleSW{{{0, kShapeUprightCylinder, 0x70, 0, 0, {0, 20.0f, 0}, 1.2f, 20.0f, 0, 0, {0, 0, 0}},
                            {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 20.0f, 0}, 0.1f, 20.0f, 0, 0, {0, 0, 0}}},
                           7, nullptr, 0xFF, 20.0f, {0.25f, 2.0f, 0.25f}, SampleSWExec};

void sampleInit(Task* task, const SampleKind& kind) {
    TaskWork* tw = task->work;
    // The tree is copied once here, so a tree bound later does not reach samples already set up.
    tw->objectPtr = SampleObjectTree;
    InitCollision(task, kind.shapes, 2, 4);
    SetCollisionPreset(tw, task->motionWork, kind.preset);
    task->exec = kind.exec;
    task->destructor = NullFunction;
}

void drawSample(const TaskWork* tw, const Vec3& at, const SampleKind& kind) {
    HighlightWhenPlayerNear(tw, kind.highlightMask);
    kvPushMatrix(nullptr);
    // The model is scaled in its own axes first, then turned, then moved into place, the reverse
    // of the call order.
    kvTranslate(nullptr, at.x, at.y + kind.height, at.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, kind.scale.x, kind.scale.y, kind.scale.z);
    if (tw->objectPtr != nullptr) DrawObject(static_cast<ObjectNode*>(tw->objectPtr));
    kvPopMatrix1();
    ResetMaterial();
}

void sampleExec(Task* task, const SampleKind& kind) {
    if (KillIfOutOfRange(task)) return;
    kind.move(task);
    drawSample(task->work, task->work->position, kind);
}

} // namespace

void ClearMarkerExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kMarkerSetUp:
        tw->mode = kMarkerWaiting;
        for (const MarkerFlagRow& row : kMarkerFlags) {
            if (CurrentLevel == row.level) tw->objectWord = row.flag;
        }
        break;
    case kMarkerWaiting:
        if (GetEventFlag(static_cast<int32_t>(tw->objectWord))) {
            // The capsule is made one pass later, and this pass skips the touch check, so a touch
            // cannot end the stage once the flag is seen.
            tw->mode = kMarkerCapsule;
            return;
        }
        CheckClearTouch(task);
        if (GetGlobalStopFlags() != 0) DrawTaskObjectScaled(task);
        break;
    case kMarkerCapsule:
        // Tried once: the mode moves on whether or not a task could be made.
        if (Task* capsule = CreateTask(kTaskWork, 2, GoalCapsuleMain)) capsule->work->position = tw->position;
        tw->mode = kMarkerDone;
        break;
    default:
        break;
    }
}

void SampleSInit(Task* task) { sampleInit(task, kSampleS); }
void SampleMInit(Task* task) { sampleInit(task, kSampleM); }
void SampleLInit(Task* task) { sampleInit(task, kSampleL); }
void SampleSWInit(Task* task) { sampleInit(task, kSampleSW); }
void SampleSExec(Task* task) { sampleExec(task, kSampleS); }
void SampleMExec(Task* task) { sampleExec(task, kSampleM); }
void SampleLExec(Task* task) { sampleExec(task, kSampleL); }

void SampleSWExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    Vec3 at = tw->position;
    if (task->motionWork != nullptr) {
        const Vec3& d = ObjectMotion(task->motionWork)->force;  // this pass's push
        // The push shifts only this copy. The pole is drawn displaced while its stored position
        // stays where it was placed.
        at = {at.x + d.x, at.y + d.y, at.z + d.z};
    }
    drawSample(tw, at, kSampleSW);
    RegisterCollisionAndClearHits(task);
}
