// The robot as an actor of the event scripts: made in a player slot,
// steered through its control record (looks, walks to points, turns), and
// able to lock on to a point and throw its arm there once.
#include <algorithm>
#include <cmath>

#include "bosses/robots/companion/companion.h"
#include "bosses/robots/companion/companion_local.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "events/event_calls.h"
#include "events/player_control.h"
#include "objects/ground_query.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

namespace {

constexpr float kTopSpeed = 1.25f;

void GraxrobActorExec(Task* task);

int32_t TurnToward(int32_t heading, float dx, float dz) {
    return static_cast<int32_t>(AngleApproach(heading, HeadingOf(dx, dz), 1024));
}

// Both pass functions end here, after steering or arm work, so the collision shape is registered
// and the robot drawn at the position this pass reached.
void FinishPass(Task* task) {
    TaskWork* tw = task->work;
    RegisterCollision(tw);
    UpdatePlayerMotionState(&Graxrob.motion);
    tw->workFloatB = 1.0f;
    GraxrobDisplay(task);
}

// Walking to the control record's move target.
void WalkToTarget(TaskWork* tw, const PlayerControlWork* c) {
    const float dx = c->moveTargetX - tw->position.x, dz = c->moveTargetZ - tw->position.z;
    // The stopping distance grows with speed: at 1.25 it is 1.625, so a fast step doesn't carry
    // the robot past the target and turn it round. Inside it, MoveRobot is skipped too.
    if (std::hypot(dx, dz) <= 1.0f + std::fabs(tw->scale.x) * 0.5f) return;
    tw->rotation.y = TurnToward(tw->rotation.y, dx, dz);
    // A speed limit sets the speed outright, as the sum of both fields. An acceleration alone adds
    // up without a cap here. With neither, the speed climbs by 0.04 to 1.25, which takes 32 passes
    // from rest.
    if (c->speedLimit != 0.0f) tw->scale.x = c->speedLimit + c->accelerationLimit;
    else if (c->accelerationLimit != 0.0f) tw->scale.x += c->accelerationLimit;
    else tw->scale.x = std::min(kTopSpeed, tw->scale.x + 0.04f);
    MoveRobot(tw);
}

void CloseInOnTarget(TaskWork* tw, const PlayerControlWork* c) {
    const float dx = c->moveTargetX - tw->position.x, dz = c->moveTargetZ - tw->position.z;
    const float d = std::hypot(dx, dz);
    if (d < 0.01f) return;
    tw->rotation.y = TurnToward(tw->rotation.y, dx, dz);
    if (tw->scale.x + 0.04f < d) tw->scale.x += 0.04f;
    else if (tw->scale.x - 0.1f > d) tw->scale.x -= 0.1f;
    else tw->scale.x = d;
    MoveRobot(tw);
}

// Turns 5 and 6: the upper body to the stored yaw, then the feet under it.
void TurnInPlace(TaskWork* tw, const PlayerControlWork* c) {
    // The step lives in the shared state and stays at 3 when the turn is done. GraxrobActorExec
    // sets it back to 0 in a pass where the mode is neither 5 nor 6, and that arms the next turn.
    uint8_t& step = Graxrob.actorTurnStep;
    if (step == 0) {
        // Mode 6 takes the stored yaw as the turn itself; mode 5 takes it as a heading and turns
        // by its difference from the present one. It is read once, at step 0, so later changes to
        // the record don't disturb a turn under way.
        tw->rotation.x = c->autoMoveMode == 6 ? c->turnAngles[1] : AngleDiff(tw->rotation.y, c->turnAngles[1]);
        tw->rotation.z = 0;
        step = 1;
    }
    if (step == 1 && TurnBodyStep(tw)) step = 2;
    else if (step == 2 && TurnFeetStep(tw)) step = 3;
}

// A path outranks the look modes, and look modes 1 to 3 outrank automatic moves: each returns
// early, so a move target has no effect while a look is set.
void Steer(Task* task) {
    TaskWork* tw = task->work;
    PlayerControlWork* c = tw->control;
    if (c->pathQueue != nullptr) {
        FollowControlPath(tw);
        return;
    }
    switch (c->lookMode) {
    case 1:
        tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, HeadingOf(c->lookDirection.x, c->lookDirection.z), 1024));
        return;
    case 2:
        tw->rotation.y = TurnToward(tw->rotation.y, c->lookPoint.x - tw->position.x, c->lookPoint.z - tw->position.z);
        return;
    case 3:
        if (c->lookTarget != nullptr && c->lookTarget->work != nullptr)
            tw->rotation.y = TurnToward(tw->rotation.y, c->lookTarget->work->position.x - tw->position.x,
                                        c->lookTarget->work->position.z - tw->position.z);
        return;
    default: break;
    }
    switch (c->autoMoveMode) {
    case 2: WalkToTarget(tw, c); break;
    case 3: CloseInOnTarget(tw, c); break;
    case 5: case 6: TurnInPlace(tw, c); break;
    default: break;
    }
}

void GraxrobActorArmExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->control == nullptr) return FreeTask(task);
    switch (tw->mode) {
    case kRobotArmWindUp:
        // The order of the tests matters: LaunchGraxrobArm changes the head, the arm shape and the
        // hand nodes, so it must not run before the throw motion has reached frame 16 with the
        // lock held.
        if (Graxrob.motion.current == kMotionArmThrow && Graxrob.motion.frame >= 16.0f && Graxrob.lockFlag &&
            LaunchGraxrobArm(task) == 0) {
            tw->workIntA = 60;
            tw->mode = kRobotArmOut;
        }
        break;
    case kRobotArmOut: {
        int32_t status = Graxrob.armStatus;
        // The flight gets 59 calls of ExtendGraxrobArm; on the 60th pass the count reaches 0 and
        // the arm turns back whatever its status.
        if (--tw->workIntA > 0) status = ExtendGraxrobArm(task);
        if (tw->workIntA <= 0 || status == kArmReachedPlayer || status == kArmPassedTarget || status == kArmTooFar) {
            // Dropping the lock lets the lock-on ring start to fade. The 180 is then counted down
            // inside RetractGraxrobArm, as its limit for getting home.
            Graxrob.lockFlag = 0;
            tw->workIntA = 180;
            tw->mode = kRobotArmBack;
        }
        break;
    }
    case kRobotArmBack:
        if (RetractGraxrobArm(task) == kArmHome) {
            tw->mode = kRobotStand;
            Graxrob.motion.requested = kMotionStand;
            task->exec = GraxrobActorExec;
        }
        break;
    default: break;
    }
    FinishPass(task);
}

void GraxrobActorArmStart(Task* task) {
    TaskWork* tw = task->work;
    // The flag and the target must be set before the ring runs, since a ring that finds no lock
    // begins to fade at once.
    Graxrob.lockFlag = 1;
    Graxrob.lockTarget = Graxrob.armRequestTarget;
    CreateLockOnRing();
    tw->workIntA = 180;
    Graxrob.motion.requested = kMotionArmWindUp;
    tw->mode = kRobotArmWindUp;
    Graxrob.armRequest = 2;
    task->exec = GraxrobActorArmExec;
    GraxrobActorArmExec(task);
}

void GraxrobActorExec(Task* task) {
    TaskWork* tw = task->work;
    PlayerControlWork* c = tw->control;
    if (c == nullptr) return FreeTask(task);
    if (Graxrob.armRequest == 1) return GraxrobActorArmStart(task);
    const bool steered = c->pathQueue != nullptr || (c->lookMode >= 1 && c->lookMode <= 3) ||
                         (c->lookMode == 0 && c->autoMoveMode >= 2 && c->autoMoveMode <= 6);
    tw->mode = steered ? kRobotSteered : kRobotStand;
    if (c->autoMoveMode != 5 && c->autoMoveMode != 6) Graxrob.actorTurnStep = 0;
    if (steered) Steer(task);
    else MoveRobot(tw);
    FinishPass(task);
}

// The hand nodes and body turn belong to the shared drawing data, not to this task, so they are
// put back for whoever draws the model next.
void GraxrobActorDestructor(Task* task) {
    ShowHandNodes(true);
    SetBodyTurnNodes(0);
    if (task->work != nullptr) FreePlayerSlot(task->work->objectBytes[0]);
}

} // namespace

// Sets up the slot and then hands the task to GraxrobActorExec. The general reset comes before the
// actor's own values so that it can't overwrite them.
void GraxrobPlayerMain(Task* task) {
    TaskWork* tw = task->work;
    InitRobotCollisionForActor(task);
    AllocPlayerControlWork(tw);
    InitPlayerSlot(tw->objectBytes[0], task);
    LoadPvmFile("GRAXROB", &GraxrobTexlist);
    tw->scale = {0.0f, 0.0f, 0.0f};
    ResetGraxrobState(task);
    Graxrob.damage = 0.0f;
    tw->workIntA = 180;
    tw->workFloatB = 1.0f;
    tw->mode = kRobotStand;
    ResetGraxrobLaserAim();
    task->destructor = GraxrobActorDestructor;
    task->exec = GraxrobActorExec;
    Graxrob.armRequest = 0;
}

Task* CreateEventGraxrob(uint8_t slot, float x, float y, float z, int32_t heading) {
    BindGraxrobData();
    EV_CreatePlayer(slot, GraxrobPlayerMain, x, y, z, 0, heading, 0);
    return EV_GetPlayer(slot);
}

// Returns 1 when the throw is accepted. A request goes from 0 to 1 here and to 2 when the arm
// starts; the actor's set-up puts it back to 0, so a second call for the same robot returns 0.
int32_t SetGraxrobArmTarget(const Vec3* point) {
    if (point == nullptr || Graxrob.armRequest != 0) return 0;
    Graxrob.armRequestTarget = *point;
    Graxrob.armRequest = 1;
    return 1;
}
