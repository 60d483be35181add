/*
 * Runs two machines a player can stand on, each as a task stepped once per call. The floating
 * platform is set up once, then each step checks for a rider, moves its height and two tilts by
 * damped springs, and draws. The turning stand sets itself up on its first step, then adds its
 * speed to its yaw and writes a carry record for player 0. Both draw the shared model but collide
 * through a node of their own, so each step must copy the new pose into that node.
 */
#include "stages/steamvault/props.h"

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
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/steamvault/steamvault.h"

SteamvaultPropModels SteamvaultProps{};

namespace {

constexpr uint32_t kPlatformLandFlags = 0x68000000, kStandLandFlags = 0x28000000;
// Squared distance, so the stand's range is 1000 units.
constexpr float kStandRangeSq = 1000000.0f;
// The motion struct is overlaid on the task's motion block; a field too many must fail here, not
// overrun the block.
static_assert(sizeof(FloatingPlatformMotion) <= sizeof(MotionWork));

FloatingPlatformMotion* PlatformMotion(Task* task) {
    return task->motionWork->As<FloatingPlatformMotion>();
}
// Height change per step, positive upward. It shares the work block with the rest height, which
// sits in workFloatB.
float& RiseSpeed(TaskWork* tw) {
    return tw->workFloatA;
}
ObjectNode* PlatformNode(const TaskWork* tw) {
    return static_cast<ObjectNode*>(tw->objectPtr);
}

void DrawFloatingPlatform(Task* task) {
    const TaskWork* tw = task->work;
    // Both tests come before the push, so an early return leaves the matrix stack balanced.
    if (LogicPassesLeft != 0 || SteamvaultProps.platform == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    DrawObject(SteamvaultProps.platform);
    kvPopMatrix1();
}

void SetUpPlatform(Task* task) {
    TaskWork* tw = task->work;
    // The rest height is taken from the current position, so the caller must place the task before
    // setup.
    PlatformRestHeight(task) = tw->position.y;
    RiseSpeed(tw) = 0.0f;
    *PlatformMotion(task) = {};
    tw->rotation.x = tw->rotation.z = 0;
    if (task->extWork != nullptr)
        for (PlayerCarryRecord& r : task->extWork->Carries())
            r = PlayerCarryRecord{};
    // With no model or no free node the platform still bobs and tilts, but registers no collision.
    if (SteamvaultProps.platform != nullptr) {
        if (ObjectNode* node = NewDynamicNodeFrom(SteamvaultProps.platform, tw, {~0u, false, false})) {
            tw->objectPtr = node;
            RegisterDynamicCollision(kPlatformLandFlags, task, node);
        }
    }
    task->display = DrawFloatingPlatform;
    task->destructor = ReleaseDynamicObject;
    task->exec = FloatingPlatformExec;
}

// Landing pushes it down, and tips it toward where the rider stands.
void Land(Task* task) {
    TaskWork* tw = task->work;
    FloatingPlatformMotion* m = PlatformMotion(task);
    tw->mode = kPlatformRidden;
    // Speed at -1 or above loses 0.5, so a landing from rest gives -0.5 and repeated landings
    // can't push it below -1.5.
    if (RiseSpeed(tw) >= kPlatformLandingFloor) RiseSpeed(tw) -= kPlatformLanding;
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return;
    const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
    // A rider 140 out along z gives an eighth of a turn, 8192 of 65536, and a quarter of that,
    // 2048, as the starting speed.
    m->tiltSpeedX = dz == 0.0f ? 0.0f : kPlatformTiltGain * static_cast<float>(AngleOfAtan2(dz, kPlatformTiltReach));
    m->tiltSpeedZ = dx == 0.0f ? 0.0f : kPlatformTiltGain * static_cast<float>(AngleOfAtan2(-dx, kPlatformTiltReach));
}

void Bob(Task* task) {
    TaskWork* tw = task->work;
    float& speed = RiseSpeed(tw);
    const float d = PlatformRestHeight(task) - tw->position.y;
    // Both must be small: speed also nears zero at the ends of a swing, and the offset as it
    // passes the rest height.
    if (std::fabs(speed) < kPlatformSettle && std::fabs(d) < kPlatformSettle) {
        speed = 0.0f;
    } else {
        tw->position.y += speed;
        // Uses the offset from before the move. From rest, a landing's -0.5 drops it 0.5 and
        // leaves -0.47; the next step drops it 0.47 and leaves about -0.439.
        speed = (speed + d * kPlatformSpring) * kPlatformDamping;
    }
    if (ObjectNode* node = PlatformNode(tw)) node->position.y = tw->position.y;
}

// One axis of the tilt: springs back toward level and stops there.
void Tip(float& speed, Angle& angle, Angle& nodeAngle) {
    // Rest is judged by speed alone, so an axis given zero speed goes level at once.
    if (std::fabs(speed) < kPlatformTiltRest) {
        speed = 0.0f;
        angle = 0;
    } else {
        // The spring pulls by the angle before this step: from level, speed 2048 gives angle 2048
        // and then speed 1945.6.
        const float a = static_cast<float>(angle);
        angle = static_cast<Angle>(a + speed);
        speed = (speed - a * kPlatformTiltSpring) * kPlatformTiltDamping;
    }
    nodeAngle = angle;
}

} // namespace

void DrawPlantObject(ObjectNode* model, Vec3 at, int32_t yaw, float along) {
    // Returns before the push, so the pop below always has its match.
    if (LogicPassesLeft != 0 || model == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    if (yaw) kvRotateY(nullptr, yaw);
    // Applied after the yaw, so the shift follows the turned z axis; before it, the shift would
    // follow the parent's.
    if (along != 0.0f) kvTranslate(nullptr, 0.0f, 0.0f, along);
    DrawObject(model);
    kvPopMatrix1();
}

bool BeginPlantDraw(const TaskWork* tw) {
    // Nothing has been pushed when this returns false, so the caller must pop only after true.
    if (LogicPassesLeft != 0) return false;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    return true;
}

float& PlatformRestHeight(Task* platform) {
    return platform->work->workFloatB;
}
float& PlatformRestCopy(Task* platform) {
    return PlatformMotion(platform)->restCopy;
}

void FloatingPlatformMain(Task* task) {
    SetUpPlatform(task);
    // Setup has replaced exec, so this entry runs once; the direct call gives the platform a full
    // first step.
    FloatingPlatformExec(task);
}

void FloatingPlatformExec(Task* task) {
    TaskWork* tw = task->work;
    // The task has been killed when this returns true, so nothing below may touch it.
    if (tw->subMode == 0 && KillIfOutOfRange(task)) return;
    const bool ridden = IsPlayerOnObject(0, task) != 0;
    switch (tw->mode) {
    case kPlatformFree:
        // Landing pushes on the change from free to ridden, not on each step the rider stays.
        if (ridden) Land(task);
        break;
    case kPlatformRidden:
        if (!ridden) tw->mode = kPlatformFree;
        break;
    case kPlatformOnTank:
        // The two heights start equal. If the rest height rises by 1, the platform goes free and
        // the Bob below gives it a first speed of 0.0047. Until then a rider causes no push.
        if (PlatformRestCopy(task) != PlatformRestHeight(task)) tw->mode = kPlatformFree;
        break;
    default:
        break;
    }
    Bob(task);
    FloatingPlatformMotion* m = PlatformMotion(task);
    // Takes the tilt writes when there is no collision node, so the drawn tilt still works.
    ObjectNode scratch{};
    ObjectNode* node = PlatformNode(tw) != nullptr ? PlatformNode(tw) : &scratch;
    Tip(m->tiltSpeedX, tw->rotation.x, node->rotation[0]);
    Tip(m->tiltSpeedZ, tw->rotation.z, node->rotation[2]);
    if (FindPlayerInSphere(&tw->position, kPlatformNearReach) != 0)
        tw->flags |= kPlatformPlayerNear;
    else
        tw->flags &= static_cast<uint16_t>(~kPlatformPlayerNear);
    DrawFloatingPlatform(task);
}

Task* CreateTankPlatform(Task* tank, Vec3 at) {
    Task* t = CreateChildTask(kTaskWork | kTaskMotionWork | kTaskExtWork, FloatingPlatformExec, tank);
    if (t == nullptr) return nullptr;
    // Must precede setup, which reads the rest height from it. The task starts directly in the
    // exec function, so setup has to be called here.
    t->work->position = at;
    SetUpPlatform(t);
    // The basin's platform never leaves: no range test, and it waits for
    // its water before it bobs.
    t->work->subMode = 1;
    t->work->mode = kPlatformOnTank;
    PlatformRestCopy(t) = PlatformRestHeight(t);
    return t;
}

// ---- turning stand ----

namespace {

int32_t StandSpeed(const TaskWork* tw) {
    // The speed is kept in scale.x as angle units per step; the cast drops any fraction, so 0.9
    // doesn't turn it.
    return static_cast<int32_t>(tw->scale.x);
}
ObjectNode* StandNode(const TaskWork* tw) {
    return static_cast<ObjectNode*>(tw->workPtrB);
}

void DrawTurningStand(Task* task) {
    DrawPlantObject(SteamvaultProps.stand, task->work->position, task->work->rotation.y);
}

// The stand turns by its speed; a rider keeps his place on it, so he is
// carried round by the turn of his offset from its middle and turned back
// by the same amount.
void TurnStand(Task* task) {
    TaskWork* tw = task->work;
    const int32_t s = StandSpeed(tw);
    tw->rotation.y += s;
    if (ObjectNode* node = StandNode(tw)) {
        node->rotation[1] = tw->rotation.y;
        const ObjectNode* source = SteamvaultProps.stand;
        // The model root's own offset is added to the stand's place. The source needs no null
        // test, since a node is made only from a bound model.
        node->position = {tw->position.x + source->position.x, tw->position.y + source->position.y,
                          tw->position.z + source->position.z};
    }
    if (task->extWork == nullptr) return;
    Vec3 change{};
    if (const TaskWork* p = PlayerTaskWorks[0]) {
        const float vx = p->position.x - tw->position.x, vz = p->position.z - tw->position.z;
        const ObjectYaw turn(s);
        const Vec3 x = turn.XDirection(), z = turn.ZDirection();
        // The turned offset less the old one: for half a turn, (10, 0) becomes (-10, 0), a change
        // of (-20, 0). At the middle it is zero.
        change = {vx * x.x + vz * z.x - vx, 0.0f, vx * x.z + vz * z.z - vz};
    }
    PlayerCarryRecord& carry = task->extWork->Carry(0);
    // Written even with no player, when the change is zero, so an old displacement doesn't linger.
    carry.displacement = change;
    carry.rotationStep[0] = carry.rotationStep[2] = 0;
    carry.rotationStep[1] = -s;
}

} // namespace

void TurningStandMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kStandRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        // Set before the node is made, so a failed setup is not tried again; the stand then turns
        // without collision.
        tw->mode = 1;
        task->display = DrawTurningStand;
        task->destructor = ReleaseDynamicObject10;
        if (task->extWork != nullptr) task->extWork->Carry(0) = PlayerCarryRecord{};
        if (const ObjectNode* source = SteamvaultProps.stand) {
            if (ObjectNode* node = NewDynamicNodeFrom(source, tw, {~0u, true, false})) {
                node->position = {tw->position.x + source->position.x, tw->position.y + source->position.y,
                                  tw->position.z + source->position.z};
                tw->workPtrB = node;
                RegisterDynamicCollision(kStandLandFlags, task, node);
            }
        }
    }
    TurnStand(task);
    DrawTurningStand(task);
}
