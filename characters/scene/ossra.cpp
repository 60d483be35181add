// Ossra: her main, her action steps, her request table and her display.
#include "characters/frame/character_frame.h"
#include "characters/scene/scene_local.h"
#include "events/player_control.h"
#include "objects/ground_query.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_chains.h"
#include "player/player_input.h"
#include "player/player_motion.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"
#include "player/player_speed_steps.h"
#include "player/player_land_collision.h"
#include "core/draw/stage_lights.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"

using namespace scene;

namespace {

// Runs Ossra's states from tw->mode, with OssraActions choosing the mode and Move carrying it out
// in the same pass. OssraTakeRequest is asked first in most action steps and can redirect her to a
// control path, a failed state or whatever OssraRequestRow sets up. Motion numbers written along
// the way take effect when UpdatePlayerMotionState runs after Move. Her collision centre is then
// placed, she is drawn, and the shape is registered last. Her buttons are read by slot, so the pad
// that drives her depends on the slot she holds.
enum OssraMode : int8_t {
    kSetUp = 0, kStand = 1, kRun = 2, kJump = 3, kLaunched = 4, kDashLaunched = 5, kFall = 6, kHardTurn = 7,
    kHeld = 8, kControlPath = 9, kFailed = 10, kFreeMove = 11,
};

constexpr uint32_t kTexlistSet = 4;
constexpr uint32_t kFreeMoveButton = 0x400;
constexpr uint32_t kLeaveFreeMoveButton = 0x4;

// One table serves the whole file, so a second task running OssraMain would be given the same
// rows.
PlayerMotionEntry motionRows[kSceneMotionRows];

void Move(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    switch (tw->mode) {
    case kStand:
        PlayerChainSteerRun(tw, mw, pw);
        // Written after the chain, so motion 0 is what the motion update sees, whatever the chain
        // asked for.
        pw->motion.requested = 0;
        break;
    case kRun:
        // Motion 8 is the run out of a hard turn. When it has just given way to another motion,
        // SpeedThreshold9 is added to make up for the speed lost in turning.
        if (pw->motion.previous == 8 && pw->motion.current != 8) pw->localSpeed.x += Value(pw, PhysParam::SpeedThreshold9);
        PlayerChainRun(tw, mw, pw);
        OssraRunMotion(pw, mw);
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
        break;
    case kControlPath:
        FollowControlPath(tw);
        break;
    case kFailed:
        PlayerChainTiltBrake(tw, mw, pw);
        break;
    case kFreeMove:
        FreeMoveWithPad(tw, SlotOf(tw));
        break;
    default:
        break;
    }
}

bool OssraCheckFall(TaskWork* tw, PlayerWork* pw) {
    if (OnGround(tw)) return false;
    SetMode(tw, pw, kFall, 5);
    return true;
}

bool OssraCheckJump(TaskWork* tw, PlayerWork* pw) {
    if (CheckJumpButton(tw) == 0) return false;
    // Unlike a run or a fall, a jump first takes over the movement of whatever she stands on,
    // through the carry record for her slot, then clears the ground-held bit so that she can leave
    // it.
    SetMode(tw, pw, kJump, 3);
    pw->localSpeed.y = Value(pw, PhysParam::JumpSpeed);
    if (Task* on = pw->standingOn; on && on->extWork) {
        const Vec3 d = on->extWork->Carry(SlotOf(tw) == 0 ? 0 : 1).displacement;
        SetPlayerMotionVector(SlotOf(tw), d.x, d.y, d.z);
    }
    tw->flags &= ~kPlayerGroundHeld;
    pw->jumpHoldCounter = 0;
    PlaySound(17, tw, 0, 0);
    return true;
}

void land(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    // Only slot 0 makes the landing sound. The three outcomes below are a turn, a stop and a run,
    // tried in that order.
    if (SlotOf(tw) == 0) PlaySound(33, tw, 0, 0);
    if (AutoMoveArrived(tw) && pw->localSpeed.x > 0.0f) {
        SetMode(tw, pw, kHardTurn, 7);
    } else if (OssraCheckStop(tw, pw)) {
        GroundRotation(tw, mw);
        pw->motion.requested = 6;
    } else {
        GroundRotation(tw, mw);
        tw->mode = kRun;
        OssraRunMotion(pw, mw);
    }
}

} // namespace

void OssraRunMotion(PlayerWork* pw, MotionWork* mw) {
    // Motion 8 is left alone until something else replaces it. Without this return the first
    // running pass after a hard turn would overwrite it with 1 or 2.
    if (pw->motion.requested == 8) return;
    const float s = RunMeasure(pw, mw);
    pw->motion.requested = s > Value(pw, PhysParam::SpeedThreshold9) ? 2 : 1;
    // Skid speeds up the playback as well: speed 1.5 with skidExcess 0.05 gives 1.5 + 1.0 = 2.5.
    pw->motionFrameStep = pw->localSpeed.x + 20.0f * PlayerMotion(mw)->skidExcess;
}

// Returns 1 when the request has changed what she is doing and the action step must stop, 0 when
// the step should go on. Auto-move comes first and hides both the path queue and pending requests.
uint32_t OssraTakeRequest(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (tw->control && tw->control->autoMoveMode) {
        CheckPlayerAutoMove(tw);
        return 0;
    }
    if (tw->control && tw->control->pathQueue) {
        tw->flags &= ~kPlayerRiding;
        tw->mode = kControlPath;
        return 1;
    }
    if (!(tw->flags & kPlayerRequestPending)) return 0;
    const uint8_t code = tw->subMode;
    if (code == kRequestPath) {
        // A path request never interrupts the action step. It only marks her as riding, and only
        // if she is running or faster than SpeedThreshold10; a slow request in another mode
        // changes nothing.
        if (tw->mode == kRun || pw->localSpeed.x > Value(pw, PhysParam::SpeedThreshold10)) tw->flags |= kPlayerRiding;
        return 0;
    }
    if (code == kRequestMiss) {
        PlaySound(23, tw, 0, 0);
        // kFailed has no action step, since OssraMain skips OssraActions for it. Only Move still
        // runs, and nothing there leads out of the mode.
        SetMode(tw, pw, kFailed, 5);
    } else if (OssraRequestRow(tw, mw, pw, code) < 0) {
        return 0;
    }
    tw->flags &= ~kPlayerRiding;
    return 1;
}

void OssraActions(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    auto request = [&] { return OssraTakeRequest(tw, mw, pw) != 0; };
    switch (tw->mode) {
    case kStand:
        if (request() || OssraCheckFall(tw, pw) || OssraCheckJump(tw, pw)) return;
        if (StickInput(tw)) SetMode(tw, pw, kRun, 1);
        return;
    case kRun:
        if (request()) return;
        // Each of these ends the ride, so the riding bit goes with them. A taken request returned
        // earlier, and OssraTakeRequest had already cleared the bit.
        if (OssraCheckFall(tw, pw) || OssraCheckJump(tw, pw) || OssraCheckStop(tw, pw)) {
            tw->flags &= ~kPlayerRiding;
        } else if (AutoMoveArrived(tw) && pw->localSpeed.x >= Value(pw, PhysParam::SpeedThreshold9)) {
            SetMode(tw, pw, kHardTurn, 7);
            PlaySound(18, tw, 0, 0);
            tw->flags &= ~kPlayerRiding;
        }
        return;
    case kJump:
        if (request()) return;
        if (OnGround(tw)) {
            land(tw, pw, mw);
        } else if (PlayerPads[SlotOf(tw) & 7].pressed & ButtonRoleMasks[ButtonRole::Attack]) {
            pw->localSpeed = {0.0f, 0.0f, 0.0f};
            pw->motionFrameStep = 0.0f;
            SetMode(tw, pw, kFall, 5);
        } else if (ContinueJumpHold(tw, pw)) {
            pw->localSpeed.y += Value(pw, PhysParam::JumpHoldLift) * 0.8f;
        }
        return;
    case kLaunched:
    case kDashLaunched:
        if (request()) return;
        // She falls as soon as she stops rising. A request can still cut the launch short before
        // that.
        if (UpVelocity(mw) <= 0.0f) SetMode(tw, pw, kFall, 4);
        return;
    case kFall:
        if (request()) return;
        if (OnGround(tw)) land(tw, pw, mw);
        return;
    case kHardTurn:
        if (request() || OssraCheckFall(tw, pw) || OssraCheckJump(tw, pw)) return;
        // This exit sits in the action step, so Move already treats her as running in the same
        // pass. The yaw is copied from wantedYaw last, after PlayerMoveStepE has run.
        if (pw->localSpeed.x <= 0.0f && AutoMoveArrived(tw)) {
            SetMode(tw, pw, kRun, 8);
            PlayerMoveStepE(tw, mw, pw);
            tw->rotation.y = PlayerMotion(mw)->wantedYaw;
        } else if (pw->motion.requested != 7) {
            SetMode(tw, pw, kStand, 0);
        }
        return;
    case kHeld:
        request();
        return;
    case kControlPath:
        // The queue going away is what ends the path. Standing resumes only after her rotation has
        // been fitted to the ground.
        if (tw->control == nullptr || tw->control->pathQueue == nullptr) {
            GroundRotation(tw, mw);
            SetMode(tw, pw, kStand, 0);
        }
        return;
    case kFreeMove:
        if (PadPressed(SlotOf(tw), kLeaveFreeMoveButton)) SetMode(tw, pw, kRun, 1);
        return;
    default:
        return;
    }
}

void OssraDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr) return;
    ApplyLightSet(2);
    // Odd blink counts skip the drawing but not the light changes, so light set 0 is back in place
    // on both kinds of pass.
    if (!(PlayerBlinkTimer(tw) & 1)) DrawSceneCharacter(task, kTexlistSet);
    ApplyLightSet(0);
}

void OssraDestructor(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr) return;
    // Frees the slot only while it still belongs to this task, so a task that has since taken it
    // over keeps it.
    if (PlayerTasks[SlotOf(tw) & 7] == task) FreePlayerSlot(SlotOf(tw));
    // Her sounds were started with tw as an argument, so they are stopped by that pointer while it
    // is still at hand.
    StopSoundByOwner(tw);
    ReleaseTexlistSet(kTexlistSet);
}

void OssraMain(Task* task) {
    TaskWork* tw = task->work;
    MotionWork* mw = task->motionWork;
    if (tw == nullptr || mw == nullptr) return;
    if (tw->mode == kSetUp) {
        PlayerWork* pw = InitSceneCharacter(task, Character::Ossra, motionRows, kTexlistSet);
        if (pw == nullptr) return;
        // The head task is optional: with no head nodes she is set up and runs without one.
        if (ObjectNode* const* head = SceneHeadNodes(Character::Ossra)) {
            CreateHeadControl(SlotOf(tw), head, OssraHeadControlTask);
        }
        task->destructor = OssraDestructor;
        task->display = OssraDisplay;
        return;
    }
    PlayerWork* pw = BeginCharacterPass(tw, mw);
    if (pw == nullptr) return;
    if (tw->mode != kFailed) OssraActions(tw, mw, pw);
    Move(tw, mw, pw);
    UpdatePlayerMotionState(&pw->motion);
    UpdatePlayerNodePoints(tw, mw, pw);
    if (CollisionInfo* c = tw->collision; c && c->entryCount) {
        // The centre is placed here and not in OssraDisplay, so it follows her even on passes when
        // blinking hides her. The offset is read back after SetupObjectMatrix, which receives its
        // address.
        Vec3 up{0.0f, Value(pw, PhysParam::DisplayHeightOffset), 0.0f};
        SetupObjectMatrix(tw, &up);
        c->entries[0].centre = {tw->position.x + up.x, tw->position.y + up.y, tw->position.z + up.z};
    }
    OssraDisplay(task);
    // Checked after Move, so the new mode first moves her on the next pass. Clearing the bits
    // keeps an old request or ride from resuming when she leaves free movement.
    if (PadPressed(SlotOf(tw), kFreeMoveButton) && tw->mode != kFreeMove) {
        tw->flags &= ~(kPlayerRequestPending | kPlayerRiding);
        tw->mode = kFreeMove;
    }
    UpdatePlayerShadowGround(tw, &pw->groundQuery);
    if (tw->collision) RegisterCollision(tw);
    ResetPlayerAction(tw, mw, pw);
}
