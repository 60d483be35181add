/*
 * Lays a ridable path along a hinged arm every frame and hands it to a child task that runs the
 * ride. The arm's exec swings the tilt, lays the path again at that tilt, tells the riding player
 * which ride action to use, then draws and runs the child. The follow-on lays its own short path
 * once at start and only decides each frame whether its child runs. The two tasks are joined by
 * HangArmLowered, which the arm raises when its swing begins and which both mains clear. Each task
 * owns its path and frees it in the shared destructor.
 */
#include "stages/aerolune/hang_arms.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/path_objects.h"
#include "objects/path.h"
#include "platform/kv/callbacks.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/player_slots.h"
#include "stages/aerolune/deck_parts.h"

// Set as the swing begins, not when it settles, so the follow-on opens and the arm's path shortens
// in that same frame. Nothing in the execs lowers it again; only the two mains do.
int32_t HangArmLowered = 0;

namespace {

constexpr int32_t kSoundSwing = 164, kVoiceSwing = 1494;
constexpr int32_t kStartVelocity = 136;
// Angles wrap at 16 bits, so a full turn is 0x10000 and this is an eighth of a turn, 45 degrees,
// below level.
constexpr int32_t kSteep = -0x2000;
constexpr uint8_t kRequestSteep = 31, kRequestRide = 29;

// The arm's path in work word A; its swing velocity in word B.
PathData* PathIn(const TaskWork* tw) { return static_cast<PathData*>(tw->workPtrA); }
void SetPathIn(TaskWork* tw, PathData* path) { tw->workPtrA = path; }
int32_t& VelocityOf(TaskWork* tw) { return tw->workIntB; }

// Player 0 is on the path when his work holds this very PathData pointer. The null test on the
// path keeps a player with an empty word from matching an arm that has no path.
bool Riding(const PathData* path) {
    const TaskWork* p = PlayerTaskWorks[0];
    return p != nullptr && path != nullptr && p->workPtrB == path;
}

// Lays `count` points 6 apart from the hinge out along the arm, turned about
// x by `tilt` and then by the arm's yaw (the drawing's own turns), and hands
// the path to a starter of the given kind, replacing one of another kind.
void LayPath(Task* task, int32_t count, int32_t tilt, TaskFunc starter) {
    // The path must exist and its buffer must hold at least `count` points: the arm allocates 49
    // and lays 49 or 39, the follow-on allocates and lays 8.
    TaskWork* tw = task->work;
    PathData* path = PathIn(tw);
    for (int32_t i = 0; i < count; ++i) {
        const Vec3 p = HangArmPoint(task, i, tilt);
        // The last point has no next one, so its spacing is 0 and the length is one spacing short
        // of the count: 49 points give 48 * 6 = 288, and 39 give 228.
        path->points[i] = {static_cast<int16_t>(tilt), static_cast<int16_t>(-0x4000),
                           i + 1 < count ? kHangArmSpacing : 0.0f, p.x, p.y, p.z};
    }
    path->pointCount = static_cast<uint16_t>(count);
    path->totalLength = (count - 1) * kHangArmSpacing;
    // The points were rewritten in place, so a child already running the same starter sees the new
    // shape through its shared pointer and is kept. Making it anew each frame would restart the
    // ride under the player.
    if (path->startRoutine == starter && task->firstChild != nullptr) return;
    path->startRoutine = starter;
    DestroyChildTasks(task);
    if (Task* child = CreateChildTask(kTaskWork, starter, task)) {
        // The child borrows the path; ownership stays with the arm's task, so the child must not
        // outlive it.
        child->work->workPtrB = path;
        child->work->workWordA = GetLevelAct() & 0xFFFF;
        child->work->rotation = {tilt, tw->rotation.y, 0};
    }
}

bool NewPath(Task* task, int32_t points) {
    // Either both blocks are kept or neither is: if one allocation fails, both are given back and
    // the task's path word stays as it was, null from the main.
    auto* path = static_cast<PathData*>(AllocMemoryZero(1, sizeof(PathData)));
    auto* buffer = static_cast<PathPoint*>(AllocMemoryZero(static_cast<uint32_t>(points), sizeof(PathPoint)));
    if (path == nullptr || buffer == nullptr) {
        FreeMemory(buffer);
        FreeMemory(path);
        return false;
    }
    *path = {kPathOpen, 0, 0, 0.0f, buffer, nullptr};
    SetPathIn(task->work, path);
    return true;
}

void FreeArm(Task* task) {
    // The children go first because they hold a pointer into the path freed below. A task whose
    // allocation failed comes here with a null path and has nothing more to free.
    DestroyChildTasks(task);
    if (PathData* path = PathIn(task->work)) {
        FreeMemory(path->points);
        FreeMemory(path);
        SetPathIn(task->work, nullptr);
    }
}

void DrawArm(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (ObjectNode* base = DeckPartTable[kHangArmBasePart].draw) DrawObjectCulled(base, 1.0f);
    // The tilt goes on the matrix after the base is drawn, so the base takes only the yaw and
    // stays upright while the arm turns about the hinge.
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (ObjectNode* arm = DeckPartTable[kHangArmPart].draw) DrawObjectCulled(arm, 1.0f);
    kvPopMatrix1();
}

void Swing(TaskWork* tw) {
    // The tilt moves by the old velocity first, and the velocity changes afterwards. From tilt 0
    // and velocity 136 the arm first lifts a little, through 136, 224 and 264, then turns back to
    // 256 and falls towards its rest.
    tw->rotation.x = static_cast<int32_t>(std::trunc(static_cast<float>(static_cast<int16_t>(tw->rotation.x)) +
                                                     static_cast<float>(VelocityOf(tw))));
    int32_t& v = VelocityOf(tw);
    // A damped swing about its resting tilt.
    if (static_cast<int16_t>(tw->rotation.x) < kHangArmRest) {
        // The pull towards rest is 32 a frame. While the arm still moves away from rest another 16
        // is taken off, so each swing out is braked harder than the swing back is driven, and the
        // motion dies down.
        v += 32;
        if (v < 0) v += 16;
    } else {
        v -= 32;
        if (v > 0) v -= 16;
    }
}

void ArmExec(Task* task) {
    if (PartOutOfRangeDefault(task)) return;
    TaskWork* tw = task->work;
    const TaskWork* p = PlayerTaskWorks[0];
    // Once the player is 200 or more past the hinge in z, the arm is only drawn: the swing, the
    // path and the child all stand still until he comes back.
    if (p != nullptr && p->position.z >= tw->position.z + 200.0f) {
        DrawArm(task);
        return;
    }
    PathData* path = PathIn(tw);
    // The swing starts once, as mode 1 is left only through the main. It needs Zibex on this path,
    // at most 90 short of the hinge in z.
    if (tw->mode == 0 && GetCurrentCharacter() == Character::Zibex && Riding(path) && p->position.z > tw->position.z - 90.0f) {
        tw->mode = 1;
        VelocityOf(tw) = kStartVelocity;
        PlaySoundAtTask(kSoundSwing, task, 1, 127, 60, tw);
        HangArmLowered = 1;
        PlayVoice(kVoiceSwing);
    }
    if (tw->mode == 1) {
        Swing(tw);
        // rotation.x is the tilt that is drawn and rotation.z the tilt of the path. While the
        // player is about level with the hinge or above it, and at or past it in z, the path is
        // laid level even though the drawn arm hangs.
        const bool onTop = p != nullptr && p->position.y > tw->position.y - 10.0f && p->position.z >= tw->position.z;
        tw->rotation.z = onTop ? 0 : tw->rotation.x;
    }
    const int32_t tilt = static_cast<int16_t>(tw->rotation.z);
    // Crossing kSteep changes the starter, which makes LayPath replace the child. The player's
    // request below uses the same threshold, so his action and the ride's kind change in the same
    // frame.
    LayPath(task, HangArmLowered ? kHangArmLoweredPoints : kHangArmPoints, tilt,
            tilt < kSteep ? PathRideStarterFrom : PathRideStarter);
    if (Riding(path) && PlayerTaskWorks[0] != nullptr) PlayerTaskWorks[0]->subMode = tilt < kSteep ? kRequestSteep : kRequestRide;
    DrawArm(task);
    RunChildTasks(task);
}

// ---- "HANG_C" ----

void DrawFollowOn(Task*) {}

void FollowOnExec(Task* task) {
    if (PartOutOfRangeDefault(task)) return;
    // The path and its child exist from the start; holding back the child's exec is what withholds
    // the ride until the arm is lowered.
    if (HangArmLowered) RunChildTasks(task);
}

} // namespace

Vec3 HangArmPoint(const Task* task, int32_t i, int32_t tilt) {
    const TaskWork* tw = task->work;
    // The transform is built on a pushed identity and popped again, so the caller's matrix is
    // untouched. The order matches DrawArm's, translate, yaw, then tilt, which keeps the path on
    // the drawn arm; point 10 lies 60 along local z before turning.
    Matrix m;
    kvPushMatrix(nullptr);
    kvLoadIdentity(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tilt) kvRotateX(nullptr, tilt);
    kvGetMatrix(&m);
    kvPopMatrix1();
    const Vec3 local{0.0f, 0.0f, i * kHangArmSpacing};
    Vec3 out;
    kvTransformPoint(&m, &local, &out);
    return out;
}

const PathData* HangArmPath(const Task* task) { return static_cast<const PathData*>(task->work->workPtrA); }

void HangArmAMain(Task* task) {
    if (PartOutOfRangeDefault(task)) return;
    TaskWork* tw = task->work;
    HangArmLowered = 0;
    tw->rotation.x = 0;
    tw->rotation.z = 0;
    tw->mode = 0;
    SetPathIn(tw, nullptr);
    task->destructor = FreeArm;
    task->display = DrawArm;
    // exec is switched only once a path exists, because ArmExec and LayPath write through it
    // without a null test. The destructor is set before this, so an early end still passes through
    // FreeArm.
    if (!NewPath(task, kHangArmPoints)) return;
    task->exec = ArmExec;
    ArmExec(task);
}

void HangArmCMain(Task* task) {
    if (PartOutOfRangeDefault(task)) return;
    TaskWork* tw = task->work;
    HangArmLowered = 0;
    // The word is cleared before the destructor is set, so FreeArm finds null rather than a stale
    // pointer if no path gets made.
    SetPathIn(tw, nullptr);
    task->destructor = FreeArm;
    task->display = DrawFollowOn;
    if (ReturnZero() == 0 && NewPath(task, kHangCPoints)) LayPath(task, kHangCPoints, 0, PathRideStarter);
    task->exec = FollowOnExec;
}
