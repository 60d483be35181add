// The Q-701 fight's level task; the robot's values as a hover robot, its
// opening and its defeat; its drawing and the fight camera.
#include "bosses/robots/q701/q701.h"

#include <algorithm>
#include <cmath>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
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

// The hover robot core reaches this counter through Q701Kind.missileCount. The opening sets it to
// 0, since a finished defeat leaves -1 behind.
int32_t Q701ShotCount = 0;

namespace {

constexpr int32_t kFightMusic = 11;
constexpr int32_t kCameraIntro = 52;
constexpr Vec3 kStartPosition{0.0f, 10.0f, 0.0f};
constexpr Vec3 kCameraPoint{20.0f, 70.0f, 133.0f};
constexpr float kFloorCeiling = 40.0f;   // the arena's ground is held between 0 and this
constexpr float kFallLine = -10.0f;

// The fog and view ranges of the one act, by clip level (all three alike).
struct Q701FogRow {
    StageFog fog;
    float backgroundNear, backgroundFar, stageNear, stageFar;
};
// SetQ701ArenaFog clamps the clip level to 0..2 before indexing, so the table must keep three rows
// even while they are alike.
constexpr Q701FogRow kFogRows[3] = {
    {{-460.0f, 6819.0f, 0xFF25301E, 1}, -1.0f, -500.0f, -1.0f, -500.0f},
    {{-460.0f, 6819.0f, 0xFF25301E, 1}, -1.0f, -500.0f, -1.0f, -500.0f},
    {{-460.0f, 6819.0f, 0xFF25301E, 1}, -1.0f, -500.0f, -1.0f, -500.0f},
};

// The boss's position is held by pointer, so the camera follows it with no further calls, and that
// position must outlive the camera mode. The viewpoint is a copy.
struct {
    const Vec3* boss;
    Vec3 point;
} Q701Camera;

Task* HeadOwner; // the boss whose head the node callback turns, while it draws

SpriteFxParams Smoke = {1.2f, 0.02f, 0.25f, 0.98f, -0.02f, {}, {0.0f, 0.3f, 0.0f}, 0.6f, 0.3f, 0.3f, 0.3f};
SpriteFxParams ShotTrail = {0.6f, -0.01f, 0.3f, 0.9f, 0.0f, {}, {}, 0.8f, 1.0f, 0.8f, 0.5f};

// Makes no null check, so it is for the mode steps, which run on a boss whose record
// InitHoverRobot has set up.
Q701BossWork& Robot(Task* task) { return *Q701Work(task); }

// The arena's floor never falls away under it.
bool Never(const HoverRobotWork&) { return false; }

void FightCamera(Task* boss) { SetQ701Camera(&boss->work->position, &kCameraPoint); }

void RunningSound(Task* task, int32_t sound) {
    const Vec3& p = task->work->position;
    PlaySoundAt(sound, task->work, 1, 0, 2, p.x, p.y, p.z);
}

// After a shot: a hop when the player is near, else a hop or a hover by an
// even draw.
int32_t AfterFire(Task* boss, bool) {
    // The whole "or" is the condition of the choice. A player in range settles it at once, and no
    // random number is then drawn.
    return CheckPlayerInRangeXZ(boss->work, 14400.0f) || crt_rand() < 0x3FFF ? kQ701Hop : kQ701Hover;
}

// The complement is cut back to a byte, so only these two bits of the status change.
void ClearStatus() { BossMotionStatus &= static_cast<uint8_t>(~(kMotionStatusWrapped | kMotionStatusHeld)); }

// The current mode's step (its closing call when the step is the closing step).
void RunModeStep(Task* task) {
    // The core gets this function as Q701Kind.dispatch. A mode outside the enum runs nothing.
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

// Designated initializers must stand in the order HoverRobotKind declares its fields. In the
// states list, -1 marks a core state this robot lacks, such as the take-off. The infinite limits
// are bounds that no finite height or frame can pass. The smoke and trail settings are handed over
// by address, so they must be statics.
const HoverRobotKind Q701Kind = {
    .name = "Q-701",
    .title = "Q701|",
    .states = {kQ701Intro, kQ701Hover, kQ701Hop, -1, kQ701Rush, kQ701Land, kQ701Damage, kQ701Shoot, -1, kQ701Defeat},
    .startHitPoints = 3.0f,
    .missileCount = &Q701ShotCount,
    .missileLimit = 1,
    .missileLife = 420,
    .missileTurn = 910,
    .missilePush = 0.4f,
    .missileTrail = &ShotTrail,
    .missileTail = {3.0f, 0.0f, 0.0f},
    .spots = {{-43.0f, 0.5f, 27.0f}, {19.0f, 0.5f, -74.0f}, {57.0f, 0.5f, 27.0f}},
    .cameraSegment = nullptr,
    .ceiling = INFINITY,
    .landDistanceSq = 400.0f,
    .landHeight = -INFINITY,
    .bothArms = false,
    .smokeAt = 1.0f,
    .sparksAt = 1.0f,
    .hitRecoverFrame = -INFINITY,
    .idleWait = 120,
    .shortenedWaitHolds = true,
    .leapSettles = RobotSettle::Tilt,
    .flightSettles = RobotSettle::Tilt,
    .wobblePhaseStep = 3413,
    .smoke = &Smoke,
    .sparkBelow = 16384,
    .soundsOwned = true,
    .fireSoundFollows = false,
    .beatenBodyIntangible = false,
    .fallLine = kFallLine,
    .floorLow = 0.0f,
    .floorHigh = kFloorCeiling,
    .stillWithoutPlayer = false,
    .defeatCameraYaw = 0,
    .creature = nullptr,
    .clearSound = 0,
    .models = &Q701Data.robot,
    .hovers = Never,
    .spotBelow = Never,
    .defeatWaits = nullptr,
    .settleTilt = TurnYawClamped,
    .dispatch = RunModeStep,
    .createMissile = CreateQ701HomingShot,
    .startBlast = nullptr,
    .startCamera = nullptr,
    .fightCamera = FightCamera,
    .runningSound = RunningSound,
    .jetDust = Q701DustFx,
    .afterFire = AfterFire,
    .explodeMissile = Q701ShotExplode,
};

// Can give null: the display and the head callback test for it.
Q701BossWork* Q701Work(const Task* task) { return HoverRobotOf(task); }

// ---- the level ----

void Q701LevelTask(Task* task) {
    TaskWork* tw = task->work;
    // Each call advances at most one mode: the first registers the fog's clean-up, the second can
    // see that no event runs, and the third at the earliest creates the boss. Mode 3 has no case,
    // so the setup happens once.
    switch (tw->mode) {
    case 0:
        // Registered before any fog is set, so that the fog is turned off whenever the task ends.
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
    // Outside the switch, so the flag is cleared on every call, also while an event is still
    // running.
    SetCameraFlag4(0);
}

void SetQ701ArenaFog() {
    // A setting of -1 picks row 0 and one of 5 picks row 2.
    const Q701FogRow& r = kFogRows[std::clamp(static_cast<int>(GetClipLevelSetting()), 0, 2)];
    CurrentStageFog = r.fog;
    FogEmulationRangeB[0] = r.backgroundNear;
    // Only the background's far range is pushed out by another 1000: -500 in the table becomes
    // -1500 here, while the stage's far range stays at -500.
    FogEmulationRangeB[1] = r.backgroundFar - 1000.0f;
    FogEmulationRangeA[0] = r.stageNear;
    FogEmulationRangeA[1] = r.stageFar;
}

// ---- the boss ----

Task* CreateQ701Boss() {
    Task* task = CreateTask(kTaskWork | kTaskSmallWork, 2, Q701BossExec);
    if (task == nullptr || !InitHoverRobot(task, &Q701Kind)) return nullptr;
    // The start position and the three routines are written after InitHoverRobot, so they hold
    // whatever the core's setup put there.
    task->work->position = kStartPosition;
    task->exec = Q701BossExec;
    task->display = Q701BossDisplay;
    task->destructor = Q701BossDestructor;
    return task;
}

// These forwards give the core's shared steps this fight's names. RunModeStep calls the mode ones;
// only the opening and the defeat have bodies of their own below.
void Q701BossExec(Task* task) { HoverRobotExec(task); }
void Q701BossDestructor(Task* task) { HoverRobotEnd(task); }
void Q701RunMode(Task* task) { HoverRobotRunState(task); }
void Q701MoveBody(Task* task) { HoverRobotPhysics(task); }
void Q701CheckDamage(Task* task) { HoverRobotDamageCheck(task); }
void Q701ModeHover(Task* task) { HoverRobotIdle(task); }
void Q701ModeHop(Task* task) { HoverRobotLeap(task); }
void Q701ModeRush(Task* task) { HoverRobotFly(task); }
void Q701ModeLand(Task* task) { HoverRobotLand(task); }
void Q701ModeDamage(Task* task) { HoverRobotHit(task); }
void Q701ModeShoot(Task* task) { HoverRobotFire(task); }

// The opening: the robot stands at its start, guarded, while the camera
// circles it under its name; then the gauge, the arena camera and the first shot.
void Q701ModeIntro(Task* task) {
    TaskWork* tw = task->work;
    Q701BossWork& w = Robot(task);
    // The closing call must leave before the two calls below, or it would stop the timer and take
    // away the control that step 2 has just given back.
    if (tw->subMode == kRobotClosingStep) return;
    StopStageTimer();
    DisableControl();
    switch (tw->subMode) {
    case 0:
        w.hitPoints = Q701Kind.startHitPoints;
        tw->position = kStartPosition;
        w.motion.requested = kRobotMotionHover;
        // Smoke and sparks are cleared so that the robot starts undamaged in looks as well as in
        // points. Step 2 lifts the invulnerability.
        w.flags = (w.flags & ~(kRobotSmoke | kRobotSparks)) | kRobotGravity | kRobotInvulnerable;
        HoverRobotGuard(task);
        Q701ShotCount = 0;
        tw->subMode = 1;
        break;
    case 1:
        SetCameraChaseParams(tw, 0.0f, 30.0f, 240);
        SetCameraMode(kCameraIntro, 0);
        CreateBossTitle(Q701Kind.title, -1, 240, 120);
        SetMusic(kFightMusic);
        tw->subMode = 2;
        break;
    case 2:
        // Until the camera reports its end, each call leaves here with the timer stopped and
        // control off. The call that sees it done turns both on again after the stop above.
        if (!BossIntroCameraDone) break;
        StartStageTimer();
        EnableControl();
        // The 3 is a literal that matches startHitPoints; changing one does not change the other.
        CreateBossLifeGauge(0, 0, 3);
        w.flags &= ~kRobotInvulnerable;
        HoverRobotOpen(task);
        // Replaces the opening's camera mode with the arena camera.
        FightCamera(task);
        // The next mode is requested before this one is finished, so the fight begins with a shot
        // and not with a hover or a hop.
        HoverRobotRequest(task, kQ701Shoot);
        HoverRobotFinishState(task);
        break;
    default:
        break;
    }
}

// The defeat: smoking, it settles on the floor, collapses and the stage clears.
void Q701ModeDefeat(Task* task) {
    TaskWork* tw = task->work;
    Q701BossWork& w = Robot(task);
    // The steps run from 0 to 6 in order. The two timed waits read passCounter, which this
    // function only resets; the counting is done elsewhere.
    switch (tw->subMode) {
    case 0:
        w.motion.requested = kRobotMotionHover;
        w.flags = (w.flags & ~kRobotHeadTurns) | kRobotSmoke | kRobotSparks;
        // From here the counter is a signal and no longer a count: -1 tells live shots to end.
        Q701ShotCount = -1;
        StopStageTimer();
        DisableControl();
        tw->subMode = 1;
        break;
    case 1:
        // A requested motion is not current at once, so the step waits for the change before it
        // clears the status and starts the count.
        if (w.motion.current == kRobotMotionHover) {
            ClearStatus();
            w.passCounter = 0;
            tw->subMode = 2;
        }
        break;
    case 2:
        // Any call that finds the robot off the floor starts the wait again, so it needs an
        // unbroken stay on the ground until the counter reaches 120.
        if (!(w.flags & kRobotOnGround)) w.passCounter = 0;
        if (w.passCounter > 119) {
            w.motion.requested = kRobotMotionCollapse;
            tw->subMode = 3;
        }
        break;
    case 3:
        if (w.motion.current == kRobotMotionCollapse) {
            // Only the wrapped bit is cleared here; the held bit keeps its value, unlike in
            // ClearStatus.
            BossMotionStatus &= static_cast<uint8_t>(~kMotionStatusWrapped);
            tw->subMode = 4;
        }
        break;
    case 4:
        // The count starts afresh with the collapse, as it still holds 120 or more from the wait
        // on the floor.
        w.passCounter = 0;
        tw->subMode = 5;
        break;
    case 5:
        // The stage clears by time alone, once the counter reaches 200; the end of the collapse
        // motion is not tested. A longer motion needs a larger number.
        if (w.passCounter > 199) tw->subMode = 6;
        break;
    case 6:
        StageClear();
        HoverRobotFinishState(task);
        break;
    case kRobotClosingStep:
        // Undoes what step 0 turned on and returns the player's control. The stage timer stays
        // stopped.
        w.flags &= ~(kRobotSmoke | kRobotSparks);
        EnableControl();
        break;
    default:
        break;
    }
}

// ---- drawing ----

void Q701HeadNodeCallback(ObjectNode* node) {
    // The callback receives only a node, so the boss comes through HeadOwner. Nodes other than the
    // head, and draws made while HeadOwner is null, are left alone.
    if (node != Q701Data.robot.headNode || HeadOwner == nullptr) return;
    const Q701BossWork* w = Q701Work(HeadOwner);
    if (w != nullptr && w->headYaw != 0) kvRotateY(nullptr, w->headYaw);
}

namespace {

// The boss's pose: its position, then its yaw and tilt.
void PoseMatrix(const TaskWork* tw, Matrix* out) {
    // Q701BossDisplay applies the same turns in the same order, y then z then x. Change both
    // together, or shots and smoke will leave from points beside the drawn body.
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
    // The base matrix holds no view, so the points come out in world space. The node slots are
    // shared, and the display later refills them with camera matrices, so the points must be read
    // here.
    CalcObjectNodeMatrices(&base, Q701Data.robot.body, kRobotBodyNodes);
    const Vec3 origin{0.0f, 0.0f, 0.0f}, forward{-1.0f, 0.0f, 0.0f};
    for (int i = 0; i < 2; ++i) {
        const Matrix& m = ObjectNodeMatrixSlots[kQ701MuzzleNodes[i]];
        kvTransformPoint(&m, &origin, &w.muzzlePoints[i]);
        // The robot faces -x. A direction is transformed as a vector, so it takes the node's turn
        // but not its position.
        kvTransformVector(&m, &forward, &w.muzzleDirections[i]);
        kvTransformPoint(&ObjectNodeMatrixSlots[kQ701SmokeNodes[i]], &origin, &w.exhaustPoints[i]);
    }
    kvTransformPoint(&ObjectNodeMatrixSlots[kQ701SparkNode], &origin, &w.sparkPoint);
}

} // namespace

void Q701BossDisplay(Task* task) {
    TaskWork* tw = task->work;
    Q701BossWork* wp = Q701Work(task);
    const HoverRobotModels& robot = Q701Data.robot;
    if (wp == nullptr || robot.body == nullptr) return;
    Q701BossWork& w = *wp;
    // Comes before the test for remaining logic passes, so that the points stay current on passes
    // that draw nothing.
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
    // Taken while the pose is still on the stack; the parts below need it after the pop.
    kvGetMatrix(&viewPose);
    ApplyLightSet(6);
    // Set just round the body's draw and cleared with the callback, so that no other model is
    // turned by this head.
    HeadOwner = task;
    kvSetNodeDrawCallback(Q701HeadNodeCallback);
    // The remainder keeps the index inside the table: a motion number equal to kRobotMotionCount
    // reads entry 0.
    const MotionTableEntry& e = robot.motions[w.motion.current % kRobotMotionCount];
    // During a fade the blended action replaces the table's, if there is one. Both are drawn at
    // the same frame value.
    const Action* action = w.motion.fadeAction != nullptr && w.motion.state == kMotionFading ? w.motion.fadeAction : e.action;
    if (action != nullptr) DrawAction(action, w.motion.frame);
    kvSetNodeDrawCallback(nullptr);
    HeadOwner = nullptr;
    kvPopMatrix1();
    // The jet part and the thruster flame at their nodes, seen from the camera.
    CalcObjectNodeMatrices(&viewPose, robot.body, kRobotBodyNodes);
    if (Q701Data.jet != nullptr) {
        kvPushMatrix(&ObjectNodeMatrixSlots[kQ701JetNode]);
        // The turn comes before the offset, so the part swings round its node and does not spin in
        // place. With no wobble it keeps about 7.1 from the node, from offsets of 5 and 5.
        kvRotateZ(nullptr, w.wobblePhase);
        kvTranslate(nullptr, 5.0f, w.wobbleValue + 5.0f, 0.0f);
        DrawObject(Q701Data.jet);
        kvPopMatrix1();
    }
    ApplyLightSet(0);
    if ((w.flags & kRobotJet) && Q701Data.thruster != nullptr) {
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
    // Without a player or a boss the camera keeps its last position and target.
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr || Q701Camera.boss == nullptr) return;
    // Half the way from the player to the boss, so the view aims at the midpoint between them.
    Vec3 h{(Q701Camera.boss->x - p->position.x) * 0.5f, (Q701Camera.boss->y - p->position.y) * 0.5f,
           (Q701Camera.boss->z - p->position.z) * 0.5f};
    const float length = std::sqrt(h.x * h.x + h.y * h.y + h.z * h.z);
    // The aim point stays within 40 of the player. A boss 60 away gives 30, unchanged; one 200
    // away gives 100, scaled by 0.4 to 40. The division cannot meet a zero length, as it runs only
    // from 40 up.
    if (length >= 40.0f) {
        const float s = 40.0f / length;
        h = {h.x * s, h.y * s, h.z * s};
    }
    // The camera stands still at the given point and only its target moves.
    CameraData.position = Q701Camera.point;
    CameraData.target = {p->position.x + h.x, p->position.y + h.y, p->position.z + h.z};
    CameraAimAtTarget(false);
}
