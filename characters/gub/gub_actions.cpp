// GubRunActions: damage, the checks the modes share, the request table, the
// land and water modes and the motion choosers.
#include <cmath>

#include "characters/gub/fishing/fishing_state.h"
#include "characters/gub/gub_local.h"
#include "core/flow/game_state.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "events/player_control.h"
#include "objects/common/rings.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/gravity.h"
#include "player/player_effects.h"
#include "player/player_helpers.h"
#include "player/player_input.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"
#include "player/player_speed_steps.h"

namespace gub {

// ---- small shared helpers ----

bool MotionIs(const PlayerWork* pw, uint16_t m) { return pw->motion.requested == m || pw->motion.current == m; }

// Switches the mode and asks for a motion in one step; a negative motion leaves the requested one
// as it is. motion.current is not touched, which is why MotionIs looks at both fields.
void SetMode(TaskWork* tw, PlayerWork* pw, Mode mode, int32_t motion) {
    Enter(tw, mode);
    if (motion >= 0) pw->motion.requested = static_cast<uint16_t>(motion);
}

void Sound(const TaskWork* tw, int32_t n) { PlaySound(n, tw, 0, 0); }

// Takes pitch and roll from the tilt in the motion work and leaves the yaw alone, so he keeps his
// heading when he settles on a slope.
void GroundAligned(TaskWork* tw, MotionWork* mw) {
    tw->rotation.x = PlayerMotion(mw)->tiltX;
    tw->rotation.z = PlayerMotion(mw)->tiltZ;
}

// Used by the posed requests: he settles to the ground tilt, then ClearObjectMotion runs so that
// no earlier movement goes on into the pose.
void Zero(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    GroundAligned(tw, mw);
    ClearObjectMotion(mw, pw);
}

// The common way back to rest. Besides motion 0 it restarts the idle count, so the long-idle
// motion in GubSetIdleMotion is a full wait away again.
void Stand(TaskWork* tw, PlayerWork* pw) {
    SetMode(tw, pw, kStand, 0);
    pw->idleFrames = 0;
    pw->motion.mode = 1;
}

// Clears the pointer and the flag together, because holding() needs both. The object's own
// kHeldFlag is not touched here; a caller that still has a live object must clear it first.
void Release(TaskWork* tw, PlayerWork* pw) {
    pw->heldObject = nullptr;
    tw->flags &= ~kPlayerHolding;
}

// The owner of the last body he touched, or null when he has no collision record or nothing
// touched him. Callers still have to test the owner's work.
Task* TouchedTask(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    return c && c->lastOther ? c->lastOther->owner : nullptr;
}

// What he holds or touches: the class is read from his own record.
uint32_t HeldClass(TaskWork* tw, const PlayerWork* pw) { return pw->heldObject ? GetObjectSurfaceClass(tw) : 0; }

// Reads the class byte of the load, 0 when there is none. Class 4 gets its own motions throughout:
// 74 idle, 75 and 76 moving, 80 set down, and it is the one class that can be dragged.
uint8_t HeldObjectClass(const PlayerWork* pw) {
    Task* h = pw->heldObject;
    return h && h->work ? h->work->spareByteA : 0;
}

// The height offset goes through his matrix before it is added to the position, so the centre
// follows his tilt instead of staying straight above his feet.
Vec3 BodyCentre(const TaskWork* tw, const PlayerWork* pw) {
    Vec3 up{0.0f, pw->physics[PhysParam::DisplayHeightOffset], 0.0f};
    SetupObjectMatrix(tw, &up);
    return {tw->position.x + up.x, tw->position.y + up.y, tw->position.z + up.z};
}

// Either of the two bits is enough. WaterSurface is read after this has passed, since the height
// above him counts as water when one of these bits is set.
bool InWater(const PlayerWork* pw) { return (pw->groundQuery.aboveFlags & 0x400002) != 0; }
float WaterSurface(const PlayerWork* pw) { return pw->groundQuery.aboveHeight; }

namespace {

// True when the stick lies more than 135 degrees from his heading (24576 of 65536 units). Facing
// 0, a stick angle of 30000 counts as back and 20000 does not. No stick input gives false.
bool stickPointsBack(const TaskWork* tw) {
    int32_t angle = 0;
    if (!GetPlayerAnalogInput(tw, &angle, nullptr)) return false;
    const int32_t d = AngleDiff(tw->rotation.y, angle);
    return d > 24576 || d < -24576;
}

// Needs the flag and the pointer. Either may be left over alone for a pass, and several modes use
// this test to notice that the load has gone.
bool holding(const TaskWork* tw, const PlayerWork* pw) { return (tw->flags & kPlayerHolding) && pw->heldObject; }

// Both bits of 0x14 must be set; one alone is not a touch. A touch without another body counts,
// but one with a body marked 0x2000 does not, and a pending hit rules it out.
bool solidTouch(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    if (c == nullptr || (tw->flags & kPlayerDamaged)) return false;
    if ((c->flags & 0x14) != 0x14) return false;
    return c->lastOther == nullptr || !(c->lastOther->flags & 0x2000);
}

// ---- the request table ----

uint32_t clearsFree(uint8_t code, const TaskWork* tw) {
    // Flags a taken request removes when his hands are free. This is the default set, which the
    // launch-like codes below replace.
    uint32_t f = kRodSwingFlag | kPlayerRiding;
    if (code == kRequestStageClear) f |= kPlayerAttack;
    // For these codes the rod swing flag goes only if he was attacking; otherwise it survives the
    // launch and just the riding flag is removed.
    if (code == kRequestBounce || code == kRequestDash || code == kRequestLaunch ||
        code == kRequestLaunchKind2 || code == kRequestLaunchKind3 || code == kRequestStop)
        f = (tw->flags & kPlayerAttack) ? (kRodSwingFlag | kPlayerRiding) : kPlayerRiding;
    return f;
}

// Turns a pending request into a mode, with held choosing between the free and the carrying
// version of each entry. True means the mode was changed and the caller must stop for this pass;
// false lets the caller go on with its own checks, even where an entry changed some flags.
bool request(TaskWork* tw, PlayerWork* pw, MotionWork* mw, bool held) {
    PlayerControlWork* c = tw->control;
    // Automatic movement comes before everything else: while it runs, the request table is not
    // read.
    if (c != nullptr && c->autoMoveMode) {
        CheckPlayerAutoMove(tw);
        return false;
    }
    // A queued path takes over free hands only. kLed then lasts until GubRunActions finds the
    // queue empty.
    if (!held && c != nullptr && c->pathQueue) {
        tw->flags &= ~(kRodSwingFlag | kPlayerRiding);
        Enter(tw, kLed);
        return true;
    }
    // subMode holds the request code as long as the pending flag is set, so it may be read as a
    // code only after this test.
    if (!(tw->flags & kPlayerRequestPending)) return false;
    const uint8_t code = tw->subMode;
    auto drop = [&] { GubDropHeldObject(tw, pw); };
    // Entries that break go through the shared flag clearing at the end. Entries that return have
    // set their own flags and must skip it.
    bool switched = true;
    switch (code) {
    // Returns directly because kPath depends on kPlayerRiding, which the shared clearing below
    // would remove again. The path distance starts from zero.
    case kRequestSpring:
        if (held) {
            drop();
            if (tw->flags & kPlayerAttack) tw->flags &= ~(kPlayerAttack | kRodSwingFlag);
        }
        SetMode(tw, pw, kPath, 9);
        pw->pathDistance = 0.0f;
        tw->flags &= ~kRodSwingFlag;
        tw->flags |= kPlayerRiding;
        return true;
    case kRequestBounce: case kRequestLaunch: case kRequestLaunchKind2: case kRequestLaunchKind3:
        SetMode(tw, pw, held ? kCarrySpring : kSpring, held ? 37 : 12);
        break;
    case kRequestDash: SetMode(tw, pw, held ? kCarrySpringHigh : kSpringHigh, held ? 37 : 12); break;
    // Refused with a load: he keeps his mode and the caller's other checks still run.
    case kRequestAction5:
        if (held) return false;
        SetMode(tw, pw, kLaunched, 47);
        break;
    // With a load the pose keeps the object and takes the carrying idle motion; with free hands it
    // is motion 0. Either way his movement is cleared.
    case kRequestByKind2: case kRequestByKind3: case kRequestByKind:
        if (held) {
            Enter(tw, kPosed);
            GubSetIdleMotion(tw, pw, mw);
        } else {
            SetMode(tw, pw, kPosed, 0);
        }
        Zero(tw, pw, mw);
        break;
    case kRequestAction11: SetMode(tw, pw, held ? kCarryFall : kFall, held ? 39 : 21); break;
    case kRequestPushPose:
        if (held) drop();
        SetMode(tw, pw, kPosed, 17);
        Zero(tw, pw, mw);
        break;
    // These two poses do not drop a load. kPosed therefore picks its request check by holding().
    case kRequestPose16: SetMode(tw, pw, kPosed, 32); Zero(tw, pw, mw); break;
    case kRequestPose17: SetMode(tw, pw, kPosed, 14); Zero(tw, pw, mw); break;
    // Pitch and roll are set to zero instead of the ground tilt that Zero would give, so he sits
    // upright on any slope.
    case kRequestSeated:
        SetMode(tw, pw, kSeized, 96);
        tw->rotation.x = 0;
        tw->rotation.z = 0;
        ClearObjectMotion(mw, pw);
        break;
    case kRequestStageClear:
        if (held) drop();
        SetMode(tw, pw, kPosed, 48);
        Zero(tw, pw, mw);
        tw->flags &= ~kPlayerAttack;
        ClearPlayerLook(SlotOf(tw));
        break;
    case kRequestStop:
        if (held) {
            Enter(tw, kHold);
            GubSetIdleMotion(tw, pw, mw);
        } else {
            Stand(tw, pw);
            pw->motion.mode = pw->motion.mode; // the idle counter only
        }
        break;
    // Switches on riding without changing the mode, and returns false so that the running checks
    // go on. He must be in the run or carry mode already, or be faster than SpeedThreshold10.
    case kRequestPath: {
        const bool fast = pw->localSpeed.x > Value(pw, PhysParam::SpeedThreshold10);
        if (ModeOf(tw) == (held ? kCarry : kRun) || fast) {
            pw->pathDistance = 0.0f;
            tw->flags |= kPlayerRiding;
        }
        return false;
    }
    // Refused on the ground. The climb motion starts at frame 0 with his movement cleared, and
    // riding is set because kClimb drops him as soon as that flag is missing; hence the return
    // before the shared clearing.
    case kRequestPathFrom:
        if (OnGround(tw)) return false;
        if (held) drop();
        Sound(tw, 34);
        SetMode(tw, pw, kClimb, 46);
        pw->motion.frame = 0.0f;
        ClearObjectMotion(mw, pw);
        tw->flags |= kPlayerRiding;
        tw->flags &= ~kRodSwingFlag;
        return true;
    // While he is reeling, the code is wiped and the rod mode stays in charge; otherwise he takes
    // pose 97. A load refuses the request before anything is changed.
    case kRequestTakeAir:
        if (held) return false;
        pw->noControlFrames = 0;
        if (GubIsReeling(tw)) {
            tw->subMode = 0;
            return false;
        }
        SetMode(tw, pw, kRequestPose, 97);
        break;
    // The object is handed over through workPtrB. Both sides are marked, the object with kHeldFlag
    // and he with kPlayerHolding, before GubSetIdleMotion chooses by them. With a null object that
    // call finds the flag without an object, releases it and leaves him standing.
    case kRequestAction37: {
        if (held) return false;
        Task* object = static_cast<Task*>(tw->workPtrB);
        pw->heldObject = object;
        if (object != nullptr && object->work != nullptr) object->work->flags |= kHeldFlag;
        Enter(tw, kHold);
        tw->flags |= kPlayerHolding;
        tw->flags &= ~0x0008;
        GubSetIdleMotion(tw, pw, mw);
        break;
    }
    // A load is dropped before the mode changes, and the rod swing flag goes with it. With free
    // hands clearsFree removes that flag instead.
    case kRequestDrown:
        if (held) {
            drop();
            tw->flags &= ~kRodSwingFlag;
        }
        SetMode(tw, pw, kLifted, 98);
        break;
    case kRequestMiss:
        if (held) {
            Sound(tw, 23);
            drop();
            tw->flags &= ~kRodSwingFlag;
        }
        SetMode(tw, pw, kFallen, 99);
        break;
    // An unknown code leaves mode, motion and flags alone, and the caller carries on as if nothing
    // had been asked.
    default:
        switched = false;
        break;
    }
    if (!switched) return false;
    // With a load only riding is cleared here; entries that need the rod swing flag gone have
    // removed it themselves.
    if (held) tw->flags &= ~kPlayerRiding;
    else tw->flags &= ~clearsFree(code, tw);
    if (code == kRequestStop && !held) pw->idleFrames = 0;
    return true;
}

// ---- the modes ----

bool landing(TaskWork* tw, PlayerWork* pw, MotionWork* mw, int32_t motion) { return GubLanding(tw, pw, mw, motion, true); }

// The checks run in order of priority. Each one that returns true has already set the new mode, so
// the chain stops there and a later check cannot overwrite it.
void modeStand(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (GubCheckRequest(tw, pw, mw) || GubCheckSubmerge(tw, pw) || GubCheckFall(tw, pw) ||
        GubCheckJump(tw, pw, mw) || GubCheckGrab(tw, pw) || GubCheckRodButton(tw, pw))
        return;
    // There is no return after the approach is set, so a pushed stick below still turns it into a
    // run.
    if (CanPickUpAhead(tw, mw, pw)) {
        SetMode(tw, pw, kApproach, 101);
    } else if (TryActionButton(tw, mw, pw,
                               static_cast<int32_t>(kStand) << 8 | static_cast<int32_t>(kAction))) {
        SetMode(tw, pw, kAction, 104);
        return;
    }
    if (StickInput(tw)) {
        SetMode(tw, pw, kRun, 7);
    } else if (ModeOf(tw) == kStand && pw->upHeight < 0.77f) {
        // The mode test keeps a fresh approach from becoming a slide. Sliding needs upHeight below
        // 0.77 while modeSlide ends it above 0.98, and the gap stops him from flickering between
        // the two.
        const Vec3& v = pw->localSpeed;
        if (std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) > Value(pw, PhysParam::SlideSpeed)) SetMode(tw, pw, kSlide, 25);
    }
}

void modeRun(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    // A taken request leaves at once because it may have just set kPlayerRiding. The other exits
    // below clear that flag.
    if (GubCheckRequest(tw, pw, mw)) return;
    if (GubCheckSubmerge(tw, pw) || GubCheckFall(tw, pw) || GubCheckJump(tw, pw, mw) || GubCheckRodButton(tw, pw) ||
        GubCheckStop(tw, pw, mw)) {
        tw->flags &= ~kPlayerRiding;
        return;
    }
    // Class 4 is the stick direction that counts as pushing at what he touches; modePush keeps
    // going on the same value.
    if (solidTouch(tw) && ClassifyStickToHitNormal(tw) == 4) {
        SetMode(tw, pw, kPush, 17);
        tw->flags &= ~kPlayerRiding;
        return;
    }
    // Turning back at speed becomes a skid. Below SpeedThreshold9 the run simply goes on.
    if (AutoMoveArrived(tw) && stickPointsBack(tw) && pw->localSpeed.x >= Value(pw, PhysParam::SpeedThreshold9)) {
        SetMode(tw, pw, kSkid, 16);
        Sound(tw, 18);
        tw->flags &= ~kPlayerRiding;
    }
}

void modeAir(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (GubCheckRequest(tw, pw, mw) || GubCheckSubmerge(tw, pw)) return;
    if (!OnGround(tw)) {
        // A jump stays kJump past its top and only the motion changes to 14. While
        // ContinueJumpHold agrees, each pass adds 0.8 of JumpHoldLift, so a longer press gives a
        // higher jump.
        if (ModeOf(tw) == kJump) {
            if (PlayerMotion(mw)->velocity.y <= 0.0f) pw->motion.requested = 14;
            if (ContinueJumpHold(tw, pw)) pw->localSpeed.y += 0.8f * Value(pw, PhysParam::JumpHoldLift);
        }
        return;
    }
    // Landing from kLaunched asks for motion 0, from a jump or fall for 6. GubLanding uses it only
    // if he comes to a stop.
    landing(tw, pw, mw, ModeOf(tw) == kLaunched ? 0 : 6);
}

void modeSlide(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (GubCheckRequest(tw, pw, mw) || GubCheckSubmerge(tw, pw) || GubCheckFall(tw, pw) || GubCheckJump(tw, pw, mw))
        return;
    if (StickInput(tw)) {
        SetMode(tw, pw, kRun, 7);
        return;
    }
    // The whole speed vector is measured, not just the forward part, so sideways or vertical speed
    // also keeps the slide alive.
    const Vec3& v = pw->localSpeed;
    if (std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) < Value(pw, PhysParam::SlideSpeed) || pw->upHeight > 0.98f)
        Stand(tw, pw);
}

void modeHurt(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (GubCheckRequest(tw, pw, mw)) return;
    if (MotionIs(pw, 19) || MotionIs(pw, 20)) {
        // GubCheckDamage sets the timer to 120 and GubRunActions takes one off before this runs,
        // so the first pass here normally reads 119. From then on ground contact decides when
        // motion 19 gives way to 20.
        if (PlayerBlinkTimer(tw) < 120 && OnGround(tw) && pw->motion.requested == 19) {
            GroundAligned(tw, mw);
            pw->motion.requested = 20;
        }
        return;
    }
    // Reached once neither 19 nor 20 is requested or playing: he stands if he is at rest,
    // otherwise he runs on at his present speed.
    if (!GubCheckStop(tw, pw, mw)) {
        Enter(tw, kRun);
        GubSetRunMotion(tw, pw, mw);
    }
}

// Sound 15 belongs to the push. Every path that changes the mode must call leave, or the sound
// would run on; the one path that stays in kPush returns without it.
void modePush(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    auto leave = [&] { StopSoundById(15); };
    if (GubCheckRequest(tw, pw, mw) || GubCheckSubmerge(tw, pw) || GubCheckJump(tw, pw, mw) ||
        GubCheckFall(tw, pw) || GubCheckStop(tw, pw, mw)) {
        leave();
        return;
    }
    if (!solidTouch(tw)) {
        GubDropHeldObject(tw, pw);
        SetMode(tw, pw, kRun, 7);
        leave();
        return;
    }
    // 4 keeps him pushing, and 3 does too while he has hold of the object. With a hold, other
    // values go to the grip turn; without one they go back to running.
    const int32_t k = ClassifyStickToHitNormal(tw);
    if (k == 4 || (k == 3 && holding(tw, pw))) return;
    if (k != 3 && holding(tw, pw)) SetMode(tw, pw, kGripTurn, 33);
    else SetMode(tw, pw, kRun, 7);
    leave();
}

void modeWater(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (GubCheckRequest(tw, pw, mw)) return;
    // Worked out once for the pass. It is false while jump is held from an earlier pass, so the
    // rise below has to look at the button as well as at the depth.
    const bool deep = GubIsDeepInWater(tw, pw);
    if (ModeOf(tw) == kRise) {
        // Neither deep nor holding jump ends the rise: on the ground he lands without the landing
        // sound, off it he goes back to kUnderWater.
        if (!deep && !Held(tw, JumpButtons)) {
            if (OnGround(tw)) GubLanding(tw, pw, mw, 6, false);
            else SetMode(tw, pw, kUnderWater, 90);
            return;
        }
        if (Held(tw, JumpButtons)) {
            if (StickInput(tw)) SetMode(tw, pw, kSwim, 86);
        } else {
            SetMode(tw, pw, kUnderWater, 90);
        }
        return;
    }
    // Out of the depth he keeps doing what he did: still water turns into standing, swimming into
    // running.
    if (!deep) {
        if (ModeOf(tw) == kUnderWater) Stand(tw, pw);
        else SetMode(tw, pw, kRun, 7);
        return;
    }
    if (GubCheckSurfaceDive(tw, pw)) return;
    // Touching a class 13 object allows a normal jump out of the water. Without one the jump
    // button leads to the rise.
    if (Task* t = TouchedTask(tw); t != nullptr && t->work != nullptr && t->work->spareByteA == 13) {
        if (GubCheckJump(tw, pw, mw)) return;
    }
    if (ModeOf(tw) == kUnderWater) {
        if (StickInput(tw)) SetMode(tw, pw, kSwim, 86);
        else if (Pressed(tw, JumpButtons)) SetMode(tw, pw, kRise, 88);
    } else {
        if (!StickInput(tw)) SetMode(tw, pw, kUnderWater, 90);
        else if (Held(tw, JumpButtons)) SetMode(tw, pw, kRise, 88);
    }
}

void modeHoldingMoves(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    switch (ModeOf(tw)) {
    case kHold:
        if (GubCheckRequestHolding(tw, pw, mw) || GubCheckFall(tw, pw)) return;
        // The load may have lost its work or motion work since the last pass, so this is tested
        // before anything below reads it.
        if (pw->heldObject == nullptr || pw->heldObject->work == nullptr || pw->heldObject->motionWork == nullptr) {
            Release(tw, pw);
            SetMode(tw, pw, kStand, 0);
            pw->idleFrames = 0;
            return;
        }
        // Must come before GubCheckHeldAction, which would take the same button as a wish to set
        // the object down. With the stick at rest the press does reach it.
        if (Held(tw, GrabButtons) && StickInput(tw) && HeldObjectClass(pw) == 4) {
            SetMode(tw, pw, kDrag, 93);
            return;
        }
        if (GubCheckHeldAction(tw, pw, mw) || GubCheckJump(tw, pw, mw)) return;
        if (StickInput(tw)) SetMode(tw, pw, kCarry, 31);
        return;
    case kCarry:
        if (GubCheckRequestHolding(tw, pw, mw)) return;
        if (!holding(tw, pw)) {
            SetMode(tw, pw, kRun, 7);
            return;
        }
        if (GubCheckFall(tw, pw) || GubCheckJump(tw, pw, mw) || GubCheckHeldAction(tw, pw, mw) ||
            GubCheckStop(tw, pw, mw)) {
            // Only these exits clear riding. A taken request has returned above, because it may
            // have set the flag itself.
            tw->flags &= ~kPlayerRiding;
            return;
        }
        if (AutoMoveArrived(tw) && stickPointsBack(tw) && pw->localSpeed.x >= Value(pw, PhysParam::SpeedThreshold9)) {
            SetMode(tw, pw, kCarrySkid, 28);
            Sound(tw, 18);
            tw->flags &= ~kPlayerRiding;
        }
        return;
    case kCarrySkid:
        if (GubCheckRequestHolding(tw, pw, mw) || GubCheckFall(tw, pw) || GubCheckJump(tw, pw, mw)) return;
        // The speed has run out, so he turns to the wanted yaw and carries on. Motion 29 is one of
        // the two that GubSetRunMotion leaves to play out.
        if (pw->localSpeed.x <= 0.0f && AutoMoveArrived(tw)) {
            SetMode(tw, pw, kCarry, 29);
            tw->rotation.y = PlayerMotion(mw)->wantedYaw;
        } else if (!MotionIs(pw, 28)) {
            Enter(tw, kHold);
            GubSetIdleMotion(tw, pw, mw);
        }
        return;
    case kCarryFall:
    case kCarryJump:
        if (GubCheckRequestHolding(tw, pw, mw)) return;
        if (!holding(tw, pw)) {
            // The load is gone, so the carrying mode becomes its free counterpart. Both choices
            // are evaluated before SetMode changes the mode they depend on.
            SetMode(tw, pw, ModeOf(tw) == kCarryFall ? kFall : kJump, ModeOf(tw) == kCarryFall ? 14 : 15);
            return;
        }
        if (OnGround(tw)) {
            Sound(tw, 33);
            if (stickPointsBack(tw) && pw->localSpeed.x > 0.0f) {
                SetMode(tw, pw, kCarrySkid, 28);
                return;
            }
            GroundAligned(tw, mw);
            // The fall speed decides the landing motion: at -3 he goes straight to idle, at -5 or
            // faster he gets motion 40. It matters only if GubCheckStop finds him at rest.
            const float vy = PlayerMotion(mw)->velocity.y;
            if (!GubCheckStop(tw, pw, mw)) {
                Enter(tw, kCarry);
                GubSetRunMotion(tw, pw, mw);
            } else if (vy > -5.0f) {
                GubSetIdleMotion(tw, pw, mw);
            } else {
                pw->motion.requested = 40;
            }
            return;
        }
        if (ModeOf(tw) == kCarryJump) {
            if (ContinueJumpHold(tw, pw)) pw->localSpeed.y += 0.8f * Value(pw, PhysParam::JumpHoldLift);
            if (GubCheckHeldAction(tw, pw, mw)) return;
            // Unlike kJump, a carried jump changes its mode at the top and not just its motion.
            if (PlayerMotion(mw)->velocity.y <= 0.0f) SetMode(tw, pw, kCarryFall, 38);
            return;
        }
        if (GubCheckHeldAction(tw, pw, mw)) tw->flags &= ~kPlayerRiding;
        return;
    case kCarrySpring:
    case kCarrySpringHigh:
        // Nothing else is checked during the rise. The usual checks come back with kCarryFall once
        // the upward speed is used up.
        if (PlayerMotion(mw)->velocity.y <= 0.0f) SetMode(tw, pw, kCarryFall, 38);
        return;
    default:
        return;
    }
}

// Takes the modes GubRunActions does not name itself. A mode missing here as well does nothing in
// the pass.
void modeObjects(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    switch (ModeOf(tw)) {
    case kLift:
        // During the lift the object may or may not be in his hands yet, so the request table is
        // picked by holding() on each pass.
        if ((holding(tw, pw) ? GubCheckRequestHolding(tw, pw, mw) : GubCheckRequest(tw, pw, mw)) ||
            GubCheckFall(tw, pw))
            return;
        GubLiftStep(tw, mw, pw);
        return;
    case kSetDown:
    case kThrow:
        if (GubCheckRequestHolding(tw, pw, mw)) return;
        // Called on each pass of the motion. 41, 42, 45 and 80 are the motions GubCheckHeldAction
        // starts on the ground; when none is requested or playing, he stands.
        GubReleaseHeldObject(tw, mw, pw);
        if (!MotionIs(pw, 41) && !MotionIs(pw, 42) && !MotionIs(pw, 45) && !MotionIs(pw, 80)) Stand(tw, pw);
        return;
    case kGrip:
        GubGripStep(tw, mw, pw);
        // GubGripStep may have changed the mode, and a jump is looked for only if he still grips.
        if (ModeOf(tw) == kGrip) GubCheckJump(tw, pw, mw);
        return;
    case kGripTurn: {
        if (GubCheckRequest(tw, pw, mw) || GubCheckJump(tw, pw, mw) || GubCheckFall(tw, pw)) {
            StopSoundById(15);
            return;
        }
        // Letting go does not end the pass. The tests below still run and may replace the stand
        // with a push or a run, as the stick says.
        if (!Held(tw, GrabButtons)) {
            Stand(tw, pw);
            GubDropHeldObject(tw, pw);
        }
        if (!solidTouch(tw)) {
            GubDropHeldObject(tw, pw);
            SetMode(tw, pw, kRun, 7);
            StopSoundById(15);
            return;
        }
        const int32_t k = ClassifyStickToHitNormal(tw);
        if (k == 0) {
            if (holding(tw, pw)) SetMode(tw, pw, kGrip, 36);
        } else if (k == 4) {
            SetMode(tw, pw, kPush, 17);
        } else if (holding(tw, pw)) {
            // The turn goes on, so this returns past the StopSoundById that the other outcomes
            // share.
            SetMode(tw, pw, kGripTurn, 33);
            return;
        } else {
            SetMode(tw, pw, kRun, 7);
        }
        StopSoundById(15);
        return;
    }
    case kAirThrow: {
        if (GubCheckRequestHolding(tw, pw, mw)) return;
        if (OnGround(tw)) {
            // The same landing rule as with a carried load, but the object may have left his hands
            // in the air, so mode and motion are chosen by holding(): 40 or idle with a load, 6 or
            // 0 without.
            const float vy = PlayerMotion(mw)->velocity.y;
            Sound(tw, 33);
            GroundAligned(tw, mw);
            if (!GubCheckStop(tw, pw, mw)) {
                Enter(tw, holding(tw, pw) ? kCarry : kRun);
                GubSetRunMotion(tw, pw, mw);
            } else if (holding(tw, pw)) {
                if (vy <= -5.0f) pw->motion.requested = 40;
                else GubSetIdleMotion(tw, pw, mw);
            } else {
                pw->motion.requested = vy > -5.0f ? 0 : 6;
            }
            return;
        }
        // He falls only when GubReleaseHeldObject returned false and the throw motions 43 and 44
        // are both over.
        if (!GubReleaseHeldObject(tw, mw, pw) && !MotionIs(pw, 43) && !MotionIs(pw, 44)) SetMode(tw, pw, kFall, 14);
        return;
    }
    case kShove: {
        if (GubCheckRequestHolding(tw, pw, mw) || GubCheckFall(tw, pw) || GubCheckJump(tw, pw, mw)) return;
        Task* t = TouchedTask(tw);
        // Shoving needs contact with a class 7 object on each pass. Losing it drops the hold,
        // while resting the stick goes back to the grip.
        if (t == nullptr || t->work == nullptr || t->work->spareByteA != 7) {
            Stand(tw, pw);
            GubDropHeldObject(tw, pw);
        } else if (!StickInput(tw)) {
            SetMode(tw, pw, kGrip, 36);
        }
        return;
    }
    case kDrag:
        if (GubCheckRequestHolding(tw, pw, mw) || GubCheckFall(tw, pw) || GubCheckJump(tw, pw, mw)) return;
        if (!holding(tw, pw) || HeldObjectClass(pw) != 4) {
            Stand(tw, pw);
            GubDropHeldObject(tw, pw);
        } else if (!StickInput(tw)) {
            SetMode(tw, pw, kHold, 95);
        }
        return;
    case kApproach:
        if (GubCheckRequest(tw, pw, mw) || GubCheckFall(tw, pw) || GubCheckJump(tw, pw, mw)) return;
        GubApproachStep(tw, mw, pw);
        return;
    case kReach:
        if (GubCheckRequest(tw, pw, mw) || GubCheckFall(tw, pw) || GubCheckJump(tw, pw, mw)) return;
        // The reach ends when nothing can be picked up any more or when he wants to move;
        // kReachEnd then waits for motion 103 to finish.
        if (!CanPickUpAhead(tw, mw, pw) || StickInput(tw)) SetMode(tw, pw, kReachEnd, 103);
        return;
    case kReachEnd:
        if (GubCheckRequest(tw, pw, mw) || GubCheckFall(tw, pw) || GubCheckJump(tw, pw, mw)) return;
        if (!MotionIs(pw, 103)) Stand(tw, pw);
        return;
    case kAction:
        // No jump check here: the action motion runs to its end unless a request or a fall breaks
        // it off.
        if (GubCheckRequest(tw, pw, mw) || GubCheckFall(tw, pw)) return;
        if (!MotionIs(pw, 104)) Stand(tw, pw);
        return;
    case kClimb:
    case kClimbStill:
        if (GubCheckRequest(tw, pw, mw) || GubCheckJump(tw, pw, mw)) {
            tw->flags &= ~kPlayerRiding;
            return;
        }
        // kPlayerRiding is what keeps him on. Whatever clears it makes him fall on the next pass.
        if (!(tw->flags & kPlayerRiding)) {
            SetMode(tw, pw, kFall, 14);
            return;
        }
        if (ModeOf(tw) == kClimb && StickInput(tw)) {
            int32_t angle = 0;
            GetPlayerAnalogInput(tw, &angle, nullptr);
            // The stick is compared with a reference turned by the camera and gives a direction
            // only, at a fixed speed. With angleY 0 the reference is 0xC000: a stick at 0xD000 is
            // 0x1000 away and gives 0.75, one at 0x4000 is 0x8000 away and gives -0.75.
            const int32_t ref = 0xC000 - CameraData.angleY;
            pw->localSpeed.x = AngleAbsDiff(angle, ref) > 0x3FFF ? -0.75f : 0.75f;
        }
        return;
    default:
        return;
    }
}

} // namespace

// ---- the checks ----

bool GubCheckRequest(TaskWork* tw, PlayerWork* pw, MotionWork* mw) { return request(tw, pw, mw, false); }
// The same table for a full pair of hands. It does not look at the path queue.
bool GubCheckRequestHolding(TaskWork* tw, PlayerWork* pw, MotionWork* mw) { return request(tw, pw, mw, true); }

// Tells whether a hit lands and, if so, starts the hurt mode. Rings, barriers and the dropped load
// are left to GubRunActions, which acts on the true result.
bool GubCheckDamage(TaskWork* tw, PlayerWork* pw) {
    // These modes ignore hits. The two ranges depend on the order of the Mode values, so a mode
    // inserted between their ends becomes immune too.
    const Mode m = ModeOf(tw);
    if (m == kFallIn || m == kSeized || (m >= kWait && m <= kShowCatch) ||
        (m >= kFloatWait && m <= kFloatShowCatch))
        return false;
    if ((tw->flags & kPlayerRequestPending) && tw->subMode == kRequestStageClear) return false;
    // Either a flagged hit or the surface bit 0x10000 under him is enough.
    if (!(tw->flags & kPlayerDamaged) && !(pw->surfaceBits & 0x10000)) return false;
    tw->flags &= ~(kRodSwingFlag | kPlayerDamaged);
    Sound(tw, 1322);
    SetMode(tw, pw, kHurt, 19);
    // He is thrown back against his heading and up with full jump speed, which is why modeHurt
    // waits for the ground.
    pw->localSpeed.x = -Value(pw, PhysParam::SpeedThreshold10);
    pw->localSpeed.y = Value(pw, PhysParam::JumpSpeed);
    PlayerBlinkTimer(tw) = 120;
    RestoreCameraMode();
    return true;
}

// Needs the water upgrade. A jump button held since an earlier pass rules it out, but a fresh
// press does not. On the ground his centre must be more than 2 below the surface: with the surface
// at 10, 7.9 is deep and 8.5 is not. Off the ground any water counts.
bool GubIsDeepInWater(const TaskWork* tw, const PlayerWork* pw) {
    if (!(pw->upgradeBits & kUpgradeWater)) return false;
    if (Held(tw, JumpButtons) && !Pressed(tw, JumpButtons)) return false;
    if (!InWater(pw)) return false;
    return BodyCentre(tw, pw).y + 2.0f < WaterSurface(pw) || !OnGround(tw);
}

// Out of water this is true without comparing heights, as there is no surface to compare with.
bool GubIsHeadAboveWater(const TaskWork* tw, const PlayerWork* pw) {
    if (!InWater(pw)) return true;
    Vec3 head{0.0f, pw->physics[PhysParam::HeadHeight], 0.0f};
    SetupObjectMatrix(tw, &head);
    return tw->position.y + head.y > WaterSurface(pw);
}

// Going under on the ground takes a margin of 5, against 2 for staying deep. With the surface at
// 10 he submerges below 5 and stays until his centre reaches 8, so he does not bob between modes.
// A held jump button blocks it.
bool GubCheckSubmerge(TaskWork* tw, PlayerWork* pw) {
    if (!(pw->upgradeBits & kUpgradeWater) || Held(tw, JumpButtons) || !InWater(pw)) return false;
    if (!(BodyCentre(tw, pw).y + 5.0f < WaterSurface(pw) || !OnGround(tw))) return false;
    SetMode(tw, pw, kUnderWater, 92);
    return true;
}

// Both the present flags and previousTaskFlags must lack ground, so a single pass without contact
// does not start a fall. Only a liftable load stays in his hands.
bool GubCheckFall(TaskWork* tw, PlayerWork* pw) {
    if (OnGround(tw) || (pw->previousTaskFlags & kPlayerGroundAny)) return false;
    if (pw->heldObject != nullptr && (HeldClass(tw, pw) & kLiftable)) {
        SetMode(tw, pw, kCarryFall, 39);
    } else {
        GubDropHeldObject(tw, pw);
        SetMode(tw, pw, kFall, 14);
    }
    return true;
}

bool GubCheckJump(TaskWork* tw, PlayerWork* pw, MotionWork*) {
    if (!CheckJumpButton(tw)) return false;
    Sound(tw, 1310);
    // The object's own kHeldFlag decides. Something he merely grips without that flag is dropped
    // and the jump is the free one.
    if (pw->heldObject != nullptr && pw->heldObject->work != nullptr && (pw->heldObject->work->flags & kHeldFlag)) {
        SetMode(tw, pw, kCarryJump, 37);
    } else {
        GubDropHeldObject(tw, pw);
        SetMode(tw, pw, kJump, 15);
        // Jumping off a moving object passes its displacement on to him, so he keeps its movement.
        // The carry record has two entries: slot 0 reads the first, all others the second.
        if (Task* s = pw->standingOn; s != nullptr && s->extWork != nullptr) {
            const Vec3 v = s->extWork->Carry(SlotOf(tw) == 0 ? 0 : 1).displacement;
            SetPlayerMotionVector(SlotOf(tw), v.x, v.y, v.z);
        }
    }
    // The upward speed is set, not added. The hold counter restarts so that ContinueJumpHold
    // counts from this take-off.
    pw->localSpeed.y = Value(pw, PhysParam::JumpSpeed);
    tw->flags &= ~kPlayerGroundHeld;
    pw->jumpHoldCounter = 0;
    Sound(tw, 17);
    return true;
}

// Needs a fresh press, a touched object with a surface class, and a facing value from 1 to 4. If
// several class bits are set, grip wins over lift and lift over pull.
bool GubCheckGrab(TaskWork* tw, PlayerWork* pw) {
    if (!Pressed(tw, GrabButtons)) return false;
    Task* t = TouchedTask(tw);
    if (t == nullptr || t->work == nullptr) return false;
    const uint32_t bits = GetObjectSurfaceClass(tw);
    const uint32_t face = ClassifyFacingToHitNormal(tw);
    if (bits == 0 || face < 1 || face > 4) return false;
    if (bits & kGripBit) {
        SetMode(tw, pw, kGrip, 35);
        // Only the grip takes hold at once. The lift and pull branches change the mode and leave
        // heldObject alone.
        pw->heldObject = t;
        tw->flags |= kPlayerHolding;
    } else if (bits & kLiftable) {
        SetMode(tw, pw, kLift, t->work->spareByteA == 4 ? 78 : 26);
    } else if (bits & kPullBit) {
        SetMode(tw, pw, kGrip, 35);
    } else {
        return false;
    }
    return true;
}

// At rest means no stick and a forward speed of exactly zero. A true result has already set mode
// and motion, so callers that want another motion write it afterwards.
bool GubCheckStop(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (StickInput(tw) || pw->localSpeed.x != 0.0f) return false;
    if (!holding(tw, pw)) {
        Stand(tw, pw);
    } else if (ModeOf(tw) == kPush || ModeOf(tw) == kGripTurn || ModeOf(tw) == kShove) {
        SetMode(tw, pw, kGrip, 36);
    } else {
        Enter(tw, kHold);
        GubSetIdleMotion(tw, pw, mw);
    }
    return true;
}

// One button, three results: a throw in the air, setting down when slower than SpeedThreshold9, a
// throw when faster. A nearby target only changes the throwing motion.
bool GubCheckHeldAction(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    if (Pressed(tw, GrabButtons) && holding(tw, pw)) {
        const bool target = HasNearbyTargets(SlotOf(tw)) != 0;
        if (!OnGround(tw)) {
            SetMode(tw, pw, kAirThrow, target ? 43 : 44);
        } else if (pw->localSpeed.x < Value(pw, PhysParam::SpeedThreshold9)) {
            SetMode(tw, pw, kSetDown, HeldObjectClass(pw) == 4 ? 80 : 45);
            ClearObjectMotion(mw, pw);
        } else {
            SetMode(tw, pw, kThrow, target ? 41 : 42);
        }
        return true;
    }
    // The hold flag was lost elsewhere. The object's kHeldFlag has to be cleared before the
    // pointer to it is forgotten.
    if (!(tw->flags & kPlayerHolding)) {
        if (Task* h = pw->heldObject; h != nullptr && h->work != nullptr) h->work->flags &= ~kHeldFlag;
        pw->heldObject = nullptr;
        if (OnGround(tw)) Stand(tw, pw);
        else SetMode(tw, pw, kFall, 14);
        return true;
    }
    return false;
}

// With his head above water the rod button moves him to kFloatReady, the way from swimming into
// the floating rod modes.
bool GubCheckSurfaceDive(TaskWork* tw, PlayerWork* pw) {
    if (!GubIsHeadAboveWater(tw, pw) || !Pressed(tw, RodButtons)) return false;
    SetMode(tw, pw, kFloatReady, 66);
    return true;
}

bool GubLanding(TaskWork* tw, PlayerWork* pw, MotionWork* mw, int32_t motion, bool sound) {
    if (sound) Sound(tw, 33);
    // A landing with the stick pulled back skids at any forward speed, without the threshold that
    // modeRun asks for.
    if (AutoMoveArrived(tw) && stickPointsBack(tw) && pw->localSpeed.x > 0.0f) {
        SetMode(tw, pw, kSkid, 16);
        return true;
    }
    GroundAligned(tw, mw);
    // GubCheckStop asks for its own rest motion, so the landing motion must be written after it.
    if (GubCheckStop(tw, pw, mw)) {
        pw->motion.requested = static_cast<uint16_t>(motion);
    } else {
        Enter(tw, kRun);
        GubSetRunMotion(tw, pw, mw);
    }
    return true;
}

// ---- the motion choosers ----

void GubSetIdleMotion(TaskWork* tw, PlayerWork* pw, MotionWork*) {
    // The flag alone is enough to enter, so a flag left without an object is found here and
    // cleaned up by Release.
    if (holding(tw, pw) || (tw->flags & kPlayerHolding)) {
        if (pw->heldObject == nullptr || pw->heldObject->work == nullptr) {
            Release(tw, pw);
            Stand(tw, pw);
            return;
        }
        pw->motion.requested = HeldObjectClass(pw) == 4 ? 74 : 30;
        return;
    }
    const Vec3& n = pw->surfaceUp;
    // With unit vectors this is the cosine of the slope, 1 on level ground. The limits below are
    // angles in 65536ths of a turn: 4551 is about 25 degrees, 8192 is 45.
    const float d = -(Gravity.x * n.x + Gravity.y * n.y + Gravity.z * n.z);
    ++pw->idleFrames;
    if (d > kvCos(4551)) {
        // Motions 0 to 5 may play on; a higher one is put back to 0. After more than 1800 calls
        // without a reset he gets motion 1 and the count starts over.
        if (pw->motion.requested > 5) pw->motion.requested = 0;
        if (pw->idleFrames > 1800) {
            pw->idleFrames = 0;
            pw->motion.requested = 1;
            PlayLandingSound(tw);
        }
    } else if (d > kvCos(8192) && !(pw->surfaceBits & 0x4000)) {
        // Taking out the part of gravity along the surface normal leaves the downhill direction.
        // His forward axis is flattened onto the surface in the same way, so the two can be
        // compared.
        const Vec3 g{Gravity.x, Gravity.y, Gravity.z};
        const float gn = g.x * n.x + g.y * n.y + g.z * n.z;
        Vec3 down{g.x - gn * n.x, g.y - gn * n.y, g.z - gn * n.z};
        Vec3 f{1.0f, 0.0f, 0.0f};
        SetupObjectMatrix(tw, &f);
        const float fn = f.x * n.x + f.y * n.y + f.z * n.z;
        Vec3 face{f.x - fn * n.x, f.y - fn * n.y, f.z - fn * n.z};
        auto unit = [](Vec3& v) {
            const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            if (l > 0.0f) v = {v.x / l, v.y / l, v.z / l};
        };
        unit(down);
        unit(face);
        const auto a = static_cast<uint32_t>(AngleBetweenVectors(&face, &down, nullptr)) & 0xFFFF;
        // The mask brings the angle into 0 to 65535. From 90 to 270 degrees off downhill he faces
        // up the slope and gets 4, otherwise 5: an angle of 32768 gives 4, and -100 becomes 65436
        // and gives 5.
        pw->motion.requested = a >= 16384 && a <= 49152 ? 4 : 5;
    }
}

void GubSetRunMotion(TaskWork* tw, PlayerWork* pw, MotionWork* mw) {
    const uint16_t r = pw->motion.requested;
    // 24 and 29 are the turns out of a skid, free and carrying. They must play out before speed
    // picks the motion again.
    if (r == 24 || r == 29) return;
    // Skid excess counts five times, so his legs run faster than he moves: speed 1 with an excess
    // of 0.4 gives 3.
    const float s = 5.0f * PlayerMotion(mw)->skidExcess + pw->localSpeed.x;
    if (tw->flags & kPlayerHolding) {
        if (pw->heldObject == nullptr || pw->heldObject->work == nullptr) {
            Release(tw, pw);
            Stand(tw, pw);
            return;
        }
        const bool fast = s > Value(pw, PhysParam::SpeedThreshold10);
        pw->motion.requested = HeldObjectClass(pw) == 4 ? (fast ? 76 : 75) : (fast ? 27 : 31);
        return;
    }
    // Tested from the top down, and the first threshold exceeded wins, so the values must fall
    // from PathRideSpeed to SpeedThreshold9. A speed equal to a threshold stays in the lower step.
    int32_t m = 7;
    if (s > Value(pw, PhysParam::PathRideSpeed)) m = 11;
    else if (s > Value(pw, PhysParam::SpeedThreshold11)) m = 10;
    else if (s > Value(pw, PhysParam::SpeedThreshold10)) m = 9;
    else if (s > Value(pw, PhysParam::SpeedThreshold9)) m = 8;
    pw->motion.requested = static_cast<uint16_t>(m);
}

} // namespace gub

using namespace gub;

// The decisions of one pass: the garden value, then damage, then the rod modes, then the current
// mode. A hit or a handled rod mode ends the pass early.
void GubRunActions(PlayerWork* pw, TaskWork* tw, MotionWork* mw) {
    if (IsGardenLevel()) {
        uint32_t value = 0;
        // The slot value is 0 while he is busy, 2 when he stands free on the ground, and 1 when he
        // also faces a touched object of class 0x200 and a target lies in the cone ahead, less
        // than 1.499 above or below him.
        const Mode m = ModeOf(tw);
        if ((m == kStand || (m >= kApproach && m <= kAction)) && OnGround(tw)) {
            value = 2;
            Task* t = TouchedTask(tw);
            const uint32_t face = ClassifyFacingToHitNormal(tw);
            if (t != nullptr && t->work != nullptr && (GetObjectSurfaceClass(tw) & 0x200) && face >= 1 &&
                face <= 4) {
                if (TaskWork* target = FindTargetInCone(tw, tw->rotation.y, 0x2000, 0);
                    target != nullptr && std::fabs(target->position.y - tw->position.y) < 1.499f)
                    value = 1;
            }
        }
        SetPlayerSlotValue(SlotOf(tw), value);
    }
    // A reference, so the countdown below writes straight back to the player's timer.
    uint16_t& blink = PlayerBlinkTimer(tw);
    // This effect bit skips the damage check altogether and keeps the blink timer at zero.
    if (pw->effectBits & 0x8000) {
        tw->flags |= kPlayerDamageTaken;
        blink = 0;
    } else if (blink != 0) {
        // Hits that arrive while he blinks are thrown away on each pass, so none is left waiting
        // when the timer runs out.
        tw->flags &= ~kPlayerDamaged;
        --blink;
    } else if (GubCheckDamage(tw, pw)) {
        tw->flags |= kPlayerDamageTaken;
        GubDropHeldObject(tw, pw);
        // A request still pending would pull him out of the hurt mode on the next pass, so it is
        // dropped with the hit.
        tw->flags &= ~(kPlayerAttack | kPlayerRequestPending | kPlayerRiding);
        if (FishingState.flags & FishingFlag::FishOn) FishingState.flags |= FishingFlag::Lost;
        // A barrier is spent instead of rings, and both barrier bits go at once.
        if (pw->effectBits & (kEffectBarrier | kEffectThunderBarrier))
            pw->effectBits &= ~(kEffectBarrier | kEffectThunderBarrier);
        else LosePlayerRings(SlotOf(tw));
        return;
    } else {
        tw->flags &= ~kPlayerDamageTaken;
    }
    // The rod modes get the first look; false means the mode is not theirs or is still to be
    // handled below.
    if (GubFishingModeAction(tw, pw, mw)) return;
    switch (ModeOf(tw)) {
    case kStand: modeStand(tw, pw, mw); break;
    case kRun: modeRun(tw, pw, mw); break;
    case kPath:
        if (GubCheckRequest(tw, pw, mw) || GubCheckFall(tw, pw) || GubCheckJump(tw, pw, mw)) {
            tw->flags &= ~kPlayerRiding;
            break;
        }
        // Below SpeedThreshold9 he is too slow for the path and goes back to a plain run without
        // riding.
        if (pw->localSpeed.x >= Value(pw, PhysParam::SpeedThreshold9)) {
            if (GubCheckStop(tw, pw, mw)) tw->flags &= ~kPlayerRiding;
        } else {
            SetMode(tw, pw, kRun, 7);
            tw->flags &= ~kPlayerRiding;
        }
        break;
    case kJump:
    case kFall:
    case kLaunched:
        modeAir(tw, pw, mw);
        break;
    case kSpring:
    case kSpringHigh:
        if (GubCheckRequest(tw, pw, mw) || GubCheckSubmerge(tw, pw)) break;
        if (PlayerMotion(mw)->velocity.y <= 0.0f) SetMode(tw, pw, kFall, 13);
        break;
    case kSkid:
        if (GubCheckRequest(tw, pw, mw) || GubCheckSubmerge(tw, pw) || GubCheckFall(tw, pw) ||
            GubCheckJump(tw, pw, mw) || GubCheckRodButton(tw, pw))
            break;
        // The skid has used up his speed, so he turns round. The move step runs first, and the yaw
        // is set to wantedYaw after it.
        if (pw->localSpeed.x <= 0.0f && AutoMoveArrived(tw)) {
            SetMode(tw, pw, kRun, 24);
            PlayerMoveStepE(tw, mw, pw);
            tw->rotation.y = PlayerMotion(mw)->wantedYaw;
        } else if (!MotionIs(pw, 16)) {
            Stand(tw, pw);
        }
        break;
    case kPush: modePush(tw, pw, mw); break;
    case kHurt: modeHurt(tw, pw, mw); break;
    case kBump:
        if (GubCheckSubmerge(tw, pw) || GubCheckFall(tw, pw)) break;
        if (!MotionIs(pw, 22) && !MotionIs(pw, 23)) Stand(tw, pw);
        break;
    case kSlide: modeSlide(tw, pw, mw); break;
    case kPosed:
        // A request is the only thing looked for here, so the pose holds until one is taken.
        if (holding(tw, pw)) GubCheckRequestHolding(tw, pw, mw);
        else GubCheckRequest(tw, pw, mw);
        break;
    case kRequestPose:
        if (GubCheckRequest(tw, pw, mw)) break;
        if (pw->motion.endFlag) Stand(tw, pw);
        break;
    case kUnderWater:
    case kSwim:
    case kRise:
        modeWater(tw, pw, mw);
        break;
    case kSeized:
        // Of the pending requests only this launch frees him. It is handled here, without the
        // request table, so the flags are cleared by hand.
        if ((tw->flags & kPlayerRequestPending) && tw->subMode == kRequestLaunch28) {
            SetMode(tw, pw, kSpring, 12);
            tw->flags &= ~(kRodSwingFlag | kPlayerRiding);
        }
        break;
    case kLed:
        // The queue has run out or control is gone, so he settles on the ground tilt and stands.
        if (tw->control == nullptr || tw->control->pathQueue == nullptr) {
            GroundAligned(tw, mw);
            Stand(tw, pw);
        }
        break;
    case kHold:
    case kCarry:
    case kCarrySkid:
    case kCarryFall:
    case kCarryJump:
    case kCarrySpring:
    case kCarrySpringHigh:
        modeHoldingMoves(tw, pw, mw);
        break;
    default:
        modeObjects(tw, pw, mw);
        break;
    }
}
