// RynActionHandler: once a pass, before the movement, whether she leaves her
// mode: the shared checks, then each mode's own order of them.
#include <cmath>
#include <initializer_list>

#include "characters/ryn/ryn_local.h"
#include "core/game_random.h"
#include "core/input/game_input.h"
#include "core/level_state.h"
#include "core/math/game_math.h"
#include "events/player_control.h"
#include "objects/common/jump_panels.h"
#include "objects/common/object_helpers.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/player_input.h"
#include "player/player_move_steps.h"
#include "player/player_speed_steps.h"
#include "player/player_requests.h"

namespace ryn {

namespace {

using Check = bool (*)(TaskWork*, MotionWork*, PlayerWork*);

// Chooses the request table by heldObject at the moment of the call, for modes she can be in with
// or without an object. takeRequest and takeRequestHolding fix the table instead, and give the
// calls the signature a Check list needs.
bool request(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    return (pw->heldObject ? RynTakeRequestHolding(tw, mw, pw) : RynTakeRequest(tw, mw, pw)) != 0;
}

bool takeRequest(TaskWork* tw, MotionWork* mw, PlayerWork* pw) { return RynTakeRequest(tw, mw, pw) != 0; }
bool takeRequestHolding(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    return RynTakeRequestHolding(tw, mw, pw) != 0;
}

// The checks in order; true at the first that switched.
bool first(TaskWork* tw, MotionWork* mw, PlayerWork* pw, std::initializer_list<Check> checks) {
    // The order of the list is a priority. Checks change mode, speed and sound as they succeed, so
    // nothing after the first success may run, or it would overwrite the mode just chosen.
    for (Check c : checks)
        if (c(tw, mw, pw)) return true;
    return false;
}

// The same, clearing the riding flag when one switched.
bool firstUnriding(TaskWork* tw, MotionWork* mw, PlayerWork* pw, std::initializer_list<Check> checks) {
    // When no check switched she is still on the path, so the riding flag must survive this call.
    if (!first(tw, mw, pw, checks)) return false;
    tw->flags &= ~kPlayerRiding;
    return true;
}

float forward(const PlayerWork* pw) { return pw->localSpeed.x; }
// This is the velocity in the motion work, not localSpeed.y, which the jump checks write. The
// modes read it to find the top of a jump and to tell a hard landing from a soft one.
float worldUp(const MotionWork* mw) { return PlayerMotion(mw)->velocity.y; }
uint16_t motion(const PlayerWork* pw) { return pw->motion.requested; }
uint32_t attackPressed(const TaskWork* tw) { return Pressed(tw, ButtonRole::Attack); }
uint32_t attackHeld(const TaskWork* tw) { return Held(tw, ButtonRole::Attack); }
uint32_t jumpPressed(const TaskWork* tw) { return Pressed(tw, ButtonRole::Jump); }
uint32_t grabPressed(const TaskWork* tw) { return Pressed(tw, ButtonRole::Grab); }
uint32_t grabHeld(const TaskWork* tw) { return Held(tw, ButtonRole::Grab); }

// Her collision record reports a side contact while she is not hurt.
bool wallContact(const TaskWork* tw, Mode mode) {
    const CollisionInfo* c = tw->collision;
    // Both bits of 0x14 must be set: flags of 0x10 or 0x04 alone are no contact.
    if (c == nullptr || (c->flags & 0x14) != 0x14 || (tw->flags & kPlayerDamaged)) return false;
    // The other record, its entry index and its entry array are each tested before the entry is
    // addressed, so e is null when the contact can't be traced to one.
    const CollisionEntry* e = c->lastOther && c->lastOtherEntry >= 0 && c->lastOther->entries
                                  ? &c->lastOther->entries[c->lastOtherEntry]
                                  : nullptr;
    // An untraceable contact counts differently by mode. A run needs a known entry with a push bit
    // before it turns into pushing, while a push or pull already under way goes on without one and
    // ends only for an entry with flag 0x2000.
    if (mode == kRun) return e && (e->push & 0x07);
    if (mode == kPushWall || mode == kPull) return e == nullptr || !(e->flags & 0x2000);
    return true;
}

} // namespace

// ---- the shared checks ----

bool RynCheckFall(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    (void)mw;
    if (OnGround(tw)) return false;
    // The attack flag is tested before heldObject, so an attacking fall becomes kJump and drops
    // nothing here. Otherwise only a liftable object stays in her hands on the way down; another
    // one is dropped before kFall is set.
    if (tw->flags & kPlayerAttack) {
        SetMode(tw, pw, kJump, -1);
    } else if (pw->heldObject && (SurfaceClass(tw) & kClassLiftable)) {
        SetMode(tw, pw, kHoldFall, 65);
    } else {
        if (pw->heldObject) RynDropHeld(tw, pw);
        SetMode(tw, pw, kFall, 18);
    }
    return true;
}

bool RynCheckJump(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    (void)mw;
    // In the second form a jump press belongs to RynCheckLeaveForm, so this check has to refuse
    // it.
    if (StateOf(pw).formState == 1) return false;
    const int32_t j = CheckJumpButton(tw);
    if (j == 0) return false;
    // Result 2 is the jump from panel to panel. It drops whatever she holds and, unlike the two
    // jumps below, sets no JumpSpeed.
    if (j == 2) {
        if (pw->heldObject) RynDropHeld(tw, pw);
        LightNextJumpPanel(tw);
        SetMode(tw, pw, kPanelJump, 73);
        tw->flags &= ~kPlayerGroundHeld;
        pw->jumpHoldCounter = 0;
        Sound(tw, 17);
        Sound(tw, 1279);
        return true;
    }
    // Only a liftable object goes up with her. With anything else in hand she lets go below and
    // makes the ordinary jump.
    if (pw->heldObject && (SurfaceClass(tw) & kClassLiftable)) {
        SetMode(tw, pw, kHoldJump, 63);
        pw->localSpeed.y = Value(pw, PhysParam::JumpSpeed);
        tw->flags &= ~kPlayerGroundHeld;
        pw->jumpHoldCounter = 0;
        Sound(tw, 17);
        return true;
    }
    if (pw->heldObject) RynDropHeld(tw, pw);
    SetMode(tw, pw, kJump, 14);
    // Leaving a moving support, she takes its displacement along as her motion vector. Slot 0
    // reads carry entry 0 and every other slot entry 1. A support without extWork gives nothing.
    if (Task* on = pw->standingOn; on && on->extWork) {
        const Vec3 v = on->extWork->Carry(SlotOf(tw) == 0 ? 0 : 1).displacement;
        SetPlayerMotionVector(SlotOf(tw), v.x, v.y, v.z);
    }
    pw->localSpeed.y = Value(pw, PhysParam::JumpSpeed);
    pw->motionFrameStep = 1.2f;
    tw->flags &= ~kPlayerGroundHeld;
    tw->flags |= kJumpFlags;
    // The hold counter restarts with each jump, because ContinueJumpHold decides from modeJump on
    // later passes whether the held button still adds lift.
    pw->jumpHoldCounter = 0;
    Sound(tw, 17);
    Sound(tw, 1279);
    return true;
}

bool RynCheckLeaveForm(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    (void)mw;
    State& s = StateOf(pw);
    if (s.formState != 1 || !(attackPressed(tw) || jumpPressed(tw))) return false;
    pw->localSpeed.x = 0.0f;
    pw->localSpeed.z = 0.0f;
    // The motion is stepped by hand from ten frames before its end. modeLeaveForm counts this
    // timer down and writes it to the motion frame, so the motion runs backwards.
    s.formTimer = FrameCountOf(pw, 41) - 10.0f;
    SetMode(tw, pw, kLeaveForm, 41);
    Sound(tw, 800);
    // The form ends here at the start of the motion, whereas RynCheckTakeForm leaves formState
    // alone and modeTakeForm sets it at the end of its motion.
    s.formState = 0;
    return true;
}

bool RynCheckTakeForm(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    (void)mw;
    if (StateOf(pw).formState == 1 || RynPickupCandidate == nullptr || !attackPressed(tw)) return false;
    pw->localSpeed.x = 0.0f;
    pw->localSpeed.z = 0.0f;
    // The candidate is a task, and this check ends it. Clearing the pointer straight after the
    // free keeps a later press from freeing the same task again.
    FreeTask(RynPickupCandidate);
    RynPickupCandidate = nullptr;
    SetMode(tw, pw, kTakeForm, 38);
    Sound(tw, 800);
    return true;
}

bool RynCheckGrab(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    (void)mw;
    if (!grabPressed(tw)) return false;
    const uint32_t cls = SurfaceClass(tw);
    const uint32_t facing = ClassifyFacingToHitNormal(tw);
    // A surface without class bits can't be grabbed, and the facing class must lie in 1 to 4.
    if (cls == 0 || facing < 1 || facing > 4) return false;
    // The classes are tried in the order heavy, liftable, pull, so a surface with several bits
    // acts as the first of them. Only the heavy case fills heldObject at once; a liftable object
    // is taken later by modeGrab, and a pull surface leads to kHang without an object.
    if (cls & kClassHeavy) {
        SetMode(tw, pw, kHang, 61);
        pw->heldObject = TouchedTask(tw);
        tw->flags |= kPlayerHolding;
    } else if (cls & kClassLiftable) {
        SetMode(tw, pw, kGrab, 43);
        // Forward speed is only capped, so a slower approach keeps its own speed.
        const float limit = Value(pw, PhysParam::SpeedThreshold9);
        if (pw->localSpeed.x > limit) pw->localSpeed.x = limit;
    } else if (cls & kClassPull) {
        SetMode(tw, pw, kHang, 61);
    } else {
        return false;
    }
    return true;
}

bool RynCheckTargetDash(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    (void)mw;
    if (!attackPressed(tw) || !(StateOf(pw).frameRequests & kTargetArmed)) return false;
    // Without a record she still aims, from where she stands. With one she is placed 6 from the
    // point and turned to it: a targetAngle of 0 gives yaw -16384 and a position 6 further along z
    // than the point, with the same x. Her height is left as it is.
    if (const RynTargetRecord* t = GetRynTargetRecord()) {
        tw->rotation.y = -t->targetAngle - 16384;
        tw->position.x = t->point.x + 6.0f * kvSin(t->targetAngle);
        tw->position.z = t->point.z + 6.0f * kvCos(t->targetAngle);
    }
    SetMode(tw, pw, kAim, 33);
    return true;
}

bool RynCheckBalance(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    (void)mw;
    State& s = StateOf(pw);
    if (!(s.frameRequests & kBalanceReached)) return false;
    tw->rotation.x = 0;
    tw->rotation.z = 0;
    // A small push in a random direction starts the wobble.
    const int32_t a = static_cast<int32_t>(Random01() * 65536.0f);
    // Sine and cosine of one angle share the push between the two axes, so its length is about 64
    // whatever the direction. An angle of 0 gives 0 on X and 64 on Z.
    s.tiltSpeedX = static_cast<int16_t>(kvSin(a) * 64.0f);
    s.tiltSpeedZ = static_cast<int16_t>(kvCos(a) * 64.0f);
    SetMode(tw, pw, kBalance, 35);
    return true;
}

bool RynCheckSwing(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (!attackPressed(tw)) return false;
    // modeSwing rewrites this table entry to 87 when the swing is not to become a spin, and the
    // change outlasts the swing. Each new swing therefore has to put 88 back before it starts.
    MotionTable()[86].followUp = 88;
    pw->localSpeed.x = 0.0f;
    pw->localSpeed.z = 0.0f;
    State& s = StateOf(pw);
    s.spinTurns = 0;
    RynSpinMissCounter = 0;
    SetMode(tw, pw, kSwing, 85);
    Sound(tw, 1288);
    if (tw->flags & kPlayerObjectSupport) PlayerMotion(mw)->force = {0.0f, 0.0f, 0.0f};
    return true;
}

bool RynCheckStop(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // The speed must be exactly 0, so she keeps her moving mode until the slowdown has finished.
    // On success something is always entered: the empty-handed stand, kHang for a held surface of
    // class 0xC00, or kHoldStand for another held object.
    if (StickInput(tw) || forward(pw) != 0.0f) return false;
    if (pw->heldObject == nullptr) {
        RynSetMode1(tw, mw, pw);
    } else if (SurfaceClass(tw) & 0xC00) {
        SetMode(tw, pw, kHang, 62);
    } else {
        SetMode(tw, pw, kHoldStand, 47);
    }
    return true;
}

bool RynCheckRunSwing(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    (void)mw;
    if (!attackPressed(tw)) return false;
    SetMode(tw, pw, kRunSmash, 93);
    Sound(tw, 1289);
    return true;
}

bool RynCheckAirSwing(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    (void)mw;
    if (!attackPressed(tw)) return false;
    StateOf(pw).hitSoundDone = 0;
    SetMode(tw, pw, kAirSwing, 99);
    Sound(tw, 1280);
    StartRumbleTimed(SlotOf(tw), 0);
    return true;
}

bool RynEndTargetAim(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // Aiming lasts while kTargetArmed is requested and neither attack nor jump is pressed. The
    // flag is read anew on each call, so losing it ends the aim without a button.
    if ((StateOf(pw).frameRequests & kTargetArmed) && !attackPressed(tw) && !jumpPressed(tw)) return false;
    RynSetMode1(tw, mw, pw);
    return true;
}

namespace {

// The swings' shock: a wave spawner 15 ahead of her and the shock sprites.
void swingShock(TaskWork* tw, PlayerWork* pw) {
    Vec3 ahead{15.0f, 0.0f, 0.0f};
    SetupObjectMatrix(tw, &ahead);
    const Vec3 p{tw->position.x + ahead.x, tw->position.y + ahead.y, tw->position.z + ahead.z};
    SpawnRynWaveSpawner(&p, tw->rotation.x, tw->rotation.z, 10, 1);
    DrawRynEffectModel(&p, tw->rotation.x, tw->rotation.z);
    Sound(tw, (pw->upgradeBits & kWeaponUpgrade) ? 797 : 796);
    StartRumbleTimed(SlotOf(tw), 0);
}

// The landing of the jumps and falls: false while she is in the air.
bool land(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (!OnGround(tw)) return false;
    tw->flags &= ~kJumpFlags;
    // The turn is tried first and needs forward speed above 0. Of the rest, only no stick together
    // with a speed of exactly 0 counts as standing; everything else lands running.
    if (AutoMoveArrived(tw) && forward(pw) > 0.0f) {
        SetMode(tw, pw, kTurn, 20);
    } else if (!StickInput(tw) && forward(pw) == 0.0f) {
        GroundAligned(tw, mw);
        // RynCheckStop picks the mode and its motion by what she holds, so the landing motion 1
        // has to be requested after it or it would be replaced.
        RynCheckStop(tw, mw, pw);
        pw->motion.requested = 1;
    } else {
        GroundAligned(tw, mw);
        SetMode(tw, pw, kRun, -1);
        RynActionStepG(tw, mw, pw);
    }
    return true;
}

void modeStand(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // Several checks answer the same press, so their order decides. Leaving the form precedes the
    // jump because a jump press triggers both. Taking the form and the target dash precede the
    // swing, which accepts any attack press and would swallow theirs. Falling comes before all the
    // buttons.
    if (first(tw, mw, pw,
              {takeRequest, RynCheckFall, RynCheckLeaveForm, RynCheckTakeForm, RynCheckJump, RynCheckGrab,
               RynCheckTargetDash, RynCheckBalance, RynCheckSwing}))
        return;
    // A lift does not return here. The test of kStand at the end keeps the run from replacing the
    // kLift just set when the stick is also given.
    if (CanPickUpAhead(tw, mw, pw) == 1) {
        SetMode(tw, pw, kLift, 81);
    } else if (IsGardenLevel() &&
               TryActionButton(tw, mw, pw,
                               static_cast<int32_t>(kStand) << 8 | static_cast<int32_t>(kGardenAction))) {
        SetMode(tw, pw, kGardenAction, 84);
        Sound(tw, 820);
        return;
    }
    if (ModeOf(tw) == kStand && (StickInput(tw) || forward(pw) != 0.0f)) SetMode(tw, pw, kRun, 9);
}

void modeRun(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (first(tw, mw, pw, {takeRequest, RynCheckFall, RynCheckLeaveForm, RynCheckJump})) return;
    // An attack press means the standing swing, the form or the dash up to this speed, and the
    // running smash above it. The balance check sits in the slow branch as well, so she can't
    // start balancing at full run.
    if (forward(pw) <= kSwingSpeedLimit) {
        if (first(tw, mw, pw, {RynCheckTakeForm, RynCheckTargetDash, RynCheckSwing, RynCheckBalance})) return;
    } else if (RynCheckRunSwing(tw, mw, pw)) {
        return;
    }
    if (RynCheckStop(tw, mw, pw)) return;
    if (wallContact(tw, kRun) && ClassifyFacingToHitNormal(tw) == 4) {
        SetMode(tw, pw, kPushWall, 22);
        return;
    }
    // A turn needs SpeedThreshold9 or more. Below it she stays in kRun without the turning motion.
    if (AutoMoveArrived(tw) && forward(pw) >= Value(pw, PhysParam::SpeedThreshold9)) {
        SetMode(tw, pw, kTurn, 20);
        Sound(tw, 18);
    }
}

void modePathLaunch(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    tw->flags &= ~kJumpFlags;
    // Every way out of this mode clears the riding flag: these checks, the loss of speed below and
    // the stop at the end. A new exit has to clear it too, or she would still count as riding.
    if (firstUnriding(tw, mw, pw, {takeRequest, RynCheckFall, RynCheckJump})) return;
    if (forward(pw) < Value(pw, PhysParam::SpeedThreshold9)) {
        SetMode(tw, pw, kRun, 9);
        tw->flags &= ~kPlayerRiding;
        return;
    }
    if (RynCheckStop(tw, mw, pw)) tw->flags &= ~kPlayerRiding;
}

// The path has tilted her and marked her as riding, so both are undone as she leaves it. Raising
// the jump flags and playing motion 14 give her the look and state of a jump.
void rolledOff(TaskWork* tw, PlayerWork* pw) {
    pw->motion.requested = 14;
    pw->motionFrameStep = 1.2f;
    tw->rotation.x = 0;
    tw->rotation.z = 0;
    tw->flags &= ~kPlayerRiding;
    tw->flags |= kJumpFlags;
}

void modePathPush(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (RynTakeRequest(tw, mw, pw)) {
        tw->flags &= ~kAirFlags;
        return;
    }
    // RynCheckFall has already set a falling mode with its motion, and rolledOff then replaces
    // only the motion and the flags. The order matters, since the other way round motion 18 would
    // win.
    if (RynCheckFall(tw, mw, pw)) {
        rolledOff(tw, pw);
        return;
    }
    if (forward(pw) < 1.85f) rolledOff(tw, pw);
}

void modeJump(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // A landing returns before the air swing check, so on that pass an attack press is not taken.
    // modeFall differs: it ignores the result of land and lets the swing replace the mode that
    // land chose.
    if (RynTakeRequest(tw, mw, pw) || land(tw, mw, pw)) return;
    if (RynCheckAirSwing(tw, mw, pw)) return;
    // The lift is added on each pass the hold continues, at 0.8 of its value here and 0.4 in a
    // carrying jump. A JumpHoldLift of 0.1 would add 0.08 a pass here and 0.04 with an object in
    // hand.
    if (ContinueJumpHold(tw, pw)) pw->localSpeed.y += Value(pw, PhysParam::JumpHoldLift) * 0.8f;
    // At the top of the jump the rising motion gives way to 17. The test for 14 leaves other
    // motions alone and makes the request once, as the motion no longer matches afterwards.
    if (motion(pw) == 14 && worldUp(mw) <= 0.0f) pw->motion.requested = 17;
}

void modeLaunched(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (worldUp(mw) <= 0.0f) SetMode(tw, pw, kFall, 17);
}

void modeFall(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (RynTakeRequest(tw, mw, pw)) return;
    land(tw, mw, pw);
    // The landing pass still takes an attack press.
    RynCheckAirSwing(tw, mw, pw);
}

void modeTurn(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (first(tw, mw, pw, {takeRequest, RynCheckFall, RynCheckJump})) return;
    if (motion(pw) != 20) RynSetMode1(tw, mw, pw);
}

void modePushWall(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // Each path that leaves this mode must stop sound 15; only the return that keeps her pushing
    // skips it.
    if (first(tw, mw, pw, {takeRequest, RynCheckJump, RynCheckFall, RynCheckStop})) {
        StopSoundById(15);
        return;
    }
    if (!wallContact(tw, kPushWall)) {
        RynDropHeld(tw, pw);
        SetMode(tw, pw, kRun, 9);
        StopSoundById(15);
        return;
    }
    // Class 4 keeps her pushing, and so does class 3 while she holds something. Otherwise an
    // object in hand leads to pulling and an empty hand to running: class 1 gives kPull with an
    // object and kRun without.
    const int32_t c = ClassifyStickToHitNormal(tw);
    const bool holding = pw->heldObject != nullptr;
    if (c == 4 || (c == 3 && holding)) return;
    if (c == 3 || !holding) {
        SetMode(tw, pw, kRun, 9);
    } else {
        SetMode(tw, pw, kPull, 56);
    }
    StopSoundById(15);
}

void modeHurt(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (RynTakeRequest(tw, mw, pw)) return;
    // While the blink timer still reads 120 the ground is not looked at, or a hit taken on the
    // ground would count as a landing at once.
    if (PlayerBlinkTimer(tw) == 120 || !OnGround(tw)) return;
    GroundAligned(tw, mw);
    if (!StickInput(tw) && forward(pw) == 0.0f) {
        RynCheckStop(tw, mw, pw);
        pw->motion.requested = 25;
    } else {
        SetMode(tw, pw, kRun, -1);
        RynActionStepG(tw, mw, pw);
    }
}

void modeMode12(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // RynCheckStop comes before the speed test because a speed of 0 would pass both. Without the
    // stick she stands, with it she runs on, and while the speed is negative she stays in this
    // mode.
    if (first(tw, mw, pw, {takeRequest, RynCheckFall, RynCheckJump, RynCheckStop})) return;
    if (forward(pw) >= 0.0f) {
        SetMode(tw, pw, kRun, -1);
        RynActionStepG(tw, mw, pw);
    }
}

void modeBounce(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (RynCheckFall(tw, mw, pw)) return;
    if (motion(pw) != 30 && motion(pw) != 31) RynSetMode1(tw, mw, pw);
}

void modeTakeForm(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (RynTakeRequest(tw, mw, pw)) return;
    // The form takes hold only when the motion has run out to 0. A request accepted before that
    // returns first and leaves formState as it was.
    if (motion(pw) == 0) {
        RynSetMode1(tw, mw, pw);
        StateOf(pw).formState = 1;
    }
}

void modeLeaveForm(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    State& s = StateOf(pw);
    // One frame is taken off per pass, before the request check. With a motion of 40 frames the
    // timer starts at 30, the first pass here shows frame 29, and the 29th reaches 1 and ends the
    // mode.
    s.formTimer -= 1.0f;
    pw->motion.frame = s.formTimer;
    if (RynTakeRequest(tw, mw, pw)) return;
    if (s.formTimer > 1.0f) return;
    // The follower comes out again 7.5 ahead of her.
    const Vec3 p{tw->position.x + 7.5f * kvCos(tw->rotation.y), tw->position.y,
                 tw->position.z - 7.5f * kvSin(tw->rotation.y)};
    // The offset follows her yaw, with z counted negative: yaw 0 puts the point at x + 7.5 and a
    // quarter turn of 16384 puts it at z - 7.5.
    SpawnRynEffectAt(&p);
    RynSetMode1(tw, mw, pw);
}

void modeSwing(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (first(tw, mw, pw, {takeRequest, RynCheckFall})) return;
    State& s = StateOf(pw);
    const uint16_t m = motion(pw);
    s.propScaleTarget = m == 87 ? 0.0f : 1.0f;
    // The window is one frame wide, so with a step of one frame the shock comes on a single pass:
    // frame 3 makes it and frame 4 no longer does.
    if (m == 86 && pw->motion.frame >= 3.0f && pw->motion.frame < 4.0f) swingShock(tw, pw);
    if (m == 0) {
        RynSetMode1(tw, mw, pw);
        return;
    }
    // Motion 88 is reached as the follow-up of 86, and that is the sign to hand over to the spin.
    // spinActive is cleared so that RynSpinStep does not find the value of an earlier spin.
    if (m == 88) {
        s.spinActive = 0;
        Enter(tw, kSpin);
        return;
    }
    // This is tested on each pass of the swing, and nothing here turns 87 back into 88. Letting go
    // of attack for one pass before 86 ends is therefore enough to lose the spin, even if the
    // button is pressed again.
    if (!(pw->upgradeBits & kAttachmentUpgrade) || !attackHeld(tw)) MotionTable()[86].followUp = 87;
    // A further swing can be chained only after motion 86 is over. A press during 85 or 86 is not
    // taken, so the swing can't restart itself midway.
    if (m > 86) RynCheckSwing(tw, mw, pw);
}

void modeRunSmash(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (RynTakeRequest(tw, mw, pw)) return;
    State& s = StateOf(pw);
    const uint16_t m = motion(pw);
    if (m == 93) {
        s.propScaleTarget = 1.0f;
        // The take-off belongs to the last two frames of motion 93: with 20 frames it needs a
        // frame above 18. The upward speed is 1.9 times that of a normal jump.
        if (pw->motion.frame > FrameCountOf(pw, 93) - 2.0f) {
            swingShock(tw, pw);
            pw->localSpeed.y = Value(pw, PhysParam::JumpSpeed) * 1.9f;
        }
        return;
    }
    // Motions 94 to 97 are the flight. Landing ends it in a stand or a run, and until then an
    // attack press can turn it into an air swing.
    if (m >= 94 && m <= 97) {
        s.propScaleTarget = 0.0f;
        if (OnGround(tw)) {
            GroundAligned(tw, mw);
            if (!RynCheckStop(tw, mw, pw)) {
                SetMode(tw, pw, kRun, -1);
                RynActionStepG(tw, mw, pw);
            } else {
                pw->motion.requested = 1;
            }
        } else {
            RynCheckAirSwing(tw, mw, pw);
        }
        return;
    }
    // Both the target and the present scale go to 0, so no remainder of the weapon scale is left
    // once the flight motions are over.
    s.propScaleTarget = 0.0f;
    s.propScale = 0.0f;
    if (m == 98) return;
    if (!OnGround(tw)) {
        SetMode(tw, pw, kJump, 18);
        // The hold counter enters kJump at its limit instead of at 0 as after a button jump, since
        // this jump was not started by holding the button.
        pw->jumpHoldCounter = static_cast<uint16_t>(pw->params.jumpHoldLimit);
    } else {
        RynSetMode1(tw, mw, pw);
    }
}

void modeAirSwing(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (RynTakeRequest(tw, mw, pw)) return;
    State& s = StateOf(pw);
    const uint16_t m = motion(pw);
    if (m == 100) {
        if (OnGround(tw)) {
            RynSetMode1(tw, mw, pw);
        } else {
            SetMode(tw, pw, kFall, -1);
        }
        return;
    }
    if (!OnGround(tw)) {
        // The weapon is shown until two frames before the end of motion 99. Target and scale are
        // set together, so it appears and vanishes at once.
        const bool swinging = m == 99 && pw->motion.frame < FrameCountOf(pw, 99) - 2.0f;
        s.propScaleTarget = s.propScale = swinging ? 1.0f : 0.0f;
        return;
    }
    GroundAligned(tw, mw);
    // Enter names a mode but no motion, so the landing motion 101 is requested separately and
    // plays on in kStand.
    pw->motion.requested = 101;
    Enter(tw, kStand);
}

// The grab of mode 23: from frame 12 she takes a liftable object she faces.
void modeGrab(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (first(tw, mw, pw, {request, RynCheckFall})) return;
    // The contact is kept up while she reaches, because from frame 12 on the surface under her
    // hands decides whether she holds the object or goes back to standing.
    PlayerKeepPushContact(tw, mw);
    if (pw->motion.frame < 12.0f) return;
    if (ClassifyFacingToHitNormal(tw) == 4 && (SurfaceClass(tw) & kClassLiftable)) {
        Enter(tw, kHoldStand);
        Sound(tw, 1283);
        Task* object = TouchedTask(tw);
        // The touched task can be null even here, which is why its work is tested before it is
        // marked. If it is null, heldLost sends her back to kStand from modeHoldStand unless a
        // request or a fall comes first.
        pw->heldObject = object;
        if (object && object->work) object->work->flags |= 0x1000;
        tw->flags = static_cast<uint16_t>((tw->flags | kPlayerHolding) & ~0x0008);
    } else {
        Enter(tw, kStand);
    }
}

bool heldLost(const PlayerWork* pw) {
    // An object can disappear while she carries it, so the task, its work and its motion work must
    // all be present. The callers then clear heldObject and the holding flag themselves, as there
    // is no complete object left to put down.
    const Task* h = pw->heldObject;
    return h == nullptr || h->work == nullptr || h->motionWork == nullptr;
}

void modePutDown(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (first(tw, mw, pw, {request, RynCheckFall})) return;
    RynThrowHeld(tw, mw, pw);
    const uint16_t m = motion(pw);
    if (m != 67 && m != 68 && m != 71) RynSetMode1(tw, mw, pw);
}

void modeHoldStand(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (first(tw, mw, pw, {takeRequestHolding, RynCheckFall})) return;
    if (heldLost(pw)) {
        pw->heldObject = nullptr;
        tw->flags &= ~kPlayerHolding;
        SetMode(tw, pw, kStand, 2);
        return;
    }
    // The object's work is read without a test because heldLost has just ruled out null. Winding
    // is tried before throwing and walking, since the held stick would otherwise start the walk.
    if (grabHeld(tw) && StickInput(tw) && pw->heldObject->work->spareByteA == 4) {
        SetMode(tw, pw, kWind, 58);
        return;
    }
    if (first(tw, mw, pw, {RynCheckThrow, RynCheckJump})) return;
    if (StickInput(tw)) SetMode(tw, pw, kHoldWalk, 48);
}

bool RynCheckHang(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    const uint32_t cls = SurfaceClass(tw);
    if (!grabHeld(tw)) {
        // Letting go of the grab button over a liftable surface goes on to picking it up. Over any
        // other surface she drops what she has and stands.
        if (cls & kClassLiftable) {
            SetMode(tw, pw, kGrab, 43);
        } else {
            RynDropHeld(tw, pw);
            Enter(tw, kStand);
        }
        return true;
    }
    // Class 0 leaves her hanging, and false lets modeHang try the jump. Any other class switches:
    // a pull surface gives kPushKind7 whatever the direction, otherwise class 4 pushes and the
    // rest pull.
    if (ClassifyStickToHitNormal(tw) == 0) return false;
    if (cls & kClassPull) {
        SetMode(tw, pw, kPushKind7, 57);
    } else if (ClassifyStickToHitNormal(tw) == 4) {
        SetMode(tw, pw, kPushWall, 23);
    } else {
        SetMode(tw, pw, kPull, 56);
    }
    (void)mw;
    return true;
}

void modeHang(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (!RynCheckHang(tw, mw, pw)) RynCheckJump(tw, mw, pw);
}

void modeHoldWalk(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (RynTakeRequestHolding(tw, mw, pw)) return;
    if (heldLost(pw)) {
        pw->heldObject = nullptr;
        tw->flags &= ~kPlayerHolding;
        SetMode(tw, pw, kRun, 9);
        return;
    }
    if (firstUnriding(tw, mw, pw, {RynCheckFall, RynCheckJump, RynCheckThrow, RynCheckStop})) return;
    if (AutoMoveArrived(tw) && forward(pw) >= Value(pw, PhysParam::SpeedThreshold9)) {
        SetMode(tw, pw, kHoldTurn, 45);
        Sound(tw, 18);
        tw->flags &= ~kPlayerRiding;
    }
}

void modeHoldTurn(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (first(tw, mw, pw, {takeRequestHolding, RynCheckFall, RynCheckJump})) return;
    if (forward(pw) <= 0.0f && AutoMoveArrived(tw)) {
        SetMode(tw, pw, kHoldWalk, 46);
        // The move step runs before wantedYaw is read, and her yaw is then set to it directly, so
        // she walks off already facing the new way.
        PlayerMoveStepE(tw, mw, pw);
        tw->rotation.y = PlayerMotion(mw)->wantedYaw;
        return;
    }
    if (motion(pw) != 45) SetMode(tw, pw, kHoldStand, 47);
}

// The landing of the carry jumps and falls.
bool holdLand(TaskWork* tw, MotionWork* mw, PlayerWork* pw, bool clearJump) {
    if (!OnGround(tw)) return false;
    if (AutoMoveArrived(tw) && forward(pw) > 0.0f) {
        SetMode(tw, pw, kHoldTurn, 45);
        if (clearJump) tw->flags &= ~kJumpFlags;
    } else if (!StickInput(tw) && forward(pw) == 0.0f) {
        // The falling speed is read before RynCheckStop and the motion is set after it, because
        // that check requests a motion of its own. A velocity of -3 gives the soft landing 47; -5
        // and faster give 66.
        const uint16_t landing = worldUp(mw) > -5.0f ? 47 : 66;
        RynCheckStop(tw, mw, pw);
        pw->motion.requested = landing;
    } else {
        SetMode(tw, pw, kHoldWalk, -1);
        RynActionStepG(tw, mw, pw);
    }
    return true;
}

void modeHoldFall(TaskWork* tw, MotionWork* mw, PlayerWork* pw, bool jumping) {
    if (RynTakeRequestHolding(tw, mw, pw)) return;
    if (heldLost(pw)) {
        pw->heldObject = nullptr;
        tw->flags &= ~kPlayerHolding;
        SetMode(tw, pw, kHoldJump, 14);
        return;
    }
    if (holdLand(tw, mw, pw, jumping)) return;
    // Only the jump form of this method adds lift. A fall with an object shares the rest of the
    // steps but can't be prolonged by the button.
    if (jumping && ContinueJumpHold(tw, pw)) pw->localSpeed.y += Value(pw, PhysParam::JumpHoldLift) * 0.4f;
    if (RynCheckThrow(tw, mw, pw)) {
        tw->flags &= ~kPlayerRiding;
        return;
    }
    if (jumping && worldUp(mw) <= 0.0f) SetMode(tw, pw, kHoldFall, 64);
}

void modeHoldLaunched(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (worldUp(mw) <= 0.0f) SetMode(tw, pw, kHoldFall, 64);
}

void modePull(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (first(tw, mw, pw, {takeRequest, RynCheckJump, RynCheckFall})) return;
    if (!grabHeld(tw)) {
        RynSetMode1(tw, mw, pw);
        RynDropHeld(tw, pw);
        return;
    }
    if (!wallContact(tw, kPull)) {
        RynDropHeld(tw, pw);
        return;
    }
    const int32_t c = ClassifyStickToHitNormal(tw);
    const bool holding = pw->heldObject != nullptr;
    // With an object in hand class 0 rests in kHang, and classes other than 0 and 4 ask for the
    // pull again. Class 4 pushes with or without an object; all else without one ends in kRun.
    if (c == 0 && holding) {
        SetMode(tw, pw, kHang, 62);
    } else if (c == 4) {
        SetMode(tw, pw, kPushWall, 22);
    } else if (c != 0 && holding) {
        SetMode(tw, pw, kPull, 56);
    } else {
        SetMode(tw, pw, kRun, 9);
    }
}

void modeAirThrow(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (request(tw, mw, pw)) return;
    if (OnGround(tw)) {
        const bool holding = pw->heldObject != nullptr;
        if (AutoMoveArrived(tw) && forward(pw) > 0.0f) {
            SetMode(tw, pw, kHoldTurn, 45);
        } else if (!StickInput(tw) && forward(pw) == 0.0f) {
            // Without stick or speed, a fall of -5 or faster is a hard landing, which plays 66
            // with an object and 19 without. A soft one plays 47 with an object, and without one
            // enters kStand with no motion named.
            const bool hard = worldUp(mw) <= -5.0f;
            if (holding) {
                SetMode(tw, pw, kHoldStand, hard ? 66 : 47);
            } else if (hard) {
                SetMode(tw, pw, kStand, 19);
            } else {
                Enter(tw, kStand);
                RynCommonStep(tw, mw, pw);
            }
        } else {
            GroundAligned(tw, mw);
            SetMode(tw, pw, holding ? kHoldWalk : kRun, -1);
            RynActionStepG(tw, mw, pw);
        }
        return;
    }
    // The throw is stepped on each pass in the air. She starts to fall only on a pass that did not
    // throw and once motions 69 and 70 are both over.
    const bool thrown = RynThrowHeld(tw, mw, pw);
    if (!thrown && motion(pw) != 69 && motion(pw) != 70) SetMode(tw, pw, kFall, 18);
}

void modePushKind7(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (first(tw, mw, pw, {takeRequestHolding, RynCheckFall, RynCheckJump})) return;
    if (!IsTouchingKind7Object(tw)) {
        RynSetMode1(tw, mw, pw);
        RynDropHeld(tw, pw);
        return;
    }
    if (!StickInput(tw)) SetMode(tw, pw, kHang, 62);
}

void modeWind(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (first(tw, mw, pw, {takeRequestHolding, RynCheckFall, RynCheckJump})) return;
    const Task* h = pw->heldObject;
    // The object must still exist and still have spareByteA 4, the value modeHoldStand asked for
    // on the way in. The null tests come first because the byte is read through them.
    if (h == nullptr || h->work == nullptr || h->work->spareByteA != 4) {
        RynSetMode1(tw, mw, pw);
        RynDropHeld(tw, pw);
        return;
    }
    if (!StickInput(tw)) SetMode(tw, pw, kHoldStand, 60);
}

// The hanging modes: a request, a jump off or losing the path end them.
bool hangEnds(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (RynTakeRequest(tw, mw, pw)) return true;
    if (RynCheckJump(tw, mw, pw)) {
        tw->flags &= ~kPlayerRiding;
        return true;
    }
    // The riding flag is what keeps her hanging: once it is gone the path is lost and she falls.
    // The jump above clears it itself, since that leaves the path while the flag is still set.
    if (tw->flags & kPlayerRiding) return false;
    SetMode(tw, pw, kFall, 18);
    return true;
}

void modeClampHang(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (hangEnds(tw, mw, pw)) return;
    int32_t angle = 0;
    // The stick must point within a quarter turn of her facing. A difference of 16383 starts the
    // movement, 16384 does not, and then she goes on hanging.
    if (GetPlayerAnalogInput(tw, &angle, nullptr) && AngleAbsDiff(angle, tw->rotation.y) <= 16383) {
        pw->localSpeed.x = 0.1875f;
        Enter(tw, kClampMove);
    }
}

void modeClampMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) { hangEnds(tw, mw, pw); }

void modePathHang(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (hangEnds(tw, mw, pw)) return;
    int32_t angle = 0;
    if (GetPlayerAnalogInput(tw, &angle, nullptr)) {
        const int32_t cameraYaw = CameraView ? CameraView->rotation.y : 0;
        // The stick is compared with a direction that turns with the camera, so left and right
        // stay as the player sees them. With a camera yaw of 0, a stick angle of 49152 moves her
        // forward and 16384, half a turn away, backward. Without a camera view the yaw counts as
        // 0.
        pw->localSpeed.x = AngleAbsDiff(49152 - cameraYaw, angle) > 16383 ? -0.1875f : 0.1875f;
    }
}

void modePanelJump(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (RynTakeRequest(tw, mw, pw) || !OnGround(tw)) return;
    // Both the local speed and the world velocity are cleared, or what remained of either would
    // carry her off the panel she landed on.
    pw->localSpeed = {0.0f, 0.0f, 0.0f};
    PlayerMotion(mw)->velocity = {0.0f, 0.0f, 0.0f};
    if (CheckJumpPanelContact(tw)) {
        SetMode(tw, pw, kPanelStand, 74);
    } else {
        SetMode(tw, pw, kStand, 2);
    }
}

void modePanelStand(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (RynTakeRequest(tw, mw, pw)) return;
    // Contact is tested before the button, so a press made after she has left the panels only
    // leads to standing.
    if (CheckJumpPanelContact(tw) == 0) {
        SetMode(tw, pw, kStand, 2);
    } else if (CheckJumpButton(tw) == 2) {
        LightNextJumpPanel(tw);
        SetMode(tw, pw, kPanelJump, 73);
    }
}

void modeCaught(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (RynTakeRequest(tw, mw, pw)) return;
    State& s = StateOf(pw);
    // Each pass with a new press takes off 20, however many of the masked buttons went down
    // together. From 100, presses alone free her on the fifth such pass. The mask of 7 keeps the
    // pad index within 0 to 7.
    if (PlayerPads[SlotOf(tw) & 7].pressed & 0x306FE) s.struggleCounter -= 20;
    if (s.struggleCounter < 1) RynSetMode1(tw, mw, pw);
}

void modeControlPath(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // She stays under script control for as long as a path is queued; a missing control record
    // counts as finished.
    if (tw->control && tw->control->pathQueue) return;
    GroundAligned(tw, mw);
    RynSetMode1(tw, mw, pw);
}

void modeRest(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    (void)mw;
    // No request table is run here, so kRequestLaunch28 is the one request this mode answers.
    if ((tw->flags & kPlayerRequestPending) && tw->subMode == kRequestLaunch28) {
        SetMode(tw, pw, kLaunched, 16);
        tw->flags &= ~kAirFlags;
    }
}

// The garden lift: from frame 6 she holds a creature she faces.
bool RynCheckLift(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerKeepPushContact(tw, mw);
    if (pw->motion.frame < 6.0f) return false;
    const uint32_t cls = SurfaceClass(tw);
    if (ClassifyFacingToHitNormal(tw) == 4 && (cls & kClassLiftable)) {
        Enter(tw, kLiftHold);
    } else if (cls != 0) {
        // Touching something she can't take ends the lift. Touching nothing returns false, so the
        // motion goes on and the test is made again on the next pass.
        Enter(tw, kStand);
    } else {
        return false;
    }
    return true;
}

void modeLift(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    first(tw, mw, pw, {takeRequest, RynCheckFall, RynCheckJump, RynCheckLift});
}

void modeLiftHold(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (first(tw, mw, pw, {takeRequest, RynCheckFall, RynCheckJump})) return;
    if (CanPickUpAhead(tw, mw, pw) == 0 || StickInput(tw)) Enter(tw, kLiftPut);
}

void modeUntilMotionEnds(TaskWork* tw, MotionWork* mw, PlayerWork* pw, uint16_t m, bool jumpCheck) {
    if (first(tw, mw, pw, {takeRequest, RynCheckFall})) return;
    if (jumpCheck && RynCheckJump(tw, mw, pw)) return;
    // The mode lasts as long as its motion is the requested one. Whatever replaces it, a follow-up
    // or 0, returns her to the normal stand.
    if (motion(pw) != m) RynSetMode1(tw, mw, pw);
}

void modeFreeMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    (void)mw;
    if (PlayerPads[0].pressed & 0x0004) SetMode(tw, pw, kRun, 9);
}

// Garden levels: whether she stands facing something she could pick up.
void reportGardenTarget(TaskWork* tw) {
    const Mode m = ModeOf(tw);
    uint32_t value = 0;
    // The value is 0 outside these modes, 2 while she is ready but has nothing in reach, and 1
    // with a target. The range test relies on the lift modes standing together in the enumeration,
    // from kLift to kGardenAction.
    if (m == kStand || (m >= kLift && m <= kGardenAction)) {
        value = 2;
        const uint32_t facing = ClassifyFacingToHitNormal(tw);
        if (OnGround(tw) && (SurfaceClass(tw) & 0x200) && facing >= 1 && facing <= 4) {
            const TaskWork* t = FindTargetInCone(tw, tw->rotation.y, 8192, 0);
            // The target must also be at nearly her own height: 1.4 above or below counts, 1.5
            // does not. Without a target in the cone the value stays 2.
            if (t && std::fabs(t->position.y - tw->position.y) < 1.499f) value = 1;
        }
    }
    SetPlayerSlotValue(SlotOf(tw), value);
}

} // namespace

} // namespace ryn

using namespace ryn;

void RynActionHandler(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // The report comes before the damage check, so the slot value is refreshed even on a pass that
    // damage cuts short.
    if (IsGardenLevel()) reportGardenTarget(tw);
    if (RynCheckDamage(tw, mw, pw)) return;
    // The mode is read once, after damage has had its chance to return. A mode entered by one of
    // these methods has its own transitions checked on the next pass, not on this one.
    switch (ModeOf(tw)) {
    case kStand: modeStand(tw, mw, pw); break;
    case kRun: modeRun(tw, mw, pw); break;
    case kPathLaunch: modePathLaunch(tw, mw, pw); break;
    case kPathPush: modePathPush(tw, mw, pw); break;
    case kJump: modeJump(tw, mw, pw); break;
    case kLaunched:
    case kDashLaunched: modeLaunched(tw, mw, pw); break;
    case kFall: modeFall(tw, mw, pw); break;
    case kTurn: modeTurn(tw, mw, pw); break;
    case kPushWall: modePushWall(tw, mw, pw); break;
    case kHurt: modeHurt(tw, mw, pw); break;
    case kMode12: modeMode12(tw, mw, pw); break;
    case kPose: request(tw, mw, pw); break;
    case kBounce: modeBounce(tw, mw, pw); break;
    case kAim:
        if (!RynTakeRequest(tw, mw, pw)) RynEndTargetAim(tw, mw, pw);
        break;
    case kBalance:
        // The fall from balance is looked at only when neither a request nor a jump has switched,
        // so a jump in time saves her from it.
        if (!first(tw, mw, pw, {takeRequest, RynCheckJump})) RynCheckBalanceFall(tw, mw, pw);
        break;
    case kTakeForm: modeTakeForm(tw, mw, pw); break;
    case kLeaveForm: modeLeaveForm(tw, mw, pw); break;
    case kSwing: modeSwing(tw, mw, pw); break;
    case kSpin: RynSpinStep(tw, mw, pw); break;
    case kRunSmash: modeRunSmash(tw, mw, pw); break;
    case kAirSwing: modeAirSwing(tw, mw, pw); break;
    case kGrab: modeGrab(tw, mw, pw); break;
    case kPutDown:
    case kThrowRun: modePutDown(tw, mw, pw); break;
    case kHoldStand: modeHoldStand(tw, mw, pw); break;
    case kHang: modeHang(tw, mw, pw); break;
    case kHoldWalk: modeHoldWalk(tw, mw, pw); break;
    case kHoldTurn: modeHoldTurn(tw, mw, pw); break;
    case kHoldFall: modeHoldFall(tw, mw, pw, false); break;
    case kHoldJump: modeHoldFall(tw, mw, pw, true); break;
    case kHoldLaunched:
    case kHoldDashLaunched: modeHoldLaunched(tw, mw, pw); break;
    case kPull: modePull(tw, mw, pw); break;
    case kAirThrow: modeAirThrow(tw, mw, pw); break;
    case kPushKind7: modePushKind7(tw, mw, pw); break;
    case kWind: modeWind(tw, mw, pw); break;
    case kClampHang: modeClampHang(tw, mw, pw); break;
    case kClampMove:
    case kPathMove: modeClampMove(tw, mw, pw); break;
    case kPathHang: modePathHang(tw, mw, pw); break;
    case kPanelJump: modePanelJump(tw, mw, pw); break;
    case kPanelStand: modePanelStand(tw, mw, pw); break;
    case kCaught: modeCaught(tw, mw, pw); break;
    case kControlPath: modeControlPath(tw, mw, pw); break;
    case kRest: modeRest(tw, mw, pw); break;
    case kLift: modeLift(tw, mw, pw); break;
    case kLiftHold: modeLiftHold(tw, mw, pw); break;
    // The jump check is the difference between the two: she can jump out of putting down, but the
    // garden action plays on until its motion, a request or a fall ends it.
    case kLiftPut: modeUntilMotionEnds(tw, mw, pw, 83, true); break;
    case kGardenAction: modeUntilMotionEnds(tw, mw, pw, 84, false); break;
    case kFreeMove: modeFreeMove(tw, mw, pw); break;
    default: break; // 46 and 47 have no transition of their own
    }
}
