// The Stompax machine's task: its record and collision, the action
// dispatch, the opening, the walk and the choice of attack, its twenty body
// points, and its drawing.
#include "bosses/machines/stompax/stompax.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bosses/common/boss_actions.h"
#include "bosses/common/life_gauge.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/draw/stage_lights.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "host/trace.h"
#include "objects/common/hints.h"
#include "objects/common/object_helpers.h"
#include "objects/ground_query.h"
#include "objects/node_matrices.h"
#include "objects/small_work_block.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

// Runs the Stompax machine as one task. Each pass runs the current action, which may request
// another, then switches action, moves the walk and motion forward, works out twenty body points
// from the animated nodes, registers collision and draws. The points link these parts: aiming,
// walking, collision and drawing read them, and code that runs before UpdateStompaxPoints sees
// those of the pass before. Actions talk to the walk through walkState and walkTarget and to the
// dispatcher through RequestBossAction and subMode. The per-machine record exists only after
// InitStompax succeeds, so the rest of the pass depends on it.
const StompaxPointEntry StompaxPointTable[kStompaxPointCount] = {
    {0, {}, {0.0f, -4.0f, 0.0f}, 0},
    {0, {}, {0.0f, 0.0f, 15.0f}, 1},
    {7, {}, {-12.0f, -4.5f, 0.0f}, 0},
    {15, {}, {12.0f, -4.5f, 0.0f}, 0},
    {23, {}, {-12.0f, -4.5f, 0.0f}, 0},
    {31, {}, {12.0f, -4.5f, 0.0f}, 0},
    {8, {}, {0.0f, -2.0f, 0.0f}, 0},
    {16, {}, {0.0f, -2.0f, 0.0f}, 0},
    {24, {}, {0.0f, -2.0f, 0.0f}, 0},
    {32, {}, {0.0f, -2.0f, 0.0f}, 0},
    {8, {}, {0.0f, -9.0f, 15.0f}, 0},
    {16, {}, {0.0f, -9.0f, 15.0f}, 0},
    {24, {}, {0.0f, -9.0f, -15.0f}, 0},
    {32, {}, {0.0f, -9.0f, -15.0f}, 0},
    {6, {}, {0.0f, 0.0f, 0.0f}, 0},
    {14, {}, {0.0f, 0.0f, 0.0f}, 0},
    {22, {}, {0.0f, 0.0f, 0.0f}, 0},
    {30, {}, {0.0f, 0.0f, 0.0f}, 0},
    {0, {}, {20.0f, 18.0f, -15.0f}, 1},
    {0, {}, {-20.0f, 18.0f, -15.0f}, 1},
};

namespace {

// Angles here are whole numbers with 65536 to a full turn, so a quarter turn is 16384.
constexpr double kRadiansToAngle = 65536.0 / 6.283185307179586;
constexpr float kStartHitPoints = 5.0f;
constexpr Vec3 kStartPosition{-430.0f, -1.36f, 1380.0f};
constexpr float kFloor = -1.36f;
// About 25 degrees, as 4551 * 360 / 65536 is close to 25.
constexpr int32_t kStartCannonPitch = -4551;
constexpr float kCloseRange = 80.0f;
constexpr float kStampRange = 4.0f, kFlameRange = 200.0f;
constexpr float kWalkStopRange = 60.0f;
constexpr float kWalkMinZ = 1000.0f, kWalkMaxZ = 1400.0f;
constexpr uint32_t kWalkButton = 0x200;
constexpr int32_t kFootstepSound = 471;

// One sphere per point: body, cockpit, feet, ankles, shins, upper joints, arms.
constexpr CollisionEntry Sphere(float radius, uint8_t byte3) {
    return {0, kShapeSphere, 0x77, byte3, 0x420, {0.0f, 0.0f, 0.0f}, radius, 0.0f, 0.0f, 0, {0, 0, 0}};
}
// The order must be that of StompaxPointTable, because shape k takes Points[k] as its centre. The
// centres start at zero and are filled in by UpdateStompaxPoints.
const CollisionEntry kMachineShapes[kStompaxPointCount] = {
    Sphere(20.0f, 0x2C), Sphere(20.0f, 0x20),
    Sphere(10.0f, 0x20), Sphere(10.0f, 0x20), Sphere(10.0f, 0x20), Sphere(10.0f, 0x20),
    Sphere(15.0f, 0x2C), Sphere(15.0f, 0x2C), Sphere(15.0f, 0x2C), Sphere(15.0f, 0x2C),
    Sphere(10.0f, 0x2C), Sphere(10.0f, 0x2C), Sphere(10.0f, 0x2C), Sphere(10.0f, 0x2C),
    Sphere(18.0f, 0x2C), Sphere(18.0f, 0x2C), Sphere(18.0f, 0x2C), Sphere(18.0f, 0x2C),
    Sphere(23.0f, 0x20), Sphere(23.0f, 0x20),
};

// World places, written once a pass by UpdateStompaxPoints. They are shared by the file and not
// kept per machine.
Vec3 Points[kStompaxPointCount];
// The body node's world matrix from the same pass as Points, or the plain machine matrix when no
// motion can be read.
Matrix BodyMatrix;
// Owned here: whoever destroys it, the opening or the destructor, sets it to null so that the
// other leaves it alone.
Task* IntroTarget;
uint8_t WalkNext; // with 3 or fewer points: walk (1) or attack (0) after the wait

// Follows the record without a check, so it may be used only after StompaxExec has found one.
StompaxWork& W(Task* task) { return *StompaxWorkOf(task); }
const TaskWork* Player() { return PlayerTaskWorks[0]; }

// Height is left out, so a jumping player counts as near as one on the floor below.
float FlatDistance(const Vec3& a, const Vec3& b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Tells StompaxExec that the action has closed itself and needs no closing call.
void EndAction(Task* task) { task->work->subMode = kStompaxActionEnd; }

// While one motion fades into another the blended action is the one to draw and measure; otherwise
// the table row of the current motion is. The result can be null, which callers must check.
const Action* CurrentAction(const StompaxWork& w) {
    if (w.motion.state == kMotionFading && w.motion.fadeAction != nullptr) return w.motion.fadeAction;
    return StompaxData.motions[w.motion.current % kStompaxMotionCount].action;
}

Matrix MachineMatrix(const TaskWork* tw) {
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, tw->position.x, tw->position.y, tw->position.z);
    // Headings count from lower z, so the model gets half a turn less its yaw: yaw 0 gives 32768
    // and yaw 16384 gives 16384. StompaxDisplay must use the same turn or the drawing would part
    // from the points.
    kvRotateY(&m, 32768 - tw->rotation.y);
    return m;
}

void RunAction(Task* task) {
    switch (task->work->mode) {
    case kStompaxFirstPass:
        // InitStompax requests the opening, so StompaxExec makes a closing call for this mode in
        // the same pass. The test keeps that second call from setting the machine up twice.
        if (task->work->subMode != kStompaxActionEnd) InitStompax(task);
        break;
    case kStompaxOpening: StompaxIntroAction(task); break;
    case kStompaxWalking: StompaxWalkAction(task); break;
    case kStompaxJump: StompaxJumpAction(task); break;
    case kStompaxCannon: StompaxCannonAction(task); break;
    case kStompaxFlame: StompaxFlameAction(task); break;
    case kStompaxBombs: StompaxBombAction(task); break;
    case kStompaxStamp: StompaxStompAction(task); break;
    case kStompaxDefeat: StompaxDefeatAction(task); break;
    default: break;
    }
}

} // namespace

StompaxWork* StompaxWorkOf(const Task* task) { return SmallWorkRecord<StompaxWork>(task); }

int32_t StompaxHeadingOf(float dx, float dz) {
    // Zero points to lower z, about 16384 to higher x and about 32768 to higher z.
    return static_cast<int32_t>(std::atan2(static_cast<double>(dx), static_cast<double>(-dz)) * kRadiansToAngle);
}

Vec3 StompaxVelocity(int32_t yaw, int32_t pitch, float speed) {
    // Here yaw 0 points to higher z, the reverse of StompaxHeadingOf, so a heading h has to be
    // passed as 32768 - h. With yaw and pitch 0 and speed 2 the result is (0, 0, 2).
    const float c = kvCos(pitch);
    return {c * kvSin(yaw) * speed, kvSin(pitch) * speed, c * kvCos(yaw) * speed};
}

void RequestStompaxAction(int32_t action) { RequestBossAction(action); }

// An index out of range gives the first or last point, never null. The pointer stays good but what
// it points at changes each pass.
const Vec3* GetStompaxPoint(int32_t k) { return &Points[std::clamp(k, 0, kStompaxPointCount - 1)]; }

const Matrix* GetStompaxBodyMatrix() { return &BodyMatrix; }

Task* CreateStompax() {
    // Only the task is made here; its record, collision and place come with the first StompaxExec
    // pass.
    Task* task = CreateTask(kTaskMotionWork | kTaskWork | kTaskSmallWork, 1, StompaxExec);
    if (task == nullptr || task->work == nullptr) return nullptr;
    return task;
}

void TraceStompaxPlace(const char* what, const Vec3& at) {
    if (!host::trace::enabled()) return;
    const TaskWork* p = PlayerTaskWorks[0];
    // A missing player or camera is written as zeros, so the line keeps its form.
    const Vec3 player = p != nullptr ? p->position : Vec3{};
    const Vec3 eye = CameraView != nullptr ? CameraView->position : Vec3{};
    char text[160];
    std::snprintf(text, sizeof text, "Stompax %s at %.0f %.0f %.0f player %.0f %.0f %.0f camera %.0f %.0f", what,
                  static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(at.z),
                  static_cast<double>(player.x), static_cast<double>(player.y), static_cast<double>(player.z),
                  static_cast<double>(eye.x), static_cast<double>(eye.z));
    host::trace::event("boss", text);
}

void StompaxExec(Task* task) {
    TaskWork* tw = task->work;
    // Kept from before the action runs, so that any change of mode in this pass is traced once,
    // below.
    const int8_t before = tw->mode;
    RunAction(task);
    StompaxWork* wp = StompaxWorkOf(task);
    if (wp == nullptr) return; // the first pass could not allocate: it tries again
    StompaxWork& w = *wp;
    // Only the machine registered as the current boss follows requests, as the request is a single
    // global value.
    if (CurrentBossWork == tw && BossNextAction != static_cast<uint8_t>(tw->mode)) {
        // A left action gets its closing call unless it closed itself.
        if (tw->subMode != kStompaxActionEnd) {
            // The left action is run once more with this mark so that it can put away what it
            // holds, and with its own mode still set, so it must come before the switch.
            tw->subMode = kStompaxActionEnd;
            RunAction(task);
        }
        BossPreviousAction = static_cast<uint8_t>(tw->mode);
        tw->mode = static_cast<int8_t>(BossNextAction);
        // The new action starts at its first step on the next pass.
        tw->subMode = 0;
    }
    if (tw->mode != before) {
        TraceBossState("Stompax", tw->mode, w.hitPoints);
        TraceStompaxPlace("body", tw->position);
    }
    // The walk comes after the action, so a walk requested in this pass starts in it. It also
    // comes before the motion and the points, which need the frame and position it sets.
    UpdateStompaxWalk(task);
    UpdateMotionControl(task, &w.motion);
    UpdateMotionNodeLinks(task, &w.motion);
    // From here on Points holds this pass's places; the shape flags and the collision registered
    // below depend on them.
    UpdateStompaxPoints(task);
    StepStompaxLegPoses();
    LiftRaisedLegShapes(task);
    UpdateStompaxLegShapeFlags(task);
    RegisterCollision(tw);
    // Every other frame where the body, the player and the camera stand,
    // for the runs that steer the player round the machine.
    if (LogicPassesLeft == 0 && (FrameCount & 1) == 0) TraceStompaxPlace("machine", Points[kPointBody]);
    UpdateStompaxHum();
    StompaxDisplay(task);
    DrawStompaxLegGlows(task);
    // Published last, so the hints in the next pass compare against this value.
    BossHitPoints = w.hitPoints;
}

void InitStompax(Task* task) {
    TaskWork* tw = task->work;
    // One block holds the motion control and the rest of the record, which is why the size of the
    // whole record is asked for; the destructor frees it as one.
    auto* w = reinterpret_cast<StompaxWork*>(AllocMotionControl(tw, sizeof(StompaxWork)));
    // The mode and the request stay unchanged here, so the next pass comes back to this function.
    if (w == nullptr) return;
    SetSmallWorkRecord(task, w);
    // Set as soon as the record is attached, since the destructor is what frees it.
    task->destructor = StompaxDestructor;
    InitCollision(task, kMachineShapes, kStompaxPointCount, 3);
    if (tw->collision != nullptr) tw->collision->radius = 150.0f;
    InitStompaxLegPoses();
    w->motion.requested = w->motion.current = kStompaxMotionStand;
    w->motion.table = StompaxData.motions;
    // Without this the test in StompaxExec would fail and the opening requested below would never
    // be taken up.
    CurrentBossWork = tw;
    CurrentBossMotionControl = &w->motion;
    // Both are cleared before the request; the other way round, this line would wipe the opening
    // out again.
    BossNextAction = BossPreviousAction = kStompaxFirstPass;
    RequestBossAction(kStompaxOpening);
    w->hitPoints = kStartHitPoints;
    tw->position = kStartPosition;
    w->walkSpeedFactor = 0.7f;
    w->cannonPitch = kStartCannonPitch;
    w->flamePitch = 0;
    WalkNext = 1;
    // The position must be set first, because the target is placed from it.
    IntroTarget = CreateStompaxIntroTarget(&tw->position);
    if (IntroTarget != nullptr) SetCameraChaseParams(IntroTarget->work, 20.0f, 90.0f, 180);
    SetCameraMode(52, 0);
    UpdateMotionControl(task, &w->motion);
    // Held until StompaxIntroAction gives control back at the end of the opening.
    DisableControl();
    InitStompaxSprites();
    ResetStompaxHum();
    SpawnStompaxProps();
    StopStageTimer();
}

Task* CreateStompaxIntroTarget(const Vec3* machine) {
    // A task that does nothing and serves as a place for the camera to follow. The caller owns it
    // and has to destroy it.
    Task* t = CreateTask(kTaskWork, 2, NullFunction);
    if (t == nullptr || t->work == nullptr) return nullptr;
    t->work->position = {machine->x, machine->y + 40.0f, machine->z};
    return t;
}

void StompaxIntroAction(Task* task) {
    TaskWork* tw = task->work;
    // The closing call must not start the fight a second time.
    if (tw->subMode == kStompaxActionEnd) return;
    StopStageTimer();
    // The action waits here, pass after pass, until the opening camera has finished.
    if (!BossIntroCameraDone) return;
    // The 5 matches kStartHitPoints.
    CreateBossLifeGauge(0, 0, 5);
    // The fight camera is started before the opening's target is destroyed, so the change comes
    // while the target still exists.
    StartStompaxCamera(&tw->position, tw);
    if (IntroTarget != nullptr) {
        DestroyTask(IntroTarget);
        IntroTarget = nullptr;
    }
    RequestBossAction(kStompaxWalking);
    EnableControl();
    StartStageTimer();
    // Marks the opening as closed, so StompaxExec switches to the walk without calling it again.
    EndAction(task);
}

void AimStompaxTurret(Task* task) {
    StompaxWork& w = W(task);
    const TaskWork* p = Player();
    if (p == nullptr) return;
    const Vec3& body = Points[kPointBody];
    // The turret turns on top of the body, so the body's yaw is taken off the heading to the
    // player.
    w.wantedTurretYaw = StompaxHeadingOf(p->position.x - body.x, p->position.z - body.z) - task->work->rotation.y;
    // Closes 6 percent of the gap per pass: a gap of 1000 shrinks by about 60. The cut to a whole
    // number stops it when the gap is 16 or less, since 16 * 0.06 is below 1.
    w.turretYaw += static_cast<int32_t>(static_cast<float>(AngleDiff(w.turretYaw, w.wantedTurretYaw)) * 0.06f);
}

void StompaxWalkAction(Task* task) {
    TaskWork* tw = task->work;
    StompaxWork& w = W(task);
    if (tw->subMode == kStompaxActionEnd) return;
    AimStompaxTurret(task);
    // Hint A goes first because its call also counts down the cooldown that hint B looks at.
    UpdateStompaxHintA(0);
    UpdateStompaxHintB(0);
    const TaskWork* p = Player();
    switch (tw->subMode) {
    case 0:
        // The countdown is tested below zero after each step, so the wait ends on the 61st pass,
        // this one included.
        tw->workIntA = 60;
        tw->subMode = 1;
        [[fallthrough]];
    case 1:
        // Tested on each pass of the wait, so a player who comes near is stamped on without
        // waiting for the count. The machine must be standing with its pose settled.
        if (p != nullptr && FlatDistance(tw->position, p->position) < kCloseRange && w.walkState == kWalkStanding &&
            !IsStompaxPoseBlending()) {
            RequestBossAction(kStompaxStamp);
            EndAction(task);
            break;
        }
        if (--tw->workIntA < 0) {
            // Above 3 points each wait ends in an attack. At 3 or fewer the waits take turns, and
            // as WalkNext starts at 1 the first of them leads to a walk.
            if (w.hitPoints > 3.0f) {
                tw->subMode = 2;
            } else {
                tw->subMode = WalkNext ? 3 : 2;
                WalkNext ^= 1;
            }
        }
        break;
    case 2:
        ChooseStompaxAttack(task);
        break;
    case 3:
        // A walk still under way, such as one begun with the button, has to end first.
        if (w.walkState != kWalkStanding || p == nullptr) break;
        if (std::fabs(tw->position.z - p->position.z) >= 100.0f) {
            w.walkTarget = p->position;
        } else {
            // A step of 100 toward the player's side, or away when that
            // would leave the walk's stretch.
            float step = tw->position.z > p->position.z ? -100.0f : 100.0f;
            // From z 1050 with the player at 1000 the step of -100 would reach 950, below 1000, so
            // it becomes +100 and the target is 1150.
            if (tw->position.z + step < kWalkMinZ || tw->position.z + step > kWalkMaxZ) step = -step;
            w.walkTarget = {tw->position.x, tw->position.y, tw->position.z + step};
        }
        // This replaces the x set in either branch, so a walk toward the player follows only his
        // z. The range starts at -480 and is 80 wide.
        w.walkTarget.x = -480.0f + Random01() * 80.0f;
        w.walkState = kWalkStarting;
        // UpdateStompaxWalk takes up the walk later in this same pass, so step 4 does not mistake
        // the old standing state for the walk's end.
        tw->subMode = 4;
        break;
    case 4:
        // Back to a new wait rather than straight to an attack.
        if (w.walkState == kWalkStanding) tw->subMode = 0;
        break;
    default:
        break;
    }
}

void ChooseStompaxAttack(Task* task) {
    const TaskWork* p = Player();
    // Without a player no action is requested, and step 2 tries again on the next pass.
    if (p == nullptr) return;
    const float d = FlatDistance(task->work->position, p->position);
    // A distance of 3 gives the stamp, 150 the flame, and 200 or more the cannon.
    RequestBossAction(d < kStampRange ? kStompaxStamp : d < kFlameRange ? kStompaxFlame : kStompaxCannon);
    EndAction(task);
}

// Swings the target from side to side during a walk for as long as the zigzag flag is set; the
// flag is cleared when the machine stands.
void ZigzagStompaxTarget(Task* task) {
    StompaxWork& w = W(task);
    if (!w.zigzag) return;
    if (w.walkState == kWalkStanding) {
        w.zigzag = 0;
        return;
    }
    const float z = task->work->position.z;
    // Once z has changed by 50 since the last swing, the target's x goes to the other side of
    // -440: from -410 to -480, then to -400.
    if (std::fabs(z - w.zigzagReferenceZ) >= 50.0f) {
        w.zigzagReferenceZ = z;
        w.walkTarget.x = w.walkTarget.x > -440.0f ? -480.0f : -400.0f;
    }
}

void UpdateStompaxWalk(Task* task) {
    TaskWork* tw = task->work;
    StompaxWork& w = W(task);
    ZigzagStompaxTarget(task);
    switch (w.walkState) {
    case kWalkStanding:
        // A press on the first pad also starts a walk, toward the player, or toward the last
        // target when there is no player.
        if (PlayerPads[0].pressed & kWalkButton) {
            if (const TaskWork* p = Player()) w.walkTarget = p->position;
            w.walkState = kWalkStarting;
        }
        break;
    case kWalkStarting:
        // Frames of motion per pass: 0.7 above 3 points, 1.1 from 3 down to just above 1, and 1.5
        // at 1 or less. As the motion carries the body, this is also the walking speed.
        w.walkSpeedFactor = w.hitPoints <= 1.0f ? 1.5f : w.hitPoints <= 3.0f ? 1.1f : 0.7f;
        if (w.walkTarget.z < tw->position.z) {
            w.motion.requested = kStompaxMotionWalkForward;
            w.walkState = kWalkToLowerZ;
        } else {
            w.motion.requested = kStompaxMotionWalkBackward;
            w.walkState = kWalkToHigherZ;
        }
        StartStompaxWalkPose();
        break;
    case kWalkToLowerZ:
    case kWalkToHigherZ: {
        // The frame waits while the legs blend into the walk; moving it on would carry the body
        // ahead of the pose.
        if (IsStompaxPoseBlending()) break;
        // The task's position stays put during a motion cycle, so the walk's limits are tested on
        // the body point, which moves with the frame.
        const float bodyZ = Points[kPointBody].z;
        // Each limit counts only for the direction that leads past it, so a machine already beyond
        // one can still walk back.
        if (FlatDistance(tw->position, w.walkTarget) < kWalkStopRange ||
            (w.walkState == kWalkToLowerZ && bodyZ < kWalkMinZ) || (w.walkState == kWalkToHigherZ && bodyZ > kWalkMaxZ)) {
            StopStompaxWalk(task);
            break;
        }
        TurnStompaxTowardTarget(task);
        const float before = w.motion.frame;
        w.motion.frame += w.walkSpeedFactor;
        // Tests whether this pass crossed the frame, as the speed may skip the exact number: 11.9
        // to 12.6 crosses 12 and sounds once.
        for (float step : {12.0f, 37.0f}) {
            if (before < step && w.motion.frame >= step) {
                PlaySoundEx(kFootstepSound, tw, 1, 0, 120, tw);
                StartRumbleTimed(0, 1);
                ShakeStompaxCamera(1);
            }
        }
        const auto& row = StompaxData.motions[w.motion.current % kStompaxMotionCount];
        const float last = row.action != nullptr ? static_cast<float>(row.action->motion->frameCount - 1) : 0.0f;
        if (w.motion.frame >= last) {
            // The body node has walked the machine forward: it moves there.
            w.motion.frame = 0.0f;
            // The position moves up as the frame returns to 0, both before the points are worked
            // out again. One without the other would throw the machine a whole stride back or
            // ahead.
            tw->position.x = Points[kPointBody].x;
            tw->position.z = Points[kPointBody].z;
        }
        break;
    }
    default:
        break;
    }
}

void StopStompaxWalk(Task* task) {
    StompaxWork& w = W(task);
    w.walkState = kWalkStanding;
    // The standing motion does not carry the walk's offset, so the position takes over the body's
    // place first; otherwise the machine would slide back to where the cycle began.
    task->work->position.x = Points[kPointBody].x;
    task->work->position.z = Points[kPointBody].z;
    StartStompaxStandPose();
    w.motion.requested = kStompaxMotionStand;
}

void TurnStompaxTowardTarget(Task* task) {
    TaskWork* tw = task->work;
    const StompaxWork& w = W(task);
    int32_t wanted = StompaxHeadingOf(w.walkTarget.x - tw->position.x, w.walkTarget.z - tw->position.z);
    // It never turns round: toward higher z it walks backward.
    if (w.walkTarget.z > tw->position.z) wanted += 32768;
    // For a target at higher z the half turn added above brings the heading back near 0, so the
    // front stays toward lower z. One percent of the gap per pass turns 10 units for a gap of
    // 1050, and a gap of 99 turns none.
    tw->rotation.y += static_cast<int32_t>(static_cast<float>(AngleDiff(tw->rotation.y, wanted)) * 0.01f);
}

void UpdateStompaxPoints(Task* task) {
    TaskWork* tw = task->work;
    const StompaxWork& w = W(task);
    const Matrix base = MachineMatrix(tw);
    const Action* action = CurrentAction(w);
    if (action == nullptr || !CalcMotionNodeMatrices(&base, action, w.motion.frame, kStompaxBodyNodes - 1, nullptr)) {
        // With no readable motion each point falls back to the machine's position, so readers
        // never meet places from an older pass.
        for (Vec3& p : Points) p = tw->position;
        BodyMatrix = base;
        return;
    }
    // Reads what CalcMotionNodeMatrices has just worked out, so it has to follow that call.
    GetMotionNodeMatrix(0, &BodyMatrix);
    for (int k = 0; k < kStompaxPointCount; ++k) {
        const StompaxPointEntry& e = StompaxPointTable[k];
        Matrix m;
        if (!GetMotionNodeMatrix(e.node, &m)) m = base;
        // Points fixed to the turret turn with it, by the same angle as the drawing uses. The turn
        // comes before the offset, so the offset swings around the node.
        if (e.turret) kvRotateY(&m, -w.turretYaw);
        kvTransformPoint(&m, &e.offset, &Points[k]);
    }
    if (CollisionInfo* c = tw->collision) {
        // Both counts are checked because the collision may hold fewer entries than there are
        // points.
        for (int k = 0; k < kStompaxPointCount && k < c->entryCount; ++k) c->entries[k].centre = Points[k];
    }
}

void UpdateStompaxLegShapeFlags(Task* task) {
    CollisionInfo* c = task->work->collision;
    const TaskWork* p = Player();
    if (c == nullptr || p == nullptr || c->entryCount < kStompaxPointCount) return;
    auto mark = [&](int shape, float clearance) {
        // Only the two low bits are changed. With the player's y at -1.36 the left side is 3.64:
        // an ankle centre at 20 gives 20 - 13.6 = 6.4 and sets them, a centre at 15 gives 1.4 and
        // clears them.
        uint8_t& b = c->entries[shape].damage;
        if (p->position.y + 5.0f < c->entries[shape].centre.y - clearance) b |= 0x03;
        else b &= static_cast<uint8_t>(~0x03);
    };
    // Ankles and shins each fill four neighbouring points, one per leg in the same order, so the
    // leg number is simply added.
    for (int leg = 0; leg < 4; ++leg) {
        mark(kPointAnkles + leg, 13.6f);
        mark(kPointShins + leg, 6.6f);
    }
}

void StompaxDisplay(Task* task) {
    // Several logic passes may run for one frame, and only the last of them draws.
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    const StompaxWork* wp = StompaxWorkOf(task);
    if (wp == nullptr || StompaxData.body == nullptr) return;
    const StompaxWork& w = *wp;
    DrawStompaxSky();
    SetTexlist(StompaxData.texlist);
    ApplyLightSet(6);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, 32768 - tw->rotation.y);
    if (const Action* a = CurrentAction(w)) DrawActionSorted(a, w.motion.frame, 0);
    kvPopMatrix1();
    DrawStompaxPosedLegs(task);
    const Vec3& body = Points[kPointBody];
    kvPushMatrix(nullptr);
    // The turret is placed at the body point and not at the task's position, because the walk
    // motion carries the body away from the task within a cycle.
    kvTranslate(nullptr, body.x, body.y, body.z);
    kvRotateY(nullptr, 32768 - tw->rotation.y);
    kvRotateY(nullptr, -w.turretYaw);
    DrawObjectCulledMesh(StompaxData.turret, 0, 1.0f);
    struct Gun {
        ObjectNode* node;
        Vec3 at;
        int32_t pitch;
    };
    // The guns sit at mirrored x offsets in the turret's space, so they turn with it, while each
    // keeps its own pitch.
    const Gun guns[2] = {{StompaxData.cannon, {-21.9f, 24.67f, -24.4f}, w.cannonPitch},
                         {StompaxData.flamethrower, {21.9f, 24.67f, -24.4f}, w.flamePitch}};
    for (const Gun& g : guns) {
        if (g.node == nullptr) continue;
        // The push and pop leave the turret's matrix as it was, so the second gun is not placed
        // from the first.
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, g.at.x, g.at.y, g.at.z);
        kvRotateX(nullptr, g.pitch);
        DrawObjectCulled(g.node, 1.0f);
        kvPopMatrix1();
    }
    ApplyLightSet(0);
    if (StompaxData.glass != nullptr) {
        // Still inside the turret's matrix, so the glass turns with the turret.
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, 0.0f, 6.59f, 12.2f);
        DrawObjectCulled(StompaxData.glass, 1.0f);
        kvPopMatrix1();
    }
    kvPopMatrix1();
    const int32_t flat[3] = {0, 0, 0};
    for (int leg = 0; leg < 4; ++leg) {
        const Vec3& a = Points[kPointAnkles + leg];
        // The shadow takes x and z from the ankle but the floor's height, so it stays on the
        // ground when the leg is raised.
        const float at[3] = {a.x, kFloor, a.z};
        DrawDropShadowAt(flat, at, 1.7f);
    }
}

void StompaxDestructor(Task* task) {
    TaskWork* tw = task->work;
    StopSoundsBoundToWork(tw);
    if (StompaxWork* w = StompaxWorkOf(task)) {
        // The motion control is told to release what it holds while its memory still exists.
        w->motion.state = kMotionRelease;
        UpdateMotionControl(task, &w->motion);
        // The link is cleared before the block is freed, so StompaxWorkOf no longer gives out this
        // address.
        SetSmallWorkRecord(task, nullptr);
        FreeMemory(w);
    }
    FreeStompaxLegPoses();
    CloseHintMessage();
    // The target is still here if the machine goes away before the opening has finished.
    if (IntroTarget != nullptr) {
        DestroyTask(IntroTarget);
        IntroTarget = nullptr;
    }
    // The camera and the boss globals are cleared only while they still point at this machine, so
    // another one's state is left alone.
    if (StompaxCamera.machine == tw) StompaxCamera = {};
    if (CurrentBossWork == tw) {
        CurrentBossWork = nullptr;
        CurrentBossMotionControl = nullptr;
    }
}
