// Q702TakeRequest and Q702TakeRequestHolding: the action requests other
// subsystems leave in his request byte.
#include "characters/q702/q702_local.h"
#include "events/player_control.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"

namespace q702 {

namespace {

// Turns the action request left in subMode into a change of mode, with one handler for empty hands
// and one for when he carries an object. Both give way to an automatic move, then look at the
// request only while kPlayerRequestPending is set. They return 1 when a request has settled the
// mode and 0 when the caller's own mode goes on. A typical case calls SetMode with a mode and an
// action number, then adjusts the posture, attack and attachment bits in flags. The carrying
// handler lets the object go first in some cases and keeps it in others.
constexpr uint16_t kJumpPosture = kPlayerJumpBall;

void cleared(MotionWork* mw, PlayerWork* pw) { ClearObjectMotion(mw, pw); }
void groundRotation(TaskWork* tw, MotionWork* mw) {
    tw->rotation.x = PlayerMotion(mw)->tiltX;
    tw->rotation.z = PlayerMotion(mw)->tiltZ;
}
// Levels him but leaves rotation.y alone, so he keeps his heading.
void flat(TaskWork* tw) {
    tw->rotation.x = 0;
    tw->rotation.z = 0;
}

// Refuses on the ground: it returns 0 before anything has changed, so callers can report the
// request as not taken.
uint32_t hang(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (OnGround(tw)) return 0;
    Sound(tw, 34);
    SetMode(tw, pw, kHang, 66);
    pw->motion.frame = 0.0f;
    cleared(mw, pw);
    tw->flags = static_cast<uint16_t>((tw->flags & ~(kPlayerAttack | kJumpPosture)) | kPlayerAttached);
    return 1;
}

// The automatic move of an event: 0 ends the request work.
bool autoMove(TaskWork* tw) {
    PlayerControlWork* c = tw->control;
    // With no control block or a zero mode the request work goes on; otherwise both handlers
    // return 0 before they look at the request.
    if (c == nullptr || c->autoMoveMode == 0) return false;
    CheckPlayerAutoMove(tw);
    return true;
}

} // namespace

uint32_t Q702TakeRequest(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (autoMove(tw)) return 0;
    // A queued control path comes before any request and does not need the pending flag.
    if (tw->control && tw->control->pathQueue) {
        tw->flags &= ~(kJumpPosture | kPlayerAttached);
        Enter(tw, kControlPath);
        return 1;
    }
    if (!(tw->flags & kPlayerRequestPending)) return 0;
    constexpr uint16_t kClear = kJumpPosture | kPlayerAttached;
    switch (tw->subMode) {
    case kRequestSpring:
    case kRequestGardenCarry:
        SetMode(tw, pw, kPathRun, 3);
        // The distance starts again from zero, so none left from an earlier path carries over.
        pw->pathDistance = 0.0f;
        tw->flags = static_cast<uint16_t>((tw->flags & ~kJumpPosture) | kPlayerAttached);
        break;
    case kRequestBounce:
    case kRequestLaunch:
    case kRequestLaunchKind2:
    case kRequestLaunchKind3:
        SetMode(tw, pw, kLaunched, 6);
        flat(tw);
        tw->flags &= ~kClear;
        break;
    case kRequestDash:
        SetMode(tw, pw, kDashLaunch, 6);
        tw->flags &= ~kClear;
        break;
    case kRequestByKind2:
    case kRequestByKind3:
    case kRequestByKind:
    case kRequestBallPose:
    case kRequestPushPose:
        // Only the push pose uses action 11; the other four requests here share action 0.
        SetMode(tw, pw, kHeldStill, tw->subMode == kRequestPushPose ? 11 : 0);
        groundRotation(tw, mw);
        cleared(mw, pw);
        tw->flags &= ~kClear;
        break;
    case kRequestAction11:
        SetMode(tw, pw, kFall, 16);
        tw->flags &= ~kClear;
        break;
    case kRequestSeated:
        SetMode(tw, pw, kCaught, 72);
        flat(tw);
        ClearObjectMotion(mw, pw);
        tw->flags &= ~kPlayerAttached;
        break;
    case kRequestStageClear:
        SetMode(tw, pw, kClearShot, 67);
        flat(tw);
        cleared(mw, pw);
        tw->flags &= ~(kPlayerAttack | kClear);
        ClearPlayerLook(SlotOf(tw));
        break;
    case kRequestStop:
    case kRequestLaunchDirected:
        Q702SetMode1(tw, pw, mw);
        tw->flags &= ~kClear;
        break;
    case kRequestPath:
        // Needs him running or fast enough. It returns 0 either way, because only the path
        // attachment changes and his mode goes on.
        if (ModeOf(tw) == kRun || pw->localSpeed.x > Value(pw, PhysParam::SpeedThreshold10)) {
            pw->pathDistance = 0.0f;
            tw->flags = static_cast<uint16_t>((tw->flags & ~kJumpPosture) | kPlayerAttached);
        }
        return 0;
    case kRequestPathFrom:
        if (hang(tw, pw, mw) == 0) return 0;
        break;
    case kRequestAction37: {
        // The object to hold arrives in workPtrB. A null one still enters kHold with a null
        // heldObject, hence the test before its flags are touched.
        Task* object = static_cast<Task*>(tw->workPtrB);
        SetMode(tw, pw, kHold, 25);
        pw->heldObject = object;
        if (object && object->work) object->work->flags |= 0x1000;
        tw->flags = static_cast<uint16_t>((tw->flags & ~(kFlagNoDamage | kPlayerAttack | kClear)) | kPlayerHolding);
        break;
    }
    case kRequestMiss:
        // Counts as taken but skips SetMode, so a failure already under way does not start again.
        if (ModeOf(tw) == kFailed) return 1;
        // The arguments are worked out before SetMode runs, so ModeOf still gives the mode he
        // failed in: 70 for fast travel, 71 for kSurface2, 69 otherwise.
        SetMode(tw, pw, kFailed, ModeOf(tw) == kFastTravel ? 70 : ModeOf(tw) == kSurface2 ? 71 : 69);
        break;
    default:
        return 0;
    }
    return 1;
}

// Has no path queue step, and requests without a case here, such as kRequestAction37, return 0, so
// he cannot take a second object while he holds one.
uint32_t Q702TakeRequestHolding(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (autoMove(tw)) return 0;
    if (!(tw->flags & kPlayerRequestPending)) return 0;
    switch (tw->subMode) {
    case kRequestSpring:
        Q702DropHeld(tw, pw);
        SetMode(tw, pw, kPathRun, 3);
        pw->pathDistance = 0.0f;
        tw->flags = static_cast<uint16_t>((tw->flags & ~kJumpPosture) | kPlayerAttached);
        break;
    case kRequestBounce:
    case kRequestLaunch:
    case kRequestLaunchKind2:
    case kRequestLaunchKind3:
        // He keeps the object through a launch: the mode has a holding form, and only the
        // attachment bit is cleared.
        SetMode(tw, pw, kLaunchedHolding, 31);
        tw->flags &= ~kPlayerAttached;
        break;
    case kRequestDash:
        SetMode(tw, pw, kDashLaunchHolding, 31);
        tw->flags &= ~kPlayerAttached;
        break;
    case kRequestByKind2:
    case kRequestByKind3:
    case kRequestByKind:
        SetMode(tw, pw, kHeldStill, 25);
        groundRotation(tw, mw);
        cleared(mw, pw);
        tw->flags &= ~kPlayerAttached;
        break;
    case kRequestAction11:
        SetMode(tw, pw, kFallHolding, 33);
        tw->flags &= ~kPlayerAttached;
        break;
    case kRequestBallPose:
    case kRequestPushPose:
        Q702DropHeld(tw, pw);
        SetMode(tw, pw, kHeldStill, 11);
        groundRotation(tw, mw);
        cleared(mw, pw);
        tw->flags &= ~kPlayerAttached;
        break;
    case kRequestSeated:
        SetMode(tw, pw, kCaught, 72);
        flat(tw);
        ClearObjectMotion(mw, pw);
        tw->flags &= ~kPlayerAttached;
        break;
    case kRequestStageClear:
        Q702DropHeld(tw, pw);
        SetMode(tw, pw, kClearShot, 67);
        flat(tw);
        cleared(mw, pw);
        tw->flags &= ~(kPlayerAttack | kJumpPosture | kPlayerAttached);
        ClearPlayerLook(SlotOf(tw));
        break;
    case kRequestStop:
        // The same mode and action as when he takes an object, so he ends up standing with it
        // still held.
        SetMode(tw, pw, kHold, 25);
        tw->flags &= ~kPlayerAttached;
        break;
    case kRequestPath:
        if (ModeOf(tw) == kWalkHolding || pw->localSpeed.x > Value(pw, PhysParam::SpeedThreshold10)) {
            pw->pathDistance = 0.0f;
            tw->flags |= kPlayerAttached;
        }
        return 0;
    case kRequestPathFrom:
        // Tested before the drop, since hang refuses on the ground and he would have let go of the
        // object for nothing.
        if (OnGround(tw)) return 0;
        Q702DropHeld(tw, pw);
        hang(tw, pw, mw);
        break;
    case kRequestMiss:
        SetMode(tw, pw, kFailed, 69);
        break;
    default:
        return 0;
    }
    return 1;
}

} // namespace q702
