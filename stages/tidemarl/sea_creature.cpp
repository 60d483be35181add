/*
 * Runs two kinds of sea creature, one leaping along a fixed path and one surging forward in arcs,
 * plus the water columns they raise. Trigger objects wait for the player, then call a summon
 * function that creates the creature task and records it in the shared SeaCreature state. The
 * chase routine steps a mode machine, publishes its head position and velocity in that state for
 * other objects, and throws the player forward on contact. A leave request is a flag in the same
 * state, obeyed when a leap ends. Per-task values live in general TaskWork fields reached through
 * accessors.
 */
#include "stages/tidemarl/sea_creature.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/path.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/land_math.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/tidemarl/sea.h"

SeaCreatureState SeaCreature;
SeaCreatureModels SeaCreatureData;

namespace {

constexpr float kSurface = -1.5f;
constexpr float kSummonRadius = 45.0f;
constexpr int32_t kSplashSound = 47;
// Squared distance from the camera: the chase creature is freed once it is more than 1000 units
// away.
constexpr float kChaseKeepSq = 1000000.0f;
// Height reported for the head while the creature is still coming up from below, which puts the
// head sphere far under the sea.
constexpr float kHeadHidden = -100000.0f;
constexpr uint8_t kCreatureCollisionKind = 2;
constexpr float kCreatureRadius = 150.0f;

// The head and the body; the body counts only once the creature is up.
const CollisionEntry kCreatureShapes[2] = {
    {0, kShapeSphere, 0, 0, kEntryWorldCentre, {0, 0, 0}, 40.0f, 0, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0, 0, kEntryDisabled, {0, 0, 0}, 60.0f, 0, 0, 0, {0, 0, 0}},
};

// Head pitch over the porpoise cycle, one per motion frame.
constexpr int32_t kHeadPitch[30] = {3754,  3433,  2589,  1404,  58,    -1265, -2388, -3129, -3599, -4027,
                                    -4400, -4707, -4938, -5080, -5124, -5058, -4870, -4551, -3795, -2482,
                                    -874,  768,   2182,  3108,  3590,  3876,  4008,  4024,  3967,  3876};

// Chase creature TaskWork fields.
uint8_t& LeapCount(TaskWork* tw) { return tw->subMode; }
uint16_t& RippleTimer(TaskWork* tw) { return tw->spareWord; }
// The three kinds of task reuse the same fields: workFloatA is the phase here, the motion frame on
// the path and the fade of a column. Use each group of accessors on its own kind of task.
// ChaseCreatureHead reads workFloatA and scale.x directly, so moving Phase or Height means
// changing it as well.
float& Phase(TaskWork* tw) { return tw->workFloatA; }
float& PhaseStep(TaskWork* tw) { return tw->workFloatB; }
// Offset above position.y. The arcs change this value while position.y stays at the summon level,
// so drawing and the head position must add the two.
float& Height(TaskWork* tw) { return tw->scale.x; }

// Path creature fields.
float& MotionFrame(TaskWork* tw) { return tw->workFloatA; }
float& PathDistance(TaskWork* tw) { return tw->workFloatB; }
float& PathSpeed(TaskWork* tw) { return tw->scale.x; }

// Water column fields.
uint16_t& ColumnFrames(TaskWork* tw) { return tw->spareWord; }
float& ColumnFade(TaskWork* tw) { return tw->workFloatA; }
float& ColumnGrowth(TaskWork* tw) { return tw->workFloatB; }
float& ColumnSize(TaskWork* tw) { return tw->scale.x; }
float& ColumnWidth(TaskWork* tw) { return tw->scale.y; }
float& ColumnHeight(TaskWork* tw) { return tw->scale.z; }
// The column's motion work: the drift its caller gives it (level), and the
// counter of its spray.
struct WaterColumnMotion {
    Vec3 velocity;
    float spray;
};
WaterColumnMotion* ColumnMotion(Task* t) { return t->motionWork->As<WaterColumnMotion>(); }
float& ColumnSpray(Task* t) { return ColumnMotion(t)->spray; }

float DistSqXZ(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// Marks the path creature crossing the surface in either direction; the rumble is added just for
// the way out.
void Splash(TaskWork* tw, bool breaking) {
    const Vec3 one{1.0f, 1.0f, 1.0f};
    SpawnWaterColumn(&tw->position, &one, 1.0f);
    if (breaking) StartRumblePulse(0, 7, 59, 6);
    AddWaterRipple(tw->position.x, tw->position.z, 0.0f, 8.0f, 20.0f);
    PlaySoundEx(kSplashSound, nullptr, 0, 100, 120, tw);
}

// A parabola whose turning point, arcBase, lies at arcT 0. ChaseStep joins several of them by
// choosing the start of arcT and the coefficient so that the heights meet.
float ArcHeight(const ChaseCreatureWork* c) { return c->arcT * c->arcT * c->arcCoefficient + c->arcBase; }

// The pair picks a motion and the shape motion of the same index, so both arrays must stay in
// step. Unbound models draw nothing.
void DrawCreature(const TaskWork* tw, int pair, float frame) {
    if (SeaCreatureData.body == nullptr || SeaCreatureData.motion[pair] == nullptr) return;
    SetStageObjectTexlist();
    DrawShapeMotion(SeaCreatureData.body, SeaCreatureData.motion[pair], SeaCreatureData.shape[pair], frame);
    (void)tw;
}

// One leap runs Phase through the 30-frame motion: 8 to 18 rising, 18 to 30 falling, then 0 to 8
// under water before the next rise. Phase and arcT advance by the same step, which ties the height
// to the pose.
void ChaseStep(Task* task) {
    TaskWork* tw = task->work;
    ChaseCreatureWork* c = GetChaseCreatureWork(task);
    switch (tw->mode) {
    case kChaseRising:
        // From the summon height of -100 this takes ten passes to reach 0, exactly where the first
        // arc starts: arcT -10 gives -100 + 100 = 0.
        Height(tw) += 10.0f;
        if (Height(tw) >= 0.0f) {
            // The body shape starts disabled and begins to count here, when the creature reaches
            // the surface.
            if (tw->collision != nullptr && tw->collision->entryCount > 1)
                tw->collision->entries[1].flags &= ~kEntryDisabled;
            Height(tw) = 0.0f;
            tw->mode = kChaseRisingOut;
        }
        break;
    case kChaseRisingOut:
        Phase(tw) += PhaseStep(tw);
        c->arcT += PhaseStep(tw);
        tw->rotation.z += c->rollStep;
        Height(tw) = ArcHeight(c);
        // Phase 18 is the top of the arc, since arcT started at -10 when Phase was 8.
        if (Phase(tw) >= 18.0f) {
            PhaseStep(tw) = 0.3f;
            c->arcT = 0.0f;
            // Makes the fall end at height 0 whatever the peak was: at arcT 12, when Phase reaches
            // 30, the coefficient times 144 cancels arcBase. From a peak of 100 the height is 75
            // at arcT 6 and 0 at arcT 12.
            c->arcCoefficient = Height(tw) * (-1.0f / 144.0f);
            c->arcBase = Height(tw);
            RippleTimer(tw) = 0;
            tw->mode = kChaseFallingBack;
        }
        break;
    case kChaseFallingBack:
        Phase(tw) += PhaseStep(tw);
        c->arcT += PhaseStep(tw);
        // Falling subtracts yawStep and diving adds it. As its sign flips between the two, the
        // heading keeps turning the same way through both.
        tw->rotation.y -= c->yawStep;
        tw->rotation.z += c->rollStep;
        Height(tw) = ArcHeight(c);
        if (Phase(tw) >= 30.0f) {
            // Subtracting instead of zeroing keeps the overshoot, so the motion loops without a
            // jump.
            Phase(tw) -= 30.0f;
            PhaseStep(tw) = 0.2f;
            tw->mode = kChaseDiving;
            Height(tw) = 0.0f;
            // Reversing the steps once per leap makes the creature weave. The heading swings from
            // about 3200 on one side of the course, through the course, to about 3200 on the other
            // side, and back on the next leap.
            c->yawStep = -c->yawStep;
            c->rollStep = -c->rollStep;
            // The dive curve starts at 0.625 * 64 - 40 = 0, level with the end of the fall, and
            // bottoms out at -40 when arcT reaches 0.
            c->arcCoefficient = 0.625f;
            c->arcBase = -40.0f;
            c->arcT = -8.0f;
            ++LeapCount(tw);
            RippleTimer(tw) = 0;
            // ChaseStep runs before the head is recomputed, so this is the head position of the
            // previous pass.
            const Vec3 at{SeaCreature.head.x, kSurface, SeaCreature.head.z}, one{1.0f, 1.0f, 1.0f};
            SpawnWaterColumn(&at, &one, 1.0f);
            PlaySoundEx(kSplashSound, nullptr, 0, 100, 120, tw);
            // The request is looked at just here, so a creature in mid-leap finishes its arc
            // before it goes under.
            if (SeaCreature.leaveRequest) {
                tw->mode = kChaseLeaving;
                c->leaveVelocity = {3.0f * kvSin(tw->rotation.y), -2.5f, 3.0f * kvCos(tw->rotation.y)};
            }
        }
        break;
    case kChaseDiving:
        Phase(tw) += PhaseStep(tw);
        c->arcT += PhaseStep(tw);
        tw->rotation.y += c->yawStep;
        Height(tw) = ArcHeight(c);
        if (Phase(tw) >= 8.0f) {
            tw->mode = kChaseRisingOut;
            c->arcCoefficient = -1.0f;
            // With arcT at -10 the new arc starts at arcBase - 100, the present height. A dive to
            // -40 therefore leads to a peak of about 60, lower than the first leap's 100.
            c->arcBase = Height(tw) + 100.0f;
            c->arcT = -10.0f;
            const Vec3 at{SeaCreature.head.x, kSurface, SeaCreature.head.z + 40.0f}, one{1.0f, 1.0f, 1.0f};
            SpawnWaterColumn(&at, &one, 1.0f);
            StartRumblePulse(0, 7, 59, 6);
        }
        break;
    case kChaseLeaving:
        tw->position.x += c->leaveVelocity.x;
        tw->position.z += c->leaveVelocity.z;
        Height(tw) += -2.5f;
        Phase(tw) += 0.4f;
        if (Phase(tw) >= 30.0f) Phase(tw) -= 30.0f;
        SetCameraFlag4(1);
        // Sinking 2.5 a pass from 0, it is freed after about 140 passes. The caller must then stop
        // using the task.
        if (Height(tw) < -350.0f) {
            FreeTask(task);
            return;
        }
        break;
    default: break;
    }
}

} // namespace

void ClearSeaCreatureState() { SeaCreature = {}; }

ChaseCreatureWork* GetChaseCreatureWork(Task* task) {
    return task->motionWork->As<ChaseCreatureWork>();
}

// ---- summoning ----

int32_t SummonSeaCreatureOnPath() {
    // Returns 0 when a creature already exists. A result of 1 does not prove that one was made, as
    // a failed creation returns 1 too.
    if (SeaCreature.task != nullptr) return 0;
    SeaCreature.leaveRequest = 0;
    Task* t = CreateTask(kTaskMotionWork | kTaskWork, 3, PathCreatureExec);
    SeaCreature.task = t;
    if (t == nullptr || t->work == nullptr) return 1;
    // Starting well along the path keeps the trailing samples on it: the first step reaches 334,
    // and the sample 200 behind lies at 134.
    PathDistance(t->work) = 330.0f;
    PathSpeed(t->work) = 4.0f;
    MotionFrame(t->work) = 0.0f;
    t->work->rotation = {0, 0, 0};
    t->work->mode = kPathLeaping;
    t->display = DrawPathCreature;
    t->destructor = SeaCreatureDestroy;
    SetCameraFlag4(0);
    return 1;
}

// Unlike the on-path summon, this replaces a creature that is already there. The yaw becomes the
// fixed course: later code changes the speed along it and weaves around it, but does not steer
// toward the player.
int32_t SummonSeaCreatureAt(float x, float y, float z, int32_t yaw) {
    if (SeaCreature.task != nullptr) FreeTask(SeaCreature.task);
    SeaCreature.task = nullptr;
    SeaCreature.leaveRequest = 0;
    Task* t = CreateTask(kTaskMotionWork | kTaskWork, 3, ChaseCreatureExec);
    SeaCreature.task = t;
    if (t == nullptr || t->work == nullptr || t->motionWork == nullptr) return 1;
    TaskWork* tw = t->work;
    ChaseCreatureWork* c = GetChaseCreatureWork(t);
    tw->mode = kChaseRising;
    // Phase 8 matches arcT -10, the start of the rising part of the motion; both stand still until
    // the surface is reached.
    Phase(tw) = 8.0f;
    PhaseStep(tw) = 0.3f;
    Height(tw) = -100.0f;
    c->arcT = -10.0f;
    c->arcCoefficient = -1.0f;
    c->arcBase = 100.0f;
    c->h0 = yaw;
    c->sinH0 = kvSin(yaw);
    c->cosH0 = kvCos(yaw);
    c->yawStep = 80;
    c->rollStep = 72;
    tw->rotation.y = yaw + 3199;
    tw->rotation.z = -2399;
    c->speed = 0.0f;
    // Starts the creature to one side so that the weave brings it back. Side speed is 1.8 *
    // kvSin(3199) during the ten rising passes, which adds up to this shift and puts it on the
    // intended line as it surfaces.
    const float shift = 18.0f * kvSin(3199);
    tw->position = {x - shift * c->cosH0, y, z + shift * c->sinH0};
    RippleTimer(tw) = 18;
    InitCollision(t, kCreatureShapes, 2, kCreatureCollisionKind);
    if (tw->collision != nullptr) tw->collision->radius = kCreatureRadius;
    t->display = DrawChaseCreature;
    t->destructor = SeaCreatureDestroy;
    SetCameraFlag4(0);
    return 1;
}

int32_t RequestSeaCreatureLeave() {
    if (SeaCreature.task == nullptr) return 0;
    // The flag slows the chase creature at once, but the dive away waits for the end of its leap.
    // The path creature does not read it.
    SeaCreature.leaveRequest = 1;
    return 1;
}

void SeaCreatureSummonOnPathMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        if (FindPlayerInSphere(&tw->position, kSummonRadius)) tw->mode = 1;
    } else if (tw->mode == 1) {
        // Summons one pass after the touch; mode 2 then keeps this object from summoning again.
        SummonSeaCreatureOnPath();
        tw->mode = 2;
    }
}

void SeaCreatureSummonMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        if (FindPlayerInSphere(&tw->position, kSummonRadius) == 1) tw->mode = 1;
    } else if (tw->mode == 1) {
        // The object's scale holds an offset from the trigger to the starting point, not a size,
        // and its yaw is the creature's course.
        SummonSeaCreatureAt(tw->position.x + tw->scale.x, tw->position.y + tw->scale.y, tw->position.z + tw->scale.z,
                            tw->rotation.y);
        tw->mode = 2;
    }
}

void SeaCreatureKillMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    // Repeats on each pass while the player is near, which does no more than set the same flag
    // again.
    if (FindPlayerInSphere(&task->work->position, kSummonRadius)) RequestSeaCreatureLeave();
}

void SeaCreatureDestroy(Task* task) {
    // The comparison keeps the destruction of an older creature from wiping the state of one that
    // has since replaced it.
    if (SeaCreature.task == task) ClearSeaCreatureState();
    StartRumbleTimed(0, 0);
}

// ---- the path creature ----

void PathCreatureExec(Task* task) {
    TaskWork* tw = task->work;
    const PathData* path = SeaCreatureData.path;
    // A missing path ends the task before it is used. The ending mode also arrives here, one pass
    // after the creature was last drawn.
    if (tw->mode == kPathEnding || path == nullptr) {
        FreeTask(task);
        return;
    }
    const float d = PathDistance(tw) + PathSpeed(tw);
    if (d >= path->totalLength) {
        tw->mode = kPathEnding;
    } else {
        PathSample at{}, back{}, mid{};
        at.distance = d;
        // The samples 200 and 100 units behind stand for the tail and the middle of the body.
        // Heading comes from tail to head, the tilt from the middle.
        back.distance = d - 200.0f;
        mid.distance = d - 100.0f;
        GetPathPosition(path, &at);
        GetPathPosition(path, &back);
        GetPathPosition(path, &mid);
        tw->position = at.position;
        tw->rotation.y = land::RadiansToAngle(std::atan2(at.position.x - back.position.x, at.position.z - back.position.z));
        tw->rotation.x = mid.angleX;
        tw->rotation.z = mid.angleZ;
        PathDistance(tw) = d;
        switch (tw->mode) {
        case kPathUnderWater:
            if (tw->position.y <= kSurface) {
                PathSpeed(tw) = PathSpeed(tw) + 0.1f > 4.0f ? 4.0f : PathSpeed(tw) + 0.1f;
            } else {
                tw->mode = kPathLeaping;
                Splash(tw, true);
            }
            break;
        case kPathLeaping:
            // The leap counts as over once the head is no higher than the point 200 units behind
            // it.
            if (!(at.position.y > back.position.y)) tw->mode = kPathFalling;
            break;
        case kPathFalling:
            if (tw->position.y < kSurface) {
                tw->mode = kPathUnderWater;
                Splash(tw, false);
            }
            break;
        default: break;
        }
    }
    MotionFrame(tw) += 0.1f;
    if (MotionFrame(tw) >= 30.0f) MotionFrame(tw) -= 30.0f;
    DrawPathCreature(task);
}

void DrawPathCreature(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // Rotations are composed locally, so the last one issued acts on the model first: heading,
    // then the path's tilt about the outer axes. Reordering these calls changes the pose on
    // slopes.
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    // Shifts the model back along its own length, so that position marks a point near its front.
    kvTranslate(nullptr, 0.0f, 0.0f, -160.0f);
    DrawCreature(tw, tw->mode == kPathUnderWater ? 0 : 1, MotionFrame(tw));
    kvPopMatrix1();
}

// ---- the chase creature ----

float ChaseCreatureSpeedStep(float n, float d, bool leaving) {
    if (leaving) return 2.0f;
    // Far behind, the speed builds by 0.1 a pass to about 12.
    if (d > 400.0f) return n < 12.0f ? n + 0.1f : n;
    // At middle distance the speed hovers around 6, for example 6.0, 5.9, 6.0, instead of
    // settling.
    if (d > 200.0f) return n < 6.0f ? n + 0.1f : n - 0.1f;
    // Close by it slows to a floor of 1, so it keeps moving forward. A new creature at speed 0
    // jumps straight to 1 here.
    return n <= 1.0f ? 1.0f : n - 0.1f;
}

Vec3 ChaseCreatureHead(const Task* task) {
    const TaskWork* tw = task->work;
    if (tw->mode == kChaseRising) return {0.0f, kHeadHidden, 0.0f};
    const float phase = tw->workFloatA;
    int i = static_cast<int>(phase);
    const float f = phase - static_cast<float>(i);
    // The double remainder brings a negative index into 0 to 29 as well, because remainder in C++
    // keeps the sign.
    i = ((i % 30) + 30) % 30;
    const int next = (i + 1) % 30;
    // Blends neighbouring entries, with the last leading back to the first: phase 29.5 gives 3876
    // + (3754 - 3876) * 0.5 = 3815.
    const int32_t pitch = kHeadPitch[i] + static_cast<int32_t>(static_cast<float>(kHeadPitch[next] - kHeadPitch[i]) * f);
    Matrix m;
    kvLoadIdentity(&m);
    // Turned by the pitch first, then by the heading (the library composes
    // local rotations, so the heading goes on first).
    kvRotateY(&m, tw->rotation.y);
    kvRotateX(&m, pitch);
    const Vec3 v = land::TransformVector(m, {0.0f, -5.0f, 120.0f});
    return {tw->position.x + v.x, tw->position.y + tw->scale.x + v.y, tw->position.z + v.z};
}

void ChaseCreatureExec(Task* task) {
    TaskWork* tw = task->work;
    const float cx = CameraData.position.x - tw->position.x, cy = CameraData.position.y - tw->position.y,
                cz = CameraData.position.z - tw->position.z;
    if (cx * cx + cy * cy + cz * cz > kChaseKeepSq) {
        FreeTask(task);
        return;
    }
    ChaseStep(task);
    // ChaseStep may have freed the task, and a changed exec is taken as the sign of it.
    if (task->exec != ChaseCreatureExec) return; // it has left
    ChaseCreatureWork* c = GetChaseCreatureWork(task);
    // Taken before this pass's movement, so the published head trails the drawn body by one step
    // of velocity.
    SeaCreature.head = ChaseCreatureHead(task);
    Vec3 player{};
    // Prefers the recorded position and falls back to the player's task. With neither, the speed
    // stays as it was.
    bool known = GetPlayerHistory(0, 0, &player, nullptr) != 0;
    if (!known && PlayerTaskWorks[0] != nullptr) {
        player = PlayerTaskWorks[0]->position;
        known = true;
    }
    if (known) c->speed = ChaseCreatureSpeedStep(c->speed, std::sqrt(DistSqXZ(player, tw->position)), SeaCreature.leaveRequest != 0);
    // The further the heading is turned from the course, the faster the sideways drift, up to 1.8
    // a pass.
    const float side = 1.8f * kvSin(tw->rotation.y - c->h0);
    // The forward part lies along (sinH0, cosH0) and the drift along (cosH0, -sinH0), at right
    // angles to it.
    SeaCreature.velocity = {c->speed * c->sinH0 + side * c->cosH0, 0.0f, c->speed * c->cosH0 - side * c->sinH0};
    tw->position.x += SeaCreature.velocity.x;
    tw->position.z += SeaCreature.velocity.z;
    if (CollisionInfo* info = tw->collision) {
        const TaskWork* other = info->lastOther != nullptr && info->lastOther->owner != nullptr
                                    ? info->lastOther->owner->work
                                    : nullptr;
        // Reads the contact left from an earlier registration, before the shapes are registered
        // again below. The player is thrown along the course, not away from the point of contact.
        if ((tw->flags & kWorkHit) && other != nullptr && other == PlayerTaskWorks[0] &&
            ((other->objectWord >> 8) & 0xFF) == 0) {
            SetPlayerVelocity(0, 8.0f * c->sinH0, 2.0f, 8.0f * c->cosH0);
        }
        // The head entry uses a world-space centre, so it has to be moved by hand before
        // registering.
        if (info->entryCount > 0) info->entries[0].centre = SeaCreature.head;
        RegisterCollision(tw);
    }
    // Raises a ripple on the 19th pass after the last reset, up to 125 units from the head on
    // either axis. Mode changes that clear the timer delay the next one.
    if (++RippleTimer(tw) > 18 && tw->mode != kChaseLeaving) {
        const float r1 = (Random01() - 0.5f) * 250.0f;
        const float r2 = (Random01() - 0.5f) * 250.0f;
        AddWaterRipple(SeaCreature.head.x + r1, SeaCreature.head.z + r2, 0.0f, 1.0f, 13.0f);
        RippleTimer(tw) = 0;
    }
    DrawChaseCreature(task);
}

void DrawChaseCreature(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + Height(tw), tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    // The phase doubles as the motion frame, which is why ChaseStep keeps it wrapped at 30.
    DrawCreature(tw, tw->mode == kChaseLeaving ? 0 : 2, Phase(tw));
    kvPopMatrix1();
}

// ---- water column ----

Task* SpawnWaterColumn(const Vec3* position, const Vec3* velocity, float size) {
    Task* t = CreateTask(kTaskMotionWork | kTaskWork, 3, WaterColumnExec);
    // The caller may get null or a task without its work blocks, so the result needs checking
    // before use.
    if (t == nullptr || t->work == nullptr || t->motionWork == nullptr) return t;
    TaskWork* tw = t->work;
    tw->position = *position;
    ColumnSize(tw) = size;
    ColumnWidth(tw) = 2.0f * size;
    ColumnHeight(tw) = 0.0f;
    ColumnFade(tw) = size * 0.1f;
    ColumnGrowth(tw) = 0.1f;
    ColumnMotion(t)->velocity = {velocity->x, 0.0f, velocity->z};
    tw->mode = 0;
    t->display = DrawWaterColumn;
    return t;
}

void WaterColumnExec(Task* task) {
    TaskWork* tw = task->work;
    const float size = ColumnSize(tw);
    ++ColumnFrames(tw);
    switch (tw->mode) {
    case 0: {
        ColumnWidth(tw) += size * 0.03f;
        // Height grows with the frame count: at size 1 it is 0.031 on frame 3 and 0.041 on frame
        // 4, which passes the 0.04 limit and starts the fade.
        ColumnHeight(tw) = static_cast<float>(ColumnFrames(tw)) * size * ColumnGrowth(tw) * ColumnGrowth(tw) + 0.001f;
        if (ColumnHeight(tw) >= size * 0.04f) {
            tw->mode = 1;
            ColumnFade(tw) = 1.0f;
            ColumnFrames(tw) = 0;
        }
        ColumnSpray(task) += 2.0f;
        // The spray interval shrinks with small columns and is capped at 5. At size 1 the counter
        // runs 2, 4, 6, so a sprite rises on the third pass.
        const float every = 5.0f * size < 5.0f ? 5.0f * size : 5.0f;
        if (ColumnSpray(task) >= every) {
            const Vec3 v{0.0f, 2.25f * ColumnGrowth(tw), 0.0f};
            SpawnSpriteFxRise(&tw->position, &v, (2.0f * size + 1.0f) * 0.5f);
            ColumnSpray(task) = 0.0f;
        }
        break;
    }
    case 1:
        ColumnHeight(tw) -= 0.001f;
        ColumnFade(tw) -= 0.01f;
        // The fade runs on below 0, so from 1.0 the column lasts about 150 passes, with the task
        // freed on the pass after.
        if (ColumnFade(tw) < -0.5f) tw->mode = 2;
        ColumnWidth(tw) += size * 0.03f;
        break;
    default: FreeTask(task); return;
    }
    // Holds a minimum thickness. A column of size 1 peaks at 0.041, so it is drawn at this floor
    // throughout.
    if (ColumnHeight(tw) < 0.1f) ColumnHeight(tw) = 0.1f;
    DrawWaterColumn(task);
}

void DrawWaterColumn(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    if (SeaCreatureData.column[0] == nullptr) return;
    if (SeaCreatureData.columnTexlist != nullptr) SetTexlist(SeaCreatureData.columnTexlist);
    // The control word is saved and put back at the end, while the destination blend is reset to a
    // fixed One, not to its former value.
    const uint32_t savedControl = kvDrawControl;
    kvDrawControl |= 0x20;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    SetMaterial(0.0f, ColumnFade(tw), ColumnFade(tw), ColumnFade(tw));
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvScale(nullptr, ColumnWidth(tw), ColumnHeight(tw), ColumnWidth(tw));
    for (ObjectNode* o : SeaCreatureData.column)
        if (o != nullptr) DrawObject(o);
    kvPopMatrix1();
    ResetMaterial();
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    kvDrawControl = savedControl;
}
