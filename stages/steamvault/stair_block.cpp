/*
 * Moves a block along one horizontal axis when player 0 pushes it, and stops it at both ends of
 * its range. StairBlockMain sets up the axis, collision and land node once, then hands over to
 * StairBlockExec. On a pass, the exec turns the force found in the motion block into a move, wipes
 * that force, and registers the box if the player stands near the block's height. Position,
 * offset, wheel angle and land node change together in TakePush, so they stay in step.
 */
#include "stages/steamvault/stair_block.h"

#include <algorithm>
#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common_routines.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"

SteamvaultStairModels SteamvaultStairs{};

namespace {

constexpr int32_t kMovablePreset = 5;
constexpr uint8_t kStairKind = 4;
const CollisionEntry kStairBox = {0, kShapeBox, 0x77, 0, 0, {-4.0f, 5.0f, 0.0f}, 10.0f, 10.0f, 15.0f, 0, {0, 0, 0}};

// The block's axis, its local z: (sin yaw, cos yaw), kept from the start.
float& AxisX(TaskWork* tw) {
    return tw->workFloatA;
}
float& AxisZ(TaskWork* tw) {
    return tw->workFloatB;
}
ObjectNode* BlockNode(const TaskWork* tw) {
    return static_cast<ObjectNode*>(tw->objectPtr);
}

// The angle stays a float until this cast, so the fractions left by short moves add up instead of
// being lost.
void DrawWheel(const ObjectNode* wheel, float angle) {
    if (wheel == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, wheel->position.x, wheel->position.y, wheel->position.z);
    kvRotateX(nullptr, static_cast<int32_t>(angle));
    kvScale(nullptr, wheel->scale.x, wheel->scale.y, wheel->scale.z);
    DrawModel(static_cast<Model*>(wheel->model));
    kvPopMatrix1();
}

void DrawStairBlock(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || SteamvaultStairs.block == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawModel(static_cast<Model*>(SteamvaultStairs.block->model));
    // Drawn inside the block's matrix, so the wheels follow its place and turn without being moved
    // themselves.
    for (const ObjectNode* wheel : SteamvaultStairs.wheels)
        DrawWheel(wheel, StairMotion(task)->wheelAngle);
    kvPopMatrix1();
}

void SetUp(Task* task) {
    TaskWork* tw = task->work;
    const float r = StairRange(task);
    // The block's starting place counts as this offset. With range 30 and offset 10 it can go 20
    // forward and 40 back. The clamp needs a range that is not negative.
    StairOffset(task) = std::clamp(StairOffset(task), -r, r);
    const Vec3 axis = ObjectYaw(tw->rotation.y).ZDirection();
    AxisX(tw) = axis.x;
    AxisZ(tw) = axis.z;
    InitCollision(task, &kStairBox, 1, kStairKind);
    SetCollisionPreset(tw, task->motionWork, kMovablePreset);
    // Cleared before StairBlockMain runs the first exec, which would otherwise read leftover
    // values as a push.
    StairBlockMotion* m = StairMotion(task);
    m->wheelAngle = 0.0f;
    m->pendingMove = 0.0f;
    m->physics.force = {};
    if (const ObjectNode* source = SteamvaultStairs.block) {
        if (ObjectNode* node = NewDynamicNodeFrom(source, tw, {~0u, true, false})) {
            node->position = {tw->position.x + source->position.x, tw->position.y + source->position.y,
                              tw->position.z + source->position.z};
            tw->objectPtr = node;
            RegisterDynamicCollision(kStairLandFlags, task, node);
        }
    }
    task->display = DrawStairBlock;
    task->destructor = ReleaseDynamicObject;
    task->exec = StairBlockExec;
}

// A push along its axis moves it 0.4 of the push, cut at the ends of its
// range; its wheels turn by the distance it really went.
void TakePush(Task* task) {
    TaskWork* tw = task->work;
    StairBlockMotion* m = StairMotion(task);
    const Vec3 push = m->physics.force;
    if (push.x == 0.0f && push.z == 0.0f) return;
    // The part of the push along the axis; a sideways push gives 0 and moves nothing. With axis
    // (0, 1), a push of (3, 10) gives 10, which asks for a move of 4.
    const float p = push.z * AxisZ(tw) + push.x * AxisX(tw);
    if (p == 0.0f) return;
    const float r = StairRange(task);
    float& offset = StairOffset(task);
    const float wanted = offset + p * kStairPushShare + m->pendingMove;
    const float reached = std::clamp(wanted, -r, r);
    // Near the end this is less than was asked: range 30, offset 28 and a wanted 32 give a move of
    // 2, and the wheels turn by 10000.
    const float moved = reached - offset;
    offset = reached;
    m->wheelAngle += kStairWheelTurn * moved;
    tw->position.x += AxisX(tw) * moved;
    tw->position.z += AxisZ(tw) * moved;
    // The registered land node must follow the block, or the ground would stay behind where the
    // block used to be.
    if (ObjectNode* node = BlockNode(tw)) {
        const ObjectNode* source = SteamvaultStairs.block;
        node->position = {tw->position.x + source->position.x, tw->position.y + source->position.y,
                          tw->position.z + source->position.z};
    }
}

} // namespace

StairBlockMotion* StairMotion(Task* block) {
    return block->motionWork->As<StairBlockMotion>();
}
// Scale holds parameters here, the offset in y and the range in x, so the block must not be drawn
// scaled by it.
float& StairOffset(Task* block) {
    return block->work->scale.y;
}
float StairRange(const Task* block) {
    return block->work->scale.x;
}

void StairBlockMain(Task* task) {
    SetUp(task);
    StairBlockExec(task);
}

void StairBlockExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    TakePush(task);
    StairBlockMotion* m = StairMotion(task);
    // Both are used up by TakePush. Left in place, one push would move the block again on the next
    // pass.
    m->pendingMove = 0.0f;
    m->physics.force = {};
    // Pushed only from its own floor: a player above or below it passes
    // through its box.
    if (const TaskWork* p = PlayerTaskWorks[0]; p != nullptr && std::fabs(p->position.y - tw->position.y) < kStairSameFloor)
        RegisterCollision(tw);
    DrawStairBlock(task);
}
