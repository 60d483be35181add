// Pushing, lifting, carrying and throwing: the grab and throw checks, the
// object modes and the carry step.
#include <cmath>

#include "characters/brakklod/brakklod_local.h"
#include "characters/frame/mode_rows.h"
#include "core/level_state.h"
#include "player/player_chains.h"
#include "player/player_land_collision.h"
#include "core/input/game_input.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/player_helpers.h"
#include "player/player_input.h"
#include "player/player_move_steps.h"
#include "player/player_speed_steps.h"

namespace brakklod {

namespace {

// Classes 1 to 4 count as facing; 0 and anything above 4 do not. Lifting and starting a push ask
// for exactly 4.
bool facingObject(TaskWork* tw) {
    const uint32_t c = ClassifyFacingToHitNormal(tw);
    return c >= 1 && c <= 4;
}

bool hasNearbyTargets(const TaskWork* tw) { return HasNearbyTargets(SlotOf(tw)) != 0; }

// The failed contact test of pushing and dragging.
bool contactLost(const TaskWork* tw) {
    // Besides a missing contact, damage also breaks the hold, as does an entry flagged 0x2000. An
    // entry index out of range only skips the entry test, and the 0x10 contact flag then decides.
    const CollisionInfo* c = tw->collision;
    if (c == nullptr || c->lastOther == nullptr || (tw->flags & kPlayerDamaged)) return true;
    const CollisionInfo* o = c->lastOther;
    if (o && c->lastOtherEntry >= 0 && c->lastOtherEntry < static_cast<int>(o->entryCount) &&
        (o->entries[c->lastOtherEntry].flags & 0x2000))
        return true;
    return !(c->flags & 0x10);
}

// Clears his side only. A flag on the object itself has to be cleared beforehand, while heldObject
// still points to it, as the throw release does.
void unlink(TaskWork* tw, PlayerWork* pw) {
    tw->flags &= ~kPlayerHolding;
    pw->heldObject = nullptr;
}

// Landing with or without an object (modes 34, 35 and 39).
void carryLanding(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // A landing at 5 or more downward per step picks the hard landing motions, 95 with an object
    // and 20 without. They play only if he is neither moving nor steering.
    const bool falling = PlayerMotion(mw)->velocity.y <= -5.0f;
    if (StickReversed(tw) && pw->localSpeed.x > 0.0f) {
        SetMode(tw, pw, kCarrySkid, 72);
    } else if (StickInput(tw) || pw->localSpeed.x != 0.0f) {
        Enter(tw, pw->heldObject ? kCarryWalk : kRun);
        RunMotionChoice(tw, mw, pw);
    } else if (pw->heldObject) {
        SetMode(tw, pw, kHold, falling ? 95 : 74);
    } else if (falling) {
        SetMode(tw, pw, kStand, 20);
    } else {
        BrakklodReturnToIdle(tw, mw, pw);
    }
}

// The release of a throw: 1 when the object left his hands.
bool throwRelease(TaskWork* tw, PlayerWork* pw) {
    // If the object vanished while the holding flag is still set, the link is dropped and this
    // counts as a release. With the flag already clear it returns false, which lets the throw
    // modes play their motion out.
    Task* h = pw->heldObject;
    if (h == nullptr || h->work == nullptr || h->motionWork == nullptr) {
        if (tw->flags & kPlayerHolding) {
            unlink(tw, pw);
            return true;
        }
        return false;
    }
    const uint16_t m = pw->motion.requested;
    const float f = pw->motion.frame;
    // Each throw motion lets go at its own frame: 96 at 20 and 97 at 24 on the ground, 98 at 7 and
    // 99 at 6 in the air.
    const bool aimed = (m == 96 && f >= 20.0f) || (m == 98 && f >= 7.0f);
    const bool forward = (m == 97 && f >= 24.0f) || (m == 99 && f >= 6.0f);
    if (aimed && hasNearbyTargets(tw)) {
        const TaskWork* best = NearestListedTarget(SlotOf(tw));
        h->work->flags &= ~kPlayerRequestPending;
        Vec3 v{2.0f, 0.8f, 0.0f};
        if (best) {
            const Vec3 c = TargetAimPoint(best);
            const Vec3 d{c.x - h->work->position.x, c.y - h->work->position.y, c.z - h->work->position.z};
            const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // The offset is scaled to a speed of 3, so (3, 4, 0) with length 5 becomes (1.8, 2.4,
            // 0). The length test avoids dividing by zero when the object is already at the aim
            // point.
            if (len > 0.0001f) v = {d.x * 3.0f / len, d.y * 3.0f / len, d.z * 3.0f / len};
            SetHeldObjectVelocity(h, v); // already in the world
        }
        unlink(tw, pw);
        Sound(tw, 1258);
        return true;
    }
    // An aimed motion also ends up here when its targets are gone by the release frame, so the
    // object still leaves his hands, thrown along his own facing.
    if (forward || aimed) {
        h->work->flags &= ~kPlayerRequestPending;
        Vec3 v{2.0f, 0.8f, 0.0f};
        SetupObjectMatrix(tw, &v);
        SetHeldObjectVelocity(h, v);
        unlink(tw, pw);
        Sound(tw, 1258);
        return true;
    }
    // Motion 100 is the slow throw from the ground, which puts the object down: no throw velocity
    // is given.
    if (m == 100 && f >= 12.0f) {
        h->work->flags &= ~kPlayerRequestPending;
        GetRidingSurfaceHeight(tw, h->work, pw);
        unlink(tw, pw);
        return true;
    }
    return false;
}

} // namespace

// The tests run in order, so an object that is both grabbable and liftable is grabbed. A grabbed
// object is linked at once, a lifted one only when liftDecide confirms it, and one pushed by
// contact is not linked here.
bool BrakklodTryGrab(TaskWork* tw, MotionWork*, PlayerWork* pw) {
    if (!Pressed(tw, AttackButtons)) return false;
    const uint32_t c = TouchedClass(tw);
    if (c == 0 || !facingObject(tw)) return false;
    if (c & kClassGrabbable) {
        SetMode(tw, pw, kGrab, 90);
        pw->heldObject = TouchedTask(tw);
        tw->flags |= kPlayerHolding;
    } else if (c & kClassLiftable) {
        SetMode(tw, pw, kLift, 70);
        // Running into a lift caps his forward speed at the threshold; a lower speed is kept.
        pw->localSpeed.x = std::fmin(pw->localSpeed.x, Value(pw, PhysParam::SpeedThreshold9));
    } else if (c & kClassPushedByContact) {
        SetMode(tw, pw, kGrab, 90);
    } else {
        return false;
    }
    return true;
}

// True means the mode was changed. Without a press, a held object keeps the present mode, while
// empty hands send him to standing or falling. With a press this only starts the motion;
// throwRelease lets the object go at a later frame.
bool BrakklodTryThrow(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (!Pressed(tw, AttackButtons)) {
        if (pw->heldObject) return false;
        if (OnGround(tw)) Enter(tw, kStand);
        else SetMode(tw, pw, kFall, 19);
        tw->flags &= ~kPlayerHolding;
        return true;
    }
    if (!OnGround(tw)) {
        // Targets nearby select the aimed motions 98 and 96, otherwise the straight ones 99 and
        // 97. The choice is made at the press and not revised.
        SetMode(tw, pw, kAirThrow, hasNearbyTargets(tw) ? 98 : 99);
    } else if (pw->localSpeed.x < Value(pw, PhysParam::SpeedThreshold9)) {
        SetMode(tw, pw, kThrow, 100);
        ClearObjectMotion(mw, pw);
    } else {
        SetMode(tw, pw, kRunThrow, hasNearbyTargets(tw) ? 96 : 97);
    }
    return true;
}

bool PushStart(TaskWork* tw, PlayerWork* pw) {
    const CollisionInfo* c = tw->collision;
    if (c == nullptr || c->lastOther == nullptr || !(c->flags & 0x10) || (tw->flags & kPlayerDamaged)) return false;
    const CollisionInfo* o = c->lastOther;
    // The entry index is checked against the other object's count before its push bits are read.
    if (o == nullptr || c->lastOtherEntry < 0 || c->lastOtherEntry >= static_cast<int>(o->entryCount)) return false;
    if (!(o->entries[c->lastOtherEntry].push & 0x07) || ClassifyFacingToHitNormal(tw) != 4) return false;
    SetMode(tw, pw, kPush, 23);
    return true;
}

void PushMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // Motion 23 is the lead-in and has its own move step. As soon as another motion is requested
    // or playing, he accelerates against the object.
    if (pw->motion.requested == 23 && pw->motion.current == 23) {
        PlayerMoveStepG(tw, mw, pw);
        PlayerSpeedStepSurface(tw, mw, pw);
    } else {
        PlayerFaceHitAndAccelerate(tw, mw, pw);
        if (TouchedClass(tw) & kClassGrabbable) PlaySound3D(15, tw, 1, 0, 2);
        // Sounds while 24 is requested but 23 is still playing, so it marks the change into the
        // full push.
        if (pw->motion.requested == 24 && pw->motion.current == 23) Sound(tw, 1259);
        PlayerSpeedStepSurface(tw, mw, pw);
    }
    PlayerChainCollide(tw, mw, pw);
}

// A liftable object is placed in his hands. For other held objects only the link is watched, and
// their position is not set here.
void BrakklodCarryStep(TaskWork* tw, MotionWork*, PlayerWork* pw) {
    Task* h = pw->heldObject;
    if (h == nullptr) return;
    if (!(HeldClass(tw, pw) & kClassLiftable)) {
        const CollisionInfo* c = tw->collision;
        const bool otherHit = c && c->lastOther && c->lastOther->owner != h;
        // A task with no exec, or one set to DestroyTask, is on its way out, so the link is cut
        // before the pointer goes stale.
        const bool dying = h->exec == nullptr || h->exec == DestroyTask;
        if (otherHit || dying) {
            ClearCarryLink(tw, pw);
            if (OnGround(tw)) Enter(tw, kStand);
            else SetMode(tw, pw, kFall, 19);
        }
        return;
    }
    if (h->work == nullptr) return;
    const uint16_t m = pw->motion.requested;
    Vec3 hand;
    // The running and air throws swing the object from one point, 2.5 units out along its
    // direction. Otherwise it sits midway between both points: x of 1 and 3 gives 2.
    if (m >= 96 && m <= 99) {
        const Vec3& p0 = pw->pointPositions[0];
        const Vec3& d0 = pw->pointDirections[0];
        hand = {p0.x + 2.5f * d0.x, p0.y + 2.5f * d0.y, p0.z + 2.5f * d0.z};
    } else {
        const Vec3& a = pw->pointPositions[0];
        const Vec3& b = pw->pointPositions[1];
        hand = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
    }
    float lower = 0.0f;
    // How far the object hangs below the hands depends on its carry kind: a hand height of 5
    // becomes 3.5 for kind 4 and 2.3 for kind 7. Unlisted kinds are not lowered.
    switch (GetPlayerCarryKind(SlotOf(tw))) {
    case 4: lower = 1.5f; break;
    case 5: case 6: case 10: case 11: lower = 1.2f; break;
    case 7: case 8: case 9: lower = 2.7f; break;
    default: break;
    }
    hand.y -= lower;
    // The hand point is an offset in his own axes, so it is turned with him before the body centre
    // is added.
    const Vec3 off = TurnByRotation(tw, hand);
    const Vec3 c = BodyCentre(tw);
    h->work->position = {c.x + off.x, c.y + off.y, c.z + off.z};
}

// ---- The decisions of the carrying and pushing modes ----

namespace {

// The request, fall and jump checks, which most of these modes try first.
bool requestFallJump(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // The first check that succeeds stops the rest, so at most one of them acts in a pass. Here a
    // fall wins over a jump.
    return TakeRequest(tw, mw, pw) || BrakklodCheckFall(tw, mw, pw) || BrakklodTryJump(tw, mw, pw);
}
// Here the jump is tried first, so a press still counts in the pass in which he would start to
// fall.
bool requestJumpFall(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    return TakeRequest(tw, mw, pw) || BrakklodTryJump(tw, mw, pw) || BrakklodCheckFall(tw, mw, pw);
}

// Letting go of what he pushes or drags, back to standing.
void letGo(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    BrakklodReturnToIdle(tw, mw, pw);
    ClearCarryLink(tw, pw);
}

// Stick class 4 keeps the push going, and class 3 does so only with an object linked. Any other
// direction turns a linked push into a drag and an unlinked one into a run.
void pushDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    const int32_t stick = ClassifyStickToHitNormal(tw);
    // The empty branches are deliberate stops: either a check has already chosen the mode, or the
    // push simply goes on.
    if (requestJumpFall(tw, mw, pw) || BrakklodCheckStop(tw, mw, pw)) {
    } else if (contactLost(tw)) {
        ClearCarryLink(tw, pw);
        SetMode(tw, pw, kRun, 9);
    } else if (stick == 4 || (stick == 3 && pw->heldObject)) {
    } else if (stick != 3 && pw->heldObject) {
        SetMode(tw, pw, kDrag, 85);
    } else {
        SetMode(tw, pw, kRun, 9);
    }
    // Tested after every branch, because the checks above may also have left the push. PushMove
    // keeps asking for sound 15, so it has to be stopped on leaving.
    if (ModeOf(tw) != kPush) StopSoundById(15);
}

// Nothing is decided before frame 12. Contact and facing are then tested again, since either may
// have been lost since the press, and only now is the object linked.
void liftDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (TakeRequest(tw, mw, pw) || BrakklodCheckFall(tw, mw, pw)) return;
    PlayerKeepPushContact(tw, mw);
    if (pw->motion.frame < 12.0f) return;
    if (ClassifyFacingToHitNormal(tw) == 4 && (TouchedClass(tw) & kClassLiftable)) {
        Enter(tw, kHold);
        Sound(tw, 1257);
        pw->heldObject = TouchedTask(tw);
        // Marks the object as carried for as long as he has it; throwRelease clears the flag
        // again.
        if (pw->heldObject && pw->heldObject->work) pw->heldObject->work->flags |= kPlayerRequestPending;
        tw->flags &= ~0x0008;
        tw->flags |= kPlayerHolding;
    } else {
        Enter(tw, kStand);
    }
}

// Serves the standing and the running throw. After the release he stays in the mode until the
// motion moves on from 96, 97 or 100, and then stands.
void throwDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (TakeRequest(tw, mw, pw) || throwRelease(tw, pw)) return;
    if (pw->motion.requested != 96 && pw->motion.requested != 97 && pw->motion.requested != 100)
        Enter(tw, kStand);
}

void holdDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (TakeRequest(tw, mw, pw) || BrakklodCheckFall(tw, mw, pw)) return;
    // Must come before the lines below, which read heldObject->work without a check of their own.
    if (HeldLost(pw)) {
        unlink(tw, pw);
        Enter(tw, kStand);
        pw->idleFrames = 0;
        pw->motion.requested = 2;
        return;
    }
    // Tried before the throw because both use the attack buttons: with the stick pushed, an object
    // whose byte is 4 is dragged rather than thrown.
    if (Held(tw, AttackButtons) && StickInput(tw) && pw->heldObject->work->spareByteA == 4) {
        SetMode(tw, pw, kHeavyDrag, 87);
        return;
    }
    if (BrakklodTryThrow(tw, mw, pw) || BrakklodTryJump(tw, mw, pw)) return;
    if (StickInput(tw)) SetMode(tw, pw, kCarryWalk, 75);
}

// The grab lasts while the button is held. Letting go lifts a liftable object and releases any
// other. With the stick at rest only a jump can end it; otherwise the object's class and the stick
// direction choose between shoving, pushing and dragging.
void grabDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    const int32_t stick = ClassifyStickToHitNormal(tw);
    if (!Held(tw, AttackButtons)) {
        if (TouchedClass(tw) & kClassLiftable) {
            SetMode(tw, pw, kLift, 70);
        } else {
            ClearCarryLink(tw, pw);
            Enter(tw, kStand);
        }
    } else if (stick == 0) {
        BrakklodTryJump(tw, mw, pw);
    } else if (TouchedClass(tw) & kClassPushedByContact) {
        SetMode(tw, pw, kShove, 86);
    } else if (stick == 4) {
        SetMode(tw, pw, kPush, 24);
    } else {
        SetMode(tw, pw, kDrag, 85);
    }
}

void carryWalkDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (TakeRequest(tw, mw, pw)) return;
    // Checked ahead of BrakklodTryThrow, which would answer empty hands by standing him still
    // instead of letting him run on.
    if (HeldLost(pw)) {
        ClearCarryLink(tw, pw);
        SetMode(tw, pw, kRun, 9);
        return;
    }
    // Whichever of these succeeds has left the walk, so the riding flag is dropped for all of them
    // together.
    if (BrakklodCheckFall(tw, mw, pw) || BrakklodTryJump(tw, mw, pw) || BrakklodTryThrow(tw, mw, pw) ||
        BrakklodCheckStop(tw, mw, pw)) {
        tw->flags &= ~kPlayerRiding;
    } else if (StickReversed(tw) && pw->localSpeed.x >= Value(pw, PhysParam::SpeedThreshold9)) {
        SetMode(tw, pw, kCarrySkid, 72);
        Sound(tw, 18);
        tw->flags &= ~kPlayerRiding;
    }
}

void carrySkidDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (requestFallJump(tw, mw, pw)) return;
    // Once the skid has used up his speed with the stick still reversed, he walks off the other
    // way, and his yaw jumps straight to the wanted one. If the stick is no longer reversed, the
    // skid motion runs out and he stands holding.
    if (StickReversed(tw) && pw->localSpeed.x <= 0.0f) {
        SetMode(tw, pw, kCarryWalk, 73);
        PlayerMoveStepE(tw, mw, pw);
        tw->rotation.y = PlayerMotion(mw)->wantedYaw;
    } else if (pw->motion.requested != 72) {
        SetMode(tw, pw, kHold, 74);
    }
}

// Losing the object turns this into a plain fall. Landing is tested before throwing, so a press in
// the landing pass does not start an air throw.
void carryFallDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (TakeRequest(tw, mw, pw)) return;
    if (HeldLost(pw)) {
        SetMode(tw, pw, kFall, 19);
    } else if (OnGround(tw)) {
        carryLanding(tw, mw, pw);
    } else {
        BrakklodTryThrow(tw, mw, pw);
    }
}

void carryJumpDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (TakeRequest(tw, mw, pw)) return;
    if (HeldLost(pw)) {
        SetMode(tw, pw, kJump, 14);
        return;
    }
    if (OnGround(tw)) {
        carryLanding(tw, mw, pw);
        ClearPosture(tw);
        return;
    }
    // Holding the button adds lift in each pass, at 0.4 of the usual value while he carries: a
    // lift of 0.1 counts as 0.04.
    if (Held(tw, JumpButtons)) pw->localSpeed.y += Value(pw, PhysParam::JumpHoldLift) * 0.4f;
    if (BrakklodTryThrow(tw, mw, pw)) return;
    // The rise ends when the upward velocity is used up, and the carry fall takes over from there.
    if (PlayerMotion(mw)->velocity.y <= 0.0f) SetMode(tw, pw, kCarryFall, 93);
}

// While he is being launched nothing can interrupt him: requests, landing and throwing are not
// looked at until he stops rising.
void carryLaunchedDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (PlayerMotion(mw)->velocity.y <= 0.0f) SetMode(tw, pw, kCarryFall, 93);
}

// Releasing the button is tested before lost contact, so it brings him back to idle, while losing
// contact with the button held sends him running. With an object linked, a resting stick returns
// to the grab and class 4 to the push; other directions keep dragging.
void dragDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    const int32_t stick = ClassifyStickToHitNormal(tw);
    if (requestJumpFall(tw, mw, pw)) return;
    if (!Held(tw, AttackButtons)) {
        letGo(tw, mw, pw);
    } else if (contactLost(tw)) {
        ClearCarryLink(tw, pw);
        SetMode(tw, pw, kRun, 9);
    } else if (stick == 0) {
        if (pw->heldObject) SetMode(tw, pw, kGrab, 91);
    } else if (stick == 4) {
        SetMode(tw, pw, kPush, 23);
    } else if (!pw->heldObject) {
        SetMode(tw, pw, kRun, 9);
    }
}

void airThrowDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (TakeRequest(tw, mw, pw)) return;
    // Landing goes first, so touching down before the release frame ends the throw with the object
    // still in his hands, and carryLanding picks a carrying mode for it.
    if (OnGround(tw)) {
        carryLanding(tw, mw, pw);
    } else if (!throwRelease(tw, pw) && pw->motion.requested != 98 && pw->motion.requested != 99) {
        SetMode(tw, pw, kFall, 19);
    }
}

// The object was not linked by the grab, so touch alone keeps the shove going. A resting stick
// goes back to the grab.
void shoveDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (requestJumpFall(tw, mw, pw)) return;
    if (!IsTouchingKind7Object(tw)) {
        letGo(tw, mw, pw);
    } else if (!StickInput(tw)) {
        SetMode(tw, pw, kGrab, 91);
    }
}

void heavyDragDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (requestJumpFall(tw, mw, pw)) return;
    // HeldLost guards the read after it. The byte is read again in each pass, so the drag ends as
    // soon as the object stops being one he can drag this way.
    if (HeldLost(pw) || pw->heldObject->work->spareByteA != 4) {
        letGo(tw, mw, pw);
    } else if (!StickInput(tw)) {
        SetMode(tw, pw, kHold, 89);
    }
}

// The pick is decided from frame 6 on, with contact kept up until then, and needs the same facing
// and class as a lift.
void bendDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (requestFallJump(tw, mw, pw)) return;
    PlayerKeepPushContact(tw, mw);
    if (pw->motion.frame < 6.0f) return;
    if (ClassifyFacingToHitNormal(tw) == 4 && (TouchedClass(tw) & kClassLiftable)) {
        Enter(tw, kPick);
    } else if (TouchedTask(tw)) {
        Enter(tw, kStand);
    }
}

// He stays in the pick for as long as something ahead can be picked up and the stick is at rest.
void pickDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (requestFallJump(tw, mw, pw)) return;
    if (!CanPickUpAhead(tw, mw, pw) || StickInput(tw)) Enter(tw, kPickEnd);
}

void pickEndDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (requestFallJump(tw, mw, pw)) return;
    if (pw->motion.requested != 113) Enter(tw, kStand);
}

// Lasts as long as motion 114 is requested; a jump is not tried here, unlike in the pick modes.
void actionDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (TakeRequest(tw, mw, pw) || BrakklodCheckFall(tw, mw, pw)) return;
    if (pw->motion.requested != 114) Enter(tw, kStand);
}

struct ObjectModeRow {
    Mode mode;
    void (*decide)(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
};

// One row per mode, in no required order as each is found by its mode. Both ground throws share a
// decision, as do both launches.
constexpr ObjectModeRow kObjectModes[] = {
    {kPush, pushDecide},
    {kLift, liftDecide},
    {kThrow, throwDecide},
    {kRunThrow, throwDecide},
    {kHold, holdDecide},
    {kGrab, grabDecide},
    {kCarryWalk, carryWalkDecide},
    {kCarrySkid, carrySkidDecide},
    {kCarryFall, carryFallDecide},
    {kCarryJump, carryJumpDecide},
    {kCarryLaunched, carryLaunchedDecide},
    {kCarryDashLaunched, carryLaunchedDecide},
    {kDrag, dragDecide},
    {kAirThrow, airThrowDecide},
    {kShove, shoveDecide},
    {kHeavyDrag, heavyDragDecide},
    {kBend, bendDecide},
    {kPick, pickDecide},
    {kPickEnd, pickEndDecide},
    {kAction, actionDecide},
};

} // namespace

// False means the mode has no row here and nothing was done. True says only that the decision ran,
// not that the mode changed. A mode set by the decision is not itself decided until the next call.
bool ObjectModeAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    const ObjectModeRow* row = character::FindModeRow(kObjectModes, tw->mode);
    if (row == nullptr) return false;
    row->decide(tw, mw, pw);
    return true;
}

} // namespace brakklod
