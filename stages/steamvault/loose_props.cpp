/*
 * Runs the plant's box and doll, which share one small state machine and differ in collision
 * shape, standing pass and gain of fall speed. SetUp, on a task's first pass, reads the ground
 * height and starts the standing mode; Step then watches for a prop that is above that height with
 * nothing holding it, and drops it until it lands. Both mains check the range first, then set up,
 * step, register collision and draw, in that order. The state between passes lives in the task
 * work.
 */
#include "stages/steamvault/loose_props.h"

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "stages/steamvault/props.h"

SteamvaultLooseModels SteamvaultLoose{};

namespace {

constexpr float kRangeSq = 250000.0f;
constexpr int32_t kMovablePreset = 5;
constexpr uint8_t kLooseKind = 5;
constexpr uint16_t kHitBit = 0x4;
const CollisionEntry kBoxShape[2] = {
    {0, kShapeBox, 0x77, 0, 0, {0.0f, 4.9f, 0.0f}, 17.0f, 4.9f, 17.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0, 0, {0.0f, 4.9f, 0.0f}, 4.9f, 0.0f, 0.0f, 0, {0, 0, 0}},
};
const CollisionEntry kDollShape[2] = {
    {0, kShapeBox, 0x77, 0, 0, {0.0f, 14.92f, 0.0f}, 19.075f, 14.925f, 19.075f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0, 0, {0.0f, 14.92f, 0.0f}, 10.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
};

// The work: the ground under it in scale x, its fall speed in scale y, the
// doll's frame in the object word.
float& Ground(TaskWork* tw) {
    // SetUp writes over the placement's own scale x and y, so they cannot be used to size a prop;
    // drawing passes on position and yaw alone.
    return tw->scale.x;
}
float& FallSpeed(TaskWork* tw) {
    return tw->scale.y;
}
float& DollFrame(TaskWork* tw) {
    return tw->objectFloat;
}

bool Held(TaskWork* tw) {
    // Entry 1 is the sphere in both shape tables, so a hit on the box entry does not count as
    // holding. The order of the two entries matters.
    return GetHitWorkByEntry(tw, 1) != nullptr;
}

void DrawBox(Task* task) {
    DrawPlantObject(SteamvaultLoose.box, task->work->position, task->work->rotation.y);
}
// The doll's stand-in has no moving parts: its body alone is drawn.
void DrawDoll(Task* task) {
    DrawPlantObject(SteamvaultLoose.doll, task->work->position, task->work->rotation.y);
}

void SetUp(Task* task, const CollisionEntry (&shape)[2], TaskFunc display) {
    TaskWork* tw = task->work;
    InitCollision(task, shape, 2, kLooseKind);
    // This uses the motion work, which both props' rows in the object list ask for with
    // kTaskMotionWork.
    SetCollisionPreset(tw, task->motionWork, kMovablePreset);
    int32_t angles[3] = {0, 0, 0};
    Ground(tw) = GetGroundHeightAt(tw->position.x, tw->position.y, tw->position.z, angles);
    tw->rotation.x = angles[0];
    tw->rotation.z = angles[2];
    FallSpeed(tw) = 0.0f;
    task->display = display;
    tw->mode = kLooseStanding;
}

// The shared modes; `standing` is the pass of a standing prop, `fallStep`
// its gain of fall speed a pass.
void Step(Task* task, void (*standing)(Task*), float fallStep) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kLooseStanding:
        standing(task);
        if (!Held(tw) && tw->position.y > Ground(tw)) tw->mode = kLooseLetGo;
        break;
    case kLooseLetGo:
        tw->mode = kLooseFalling;
        break;
    case kLooseFalling:
        // Caught in mid-fall, a prop hangs where it is and keeps its speed for when it is let go.
        if (Held(tw) || tw->position.y <= Ground(tw)) break;
        // The speed grows before it is used: the box drops 0.02, then 0.04, so 0.06 after two
        // passes; the doll drops 0.1, then 0.2.
        FallSpeed(tw) += fallStep;
        tw->position.y -= FallSpeed(tw);
        if (tw->position.y <= Ground(tw)) {
            tw->position.y = Ground(tw);
            FallSpeed(tw) = 0.0f;
            tw->mode = kLooseLanded;
        }
        break;
    case kLoosePickedUp:
        tw->mode = kLooseStanding;
        break;
    default:
        break;
    }
}

void BoxStanding(Task* task) {
    MoveObjectWithGravityB(task);
}

void DollStanding(Task* task) {
    TaskWork* tw = task->work;
    DollFrame(tw) += 1.0f;
    if (DollFrame(tw) >= kDollMotionFrames) DollFrame(tw) = 0.0f;
}

} // namespace

void SteamvaultBoxMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) SetUp(task, kBoxShape, DrawBox);
    Step(task, BoxStanding, kBoxFallStep);
    // Step moves the box only while it stands or falls, so a landed box gets its movement here,
    // from the very pass in which it lands.
    if (tw->mode == kLooseLanded || tw->mode == kLooseLandedHeld) MoveObjectWithGravityB(task);
    if ((tw->flags & kHitBit) != 0) {
        const Vec3 at{tw->position.x, tw->position.y + kBoxSparkHeight, tw->position.z};
        SpawnSpriteFxStatic(&at, kBoxSparkSize);
    }
    if (tw->collision != nullptr) RegisterCollision(tw);
    DrawBox(task);
}

void SteamvaultDollMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) SetUp(task, kDollShape, DrawDoll);
    Step(task, DollStanding, kDollFallStep);
    if (tw->collision != nullptr) RegisterCollision(tw);
    DrawDoll(task);
}
