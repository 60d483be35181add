/*
 * Runs two props of the plant as tasks: a ladder that builds its climbing path on the heap, and a
 * door that turns once when it is hit. The ladder's first pass sets up collision, makes a child
 * task to start the ride, fills the path and hands the child the same pointer; from then on it
 * draws, registers its collision and runs the child if the path exists. The door keeps its state
 * in its task work, as a mode and a count of swing passes. Both take their models from
 * SteamvaultLadders and end themselves when out of range.
 */
#include "stages/steamvault/ladder.h"

#include <algorithm>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/path_objects.h"
#include "objects/path.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "stages/common/dynamic_objects.h"
#include "stages/steamvault/props.h"

SteamvaultLadderModels SteamvaultLadders{};

namespace {

constexpr float kLadderRadius = 180.0f;
const CollisionEntry kLadderBox = {0, kShapeBox, 0x77, 0, 0, {0.0f, 50.0f, 0.0f}, 8.0f, 50.0f, 1.0f, 0, {0, 0, 0}};
constexpr float kDoorRangeSq = 250000.0f;
constexpr uint16_t kDoorHitBit = 0x4;
const CollisionEntry kDoorBox = {0, kShapeBox, 0x77, 0x20, 0x400, {0.0f, 11.0f, 12.0f}, 0.0f, 14.0f, 12.0f,
                                 0, {0, 0, 0}};

// Rungs left out at the bottom: the placement's scale y, never so many that
// fewer than two points are left.
int32_t LeftOut(const TaskWork* tw) {
    // The cast drops the fraction, so a scale y of 4.9 leaves out 4 rungs. A value of 40 is held
    // to 31, which still leaves 33 - 31 = 2 points.
    return std::clamp(static_cast<int32_t>(tw->scale.y), 0, kLadderMaxLeftOut);
}

void DrawLadder(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || SteamvaultLadders.ladder == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    // The model is drawn half a turn round from the task's yaw, while Rung uses the yaw as it is.
    kvRotateY(nullptr, tw->rotation.y + 0x8000);
    DrawObject(SteamvaultLadders.ladder);
    kvPopMatrix1();
}

// A point h up the ladder, just in front of it, tipped by its pitch and
// turned by its yaw.
Vec3 Rung(const TaskWork* tw, float h) {
    // This matrix only turns, so the ladder's position is added by hand at the end. Unturned, h =
    // 9 gives the offset (0, 9, -3.2).
    Matrix m;
    kvLoadIdentity(&m);
    if (tw->rotation.y) kvRotateY(&m, tw->rotation.y);
    if (tw->rotation.x) kvRotateX(&m, tw->rotation.x);
    const Vec3 local{0.0f, h, kLadderStandOff};
    Vec3 out{};
    kvTransformVector(&m, &local, &out);
    return {tw->position.x + out.x, tw->position.y + out.y, tw->position.z + out.z};
}

void MakePath(TaskWork* tw, Task* starter) {
    const int32_t k = LeftOut(tw);
    const auto n = static_cast<uint16_t>(kLadderMaxPoints - k);
    auto* points = static_cast<PathPoint*>(AllocMemory(static_cast<uint32_t>(sizeof(PathPoint) * n)));
    if (points == nullptr) return;
    // Stored before the second allocation, so that the points still have an owner if that one
    // fails.
    tw->workPtrA = points;
    // Leaving out k rungs raises the first point and shortens the array by the same k, so the top
    // stays put: k = 0 runs from 9 to 105 in 33 points, k = 31 from 102 to 105 in 2.
    float h = static_cast<float>(k + 3) * kLadderStep;
    for (uint16_t i = 0; i < n; ++i, h += kLadderStep) {
        const Vec3 at = Rung(tw, h);
        points[i] = {static_cast<int16_t>(tw->rotation.x), static_cast<int16_t>(tw->rotation.z), kLadderStep,
                     at.x, at.y, at.z};
    }
    // The path's length counts the gaps, not the points: 33 points are 32 * 3 = 96 long.
    auto* path = static_cast<PathData*>(AllocMemory(sizeof(PathData)));
    if (path == nullptr) return;
    *path = {kPathOpen, 0, n, static_cast<float>(n - 1) * kLadderStep, points, PathRideStarterFrom};
    tw->workPtrB = path;
    if (starter != nullptr) starter->work->workPtrB = path;
}

} // namespace

const PathData* SteamvaultLadderPath(const Task* ladder) {
    return static_cast<const PathData*>(ladder->work->workPtrB);
}

void SteamvaultLadderMain(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, &kLadderBox, 1, 4);
    if (tw->collision != nullptr) tw->collision->radius = kLadderRadius;
    task->display = DrawLadder;
    task->destructor = FreeTwoWorkBuffers;
    Task* starter = CreateChildTask(kTaskWork, PathRideStarterFrom, task);
    if (starter != nullptr) {
        // The act sits in the low byte with the level above it: level 2, act 1 would give 513.
        starter->work->workWordA = static_cast<uint32_t>(CurrentLevel * 256 + CurrentAct);
        starter->work->rotation = tw->rotation;
    }
    MakePath(tw, starter);
    tw->mode = 1;
    task->exec = SteamvaultLadderExec;
    SteamvaultLadderExec(task);
}

void SteamvaultLadderExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    DrawLadder(task);
    if (tw->collision != nullptr) RegisterCollision(tw);
    // Without its path the starter has nothing to start.
    if (tw->workPtrB != nullptr) RunChildTasks(task);
}

// ---- the swinging door ----

namespace {

int32_t& SwingLeft(TaskWork* tw) {
    return tw->workIntA;
}

void DrawSwingDoor(Task* task) {
    DrawPlantObject(SteamvaultLadders.door, task->work->position, task->work->rotation.y);
}

} // namespace

void SwingDoorMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kDoorRangeSq)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        InitCollision(task, &kDoorBox, 1, 4);
        task->display = DrawSwingDoor;
        tw->mode = kDoorShut;
        break;
    case kDoorShut:
        if ((tw->flags & kDoorHitBit) == 0) break;
        // Sixteen passes of 1024 make 16384, a quarter turn. The pass that sees the hit only
        // starts the count; the door first moves on the next one.
        SwingLeft(tw) = kDoorSwingPasses;
        tw->mode = kDoorSwinging;
        PlaySound(kDoorSwingSound, task, 1, 0);
        break;
    case kDoorSwinging:
        tw->rotation.y -= kDoorSwingStep;
        if (--SwingLeft(tw) <= 0) tw->mode = kDoorOpen;
        break;
    default:
        break;
    }
    if (tw->collision != nullptr) RegisterCollision(tw);
    DrawSwingDoor(task);
}
