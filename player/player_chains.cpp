// The shared chains of physics steps (player_chains.h).
#include "player/player_chains.h"

#include "player/player_land_collision.h"
#include "player/player_move_steps.h"
#include "player/player_path_ride.h"
#include "player/player_speed_steps.h"

// Anything that changes the speed has to come before this call. The accelerating step runs here,
// once, and the contact and read-back follow it.
int32_t PlayerChainFinish(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerSpeedStepAccel(tw, mw, pw);
    return PlayerChainCollide(tw, mw, pw);
}

int32_t PlayerChainCollide(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // The local speed is read after the contact, so it includes whatever the collision did to the
    // speed. The result is held meanwhile, because the caller is owed the move's outcome.
    const int32_t contact = PlayerGroundContact(tw, mw, pw);
    UpdatePlayerLocalSpeed(tw, mw, pw);
    return contact;
}

bool PlayerChainFinishUnlessStopped(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerSpeedStepAccel(tw, mw, pw);
    // Only kMoveStopped leaves early; any other result goes on to the read-back. PlayerChainFinish
    // can't be used here, since it reads the speed back before its caller sees the result.
    if (PlayerGroundContact(tw, mw, pw) == kMoveStopped) return false;
    UpdatePlayerLocalSpeed(tw, mw, pw);
    return true;
}

bool PlayerChainRunUnlessStopped(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerMoveAndCollide(tw, mw, pw);
    // A false result undoes nothing: the run step and the speed step have both been applied by
    // then.
    return PlayerChainFinishUnlessStopped(tw, mw, pw);
}

void PlayerChainStand(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerMoveStepG(tw, mw, pw);
    // The contact result is dropped here. A mode that must react to a wall needs PlayerChainFinish
    // itself or one of the bool chains.
    PlayerChainFinish(tw, mw, pw);
}

void PlayerChainSteerRun(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerMoveStepE(tw, mw, pw);
    PlayerChainRun(tw, mw, pw);
}

void PlayerChainRun(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // Despite its name this is not the end of the chain: PlayerChainFinish still integrates and
    // makes the ground contact.
    PlayerMoveAndCollide(tw, mw, pw);
    PlayerChainFinish(tw, mw, pw);
}

void PlayerChainTiltRun(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerSpeedStepD(tw, mw, pw);
    PlayerChainRun(tw, mw, pw);
}

void PlayerChainSteerBrake(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerMoveStepE(tw, mw, pw);
    // Takes the place that PlayerMoveAndCollide has in PlayerChainSteerRun; the steering and the
    // ending are the same.
    PlayerSpeedStepB(tw, mw, pw);
    PlayerChainFinish(tw, mw, pw);
}

void PlayerChainAirSteer(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // Exactly one of the two steers in a pass: step F runs only when PlayerFollowPoints returns
    // false. Nothing is integrated here, so the caller must still run an ending, as PlayerChainAir
    // does.
    if (!PlayerFollowPoints(tw, mw, pw)) PlayerMoveStepF(tw, mw, pw);
}

void PlayerChainAir(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerSpeedStepD(tw, mw, pw);
    PlayerChainAirSteer(tw, mw, pw);
    PlayerChainFinish(tw, mw, pw);
}

void PlayerChainFly(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerMoveStepF(tw, mw, pw);
    PlayerChainFinish(tw, mw, pw);
}

void PlayerChainTiltFly(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerSpeedStepD(tw, mw, pw);
    // Differs from PlayerChainAir only in the steering: step F always runs and PlayerFollowPoints
    // is not tried.
    PlayerChainFly(tw, mw, pw);
}

void PlayerChainDirected(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerSpeedStepF(tw, mw, pw);
    PlayerChainFinish(tw, mw, pw);
}

void PlayerChainDashLaunched(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerMoveStepDashLaunched(tw, mw, pw);
    PlayerChainFinish(tw, mw, pw);
}

void PlayerChainDrag(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerSpeedStepDrag(tw, mw, pw);
    PlayerChainFinish(tw, mw, pw);
}

void PlayerChainSteerDrag(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerMoveStepE(tw, mw, pw);
    PlayerChainDrag(tw, mw, pw);
}

void PlayerChainPointsDrag(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerMoveStepOnPoints(tw, mw, pw);
    PlayerChainDrag(tw, mw, pw);
}

void PlayerChainTiltPointsDrag(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerSpeedStepD(tw, mw, pw);
    PlayerChainPointsDrag(tw, mw, pw);
}

void PlayerChainTiltStand(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerSpeedStepD(tw, mw, pw);
    PlayerChainStand(tw, mw, pw);
}

void PlayerChainTiltBrake(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerSpeedStepD(tw, mw, pw);
    PlayerSpeedStepB(tw, mw, pw);
    PlayerChainFinish(tw, mw, pw);
}

void PlayerChainPush(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerFaceHitAndAccelerate(tw, mw, pw);
    // This speed step stands in for PlayerSpeedStepAccel, so the chain joins at
    // PlayerChainCollide. Ending with PlayerChainFinish would integrate twice in one pass.
    PlayerSpeedStepSurface(tw, mw, pw);
    PlayerChainCollide(tw, mw, pw);
}

void PlayerChainPushSideways(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerFaceHitAndAccelerate(tw, mw, pw);
    PlayerRunStepAlias(tw, mw, pw);
    PlayerChainCollide(tw, mw, pw);
}

void PlayerChainPathRun(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerSpeedStepGravity(tw, mw, pw);
    PlayerSpeedStepC(tw, mw, pw);
    // The path move is the whole ending: this chain calls neither PlayerGroundContact nor
    // UpdatePlayerLocalSpeed itself.
    PlayerMoveOnPath(tw, mw, pw);
}

void PlayerChainPathBrake(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerSpeedStepB(tw, mw, pw);
    PlayerSpeedStepC(tw, mw, pw);
    PlayerMoveOnPath(tw, mw, pw);
}
