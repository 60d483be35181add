// Graxol: his main, his action steps, his request check and his display. He
// takes no damage and has no request table of his own.
#include "characters/frame/character_frame.h"
#include "characters/scene/scene_local.h"
#include "core/draw/stage_lights.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "events/player_control.h"
#include "objects/ground_query.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_chains.h"
#include "player/player_helpers.h"
#include "player/player_input.h"
#include "player/player_land_collision.h"
#include "player/player_motion.h"
#include "player/player_move_steps.h"
#include "player/player_path_ride.h"
#include "player/player_requests.h"
#include "player/player_speed_steps.h"

using namespace scene;

namespace {

// Runs Graxol as a state machine whose state is tw->mode. While the mode is kSetUp, GraxolMain
// only prepares the task; on later passes GraxolActions picks the mode, Move runs the movement for
// it, and motion, display, shadow and collision updates follow in that order. A mode chosen in
// GraxolActions is therefore moved in the same pass, while one set inside Move first meets its
// action step on the next. The request, fall and jump checks return true to end the action step.
// The air and riding bits in tw->flags outlive a pass, so transitions have to clear or set them
// along with the mode.
enum GraxolMode : int8_t {
    kSetUp = 0, kStand = 1, kRun = 2, kPath = 3, kPathRoll = 4, kJump = 5, kLaunched = 6, kDashLaunched = 7,
    kFall = 8, kHardTurn = 9, kPush = 10, kLanding = 11, kBrake = 12, kHeld = 13, kCrash = 14, kControlPath = 15,
    kIdle16 = 16, kFreeMove = 17,
};

// The same set number goes to set-up, drawing and the release in the destructor, so the three must
// stay in step.
constexpr uint32_t kTexlistSet = 1;
constexpr uint32_t kFreeMoveButton = 0x400;
constexpr uint32_t kLeaveFreeMoveButton = 0x4;
// The two bits are set together by a jump and cleared together on landing. GraxolCheckFall tests
// the attack half alone to tell whether he is already in his jump form.
constexpr uint16_t kAir = kPlayerAttack | kPlayerJumpBall;

PlayerMotionEntry motionRows[kSceneMotionRows];

void Move(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    switch (tw->mode) {
    case kStand:
        PlayerChainSteerRun(tw, mw, pw);
        break;
    case kRun:
        // Motion 16 is the run out of a hard turn, begun with forward speed at or below zero. Once
        // it has given way to another motion, he gets SpeedThreshold9 on top of his present speed.
        if (pw->motion.previous == 16 && pw->motion.current != 16) pw->localSpeed.x += Value(pw, PhysParam::SpeedThreshold9);
        if (PlayerChainRunUnlessStopped(tw, mw, pw)) {
            GraxolRunMotion(pw, mw);
        } else {
            // A false result means the run was stopped. Both horizontal speeds change sign, so he
            // rebounds: a forward speed of 3 becomes -3.
            SetMode(tw, pw, kCrash, 22);
            CreatePlayerBurstEffectTask(tw);
            pw->localSpeed.x = -pw->localSpeed.x;
            pw->localSpeed.z = -pw->localSpeed.z;
        }
        break;
    case kPath:
        PlayerChainPathRun(tw, mw, pw);
        GraxolRunMotion(pw, mw);
        break;
    case kPathRoll:
        PlayerChainPathBrake(tw, mw, pw);
        break;
    case kJump:
    case kFall:
        PlayerChainAir(tw, mw, pw);
        break;
    case kLaunched:
        LaunchedStep(tw, mw, pw, false);
        break;
    case kDashLaunched:
        LaunchedStep(tw, mw, pw, true);
        break;
    case kHardTurn:
        PlayerChainStand(tw, mw, pw);
        // The chain above has to slow him to zero or below before he may run the other way. The
        // yaw is written last, from wantedYaw, so it overrides a yaw set by the steps before it.
        if (pw->localSpeed.x <= 0.0f && AutoMoveArrived(tw)) {
            SetMode(tw, pw, kRun, 16);
            PlayerMoveStepE(tw, mw, pw);
            tw->rotation.y = PlayerMotion(mw)->wantedYaw;
        }
        break;
    case kPush:
        PlayerMoveAndCollide(tw, mw, pw);
        PlayerSpeedStepSurface(tw, mw, pw);
        PlayerChainCollide(tw, mw, pw);
        break;
    case kLanding:
        PlayerChainTiltRun(tw, mw, pw);
        break;
    case kBrake:
    case kCrash:
        PlayerChainStand(tw, mw, pw);
        break;
    case kControlPath:
        FollowControlPath(tw);
        break;
    case kIdle16:
        PlayerChainTiltBrake(tw, mw, pw);
        break;
    case kFreeMove:
        DebugFreeMove(tw);
        break;
    default:
        break;
    }
}

bool GraxolCheckFall(TaskWork* tw, PlayerWork* pw) {
    if (OnGround(tw)) return false;
    // Leaving the ground with the attack bit set keeps the motion already playing and goes to
    // kJump, so only the mode is written. Without the bit he gets the falling motion 13.
    if (tw->flags & kPlayerAttack) {
        tw->mode = kJump;
    } else {
        SetMode(tw, pw, kFall, 13);
    }
    return true;
}

bool GraxolCheckJump(TaskWork* tw, PlayerWork* pw) {
    if (CheckJumpButton(tw) == 0) return false;
    SetMode(tw, pw, kJump, 9);
    // Hands the displacement of the object he stands on to his slot, so a jump from a moving
    // object takes its movement along. Slot 0 reads carry record 0 and every other slot record 1.
    if (Task* on = pw->standingOn; on && on->extWork) {
        const Vec3 d = on->extWork->Carry(SlotOf(tw) == 0 ? 0 : 1).displacement;
        SetPlayerMotionVector(SlotOf(tw), d.x, d.y, d.z);
    }
    pw->localSpeed.y = Value(pw, PhysParam::JumpSpeed);
    pw->motionFrameStep = 2.0f;
    tw->flags = static_cast<uint16_t>((tw->flags & ~kPlayerGroundHeld) | kAir);
    // ContinueJumpHold adds lift on later passes, so the count from the previous jump must not
    // carry over.
    pw->jumpHoldCounter = 0;
    PlaySound(17, tw, 0, 0);
    return true;
}

void land(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    // Still moving forward when the auto-move test passes, he goes straight into the turn. The
    // other two branches settle his rotation to the ground first; all three then drop the air
    // bits.
    if (AutoMoveArrived(tw) && pw->localSpeed.x > 0.0f) {
        SetMode(tw, pw, kHardTurn, 15);
    } else if (OssraCheckStop(tw, pw)) {
        GroundRotation(tw, mw);
        pw->motion.requested = 1;
    } else {
        GroundRotation(tw, mw);
        tw->mode = kRun;
        GraxolRunMotion(pw, mw);
    }
    tw->flags &= ~kAir;
}

} // namespace

void GraxolRunMotion(PlayerWork* pw, MotionWork* mw) {
    // Tested from the fastest threshold down, so the first match wins. The comparisons are strict:
    // a measure exactly equal to SpeedThreshold9 still gives motion 4, and anything just above it
    // gives 5.
    const float s = RunMeasure(pw, mw);
    uint16_t m = 4;
    if (s > Value(pw, PhysParam::PathRideSpeed)) {
        m = 8;
    } else if (s > Value(pw, PhysParam::SpeedThreshold11)) {
        m = 7;
    } else if (s > Value(pw, PhysParam::SpeedThreshold10)) {
        m = 6;
    } else if (s > Value(pw, PhysParam::SpeedThreshold9)) {
        m = 5;
    }
    pw->motion.requested = m;
    // Playback follows forward speed plus a large share of the skid: speed 2.0 with skidExcess 0.1
    // gives 2.0 + 2.0 = 4.0.
    pw->motionFrameStep = pw->localSpeed.x + 20.0f * PlayerMotion(mw)->skidExcess;
}

// Returns nonzero when the caller's action step must stop. Auto-move is tested first and returns
// 0, so while it is on neither a queued path nor a pending request is acted on here.
uint32_t GraxolCheckRequest(TaskWork* tw, MotionWork*, PlayerWork*) {
    if (tw->control && tw->control->autoMoveMode) {
        CheckPlayerAutoMove(tw);
        return 0;
    }
    if (tw->control && tw->control->pathQueue) {
        // FollowControlPath takes over the movement from here, so the air and riding bits must not
        // linger from the mode he was in.
        tw->flags &= ~(kAir | kPlayerRiding);
        tw->mode = kControlPath;
        return 1;
    }
    // No request table: a pending request only ends the action step.
    return (tw->flags & kPlayerRequestPending) ? 1 : 0;
}

void GraxolActions(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // The damaged bit is dropped while the blink count runs, and the damage-taken bit only once
    // the count is zero. GraxolDisplay skips odd counts: from 3 he is drawn at 2, hidden at 1 and
    // drawn at 0.
    if (PlayerBlinkTimer(tw) != 0) {
        tw->flags &= ~kPlayerDamaged;
        --PlayerBlinkTimer(tw);
    } else {
        tw->flags &= ~kPlayerDamageTaken;
    }
    auto request = [&] { return GraxolCheckRequest(tw, mw, pw) != 0; };
    switch (tw->mode) {
    case kStand:
        // The tests run left to right and stop at the first true one, so a request outranks a fall
        // and a fall outranks a jump.
        if (request() || GraxolCheckFall(tw, pw) || GraxolCheckJump(tw, pw)) return;
        if (StickInput(tw) || pw->localSpeed.x != 0.0f) SetMode(tw, pw, kRun, 4);
        return;
    case kRun:
        if (request() || GraxolCheckFall(tw, pw) || GraxolCheckJump(tw, pw) || OssraCheckStop(tw, pw)) return;
        // Pushing needs all of these: facing class 4 against the hit, no damaged bit, and another
        // object recorded in the last collision. The hard turn is considered only when he is not
        // pushing.
        if (ClassifyFacingToHitNormal(tw) == 4 && !(tw->flags & kPlayerDamaged) && tw->collision &&
            tw->collision->lastOther != nullptr) {
            SetMode(tw, pw, kPush, 17);
        } else if (AutoMoveArrived(tw) && pw->localSpeed.x >= Value(pw, PhysParam::SpeedThreshold9)) {
            SetMode(tw, pw, kHardTurn, 15);
        }
        return;
    case kPath:
        tw->flags &= ~kAir;
        if (request() || GraxolCheckFall(tw, pw) || GraxolCheckJump(tw, pw)) {
            // Riding must end whichever check took over, since the modes they lead to do not
            // follow the path.
            tw->flags &= ~kPlayerRiding;
            return;
        }
        if (pw->localSpeed.x < Value(pw, PhysParam::SpeedThreshold9)) {
            SetMode(tw, pw, kRun, 4);
            tw->flags &= ~kPlayerRiding;
        }
        return;
    case kPathRoll:
        if (request()) {
            tw->flags &= ~(kAir | kPlayerRiding);
            return;
        }
        if (!OnGround(tw) || pw->localSpeed.x < 1.85f) {
            pw->motion.requested = 9;
            pw->motionFrameStep = 2.0f;
            tw->rotation.x = 0;
            tw->rotation.z = 0;
            tw->flags = static_cast<uint16_t>((tw->flags & ~kPlayerRiding) | kAir);
        }
        return;
    case kJump:
        if (request()) return;
        if (OnGround(tw)) {
            land(tw, pw, mw);
        } else {
            // Each pass the hold continues adds four fifths of the lift: a JumpHoldLift of 0.05
            // raises the upward speed by 0.04.
            if (ContinueJumpHold(tw, pw)) pw->localSpeed.y += Value(pw, PhysParam::JumpHoldLift) * 0.8f;
            // Only the jump motion 9 is swapped at the top of the arc. Any other motion that
            // brought him into kJump plays on.
            if (pw->motion.requested == 9 && UpVelocity(mw) <= 0.0f) pw->motion.requested = 12;
        }
        return;
    case kLaunched:
    case kDashLaunched:
        // Requests are not looked at during a launch. The launch ends when he stops rising, and
        // kFall checks for them from the next pass.
        if (UpVelocity(mw) <= 0.0f) SetMode(tw, pw, kFall, 12);
        return;
    case kFall:
        if (request()) return;
        if (OnGround(tw)) land(tw, pw, mw);
        return;
    case kHardTurn:
        if (request() || GraxolCheckFall(tw, pw) || GraxolCheckJump(tw, pw)) return;
        // Motion 15 marks the turn as still under way. The way out into a run is in Move, so this
        // covers only a turn whose motion has changed to something else.
        if (pw->motion.requested != 15) SetMode(tw, pw, kStand, 0);
        return;
    case kPush: {
        // Here the jump check comes before the fall check, so a jump press wins even if he has
        // just lost the ground.
        if (request() || GraxolCheckJump(tw, pw) || GraxolCheckFall(tw, pw) || OssraCheckStop(tw, pw)) return;
        const int32_t c = ClassifyStickToHitNormal(tw);
        // Stick classes 3 and 4 count as still pressing against the object; with any other class
        // he goes back to running.
        if (c != 3 && c != 4) SetMode(tw, pw, kRun, 4);
        return;
    }
    case kLanding:
        if (request()) return;
        if (OnGround(tw) && pw->motion.previous != 0) land(tw, pw, mw);
        return;
    case kBrake:
        if (request() || GraxolCheckFall(tw, pw) || GraxolCheckJump(tw, pw) || OssraCheckStop(tw, pw)) return;
        // Braking lasts while forward speed is negative: at -0.5 he stays here, at 0 he runs
        // again.
        if (pw->localSpeed.x >= 0.0f) {
            tw->mode = kRun;
            GraxolRunMotion(pw, mw);
        }
        return;
    case kHeld:
        request();
        return;
    case kCrash:
        if (GraxolCheckFall(tw, pw)) return;
        // Motions 22 and 23 are both part of the crash, so he stands up only after the request has
        // moved past them.
        if (pw->motion.requested != 22 && pw->motion.requested != 23) SetMode(tw, pw, kStand, 0);
        return;
    case kControlPath:
        // Losing the control block or just its queue ends the ride. His rotation is fitted to the
        // ground before he stands.
        if (tw->control == nullptr || tw->control->pathQueue == nullptr) {
            GroundRotation(tw, mw);
            SetMode(tw, pw, kStand, 0);
        }
        return;
    case kFreeMove:
        if (PadPressed(0, kLeaveFreeMoveButton)) SetMode(tw, pw, kRun, 4);
        return;
    default:
        return;
    }
}

void GraxolDisplay(Task* task) {
    TaskWork* tw = task->work;
    PlayerWork* pw = task->motionWork ? PlayerMotion(task->motionWork)->player : nullptr;
    // The return on odd blink counts also skips the collision update below, so on those passes the
    // centre keeps its last value.
    if (tw == nullptr || pw == nullptr || (PlayerBlinkTimer(tw) & 1)) return;
    ApplyLightSet(2);
    if (CollisionInfo* c = tw->collision; c && c->entryCount) {
        // The offset is half the body height, so a height of 10 puts it 5 up. It is read again
        // after SetupObjectMatrix has had its address, so the centre must be computed after that
        // call.
        Vec3 up{0.0f, Value(pw, PhysParam::BodyHeight) * 0.5f, 0.0f};
        SetupObjectMatrix(tw, &up);
        c->entries[0].centre = {tw->position.x + up.x, tw->position.y + up.y, tw->position.z + up.z};
    }
    // Held free-move button in free move: his figure stands unposed.
    const bool objectOnly = tw->mode == kFreeMove && (PlayerPads[0].held & kFreeMoveButton);
    DrawSceneCharacter(task, kTexlistSet, objectOnly);
    ApplyLightSet(0);
}

void GraxolDestructor(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr) return;
    // The slot is freed only if it still points at this task; otherwise another task's slot would
    // be emptied. The mask keeps the index within 0 to 7.
    if (PlayerTasks[SlotOf(tw) & 7] == task) FreePlayerSlot(SlotOf(tw));
    ReleaseTexlistSet(kTexlistSet);
}

void GraxolMain(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    if (tw == nullptr || mw == nullptr) return;
    if (tw->mode == kSetUp) {
        // The callbacks are installed only after set-up succeeds, so a failed attempt never leaves
        // a destructor here that would release a texture set.
        if (InitSceneCharacter(task, Character::Graxol, motionRows, kTexlistSet) == nullptr) return;
        task->destructor = GraxolDestructor;
        task->display = GraxolDisplay;
        return;
    }
    PlayerWork* pw = BeginCharacterPass(tw, mw);
    if (pw == nullptr) return;
    // kIdle16 skips the action step entirely, which also stops the blink count from running down.
    if (tw->mode != kIdle16) GraxolActions(tw, mw, pw);
    Move(tw, mw, pw);
    UpdatePlayerMotionState(&pw->motion);
    UpdatePlayerNodePoints(tw, mw, pw);
    GraxolDisplay(task);
    // Tested after Move, so free movement starts on the next pass. The attack, request and riding
    // bits are cleared because no action step in that mode would deal with them.
    if (PadPressed(0, kFreeMoveButton) && tw->mode != kFreeMove) {
        tw->flags &= ~(kPlayerAttack | kPlayerRequestPending | kPlayerRiding);
        tw->mode = kFreeMove;
    }
    UpdatePlayerShadowGround(tw, &pw->groundQuery);
    if (tw->collision) {
        // The radius is refreshed before the shape is registered, and GraxolDisplay has by now
        // placed its centre.
        UpdateCollisionRadius(tw);
        RegisterCollision(tw);
    }
    ResetPlayerAction(tw, mw, pw);
}
