// The hover robots' pass, their states, their movement and their damage.
#include "bosses/common/hover_robot.h"

#include <algorithm>
#include <cmath>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "bosses/common/robot_body.h"
#include "bosses/common/robot_helpers.h"
#include "core/action_requests.h"
#include "core/flow/stage.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "enemies/base/enemy_base.h"
#include "enemies/creatures/creatures.h"
#include "enemies/misc/boss_title.h"
#include "events/particle_bursts.h"
#include "frontend/hud/counters.h"
#include "objects/common/target_marker.h"
#include "objects/ground_query.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "objects/small_work_block.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_effects.h"
#include "player/player_slots.h"
#include "characters/q702/q702.h"

namespace {

// The floor height is where the body's centre comes to rest, so the jet dust is placed this far
// below it: a floor height of 50 puts it at 36.
constexpr float kFloorRise = 14.0f;
constexpr int32_t kFightMusic = 11;
constexpr uint8_t kGuardBits = 0x0C;   // defence 3: the shape takes no hits
constexpr uint8_t kOpenDefence = 0x08;  // defence 2
constexpr int32_t kCameraIntro = 52, kCameraFight = 56;

// Two spheres: the body, and a smaller one below it.
const CollisionEntry kRobotShapes[2] = {
    {0, kShapeSphere, 0x02, 0xE8, 0x800400, {0.0f, 0.0f, 0.0f}, 6.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x02, 0xE8, 0x400, {0.0f, -8.0f, 0.0f}, 4.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
};

// Dereferences without a test, as do the helpers built on it: the task must carry its record. Only
// HoverRobotExec and HoverRobotEnd check for that themselves.
HoverRobotWork& Robot(Task* task) { return *HoverRobotOf(task); }
const HoverRobotKind& KindOf(Task* task) { return *Robot(task).kind; }
const HoverRobotStates& StatesOf(Task* task) { return Robot(task).kind->states; }
const TaskWork* Player() { return PlayerTaskWorks[0]; }
// The count lives outside the robot's record and is reached through its kind. Appearing sets it to
// 0, defeat to -1.
int32_t Missiles(Task* task) { return *KindOf(task).missileCount; }

void Request(Task* task, int32_t state) { HoverRobotRequest(task, state); }
void Finish(Task* task) { HoverRobotFinishState(task); }
void Guard(Task* task) { HoverRobotGuard(task); }
void Open(Task* task) { HoverRobotOpen(task); }

void SetMotion(Task* task, uint16_t m) { Robot(task).motion.requested = m; }
bool MotionIs(Task* task, uint16_t m) { return Robot(task).motion.current == m; }
// The status byte is a global, not part of the robot's record, so a bit cleared here is cleared
// for its other readers too.
void ClearHold() { BossMotionStatus &= static_cast<uint8_t>(~kMotionStatusHeld); }
void ClearEnded() { BossMotionStatus &= static_cast<uint8_t>(~kMotionStatusWrapped); }
bool MotionEnded() { return (BossMotionStatus & kMotionStatusWrapped) != 0; }

void TurnToward(Task* task, const Vec3* point, int32_t step) { TurnTowardPoint(task, point, step, &Robot(task).distanceSq); }
void TurnTowardPlayer(Task* task, int32_t step) {
    // With no player the robot keeps its heading, and distanceSq keeps its last value.
    if (const TaskWork* p = Player()) TurnToward(task, &p->position, step);
}

// The ground fell away under the robot: it heads for one of the two other spots.
bool PickNextSpot(Task* task) {
    HoverRobotWork& w = Robot(task);
    if (!KindOf(task).spotBelow(w)) return false;
    // Adds 1 or 2 modulo 3, so the present spot is never drawn again: from spot 2 it goes to 0 or
    // 1.
    w.spot = (w.spot + 1 + (crt_rand() & 1)) % 3;
    Request(task, StatesOf(task).takeOff);
    return true;
}

void Settle(Task* task, RobotSettle what) {
    if (what == RobotSettle::Head) Robot(task).headYaw = 0;
    if (what == RobotSettle::Tilt) Robot(task).tiltSpeed = 0;
}

// The jet's guard: on for the take-off and the flight, off at their close.
void JetOn(Task* task) {
    // Guards the robot twice: by the flag that the damage check passes on, and by the defence bits
    // of the body sphere. JetOff lifts both but leaves the head still; the idle state sets it
    // turning again.
    HoverRobotWork& w = Robot(task);
    SetMotion(task, kRobotMotionJet);
    w.flags = (w.flags & ~kRobotHeadTurns) | kRobotJet | kRobotInvulnerable;
    Guard(task);
}
void JetOff(Task* task) {
    Robot(task).flags &= ~(kRobotJet | kRobotInvulnerable);
    Open(task);
}

} // namespace

HoverRobotWork* HoverRobotOf(const Task* task) { return SmallWorkRecord<HoverRobotWork>(task); }

// Only notes the wish; HoverRobotExec makes the switch at the end of the state's work. The last
// request of a pass wins, so the order of calls is a priority. Asking for the current state does
// nothing, and does not withdraw an earlier request either.
void HoverRobotRequest(Task* task, int32_t state) {
    HoverRobotWork& w = Robot(task);
    if (state == task->work->mode) return;
    w.requestedState = state;
    w.previousState = task->work->mode;
}

// Marks the state as done without choosing a successor; that takes a separate request.
void HoverRobotFinishState(Task* task) { task->work->subMode = kRobotClosingStep; }

// Touches only the first shape, the body sphere; the lower one keeps its setting. A damage byte of
// 0x02 becomes 0x0E here and 0x0A in HoverRobotOpen, which replaces both defence bits instead of
// restoring an earlier value.
void HoverRobotGuard(Task* task) {
    if (CollisionInfo* c = task->work->collision) c->entries[0].damage |= kGuardBits;
}

void HoverRobotOpen(Task* task) {
    if (CollisionInfo* c = task->work->collision) c->entries[0].damage = (c->entries[0].damage & ~kGuardBits) | kOpenDefence;
}

void HoverRobotFightCamera(Task*) { SetCameraMode(kCameraFight, 0); }

void HoverRobotRunningSound(Task* task, int32_t sound) { PlaySoundAtTask(sound, task, 1, 0, 4, task->work); }

// Picks the state after a shot. A near player always causes a leap. Otherwise, with crt_rand
// running from 0 to 32767, a one-armed kind idles or leaps with even odds, while a two-armed kind
// leaps one time in three, and else goes on to its other arm or, after that arm, to idling.
int32_t HoverRobotAfterFire(Task* boss, bool otherArm) {
    const HoverRobotStates& s = StatesOf(boss);
    if (CheckPlayerInRangeXZ(boss->work, 14400.0f)) return s.leap;
    if (!KindOf(boss).bothArms) return crt_rand() < 0x4000 ? s.idle : s.leap;
    if (crt_rand() < 10922) return s.leap;
    return otherArm ? s.idle : s.fireOther;
}

bool HoverRobotPlayerNearOnGround(const TaskWork* work) {
    const TaskWork* p = Player();
    return p != nullptr && CheckPlayerInRangeXZ(work, 22500.0f) && (p->flags & kPlayerGroundAny) != 0;
}

// Needs a task with both its work and its small work. When the record can't be allocated the task
// is freed here, so a caller that gets false must not go on using it.
bool InitHoverRobot(Task* task, const HoverRobotKind* kind) {
    TaskWork* tw = task->work;
    if (tw == nullptr || task->smallWork == nullptr) return false;
    InitCollision(task, kRobotShapes, 2, 3);
    if (AllocEnemyWork(task, tw) == nullptr) return false;
    // One block, asked for at the size of the whole record, serves the motion control and the
    // robot; HoverRobotEnd frees it.
    auto* w = reinterpret_cast<HoverRobotWork*>(AllocMotionControl(tw, sizeof(HoverRobotWork)));
    if (w == nullptr) {
        FreeTask(task);
        return false;
    }
    SetSmallWorkRecord(task, w);
    w->kind = kind;
    w->motion.requested = w->motion.current = kRobotMotionHover;
    // The table and both motion numbers have to be in place before the first update below reads
    // them.
    w->motion.table = kind->models->motions;
    UpdateMotionControl(task, &w->motion);
    tw->rotation.x = tw->rotation.z = 0;
    w->hitPoints = kind->startHitPoints;
    BossHitPoints = kind->startHitPoints;
    // The mode itself is not set here. Should it differ from the appear state, the first pass runs
    // the state it names and switches at the end.
    w->requestedState = w->previousState = kind->states.appear;
    w->spot = 1;
    w->velocity = {0.0f, 0.0f, 0.0f};
    w->collisionSwitch = 1;
    task->exec = HoverRobotExec;
    task->display = HoverRobotDisplay;
    task->destructor = HoverRobotEnd;
    if (kind->cameraSegment != nullptr) SetCameraParamPair(tw, kind->cameraSegment);
    TraceBossState(kind->name, tw->mode, w->hitPoints);
    return true;
}

// Runs one pass in a fixed order: timers and effects, then physics and the current state, then
// damage, the state switch, the motion, the collision and the display. Damage comes after the
// state so that a strike's request replaces the one the state just made. The motion update follows
// the switch, so a motion requested by a closing call is seen in the same pass, while one
// requested by the new state's step 0 waits for the next.
void HoverRobotExec(Task* task) {
    TaskWork* tw = task->work;
    HoverRobotWork* wp = HoverRobotOf(task);
    if (wp == nullptr) return;
    HoverRobotWork& w = *wp;
    const HoverRobotKind& k = *w.kind;
    if (const TaskWork* p = Player(); p != nullptr && p->position.y <= k.fallLine) StartMissSequence(0);
    ++w.passCounter;
    w.wobblePhase += k.wobblePhaseStep;
    w.wobbleValue = kvSin(w.wobblePhase);
    if (w.flags & kRobotSmoke) SpawnRobotSmoke(task);
    if (w.flags & kRobotSparks) RobotSparkTimer(task);
    const int8_t before = tw->mode;
    HoverRobotRunState(task);
    if (task->exec == DestroyTask) return;  // ranged out before the fight
    HoverRobotDamageCheck(task);
    if (w.requestedState != tw->mode) {
        // Every state left gets its closing call, also one that finished by
        // itself: the flight and the hit lower their guard only there.
        tw->subMode = kRobotClosingStep;
        k.dispatch(task);
        // The closing call above still ran under the old mode, which is how dispatch found the
        // state being left. The request is read only now, so one made during that call would count
        // as well.
        tw->mode = static_cast<int8_t>(w.requestedState);
        tw->subMode = 0;
    }
    if (tw->mode != before) TraceBossState(k.name, tw->mode, w.hitPoints);
    BossHitPoints = w.hitPoints;
    UpdateMotionControl(task, &w.motion);
    // For kinds that ask for it, the beaten body stops registering from step 2 of the defeat on.
    const bool intangible = k.beatenBodyIntangible && tw->mode == k.states.defeat && tw->subMode >= 2;
    if (w.collisionSwitch != 0 && !intangible) RegisterCollision(tw);
    // Clearing the switch therefore suppresses the collision for a single pass; it has to be
    // cleared again in each pass that wants none.
    w.collisionSwitch = 1;
    if (task->display != nullptr) task->display(task);
}

void HoverRobotRunState(Task* task) {
    TaskWork* tw = task->work;
    // The physics come first, so a state judges the body as already moved. Only the very first
    // step of appearing goes without them, since it sets the robot up.
    if (tw->mode != StatesOf(task).appear || tw->subMode != 0) HoverRobotPhysics(task);
    Robot(task).kind->dispatch(task);
}

void HoverRobotAppear(Task* task) {
    TaskWork* tw = task->work;
    HoverRobotWork& w = Robot(task);
    const HoverRobotKind& k = KindOf(task);
    // Returns before the range test and the hover code below, so the closing call leaves gravity
    // on.
    if (tw->subMode == kRobotClosingStep) {
        w.flags |= kRobotGravity;
        return;
    }
    // Before the fight the robot goes like any placed object out of range.
    if (KillIfOutOfRange(task)) return;
    switch (tw->subMode) {
    case 0:
        w.hitPoints = k.startHitPoints;
        SetMotion(task, kRobotMotionHover);
        w.flags = (w.flags & ~(kRobotSmoke | kRobotSparks)) | kRobotInvulnerable;
        Guard(task);
        *k.missileCount = 0;
        tw->subMode = 1;
        break;
    case 1:
        if (!HoverRobotPlayerNearOnGround(tw)) break;
        // From here the stage timer and the player's control are off until step 2 turns both back
        // on; the robot is guarded meanwhile, so no strike should cut the intro short.
        SetCameraFlag4(0);
        StopStageTimer();
        DisableControl();
        SetCameraChaseParams(tw, 0.0f, 30.0f, 240);
        SetCameraMode(kCameraIntro, 0);
        CreateBossTitle(k.title, -1, 240, 120);
        tw->subMode = 2;
        SetMusic(kFightMusic);
        break;
    case 2:
        if (!BossIntroCameraDone) break;
        StartStageTimer();
        EnableControl();
        CreateBossLifeGauge(0, 0, 5);
        // Lifted here because the closing step of this state, unlike that of the hit, does not do
        // it.
        w.flags &= ~kRobotInvulnerable;
        Open(task);
        k.fightCamera(task);
        Request(task, k.states.fire);
        Finish(task);
        break;
    default:
        break;
    }
    // Until the state finishes, a kind that hovers is held at its height by dropping gravity and
    // its vertical speed on each pass.
    if (tw->subMode == kRobotClosingStep || !k.hovers(w)) {
        w.flags |= kRobotGravity;
    } else {
        w.flags &= ~kRobotGravity;
        w.velocity.y = 0.0f;
    }
}

void HoverRobotIdle(Task* task) {
    TaskWork* tw = task->work;
    HoverRobotWork& w = Robot(task);
    const HoverRobotKind& k = KindOf(task);
    switch (tw->subMode) {
    case 0:
        k.fightCamera(task);
        SetMotion(task, kRobotMotionHover);
        w.flags |= kRobotHeadTurns;
        tw->subMode = 1;
        break;
    case 1:
        if (!PickNextSpot(task)) {
            // With no missile left in the air the wait is cut short.
            const bool shortened = Missiles(task) == 0 && w.stateTimer > 10;
            // A timer at 50 drops to 10 and then runs out as usual, below zero. For kinds with
            // shortenedWaitHolds the cutting pass does not count down as well, which makes the
            // wait one pass longer.
            if (shortened) w.stateTimer = 10;
            if (!(shortened && k.shortenedWaitHolds) && --w.stateTimer < 0) {
                Request(task, Missiles(task) < k.missileLimit ? k.states.fire : k.states.leap);
                w.stateTimer = k.idleWait;
            }
        }
        // These two tests come last so that they override the choice above: landing beats leaping,
        // and leaping beats firing or taking off.
        if (CheckPlayerInRangeXZ(tw, 3600.0f)) Request(task, k.states.leap);
        if (w.heightAboveFloor >= 10.0f) Request(task, k.states.land);
        break;
    default:
        break;
    }
}

void HoverRobotLeap(Task* task) {
    TaskWork* tw = task->work;
    HoverRobotWork& w = Robot(task);
    const HoverRobotKind& k = KindOf(task);
    switch (tw->subMode) {
    case 0:
        SetMotion(task, kRobotMotionLeap);
        w.flags &= ~kRobotHeadTurns;
        tw->subMode = 1;
        break;
    case 1:
        // The usual wait for a new motion: the hold bit is cleared on each pass until the motion
        // control reports the requested motion as current, and only then does the step advance.
        ClearHold();
        if (MotionIs(task, kRobotMotionLeap)) {
            Settle(task, k.leapSettles);
            tw->rotation.x = 0;
            tw->subMode = 2;
        }
        break;
    case 2:
        w.spot = (w.spot + 1 + (crt_rand() & 1)) % 3;
        w.velocity.y += 2.0f;
        PlaySoundAtPos(828, k.soundsOwned ? tw : nullptr, k.soundsOwned ? 1 : 0, 0, tw->position.x, tw->position.y,
                       tw->position.z);
        tw->subMode = 3;
        break;
    case 3:
        // The top of the leap: flight takes over as soon as the upward push is spent.
        if (w.velocity.y <= 0.0f) {
            Request(task, k.states.fly);
            Finish(task);
        }
        break;
    default:
        break;
    }
}

void HoverRobotTakeOff(Task* task) {
    TaskWork* tw = task->work;
    HoverRobotWork& w = Robot(task);
    const HoverRobotKind& k = KindOf(task);
    k.jetDust(tw, w.floorHeight - kFloorRise);
    switch (tw->subMode) {
    case 0:
        JetOn(task);
        tw->subMode = 1;
        break;
    case 1:
        k.runningSound(task, 152);
        TurnToward(task, &k.spots[w.spot], 910);
        // The test comes before the addition, so the climb can slightly pass the limit: 0.74
        // becomes 0.84 and then stays without further thrust.
        if (w.velocity.y < 0.75f) w.velocity.y += 0.1f;
        if (tw->position.y >= k.ceiling) {
            Request(task, k.states.fly);
            Finish(task);
        }
        break;
    case kRobotClosingStep:
        JetOff(task);
        break;
    default:
        break;
    }
}

void HoverRobotFly(Task* task) {
    TaskWork* tw = task->work;
    HoverRobotWork& w = Robot(task);
    const HoverRobotKind& k = KindOf(task);
    k.jetDust(tw, w.floorHeight - kFloorRise);
    switch (tw->subMode) {
    case 0:
        JetOn(task);
        tw->subMode = 1;
        break;
    case 1:
        k.runningSound(task, 152);
        TurnToward(task, &k.spots[w.spot], 910);
        Settle(task, k.flightSettles);
        // Tips the body forward in steps and stops after passing the limit: from 0, fourteen steps
        // end at 7644, about 42 degrees.
        if (tw->rotation.x < 7281) tw->rotation.x += 546;
        // At the ceiling the pass ends here, before the thrust and the landing test, whether or
        // not a new spot was picked.
        if (tw->position.y >= k.ceiling) {
            PickNextSpot(task);
            break;
        }
        // Cancels any fall and damps a rise by 5 percent a pass, so the flight levels out.
        w.velocity.y = w.velocity.y < 0.0f ? 0.0f : w.velocity.y * 0.95f;
        MakeShotMatrix(0.15f, &w.velocity, tw->rotation.y);
        // distanceSq refers to the spot only because TurnToward above was given it to fill;
        // TurnTowardPlayer fills the same field for the player, so the turn has to come first.
        if (w.distanceSq <= k.landDistanceSq || w.heightAboveFloor <= k.landHeight) {
            Request(task, k.states.land);
            Finish(task);
        }
        break;
    case kRobotClosingStep:
        // Applied once, in the single closing call, so a sideways speed of 0.5 enters the next
        // state as 0.3.
        w.velocity.x *= 0.6f;
        w.velocity.z *= 0.6f;
        JetOff(task);
        break;
    default:
        break;
    }
}

void HoverRobotLand(Task* task) {
    TaskWork* tw = task->work;
    HoverRobotWork& w = Robot(task);
    const HoverRobotKind& k = KindOf(task);
    k.jetDust(tw, w.floorHeight - kFloorRise);
    switch (tw->subMode) {
    case 0:
        SetMotion(task, kRobotMotionFall);
        tw->subMode = 1;
        break;
    case 1:
        TurnTowardPlayer(task, 1183);
        // The body never stands below its floor: down means at it.
        if (w.floorHeight >= tw->position.y) {
            SetMotion(task, kRobotMotionLanding);
            tw->subMode = 2;
        }
        break;
    case 2:
        ClearHold();
        if (MotionIs(task, kRobotMotionLanding)) {
            // The ended bit may still be set from the motion before. Clearing it once the landing
            // motion is current makes step 3 wait for the end of this one.
            ClearEnded();
            tw->subMode = 3;
        }
        break;
    case 3:
        if (MotionEnded()) {
            Request(task, k.states.fire);
            Finish(task);
        }
        break;
    default:
        break;
    }
}

void HoverRobotHit(Task* task) {
    TaskWork* tw = task->work;
    HoverRobotWork& w = Robot(task);
    const HoverRobotKind& k = KindOf(task);
    switch (tw->subMode) {
    case 0:
        SetMotion(task, kRobotMotionHit);
        w.flags = (w.flags & ~kRobotHeadTurns) | kRobotInvulnerable;
        Guard(task);
        // The hit points are already reduced when this state starts. Both effects stay on through
        // later states until appearing or defeat clears them.
        if (w.hitPoints <= k.smokeAt) w.flags |= kRobotSmoke;
        if (w.hitPoints <= k.sparksAt) w.flags |= kRobotSparks;
        tw->subMode = 1;
        break;
    case 1:
        ClearHold();
        if (MotionIs(task, kRobotMotionHit)) {
            ClearEnded();
            tw->subMode = 2;
        }
        break;
    case 2:
        // The order matters: PickNextSpot changes the spot and makes a request, so it may run only
        // from the recovery frame on. If it succeeds the robot takes off without waiting for the
        // motion to end.
        if (w.motion.frame < k.hitRecoverFrame || PickNextSpot(task) || !MotionEnded()) break;
        Request(task, CheckPlayerInRangeXZ(tw, 14400.0f) ? k.states.idle : k.states.fire);
        Finish(task);
        break;
    case kRobotClosingStep:
        w.flags &= ~kRobotInvulnerable;
        Open(task);
        break;
    default:
        break;
    }
}

void HoverRobotFire(Task* task) {
    TaskWork* tw = task->work;
    HoverRobotWork& w = Robot(task);
    const HoverRobotKind& k = KindOf(task);
    // Both firing states share this function; the mode tells which arm's turn it is.
    const bool other = tw->mode == k.states.fireOther;
    switch (tw->subMode) {
    case 0:
        if (Missiles(task) >= k.missileLimit) {
            // No call to Finish is needed: the request alone makes HoverRobotExec give the closing
            // call in this pass.
            Request(task, k.states.idle);
            break;
        }
        w.velocity = {0.0f, 0.0f, 0.0f};
        SetMotion(task, other ? kRobotMotionFireOther : kRobotMotionFire);
        tw->subMode = 1;
        break;
    case 1:
        ClearHold();
        if (MotionIs(task, other ? kRobotMotionFireOther : kRobotMotionFire)) tw->subMode = 2;
        break;
    case 2:
        TurnTowardPlayer(task, 728);
        ClearHold();
        if (w.motion.frame >= 35.0f) {
            // Q-704 fires its arm 1, then its arm 0; the others only their arm 0.
            FireRobotMissile(task, k.bothArms && !other ? 1 : 0);
            ClearEnded();
            // Leaving the step at once keeps it to one missile per shot, although later frames
            // also pass the test.
            tw->subMode = 3;
        }
        break;
    case 3:
        if (!MotionEnded()) break;
        Request(task, k.afterFire(task, other));
        Finish(task);
        break;
    default:
        break;
    }
    // Also reached by the closing call, so idling starts with its full wait even when the shot was
    // refused at the limit or broken off by a hit.
    if (tw->subMode == kRobotClosingStep) w.stateTimer = k.idleWait;
}

void HoverRobotDefeat(Task* task) {
    TaskWork* tw = task->work;
    HoverRobotWork& w = Robot(task);
    const HoverRobotKind& k = KindOf(task);
    switch (tw->subMode) {
    case 0:
        SetMotion(task, kRobotMotionHover);
        w.flags = (w.flags & ~kRobotHeadTurns) | kRobotSmoke | kRobotSparks;
        *k.missileCount = -1;
        StopStageTimer();
        DisableControl();
        tw->subMode = 1;
        break;
    case 1:
        ClearHold();
        if (MotionIs(task, kRobotMotionHover)) {
            ClearEnded();
            // HoverRobotExec raises this counter on each pass before the state runs, so the steps
            // below use it as their clock and reset it whenever a new wait begins.
            w.passCounter = 0;
            tw->subMode = 2;
        }
        break;
    case 2:
        // While the kind asks to wait the clock is held at zero, so the 120 passes count from the
        // moment it stops asking.
        if (k.defeatWaits(task)) w.passCounter = 0;
        if (w.passCounter >= 120) {
            w.flags &= ~(kRobotSmoke | kRobotSparks);
            SetMotion(task, kRobotMotionCollapse);
            tw->subMode = 3;
        }
        break;
    case 3:
        if (MotionIs(task, kRobotMotionCollapse)) {
            ClearEnded();
            tw->subMode = 4;
        }
        break;
    case 4:
        w.passCounter = 0;
        k.startCamera(&tw->position, k.defeatCameraYaw, 480);
        k.startBlast(task);
        tw->subMode = 5;
        break;
    case 5:
        // The same 480 that was given to the camera above.
        if (w.passCounter < 480) break;
        w.passCounter = 0;
        tw->subMode = 6;
        SpawnCreatureTaskFlagged(w.chestPoint.x, w.chestPoint.y, w.chestPoint.z, k.creature);
        TraceBossCreature(k.name, w.chestPoint.x, w.chestPoint.y, w.chestPoint.z);
        w.flags |= kRobotHidden;
        break;
    case 6:
        if (w.passCounter >= 200) tw->subMode = 7;
        break;
    case 7:
        PlaySound(k.clearSound, nullptr, 0, 0);
        StageClear();
        // No successor is requested, so the closing step below is reached by the next pass's
        // dispatch and not through a state switch.
        Finish(task);
        break;
    case kRobotClosingStep:
        w.flags &= ~(kRobotSmoke | kRobotSparks);
        EnableControl();
        break;
    default:
        break;
    }
}

void HoverRobotPhysics(Task* task) {
    HoverRobotWork& w = Robot(task);
    const HoverRobotKind& k = *w.kind;
    // Tells the shared body code which flag bits of this record to use, along with the kind's
    // limits. The values are matched by position, so their order must follow the fields of
    // RobotBodyRules.
    const RobotBodyRules rules = {kRobotGravity,  kRobotOnGround,  kRobotHeadTurns,         k.floorLow,
                                  k.floorHigh,    k.soundsOwned,   k.stillWithoutPlayer,    k.settleTilt};
    MoveRobotBody(task, w, rules);
}

void HoverRobotDamageCheck(Task* task) {
    HoverRobotWork& w = Robot(task);
    Vec3 push{};
    const HoverRobotStates& s = w.kind->states;
    if (!RobotTakeStrike(task, w, kRobotInvulnerable, task->work->mode == s.hit, &push)) return;
    if (w.hitPoints > 0.0f) {
        Request(task, s.hit);
        // Three tenths of the push become the new velocity, replacing the old one: a push of 2
        // along x leaves 0.6.
        w.velocity = {0.3f * push.x, 0.3f * push.y, 0.3f * push.z};
    } else {
        Request(task, s.defeat);
    }
}

void HoverRobotEnd(Task* task) {
    HoverRobotWork* w = HoverRobotOf(task);
    if (w == nullptr) return;
    // A robot removed in mid-state still gets its closing call, which for a defeat gives control
    // back to the player. It needs the record, so it runs before anything is released.
    if (task->work->subMode != kRobotClosingStep) {
        task->work->subMode = kRobotClosingStep;
        w->kind->dispatch(task);
    }
    w->motion.state = kMotionRelease;
    UpdateMotionControl(task, &w->motion);
    // Detached before the block is freed, so that HoverRobotOf can't hand out a dangling record.
    SetSmallWorkRecord(task, nullptr);
    FreeMemory(w);
}
