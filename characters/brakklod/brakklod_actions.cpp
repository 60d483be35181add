// BrakklodActionHandler: the garden hint, damage, the two request tables,
// the checks the modes share and the movement modes (standing, running,
// jumps, falls, launches, skids, poses, bars, poles, jump panels, stun and
// control paths).
#include <cmath>
#include <cstddef>

#include "characters/brakklod/brakklod_local.h"
#include "characters/effects/character_effects.h"
#include "core/flow/game_state.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "events/player_control.h"
#include "objects/common/jump_panels.h"
#include "objects/common/object_helpers.h"
#include "objects/common/rings.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_chains.h"
#include "player/player_face.h"
#include "player/player_helpers.h"
#include "player/player_input.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"
#include "player/player_speed_steps.h"
#include "player/player_land_collision.h"
#include "player/land/land_math.h"
#include "player/camera/camera.h"
#include "core/level_state.h"
#include "core/frame.h"

namespace brakklod {

namespace {

// Each bit switches on one step of applyRow. The steps run in the order of that function, not in
// bit order, so a new flag needs its place there chosen with care.
enum RowFlags : uint32_t {
    kStop = 0x0001,        // rotation x/z, velocity and local speed cleared
    kTail = 0x0002,        // posture cleared when set, then the path flag
    kClearAll = 0x0004,    // 0x0100, 0x0400 and 0x2000
    kClearPath = 0x0008,   // 0x2000 only
    kRelease = 0x0010,     // ClearCarryLink first
    kPathStart = 0x0020,   // path distance 0, posture cleared when set, path flag set
    kBallPose = 0x0040,    // 0x0100 and 0x0400 set, playback 2.0
    kClearRotation = 0x0080, // rotation x/z and the object motion cleared
    kLookOff = 0x0100,     // ClearPlayerLook
    kBurst = 0x0200,       // the burst effect
    // applyRow returns right after this step, so apart from kRelease nothing else in such a row is
    // used: neither its mode, motion and sound nor its other flags.
    kIdle = 0x0400,        // BrakklodReturnToIdle
    kSetPath = 0x0800,     // clear posture, set 0x2000
    kFrame16 = 0x1000,     // motion frame 16
};

// One request code and what taking it does: the mode and motion to enter, the extra steps as
// RowFlags, and a sound.
struct RequestRow {
    uint8_t code;
    Mode mode;
    int16_t motion;
    uint32_t flags;
    // For example -780 stops sound 780, 767 plays sound 767, and 0 does neither.
    int16_t sound;       // played; negative: stopped
};

// The rows for empty hands. The codes that takeRequest handles in its switch have no row here, as
// they need a test or a step the flags cannot express.
constexpr RequestRow kFree[] = {
    {kRequestSpring, kPathRun, 11, kPathStart, 0},
    {kRequestBounce, kLaunched, 17, kClearAll, 0},
    {kRequestLaunchKind3, kLaunched, 17, kClearAll, 0},
    {kRequestDash, kDashLaunched, 17, kTail, 0},
    {kRequestLaunch, kLaunched, 76, kClearAll, 0},
    {kRequestLaunchKind2, kLaunched, 78, kClearAll, 0},
    {kRequestByKind2, kPosed, 81, kStop | kTail, 0},
    {kRequestByKind3, kPosed, 82, kStop | kTail, 0},
    {kRequestAction11, kFall, 30, kTail, 0},
    {kRequestByKind, kPosed, 0, kStop | kTail, 0},
    {kRequestBallPose, kPosed, 14, kStop | kBallPose | kClearPath, 767},
    {kRequestPushPose, kPosed, 23, kStop | kTail, 0},
    {kRequestPose16, kPosed, 84, kStop | kClearAll, 0},
    {kRequestPose17, kPosed, 19, kStop | kClearAll, 0},
    {kRequestSeated, kScripted, 36, kClearRotation | kClearAll, 0},
    {kRequestStageClear, kPosed, 39, kStop | kClearAll | kLookOff, -780},
    {kRequestPose20, kPosed, 107, kClearRotation | kClearAll, 0},
    {kRequestPose21, kPosed, 109, kClearRotation | kClearAll, 0},
    {kRequestPose22, kPosed, 110, kClearRotation | kClearAll, 0},
    {kRequestStop, kStand, -1, kIdle | kTail, 0},
    {kRequestPathAt, kBar, 101, kStop | kSetPath | kFrame16, 0},
    {kRequestAction35, kBounce, 31, kBurst | kClearAll, 0},
    {kRequestDrown, kRise, 38, kClearAll, 0},
    {kRequestMiss, kMiss, 27, kClearAll, 0},
};

// The rows for full hands. Those without kRelease keep the object, so launches lead to the
// carrying modes and a stop to kHold. Poses 21 and 22 have no row, so they are not taken while he
// holds something.
constexpr RequestRow kHolding[] = {
    {kRequestSpring, kPathRun, 11, kRelease | kPathStart, 0},
    {kRequestBounce, kCarryLaunched, 92, kClearPath, 0},
    {kRequestLaunch, kCarryLaunched, 92, kClearPath, 0},
    {kRequestLaunchKind2, kCarryLaunched, 92, kClearPath, 0},
    {kRequestLaunchKind3, kCarryLaunched, 92, kClearPath, 0},
    {kRequestDash, kCarryDashLaunched, 92, kClearPath, 0},
    {kRequestByKind2, kPosed, 74, kStop | kTail, 0},
    {kRequestByKind3, kPosed, 74, kStop | kTail, 0},
    {kRequestAction11, kCarryFall, 94, kClearPath, 0},
    {kRequestByKind, kPosed, 74, kStop | kTail, 0},
    {kRequestBallPose, kPosed, 14, kRelease | kStop | kBallPose | kClearPath, 767},
    {kRequestPushPose, kPosed, 23, kRelease | kStop | kTail, 0},
    {kRequestPose16, kPosed, 84, kStop | kClearPath, 0},
    {kRequestPose17, kPosed, 19, kStop | kClearPath, 0},
    {kRequestSeated, kScripted, 36, kClearRotation | kClearPath, 0},
    {kRequestStageClear, kPosed, 39, kRelease | kStop | kClearAll | kLookOff, -780},
    {kRequestPose20, kPosed, 107, kRelease | kClearRotation | kClearAll, 0},
    {kRequestStop, kHold, 74, kClearPath, 0},
    {kRequestPathAt, kBar, 101, kRelease | kStop | kSetPath | kFrame16, 0},
    {kRequestAction35, kBounce, 31, kRelease | kBurst | kClearAll, 0},
    {kRequestDrown, kRise, 38, kRelease | kClearAll, 0},
    {kRequestMiss, kMiss, 27, kRelease | kClearAll, 0},
};

// Taking the array by reference keeps its length, so one function serves both tables. The first
// row with the code wins; a code without a row gives null.
template <std::size_t N>
const RequestRow* rowOf(const RequestRow (&table)[N], uint8_t code) {
    for (const RequestRow& r : table)
        if (r.code == code) return &r;
    return nullptr;
}

// Carries out one row. The carry link is cut before the mode changes, and the flags, frame and
// playback speed are written after SetMode, so the values of the row are the ones that stand.
void applyRow(TaskWork* tw, MotionWork* mw, PlayerWork* pw, const RequestRow& r) {
    if (r.flags & kRelease) ClearCarryLink(tw, pw);
    // BrakklodReturnToIdle picks both mode and motion itself, hence the early return; the -1 in
    // the motion column of such a row never reaches SetMode.
    if (r.flags & kIdle) {
        Tail(tw);
        BrakklodReturnToIdle(tw, mw, pw);
        return;
    }
    SetMode(tw, pw, r.mode, r.motion);
    if (r.flags & kStop) Stop(tw, mw, pw);
    if (r.flags & kClearRotation) {
        tw->rotation.x = 0;
        tw->rotation.z = 0;
        ClearObjectMotion(mw, pw);
    }
    if (r.flags & kTail) Tail(tw);
    if (r.flags & kClearAll) tw->flags &= ~(kPlayerAttack | kPlayerJumpBall | kPlayerRiding);
    if (r.flags & kClearPath) tw->flags &= ~kPlayerRiding;
    if (r.flags & kPathStart) {
        pw->pathDistance = 0.0f;
        // The path flag is set after the posture is cleared, so it holds whatever ClearPosture
        // does to the flags.
        if (tw->flags & kPlayerAttack) ClearPosture(tw);
        tw->flags |= kPlayerRiding;
    }
    if (r.flags & kSetPath) {
        ClearPosture(tw);
        tw->flags |= kPlayerRiding;
    }
    if (r.flags & kBallPose) {
        tw->flags |= kPlayerAttack | kPlayerJumpBall;
        pw->motionFrameStep = 2.0f;
    }
    // 16 is an even frame below 63, which BarStep needs: it moves in steps of 2 and compares with
    // 0 and 32 exactly.
    if (r.flags & kFrame16) pw->motion.frame = 16.0f;
    if (r.flags & kLookOff) ClearPlayerLook(SlotOf(tw));
    // The sound is kept to slot 0, while the effect is created for whichever slot took the
    // request.
    if (r.flags & kBurst) {
        if (SlotOf(tw) == 0) Sound(tw, 1255);
        CreatePlayerBurstEffectTask(tw);
    }
    if (r.sound > 0) Sound(tw, r.sound);
    if (r.sound < 0) StopSoundNumber(-r.sound);
}

// Code 26: marks him on the path while he runs fast enough; it never
// changes the mode and stays pending until then.
bool pathMark(TaskWork* tw, PlayerWork* pw, bool holding) {
    const bool runMode = ModeOf(tw) == (holding ? kCarryWalk : kRun);
    // Either condition is enough: the running mode at any speed, or any other mode above the
    // threshold. If both fail, the request stays pending and is tried again on a later pass.
    if (!runMode && pw->localSpeed.x <= Value(pw, PhysParam::SpeedThreshold10)) return false;
    pw->pathDistance = 0.0f;
    if (!holding && (tw->flags & kPlayerAttack)) ClearPosture(tw);
    tw->flags |= kPlayerRiding;
    // The request is used up here, yet the result is still false, so the calling mode goes on with
    // its own checks in the same pass.
    tw->flags &= ~kPlayerRequestPending;
    return false;
}

// Refused on the ground, with the request left pending. World velocity and local speed are both
// zeroed so that no fall or run carries over into the pole mode.
bool hangFromPole(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (OnGround(tw)) return false;
    SetMode(tw, pw, kPole, 104);
    pw->motion.frame = 0.0f;
    PlayerMotion(mw)->velocity = {0.0f, 0.0f, 0.0f};
    pw->localSpeed = {0.0f, 0.0f, 0.0f};
    ClearPosture(tw);
    // modePole drops him into a fall as soon as this flag is clear, so it has to be set on entry.
    tw->flags |= kPlayerRiding;
    return true;
}

// The object comes from workPtrB as a task. It becomes heldObject, and its own flag word gets the
// bit that marks a pending request; an object without work is left alone.
bool takeHeld(TaskWork* tw, PlayerWork* pw) {
    Task* object = static_cast<Task*>(tw->workPtrB);
    SetMode(tw, pw, kHold, 74);
    pw->heldObject = object;
    if (object && object->work) object->work->flags |= kPlayerRequestPending;
    tw->flags &= ~(0x0008 | kPlayerAttack | kPlayerJumpBall | kPlayerRiding);
    tw->flags |= kPlayerHolding;
    return true;
}

// A second stun while stunned is refused. Returning true would make modeStunned take it for a
// request that ends the stun, and it would clear the aux parameter and play the closing sound.
bool stun(TaskWork* tw, MotionWork* mw, PlayerWork* pw, bool release) {
    if (ModeOf(tw) == kStunned) return false;
    if (release) ClearCarryLink(tw, pw);
    SetMode(tw, pw, kStunned, 37);
    // modeStunned counts this down, by 1 on a quiet pass and by 20 on one with a button press.
    StateOf(pw).stunTimer = 300;
    SpawnPlayerShell(SlotOf(tw));
    ClearObjectMotion(mw, pw);
    Tail(tw);
    return true;
}

// The event overrides: -1 when neither applies.
int32_t eventOverrides(TaskWork* tw, bool pathTest) {
    PlayerControlWork* c = tw->control;
    // Automatic movement wins over everything else. The 0 makes takeRequest report false without
    // looking at the pending request, so the mode still runs its remaining checks.
    if (c && c->autoMoveMode) {
        CheckPlayerAutoMove(tw);
        return 0;
    }
    // Tested with empty hands only, since takeRequest passes !holding. The 1 tells the mode that
    // it has been replaced; kControlPath then lasts until the queue is gone.
    if (pathTest && c && c->pathQueue) {
        Enter(tw, kControlPath);
        tw->flags &= ~(kPlayerAttack | kPlayerJumpBall | kPlayerRiding);
        return 1;
    }
    return -1;
}

} // namespace

namespace {

// Both request tables: the event overrides, the codes that act alike with
// and without an object, then the table of the holding state.
bool takeRequest(TaskWork* tw, MotionWork* mw, PlayerWork* pw, bool holding) {
    const int32_t e = eventOverrides(tw, !holding);
    // Both override results skip the pending request: 0 comes out as false and 1 as true. Only -1
    // goes on to the codes below.
    if (e >= 0) return e != 0;
    if (!(tw->flags & kPlayerRequestPending)) return false;
    const uint8_t code = tw->subMode;
    switch (code) {
    case kRequestPath: return pathMark(tw, pw, holding);
    case kRequestPathFrom: return hangFromPole(tw, mw, pw);
    case kRequestAction37: return takeHeld(tw, pw);
    case kRequestStageAction38: return stun(tw, mw, pw, holding);
    // The same entry into gliding as in modeJump: attack flag off, ball flag on, and the bump
    // count reset before the glide starts. The cast narrows the promoted result back to 16 bits.
    case kRequestFlight:
        SetMode(tw, pw, kGlide, 51);
        tw->flags = static_cast<uint16_t>((tw->flags & ~kPlayerAttack) | kPlayerJumpBall);
        StateOf(pw).glideBumps = 0;
        BrakklodStartGlide(tw, pw);
        return true;
    default: break;
    }
    const RequestRow* r = holding ? rowOf(kHolding, code) : rowOf(kFree, code);
    // An unknown code is not an error. The pending flag is left as it was, and the mode carries on
    // as if nothing had been asked.
    if (r == nullptr) return false;
    applyRow(tw, mw, pw, *r);
    return true;
}

} // namespace

// Uses the table for empty hands whatever the holding flag says; TakeRequest is the one that looks
// at the flag.
bool BrakklodTakeRequest(TaskWork* tw, MotionWork* mw, PlayerWork* pw) { return takeRequest(tw, mw, pw, false); }

bool BrakklodTakeRequestHolding(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    return takeRequest(tw, mw, pw, true);
}

// Picks the table by the flag kPlayerHolding, not by heldObject, so the two have to be kept in
// step. True means the mode has been dealt with and the caller must stop.
bool TakeRequest(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    return (tw->flags & kPlayerHolding) ? BrakklodTakeRequestHolding(tw, mw, pw) : BrakklodTakeRequest(tw, mw, pw);
}

// ---- shared checks ----

bool BrakklodCheckFall(TaskWork* tw, MotionWork*, PlayerWork* pw) {
    // Off the ground there are three ways out, tested in this order: an attack posture goes on as
    // a jump, a liftable object is carried into the fall, and anything else becomes a plain fall.
    if (OnGround(tw)) return false;
    if (tw->flags & kPlayerAttack) {
        Enter(tw, kJump);
    } else if (pw->heldObject && (HeldClass(tw, pw) & kClassLiftable)) {
        SetMode(tw, pw, kCarryFall, 94);
    } else {
        // An object that cannot be lifted cannot come along into the air, so its link is cut
        // before the fall starts.
        if (pw->heldObject) ClearCarryLink(tw, pw);
        SetMode(tw, pw, kFall, 19);
    }
    return true;
}

// CheckJumpButton gives 2 for a leap to the next jump panel and 1 for an ordinary jump. A panel
// leap drops whatever he holds and sets no local speed here.
bool BrakklodTryJump(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    const int32_t j = CheckJumpButton(tw);
    if (j == 2) {
        if (pw->heldObject) ClearCarryLink(tw, pw);
        LightNextJumpPanel(tw);
        SetMode(tw, pw, kPanelJump, 105);
        tw->flags &= ~kPlayerGroundHeld;
        pw->jumpHoldCounter = 0;
        Sound(tw, 17);
        return true;
    }
    if (j != 1) return false;
    // With a liftable object he jumps upright, without the ball and attack flags. Any other object
    // is let go, and the ordinary jump below follows.
    if (pw->heldObject) {
        if (HeldClass(tw, pw) & kClassLiftable) {
            SetMode(tw, pw, kCarryJump, 92);
            pw->localSpeed.y = Value(pw, PhysParam::JumpSpeed);
            tw->flags &= ~kPlayerGroundHeld;
            pw->jumpHoldCounter = 0;
            Sound(tw, 17);
            return true;
        }
        ClearCarryLink(tw, pw);
    }
    Enter(tw, kJump);
    // The displacement of the object he stands on is handed on as a motion vector, so the jump
    // takes the movement of the platform with it. Slot 0 reads carry record 0, and every other
    // slot reads record 1.
    if (Task* on = pw->standingOn; on && on->extWork) {
        const Vec3 v = on->extWork->Carry(SlotOf(tw) ? 1 : 0).displacement;
        SetPlayerMotionVector(SlotOf(tw), v.x, v.y, v.z);
    }
    if (StateOf(pw).chargeCount == kFullCharge) return false; // a full charge refuses the jump
    pw->localSpeed.y = Value(pw, PhysParam::JumpSpeed);
    // Motion 14 matters beyond its looks: modeJump starts a glide on a new press of the jump
    // button only while this motion is requested.
    pw->motion.requested = 14;
    pw->motionFrameStep = 2.0f;
    tw->flags &= ~kPlayerGroundHeld;
    tw->flags |= kPlayerAttack | kPlayerJumpBall;
    pw->jumpHoldCounter = 0;
    Sound(tw, 17);
    (void)mw;
    return true;
}

// Needs both a released stick and a speed of exactly 0, so slow drifting does not count as
// stopped. True means a resting mode has been set: standing, or one of two holding modes by the
// class of the object.
bool BrakklodCheckStop(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (StickInput(tw) || pw->localSpeed.x != 0.0f) return false;
    if (pw->heldObject == nullptr) BrakklodReturnToIdle(tw, mw, pw);
    else if (HeldClass(tw, pw) & 0xC00) SetMode(tw, pw, kGrab, 91);
    else SetMode(tw, pw, kHold, 74);
    return true;
}

// The idle count must restart before IdleMotionChoice runs, as that function tests it and then
// adds one.
void BrakklodReturnToIdle(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    Enter(tw, kStand);
    pw->idleFrames = 0;
    IdleMotionChoice(tw, mw, pw);
}

void IdleMotionChoice(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    const uint16_t m = pw->motion.requested;
    // While motion 33 is requested nothing is chosen and the idle count stands still.
    if (m == 33) return;
    const float up = pw->upHeight;
    // On ground tilted less than 25 degrees, motions 0 to 6 and 39 may play on and others return
    // to 0. After more than 1800 passes motion 4 is requested and the count restarts. Slopes from
    // there up to 45 degrees choose by heading, and steeper ones leave the motion as it is.
    if (up > std::cos(25.0f * 3.14159265f / 180.0f)) {
        if (!(m <= 6 || m == 39)) {
            pw->motion.requested = 0;
        } else if (pw->idleFrames > 1800) {
            pw->motion.requested = 4;
            pw->idleFrames = 0;
            PlayLandingSound(tw);
        }
    } else if (up > std::cos(45.0f * 3.14159265f / 180.0f) && !(pw->surfaceBits & 0x4000)) {
        // Facing up or down the slope.
        const int32_t downhill = land::RadiansToAngle(std::atan2(pw->surfaceUp.z, pw->surfaceUp.x));
        // The mask keeps the difference within one turn of 0x10000. Heading 0x9000 against
        // downhill 0x1000 gives 0x8000, more than a quarter turn away, so motion 7. Heading 0x0800
        // against 0xF000 wraps to 0x1800, so motion 8.
        const int32_t d = (tw->rotation.y - downhill) & 0xFFFF;
        pw->motion.requested = d > 0x4000 && d < 0xC000 ? 7 : 8;
    }
    ++pw->idleFrames;
    (void)mw;
}

void RunMotionChoice(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    const uint16_t m = pw->motion.requested;
    if (m == 33 || m == 22 || m == 73) return;
    const float extra = PlayerMotion(mw)->skidExcess; // this pass's push, cleared every pass
    // The push counts five times for the choice of motion but twenty times for the playback speed.
    // With a speed of 1.0 and a push of 0.1 the measure is 1.5 and the playback 3.0, so his legs
    // race while he hardly gains ground.
    const float measure = pw->localSpeed.x + 5.0f * extra;
    pw->motionFrameStep = pw->localSpeed.x + 20.0f * extra;
    if (pw->heldObject) {
        pw->motion.requested = measure > Value(pw, PhysParam::SpeedThreshold10) ? 71 : 75;
        return;
    }
    // Tested from the top down, and the first threshold exceeded decides. This relies on the four
    // parameters rising in the order 9, 10, 11, path ride; a measure equal to a threshold stays in
    // the lower step.
    uint16_t next = 9;
    if (measure > Value(pw, PhysParam::PathRideSpeed)) next = 13;
    else if (measure > Value(pw, PhysParam::SpeedThreshold11)) next = 12;
    else if (measure > Value(pw, PhysParam::SpeedThreshold10)) next = 11;
    else if (measure > Value(pw, PhysParam::SpeedThreshold9)) next = 10;
    pw->motion.requested = next;
    (void)tw;
}

// Chooses the mode after touching down: a skid when the stick points against his movement, a rest
// when stick and speed are both zero, otherwise running. The posture is cleared last, so the ball
// and attack state does not outlive the jump.
void Landing(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (StickReversed(tw) && pw->localSpeed.x > 0.0f) {
        SetMode(tw, pw, kSkid, 21);
    } else if (!BrakklodCheckStop(tw, mw, pw)) {
        Enter(tw, kRun);
        RunMotionChoice(tw, mw, pw);
    } else {
        // This replaces the motion BrakklodCheckStop has just chosen. IdleMotionChoice lets
        // motions up to 6 play on, so on level ground the landing is not cut short.
        pw->motion.requested = 1;
    }
    CopyGroundAngles(tw, mw);
    ClearPosture(tw);
}

// ---- damage ----

void DamageStep(TaskWork* tw, MotionWork*, PlayerWork* pw) {
    // A reference into the blink timer of the player, so the writes below last beyond this pass.
    // While it is not 0 no new hit is accepted.
    uint16_t& blink = PlayerBlinkTimer(tw);
    // With this bit set the damage flag is raised on each pass, but there is no knock-back and no
    // loss of rings.
    if (pw->effectBits & 0x8000) {
        tw->flags |= kPlayerDamageTaken;
        blink = 0;
        return;
    }
    if (blink == 0) {
        // A hit comes from the flag or from the surface under him. In kScripted it is not taken,
        // and the flag is not cleared here either, so it can still count once he leaves that mode.
        if (((tw->flags & kPlayerDamaged) || (pw->surfaceBits & 0x10000)) && ModeOf(tw) != kScripted) {
            SetMode(tw, pw, kKnockedBack, 25);
            StateOf(pw).modeCounter = 0;
            tw->flags &= ~kPlayerDamaged;
            // Negative forward speed throws him backwards, and the jump speed lifts him off the
            // ground.
            pw->localSpeed.x = -Value(pw, PhysParam::SpeedThreshold10);
            pw->localSpeed.y = Value(pw, PhysParam::JumpSpeed);
            blink = 120;
            StartRumblePulse(SlotOf(tw), 7, 59, 6);
            SetPlayerAuxParam(0, 8);
            tw->flags |= kPlayerDamageTaken;
            if (pw->heldObject) ClearCarryLink(tw, pw);
            // The pending request is dropped with the rest. The handler runs the new mode in this
            // same pass, and a request left over would replace the knock-back at once.
            tw->flags &= ~(kPlayerAttack | kPlayerHolding | kPlayerRequestPending | kPlayerRiding);
            // Either of the two low bits absorbs the hit: both are cleared and the rings are kept.
            // Only without them are rings lost.
            if (pw->effectBits & 0x0003) pw->effectBits &= ~0x0003;
            else LosePlayerRings(SlotOf(tw));
        } else {
            tw->flags &= ~kPlayerDamageTaken;
        }
    } else if (blink != 0x7FF0) {
        // Hits during the blink are thrown away, not saved up. The timer takes 120 passes to run
        // out, and the damage-taken flag stays up until the first pass after that without a hit.
        // The value 0x7FF0 is never counted down.
        tw->flags &= ~kPlayerDamaged;
        --blink;
    }
}

// ---- bars, poles, stun and the rise ----

void BarStep(TaskWork* tw, MotionWork*, PlayerWork* pw, bool moved) {
    tw->position.y -= Value(pw, PhysParam::BodyHeight);
    // The motion frame doubles as his place in the swing. It runs over the even values 0 to 62 and
    // wraps: 62 + 2 gives 0, and 0 - 2 gives 62.
    float& f = pw->motion.frame;
    const bool input = StickInput(tw);
    if (moved || pw->localSpeed.x == 0.0f) {
        if (pw->localSpeed.x > 0.0f) {
            f += 2.0f;
            if (f >= 63.0f) f = 0.0f;
        } else if (pw->localSpeed.x < 0.0f) {
            f -= 2.0f;
            if (f < 0.0f) f = 62.0f;
        }
        // He comes to rest only at one of the two hanging poses, frame 0 or 32, so a released
        // stick lets the current swing finish first. The exact comparison works because the frame
        // stays even.
        if (!input && (f == 0.0f || f == 32.0f) && pw->localSpeed.x != 0.0f) {
            SetMode(tw, pw, kBar, f == 0.0f ? 103 : 102);
            pw->localSpeed.x = 0.0f;
        }
    } else {
        // He had speed but did not move, so something blocks the way. He stops at once, in the
        // pose chosen by the frame.
        SetMode(tw, pw, kBar, f < 16.0f ? 103 : 102);
        pw->localSpeed.x = 0.0f;
    }
}

// Works like BarStep but with a cycle of 0 to 30 and rests at frames 16 and 30. The sound plays at
// 16 going forward or at 30 going back, and only in 31 of every 128 frames.
void PoleStep(TaskWork* tw, MotionWork*, PlayerWork* pw, bool moved) {
    tw->position.y -= Value(pw, PhysParam::BodyHeight);
    float& f = pw->motion.frame;
    const bool input = StickInput(tw);
    if (moved || pw->localSpeed.x == 0.0f) {
        const bool forward = pw->localSpeed.x > 0.0f;
        if (pw->localSpeed.x > 0.0f) {
            f += 2.0f;
            if (f >= 32.0f) f = 0.0f;
        } else if (pw->localSpeed.x < 0.0f) {
            f -= 2.0f;
            if (f < 0.0f) f = 30.0f;
        }
        if (f == 16.0f || f == 30.0f) {
            if (!input) {
                Enter(tw, kPole);
                pw->localSpeed.x = 0.0f;
            } else if (((f == 16.0f && forward) || (f == 30.0f && !forward)) && (FrameCount & 0x7F) < 31) {
                Sound(tw, 1271);
            }
        }
    } else if (f == 16.0f || f == 30.0f) {
        // When blocked he also stops only at a rest frame; between them speed and frame are left
        // as they are.
        Enter(tw, kPole);
        pw->localSpeed.x = 0.0f;
    }
}

// With the stick held, random speeds replace what the two speed steps worked out for x and z,
// scaled by how far it is pushed: full deflection of 1.0 gives -0.5 to 0.5. On the ground about
// one pass in five adds a hop of 0.3 to 0.5. The collision step comes last so that it works on the
// final speeds.
void StunnedMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    SetPlayerAuxParam(0, 30);
    PlayerSpeedStepDrag(tw, mw, pw);
    PlayerSpeedStepAccel(tw, mw, pw);
    float s = 0.0f;
    if (GetPlayerAnalogInput(tw, nullptr, &s)) {
        pw->localSpeed.x = (0.5f - Rand01()) * s;
        pw->localSpeed.z = (0.5f - Rand01()) * s;
        if (OnGround(tw) && Rand01() > 0.8f) pw->localSpeed.y = Rand01() * 0.2f + 0.3f;
    }
    PlayerChainCollide(tw, mw, pw);
}

void RiseMove(TaskWork* tw, MotionWork*, PlayerWork* pw) {
    const ShadowGroundRecord& g = pw->groundQuery;
    const float centre = BodyCentre(tw).y;
    float v = 0.0f;
    // The rise waits for the motion to end and for a surface above his centre. The speed is the
    // remaining gap, at most 0.4: a gap of 1.0 gives 0.4, and a gap of 0.25 gives 0.25, so he does
    // not overshoot. Otherwise he hangs still.
    if ((g.aboveFlags & 0x02) && pw->motion.endFlag && g.aboveHeight > centre) v = std::fmin(g.aboveHeight - centre, 0.4f);
    pw->localSpeed.y = v;
}

namespace {

void clearAndStop780(TaskWork* tw) { (void)tw; StopSoundNumber(780); }

// Curls up again from a fall or a knock-back, without any new upward speed. Motion 34 lets
// modeJump start a glide from a held button once it has ended, where motion 14 needs a new press.
void rollUpInAir(TaskWork* tw, PlayerWork* pw) {
    SetMode(tw, pw, kJump, 34);
    pw->motionFrameStep = 2.0f;
    tw->flags |= kPlayerAttack | kPlayerJumpBall;
    pw->jumpHoldCounter = 0;
}

void modeStand(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // Each check that succeeds has already set the new mode, so the chain must stop there. The
    // order is the priority: requests and falling come before anything the player presses.
    if (TakeRequest(tw, mw, pw) || BrakklodCheckFall(tw, mw, pw) || BrakklodTryDig(tw, mw, pw) ||
        BrakklodTryJump(tw, mw, pw) || BrakklodTryGrab(tw, mw, pw) || BrakklodTryPunch(tw, pw))
        return;
    if (CanPickUpAhead(tw, mw, pw)) {
        SetMode(tw, pw, kBend, 111);
        return;
    }
    // The key packs the current mode into the high byte and the mode to follow into the low byte.
    if (TryActionButton(tw, mw, pw, static_cast<int32_t>(kStand) << 8 | static_cast<int32_t>(kAction))) {
        SetMode(tw, pw, kAction, 114);
        return;
    }
    if (StickInput(tw) || pw->localSpeed.x != 0.0f) SetMode(tw, pw, kRun, 9);
}

void modeRun(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (TakeRequest(tw, mw, pw) || BrakklodCheckFall(tw, mw, pw)) return;
    // Digging and punching are offered up to a speed of 2.0. Above that the roll attack takes
    // their place, while jumping works at any speed.
    if (pw->localSpeed.x <= 2.0f) {
        if (BrakklodTryDig(tw, mw, pw) || BrakklodTryJump(tw, mw, pw) || BrakklodTryPunch(tw, pw)) return;
    } else if (BrakklodTryJump(tw, mw, pw) || BrakklodTryRollAttack(tw, pw)) {
        return;
    }
    if (BrakklodCheckStop(tw, mw, pw) || PushStart(tw, pw)) return;
    if (StickReversed(tw) && pw->localSpeed.x >= Value(pw, PhysParam::SpeedThreshold9)) {
        SetMode(tw, pw, kSkid, 21);
        Sound(tw, 18);
    }
}

void modePathRun(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    ClearPosture(tw);
    if (!TakeRequest(tw, mw, pw) && !BrakklodCheckFall(tw, mw, pw) && !BrakklodTryJump(tw, mw, pw)) {
        if (pw->localSpeed.x >= Value(pw, PhysParam::SpeedThreshold9)) BrakklodCheckStop(tw, mw, pw);
        else SetMode(tw, pw, kRun, 9);
    }
    // Runs on every way through, even when a request taken above has just set the flag, so the
    // mark has to be renewed from outside on each pass.
    tw->flags &= ~kPlayerRiding;
}

void modeJump(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (TakeRequest(tw, mw, pw)) return;
    if (OnGround(tw)) {
        Landing(tw, mw, pw);
        return;
    }
    const uint16_t m = pw->motion.requested;
    if ((m == 14 && Pressed(tw, JumpButtons)) ||
        (m == 34 && Held(tw, JumpButtons) && pw->motion.frame > 0.0f && pw->motion.endFlag)) {
        SetMode(tw, pw, kGlide, 51);
        tw->flags = static_cast<uint16_t>((tw->flags & ~kPlayerAttack) | kPlayerJumpBall);
        StateOf(pw).glideBumps = 0;
        BrakklodStartGlide(tw, pw);
        return;
    }
    // The attack button breaks off the jump: he uncurls, loses all local speed and drops with the
    // motion frozen.
    if (Pressed(tw, AttackButtons)) {
        SetMode(tw, pw, kFall, 19);
        pw->localSpeed = {0.0f, 0.0f, 0.0f};
        pw->motionFrameStep = 0.0f;
        ClearPosture(tw);
        return;
    }
    // Holding the button adds four fifths of the lift parameter on each pass for as long as
    // ContinueJumpHold allows. Walls are tried only once he no longer rises.
    if (ContinueJumpHold(tw, pw)) pw->localSpeed.y += Value(pw, PhysParam::JumpHoldLift) * 0.8f;
    if (PlayerMotion(mw)->velocity.y <= 0.0f) FallOntoWall(tw, mw, pw);
}

// Also serves kDigExit. Both ways out by landing and by curling up stop sound 780, so it does not
// run on into the next mode.
void modeFall(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (TakeRequest(tw, mw, pw)) return;
    if (OnGround(tw)) {
        Landing(tw, mw, pw);
        clearAndStop780(tw);
        return;
    }
    if (Pressed(tw, JumpButtons)) {
        rollUpInAir(tw, pw);
        StopSoundNumber(780);
    }
}

void modeSkid(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (TakeRequest(tw, mw, pw) || BrakklodCheckFall(tw, mw, pw) || BrakklodTryJump(tw, mw, pw)) return;
    // There is no timer: the skid lasts until the requested motion is no longer 21.
    if (pw->motion.requested != 21) Enter(tw, kStand);
}

void modeKnockedBack(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (TakeRequest(tw, mw, pw)) return;
    State& s = StateOf(pw);
    // DamageStep sets the counter to 0 in the same pass, before he has moved, so the ground flag
    // may still be set. Skipping that one pass keeps him from landing before he has left the
    // ground.
    if (s.modeCounter++ < 1) return;
    if (OnGround(tw)) {
        if (BrakklodCheckStop(tw, mw, pw)) {
            pw->motion.requested = 26;
        } else {
            Enter(tw, kRun);
            RunMotionChoice(tw, mw, pw);
        }
        CopyGroundAngles(tw, mw);
    } else if (Pressed(tw, JumpButtons)) {
        rollUpInAir(tw, pw);
    }
}

// Takes no requests. Motion 31 has to finish first; during motion 32 he can already fall, and any
// later motion puts him back on his feet.
void modeBounce(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (pw->motion.requested == 31) return;
    if (BrakklodCheckFall(tw, mw, pw)) return;
    if (pw->motion.requested != 32) Enter(tw, kStand);
}

void modeBar(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (TakeRequest(tw, mw, pw)) return;
    // Any jump result lets go, and the test below turns it into a fall in the same pass. Other
    // code can drop him the same way by clearing the flag.
    if (CheckJumpButton(tw)) tw->flags &= ~kPlayerRiding;
    if (!(tw->flags & kPlayerRiding)) {
        SetMode(tw, pw, kFall, 19);
        return;
    }
    const bool input = StickInput(tw);
    if (ModeOf(tw) == kBar && input) {
        int32_t angle = 0;
        GetPlayerAnalogInput(tw, &angle, nullptr);
        const int32_t d = AngleDiff(tw->rotation.y, angle);
        // A stick within a quarter turn of his facing swings him forward, anything else backward.
        pw->localSpeed.x += (d > -0x4000 && d < 0x4000) ? 0.375f : -0.375f;
        // Read before SetMode replaces the motion. Pose 103 belongs to frame 0 and pose 102 to
        // frame 32, so the swing resumes where BarStep stopped it.
        const bool from103 = pw->motion.requested == 103;
        SetMode(tw, pw, kBarMove, 101);
        pw->motion.frame = from103 ? 0.0f : 32.0f;
        return;
    }
    if (Pressed(tw, AttackButtons) && (ModeOf(tw) == kBarMove || !input)) {
        SetMode(tw, pw, kFall, 19);
        tw->flags &= ~kPlayerRiding;
    }
}

void modePole(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (TakeRequest(tw, mw, pw)) return;
    if (CheckJumpButton(tw)) tw->flags &= ~kPlayerRiding;
    if (!(tw->flags & kPlayerRiding)) {
        SetMode(tw, pw, kFall, 19);
        ClearObjectMotion(mw, pw);
        return;
    }
    int32_t angle = 0;
    if (GetPlayerAnalogInput(tw, &angle, nullptr)) {
        // The stick angle that means up the pole as seen from the camera. Up to a quarter turn
        // from it he climbs, beyond that he slides down. With no stick the speed stays, and
        // PoleStep brings him to rest.
        const int32_t up = 0xC000 - CameraData.angleY;
        const int32_t d = AngleDiff(up, angle);
        pw->localSpeed.x = (d > 0x4000 || d < -0x4000) ? -0.375f : 0.375f;
    }
}

void modePanel(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (TakeRequest(tw, mw, pw)) return;
    if (ModeOf(tw) == kPanelJump) {
        if (OnGround(tw)) {
            pw->localSpeed = {0.0f, 0.0f, 0.0f};
            if (CheckJumpPanelContact(tw)) SetMode(tw, pw, kOnPanel, 106);
            else SetMode(tw, pw, kStand, 2);
        }
        return;
    }
    // On a panel only result 2 leaps on; an ordinary jump is ignored. Without contact he simply
    // stands.
    if (!CheckJumpPanelContact(tw)) {
        SetMode(tw, pw, kStand, 2);
    } else if (CheckJumpButton(tw) == 2) {
        LightNextJumpPanel(tw);
        SetMode(tw, pw, kPanelJump, 105);
    }
}

void modeStunned(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (TakeRequest(tw, mw, pw)) {
        ClearPlayerAuxParam(SlotOf(tw));
        Sound(tw, 16);
        return;
    }
    State& s = StateOf(pw);
    // The mask limits which buttons count, and several pressed in one pass count once. The & 7
    // keeps the index within 0 to 7.
    const uint32_t mash = PlayerPads[SlotOf(tw) & 7].pressed & 0x306FE;
    // From 300 the stun lasts 300 passes without a press, or 15 if every pass has one: 300 - 15 x
    // 20 = 0, which is below 1.
    s.stunTimer = static_cast<int16_t>(s.stunTimer - (mash ? 20 : 1));
    if (s.stunTimer < 1) {
        // Breaks free with the values of an ordinary jump, so modeJump takes over and a glide can
        // follow from it.
        SetMode(tw, pw, kJump, 14);
        pw->localSpeed.y = Value(pw, PhysParam::JumpSpeed);
        pw->motionFrameStep = 2.0f;
        tw->flags &= ~kPlayerGroundHeld;
        tw->flags |= kPlayerAttack | kPlayerJumpBall;
        pw->jumpHoldCounter = 0;
        Sound(tw, 17);
        Sound(tw, 16);
        ClearPlayerAuxParam(SlotOf(tw));
    }
}

} // namespace

} // namespace brakklod

using namespace brakklod;

// One pass of his decisions: the garden hint, then damage, then the mode. Damage comes before the
// switch because it may change the mode, and the switch must then run the new one.
void BrakklodActionHandler(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (IsGardenLevel()) {
        uint32_t hint = 0;
        // The range test relies on the modes from kBend to kAction being numbered in a row. The
        // hint is 1 facing a liftable object, 2 otherwise, and 0 in the air or in other modes.
        if ((ModeOf(tw) == kStand || (ModeOf(tw) >= kBend && ModeOf(tw) <= kAction)) && OnGround(tw)) {
            const uint32_t facing = ClassifyFacingToHitNormal(tw);
            hint = (TouchedClass(tw) & kClassLiftable) && facing >= 1 && facing <= 4 ? 1 : 2;
        }
        SetPlayerSlotValue(SlotOf(tw), hint);
    }
    DamageStep(tw, mw, pw);
    switch (ModeOf(tw)) {
    case kStand: modeStand(tw, mw, pw); break;
    case kRun: modeRun(tw, mw, pw); break;
    case kPathRun: modePathRun(tw, mw, pw); break;
    case kRoll: RollAction(tw, mw, pw); break;
    case kJump: modeJump(tw, mw, pw); break;
    case kLaunched:
    case kDashLaunched:
        // No requests are looked at during a launch; it becomes a fall when he stops rising.
        if (PlayerMotion(mw)->velocity.y <= 0.0f) SetMode(tw, pw, kFall, 18);
        break;
    case kFall:
    case kDigExit: modeFall(tw, mw, pw); break;
    case kSkid: modeSkid(tw, mw, pw); break;
    case kGlide: GlideAction(tw, mw, pw); break;
    case kTurnBack: TurnBackAction(tw, mw, pw); break;
    case kKnockedBack: modeKnockedBack(tw, mw, pw); break;
    case kPosed:
    // These two modes have no way out of their own here: a request or an event override has to end
    // them.
    case kRise: TakeRequest(tw, mw, pw); break;
    case kBounce: modeBounce(tw, mw, pw); break;
    case kDash: DashAction(tw, mw, pw); break;
    case kDigDown: DigDownAction(tw, mw, pw); break;
    case kDigUp: DigUpAction(tw, mw, pw); break;
    case kDigFail:
    case kDigFailBack: DigFailAction(tw, mw, pw); break;
    case kClimb:
    case kClimbOver: ClimbAction(tw, mw, pw); break;
    case kPunch: PunchAction(tw, mw, pw); break;
    case kBar:
    case kBarMove: modeBar(tw, mw, pw); break;
    case kPole: modePole(tw, mw, pw); break;
    case kPanelJump:
    case kOnPanel: modePanel(tw, mw, pw); break;
    case kStunned: modeStunned(tw, mw, pw); break;
    case kControlPath:
        if (tw->control == nullptr || tw->control->pathQueue == nullptr) {
            CopyGroundAngles(tw, mw);
            Enter(tw, kStand);
        }
        break;
    case kScripted:
        // The one request a scripted mode answers to. Others stay pending, and DamageStep leaves
        // him alone here as well.
        if ((tw->flags & kPlayerRequestPending) && tw->subMode == kRequestLaunch28) {
            SetMode(tw, pw, kLaunched, 17);
            tw->flags &= ~(kPlayerAttack | kPlayerJumpBall | kPlayerRiding);
        }
        break;
    case kFreeMove:
        if (PlayerPads[SlotOf(tw) & 7].pressed & 0x04) SetMode(tw, pw, kRun, 9);
        break;
    default:
        // Modes without a case of their own, such as the holding and carrying ones, are handled
        // with the object code.
        ObjectModeAction(tw, mw, pw);
        break;
    }
}
