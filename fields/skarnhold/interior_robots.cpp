/*
 * Runs the interior's two robots, its hall duct and container, and the scene-change triggers; each
 * Main routine sets up a task and hands it to an exec routine. The robots are state machines held
 * in the mode byte: the worker walks a line, rocks, turns round and walks back, while the cleaner
 * alternates between moving along a rounded rectangle and working on the spot. A single counter
 * word serves all of a robot's states, so every change of state has to reload it. While an event
 * runs, the robots neither move, register collision nor draw.
 */
#include "fields/skarnhold/interior_robots.h"

#include <algorithm>

#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/flow/story/story.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "events/objects/effects/event_props.h"
#include "fields/skarnhold/field_objects.h"
#include "fields/skarnhold/monorail.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

namespace {

bool Drawing() { return LogicPassesLeft == 0; }

void PushAt(const TaskWork* tw, Angle yaw) { PushFieldObjectFrame(tw, yaw); }

float LastFrame(const Action* action) {
    return action != nullptr && action->motion != nullptr && action->motion->frameCount > 0
               ? static_cast<float>(action->motion->frameCount - 1)
               : 0.0f;
}

// ---- worker robot ----

struct WorkerRobotWork {
    Vec3 step;     // the walk of one frame
    int32_t rock;  // the rock angle
    int32_t tilt;  // the lean while it turns
    float range;
    float speed;
};
// The struct is laid over the task's motion-work bytes, so any new field has to fit within them.
static_assert(sizeof(WorkerRobotWork) <= MotionWork::kBytes);

namespace Worker {
enum : int8_t { Walking = 0, Pausing = 1, Rocking = 2, Turning = 3, Resting = 4 };
}
constexpr CollisionEntry kWorkerRow = {0x00, kShapeSphere, 0x77, 0, 0, {0.0f, 5.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, {0, 0, 0}};
constexpr int32_t kWorkerTilt = -3072;
constexpr float kWorkerLoopFrame = 13.99f;

WorkerRobotWork& WorkerOf(Task* task) { return *task->motionWork->As<WorkerRobotWork>(); }
uint16_t& Counter(TaskWork* tw) { return tw->spareWord; }
float& AnimFrame(TaskWork* tw) { return tw->workFloatA; }
float& Walked(TaskWork* tw) { return tw->workFloatB; }

void DrawWorker(Task* task) {
    if (!Drawing()) return;
    TaskWork* tw = task->work;
    const WorkerRobotWork& w = WorkerOf(task);
    PushAt(tw, tw->rotation.y);
    if (tw->mode == Worker::Rocking) {
        if (ObjectNode* body = SkInsideObject(39)) {
            // The node belongs to the shared library, so its flags and yaw are saved here and put
            // back after the draw. The no-rotate flag is cleared so that the rock angle takes
            // effect.
            const uint32_t flags = body->flags;
            const Angle yaw = body->rotation[1];
            body->flags &= ~kNodeNoRotate;
            body->rotation[1] = w.rock;
            DrawObjectCulled(body, 1.0f);
            body->flags = flags;
            body->rotation[1] = yaw;
        }
    } else if (const Action* walk = SkInsideAction(10)) {
        if (tw->mode == Worker::Turning) kvRotateZ(nullptr, w.tilt);
        DrawAction(walk, tw->mode == Worker::Turning ? 0.0f : AnimFrame(tw));
    }
    kvPopMatrix1();
}

void WorkerExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    if (IsEventRunning()) return;
    TaskWork* tw = task->work;
    WorkerRobotWork& w = WorkerOf(task);
    switch (tw->mode) {
    case Worker::Walking:
        // Distance is counted in steps of the speed, not measured: range 50 at speed 0.5 takes 100
        // frames. A range that is no multiple of the speed is overshot by less than one step, but
        // the way back takes the same number of steps, so the robot still returns to its start.
        if (Walked(tw) < w.range) {
            tw->position.x += w.step.x;
            tw->position.y += w.step.y;
            tw->position.z += w.step.z;
            AnimFrame(tw) += tw->scale.z;
            if (AnimFrame(tw) >= kWorkerLoopFrame) AnimFrame(tw) = 0.0f;
            Walked(tw) += w.speed;
        } else {
            Walked(tw) = 0.0f;
            Counter(tw) = 0;
            tw->mode = Worker::Pausing;
        }
        break;
    case Worker::Pausing:
        if (++Counter(tw) >= 8) {
            Counter(tw) = 0;
            w.rock = 0;
            tw->mode = Worker::Rocking;
        }
        break;
    case Worker::Rocking:
        if (Counter(tw) < kWorkerRockSteps) {
            w.rock += WorkerRockStep(Counter(tw)++);
        }
        if (Counter(tw) >= kWorkerRockSteps) {
            Counter(tw) = 0;
            tw->mode = Worker::Turning;
        }
        break;
    case Worker::Turning:
        // Eight frames of 4096 make 32768, half of a full turn of 65536, so the robot ends facing
        // back the way it came. The step is negated only after that, vertical part included, so a
        // sloping walk is retraced.
        tw->rotation.y += 4096;
        if (++Counter(tw) >= 8) {
            w.step = {-w.step.x, -w.step.y, -w.step.z};
            Counter(tw) = 0;
            tw->mode = Worker::Resting;
        }
        break;
    case Worker::Resting:
        if (++Counter(tw) >= 5) {
            Counter(tw) = 0;
            tw->mode = Worker::Walking;
        }
        break;
    default: break;
    }
    if (tw->collision != nullptr) RegisterCollision(tw);
    DrawWorker(task);
}

// DrawWorker has no event test of its own, because the exec returns before reaching it; the
// display path needs one here.
void WorkerDisplay(Task* task) {
    if (!IsEventRunning()) DrawWorker(task);
}

// ---- cleaner ----

struct CleanerPath {
    float startX, startZ;
    float a, b, r;
    Angle base;
};

namespace Cleaner {
enum : int8_t { Moving = 1, Standing = 2 };
}
constexpr CollisionEntry kCleanerRows[] = {
    {0x00, kShapeSphere, 0x77, 0, 0, {0.0f, 12.0f, 0.0f}, 8.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0x00, kShapeCapsule, 0x77, 0, 0, {4.0f, 6.0f, 12.0f}, 4.0f, 6.0f, 0.0f, 0, {16384, 0, 0}},
};
constexpr float kCleanerSpeed = 0.4f, kCleanerFrameStep = 0.6f;
constexpr uint16_t kCleanerMoveFrames = 30, kCleanerStandLoops = 3;

CleanerPath* PathOf(TaskWork* tw) { return static_cast<CleanerPath*>(tw->workPtrB); }
uint8_t& Segment(TaskWork* tw) { return tw->subMode; }
float& CleanerFrame(TaskWork* tw) { return tw->objectFloat; }
float& SegmentDistance(TaskWork* tw) { return tw->workFloatA; }

// Works from the fixed start and the distance along the segment instead of adding to the position,
// so no error builds up round the loop. The height stays as placed.
void PlaceCleaner(TaskWork* tw) {
    const CleanerPath* p = PathOf(tw);
    if (p == nullptr) return;
    const CleanerPose pose = CleanerPoseAt(Segment(tw), SegmentDistance(tw), p->a, p->b, p->r);
    const float c = kvCos(p->base), s = kvSin(p->base);
    tw->position.x = p->startX + pose.u * c + pose.v * s;
    tw->position.z = p->startZ + pose.v * c - pose.u * s;
    // The yaw falls as the loop's heading grows. With base 0, segment 2 has heading 16384 and yaw
    // -16384, which faces minus x, the way u is moving.
    tw->rotation.y = p->base - pose.heading;
}

// In the first half of the animation the dust appears 16 to 18 units ahead and drifts away; in the
// second half it appears 18 to 20 units ahead and drifts back. While the cleaner moves, its frame
// rests at 0, so the first case applies.
void ThrowDust(TaskWork* tw, float lastFrame) {
    float ahead = 17.0f + Random01() * 2.0f;
    const bool firstHalf = CleanerFrame(tw) * 2.0f <= lastFrame;
    ahead += firstHalf ? -1.0f : 1.0f;
    const float side = Random01() * 8.0f;
    const float c = kvCos(tw->rotation.y), s = kvSin(tw->rotation.y);
    const Vec3 at{tw->position.x + ahead * s + side * c, tw->position.y, tw->position.z + ahead * c - side * s};
    const float speed = firstHalf ? 0.8f : -0.8f;
    const Vec3 velocity{speed * s, 0.0f, speed * c};
    SpawnSpriteFxTumble(&at, &velocity, 0.1f);
}

void DrawCleaner(Task* task) {
    if (!Drawing() || IsEventRunning()) return;
    TaskWork* tw = task->work;
    const Action* action = SkInsideAction(9);
    if (action == nullptr) return;
    PushAt(tw, tw->rotation.y);
    DrawAction(action, CleanerFrame(tw));
    kvPopMatrix1();
}

void CleanerExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    if (IsEventRunning()) return;
    TaskWork* tw = task->work;
    const CleanerPath* p = PathOf(tw);
    // Without the action this is 0, and each standing loop then ends after a single frame.
    const float lastFrame = LastFrame(SkInsideAction(9));
    if (p == nullptr) return;
    switch (tw->mode) {
    case Cleaner::Moving:
        SegmentDistance(tw) += kCleanerSpeed;
        // Distance left over carries into the next segment: 10.2 on a length of 10 leaves 0.2. A
        // straight of length 0 is passed at once, and the loop still ends because a corner is at
        // least 16 long.
        for (float len = CleanerSegmentLength(Segment(tw), p->a, p->b, p->r); SegmentDistance(tw) >= len;
             len = CleanerSegmentLength(Segment(tw), p->a, p->b, p->r)) {
            SegmentDistance(tw) -= len;
            Segment(tw) = static_cast<uint8_t>((Segment(tw) + 1) % 8);
        }
        PlaceCleaner(tw);
        if (--Counter(tw) == 0) {
            tw->mode = Cleaner::Standing;
            Counter(tw) = kCleanerStandLoops;
        }
        break;
    case Cleaner::Standing:
        CleanerFrame(tw) += kCleanerFrameStep;
        if (CleanerFrame(tw) > lastFrame) {
            CleanerFrame(tw) = 0.0f;
            if (--Counter(tw) == 0) {
                tw->mode = Cleaner::Moving;
                Counter(tw) = kCleanerMoveFrames;
            }
        }
        break;
    default: break;
    }
    ThrowDust(tw, lastFrame);
    if (tw->collision != nullptr) RegisterCollision(tw);
    DrawCleaner(task);
}

// ---- hall duct and container ----

constexpr Vec3 kDuctAt = {-187.0f, 120.0f, -160.0f};

void DrawDuct(Task* task) {
    if (!Drawing()) return;
    const Action* action = SkInsideAction(8);
    if (action == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, kDuctAt.x, kDuctAt.y, kDuctAt.z);
    if (task->work->rotation.y != 0) kvRotateY(nullptr, task->work->rotation.y);
    DrawAction(action, 0.0f);
    kvPopMatrix1();
}

// There is no range test here, unlike the container, so distance from the player does not end this
// task.
void DuctExec(Task* task) { DrawDuct(task); }

void DrawContainer(Task* task) {
    if (!Drawing()) return;
    PushAt(task->work, 0);
    if (ObjectNode* o = SkInsideObject(20)) DrawObjectCulled(o, 1.0f);
    kvPopMatrix1();
}

void ContainerExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    DrawContainer(task);
}

// ---- scene change ----

constexpr int32_t kWithinField = 48, kToSteamvault = 512;

// The high four bits choose the test: 0x10 wants the lift destination flag at 1, 0x20 wants it at
// 0, and other values pass. A setting of 0x13 therefore needs the flag at 1 and leads to entrance
// 3.
bool InSceneCondition(uint8_t settings) {
    const int32_t cls = settings & 0xF0;
    if (cls == 0x10) return GetLiftDestinationFlagByCharacter() == 1;
    if (cls == 0x20) return GetLiftDestinationFlagByCharacter() == 0;
    return true;
}

// The placement's transform holds settings: scale x is the trigger's radius, scale y its full
// height, rotation x the destination, and the low byte of rotation z the condition and entrance.
void InSceneChangeExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode != 0) return;
    const Vec3 centre = tw->position;
    if (IsPlayer0InCylinder(&centre, tw->scale.x, tw->scale.y * 0.5f) == 0) return;
    const auto settings = static_cast<uint8_t>(tw->rotation.z & 0xFF);
    if (!InSceneCondition(settings)) return;
    SetEntrance(static_cast<int8_t>(settings & 0x0F));
    const int32_t destination = tw->rotation.x;
    int32_t level = 0, act = 0;
    bool request = true;
    if (destination >= kWithinField && destination <= kWithinField + 5) {
        level = Level::SkarnholdIn;
        act = destination - kWithinField;
    } else if (destination == kToSteamvault) {
        const uint32_t c = GetCurrentCharacter();
        level = Level::Steamvault;
        if (c == Character::Ryn || c == Character::Gub) act = 0;
        else if (c == Character::Q702) act = 2;
        else request = false;
    }
    if (request) {
        ResetCameraFlags();
        RequestLevelAndAct(level, act);
    }
    // Fires once; otherwise a player who stays inside would set it off again on each pass. A
    // failed condition returns earlier and leaves the trigger armed.
    tw->mode = 1;
}

// Pairs of angle step and frame count. Eight steps of 512 reach 4096, sixteen of -512 after a hold
// reach -4096, and after another hold a single 4096 returns to 0. The counts must add up to
// kWorkerRockSteps: 8 + 16 + 16 + 16 + 1 = 57.
constexpr int32_t kRockTable[][2] = {{512, 8}, {0, 16}, {-512, 16}, {0, 16}, {4096, 1}};

} // namespace

// Takes off each run's count until the step falls inside a run: 30 loses 8 and then 16, leaving 6,
// which lies in the run of -512. Steps past the table give 0.
int32_t WorkerRockStep(int step) {
    for (const auto& [value, count] : kRockTable) {
        if (step < count) return value;
        step -= count;
    }
    return 0;
}

// A corner's length is its quarter arc, about 1.57 times the radius. The floor of 16 keeps it
// above zero, which the division in CleanerPoseAt and the segment loop in CleanerExec rely on.
// With r at 5 the arc of 7.85 counts as 16, so the corner takes 40 frames at 0.4 a frame.
float CleanerSegmentLength(int segment, float a, float b, float r) {
    switch (segment & 7) {
    case 0:
    case 4: return b;
    case 2:
    case 6: return a;
    default: return std::max(r * 1.57f, 16.0f);
    }
}

CleanerPose CleanerPoseAt(int segment, float d, float a, float b, float r) {
    // The corners (odd segments, never shorter than 16) turn through a
    // quarter each; the straights keep their heading.
    Angle arc = 0;
    if ((segment & 1) != 0) {
        const float len = CleanerSegmentLength(segment, a, b, r);
        // Corners 1, 3, 5 and 7 give k from 0 to 3, the quarters already turned. Halfway round
        // corner 3 the arc is (0.5 + 1) * 16384 = 24576.
        const int k = (segment & 7) / 2;
        arc = static_cast<Angle>((d / len + static_cast<float>(k)) * 16384.0f);
    }
    const float ca = kvCos(arc), sa = kvSin(arc);
    // Each segment starts where the one before ends: segment 0 ends at (0, b), corner 1 at (-r, b
    // + r), and corner 7 closes the loop at (0, 0). A change to one formula has to keep these
    // joins.
    switch (segment & 7) {
    case 0: return {0.0f, d, 0};
    case 1: return {(ca - 1.0f) * r, sa * r + b, arc};
    case 2: return {-r - d, b + r, 16384};
    case 3: return {(ca - 1.0f) * r - a, sa * r + b, arc};
    case 4: return {-a - 2.0f * r, b - d, 32768};
    case 5: return {(ca - 1.0f) * r - a, sa * r, arc};
    case 6: return {d - (a + r), -r, 49152};
    default: return {(ca - 1.0f) * r, sa * r, arc};
    }
}

void ObjWorkRobotMain(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, &kWorkerRow, 1, 4);
    tw->mode = Worker::Walking;
    Counter(tw) = 0;
    AnimFrame(tw) = 0.0f;
    Walked(tw) = 0.0f;
    if (task->motionWork == nullptr) {
        task->exec = NullFunction;
        return;
    }
    WorkerRobotWork& w = WorkerOf(task);
    // The placement's scale holds settings, not size: x is the range, y the speed, and z, read
    // while walking, the animation step.
    w.range = tw->scale.x;
    w.speed = tw->scale.y;
    w.rock = 0;
    w.tilt = kWorkerTilt;
    // (0, 0, speed) turned about z (no change), then x, then y.
    const float cx = kvCos(tw->rotation.x), sx = kvSin(tw->rotation.x);
    const float cy = kvCos(tw->rotation.y), sy = kvSin(tw->rotation.y);
    w.step = {w.speed * cx * sy, -w.speed * sx, w.speed * cx * cy};
    task->exec = WorkerExec;
    task->display = WorkerDisplay;
    task->destructor = NullFunction;
}

void ObjCleanerMain(Task* task) {
    TaskWork* tw = task->work;
    // The path keeps the placement's position and yaw because moving overwrites both. Negative
    // lengths are raised to 0, since subtracting one in the segment loop would lengthen the
    // distance instead of using it up.
    auto* path = static_cast<CleanerPath*>(AllocMemory(sizeof(CleanerPath)));
    if (path == nullptr) {
        task->exec = NullFunction;
        return;
    }
    *path = {tw->position.x, tw->position.z, std::max(tw->scale.x, 0.0f), std::max(tw->scale.z, 0.0f),
             std::max(tw->scale.y, 0.0f), tw->rotation.y};
    tw->workPtrB = path;
    tw->mode = Cleaner::Moving;
    // Must start above 0: the counter is lowered before it is tested, so from 0 the 16-bit word
    // would wrap to 65535.
    Counter(tw) = kCleanerMoveFrames;
    Segment(tw) = 0;
    SegmentDistance(tw) = 0.0f;
    CleanerFrame(tw) = 0.0f;
    InitCollision(task, kCleanerRows, 2, 4);
    task->exec = CleanerExec;
    task->display = DrawCleaner;
    task->destructor = EV_FreeTaskWorkBlock;
}

void ObjHallDuctMain(Task* task) {
    task->exec = DuctExec;
    task->display = DrawDuct;
}

void ObjContainerMain(Task* task) {
    task->exec = ContainerExec;
    task->display = DrawContainer;
    task->destructor = NullFunction;
}

void ObjSkarnholdInSceneChange(Task* task) {
    task->exec = InSceneChangeExec;
    task->display = nullptr;
    task->work->mode = 0;
}
