// ZERO's attacks: walking, turning, the knock-back recoil, the eye laser,
// the chained punch, the jump attack and the spinning attack.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "bosses/common/boss_actions.h"
#include "bosses/robots/model_files/zero_model_file.h"
#include "bosses/robots/zero/zero.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/common/object_helpers.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

namespace {

// Runs ZERO's movement and attack states, one function per state, called once a pass while that
// state is current. A state first lets MoveZero apply the velocity left by the pass before, then
// acts on the step held in subMode. Asking for another state sets subMode to kZeroLeaving, so any
// block after the switch tidies up in that same call; the block also runs when a hit cuts the
// state short. The states share speed, timer, phase and target through ZeroWork, and the target's
// angle and distance are already worked out when they run.
constexpr float kMaxSpeed = 1.25f;

ZeroWork& W(const Task* task) { return *ZeroWorkOf(task); }

// Null when the task has no collision record or too few entries, so Enable and Arm then do
// nothing; i must not be negative.
CollisionEntry* Entry(Task* task, int i) {
    CollisionInfo* c = task->work->collision;
    return c != nullptr && i < c->entryCount ? &c->entries[i] : nullptr;
}
void Enable(Task* task, int i, bool on) {
    if (CollisionEntry* e = Entry(task, i)) e->flags = on ? e->flags & ~kEntryDisabled : e->flags | kEntryDisabled;
}
void Arm(Task* task, int i, bool on) {
    if (CollisionEntry* e = Entry(task, i))
        e->damage = on ? e->damage | kDamageAttackMask : e->damage & static_cast<uint8_t>(~kDamageAttackMask);
}

void PositionalSound(Task* task, int32_t sound) {
    const Vec3& p = task->work->position;
    PlaySoundAtPos(sound, task->work, 1, 0, p.x, p.y, p.z);
}

bool MotionIs(Task* task, uint16_t m) { return W(task).motion.current == m; }

// The yaw turned toward the target by at most `step`, the speed clamped.
void Advance(Task* task, float speedChange) {
    ZeroWork& w = W(task);
    // From rest, at 0.04 a pass, the limit is reached on the 32nd pass. A negative change brakes
    // to a stop but not into reverse.
    w.forwardSpeed = std::clamp(w.forwardSpeed + speedChange, 0.0f, kMaxSpeed);
    SetZeroVelocityFromYaw(task);
    // 728 of the 65536 units in a full turn is about 4 degrees a pass. The velocity was set just
    // before, so the new heading reaches it on the next pass.
    TurnZeroTowardTarget(task, 728);
}

// The upper body twists by the turn still to make.
void TwistUpperBody(int32_t remaining) {
    // The node belongs to the model file, so the twist stays until it is written again. It is
    // negated as the drawn yaw is.
    if (ObjectNode* n = ZeroFileNode(kZeroTwistNode)) n->rotation[1] = -remaining;
}

int32_t MoveToward(int32_t value, int32_t goal, int32_t step) { return value + std::clamp(goal - value, -step, step); }

} // namespace

void ZeroWalkStep(Task* task) { Advance(task, 0.04f); }

// targetDistance is squared, so 2500 means 50 units. Within that ZERO brakes by 0.1 a pass, from
// full speed to rest in 13 passes.
void ZeroApproachStep(Task* task) { Advance(task, W(task).targetDistance <= 2500.0f ? -0.1f : 0.04f); }

void ZeroStateWalk(Task* task) {
    TaskWork* tw = task->work;
    ZeroWork& w = W(task);
    MoveZero(task);
    switch (tw->subMode) {
    case 0:
        SetZeroMotion(task, 2);
        PlaySound(816, nullptr, 0, 0);
        tw->subMode = 1;
        break;
    case 1: {
        const float d = w.targetDistance;
        // The limits are squares of 5, 15 and 70 units. ZERO spins closer than 5, jumps from
        // beyond 15 up to 70, and walks on in the two remaining ranges.
        if (d < 25.0f) RequestZeroState(task, kZeroSpin);
        else if (d <= 225.0f || d > 4900.0f) ZeroWalkStep(task);
        else RequestZeroState(task, kZeroJump);
        break;
    }
    default:
        break;
    }
}

void ZeroStateTurn(Task* task) {
    TaskWork* tw = task->work;
    ZeroWork& w = W(task);
    MoveZero(task);
    int32_t& r = w.turnSpeed;
    switch (tw->subMode) {
    case 0:
        r = 0;
        w.turnAmount = 0;
        w.flags |= kZeroKnockBack;
        // In phase 1 a target within 3640 units, about 20 degrees, needs no turn and the laser
        // follows at once.
        if (w.phase == 1 && std::abs(AngleDiff(tw->rotation.y, w.targetAngle)) <= 3640) RequestZeroState(task, kZeroLaser);
        else tw->subMode = 1;
        break;
    case 1: {
        const int32_t d = AngleDiff(tw->rotation.y, w.targetAngle);
        // The upper body leads while the yaw stands still. With d at 10000, r goes 2048, 4096,
        // 6144, 8192, and the remaining 1808 is close enough to end the step.
        r = MoveToward(r, d, 2048);
        if (std::abs(d - r) <= 2048) {
            w.turnAmount = std::abs(r);
            tw->subMode = 2;
        }
        break;
    }
    case 2: {
        const int32_t next = MoveToward(r, 0, 2048);
        // The yaw gains exactly what the twist gives up, so the upper body keeps its heading while
        // the rest comes round: r from 8192 to 6144 adds 2048 to the yaw.
        tw->rotation.y = (tw->rotation.y + r - next) & 0xFFFF;
        r = next;
        if (std::abs(r) < 2048) {
            // Only a turn of a quarter circle or more toward the player's point plays motion 13
            // before the attack.
            if (w.activeTarget == &w.targetPoint && w.turnAmount >= 16384) {
                SetZeroMotion(task, 13);
                tw->subMode = 3;
            } else {
                tw->subMode = 4;
            }
        }
        break;
    }
    case 3:
        TurnZeroTowardTarget(task, 728);
        if (MotionIs(task, 13) && ZeroMotionEnded()) {
            SetZeroMotion(task, 1);
            tw->subMode = 4;
        }
        break;
    case 4:
        RequestZeroState(task, w.phase == 1 ? kZeroLaser : w.phase == 2 ? kZeroJump : kZeroWalk);
        break;
    default:
        break;
    }
    // Without this the twist would stay on the shared node and show in the states that follow,
    // also when a hit ends the turn halfway.
    if (tw->subMode == kZeroLeaving) r = 0;
    TwistUpperBody(r);
}

void ZeroStateRecoil(Task* task) {
    TaskWork* tw = task->work;
    ZeroWork& w = W(task);
    MoveZero(task);
    switch (tw->subMode) {
    case 0: {
        const TaskWork* p = PlayerTaskWorks[0];
        const int32_t a = p != nullptr ? ZeroAngleOf(tw->position.z - p->position.z, tw->position.x - p->position.x)
                                       : tw->rotation.y;
        w.velocity.y = 1.0f;
        // Struck from behind, ZERO turns its back squarely to the player and is thrown forward;
        // otherwise it faces the player and is thrown backward. Both ways carry it away from the
        // player.
        if (std::abs(AngleDiff(tw->rotation.y, a)) >= 16384) {
            tw->rotation.y = (a + 32768) & 0xFFFF;
            w.forwardSpeed = 2.0f;
            SetZeroMotion(task, 11);
        } else {
            tw->rotation.y = a;
            w.forwardSpeed = -2.0f;
            SetZeroMotion(task, 9);
        }
        ReleaseZeroMarker();
        PositionalSound(task, 806);
        PositionalSound(task, 819);
        tw->subMode = 1;
        break;
    }
    case 1:
    case 2:
        SetZeroVelocityFromYaw(task);
        if (w.flags & kZeroBounced) w.forwardSpeed *= 0.8f;
        if (w.flags & kZeroLanded) w.forwardSpeed *= 0.93f;
        // Motion 9 runs on to 10, and 11 to 12, before returning to 0. Waiting for 10 or 12 first
        // keeps a motion 0 still current from before the recoil from ending it early.
        if (tw->subMode == 1 && (MotionIs(task, 10) || MotionIs(task, 12))) {
            tw->subMode = 2;
        } else if (tw->subMode == 2 && MotionIs(task, 0)) {
            w.velocity = {0.0f, 0.0f, 0.0f};
            RequestZeroState(task, kZeroChoose);
        }
        break;
    default:
        break;
    }
    if (tw->subMode == kZeroLeaving) w.velocity = {0.0f, 0.0f, 0.0f};
}

void ZeroStateLaser(Task* task) {
    TaskWork* tw = task->work;
    ZeroWork& w = W(task);
    MoveZero(task);
    const Motion* aim = ZeroActionTable[0].motion;
    const float last = aim != nullptr ? static_cast<float>(aim->frameCount) - 1.0f : 0.0f;
    switch (tw->subMode) {
    case 0:
        w.activeTarget = &w.targetPoint;
        w.flags |= kZeroKnockBack;
        SetZeroMotion(task, 3);
        tw->subMode = 1;
        break;
    case 1:
        // The state moves the frame itself, up to the last one to raise the aim and back to 0 in
        // step 4 to lower it.
        w.motion.frame += 1.0f;
        if (w.motion.frame >= last) {
            w.motion.frame = last;
            SetZeroLaserMode(1);
            w.timer = 240;
            tw->subMode = 2;
        }
        break;
    case 2:
        ZeroApproachStep(task);
        PlaySound3D(817, task, 1, 0, 4);
        if (ZeroLaserHasHit()) {
            CreateZeroMarker();
            PlaySound(818, nullptr, 0, 0);
            // A hit leaves at most 60 passes of beam. With 200 left the timer drops to 60, and the
            // countdown below takes it to 59 in the same pass.
            w.timer = std::min(w.timer, 60);
            tw->subMode = 3;
        }
        if (--w.timer <= 0) tw->subMode = 3;
        break;
    case 3:
        ZeroApproachStep(task);
        PlaySound3D(817, task, 1, 0, 4);
        if (--w.timer <= 0) {
            w.timer = 0;
            SetZeroLaserMode(2);
            tw->subMode = 4;
        }
        break;
    case 4:
        w.motion.frame -= 1.0f;
        if (w.motion.frame > 0.0f) break;
        w.motion.frame = 0.0f;
        if (ZeroLaserHasHit()) {
            Vec3 marker{};
            GetZeroMarkerPoint(&marker);
            const float dx = marker.x - tw->position.x, dz = marker.z - tw->position.z;
            // 400 is 20 units squared. A marker nearer than that is dropped for a jump; a farther
            // one is locked so the punch can aim at it.
            if (dx * dx + dz * dz < 400.0f) {
                ReleaseZeroMarker();
                RequestZeroState(task, kZeroJump);
            } else {
                LockZeroMarker();
                RequestZeroState(task, kZeroPunch);
            }
        } else {
            RequestZeroState(task, kZeroChoose);
        }
        break;
    default:
        break;
    }
    if (tw->subMode == kZeroLeaving) {
        // Raising decideFlag makes the next ZeroStateChoose pick a new phase; without it the old
        // phase is kept.
        if (w.phase == 1) w.decideFlag = 1;
        SetZeroLaserMode(2);
    }
}

void ZeroStatePunch(Task* task) {
    TaskWork* tw = task->work;
    ZeroWork& w = W(task);
    MoveZero(task);
    GetZeroMarkerPoint(&w.markerPoint);
    switch (tw->subMode) {
    case 0:
        SetZeroMotion(task, 4);
        w.velocity = {0.0f, 0.0f, 0.0f};
        // From the next pass on, the target angle follows the marker instead of the player, so the
        // turns in steps 1 and 2 aim at the marker.
        w.activeTarget = &w.markerPoint;
        tw->subMode = 1;
        break;
    case 1:
        TurnZeroTowardTarget(task, 546);
        if (MotionIs(task, 5)) tw->subMode = 2;
        break;
    case 2:
        TurnZeroTowardTarget(task, 546);
        if (w.motion.frame >= 12.0f) {
            ReleaseZeroMarker();
            SetZeroArmState(1);
            tw->subMode = 3;
        }
        break;
    case 3:
        Enable(task, 1, true);
        Arm(task, 1, true);
        if (MotionIs(task, 6)) tw->subMode = 4;
        break;
    case 4:
        // The end of a motion is a shared status bit, so the current motion is checked with it to
        // be sure which one has ended.
        if (MotionIs(task, 6) && ZeroMotionEnded()) {
            SetZeroMotion(task, 7);
            tw->subMode = 5;
        }
        break;
    case 5:
        if (GetZeroArmState() == 0) {
            Enable(task, 1, false);
            Arm(task, 1, false);
            SetZeroMotion(task, 8);
            tw->subMode = 6;
        }
        break;
    case 6:
        if (MotionIs(task, 8) && ZeroMotionEnded()) RequestZeroState(task, kZeroChoose);
        break;
    default:
        break;
    }
    // A punch cut short must not leave the hand sphere able to hurt, nor the aim on the marker.
    if (tw->subMode == kZeroLeaving) {
        if (w.phase == 1) w.decideFlag = 1;
        Enable(task, 1, false);
        Arm(task, 1, false);
        w.activeTarget = &w.targetPoint;
    }
}

void ZeroStateJump(Task* task) {
    TaskWork* tw = task->work;
    ZeroWork& w = W(task);
    MoveZero(task);
    SetZeroHandSphere(0, &w.handPoints[0]);
    SetZeroHandSphere(1, &w.handPoints[1]);
    switch (tw->subMode) {
    case 0:
        // With kZeroNoBounce set, the first touch of the ground ends the fall, and with
        // kZeroKnockBack cleared a strike cannot throw ZERO back in mid-jump.
        w.flags = (w.flags & ~kZeroKnockBack) | kZeroNoBounce;
        w.gravity = -0.025f;
        SetZeroMotion(task, 14);
        // Aims 20 passes ahead of the player's movement. The target point is recomputed before the
        // state runs, so the jump is launched a pass later, in step 1.
        w.leadFactor = 20.0f;
        tw->subMode = 1;
        break;
    case 1: {
        const Vec3* t = w.activeTarget != nullptr ? w.activeTarget : &w.targetPoint;
        const float dx = t->x - tw->position.x, dz = t->z - tw->position.z;
        // A target 50 units away gives a jump of 35, and one within 15 a jump on the spot. Phase 3
        // aims at the arena centre and keeps the full 50.
        float d = std::clamp(std::sqrt(dx * dx + dz * dz), 15.0f, 70.0f);
        if (w.phase != 3) d -= 15.0f;
        const Vec3 landing{tw->position.x - kvCos(tw->rotation.y) * d, tw->position.y,
                           tw->position.z - kvSin(tw->rotation.y) * d};
        const Vec3& p = tw->position;
        PlaySoundAtPos(815, tw, 1, 0, p.x, p.y, p.z);
        // Uses the gravity set in step 0, so that value must be in place first.
        SetZeroVelocityToPoint(task, &landing, 55);
        tw->subMode = 2;
        break;
    }
    case 2:
        if (MotionIs(task, 15)) {
            Enable(task, 1, true);
            Enable(task, 2, true);
            // The bit stays off until DisableZeroHands sets it at the landing; the leaving block
            // sets it too, for a jump cut short.
            if (CollisionEntry* e = Entry(task, 0)) e->push &= static_cast<uint8_t>(~0x01);
            tw->subMode = 3;
        }
        break;
    case 3:
        if (w.flags & (kZeroBounced | kZeroLanded)) {
            w.velocity = {0.0f, 0.0f, 0.0f};
            CreateZeroShockRing(tw);
            StartRumbleTimed(0, 2);
            PositionalSound(task, 806);
            PositionalSound(task, 749);
            DisableZeroHands(task);
            tw->subMode = 4;
        }
        break;
    case 4:
        if (MotionIs(task, 15) && ZeroMotionEnded()) RequestZeroState(task, kZeroChoose);
        break;
    default:
        break;
    }
    if (tw->subMode == kZeroLeaving) {
        // A phase 3 jump leaves the phase as it is, so ZeroStateChoose tests again whether the
        // centre is near enough to spin.
        if (w.phase == 2) w.decideFlag = 1;
        SetZeroLaserMode(2);
        w.gravity = -0.1f;
        w.flags &= ~kZeroNoBounce;
        Enable(task, 1, false);
        Enable(task, 2, false);
        if (CollisionEntry* e = Entry(task, 0)) e->push |= 0x01;
    }
}

void ZeroStateSpin(Task* task) {
    TaskWork* tw = task->work;
    ZeroWork& w = W(task);
    MoveZero(task);
    int32_t& s = w.spinSpeed;
    tw->rotation.y = (tw->rotation.y + s) & 0xFFFF;
    const Vec3 centre{tw->position.x, tw->position.y, tw->position.z};
    switch (tw->subMode) {
    case 0:
        w.forwardSpeed = std::clamp(w.forwardSpeed - 0.1f, 0.0f, kMaxSpeed);
        SetZeroVelocityFromYaw(task);
        s = 0;
        SetZeroCameraMode(4);
        if (w.forwardSpeed <= 0.0f) {
            // During the spin the body does the hurting: its sphere gets the attack bits, the
            // hands go off, and strikes no longer knock ZERO back.
            Enable(task, 0, true);
            Arm(task, 0, true);
            Enable(task, 1, false);
            Enable(task, 2, false);
            SetZeroMotion(task, 16);
            w.flags &= ~kZeroKnockBack;
            SetZeroGlowMode(1);
            SetZeroGlowPoint(&w.handPoints[0]);
            tw->subMode = 1;
        }
        break;
    case 1:
        if (MotionIs(task, 16)) {
            PlaySoundVolume(814, task, 1, 0);
            PlaySoundVolume(813, task, 1, 0);
            tw->subMode = 2;
        }
        break;
    case 2:
        // Gains 3 units a pass up to 509, about 2.8 degrees a pass, which takes 170 passes over
        // steps 2 and 3.
        s = std::clamp(s + 3, 0, 509);
        if (MotionIs(task, 16) && ZeroMotionEnded()) {
            SetZeroOverlayMode(1);
            SetZeroArmState(2);
            w.timer = 500;
            tw->subMode = 3;
        }
        break;
    case 3:
        s = std::min(s + 3, 509);
        // Holds on the last logic pass before drawing, so the effects appear once per drawn frame.
        if (LogicPassesLeft == 0) {
            CreateZeroLightningBolt(&centre, 7.0f);
            if (Random01() < 0.4f) SpawnZeroStaticSparks(&centre, 8.0f, 0.4f);
        }
        if (--w.timer <= 0) tw->subMode = 4;
        break;
    case 4:
        // From 509 the spin takes 73 passes to stop.
        s = std::max(s - 7, 0);
        CreateZeroLightningBolt(&centre, 7.0f);
        if (s == 0) {
            StopSoundById(814);
            SetZeroArmState(3);
            SetZeroGlowMode(2);
            tw->subMode = 5;
        }
        break;
    case 5:
        s = std::max(s - 7, 0);
        CreateZeroLightningBolt(&centre, 7.0f);
        if (GetZeroArmState() == 0) {
            SetZeroOverlayMode(3);
            CloseZeroArmour(task);
            StopSoundById(813);
            SetZeroMotion(task, 1);
            tw->subMode = 6;
        }
        break;
    case 6:
        if (MotionIs(task, 0)) RequestZeroState(task, kZeroChoose);
        break;
    default:
        break;
    }
    if (tw->subMode == kZeroLeaving) {
        // Set without raising decideFlag, so after a full spin the next choice keeps phase 1 and
        // leads to the laser.
        w.phase = 1;
        SetZeroOverlayMode(3);
        const int32_t arms = GetZeroArmState();
        if (arms == 2 || arms == 6 || arms == 7) SetZeroArmState(3);
        SetZeroGlowMode(2);
        StopSoundById(814);
        SetZeroCameraMode(2);
    }
}
