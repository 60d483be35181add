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

constexpr float kStartHitPoints = 5.0f;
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

HoverRobotWork& W(Task* task) { return *HoverRobotOf(task); }
const HoverRobotKind& K(Task* task) { return *W(task).kind; }
const TaskWork* Player() { return PlayerTaskWorks[0]; }
int32_t Missiles(Task* task) { return *K(task).missileCount; }

void Request(Task* task, int32_t state) {
    HoverRobotWork& w = W(task);
    if (state == task->work->mode) return;
    w.requestedState = state;
    w.previousState = task->work->mode;
}

void Finish(Task* task) { task->work->subMode = kRobotClosingStep; }

void Guard(Task* task) {
    if (CollisionInfo* c = task->work->collision) c->entries[0].damage |= kGuardBits;
}
void Open(Task* task) {
    if (CollisionInfo* c = task->work->collision) c->entries[0].damage = (c->entries[0].damage & ~kGuardBits) | kOpenDefence;
}

void SetMotion(Task* task, uint16_t m) { W(task).motion.requested = m; }
bool MotionIs(Task* task, uint16_t m) { return W(task).motion.current == m; }
void ClearHold() { BossMotionStatus &= static_cast<uint8_t>(~kMotionStatusHeld); }
void ClearEnded() { BossMotionStatus &= static_cast<uint8_t>(~kMotionStatusWrapped); }
bool MotionEnded() { return (BossMotionStatus & kMotionStatusWrapped) != 0; }

void TurnToward(Task* task, const Vec3* point, int32_t step) { TurnTowardPoint(task, point, step, &W(task).distanceSq); }
void TurnTowardPlayer(Task* task, int32_t step) {
    if (const TaskWork* p = Player()) TurnToward(task, &p->position, step);
}

// The ground fell away under the robot: it heads for one of the two other spots.
bool PickNextSpot(Task* task) {
    HoverRobotWork& w = W(task);
    if (!K(task).spotBelow(w)) return false;
    w.spot = (w.spot + 1 + (crt_rand() & 1)) % 3;
    Request(task, kRobotTakeOff);
    return true;
}

// The jet's guard: on for the take-off and the flight, off at their close.
void JetOn(Task* task) {
    HoverRobotWork& w = W(task);
    SetMotion(task, kRobotMotionJet);
    w.flags = (w.flags & ~kRobotHeadTurns) | kRobotJet | kRobotInvulnerable;
    Guard(task);
}
void JetOff(Task* task) {
    W(task).flags &= ~(kRobotJet | kRobotInvulnerable);
    Open(task);
}

} // namespace

HoverRobotWork* HoverRobotOf(const Task* task) { return SmallWorkRecord<HoverRobotWork>(task); }

bool HoverRobotPlayerNearOnGround(const TaskWork* work) {
    const TaskWork* p = Player();
    return p != nullptr && CheckPlayerInRangeXZ(work, 22500.0f) && (p->flags & kPlayerGroundAny) != 0;
}

bool InitHoverRobot(Task* task, const HoverRobotKind* kind) {
    TaskWork* tw = task->work;
    if (tw == nullptr || task->smallWork == nullptr) return false;
    InitCollision(task, kRobotShapes, 2, 3);
    if (AllocEnemyWork(task, tw) == nullptr) return false;
    auto* w = reinterpret_cast<HoverRobotWork*>(AllocMotionControl(tw, sizeof(HoverRobotWork)));
    if (w == nullptr) {
        FreeTask(task);
        return false;
    }
    SetSmallWorkRecord(task, w);
    w->kind = kind;
    w->motion.requested = w->motion.current = kRobotMotionHover;
    w->motion.table = kind->models->motions;
    UpdateMotionControl(task, &w->motion);
    tw->rotation.x = tw->rotation.z = 0;
    w->hitPoints = kStartHitPoints;
    BossHitPoints = kStartHitPoints;
    w->requestedState = w->previousState = kRobotAppear;
    w->spot = 1;
    w->velocity = {0.0f, 0.0f, 0.0f};
    w->collisionSwitch = 1;
    task->exec = HoverRobotExec;
    task->display = HoverRobotDisplay;
    task->destructor = HoverRobotEnd;
    SetCameraParamPair(tw, kind->cameraSegment);
    TraceBossState(kind->name, tw->mode, w->hitPoints);
    return true;
}

void HoverRobotExec(Task* task) {
    TaskWork* tw = task->work;
    HoverRobotWork* wp = HoverRobotOf(task);
    if (wp == nullptr) return;
    HoverRobotWork& w = *wp;
    ++w.passCounter;
    w.wobblePhase += 1706;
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
        w.kind->dispatch(task);
        tw->mode = static_cast<int8_t>(w.requestedState);
        tw->subMode = 0;
    }
    if (tw->mode != before) TraceBossState(w.kind->name, tw->mode, w.hitPoints);
    BossHitPoints = w.hitPoints;
    UpdateMotionControl(task, &w.motion);
    const bool defeated = tw->mode == w.kind->defeatState && tw->subMode >= 2;
    if (w.collisionSwitch != 0 && !defeated) RegisterCollision(tw);
    w.collisionSwitch = 1;
    HoverRobotDisplay(task);
}

void HoverRobotRunState(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode != kRobotAppear || tw->subMode != 0) HoverRobotPhysics(task);
    W(task).kind->dispatch(task);
}

void HoverRobotAppear(Task* task) {
    TaskWork* tw = task->work;
    HoverRobotWork& w = W(task);
    const HoverRobotKind& k = K(task);
    if (tw->subMode == kRobotClosingStep) {
        w.flags |= kRobotGravity;
        return;
    }
    // Before the fight the robot goes like any placed object out of range.
    if (KillIfOutOfRange(task)) return;
    switch (tw->subMode) {
    case 0:
        w.hitPoints = kStartHitPoints;
        SetMotion(task, kRobotMotionHover);
        w.flags = (w.flags & ~(kRobotSmoke | kRobotSparks)) | kRobotInvulnerable;
        Guard(task);
        *k.missileCount = 0;
        tw->subMode = 1;
        break;
    case 1:
        if (!HoverRobotPlayerNearOnGround(tw)) break;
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
        w.flags &= ~kRobotInvulnerable;
        Open(task);
        SetCameraMode(kCameraFight, 0);
        Request(task, kRobotFire);
        Finish(task);
        break;
    default:
        break;
    }
    if (tw->subMode == kRobotClosingStep || !k.hovers(w)) {
        w.flags |= kRobotGravity;
    } else {
        w.flags &= ~kRobotGravity;
        w.velocity.y = 0.0f;
    }
}

void HoverRobotIdle(Task* task) {
    TaskWork* tw = task->work;
    HoverRobotWork& w = W(task);
    switch (tw->subMode) {
    case 0:
        SetCameraMode(kCameraFight, 0);
        SetMotion(task, kRobotMotionHover);
        w.flags |= kRobotHeadTurns;
        tw->subMode = 1;
        break;
    case 1:
        if (!PickNextSpot(task)) {
            if (Missiles(task) == 0 && w.stateTimer > 10) w.stateTimer = 10;
            if (--w.stateTimer < 0) {
                Request(task, Missiles(task) < K(task).missileLimit ? kRobotFire : kRobotLeap);
                w.stateTimer = 60;
            }
        }
        if (CheckPlayerInRangeXZ(tw, 3600.0f)) Request(task, kRobotLeap);
        if (w.heightAboveFloor >= 10.0f) Request(task, kRobotLand);
        break;
    default:
        break;
    }
}

void HoverRobotLeap(Task* task) {
    TaskWork* tw = task->work;
    HoverRobotWork& w = W(task);
    switch (tw->subMode) {
    case 0:
        SetMotion(task, kRobotMotionLeap);
        w.flags &= ~kRobotHeadTurns;
        tw->subMode = 1;
        break;
    case 1:
        ClearHold();
        if (MotionIs(task, kRobotMotionLeap)) {
            w.headYaw = 0;
            tw->rotation.x = 0;
            tw->subMode = 2;
        }
        break;
    case 2:
        w.spot = (w.spot + 1 + (crt_rand() & 1)) % 3;
        w.velocity.y += 2.0f;
        PlaySoundAtPos(828, nullptr, 0, 0, tw->position.x, tw->position.y, tw->position.z);
        tw->subMode = 3;
        break;
    case 3:
        if (w.velocity.y <= 0.0f) {
            Request(task, kRobotFly);
            Finish(task);
        }
        break;
    default:
        break;
    }
}

void HoverRobotTakeOff(Task* task) {
    TaskWork* tw = task->work;
    HoverRobotWork& w = W(task);
    RobotJetDust(tw, w.floorHeight - kFloorRise);
    switch (tw->subMode) {
    case 0:
        JetOn(task);
        tw->subMode = 1;
        break;
    case 1:
        PlaySoundAtTask(152, task, 1, 0, 4, tw);
        TurnToward(task, &K(task).spots[w.spot], 910);
        if (w.velocity.y < 0.75f) w.velocity.y += 0.1f;
        if (tw->position.y >= K(task).ceiling) {
            Request(task, kRobotFly);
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
    HoverRobotWork& w = W(task);
    const HoverRobotKind& k = K(task);
    RobotJetDust(tw, w.floorHeight - kFloorRise);
    switch (tw->subMode) {
    case 0:
        JetOn(task);
        tw->subMode = 1;
        break;
    case 1:
        PlaySoundAtTask(152, task, 1, 0, 4, tw);
        TurnToward(task, &k.spots[w.spot], 910);
        if (k.headStillInFlight) w.headYaw = 0;
        if (tw->rotation.x < 7281) tw->rotation.x += 546;
        if (tw->position.y >= k.ceiling) {
            PickNextSpot(task);
            break;
        }
        w.velocity.y = w.velocity.y < 0.0f ? 0.0f : w.velocity.y * 0.95f;
        MakeShotMatrix(0.15f, &w.velocity, tw->rotation.y);
        if (w.distanceSq <= 900.0f || w.heightAboveFloor <= 10.0f) {
            Request(task, kRobotLand);
            Finish(task);
        }
        break;
    case kRobotClosingStep:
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
    HoverRobotWork& w = W(task);
    RobotJetDust(tw, w.floorHeight - kFloorRise);
    switch (tw->subMode) {
    case 0:
        SetMotion(task, kRobotMotionFall);
        tw->subMode = 1;
        break;
    case 1:
        TurnTowardPlayer(task, 1183);
        if (w.floorHeight >= tw->position.y) {
            SetMotion(task, kRobotMotionLanding);
            tw->subMode = 2;
        }
        break;
    case 2:
        ClearHold();
        if (MotionIs(task, kRobotMotionLanding)) {
            ClearEnded();
            tw->subMode = 3;
        }
        break;
    case 3:
        if (MotionEnded()) {
            Request(task, kRobotFire);
            Finish(task);
        }
        break;
    default:
        break;
    }
}

void HoverRobotHit(Task* task) {
    TaskWork* tw = task->work;
    HoverRobotWork& w = W(task);
    const HoverRobotKind& k = K(task);
    switch (tw->subMode) {
    case 0: {
        SetMotion(task, kRobotMotionHit);
        w.flags = (w.flags & ~kRobotHeadTurns) | kRobotInvulnerable;
        Guard(task);
        const bool smoke = k.smokeAtOrBelow ? w.hitPoints <= 2.0f : w.hitPoints < 2.0f;
        const bool sparks = k.smokeAtOrBelow ? w.hitPoints <= 1.0f : w.hitPoints < 1.0f;
        if (smoke) w.flags |= kRobotSmoke;
        if (sparks) w.flags |= kRobotSparks;
        tw->subMode = 1;
        break;
    }
    case 1:
        ClearHold();
        if (MotionIs(task, kRobotMotionHit)) {
            ClearEnded();
            tw->subMode = 2;
        }
        break;
    case 2:
        if (w.motion.frame < 25.0f || PickNextSpot(task) || !MotionEnded()) break;
        Request(task, CheckPlayerInRangeXZ(tw, 14400.0f) ? kRobotIdle : kRobotFire);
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
    HoverRobotWork& w = W(task);
    const HoverRobotKind& k = K(task);
    const bool other = tw->mode == kRobotFireOther;
    switch (tw->subMode) {
    case 0:
        if (Missiles(task) >= k.missileLimit) {
            Request(task, kRobotIdle);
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
            // Q-704 fires its arm 1, then its arm 0; Q-703 only its arm 0.
            FireRobotMissile(task, k.bothArms && !other ? 1 : 0);
            ClearEnded();
            tw->subMode = 3;
        }
        break;
    case 3:
        if (!MotionEnded()) break;
        if (CheckPlayerInRangeXZ(tw, 14400.0f)) {
            Request(task, kRobotLeap);
        } else if (k.bothArms) {
            if (crt_rand() < 10922) Request(task, kRobotLeap);
            else if (other) Request(task, kRobotIdle);
            else Request(task, kRobotFireOther);
        } else {
            Request(task, crt_rand() < 0x4000 ? kRobotIdle : kRobotLeap);
        }
        Finish(task);
        break;
    default:
        break;
    }
    if (tw->subMode == kRobotClosingStep) w.stateTimer = 60;
}

void HoverRobotDefeat(Task* task) {
    TaskWork* tw = task->work;
    HoverRobotWork& w = W(task);
    const HoverRobotKind& k = K(task);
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
            w.passCounter = 0;
            tw->subMode = 2;
        }
        break;
    case 2:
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
    HoverRobotWork& w = W(task);
    const RobotBodyRules rules = {kRobotGravity, kRobotOnGround, kRobotHeadTurns, -INFINITY, INFINITY, false, true,
                                  w.kind->settleTilt};
    MoveRobotBody(task, w, rules);
}

void HoverRobotDamageCheck(Task* task) {
    HoverRobotWork& w = W(task);
    Vec3 push{};
    if (!RobotTakeStrike(task, w, kRobotInvulnerable, task->work->mode == kRobotHit, &push)) return;
    if (w.hitPoints > 0.0f) {
        Request(task, kRobotHit);
        w.velocity = {0.3f * push.x, 0.3f * push.y, 0.3f * push.z};
    } else {
        Request(task, w.kind->defeatState);
    }
}

void HoverRobotEnd(Task* task) {
    HoverRobotWork* w = HoverRobotOf(task);
    if (w == nullptr) return;
    if (task->work->subMode != kRobotClosingStep) {
        task->work->subMode = kRobotClosingStep;
        w->kind->dispatch(task);
    }
    w->motion.state = kMotionRelease;
    UpdateMotionControl(task, &w->motion);
    SetSmallWorkRecord(task, nullptr);
    FreeMemory(w);
}
