// The Q-701 fight's level task, the boss's pass, its eight modes, its body
// movement, its damage and its display, and the fight camera.
#include "bosses/robots/q701/q701.h"

#include <algorithm>
#include <cmath>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "bosses/common/robot_body.h"
#include "bosses/common/robot_helpers.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/draw/stage_lights.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "core/settings.h"
#include "core/task.h"
#include "enemies/base/enemy_base.h"
#include "enemies/misc/boss_title.h"
#include "events/event_runtime.h"
#include "events/particle_bursts.h"
#include "fields/field_control.h"
#include "frontend/hud/counters.h"
#include "objects/common/target_marker.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "objects/object_movement.h"
#include "objects/small_work_block.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_effects.h"
#include "player/player_slots.h"
#include "characters/q702/q702.h"

int32_t Q701ShotCount = 0;

namespace {

constexpr int32_t kFightMusic = 11;
constexpr float kStartHitPoints = 3.0f;
constexpr Vec3 kStartPosition{0.0f, 10.0f, 0.0f};
constexpr Vec3 kCameraPoint{20.0f, 70.0f, 133.0f};
constexpr Vec3 kSpots[3] = {{-43.0f, 0.5f, 27.0f}, {19.0f, 0.5f, -74.0f}, {57.0f, 0.5f, 27.0f}};
constexpr float kFloorRise = 14.0f;
constexpr float kFloorCeiling = 40.0f;
constexpr float kFallLine = -10.0f;
constexpr uint8_t kGuardBits = 0x0C;   // defence 3: the shape takes no hits
constexpr uint8_t kOpenDefence = 0x08;  // defence 2

// The fog and view ranges of the one act, by clip level (all three alike).
struct Q701FogRow {
    StageFog fog;
    float backgroundNear, backgroundFar, stageNear, stageFar;
};
constexpr Q701FogRow kFogRows[3] = {
    {{-460.0f, 6819.0f, 0xFF25301E, 1}, -1.0f, -500.0f, -1.0f, -500.0f},
    {{-460.0f, 6819.0f, 0xFF25301E, 1}, -1.0f, -500.0f, -1.0f, -500.0f},
    {{-460.0f, 6819.0f, 0xFF25301E, 1}, -1.0f, -500.0f, -1.0f, -500.0f},
};

// Two spheres: the body, and a smaller one below it.
const CollisionEntry kBossShapes[2] = {
    {0, kShapeSphere, 0x02, 0xE8, 0x800400, {0.0f, 0.0f, 0.0f}, 6.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x02, 0xE8, 0x400, {0.0f, -8.0f, 0.0f}, 4.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
};

struct {
    const Vec3* boss;
    Vec3 point;
} Q701Camera;

Task* HeadOwner; // the boss whose head the node callback turns

Q701BossWork& W(Task* task) { return *Q701Work(task); }

const TaskWork* Player() { return PlayerTaskWorks[0]; }

void Request(Task* task, int32_t mode) {
    Q701BossWork& w = W(task);
    if (mode == task->work->mode) return;
    w.requestedMode = mode;
    w.previousMode = task->work->mode;
}

void Finish(Task* task) { task->work->subMode = kQ701ExitStep; }

void Guard(Task* task) {
    if (CollisionInfo* c = task->work->collision) c->entries[0].damage |= kGuardBits;
}
void Open(Task* task) {
    if (CollisionInfo* c = task->work->collision) c->entries[0].damage = (c->entries[0].damage & ~kGuardBits) | kOpenDefence;
}

void SetMotion(Task* task, uint16_t m) { W(task).motion.requested = m; }
bool MotionIs(Task* task, uint16_t m) { return W(task).motion.current == m; }
void ClearHold() { BossMotionStatus &= static_cast<uint8_t>(~kMotionStatusHeld); }
void ClearStatus() { BossMotionStatus &= static_cast<uint8_t>(~(kMotionStatusWrapped | kMotionStatusHeld)); }
bool MotionEnded() { return (BossMotionStatus & kMotionStatusWrapped) != 0; }

void PositionalSound(Task* task, int32_t sound) {
    const Vec3& p = task->work->position;
    PlaySoundAtPos(sound, task->work, 1, 0, p.x, p.y, p.z);
}

} // namespace

Q701BossWork* Q701Work(const Task* task) { return SmallWorkRecord<Q701BossWork>(task); }

namespace {
void RunModeStep(Task* task);
}

// ---- the level ----

void Q701LevelTask(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        task->destructor = TurnFogOff;
        tw->mode = 1;
        break;
    case 1:
        if (IsEventRunning() != 1) tw->mode = 2;
        break;
    case 2:
        SetQ701ArenaFog();
        CreateQ701Boss();
        InitMusic();
        SetMusic(kFightMusic);
        tw->mode = 3;
        break;
    default:
        break;
    }
    SetCameraFlag4(0);
}

void SetQ701ArenaFog() {
    const Q701FogRow& r = kFogRows[std::clamp(static_cast<int>(GetClipLevelSetting()), 0, 2)];
    CurrentStageFog = r.fog;
    FogEmulationRangeB[0] = r.backgroundNear;
    FogEmulationRangeB[1] = r.backgroundFar - 1000.0f;
    FogEmulationRangeA[0] = r.stageNear;
    FogEmulationRangeA[1] = r.stageFar;
}

// ---- the boss ----

Task* CreateQ701Boss() {
    Task* task = CreateTask(kTaskWork | kTaskSmallWork, 2, Q701BossExec);
    if (task == nullptr || task->work == nullptr) return nullptr;
    TaskWork* tw = task->work;
    InitCollision(task, kBossShapes, 2, 3);
    if (AllocEnemyWork(task, tw) == nullptr) return nullptr;
    auto* w = reinterpret_cast<Q701BossWork*>(AllocMotionControl(tw, sizeof(Q701BossWork)));
    if (w == nullptr) {
        FreeTask(task);
        return nullptr;
    }
    SetSmallWorkRecord(task, w);
    w->motion.requested = w->motion.current = kQ701MotionHover;
    w->motion.table = Q701Data.motions;
    UpdateMotionControl(task, &w->motion);
    tw->rotation.x = tw->rotation.z = 0;
    tw->position = kStartPosition;
    w->hitPoints = kStartHitPoints;
    BossHitPoints = kStartHitPoints;
    w->requestedMode = w->previousMode = kQ701Intro;
    w->spot = 1;
    w->velocity = {0.0f, 0.0f, 0.0f};
    task->display = Q701BossDisplay;
    task->destructor = Q701BossDestructor;
    TraceBossState("Q-701", tw->mode, w->hitPoints);
    return task;
}

void Q701BossExec(Task* task) {
    TaskWork* tw = task->work;
    Q701BossWork* wp = Q701Work(task);
    if (wp == nullptr) return;
    Q701BossWork& w = *wp;
    if (const TaskWork* p = Player(); p != nullptr && p->position.y <= kFallLine) StartMissSequence(0);
    ++w.frameTimer;
    w.bobAngle += 3413;
    w.bobValue = kvSin(w.bobAngle);
    if (w.flags & kQ701Smoke) {
        // One description for both points: the sprites keep reading it.
        static SpriteFxParams smoke = {1.2f, 0.02f, 0.25f, 0.98f, -0.02f, {}, {0.0f, 0.3f, 0.0f}, 0.6f, 0.3f, 0.3f, 0.3f};
        for (const Vec3& at : w.smokePoints) {
            smoke.position = at;
            SpawnSpriteFxSpinFromDesc(&smoke);
        }
    }
    if ((w.flags & kQ701Sparks) && w.frameTimer % 90 == 0 && Random01() < 0.5f) CreateQ701SparkTask(&w.sparkPoint);
    const int8_t before = tw->mode;
    Q701RunMode(task);
    Q701CheckDamage(task);
    if (w.requestedMode != tw->mode) {
        // Every mode that is left gets its closing call, also one that
        // finished by itself: the rush and the hit lower their guard only
        // there, and skipped, they would leave the robot unbeatable.
        tw->subMode = kQ701ExitStep;
        RunModeStep(task);
        tw->mode = static_cast<int8_t>(w.requestedMode);
        tw->subMode = 0;
    }
    if (tw->mode != before) TraceBossState("Q-701", tw->mode, w.hitPoints);
    BossHitPoints = w.hitPoints;
    UpdateMotionControl(task, &w.motion);
    RegisterCollision(tw);
    Q701BossDisplay(task);
}

void Q701RunMode(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode != kQ701Intro || tw->subMode != 0) Q701MoveBody(task);
    RunModeStep(task);
}

namespace {

// The current mode's step (its closing call when the step is the exit step).
void RunModeStep(Task* task) {
    switch (task->work->mode) {
    case kQ701Intro: Q701ModeIntro(task); break;
    case kQ701Hover: Q701ModeHover(task); break;
    case kQ701Hop: Q701ModeHop(task); break;
    case kQ701Rush: Q701ModeRush(task); break;
    case kQ701Land: Q701ModeLand(task); break;
    case kQ701Damage: Q701ModeDamage(task); break;
    case kQ701Shoot: Q701ModeShoot(task); break;
    case kQ701Defeat: Q701ModeDefeat(task); break;
    default: break;
    }
}

} // namespace

void Q701ModeIntro(Task* task) {
    TaskWork* tw = task->work;
    Q701BossWork& w = W(task);
    if (tw->subMode == kQ701ExitStep) return;
    StopStageTimer();
    DisableControl();
    switch (tw->subMode) {
    case 0:
        w.hitPoints = kStartHitPoints;
        tw->position = kStartPosition;
        SetMotion(task, kQ701MotionHover);
        w.flags = (w.flags & ~(kQ701Smoke | kQ701Sparks)) | kQ701Gravity | kQ701Invulnerable;
        Guard(task);
        Q701ShotCount = 0;
        tw->subMode = 1;
        break;
    case 1:
        SetCameraChaseParams(tw, 0.0f, 30.0f, 240);
        SetCameraMode(52, 0);
        CreateBossTitle("Q701|", -1, 240, 120);
        SetMusic(kFightMusic);
        tw->subMode = 2;
        break;
    case 2:
        if (!BossIntroCameraDone) break;
        StartStageTimer();
        EnableControl();
        CreateBossLifeGauge(0, 0, 3);
        w.flags &= ~kQ701Invulnerable;
        Open(task);
        SetQ701Camera(&tw->position, &kCameraPoint);
        Request(task, kQ701Shoot);
        Finish(task);
        break;
    default:
        break;
    }
}

void Q701ModeHover(Task* task) {
    TaskWork* tw = task->work;
    Q701BossWork& w = W(task);
    switch (tw->subMode) {
    case 0:
        SetQ701Camera(&tw->position, &kCameraPoint);
        SetMotion(task, kQ701MotionHover);
        w.flags |= kQ701HeadTurns;
        tw->subMode = 1;
        break;
    case 1:
        if (Q701ShotCount == 0 && w.hoverCountdown > 10) {
            w.hoverCountdown = 10;
        } else if (--w.hoverCountdown < 0) {
            Request(task, Q701ShotCount == 0 ? kQ701Shoot : kQ701Hop);
            w.hoverCountdown = 120;
        }
        if (CheckPlayerInRangeXZ(tw, 3600.0f)) Request(task, kQ701Hop);
        if (w.heightAboveFloor >= 10.0f) Request(task, kQ701Land);
        break;
    default:
        break;
    }
}

void Q701ModeHop(Task* task) {
    TaskWork* tw = task->work;
    Q701BossWork& w = W(task);
    switch (tw->subMode) {
    case 0:
        SetMotion(task, kQ701MotionHop);
        w.flags &= ~kQ701HeadTurns;
        tw->subMode = 1;
        break;
    case 1:
        ClearHold();
        if (MotionIs(task, kQ701MotionHop)) {
            w.tiltSpeed = 0;
            tw->rotation.x = 0;
            tw->subMode = 2;
        }
        break;
    case 2:
        w.spot = (w.spot + 1 + (crt_rand() & 1)) % 3;
        w.velocity.y += 2.0f;
        PositionalSound(task, 828);
        tw->subMode = 3;
        break;
    case 3:
        if (w.velocity.y <= 0.0f) {
            Request(task, kQ701Rush);
            Finish(task);
        }
        break;
    default:
        break;
    }
}

void Q701ModeRush(Task* task) {
    TaskWork* tw = task->work;
    Q701BossWork& w = W(task);
    Q701DustFx(tw, w.floorHeight - kFloorRise);
    switch (tw->subMode) {
    case 0:
        SetMotion(task, kQ701MotionRush);
        w.flags = (w.flags & ~kQ701HeadTurns) | kQ701Thruster | kQ701Invulnerable;
        Guard(task);
        tw->subMode = 1;
        break;
    case 1:
        PlaySoundAt(152, task->work, 1, 0, 2, tw->position.x, tw->position.y, tw->position.z);
        TurnTowardPoint(task, &kSpots[w.spot], 910, &w.distanceSq);
        w.tiltSpeed = 0;
        if (tw->rotation.x < 7281) tw->rotation.x += 546;
        w.velocity.y = w.velocity.y < 0.0f ? 0.0f : w.velocity.y * 0.95f;
        MakeShotMatrix(0.15f, &w.velocity, tw->rotation.y);
        if (w.distanceSq <= 400.0f) {
            Request(task, kQ701Land);
            Finish(task);
        }
        break;
    case kQ701ExitStep:
        w.flags &= ~(kQ701Thruster | kQ701Invulnerable);
        w.velocity.x *= 0.6f;
        w.velocity.z *= 0.6f;
        Open(task);
        break;
    default:
        break;
    }
}

void Q701ModeLand(Task* task) {
    TaskWork* tw = task->work;
    Q701BossWork& w = W(task);
    Q701DustFx(tw, w.floorHeight - kFloorRise);
    switch (tw->subMode) {
    case 0:
        SetMotion(task, kQ701MotionFall);
        tw->subMode = 1;
        break;
    case 1:
        if (const TaskWork* p = Player()) TurnTowardPoint(task, &p->position, 1183, &w.distanceSq);
        if (tw->position.y == w.floorHeight) {
            SetMotion(task, kQ701MotionLanding);
            tw->subMode = 2;
        }
        break;
    case 2:
        ClearHold();
        if (MotionIs(task, kQ701MotionLanding)) {
            ClearStatus();
            tw->subMode = 3;
        }
        break;
    case 3:
        if (MotionEnded()) {
            Request(task, kQ701Shoot);
            Finish(task);
        }
        break;
    default:
        break;
    }
}

void Q701ModeDamage(Task* task) {
    TaskWork* tw = task->work;
    Q701BossWork& w = W(task);
    switch (tw->subMode) {
    case 0:
        SetMotion(task, kQ701MotionHit);
        w.flags = (w.flags & ~kQ701HeadTurns) | kQ701Invulnerable;
        Guard(task);
        if (w.hitPoints <= 1.0f) w.flags |= kQ701Smoke | kQ701Sparks;
        tw->subMode = 1;
        break;
    case 1:
        ClearHold();
        if (MotionIs(task, kQ701MotionHit)) {
            ClearStatus();
            tw->subMode = 2;
        }
        break;
    case 2:
        if (MotionEnded()) {
            Request(task, CheckPlayerInRangeXZ(tw, 14400.0f) ? kQ701Hover : kQ701Shoot);
            Finish(task);
        }
        break;
    case kQ701ExitStep:
        w.flags &= ~kQ701Invulnerable;
        Open(task);
        break;
    default:
        break;
    }
}

void Q701ModeShoot(Task* task) {
    TaskWork* tw = task->work;
    Q701BossWork& w = W(task);
    switch (tw->subMode) {
    case 0:
        if (Q701ShotCount != 0) {
            Request(task, kQ701Hover);
            break;
        }
        w.velocity = {0.0f, 0.0f, 0.0f};
        SetMotion(task, kQ701MotionShoot);
        tw->subMode = 1;
        break;
    case 1:
        ClearHold();
        if (MotionIs(task, kQ701MotionShoot)) tw->subMode = 2;
        break;
    case 2:
        if (const TaskWork* p = Player()) TurnTowardPoint(task, &p->position, 728, &w.distanceSq);
        if (w.motion.frame >= 35.0f) {
            Q701FireShot(task, 1);
            BossMotionStatus &= static_cast<uint8_t>(~kMotionStatusWrapped);
            tw->subMode = 3;
        }
        break;
    case 3:
        if (!MotionEnded()) break;
        if (CheckPlayerInRangeXZ(tw, 14400.0f) || crt_rand() < 0x3FFF) {
            Request(task, kQ701Hop);
        } else {
            Request(task, kQ701Hover);
            w.hoverCountdown = 120;
        }
        Finish(task);
        break;
    case kQ701ExitStep:
        w.hoverCountdown = 120;
        break;
    default:
        break;
    }
}

void Q701ModeDefeat(Task* task) {
    TaskWork* tw = task->work;
    Q701BossWork& w = W(task);
    switch (tw->subMode) {
    case 0:
        SetMotion(task, kQ701MotionHover);
        w.flags = (w.flags & ~kQ701HeadTurns) | kQ701Smoke | kQ701Sparks;
        Q701ShotCount = -1;
        StopStageTimer();
        DisableControl();
        tw->subMode = 1;
        break;
    case 1:
        if (MotionIs(task, kQ701MotionHover)) {
            ClearStatus();
            w.frameTimer = 0;
            tw->subMode = 2;
        }
        break;
    case 2:
        if (!(w.flags & kQ701OnFloor)) w.frameTimer = 0;
        if (w.frameTimer > 119) {
            SetMotion(task, kQ701MotionCollapse);
            tw->subMode = 3;
        }
        break;
    case 3:
        if (MotionIs(task, kQ701MotionCollapse)) {
            BossMotionStatus &= static_cast<uint8_t>(~kMotionStatusWrapped);
            tw->subMode = 4;
        }
        break;
    case 4:
        w.frameTimer = 0;
        tw->subMode = 5;
        break;
    case 5:
        if (w.frameTimer > 199) tw->subMode = 6;
        break;
    case 6:
        StageClear();
        Finish(task);
        break;
    case kQ701ExitStep:
        w.flags &= ~(kQ701Smoke | kQ701Sparks);
        EnableControl();
        break;
    default:
        break;
    }
}

void Q701MoveBody(Task* task) {
    // The arena's ground is held between 0 and 40.
    const RobotBodyRules rules = {kQ701Gravity, kQ701OnFloor, kQ701HeadTurns, 0.0f, kFloorCeiling, true, false,
                                  TurnYawClamped};
    MoveRobotBody(task, W(task), rules);
}

void Q701CheckDamage(Task* task) {
    Q701BossWork& w = W(task);
    Vec3 push{};
    if (!RobotTakeStrike(task, w, kQ701Invulnerable, task->work->mode == kQ701Damage, &push)) return;
    if (w.hitPoints > 0.0f) {
        Request(task, kQ701Damage);
        w.velocity = {0.3f * push.x, 0.3f * push.y, 0.3f * push.z};
    } else {
        Request(task, kQ701Defeat);
    }
}

void Q701BossDestructor(Task* task) {
    Q701BossWork* w = Q701Work(task);
    if (w == nullptr) return;
    if (task->work->subMode != kQ701ExitStep) {
        task->work->subMode = kQ701ExitStep;
        RunModeStep(task);
    }
    w->motion.state = kMotionRelease;
    UpdateMotionControl(task, &w->motion);
    if (HeadOwner == task) HeadOwner = nullptr;
    SetSmallWorkRecord(task, nullptr);
    FreeMemory(w);
}

// ---- drawing ----

void Q701HeadNodeCallback(ObjectNode* node) {
    if (node != Q701Data.head || HeadOwner == nullptr) return;
    const Q701BossWork* w = Q701Work(HeadOwner);
    if (w != nullptr && w->headYaw != 0) kvRotateY(nullptr, w->headYaw);
}

namespace {

// The boss's pose: its position, then its yaw and tilt.
void PoseMatrix(const TaskWork* tw, Matrix* out) {
    kvLoadIdentity(out);
    kvTranslate(out, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(out, tw->rotation.y);
    if (tw->rotation.z != 0) kvRotateZ(out, tw->rotation.z);
    if (tw->rotation.x != 0) kvRotateX(out, tw->rotation.x);
}

// The muzzles, smoke points and spark point of the posed body.
void RefreshPoints(const TaskWork* tw, Q701BossWork& w) {
    Matrix base;
    PoseMatrix(tw, &base);
    CalcObjectNodeMatrices(&base, Q701Data.body, kQ701BodyNodes);
    const Vec3 origin{0.0f, 0.0f, 0.0f}, forward{-1.0f, 0.0f, 0.0f};
    for (int i = 0; i < 2; ++i) {
        const Matrix& m = ObjectNodeMatrixSlots[kQ701MuzzleNodes[i]];
        kvTransformPoint(&m, &origin, &w.muzzlePoints[i]);
        kvTransformVector(&m, &forward, &w.muzzleDirections[i]);
        kvTransformPoint(&ObjectNodeMatrixSlots[kQ701SmokeNodes[i]], &origin, &w.smokePoints[i]);
    }
    kvTransformPoint(&ObjectNodeMatrixSlots[kQ701BodyNodes - 1], &origin, &w.sparkPoint);
}

} // namespace

void Q701BossDisplay(Task* task) {
    TaskWork* tw = task->work;
    Q701BossWork* wp = Q701Work(task);
    if (wp == nullptr || Q701Data.body == nullptr) return;
    Q701BossWork& w = *wp;
    RefreshPoints(tw, w);
    if (LogicPassesLeft != 0) return;
    DrawDropShadow(tw, 2.0f);
    SetTexlist(Q701Data.texlist);
    SaveDrawControl();
    kvSetDrawControl(kvDrawControl | 0x10u);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    // The pose on top of the view, as every object draws.
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.z != 0) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x != 0) kvRotateX(nullptr, tw->rotation.x);
    Matrix viewPose;
    kvGetMatrix(&viewPose);
    ApplyLightSet(6);
    HeadOwner = task;
    kvSetNodeDrawCallback(Q701HeadNodeCallback);
    const MotionTableEntry& e = Q701Data.motions[w.motion.current % kQ701MotionCount];
    const Action* action = w.motion.fadeAction != nullptr && w.motion.state == kMotionFading ? w.motion.fadeAction : e.action;
    if (action != nullptr) DrawAction(action, w.motion.frame);
    kvSetNodeDrawCallback(nullptr);
    kvPopMatrix1();
    // The jet part and the thruster flame at their nodes, seen from the camera.
    CalcObjectNodeMatrices(&viewPose, Q701Data.body, kQ701BodyNodes);
    if (Q701Data.jet != nullptr) {
        kvPushMatrix(&ObjectNodeMatrixSlots[kQ701JetNode]);
        kvRotateZ(nullptr, w.bobAngle);
        kvTranslate(nullptr, 5.0f, w.bobValue + 5.0f, 0.0f);
        DrawObject(Q701Data.jet);
        kvPopMatrix1();
    }
    ApplyLightSet(0);
    if ((w.flags & kQ701Thruster) && Q701Data.thruster != nullptr) {
        kvPushMatrix(&ObjectNodeMatrixSlots[kQ701SmokeNodes[0]]);
        DrawObject(Q701Data.thruster);
        kvPopMatrix1();
    }
    RestoreDrawControl();
    ResetMaterial();
}

// ---- the camera ----

void SetQ701Camera(const Vec3* bossPosition, const Vec3* cameraPoint) {
    Q701Camera.boss = bossPosition;
    Q701Camera.point = *cameraPoint;
    SetCameraModeFunc(Q701CameraFunc, 0, 2);
}

void Q701CameraFunc(CameraModeParams*) {
    const TaskWork* p = Player();
    if (p == nullptr || Q701Camera.boss == nullptr) return;
    Vec3 h{(Q701Camera.boss->x - p->position.x) * 0.5f, (Q701Camera.boss->y - p->position.y) * 0.5f,
           (Q701Camera.boss->z - p->position.z) * 0.5f};
    const float length = std::sqrt(h.x * h.x + h.y * h.y + h.z * h.z);
    if (length >= 40.0f) {
        const float s = 40.0f / length;
        h = {h.x * s, h.y * s, h.z * s};
    }
    CameraData.position = Q701Camera.point;
    CameraData.target = {p->position.x + h.x, p->position.y + h.y, p->position.z + h.z};
    CameraAimAtTarget(false);
}
