// TorvyActions: damage and invulnerability, the checks the modes share and
// the decisions of the ground, air and flight modes; the flight control and
// the spin attack's chain and trail.
#include <cmath>

#include "characters/torvy/torvy_local.h"
#include "core/ids.h"
#include "objects/effects/effect_tasks.h"
#include "core/flow/game_state.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "objects/common/jump_panels.h"
#include "objects/common/rings.h"
#include "objects/node_matrices.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/gravity.h"
#include "player/land/land_math.h"
#include "player/land/probes.h"
#include "player/player_effects.h"
#include "player/player_helpers.h"
#include "player/player_input.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"
#include "player/player_speed_steps.h"

namespace torvy {

// Turns the player's state into the next mode, motion and flags. TorvyActions settles damage
// first, then lets a pending request take over, and only then runs the decision of the current
// mode. Those decisions lean on the shared checks, which change the mode themselves and return
// true, so callers stop at the first success and the order of the tests is their priority.
// TorvyFlightControl is entered separately with the motion work and adds forces instead of
// choosing modes. The height below is written by TorvySpinChain on the ground and compared by it
// in the air.
static float TorvySpinTakeOffHeight;

namespace {

void clearAttack(TaskWork* tw) { tw->flags &= ~(kPlayerAttack | kPlayerJumpBall); }

// The prologue of every pass: the garden state and damage.
void damagePrologue(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (IsGardenLevel()) SetPlayerSlotValue(SlotOf(tw), TorvyGardenInteractTest(tw, pw, mw));
    // Held by reference, so the writes below change the slot's own timer. While it is above zero
    // no damage is tested: a timer of 120 counts down over 120 passes, and the test runs again on
    // the pass after that.
    uint16_t& blink = PlayerBlinkTimer(tw);
    // This bit marks damage as taken without running the test. It costs no rings and drops nothing
    // from his hands, and the zeroed timer means the test runs again as soon as the bit is gone.
    if (pw->effectBits & 0x8000) {
        tw->flags |= kPlayerDamageTaken;
        blink = 0;
    } else if (blink == 0) {
        if (TorvyCheckDamage(tw, pw)) {
            tw->flags |= kPlayerDamageTaken;
            // The release runs while kPlayerHolding still stands; the mask on the next line then
            // drops it together with the attack, any pending request and the ride.
            if (tw->flags & kPlayerHolding) TorvyReleaseHeld(tw, pw);
            tw->flags &= ~(kPlayerAttack | kPlayerHolding | kPlayerRequestPending | kPlayerRiding);
            // Either of these two bits takes the hit in place of the rings. Both are cleared
            // together, so having both still pays for one hit only.
            if (pw->effectBits & (0x0001 | 0x0002)) {
                pw->effectBits &= ~(0x0001 | 0x0002);
            } else {
                LosePlayerRings(SlotOf(tw));
            }
        } else {
            tw->flags &= ~kPlayerDamageTaken;
        }
    } else {
        tw->flags &= ~kPlayerDamaged;
        --blink;
    }
}

// The stick pushed more than a quarter turn and a half away from his
// facing; under a scene's automatic move, the move has reached its point
// (it ends here, so a scene waiting for the move goes on).
bool stickPushedBack(TaskWork* tw) { return AutoMoveArrived(tw) != 0; }

// The jump pressed again in the air: the flight starts.
bool flightPress(TaskWork* tw, PlayerWork* pw) {
    // The result tells modeJump to stop for this pass, because the mode is already kFlight. The
    // kFall case ignores it, as nothing follows there.
    if (!Pressed(tw, JumpButtons)) return false;
    TorvyStartFlight(tw, pw, true);
    return true;
}

// Both bits of 0x14 must be set, so 0x04 alone fails the compare. A hit with no recorded other
// object counts as solid, while one against an object with flag 0x2000 does not, and nothing
// counts while kPlayerDamaged stands.
bool solidHit(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    if (c == nullptr || (tw->flags & kPlayerDamaged)) return false;
    if ((c->flags & 0x14) != 0x14) return false;
    return c->lastOther == nullptr || !(c->lastOther->flags & 0x2000);
}

void modeStand(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    // Evaluation stops at the first check that succeeds, so falling beats jumping, jumping beats
    // grabbing and grabbing beats the spin. A check that succeeds has already set the new mode,
    // hence the bare return.
    if (TorvyCheckFall(tw, pw, mw) || TorvyCheckJump(tw, pw, mw) || TorvyTryGrab(tw, pw, mw) ||
        TorvyCheckSpin(tw, pw, mw)) {
        return;
    }
    if (CanPickUpAhead(tw, mw, pw)) {
        SetMode(tw, pw, kPickUp, 132);
    } else if (TryActionButton(tw, mw, pw,
                               static_cast<int32_t>(kStand) << 8 | static_cast<int32_t>(kActionPose))) {
        SetMode(tw, pw, kActionPose, 135);
        return;
    }
    // Reached after a pick-up as well, so a pushed stick turns the pick-up into a run in the same
    // pass. The slide below asks for kStand, which keeps it from replacing a pick-up.
    if (StickInput(tw)) {
        SetMode(tw, pw, kRun, 9);
    } else if (ModeOf(tw) == kStand && pw->upHeight < 0.77f) {
        const Vec3& v = pw->localSpeed;
        if (std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) > Value(pw, PhysParam::SlideSpeed)) {
            SetMode(tw, pw, kSlide, 23);
        }
    }
}

void modeRun(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    // The exits to a fall, jump, stop, wall push or brake each drop kPlayerRiding here, since the
    // shared checks leave that flag alone.
    if (TorvyCheckFall(tw, pw, mw) || TorvyCheckJump(tw, pw, mw)) {
        tw->flags &= ~kPlayerRiding;
        return;
    }
    // Speed decides what the attack button does: at 2.0 or less it starts the spin, above that the
    // roll. Both are tested before the grab. The spin is refused while kPlayerRiding stands; the
    // roll has no such test.
    if (pw->localSpeed.x <= 2.0f) {
        if (TorvyCheckSpin(tw, pw, mw)) return;
    } else if (Pressed(tw, AttackButtons)) {
        // The roll at speed.
        SetMode(tw, pw, kRoll, 15);
        tw->flags |= kPlayerAttack | kPlayerJumpBall;
        // The motion starts at a pace equal to his forward speed instead of a fixed step.
        pw->motionFrameStep = pw->localSpeed.x;
        return;
    }
    if (TorvyTryGrab(tw, pw, mw) || TorvyCheckSpin(tw, pw, mw)) return;
    if (TorvyCheckStop(tw, pw, mw)) {
        tw->flags &= ~kPlayerRiding;
        return;
    }
    // Class 4 is also the result that keeps modePushWall going, so entering and staying use the
    // same condition.
    if (solidHit(tw) && ClassifyStickToHitNormal(tw) == 4) {
        SetMode(tw, pw, kPushWall, 24);
        tw->flags &= ~kPlayerRiding;
        return;
    }
    // Below SpeedThreshold9 a stick pulled back does not brake; he stays in the run.
    if (stickPushedBack(tw) && pw->localSpeed.x >= Value(pw, PhysParam::SpeedThreshold9)) {
        SetMode(tw, pw, kBrake, 21);
        Sound(tw, 18);
        tw->flags &= ~kPlayerRiding;
    }
}

void modePathRun(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    clearAttack(tw);
    if (TorvyCheckFall(tw, pw, mw) || TorvyCheckJump(tw, pw, mw)) {
        tw->flags &= ~kPlayerRiding;
        return;
    }
    // The path run lasts only while he keeps at least SpeedThreshold9. Slower than that he goes
    // back to the ordinary run and the riding flag goes with it.
    if (pw->localSpeed.x >= Value(pw, PhysParam::SpeedThreshold9)) {
        if (TorvyCheckStop(tw, pw, mw)) tw->flags &= ~kPlayerRiding;
        return;
    }
    SetMode(tw, pw, kRun, 9);
    tw->flags &= ~kPlayerRiding;
}

void modeRoll(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    // Two ways into the air share this branch. A jump from the ground sets the jump speed, frees
    // him from the ground and plays the sound; rolling off an edge keeps his present vertical
    // speed and is silent. Both stay an attacking ball.
    if (!OnGround(tw) || CheckJumpButton(tw)) {
        if (OnGround(tw)) {
            SetMode(tw, pw, kJump, 14);
            pw->localSpeed.y = Value(pw, PhysParam::JumpSpeed);
            tw->flags &= ~kPlayerGroundHeld;
            pw->jumpHoldCounter = 0;
            Sound(tw, 17);
        } else {
            Enter(tw, kJump);
            pw->motion.requested = 14;
        }
        pw->motionFrameStep = 2.0f;
        tw->flags |= kPlayerAttack | kPlayerJumpBall;
        // The lean taken from the ground is dropped for the air; his yaw is left alone.
        tw->rotation.x = 0;
        tw->rotation.z = 0;
        return;
    }
    // The comma expression sets the mode and then yields true, so both ways out of the roll reach
    // clearAttack. If TorvyRollStop has already changed the mode, the button is not looked at.
    if (TorvyRollStop(tw, pw) || (Pressed(tw, AttackButtons) && (SetMode(tw, pw, kRun, 36), true))) clearAttack(tw);
    (void)mw;
}

void modePathRoll(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (TorvyCheckFall(tw, pw, mw) || pw->localSpeed.x < 1.85f) {
        pw->motion.requested = 14;
        pw->motionFrameStep = 5.0f;
        tw->rotation.x = 0;
        tw->rotation.z = 0;
        tw->flags = static_cast<uint16_t>((tw->flags & ~kPlayerRiding) | kPlayerAttack | kPlayerJumpBall);
        Enter(tw, kPathRoll);
    }
}

void modeJump(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    // Landing is settled before any button, so a jump press on the pass he touches down does not
    // start the flight.
    if (OnGround(tw)) {
        TorvyLanding(tw, pw, mw);
        clearAttack(tw);
        return;
    }
    if (flightPress(tw, pw)) return;
    if (Pressed(tw, AttackButtons)) {
        TorvyCancelJumpBall(tw, pw, mw);
        return;
    }
    // On each pass that ContinueJumpHold still grants, 80 percent of JumpHoldLift is added to the
    // upward speed. TorvyCheckJump and modeRoll zero the counter at take-off.
    if (ContinueJumpHold(tw, pw)) pw->localSpeed.y += Value(pw, PhysParam::JumpHoldLift) * 0.8f;
}

void modeLaunched(TaskWork* tw, PlayerWork* pw, MotionWork* mw, bool dash) {
    if (PlayerMotion(mw)->velocity.y > 0.0f) return;
    // Read before SetMode replaces it. A launch in motion 64 falls in 65 and one in 66 falls in
    // 67; a dash launch, or any other motion, falls in 18.
    const uint16_t m = Requested(pw);
    SetMode(tw, pw, kFall, dash ? 18 : m == 64 ? 65 : m == 66 ? 67 : 18);
}

void modeBrake(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (TorvyCheckFall(tw, pw, mw) || TorvyCheckJump(tw, pw, mw)) return;
    // With the stick still held back once he has stopped, the brake becomes a turn: motion 22,
    // with the facing set straight to the wanted yaw. TorvySelectRunMotion leaves 22 alone, so the
    // turn is not replaced at once.
    if (pw->localSpeed.x <= 0.0f && stickPushedBack(tw)) {
        SetMode(tw, pw, kRun, 22);
        PlayerMoveStepE(tw, mw, pw);
        tw->rotation.y = PlayerMotion(mw)->wantedYaw;
    } else if (MotionEnded(pw, 21)) {
        TorvyToStand(tw, pw);
    }
}

void modePushWall(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    // Kept for the compare at the end: when any branch has changed the mode, sound 15 is stopped
    // in one place, except for slot 1. The early return for class 4 skips it because the mode has
    // not changed.
    const Mode before = ModeOf(tw);
    if (TorvyCheckJump(tw, pw, mw) || TorvyCheckFall(tw, pw, mw) || TorvyCheckStop(tw, pw, mw)) {
        // left below
    } else if (!solidHit(tw)) {
        if (tw->flags & kPlayerHolding) TorvyReleaseHeld(tw, pw);
        SetMode(tw, pw, kRun, 9);
    } else {
        // Class 4 keeps pushing. Class 3 also stays if he holds something, but lets him run with
        // empty hands. Any other class leads to kPushSideways with a held object and to the run
        // without one.
        const int32_t c = ClassifyStickToHitNormal(tw);
        if (c == 4) return;
        if (c == 3) {
            if (!(tw->flags & kPlayerHolding)) SetMode(tw, pw, kRun, 9);
        } else if (tw->flags & kPlayerHolding) {
            SetMode(tw, pw, kPushSideways, 73);
        } else {
            SetMode(tw, pw, kRun, 9);
        }
    }
    if (ModeOf(tw) != before && SlotOf(tw) != 1) StopSoundById(15);
}

void modeHurt(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    const uint16_t blink = PlayerBlinkTimer(tw);
    if (MotionPlays(pw, 26) || MotionPlays(pw, 27)) {
        // The prologue has already counted the timer down for this pass. At 0 the hurt ends by
        // itself, into the run on the ground or a fall in the air.
        if (blink == 0) {
            if (OnGround(tw)) {
                GroundAligned(tw, mw);
                Enter(tw, kRun);
                TorvySelectRunMotion(tw, pw, mw);
            } else {
                SetMode(tw, pw, kFall, 19);
            }
        } else if (blink > 60 || !StickInput(tw)) {
            if (OnGround(tw) && blink != 120) {
                pw->motion.requested = 27;
                GroundAligned(tw, mw);
            }
        } else if (!TorvyCheckJump(tw, pw, mw) && OnGround(tw)) {
            GroundAligned(tw, mw);
            Enter(tw, kRun);
            TorvySelectRunMotion(tw, pw, mw);
        }
        return;
    }
    if (!TorvyCheckStop(tw, pw, mw)) {
        Enter(tw, kRun);
        TorvySelectRunMotion(tw, pw, mw);
    }
}

void modeFlight(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    // The bit is left set here; TorvyStartFlight clears it, otherwise the next flight would end on
    // its first pass.
    if (TorvyControlBits(tw) & kTorvyEndFlight) {
        SetMode(tw, pw, kFall, 19);
        ClearObjectMotion(mw, pw);
        tw->flags &= ~kPlayerJumpBall;
        TorvyFlightBits(tw) &= ~kTorvyFlying;
        return;
    }
    if (OnGround(tw)) {
        // Called while the mode is still kFlight, which is how TorvyLanding knows to clear
        // kTorvyFlying and give the camera back.
        TorvyLanding(tw, pw, mw);
        StateOf(pw).rotorMorph = 0.8f;
        tw->flags &= ~kPlayerJumpBall;
        return;
    }
    const float v = std::fabs(pw->localSpeed.y);
    // The gap between the two limits stops the motions from flickering. A vertical speed of 1.8,
    // up or down, keeps whichever of 37 and 40 is playing; 2.1 brings in 40 and 1.4 brings back
    // 37.
    if (Requested(pw) == 37 && v > 2.0f) {
        pw->motion.requested = 40;
    } else if (Requested(pw) == 40 && v < 1.5f) {
        pw->motion.requested = 37;
    }
}

void modeBonk(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    // Motion 34 has to finish before even a fall is considered. After that he stands up only once
    // neither 34 nor 35 is playing.
    if (MotionPlays(pw, 34) && !MotionEnded(pw, 34)) return;
    if (TorvyCheckFall(tw, pw, mw)) return;
    if (!MotionPlays(pw, 34) && !MotionPlays(pw, 35)) TorvyToStand(tw, pw);
}

void modeSlide(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (TorvyCheckFall(tw, pw, mw) || TorvyCheckJump(tw, pw, mw) || TorvyCheckSpin(tw, pw, mw)) return;
    if (StickInput(tw)) {
        SetMode(tw, pw, kRun, 9);
        return;
    }
    const Vec3& s = pw->localSpeed;
    // The slope limits differ on purpose of steadiness: modeStand starts a slide below 0.77, while
    // this one ends above 0.98, so a surface in between does not switch him back and forth. The
    // speed limit is the same for both.
    if (std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z) < Value(pw, PhysParam::SlideSpeed) || pw->upHeight > 0.98f) {
        SetMode(tw, pw, kStand, 2);
        pw->idleFrames = 0;
    }
}

void modeSpin(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    // A requested motion of 0 means no further spin followed, so the mode and the spin bit are
    // given up together.
    if (Requested(pw) == 0) {
        SetMode(tw, pw, kStand, 0);
        TorvyFlightBits(tw) &= ~kTorvySpinActive;
        return;
    }
    TorvySpinChain(tw, pw, mw);
    TorvySpinTrail(tw, pw, mw);
}

} // namespace

// ---- shared checks ----

void TorvyCancelJumpBall(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    SetMode(tw, pw, kFall, 19);
    ClearObjectMotion(mw, pw);
    pw->motionFrameStep = 0.0f;
    tw->flags &= ~(kPlayerAttack | kPlayerJumpBall);
}

bool TorvyRollStop(TaskWork* tw, PlayerWork* pw) {
    if (pw->localSpeed.x >= Value(pw, PhysParam::SpeedThreshold10)) return false;
    // SpeedThreshold10 is the floor for rolling. Slower rolls end in the run, or standing if he
    // has no forward speed, both with motion 36, which the run and idle selectors leave in place.
    SetMode(tw, pw, pw->localSpeed.x <= 0.0f ? kStand : kRun, 36);
    return true;
}

bool Request(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    // Full hands use a separate set of requests; both results are reduced to whether a request was
    // taken.
    if (tw->flags & kPlayerHolding) return TorvyCheckRequestHolding(tw, pw, mw) != 0;
    return TorvyCheckRequest(tw, pw, mw) != 0;
}

namespace {

// A request taken while he rides a turning object (modes 44 to 47) ends the
// ride: the ridden object leaves the held field, unless the request itself
// gave him another.
bool rideOrOtherRequest(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    // The mode and the held object are noted before Request, which can change both. Comparing the
    // object afterwards shows whether the request gave him another one.
    const bool riding = ModeOf(tw) >= kRideHang && ModeOf(tw) <= kRideSwingB;
    const Task* ridden = pw->heldObject;
    if (!Request(tw, pw, mw)) return false;
    if (riding && pw->heldObject == ridden) pw->heldObject = nullptr;
    return true;
}

} // namespace

// Returns true whenever he is off the ground, having picked the airborne mode. An attacking player
// becomes a kJump with his attack flags kept; a liftable object goes into the air with him, and
// anything else he holds is let go first.
bool TorvyCheckFall(TaskWork* tw, PlayerWork* pw, MotionWork*) {
    if (OnGround(tw)) return false;
    if (tw->flags & kPlayerAttack) {
        Enter(tw, kJump);
    } else if (pw->heldObject && (tw->flags & kPlayerHolding)) {
        if (HeldClass(tw, pw) & kClassLiftable) {
            SetMode(tw, pw, kCarryFall, 82);
        } else {
            TorvyReleaseHeld(tw, pw);
            SetMode(tw, pw, kFall, 19);
        }
    } else {
        SetMode(tw, pw, kFall, 19);
    }
    return true;
}

bool TorvyCheckJump(TaskWork* tw, PlayerWork* pw, MotionWork*) {
    const int32_t r = CheckJumpButton(tw);
    if (r == 0) return false;
    // Result 2 is the jump to the next panel: it empties his hands, sets no jump speed here and
    // does not make him an attacking ball. All three kinds of jump drop kPlayerGroundHeld, restart
    // the hold counter and play sound 17.
    if (r == 2) {
        if (tw->flags & kPlayerHolding) TorvyReleaseHeld(tw, pw);
        LightNextJumpPanel(tw);
        SetMode(tw, pw, kPanelJump, 95);
        tw->flags &= ~kPlayerGroundHeld;
    } else if ((tw->flags & kPlayerHolding) && HoldingLiftable(tw, pw)) {
        SetMode(tw, pw, kCarryJump, 62);
        pw->localSpeed.y = Value(pw, PhysParam::JumpSpeed);
        tw->flags &= ~kPlayerGroundHeld;
    } else {
        if (tw->flags & kPlayerHolding) TorvyReleaseHeld(tw, pw);
        SetMode(tw, pw, kJump, 14);
        pw->localSpeed.y = Value(pw, PhysParam::JumpSpeed);
        // Leaving a moving object, he takes its displacement along as his own motion, so he does
        // not lose the platform's movement at take-off.
        if (Task* on = pw->standingOn; on && on->extWork) {
            const Vec3 d = on->extWork->Carry(SlotOf(tw) == 0 ? 0 : 1).displacement;
            SetPlayerMotionVector(SlotOf(tw), d.x, d.y, d.z);
        }
        pw->motionFrameStep = 2.0f;
        tw->flags = static_cast<uint16_t>((tw->flags & ~kPlayerGroundHeld) | kPlayerAttack | kPlayerJumpBall);
    }
    pw->jumpHoldCounter = 0;
    Sound(tw, 17);
    return true;
}

bool TorvyCheckStop(TaskWork* tw, PlayerWork* pw, MotionWork*) {
    // Stopping needs a forward speed of exactly zero as well as a stick at rest; at 0.01 he is
    // still running. With empty hands he stands, with a heavy or pulled object he goes to kPush,
    // with other objects to kCarryStand.
    if (StickInput(tw) || pw->localSpeed.x != 0.0f) return false;
    if (!(tw->flags & kPlayerHolding) || pw->heldObject == nullptr) {
        TorvyToStand(tw, pw);
    } else if (HeldClass(tw, pw) & (kClassHeavy | kClassPull)) {
        SetMode(tw, pw, kPush, 79);
    } else {
        SetMode(tw, pw, kCarryStand, 62);
    }
    return true;
}

bool TorvyCheckSpin(TaskWork* tw, PlayerWork* pw, MotionWork*) {
    if (!Pressed(tw, AttackButtons) || (tw->flags & kPlayerRiding)) return false;
    SetMode(tw, pw, kSpin, 43);
    TorvyFlightBits(tw) |= kTorvySpinActive;
    State& s = StateOf(pw);
    // Zeroed tips mean "no earlier position" to TorvySpinTrail. Without this the first fan would
    // stretch from where the last spin ended.
    s.spinTip[0] = s.spinTip[1] = {0.0f, 0.0f, 0.0f};
    TorvyRotorsToRest();
    Sound(tw, 773);
    return true;
}

void TorvyEndFlightCamera(TaskWork* tw) {
    // The bit records that the flight changed the camera, so a second call, or a flight that left
    // the camera alone, restores nothing.
    if (TorvyControlBits(tw) & kTorvyFlightCamera) {
        RestoreCameraMode();
        TorvyControlBits(tw) &= ~kTorvyFlightCamera;
    }
}

bool TorvyLanding(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    // The mode he came from is saved first, because the checks below replace it and the landing
    // motion depends on it.
    const Mode from = ModeOf(tw);
    if (from == kFall || from == kFlight || from == kTiredFall) {
        TorvyEndFlightCamera(tw);
        TorvyFlightBits(tw) &= ~kTorvyFlying;
    }
    Sound(tw, 33);
    if (stickPushedBack(tw) && pw->localSpeed.x > 0.0f) {
        SetMode(tw, pw, kBrake, 21);
        return true;
    }
    const float vy = PlayerMotion(mw)->velocity.y;
    if (TorvyCheckStop(tw, pw, mw)) {
        GroundAligned(tw, mw);
        const bool hard = vy <= -5.0f;
        // The stop check has already set a motion, and this overrides it. A jump landing at -3
        // gets 2 and a fall at -3 gets 1; either at -5 or faster gets 20, but a flight ending at
        // -6 still gets 1.
        int32_t m = from == kJump || from == kDirectedLaunch ? 2 : 1;
        if (hard && from != kFlight) m = 20;
        pw->motion.requested = static_cast<uint16_t>(m);
    } else {
        GroundAligned(tw, mw);
        Enter(tw, kRun);
        TorvySelectRunMotion(tw, pw, mw);
    }
    return true;
}

void TorvyStartFlight(TaskWork* tw, PlayerWork* pw, bool camera) {
    // In flight he keeps the jump-ball flag but no longer attacks.
    tw->flags = static_cast<uint16_t>((tw->flags & ~kPlayerAttack) | kPlayerJumpBall);
    SetMode(tw, pw, kFlight, 37);
    StateOf(pw).flightTimer = 0.0f;
    TorvyFlightBits(tw) |= kTorvyFlying;
    TorvyControlBits(tw) &= ~kTorvyEndFlight;
    // Only player 0 changes the camera, outside boss levels and Jackorra, and only if the caller
    // asks. The flight that grows out of a spin passes false.
    if (camera && SlotOf(tw) == 0 && CurrentLevel < Level::BossFirst && CurrentLevel != Level::Jackorra) {
        TorvyControlBits(tw) |= kTorvyFlightCamera;
        SetCameraModeFunc(CameraFollowPlayerCore, 20, 2);
    }
    Sound(tw, 1243);
}

void TorvySelectRunMotion(TaskWork*, PlayerWork* pw, MotionWork* mw) {
    const uint16_t r = Requested(pw);
    // These three motions are left to play out; replacing them here would cut them short on the
    // first pass.
    if (r == 22 || r == 36 || r == 61) return;
    const float term = PlayerMotion(mw)->skidExcess;
    // Skidding counts as extra speed, five times over for the choice of motion and twenty times
    // for its pace. A speed of 1.0 with an excess of 0.1 is judged as 1.5 and played at 3.0. The
    // limits are then tried from PathRideSpeed downward, and the first one exceeded wins.
    const float s = pw->localSpeed.x + 5.0f * term;
    int32_t m;
    if (pw->heldObject) {
        m = s > Value(pw, PhysParam::SpeedThreshold10) ? 59 : 63;
    } else if (s > Value(pw, PhysParam::PathRideSpeed)) {
        m = 13;
    } else if (s > Value(pw, PhysParam::SpeedThreshold11)) {
        m = 12;
    } else if (s > Value(pw, PhysParam::SpeedThreshold10)) {
        m = 11;
    } else if (s > Value(pw, PhysParam::SpeedThreshold9)) {
        m = 10;
    } else {
        m = 9;
    }
    pw->motion.requested = static_cast<uint16_t>(m);
    pw->motionFrameStep = pw->localSpeed.x + 20.0f * term;
}

void TorvySelectIdleMotion(TaskWork* tw, PlayerWork* pw, MotionWork*) {
    if (Requested(pw) == 36) return;
    const Vec3 up{-Gravity.x, -Gravity.y, -Gravity.z};
    const Vec3& n = pw->surfaceUp;
    const float c = up.x * n.x + up.y * n.y + up.z * n.z;
    ++pw->idleFrames;
    // Angles run 65536 to the full turn, so with vectors of length one this is ground within about
    // 25 degrees of level, and the next limit is 45 degrees. On level ground motions above 6, such
    // as the slope poses, return to 0, while 0 to 6 play on.
    if (c > kvCos(4551)) {
        if (Requested(pw) > 6) pw->motion.requested = 0;
        // The count also grows on slopes, but it is only acted on here; past 1800 passes motion 4
        // plays and the count starts over.
        if (pw->idleFrames > 1800) {
            pw->idleFrames = 0;
            pw->motion.requested = 4;
            PlayLandingSound(tw);
        }
    } else if (c > kvCos(8192) && !(pw->surfaceBits & kSurfaceMoving)) {
        // Downhill: gravity on the ground plane, against his facing on it.
        const Vec3 g{Gravity.x, Gravity.y, Gravity.z};
        const float gn = g.x * n.x + g.y * n.y + g.z * n.z;
        const Vec3 down{g.x - gn * n.x, g.y - gn * n.y, g.z - gn * n.z};
        Vec3 f{1.0f, 0.0f, 0.0f};
        SetupObjectMatrix(tw, &f);
        const float fn = f.x * n.x + f.y * n.y + f.z * n.z;
        const Vec3 face{f.x - fn * n.x, f.y - fn * n.y, f.z - fn * n.z};
        // A negative product means he faces uphill and gets 7; facing downhill or straight across
        // gives 8.
        pw->motion.requested = down.x * face.x + down.y * face.y + down.z * face.z < 0.0f ? 7 : 8;
    }
}

// ---- the spin attack ----

void TorvySpinChain(TaskWork* tw, PlayerWork* pw, MotionWork*) {
    const uint16_t m = Requested(pw);
    if (m < 43 || m > 53) return;
    // This is the entry in the motion table itself. The chain does not switch motions here; it
    // writes which motion is to follow the one playing.
    PlayerMotionEntry* row = &MotionTable()[m];
    const Action* a = row->action;
    const float c = a && a->motion ? static_cast<float>(a->motion->frameCount) : 0.0f;
    const float frame = pw->motion.frame;
    // Only the last ten frames accept a follow-up. In a motion of 30 frames the choice is reset to
    // 0 up to frame 20 and can be made after it, so every link has to be earned again.
    if (frame <= c - 10.0f) {
        row->followUp = 0;
        return;
    }
    // Letting go inside the window returns without touching the row, so a follow-up chosen earlier
    // in it stands.
    if (!Held(tw, AttackButtons) || !(pw->upgradeBits & kUpgradeSpinChain)) return;
    // An even frame gives 44, an odd one 45.
    const int32_t alternate = 44 + (static_cast<int32_t>(frame) & 1);
    int32_t angle = 0;
    if (!GetPlayerAnalogInput(tw, &angle, nullptr)) {
        if (m == 44 || m == 45) {
            const uint8_t next = m == 44 ? 45 : 44;
            // This runs on each pass of the window, so the sound is tied to the choice changing;
            // otherwise it would restart every pass.
            if (row->followUp != next) Sound(tw, 773);
            row->followUp = next;
        } else {
            row->followUp = static_cast<uint8_t>(alternate);
        }
        return;
    }
    const PadState& pad = PlayerPads[SlotOf(tw) & 7];
    const int32_t screen = land::RadiansToAngle(std::atan2(static_cast<float>(pad.y1), static_cast<float>(pad.x1)));
    // Half a sector is added so that each of the eight directions is centred on its own angle. An
    // angle of 0 gives motion 46, 8192 gives 47, and 62000 wraps round to 46.
    const int32_t sector = (((4096 + screen) / 8192) % 8 + 8) % 8;
    const int32_t next = 46 + sector;
    // The same direction again would name the motion already playing, so 44 or 45 is put in
    // between.
    if (next == m) {
        row->followUp = static_cast<uint8_t>(alternate);
        return;
    }
    if (row->followUp != next) Sound(tw, 773);
    row->followUp = static_cast<uint8_t>(next);
    // The height is refreshed on each grounded pass that chooses a direction. After a mark of 20,
    // chaining above 120 turns the spin into a flight, with the spin bit cleared first.
    if (OnGround(tw)) {
        TorvySpinTakeOffHeight = tw->position.y;
    } else if (tw->position.y - TorvySpinTakeOffHeight > 100.0f) {
        TorvyFlightBits(tw) &= ~kTorvySpinActive;
        TorvyStartFlight(tw, pw, false);
    }
}

void TorvySpinTrail(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    const uint16_t m = Requested(pw);
    const Action* a = m < kMotionRows ? MotionTable()[m].action : nullptr;
    if (a == nullptr || tw->collision == nullptr || tw->collision->entryCount == 0) return;
    Matrix base;
    kvLoadIdentity(&base);
    const Vec3 c = tw->collision->entries[0].centre;
    kvTranslate(&base, c.x, c.y, c.z);
    kvRotateZ(&base, tw->rotation.z);
    kvRotateX(&base, tw->rotation.x);
    // The drawn model's yaw is half a turn minus his own, so the base has to match it or the tips
    // would land on the wrong side.
    kvRotateY(&base, 32768 - tw->rotation.y);
    Matrix n66, n62;
    // The second call takes neither motion nor frame, so it relies on the pose the first has just
    // worked out; their order matters.
    if (!CalcMotionNodeMatrices(&base, a, pw->motion.frame, 66, &n66) || !GetMotionNodeMatrix(62, &n62)) return;
    const Vec3 tipPoint{7.0f, 0.0f, 1.0f};
    Vec3 tips[2];
    kvTransformPoint(&n66, &tipPoint, &tips[0]);
    kvTransformPoint(&n62, &tipPoint, &tips[1]);
    State& s = StateOf(pw);
    // A tip counts as known only when none of its coordinates is zero, which rules out the zeros
    // set by TorvyCheckSpin. The first pass therefore only records the tips.
    auto whole = [](const Vec3& v) { return v.x != 0.0f && v.y != 0.0f && v.z != 0.0f; };
    if (whole(s.spinTip[0]) && whole(s.spinTip[1])) {
        // Each fan spans the tip's last stretch and the body's; the second
        // fan of a tip lies a little higher.
        const Vec3& v = PlayerMotion(mw)->velocity;
        // Going back by one pass of velocity gives about where the body's centre was before, to
        // match the tips kept from that pass.
        const Vec3 anchor{c.x - v.x, c.y - v.y, c.z - v.z};
        for (int i = 0; i < 2; ++i) {
            for (int variant = 0; variant < 2; ++variant) {
                const float up = variant == 0 ? 0.0f : 0.5f;
                const Vec3 p{c.x, c.y + up, c.z}, d{anchor.x, anchor.y + up, anchor.z};
                const Vec3 b{s.spinTip[i].x, s.spinTip[i].y + up, s.spinTip[i].z};
                const Vec3 n{tips[i].x, tips[i].y + up, tips[i].z};
                CreateTorvySpinFan(variant, &p, &d, &b, &n);
            }
        }
    }
    // Stored even when nothing was drawn, so that the next pass has a starting edge for its fans.
    s.spinTip[0] = tips[0];
    s.spinTip[1] = tips[1];
}

} // namespace torvy

using namespace torvy;

void TorvyActions(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    damagePrologue(tw, pw, mw);
    switch (ModeOf(tw)) {
    case kMode59:
    case kClearPose:
        return;
    case kBonk:
        modeBonk(tw, pw, mw);
        return;
    case kHeld:
        // While held he makes no decisions of his own; only a pending launch request gets him out.
        if ((tw->flags & kPlayerRequestPending) && tw->subMode == kRequestLaunch28) {
            SetMode(tw, pw, kLaunched, 17);
            tw->flags &= ~kAirFlags;
        }
        return;
    default:
        break;
    }
    // Board modes leave before the common request check, because BoardAction reads their requests
    // itself.
    if (ModeOf(tw) >= kBoardFirst && ModeOf(tw) <= kBoardLast) {
        BoardAction(tw, pw, mw);
        return;
    }
    // A request that interrupts the flight must also end its bookkeeping. Without these two steps
    // he would stay marked as flying and the camera would remain in its flight mode.
    if (ModeOf(tw) == kFlight) {
        if (Request(tw, pw, mw)) {
            TorvyFlightBits(tw) &= ~kTorvyFlying;
            TorvyEndFlightCamera(tw);
            return;
        }
    } else if (ModeOf(tw) != kPush && ModeOf(tw) != kCarryLaunch && ModeOf(tw) != kCarryDashLaunch &&
               ModeOf(tw) != kControlPath && rideOrOtherRequest(tw, pw, mw)) {
        // A request may itself have put him into a spin, so the bit is cleared only when the new
        // mode is another one.
        if (ModeOf(tw) != kSpin) TorvyFlightBits(tw) &= ~kTorvySpinActive;
        return;
    }
    switch (ModeOf(tw)) {
    case kStand: modeStand(tw, pw, mw); break;
    case kRun: modeRun(tw, pw, mw); break;
    case kPathRun: modePathRun(tw, pw, mw); break;
    case kRoll: modeRoll(tw, pw, mw); break;
    case kPathRoll: modePathRoll(tw, pw, mw); break;
    case kJump: modeJump(tw, pw, mw); break;
    case kLaunched: modeLaunched(tw, pw, mw, false); break;
    case kDashLaunch: modeLaunched(tw, pw, mw, true); break;
    case kDirectedLaunch:
        if (OnGround(tw)) TorvyLanding(tw, pw, mw);
        break;
    case kFall:
        if (OnGround(tw)) {
            TorvyLanding(tw, pw, mw);
        } else {
            flightPress(tw, pw);
        }
        break;
    case kTiredFall:
        // Unlike kFall, this mode does not look at the jump button, so a tired player cannot take
        // off again before landing.
        if (OnGround(tw)) TorvyLanding(tw, pw, mw);
        break;
    case kBrake: modeBrake(tw, pw, mw); break;
    case kPushWall: modePushWall(tw, pw, mw); break;
    case kHurt: modeHurt(tw, pw, mw); break;
    case kMode14:
        if (TorvyCheckFall(tw, pw, mw) || TorvyCheckJump(tw, pw, mw) || TorvyCheckStop(tw, pw, mw)) break;
        // He is left alone while his forward speed is negative and returns to the run once it
        // reaches zero.
        if (pw->localSpeed.x >= 0.0f) {
            Enter(tw, kRun);
            TorvySelectRunMotion(tw, pw, mw);
        }
        break;
    case kFlight: modeFlight(tw, pw, mw); break;
    case kSlide: modeSlide(tw, pw, mw); break;
    case kSpin: modeSpin(tw, pw, mw); break;
    case kPose:
    case kHover:
        break;
    default:
        ObjectModeAction(tw, pw, mw);
        break;
    }
}

void TorvyFlightControl(MotionWork* mw) {
    PlayerMotionWork* m = PlayerMotion(mw);
    PlayerWork* pw = m->player;
    if (pw == nullptr) return;
    TaskWork* tw = nullptr;
    // Only the motion work is passed in, so the player is found by comparing it with each slot;
    // one that belongs to no slot is ignored.
    for (int i = 0; i < kPlayerSlotCount; ++i) {
        if (PlayerMotionWorks[i] == mw) tw = PlayerTaskWorks[i];
    }
    if (tw == nullptr) return;
    State& s = StateOf(pw);
    // Read once, so all the forces below answer to the same speed however many of them apply.
    const float v = pw->localSpeed.y;
    // The landing brake.
    FloorCeilingProbe probe{tw->position.x, tw->position.y, tw->position.z, {}, {}};
    if (SphereTouchesGround(&probe, 20.0f) && probe.floor.found) {
        const float h = tw->position.y - probe.floor.coordinate;
        // Near the floor a quarter of the excess sinking speed is taken off each pass. At height
        // 30 a speed of -5 is eased toward -3 by +0.5; below 25 the target is -0.3, so -2.3 also
        // gets +0.5.
        if (v < -3.0f && h >= 25.0f && h < 50.0f) {
            m->force.y += (-3.0f - v) * 0.25f;
        } else if (v < -0.3f && h > 0.0f && h < 25.0f) {
            m->force.y += (-0.3f - v) * 0.25f;
        }
    }
    int8_t& flap = TorvyFlapDirection(tw);
    flap = 0;
    if (Held(tw, JumpButtons)) {
        // The timer grows only while jump is held and reaches 1 after about 120 such passes.
        // Letting go does not refill him; TorvyStartFlight resets it.
        s.flightTimer = std::fmin(1.0f, s.flightTimer + 1.0f / 120.0f);
        if (s.flightTimer < 1.0f) {
            flap = 1;
            // Climbing settles near 1.0: below 0.9 he gets a steady 0.1, above it just the
            // difference, so a speed of 1.3 is pulled back by 0.3.
            m->force.y += v < 0.9f ? 0.1f : 1.0f - v;
        } else if (v < 0.0f) {
            if (v > -2.65f) {
                // With the timer full, holding jump only slows the sinking. The speed is negative,
                // so this pushes upward: -2 gives +0.04.
                m->force.y -= 0.02f * v;
            } else {
                // Tired: he drops out of the flight.
                SetMode(tw, pw, kTiredFall, 42);
                tw->flags &= ~kPlayerJumpBall;
                // The camera is not given back here; TorvyLanding does that when he comes down
                // from kTiredFall.
                TorvyFlightBits(tw) &= ~kTorvyFlying;
                Sound(tw, 1476);
            }
        }
    } else if (Held(tw, AttackButtons)) {
        flap = -1;
        const float limit = Value(pw, PhysParam::VerticalSpeedCap);
        if (v <= -limit) {
            // Descending too fast is corrected to just beyond the cap. With a cap of 4, a speed of
            // -5 gets +0.9 and ends at -4.1.
            m->force.y += (-limit - 0.1f) - v;
        } else {
            m->force.y -= 0.1f;
        }
    } else if (v < -2.0f) {
        // With no button held the sinking is softened beyond 2.0 only, by a tenth of the excess:
        // -5 gets +0.3.
        m->force.y += (-2.0f - v) * 0.1f;
    }
    TorvySpeedStepFromStick(tw, mw, pw);
    const int32_t step = s.flightTimer < 0.4f ? 8 : 4;
    // The rotors turn faster early in the flight, and the buttons add or take off half a step:
    // from a step of 8, climbing gives 12 and diving 4. Reaching 64 restarts at 0 without keeping
    // the remainder, so 60 plus 8 gives 0.
    int32_t phase = TorvyRotorPhase(tw) + step + (flap * step) / 2;
    if (phase >= 64) phase = 0;
    TorvyRotorPhase(tw) = static_cast<uint8_t>(phase);
}
