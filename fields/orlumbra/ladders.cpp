/*
 * Builds upright paths for players to climb, and draws the ladders they follow and a parked plane.
 * A ladder's main function puts a point array and a path in two heap blocks kept in the task's
 * work, then makes a child task that holds a pointer to the same path. Each frame the ladder
 * checks its range, runs the child and draws its model. The ladder owns both blocks, so they must
 * outlast the child's use of them.
 */
#include "fields/orlumbra/ladders.h"

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/orlumbra/orlumbra_models.h"
#include "objects/common/path_objects.h"
#include "objects/path.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "stages/common/dynamic_objects.h"

namespace {

constexpr int kLadderObject = 83, kPlaneObject = 8, kPlaneTexlist = 3;
constexpr float kFirstPointHeight = 6.0f, kPathOffsetZ = -2.55f;
// The long ladder repeats the ordinary model three times, at -60, -60 + 99 = 39 and 138 from the
// task's height.
constexpr float kLongLadderBase = -60.0f, kLongLadderSegment = 99.0f;

PathData* PathIn(const Task* ladder) { return static_cast<PathData*>(ladder->work->workPtrB); }

} // namespace

// The path up the face, turned with it, and the child that puts a player who
// comes near onto it.
void BuildClimbPath(Task* task, uint16_t count, float firstHeight) {
    TaskWork* tw = task->work;
    // Both blocks are requested before either is tested, so a half success can be undone. On
    // failure no child is made: the ladder still draws but cannot be climbed.
    auto* points = static_cast<PathPoint*>(AllocMemory(sizeof(PathPoint) * count));
    auto* path = static_cast<PathData*>(AllocMemory(sizeof(PathData)));
    if (points == nullptr || path == nullptr) {
        if (points != nullptr) FreeMemory(points);
        if (path != nullptr) FreeMemory(path);
        return;
    }
    // The offset -2.55 along z, turned by the yaw, becomes (-2.55 * sin, -2.55 * cos): with no
    // turn it shifts z, after a quarter turn it shifts x instead.
    const float c = kvCos(tw->rotation.y), s = kvSin(tw->rotation.y);
    for (uint16_t i = 0; i < count; ++i) {
        const float y = firstHeight + kLadderStep * static_cast<float>(i);
        // The frame point (0, y, -2.55) turned by the ladder's yaw.
        points[i] = {0, 0, kLadderStep, tw->position.x + kPathOffsetZ * s, tw->position.y + y,
                     tw->position.z + kPathOffsetZ * c};
    }
    *path = {kPathOpen, 0, count, kLadderStep * static_cast<float>(count - 1), points, PathRideStarterFrom};
    tw->workPtrA = points;
    tw->workPtrB = path;
    if (Task* rider = CreateChildTask(kTaskWork, PathRideStarterFrom, task)) {
        rider->work->workWordA = static_cast<uint32_t>(GetLevelAct() & 0xFFFF);
        rider->work->rotation = {0, tw->rotation.y, 0};
        rider->work->workPtrB = path;
    }
}

namespace {

// The child goes first because its work still points at the path in the second block.
void FreeLongLadder(Task* task) {
    DestroyChildTasks(task);
    FreeTwoWorkBuffers(task);
}

void DrawLadder(Task* task) {
    TaskWork* tw = task->work;
    const ObjectNode* ladder = Orlumbra.objects[kLadderObject];
    if (ladder == nullptr) return;
    SetTexlist(Orlumbra.texlists[kOlObjectTexlist]);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    DrawModelCulled(static_cast<Model*>(ladder->model), 1.0f);
    kvPopMatrix1();
}

void DrawLongLadder(Task* task) {
    TaskWork* tw = task->work;
    const ObjectNode* ladder = Orlumbra.objects[kLadderObject];
    if (ladder == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + kLongLadderBase, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    // Each translation adds to the one before; the spare one after the third segment is dropped
    // with the popped matrix.
    for (int segment = 0; segment < 3; ++segment) {
        DrawModel(static_cast<Model*>(ladder->model));
        kvTranslate(nullptr, 0.0f, kLongLadderSegment, 0.0f);
    }
    kvPopMatrix1();
}

void LadderExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    RunChildTasks(task);
    DrawLadder(task);
}

void LongLadderExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    RunChildTasks(task);
    DrawLongLadder(task);
}

// Serves as both exec and display and tests the act on each call, so the plane disappears if the
// act changes while the task lives.
void DrawPlane(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* plane = Orlumbra.objects[kPlaneObject];
    if (plane == nullptr || CurrentAct != 2) return;
    SetTexlist(Orlumbra.texlists[kPlaneTexlist]);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    DrawObject(plane);
    kvPopMatrix1();
}

} // namespace

const PathData* LadderPath(const Task* ladder) { return PathIn(ladder); }

void LadderMain(Task* task) {
    // The 33 points run from 6 to 6 + 32 * 3 = 102 above the task, a path length of 96; the long
    // ladder's 79 reach 240.
    BuildClimbPath(task, kLadderPoints, kFirstPointHeight);
    task->work->mode = 1;
    // Its child goes with the task itself; the two blocks are freed here.
    task->destructor = FreeTwoWorkBuffers;
    task->display = DrawLadder;
    task->exec = LadderExec;
}

void LongLadderMain(Task* task) {
    BuildClimbPath(task, kLongLadderPoints, kFirstPointHeight);
    task->work->mode = 1;
    task->destructor = FreeLongLadder;
    task->display = DrawLongLadder;
    task->exec = LongLadderExec;
}

void ParkedPlaneMain(Task* task) {
    // Decided once: a task started in another act stays idle even if act 2 begins later.
    if (CurrentAct != 2) {
        task->exec = NullFunction;
        return;
    }
    task->work->mode = 1;
    task->display = DrawPlane;
    task->exec = DrawPlane;
}
