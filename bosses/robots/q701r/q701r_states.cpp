// Q701R's states: the opening, the hover that picks the next action, the
// dash, the teleport, the deflection of locked shots, the missile volley,
// the lunge (the one window in which it can be hurt), the energy balls, the
// hit and the defeat. Sub-mode 0 enters a state, 0xFF is its leaving step.
#include <algorithm>
#include <cmath>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "bosses/robots/q701r/q701r.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "objects/common/target_marker.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"

namespace {

// Runs the boss fight as a table of state functions, each stepping through the task's subMode from
// call to call. An entry step sets flags, guards and spheres; later steps wait on distances,
// timers or motion bits, then request the next state or let ChooseQ701RAction pick it, and set the
// leaving value. Where a state has cleanup, it stands after the steps and so runs in the same
// call. Velocity, destination, ghost flags, timers and the volley chance live in one work block,
// so what a state leaves there is seen by the next.
constexpr Vec3 kStartPoint{0.0f, 752.09f, -385.89f};

Q701RBossWork& W(const Task* task) { return *Q701RWorkOf(task); }

// Hover, dash, teleport, deflection and volley each set this on entry and do not clear it, which
// closes any window an earlier state left open.
void Guard(Task* task) { W(task).flags |= kQ701RGuarded; }

void OpenFight(Task* task) {
    TaskWork* tw = task->work;
    Q701RBossWork& w = W(task);
    // The whole count and the life gauge made at the end of the opening use the same 4, so a
    // change to one has to reach all three.
    w.hitPoints = 4.0f;
    w.wholeHitPoints = 4;
    w.flags = 0;
    w.passCount = w.stateCount = 0;
    w.volleyChance = Q701RLevelTable[4].volleyChance;
    w.missileCount = Q701RLevelTable[4].missileCount;
    ResetQ701RMissileCount();
    tw->rotation = {0, 0, 0};
    // Position, orbit point and destination start equal, so no leftover target pulls the boss away
    // during the opening.
    tw->position = w.orbitPoint = w.destination = kStartPoint;
    w.velocity = {0.0f, 0.0f, 0.0f};
    w.tiltX = w.tiltZ = 0;
    w.ground = w.previousGround = kQ701RGroundStart;
    w.bodyGhosts = 0;
    FillQ701RPoseRing(task);
    ResetQ701RHandRings();
    StartQ701ROrbit(task);
    w.bobOffset = 0.0f;
    w.bobSpeed = 0.1f;
    w.bobDamping = 0.0f;
    w.wobbleAmplitude = 4.0f;
    for (int i = 0; i < 3; ++i) {
        w.wobblePhases[i] = 0;
        // With 65536 units to a full turn, 364 is about 2 degrees a step, or some 180 steps for a
        // cycle.
        w.wobbleSteps[i] = 364;
    }
    SetQ701RPartSpheres(task, true);
    SetQ701RPartSphereDamage(task, false);
    Q701RFightStartTime = Q701RTimeStamp();
    // This has to follow the wipe of flags above. The flag holds until the opening's leaving step
    // clears it.
    w.flags |= kQ701RNoTurn;
    SetCameraChaseParams(tw, 30.0f, 40.0f, 240);
    SetCameraMode(52, 0);
    SetQ701RMotion(task, 0);
    CreateQ701RFlames(w.thrusterPoints, w.thrusterDirections);
}

} // namespace

// The position in this table is the state number, so the order must match the state constants.
// Entries 7 and 8 share one function.
void (*const Q701RStateTable[kQ701RStateCount + 1])(Task*) = {
    Q701RStateOpening, Q701RStateHover, Q701RStateDash,  Q701RStateTeleport, Q701RStateDeflect, Q701RStateVolley,
    Q701RStateLunge,   Q701RStateBalls, Q701RStateBalls, Q701RStateHit,      Q701RStateDefeat,
    // The twelfth entry, which no request selects.
    Q701RStateHover,
};

void Q701RStateOpening(Task* task) {
    TaskWork* tw = task->work;
    // These calls are repeated for as long as the opening lasts; the leaving step below turns the
    // timer and the controls back on in its own call.
    SetCameraPerspective(10012);
    StopStageTimer();
    DisableControl();
    if (tw->subMode == 0) {
        OpenFight(task);
        tw->subMode = 1;
    } else if (tw->subMode == 1 && BossIntroCameraDone) {
        tw->subMode = kQ701RLeaving;
    }
    if (tw->subMode == kQ701RLeaving) {
        W(task).flags &= ~kQ701RNoTurn;
        StartStageTimer();
        EnableControl();
        CreateBossLifeGauge(0, 0, 4);
        ResetQ701RCamera();
        SetQ701RCameraFocus(&tw->position);
        SetCameraMode(55, 0);
        SetQ701RCameraSubMode(0);
        RequestQ701RState(task, kQ701RHover);
    }
    MoveQ701R(task);
}

void Q701RStateHover(Task* task) {
    TaskWork* tw = task->work;
    Q701RBossWork& w = W(task);
    MoveQ701R(task);
    if (tw->subMode == 0) {
        w.flags = (w.flags & ~kQ701RHovering) | kQ701RTilt | kQ701RSway;
        SetQ701RMotion(task, 0);
        SetQ701RBodyEntryGuard(task, false);
        Guard(task);
        SetQ701RPartSpheres(task, true);
        SetQ701RPartSphereDamage(task, false);
        // Coming back from a dash or a deflection keeps the count, so a dodged shot does not
        // restart the wait for the next action.
        if (w.previousState != kQ701RDash && w.previousState != kQ701RDeflect) w.stateCount = 0;
        tw->subMode = 1;
    }
    if (tw->subMode == 1) {
        if (w.stateCount > 199) {
            w.stateCount = 0;
            if (Random01() <= w.volleyChance) {
                // Each volley makes the next less likely: a chance of 0.5 would drop to 0.4, then
                // to 0.32.
                w.volleyChance *= 0.8f;
                RequestQ701RState(task, kQ701RVolley);
                tw->subMode = kQ701RLeaving;
                return;
            }
            // A dash away from a shot sets this flag. The pattern then starts over, but only when
            // an action is really chosen: a volley returns earlier and leaves the flag set.
            if (w.flags & kQ701RRestart) {
                w.flags &= ~kQ701RRestart;
                w.patternPosition = 0;
            }
            ChooseQ701RAction(task);
            // If the choice is to hover again, the step stays 1 and the count climbs from 0 once
            // more.
            if (w.requestedState != kQ701RHover) tw->subMode = kQ701RLeaving;
        }
        // The step is tested again so that a shot cannot override the state requested just above.
        // An even chance then decides between waiting to dash and deflecting.
        if (tw->subMode == 1 && Q701RLockedShot(task) != nullptr) {
            if (Random01() < 0.5f) {
                SetQ701RBodyEntryGuard(task, true);
                tw->subMode = 2;
                return;
            }
            RequestQ701RState(task, kQ701RDeflect);
            tw->subMode = kQ701RLeaving;
        }
        SteerQ701RToOrbit(task);
        TurnQ701RTowardAim(task);
    } else if (tw->subMode == 2) {
        // 900 is 30 squared. A shot that has gone also triggers the dash, and testing for it first
        // means the distance is asked only while there is one.
        if (Q701RLockedShot(task) == nullptr || Q701RShotDistanceSquared(task) <= 900.0f) {
            RequestQ701RState(task, kQ701RDash);
            w.flags |= kQ701RRestart;
            tw->subMode = kQ701RLeaving;
        }
        SteerQ701RToOrbit(task);
        TurnQ701RTowardAim(task);
    }
}

void Q701RStateDash(Task* task) {
    TaskWork* tw = task->work;
    Q701RBossWork& w = W(task);
    DetachLinkedObjectDropped(task);
    MoveQ701R(task);
    // The speed is 6 percent of the remaining gap, so the dash eases in: a gap of 100 gives 6, a
    // gap of 50 gives 3.
    w.velocity.x = (w.destination.x - tw->position.x) * 0.06f;
    w.velocity.z = (w.destination.z - tw->position.z) * 0.06f;
    StepQ701RYawToAim(task, 1456);
    switch (tw->subMode) {
    case 0:
        w.flags = (w.flags & ~kQ701RHovering) | kQ701RGhosts;
        SetQ701RBodyEntryGuard(task, true);
        Guard(task);
        SetQ701RPartSpheres(task, false);
        SetQ701RDashPoint(task);
        Q701RSoundAtBoss(task, 518);
        tw->subMode = 1;
        break;
    case 1: {
        w.bobOffset = 0.0f;
        const float dx = w.destination.x - tw->position.x, dz = w.destination.z - tw->position.z;
        // Arrival needs both a horizontal gap of at most 10 units, 100 being its square, and a
        // height exactly equal to the ground value.
        if (dx * dx + dz * dz <= 100.0f && tw->position.y == w.ground) {
            SetQ701RFlameMode(1);
            // The last vertical step becomes the bob's starting speed, so the motion of the
            // landing carries over into a damped bounce.
            w.bobSpeed = tw->position.y - w.previousPosition.y;
            w.bobDamping = 0.115f;
            w.flags &= ~kQ701RGhosts;
            tw->subMode = 2;
        }
        break;
    }
    case 2:
        // The next action waits until the trail of body ghosts has run out.
        if (w.bodyGhosts == 0) {
            ChooseQ701RAction(task);
            tw->subMode = kQ701RLeaving;
        }
        break;
    default:
        break;
    }
    if (tw->subMode == kQ701RLeaving) {
        StartQ701ROrbit(task);
        SetQ701RFlameMode(2);
        w.flags &= ~kQ701RGhosts;
        SetQ701RPartSpheres(task, true);
    }
}

void Q701RStateTeleport(Task* task) {
    TaskWork* tw = task->work;
    Q701RBossWork& w = W(task);
    DetachLinkedObjectDropped(task);
    switch (tw->subMode) {
    case 0:
        w.flags |= kQ701RGhosts | kQ701RDenseGhosts;
        SetQ701RBodyEntryGuard(task, true);
        Guard(task);
        SetQ701RPartSpheres(task, false);
        SetQ701RTeleportPoint(task);
        w.stepTimer = 0;
        Q701RSoundAtBoss(task, 518);
        tw->subMode = 1;
        break;
    case 1:
        MoveQ701R(task);
        TurnQ701RTowardAim(task);
        if (++w.stepTimer == 8) {
            // The ghost is spawned before the position changes, so it is made while the boss is
            // still at the old place. The remainder keeps the index inside the action table.
            SpawnQ701RFadingGhost(task, &Q701RActionTable[w.motion.current % kQ701RActionCount]);
            w.flags = (w.flags & ~(kQ701RGhosts | kQ701RDenseGhosts)) | kQ701RHovering;
            tw->position = w.destination;
            SetQ701RCameraSubMode(1);
            w.stepTimer = 0;
            tw->subMode = 2;
        }
        break;
    case 2:
        // MoveQ701R is not called in this step, so the boss stays at its new point for 40 calls.
        // The hovering flag survives the leaving step; the entries of hover and dash clear it.
        if (++w.stepTimer == 40) {
            ChooseQ701RAction(task);
            tw->subMode = kQ701RLeaving;
        }
        break;
    default:
        break;
    }
    if (tw->subMode == kQ701RLeaving) {
        w.flags &= ~(kQ701RGhosts | kQ701RDenseGhosts);
        SetQ701RPartSpheres(task, true);
    }
}

void Q701RStateDeflect(Task* task) {
    TaskWork* tw = task->work;
    Q701RBossWork& w = W(task);
    MoveQ701R(task);
    SteerQ701RToOrbit(task);
    TurnQ701RTowardAim(task);
    // Once the shot has been struck in step 3 the distance no longer matters, so later steps do
    // not ask for it.
    const float d2 = tw->subMode <= 3 ? Q701RShotDistanceSquared(task) : 0.0f;
    switch (tw->subMode) {
    case 0:
        SetQ701RBodyEntryGuard(task, true);
        Guard(task);
        tw->subMode = 1;
        break;
    case 1:
        if (d2 <= 10000.0f) {
            w.deflectSide = 2;
            const Task* shot = Q701RLockedShot(task);
            // A result of 2 selects motion 5 with the first hand's ghosts. Any other result, or a
            // missing shot, selects motion 4 with the second hand's.
            if (shot != nullptr && IsPointBehindQ701R(task, &shot->work->position) == 2) {
                SetQ701RMotion(task, 5);
                w.flags |= kQ701RHandGhosts0;
            } else {
                SetQ701RMotion(task, 4);
                w.flags |= kQ701RHandGhosts1;
            }
            tw->subMode = 2;
        }
        break;
    case 2:
        BossMotionStatus &= static_cast<uint8_t>(~kMotionStatusHeld);
        if (w.motion.current == 4 || w.motion.current == 5) tw->subMode = 3;
        break;
    case 3:
        if (d2 <= 36.0f) {
            DeflectLockedShot(task);
            // The wrapped bit is cleared at contact, 6 units or nearer, so the next step ends on a
            // wrap that comes after it and not on a stale one.
            BossMotionStatus &= static_cast<uint8_t>(~kMotionStatusWrapped);
            tw->subMode = 4;
        }
        break;
    case 4:
        if (BossMotionStatus & kMotionStatusWrapped) {
            StartQ701ROrbit(task);
            RequestQ701RState(task, kQ701RHover);
            tw->subMode = kQ701RLeaving;
        }
        break;
    default:
        break;
    }
    if (tw->subMode == kQ701RLeaving) w.flags &= ~(kQ701RHandGhosts0 | kQ701RHandGhosts1);
}

void Q701RStateVolley(Task* task) {
    TaskWork* tw = task->work;
    Q701RBossWork& w = W(task);
    MoveQ701R(task);
    switch (tw->subMode) {
    case 0:
        SetQ701RBodyEntryGuard(task, false);
        Guard(task);
        SetQ701RPartSpheres(task, true);
        SetQ701RPartSphereDamage(task, false);
        SetQ701RCameraSubMode(2);
        w.stepTimer = 0;
        tw->subMode = 1;
        break;
    case 1:
        // 5461 of 65536 units is 30 degrees: no missile leaves until the camera's yaw gap is that
        // small.
        if (GetQ701RCameraYawGap() <= 5461) {
            SetQ701RCameraExtraHeight(10.0f);
            tw->subMode = 2;
        }
        break;
    case 2: {
        if (Q701RLockedShot(task) != nullptr) RequestQ701RState(task, kQ701RHover);
        // One missile leaves on every tenth tick. The test of the count also keeps the division
        // below from dividing by zero.
        if (w.stepTimer % 10 == 0 && w.missileCount > 0) {
            const int32_t k = w.stepTimer / 10;
            // The fan starts at 30 degrees and stops short of 150: four missiles leave at 30, 60,
            // 90 and 120.
            const float degrees = static_cast<float>(k) / static_cast<float>(w.missileCount) * 120.0f + 30.0f;
            const auto pitch = static_cast<int32_t>(degrees * 65536.0f / 360.0f);
            const int32_t yaw = tw->rotation.y;
            // This is a unit direction scaled to a speed of 3. At 90 degrees the cosine is 0 and
            // the missile goes straight up; past that the horizontal part reverses.
            const Vec3 v{kvSin(-yaw) * kvCos(pitch) * 3.0f, kvSin(pitch) * 3.0f, kvCos(-yaw) * kvCos(pitch) * 3.0f};
            CreateQ701RMissile(&tw->position, &v, yaw);
            Q701RSoundAtBoss(task, 510);
        }
        // Four missiles give 40 ticks, so ten ticks pass from the last launch at tick 30 until the
        // state ends.
        if (++w.stepTimer >= w.missileCount * 10) {
            StartQ701ROrbit(task);
            ChooseQ701RAction(task);
            tw->subMode = kQ701RLeaving;
        }
        if (!(w.flags & kQ701RNoTurn)) TurnQ701RTowardAim(task);
        break;
    }
    default:
        break;
    }
    if (tw->subMode == kQ701RLeaving) {
        SetQ701RCameraSubMode(0);
        SetQ701RCameraExtraHeight(0.0f);
    }
}
