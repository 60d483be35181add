/*
 * Sets up and draws three sorts of solid scenery. Snow rocks and water rocks register a node as
 * ground to stand on and mark nearby players; the post uses a collision shape instead. Each main
 * routine installs the exec, display and destructor, and the exec then repeats the range check and
 * the drawing. Snow rocks take their scale as it is, while the post and water rocks add one to
 * each part, so a scale of zero means natural size.
 */
#include "stages/glacimor/snow_rocks.h"

#include <cmath>
#include <cstring>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "objects/common_routines.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "stages/common/dynamic_objects.h"
#include "stages/glacimor/placed.h"

SnowRockModelSet SnowRockModels{};

namespace {

// The node registered as ground. It is null when registration failed, and callers must test for
// that.
ObjectNode* NodeOf(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }

constexpr uint8_t kPostCollisionKind = 4;
constexpr CollisionEntry kPostShape = {0, kShapeCapsule, 0x77, 0, 0, {-1.0f, 19.75f, -0.1f}, 3.0f, 16.75f, 0, 0,
                                       {0, 0, 0}};
constexpr float kWaterRockNear = 16.0f;

// The water rock's own copy of its tree's root model, scaled, and how far
// it reaches from the rock's place.
struct WaterRockCopy {
    // Held by value, so the land node can point at it. It has to outlive that node, and anything
    // the model itself points to stays shared with the original tree.
    Model model;
    float reach;
};
WaterRockCopy* CopyOf(const TaskWork* tw) { return static_cast<WaterRockCopy*>(tw->workPtrB); }

Vec3 PlusOne(const Vec3& s) { return {s.x + 1.0f, s.y + 1.0f, s.z + 1.0f}; }

// The post and the water rocks are drawn at their place, turned by their
// yaw and scaled by their parameters plus one; the largest is the culling
// scale.
float PlaceScaledPlusOne(const TaskWork* tw) {
    // Leaves the matrix pushed, so every caller must pop it after drawing. A scale of (0, 0.5, 0)
    // becomes (1, 1.5, 1), and 1.5 is returned.
    const Vec3 s = PlusOne(tw->scale);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, s.x, s.y, s.z);
    return MaxAbsOfThreeFloats(s.x, s.y, s.z);
}

} // namespace

// ---- snow rocks ----

void SnowRockMain0(Task* task) { InitSnowRock(0, task); }
// A task routine receives only its task, so each kind needs a small routine of its own to supply
// its place in the model table.
void SnowRockMain1(Task* task) { InitSnowRock(1, task); }
void SnowRockMain2(Task* task) { InitSnowRock(2, task); }
void SnowRockMain3(Task* task) { InitSnowRock(3, task); }
void SnowRockMain4(Task* task) { InitSnowRock(4, task); }
void SnowRockMain5(Task* task) { InitSnowRock(5, task); }
void SnowRockMain6(Task* task) { InitSnowRock(6, task); }
void SnowRockMain7(Task* task) { InitSnowRock(7, task); }
void SnowRockMain8(Task* task) { InitSnowRock(8, task); }
void SnowRockMain9(Task* task) { InitSnowRock(9, task); }
void SnowRockMain10(Task* task) { InitSnowRock(10, task); }
void SnowRockMain11(Task* task) { InitSnowRock(11, task); }
void SnowRockMain12(Task* task) { InitSnowRock(12, task); }
void SnowRockMain13(Task* task) { InitSnowRock(13, task); }
void SnowRockMain14(Task* task) { InitSnowRock(14, task); }

void InitSnowRock(int32_t index, Task* task) {
    TaskWork* tw = task->work;
    // Past the table there is no tree: the rock registers nothing and draws
    // nothing rather than reading beyond it.
    if (index >= 0 && index < kSnowRockKinds && SnowRockModels.rocks[index] != nullptr) {
        ObjectNode* node = AddObjectDynamicCollision(SnowRockModels.rocks[index], task, kSnowRockLandFlags);
        // The ground takes the same scale as the drawing below, or players would stand above or
        // sink into what they see.
        if (node != nullptr) node->scale = tw->scale;
        tw->objectPtr = node;
    }
    task->exec = SnowRockExec;
    // The same routine serves as exec and display; it marks and draws in one go.
    task->display = SnowRockExec;
    task->destructor = ReleaseDynamicObjectNoCheck;
}

void SnowRockExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    const ObjectNode* node = NodeOf(tw);
    // Done before the test for remaining logic passes, so the mark is kept up on passes that draw
    // nothing.
    MarkPlayerNear(tw, tw->position, RootRadius(node) + kSnowRockNear);
    if (LogicPassesLeft != 0 || node == nullptr) return;
    kvPushMatrix(nullptr);
    PlaceTurnedZXY(tw);
    kvScaleByVector(nullptr, &tw->scale);
    SetStageObjectTexlist();
    DrawModelCulled(static_cast<Model*>(node->model), MaxAbsComponent(&tw->scale));
    kvPopMatrix1();
}

// ---- the post ----

void PostMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    InitPost(task);
}

void InitPost(Task* task) {
    InitCollision(task, &kPostShape, 1, kPostCollisionKind);
    // The shape is given in natural size and has to be fitted to this post's scale after it is set
    // up.
    ScaleCollisionByObjectScale(task->work);
    task->display = glacimor::DrawPost;
    task->exec = PostExec;
    task->destructor = NullFunction;
}

void PostExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    glacimor::DrawPost(task);
    RegisterCollision(task->work);
}

void glacimor::DrawPost(Task* task) {
    // All reasons to stop are tested before the matrix is pushed, so the early return needs no
    // pop.
    if (KillIfOutOfRange(task) || LogicPassesLeft != 0 || SnowRockModels.post == nullptr) return;
    // The argument is worked out before the call, so the matrix is already placed when the model
    // is drawn.
    DrawObjectCulled(SnowRockModels.post, PlaceScaledPlusOne(task->work));
    kvPopMatrix1();
}

// ---- water rocks ----

uint32_t WaterRockLandFlags(float reach) {
    // The limits are exclusive: a reach of exactly 30 falls in the second band and exactly 200 in
    // the last.
    if (reach < 30.0f) return 0x60000001;
    if (reach < 100.0f) return 0x40000001;
    if (reach < 200.0f) return 0x20000001;
    return 0x00000001;
}

void WaterRockMainA(Task* task) { InitWaterRock(task, SnowRockModels.waterRocks[0]); }
void WaterRockMainB(Task* task) { InitWaterRock(task, SnowRockModels.waterRocks[1]); }
void WaterRockMainC(Task* task) { InitWaterRock(task, SnowRockModels.waterRocks[2]); }

void InitWaterRock(Task* task, const ObjectNode* tree) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // Installed before anything can fail. If the model or memory can't be had, the task lives on
    // but marks and draws nothing, as both routines test the copy.
    task->destructor = FreeIceObjectWork;
    task->exec = WaterRockExec;
    task->display = DrawWaterRock;
    const Model* root = RootModel(tree);
    if (root == nullptr) return;
    auto* copy = static_cast<WaterRockCopy*>(AllocMemory(sizeof(WaterRockCopy)));
    if (copy == nullptr) return;
    copy->model = *root;
    // The largest scale part plus one is used for all directions, so the sphere is never too small
    // for an uneven scale.
    const float f = MaxAbsOfThreeFloats(tw->scale.x, tw->scale.y, tw->scale.z) + 1.0f;
    copy->model.radius = root->radius * f;
    const Vec3& c = root->center;
    // The centre's distance plus the radius covers the model at any yaw. With scale (0, 1, 0),
    // radius 10 and centre (3, 4, 0), f is 2 and the reach is 5 * 2 + 20 = 30.
    copy->reach = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z) * f + copy->model.radius;
    // Stored before the node is requested: if no node is free, the rock is still drawn but can't
    // be stood on.
    tw->workPtrB = copy;
    ObjectNode* node = AllocDynamicObject();
    if (node == nullptr) return;
    // Clears the links and turns that aren't set below, so the node stands alone with no stale
    // pointers.
    std::memset(node, 0, sizeof *node);
    node->flags = kNodeNoChildren;
    node->model = &copy->model;
    node->position = tw->position;
    node->rotation[1] = tw->rotation.y;
    // Must match the scale used by PlaceScaledPlusOne, so that ground and picture agree.
    node->scale = PlusOne(tw->scale);
    tw->objectPtr = node;
    RegisterDynamicCollision(WaterRockLandFlags(copy->reach), task, node);
}

void WaterRockExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // Players are marked only when there is ground registered for them to stand on.
    if (NodeOf(tw) != nullptr && CopyOf(tw) != nullptr)
        MarkPlayerNear(tw, tw->position, CopyOf(tw)->reach + kWaterRockNear);
    DrawWaterRock(task);
}

void DrawWaterRock(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    WaterRockCopy* copy = CopyOf(tw);
    // Uses the reach about the rock's place, since the model's centre may lie away from it.
    if (copy == nullptr || LogicPassesLeft != 0 || !CheckObjectVisible(&tw->position, copy->reach)) return;
    DrawModelCulled(&copy->model, PlaceScaledPlusOne(tw));
    kvPopMatrix1();
}
