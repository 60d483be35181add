// Torvy on the board: the ride, carve, jumps and ramp tricks, the tumble,
// the lean motions, and the board task that sits under him or falls away.
#include <cmath>

#include "characters/race/race.h"
#include "characters/torvy/torvy_bound.h"
#include "characters/torvy/torvy_local.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/game_random.h"
#include "core/input/game_input.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "frontend/hud/counters.h"
#include "frontend/menus/menus.h"
#include "objects/object_movement.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/land_math.h"
#include "player/player_chains.h"
#include "player/player_effects.h"
#include "player/player_helpers.h"
#include "player/player_input.h"
#include "player/player_land_collision.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"
#include "player/player_speed_steps.h"

namespace torvy {

namespace {

// Runs the board ride from steering to scoring, and the separate board object. BoardMove applies
// the movement of the current mode and can itself start a tumble, while BoardAction answers
// requests and chooses the next mode. The board task follows the rider by looking at his motion:
// during a board motion it copies his place and velocity, otherwise it moves under gravity on its
// own. The distance below separates the board's origin from its underside, for both drawing and
// falling.
constexpr float kBoardDrop = 5.190199f;
constexpr uint32_t kBoardModel = TorvyModel("board");
constexpr uint16_t kBoardGrounded = 0x0002;
constexpr uint8_t kJumpRampClass = 9;

// Both ends are included. The board task uses this range to tell a ridden board from a released
// one, so a new riding motion has to lie inside it.
bool boardMotion(uint16_t m) { return m >= 107 && m <= 127; }

void carveMotion(TaskWork* tw, PlayerWork* pw) {
    int32_t angle = 0;
    GetPlayerAnalogInput(tw, &angle, nullptr);
    // The side of the stick picks the motion; a difference of exactly zero counts with the
    // negative side and gives 108.
    SetMode(tw, pw, kBoardCarve, AngleDiff(tw->rotation.y, angle) >= 1 ? 109 : 108);
}

bool stickBackAtSpeed(TaskWork* tw, PlayerWork* pw) {
    // The same condition that starts the brake in modeRun; on the board it leads to a carve.
    return AutoMoveArrived(tw) && pw->localSpeed.x >= Value(pw, PhysParam::SpeedThreshold9);
}

void tumble(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    Sound(tw, 1239);
    const Vec3 v = PlayerMotion(mw)->velocity;
    // Measured around his surface normal, so the result tells on which side he struck: more than
    // half a turn gives 115, otherwise 114.
    const int32_t a = AngleBetweenVectors(&v, &pw->bumpNormal, &pw->surfaceUp);
    SetMode(tw, pw, kBoardTumble, a > 32768 ? 115 : 114);
    CreatePlayerBurstEffectTask(tw);
    if (CurrentLevel == Level::Glacimor && CurrentAct == 2) Sound(tw, 235);
}

// The jump of modes 48 and 50; from the ride a jump ramp under him launches
// a trick.
void boardJump(TaskWork* tw, PlayerWork* pw, MotionWork*, bool fromRide) {
    SetMode(tw, pw, kBoardJump, 111);
    pw->localSpeed.y = Value(pw, PhysParam::JumpSpeed);
    // A slow rider gets SpeedThreshold9 added to his speed, once per jump; at SpeedThreshold11 or
    // faster nothing is added.
    if (pw->localSpeed.x < Value(pw, PhysParam::SpeedThreshold11)) pw->localSpeed.x += Value(pw, PhysParam::SpeedThreshold9);
    Task* on = pw->standingOn;
    if (on && on->extWork) {
        const Vec3 d = on->extWork->Carry(SlotOf(tw) == 0 ? 0 : 1).displacement;
        SetPlayerMotionVector(SlotOf(tw), d.x, d.y, d.z);
    }
    tw->flags &= ~kPlayerGroundHeld;
    pw->jumpHoldCounter = 0;
    PlayPlayerSoundWhileInMode(231, SlotOf(tw), static_cast<uint16_t>(tw->mode));
    // A jump out of a carve ends here, so ramps launch tricks only from the ride.
    if (!fromRide) {
        Sound(tw, 17);
        return;
    }
    // Without a ramp underfoot this stays the plain jump already set up above.
    if (on == nullptr || on->work == nullptr || on->work->spareByteA != kJumpRampClass) return;
    TaskWork* ramp = on->work;
    SetMode(tw, pw, kBoardRamp, -1);
    Sound(tw, 230);
    // The direction is given in the ramp's own axes, up and forward, and turned with the ramp. It
    // sets both his facing and his motion, so he leaves along the ramp whichever way he rode onto
    // it.
    const Vec3 launch = TurnOffRamp(ramp, {0.0f, 1.4f, 3.0f});
    const Vec3 up = TurnOffRamp(ramp, {0.0f, 1.0f, 0.0f});
    SetPlayerAngleFromVector(SlotOf(tw), launch.x, launch.y, launch.z);
    SetPlayerMotionVector(SlotOf(tw), launch.x, launch.y, launch.z);
    const float speed = pw->localSpeed.x;
    // Faster take-offs earn better tricks. A speed of 5 gives 100 points, 3 gives 50 and 2 gives
    // 30; at exactly 1.84 or below he gets 10 and no trick.
    if (speed > 4.14f) {
        // About two times in three this is motion 122, otherwise 121; each has its own sound but
        // the same points.
        const bool first = Random01() <= 0.66f;
        pw->motion.requested = first ? 122 : 121;
        Sound(tw, first ? 1457 : 1456);
        SetCameraModeFunc(Random01() < 0.5f ? CameraModeFixedPathB : CameraModeFixedPathA, 0, 2);
        CameraAdjust.frames = 0;
        TorvyAddTrialPoints(100);
    } else if (speed > 2.76f) {
        pw->motion.requested = 123;
        Sound(tw, 1470);
        TorvyAddTrialPoints(50);
    } else if (speed > 1.84f) {
        pw->motion.requested = 126;
        Sound(tw, 1471);
        TorvyAddTrialPoints(30);
    } else {
        // Too slow for a trick: he goes back to the ordinary jump, but keeps the ramp's launch
        // direction.
        SetMode(tw, pw, kBoardJump, 111);
        TorvyAddTrialPoints(10);
    }
    (void)up;
}

void landOnBoard(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (ModeOf(tw) == kBoardFall) Sound(tw, 33);
    // A descent slower than 3.0 lands softly in motion 107, a faster one in 118. Only a soft
    // landing lifts a nearly still rider to speed 1.0.
    const bool soft = pw->localSpeed.y > -3.0f;
    SetMode(tw, pw, kBoardFirst, soft ? 107 : 118);
    if (soft && pw->localSpeed.x <= 0.3f) pw->localSpeed.x = 1.0f;
    GroundAligned(tw, mw);
    TorvyHelperB(tw, pw);
}

// The frame of a lean motion moves toward its target.
void leanToward(PlayerWork* pw, float target, float l) {
    float& f = pw->motion.frame;
    if (target == 0.0f) {
        f = std::fmax(0.0f, f - 2.0f);
        return;
    }
    const float gap = target - f;
    if (std::fabs(gap) <= 1.0f) {
        f = target;
    } else {
        // The stick's strength sets the pace, with at least half a frame per pass. Going from 10
        // to 16 at 0.8 moves to 10.8; within one frame of the target it snaps. The way back to 0
        // above uses a fixed 2.0 instead.
        const float step = std::fabs(l) > 0.5f ? std::fabs(l) : 0.5f;
        f += gap > 0.0f ? step : -step;
    }
}

} // namespace

uint32_t TorvyAddTrialPoints(uint32_t points) {
    // Points count only in this trial mode; elsewhere the call does nothing and returns 0, so
    // callers need no test of their own.
    if (GameMode != GameModeId::Trial || TrialSubMode != 1) return 0;
    AddResultPoints(points);
    return 1;
}

uint32_t TorvyBoardRequests(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    // Any pending request returns 1, even one the switch does not act on, and BoardAction then
    // makes no decision of its own on that pass.
    if (!(tw->flags & kPlayerRequestPending)) return 0;
    switch (tw->subMode) {
    case kRequestStageClear:
        SetMode(tw, pw, kClearPose, GetRaceState() == 1 ? 54 : 56);
        tw->rotation.x = tw->rotation.z = 0;
        PlayerMotion(mw)->velocity = {0.0f, 0.0f, 0.0f};
        pw->localSpeed = {0.0f, 0.0f, 0.0f};
        TorvyControlBits(tw) |= kTorvyNoCollision;
        ClearPlayerLook(SlotOf(tw));
        break;
    case kRequestStop:
        // He leaves the board as an ordinary faller. Motion 19 is outside the board range, so once
        // it is playing the board task lets the board go; the display offset is half the new body
        // height.
        SetMode(tw, pw, kFall, 19);
        pw->physics[PhysParam::BodyHeight] = 9.0f;
        pw->physics[PhysParam::DisplayHeightOffset] = 4.5f;
        break;
    default:
        break; // dropped on the board
    }
    return 1;
}

void TorvyBoardLeanMotion(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    const uint16_t m = Requested(pw);
    // Other motions, such as jumps, tumbles and carves, are left to run without leaning.
    if (m != 107 && m != 112 && m != 113 && m != 119 && m != 120 && m != 127) return;
    const float l = PlayerMotion(mw)->inputAcceleration;
    const bool crouch = Held(tw, JumpButtons) || Held(tw, AttackButtons);
    const bool leaning = m == 112 || m == 113;
    auto countDown = [&] {
        // A lean is wound back to its first frame before the motion changes, otherwise he would
        // jump upright. Holding jump or attack then ends in 127 instead of 107.
        leanToward(pw, 0.0f, l);
        if (pw->motion.frame <= 0.0f) {
            pw->motion.requested = crouch ? 127 : 107;
            pw->motion.frame = 0.0f;
        }
    };
    if (!StickInput(tw) || l == 0.0f) {
        if (leaning) {
            countDown();
        } else if (crouch) {
            pw->motion.requested = 127;
        } else if (!StickInput(tw)) {
            // Below 1.38 the ride goes from 107 to 119 and from there to 120. The tests use the
            // motion from the start of the pass, so it takes two passes to get through both.
            if (m == 107 && pw->localSpeed.x < 1.38f) pw->motion.requested = 119;
            if (m == 119 && pw->localSpeed.x < 1.38f) pw->motion.requested = 120;
        }
        return;
    }
    const uint16_t lean = l > 0.0f ? 112 : 113;
    const uint16_t other = l > 0.0f ? 113 : 112;
    if (m == other) {
        // Back through the middle first.
        leanToward(pw, 0.0f, l);
        // The opposite lean begins only when this one has come back to frame 0.
        if (pw->motion.frame <= 0.0f) pw->motion.requested = lean;
        return;
    }
    if (!leaning) {
        pw->motion.requested = lean;
        pw->motion.frame = 0.0f;
    }
    // A harder push leans further: an input of 0.5 aims at frame 10, a full 1.0 at frame 16.
    leanToward(pw, 4.0f + 12.0f * std::fabs(l), l);
}

// On the ground the board lies as he does; off it, his falls turn toward
// the way it last sloped.
static void keepBoardTilt(const TaskWork* tw, PlayerWork* pw) { StateOf(pw).boardTilt = {tw->rotation.z, tw->rotation.x}; }

// The movement of the board modes.
void BoardMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    switch (ModeOf(tw)) {
    case kBoardFirst:
        PlayerMoveStepTorvyB(tw, mw, pw, 5.98f);
        PlayerSpeedStepAccel(tw, mw, pw);
        // A stopping contact starts the tumble at once, and the speed update and lean are skipped
        // so they cannot disturb it.
        if (PlayerGroundContact(tw, mw, pw) == kMoveStopped) {
            tumble(tw, pw, mw);
        } else {
            UpdatePlayerLocalSpeed(tw, mw, pw);
            TorvyBoardLeanMotion(tw, pw, mw);
        }
        PlayerBoardSpray(tw, mw, pw);
        keepBoardTilt(tw, pw);
        break;
    case kBoardCarve:
        PlayerSpeedStepE(tw, mw, pw);
        PlayerChainFinish(tw, mw, pw);
        PlayerBoardSpray(tw, mw, pw);
        keepBoardTilt(tw, pw);
        break;
    case kBoardFall:
    case kBoardJump:
        PlayerSpeedStepD(tw, mw, pw);
        PlayerMoveStepTorvyC(tw, mw, pw);
        PlayerChainFinish(tw, mw, pw);
        break;
    case kBoardRamp:
        PlayerSpeedStepD(tw, mw, pw);
        PlayerMoveStepTorvyD(tw, mw, pw);
        PlayerSpeedStepAccel(tw, mw, pw);
        // Touching the ground only changes the motion here; BoardAction makes the landing itself
        // once he counts as grounded.
        if (PlayerGroundContact(tw, mw, pw)) pw->motion.requested = 117;
        UpdatePlayerLocalSpeed(tw, mw, pw);
        break;
    case kBoardTumble:
        PlayerSpeedStepE(tw, mw, pw);
        PlayerChainFinish(tw, mw, pw);
        PlayerBoardSpray(tw, mw, pw);
        PlayerBoardSpray(tw, mw, pw);
        break;
    case kBoardScripted:
        PlayerSpeedStepG(tw, mw, pw);
        PlayerGroundContact(tw, mw, pw);
        // Vertical velocity is removed on the ground before the local speed is updated, so that
        // update sees a level movement.
        if (OnGround(tw)) PlayerMotion(mw)->velocity.y = 0.0f;
        UpdatePlayerLocalSpeed(tw, mw, pw);
        break;
    case kBoardLast:
        PlayerChainTiltBrake(tw, mw, pw);
        break;
    default:
        break;
    }
}

// The decisions of the board modes.
void BoardAction(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    // These two modes form a pair, one for the ground and one for the air, and swap as contact is
    // lost or regained. They answer the general requests rather than the board's own.
    if (ModeOf(tw) == kBoardScripted || ModeOf(tw) == kBoardLast) {
        if (TorvyCheckRequest(tw, pw, mw)) return;
        if (ModeOf(tw) == kBoardScripted) {
            if (!OnGround(tw)) Enter(tw, kBoardLast);
        } else if (OnGround(tw)) {
            Enter(tw, kBoardScripted);
            Sound(tw, 33);
            GroundAligned(tw, mw);
        }
        return;
    }
    if (TorvyBoardRequests(tw, pw, mw)) return;
    switch (ModeOf(tw)) {
    case kBoardFirst:
        if (!OnGround(tw)) {
            SetMode(tw, pw, kBoardFall, 116);
        } else if (Pressed(tw, JumpButtons)) {
            boardJump(tw, pw, mw, true);
        } else if (stickBackAtSpeed(tw, pw)) {
            carveMotion(tw, pw);
        }
        break;
    case kBoardCarve:
        if (!OnGround(tw)) {
            SetMode(tw, pw, kBoardFall, 116);
        } else if (PlayerPads[SlotOf(tw) & 7].released & ButtonRoleMasks[JumpButtons]) {
            boardJump(tw, pw, mw, false);
        } else if (stickBackAtSpeed(tw, pw)) {
            carveMotion(tw, pw);
        } else {
            // Once the stick is no longer held back, the carve returns to the ride.
            SetMode(tw, pw, kBoardFirst, 107);
            TorvyHelperB(tw, pw);
        }
        break;
    case kBoardFall:
    case kBoardJump:
    case kBoardRamp:
        // All three airborne modes end the same way; landOnBoard still looks at the mode to decide
        // whether the landing makes a sound.
        if (OnGround(tw)) landOnBoard(tw, pw, mw);
        break;
    case kBoardTumble:
        // The mode lasts as long as one of the two tumble motions is requested; when another takes
        // its place he rides on.
        if (Requested(pw) != 114 && Requested(pw) != 115) {
            SetMode(tw, pw, kBoardFirst, 107);
            TorvyHelperB(tw, pw);
        }
        break;
    default:
        break;
    }
}

} // namespace torvy

using namespace torvy;

namespace {

void TorvyBoardDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (tw == nullptr || !CheckObjectVisible(&tw->position, 12.0f)) return;
    const PlayerWork* pw = PlayerWorks[tw->objectWord & 7];
    if (tw->workPtrA) SetTexlist(static_cast<TexList*>(tw->workPtrA));
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateZ(nullptr, tw->rotation.z);
    kvRotateX(nullptr, tw->rotation.x);
    kvRotateY(nullptr, tw->rotation.y);
    const bool riding = pw && boardMotion(pw->motion.current);
    const Action* a = riding ? BoundBoardAction(pw->motion.current) : nullptr;
    if (a) {
        // The board's own action is drawn at the rider's frame, which keeps the two in step. If
        // there is none for this motion, the plain model is drawn.
        DrawAction(a, pw->motion.frame);
    } else if (Model* board = BoundModel(kBoardModel)) {
        // Lying, or carried along on the ground, it rests on its underside.
        if (!riding || (tw->flags & kBoardGrounded)) kvTranslate(nullptr, 0.0f, -kBoardDrop, 0.0f);
        DrawModelAltMaterial(board);
    }
    kvPopMatrix(1);
}

void TorvyBoardExec(Task* task) {
    TaskWork* tw = task->work;
    const uint8_t slot = static_cast<uint8_t>(tw->objectWord & 7);
    const TaskWork* rider = PlayerTaskWorks[slot];
    const PlayerWork* pw = PlayerWorks[slot];
    // A board cannot outlive its rider: with the slot empty it frees itself and returns before
    // touching either pointer.
    if (rider == nullptr || pw == nullptr) {
        FreeTask(task);
        return;
    }
    if (boardMotion(pw->motion.current)) {
        const CollisionInfo* c = rider->collision;
        // The centre of his first collision entry is preferred, and his plain position is used
        // when he has none.
        tw->position = c && c->entryCount ? c->entries[0].centre : rider->position;
        tw->rotation = {rider->rotation.x, 32768 - rider->rotation.y, rider->rotation.z};
        if (task->motionWork && PlayerMotionWorks[slot]) {
            // Copied on each ridden pass, so a board that is let go already carries the rider's
            // last velocity.
            task->motionWork->As<ObjectMotionWork>()->velocity = PlayerMotion(PlayerMotionWorks[slot])->velocity;
        }
    } else {
        // The position is lowered to the underside for the move and raised again afterwards, so
        // that it is the underside that meets the ground and not the origin.
        tw->position.y -= kBoardDrop;
        MoveObjectWithGravity(task);
        tw->position.y += kBoardDrop;
    }
    TorvyBoardDisplay(task);
}

} // namespace

void InitTorvyBoardTask(Task* task) {
    // Without its work the task is left untouched, with neither exec nor display set; motion work
    // is optional.
    if (task->work == nullptr) return;
    if (task->motionWork) task->motionWork->As<ObjectMotionWork>()->fall = 0.02f; // its fall once released
    task->work->objectWord = 0; // the rider is player 0
    // Torvy's board texture list bound at this point has no name in the data, so none is bound.
    task->destructor = ReleaseTaskTexlist;
    task->exec = TorvyBoardExec;
    task->display = TorvyBoardDisplay;
}
