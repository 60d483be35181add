// ZibexRunActions: the prologue of every pass (garden hold state, damage),
// the checks the modes share and the decisions of each mode.
#include <cmath>

#include "characters/frame/mode_rows.h"
#include "characters/zibex/zibex.h"
#include "characters/zibex/zibex_local.h"
#include "objects/common/jump_panels.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "events/player_control.h"
#include "frontend/menus/menus.h"
#include "objects/common/object_helpers.h"
#include "objects/common/rings.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/player_input.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"

namespace zibex {

// ---- small shared helpers ----

// The robot double is played while the select menu's second-form flag
// (MetalZibexFlag) is set.
bool IsMetal() { return ZibexSecondFormFlag != 0; }
// Tests the upgrade bit afresh on each call. While it is set, Request sends events to the super
// form's handler and damagePrologue takes its early way out.
bool InSuperForm(const PlayerWork* pw) { return (pw->upgradeBits & kUpgradeSuper) != 0; }
uint8_t SlotOf(const TaskWork* tw) { return PlayerSlotOf(tw); }

// Picks the sound number by who is played: n for Zibex, metal for the robot double. A number of 0
// or less plays nothing, so a caller can leave one of the two silent.
void Sound(TaskWork* tw, int32_t n, int32_t metal) {
    const int32_t s = IsMetal() ? metal : n;
    if (s > 0) PlaySound(s, tw, 0, 0);
}

void SetMotion(PlayerWork* pw, int32_t m) { pw->motion.requested = static_cast<uint16_t>(m); }
uint16_t RequestedMotion(const PlayerWork* pw) { return pw->motion.requested; }

void Halt(MotionWork* mw, PlayerWork* pw) { ClearObjectMotion(mw, pw); }
void Stop(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    tw->rotation.x = 0;
    tw->rotation.z = 0;
    ClearObjectMotion(mw, pw);
}

// Enters the mode, then requests the motion. A negative motion keeps the one already requested, as
// pickUpAction does with -1 on its way to kGarden72. The mode is entered even when the slot has no
// player record; only the motion request is skipped then.
void SetMode(TaskWork* tw, Mode mode, int32_t motion) {
    Enter(tw, mode);
    if (PlayerWork* pw = PlayerWorks[SlotOf(tw) & 7]) {
        if (motion >= 0) SetMotion(pw, motion);
    }
}

// Returns the matching button bits rather than 0 or 1, so test the result against zero and do not
// compare it with 1. Held reports the button on each pass it stays down; Pressed reads the pad's
// separate pressed word.
uint32_t Held(const TaskWork* tw, int role) { return PlayerPads[SlotOf(tw) & 7].held & ButtonRoleMasks[role]; }
uint32_t Pressed(const TaskWork* tw, int role) { return PlayerPads[SlotOf(tw) & 7].pressed & ButtonRoleMasks[role]; }
bool StickInput(const TaskWork* tw) { return GetPlayerAnalogInput(tw, nullptr, nullptr) != 0; }

float WalkThreshold(const PlayerWork* pw) { return pw->physics[PhysParam::SpeedThreshold9]; }
float JogThreshold(const PlayerWork* pw) { return pw->physics[PhysParam::SpeedThreshold10]; }
float RunThreshold(const PlayerWork* pw) { return pw->physics[PhysParam::SpeedThreshold11]; }
// Reads the PathRideSpeed entry of the physics record, so tuning that entry moves this threshold
// too.
float TopRunThreshold(const PlayerWork* pw) { return pw->physics[PhysParam::PathRideSpeed]; }
float JumpSpeed(const PlayerWork* pw) { return pw->physics[PhysParam::JumpSpeed]; }
float JumpHoldBoost(const PlayerWork* pw) { return pw->physics[PhysParam::JumpHoldLift]; }
float SlideThreshold(const PlayerWork* pw) { return pw->physics[PhysParam::SlideSpeed]; }

namespace {

constexpr uint16_t kAttackAndBall = kPlayerAttack | kPlayerJumpBall;

bool onGround(const TaskWork* tw) { return (tw->flags & kPlayerGroundAny) != 0; }

// The object touched last, as a task.
Task* touchedTask(const TaskWork* tw) {
    // Null when there is no collision record or no last contact, so callers that need a task must
    // test the result.
    const CollisionInfo* c = tw->collision;
    return c && c->lastOther ? c->lastOther->owner : nullptr;
}

// The class of what he holds (GetObjectSurfaceClass reads the player's record).
bool holdingLiftable(TaskWork* tw, PlayerWork* pw) {
    return pw->heldObject && (GetObjectSurfaceClass(tw) & kClassLiftable);
}

bool motionEnded(const PlayerWork* pw, uint16_t m) { return PlayerMotionEnded(pw, m); }

// Stores, for the garden code, whether he stands before a creature he may
// pick up (1), stands before something else (2) or neither (0).
void gardenHoldState(TaskWork* tw) {
    if (!IsGardenLevel()) return;
    uint32_t value = 0;
    // The range test relies on kPickUp to kGarden74 being consecutive values with only garden
    // modes between them; a mode inserted there would count as resting.
    const bool resting = ModeOf(tw) == kStand || (ModeOf(tw) >= kPickUp && ModeOf(tw) <= kGarden74);
    if (resting && onGround(tw)) {
        value = 2;
        const uint32_t facing = ClassifyFacingToHitNormal(tw);
        if ((GetObjectSurfaceClass(tw) & kClassLiftable) && facing >= 1 && facing <= 4) {
            const TaskWork* t = FindTargetInCone(tw, tw->rotation.y, 8192, 0);
            // The height check keeps out a target on another level: with him at y 10, a target at
            // 11 gives 1, and one at 12 leaves the value at 2.
            if (t && std::fabs(t->position.y - tw->position.y) < 1.499f) value = 1;
        }
    }
    // Written on every pass in a garden, 0 included, so the value from an earlier pass does not
    // linger once he walks off or leaves the ground.
    SetPlayerSlotValue(SlotOf(tw), value);
}

void damagePrologue(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // A reference, so the writes below change the player's stored timer itself.
    uint16_t& blink = PlayerBlinkTimer(tw);
    // For the super form the damage check still runs, but its result is ignored: no rings are lost
    // and nothing he holds is dropped here. With only the 0x8000 effect bit set the check is not
    // run at all. Either way the timer is cleared, so no blinking carries over.
    if (InSuperForm(pw) || (pw->effectBits & 0x8000)) {
        // The super form shrugs a hit off at half speed.
        if (InSuperForm(pw)) ZibexCheckDamage(tw, mw, pw);
        tw->flags |= kPlayerDamageTaken;
        tw->flags &= ~kPlayerDamaged;
        blink = 0;
        return;
    }
    // A hit that arrives while he blinks is discarded. On the last blinking pass the timer goes
    // from 1 to 0, and the test below then runs in that same pass, with the damaged flag already
    // cleared.
    if (blink != 0) {
        tw->flags &= ~kPlayerDamaged;
        --blink;
    }
    if (blink == 0 && ZibexCheckDamage(tw, mw, pw)) {
        tw->flags |= kPlayerDamageTaken;
        ClearCarryLink(tw, pw);
        tw->flags &= ~(kPlayerAttack | kPlayerLightDashArmed | kPlayerHolding | kPlayerRiding);
        // Either of these two effect bits takes the hit in place of his rings. Both are cleared
        // together, so having both set still covers one hit only.
        if (pw->effectBits & (0x0001 | 0x0002)) {
            pw->effectBits &= ~(0x0001 | 0x0002);
        } else {
            LosePlayerRings(SlotOf(tw));
        }
    } else if (blink == 0) {
        tw->flags &= ~kPlayerDamageTaken;
    }
}

// Shared end of the button jump, the carry jump and the panel jump. Call it after the mode is set;
// the hold counter restarts at 0 for each new jump.
void startJumpCommon(TaskWork* tw, PlayerWork* pw) {
    tw->flags &= ~kPlayerGroundHeld;
    pw->jumpHoldCounter = 0;
    Sound(tw, 17, 775);
}

// The stood-on object's motion, which a jump carries on.
void inheritStoodOnMotion(TaskWork* tw, PlayerWork* pw) {
    Task* on = pw->standingOn;
    if (on == nullptr || on->extWork == nullptr) return;
    // Slot 0 reads the object's first carry record and any other slot the second, so the
    // displacement handed on is the one kept for this player.
    const Vec3 d = on->extWork->Carry(SlotOf(tw) == 0 ? 0 : 1).displacement;
    SetPlayerMotionVector(SlotOf(tw), d.x, d.y, d.z);
}

} // namespace

// ---- shared checks ----

void ClearCarryLink(TaskWork* tw, PlayerWork* pw) {
    Task* h = pw->heldObject;
    const uint32_t cls = GetObjectSurfaceClass(tw); // while he still holds it
    tw->flags &= ~kPlayerHolding;
    // The link is cleared before the null tests below, so he is left holding nothing even when the
    // object's task or its work is already gone.
    pw->heldObject = nullptr;
    if (h == nullptr || h->work == nullptr) return;
    h->work->flags &= ~0x1000; // the object's hold bit
    if (cls & kClassLiftable) {
        // A small push away from him as it leaves his hands.
        Vec3 push{1.0f, 1.0f, 0.0f};
        SetupObjectMatrix(tw, &push);
        AddHeldObjectVelocity(h, push);
    }
}

// Runs one stand step at once, so the pass that stops him already stands him. A caller that wants
// a motion of its own must request it after this call, as Landing does.
void ZibexToStand(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    Enter(tw, kStand);
    pw->idleFrames = 0;
    ZibexStandStep(tw, mw, pw);
}

bool DashCheck(TaskWork* tw, MotionWork*, PlayerWork* pw) {
    // The dash goes off on release: nothing happens while the attack button is still down or when
    // no dash is armed. The armed flag is cleared below before a target is looked for, so one
    // charge gives one dash, whichever kind it turns out to be.
    if (Held(tw, ButtonRole::Attack) || !(tw->flags & kPlayerLightDashArmed)) return false;
    State& s = StateOf(pw);
    tw->flags &= ~kPlayerLightDashArmed;
    // Without the upgrade the search is skipped. A null target, from that or from an empty search,
    // leads to the straight dash further down.
    Task* target = (pw->upgradeBits & kUpgradeLightDashTarget) ? FindLightDashTarget(tw) : nullptr;
    if (target) {
        SetMode(tw, kLightDash, 15);
        pw->localSpeed.y = 8.0f;
        tw->flags |= kAttackAndBall;
        PlaySound(764, tw, 0, 0);
        SetLightDashCamera();
        s.attackCounter = 0;
        s.dashTarget = target;
        s.sameTargetPasses = 0;
        SetBodyStrength(tw, 3, 3);
        return true;
    }
    SetMode(tw, kStraightDash, 64);
    s.dashCounter = 10;
    s.actionTimer = 0;
    pw->localSpeed.x = 8.0f;
    tw->flags &= ~kPlayerAttack;
    tw->flags |= kPlayerJumpBall;
    PlaySound(764, tw, 0, 0);
    if (!IsMetal()) {
        StopSoundById(1227);
        PlaySound(1228, tw, 0, 0);
    }
    return true;
}

bool FallCheck(TaskWork* tw, MotionWork*, PlayerWork* pw) {
    if (onGround(tw)) return false;
    // The attack flag decides first, so a curled player stays curled: only the mode changes and
    // the motion is kept. Otherwise a liftable object stays in his hands, and anything else he
    // holds is let go before the plain fall.
    if (tw->flags & kPlayerAttack) {
        Enter(tw, kBallJump);
    } else if (holdingLiftable(tw, pw)) {
        SetMode(tw, kCarryFall, 57);
    } else {
        ClearCarryLink(tw, pw);
        SetMode(tw, kFall, 18);
    }
    return true;
}

bool JumpCheck(TaskWork* tw, MotionWork*, PlayerWork* pw) {
    const int32_t r = CheckJumpButton(tw);
    if (r == 0) return false;
    // Result 2 is the jump to a panel, which needs empty hands; any other non-zero result is an
    // ordinary jump. Only the ball jump takes on the motion of the object under him and sets the
    // attack flags; a carry jump does neither.
    if (r == 2) {
        ClearCarryLink(tw, pw);
        LightNextJumpPanel(tw);
        SetMode(tw, kPanelFlight, 73);
    } else if (holdingLiftable(tw, pw)) {
        SetMode(tw, kCarryJump, 55);
        pw->localSpeed.y = JumpSpeed(pw);
    } else {
        ClearCarryLink(tw, pw);
        SetMode(tw, kBallJump, 14);
        pw->localSpeed.y = JumpSpeed(pw);
        inheritStoodOnMotion(tw, pw);
        pw->motionFrameStep = 5.0f;
        tw->flags |= kAttackAndBall;
    }
    startJumpCommon(tw, pw);
    return true;
}

bool GrabCheck(TaskWork* tw, MotionWork*, PlayerWork* pw) {
    if (!Pressed(tw, ButtonRole::Grab)) return false;
    const uint32_t cls = GetObjectSurfaceClass(tw);
    const uint32_t facing = ClassifyFacingToHitNormal(tw);
    // Needs a touched object with a class and a facing from 1 to 4; a facing of 0 or above 4
    // refuses the grab.
    if (cls == 0 || facing < 1 || facing > 4) return false;
    // The order settles objects with several classes: grippable wins over liftable, and liftable
    // over pushable. Only the grippable case records the held object and sets the holding flag
    // here; a pushable one enters the same grip mode without either.
    if (cls & kClassGrippable) {
        SetMode(tw, kGrip, 53);
        pw->heldObject = touchedTask(tw);
        tw->flags |= kPlayerHolding;
    } else if (cls & kClassLiftable) {
        SetMode(tw, kLift, 33);
        if (pw->localSpeed.x > WalkThreshold(pw)) pw->localSpeed.x = WalkThreshold(pw);
    } else if (cls & kClassPushable) {
        SetMode(tw, kGrip, 53);
    } else {
        return false;
    }
    return true;
}

bool SpinDashCheck(TaskWork* tw, MotionWork*, PlayerWork* pw) {
    if (!Pressed(tw, ButtonRole::Attack)) return false;
    State& s = StateOf(pw);
    SetMode(tw, kCharge, 14);
    tw->flags |= kAttackAndBall;
    s.attackCounter = 0;
    // The charge starts from his present speed but never below 2: standing still gives 2, running
    // at 3.5 gives 3.5.
    s.chargeSpeed = pw->localSpeed.x > 2.0f ? pw->localSpeed.x : 2.0f;
    PlaySound3D(767, tw, 1, 0, 2);
    return true;
}

bool StopCheck(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // The speed must be exactly 0, so a small remaining speed, forward or backward, keeps him in
    // his mode. What he holds then picks the resting mode: stand, grip or hold.
    if (StickInput(tw) || pw->localSpeed.x != 0.0f) return false;
    if (pw->heldObject == nullptr) {
        ZibexToStand(tw, mw, pw);
    } else if (GetObjectSurfaceClass(tw) & (kClassGrippable | kClassPushable)) {
        SetMode(tw, kGrip, 54);
    } else {
        SetMode(tw, kHold, 37);
    }
    return true;
}

bool Landing(TaskWork* tw, MotionWork* mw, PlayerWork* pw, bool carrying) {
    if (!onGround(tw)) return false;
    const PlayerMotionWork* m = PlayerMotion(mw);
    if (SlotOf(tw) == 0) Sound(tw, 33, 778);
    // Cleared before the next mode is chosen, so he does not carry the attack or the ball into a
    // skid, a stand or a run.
    tw->flags &= ~kAttackAndBall;
    if (pw->localSpeed.x > 0.0f && AutoMoveArrived(tw)) {
        if (carrying) {
            SetMode(tw, kCarrySkid, 35);
        } else {
            SetMode(tw, kSkid, 20);
        }
        return true;
    }
    tw->rotation.x = m->tiltX;
    tw->rotation.z = m->tiltZ;
    // Read before StopCheck, which can run a stand step on the same motion work. A landing at -6
    // counts as hard and takes motion 58 or 19; one at -3 takes 37 or 2.
    const float upVelocity = m->velocity.y;
    if (StopCheck(tw, mw, pw)) {
        const bool hard = upVelocity <= -5.0f;
        if (carrying) {
            SetMotion(pw, hard ? 58 : 37);
        } else if (ModeOf(tw) == kStand) {
            SetMotion(pw, hard ? 19 : 2);
        }
    } else {
        Enter(tw, carrying ? kCarryRun : kRun);
        ZibexRunMotionBySpeed(tw, mw, pw);
    }
    return true;
}

// Exactly one handler sees a request. The super form comes first, so it also answers while he is
// holding something.
bool Request(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (InSuperForm(pw)) return ZibexHandleSuperRequest(tw, mw, pw) != 0;
    if (tw->flags & kPlayerHolding) return ZibexHandleCarryRequest(tw, mw, pw) != 0;
    return ZibexHandleRequest(tw, mw, pw) != 0;
}

} // namespace zibex

using namespace zibex;

namespace {

// The checks a mode runs in order, by letter: R request, D dash, F fall,
// J jump, G grab, S spin dash, T stop. True when one acted.
bool runChecks(const char* letters, TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // The letters' order is the priority, and the first check that acts ends the pass, since the
    // mode may have changed under the rest. FallCheck acts whenever he is off the ground, so
    // letters placed after F only run with ground under him: in "RDFJ" there is no jump in
    // mid-air.
    for (const char* c = letters; *c; ++c) {
        bool acted = false;
        switch (*c) {
        case 'R': acted = Request(tw, mw, pw); break;
        case 'D': acted = DashCheck(tw, mw, pw); break;
        case 'F': acted = FallCheck(tw, mw, pw); break;
        case 'J': acted = JumpCheck(tw, mw, pw); break;
        case 'G': acted = GrabCheck(tw, mw, pw); break;
        case 'S': acted = SpinDashCheck(tw, mw, pw); break;
        case 'T': acted = StopCheck(tw, mw, pw); break;
        default: break;
        }
        if (acted) return true;
    }
    return false;
}

// The fall check of the charge and the roll: he falls curled.
bool ballFallCheck(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // FallCheck may have picked the plain fall with motion 18, so the ball motion, its frame step
    // and both flags are set again after it. Done in the other order, that motion would win.
    if (!FallCheck(tw, mw, pw)) return false;
    SetMotion(pw, 14);
    pw->motionFrameStep = 5.0f;
    tw->flags |= kPlayerAttack | kPlayerJumpBall;
    return true;
}

bool reverseStick(TaskWork* tw) { return AutoMoveArrived(tw) != 0; }

void standAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (runChecks("RDFJGS", tw, mw, pw)) return;
    if (CanPickUpAhead(tw, mw, pw)) {
        SetMode(tw, kPickUp, 130);
        return;
    }
    // The last argument packs three values: kStand in the low byte, kGarden74 in the next byte and
    // motion 133 from bit 16 up. garden74Action waits for the end of that same motion.
    if (TryActionButton(tw, mw, pw,
                        static_cast<int32_t>(kStand) | static_cast<int32_t>(kGarden74) << 8 | 133 << 16))
        return;
    if (StickInput(tw)) {
        SetMode(tw, kRun, 9);
        return;
    }
    // Sliding starts below 0.77 but slideAction ends it only above 0.98. Ground between the two,
    // such as 0.85, keeps whichever state he is in, so he does not flicker between standing and
    // sliding.
    if (pw->upHeight < 0.77f && pw->localSpeed.x > SlideThreshold(pw)) SetMode(tw, kSlide, 31);
}

void runAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (runChecks("RDFJGST", tw, mw, pw)) return;
    if ((tw->flags & 0x0008) && !(tw->flags & kPlayerDamaged) && ClassifyFacingToHitNormal(tw) == 4) {
        SetMode(tw, kPushWall, 21);
        return;
    }
    // Asked first, whatever his speed: under a scene's walk it is also where
    // the walk's arrival (his speed already 0) ends the move.
    if (reverseStick(tw) && pw->localSpeed.x >= WalkThreshold(pw)) {
        SetMode(tw, kSkid, 20);
        Sound(tw, 18, 776);
    }
}

void skidAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw, bool carrying) {
    if (carrying ? runChecks("RFJ", tw, mw, pw) : runChecks("RDFJ", tw, mw, pw)) return;
    if (pw->localSpeed.x <= 0.0f && reverseStick(tw)) {
        const PlayerMotionWork* m = PlayerMotion(mw);
        if (carrying) {
            SetMode(tw, kCarryRun, 36);
        } else {
            SetMode(tw, kRun, 30);
        }
        // Turns him to face the way he is really moving. atan2 gives radians and the factor makes
        // a half turn 32768, so motion straight along +z becomes 16384. With no horizontal motion
        // there is no direction to take, and the old heading stays.
        if (m->velocity.x != 0.0f || m->velocity.z != 0.0f) {
            tw->rotation.y = static_cast<int32_t>(std::atan2(m->velocity.z, m->velocity.x) * (32768.0f / 3.14159265f));
        }
        // The speed was zero or negative against the old heading; with the new one it counts
        // forward, so -1.5 becomes 1.5.
        pw->localSpeed.x = -pw->localSpeed.x;
        return;
    }
    if (carrying ? motionEnded(pw, 35) : motionEnded(pw, 20)) {
        if (carrying) {
            SetMode(tw, kHold, 37);
        } else {
            ZibexToStand(tw, mw, pw);
        }
    }
}

void crashAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (runChecks("F", tw, mw, pw)) return;
    // Motion 27 leads into 28, and the end of 28 leads to the stand. If something else has
    // requested another motion meanwhile, he stands up at once and does not wait for an end that
    // would not come.
    if (motionEnded(pw, 27)) {
        SetMotion(pw, 28);
    } else if (motionEnded(pw, 28) || (RequestedMotion(pw) != 27 && RequestedMotion(pw) != 28)) {
        ZibexToStand(tw, mw, pw);
    }
}

void freeMoveAction(TaskWork* tw, MotionWork*, PlayerWork* pw) {
    if (!Pressed(tw, ButtonRole::Jump)) return;
    const bool held2 = PlayerPads[SlotOf(tw) & 7].held & 0x0002;
    const uint32_t la = GetLevelAct();
    // Leaving free move depends on the place: with the 0x0002 pad bit held, act 0x0401 gives the
    // shaft run; without it, two other acts give the board fall. Elsewhere the super form hovers
    // in its own level, and any remaining case is a plain run.
    if (held2 && la == 0x0401) {
        SetMode(tw, kShaftRun, 9);
    } else if (!held2 && (la == 0x0802 || la == 0x2600)) {
        SetMode(tw, kBoardFall, 105);
    } else if (InSuperForm(pw) && CurrentLevel == Level::PerfectMurko) {
        SetMode(tw, kSuperHover, 134);
    } else {
        SetMode(tw, kRun, 9);
    }
}

// ---- The decisions of the running, ball and scripted modes ----

void pathRunAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // Cleared before the checks because FallCheck reads the attack flag: running off the path must
    // give a plain fall and not a ball jump.
    tw->flags &= ~(kPlayerAttack | kPlayerJumpBall);
    if (runChecks("RDFJ", tw, mw, pw)) return;
    if (pw->localSpeed.x < WalkThreshold(pw)) {
        tw->flags &= ~kPlayerRiding;
        SetMode(tw, kRun, 9);
    } else if (StopCheck(tw, mw, pw)) {
        tw->flags &= ~kPlayerRiding;
    }
}

void chargeAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (Request(tw, mw, pw) || ballFallCheck(tw, mw, pw)) {
        // Leaving the charge by a request or a fall skips ChargeStep, so its sounds are stopped
        // here; 767 is the one SpinDashCheck started.
        StopSoundById(767);
        StopSoundById(763);
        return;
    }
    ChargeStep(tw, mw, pw);
}

void rollAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (Request(tw, mw, pw) || ballFallCheck(tw, mw, pw) || JumpCheck(tw, mw, pw)) return;
    RollStep(tw, mw, pw);
}

void straightDashAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (Request(tw, mw, pw)) {
        // A request cuts the dash short, so its counter and sound end here. The speed is capped as
        // well: the 8 that DashCheck gave him becomes 2, and he does not enter the requested mode
        // at dash speed.
        StateOf(pw).dashCounter = 0;
        StopSoundById(764);
        if (pw->localSpeed.x > 2.0f) pw->localSpeed.x = 2.0f;
        return;
    }
    StraightDashAction(tw, mw, pw);
}

void pathRollAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (Request(tw, mw, pw)) return;
    if (FallCheck(tw, mw, pw)) {
        // Comes after FallCheck so that he stays curled whichever fall it chose; the tilt he had
        // on the path is levelled in the air.
        SetMotion(pw, 14);
        tw->rotation.x = tw->rotation.z = 0;
        return;
    }
    // Too slow to stay on the path: at 1.8 he drops into the ball jump and the riding flag goes,
    // at 1.9 he rolls on.
    if (pw->localSpeed.x < 1.85f) {
        SetMode(tw, kBallJump, 14);
        tw->flags &= ~kPlayerRiding;
    }
    pw->motionFrameStep = 5.0f;
}

void ballJumpAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (runChecks("RD", tw, mw, pw) || Landing(tw, mw, pw, false)) return;
    BallJumpStep(tw, mw, pw);
}

void launchedAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (runChecks("RD", tw, mw, pw)) return;
    // He stays launched while rising and turns to falling at the top, once the upward velocity is
    // 0 or less. Motions 39 and 41 have falls of their own, 40 and 42; any other becomes 17.
    if (PlayerMotion(mw)->velocity.y <= 0.0f) {
        const uint16_t r = RequestedMotion(pw);
        SetMode(tw, kFall, r == 39 ? 40 : r == 41 ? 42 : 17);
    }
}

void dashedAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (runChecks("RD", tw, mw, pw)) return;
    if (PlayerMotion(mw)->velocity.y <= 0.0f) SetMode(tw, kFall, 17);
}

void fallAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (runChecks("RD", tw, mw, pw)) return;
    Landing(tw, mw, pw, false);
}

void skidOnFootAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) { skidAction(tw, mw, pw, false); }
void carrySkidAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) { skidAction(tw, mw, pw, true); }

void homingAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (Request(tw, mw, pw)) return;
    HomingAction(tw, mw, pw);
}

void hurtAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (Request(tw, mw, pw)) return;
    HurtAction(tw, mw, pw);
}

void recoverAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (runChecks("RDFJT", tw, mw, pw)) return;
    // He stays in this mode while his speed is still negative. At exactly 0 without stick input
    // the T check above has already stopped him, so the run gets the cases with input or with
    // forward speed.
    if (pw->localSpeed.x >= 0.0f) {
        Enter(tw, kRun);
        ZibexRunMotionBySpeed(tw, mw, pw);
    }
}

void slideAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (runChecks("RDFJS", tw, mw, pw)) return;
    if (StickInput(tw)) {
        SetMode(tw, kRun, 9);
    } else if (pw->localSpeed.x < SlideThreshold(pw) || pw->upHeight > 0.98f) {
        SetMode(tw, kStand, 2);
    }
}

void heldAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) { Request(tw, mw, pw); }

void pickUpAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // Judged only after frame 6 of the pick-up motion. A request, a fall or a jump can still break
    // it off before that.
    if (runChecks("RFJ", tw, mw, pw) || !(pw->motion.frame > 6.0f)) return;
    const bool faceOn = ClassifyFacingToHitNormal(tw) == 4;
    if ((GetObjectSurfaceClass(tw) & kClassLiftable) && faceOn) {
        SetMode(tw, kGarden72, -1);
    } else {
        ZibexToStand(tw, mw, pw);
    }
}

void garden72Action(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (runChecks("RFJ", tw, mw, pw)) return;
    // kGarden72 lasts a single pass unless a check acts: it moves on to kGarden73, which plays
    // motion 132 to its end.
    SetMode(tw, kGarden73, 132);
}

void garden73Action(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (runChecks("RFJ", tw, mw, pw)) return;
    if (motionEnded(pw, 132)) ZibexToStand(tw, mw, pw);
}

// Runs no checks, so this mode's own decision leaves it only when motion 133 ends; a request or a
// jump does not break it off.
void garden74Action(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (motionEnded(pw, 133)) ZibexToStand(tw, mw, pw);
}

void posedAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (Request(tw, mw, pw)) return;
    if (motionEnded(pw, RequestedMotion(pw))) ZibexToStand(tw, mw, pw);
}

void controlPathAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // While the path queue exists the mode decides nothing. Once it is gone, the tilt is taken
    // from the motion work before he stands.
    if (tw->control == nullptr || tw->control->pathQueue == nullptr) {
        tw->rotation.x = PlayerMotion(mw)->tiltX;
        tw->rotation.z = PlayerMotion(mw)->tiltZ;
        ZibexToStand(tw, mw, pw);
    }
}

// The modes this file decides; a row without a step holds still. Every other
// mode is an object, path or board mode (ObjectModeAction).
struct RunModeRow {
    Mode mode;
    void (*decide)(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
};

// A mode meant to do nothing needs a row with a null step. Leaving the row out is different:
// ZibexRunActions would hand that mode to ObjectModeAction.
constexpr RunModeRow kRunModes[] = {
    {kStand, standAction},
    {kRun, runAction},
    {kPathRun, pathRunAction},
    {kCharge, chargeAction},
    {kRoll, rollAction},
    {kStraightDash, straightDashAction},
    {kPathRoll, pathRollAction},
    {kBallJump, ballJumpAction},
    {kLaunched, launchedAction},
    {kDashed, dashedAction},
    {kThrown, fallAction},
    {kFall, fallAction},
    {kSkid, skidOnFootAction},
    {kCarrySkid, carrySkidAction},
    {kHoming, homingAction},
    {kHurt, hurtAction},
    {kRecover, recoverAction},
    {kCrash, crashAction},
    {kSlide, slideAction},
    {kHeld, heldAction},
    {kLauncher, heldAction},
    {kLightDash, LightDashAction},
    {kPickUp, pickUpAction},
    {kGarden72, garden72Action},
    {kGarden73, garden73Action},
    {kGarden74, garden74Action},
    {kPosed, posedAction},
    {kControlPath, controlPathAction},
    {kOutOfAir, nullptr},
    {kMiss, nullptr},
    {kFreeMove, freeMoveAction},
};

} // namespace

void ZibexRunActions(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    gardenHoldState(tw);
    damagePrologue(tw, mw, pw);
    // The mode is looked up after the prologue, so if the damage check changes it, the new mode
    // makes its decision in this same pass.
    if (const RunModeRow* row = character::FindModeRow(kRunModes, tw->mode)) {
        if (row->decide) row->decide(tw, mw, pw);
    } else {
        ObjectModeAction(tw, mw, pw);
    }
}
