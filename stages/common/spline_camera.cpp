/*
 * Runs one camera path as a task with two states, waiting and taken over. While waiting,
 * SplineCameraTask builds or frees the spline as player 0 enters or leaves the path's box, and
 * TryStartSplineCamera claims the camera; from then on UpdateSplineCamera places it each frame
 * until it returns 0. The parameters, the path and the SplineCameraTrack hang on the task's work,
 * and the first two must be there before init. Built splines are counted in a counter shared by a
 * stage's cameras, which limits how many are held at once.
 */
#include "stages/common/spline_camera.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/draw/scene_state.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "objects/common/rail_camera.h"
#include "objects/object_movement.h"
#include "objects/path.h"
#include "objects/spline_path.h"
#include "platform/kv/matrix_stack.h"
#include "player/camera/camera.h"
#include "player/land/land_line.h"
#include "player/land/land_math.h"
#include "player/player_slots.h"
#include "stages/common/path_bounds.h"
#include "stages/common/polyline_search.h"

using land::Add;
using land::Length;
using land::Scale;
using land::Sub;

// Counts the built splines of cameras started through SplineCameraInit, the five Rushvane ones
// among them; the Tidemarl cameras use their own counter below.
static int32_t LiveSplineCount;
int32_t TidemarlLiveSplineCount;

// The flags 0x13 combine the land test (0x01), stopping at the spline's ends (0x02) and the XZ
// search (0x10).
const SplineCameraParams TidemarlSplineCameraA = {
    0x13, 55.0f, 45.0f, 0.7f, 0.95f, 11.0f, 0.15f, 0.6f, 180, 3, 0, 50.0f, 70.0f, 0, 0,
};
const SplineCameraParams TidemarlSplineCameraB = {
    0x13, 30.0f, 50.0f, 0.6f, 0.9f, 12.0f, 0.2f, 0.7f, 160, 3, 0, 43.0f, 70.0f, 0, 0,
};

const SplineCameraParams RushvaneSplineCameras[5] = {
    {3, 55.0f, 42.0f, 0.5f, 0.8f, 15.0f, 0.1f, 0.5f, 60, 3, 0, 60.0f, 70.0f, 0, 0},
    {2, 55.0f, 40.0f, 0.55f, 0.93f, 6.0f, 0.1f, 0.5f, 120, 3, 0, 60.0f, 90.0f, 0, 0},
    {3, 55.0f, 40.0f, 0.55f, 0.93f, 6.0f, 0.1f, 0.5f, 120, 3, 0, 60.0f, 130.0f, 0, 0},
    {3, 60.0f, 40.0f, 0.6f, 0.93f, 6.0f, 0.08f, 0.5f, 120, 3, 0, 60.0f, 130.0f, 0, 0},
    {3, 225.0f, 38.0f, 0.6f, 0.97f, 6.0f, 0.08f, 0.5f, 160, 3, 0, 80.0f, 130.0f, 0, 0},
};

// Five points a span, (n + 3) x 60 bytes of 12-byte points, 6 + 12 left out.
const SplineCameraShape StreetSplineShape = {0.2f, 5, 6, 18, kSplineWindow, false, false};

namespace {

constexpr uint32_t kSplineBSpline = 1;
constexpr int32_t kQuarterTurn = 16384;

const SplineCameraParams* ParamsOf(const TaskWork* tw) { return static_cast<const SplineCameraParams*>(tw->objectPtr); }
const PathData* PathOf(const TaskWork* tw) { return static_cast<const PathData*>(tw->workPtrB); }

int32_t Atan16(float y, float x) { return land::RadiansToAngle(std::atan2(y, x)); }

// A zero vector comes back unchanged, which avoids a division by zero.
Vec3 Unit(Vec3 v) {
    const float l = Length(v);
    return l > 0.0f ? Scale(v, 1.0f / l) : v;
}

// Only whole turns of the difference are scaled: within one turn the
// camera takes the computed angle at once.
int32_t TurnStep(int32_t current, int32_t target, float factor) {
    // The target arrives negated, so this is wanted minus current. The low 16 bits are kept whole,
    // so the result equals the wanted angle modulo 65536: current 1000 and target -900 give a
    // difference of -100, no whole turn after scaling, and 66436, which is 900 plus one turn.
    int32_t diff = -current - target;
    const int32_t whole = static_cast<int32_t>(static_cast<float>(diff >> 16) * factor);
    diff = static_cast<int32_t>((static_cast<uint32_t>(whole) << 16) | (static_cast<uint32_t>(diff) & 0xFFFFu));
    return current + diff;
}

// The shortest 16-bit way toward the wanted angle (-target), the factor's
// share of it.
int32_t BlendStep(int32_t current, int32_t target, float factor) {
    // The cast to 16 bits picks the short way round. From 60000 toward 1000 (target -1000) the
    // difference becomes 6536, and a factor of 0.1 moves the angle by 653. Shares below one unit
    // truncate to 0, so the angle can rest a few units short.
    const int32_t diff = static_cast<int16_t>(static_cast<uint16_t>(-target - current));
    return current + static_cast<int32_t>(static_cast<float>(diff) * factor);
}

const SplineCameraShape& ShapeOf(const SplineCameraTrack* s) {
    return s->shape != nullptr ? *s->shape : StreetSplineShape;
}

// Carries a point just above eyeHeight from the player's feet into the world, turned with the
// player's rotation, so on a slope or a wall the eye leans with him.
Vec3 EyePoint(const TaskWork* player, float eyeHeight) {
    Matrix m;
    kvLoadIdentity(&m);
    if (player->rotation.z) kvRotateZ(&m, player->rotation.z);
    if (player->rotation.x) kvRotateX(&m, player->rotation.x);
    if (32768 - player->rotation.y) kvRotateY(&m, 32768 - player->rotation.y);
    return Add(player->position, land::TransformVector(m, {0.0f, eyeHeight + 0.01f, 0.0f}));
}

// The last two points count as the end: with 10 points the indices 0, 8 and 9 are at an end.
bool AtSplineEnd(const SplineCameraTrack* s, int32_t index) { return index >= s->count - 2 || index <= 0; }

// Does nothing without a block, so the shared count drops once per built spline. The block is what
// gets freed, because points lies skippedStart entries inside it.
void FreeSpline(SplineCameraTrack* s) {
    if (s->block == nullptr) return;
    FreeMemory(s->block);
    if (s->liveCount != nullptr) --*s->liveCount;
    s->block = nullptr;
    s->points = nullptr;
    s->count = 0;
}

// Returns without a spline when the path is missing, fewer than two control points remain or
// memory runs out. The track's points then stay null, so the task tries again on a later frame.
void BuildSpline(SplineCameraTrack* s, const PathData* path, const SplineCameraParams* p) {
    if (path == nullptr || path->points == nullptr) return;
    const int32_t n = static_cast<int32_t>(path->pointCount) - static_cast<int32_t>(p->firstPoint) -
                      static_cast<int32_t>(p->lastPointMargin);
    if (n < 2) return;
    const SplineCameraShape& shape = ShapeOf(s);
    // Ten control points at five points per span reserve 13 x 5 = 65 output points.
    const int32_t capacity = (n + 3) * shape.pointsPerControl;
    auto* out = static_cast<Vec3*>(AllocMemory(static_cast<uint32_t>(capacity * sizeof(Vec3))));
    auto* controls = static_cast<Vec3*>(AllocMemory(static_cast<uint32_t>(n * sizeof(Vec3))));
    if (out == nullptr || controls == nullptr) {
        if (out != nullptr) FreeMemory(out);
        if (controls != nullptr) FreeMemory(controls);
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        const PathPoint& q = path->points[p->lastPointMargin + static_cast<uint32_t>(i)];
        controls[i] = {q.x, q.y, q.z};
    }
    const SplineRequest request{controls, n, "FFF", shape.step, out, capacity, kSplineBSpline};
    const int32_t written = GenerateSplinePath(&request);
    FreeMemory(controls);
    s->block = out;
    // The spline's ends bend away from the path: they are left out.
    s->count = std::max(written - shape.skippedTotal, 0);
    s->points = out + shape.skippedStart;
    // Counted here, after the last early return, to match the decrement in FreeSpline.
    if (s->liveCount != nullptr) ++*s->liveCount;
}

int32_t FindNearest(TaskWork* tw, const Vec3& at, Vec3* foot, Vec3* direction, float* distance) {
    return (ParamsOf(tw)->flags & kSplineSearchXZ) ? FindNearestSplineSegmentXZ(tw, &at, foot, direction, distance)
                                                   : FindNearestSplinePoint3D(tw, &at, foot, direction, distance);
}

// Expects a direction fresh from Locate, which runs along the spline's point order. The last line
// flips it in place, so a second call without a new Locate would flip it back.
void ChooseDirection(SplineCameraTrack* s, const SplineCameraParams* p, const TaskWork* view) {
    if (p->flags & kSplineDirectionFromYaw) {
        const int32_t a = -Atan16(s->direction.x, s->direction.z);
        const int32_t yaw = view != nullptr ? view->rotation.y : 0;
        // The signed 16-bit difference between the spline's heading and the view's yaw. Up to a
        // quarter turn either way means travel in point order, more means reversed. For direction
        // (0, 0, 1), yaw 0 gives 0 and stays forward, while yaw 32768 gives -32768 and reverses.
        const int32_t k = static_cast<int16_t>(-yaw - a);
        if (k >= -kQuarterTurn && k <= kQuarterTurn) s->flags &= ~kSplineTrackReversed;
        else s->flags |= kSplineTrackReversed;
    } else if (p->flags & kSplineAlwaysReverse) {
        s->flags |= kSplineTrackReversed;
    }
    if (s->flags & kSplineTrackReversed) s->direction = Scale(s->direction, -1.0f);
}

// Whole-spline search from a point: tracked, lead and trail start there.
int32_t Locate(TaskWork* tw, const Vec3& at, float* distance) {
    SplineCameraTrack* s = GetSplineCameraTrack(tw);
    Vec3 foot{}, direction{};
    const int32_t index = FindNearest(tw, at, &foot, &direction, distance);
    // On failure the track keeps its former indices and direction.
    if (index < 0) return index;
    s->tracked = s->lead = s->trail = index;
    s->direction = direction;
    return index;
}

// Searches near the index passed in and moves that index to the find, so tracked, lead and trail
// each follow the spline from their own last place. A failed search leaves the index where it was.
int32_t SearchWindow(const SplineCameraTrack* s, const SplineCameraParams* p, int32_t* index, const Vec3& at,
                     Vec3* foot, Vec3* direction) {
    const int32_t found =
        (p->flags & kSplineSearchXZ)
            ? FindNearestPolylinePointXZ(ShapeOf(s).window, *index, &at, s->points, s->count, nullptr, foot, direction)
            : FindNearestPathPointInWindow(ShapeOf(s).window, *index, &at, s->points, s->count, nullptr, foot,
                                           direction);
    if (found >= 0) *index = found;
    return found;
}

void CountFrame(TaskWork* tw) {
    // Stops at 65535 instead of wrapping to 0, which would restart the retake delay and the
    // hand-over count.
    if (tw->spareWord < 0xFFFF) ++tw->spareWord;
}

} // namespace

SplineCameraTrack* GetSplineCameraTrack(const TaskWork* tw) { return static_cast<SplineCameraTrack*>(tw->extension); }

void StartTidemarlSplineCameraA(Task* task) {
    // The parameters go into the work first because the init reads them from there. The const_cast
    // fits the field's type; this code reads them through a const pointer.
    task->work->objectPtr = const_cast<SplineCameraParams*>(&TidemarlSplineCameraA);
    SplineCameraInitCounting(task, &TidemarlLiveSplineCount);
}

void StartTidemarlSplineCameraB(Task* task) {
    task->work->objectPtr = const_cast<SplineCameraParams*>(&TidemarlSplineCameraB);
    SplineCameraInitCounting(task, &TidemarlLiveSplineCount);
}

namespace {
void StartRushvaneSplineCamera(Task* task, int i) {
    task->work->objectPtr = const_cast<SplineCameraParams*>(&RushvaneSplineCameras[i]);
    SplineCameraInit(task);
}
} // namespace

void StartRushvaneSplineCamera1(Task* task) { StartRushvaneSplineCamera(task, 0); }
void StartRushvaneSplineCamera2(Task* task) { StartRushvaneSplineCamera(task, 1); }
void StartRushvaneSplineCamera3(Task* task) { StartRushvaneSplineCamera(task, 2); }
void StartRushvaneSplineCamera4(Task* task) { StartRushvaneSplineCamera(task, 3); }
void StartRushvaneSplineCamera5(Task* task) { StartRushvaneSplineCamera(task, 4); }

void SplineCameraInit(Task* task) { SplineCameraInitCounting(task, &LiveSplineCount); }

void SplineCameraInitCounting(Task* task, int32_t* liveCount) {
    SplineCameraInitShaped(task, liveCount, &StreetSplineShape);
}

void SplineCameraInitShaped(Task* task, int32_t* liveCount, const SplineCameraShape* shape) {
    TaskWork* tw = task->work;
    const SplineCameraParams* p = ParamsOf(tw);
    tw->spareWord = 0;
    tw->spareByteB = 0;
    auto* s = static_cast<SplineCameraTrack*>(AllocMemoryZero(1, sizeof(SplineCameraTrack)));
    Vec3 min{}, max{};
    // The bounds are needed for the box test, so a path that gives none ends the task here. The
    // track is freed by hand because it has not been hung on the task yet.
    if (s == nullptr || p == nullptr ||
        !GetPathBounds(p->firstPoint, PathOf(tw), Vec3{0.0f, 0.0f, 0.0f}, p->lastPointMargin, &min, &max)) {
        // No track or no path: there is nothing to follow.
        if (s != nullptr) FreeMemory(s);
        FreeTask(task);
        return;
    }
    s->liveCount = liveCount;
    s->shape = shape;
    tw->extension = s;
    // The work's position and scale serve as storage for the box's far and near corners;
    // SplineCameraTask passes them as the limits of its box test.
    tw->position = max;
    tw->scale = min;
    task->exec = SplineCameraTask;
    task->destructor = SplineCameraDestroy;
}

void SplineCameraTask(Task* task) {
    TaskWork* tw = task->work;
    if (GetLevelAct() != (tw->workWordA & 0xFFFF)) {
        FreeTask(task);
        return;
    }
    // Work happens on the last logic pass of a frame, so spareWord counts frames and not passes.
    if (LogicPassesLeft > 0) return;
    SplineCameraTrack* s = GetSplineCameraTrack(tw);
    const SplineCameraParams* p = ParamsOf(tw);
    const TaskWork* player = PlayerTaskWorks[0];
    if (tw->spareByteB & kSplineTakenOver) {
        // The camera is given back when another camera level or mode has taken over, the player is
        // gone, or the update reports the end. The built spline stays, and the box test below
        // decides about it later.
        if (!(!IsCameraLevel3() && IsCameraSetByCode() && player != nullptr &&
              UpdateSplineCamera(player, task, CameraView) != 0)) {
            ReleasePathCamera();
            tw->spareWord = 0;
            tw->spareByteB &= static_cast<uint8_t>(~kSplineTakenOver);
        }
    } else if (!IsCameraSetByCode() && !IsCameraLevel3() && tw->spareWord > kSplineRetakeFrames && player != nullptr) {
        const bool inside = IsPointInExpandedBox(&player->position, &tw->scale, &tw->position, p->reach) != 0;
        if (inside && s->points != nullptr) {
            if (TryStartSplineCamera(player, task)) {
                tw->spareWord = 0;
                tw->spareByteB |= kSplineTakenOver;
            }
        } else if (inside && (s->liveCount == nullptr || *s->liveCount <= kMaxLiveSplinesBeforeBuild)) {
            BuildSpline(s, PathOf(tw), p);
        } else {
            FreeSpline(s);
        }
    }
    CountFrame(tw);
}

int32_t TryStartSplineCamera(const TaskWork* player, Task* camera) {
    TaskWork* tw = camera->work;
    SplineCameraTrack* s = GetSplineCameraTrack(tw);
    const SplineCameraParams* p = ParamsOf(tw);
    // Refuses without changing the camera until every test has passed: enough points, a found
    // place, not at an end when ends stop, and a distance inside reach. Just then is the camera
    // mode switched.
    if (s->points == nullptr || s->count < 2) return 0;
    float d = 0.0f;
    const int32_t index = Locate(tw, player->position, &d);
    if (index < 0) return 0;
    if ((p->flags & kSplineEndsStop) && AtSplineEnd(s, index)) return 0;
    if (!(d < p->reach)) return 0;
    SetCameraModeFunc(CameraModeFromCameraTask, p->startSubMode, 0);
    ObjectCamera.applied = 0;
    if (CameraView != nullptr) {
        // Seeds the object camera with the current view, so it starts from where the player was
        // already looking.
        ObjectCamera.position = CameraView->position;
        ObjectCamera.angles[0] = CameraView->rotation.x;
        ObjectCamera.angles[1] = CameraView->rotation.y;
        ObjectCamera.angles[2] = CameraView->rotation.z;
    }
    ChooseDirection(s, p, CameraView);
    if (host::trace::enabled()) {
        const PathData* path = PathOf(tw);
        host::trace::event("camera", "spline " + std::to_string(path != nullptr ? path->pointCount : 0) + " points from " +
                                         std::to_string(index));
    }
    return 1;
}

// Places the camera for one frame and returns 0 when it should be given back. Leaving the reach or
// meeting an end still places the camera first; missing data or a failed search returns before
// anything is moved.
int32_t UpdateSplineCamera(const TaskWork* player, Task* camera, TaskWork* view) {
    TaskWork* tw = camera->work;
    SplineCameraTrack* s = GetSplineCameraTrack(tw);
    const SplineCameraParams* p = ParamsOf(tw);
    if (s->points == nullptr || s->count < 2 || view == nullptr) return 0;
    const Vec3 E = EyePoint(player, p->eyeHeight);
    // While applied is 0 the whole spline is searched from the eye, which resets the three indices
    // and the direction; otherwise the window search below carries on from the last indices.
    if (ObjectCamera.applied == 0) {
        float unused = 0.0f;
        if (Locate(tw, E, &unused) < 0) return 0;
        ChooseDirection(s, p, view);
    }
    Vec3 F{}, D{};
    if (SearchWindow(s, p, &s->tracked, E, &F, &D) < 0) return 0;
    D = Unit(D);
    // The found direction D runs in point order, so a reversed direction is turned forward,
    // blended and turned back. A tenth of the way per frame softens corners: from (1, 0, 0) toward
    // (0, 0, 1) one frame turns about 6 degrees.
    if (s->flags & kSplineTrackReversed) {
        const Vec3 n = Scale(s->direction, -1.0f);
        s->direction = Scale(Unit(Add(n, Scale(Sub(D, n), 0.1f))), -1.0f);
    } else {
        s->direction = Unit(Add(s->direction, Scale(Sub(D, s->direction), 0.1f)));
    }
    bool ends = (p->flags & kSplineEndsStop) && AtSplineEnd(s, s->tracked);
    if (Length(Sub(E, F)) > p->leaveDistance) ends = true;
    Vec3 FL{}, FT{};
    SearchWindow(s, p, &s->lead, Add(E, Scale(s->direction, p->leadDistance)), &FL, nullptr);
    SearchWindow(s, p, &s->trail, Sub(E, Scale(s->direction, p->trailDistance)), &FT, nullptr);
    // O is the eye's offset from the spline, and the camera place W and the aim point L each take
    // a share of it. With the eye 10 units aside, a lead factor of 0.95 puts W 9.5 aside of the
    // lead point, and a trail factor of 0.7 puts L 7 aside of the trail point.
    const Vec3 O = Sub(E, F);
    Vec3 W = Add(FL, Scale(O, p->leadFactor));
    const Vec3 L = Add(FT, Scale(O, p->trailFactor));
    const Vec3 C = view->position;
    const SplineCameraShape& shape = ShapeOf(s);
    // The land test runs from the camera, or from the eye out to the wanted
    // place (the eye stands just above the test's radius).
    const Vec3 from = shape.landTestFromEye ? E : C;
    // The test is run when the starting point lies no farther from the lead point than the wanted
    // place does. On a hit W is rebuilt from the move the test leaves behind.
    if ((p->flags & kSplineTestLand) && Length(Sub(FL, W)) >= Length(Sub(FL, from))) {
        Vec3 start = from, move = Sub(W, from);
        if (CheckLineHitsLand(&start, &move, nullptr, p->eyeHeight)) W = Add(from, move);
    }
    // Moves a fixed share of the remaining way: at a follow factor of 0.6, a camera 10 units away
    // covers 6 this frame. The angles below use this place P and not W, so the aim fits where the
    // camera really stands.
    const Vec3 P = Add(C, Scale(Sub(W, C), p->followFactor));
    const float dx = L.x - P.x, dz = L.z - P.z;
    // Both step functions take the wanted angle negated, hence the minus signs before Atan16
    // below.
    const auto step = shape.blendAngles ? BlendStep : TurnStep;
    ObjectCamera.position = P;
    ObjectCamera.angles[1] = step(view->rotation.y, -Atan16(P.x - L.x, P.z - L.z), p->turnFactor);
    ObjectCamera.angles[0] = step(view->rotation.x, -Atan16(L.y - P.y, std::sqrt(dx * dx + dz * dz)), p->turnFactor);
    ObjectCamera.angles[2] = 0;
    // spareWord restarted at takeover, so with 180 hand-over frames the end sub-mode is set from
    // that count on, again on each later update.
    if (tw->spareWord >= static_cast<uint16_t>(p->handOverFrames)) SetCameraSubMode(p->endSubMode);
    ObjectCamera.applied = 0;
    return ends ? 0 : 1;
}

void SplineCameraDestroy(Task* task) {
    SplineCameraTrack* s = GetSplineCameraTrack(task->work);
    if (s == nullptr) return;
    // The spline goes first, because its block and its counter are reached through the track freed
    // next.
    FreeSpline(s);
    FreeMemory(s);
    task->work->extension = nullptr;
}

int32_t FindNearestSplinePoint3D(TaskWork* camera, const Vec3* position, Vec3* foot, Vec3* direction,
                                 float* distance) {
    const SplineCameraTrack* s = GetSplineCameraTrack(camera);
    if (s == nullptr || s->points == nullptr || s->count < 2) return -1;
    Vec3 f{};
    const int32_t i = FindNearestPolylinePoint3D(s->points, position, s->count, nullptr, &f, direction);
    if (foot) *foot = f;
    // Measured in three dimensions from the foot point, as in the XZ variant below; the two differ
    // in how they choose the foot. Without a usable spline both return -1 and leave the outputs
    // untouched.
    if (distance) *distance = Length(Sub(f, *position));
    return i;
}

int32_t FindNearestSplineSegmentXZ(TaskWork* camera, const Vec3* position, Vec3* foot, Vec3* direction,
                                   float* distance) {
    const SplineCameraTrack* s = GetSplineCameraTrack(camera);
    if (s == nullptr || s->points == nullptr || s->count < 2) return -1;
    Vec3 f{};
    const int32_t i = FindNearestPointSegmentXZ(s->points, s->count, position, nullptr, &f, direction);
    if (foot) *foot = f;
    if (distance) *distance = Length(Sub(f, *position));
    return i;
}
