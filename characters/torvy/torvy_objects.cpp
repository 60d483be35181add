// Torvy with objects: lifting, carrying and throwing, pushing and pulling,
// climbing and hanging from paths, riding a turning object, the scripted
// modes and the garden's pick-up and action-button poses.
#include <cmath>

#include "characters/frame/mode_rows.h"
#include "characters/torvy/torvy_local.h"
#include "core/flow/game_state.h"
#include "core/draw/scene_state.h"
#include "core/frame.h"
#include "core/math/game_math.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "core/input/game_input.h"
#include "events/player_control.h"
#include "player/collision/hit_queries.h"
#include "player/player_helpers.h"
#include "player/player_input.h"
#include "player/player_move_steps.h"
#include "player/player_speed_steps.h"

namespace torvy {

namespace {

// An object without its work or motion work counts as lost too. Callers rely on this before they
// read through heldObject.
bool objectLost(const PlayerWork* pw) {
    const Task* h = pw->heldObject;
    return h == nullptr || h->work == nullptr || h->motionWork == nullptr;
}

// Only forward speed is limited; standing still or moving backward passes unchanged.
void capSpeed(PlayerWork* pw) {
    const float cap = Value(pw, PhysParam::SpeedThreshold9);
    if (pw->localSpeed.x > cap) pw->localSpeed.x = cap;
}

// Clears the object's 0x1000 flag, which TorvyPushStep sets, while the pointer is still there. It
// also works with nothing held.
void letGo(TaskWork* tw, PlayerWork* pw) {
    if (Task* h = pw->heldObject; h && h->work) h->work->flags &= ~0x1000;
    tw->flags &= ~kPlayerHolding;
    pw->heldObject = nullptr;
}

// Velocity of a thrown object: v in his frame, turned by his rotation.
void throwAlong(TaskWork* tw, Task* object, Vec3 v) {
    // The vector is a copy that is turned in place, so the caller's value does not change.
    SetupObjectMatrix(tw, &v);
    SetHeldObjectVelocity(object, v);
}

// True means that the fall or the jump took effect, and the caller has to stop deciding. The jump
// is not tried after a fall.
bool carryCommon(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (TorvyCheckFall(tw, pw, mw)) return true;
    return TorvyCheckJump(tw, pw, mw);
}

// Without stick input the result is false and the speed stays as it was.
bool pathStick(TaskWork* tw, PlayerWork* pw, int32_t reference) {
    int32_t angle = 0;
    if (!GetPlayerAnalogInput(tw, &angle, nullptr)) return false;
    const int32_t d = AngleDiff(reference, angle);
    // Up to a quarter turn to either side of the reference counts as forward: a difference of 8192
    // gives 0.375, one of 20000 gives -0.375.
    pw->localSpeed.x = (d >= -16384 && d <= 16384) ? 0.375f : -0.375f;
    return true;
}

// The thresholds of 3072 in the ride decisions therefore mean 12 units of x1: 13 gives 3328 and
// passes.
int32_t stickX(const TaskWork* tw) { return PlayerPads[SlotOf(tw) & 7].x1 * 256; }

} // namespace

// Only picks the throw's mode and motion. The object leaves his hands later, in TorvyThrowRelease,
// which recognises the throw by the motion number chosen here.
void TorvyCheckThrow(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (!Pressed(tw, GrabButtons)) {
        // Without a press nothing happens as long as the holding flag stands.
        if (tw->flags & kPlayerHolding) return;
        // The hold was taken away.
        if (OnGround(tw)) {
            TorvyToStand(tw, pw);
        } else {
            SetMode(tw, pw, kFall, 19);
        }
        letGo(tw, pw);
        return;
    }
    const bool targets = HasNearbyTargets(SlotOf(tw)) != 0;
    // The air is tested first, so speed decides only on the ground: below the threshold he stops
    // for the standing throw, otherwise he throws while running.
    if (!OnGround(tw)) {
        SetMode(tw, pw, kAirThrow, targets ? 86 : 87);
    } else if (pw->localSpeed.x < Value(pw, PhysParam::SpeedThreshold9)) {
        SetMode(tw, pw, kStandThrow, 88);
        ClearObjectMotion(mw, pw);
    } else {
        SetMode(tw, pw, kRunThrow, targets ? 84 : 85);
    }
}

// Called in each pass of a throw. The object goes at one set frame for each motion; in the passes
// before that, the function returns with the hold intact.
void TorvyThrowRelease(TaskWork* tw, PlayerWork* pw, MotionWork*) {
    Task* h = pw->heldObject;
    if (objectLost(pw)) {
        tw->flags &= ~kPlayerHolding;
        pw->heldObject = nullptr;
        return;
    }
    const uint16_t m = Requested(pw);
    // The fraction is dropped for the comparison, so 20.5 counts as frame 20. If two passes share
    // a frame, the second finds the object already let go and throws nothing.
    const int32_t frame = static_cast<int32_t>(pw->motion.frame);
    if ((m == 84 && frame == 20) || (m == 86 && frame == 7)) {
        const TaskWork* target = NearestListedTarget(SlotOf(tw));
        if (target == nullptr) return;
        const Vec3 aim = TargetAimPoint(target);
        const Vec3 d{aim.x - tw->position.x, aim.y - tw->position.y, aim.z - tw->position.z};
        // The aim is put in his own frame, with the flat distance forward and nothing sideways,
        // because throwAlong turns it by his rotation. An offset of (3, 12, 4) becomes (5, 12, 0)
        // and, at length 3, about (1.15, 2.77, 0).
        Vec3 v{std::sqrt(d.x * d.x + d.z * d.z), d.y, 0.0f};
        TorvyNormalizeOrUp(&v);
        v.x *= 3.0f;
        v.y *= 3.0f;
        throwAlong(tw, h, v);
        Sound(tw, 1241);
    } else if ((m == 85 && frame == 24) || (m == 87 && frame == 6)) {
        // Without a target the object flies by fixed values, forward and slightly up.
        throwAlong(tw, h, {2.0f, 0.8f, 0.0f});
        Sound(tw, 1241);
    } else if (m == 88 && frame == 12) {
        GetRidingSurfaceHeight(tw, h->work, pw);
    } else {
        return;
    }
    letGo(tw, pw);
}

void TorvyPushStep(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    PlayerKeepPushContact(tw, mw);
    // Until frame 12 he only keeps contact; the object is not yet held.
    if (pw->motion.frame < 12.0f) return;
    Task* t = TouchedTask(tw);
    // Everything is tested again at this late point, because the object may have moved or gone
    // since the lift began.
    if ((GetObjectSurfaceClass(tw) & kClassLiftable) && ClassifyFacingToHitNormal(tw) == 4 && t && t->work) {
        // Only the mode changes, so the lift motion plays on into the carrying stand.
        Enter(tw, kCarryStand);
        Sound(tw, 1240);
        pw->heldObject = t;
        // Marks the object as held; letGo and TorvyReleaseHeld take the mark away again.
        t->work->flags |= 0x1000;
        tw->flags = static_cast<uint16_t>((tw->flags & ~0x0008) | kPlayerHolding);
    } else {
        TorvyToStand(tw, pw);
    }
}

// Returns 1 when it has changed the mode and 0 when he stays in the push, in which case pushDecide
// tries the jump.
uint32_t TorvyPushObjectCheck(TaskWork* tw, PlayerWork* pw, MotionWork*) {
    if (!Held(tw, GrabButtons)) {
        // Letting go of the button beside a liftable object starts the lift; with other classes he
        // drops the hold and stands.
        if (HeldClass(tw, pw) & kClassLiftable) {
            SetMode(tw, pw, kLift, 58);
            capSpeed(pw);
        } else {
            letGo(tw, pw);
            TorvyToStand(tw, pw);
        }
        return 1;
    }
    const int32_t c = ClassifyStickToHitNormal(tw);
    if (c == 0) return 0;
    // The pull class is tested before the direction, so such an object is pulled for every stick
    // class other than 0.
    if (HeldClass(tw, pw) & kClassPull) {
        SetMode(tw, pw, kPull, 74);
    } else if (c == 4) {
        SetMode(tw, pw, kPushWall, 25);
        Sound(tw, 1242);
    } else {
        SetMode(tw, pw, kPushSideways, 73);
    }
    return 1;
}

void TorvyReleaseHeld(TaskWork* tw, PlayerWork* pw) {
    Task* h = pw->heldObject;
    if (h && h->work) {
        const bool liftable = GetObjectSurfaceClass(tw) & kClassLiftable; // while he still holds it
        h->work->flags &= ~0x1000;
        // A liftable object gets a small toss forward and up, while others are just let go.
        if (liftable) throwAlong(tw, h, {1.0f, 1.0f, 0.0f});
    }
    tw->flags &= ~kPlayerHolding;
    pw->heldObject = nullptr;
}

bool TorvyTryGrab(TaskWork* tw, PlayerWork* pw, MotionWork*) {
    if (!Pressed(tw, GrabButtons)) return false;
    const uint32_t cls = GetObjectSurfaceClass(tw);
    const uint32_t facing = ClassifyFacingToHitNormal(tw);
    // Needs a surface class and a facing class from 1 to 4.
    if (cls == 0 || facing < 1 || facing > 4) return false;
    // The order of the tests ranks the classes: an object that is both heavy and liftable is
    // pushed.
    if (cls & kClassHeavy) {
        SetMode(tw, pw, kPush, 78);
        // Only the heavy class is held from here on. A liftable object is taken later by
        // TorvyPushStep, and the pull class leaves heldObject unset.
        pw->heldObject = TouchedTask(tw);
        tw->flags |= kPlayerHolding;
    } else if (cls & kClassLiftable) {
        SetMode(tw, pw, kLift, 58);
        capSpeed(pw);
    } else if (cls & kClassPull) {
        SetMode(tw, pw, kPush, 78);
    } else {
        return false;
    }
    return true;
}

void TorvyCarryUpdate(TaskWork* tw, PlayerWork* pw, MotionWork*) {
    Task* h = pw->heldObject;
    if (h == nullptr || h->work == nullptr) return;
    if (GetObjectSurfaceClass(tw) & kClassLiftable) {
        // The kind decides how far above the hands the object sits: kind 1 gives 3.3, kind 4 gives
        // 2.2 and kind 3 the default of 1.
        const int32_t kind = GetPlayerCarryKind(0);
        const float height = kind == 1 || kind == 2 ? 3.3f
                             : kind == 4            ? 2.2f
                             : (kind == 5 || kind == 6 || kind == 10 || kind == 11) ? 1.7f
                                                                                   : 1.0f;
        const uint16_t m = Requested(pw);
        Vec3 hand;
        // In throw motions 84 to 87 the object follows one hand, 2.5 units along that hand's
        // direction. In other motions it sits midway between the two hand points.
        if (m >= 84 && m <= 87) {
            const Vec3& p = pw->pointPositions[0];
            const Vec3& d = pw->pointDirections[0];
            hand = {p.x + 2.5f * d.x, p.y + 2.5f * d.y, p.z + 2.5f * d.z};
        } else {
            const Vec3& a = pw->pointPositions[0];
            const Vec3& b = pw->pointPositions[1];
            hand = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
        }
        // The tagged points are taken from the body centre, in the model's
        // frame (its forward is -x): placed as the model is drawn.
        const Vec3 offset = TurnByModelFrame(tw, {hand.x - 1.5f, hand.y + height, hand.z});
        // The body's collision centre is the base; his position stands in when he has no collision
        // entry.
        const Vec3 c = tw->collision && tw->collision->entryCount ? tw->collision->entries[0].centre : tw->position;
        h->work->position = {c.x + offset.x, c.y + offset.y, c.z + offset.z};
        return;
    }
    const CollisionInfo* c = tw->collision;
    if (c == nullptr || c->lastOther == nullptr) return;
    Task* other = c->lastOther->owner;
    // An object that is not liftable stays held while it is what he touches and its task still has
    // code to run. Otherwise the hold ends.
    if (other == h && h->exec != nullptr) return;
    // Released before the next mode is chosen, so the idle motion is selected with empty hands.
    TorvyReleaseHeld(tw, pw);
    if (OnGround(tw)) {
        TorvyToStand(tw, pw);
    } else {
        SetMode(tw, pw, kFall, 19);
    }
}

// Three answers: 0 when he is not resting on the ground, 1 when a liftable object is in reach, 2
// when he rests with nothing to take.
uint32_t TorvyGardenInteractTest(TaskWork* tw, PlayerWork*, MotionWork*) {
    const bool resting = ModeOf(tw) == kStand || (ModeOf(tw) >= kPickUp && ModeOf(tw) <= kActionPose);
    if (!resting || !OnGround(tw)) return 0;
    const uint32_t facing = ClassifyFacingToHitNormal(tw);
    if ((GetObjectSurfaceClass(tw) & kClassLiftable) && facing >= 1 && facing <= 4) {
        // Facing and class describe the contact, while the cone search and the height limit of
        // 1.499 confirm a target ahead at about his level.
        const TaskWork* t = FindTargetInCone(tw, tw->rotation.y, 8192, 0);
        if (t && std::fabs(t->position.y - tw->position.y) < 1.499f) return 1;
    }
    return 2;
}

void TorvyClimbStep(TaskWork* tw, PlayerWork* pw, MotionWork*, bool moved) {
    float& f = pw->motion.frame;
    // Standing still, the frame picks the nearer hold pose: 91 from frame 16 up to 32, otherwise
    // 92.
    if (pw->localSpeed.x == 0.0f && !moved) {
        Enter(tw, kClimbHold);
        pw->motion.requested = (f >= 16.0f && f < 32.0f) ? 91 : 92;
        pw->localSpeed.x = 0.0f;
        return;
    }
    if (pw->localSpeed.x > 0.0f) {
        f += 2.0f;
        // The cycle uses the even frames from 0 to 62: going up, 62 is followed by 0, and going
        // down, 0 is followed by 62.
        if (f >= 63.0f) f = 0.0f;
    } else if (pw->localSpeed.x < 0.0f) {
        f -= 2.0f;
        if (f < 0.0f) f = 62.0f;
    }
    // He can stop only where the climb matches a hold pose. The exact comparison works because
    // climbDecide starts him at 0 or 32 and the steps are 2.
    if ((f == 0.0f || f == 32.0f) && !StickInput(tw)) {
        Enter(tw, kClimbHold);
        pw->localSpeed.x = 0.0f;
        pw->motion.requested = f == 0.0f ? 92 : 91;
    }
}

void TorvyHangStep(TaskWork* tw, PlayerWork* pw, MotionWork*, bool moved) {
    float& f = pw->motion.frame;
    if (pw->localSpeed.x == 0.0f && !moved) {
        // He comes to rest only at frames 16 and 30; at others the mode stays as it is.
        if (f == 16.0f || f == 30.0f) {
            Enter(tw, kHangMove);
            pw->localSpeed.x = 0.0f;
        }
        return;
    }
    if (pw->localSpeed.x > 0.0f) {
        f += 2.0f;
        // A cycle of the even frames 0 to 30.
        if (f >= 32.0f) f = 0.0f;
    } else if (pw->localSpeed.x < 0.0f) {
        f -= 2.0f;
        if (f < 0.0f) f = 30.0f;
    }
    if (f == 16.0f || f == 30.0f) {
        if (!StickInput(tw)) {
            Enter(tw, kHangMove);
            pw->localSpeed.x = 0.0f;
        } else if ((FrameCount % 128) <= 30) {
            // Sounds only at the two key frames, and only in the first 31 of every 128 counted
            // frames, which thins out the repeats.
            Sound(tw, 1248);
        }
    }
}

void TorvyPlaceOnRide(TaskWork* tw, PlayerWork* pw, MotionWork*) {
    Task* object = pw->heldObject;
    if (object == nullptr || object->work == nullptr) {
        // A vanished object ends the ride.
        Enter(tw, kStand);
        return;
    }
    float r = 30.0f;
    // The object's own radius replaces the default of 30 only if it is positive.
    if (HeldObjectRadius(object) > 0.0f) r = HeldObjectRadius(object);
    // His place follows from his heading: he sits one radius back from the object's centre.
    // Changing rotation.y, as rideSwingDecide does, therefore carries him around it.
    tw->position.x = object->work->position.x - kvCos(tw->rotation.y) * r;
    tw->position.z = object->work->position.z - kvSin(tw->rotation.y) * r;
    if (ModeOf(tw) == kRideSlide) {
        float hang = object->work->position.y;
        const CollisionInfo* c = object->work->collision;
        // The lower edge of the object's first shape: a position of 100, a centre of 5 and a half
        // height of 10 give 95.
        if (c && c->entryCount) hang += c->entries[0].centre.y - c->entries[0].b;
        // He slides down half a unit a pass and stops at the edge: from 95.3 he goes to 95, not
        // 94.8. rideSlideDecide compares with the same edge.
        tw->position.y = std::fmax(hang, tw->position.y - 0.5f);
    }
}

// ---- The decisions of the carrying, pushing, climbing and riding modes ----

namespace {

void liftDecide(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (!TorvyCheckFall(tw, pw, mw)) TorvyPushStep(tw, pw, mw);
}

void throwDecide(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    // The release comes first, so the object still leaves his hands if the motion ends in this
    // pass.
    TorvyThrowRelease(tw, pw, mw);
    if (MotionPlays(pw, 84) || MotionPlays(pw, 85)) {
        if (MotionEnded(pw, 84) || MotionEnded(pw, 85)) TorvyToStand(tw, pw);
        return;
    }
    // Also catches a throw motion that something else has replaced, so he cannot stay stuck in the
    // mode.
    if (MotionEnded(pw, 88) || !MotionPlays(pw, 88)) TorvyToStand(tw, pw);
}

void carryStandDecide(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (TorvyCheckFall(tw, pw, mw)) return;
    // Has to come before the button test below, which reads through heldObject.
    if (objectLost(pw)) {
        tw->flags &= ~kPlayerHolding;
        pw->heldObject = nullptr;
        SetMode(tw, pw, kStand, 2);
        pw->idleFrames = 0;
        return;
    }
    // Only an object whose spareByteA is 4 can be pushed while it is carried; carryPushDecide
    // leaves the mode when that value changes.
    if (Held(tw, GrabButtons) && StickInput(tw) && pw->heldObject->work->spareByteA == 4) {
        SetMode(tw, pw, kCarryPush, 75);
        return;
    }
    TorvyCheckThrow(tw, pw, mw);
    // The throw check may have changed the mode, and a jump or walk must not overwrite it.
    if (ModeOf(tw) != kCarryStand || TorvyCheckJump(tw, pw, mw)) return;
    if (StickInput(tw)) SetMode(tw, pw, kCarryWalk, 63);
}

void carryWalkDecide(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (objectLost(pw)) {
        SetMode(tw, pw, kRun, 9);
        return;
    }
    if (carryCommon(tw, pw, mw)) {
        // The riding flag is cleared on the ways out of the carrying walk, here and in the last
        // line.
        tw->flags &= ~kPlayerRiding;
        return;
    }
    TorvyCheckThrow(tw, pw, mw);
    if (ModeOf(tw) != kCarryWalk || TorvyCheckStop(tw, pw, mw)) tw->flags &= ~kPlayerRiding;
}

void carryBrakeDecide(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (carryCommon(tw, pw, mw)) return;
    if (MotionEnded(pw, 60)) SetMode(tw, pw, kCarryStand, 62);
}

// Landing from a carrying fall or jump or a throw in the air.
void carryLanding(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    Sound(tw, 33);
    tw->flags &= ~(kPlayerAttack | kPlayerJumpBall);
    GroundAligned(tw, mw);
    // Read before TorvyCheckStop runs. A fall speed of exactly -5 already counts as hard.
    const bool hard = PlayerMotion(mw)->velocity.y <= -5.0f;
    if (!TorvyCheckStop(tw, pw, mw)) {
        // A throw in the air may have emptied his hands, so the flag, not the old mode, decides
        // between carrying on and a plain run.
        Enter(tw, (tw->flags & kPlayerHolding) ? kCarryWalk : kRun);
        TorvySelectRunMotion(tw, pw, mw);
    } else if (tw->flags & kPlayerHolding) {
        pw->motion.requested = hard ? 83 : 62;
    } else {
        pw->motion.requested = hard ? 20 : 0;
    }
}

void carryAirDecide(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (objectLost(pw)) {
        // Both choices read the old mode, since the arguments are evaluated before SetMode changes
        // it.
        SetMode(tw, pw, ModeOf(tw) == kCarryFall ? kFall : kJump, ModeOf(tw) == kCarryFall ? 19 : 14);
        return;
    }
    if (OnGround(tw)) {
        carryLanding(tw, pw, mw);
        return;
    }
    if (ModeOf(tw) == kCarryJump && ContinueJumpHold(tw, pw)) {
        // A held jump button lifts him by only two fifths of the usual amount while he carries
        // something.
        pw->localSpeed.y += Value(pw, PhysParam::JumpHoldLift) * 0.4f;
    }
    TorvyCheckThrow(tw, pw, mw);
    // The mode is tested again, so that a throw started just above is not turned into a fall.
    if (ModeOf(tw) == kCarryJump && PlayerMotion(mw)->velocity.y <= 0.0f) SetMode(tw, pw, kCarryFall, 81);
}

void airThrowDecide(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (OnGround(tw)) {
        carryLanding(tw, pw, mw);
        return;
    }
    TorvyThrowRelease(tw, pw, mw);
    // When neither air throw motion plays any more, he falls on.
    if (!MotionPlays(pw, 86) && !MotionPlays(pw, 87)) SetMode(tw, pw, kFall, 19);
}

void carryLaunchDecide(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    // While he still rises no decision is made, not even about a throw.
    if (PlayerMotion(mw)->velocity.y <= 0.0f) SetMode(tw, pw, kCarryFall, 81);
}

void carryPushDecide(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (carryCommon(tw, pw, mw)) return;
    if (objectLost(pw) || pw->heldObject->work->spareByteA != 4) {
        TorvyToStand(tw, pw);
        TorvyReleaseHeld(tw, pw);
    } else if (!StickInput(tw)) {
        SetMode(tw, pw, kCarryStand, 77);
    }
}

void pushDecide(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    // The jump is tried only if the push state did not change.
    if (!TorvyPushObjectCheck(tw, pw, mw)) TorvyCheckJump(tw, pw, mw);
}

void stopPushSound(const TaskWork* tw) {
    // Slot 1 never starts this sound in TorvyPushSound, so it must not stop the one another player
    // started.
    if (SlotOf(tw) != 1) StopSoundById(15);
}

void pushSidewaysDecide(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (carryCommon(tw, pw, mw)) {
        stopPushSound(tw);
        return;
    }
    if (!Held(tw, GrabButtons)) {
        TorvyToStand(tw, pw);
        TorvyReleaseHeld(tw, pw);
        stopPushSound(tw);
    }
    const int32_t c = ClassifyStickToHitNormal(tw);
    // Read after the possible release above. With the button up the flag is already clear, so he
    // ends in the wall push for class 4 and in the run otherwise.
    const bool holding = (tw->flags & kPlayerHolding) != 0;
    if (c == 0 && holding) {
        SetMode(tw, pw, kPush, 79);
    } else if (c == 4) {
        SetMode(tw, pw, kPushWall, 24);
    } else if (!holding) {
        SetMode(tw, pw, kRun, 9);
    }
    // Covers the remaining ways out of the mode, so the push sound does not go on without a push.
    if (ModeOf(tw) != kPushSideways) stopPushSound(tw);
}

void pullDecide(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (carryCommon(tw, pw, mw)) return;
    // When the contact is lost, he stands and releases whatever he held.
    if (!IsTouchingKind7Object(tw)) {
        TorvyToStand(tw, pw);
        TorvyReleaseHeld(tw, pw);
    } else if (!StickInput(tw)) {
        SetMode(tw, pw, kPush, 79);
    }
}

void climbDecide(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (TorvyCheckJump(tw, pw, mw)) {
        tw->flags &= ~kPlayerRiding;
        return;
    }
    // Without the riding flag there is no path left to climb, so he drops.
    if (!(tw->flags & kPlayerRiding)) {
        SetMode(tw, pw, kFall, 19);
        return;
    }
    if (ModeOf(tw) == kClimbHold && pathStick(tw, pw, tw->rotation.y)) {
        // The climb starts at the frame that matches the hold: 0 from motion 92, otherwise 32. It
        // is set before SetMode, because the test reads the motion still requested.
        pw->motion.frame = MotionPlays(pw, 92) ? 0.0f : 32.0f;
        SetMode(tw, pw, kClimb, 90);
        return;
    }
    if (Pressed(tw, AttackButtons)) {
        SetMode(tw, pw, kFall, 19);
        tw->flags &= ~kPlayerRiding;
    }
}

void hangMoveDecide(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (TorvyCheckJump(tw, pw, mw)) {
        tw->flags &= ~kPlayerRiding;
        return;
    }
    if (!(tw->flags & kPlayerRiding)) {
        SetMode(tw, pw, kFall, 19);
        ClearObjectMotion(mw, pw);
        return;
    }
    // The stick is compared with a direction that turns with the camera: 49152 at camera angle 0,
    // 32768 at 16384. Without a camera its angle counts as 0.
    pathStick(tw, pw, 49152 - (CameraView ? CameraView->rotation.y : 0));
}

void rideHangDecide(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (TorvyCheckJump(tw, pw, mw)) {
        // Only the pointer is cleared, as the ride never set the holding flag on this path.
        pw->heldObject = nullptr;
        return;
    }
    if (stickX(tw) < -3072) {
        SetMode(tw, pw, kRideSwingA, 103);
    } else if (stickX(tw) > 3072) {
        SetMode(tw, pw, kRideSwingB, 104);
    }
}

void rideSlideDecide(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (TorvyCheckJump(tw, pw, mw)) {
        pw->heldObject = nullptr;
        return;
    }
    Task* o = pw->heldObject;
    if (o == nullptr) {
        TorvyToStand(tw, pw);
        return;
    }
    if (o->work == nullptr || o->work->collision == nullptr) {
        Enter(tw, kStand);
        return;
    }
    const CollisionEntry& e = o->work->collision->entries[0];
    // The slide ends at the lower edge towards which TorvyPlaceOnRide lowers him.
    if (tw->position.y <= o->work->position.y + e.centre.y - e.b) SetMode(tw, pw, kRideHang, 106);
}

void rideSwingDecide(TaskWork* tw, PlayerWork* pw, MotionWork*) {
    // The turn depends on the object and the motion frame. The two modes apply it in opposite
    // directions, and both return to the hang once the stick is back within its threshold.
    const int32_t turn = TorvyHelperC(pw->heldObject, pw->motion.frame);
    if (ModeOf(tw) == kRideSwingA) {
        tw->rotation.y += turn;
        if (stickX(tw) >= -3072) SetMode(tw, pw, kRideHang, 102);
    } else {
        tw->rotation.y -= turn;
        if (stickX(tw) <= 3072) SetMode(tw, pw, kRideHang, 102);
    }
}

void struggleDecide(TaskWork* tw, PlayerWork* pw, MotionWork*) {
    // Only new presses covered by the mask count; holding a button down does not help.
    if ((DirectionPressed[SlotOf(tw) & 3] & 0x306FE) == 0) return;
    // The countdown is in the upper half of objectWord. A value of 50 goes to 30, 10 and 0, so the
    // third press frees him.
    uint16_t countdown = static_cast<uint16_t>(tw->objectWord >> 16);
    // A countdown that is not a multiple of 20 still ends at 0.
    countdown = countdown > 20 ? static_cast<uint16_t>(countdown - 20) : 0;
    // The lower half is kept as it was.
    tw->objectWord = (tw->objectWord & 0xFFFF) | (static_cast<uint32_t>(countdown) << 16);
    if (countdown == 0) TorvyToStand(tw, pw);
}

void scriptedDecide(TaskWork* tw, PlayerWork* pw, MotionWork*) {
    if (pw->motion.endFlag) TorvyToStand(tw, pw);
}

void controlPathDecide(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    // The scripted path is over when the control record or its queue is gone; he then takes the
    // ground's tilt and stands.
    if (tw->control == nullptr || tw->control->pathQueue == nullptr) {
        GroundAligned(tw, mw);
        TorvyToStand(tw, pw);
    }
}

void pickUpDecide(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (carryCommon(tw, pw, mw)) return;
    // Motion 132 has played out when the request moves on from it, and the same kind of test ends
    // motions 134 and 135.
    if (Requested(pw) != 132) Enter(tw, kPickHold);
}

void pickHoldDecide(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (carryCommon(tw, pw, mw)) return;
    // Stick input ends the hold even with something still ahead. kPickEnd follows, so he does not
    // go straight to standing.
    if (!CanPickUpAhead(tw, mw, pw) || StickInput(tw)) Enter(tw, kPickEnd);
}

void pickEndDecide(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (carryCommon(tw, pw, mw)) return;
    if (Requested(pw) != 134) TorvyToStand(tw, pw);
}

void actionPoseDecide(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (TorvyCheckFall(tw, pw, mw)) return;
    if (Requested(pw) != 135) TorvyToStand(tw, pw);
}

struct ObjectModeRow {
    Mode mode;
    void (*decide)(TaskWork* tw, PlayerWork* pw, MotionWork* mw);
};

// The rows are not in mode order, unlike those of kMoves, so they are looked up by the mode in
// each row. A mode without a row falls through to the caller.
constexpr ObjectModeRow kObjectModes[] = {
    {kLift, liftDecide},
    {kStandThrow, throwDecide},
    {kRunThrow, throwDecide},
    {kCarryStand, carryStandDecide},
    {kCarryWalk, carryWalkDecide},
    {kCarryBrake, carryBrakeDecide},
    {kCarryFall, carryAirDecide},
    {kCarryJump, carryAirDecide},
    {kAirThrow, airThrowDecide},
    {kCarryLaunch, carryLaunchDecide},
    {kCarryDashLaunch, carryLaunchDecide},
    {kCarryPush, carryPushDecide},
    {kPush, pushDecide},
    {kPushSideways, pushSidewaysDecide},
    {kPull, pullDecide},
    {kClimbHold, climbDecide},
    {kClimb, climbDecide},
    {kHangMove, hangMoveDecide},
    {kRideHang, rideHangDecide},
    {kRideSlide, rideSlideDecide},
    {kRideSwingA, rideSwingDecide},
    {kRideSwingB, rideSwingDecide},
    {kStruggle, struggleDecide},
    {kScripted, scriptedDecide},
    {kControlPath, controlPathDecide},
    {kPickUp, pickUpDecide},
    {kPickHold, pickHoldDecide},
    {kPickEnd, pickEndDecide},
    {kActionPose, actionPoseDecide},
};

} // namespace

// False tells the caller that this mode is not decided here; true means its decision has run,
// whether or not anything changed.
bool ObjectModeAction(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    const ObjectModeRow* row = character::FindModeRow(kObjectModes, tw->mode);
    if (row == nullptr) return false;
    row->decide(tw, pw, mw);
    return true;
}

} // namespace torvy
