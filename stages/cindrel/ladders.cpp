/*
 * Sets up ladders that differ only by type number, which picks the model and the table row with
 * the collision shape and path points. StartLadder stores the type and the row's path figures in
 * the work, then swaps the task's exec, so set-up and each later pass go through LadderExec. The
 * path built at set-up is shared with a child starter task; a pass runs that child only if the
 * path exists, then registers the collision and draws.
 */
#include "stages/cindrel/ladders.h"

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
#include "player/collision/collision_info.h"
#include "stages/common/dynamic_objects.h"

// Each row's path is centred on its shape. The first runs from z -3 in 16 steps of 6 to -99, and
// the middle of that is the centre's -51, so a change to points or firstPoint means moving the
// centre too.
const LadderType LadderTypes[kLadderTypes] = {
    {17, {0, 0, -3}, {0, 0, -51}, 5, 51},
    {17, {0, 0, -3}, {0, 0, -51}, 5, 51},
    {2, {-10, 0, 3}, {-10, 0, 0}, 5, 6},
    {5, {-10, 0, 12}, {-10, 0, 0}, 5, 15},
};
ObjectNode* LadderModels[kLadderTypes] = {};

namespace {

// The ladder's turn, about z, then x, then y, onto m (null: the current
// matrix): the drawing and the path share it, so the path runs up the
// ladder as drawn.
void TurnLadder(Matrix* m, const TaskWork* tw) {
    if (tw->rotation.z) kvRotateZ(m, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(m, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(m, tw->rotation.y);
}

Vec3 Turned(Vec3 p, const TaskWork* tw) {
    Matrix m;
    kvLoadIdentity(&m);
    TurnLadder(&m, tw);
    Vec3 out;
    kvTransformVector(&m, &p, &out);
    return out;
}

void SetUpLadder(Task* task) {
    TaskWork* tw = task->work;
    const LadderType& type = LadderTypes[tw->subMode % kLadderTypes];
    // Set before the allocations, so a failed one is not tried again; the ladder then keeps its
    // shape and picture but has no path.
    tw->mode = 1;
    const CollisionEntry shape = {0, kShapeCapsule, 0x70, 0, 0, type.centre, type.radius, type.height, 0, 0, {0, 0x4000, 0}};
    InitCollision(task, &shape, 1, 4);
    task->display = DrawLadder;
    task->destructor = FreeTwoWorkBuffers;
    Task* starter = CreateChildTask(kTaskWork, PathRideStarter, task);
    if (starter != nullptr) starter->work->workHalvesA[0] = static_cast<uint16_t>(CurrentLevel * 256 + CurrentAct);
    const uint16_t n = tw->spareWord;
    auto* points = static_cast<PathPoint*>(AllocMemory(static_cast<uint32_t>(sizeof(PathPoint) * n)));
    if (points == nullptr) return;
    tw->workPtrA = points;
    Vec3 local = tw->scale;
    for (uint16_t i = 0; i < n; ++i) {
        const Vec3 d = Turned(local, tw);
        points[i] = {static_cast<int16_t>(tw->rotation.x), static_cast<int16_t>(tw->rotation.z), kLadderRungStep,
                     tw->position.x + d.x, tw->position.y + d.y, tw->position.z + d.z};
        local.z -= kLadderRungStep;
    }
    // The length counts gaps, not points: 17 points at a step of 6 give 96 units.
    auto* path = static_cast<PathData*>(AllocMemory(sizeof(PathData)));
    if (path == nullptr) return;
    *path = {kPathOpen, 0, n, static_cast<float>(n - 1) * kLadderRungStep, points, PathRideStarter};
    tw->workPtrB = path;
    // The starter gets the same pointer, not a path of its own, so the path must stay allocated
    // for as long as the starter runs.
    if (starter != nullptr) starter->work->workPtrB = path;
}

void StartLadder(Task* task, uint8_t type) {
    TaskWork* tw = task->work;
    // Until set-up the spare word and the scale carry the point count and first local point to
    // SetUpLadder, replacing whatever scale the ladder was placed with.
    if (tw->mode == 0) {
        tw->subMode = type;
        tw->spareWord = LadderTypes[type].points;
        tw->scale = LadderTypes[type].firstPoint;
    }
    task->exec = LadderExec;
    LadderExec(task);
}

} // namespace

void Untei1Main(Task* task) { StartLadder(task, 0); }
void Untei2Main(Task* task) { StartLadder(task, 1); }
void Untei3Main(Task* task) { StartLadder(task, 2); }
void Untei6Main(Task* task) { StartLadder(task, 3); }

void LadderExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) SetUpLadder(task);
    // Without its path the starter has nothing to start.
    if (tw->workPtrB != nullptr) RunChildTasks(task);
    if (tw->collision != nullptr) RegisterCollision(tw);
    DrawLadder(task);
}

void DrawLadder(Task* task) {
    const TaskWork* tw = task->work;
    ObjectNode* tree = LadderModels[tw->subMode % kLadderTypes];
    if (LogicPassesLeft != 0 || tree == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    TurnLadder(nullptr, tw);
    DrawObjectCulled(tree, 1.0f);
    kvPopMatrix1();
}
