// Q702ActionHandler and the modes: the movement of each mode (run by his
// main after the handler) and its decisions, with the checks and steps the
// modes share.
#include <cmath>
#include <iterator>

#include "characters/frame/mode_rows.h"
#include "characters/q702/q702_local.h"
#include "core/draw/scene_state.h"
#include "core/input/game_input.h"
#include "core/level_state.h"
#include "events/player_control.h"
#include "objects/common/rings.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/gravity.h"
#include "player/player_chains.h"
#include "player/player_effects.h"
#include "player/player_helpers.h"
#include "player/player_input.h"
#include "player/player_land_collision.h"
#include "player/player_move_steps.h"
#include "player/player_path_ride.h"
#include "player/player_requests.h"
#include "player/player_speed_steps.h"

namespace q702 {

namespace {

// Landing from a jump clears these two flags together, and so does the launch out of kCaught.
constexpr uint16_t kAirPosture = kPlayerAttack | kPlayerJumpBall;
constexpr int32_t kFastTravelPasses = 132;   // at top speed; the next pass switches
// The counter is raised before it is compared, so 15 passes off the surface change nothing and the
// 16th leaves it.
constexpr int32_t kSurfaceLeavePasses = 15;
// Compared with landingSpeed, which fallMove saves from localSpeed.y. kHeavyLanding is compared
// with the motion work's velocity.y instead, so the two limits are not on the same value.
constexpr float kHardLandingSpeed = -2.0f;
constexpr float kHeavyLanding = -5.0f;
// The lowest vertical speed a hover step leaves behind; a faster fall is lifted to it in one pass.
constexpr float kHoverFloor = -0.4f;
// Speed along the path while he hangs, with its sign giving the direction.
constexpr float kHangStep = 0.1875f;

// One counter serves two uses: topSpeedCount counts passes at top speed in it, and surface2Decide
// counts passes off the surface. Being on surface-2 sets it to zero, so a count left over from
// running does not shorten the second use.
uint16_t& RunCounter(PlayerWork* pw) { return StateOf(pw).runCounter; }
PlayerMotionWork* motionOf(MotionWork* mw) { return PlayerMotion(mw); }
float UpVelocity(MotionWork* mw) { return motionOf(mw)->velocity.y; }

// The speed kick when motion n has just ended.
void bonus(PlayerWork* pw, uint16_t n) {
    // The kick is added on any pass where previous is still n and current is something else, so it
    // depends on previous being moved on soon after the change.
    if (pw->motion.previous == n && pw->motion.current != n) pw->localSpeed.x += Value(pw, PhysParam::SpeedThreshold9);
}

bool holding(const TaskWork* tw) { return (tw->flags & kPlayerHolding) != 0; }
// What he holds or touches: the class is read from his own record.
uint32_t heldClass(TaskWork* tw) { return GetObjectSurfaceClass(tw); }
// Needs the flag, the pointer and the class together. When he pushes a thing without a hold of it,
// or the pointer is already gone, the answer is false and callers take the empty-handed branch.
bool holdingLiftable(TaskWork* tw, const PlayerWork* pw) {
    return holding(tw) && pw->heldObject && (GetObjectSurfaceClass(tw) & kClassLiftable);
}
// True for no pointer, for a task that is no longer live and for a task without work. It has to be
// asked before heldObject->work is read, as holdDecide and swingHeldDecide do.
bool heldGone(const PlayerWork* pw) {
    Task* h = pw->heldObject;
    return h == nullptr || !IsTaskLive(h) || h->work == nullptr;
}
// Clears his side of the hold and does not touch the object, so it also works when the object's
// task is gone. Q702DropHeld is the one that clears the object's own mark and gives it a velocity.
void forgetHeld(TaskWork* tw, PlayerWork* pw) {
    tw->flags &= ~kPlayerHolding;
    pw->heldObject = nullptr;
}
// Reads the surface bits kept in his player work, while surface2Below reads the attribute of the
// ground under him. The falls use the second to see the surface before he has landed.
bool surface2Here(const PlayerWork* pw) { return (pw->surfaceBits & 0x2) != 0; }
bool surface2Below(const Q702Work* w) { return (w->groundBelowAttr & 0x2) != 0; }
bool arrived(TaskWork* tw) { return AutoMoveArrived(tw) != 0; }
void groundRotation(TaskWork* tw, MotionWork* mw) {
    tw->rotation.x = motionOf(mw)->tiltX;
    tw->rotation.z = motionOf(mw)->tiltZ;
}
void yawFromMotion(TaskWork* tw, MotionWork* mw) { tw->rotation.y = motionOf(mw)->wantedYaw; }
int32_t touchedClass(TaskWork* tw) { return static_cast<int32_t>(GetObjectSurfaceClass(tw)); }
// Null when he has no collision record or has touched nothing, so callers must test the result.
Task* touchedTask(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    return c && c->lastOther ? c->lastOther->owner : nullptr;
}
// Hands the displacement of the object he stands on to his slot as a motion vector when a jump
// starts. Carry keeps two entries here: slot 0 reads the first and any other slot the second.
// Nothing is set when he stands on no object.
void movingObjectVector(TaskWork* tw, PlayerWork* pw) {
    if (Task* on = pw->standingOn; on && on->extWork) {
        const Vec3 d = on->extWork->Carry(SlotOf(tw) == 0 ? 0 : 1).displacement;
        SetPlayerMotionVector(SlotOf(tw), d.x, d.y, d.z);
    }
}

// The request checks: true when they changed the mode.
bool takeRequest(TaskWork* tw, PlayerWork* pw, MotionWork* mw) { return Q702TakeRequest(tw, pw, mw) != 0; }
bool takeRequestHolding(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    return Q702TakeRequestHolding(tw, pw, mw) != 0;
}
// The holding checks while he holds something, else the plain ones.
bool takeRequestAsHeld(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    return holding(tw) ? takeRequestHolding(tw, pw, mw) : takeRequest(tw, pw, mw);
}

} // namespace

void Q702StartFastSound(TaskWork* tw, Q702Work* w) {
    // Bit 0 remembers that the loop is running, so callers can ask for it on each pass without
    // starting the sound again.
    if (w->fastSoundOn & 1) return;
    Sound(tw, Snd::FastLoop);
    w->fastSoundOn |= 1;
}

void Q702StopFastSound(TaskWork* tw, Q702Work* w) {
    // Without a running loop nothing happens, so a jump from an ordinary run can call this and the
    // end sound stays silent.
    if (!(w->fastSoundOn & 1)) return;
    StopSnd(Snd::FastLoop);
    Sound(tw, Snd::FastEnd);
    w->fastSoundOn &= ~1;
}

void Q702DropHeld(TaskWork* tw, PlayerWork* pw) {
    if (!(tw->flags & kPlayerHolding)) return;
    Task* h = pw->heldObject;
    // Has to be read before kPlayerHolding is cleared below, and is then used for the choice of
    // giving a velocity.
    const bool liftable = GetObjectSurfaceClass(tw) & kClassLiftable; // while he still holds it
    // 0x1000 is the mark pickStep puts on the object when he takes hold of it; it goes whether or
    // not the object is liftable.
    if (h && h->work) h->work->flags &= ~0x1000;
    tw->flags &= ~kPlayerHolding;
    if (h && liftable) {
        // The vector is in his own frame, x forward and y up. SetupObjectMatrix turns it in place,
        // so a dropped object gets equal speed forward and upward from where he faces.
        Vec3 v{1.0f, 1.0f, 0.0f};
        SetupObjectMatrix(tw, &v);
        SetHeldObjectVelocity(h, v);
    }
    pw->heldObject = nullptr;
}

void Q702IdleMotion(TaskWork* tw, PlayerWork* pw, MotionWork*) {
    // The dot product of the ground's normal and the reverse of gravity: 1 on level ground,
    // smaller as the ground gets steeper. Angles here take 0x10000 as a full turn, so 0x11C7 is
    // about 25 degrees and 0x2000 is 45. Up to the first he idles, between the two he braces on
    // the slope, and beyond that the motion is left as it is.
    const float d = -(Gravity.x * pw->surfaceUp.x + Gravity.y * pw->surfaceUp.y + Gravity.z * pw->surfaceUp.z);
    uint16_t& m = pw->motion.requested;
    if (d > kvCos(0x11C7)) {
        // These motions may run on undisturbed on level ground; another one is replaced by 0. That
        // is why slideDecide can hand over with motion 42 and keep it.
        const bool idle = m == 0 || m == 42 || m == 43 || m == 73 || m == 74 || m == 75;
        // After more than 1800 counted passes in an idle motion the long-wait motion 73 starts and
        // the count begins again, so it comes round repeatedly while he stands.
        if (idle && pw->idleFrames > 1800) {
            pw->idleFrames = 0;
            m = 73;
            PlayLandingSound(tw);
        } else if (!idle) {
            m = 0;
        }
        ++pw->idleFrames;
    } else if (!(pw->surfaceBits & kSurfaceMoving) && d > kvCos(0x2000)) {
        // Facing and downhill, both in the ground's plane.
        const Vec3 n = pw->surfaceUp;
        // His forward axis, turned into the world by SetupObjectMatrix.
        Vec3 f{1.0f, 0.0f, 0.0f};
        SetupObjectMatrix(tw, &f);
        const Vec3 g{Gravity.x, Gravity.y, Gravity.z};
        // The parts of both vectors along the normal are taken out next, so that only directions
        // within the slope are compared. With normal (-0.6, 0.8, 0), gravity (0, -1, 0) and facing
        // (1, 0, 0), the flattened vectors are (0.64, 0.48, 0) and (-0.48, -0.36, 0). Their dot
        // product is -0.48, which gives motion 85: he faces up the slope.
        const float fn = f.x * n.x + f.y * n.y + f.z * n.z, gn = g.x * n.x + g.y * n.y + g.z * n.z;
        const Vec3 fp{f.x - fn * n.x, f.y - fn * n.y, f.z - fn * n.z};
        const Vec3 gp{g.x - gn * n.x, g.y - gn * n.y, g.z - gn * n.z};
        const float dot = fp.x * gp.x + fp.y * gp.y + fp.z * gp.z;
        // 0x4000..0xC000 apart: he faces up the slope.
        m = dot <= 0.0f ? 85 : 86;
        ++pw->idleFrames;
    }
}

// The common way back to standing. It zeroes the idle count so that the long wait starts anew,
// then picks the motion for the ground's slope at once. Callers that want another motion must
// request it after this call.
void Q702SetMode1(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    Enter(tw, kStand);
    pw->idleFrames = 0;
    Q702IdleMotion(tw, pw, mw);
}

namespace {

void Q702RunMotion(TaskWork*, PlayerWork* pw, MotionWork* mw, bool hold) {
    const uint16_t m = pw->motion.requested;
    // These motions are left to play out; choosing by speed here would cut them off on the first
    // pass.
    if (m == 19 || m == 24 || m == 9) return;
    // The skid excess counts five times toward the fast motion, so he can show fast running while
    // his forward speed is still below the threshold. With a threshold of 3, speed 2 and an excess
    // of 0.3 give 3.5, which is fast.
    const float s = pw->localSpeed.x + 5.0f * motionOf(mw)->skidExcess;
    const bool fast = s > Value(pw, PhysParam::SpeedThreshold9);
    pw->motion.requested = hold ? (fast ? 22 : 26) : (fast ? 2 : 1);
}
void runMotion(TaskWork* tw, PlayerWork* pw, MotionWork* mw) { Q702RunMotion(tw, pw, mw, holding(tw)); }

// Returns false and changes nothing without a jump press. Otherwise it chooses the jump mode by
// what he holds and where he is, then starts the jump the same way for all of them. A liftable
// object goes up with him; another held thing is let go first.
bool Q702CheckJump(TaskWork* tw, PlayerWork* pw, MotionWork* mw, Q702Work* w) {
    if (CheckJumpButton(tw) == 0) return false;
    if (holding(tw) && holdingLiftable(tw, pw)) {
        // From surface-2 he goes into the descent mode rather than a jump mode, and Enter gives no
        // motion number. The descent decides on landing whether he is back on the surface or on
        // ordinary ground.
        if (ModeOf(tw) == kSurface2Holding) {
            Enter(tw, kDescendToSurface2Holding);
        } else {
            SetMode(tw, pw, kJumpHolding, 41);
            Q702StopFastSound(tw, w);
        }
    } else {
        if (holding(tw)) Q702DropHeld(tw, pw);
        if (ModeOf(tw) == kSurface2) {
            Enter(tw, kDescendToSurface2);
        } else {
            SetMode(tw, pw, kJump, 6);
        }
        // Taken over from the object underfoot in the branch without a liftable object; the jump
        // with one skips it.
        movingObjectVector(tw, pw);
        Q702StopFastSound(tw, w);
    }
    (void)mw;
    pw->localSpeed.y = Value(pw, PhysParam::JumpSpeed);
    // The ground flag must go with the upward speed, and the hold counter starts from zero so that
    // the lift for a held button begins anew with this jump.
    tw->flags &= ~kPlayerGroundHeld;
    pw->jumpHoldCounter = 0;
    Sound(tw, Snd::Jump);
    return true;
}

// Changes the mode when he has left the ground, keeping a liftable object in his hands and
// dropping another one. A caller may set a different mode after a true result, as fastTravelDecide
// does.
bool Q702CheckFall(TaskWork* tw, PlayerWork* pw, MotionWork*) {
    if (OnGround(tw)) return false;
    if (holdingLiftable(tw, pw)) {
        SetMode(tw, pw, kFallHolding, 33);
    } else {
        Q702DropHeld(tw, pw);
        SetMode(tw, pw, kFall, 8);
    }
    return true;
}

bool Q702CheckStop(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    // Speed must be exactly zero, so the deceleration has to finish first. Motion 9, the hard
    // landing, also holds the stop back until it has played.
    if (pw->motion.requested == 9 || StickInput(tw) || pw->localSpeed.x != 0.0f) return false;
    if (!holding(tw)) {
        // The mode follows what he holds: nothing gives standing, a heavy or pushable object gives
        // kPush, and the rest give kHold. Landing code calls this first and then replaces the
        // motion it has set.
        Q702SetMode1(tw, pw, mw);
    } else if (heldClass(tw) & (kClassHeavy | kClassPush)) {
        SetMode(tw, pw, kPush, 30);
    } else {
        SetMode(tw, pw, kHold, 25);
    }
    return true;
}

bool Q702CheckGrab(TaskWork* tw, PlayerWork* pw, MotionWork*) {
    if (!Pressed(tw, ButtonRole::Grab)) return false;
    const int32_t cls = touchedClass(tw);
    const uint32_t facing = ClassifyFacingToHitNormal(tw);
    // Needs a touched object with a class and one of the facing results 1 to 4 toward its surface;
    // otherwise the press is left for other checks.
    if (cls == 0 || facing < 1 || facing > 4) return false;
    if (cls & kClassHeavy) {
        SetMode(tw, pw, kPush, 29);
        // A heavy object is held from this moment. A liftable one is not: there the grab motion
        // starts first, and pickStep takes hold once frame 12 is reached.
        pw->heldObject = touchedTask(tw);
        tw->flags |= kPlayerHolding;
    } else if (cls & kClassLiftable) {
        SetMode(tw, pw, kGrab, 21);
        // Limits the speed he brings into the grab motion; a slower approach is unchanged.
        pw->localSpeed.x = std::fmin(pw->localSpeed.x, Value(pw, PhysParam::SpeedThreshold9));
    } else if (cls & kClassPush) {
        SetMode(tw, pw, kPush, 29);
    } else {
        return false;
    }
    return true;
}

// One button gives three results. In the air he throws; on the ground below SpeedThreshold9 he
// sets the object down in place; at or above it he throws on the move. The motion chosen here
// later tells Q702ReleaseThrown whether to aim: 35 and 37 aim at a target, 36 and 38 throw
// straight on.
bool Q702CheckThrow(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (!Pressed(tw, ButtonRole::Grab)) return false;
    const bool targets = HasNearbyTargets(SlotOf(tw)) != 0;
    if (!OnGround(tw)) {
        SetMode(tw, pw, kThrowInAir, targets ? 37 : 38);
    } else if (pw->localSpeed.x < Value(pw, PhysParam::SpeedThreshold9)) {
        Sound(tw, Snd::SetDown);
        SetMode(tw, pw, kSetDown, 39);
        ClearObjectMotion(mw, pw);
    } else {
        SetMode(tw, pw, kThrowMoving, targets ? 35 : 36);
    }
    return true;
}

bool Q702CheckJumpStop(TaskWork* tw, PlayerWork* pw) {
    // Asks for a fresh press, not a held button, so the press that started the jump does not also
    // end it. All three speed parts become zero, so he drops straight down.
    if (!(PlayerPads[SlotOf(tw) & 7].pressed & ButtonRoleMasks[ButtonRole::Jump])) return false;
    pw->localSpeed = {0.0f, 0.0f, 0.0f};
    return true;
}

// Takes v in his own frame, x forward and y up, and turns it into the world before giving it to
// the object.
void throwHeld(TaskWork* tw, Task* h, Vec3 v) {
    SetupObjectMatrix(tw, &v);
    SetHeldObjectVelocity(h, v);
}

// Run on each pass of a throw or set-down motion; it lets go at one particular frame of that
// motion. True means that the hold has ended in this pass, by the throw, by the set-down or
// because the object is gone. After that the pointer and flag are clear, so a second call on the
// same frame returns false.
bool Q702ReleaseThrown(TaskWork* tw, PlayerWork* pw) {
    Task* h = pw->heldObject;
    if (h == nullptr || !IsTaskLive(h) || h->work == nullptr || h->motionWork == nullptr) {
        if (!(tw->flags & kPlayerHolding)) return false;
        forgetHeld(tw, pw);
        return true;
    }
    const uint16_t m = pw->motion.requested;
    // Cut to a whole number, so a frame of 20.0 or 20.75 both count as 20.
    const int32_t frame = static_cast<int32_t>(pw->motion.frame);
    const NearbyTargetList& near = NearbyTargetLists[SlotOf(tw) == 0 ? 0 : 1];
    if (((m == 35 && frame == 20) || (m == 37 && frame == 7)) && near.mainCount > 0) {
        h->work->flags &= ~0x1000;
        const NearbyTarget* best = nullptr;
        // Takes the smallest squared distance, which orders targets the same as the distance and
        // needs no root. The walk stops at the first entry without work.
        for (int i = 0; i < near.mainCount && near.main[i].work; ++i) {
            if (best == nullptr || near.main[i].distanceSq < best->distanceSq) best = &near.main[i];
        }
        if (best != nullptr) {
            const TaskWork* t = best->work;
            // Aims at the centre of the target's first collision entry, or at its position when it
            // has none.
            const Vec3 c = t->collision && t->collision->entryCount ? CollisionEntryWorldCentre(t, t->collision->entries)
                                                                    : t->position;
            const float dx = c.x - tw->position.x, dz = c.z - tw->position.z;
            // The horizontal distance becomes the forward part and the height difference the
            // upward part, so the sideways direction comes from his facing. A target at dx 24, dz
            // 32 and 30 higher gives (40, 30) with length 50, which is scaled to speed 3 as (2.4,
            // 1.8, 0). At length 0 the vector stays zero and nothing is divided.
            Vec3 v{std::sqrt(dx * dx + dz * dz), c.y - tw->position.y, 0.0f};
            const float l = std::sqrt(v.x * v.x + v.y * v.y);
            if (l > 0.0f) v = {3.0f * v.x / l, 3.0f * v.y / l, 0.0f};
            throwHeld(tw, h, v);
        }
    } else if ((m == 36 && frame == 24) || (m == 38 && frame == 6)) {
        h->work->flags &= ~0x1000; // no longer held: it flies under its own physics
        throwHeld(tw, h, {2.0f, 0.8f, 0.0f});
    } else if (m == 39 && frame == 12) {
        h->work->flags &= ~0x1000;
        // Setting down gives the object no velocity and leaves here, before the throw sound.
        GetRidingSurfaceHeight(tw, h->work, pw);
        forgetHeld(tw, pw);
        return true;
    } else {
        return false;
    }
    forgetHeld(tw, pw);
    Sound(tw, Snd::Throw);
    return true;
}

// Returns true while the jet is in use, which needs the upgrade and a held jump button. With
// onlyWhenFalling a fall slower than the floor keeps its speed, yet puffs, flame and sound still
// run.
bool Q702HoverStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w, bool onlyWhenFalling) {
    if (!(SecondUpgrade(pw) & kUpgradeJet)) return false;
    if (!(PlayerPads[SlotOf(tw) & 7].held & ButtonRoleMasks[ButtonRole::Jump])) {
        StopSnd(Snd::Hover);
        return false;
    }
    float& vy = motionOf(mw)->velocity.y;
    if (!onlyWhenFalling || vy <= kHoverFloor) {
        // The vertical acceleration is dropped for this pass so that it does not work against the
        // speed set below.
        pw->frameAcceleration.y = 0.0f;
        if (onlyWhenFalling) motionOf(mw)->force.y = 0.0f;
        // A fall at -3 becomes -0.4 at once, since -2.95 is still below the floor. From -0.4 the
        // next pass gives -0.35, so the fall is eased further while the button stays down.
        vy = std::fmax(vy + 0.05f, kHoverFloor);
    }
    SpawnQ702Puffs(tw, mw, pw, w->groundHeight);
    JetFlame = 1;
    // The loop starts when the flame was not burning before, so a continued hover does not restart
    // it.
    if (!JetFlameLast) Sound(tw, Snd::Hover);
    return true;
}

// The descent to a surface-2 slows only a fall faster than the hover's.
bool Q702HoverStepB(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    return Q702HoverStep(tw, mw, pw, w, true);
}

// The air chain with a hover step after the integration.
void hoverAir(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w, bool second) {
    PlayerSpeedStepD(tw, mw, pw);
    PlayerChainAirSteer(tw, mw, pw);
    PlayerSpeedStepAccel(tw, mw, pw);
    // The hover step stands between the speed steps and the collision: it corrects the vertical
    // speed they have left, and the collision then works with the corrected one. Placed later, it
    // would not affect this pass's move.
    if (second) {
        Q702HoverStepB(tw, mw, pw, w);
    } else {
        Q702HoverStep(tw, mw, pw, w, false);
    }
    PlayerChainCollide(tw, mw, pw);
}

void Q702StepSound(TaskWork* tw, PlayerWork* pw, Q702Work* w) {
    w->stepDistance += std::fabs(pw->localSpeed.x);
    if (w->stepDistance > 50.0f) {
        // The remainder is kept so that steps stay evenly spaced: 49 travelled plus a speed of 3
        // gives 52, one sound, and 2 toward the next. The absolute speed makes running backward
        // count as well.
        w->stepDistance -= 50.0f;
        Sound(tw, Snd::Step);
    }
}

void Q702PathHangStep(TaskWork* tw, PlayerWork* pw, bool moved) {
    // Moves him one body height down along his own up axis, so that he hangs below the path. The
    // shift is relative and repeats on each pass, so the path step must have placed him on the
    // path again before this is called.
    Vec3 down{0.0f, Value(pw, PhysParam::BodyHeight), 0.0f};
    SetupObjectMatrix(tw, &down);
    tw->position = {tw->position.x - down.x, tw->position.y - down.y, tw->position.z - down.z};
    float& frame = pw->motion.frame;
    const float speed = pw->localSpeed.x;
    int32_t f = static_cast<int32_t>(frame);
    if (moved || speed == 0.0f) {
        // The motion is stepped by hand as a loop of 32 frames, forward or backward with the
        // speed: 31 is followed by 0, and backward 0 is followed by 31.
        if (speed > 0.0f) f = (f + 1) & 31;
        if (speed < 0.0f) f = f - 1 < 0 ? 31 : f - 1;
        // With the stick released he goes on to frame 15 or 31 before he stops, so the swing ends
        // in one of these two poses and not halfway.
        if (speed != 0.0f && (f == 15 || f == 31) && !StickInput(tw)) {
            Enter(tw, kHang);
            pw->localSpeed.x = 0.0f;
        }
    } else if (f == 15 || f >= 31) {
        Enter(tw, kHang);
        pw->localSpeed.x = 0.0f;
    }
    frame = static_cast<float>(f);
}

// The pick-up and grab steps' body.
void pickStep(TaskWork* tw, PlayerWork* pw, MotionWork* mw, bool grab) {
    PlayerKeepPushContact(tw, mw);
    if (pw->motion.frame < (grab ? 12.0f : 6.0f)) return;
    const int32_t cls = touchedClass(tw);
    // With nothing touched the mode stays, and the test is made again on the next pass.
    if (cls == 0) return;
    Task* t = touchedTask(tw);
    if (ClassifyFacingToHitNormal(tw) == 4 && (cls & kClassLiftable)) {
        if (!grab) {
            Enter(tw, kPickHold);
            return;
        }
        if (t && t->work) {
            Enter(tw, kHold);
            Sound(tw, Snd::Grab);
            pw->heldObject = t;
            // The hold is recorded in three places: his pointer, this mark on the object and his
            // holding flag. Letting go has to undo all three, as Q702DropHeld and
            // Q702ReleaseThrown do.
            t->work->flags |= 0x1000;
            tw->flags = static_cast<uint16_t>((tw->flags & ~kFlagNoDamage) | kPlayerHolding);
            return;
        }
    }
    Q702SetMode1(tw, pw, mw);
}

void Q702PickUpStep(TaskWork* tw, PlayerWork* pw, MotionWork* mw) { pickStep(tw, pw, mw, false); }
void Q702GrabStep(TaskWork* tw, PlayerWork* pw, MotionWork* mw) { pickStep(tw, pw, mw, true); }

// Returns true when it changed the mode. Letting go of the button ends the push, except that a
// liftable object goes over to the grab motion. While the button is held the stick's direction to
// the surface chooses the kind of push, and no stick (0) leaves him waiting in kPush.
bool Q702PushStep(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (!Held(tw, ButtonRole::Grab)) {
        if (heldClass(tw) & kClassLiftable) {
            SetMode(tw, pw, kGrab, 21);
        } else {
            Q702DropHeld(tw, pw);
            Q702SetMode1(tw, pw, mw);
        }
        return true;
    }
    const int32_t c = ClassifyStickToHitNormal(tw);
    if (c == 0) return false;
    // A thing of the push class goes to kPushLoose whatever the direction; the direction matters
    // for the others, where 4 means straight against it.
    if (heldClass(tw) & kClassPush) {
        SetMode(tw, pw, kPushLoose, 28);
    } else if (c == 4) {
        SetMode(tw, pw, kPushAgainst, 12);
    } else {
        SetMode(tw, pw, kPushMovable, 27);
    }
    return true;
}

bool lastHitValid(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    return c && c->lastOther && c->lastOther->owner;
}

// Landing of the falls: arrived, not stopped, stopped.
void landAfterJump(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    // He comes down with forward speed while arrived reports true, so the landing goes straight
    // into the hard turn and skips the stop and run choices.
    if (arrived(tw) && pw->localSpeed.x > 0.0f) {
        SetMode(tw, pw, kHardTurn, 10);
    } else if (Q702CheckStop(tw, pw, mw)) {
        groundRotation(tw, mw);
        // Set after Q702CheckStop because that call requests a motion itself. A vertical velocity
        // of -6 gives the hard landing 9, and -3 gives 0.
        pw->motion.requested = UpVelocity(mw) <= kHeavyLanding ? 9 : 0;
    } else {
        groundRotation(tw, mw);
        Enter(tw, kRun);
        runMotion(tw, pw, mw);
    }
    tw->flags &= ~kAirPosture;
}

void landHolding(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (arrived(tw) && pw->localSpeed.x > 0.0f) {
        SetMode(tw, pw, kHardTurnHolding, 23);
        Sound(tw, Snd::Step);
    } else if (Q702CheckStop(tw, pw, mw)) {
        // Q702CheckStop has already chosen kHold or kPush by the object's class; here only the
        // motion and sound follow from the fall: 34 when heavy, 25 otherwise.
        groundRotation(tw, mw);
        const bool heavy = UpVelocity(mw) <= kHeavyLanding;
        pw->motion.requested = heavy ? 34 : 25;
        Sound(tw, heavy ? Snd::HardLanding : Snd::Step);
    } else {
        groundRotation(tw, mw);
        SetMode(tw, pw, kWalkHolding, 26);
        Sound(tw, Snd::Step);
    }
}

// Pushing against a wall or an object this pass.
bool pushingAgainst(TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    if (c == nullptr || c->lastOther == nullptr || (tw->flags & kPlayerDamaged)) return false;
    const CollisionInfo* o = c->lastOther;
    // The index is checked against the other object's entry count before it is used. An entry
    // flagged 0x2000 does not count as something to push; with an index out of range this test is
    // skipped.
    if (c->lastOtherEntry >= 0 && c->lastOtherEntry < o->entryCount && (o->entries[c->lastOtherEntry].flags & 0x2000)) {
        return false;
    }
    return ClassifyStickToHitNormal(tw) == 4;
}

// Counting passes at top speed toward fast travel.
bool topSpeedCount(TaskWork* tw, PlayerWork* pw, float top, Mode nextMode, int32_t motion) {
    if (pw->localSpeed.x < top) {
        RunCounter(pw) = 0;
        return false;
    }
    pw->localSpeed.x = top;
    if (++RunCounter(pw) > kFastTravelPasses) {
        SetMode(tw, pw, nextMode, motion);
        return true;
    }
    return false;
}

} // namespace

uint32_t Q702CheckDamage(TaskWork* tw, PlayerWork* pw, Q702Work* w) {
    // Two causes of a hit: the flag set on him, or the 0x10000 bit of the surface he is on.
    // kCaught is left out, so a hit cannot pull him from that mode.
    if (!(tw->flags & kPlayerDamaged) && !(pw->surfaceBits & 0x10000)) return 0;
    if (ModeOf(tw) == kCaught) return 0;
    SetMode(tw, pw, kHit, 13);
    tw->flags &= ~kPlayerDamaged;
    // The negative forward speed throws him backward and the jump speed lifts him, so hitDecide
    // can end the knock-back when he lands.
    pw->localSpeed.x = -Value(pw, PhysParam::SpeedThreshold10);
    pw->localSpeed.y = Value(pw, PhysParam::JumpSpeed);
    // The handler takes one off per pass and does not call this check until the timer is zero, so
    // the next 120 passes bring no new hit.
    PlayerBlinkTimer(tw) = 120;
    w->counterA = 0;
    return 1;
}

// Sets the speed directly instead of through the usual steps: stick or idle slowing first, then
// the caps at SpeedThreshold11. surface2Move uses it too and then narrows the range.
uint32_t Q702FastTravelStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerMoveStepE(tw, mw, pw);
    float strength = 0.0f;
    float a;
    if (GetPlayerAnalogInput(tw, nullptr, &strength)) {
        a = strength * Value(pw, PhysParam::InputAcceleration) * 0.5f;
    } else {
        a = Value(pw, PhysParam::IdleDeceleration);
        // Rolling backward, the slowing must point the other way, and it is half as strong again:
        // a value of -0.02 forward becomes +0.03 backward.
        if (pw->localSpeed.x < 0.0f) a *= -1.5f;
    }
    float& v = pw->localSpeed.x;
    const float top = Value(pw, PhysParam::SpeedThreshold11);
    v += a;
    if (pw->noControlFrames) {
        // With the stick free and forward speed, this takes back the slowing just added, so the
        // speed stays as it was. The forward cap is passed over as well, so a speed above top
        // lasts while control is withheld.
        v -= Value(pw, PhysParam::IdleDeceleration);
    } else if (v > top) {
        v = top;
    }
    if (v < -top) v = -top;
    pw->localSpeed.z = 0.0f;
    // The acceleration is already in the speed, so it is cleared rather than left to count again.
    pw->frameAcceleration = {0.0f, 0.0f, 0.0f};
    // Set to the same downward value on each pass, so no fall speed builds up while he is on the
    // ground.
    pw->localSpeed.y = -3.0f;
    return 0;
}

// Places the held object after him. A liftable one is put into his hands; another one is held by
// contact, and the hold ends when that contact is lost.
void Q702CarryHeld(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    Task* h = pw->heldObject;
    if (h == nullptr || h->work == nullptr) return;
    if (GetObjectSurfaceClass(tw) & kClassLiftable) {
        const uint16_t m = pw->motion.requested;
        Vec3 hand;
        // In the throw motions the object sits 2.5 units out from the first hand point along its
        // direction. Otherwise it sits midway between the two points: x values of 1 and 3 give 2.
        if (m >= 35 && m <= 38) {
            hand = {pw->pointPositions[0].x + 2.5f * pw->pointDirections[0].x,
                    pw->pointPositions[0].y + 2.5f * pw->pointDirections[0].y,
                    pw->pointPositions[0].z + 2.5f * pw->pointDirections[0].z};
        } else {
            hand = {(pw->pointPositions[0].x + pw->pointPositions[1].x) * 0.5f,
                    (pw->pointPositions[0].y + pw->pointPositions[1].y) * 0.5f,
                    (pw->pointPositions[0].z + pw->pointPositions[1].z) * 0.5f};
        }
        const CollisionInfo* hc = h->work->collision;
        // The object's own collision centre is subtracted so that its middle, not its origin, lies
        // in the hand. With the hand at x 2 and a centre at 0.5 the offset before turning is 1.5.
        const Vec3 centre = hc && hc->entryCount ? hc->entries[0].centre : Vec3{0.0f, 0.0f, 0.0f};
        // Turned with the model (z, x, then 0x8000 - yaw), as the points are.
        const Vec3 d = TurnByModelFrame(tw, {hand.x - centre.x, hand.y - centre.y, hand.z - centre.z});
        const Vec3 body = BodyCentre(tw);
        h->work->position = {body.x + d.x, body.y + d.y, body.z + d.z};
        return;
    }
    const CollisionInfo* c = tw->collision;
    if (c == nullptr || c->lastOther == nullptr) return;
    // The last thing he hit must still be this object and its task must still run; otherwise he
    // lets go.
    if (c->lastOther->owner != h || !IsTaskLive(h) || h->exec == nullptr) Q702DropHeld(tw, pw);
    // A pointer that is still set means the hold goes on. After a drop it is null, and a mode that
    // does not expect a held object has to be entered.
    if (pw->heldObject != nullptr) return;
    if (!OnGround(tw)) {
        SetMode(tw, pw, kFall, 8);
    } else {
        Q702SetMode1(tw, pw, mw);
        Sound(tw, Snd::Step);
    }
}

namespace {

// ---- The movement of the modes ----

// Integrates, moves and collides; a wall that stops the move turns him back.
// False when it did.
bool finishOrTurnBack(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (PlayerChainFinishUnlessStopped(tw, mw, pw)) return true;
    pw->localSpeed.x = -pw->localSpeed.x;
    pw->localSpeed.z = -pw->localSpeed.z;
    return false;
}

void standMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    PlayerChainSteerRun(tw, mw, pw);
    Q702IdleMotion(tw, pw, mw);
}

void runMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    bonus(pw, 19);
    PlayerMoveAndCollide(tw, mw, pw);
    // The motion is chosen by speed only when the move was not stopped; after a turn back the
    // requested motion stays for this pass.
    if (finishOrTurnBack(tw, mw, pw)) runMotion(tw, pw, mw);
    Q702StepSound(tw, pw, w);
}

void pathRunMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    PlayerChainPathRun(tw, mw, pw);
    runMotion(tw, pw, mw);
}

void jumpMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    PlayerChainAir(tw, mw, pw);
    // At the top of the jump just the mode changes; fallMove chooses the motion on its first pass.
    if (UpVelocity(mw) <= 0.0f) Enter(tw, kFall);
}

void fallMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    PlayerSpeedStepD(tw, mw, pw);
    PlayerChainAirSteer(tw, mw, pw);
    PlayerSpeedStepAccel(tw, mw, pw);
    if (Q702HoverStep(tw, mw, pw, w, false)) {
        // Motion 49 is accepted too, so a hover that has moved on from 48 is not started again.
        if (pw->motion.requested != 48 && pw->motion.requested != 49) pw->motion.requested = 48;
    } else {
        pw->motion.requested = 8;
    }
    // Saved before the collision step, which may change the speed when he lands. fallDecide reads
    // it on the following pass to tell a hard landing from a soft one.
    w->landingSpeed = pw->localSpeed.y;
    PlayerChainCollide(tw, mw, pw);
}

void pushAgainstMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    // Motion 11 is the lead-in, without pushing. Once the request has moved on he faces the object
    // and presses, with sound 15 on each pass; pushAgainstDecide stops that sound on leaving.
    if (pw->motion.requested == 11) {
        PlayerMoveStepG(tw, mw, pw);
    } else {
        PlayerFaceHitAndAccelerate(tw, mw, pw);
        PlaySound3D(15, tw, 1, 0, 2);
        // Current still shows 11 when the request has already changed, which marks the change-over
        // for the start sound.
        if (pw->motion.current == 11) Sound(tw, Snd::PushStart);
    }
    PlayerSpeedStepSurface(tw, mw, pw);
    PlayerChainCollide(tw, mw, pw);
}

void walkHoldingMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    bonus(pw, 24);
    PlayerChainRun(tw, mw, pw);
    runMotion(tw, pw, mw);
    Q702StepSound(tw, pw, w);
}

void hoverMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) { hoverAir(tw, mw, pw, w, false); }
void descendMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) { hoverAir(tw, mw, pw, w, true); }

// Low over the ground while falling from the jet drop: he stops and hovers.
void jetDropLow(TaskWork* tw, PlayerWork* pw, Q702Work* w) {
    if (pw->localSpeed.y < 0.0f && w->heightAboveGround < 40.0f) {
        pw->localSpeed = {0.0f, 0.0f, 0.0f};
        SetMode(tw, pw, kJetHover, 48);
    }
}

void jetDropRiseMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    PlayerChainAir(tw, mw, pw);
    if (UpVelocity(mw) > 0.0f) return;
    SetMode(tw, pw, kJetDropFall, 8);
    // Tested at once, so a drop that starts falling low over the ground goes to the hover in the
    // same pass.
    jetDropLow(tw, pw, w);
}

void jetDropFallMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    PlayerChainAir(tw, mw, pw);
    jetDropLow(tw, pw, w);
}

void pushMovableMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    PlayerChainPushSideways(tw, mw, pw);
    PlaySound3D(15, tw, 1, 0, 2);
}

void fastTravelMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    bonus(pw, 60);
    Q702FastTravelStep(tw, mw, pw);
    finishOrTurnBack(tw, mw, pw);
}

void runHoldingMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    bonus(pw, 24);
    PlayerChainRun(tw, mw, pw);
}

void surface2Move(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    bonus(pw, 19);
    Q702FastTravelStep(tw, mw, pw);
    if (!PlayerChainFinishUnlessStopped(tw, mw, pw)) {
        CreatePlayerBurstEffectTask(tw);
        pw->localSpeed.x = -pw->localSpeed.x;
        pw->localSpeed.z = -pw->localSpeed.z;
    }
    const float top = Value(pw, PhysParam::SpeedThreshold10);
    // Q702FastTravelStep allows up to SpeedThreshold11; on surface-2 the speed is held within
    // SpeedThreshold10 both ways, including after the turn back at a wall.
    pw->localSpeed.x = std::fmax(-top, std::fmin(top, pw->localSpeed.x));
}

// A mode that lasts one movement: it does nothing but pass him on to the rise. enterFastTravelMove
// and endHardTurnMove work the same way, so other code can enter those modes without choosing
// motion and sound itself.
void jetDropStartMove(TaskWork* tw, MotionWork*, PlayerWork* pw, Q702Work*) {
    SetMode(tw, pw, kJetDropRise, 6);
}

void jetHoverMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    PlayerMoveStepE(tw, mw, pw);
    JetFlame = 1;
}

void enterFastTravelMove(TaskWork* tw, MotionWork*, PlayerWork* pw, Q702Work* w) {
    SetMode(tw, pw, kFastTravel, 3);
    Q702StartFastSound(tw, w);
}

void endHardTurnMove(TaskWork* tw, MotionWork*, PlayerWork* pw, Q702Work*) {
    SetMode(tw, pw, kHardTurnEnd, 47);
    Sound(tw, Snd::FastEnd);
}

void hangMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    // The path move comes first because the hang step shifts him down from the place on the path.
    const bool moved = PlayerMoveOnPathForward(tw, mw, pw) != 0;
    Q702PathHangStep(tw, pw, moved);
}

// ---- The decisions of the modes ----

// The request, the fall and the jump checks, which most modes try first.
bool requestFallJump(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w, bool hold) {
    // The first check that answers true ends the chain, so at most one of them changes the mode.
    // The fall stands before the jump so that a press made after running off an edge does not give
    // him a ground jump.
    return (hold ? takeRequestHolding(tw, pw, mw) : takeRequest(tw, pw, mw)) || Q702CheckFall(tw, pw, mw) ||
           Q702CheckJump(tw, pw, mw, w);
}

void enterSurface2(TaskWork* tw, PlayerWork* pw, Q702Work* w, int32_t motion) {
    SetMode(tw, pw, kSurface2, motion);
    Q702StopFastSound(tw, w);
}

void standDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (requestFallJump(tw, mw, pw, w, false) || Q702CheckGrab(tw, pw, mw)) return;
    // There is no return here, so the button, stick, slide and surface checks below can still
    // replace the pick-up on this pass.
    if (CanPickUpAhead(tw, mw, pw)) SetMode(tw, pw, kPickUp, 87);
    // Three values packed in one word: the mode to start from in bits 0 to 7, the mode to enter in
    // bits 8 to 15, and motion 90 from bit 16 up. Both mode numbers must therefore stay below 256.
    constexpr uint32_t kGardenButton =
        static_cast<uint32_t>(kStand) | static_cast<uint32_t>(kGardenAction) << 8 | 90 << 16;
    if (TryActionButton(tw, mw, pw, kGardenButton)) return;
    if (StickInput(tw)) {
        SetMode(tw, pw, kRun, 1);
    } else if (pw->upHeight < 0.77f && pw->localSpeed.x > Value(pw, PhysParam::SlideSpeed)) {
        SetMode(tw, pw, kSlide, 20);
    } else if (surface2Here(pw) && pw->motion.requested != 44) {
        enterSurface2(tw, pw, w, 44);
    }
}

void runDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (takeRequest(tw, pw, mw)) return;
    if (Q702CheckFall(tw, pw, mw) || Q702CheckJump(tw, pw, mw, w) || Q702CheckStop(tw, pw, mw)) {
        tw->flags &= ~kPlayerAttached;
        return;
    }
    // Pushing is tested before the turn and the top-speed count, so running into a wall does not
    // count toward fast travel.
    if (pushingAgainst(tw)) {
        SetMode(tw, pw, kPushAgainst, 11);
        tw->flags &= ~kPlayerAttached;
    } else if (arrived(tw) && pw->localSpeed.x >= Value(pw, PhysParam::SpeedThreshold9)) {
        SetMode(tw, pw, kHardTurn, 10);
        Sound(tw, Snd::FastEnd);
    } else if (pw->motion.requested == 19) {
        return;
    } else if (topSpeedCount(tw, pw, Value(pw, PhysParam::SpeedThreshold10), kFastTravel, 3)) {
        Sound(tw, Snd::FastStart);
    } else if (surface2Here(pw) && pw->motion.requested != 44) {
        enterSurface2(tw, pw, w, 44);
        Sound(tw, Snd::FastStart);
    }
}

void pathRunDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (!requestFallJump(tw, mw, pw, w, false)) {
        if (pw->localSpeed.x < Value(pw, PhysParam::SpeedThreshold9)) {
            SetMode(tw, pw, kRun, 1);
        } else {
            Q702CheckStop(tw, pw, mw);
        }
    }
    // Runs whatever the checks above decided, so the attachment does not outlast this pass unless
    // it is set again.
    tw->flags &= ~kPlayerAttached;
}

void jumpDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    if (takeRequest(tw, pw, mw)) return;
    if (OnGround(tw)) {
        landAfterJump(tw, pw, mw);
    } else if (Q702CheckJumpStop(tw, pw)) {
        SetMode(tw, pw, kFall, 8);
    } else if (ContinueJumpHold(tw, pw)) {
        // The lift is added for as long as ContinueJumpHold allows, so a longer press gives a
        // higher jump. Here it is 0.8 of JumpHoldLift; with a held object it is 0.4.
        pw->localSpeed.y += Value(pw, PhysParam::JumpHoldLift) * 0.8f;
    }
}

void launchedDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    if (UpVelocity(mw) <= 0.0f) SetMode(tw, pw, kFall, 7);
}

void fallDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (takeRequest(tw, pw, mw)) return;
    if (!OnGround(tw)) {
        // With surface-2 less than 100 below, he changes to the descent, whose landing leads onto
        // that surface instead of into a run.
        if (w->heightAboveGround < 100.0f && surface2Below(w)) SetMode(tw, pw, kDescendToSurface2, 44);
        return;
    }
    StopSnd(Snd::Hover);
    if (arrived(tw) && pw->localSpeed.x > 0.0f) {
        SetMode(tw, pw, kHardTurn, 10);
    } else if (w->landingSpeed < kHardLandingSpeed) {
        SetMode(tw, pw, kRun, 9);
        Sound(tw, Snd::HardLanding);
        SpawnQ702PuffsB(tw, mw);
    } else {
        SetMode(tw, pw, kRun, 10);
        Sound(tw, Snd::Step);
    }
}

// A hard turn ends when he has turned round (into `turned`) or when its
// motion `turning` has played out (into `done`).
void hardTurnEnds(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Mode turned, int32_t turnedMotion, uint16_t turning,
                  Mode done, int32_t doneMotion) {
    // Speed has to be used up and the wanted direction reached, both at once. The motion ending
    // first means he did not come round, and he then goes to `done`.
    if (pw->localSpeed.x <= 0.0f && arrived(tw)) {
        SetMode(tw, pw, turned, turnedMotion);
        // Run before the yaw is copied, so that a change it makes to wantedYaw is in the model's
        // yaw on this pass.
        PlayerMoveStepE(tw, mw, pw);
        yawFromMotion(tw, mw);
    } else if (pw->motion.requested != turning) {
        SetMode(tw, pw, done, doneMotion);
    }
}

void hardTurnDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (requestFallJump(tw, mw, pw, w, false)) return;
    if (pw->localSpeed.x <= 0.0f && arrived(tw)) {
        SetMode(tw, pw, kRun, 19);
        PlayerMoveStepE(tw, mw, pw);
        yawFromMotion(tw, mw);
    } else if (pw->motion.requested != 10) {
        // Unlike hardTurnEnds, this end goes through Q702SetMode1, which also resets the idle
        // count and chooses the motion by the slope.
        Q702SetMode1(tw, pw, mw);
    }
}

void pushAgainstDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (takeRequest(tw, pw, mw) || Q702CheckJump(tw, pw, mw, w) || Q702CheckFall(tw, pw, mw) ||
        Q702CheckStop(tw, pw, mw)) {
        StopSnd(15);
        return;
    }
    // Nothing is touched any more, so there is nothing to push: he drops what he held and runs on.
    if (!lastHitValid(tw)) {
        Q702DropHeld(tw, pw);
        SetMode(tw, pw, kRun, 1);
        StopSnd(15);
        return;
    }
    // Result 4 keeps him pushing. With 3 he stays if he holds the object and runs if not. Any
    // other result moves a held object sideways or, with empty hands, sends him running.
    const int32_t c = ClassifyStickToHitNormal(tw);
    if (c == 3) {
        if (!holding(tw)) SetMode(tw, pw, kRun, 1);
    } else if (c != 4) {
        if (holding(tw)) {
            SetMode(tw, pw, kPushMovable, 27);
            Sound(tw, Snd::PushTurn);
        } else {
            SetMode(tw, pw, kRun, 1);
        }
    }
    // Catches the branches above that changed the mode without stopping the push sound.
    if (ModeOf(tw) != kPushAgainst) StopSnd(15);
}

void hitDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    if (takeRequest(tw, pw, mw)) return;
    // From the pass after the hit on, landing ends the knock-back, whatever
    // motion it has come to.
    if (OnGround(tw) && (tw->flags & kPlayerDamageTaken) == 0 && !Q702CheckStop(tw, pw, mw)) {
        groundRotation(tw, mw);
        SetMode(tw, pw, kRun, 14);
    }
}

void landingRunDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (requestFallJump(tw, mw, pw, w, false) || Q702CheckStop(tw, pw, mw)) return;
    // While he still slides backward he stays in this mode; the run begins when the speed has come
    // up to zero.
    if (pw->localSpeed.x >= 0.0f) {
        Enter(tw, kRun);
        runMotion(tw, pw, mw);
    }
}

void shortStopDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    if (!Q702CheckFall(tw, pw, mw) && pw->motion.requested != 17 && pw->motion.requested != 18) {
        Q702SetMode1(tw, pw, mw);
    }
}

void slideDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (requestFallJump(tw, mw, pw, w, false)) return;
    if (StickInput(tw)) {
        SetMode(tw, pw, kRun, 1);
    } else if (pw->localSpeed.x < Value(pw, PhysParam::SlideSpeed) || pw->upHeight > 0.98f) {
        SetMode(tw, pw, kStand, 42);
    }
}

void heldStillDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) { takeRequestAsHeld(tw, pw, mw); }

void grabDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    if (takeRequestAsHeld(tw, pw, mw) || Q702CheckFall(tw, pw, mw)) return;
    Q702GrabStep(tw, pw, mw);
}

void throwDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    // A release ends the step for this pass, so the change to standing below comes after the throw
    // motion has moved on to another one.
    if (takeRequestAsHeld(tw, pw, mw) || Q702ReleaseThrown(tw, pw)) return;
    const uint16_t m = pw->motion.requested;
    if (m != 35 && m != 36 && m != 39) Q702SetMode1(tw, pw, mw);
}

void holdDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (takeRequestHolding(tw, pw, mw) || Q702CheckFall(tw, pw, mw) || Q702CheckThrow(tw, pw, mw) ||
        Q702CheckJump(tw, pw, mw, w))
        return;
    // Must stand before the next test, which reads the held object's work.
    if (heldGone(pw)) {
        forgetHeld(tw, pw);
        SetMode(tw, pw, kStand, 0);
        pw->idleFrames = 0;
    } else if (Held(tw, ButtonRole::Grab) && StickInput(tw) && pw->heldObject->work->spareByteA == 4) {
        SetMode(tw, pw, kSwingHeld, 82);
    } else if (StickInput(tw)) {
        SetMode(tw, pw, kWalkHolding, 26);
    }
}

void pushDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (!Q702PushStep(tw, pw, mw)) Q702CheckJump(tw, pw, mw, w);
}

void walkHoldingDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (takeRequestHolding(tw, pw, mw)) return;
    // A vanished object is noticed before the throw and stop checks, which choose by what he
    // holds.
    if (heldGone(pw)) {
        forgetHeld(tw, pw);
        SetMode(tw, pw, kRun, 1);
        return;
    }
    if (Q702CheckFall(tw, pw, mw) || Q702CheckJump(tw, pw, mw, w) || Q702CheckThrow(tw, pw, mw) ||
        Q702CheckStop(tw, pw, mw)) {
        tw->flags &= ~kPlayerAttached;
        return;
    }
    if (arrived(tw) && pw->localSpeed.x >= Value(pw, PhysParam::SpeedThreshold9)) {
        SetMode(tw, pw, kHardTurnHolding, 23);
        Sound(tw, Snd::FastEnd);
    } else if (topSpeedCount(tw, pw, Value(pw, PhysParam::SpeedThreshold11), kFastTravelHolding, 54)) {
        Q702StartFastSound(tw, w);
        Sound(tw, Snd::FastStart);
    } else if (surface2Here(pw) && pw->motion.requested != 44) {
        SetMode(tw, pw, kSurface2Holding, 50);
        Q702StopFastSound(tw, w);
        Sound(tw, Snd::FastStart);
    }
}

void hardTurnHoldingDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (requestFallJump(tw, mw, pw, w, true)) return;
    hardTurnEnds(tw, mw, pw, kWalkHolding, 61, 23, kHold, 57);
}

void fallHoldingDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    if (takeRequestHolding(tw, pw, mw)) return;
    if (heldGone(pw)) {
        forgetHeld(tw, pw);
        // The object has gone in mid-air, so he continues in the ordinary fall and can hover and
        // land by its rules.
        SetMode(tw, pw, kFall, 8);
    } else if (!OnGround(tw)) {
        if (Q702CheckThrow(tw, pw, mw)) tw->flags &= ~kPlayerAttached;
    } else {
        StopSnd(Snd::Hover);
        if (surface2Here(pw)) {
            SetMode(tw, pw, kSurface2Holding, 50);
        } else {
            landHolding(tw, pw, mw);
        }
    }
}

// The landing motion of a holding jump that ends standing.
void holdingLandingMotion(PlayerWork* pw, MotionWork* mw) {
    pw->motion.requested = UpVelocity(mw) <= kHeavyLanding ? 34 : 25;
}

void jumpHoldingDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    if (takeRequestHolding(tw, pw, mw)) return;
    if (heldGone(pw)) {
        forgetHeld(tw, pw);
        SetMode(tw, pw, kJump, 35);
    } else if (OnGround(tw)) {
        if (surface2Here(pw)) {
            SetMode(tw, pw, kSurface2Holding, 50);
        } else if (arrived(tw) && pw->localSpeed.x > 0.0f) {
            SetMode(tw, pw, kHardTurnHolding, 23);
        } else if (Q702CheckStop(tw, pw, mw)) {
            groundRotation(tw, mw);
            holdingLandingMotion(pw, mw);
        } else {
            groundRotation(tw, mw);
            Enter(tw, kWalkHolding);
            runMotion(tw, pw, mw);
        }
        tw->flags &= ~kAirPosture;
    } else {
        if (ContinueJumpHold(tw, pw)) pw->localSpeed.y += Value(pw, PhysParam::JumpHoldLift) * 0.4f;
        // A throw started on this pass keeps its mode; the change to the fall at the top of the
        // jump is made only without one.
        if (!Q702CheckThrow(tw, pw, mw) && UpVelocity(mw) <= 0.0f) SetMode(tw, pw, kFallHolding, 32);
    }
}

void launchedHoldingDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    if (UpVelocity(mw) <= 0.0f) SetMode(tw, pw, kFallHolding, 32);
}

void pushMovableDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (takeRequest(tw, pw, mw) || Q702CheckJump(tw, pw, mw, w) || Q702CheckFall(tw, pw, mw)) {
        StopSnd(15);
        return;
    }
    if (!Held(tw, ButtonRole::Grab)) {
        // There is no return after letting go, and the tests below then see empty hands: no stick
        // leaves him standing, straight against the surface starts a push, and other directions
        // apart from 3 make him run.
        Q702SetMode1(tw, pw, mw);
        Q702DropHeld(tw, pw);
        StopSnd(15);
    }
    if (!lastHitValid(tw)) {
        Q702DropHeld(tw, pw);
        SetMode(tw, pw, kRun, 1);
        return;
    }
    const int32_t c = ClassifyStickToHitNormal(tw);
    if (c == 0) {
        if (holding(tw)) SetMode(tw, pw, kPush, 30);
    } else if (c == 4) {
        SetMode(tw, pw, kPushAgainst, 11);
    } else if (c != 3) {
        if (holding(tw)) {
            SetMode(tw, pw, kPushMovable, 27);
        } else {
            SetMode(tw, pw, kRun, 1);
        }
    }
}

// Landing after a throw in the air, when he stands still.
void throwLandingStill(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (holding(tw)) {
        const bool heavy = UpVelocity(mw) <= kHeavyLanding;
        pw->motion.requested = heavy ? 34 : 25;
        Sound(tw, heavy ? Snd::HardLanding : Snd::Step);
    } else if (UpVelocity(mw) <= kHeavyLanding) {
        pw->motion.requested = 9;
        Sound(tw, Snd::HardLanding);
    } else {
        Q702IdleMotion(tw, pw, mw);
        Sound(tw, Snd::Step);
    }
}

void throwInAirDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    if (takeRequestAsHeld(tw, pw, mw)) return;
    if (!OnGround(tw)) {
        // He stays in the throw until the object has left and motion 37 or 38 has played out, then
        // falls.
        if (!Q702ReleaseThrown(tw, pw) && pw->motion.requested != 37 && pw->motion.requested != 38) {
            SetMode(tw, pw, kFall, 8);
        }
        return;
    }
    if (arrived(tw) && pw->localSpeed.x > 0.0f) {
        SetMode(tw, pw, kHardTurnHolding, 23);
    } else if (!Q702CheckStop(tw, pw, mw)) {
        groundRotation(tw, mw);
        // Landing before the release frame leaves the object in his hands, so the flag decides
        // between walking with it and running.
        Enter(tw, holding(tw) ? kWalkHolding : kRun);
        runMotion(tw, pw, mw);
    } else {
        groundRotation(tw, mw);
        throwLandingStill(tw, mw, pw);
    }
}

void pushLooseDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (requestFallJump(tw, mw, pw, w, true)) return;
    // None of the three low class bits is set, so he is no longer in contact with an object that
    // can be pushed.
    if ((touchedClass(tw) & 7) == 0) {
        Q702SetMode1(tw, pw, mw);
        Q702DropHeld(tw, pw);
    } else if (!StickInput(tw)) {
        SetMode(tw, pw, kPush, 30);
    }
}

void jumpStartDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    if (takeRequest(tw, pw, mw)) return;
    // Waits until the take-off motion is the one being shown; the speed, flag and sound follow at
    // that moment. 31 is the take-off with an object and leads to kJumpHolding.
    if (pw->motion.current != 6 && pw->motion.current != 31) return;
    const bool holdingJump = pw->motion.current == 31;
    pw->localSpeed.y = Value(pw, PhysParam::JumpSpeed);
    movingObjectVector(tw, pw);
    tw->flags &= ~kPlayerGroundHeld;
    pw->jumpHoldCounter = 0;
    Sound(tw, Snd::Jump);
    Enter(tw, holdingJump ? kJumpHolding : kJump);
}

void fastTravelDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (takeRequest(tw, pw, mw)) return;
    if (Q702CheckFall(tw, pw, mw)) {
        Q702StopFastSound(tw, w);
        tw->flags &= ~kPlayerAttached;
        // Replaces the plain fall that Q702CheckFall has just set, so descendDecide can bring him
        // back into fast travel on landing.
        SetMode(tw, pw, kFastTravelFall, 5);
        return;
    }
    if (Q702CheckJump(tw, pw, mw, w)) {
        tw->flags &= ~kPlayerAttached;
        return;
    }
    // The loop follows the speed in both directions: it stops at 0.5 or less and starts again
    // above it. The bit in fastSoundOn makes the repeated calls harmless.
    if (std::fabs(pw->localSpeed.x) <= 0.5f) {
        Q702StopFastSound(tw, w);
    } else {
        Q702StartFastSound(tw, w);
    }
    if (surface2Here(pw) && pw->motion.requested == 5) enterSurface2(tw, pw, w, 45);
}

void fastTravelHoldingDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (takeRequestHolding(tw, pw, mw)) return;
    if (Q702CheckFall(tw, pw, mw) || Q702CheckJump(tw, pw, mw, w) || Q702CheckThrow(tw, pw, mw) ||
        Q702CheckStop(tw, pw, mw)) {
        tw->flags &= ~kPlayerAttached;
        return;
    }
    if (arrived(tw) && pw->localSpeed.x >= Value(pw, PhysParam::SpeedThreshold9)) {
        SetMode(tw, pw, kHardTurnFastHolding, 23);
        Sound(tw, Snd::FastEnd);
        tw->flags &= ~kPlayerAttached;
    } else if (surface2Here(pw) && pw->motion.requested == 55) {
        SetMode(tw, pw, kSurface2Holding, 51);
    }
}

// On surface-2: passes off it in the last motion of the stretch count
// toward leaving it for fast travel.
void surface2Decide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    // One function serves both surface-2 modes; the flag chooses the request check, the last
    // motion and the mode he leaves for.
    const bool hold = ModeOf(tw) == kSurface2Holding;
    if (hold ? takeRequestHolding(tw, pw, mw) : takeRequest(tw, pw, mw)) return;
    if (Q702CheckJump(tw, pw, mw, w)) {
        tw->flags &= ~kPlayerAttached;
        return;
    }
    const uint16_t last = hold ? 52 : 46;
    // Counting starts once the closing motion is reached. One pass back on the surface resets it,
    // so a short gap does not end the mode.
    if (surface2Here(pw) || pw->motion.requested != last) {
        RunCounter(pw) = 0;
    } else if (++RunCounter(pw) > kSurfaceLeavePasses) {
        if (hold) {
            SetMode(tw, pw, kFastTravelHolding, 59);
        } else {
            SetMode(tw, pw, kFastTravel, 58);
            Q702StartFastSound(tw, w);
        }
    }
}

// The descents to surface-2 and the fall from fast travel.
void descendDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (takeRequest(tw, pw, mw)) return;
    const Mode mode = ModeOf(tw);
    const bool fromFastTravel = mode == kFastTravelFall;
    // From fast travel a new press ends the flight: Q702CheckJumpStop has zeroed the speed and he
    // falls plainly. In the descents the same press zeroes the speed and skips the lift for that
    // pass, but the mode stays.
    if (fromFastTravel && Q702CheckJumpStop(tw, pw)) {
        SetMode(tw, pw, kFall, 8);
        return;
    }
    if (!OnGround(tw)) {
        if (!Q702CheckJumpStop(tw, pw) && ContinueJumpHold(tw, pw)) {
            pw->localSpeed.y += Value(pw, PhysParam::JumpHoldLift) * 0.8f;
        }
        return;
    }
    const bool hold = mode == kDescendToSurface2Holding;
    if (!hold) StopSnd(Snd::Hover);
    // The attribute of the ground below chooses the landing: surface-2 without the fast loop, or
    // fast travel with it.
    if (!surface2Below(w)) {
        SetMode(tw, pw, hold ? kFastTravelHolding : kFastTravel, fromFastTravel ? -1 : 58);
        Q702StartFastSound(tw, w);
    } else {
        SetMode(tw, pw, hold ? kSurface2Holding : kSurface2, fromFastTravel ? 45 : -1);
        Q702StopFastSound(tw, w);
    }
}

void fastTravelJumpHoldingDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    if (takeRequestHolding(tw, pw, mw)) return;
    if (!OnGround(tw)) {
        if (ContinueJumpHold(tw, pw)) pw->localSpeed.y += Value(pw, PhysParam::JumpHoldLift) * 0.4f;
        Q702CheckThrow(tw, pw, mw);
    } else if (surface2Here(pw)) {
        SetMode(tw, pw, kSurface2Holding, 50);
    } else {
        Enter(tw, kFastTravelHolding);
    }
}

void hardTurnEndDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (requestFallJump(tw, mw, pw, w, false)) return;
    // Turned round, he runs with motion 19, whose end brings the speed kick in runMove. The
    // holding version below uses 24, which does the same in runHoldingMove.
    hardTurnEnds(tw, mw, pw, kRun, 19, 47, kStand, 56);
}

void hardTurnFastHoldingDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (requestFallJump(tw, mw, pw, w, true)) return;
    hardTurnEnds(tw, mw, pw, kFastTravelHolding, 24, 23, kHold, 57);
}

void jetDropFallDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    // In the air nothing is decided here; the change to the hover low over the ground is made by
    // jetDropFallMove.
    if (takeRequest(tw, pw, mw) || !OnGround(tw)) return;
    StopSnd(Snd::Hover);
    if (arrived(tw) && pw->localSpeed.x > 0.0f) {
        SetMode(tw, pw, kHardTurn, 10);
    } else if (!Q702CheckStop(tw, pw, mw)) {
        groundRotation(tw, mw);
        SetMode(tw, pw, kRun, 9);
        Sound(tw, Snd::HardLanding);
        SpawnQ702PuffsB(tw, mw);
    } else {
        groundRotation(tw, mw);
        pw->motion.requested = 10;
        Sound(tw, Snd::Step);
    }
}

void hangDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (takeRequest(tw, pw, mw) || Q702CheckJump(tw, pw, mw, w)) {
        tw->flags &= ~kPlayerAttached;
        return;
    }
    // The attachment to the path was lost, so he falls with his motion cleared instead of keeping
    // the path's speed.
    if (!(tw->flags & kPlayerAttached)) {
        SetMode(tw, pw, kFall, 8);
        ClearObjectMotion(mw, pw);
        return;
    }
    int32_t angle = 0;
    if (ModeOf(tw) == kHang && GetPlayerAnalogInput(tw, &angle, nullptr)) {
        const int32_t camYaw = CameraView ? CameraView->rotation.y : 0;
        // The cast wraps the difference to -0x8000..0x7FFF. With camera yaw 0, a stick angle of
        // 0xC000 gives 0 and moves him forward along the path; 0x4000 gives -0x8000 and moves him
        // backward. Exactly sideways, at 0x4000 either way, counts as backward.
        const int32_t d = static_cast<int16_t>(angle - (0xC000 - camYaw));
        pw->localSpeed.x = (d > 0x3FFF || d < -0x3FFF) ? -kHangStep : kHangStep;
    }
}

void timeUpDecide(TaskWork* tw, MotionWork*, PlayerWork* pw, Q702Work*) {
    if (pw->motion.requested == kTimeUpMotion && pw->motion.frame >= 78.0f) {
        // Called once: the mode becomes kFailed in the same step, and that row has no decisions.
        StartPlayerMiss(SlotOf(tw));
        Enter(tw, kFailed);
    }
}

void clearShotDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (pw->motion.requested == 67 && pw->motion.frame >= 53.0f) {
        if (Task* t = PlayerTasks[SlotOf(tw) & 7]) FireQ702Shot(t, pw, w);
        // Leaving the mode at frame 53 is what limits this to one shot, even if the frame stays
        // the same on the next pass. The mode changes also when the slot has no task.
        Enter(tw, kHeldStill);
    }
    takeRequestAsHeld(tw, pw, mw);
}

void caughtDecide(TaskWork* tw, MotionWork*, PlayerWork* pw, Q702Work*) {
    if ((tw->flags & kPlayerRequestPending) && tw->subMode == kRequestLaunch28) {
        SetMode(tw, pw, kLaunched, 6);
        tw->flags &= ~(kAirPosture | kPlayerAttached);
    }
}

void swingHeldDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (requestFallJump(tw, mw, pw, w, true)) return;
    // The pointer is tested first, so the object's work is read only when it is there.
    if (heldGone(pw) || pw->heldObject->work->spareByteA != 4) {
        Q702SetMode1(tw, pw, mw);
        Q702DropHeld(tw, pw);
    } else if (!StickInput(tw)) {
        SetMode(tw, pw, kHold, 84);
    }
}

void pickUpDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (requestFallJump(tw, mw, pw, w, false)) return;
    Q702PickUpStep(tw, pw, mw);
}

void pickHoldDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (requestFallJump(tw, mw, pw, w, false)) return;
    // He stays bent over the object while it is within reach and the stick is at rest; either
    // change starts the closing motion.
    if (!CanPickUpAhead(tw, mw, pw) || StickInput(tw)) Enter(tw, kPickEnd);
}

void pickEndDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (requestFallJump(tw, mw, pw, w, false)) return;
    if (pw->motion.requested != 89) Q702SetMode1(tw, pw, mw);
}

void gardenActionDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    if (takeRequest(tw, pw, mw) || Q702CheckFall(tw, pw, mw)) return;
    if (pw->motion.requested != 90) Q702SetMode1(tw, pw, mw);
}

void controlPathDecide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    // The ride lasts as long as his control has a path queue; when it is gone he takes the
    // ground's tilt and stands.
    if (tw->control == nullptr || tw->control->pathQueue == nullptr) {
        groundRotation(tw, mw);
        Q702SetMode1(tw, pw, mw);
    }
}

// ---- The mode table ----

using ModeStep = void (*)(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w);

// Fits a chain, which takes no Q702Work, to the signature of ModeStep. The chain is a template
// argument, so each one gets its own plain function whose address can stand in the constexpr
// table.
template <PlayerChain C>
void chain(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work*) {
    C(tw, mw, pw);
}

// A row per mode: its movement (run by his main after the handler) and its
// decisions (run by the handler). A null step does nothing.
struct ModeRow {
    // Repeats the row's place in the table so that the check below can compare the two.
    Mode mode;
    ModeStep move;
    ModeStep decide;
};

// Rows stand in the order of the mode numbers because the mode is used to find its row. A new mode
// needs its row at the matching place, and unused numbers keep an empty row.
constexpr ModeRow kModes[] = {
    {kInit, nullptr, nullptr},
    {kStand, standMove, standDecide},
    {kRun, runMove, runDecide},
    {kPathRun, pathRunMove, pathRunDecide},
    {kJump, jumpMove, jumpDecide},
    {kLaunched, chain<PlayerChainFly>, launchedDecide},
    {kDashLaunch, chain<PlayerChainDashLaunched>, launchedDecide},
    {kFall, fallMove, fallDecide},
    {kHardTurn, chain<PlayerChainStand>, hardTurnDecide},
    {kPushAgainst, pushAgainstMove, pushAgainstDecide},
    {kHit, chain<PlayerChainTiltRun>, hitDecide},
    {kLandingRun, chain<PlayerChainStand>, landingRunDecide},
    {kShortStop, chain<PlayerChainStand>, shortStopDecide},
    {kSlide, chain<PlayerChainSteerDrag>, slideDecide},
    {kHeldStill, nullptr, heldStillDecide},
    {kGrab, chain<PlayerChainSteerRun>, grabDecide},
    {kSetDown, chain<PlayerChainDrag>, throwDecide},
    {kHold, chain<PlayerChainSteerRun>, holdDecide},
    {kPush, chain<PlayerChainPush>, pushDecide},
    {kWalkHolding, walkHoldingMove, walkHoldingDecide},
    {kThrowMoving, chain<PlayerChainPointsDrag>, throwDecide},
    {kHardTurnHolding, chain<PlayerChainStand>, hardTurnHoldingDecide},
    {kFallHolding, hoverMove, fallHoldingDecide},
    {kJumpHolding, chain<PlayerChainAir>, jumpHoldingDecide},
    {kLaunchedHolding, chain<PlayerChainFly>, launchedHoldingDecide},
    {kDashLaunchHolding, chain<PlayerChainDashLaunched>, launchedHoldingDecide},
    {kPushMovable, pushMovableMove, pushMovableDecide},
    {kThrowInAir, chain<PlayerChainTiltPointsDrag>, throwInAirDecide},
    {kPushLoose, chain<PushTouchedObject>, pushLooseDecide},
    {kJumpStart, standMove, jumpStartDecide},
    {kUnused30, nullptr, nullptr},
    {kFastTravel, fastTravelMove, fastTravelDecide},
    {kFastTravelHolding, runHoldingMove, fastTravelHoldingDecide},
    {kSurface2, surface2Move, surface2Decide},
    {kSurface2Holding, runHoldingMove, surface2Decide},
    {kDescendToSurface2, descendMove, descendDecide},
    {kDescendToSurface2Holding, descendMove, descendDecide},
    {kFastTravelFall, chain<PlayerChainAir>, descendDecide},
    {kFastTravelJumpHolding, chain<PlayerChainAir>, fastTravelJumpHoldingDecide},
    {kHardTurnEnd, chain<PlayerChainStand>, hardTurnEndDecide},
    {kHardTurnFastHolding, chain<PlayerChainStand>, hardTurnFastHoldingDecide},
    {kJetDropStart, jetDropStartMove, nullptr},
    {kJetDropRise, jetDropRiseMove, nullptr},
    {kJetDropFall, jetDropFallMove, jetDropFallDecide},
    {kJetHover, jetHoverMove, nullptr},
    {kEnterFastTravel, enterFastTravelMove, nullptr},
    {kEndHardTurn, endHardTurnMove, nullptr},
    {kHang, hangMove, hangDecide},
    {kHangDrift, hangMove, hangDecide},
    {kTimeUp, chain<PlayerChainTiltBrake>, timeUpDecide},
    {kUnused50, nullptr, nullptr},
    {kFailed, chain<PlayerChainTiltBrake>, nullptr},
    {kClearShot, nullptr, clearShotDecide},
    {kCaught, nullptr, caughtDecide},
    {kSwingHeld, chain<character::HeldScaleMove>, swingHeldDecide},
    {kPickUp, chain<PlayerChainSteerRun>, pickUpDecide},
    {kPickHold, chain<PlayerChainSteerRun>, pickHoldDecide},
    {kPickEnd, chain<PlayerChainSteerRun>, pickEndDecide},
    {kGardenAction, chain<PlayerChainSteerRun>, gardenActionDecide},
    {kControlPath, chain<character::ControlPathMove>, controlPathDecide},
};
// Together with the order check below, this stops the build when a mode is added without a row or
// in the wrong place.
static_assert(std::size(kModes) == kModeCount);

static_assert(character::RowsInModeOrder(kModes));

// The row of his mode; the frozen mode and anything out of range have none.
const ModeRow* rowOf(const TaskWork* tw) { return character::RowOfMode(kModes, tw->mode); }

void decide(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    if (const ModeRow* row = rowOf(tw); row && row->decide) row->decide(tw, mw, pw, w);
}

} // namespace

void Move(TaskWork* tw, MotionWork* mw, PlayerWork* pw, Q702Work* w) {
    // The row is looked up again here, so a mode chosen by the handler already moves him in the
    // same pass.
    if (const ModeRow* row = rowOf(tw); row && row->move) row->move(tw, mw, pw, w);
}

} // namespace q702

using namespace q702;

// Damage is settled before the decisions, so a hit taken on this pass is decided as kHit at once.
// Of the three states, invulnerable, blinking and open to hits, the first two skip the damage
// check.
void Q702ActionHandler(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    Q702Work* w = Q702WorkOf(pw);
    if (w == nullptr) return;
    if (IsGardenLevel()) SetPlayerSlotValue(SlotOf(tw), Q702GardenTouchState(mw));
    if (pw->effectBits & kEffectInvulnerable) {
        tw->flags |= kPlayerDamageTaken;
        PlayerBlinkTimer(tw) = 0;
    } else if (PlayerBlinkTimer(tw) != 0) {
        // A hit that arrives while he blinks is thrown away, not saved for when the timer runs
        // out.
        tw->flags &= ~kPlayerDamaged;
        --PlayerBlinkTimer(tw);
    } else if (ModeOf(tw) != kFrozen) {
        if (Q702CheckDamage(tw, pw, w)) {
            tw->flags |= kPlayerDamageTaken;
            // Has to come before the flags are cleared, because Q702DropHeld does nothing once
            // kPlayerHolding is gone.
            if (tw->flags & kPlayerHolding) Q702DropHeld(tw, pw);
            tw->flags &= ~(kPlayerAttack | kPlayerHolding | kPlayerRequestPending | kPlayerAttached);
            if (pw->effectBits & q702::kEffectBarriers) {
                // A barrier takes the hit in place of the rings; all bits of the barrier group go
                // together.
                pw->effectBits &= ~kEffectBarriers;
            } else {
                LosePlayerRings(SlotOf(tw));
            }
        } else {
            tw->flags &= ~kPlayerDamageTaken;
        }
    }
    decide(tw, mw, pw, w);
}

// Returns 0 outside a garden level or without motion work, 1 when he stands facing a liftable
// thing with a target in reach, and 2 in the remaining cases.
uint32_t Q702GardenTouchState(MotionWork* mw) {
    if (!IsGardenLevel() || mw == nullptr) return 0;
    PlayerWork* pw = PlayerMotion(mw)->player;
    TaskWork* tw = nullptr;
    for (int s = 0; s < kPlayerSlotCount; ++s) {
        // Only the motion work is given, so his task is found by looking for the slot that holds
        // the same pointer.
        if (PlayerMotionWorks[s] == mw) tw = PlayerTaskWorks[s];
    }
    if (tw == nullptr || pw == nullptr) return 2;
    const Mode m = ModeOf(tw);
    // The range test relies on the pick-up modes and kGardenAction having consecutive numbers, as
    // the rows of the table do. A mode put between them would count as well.
    if (!((m == kStand || (m >= kPickUp && m <= kGardenAction)) && OnGround(tw))) return 2;
    const uint32_t facing = ClassifyFacingToHitNormal(tw);
    if ((GetObjectSurfaceClass(tw) & kClassLiftable) && facing >= 1 && facing <= 4) {
        if (const TaskWork* t = FindTargetInCone(tw, tw->rotation.y, 0x2000, 0)) {
            // The target must also be at nearly his own height: a difference of 1.4 passes and 1.5
            // does not.
            if (std::fabs(t->position.y - tw->position.y) <= 1.499f) return 1;
        }
    }
    return 2;
}
