// Zibex with things outside him: lifting, carrying, throwing and pushing
// objects; poles and bars; climbing along paths; the shaft run; the board;
// the pinball form; the struggles; the super form; the posed, out-of-air and
// free moves.
#include <cmath>

#include "characters/zibex/zibex.h"
#include "characters/zibex/zibex_local.h"
#include "core/game_random.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/flow/main_loop.h"
#include "core/math/game_math.h"
#include "objects/common/jump_panels.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/player_chains.h"
#include "player/player_effects.h"
#include "player/player_face.h"
#include "player/player_helpers.h"
#include "player/player_input.h"
#include "player/player_land_collision.h"
#include "player/player_move_steps.h"
#include "player/player_path_ride.h"
#include "player/player_requests.h"
#include "player/player_speed_steps.h"

// The board stages' trick score, counted while its flag is 1 in trial play.
static int32_t TrickScore;
static uint8_t TrickScoreFlag;

// Points offered outside trial play, or while the flag is not 1, are dropped and not kept for
// later. boardJump offers 10, 30, 50 or 100 by his take-off speed.
void AddTrickPoints(int32_t points) {
    if (GameMode == GameModeId::Trial && TrickScoreFlag == 1) TrickScore += points;
}

namespace zibex {

namespace {

// Raised together when he curls up: in the shaft roll, the leap out of a trap and the super jump.
// The button press that ends the shaft roll and a super landing clear both in one go.
constexpr uint16_t kAttackAndBall = kPlayerAttack | kPlayerJumpBall;
constexpr uint32_t kStruggleButtons = 0x306FE;

bool onGround(const TaskWork* tw) { return (tw->flags & kPlayerGroundAny) != 0; }

// A pointer in heldObject is not enough, since the object's task can end while he still holds it.
// This is asked before heldObject->work is followed, so a new use of that pointer needs the same
// test.
bool heldAlive(const PlayerWork* pw) {
    const Task* h = pw->heldObject;
    return h && h->work && h->exec;
}

// What he holds or, with nothing held (a block gripped to push), what he
// touches: the class is read from his own record.
uint32_t heldClass(TaskWork* tw, const PlayerWork* pw) {
    // The 0 is for a pointer still set to an object that has gone. No class test can pass then, so
    // gripAction lets go when Grab is released instead of starting a lift.
    return !pw->heldObject || heldAlive(pw) ? GetObjectSurfaceClass(tw) : 0;
}

// Undoes what liftAction set up. The object's 0x1000 flag is cleared only if the object still
// exists, but the pointer and the holding flag are dropped in any case, so it can be called with
// nothing held or after the object has gone.
void releaseHeld(TaskWork* tw, PlayerWork* pw) {
    if (heldAlive(pw)) pw->heldObject->work->flags &= ~0x1000;
    pw->heldObject = nullptr;
    tw->flags &= ~kPlayerHolding;
}

void standOrFall(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (onGround(tw)) {
        ZibexToStand(tw, mw, pw);
    } else {
        SetMode(tw, kFall, 18);
    }
}

// While another motion is current, m counts as ended only if it is not requested either, so a
// motion asked for but not yet started is not taken as finished. Once m is current, either the end
// flag or its last frame will do: 20 frames end at frame 19. A motion with no data has length 0
// and ends by the flag alone.
bool motionEnded(const PlayerWork* pw, uint16_t m) {
    const MotionStateRecord& s = pw->motion;
    if (s.current != m) return s.requested != m;
    if (s.endFlag) return true;
    const PlayerMotionEntry* e = s.table ? &s.table[m] : nullptr;
    const float n = e && e->action && e->action->motion ? static_cast<float>(e->action->motion->frameCount) : 0.0f;
    return n > 0.0f && s.frame >= n - 1.0f;
}

// Gives 0 when the motion has no data. barAction subtracts 2 from the answer, so a 30-frame bar
// jump is left at frame 27, and one with no data is left at once.
float motionLastFrame(const PlayerWork* pw, uint16_t m) {
    const PlayerMotionEntry* e = pw->motion.table ? &pw->motion.table[m] : nullptr;
    return e && e->action && e->action->motion ? static_cast<float>(e->action->motion->frameCount) - 1.0f : 0.0f;
}

// Widens the pad reading by 256. The limits of 3072 used on poles and bars therefore mean 12 pad
// units either way, and a reading of 128 gives 32768, which boardLeanMotion divides down to 1.
int32_t stickX(const TaskWork* tw) { return PlayerPads[SlotOf(tw) & 7].x1 * 256; }

// Sets his position `distance` from a point along his facing, at his height.
void hangFrom(TaskWork* tw, const Vec3& centre, float distance) {
    // The offset starts on his own negative x axis and is turned with his current rotation, so a
    // caller that turns him must do so first. With no turn, a distance of 4 puts him at centre.x -
    // 4. His height is left to the caller.
    Vec3 back{-distance, 0.0f, 0.0f};
    SetupObjectMatrix(tw, &back);
    tw->position.x = centre.x + back.x;
    tw->position.z = centre.z + back.z;
}

// ---- lifting, holding and throwing ----

void throwStep(TaskWork* tw, PlayerWork* pw) {
    if (!heldAlive(pw)) return;
    Task* h = pw->heldObject;
    const uint16_t m = RequestedMotion(pw);
    const float f = pw->motion.frame;
    // The window is one frame wide: a mark of 20 holds from 20.0 up to, but not including, 21.0.
    // If the motion advances by less than a frame, the window can be met twice, but by then
    // heldObject is null and the first test of throwStep returns.
    auto at = [&](uint16_t motion, float frame) { return m == motion && f >= frame && f < frame + 1.0f; };
    const TaskWork* target = NearestListedTarget(SlotOf(tw));
    bool released = false;
    bool putDown = false;
    Vec3 v{};
    // The aimed motions 59 and 61 release only while a target is listed. If it has gone by the
    // marked frame nothing happens here, and the object stays held until ObjectModeAction sees the
    // motion end.
    if ((at(59, 20.0f) || at(61, 7.0f)) && target) {
        const Vec3 c = TargetAimPoint(target);
        Vec3 d{c.x - h->work->position.x, 0.0f, c.z - h->work->position.z};
        // Only the flat part of the aim is scaled to a length of 3; the height difference is added
        // afterwards as it is. A target 30 away in x and 40 in z has l = 50 and gives 1.8 and 2.4.
        // With the object straight above or below the target l is 0, and the division is skipped.
        const float l = std::sqrt(d.x * d.x + d.z * d.z);
        if (l > 0.0f) d = {3.0f * d.x / l, 0.0f, 3.0f * d.z / l};
        d.y = c.y - h->work->position.y;
        WorldVectorToPlayerFrame(tw, &d);
        SetupObjectMatrix(tw, &d);
        v = d;
        released = true;
    } else if (at(60, 24.0f) || at(62, 6.0f)) {
        v = {2.0f, 0.8f, 0.0f};
        SetupObjectMatrix(tw, &v);
        released = true;
    } else if (at(63, 12.0f)) {
        // Putting down also ends the hold, but the object gets no throwing velocity and no throw
        // sound is played.
        GetRidingSurfaceHeight(tw, h->work, pw);
        released = putDown = true;
    }
    if (!released) return;
    if (!putDown) SetHeldObjectVelocity(h, v);
    releaseHeld(tw, pw);
    if (!putDown && !IsMetal()) PlaySound(1225, tw, 0, 0);
}

// The decision waits for the twelfth count, and the object is looked up only then. What he picks
// up is therefore what he touches at that moment, which need not be what he touched when the lift
// began. If any condition fails he goes back to standing with nothing held.
void liftAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerKeepPushContact(tw, mw);
    State& s = StateOf(pw);
    s.frameCounter += 1.0f;
    if (s.frameCounter < 12.0f) return;
    s.frameCounter = 0.0f;
    const CollisionInfo* c = tw->collision;
    Task* t = c && c->lastOther ? c->lastOther->owner : nullptr;
    if (t && t->work && (GetObjectSurfaceClass(tw) & kClassLiftable) && ClassifyFacingToHitNormal(tw) == 4) {
        SetMode(tw, kHold, 37);
        if (!IsMetal()) PlaySound(1224, tw, 0, 0);
        // The pointer, the object's 0x1000 flag and his holding flag belong together. If the
        // holding flag were missing, CarryButtonCheck would take the pointer for a leftover and
        // release the object on its next call.
        pw->heldObject = t;
        t->work->flags |= 0x1000;
        tw->flags |= kPlayerHolding;
    } else {
        ZibexToStand(tw, mw, pw);
    }
}

void holdAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (!heldAlive(pw)) {
        releaseHeld(tw, pw);
        SetMode(tw, kStand, 2);
        return;
    }
    // This has to come before the carry run below, because both start from the stick. For an
    // object whose spareByteA is 4, Grab held down makes the stick turn the object instead of
    // setting him running.
    if (Held(tw, ButtonRole::Grab) && StickInput(tw) && pw->heldObject->work->spareByteA == 4) {
        SetMode(tw, kTurnObject, 50);
        return;
    }
    if (CarryButtonCheck(tw, mw, pw) || JumpCheck(tw, mw, pw)) return;
    if (StickInput(tw)) SetMode(tw, kCarryRun, 38);
}

void gripAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // While Grab stays down the stick decides: a pushable object is pushed whatever the stick's
    // direction, otherwise class 4 pushes and other directions shove. With the stick at rest he
    // keeps his grip and only a jump is looked for. Letting go of Grab lifts a liftable object and
    // releases anything else.
    if (Held(tw, ButtonRole::Grab)) {
        if (!StickInput(tw)) {
            // stays gripping
        } else if (heldClass(tw, pw) & kClassPushable) {
            SetMode(tw, kPushBlock, 49);
            return;
        } else if (ClassifyStickToHitNormal(tw) == 4) {
            SetMode(tw, kPushWall, 22);
            if (!IsMetal()) PlaySound(1226, tw, 0, 0);
            return;
        } else {
            SetMode(tw, kShove, 48);
            return;
        }
    } else if (heldClass(tw, pw) & kClassLiftable) {
        SetMode(tw, kLift, 33);
        // He enters the lift no faster than the walk threshold; a lower speed is left as it is.
        if (pw->localSpeed.x > WalkThreshold(pw)) pw->localSpeed.x = WalkThreshold(pw);
        return;
    } else {
        releaseHeld(tw, pw);
        ZibexToStand(tw, mw, pw);
        return;
    }
    JumpCheck(tw, mw, pw);
}

// Besides a missing hit, damage and leaving the ground, contact also counts as lost when the entry
// he touched carries 0x2000. The entry index is tested for being negative before it is used on the
// array.
bool contactLost(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    const bool hit = tw->flags & 0x0008;
    const bool flagged = c && c->lastOther && c->lastOtherEntry >= 0 && c->lastOther->entries &&
                         (c->lastOther->entries[c->lastOtherEntry].flags & 0x2000);
    return !hit || (tw->flags & kPlayerDamaged) || flagged || !(tw->flags & kPlayerGroundAny);
}

void pushWallAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // The first check to answer true has already settled what happens next, so the ones after it
    // are not called. Their order is therefore their priority, with requests first.
    if (Request(tw, mw, pw) || DashCheck(tw, mw, pw) || FallCheck(tw, mw, pw) || JumpCheck(tw, mw, pw) ||
        GrabCheck(tw, mw, pw) || StopCheck(tw, mw, pw)) {
        StopSoundById(15);
        return;
    }
    // Sound 15 is started from the move step, so each way out of this mode has to stop it.
    // Comparing the mode at the end with the one on entry covers all the branches below, including
    // any added later.
    const Mode before = ModeOf(tw);
    if (contactLost(tw)) {
        releaseHeld(tw, pw);
        SetMode(tw, kRun, 9);
    } else {
        // Class 4 needs no branch, since he simply goes on pushing. Class 3 keeps him pushing only
        // if he holds something, and classes 1 and 2 turn the push into a shove if he does. With
        // nothing held, all three return him to the run.
        const int32_t cls = ClassifyStickToHitNormal(tw);
        if (cls == 3) {
            if (!pw->heldObject) SetMode(tw, kRun, 9);
        } else if (cls == 1 || cls == 2) {
            if (pw->heldObject) {
                SetMode(tw, kShove, 48);
            } else {
                SetMode(tw, kRun, 9);
            }
        }
    }
    if (ModeOf(tw) != before) StopSoundById(15);
}

void shoveAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (Request(tw, mw, pw) || JumpCheck(tw, mw, pw) || FallCheck(tw, mw, pw)) {
        StopSoundById(15);
        return;
    }
    const Mode before = ModeOf(tw);
    // This looks for the moment Action is released, not for the button being up, and it comes
    // before the contact test, so on that frame he stands even if contact was lost too.
    if (PlayerPads[SlotOf(tw) & 7].released & ButtonRoleMasks[ButtonRole::Action]) {
        releaseHeld(tw, pw);
        ZibexToStand(tw, mw, pw);
    } else if (contactLost(tw)) {
        releaseHeld(tw, pw);
        SetMode(tw, kRun, 9);
    } else if (!StickInput(tw)) {
        if (pw->heldObject) SetMode(tw, kGrip, 54);
    } else if (ClassifyStickToHitNormal(tw) == 4) {
        // Motion 21 is used here where gripAction starts with 22. ObjectModeMove tells the two
        // apart: while 21 is requested he is moved by PlayerMoveStepG, and afterwards by the
        // pushing step with its sound.
        SetMode(tw, kPushWall, 21);
    } else if (!pw->heldObject) {
        SetMode(tw, kRun, 9);
    }
    if (ModeOf(tw) != before) StopSoundById(15);
}

// ---- poles and bars ----

Vec3 heldPosition(const PlayerWork* pw) { return heldAlive(pw) ? pw->heldObject->work->position : Vec3{}; }

// The release for poles and bars. It touches nothing on the object, so it can be used after the
// object has gone, and unlike releaseHeld it leaves the object's 0x1000 flag alone.
void letGo(TaskWork* tw, PlayerWork* pw) {
    pw->heldObject = nullptr;
    tw->flags &= ~kPlayerHolding;
}

// Each way off the pole ends in letGo, so that the next mode does not start with the pole still
// held. The slide takes no stick input; poleMove ends it by height.
void poleAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (Request(tw, mw, pw)) {
        letGo(tw, pw);
        return;
    }
    if (!heldAlive(pw)) {
        letGo(tw, pw);
        SetMode(tw, kFall, 18);
        return;
    }
    if (JumpCheck(tw, mw, pw)) {
        letGo(tw, pw);
        return;
    }
    const int32_t x = stickX(tw);
    switch (ModeOf(tw)) {
    case kPoleSlide:
        break;
    case kPoleHang:
        if (x < -3072) {
            SetMode(tw, kPoleLeft, 90);
        } else if (x > 3072) {
            SetMode(tw, kPoleRight, 91);
        }
        break;
    default:
        // A turn already under way is ended only by the stick coming back inside the band. The
        // hang then picks a side afresh, so going from left to right passes through kPoleHang.
        if (x >= -3072 && x <= 3072) SetMode(tw, kPoleHang, 89);
        break;
    }
}

void poleMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (!heldAlive(pw)) return;
    const Task* pole = pw->heldObject;
    const float radius = pole->motionWork ? HeldObjectRadius(pole) : 30.0f;
    const Vec3 c = pole->work->position;
    if (ModeOf(tw) == kPoleSlide) {
        // He slides down to where he hangs from the pole's top.
        float hang = c.y;
        const CollisionInfo* info = pole->work->collision;
        // The entry's centre is an offset from the pole's position. With the pole at 100, a centre
        // of 20 and a b of 5, he slides down by 0.5 a step until he is at or below 115. A pole
        // with no entries uses its own height.
        if (info && info->entryCount) hang += info->entries[0].centre.y - info->entries[0].b;
        tw->position.y -= 0.5f;
        if (tw->position.y <= hang) SetMode(tw, kPoleHang, 93);
    } else if (ModeOf(tw) == kPoleLeft || ModeOf(tw) == kPoleRight) {
        // The size of the turn comes from the pole and the frame now playing, so it keeps time
        // with the motion. Left and right differ only in sign.
        const int32_t step = TorvyHelperC(pole, pw->motion.frame);
        tw->rotation.y += ModeOf(tw) == kPoleLeft ? step : -step;
    }
    // The wanted yaw follows the turn so that no steering back is left pending. hangFrom comes
    // last because it places him by the rotation just changed.
    PlayerMotion(mw)->wantedYaw = tw->rotation.y;
    hangFrom(tw, c, radius);
}

void barAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    State& s = StateOf(pw);
    // Requests are not looked at during the jump and the flight, so once he has begun to leave the
    // bar he carries the leap through.
    if (ModeOf(tw) != kBarJump && ModeOf(tw) != kBarFlight && Request(tw, mw, pw)) {
        letGo(tw, pw);
        return;
    }
    ++s.actionTimer;
    if (ModeOf(tw) == kBarFlight) {
        // The timer was set to 0 as the flight began and grows by one a call, so the fall starts
        // on the twenty-first call.
        if (s.actionTimer > 20) SetMode(tw, kFall, 18);
        return;
    }
    if (ModeOf(tw) == kBarJump) {
        if (pw->motion.frame >= motionLastFrame(pw, 96) - 2.0f) {
            Enter(tw, kBarFlight);
            // A full circle is 65536, so this turns him half round before he leaves. The wanted
            // yaw is then worked out from the new rotation, in the same mirrored form barMove uses
            // while he hangs, so these two lines must keep their order.
            tw->rotation.y += 32768;
            PlayerMotion(mw)->wantedYaw = 32768 - tw->rotation.y;
            pw->localSpeed = {2.0f, 0.5f, 0.0f};
            pw->jumpHoldCounter = 0;
            PlaySound(219, tw, 0, 0);
            letGo(tw, pw);
            tw->subMode = 0;
            s.actionTimer = 0;
        }
        return;
    }
    if (!heldAlive(pw)) {
        letGo(tw, pw);
        SetMode(tw, kFall, 18);
        return;
    }
    // The limit on hanging: counting from 0, he drops on call 480. The timer also runs during the
    // pull-up and the turns, so moving about does not put the drop off.
    if (s.actionTimer > 479) {
        SetMode(tw, kFall, 18);
        s.actionTimer = 0;
        pw->jumpHoldCounter = 0;
        letGo(tw, pw);
        SetCameraFlag4(1);
        return;
    }
    // The pull-up cannot be cut short by a jump or the stick. barMove ends it once he is high
    // enough.
    if (ModeOf(tw) == kBarPull) return;
    if (CheckJumpButton(tw)) {
        SetMode(tw, kBarJump, 96);
        tw->flags &= ~kPlayerGroundHeld;
        return;
    }
    if (s.actionTimer == 300 || s.actionTimer == 420 || s.actionTimer == 480) {
        SetMode(tw, kBarFidget, 95);
        return;
    }
    const int32_t x = stickX(tw);
    if (x < -3072) {
        SetMode(tw, kBarLeft, 99);
    } else if (x > 3072) {
        SetMode(tw, kBarRight, 100);
    } else if (ModeOf(tw) != kBarFidget || motionEnded(pw, 95)) {
        SetMode(tw, kBarHang, 94);
    }
}

void barMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    PlayerMotionWork* m = PlayerMotion(mw);
    if (ModeOf(tw) == kBarJump || ModeOf(tw) == kBarFlight) {
        if (ModeOf(tw) == kBarFlight) {
            PlayerChainTiltFly(tw, mw, pw);
        }
        return;
    }
    m->wantedYaw = 32768 - tw->rotation.y;
    if (!heldAlive(pw)) return;
    const Vec3 bar = heldPosition(pw);
    if (ModeOf(tw) == kBarPull) {
        // He rises 0.3 a step until the bar is no more than 16 above him. With the bar at 100 and
        // him at 80, that is 4 units and so 14 steps.
        tw->position.y += 0.3f;
        if (bar.y - tw->position.y <= 16.0f) SetMode(tw, kBarHang, 94);
    } else if (ModeOf(tw) == kBarLeft || ModeOf(tw) == kBarRight) {
        tw->rotation.y += ModeOf(tw) == kBarLeft ? 768 : -768;
        // The mask rounds down to a multiple of 512 after each step. From 0, a step left goes to
        // 768 and is kept as 512; a step right goes to -768 and is kept as -1024.
        tw->rotation.y &= ~0x1FF;
    }
    hangFrom(tw, bar, 4.0f);
}

// ---- climbing along a path ----

void climbAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (Request(tw, mw, pw) || DashCheck(tw, mw, pw) || JumpCheck(tw, mw, pw)) return;
    if (!(tw->flags & kPlayerRiding) || Pressed(tw, ButtonRole::Attack)) {
        SetMode(tw, kFall, 18);
        return;
    }
    State& s = StateOf(pw);
    const bool a = ModeOf(tw) == kClimbA || ModeOf(tw) == kClimbAMove;
    int32_t angle = 0;
    if ((ModeOf(tw) == kClimbA || ModeOf(tw) == kClimbB) && GetPlayerAnalogInput(tw, &angle, nullptr)) {
        const int32_t ref = a ? tw->rotation.y : 49152 - (CameraView ? CameraView->rotation.y : 0);
        // Within a quarter turn of the reference, 16384 of 65536, he moves forwards along the
        // path, otherwise backwards. A stick 10000 away gives 0.375 and one 20000 away gives
        // -0.375. The A climb measures from his own facing, the B climb from the camera.
        pw->localSpeed.x = AngleAbsDiff(angle, ref) <= 16384 ? 0.375f : -0.375f;
        s.climbPhase = RequestedMotion(pw) == 68 ? 32.0f : 0.0f;
        if (a) {
            SetMode(tw, kClimbAMove, 66);
        } else {
            SetMode(tw, kClimbBMove, 70);
        }
    }
}

void climbMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    State& s = StateOf(pw);
    const bool a = ModeOf(tw) == kClimbA || ModeOf(tw) == kClimbAMove;
    if (a) {
        PlayerMoveOnPathClamped(tw, mw, pw);
    } else {
        PlayerMoveOnPathForward(tw, mw, pw);
    }
    if (ModeOf(tw) != kClimbAMove && ModeOf(tw) != kClimbBMove) return;
    const float cycle = a ? 64.0f : 32.0f;
    const float dir = pw->localSpeed.x >= 0.0f ? 2.0f : -2.0f;
    // The counter goes up or down by 2 and is wrapped into the range from 0 up to the cycle: for
    // the A climb 62 goes on to 0, and backwards 0 goes to 62. Even values meet 0 and the halfway
    // point exactly, which the equality tests below depend on. A step that skipped those values
    // would leave him unable to stop.
    s.frameCounter += dir;
    if (s.frameCounter < 0.0f) s.frameCounter += cycle;
    if (s.frameCounter >= cycle) s.frameCounter -= cycle;
    const bool cyclePoint = s.frameCounter == 0.0f || s.frameCounter == cycle / 2.0f;
    // He can come to rest only at these two points, so after the stick is let go he climbs on
    // until the pose fits. The A climb then rests in motion 67 at 0 or in 68 at 32.
    if (!cyclePoint) return;
    // Only the B climb makes this sound, and only at cycle points falling in the first 31 of every
    // 128 frames, so it is not heard at each step.
    if (!a && (FrameCount & 0x7F) <= 30 && !IsMetal()) PlaySound(1231, tw, 0, 0);
    if (!StickInput(tw)) {
        if (a) {
            SetMode(tw, kClimbA, s.frameCounter == 0.0f ? 67 : 68);
        } else {
            SetMode(tw, kClimbB, 69);
        }
        pw->localSpeed.x = 0.0f;
    }
}

// ---- shaft ----

void shaftCrash(TaskWork* tw, PlayerWork* pw) {
    SetMode(tw, kShaftCrash, 46);
    if (!IsMetal()) PlaySound(1222, tw, 0, 0);
    CreatePlayerBurstEffectTask(tw);
    ShaftPushOff(tw, pw);
}

void shaftAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (Request(tw, mw, pw)) return;
    switch (ModeOf(tw)) {
    case kShaftRun:
    case kShaftRoll:
        // Attack switches between running and rolling. It is tested before the jump, so if both
        // are pressed on one frame he switches and does not jump.
        if (Pressed(tw, ButtonRole::Attack)) {
            if (ModeOf(tw) == kShaftRun) {
                SetMode(tw, kShaftRoll, 15);
                PlaySound(768, tw, 0, 0);
                tw->flags |= kAttackAndBall;
            } else {
                SetMode(tw, kShaftRun, 9);
                tw->flags &= ~kAttackAndBall;
            }
        } else if (CheckJumpButton(tw)) {
            Enter(tw, kShaftJump);
            pw->localSpeed.y = JumpSpeed(pw) * 1.05f;
            tw->flags &= ~kPlayerGroundHeld;
            Sound(tw, 17, 775);
        } else if (!onGround(tw)) {
            Enter(tw, kShaftFall);
        }
        break;
    case kShaftFall:
    case kShaftJump:
        if (onGround(tw)) {
            Enter(tw, kShaftRun);
            // Enter changed the mode without naming a motion, so the run motion is chosen here to
            // match the speed he lands with.
            ZibexRunMotionBySpeed(tw, mw, pw);
        }
        break;
    case kShaftCrash:
        if (motionEnded(pw, 46)) SetMode(tw, kShaftRun, 9);
        break;
    default:
        break;
    }
}

void shaftMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (ModeOf(tw) == kShaftCrash) {
        // During the crash he is carried by his velocity alone and no collision step is called.
        // The mode ends in shaftAction when motion 46 is over.
        const Vec3& v = PlayerMotion(mw)->velocity;
        tw->position = {tw->position.x + v.x, tw->position.y + v.y, tw->position.z + v.z};
        return;
    }
    PlayerMoveStepTorvyA(tw, mw, pw);
    // The result is kept and acted on last. The crash overwrites the upward local speed and cuts
    // the forward one, and these values have to stand after the local speed step has run.
    const int32_t r = ZibexSpecialMoveCollide(tw, mw, pw);
    ZibexSpecialModeLocalSpeed(tw, mw, pw);
    if (r == 2) shaftCrash(tw, pw);
}

// ---- board ----

void boardJump(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    SetMode(tw, kBoardJump, 106);
    pw->localSpeed.y = JumpSpeed(pw);
    // A jump below the run threshold gets the walk threshold added to its forward speed. The trick
    // bands further down read the speed after this has been added.
    if (pw->localSpeed.x < RunThreshold(pw)) pw->localSpeed.x += WalkThreshold(pw);
    // Whatever he stands on passes its displacement to him as he leaves it. On a trick ramp the
    // launch below sets the motion vector again afterwards.
    Task* on = pw->standingOn;
    if (on && on->extWork) {
        const Vec3 d = on->extWork->Carry(SlotOf(tw) == 0 ? 0 : 1).displacement;
        SetPlayerMotionVector(SlotOf(tw), d.x, d.y, d.z);
    }
    if (on && on->work && on->work->spareByteA == 9) {
        // A trick ramp: the trick by the speed he took off with.
        Enter(tw, kBoardTrick);
        PlaySound(230, tw, 0, 0);
        tw->rotation.y = on->work->rotation.y;
        // The launch leaves along the ramp: (0, 3, 0) turned as the ramp lies.
        const Vec3 launch = TurnOffRamp(on->work, {0.0f, 3.0f, 0.0f});
        SetPlayerMotionVector(SlotOf(tw), launch.x, launch.y, launch.z);
        // The bands are tested from the fastest down and a speed on the limit falls into the lower
        // one: 4.5 earns 100, 3 earns 50, 2 earns 30, and exactly 1.84 earns 10. In the top band
        // about two tricks in three are motion 118.
        const float f = pw->localSpeed.x;
        if (f > 4.14f) {
            const bool high = Random01() < 0.66f;
            SetMotion(pw, high ? 118 : 117);
            if (!IsMetal()) PlaySound(high ? 1508 : 1507, tw, 0, 0);
            AddTrickPoints(100);
        } else if (f > 2.76f) {
            SetMotion(pw, 120);
            AddTrickPoints(50);
        } else if (f > 1.84f) {
            SetMotion(pw, 123);
            AddTrickPoints(30);
        } else {
            SetMotion(pw, 106);
            AddTrickPoints(10);
        }
    }
    tw->flags &= ~kPlayerGroundHeld;
    pw->jumpHoldCounter = 0;
    PlayPlayerSoundWhileInMode(231, SlotOf(tw), static_cast<uint16_t>(tw->mode));
    (void)mw;
}

void boardLeanMotion(TaskWork* tw, PlayerWork* pw) {
    State& s = StateOf(pw);
    int32_t m = 102;
    const uint32_t both = ButtonRoleMasks[ButtonRole::Jump] | ButtonRoleMasks[ButtonRole::Attack];
    // Holding both buttons chooses motion 124, and this wins over leaning, because the lean
    // motions replace only 102.
    if ((PlayerPads[SlotOf(tw) & 7].held & both) == both) m = 124;
    const float side = static_cast<float>(stickX(tw)) / 32768.0f;
    if (side != 0.0f) {
        // The lean grows with the stick, from just over 4 up to 16, and is approached gradually.
        // Half stick aims for 10 at 0.5 a call, full stick for 16 at 1 a call. With the stick
        // centred it goes back to 0 by 2 a call.
        const float want = 4.0f + 12.0f * std::fabs(side);
        float step = std::fabs(side);
        if (step < 0.5f) step = 0.5f;
        s.frameCounter = ApproachFloat(s.frameCounter, want, step);
        if (m == 102) m = side < 0.0f ? 107 : 108;
    } else {
        s.frameCounter = ApproachFloat(s.frameCounter, 0.0f, 2.0f);
    }
    if (pw->localSpeed.x < 1.38f) {
        if (m == 114) m = 115;
        if (m == 102) m = 114;
    }
    SetMotion(pw, m);
}

void boardAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    // These two requests have their own outcome on the board, so they are caught before the
    // general Request call. A stop drops him into a fall; a cleared stage cuts the carry link,
    // holds him in place and stops him. Other requests go on to Request.
    if (tw->flags & kPlayerRequestPending) {
        if (tw->subMode == kRequestStop) {
            SetMode(tw, kFall, 18);
            return;
        }
        if (tw->subMode == kRequestStageClear) {
            ClearCarryLink(tw, pw);
            SetMode(tw, kHeld, 75);
            Stop(tw, mw, pw);
            return;
        }
    }
    if (Request(tw, mw, pw)) return;
    switch (ModeOf(tw)) {
    case kBoardRun:
        if (Pressed(tw, ButtonRole::Jump)) {
            boardJump(tw, mw, pw);
        } else if (!onGround(tw)) {
            SetMode(tw, kBoardFall, 111);
        } else if (pw->localSpeed.x >= WalkThreshold(pw) && AutoMoveArrived(tw)) {
            SetMode(tw, kBoardTurn, AngleDiff(tw->rotation.y, PlayerMotion(mw)->wantedYaw) > 0 ? 103 : 104);
        } else {
            boardLeanMotion(tw, pw);
        }
        break;
    case kBoardTurn:
        // In the turn it is the release of Jump that launches him, whereas in the straight run it
        // is the press.
        if (PlayerPads[SlotOf(tw) & 7].released & ButtonRoleMasks[ButtonRole::Jump]) {
            boardJump(tw, mw, pw);
        } else if (!AutoMoveArrived(tw)) {
            SetMode(tw, kBoardRun, 102);
        }
        break;
    case kBoardFall:
    case kBoardJump:
    case kBoardTrick:
        if (onGround(tw)) {
            // A landing almost at a standstill is raised to a speed of 1 so that he rolls on;
            // landings from a trick are left alone. The motion depends on the fall: a vertical
            // speed of -2 gives 102, and -3 or lower gives 113.
            if (ModeOf(tw) != kBoardTrick && pw->localSpeed.x < 0.3f) pw->localSpeed.x = 1.0f;
            SetMode(tw, kBoardRun, pw->localSpeed.y > -3.0f ? 102 : 113);
            tw->rotation.x = PlayerMotion(mw)->tiltX;
            tw->rotation.z = PlayerMotion(mw)->tiltZ;
            TorvyHelperB(tw, pw);
        }
        break;
    case kBoardCrash:
        // Only one of the two crash motions was started. The other is neither current nor
        // requested, which motionEnded reports as ended, so this waits for the one that plays.
        if (motionEnded(pw, 109) && motionEnded(pw, 110)) SetMode(tw, kBoardRun, 102);
        break;
    default:
        break;
    }
}

void boardMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (ModeOf(tw) == kBoardRun || ModeOf(tw) == kBoardTurn || ModeOf(tw) == kBoardCrash) {
        PlayerMoveStepTorvyB(tw, mw, pw, 5.98f);
        const int32_t r = PlayerChainFinish(tw, mw, pw);
        // The mode test keeps a crash from starting over on each step that he is still stopped.
        if (r == kMoveStopped && ModeOf(tw) != kBoardCrash) {
            const PlayerMotionWork* m = PlayerMotion(mw);
            Vec3 v = m->velocity;
            const Vec3 up = pw->surfaceUp;
            const int32_t a = AngleBetweenVectors(&v, &up, nullptr);
            // The cast makes a negative angle a very large number, so it picks motion 110 just as
            // angles over 32768 do.
            SetMode(tw, kBoardCrash, static_cast<uint32_t>(a) > 32768 ? 110 : 109);
            if (GetLevelAct() == 0x0802) PlaySound(235, tw, 0, 0);
        }
        PlayerBoardSpray(tw, mw, pw);
        return;
    }
    PlayerChainTiltFly(tw, mw, pw);
}

// ---- pinball ----

void pinballAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (Request(tw, mw, pw)) return;
    int32_t angle = 0;
    float strength = 0.0f;
    if (GetPlayerAnalogInput(tw, &angle, &strength)) {
        // The camera is nudged in a random direction, and only the size of the nudge comes from
        // the stick. On the ground about one step in five also pushes him, by half of the nudge in
        // x and a tenth of it in z.
        const int32_t a = static_cast<int32_t>(Random01() * 65536.0f);
        const Vec3 off{kvCos(a) * strength, 0.0f, kvSin(a) * strength};
        AddCameraPositionOffset(&off);
        if (ModeOf(tw) == kPinball && Random01() > 0.8f) {
            SetPlayerMotionVector(SlotOf(tw), off.x * 0.5f, 0.0f, off.z * 0.1f);
        }
    }
    if (ModeOf(tw) == kPinball) {
        if (onGround(tw)) {
            PlayerMotion(mw)->velocity.y = 0.0f;
        } else {
            Enter(tw, kPinballAir);
        }
    } else if (onGround(tw)) {
        Enter(tw, kPinball);
    }
}

// ---- struggles ----

bool strugglePressed(const TaskWork* tw) {
    // One bit of the struggle mask among this slot's gated presses is enough, and several at once
    // still count as a single press.
    const uint8_t slot = SlotOf(tw) & 3;
    return (GatedDirectionPressed[slot] & kStruggleButtons) != 0;
}

void caughtAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (Request(tw, mw, pw) || DashCheck(tw, mw, pw)) return;
    State& s = StateOf(pw);
    // Only presses shorten this count, by 20 each, so from 100 it takes five. In trappedAction it
    // also runs down by 1 on calls without a press, so there he gets out in time even if the
    // player does nothing.
    if (strugglePressed(tw)) s.actionTimer = static_cast<int16_t>(s.actionTimer - 20);
    if (s.actionTimer < 1) ZibexToStand(tw, mw, pw);
}

void trappedAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (Request(tw, mw, pw) || DashCheck(tw, mw, pw)) return;
    State& s = StateOf(pw);
    s.actionTimer = static_cast<int16_t>(s.actionTimer - (strugglePressed(tw) ? 20 : 1));
    if (s.actionTimer >= 1) return;
    SetMode(tw, kBallJump, 14);
    pw->localSpeed.y = JumpSpeed(pw);
    pw->motionFrameStep = 5.0f;
    tw->flags |= kAttackAndBall;
    Sound(tw, 17, 775);
    if (!IsMetal()) PlaySound(16, tw, 0, 0);
    // trappedMove sets this parameter to 30 on every step, so it has to be cleared as he breaks
    // out.
    ClearPlayerAuxParam(SlotOf(tw));
}

void trappedMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    SetPlayerAuxParam(SlotOf(tw), 30);
    PlayerSpeedStepDrag(tw, mw, pw);
    PlayerSpeedStepAccel(tw, mw, pw);
    float strength = 0.0f;
    if (GetPlayerAnalogInput(tw, nullptr, &strength)) {
        PlayerMotionWork* m = PlayerMotion(mw);
        // Each axis is shaken by up to half the stick's strength either way. On the ground about
        // one step in five adds a hop of 0.3 to 0.5. This comes after the speed steps and before
        // the collision step, so the shaken velocity is the one tested against the surroundings.
        m->velocity.x += (0.5f - Random01()) * strength;
        m->velocity.z += (0.5f - Random01()) * strength;
        if (onGround(tw) && Random01() > 0.8f) m->velocity.y = 0.3f + 0.2f * Random01();
    }
    PlayerChainCollide(tw, mw, pw);
}

// ---- super form ----

void superFlyMotion(TaskWork*, MotionWork* mw, PlayerWork* pw) {
    const float f = pw->localSpeed.x;
    pw->motionFrameStep = f + 20.0f * PlayerMotion(mw)->inputAcceleration;
    // The thresholds are tested from the fastest down, so each motion serves the speeds above its
    // own limit and up to the next.
    SetMotion(pw, f > RunThreshold(pw) ? 138 : f > JogThreshold(pw) ? 137 : f > WalkThreshold(pw) ? 136 : 135);
}

// The answer tells the caller whether he has landed; in the super jump the hold boost is added
// only if he has not. With the stick moved he enters the flight without a motion, because
// superMove picks one by speed on its next step.
bool superLanding(TaskWork* tw, PlayerWork* pw) {
    if (!onGround(tw)) return false;
    if (StickInput(tw)) {
        Enter(tw, kSuperFly);
    } else {
        SetMode(tw, kSuperHover, 134);
    }
    tw->flags &= ~kAttackAndBall;
    (void)pw;
    return true;
}

void superAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (Request(tw, mw, pw)) return;
    const PlayerMotionWork* m = PlayerMotion(mw);
    switch (ModeOf(tw)) {
    case kSuperHover:
        // Being off the ground is not enough for a fall: he must also be moving downwards.
        if (!onGround(tw) && m->velocity.y < 0.0f) {
            SetMode(tw, kSuperFall, 141);
        } else if (CheckJumpButton(tw)) {
            SetMode(tw, kSuperJump, 145);
            pw->localSpeed.y = JumpSpeed(pw);
            tw->flags |= kAttackAndBall;
            Sound(tw, 17, 775);
        } else if (StickInput(tw)) {
            Enter(tw, kSuperFly);
        }
        break;
    case kSuperFly:
        if (StopCheck(tw, mw, pw)) SetMode(tw, kSuperHover, 134);
        break;
    case kSuperPathFly:
        if (pw->localSpeed.x < WalkThreshold(pw)) {
            SetMode(tw, kSuperFly, 135);
        } else if (StopCheck(tw, mw, pw)) {
            SetMode(tw, kSuperHover, 134);
        }
        break;
    case kSuperFall:
        superLanding(tw, pw);
        break;
    case kSuperLaunchA:
    case kSuperLaunchB:
        if (m->velocity.y <= 0.0f) SetMode(tw, kSuperFall, 140);
        break;
    case kSuperHoming: {
        const State& s = StateOf(pw);
        // A finished homing turns into the super jump, from which he can home again. If it has not
        // ended by a dash count of 6 it is given up as a fall, and only then is a landing
        // considered.
        if (HomingEnded(tw, pw)) {
            SetMode(tw, kSuperJump, 145);
        } else if (s.dashCounter >= 6) {
            SetMode(tw, kSuperFall, 141);
        } else {
            superLanding(tw, pw);
        }
        break;
    }
    case kSuperJump:
        if (Pressed(tw, ButtonRole::Attack)) {
            SetMode(tw, kSuperFall, 141);
        } else if (Pressed(tw, ButtonRole::Jump)) {
            ZibexStartHoming(tw, mw, pw);
        } else if (!superLanding(tw, pw) && ContinueJumpHold(tw, pw)) {
            pw->localSpeed.y += 0.8f * JumpHoldBoost(pw);
        }
        break;
    default:
        break;
    }
}

void superMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    switch (ModeOf(tw)) {
    case kSuperHover:
    case kSuperFly: {
        PlayerMoveStepE(tw, mw, pw);
        PlayerMoveAndCollide(tw, mw, pw);
        const int32_t r = PlayerChainFinish(tw, mw, pw);
        if (ModeOf(tw) == kSuperFly) {
            if (r == kMoveStopped) {
                // Running into something throws him back at 30 percent of his speed: 5 becomes
                // -1.5.
                pw->localSpeed.x *= -0.3f;
                pw->localSpeed.z *= -0.3f;
                SetMode(tw, kSuperHover, 134);
            } else {
                superFlyMotion(tw, mw, pw);
                if (pw->localSpeed.x >= JogThreshold(pw)) SpawnZibexSuperGlow(tw);
            }
        }
        break;
    }
    case kSuperPathFly:
        PlayerChainPathRun(tw, mw, pw);
        superFlyMotion(tw, mw, pw);
        break;
    case kSuperHoming:
        // The homing step sets his course before the collision step moves him, so the order
        // matters. The effect is spawned last, after he has been moved.
        PlayerSpeedStepD(tw, mw, pw);
        ZibexHomingStep(tw, mw, pw);
        PlayerChainCollide(tw, mw, pw);
        SpawnZibexSuperSpinEffect(tw);
        break;
    default:
        PlayerChainAir(tw, mw, pw);
        break;
    }
}

// Parameters the super form replaces, with their super values.
struct SuperParam {
    int index;
    float value;
};
constexpr SuperParam kSuperParams[4] = {
    {PhysParam::DragX, -0.001f},
    {PhysParam::AirDragX, -0.002f},
    {PhysParam::AirAcceleration, 0.05f},
    {PhysParam::DisplayHeightOffset, 6.4f},
};

// saved[i] belongs to kSuperParams[i], so the two arrays must keep the same length and order. The
// slot and the pointer are kept together so that the task can tell whether that slot still has the
// same player record.
struct SuperParamWork {
    uint8_t slot;
    PlayerWork* pw;
    float saved[4];
};
// The parameter task's small block holds the address of its record.
struct SuperParamSlot {
    SuperParamWork* work;
};

} // namespace

// Knocked off the shaft's wall: pushed out along the ground's normal and
// up, turned upright.
void ShaftPushOff(TaskWork* tw, PlayerWork* pw) {
    // With a normal of (0, 0.6, 0.8) he is moved by 3 in y and 4 in z, which takes him clear of
    // the surface. A forward speed of 5 is cut to 1.
    const Vec3& n = pw->surfaceUp;
    tw->position = {tw->position.x + 5.0f * n.x, tw->position.y + 5.0f * n.y, tw->position.z + 5.0f * n.z};
    pw->localSpeed.y = JumpSpeed(pw);
    pw->localSpeed.x *= 0.2f;
    tw->rotation.x = 0;
    tw->rotation.z = 49152;
}

// A true answer means he has been given a new mode and the caller should stop there. Without a
// press it still does one thing: a held object without the holding flag is released.
bool CarryButtonCheck(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    if (!Pressed(tw, ButtonRole::Action)) {
        if (pw->heldObject && !(tw->flags & kPlayerHolding)) {
            releaseHeld(tw, pw);
            standOrFall(tw, mw, pw);
            return true;
        }
        return false;
    }
    // Target lists exist for slots 0 and 1 only; another slot throws unaimed. The motions chosen
    // below are the ones throwStep looks for, 59 and 61 aimed, 60 and 62 unaimed and 63 putting
    // down, so both places must change together.
    const NearbyTargetList* list = SlotOf(tw) < 2 ? &NearbyTargetLists[SlotOf(tw)] : nullptr;
    const bool targets = list && list->main[0].work;
    if (!onGround(tw)) {
        SetMode(tw, kAirThrow, targets ? 61 : 62);
    } else if (pw->localSpeed.x < WalkThreshold(pw)) {
        SetMode(tw, kPutDown, 63);
        ClearObjectMotion(mw, pw);
    } else {
        SetMode(tw, kThrow, targets ? 59 : 60);
    }
    return true;
}

void CarryStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    Task* h = pw->heldObject;
    if (!heldAlive(pw)) {
        releaseHeld(tw, pw);
        // Only the plain carrying modes are ended here. The throw modes lose their object as part
        // of the throw and finish by their own motion.
        if (const Mode m = ModeOf(tw); m == kHold || m == kCarryRun || m == kCarryFall || m == kCarryJump) {
            standOrFall(tw, mw, pw);
        }
        return;
    }
    if (GetObjectSurfaceClass(tw) & kClassLiftable) {
        // In his hands: between the first two tagged points (the hands) of
        // the posed model, placed as the model is drawn.
        const CollisionInfo* c = tw->collision;
        const Vec3 centre = c && c->entryCount ? c->entries[0].centre : tw->position;
        const Vec3& a = pw->pointPositions[0];
        const Vec3& b = pw->pointPositions[1];
        // The middle of the two hands, turned as the model is drawn and added to his centre. Hands
        // at (2, 0, 1) and (4, 0, -1) give an offset of (3, 0, 0) before the turn.
        const Vec3 off = TurnByModelFrame(tw, {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f});
        h->work->position = {centre.x + off.x, centre.y + off.y, centre.z + off.z};
        return;
    }
    const CollisionInfo* c = tw->collision;
    // An object that is not lifted is his only while it is the last thing he touched. Touching
    // something else releases it and ends the grip, the shove or the push.
    const bool stillTouching = c && c->lastOther && c->lastOther->owner == h;
    if (!stillTouching) {
        releaseHeld(tw, pw);
        if (const Mode m = ModeOf(tw); m == kGrip || m == kShove || m == kPushWall || m == kPushBlock) {
            standOrFall(tw, mw, pw);
        }
    }
}

void ZibexFreeMoveStep(TaskWork* tw) { FreeMoveWithPad(tw, SlotOf(tw)); }

namespace {

// Puts the saved values back, unless the player has gone with his records.
void restoreSuperParams(Task* task) {
    auto* w = task->smallWork->As<SuperParamSlot>()->work;
    if (w == nullptr) return;
    // The player record may have been freed or replaced since the form began. The values are
    // written only if the slot still points to the same record; the task's own record is freed
    // either way.
    if (PlayerWorks[w->slot] == w->pw) {
        for (int i = 0; i < 4; ++i) w->pw->physics[kSuperParams[i].index] = w->saved[i];
        w->pw->physics[PhysParam::DisplayHeightOffset] = 5.4f;
    }
    FreeMemory(w);
    // Clearing the pointer lets this run twice: both the task and its destructor call it, and the
    // second call finds null and returns before freeing anything again.
    task->smallWork->As<SuperParamSlot>()->work = nullptr;
}

} // namespace

void SuperParamTask(Task* task) {
    auto* w = task->smallWork->As<SuperParamSlot>()->work;
    // Taking the super form away is enough to end this task and bring the old values back. The
    // slot is compared before InSuperForm reads the player record, so a record that has gone is
    // not read.
    if (w == nullptr || PlayerWorks[w->slot] != w->pw || !InSuperForm(w->pw)) {
        restoreSuperParams(task);
        FreeTask(task);
    }
}

void SuperParamDestructor(Task* task) { restoreSuperParams(task); }

void StartSuperForm(TaskWork* tw, PlayerWork* pw) {
    // This must be read before the bit is set. A second call while he is already super stops here;
    // otherwise the super values would be saved as the old ones and never undone.
    const bool already = InSuperForm(pw);
    pw->upgradeBits |= kUpgradeSuper;
    if (already) return;
    SpawnZibexSuperAura(tw);
    Task* t = CreateTask(kTaskSmallWork, 0, SuperParamTask);
    if (t == nullptr) return;
    auto* w = static_cast<SuperParamWork*>(AllocMemoryZero(1, sizeof(SuperParamWork)));
    // If no memory is left he is still super, but with his ordinary parameters. The destructor is
    // set only after the record is in place, so the task freed here has none to run.
    if (w == nullptr) {
        FreeTask(t);
        return;
    }
    w->slot = SlotOf(tw);
    w->pw = pw;
    for (int i = 0; i < 4; ++i) {
        w->saved[i] = pw->physics[kSuperParams[i].index];
        pw->physics[kSuperParams[i].index] = kSuperParams[i].value;
    }
    t->smallWork->As<SuperParamSlot>()->work = w;
    t->destructor = SuperParamDestructor;
}

// A true answer means the mode is one of those handled here, even if nothing changed on this call;
// false leaves it to the caller. The mode is read once at the top, so a mode set along the way is
// not acted on until the next call.
bool ObjectModeAction(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    const Mode mode = ModeOf(tw);
    switch (mode) {
    case kPushWall:
        pushWallAction(tw, mw, pw);
        return true;
    case kLift:
        if (Request(tw, mw, pw) || FallCheck(tw, mw, pw)) return true;
        liftAction(tw, mw, pw);
        return true;
    case kPutDown:
    case kThrow:
    case kAirThrow: {
        if (Request(tw, mw, pw)) return true;
        // Landing is checked before the throw, so if he touches down on the release frame he lands
        // and the object is not thrown on this call.
        if (mode == kAirThrow && Landing(tw, mw, pw, pw->heldObject != nullptr)) return true;
        throwStep(tw, pw);
        const uint16_t m = RequestedMotion(pw);
        if (motionEnded(pw, m)) {
            // An aimed throw whose targets went before its frame lets go
            // as it ends, rather than keeping him in the throw.
            if (pw->heldObject) releaseHeld(tw, pw);
            if (mode == kAirThrow) {
                SetMode(tw, kFall, 18);
            } else {
                ZibexToStand(tw, mw, pw);
            }
        }
        return true;
    }
    case kHold:
        if (Request(tw, mw, pw) || FallCheck(tw, mw, pw)) return true;
        holdAction(tw, mw, pw);
        return true;
    case kGrip:
        gripAction(tw, mw, pw);
        return true;
    case kCarryRun:
        if (Request(tw, mw, pw) || FallCheck(tw, mw, pw) || JumpCheck(tw, mw, pw) || CarryButtonCheck(tw, mw, pw) ||
            StopCheck(tw, mw, pw))
            return true;
        if (!heldAlive(pw)) {
            releaseHeld(tw, pw);
            SetMode(tw, kRun, 9);
        } else if (pw->localSpeed.x >= WalkThreshold(pw) && AutoMoveArrived(tw)) {
            SetMode(tw, kCarrySkid, 35);
            Sound(tw, 18, 776);
        }
        return true;
    case kCarryFall:
    case kCarryJump:
        if (Request(tw, mw, pw)) return true;
        // If the object vanishes in mid-air he drops into the matching mode without it, a fall for
        // a fall and a ball jump for a jump.
        if (!heldAlive(pw)) {
            releaseHeld(tw, pw);
            if (mode == kCarryFall) {
                SetMode(tw, kFall, 18);
            } else {
                SetMode(tw, kBallJump, 14);
            }
            return true;
        }
        if (Landing(tw, mw, pw, true) || CarryButtonCheck(tw, mw, pw)) return true;
        if (mode == kCarryJump) {
            if (ContinueJumpHold(tw, pw)) pw->localSpeed.y += 0.4f * JumpHoldBoost(pw);
            if (PlayerMotion(mw)->velocity.y < 0.0f) SetMode(tw, kCarryFall, 56);
        }
        return true;
    case kCarryLaunched:
    case kCarryDashed:
        // Requests, landings and the button are not looked at while he is still rising. He gets
        // them back with the carry fall, once he starts to move down.
        if (PlayerMotion(mw)->velocity.y < 0.0f) SetMode(tw, kCarryFall, 56);
        return true;
    case kShove:
        shoveAction(tw, mw, pw);
        return true;
    case kPushBlock:
        if (Request(tw, mw, pw) || FallCheck(tw, mw, pw) || JumpCheck(tw, mw, pw)) return true;
        if (!IsTouchingKind7Object(tw)) {
            releaseHeld(tw, pw);
            ZibexToStand(tw, mw, pw);
        } else if (!StickInput(tw)) {
            SetMode(tw, kGrip, 54);
        }
        return true;
    case kTurnObject:
        if (Request(tw, mw, pw) || FallCheck(tw, mw, pw) || JumpCheck(tw, mw, pw)) return true;
        if (!heldAlive(pw) || pw->heldObject->work->spareByteA != 4) {
            releaseHeld(tw, pw);
            ZibexToStand(tw, mw, pw);
        } else if (!StickInput(tw)) {
            SetMode(tw, kHold, 52);
        }
        return true;
    case kClimbA:
    case kClimbAMove:
    case kClimbB:
    case kClimbBMove:
        climbAction(tw, mw, pw);
        return true;
    case kPanelFlight:
        if (Request(tw, mw, pw)) return true;
        // The panel is tested before the ground, so touching a panel while also grounded counts as
        // reaching the panel and does not end the run of jumps.
        if (IsOnJumpPanelStart(tw)) {
            SetMode(tw, kOnPanel, 74);
        } else if (onGround(tw)) {
            if (SlotOf(tw) == 0) Sound(tw, 33, 778);
            ClearObjectMotion(mw, pw);
            SetMode(tw, kStand, 2);
        }
        return true;
    case kOnPanel:
        if (Request(tw, mw, pw)) return true;
        // Only the answer 2 counts here, while elsewhere any answer but 0 starts a jump.
        if (CheckJumpButton(tw) == 2) {
            LightNextJumpPanel(tw);
            SetMode(tw, kPanelFlight, 73);
        } else if (!IsOnJumpPanelStart(tw)) {
            SetMode(tw, kStand, 2);
        }
        return true;
    case kCaught:
        caughtAction(tw, mw, pw);
        return true;
    case kTrapped:
        trappedAction(tw, mw, pw);
        return true;
    default:
        break;
    }
    // These tests rely on each group's modes standing next to each other in the Mode list. A new
    // mode must go inside its group's range, and ObjectModeMove repeats the same ranges.
    if (mode >= kShaftRun && mode <= kShaftCrash) {
        shaftAction(tw, mw, pw);
    } else if (mode >= kPoleHang && mode <= kPoleRight) {
        poleAction(tw, mw, pw);
    } else if (mode >= kBarHang && mode <= kBarFlight) {
        barAction(tw, mw, pw);
    } else if (mode >= kBoardRun && mode <= kBoardCrash) {
        boardAction(tw, mw, pw);
    } else if (mode == kPinball || mode == kPinballAir) {
        pinballAction(tw, mw, pw);
    } else if (mode >= kSuperHover && mode <= kSuperJump) {
        superAction(tw, mw, pw);
    } else {
        return false;
    }
    return true;
}

bool ObjectModeMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw) {
    const Mode mode = ModeOf(tw);
    switch (mode) {
    case kPushWall:
        if (RequestedMotion(pw) == 21) {
            PlayerMoveStepG(tw, mw, pw);
        } else {
            PlayerFaceHitAndAccelerate(tw, mw, pw);
            if (!IsMetal()) {
                if (heldClass(tw, pw) & kClassGrippable) PlaySound3D(15, tw, 1, 0, 2);
                if (pw->motion.previous == 21) PlaySound(1226, tw, 0, 0);
            }
        }
        PlayerSpeedStepSurface(tw, mw, pw);
        PlayerChainCollide(tw, mw, pw);
        return true;
    case kLift:
    case kPutDown:
    case kCaught:
        PlayerChainDrag(tw, mw, pw);
        return true;
    case kThrow:
        PlayerChainPointsDrag(tw, mw, pw);
        return true;
    case kGrip:
        PlayerChainPush(tw, mw, pw);
        return true;
    case kShove:
        PlayerChainPushSideways(tw, mw, pw);
        if (!IsMetal() && (heldClass(tw, pw) & kClassGrippable)) PlaySound3D(15, tw, 1, 0, 2);
        return true;
    case kAirThrow:
        PlayerChainTiltPointsDrag(tw, mw, pw);
        return true;
    case kPushBlock:
        PushTouchedObject(tw, mw, pw);
        return true;
    case kTurnObject:
        if (heldAlive(pw)) {
            // The count is passed on as an equal value on all three axes: 50 gives 0.5 on each.
            const float f = StateOf(pw).frameCounter * 0.01f;
            SetHeldObjectVelocity(pw->heldObject, {f, f, f});
        }
        return true;
    case kClimbA:
    case kClimbAMove:
    case kClimbB:
    case kClimbBMove:
        climbMove(tw, mw, pw);
        return true;
    case kPanelFlight:
        if (JumpPanelJump(tw, mw, pw) < 32) SetMotion(pw, 72);
        return true;
    case kTrapped:
        trappedMove(tw, mw, pw);
        return true;
    case kOutOfAir: {
        // He floats up by the gap between his centre and the surface above, at most 0.4 a step,
        // which stops him at the surface. With the surface at 10, a centre at 5 gives 0.4, one at
        // 9.7 gives 0.3 and one above it gives 0. Out of the water he gets no rise.
        const uint32_t water = pw->groundQuery.aboveFlags & (0x2 | 0x400000);
        const CollisionInfo* c = tw->collision;
        float up = 0.0f;
        if (water && c && c->entryCount) {
            up = pw->groundQuery.aboveHeight - c->entries[0].centre.y;
            if (up > 0.4f) up = 0.4f;
            if (up < 0.0f) up = 0.0f;
        }
        pw->localSpeed.y = up;
        PlayerChainFinish(tw, mw, pw);
        return true;
    }
    default:
        break;
    }
    if (mode >= kShaftRun && mode <= kShaftCrash) {
        shaftMove(tw, mw, pw);
    } else if (mode >= kPoleHang && mode <= kPoleRight) {
        poleMove(tw, mw, pw);
    } else if (mode >= kBarHang && mode <= kBarFlight) {
        barMove(tw, mw, pw);
    } else if (mode >= kBoardRun && mode <= kBoardCrash) {
        boardMove(tw, mw, pw);
    } else if (mode == kPinball || mode == kPinballAir) {
        PlayerChainSteerRun(tw, mw, pw);
    } else if (mode >= kSuperHover && mode <= kSuperJump) {
        superMove(tw, mw, pw);
    } else {
        return false;
    }
    return true;
}

} // namespace zibex
