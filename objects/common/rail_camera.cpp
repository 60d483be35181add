/*
 * Drives the camera along a smoothed path while player 0 is close to it, and holds the
 * nearest-point searches this needs. Each task waits with a bounding box around its path; a player
 * inside it gets the rail built on one pass and the camera tried on a later one. While driving, an
 * update finds the player on the rail, takes a point behind and one ahead, and writes position and
 * angles to ObjectCamera. spareWord times both the wait before a retake and the time spent
 * driving, and RailBufferCount is shared by the rail tasks to limit their buffers.
 */
#include "objects/common/rail_camera.h"

#include <algorithm>
#include <cmath>

#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/frame.h"
#include "player/land/land_line.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/path_objects.h"
#include "objects/common_routines.h"
#include "objects/object_movement.h"
#include "objects/path.h"
#include "objects/spline_path.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/vector.h"
#include "player/camera/camera.h"
#include "player/land/land_math.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/common/path_bounds.h"
#include "stages/common/polyline_search.h"

using land::Add;
using land::Length;
using land::LengthSq;
using land::Scale;
using land::Sub;

const RailCameraParams JackorraRailCameraParams = {
    kRailTestSight | kRailEndNearEnds, 55.0f, 40.0f, 0.7f, 1.0f, 6.0f, 0.15f, 0.6f, 180, 3, 0, 105.0f, 110.0f, 0, 0,
};

int32_t RailBufferCount;
Task* TrackedStageObject;

namespace {

constexpr int32_t kRailWindow = 300;
// One fifteenth, the counterpart of the 15 records per control point in kRailStepsPerPoint. Change
// both together, since the buffer size is worked out from the latter.
constexpr float kRailSplineStep = 0.06666667f;
constexpr uint32_t kRailSplineBSpline = 1;
// The fewest watched points that leave a rail once the join is dropped.
constexpr int32_t kRailMinPoints = 4;
constexpr int32_t kQuarterTurn = 16384;
constexpr uint16_t kTimerMax = 0xFFFF;

const RailCameraParams* ParamsOf(const TaskWork* tw) { return static_cast<const RailCameraParams*>(tw->objectPtr); }
const PathData* PathOf(const TaskWork* tw) { return static_cast<const PathData*>(tw->workPtrB); }

void CountUp(TaskWork* tw) {
    // Stops at 65535 instead of wrapping to 0, which would start the retake delay or the sub-mode
    // delay over again.
    if (tw->spareWord < kTimerMax) ++tw->spareWord;
}

float DistanceXZ(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}
float Distance3D(const Vec3& a, const Vec3& b) { return Length(Sub(a, b)); }

Vec3 Unit(Vec3 v) {
    const float l = Length(v);
    return l > 0.0f ? Scale(v, 1.0f / l) : Vec3{0.0f, 0.0f, 0.0f};
}

// The nearest of points[begin, end): the first two are compared first, then a
// later point takes over when it is not farther; the one it replaced gives
// the line whose foot is reported.
int32_t NearestOnPolyline(const Vec3* points, int32_t begin, int32_t end, const Vec3& position, bool xz,
                          float* distance, Vec3* point, Vec3* direction) {
    if (points == nullptr || end <= begin) return -1;
    auto measure = [&](int32_t i) { return xz ? DistanceXZ(points[i], position) : Distance3D(points[i], position); };
    int32_t best = begin, other = begin;
    float bestD = measure(begin);
    for (int32_t i = begin + 1; i < end; ++i) {
        const float d = measure(i);
        // Distances of 9, 4, 2, 5 end with best 2 and other 1. Distances of 3, 5, 8 keep best 0
        // with other 1, because the second point is noted even though it is farther.
        if (i == begin + 1 && d > bestD) {
            other = i;
            continue;
        }
        if (d <= bestD) {
            other = best;
            best = i;
            bestD = d;
        }
    }
    const Vec3 toOther = Sub(points[other], points[best]);
    Vec3 foot = points[best];
    if (LengthSq(toOther) > 0.0f) {
        const KvLine line{points[best], toOther};
        kvPointToLineDistance(&position, &line, &foot);
    }
    if (distance) *distance = bestD;
    if (point) *point = foot;
    if (direction) *direction = toOther;
    return best;
}

// Unit direction of the rail segment starting at the point (the last point
// takes the segment before it).
Vec3 SegmentDirection(const RailState* s, int32_t index) {
    // Needs at least two points, which BuildRail guarantees. With 10 points index 9 becomes 8, so
    // i + 1 stays inside the rail.
    const int32_t i = std::clamp<int32_t>(index, 0, static_cast<int32_t>(s->count) - 2);
    return Unit(Sub(s->rail[i + 1], s->rail[i]));
}

Vec3 FacingDirection(const RailState* s, int32_t index) {
    const Vec3 d = SegmentDirection(s, index);
    return (s->flags & kRailReversed) ? Scale(d, -1.0f) : d;
}

bool NearRailEnd(const RailState* s, int32_t index) {
    return index == 0 || index >= static_cast<int32_t>(s->count) - 2;
}

int32_t AngleOf(float y, float x) { return land::RadiansToAngle(std::atan2(y, x)); }

// The camera yaw of a view along the direction.
int32_t ViewYaw(const Vec3& d) { return AngleOf(-d.x, -d.z); }

// The turn factor acts on whole turns carried in the upper half of the
// 32-bit difference; within one turn the wanted angle is taken at once.
int32_t TurnToward(int32_t current, int32_t wanted, float factor) {
    // With a factor of 0.15, going from 5000 to 1000 gives d = -4000, which splits into -1 whole
    // turn and 61536. The turn scales to 0 and the result is 66536, the same angle as 1000.
    const int32_t d = wanted - current;
    const int32_t whole = static_cast<int32_t>(static_cast<float>(d >> 16) * factor);
    return current + static_cast<int32_t>((static_cast<uint32_t>(whole) << 16) | static_cast<uint32_t>(d & 0xFFFF));
}

// Player 0's point at head height, turned with the player.
Vec3 PlayerPoint(const TaskWork* player, float headHeight) {
    Matrix m;
    kvLoadIdentity(&m);
    if (player->rotation.z) kvRotateZ(&m, player->rotation.z);
    if (player->rotation.x) kvRotateX(&m, player->rotation.x);
    kvRotateY(&m, 32768 - player->rotation.y);
    return Add(player->position, land::TransformVector(m, {0.0f, headHeight + 0.01f, 0.0f}));
}

// Picks the way along the rail from the camera's view, or always backwards.
void DecideDirection(RailState* s, const RailCameraParams* params) {
    bool reversed = false;
    if ((params->flags & kRailDirectionFromYaw) && CameraView != nullptr) {
        // The cast to 16 bits brings the difference into half a turn either way: 60000 against
        // 1000 is 59000, which becomes -6536 and counts as the same way. s->direction must still
        // run forwards here, as LocatePlayerOnRail leaves it.
        const int32_t off = static_cast<int16_t>(ViewYaw(s->direction) - CameraView->rotation.y);
        reversed = off < -kQuarterTurn || off > kQuarterTurn;
    }
    if (params->flags & kRailAlwaysReverse) reversed = true;
    if (reversed) {
        s->direction = Scale(s->direction, -1.0f);
        s->flags |= kRailReversed;
    } else {
        s->flags &= ~kRailReversed;
    }
}

int32_t FindNearestRailPoint(Task* task, const Vec3& position, float* distance) {
    return (ParamsOf(task->work)->flags & kRailSearchXZ) ? FindNearestRailPointXZ(task, &position, distance)
                                                         : FindNearestRailPoint3D(task, &position, distance);
}

// Finds the player's place on the whole rail and faces along it.
int32_t LocatePlayerOnRail(Task* task, float* distance) {
    RailState* s = GetRailState(task->work);
    const int32_t index = FindNearestRailPoint(task, PlayerTaskWorks[0]->position, distance);
    if (index < 0) return -1;
    s->playerIndex = s->aheadIndex = s->backIndex = static_cast<uint32_t>(index);
    s->direction = SegmentDirection(s, index);
    return index;
}

// The nearest rail point within the window around a rail index.
int32_t SearchRailWindow(const RailState* s, const RailCameraParams* params, uint32_t* index, const Vec3& at,
                         Vec3* foot) {
    const int32_t count = static_cast<int32_t>(s->count);
    int32_t found;
    // Staying near the previous index keeps the camera on its own stretch of a rail that passes
    // close to itself farther on. The index moves only on a hit, so a failed search leaves the old
    // starting place.
    if (params->flags & kRailSearchXZ) {
        found = FindNearestPolylinePointXZ(kRailWindow, static_cast<int32_t>(*index), &at, s->rail, count, nullptr,
                                           foot, nullptr);
    } else {
        found = FindNearestPathPointInWindow(kRailWindow, static_cast<int32_t>(*index), &at, s->rail, count, nullptr,
                                             foot, nullptr);
    }
    if (found >= 0) *index = static_cast<uint32_t>(found);
    return found;
}

void FreeRail(RailState* s) {
    if (s->buffer == nullptr) return;
    // The allocation starts at buffer; rail points 16 records into it and must not be passed to
    // FreeMemory.
    FreeMemory(s->buffer);
    --RailBufferCount;
    s->buffer = nullptr;
    s->rail = nullptr;
    s->count = 0;
}

// Smooths the watched points into a closed spline and keeps the part away
// from the join, where the curve runs from the last point back to the first.
void BuildRail(RailState* s, const PathData* path, const RailCameraParams* params) {
    if (path == nullptr || path->points == nullptr) return;
    // With 10 path points, firstPoint 2 and leftOut 1, the rail uses points 2 to 8, so n is 7.
    // Values beyond the path give an n of 0 or less, which the minimum below turns away.
    const int32_t first = static_cast<int32_t>(std::min<uint32_t>(params->firstPoint, path->pointCount));
    const int32_t end = path->pointCount > params->leftOut ? static_cast<int32_t>(path->pointCount - params->leftOut) : 0;
    const int32_t n = end - first;
    // Fewer points leave nothing once the join is dropped.
    if (n < kRailMinPoints) return;
    auto* controls = static_cast<Vec3*>(AllocMemory(static_cast<uint32_t>(n * sizeof(Vec3))));
    if (controls == nullptr) return;
    for (int32_t i = 0; i < n; ++i) {
        const PathPoint& p = path->points[first + i];
        controls[i] = {p.x, p.y, p.z};
    }
    const int32_t capacity = kRailStepsPerPoint * (n + 3);
    void* buffer = AllocMemory(static_cast<uint32_t>(capacity * sizeof(Vec3)));
    int32_t written = 0;
    if (buffer != nullptr) {
        const SplineRequest request{controls, n, "FFF", kRailSplineStep, buffer, capacity, kRailSplineBSpline};
        written = GenerateSplinePath(&request);
    }
    FreeMemory(controls);
    // A failed allocation arrives here with 0 written. 105 records would leave 57, after 16
    // dropped at the start and 32 at the end. Fewer than two make no segment, so nothing is kept.
    if (written - kRailSkippedTotal < 2) {
        if (buffer != nullptr) FreeMemory(buffer);
        return;
    }
    s->buffer = buffer;
    s->rail = static_cast<Vec3*>(buffer) + kRailSkippedStart;
    s->count = static_cast<uint32_t>(written - kRailSkippedTotal);
    ++RailBufferCount;
}

// Gives the camera back and ends driving it; from a timer of 0 the object
// waits the whole retake delay before it takes the camera again.
void StopDriving(TaskWork* tw, uint16_t timer) {
    ReleasePathCamera();
    tw->spareWord = timer;
    tw->spareByteB &= static_cast<uint8_t>(~kRailDrivingCamera);
}

} // namespace

RailState* GetRailState(const TaskWork* tw) { return static_cast<RailState*>(tw->extension); }

void RailCameraStarter(Task* task) {
    task->work->objectPtr = const_cast<RailCameraParams*>(&JackorraRailCameraParams);
    InitRailCamera(task);
}

void InitRailCamera(Task* task) {
    TaskWork* tw = task->work;
    const RailCameraParams* params = ParamsOf(tw);
    tw->spareWord = 0;
    tw->spareByteB = 0;
    auto* state = static_cast<RailState*>(AllocMemoryZero(1, sizeof(RailState)));
    Vec3 min{}, max{};
    if (state == nullptr || params == nullptr ||
        !GetPathBounds(params->firstPoint, PathOf(tw), Vec3{0.0f, 0.0f, 0.0f}, params->leftOut, &min, &max)) {
        // The destructor isn't set yet, so a failure has to free the state here before the task
        // goes.
        if (state != nullptr) FreeMemory(state);
        FreeTask(task);
        return;
    }
    tw->extension = state;
    // Position and scale hold the corners of the path's bounding box from here on, not a place and
    // a size; RailCameraExec tests the player against them.
    tw->position = min;
    tw->scale = max;
    tw->mode = kPathTaskRunning;
    task->exec = RailCameraExec;
    task->destructor = ReleaseRailCamera;
}

void RailCameraExec(Task* task) {
    TaskWork* tw = task->work;
    if (GetLevelAct() != (tw->workWordA & 0xFFFF)) {
        FreeTask(task);
        return;
    }
    if (LogicPassesLeft != 0) return;
    RailState* s = GetRailState(tw);
    const RailCameraParams* params = ParamsOf(tw);
    if (tw->spareByteB & kRailDrivingCamera) {
        // When something else has taken the camera, the timer starts at the full delay, so the
        // next pass may already try again once the camera is free. When the update ends by itself
        // it starts at 0 and 21 acting passes go by first.
        if (IsCameraLevel3()) {
            StopDriving(tw, kRailRetakeDelay);
        } else if (!IsCameraSetByCode()) {
            StopDriving(tw, kRailRetakeDelay);
        } else if (UpdateRailCamera(task) == 1) {
            CountUp(tw);
        } else {
            StopDriving(tw, 0);
        }
        return;
    }
    if (IsCameraLevel3() || IsCameraSetByCode() || tw->spareWord < kRailRetakeDelay) {
        CountUp(tw);
        return;
    }
    const TaskWork* player = PlayerTaskWorks[0];
    if (player != nullptr && IsPointInExpandedBox(&player->position, &tw->position, &tw->scale, params->startDistance)) {
        // Building and starting fall on separate passes. With six rails already in existence the
        // task tries again on its next pass.
        if (s->rail == nullptr) {
            if (RailBufferCount < kMaxRailBuffers) BuildRail(s, PathOf(tw), params);
        } else if (TryStartRailCamera(task)) {
            tw->spareByteB |= kRailDrivingCamera;
            // The count below raises this to 1 in the same pass, so a subModeDelay of 180 is met
            // on the 180th update.
            tw->spareWord = 0;
        }
    } else if (player != nullptr) {
        // Only a task that isn't driving and is past its delay gets here, so this never frees a
        // rail the camera is moving along.
        FreeRail(s);
    }
    CountUp(tw);
}

int32_t TryStartRailCamera(Task* task) {
    TaskWork* tw = task->work;
    RailState* s = GetRailState(tw);
    const RailCameraParams* params = ParamsOf(tw);
    if (PlayerTaskWorks[0] == nullptr || s->rail == nullptr) return 0;
    float distance = 0.0f;
    const int32_t index = LocatePlayerOnRail(task, &distance);
    if (index < 0) return 0;
    if ((params->flags & kRailEndNearEnds) && NearRailEnd(s, index)) return 0;
    if (!(distance < params->startDistance)) return 0;
    SetCameraModeFunc(CameraModeFromCameraTask, params->adjust, 0);
    ObjectCamera.applied = 0;
    if (CameraView != nullptr) {
        ObjectCamera.position = CameraView->position;
        ObjectCamera.angles[0] = CameraView->rotation.x;
        ObjectCamera.angles[1] = CameraView->rotation.y;
        ObjectCamera.angles[2] = CameraView->rotation.z;
    }
    DecideDirection(s, params);
    return 1;
}

int32_t UpdateRailCamera(Task* task) {
    TaskWork* tw = task->work;
    RailState* s = GetRailState(tw);
    const RailCameraParams* params = ParamsOf(tw);
    const TaskWork* player = PlayerTaskWorks[0];
    if (player == nullptr || s->rail == nullptr || CameraView == nullptr) return 0;
    const Vec3 P = PlayerPoint(player, params->headHeight);
    // Every completed update leaves applied at 0, so a 0 here means nothing has set it since then,
    // or since the start. The old window index may be far off by now, so the whole rail is
    // searched and the direction chosen anew.
    if (ObjectCamera.applied == 0) {
        float unused = 0.0f;
        if (LocatePlayerOnRail(task, &unused) < 0) return 0;
        DecideDirection(s, params);
    }
    Vec3 onRail{};
    const int32_t index = SearchRailWindow(s, params, &s->playerIndex, P, &onRail);
    if (index < 0) return 0;
    // Nine tenths of the new direction and one tenth of the old soften the turn at each rail
    // point. Where two records coincide the segment has no length and the old direction is kept.
    s->direction = Unit(Add(Scale(FacingDirection(s, index), 0.9f), Scale(s->direction, 0.1f)));
    if ((params->flags & kRailEndNearEnds) && NearRailEnd(s, index)) return 0;
    if (Distance3D(P, onRail) > params->endDistance) return 0;
    Vec3 ahead{}, back{};
    SearchRailWindow(s, params, &s->aheadIndex, Add(P, Scale(s->direction, params->aheadDistance)), &ahead);
    SearchRailWindow(s, params, &s->backIndex, Sub(P, Scale(s->direction, params->backDistance)), &back);
    // For a player 10 above the rail, factors of 1.0 and 0.7 put the camera 10 above the rear
    // point and the view 7 above the front one.
    const Vec3 offset = Sub(P, onRail);
    Vec3 wanted = Add(back, Scale(offset, params->positionFactor));
    const Vec3 view = Add(ahead, Scale(offset, params->targetFactor));
    const Vec3 current = CameraView->position;
    // The land is tested only when the wanted place is at least as far from the rear rail point as
    // the camera is now; a move that closes in on that point skips the test. On a hit the camera
    // heads for the place the call leaves in start.
    if ((params->flags & kRailTestSight) && !(LengthSq(Sub(wanted, back)) < LengthSq(Sub(current, back)))) {
        Vec3 start = current, move = Sub(wanted, current);
        if (CheckLineHitsLand(&start, &move, nullptr, params->headHeight)) wanted = start;
    }
    const Vec3 at = Add(current, Scale(Sub(wanted, current), params->approachFactor));
    ObjectCamera.position = at;
    // Measured from the view point back to the camera, the same convention as ViewYaw. A positive
    // pitch means the view point lies higher than the camera.
    const int32_t yaw = AngleOf(at.x - view.x, at.z - view.z);
    const int32_t pitch = AngleOf(view.y - at.y, DistanceXZ(at, view));
    ObjectCamera.angles[0] = TurnToward(CameraView->rotation.x, pitch, params->turnFactor);
    ObjectCamera.angles[1] = TurnToward(CameraView->rotation.y, yaw, params->turnFactor);
    ObjectCamera.angles[2] = 0;
    if (tw->spareWord >= params->subModeDelay) SetCameraSubMode(params->subMode);
    ObjectCamera.applied = 0;
    return 1;
}

void ReleasePathCamera() {
    // A camera that has left code control or is at level 3 is no longer this object's to give
    // back, so its mode isn't restored.
    if (!IsCameraLevel3() && IsCameraSetByCode()) RestoreCameraMode();
    ObjectCamera.applied = 0;
}

void ReleaseRailCamera(Task* task) {
    RailState* s = GetRailState(task->work);
    if (s == nullptr) return;
    FreeRail(s);
    FreeMemory(s);
    task->work->extension = nullptr;
}

int32_t FindNearestPointSegmentXZ(const Vec3* points, int32_t count, const Vec3* position, float* distance,
                                  Vec3* point, Vec3* direction) {
    return NearestOnPolyline(points, 0, count, *position, true, distance, point, direction);
}

int32_t FindNearestPathPointInWindow(int32_t window, int32_t centre, const Vec3* position, const Vec3* points,
                                     int32_t count, float* distance, Vec3* point, Vec3* direction) {
    const int32_t begin = std::max(centre - window, 0);
    const int32_t end = std::min(centre + window, count - 1) + 1;
    return NearestOnPolyline(points, begin, end, *position, false, distance, point, direction);
}

int32_t FindNearestRailPoint3D(Task* task, const Vec3* position, float* distance) {
    const RailState* s = GetRailState(task->work);
    if (s == nullptr || s->rail == nullptr) return -1;
    Vec3 foot{};
    const int32_t count = static_cast<int32_t>(s->count);
    const int32_t index = FindNearestPolylinePoint3D(s->rail, position, count, nullptr, &foot, nullptr);
    if (index >= 0 && distance) *distance = Distance3D(*position, foot);
    return index;
}

int32_t FindNearestRailPointXZ(Task* task, const Vec3* position, float* distance) {
    const RailState* s = GetRailState(task->work);
    if (s == nullptr || s->rail == nullptr) return -1;
    Vec3 foot{};
    const int32_t index =
        FindNearestPointSegmentXZ(s->rail, static_cast<int32_t>(s->count), position, nullptr, &foot, nullptr);
    // The XZ search picks the record by ground distance, yet the distance handed out includes
    // height, so a player far above the rail still fails the start distance.
    if (index >= 0 && distance) *distance = Distance3D(*position, foot);
    return index;
}

void ReleaseTrackedStageObject(Task* task) {
    TaskWork* tw = task->work;
    ReleaseDynamicObjectClear(task);
    // These objects own the block in workPtrB, unlike a rail camera task, whose workPtrB is the
    // path that its destructor leaves alone.
    if (tw != nullptr && tw->workPtrB != nullptr) {
        FreeMemory(tw->workPtrB);
        tw->workPtrB = nullptr;
    }
    if (TrackedStageObject == task) TrackedStageObject = nullptr;
}
