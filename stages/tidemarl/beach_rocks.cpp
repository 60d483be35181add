/*
 * Runs two rocks: one that throws a player who hits it, and one that floats, tilts under the
 * player and bobs down when he lands. Each takes a node from the dynamic object pool, registers it
 * for collision and keeps it in objectPtr until the shared destructor gives it back. JumpRockExec
 * goes from set-up to watching, launch, rest and back to watching. FloatRockExec sets up in its
 * first step, and from then on FloatRockStep moves the rock and its node together before it is
 * drawn. A rock that gets no node still runs and draws.
 */
#include "stages/tidemarl/beach_rocks.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/object_helpers.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/land/land_math.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

BeachRockModels BeachRockData;

namespace {

constexpr uint16_t kSolidFlag = 0x0100;
constexpr uint8_t kPropCollisionKind = 4;
constexpr int32_t kLaunchSound = 738;
constexpr uint8_t kRestFrames = 10;
// The square of 23, the radius that also scales the height limit in IsPlayerOnFloatRock.
constexpr float kFloatRockReachSq = 529.0f;
// 50 degrees in units of 65536 to the turn.
constexpr int32_t kFiftyDegrees = 9102;
constexpr uint32_t kFloatRockDynamicFlags = 0x48000000u;

const CollisionEntry kJumpRockShape = {0, kShapeBox, 0xF0, 0, 0, {0, 10.0f, 0}, 20.0f, 10.0f, 10.0f, 0, {0, 0, 0}};

ObjectNode* NodeOf(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }
uint8_t& LaunchSlot(TaskWork* tw) { return tw->subMode; }
uint8_t& RestTimer(TaskWork* tw) { return tw->spareByteB; }
uint16_t& SpinDegrees(TaskWork* tw) { return tw->spareWord; }

// A missing node or model counts as radius 0, leaving callers with just their own margin.
float ModelRadius(const ObjectNode* n) {
    const auto* m = n != nullptr ? static_cast<const Model*>(n->model) : nullptr;
    return m != nullptr ? m->radius : 0.0f;
}

void CopyPose(const TaskWork* tw, ObjectNode* node) {
    if (node == nullptr) return;
    node->position = tw->position;
    node->rotation[0] = tw->rotation.x;
    node->rotation[1] = tw->rotation.y;
    node->rotation[2] = tw->rotation.z;
}

// Sets or clears the flag afresh on each call, so it follows whether a player is within the
// radius.
void SetSolidNear(TaskWork* tw, float radius) {
    if (FindPlayerInSphere(&tw->position, radius)) tw->flags |= kSolidFlag;
    else tw->flags &= static_cast<uint16_t>(~kSolidFlag);
}

// A full 360 gives 65536 and 5 gives 910, the fraction being cut off.
int32_t Degrees(float d) { return static_cast<int32_t>(d * 65536.0f / 360.0f); }

// The extra spin comes after the node's own turns, so it goes round the part's own x axis wherever
// the node points. A null node is skipped, so callers may pass a missing sibling.
void DrawChild(ObjectNode* n, int32_t spin) {
    if (n == nullptr || n->model == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, n->position.x, n->position.y, n->position.z);
    if (n->rotation[2]) kvRotateZ(nullptr, n->rotation[2]);
    if (n->rotation[1]) kvRotateY(nullptr, n->rotation[1]);
    if (n->rotation[0]) kvRotateX(nullptr, n->rotation[0]);
    if (spin) kvRotateX(nullptr, spin);
    DrawModelCulled(static_cast<Model*>(n->model), 1.0f);
    kvPopMatrix1();
}

// Both rocks turn about z, then y, then x.
void PushPoseZYX(const TaskWork* tw) {
    // Leaves the matrix pushed; the caller must pop it once it has drawn.
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
}

// Float rock small work: its bob.
struct FloatRockBob {
    float phase; // degrees
    float amplitude;
    float decay;
    // The height the rock was placed at; the bob dips below it and the rock climbs back to it.
    float restHeight;
};
static_assert(sizeof(FloatRockBob) == 16);
FloatRockBob* Bob(Task* t) { return t->smallWork->As<FloatRockBob>(); }

} // namespace

void ReleaseDynamicObjectNoCheck2(Task* task) {
    ObjectNode* node = NodeOf(task->work);
    if (node == nullptr) return; // a rock that found no free node holds none
    // Unregister before freeing, or the collision list would still refer to a node that is back in
    // the pool. Clearing the pointer afterwards makes a second call do nothing.
    UnregisterDynamicCollision(task, node);
    FreeDynamicObject(node);
    task->work->objectPtr = nullptr;
}

// The node is a copy, so each rock has its own pose while model and children stay shared with the
// stage data. Without a tree or a free node objectPtr is not set, which CopyPose and the
// destructor allow for.
void RegisterJumpRockNode(Task* task) {
    TaskWork* tw = task->work;
    const ObjectNode* tree = BeachRockData.jumpRock;
    if (tree == nullptr) return;
    ObjectNode* node = AllocDynamicObject();
    if (node == nullptr) return;
    *node = *tree;
    node->scale = {1.0f, 1.0f, 1.0f};
    CopyPose(tw, node);
    tw->objectPtr = node;
    RegisterDynamicCollision(DynamicCollisionFlagsByRadius(ModelRadius(tree), 20.0f, 10.0f, 3.0f), task, node);
}

void JumpRockExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kJumpRockSetUp:
        // Set before the node is taken, so that the rock gives it back whenever it ends.
        task->destructor = ReleaseDynamicObjectNoCheck2;
        task->display = DrawJumpRock;
        RegisterJumpRockNode(task);
        InitCollision(task, &kJumpRockShape, 1, kPropCollisionKind);
        tw->mode = kJumpRockWatching;
        break;
    case kJumpRockWatching: JumpRockWatch(task); break;
    case kJumpRockLaunch: {
        PlaySound(kLaunchSound, nullptr, 0, 0);
        // The forward speed comes from the placement's x scale; the upward speed is fixed at 4.
        const Vec3 speed{tw->scale.x, 4.0f, 0.0f};
        const PlayerTurn turn{tw->rotation.x, Heading::OfObjectZ(ObjectYaw(tw->rotation.y)).Reversed(), tw->rotation.z};
        // Rounded up, so a y scale of 30.2 passes 31.
        SetPlayerSpeedAndAngle(LaunchSlot(tw), &speed, turn, static_cast<uint16_t>(std::ceil(tw->scale.y)));
        StartRumbleTimed(LaunchSlot(tw), 0);
        // Undoes what SetSolidNear may have set on the watching step, as the player is now leaving
        // the rock.
        tw->flags &= static_cast<uint16_t>(~kSolidFlag);
        RestTimer(tw) = kRestFrames;
        tw->mode = kJumpRockResting;
        break;
    }
    // The timer counts 10 down to 0 in ten steps and the eleventh goes back to watching. Meanwhile
    // the collision is not registered, so the rock cannot launch him again at once.
    case kJumpRockResting:
        tw->flags &= static_cast<uint16_t>(~kSolidFlag);
        if (RestTimer(tw) == 0) tw->mode = kJumpRockWatching;
        else --RestTimer(tw);
        break;
    default: break;
    }
    DrawJumpRock(task);
}

// Reads the hit left by the earlier registration before registering again. The launch itself
// follows on the next step, when JumpRockExec sees the new mode.
void JumpRockWatch(Task* task) {
    TaskWork* tw = task->work;
    CopyPose(tw, NodeOf(tw));
    SetSolidNear(tw, ModelRadius(BeachRockData.jumpRock) + 16.0f);
    if (CollisionInfo* info = tw->collision; info != nullptr && (info->flags & kCollisionHit)) {
        // Cleared whoever caused it, so a hit by something other than a player is dropped and not
        // looked at again.
        info->flags &= static_cast<uint16_t>(~kCollisionHit);
        for (uint8_t slot = 0; slot < 2; ++slot) {
            const Task* player = PlayerTasks[slot];
            if (player != nullptr && info->lastOther != nullptr && info->lastOther->owner == player) {
                LaunchSlot(tw) = slot;
                tw->mode = kJumpRockLaunch;
            }
        }
    }
    if (tw->collision != nullptr) RegisterCollision(tw);
    ClearObjectHitFlags(tw, task->motionWork);
}

void DrawJumpRock(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    ObjectNode* root = BeachRockData.jumpRock;
    if (root != nullptr) {
        SetStageObjectTexlist();
        PushPoseZYX(tw);
        if (root->model != nullptr) DrawModelCulled(static_cast<Model*>(root->model), 1.0f);
        if (ObjectNode* fixed = root->child) {
            DrawChild(fixed, 0);
            // The first child stands still and its sibling turns backwards, 5 degrees further on
            // each drawn frame, or 72 frames to the turn.
            DrawChild(fixed->sibling, -Degrees(static_cast<float>(SpinDegrees(tw))));
        }
        kvPopMatrix1();
    }
    // The spinning part stands still in the pause menu.
    if (!IsGameState16Or25()) SpinDegrees(tw) = static_cast<uint16_t>(SpinDegrees(tw) + 5);
}

// ---- the floating rock ----

void RegisterFloatRockNode(Task* task) {
    TaskWork* tw = task->work;
    if (BeachRockData.floatRock == nullptr) return;
    ObjectNode* node = AllocDynamicObject();
    if (node == nullptr) return;
    // This node is filled in by hand because the stage data holds a bare model here, not a node to
    // copy.
    node->flags = 16;
    node->scale = {1.0f, 1.0f, 1.0f};
    node->rotation[0] = tw->rotation.x;
    node->rotation[1] = 0;
    node->rotation[2] = tw->rotation.z;
    node->position = tw->position;
    node->model = BeachRockData.floatRock;
    node->child = node->sibling = nullptr;
    tw->objectPtr = node;
    RegisterDynamicCollision(kFloatRockDynamicFlags, task, node);
}

void FloatRockExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        // Checked before the destructor is set and a node is taken, so there is nothing to give
        // back yet.
        if (task->smallWork == nullptr || task->extWork == nullptr) {
            // Placed without its work blocks: it has nowhere to keep its bob.
            KillObjectAndForget(task);
            return;
        }
        task->destructor = ReleaseDynamicObjectNoCheck2;
        task->display = DrawFloatRock;
        // Must be kept before the first step, which already changes the height.
        Bob(task)->restHeight = tw->position.y;
        RegisterFloatRockNode(task);
        tw->mode = 1;
        return;
    }
    FloatRockStep(task);
    DrawFloatRock(task);
}

bool IsPlayerOnFloatRock(const Task* task) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr || PlayerTasks[0] == nullptr) return false;
    const TaskWork* tw = task->work;
    const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
    // The height limit is sin 50 degrees times 23, about 17.6 either way.
    return dx * dx + dz * dz < kFloatRockReachSq && std::fabs(p->position.y - tw->position.y) < kvSin(kFiftyDegrees) * 23.0f;
}

// Follows player slot 0 only, and without him the rock keeps its pose.
void FloatRockStep(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return;
    FloatRockBob* bob = Bob(task);
    int32_t targetX = 0, targetZ = 0;
    if (IsPlayerOnFloatRock(task)) {
        const float dx = p->position.x - tw->position.x, dy = p->position.y - tw->position.y,
                    dz = p->position.z - tw->position.z;
        // The angle between straight up and the line to the player, so it grows as he moves away
        // from the middle. For dx = 10 and dy = 10 it is 45 degrees, 8192; the sign and the
        // division by 12 make it -682, and doubled below it asks for a tilt of about 7.5 degrees.
        targetZ = land::RadiansToAngle(std::atan2(std::fabs(dx), dy));
        if (dx > 0.0f) targetZ = -targetZ;
        targetX = land::RadiansToAngle(std::atan2(std::fabs(dz), dy));
        if (dz <= 0.0f) targetX = -targetX;
        targetZ /= 12;
        targetX /= 12;
        // Without either of these bits he is near the rock but the bob pauses, keeping its phase
        // and height.
        if (p->flags & 0x03) {
            bob->phase += 1.7f;
            bob->amplitude = bob->amplitude - bob->decay < 0.0f ? 0.0f : bob->amplitude - bob->decay;
            // The absolute value keeps the rock at or below its rest height. The first step has
            // phase 1.7 and amplitude 14.92, a dip of about 0.44; losing 0.08 a step, the bob dies
            // out after 188 steps.
            const float y = bob->restHeight - std::fabs(kvSin(Degrees(bob->phase)) * bob->amplitude);
            // Taken before the new height is stored, since afterwards the difference would be 0.
            task->extWork->Carry(0).displacement.y = y - tw->position.y;
            tw->position.y = y;
        }
    } else {
        // Rearmed on each step without a rider, so the next landing starts a full bob while the
        // rock climbs back by 0.2 a step.
        bob->amplitude = 15.0f;
        bob->phase = 0.0f;
        bob->decay = 0.08f;
        tw->position.y = tw->position.y + 0.2f > bob->restHeight ? bob->restHeight : tw->position.y + 0.2f;
    }
    tw->rotation.x = static_cast<int32_t>(AngleApproach(tw->rotation.x, 2 * targetX, 15));
    tw->rotation.z = static_cast<int32_t>(AngleApproach(tw->rotation.z, 2 * targetZ, 15));
    // The registered node has to follow the drawn rock, or the player would stand on its old pose.
    if (ObjectNode* node = NodeOf(tw)) {
        node->position = tw->position;
        node->rotation[0] = tw->rotation.x;
        node->rotation[2] = tw->rotation.z;
    }
    SetSolidNear(tw, (BeachRockData.floatRock != nullptr ? BeachRockData.floatRock->radius : 0.0f) + 20.0f);
}

void DrawFloatRock(Task* task) {
    if (LogicPassesLeft != 0 || BeachRockData.floatRock == nullptr) return;
    TaskWork* tw = task->work;
    if (!CheckObjectVisible(&tw->position, 20.0f)) return;
    SetStageObjectTexlist();
    PushPoseZYX(tw);
    DrawModelCulled(BeachRockData.floatRock, 1.0f);
    kvPopMatrix1();
}
