/*
 * Ties a lever that sets gravity to a set of loose objects that react to it. TiltLeverMain builds
 * the fixed base, which runs the lever as its child task; the lever turns player 0's push into a
 * target tilt, creeps toward it and hands its own angles to SetGravityFromAngles on the way. The
 * loose objects share SlidingMain, which stores where they were placed, and then one mode machine:
 * still, sliding while Gravity has an angle, righting, and for the robots homing and turning to
 * the placed heading. SavedLeverTilt carries the lever's angles from its destructor to its next
 * set-up.
 */
#include "stages/aerolune/tilt_room.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "objects/effects/effect_tasks.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/gravity.h"
#include "player/land/ground_cache.h"
#include "player/land/land_math.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/common/shared_destructors.h"
#include "stages/tidemarl/pose.h"

SavedTilt SavedLeverTilt = {0, 0};
TiltRoomModels AeroluneTiltRoom = {};

namespace {

constexpr uint32_t kLeverBaseLand = 0x20000000;
constexpr uint16_t kNearPlayerFlag = 0x0100;
constexpr int32_t kSoundTilt = 978;
constexpr float kLeverRise = 6.0f;

// Goes the shorter way round, since the cast to 16 bits wraps the difference: from 0xFF00 to
// 0x0100 it is 0x200, so a step of 0x100 gives 0. The result is signed, so callers that compare
// with a 0..0xFFFF goal mask it first.
int32_t Approach(int32_t angle, int32_t goal, int32_t step) {
    const auto diff = static_cast<int16_t>(goal - angle);
    if (diff > step) return static_cast<int16_t>(angle + step);
    if (diff < -step) return static_cast<int16_t>(angle - step);
    return static_cast<int16_t>(goal);
}

int32_t Sign(float v) { return v > 0.0f ? 1 : v < 0.0f ? -1 : 0; }

bool PlayerNear(const Vec3& p, float distance) {
    for (const TaskWork* pw : {PlayerTaskWorks[0], PlayerTaskWorks[1]}) {
        if (pw == nullptr) continue;
        const float dx = pw->position.x - p.x, dy = pw->position.y - p.y, dz = pw->position.z - p.z;
        if (dx * dx + dy * dy + dz * dz < distance * distance) return true;
    }
    return false;
}

// ---- the lever ----

Vec3& TargetOf(TaskWork* tw) { return tw->scale; } // x and z: the tilt it goes to

bool HeldByPlayer0(Task* lever) {
    const PlayerWork* pw = PlayerWorks[0];
    return pw != nullptr && pw->heldObject == lever;
}

void DrawLever(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || AeroluneTiltRoom.lever == nullptr) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    DrawObjectCulled(AeroluneTiltRoom.lever, 1.0f);
    kvPopMatrix1();
}

// Runs on removal of the lever task; kLeverSetUp reads the pair back and zeroes it, so one saved
// tilt is used once.
void LeverDestructor(Task* task) {
    // The tilt stays with the room when the lever goes out of range.
    SavedLeverTilt = {static_cast<int16_t>(task->work->rotation.x), static_cast<int16_t>(task->work->rotation.z)};
}

// One pass of turning. Gravity follows the lever's present angles, not the target, so the room
// tips gradually.
void LeverTilting(Task* task) {
    TaskWork* tw = task->work;
    PlaySoundAtTask(kSoundTilt, task, 1, 127, 30, tw);
    const auto x = static_cast<int32_t>(TargetOf(tw).x), z = static_cast<int32_t>(TargetOf(tw).z);
    // 0x0E38 is 20 steps of 0xB6, so level to full tilt takes 20 passes and one side to the other
    // 40.
    tw->rotation.x = Approach(tw->rotation.x, x, kLeverTurn);
    tw->rotation.z = Approach(tw->rotation.z, z, kLeverTurn);
    // During an event gravity is held level while the lever itself goes on turning.
    if (IsEventRunning()) SetGravityFromAngles(0, 0);
    else SetGravityFromAngles(tw->rotation.x, tw->rotation.z);
    // Letting go stops the lever where it is, and gravity keeps the angles set just above.
    if ((tw->rotation.x == x && tw->rotation.z == z) || !HeldByPlayer0(task)) tw->mode = kLeverIdle;
}

} // namespace

// The circle is cut into quarters centred on the axes, and only the push along the chosen axis
// counts. With the player at 0x4000 and a push of x 0.5, z 0.9, the result is x 0 and z -0x0E38.
// With no push on that axis the lever keeps its own angle there, while the other axis still goes
// to 0.
void LeverTarget(int32_t towardPlayer, const Vec3& push, int32_t ownX, int32_t ownZ, int32_t* x, int32_t* z) {
    const int32_t a = towardPlayer & 0xFFFF;
    if (a < 0x2000 || (a >= 0x6000 && a <= 0x9FFF) || a >= 0xE000) {
        // In front or behind: the push along z tips it about x.
        *x = Sign(push.z) == 0 ? ownX : Sign(push.z) * kLeverTilt;
        *z = 0;
    } else {
        *x = 0;
        *z = Sign(push.x) == 0 ? ownZ : -Sign(push.x) * kLeverTilt;
    }
}

void TiltLeverExec(Task* task) {
    TaskWork* tw = task->work;
    // While the game is stopped the lever is drawn but neither moves nor registers its collision.
    if (GetGlobalStopFlags() != 0) {
        DrawLever(task);
        return;
    }
    switch (tw->mode) {
    case kLeverSetUp:
        tw->mode = kLeverIdle;
        tw->rotation.x = SavedLeverTilt.x;
        tw->rotation.z = SavedLeverTilt.z;
        SavedLeverTilt = {0, 0};
        break;
    case kLeverIdle:
        if (HeldByPlayer0(task)) {
            const TaskWork* p = PlayerTaskWorks[0];
            // Direction from the lever to the player in world axes, 0 being toward +z; the lever's
            // own yaw plays no part.
            const int32_t a = land::RadiansToAngle(std::atan2(p->position.x - tw->position.x, p->position.z - tw->position.z));
            const ObjectMotionWork* m = ObjectMotion(task->motionWork);
            int32_t x = 0, z = 0;
            // Without motion work the push counts as zero, which keeps the tilt on the chosen
            // axis.
            LeverTarget(a, m != nullptr ? m->force : Vec3{}, tw->rotation.x, tw->rotation.z, &x, &z);
            TargetOf(tw) = {static_cast<float>(x), 0.0f, static_cast<float>(z)};
            tw->mode = kLeverTilting;
        }
        break;
    case kLeverTilting: LeverTilting(task); break;
    default: break;
    }
    RegisterCollision(tw);
    tw->flags &= static_cast<uint16_t>(~kWorkCollisionFlags);
    DrawLever(task);
}

namespace {

void DrawLeverBase(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || AeroluneTiltRoom.leverBase == nullptr) return;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    DrawObjectCulled(AeroluneTiltRoom.leverBase, 1.0f);
    kvPopMatrix1();
}

void LeverBaseDestructor(Task* task) { ReleaseDynamicObjectThenChildren(task); }

void LeverBaseExec(Task* task) {
    // Once this reports the task out of range nothing below may run, including the child lever.
    if (KillIfOutOfRangeSq(task, kTiltRoomRangeSq)) return;
    TaskWork* tw = task->work;
    // The collision node holds its own position, so it is brought up to the base's each pass.
    if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) node->position = tw->position;
    if (PlayerNear(tw->position, 100.0f)) tw->flags |= kNearPlayerFlag;
    else tw->flags &= static_cast<uint16_t>(~kNearPlayerFlag);
    DrawLeverBase(task);
    RunChildTasks(task);
}

} // namespace

void TiltLeverMain(Task* task) {
    static const CollisionEntry kGrips[2] = {
        {0, kShapeSphere, 0x77, 0, 0, {0, 10, 0}, 6.0f, 0, 0, 0, {0, 0, 0}},
        {0, kShapeSphere, 0x77, 0, 0, {0, 20, 0}, 6.0f, 0, 0, 0, {0, 0, 0}},
    };
    // The base is the task that was placed; the lever is a child, created 6 higher with the same
    // yaw. A missing base model leaves out the collision node, but the lever is still made.
    if (KillIfOutOfRangeSq(task, kTiltRoomRangeSq)) return;
    TaskWork* tw = task->work;
    tw->objectPtr = nullptr;
    task->display = DrawLeverBase;
    task->destructor = LeverBaseDestructor;
    if (AeroluneTiltRoom.leverBase != nullptr) {
        if (ObjectNode* node = NewDynamicNodeFrom(AeroluneTiltRoom.leverBase, tw, {.yawOnly = true})) {
            tw->objectPtr = node;
            RegisterDynamicCollision(kLeverBaseLand, task, node);
        }
    }
    if (Task* lever = CreateChildTask(kTaskMotionWork | kTaskWork, TiltLeverExec, task)) {
        lever->work->position = {tw->position.x, tw->position.y + kLeverRise, tw->position.z};
        lever->work->rotation.y = tw->rotation.y;
        InitCollision(lever, kGrips, 2, 4);
        SetCollisionPreset(lever->work, lever->motionWork, 5);
        lever->destructor = LeverDestructor;
        lever->display = DrawLever;
    }
    tw->mode = 1;
    task->exec = LeverBaseExec;
    LeverBaseExec(task);
}

// ---- the loose things ----

namespace {

// The floor runs from x 0 to 600, with one strip at z -440 to -370 and its mirror at z 370 to 440.
constexpr float kRoomWidth = 600.0f;
constexpr float kStripNear = 370.0f, kStripFar = 440.0f;
constexpr float kRadii[kSlidingKinds] = {10.0f, 10.0f, 5.58f, 12.31f, 14.5f};
constexpr int32_t kHomeTurn = 0x200;

// Needs smallWork; SlidingMain gives up without it, so the step functions use the result
// unchecked.
SlidingHome* HomeOf(Task* task) { return task->smallWork->As<SlidingHome>(); }
SlidingKind KindOf(const TaskWork* tw) { return static_cast<SlidingKind>(tw->spareByteA < kSlidingKinds ? tw->spareByteA : kBox); }
uint8_t& StripOf(TaskWork* tw) { return tw->spareByteB; }
bool IsRobot(SlidingKind k) { return k == kRobotA || k == kRobotB; }

// Height is left out, so only the distance across the floor counts.
float DistanceFromHome(Task* task) {
    const Vec3& h = HomeOf(task)->position;
    const Vec3& p = task->work->position;
    return std::sqrt((p.x - h.x) * (p.x - h.x) + (p.z - h.z) * (p.z - h.z));
}

// Yaw 0 faces +z. A negative speed backs up without changing the yaw.
void Walk(TaskWork* tw, float speed) {
    const auto yaw = static_cast<Angle>(tw->rotation.y & 0xFFFF);
    tw->position.x += kvSin(yaw) * speed;
    tw->position.z += kvCos(yaw) * speed;
}

// "O ROBO A" shuffles out and back along its heading without turning.
void PatrolA(Task* task) {
    TaskWork* tw = task->work;
    const float d = DistanceFromHome(task);
    // Even legs go out and odd ones come back. Leg 0 ends beyond scale.x, leg 1 nearer than
    // scale.y, leg 2 beyond scale.y and leg 3 nearer than scale.x, all measured from home.
    const bool out = tw->subMode == 0 || tw->subMode == 2;
    Walk(tw, out ? 0.1f : -0.1f);
    const float far = tw->subMode == 0 ? tw->scale.x : tw->scale.y;
    const float near = tw->subMode == 1 ? tw->scale.y : tw->scale.x;
    if ((out && d > far) || (!out && d < near)) tw->subMode = static_cast<uint8_t>((tw->subMode + 1) & 3);
}

// "O ROBO B" walks to each end of its beat and turns round there.
void PatrolB(Task* task) {
    TaskWork* tw = task->work;
    SlidingHome* home = HomeOf(task);
    // Odd legs turn on the spot and even legs walk. A half turn at 0x200 a pass takes 64 passes.
    if (tw->subMode & 1) {
        const int32_t goal = (tw->subMode == 1 ? home->heading + 0x8000 : home->heading) & 0xFFFF;
        tw->rotation.y = Approach(tw->rotation.y, goal, kHomeTurn) & 0xFFFF;
        if (tw->rotation.y == goal) tw->subMode = static_cast<uint8_t>((tw->subMode + 1) & 3);
        return;
    }
    Walk(tw, 1.0f);
    const auto yaw = static_cast<Angle>(home->heading & 0xFFFF);
    // Signed distance along the placed heading, positive ahead of home. It uses the home heading
    // rather than the robot's yaw, so its sign holds after the robot has turned: the beat runs
    // from -scale.y to scale.x.
    const float along = (tw->position.x - home->position.x) * kvSin(yaw) + (tw->position.z - home->position.z) * kvCos(yaw);
    if ((tw->subMode == 0 && along > tw->scale.x) || (tw->subMode == 2 && along < -tw->scale.y)) ++tw->subMode;
}

void Slide(Task* task) {
    TaskWork* tw = task->work;
    const SlidingKind k = KindOf(tw);
    tw->position.x += Gravity.x;
    tw->position.z += Gravity.z;
    // Box and plant slide upright. The others roll by the gravity angles each pass: at full tilt
    // 0x0E38 (3640) for the bucket and robot B, an eighth of that (455) for robot A.
    if (k != kBox && k != kPlant) {
        const int32_t share = k == kRobotA ? 8 : 1;
        tw->rotation.x = (tw->rotation.x - Gravity.angleX / share) & 0xFFFF;
        tw->rotation.z = (tw->rotation.z - Gravity.angleZ / share) & 0xFFFF;
    }
    if (k == kBucket) {
        const Vec3 spark{-Gravity.x, 0.5f, -Gravity.z};
        SpawnSpark(&tw->position, &spark);
    }
    // The plant never tipped here, so it skips righting.
    if (Gravity.angleX == 0 && Gravity.angleZ == 0) tw->mode = k == kPlant ? kSlidingStill : kSlidingRighting;
}

// Both angles go to 0 by the shorter way, so 0xF000 takes four passes at 0x400. Bucket and box
// then stay where they slid to; only robots go home.
void Right(Task* task) {
    TaskWork* tw = task->work;
    const SlidingKind k = KindOf(tw);
    const int32_t step = IsRobot(k) ? 0x200 : 0x400;
    tw->rotation.x = Approach(tw->rotation.x, 0, step) & 0xFFFF;
    tw->rotation.z = Approach(tw->rotation.z, 0, step) & 0xFFFF;
    const bool upright = tw->rotation.x == 0 && tw->rotation.z == 0;
    if (!IsRobot(k)) {
        if (upright) tw->mode = kSlidingStill;
        return;
    }
    // A robot sets off only once it is upright and also faces home, or is already within 1 of it.
    if (TurnTowardHome(task) == 0 && upright) tw->mode = kSlidingHoming;
}

void Home(Task* task) {
    TaskWork* tw = task->work;
    SlidingHome* home = HomeOf(task);
    // The limit equals the walking step, so a robot heading for home doesn't step back and forth
    // over it. It is then put exactly on the spot, which keeps errors from adding up over many
    // tilts.
    if (DistanceFromHome(task) <= 1.0f) {
        tw->position.x = home->position.x;
        tw->position.z = home->position.z;
        tw->mode = kSlidingTurning;
        return;
    }
    TurnTowardHome(task);
    Walk(tw, 1.0f);
}

void SlidingStep(Task* task) {
    TaskWork* tw = task->work;
    const SlidingKind k = KindOf(tw);
    switch (tw->mode) {
    case kSlidingStill:
        if (k == kRobotA) PatrolA(task);
        if (k == kRobotB) PatrolB(task);
        // Only this mode looks for a new tilt: an object that is righting, homing or turning
        // finishes that first.
        if (Gravity.angleX != 0 || Gravity.angleZ != 0) tw->mode = kSlidingSliding;
        break;
    case kSlidingSliding: Slide(task); break;
    case kSlidingRighting: Right(task); break;
    case kSlidingHoming: Home(task); break;
    case kSlidingTurning: {
        const int32_t goal = HomeOf(task)->heading & 0xFFFF;
        tw->rotation.y = Approach(tw->rotation.y, goal, k == kRobotA ? 0x100 : 0x200) & 0xFFFF;
        if (tw->rotation.y == goal) {
            tw->mode = kSlidingStill;
            // The robot stands at home with its placed heading again, so the patrol must restart
            // at its first leg.
            tw->subMode = 0;
        }
        break;
    }
    default: break;
    }
}

void SlidingExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kTiltRoomRangeSq)) return;
    TaskWork* tw = task->work;
    if (GetGlobalStopFlags() == 0) {
        SlidingStep(task);
        // Clamping comes after the step, so a move past a wall is undone before the object is
        // drawn or registered.
        ClampToTiltRoom(task);
    }
    DrawObjectAtTaskTransform(task);
    RegisterCollision(tw);
}

void SlidingMain(Task* task, SlidingKind kind) {
    if (KillIfOutOfRangeSq(task, kTiltRoomRangeSq)) return;
    if (task->smallWork == nullptr) return;
    TaskWork* tw = task->work;
    const CollisionEntry body = {0, kShapeSphere, 0x77, 0, 0, {0, kRadii[kind], 0}, kRadii[kind], 0, 0, 0, {0, 0, 0}};
    tw->spareByteA = kind;
    // The placed scale carries parameters: the sign of z picks the strip, and for robots x and y
    // are the patrol distances. The sign must be read before the next line puts the radius in its
    // place.
    StripOf(tw) = tw->scale.z < 0.0f ? 0 : 1;
    tw->scale.z = kRadii[kind];
    if (IsRobot(kind)) {
        // Patrol distances are at least 10, so a robot placed with zero still has a beat.
        tw->scale.x = std::fmax(tw->scale.x, 10.0f);
        tw->scale.y = std::fmax(tw->scale.y, 10.0f);
    }
    *HomeOf(task) = {tw->position, tw->rotation.y & 0xFFFF};
    tw->objectPtr = AeroluneTiltRoom.sliding[kind];
    tw->subMode = 0;
    tw->mode = kSlidingStill;
    InitCollision(task, &body, 1, 4);
    task->display = DrawObjectAtTaskTransform;
    task->exec = SlidingExec;
    SlidingExec(task);
}

} // namespace

// Expects the radius in scale.z and the strip already chosen. An object of radius 10 in strip 0
// stays within x 10 to 590 and z -430 to -380.
void ClampToTiltRoom(Task* task) {
    TaskWork* tw = task->work;
    const float r = tw->scale.z;
    const float lo = StripOf(tw) == 0 ? -kStripFar + r : kStripNear + r;
    const float hi = StripOf(tw) == 0 ? -kStripNear - r : kStripFar - r;
    tw->position.x = std::fmin(std::fmax(tw->position.x, r), kRoomWidth - r);
    tw->position.z = std::fmin(std::fmax(tw->position.z, lo), hi);
    if (task->smallWork != nullptr) tw->position.y = HomeOf(task)->position.y;
}

int32_t TurnTowardHome(Task* task) {
    TaskWork* tw = task->work;
    const Vec3& h = HomeOf(task)->position;
    const float dx = h.x - tw->position.x, dz = h.z - tw->position.z;
    // This close the direction means little, so the yaw is left alone and 0 reports that no turn
    // is needed.
    if (dx * dx + dz * dz <= 1.0f) return 0;
    const int32_t goal = land::RadiansToAngle(std::atan2(dx, dz)) & 0xFFFF;
    tw->rotation.y = Approach(tw->rotation.y, goal, kHomeTurn) & 0xFFFF;
    // Measured after this pass's turn: 0x500 off gives 0x300, and the pass that reaches the goal
    // already gives 0.
    return static_cast<int16_t>(goal - tw->rotation.y);
}

void RobotAMain(Task* task) { SlidingMain(task, kRobotA); }
void RobotBMain(Task* task) { SlidingMain(task, kRobotB); }
void TiltBucketMain(Task* task) { SlidingMain(task, kBucket); }
void BoxMain(Task* task) { SlidingMain(task, kBox); }
void PlantMain(Task* task) { SlidingMain(task, kPlant); }
