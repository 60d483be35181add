/*
 * Runs a ladder the player can climb: a drawn model, a solid box and a path of points laid in
 * front of it. The first step sets up the collision, creates a child task as the path's starter
 * and builds the path, which ladder and starter then share by pointer. Later steps draw, register
 * the collision and run the child, the last only if the path exists. The model slot has to be
 * filled by BuildFactoryLadderModel before anything is drawn.
 */
#include "stages/forgemaw/ladder.h"

#include <algorithm>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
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

ObjectNode* FactoryLadderModel = nullptr;

namespace {

constexpr float kCollisionRadius = 180.0f;
// Centred 74 up with half height 74, so it spans 0 to 148; its farthest corner is about 150 from
// the ladder's origin, within the radius of 180 set in StartLadder.
const CollisionEntry kBox = {0, kShapeBox, 0x77, 0, 0, {0.0f, 74.0f, 0.0f}, 16.0f, 74.0f, 16.0f, 0, {0, 0, 0}};

void DrawFactoryLadder(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || FactoryLadderModel == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateX(nullptr, tw->rotation.x);
    // 0x8000 is half a turn: the model is drawn turned round from the yaw that LayPoints uses for
    // the path.
    kvRotateY(nullptr, tw->rotation.y + 0x8000);
    DrawObject(FactoryLadderModel);
    kvPopMatrix1();
}

// The path's points: (0, 3 (k + 3 + i), -21.4) tipped by the ladder's x
// rotation, then turned by its yaw, from its place.
PathPoint* LayPoints(const TaskWork* tw, int32_t leftOut, uint16_t count) {
    auto* points = static_cast<PathPoint*>(AllocMemory(static_cast<uint32_t>(sizeof(PathPoint) * count)));
    if (points == nullptr) return nullptr;
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, tw->position.x, tw->position.y, tw->position.z);
    // Each call applies to a point before those made earlier, so x must come after y here for the
    // tip to happen first.
    kvRotateY(&m, tw->rotation.y);
    kvRotateX(&m, tw->rotation.x);
    for (uint16_t i = 0; i < count; ++i) {
        // With leftOut 10 the first point is at 3 * 13 = 39 and the last, i = 38, at 3 * 51 = 153,
        // the same top as with none left out.
        const Vec3 local{0.0f, kFactoryLadderStep * static_cast<float>(leftOut + 3 + i), kFactoryLadderFront};
        Vec3 at{};
        kvTransformPoint(&m, &local, &at);
        points[i] = {static_cast<int16_t>(tw->rotation.x), static_cast<int16_t>(tw->rotation.z),
                     kFactoryLadderStep, at.x, at.y, at.z};
    }
    return points;
}

void BuildPath(TaskWork* tw, Task* starter) {
    // The fraction is dropped and zero or less leaves out nothing: 10.7 gives 10 and so 39 points,
    // and 60 is held at 47, which leaves two.
    const int32_t leftOut = tw->scale.y > 0.0f
                                ? std::min(static_cast<int32_t>(tw->scale.y), kFactoryLadderMaxLeftOut)
                                : 0;
    const auto count = static_cast<uint16_t>(kFactoryLadderPoints - leftOut);
    PathPoint* points = LayPoints(tw, leftOut, count);
    if (points == nullptr) return;
    // Stored before the second allocation, so the points can still be reached from the ladder if
    // the path gets no memory.
    tw->workPtrA = points;
    auto* path = static_cast<PathData*>(AllocMemory(sizeof(PathData)));
    if (path == nullptr) return;
    *path = {kPathOpen, 0, count, static_cast<float>(count - 1) * kFactoryLadderStep, points, PathRideStarterFrom};
    tw->workPtrB = path;
    if (starter != nullptr) starter->work->workPtrB = path;
}

void StartLadder(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, &kBox, 1, 4);
    if (tw->collision != nullptr) tw->collision->radius = kCollisionRadius;
    task->display = DrawFactoryLadder;
    task->destructor = FreeTwoWorkBuffers;
    Task* starter = CreateChildTask(kTaskWork, PathRideStarterFrom, task);
    if (starter != nullptr) {
        starter->work->workWordA = static_cast<uint32_t>(CurrentLevel * 256 + CurrentAct);
        starter->work->rotation = tw->rotation;
    }
    BuildPath(tw, starter);
    // Set even when an allocation failed, so setup isn't tried again; such a ladder is still drawn
    // but can't be climbed.
    tw->mode = 1;
}

} // namespace

const PathData* FactoryLadderPath(const Task* ladder) {
    return static_cast<const PathData*>(ladder->work->workPtrB);
}

void FactoryLadderMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) StartLadder(task);
    DrawFactoryLadder(task);
    if (tw->collision != nullptr) RegisterCollision(tw);
    // Without its path the starter has nothing to start.
    if (tw->workPtrB != nullptr) RunChildTasks(task);
}

// Stand-in: two rails 150 high and a rung every 9, in yellow steel; its
// front (the side the path lies on, local -z once turned) facing away.
void BuildFactoryLadderModel() {
    using stand_in::Extent;
    ObjectNode* left = stand_in::BoxNode(Extent{{-12.0f, 75.0f, 0.0f}, {1.5f, 75.0f, 1.5f}}, 0xFFC0A020);
    ObjectNode* right = stand_in::BoxNode(Extent{{12.0f, 75.0f, 0.0f}, {1.5f, 75.0f, 1.5f}}, 0xFFC0A020);
    // The parts hang together as one sibling chain, left rail, right rail, then rungs at 9 to 144,
    // so the slot needs only the first node.
    left->sibling = right;
    ObjectNode* last = right;
    for (int i = 1; i <= 16; ++i) {
        ObjectNode* rung =
            stand_in::BoxNode(Extent{{0.0f, 9.0f * static_cast<float>(i), 0.0f}, {12.0f, 0.8f, 1.0f}}, 0xFFA08018);
        last->sibling = rung;
        last = rung;
    }
    FactoryLadderModel = left;
}
