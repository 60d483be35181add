// Q701R's lunge, its energy-ball throws, the hit reaction and the defeat
// that ends the stage.
#include <algorithm>
#include <cmath>

#include "bosses/common/boss_actions.h"
#include "bosses/robots/q701r/q701r.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/sound/sound_effects.h"

namespace {

// Returns a reference by dereferencing the work pointer unchecked, so the boss task must already
// have its work record when a state function runs.
Q701RBossWork& W(const Task* task) { return *Q701RWorkOf(task); }

// The lunge's move: along x and z by the velocity, then the height.
void LungeMove(Task* task) {
    Q701RBossWork& w = W(task);
    task->work->position.x += w.velocity.x;
    task->work->position.z += w.velocity.z;
    SettleQ701RHeight(task);
}

void ScaleVelocity(Q701RBossWork& w, float f) {
    w.velocity.x *= f;
    w.velocity.z *= f;
}

// The velocity is set before the speed is cut by 5%, so a cut made here can first show in the
// velocity of the next call. Sub-mode 5 calls this 60 times, which leaves about 4.6% of the
// starting speed.
void LungeRun(Task* task) {
    Q701RBossWork& w = W(task);
    SetQ701RVelocityFromYaw(task);
    w.lungeSpeed *= 0.95f;
}

// The lunge's steps after its entry, by sub-mode.
void LungeStep(Task* task) {
    TaskWork* tw = task->work;
    Q701RBossWork& w = W(task);
    // The frame is read once, before the switch, so a motion requested in a case below is not
    // reflected in it until the next call.
    const float frame = w.motion.frame;
    switch (tw->subMode) {
    case 1:
        ScaleVelocity(w, 0.9f);
        StepQ701RYawToAim(task, 1456);
        // Angles count 65536 to the full turn, so 5462 is about 30 degrees, and the turn step of
        // 1456 is about 8 degrees. The lunge does not go on to its next motion until the camera
        // gap is below that limit, however many passes it takes.
        if (GetQ701RCameraYawGap() < 5462) {
            SetQ701RMotion(task, 1);
            w.deflectSide = 1;
            w.flags |= kQ701RHandGhosts0 | kQ701RHandGhosts1;
            tw->subMode = 2;
        }
        break;
    case 2:
        ScaleVelocity(w, 0.9f);
        StepQ701RYawToAim(task, 1456);
        // The held bit is cleared on each pass until the requested motion 1 has become the current
        // one. The cast is needed because ~ promotes the status byte to int.
        BossMotionStatus &= static_cast<uint8_t>(~kMotionStatusHeld);
        if (w.motion.current == 1) {
            w.leadFactor = 5.0f;
            w.flags |= kQ701RAimAhead;
            w.stepTimer = 0;
            SetQ701RPartSphereAttribute(task, 0x10);
            tw->subMode = 3;
        }
        break;
    case 3:
        ScaleVelocity(w, 0.95f);
        StepQ701RYawToAim(task, 1456);
        if (frame >= 75.0f) {
            SetQ701RCameraSubMode(3);
            SetQ701RFlameMode(1);
            w.leadFactor = 25.0f;
            const float dx = w.predictedPoint.x - tw->position.x, dz = w.predictedPoint.z - tw->position.z;
            // The factor is 1/34, so a predicted point 340 units away gives a speed of -10. The
            // minus sign agrees with LaunchQ701RBall, where forward is minus the cosine and sine
            // of the yaw. The distance is measured once here, and later passes work from this
            // speed.
            w.lungeSpeed = -std::sqrt(dx * dx + dz * dz) * 0.029411765f;
            tw->subMode = 4;
        }
        break;
    case 4:
        SetQ701RVelocityFromYaw(task);
        // The turn step drops from about 8 degrees to half a degree, so once the run has begun the
        // boss can barely correct its course. The speed is not reduced in this sub-mode; the decay
        // starts with LungeRun in the next one.
        StepQ701RYawToAim(task, 91);
        PlaySound3D(509, task->work, 1, 0, 4);
        if (frame >= 80.0f) w.flags |= kQ701RBeam;
        // The timer restarts for the 60 passes of sub-mode 5. From here until the leaving block
        // sets kQ701RGuarded again, Q701RStateLunge no longer deflects a locked shot.
        if (frame >= 99.0f) {
            w.stepTimer = 0;
            // The guard is down: a locked shot now hurts it.
            w.flags &= ~kQ701RGuarded;
            SetQ701RShieldFade(0);
            SetQ701RCameraSubMode(4);
            tw->subMode = 5;
        }
        break;
    case 5:
        LungeRun(task);
        PlaySound3D(509, task->work, 1, 0, 4);
        if (++w.stepTimer == 60) {
            w.flags &= ~kQ701RBeam;
            SetQ701RFlameMode(2);
            SetQ701RPartSphereDamage(task, false);
            SetQ701RPartSphereAttribute(task, 0x01);
            SetQ701RMotion(task, 2);
            tw->subMode = 6;
        }
        break;
    case 6:
        LungeRun(task);
        BossMotionStatus &= static_cast<uint8_t>(~kMotionStatusHeld);
        if (w.motion.current == 2) {
            // The wrapped bit is cleared as motion 2 takes over, because sub-mode 8 waits for that
            // bit. A wrap left from the earlier motion would otherwise end the lunge too soon.
            BossMotionStatus &= static_cast<uint8_t>(~(kMotionStatusHeld | kMotionStatusWrapped));
            tw->subMode = 7;
        }
        break;
    case 7:
        LungeRun(task);
        if (frame >= 45.0f) {
            // LungeMove still runs during sub-mode 8, so the velocity has to be zeroed here to
            // stop the boss while it turns.
            w.velocity.x = w.velocity.z = 0.0f;
            tw->subMode = 8;
        }
        break;
    case 8:
        TurnQ701RTowardAim(task);
        if (BossMotionStatus & kMotionStatusWrapped) {
            // The next action is chosen before the sub-mode becomes kQ701RLeaving. The caller
            // tests for leaving after this step, so its cleanup runs within the same call.
            StartQ701ROrbit(task);
            ChooseQ701RAction(task);
            tw->subMode = kQ701RLeaving;
        }
        break;
    default:
        break;
    }
}

} // namespace

// Each call moves first with the velocity left by the previous call, then runs the entry or a
// step, then the cleanup. The entry falls through into sub-mode 1 within one call. A call that
// arrives with the sub-mode already set to kQ701RLeaving skips the movement and steps and does
// just the cleanup.
void Q701RStateLunge(Task* task) {
    TaskWork* tw = task->work;
    Q701RBossWork& w = W(task);
    if (tw->subMode != kQ701RLeaving) LungeMove(task);
    if (tw->subMode == 0) {
        SetQ701RCameraSubMode(2);
        w.flags &= ~(kQ701RTilt | kQ701RSway);
        SetQ701RBodyEntryGuard(task, false);
        w.flags |= kQ701RGuarded;
        SetQ701RPartSpheres(task, true);
        SetQ701RPartSphereDamage(task, true);
        SetQ701RShieldFade(1);
        PlaySound(519, nullptr, 0, 0);
        tw->subMode = 1;
    }
    if (tw->subMode != kQ701RLeaving) {
        // The step comes before the shot test, so the pass that drops the guard in sub-mode 4
        // already lets a shot through. The distance is compared squared: 1225 stands for 35 units.
        LungeStep(task);
        // While still guarded a locked shot that comes close is thrown back.
        if ((w.flags & kQ701RGuarded) && Q701RLockedShot(task) != nullptr && Q701RShotDistanceSquared(task) <= 1225.0f)
            DeflectLockedShot(task);
    }
    // On the normal path some of this was already done by sub-mode 5. It is repeated because the
    // state can be told to leave from an earlier sub-mode, when the beam, the aim-ahead flag or
    // the part spheres' damage may still be on.
    if (tw->subMode == kQ701RLeaving) {
        SetQ701RFlameMode(2);
        w.flags = (w.flags & ~(kQ701RBeam | kQ701RHandGhosts0 | kQ701RHandGhosts1 | kQ701RAimAhead)) | kQ701RTilt |
                  kQ701RSway;
        SetQ701RCameraSubMode(0);
        SetQ701RShieldFade(0);
        SetQ701RPartSphereDamage(task, false);
        SetQ701RPartSphereAttribute(task, 0x01);
        w.flags |= kQ701RGuarded;
    }
}

namespace {

void BallStep(Task* task) {
    TaskWork* tw = task->work;
    Q701RBossWork& w = W(task);
    const float frame = w.motion.frame;
    switch (tw->subMode) {
    case 1:
        // The entry zeroes the timer and runs this step in the same call, so the wind-up motion is
        // requested on the 40th call, counting the entry.
        if (++w.stepTimer == 40) {
            SetQ701RMotion(task, 3);
            tw->subMode = 2;
        }
        break;
    case 2:
        BossMotionStatus &= static_cast<uint8_t>(~kMotionStatusHeld);
        // For the first ball this waits until motion 3 takes over. For later balls motion 3 is
        // still current, so the new ball is made on the first pass here.
        if (w.motion.current == 3) {
            // The ball keeps the address of ballPoint and reads it until it is launched, so it
            // follows the point as the boss moves. Creation can fail and give null, which the mode
            // and launch calls below accept.
            w.ball = CreateQ701RBall(&w.ballPoint);
            tw->subMode = 3;
        }
        break;
    case 3:
        if (frame >= 23.0f) {
            SetQ701RBallMode(w.ball, 1);
            w.wobbleAmplitude = 5.0f;
            w.wobbleSteps[0] = 18204;
            tw->subMode = 4;
        }
        break;
    case 4:
        EmitQ701RChargeParticles(&w.ballPoint);
        if (frame >= 35.0f) {
            // The count drops before the throw, so from here to sub-mode 7 a count of 0 means that
            // this ball is the last one.
            --w.ballsLeft;
            w.leadFactor = 10.0f;
            w.flags |= kQ701RAimAhead | kQ701RFrozen;
            // The last ball is held back for restTime passes with kQ701RFrozen set: a restTime of
            // 30 gives 30 passes in sub-mode 5. For the other balls the timer is 0, and sub-mode 5
            // ends on its first pass.
            w.stepTimer = w.ballsLeft == 0 ? static_cast<int32_t>(w.restTime) : 0;
            tw->subMode = 5;
        }
        break;
    case 5:
        EmitQ701RChargeParticles(&w.ballPoint);
        if (--w.stepTimer < 1) {
            w.flags &= ~kQ701RFrozen;
            tw->subMode = 6;
        }
        break;
    case 6:
        EmitQ701RChargeParticles(&w.ballPoint);
        if (frame >= 42.0f) {
            if (w.ballsLeft == 0) {
                LaunchQ701RBall(task, w.restTime + 40.0f);
                // After the last throw the boss stops following its aim, since Q701RStateBalls
                // skips the turn while kQ701RNoTurn is set. The flag stays until the state leaves.
                w.flags = (w.flags & ~kQ701RAimAhead) | kQ701RNoTurn;
            } else {
                LaunchQ701RBall(task, 60.0f);
            }
            // The boss lets go of the ball here. From now on the ball's own exec moves it and
            // frees its task.
            w.ball = nullptr;
            w.wobbleAmplitude = 4.0f;
            w.wobbleSteps[0] = 364;
            tw->subMode = 7;
        }
        break;
    case 7:
        if (frame >= 60.0f) {
            if (w.ballsLeft > 0) {
                // Rewinding to frame 23 rather than 0 skips the start of the motion for the
                // following balls. Sub-mode 3 waits for that same frame, so it passes at once.
                w.motion.frame = 23.0f;
                tw->subMode = 2;
            } else {
                tw->subMode = 8;
            }
        }
        break;
    case 8:
        if (w.motion.current == 0) {
            w.stepTimer = 0;
            tw->subMode = 9;
        }
        break;
    case 9:
        if (++w.stepTimer == 120) {
            StartQ701ROrbit(task);
            SetQ701RCameraSubMode(0);
            ChooseQ701RAction(task);
            tw->subMode = kQ701RLeaving;
        }
        break;
    default:
        break;
    }
}

} // namespace

void Q701RStateBalls(Task* task) {
    TaskWork* tw = task->work;
    Q701RBossWork& w = W(task);
    if (tw->subMode != kQ701RLeaving) {
        MoveQ701R(task);
        if (!(w.flags & kQ701RNoTurn)) TurnQ701RTowardAim(task);
    }
    if (tw->subMode == 0) {
        SetQ701RCameraSubMode(5);
        SetQ701RBodyEntryGuard(task, true);
        w.flags |= kQ701RGuarded;
        w.stepTimer = 0;
        // Mode kQ701RBall throws a single ball; any other mode that uses this state throws a
        // volley of seven.
        w.ballsLeft = tw->mode == kQ701RBall ? 1 : 7;
        tw->subMode = 1;
    }
    if (tw->subMode != kQ701RLeaving) BallStep(task);
    // Tested after BallStep, so the charging sound starts on the pass that enters sub-mode 4 and
    // is no longer requested on the pass that moves on to 6.
    if (tw->subMode == 4 || tw->subMode == 5) {
        const Vec3& p = tw->position;
        PlaySoundAt(516, tw, 1, 0, 4, p.x, p.y, p.z);
    }
    if (tw->subMode == kQ701RLeaving) {
        w.flags &= ~(kQ701RAimAhead | kQ701RFrozen | kQ701RNoTurn);
        w.wobbleAmplitude = 4.0f;
        w.wobbleSteps[0] = 364;
        SetQ701RCameraSubMode(0);
    }
}

void Q701RStateHit(Task* task) {
    TaskWork* tw = task->work;
    Q701RBossWork& w = W(task);
    if (tw->subMode != kQ701RLeaving) MoveQ701R(task);
    if (tw->subMode == 0) {
        SetQ701RBodyEntryGuard(task, true);
        w.flags |= kQ701RGuarded;
        SetQ701RPartSpheres(task, true);
        SetQ701RPartSphereDamage(task, false);
        w.flags = (w.flags & ~kQ701RSway) | kQ701RNoTurn;
        // Whole hit points choose the row, limited to the five rows 0 to 4: 7 points use row 4,
        // and a negative count uses row 0. The volley chance and missile count therefore change as
        // the boss loses health.
        const int32_t row = std::clamp(w.wholeHitPoints, 0, 4);
        w.volleyChance = Q701RLevelTable[row].volleyChance;
        w.missileCount = Q701RLevelTable[row].missileCount;
        w.motion.current = 1;
        w.motion.requested = 7;
        PlaySound(512, nullptr, 0, 0);
        PlaySound(513, nullptr, 0, 0);
        CreateQ701RSmoke(&tw->position);
        // Both tests are needed: until motion 7 is current, the frame still belongs to the earlier
        // motion and could already be past 64.
        tw->subMode = 1;
    } else if (tw->subMode == 1 && w.motion.frame >= 64.0f && w.motion.current == 7) {
        SetQ701RMotion(task, 0);
        RequestQ701RState(task, kQ701RHover);
        tw->subMode = kQ701RLeaving;
    }
    if (tw->subMode == kQ701RLeaving) {
        w.patternPosition = 0;
        w.flags = (w.flags & ~kQ701RNoTurn) | kQ701RSway;
    }
}

namespace {

// The explosions of the defeat: a glow and a sparkle when the interval is 0
// or divides the timer, and now and then a bang.
void DefeatBurst(Task* task, int32_t interval) {
    Q701RBossWork& w = W(task);
    // The zero test must come first, as it keeps the modulo from dividing by zero.
    if (interval != 0 && w.stepTimer % interval != 0) return;
    SpawnQ701RGlow(&task->work->position, 80.0f);
    SpawnQ701RSparkle(&task->work->position, 20.0f);
    if (Random01() <= 0.5f) Q701RSoundAtBoss(task, 26);
}

void DefeatStep(Task* task) {
    TaskWork* tw = task->work;
    Q701RBossWork& w = W(task);
    switch (tw->subMode) {
    case 1:
        if (--w.stepTimer < 1) {
            w.stepTimer = 200;
            tw->subMode = 2;
        }
        break;
    case 2:
        if (w.passCount % 4 == 0) SpawnQ701RFlatSpark(&tw->position, 10.0f);
        // The interval is a fifth of the timer, so bursts crowd together as it runs down: 40 at
        // 200, 20 at 100. From 9 down the interval is 1 or 0, and each pass bursts.
        DefeatBurst(task, w.stepTimer * 40 / 200);
        // Every 20 passes the boss gets a new random drift of at most half a unit on each axis.
        if (w.stepTimer % 20 == 0) {
            w.velocity.x = Random01() - 0.5f;
            w.velocity.z = Random01() - 0.5f;
        }
        if (--w.stepTimer < 1) {
            SetQ701RCameraSubMode(6);
            // Control stays off through the rest of the defeat, until Q701RStateDefeat gives it
            // back after StageClear.
            DisableControl();
            FreeQ701RFlames();
            w.stepTimer = 0;
            tw->subMode = 3;
        }
        break;
    case 3:
        SpawnQ701RFlatSpark(&tw->position, 10.0f);
        // Here the timer counts up and the interval is a sixth of it, so the bursts thin out
        // again: each pass up to 11, then every second pass, and so on.
        DefeatBurst(task, w.stepTimer * 30 / 180);
        if (++w.stepTimer == 180) {
            w.flags &= ~kQ701RGhosts;
            SetQ701RCameraSubMode(7);
            w.stepTimer = 0;
            tw->subMode = 4;
        }
        break;
    case 4:
        SpawnQ701RFlatSpark(&tw->position, 10.0f);
        if (++w.stepTimer == 200) tw->subMode = 5;
        break;
    case 5:
        StageClear();
        tw->subMode = kQ701RLeaving;
        break;
    default:
        break;
    }
}

} // namespace

void Q701RStateDefeat(Task* task) {
    TaskWork* tw = task->work;
    Q701RBossWork& w = W(task);
    if (tw->subMode != kQ701RLeaving) MoveQ701R(task);
    if (tw->subMode == 0) {
        SetQ701RCameraSubMode(2);
        w.flags = (w.flags & ~(kQ701RTilt | kQ701RSway)) | kQ701RGhosts;
        SetQ701RMotion(task, 8);
        w.stepTimer = 200;
        EndQ701RMissiles();
        StopStageTimer();
        tw->subMode = 1;
        // Returning here keeps the entry pass out of the countdown, so sub-mode 1 lasts the full
        // 200 calls.
        return;
    }
    // DefeatStep may change the sub-mode, so the old value is kept. The sound test pairs it with
    // the new timer, so it also sounds on the passes that end sub-modes 2 and 3, where the timer
    // has just been set to 0.
    const uint8_t before = tw->subMode;
    DefeatStep(task);
    if (before >= 2 && before <= 4 && w.stepTimer % 60 == 0) Q701RSoundAtBoss(task, 513, -16);
    // The stage is cleared; the state never leaves, and its leaving step
    // gives the control back.
    if (tw->subMode == kQ701RLeaving && before == 5) {
        // Control returns just once: on the next call the saved sub-mode is already kQ701RLeaving,
        // not 5.
        EnableControl();
        w.flags &= ~kQ701RGhosts;
    }
}
