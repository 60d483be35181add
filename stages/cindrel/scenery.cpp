/*
 * Runs Cindrel's still props from one table, whose row for each prop names a routine and lists its
 * collision shapes. CindrelPropMain hands most props to the common object routines with a tree, a
 * texture list and filled shapes; for the rest it installs an exec and display of their own, which
 * check range, register collision and draw. Shapes must be filled from the table before they are
 * scaled, because scaling works in place on the task's record. The relay post animates itself,
 * using its scale fields as animation state, so they never size it.
 */
#include "stages/cindrel/scenery.h"

#include <algorithm>
#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common_routines.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "objects/set_status.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "stages/tidemarl/pose.h"

ObjectNode* CindrelPropModels[kPropCount] = {};
Action* CindrelRelayAction = nullptr;

namespace {

constexpr uint8_t kPropCollisionKind = 4;
constexpr uint8_t kSolid = 0x77;

enum class Routine : uint8_t { Scaled, Pipe, Plain, Soto, Own };

constexpr CollisionEntry Box(Vec3 c, float a, float b, float d) { return {0, kShapeBox, kSolid, 0, 0, c, a, b, d, 0, {0, 0, 0}}; }
constexpr CollisionEntry Cylinder(Vec3 c, float r, float h) {
    return {0, kShapeUprightCylinder, kSolid, 0, 0, c, r, h, 0, 0, {0, 0, 0}};
}
// The yaw goes in the middle slot of the angle triple. With 0x10000 to a full turn, tree 2's
// 0x471C is about 100 degrees.
constexpr CollisionEntry Capsule(Vec3 c, float r, float h, float d = 0.0f, int32_t yaw = 0) {
    return {0, kShapeCapsule, kSolid, 0, 0, c, r, h, d, 0, {0, yaw, 0}};
}
constexpr CollisionEntry Sphere(Vec3 c, float r) { return {0, kShapeSphere, kSolid, 0, 0, c, r, 0, 0, 0, {0, 0, 0}}; }

// `shapes` says how many of the three entries count; the others stay zeroed. A row with 0 gets no
// collision record from this code.
struct PropRow {
    Routine routine;
    uint8_t shapes;
    CollisionEntry shape[3];
};

// Indexed by CindrelProp, so the rows must keep the enum's order. A row left out at the end would
// be zero-filled, which reads as Scaled with no shapes.
constexpr PropRow kProps[kPropCount] = {
    {Routine::Scaled, 1, {Box({10, 0, 0}, 50, 10, 5)}},                                                   // "O SAKU"
    {Routine::Scaled, 3, {Cylinder({-10, 7, 0}, 2, 8), Box({0, 8, 0}, 10, 3, 2), Cylinder({10, 7, 0}, 2, 9)}}, // "O SAKU2"
    {Routine::Scaled, 1, {Box({0, 0, 0}, 30, 30, 5)}},                                                    // "O ROUYA"
    {Routine::Scaled, 1, {Box({0, 0, 0}, 5, 5, 5)}},                                                      // "MT_TBOX"
    {Routine::Scaled, 1, {Box({0, 0, 0}, 48, 13, 5)}},                                                    // "MT_TSAKU"
    {Routine::Pipe, 1, {Capsule({0, 18, 0}, 3, 18)}},                                                     // "O PIPEI"
    {Routine::Pipe, 2, {Capsule({0, 10, 0}, 3, 5), Sphere({5, 17, 0}, 2.5f)}},                            // "O PIPEL"
    {Routine::Pipe, 1, {Box({0, 0, 0}, 10, 21, 6)}},                                                      // "O PIPEBOX"
    {Routine::Plain, 1, {Cylinder({0, 5, 0}, 7, 10)}},                                                    // "O HAKA"
    {Routine::Plain, 1, {Cylinder({0, 5, 0}, 3, 8)}},                                                     // "O CHAIR"
    {Routine::Soto, 0, {}},                                                                               // "MT_SOTO"
    {Routine::Own, 1, {Box({0, 0, 0.5f}, 5.8f, 5.8f, 0.6f)}},                                             // "O SIGNBOARD"
    {Routine::Own, 1, {Capsule({-0.18f, 4.375f, -0.03f}, 1.4f, 17.5f, 5.0f)}},                                 // "O TREE1"
    {Routine::Own, 1, {Capsule({11, 2, 0}, 1, 10, 0.0f, 0x471C)}},                                              // "O TREE2"
    {Routine::Own, 0, {}},                                                                                // "o_komokosu"
};

// The shapes from the table, into the record the task holds (made on the
// first call, refilled on later ones so a scale is never applied twice).
void TableCollision(Task* task, const PropRow& row) {
    TaskWork* tw = task->work;
    if (tw->collision == nullptr) {
        InitCollision(task, row.shape, row.shapes, kPropCollisionKind);
    } else {
        // Bounded by the record's own count as well as the row's, so a shorter record is never
        // written past its end.
        for (uint8_t i = 0; i < row.shapes && i < tw->collision->entryCount; ++i) tw->collision->entries[i] = row.shape[i];
    }
}

// Signs are dropped so that a mirrored axis still counts: (-2, 1, 0.5) gives 2.
float Largest(const Vec3& s) { return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}); }

template <int Kind>
void DrawOwnProp(Task* task) {
    ObjectNode* tree = CindrelPropModels[Kind];
    // Both tests come before any matrix is pushed, so leaving here keeps the stack balanced.
    if (LogicPassesLeft != 0 || tree == nullptr) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    // Tree 1 stands upright, so only its turn about y is applied; the other props take the shared
    // pose. Either branch leaves one matrix for the single pop below.
    if constexpr (Kind == kPropTree1) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    } else {
        PushObjectPose(tw);
    }
    float culling = 1.0f;
    // The sign ignores its scale here, just as its collision shape does. The others widen the
    // culling size by their longest axis, so a stretched prop is not dropped while part of it is
    // in view.
    if constexpr (Kind != kPropSignboard) {
        kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.z);
        culling = Largest(tw->scale);
    }
    DrawObjectCulled(tree, culling);
    kvPopMatrix1();
}

template <int Kind>
void OwnPropExec(Task* task) {
    // Must come first: once the task is killed, it should neither register its shape nor draw.
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->collision != nullptr) RegisterCollision(tw);
    DrawOwnProp<Kind>(task);
}

// The trees' shape follows their scale: its centre per axis, its height and
// radius by the tree's own two axes.
template <int Kind>
void ScaleTreeShape(TaskWork* tw) {
    if (tw->collision == nullptr) return;
    const Vec3 s = tw->scale;
    // At unit scale the table's shape already fits; going on would halve its radius through the
    // 0.5 below.
    if (s.x == 1.0f && s.y == 1.0f && s.z == 1.0f) return;
    CollisionEntry& e = tw->collision->entries[0];
    e.centre = {e.centre.x * s.x, e.centre.y * s.y, e.centre.z * s.z};
    if constexpr (Kind == kPropTree1) {
        e.b *= s.y;
        // A scale of 2 on every axis takes the height value from 17.5 to 35 and the radius from
        // 1.4 to 1.4 * 2 * 2 * 0.5 = 2.8.
        e.a *= s.z * s.x * 0.5f;
    } else {
        e.b *= s.x;
        e.a *= s.z * s.y * 0.5f;
    }
}

template <int Kind>
void SetUpOwnProp(Task* task) {
    TaskWork* tw = task->work;
    const PropRow& row = kProps[Kind];
    if constexpr (Kind == kPropTree1 || Kind == kPropTree2) {
        if constexpr (Kind == kPropTree1) tw->rotation.x = tw->rotation.z = 0;
        // The placed scale is an amount added to natural size: 0 gives 1, 0.5 gives 1.5. This must
        // run once per task, which replacing exec below ensures, and before the shape is scaled by
        // it.
        tw->scale = {tw->scale.x + 1.0f, tw->scale.y + 1.0f, tw->scale.z + 1.0f};
        TableCollision(task, row);
        ScaleTreeShape<Kind>(tw);
    } else if (row.shapes != 0) {
        TableCollision(task, row);
    }
    tw->objectPtr = CindrelPropModels[Kind];
    task->display = DrawOwnProp<Kind>;
    task->destructor = NullFunction;
    task->exec = OwnPropExec<Kind>;
    tw->mode = 1;
}

} // namespace

template <int Kind>
void CindrelPropMain(Task* task) {
    static_assert(Kind >= 0 && Kind < kPropCount);
    const PropRow& row = kProps[Kind];
    TaskWork* tw = task->work;
    // The switch is an ordinary one, so every case is compiled for every Kind, including
    // SetUpOwnProp and DrawOwnProp for props that never reach them.
    switch (row.routine) {
    case Routine::Scaled:
        tw->objectPtr = CindrelPropModels[Kind];
        tw->workPtrB = StageObjectTexlists[0];
        if constexpr (Kind == kPropSaku2) SetTaskWorkFlagA000(task);
        TableCollision(task, row);
        ScaleCollisionByObjectScale(tw);
        ExecCommonObjectScaledB(task);
        break;
    case Routine::Pipe:
        tw->objectPtr = CindrelPropModels[Kind];
        tw->workPtrB = StageObjectTexlists[0];
        // Filled and scaled only when the record is made, so a later pass cannot multiply the
        // scale in again; nor does a later change of scale reach the shape.
        if (tw->collision == nullptr) {
            TableCollision(task, row);
            ScaleCollisionByObjectScale(tw);
        }
        ExecCommonObjectScaledB(task);
        break;
    case Routine::Plain:
        tw->objectPtr = CindrelPropModels[Kind];
        tw->workPtrB = StageObjectTexlists[0];
        // These shapes keep the table's sizes whatever the object's scale.
        if (tw->collision == nullptr) TableCollision(task, row);
        ExecCommonObject(task);
        break;
    case Routine::Soto:
        if (KillIfOutOfRange(task)) return;
        tw->objectPtr = CindrelPropModels[Kind];
        // It keeps a list of its own only while the stage's is not loaded.
        tw->workPtrB = nullptr;
        if (!IsStageObjectTexlistLoaded() && StageObjectTexlists[0] != nullptr) {
            LoadTexlist(StageObjectTexlists[0]);
            tw->workPtrB = StageObjectTexlists[0];
        }
        // Replacing exec means the texture list is loaded at most once per task, as this main does
        // not run again.
        task->exec = DisplayCommonObjectScaled;
        task->display = DisplayCommonObjectScaled;
        task->destructor = ReleaseObjectTexlist;
        DisplayCommonObjectScaled(task);
        break;
    case Routine::Own:
        // Checked before anything is installed. The pass that sets the prop up also draws it;
        // OwnPropExec registers its collision from the next pass on.
        if (KillIfOutOfRange(task)) return;
        SetUpOwnProp<Kind>(task);
        DrawOwnProp<Kind>(task);
        break;
    }
}

// The template's body is visible only here, so each prop needs its instantiation; a new one
// without it would fail to link.
template void CindrelPropMain<kPropSaku>(Task*);
template void CindrelPropMain<kPropSaku2>(Task*);
template void CindrelPropMain<kPropRouya>(Task*);
template void CindrelPropMain<kPropTbox>(Task*);
template void CindrelPropMain<kPropTsaku>(Task*);
template void CindrelPropMain<kPropPipeI>(Task*);
template void CindrelPropMain<kPropPipeL>(Task*);
template void CindrelPropMain<kPropPipeBox>(Task*);
template void CindrelPropMain<kPropHaka>(Task*);
template void CindrelPropMain<kPropChair>(Task*);
template void CindrelPropMain<kPropSoto>(Task*);
template void CindrelPropMain<kPropSignboard>(Task*);
template void CindrelPropMain<kPropTree1>(Task*);
template void CindrelPropMain<kPropTree2>(Task*);
template void CindrelPropMain<kPropKomokosu>(Task*);

namespace {

// The relay post keeps its frame, frame count and step in its three
// parameters.
void DrawRelayPost(Task* task) {
    if (LogicPassesLeft != 0 || CindrelRelayAction == nullptr) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    DrawAction(CindrelRelayAction, tw->scale.x);
    kvPopMatrix1();
}

void RelayPostExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    tw->scale.x += tw->scale.z;
    // With 60 frames, 59 + 1 wraps to 0. One subtraction is enough while the step is no larger
    // than the count. A count of 0 means no motion was found, and the frame then climbs without
    // wrapping.
    if (tw->scale.y > 0.0f && tw->scale.x >= tw->scale.y) tw->scale.x -= tw->scale.y;
    DrawRelayPost(task);
}

} // namespace

void RelayPostMain(Task* task) {
    TaskWork* tw = task->work;
    const Motion* motion = CindrelRelayAction != nullptr ? CindrelRelayAction->motion : nullptr;
    // Overwrites whatever scale was placed: frame 0, the motion's length, a step of 1. The length
    // is read once, so an action bound later leaves it at 0. RelayPostExec advances before
    // drawing, so the first frame shown is 1.
    tw->scale = {0.0f, motion != nullptr ? static_cast<float>(motion->frameCount) : 0.0f, 1.0f};
    task->exec = RelayPostExec;
    task->display = DrawRelayPost;
    task->destructor = NullFunction;
    tw->mode = 1;
    RelayPostExec(task);
}

void ExRockMain(Task* task) {
    // Clears the alive and loaded marks before the task goes, leaving the other flags as they
    // were. A task without a status record skips this.
    if (task->status != nullptr) task->status->flags &= static_cast<uint16_t>(~(kSetStatusAlive | kSetStatusLoaded));
    task->exec = DestroyTask;
}
