/*
 * Lays out rows of one repeated prop as a parent task with a child task for each member. An Init
 * function stores the member routine and the child flags and hands the task to ObjectRowMain,
 * which creates the members on its first pass and runs them on later ones. Once a member is being
 * destroyed the whole row winds down and is freed. The curb and raft members, with their
 * collision, are also written here, along with a helper that draws the ring model at a given pose.
 */
#include "stages/rushvane/object_rows.h"
#include "stages/common/address_word.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/field_destructors.h"
#include "objects/common/rings.h"
#include "objects/common_routines.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/rushvane/lights_signs.h"
#include "stages/rushvane/street_props.h"
#include "stages/tidemarl/pose.h"
#include "stages/common/dynamic_objects.h"

// Null until filled in; curbs and rafts then skip their drawing, and a raft also gets no collision
// node.
RowMemberModels RushvaneRowModels{};

namespace {

// These are 1700 squared for the row and 1500 squared for a member, each tested from the task's
// own position.
constexpr float kRowRangeSq = 2890000.0f;
constexpr float kMemberRangeSq = 2250000.0f;
enum RowMode : int8_t { kRowCreate = 0, kRowRunning = 1, kRowEnding = 3, kRowGone = 4 };

// Work word A holds the routine of the row's members, as an address.
TaskFunc MemberRoutine(const TaskWork* tw) { return reinterpret_cast<TaskFunc>(tw->workPtrA); }
// The pointer must stay untouched until CreateMembers has read it on the row's first pass.
void SetMemberRoutine(TaskWork* tw, TaskFunc f) { tw->workPtrA = reinterpret_cast<void*>(f); }
uint32_t& MemberFlags(TaskWork* tw) { return tw->workWordB; }

// The mode isn't set here: the row relies on it being 0, kRowCreate, when ObjectRowMain first
// runs.
void InitRow(Task* task, TaskFunc member, uint8_t flags) {
    SetMemberRoutine(task->work, member);
    MemberFlags(task->work) = flags;
    task->destructor = DeleteTaskNow;
    task->exec = ObjectRowMain;
}

void CreateMembers(Task* task) {
    TaskWork* tw = task->work;
    // The loop includes the last index, so the parameter is one less than the number of members:
    // 3.0 makes four, 0 makes one and -1 makes none.
    const int last = static_cast<int>(tw->scale.x);
    // Turns degrees into units of 65536 to a turn, so 90 gives 16384. It sets the facing of the
    // members, while the row's own rotation sets the direction of the line.
    const int32_t yaw = static_cast<int32_t>(tw->scale.z * 65536.0f / 360.0f);
    for (int i = 0; i <= last; ++i) {
        Vec3 offset{0.0f, 0.0f, ObjectRowOffset(i, tw->scale.y)};
        RotateVectorByObjectAngles(tw, &offset);
        Task* m = CreateChildTask(static_cast<uint8_t>(MemberFlags(tw)), MemberRoutine(tw), task);
        // A member that can't be created leaves a gap; the others keep their places, since offsets
        // depend on the index alone.
        if (m == nullptr || m->work == nullptr) continue;
        m->work->position = {tw->position.x + offset.x, tw->position.y + offset.y, tw->position.z + offset.z};
        m->work->rotation = {0, yaw, 0};
    }
}

bool AnyMemberLeaving(const Task* task) {
    for (const Task* c = task->firstChild; c != nullptr; c = c->next) {
        if (c->exec == DestroyTask) return true;
    }
    return false;
}

} // namespace

// Alternates sides outward from the centre: with spacing 50, indexes 0 to 4 give 0, 50, -50, 100
// and -100. An even number of members therefore reaches one step further on the positive side.
float ObjectRowOffset(int i, float spacing) {
    return (i % 2 != 0) ? static_cast<float>((i + 1) / 2) * spacing : -static_cast<float>(i / 2) * spacing;
}

void InitGFence(Task* task) { InitRow(task, RushvanePropMain<kPropFF>, 2); }
void InitGCurb(Task* task) { InitRow(task, RowCurbMain, 2); }
void InitGFence02(Task* task) { InitRow(task, RushvanePropMain<kPropFence02>, 2); }
void InitGPinPin(Task* task) { InitRow(task, RushvanePropMain<kPropPinPin>, 2); }
void InitGFF(Task* task) { InitRow(task, RushvanePropMain<kPropFence>, 2); }
// Raft rows pass 6 where the other rows pass 2; the single HIGH RAFT kinds likewise ask for
// kTaskExtWork on top of kTaskWork.
void InitGRaftA(Task* task) { InitRow(task, RowRaftMain, 6); }
void InitGRaftC(Task* task) { InitRow(task, RushvanePropMain<kPropHighRaftC>, 6); }
void InitGGrenA(Task* task) { InitRow(task, RushvanePropMain<kPropGreenA>, 2); }
void InitGGrenB(Task* task) { InitRow(task, RushvanePropMain<kPropGreenB>, 2); }
void InitGGrenD(Task* task) { InitRow(task, RushvanePropMain<kPropGreenD>, 2); }
void InitGCLight(Task* task) { InitRow(task, CLightMain, 2); }

void ObjectRowMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kRowRangeSq)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kRowCreate:
        CreateMembers(task);
        tw->mode = kRowRunning;
        break;
    case kRowRunning:
        RunChildTasks(task);
        // Checked straight after the children run, so a member that has just been set to
        // DestroyTask is seen in the same pass. The next pass moves from ending to gone and the
        // one after frees the row; neither runs the children.
        if (AnyMemberLeaving(task)) tw->mode = kRowEnding;
        break;
    case kRowEnding: tw->mode = kRowGone; break;
    case kRowGone: FreeTask(task); break;
    default: break;
    }
}

// ---- row curb ----

namespace {
constexpr CollisionEntry kCurbShape = {0, kShapeBox, 0x77, 0, 0, {0, 2.5f, 0}, 6.0f, 2.5f, 2.2f, 0, {0, 0, 0}};
constexpr uint16_t kPlayerNear = 0x0100;
// Gives access to the stored word rather than a copy: assigning to the result is what saves the
// node in objectPtr.
AddressWord<ObjectNode> RaftNode(TaskWork* tw) { return AddressWord<ObjectNode>(tw->objectPtr); }
} // namespace

void RowCurbMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kMemberRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        task->display = DrawRowCurb;
        InitCollision(task, &kCurbShape, 1, 4);
        if (tw->collision != nullptr) SetCollisionRadius(tw->collision, 10.0f);
        tw->mode = 1;
        return;
    }
    DrawRowCurb(task);
    // The box is registered anew on every pass after the first; if its setup left no collision,
    // the curb is still drawn.
    if (tw->collision != nullptr) RegisterCollision(tw);
}

void DrawRowCurb(Task* task) {
    // Draws only when no logic passes remain, so several passes in a row cause one drawing.
    if (LogicPassesLeft != 0 || RushvaneRowModels.curb == nullptr) return;
    SetStageObjectTexlist();
    PushObjectPose(task->work);
    DrawObject(RushvaneRowModels.curb);
    kvPopMatrix1();
}

// ---- row raft ----

void RowRaftMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kMemberRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        task->display = DrawRowRaft;
        task->destructor = ReleaseDynamicObjectClear;
        InitRowRaftCollision(task);
        tw->mode = 1;
        return;
    }
    DrawRowRaft(task);
    UpdateRowRaftCollision(task);
}

void InitRowRaftCollision(Task* task) {
    TaskWork* tw = task->work;
    if (RushvaneRowModels.raft == nullptr) return;
    // The node belongs to this raft, but the model it points to is shared. Both early exits leave
    // objectPtr as it was, so it must start out null for the later update to skip such a raft.
    ObjectNode* node = AllocDynamicObject();
    if (node == nullptr) return;
    node->flags = 0x10;
    node->scale = {1.0f, 1.0f, 1.0f};
    node->rotation[0] = tw->rotation.x;
    node->rotation[1] = 0;
    node->rotation[2] = tw->rotation.z;
    node->position = tw->position;
    node->model = RushvaneRowModels.raft->model;
    node->child = node->sibling = nullptr;
    RaftNode(tw) = node;
    // Registered last, when every field of the node has been filled in.
    RegisterDynamicCollision(0x40000000u, task, node);
}

void UpdateRowRaftCollision(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* node = RaftNode(tw);
    if (node == nullptr) return;
    node->position = tw->position;
    node->rotation[0] = tw->rotation.x;
    node->rotation[1] = tw->rotation.y;
    node->rotation[2] = tw->rotation.z;
    // The reach is the model's radius plus 20, or 42.36 with the fallback radius. The near flag is
    // set or cleared afresh on each pass.
    const float radius = node->model != nullptr ? static_cast<const Model*>(node->model)->radius : 22.36f;
    if (FindPlayerInSphere(&tw->position, radius + 20.0f)) tw->flags |= kPlayerNear;
    else tw->flags &= static_cast<uint16_t>(~kPlayerNear);
}

void DrawRowRaft(Task* task) {
    if (LogicPassesLeft != 0 || RushvaneRowModels.raft == nullptr) return;
    SetStageObjectTexlist();
    PushObjectPose(task->work);
    DrawObject(RushvaneRowModels.raft);
    kvPopMatrix1();
}

// Neither tests LogicPassesLeft nor selects a texture list, so the caller must do both as needed.
// Angles of zero are skipped, as they would change nothing.
void DrawObjectPosRotZXY(const Vec3* position, int32_t rotationX, int32_t rotationY, int32_t rotationZ) {
    if (RingModel == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, position->x, position->y, position->z);
    if (rotationZ) kvRotateZ(nullptr, rotationZ);
    if (rotationX) kvRotateX(nullptr, rotationX);
    if (rotationY) kvRotateY(nullptr, rotationY);
    DrawObject(RingModel);
    kvPopMatrix1();
}
