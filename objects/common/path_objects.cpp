#include "objects/common/path_objects.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/draw/drawing.h"
#include "core/flow/game_state.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "objects/object_movement.h"
#include "objects/path.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "player/camera/camera.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/path_bounds.h"

namespace {

constexpr int32_t kWatchedSlots = 2;
constexpr uint32_t kRobotCharacter = 7;
constexpr float kCameraTakeMargin = 50.0f;
constexpr float kCameraTakeDistance = 50.0f;
constexpr float kCameraKeepMargin = 90.0f;
constexpr float kCameraKeepDistance = 90.0f;
constexpr float kCameraBoxMargin = 50.0f;
constexpr uint16_t kCameraSteadyPasses = 3;
constexpr float kGuideRangeSq = 640000.0f;

const PathData* PathOf(const TaskWork* tw) { return static_cast<const PathData*>(tw->workPtrB); }

bool HasPoints(const PathData* path) { return path != nullptr && path->points != nullptr && path->pointCount > 0; }

bool KeyChanged(const TaskWork* tw) { return GetLevelAct() != (tw->workWordA & 0xFFFF); }

void SetTimer(TaskWork* tw, int32_t slot, uint16_t value) {
    const int shift = slot == 0 ? 0 : 16;
    tw->objectWord = (tw->objectWord & ~(0xFFFFu << shift)) | (uint32_t{value} << shift);
}

// Counts the timer up by one pass, held at the limit.
uint16_t CountTimer(TaskWork* tw, int32_t slot, uint16_t limit) {
    const uint16_t t = std::min<uint16_t>(static_cast<uint16_t>(GetPathTaskTimer(tw, slot) + 1), limit);
    SetTimer(tw, slot, t);
    return t;
}

Vec3 PointPosition(const PathPoint& p) { return {p.x, p.y, p.z}; }

float DistanceSq(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The box is stored grown: its minimum in the position, its maximum in the scale.
bool InStoredBox(const TaskWork* tw, const Vec3& point, float margin) {
    return IsPointInExpandedBox(&point, &tw->position, &tw->scale, margin) != 0;
}

// ---- ride objects ----

enum class RideKind { Trigger, Starter, StarterFrom };

struct RideRule {
    Vec3 margin;          // of the box around the points
    float nearDistance;   // a point must be nearer than this
    uint16_t rearm;
    bool skipLastPoint;
};

RideRule RuleFor(RideKind kind) {
    switch (kind) {
    case RideKind::Trigger: return {{40.0f, 40.0f, 40.0f}, 40.0f, kPathRideRearm, true};
    case RideKind::Starter: return {{10.0f, 10.0f, 10.0f}, 10.0f, kPathRideStarterRearm, false};
    case RideKind::StarterFrom: break;
    }
    // The robot is wider than the others: he is caught from farther out sideways.
    if (GetCurrentCharacter() == kRobotCharacter) return {{10.0f, 5.0f, 10.0f}, 10.0f, kPathRideRearm, false};
    return {{5.0f, 5.0f, 5.0f}, 5.0f, kPathRideRearm, false};
}

void SetUpRide(Task* task, const RideRule& rule) {
    TaskWork* tw = task->work;
    const PathData* path = PathOf(tw);
    Vec3 min{}, max{};
    if (!GetPathBounds(0, path, rule.margin, 0, &min, &max)) {
        FreeTask(task);
        return;
    }
    SetTimer(tw, 0, rule.rearm);
    SetTimer(tw, 1, rule.rearm);
    tw->spareByteB = 0;
    tw->position = min;
    tw->scale = max;
    tw->mode = kPathTaskRunning;
}

int32_t FirstPointNear(const PathData* path, const Vec3& at, const RideRule& rule) {
    const int32_t count = path->pointCount - (rule.skipLastPoint ? 1 : 0);
    const float limitSq = rule.nearDistance * rule.nearDistance;
    for (int32_t i = 0; i < count; ++i) {
        if (DistanceSq(PointPosition(path->points[i]), at) < limitSq) return i;
    }
    return -1;
}

void StartRide(RideKind kind, uint8_t slot, const TaskWork* tw, int32_t index) {
    const PathData* path = PathOf(tw);
    if (host::trace::enabled())
        host::trace::event("path", "ride " + std::to_string(path->pointCount) + " points from " + std::to_string(index) +
                                       " slot " + std::to_string(slot));
    switch (kind) {
    case RideKind::Trigger: RequestPlayerPath(slot, path); break;
    case RideKind::Starter: RequestPlayerPathAt(slot, path, index); break;
    case RideKind::StarterFrom: {
        // The player leaves along the object's local +z.
        const PlayerTurn turn{tw->rotation.x, Heading::OfObjectZ(ObjectYaw(tw->rotation.y)), tw->rotation.z};
        RequestPlayerPathFrom(slot, path, index, turn);
        break;
    }
    }
}

void RunRide(Task* task, RideKind kind) {
    TaskWork* tw = task->work;
    const RideRule rule = RuleFor(kind);
    if (tw->mode == kPathTaskFirstRun) {
        SetUpRide(task, rule);
        return;
    }
    if (KeyChanged(tw)) {
        FreeTask(task);
        return;
    }
    for (int32_t slot = 0; slot < kWatchedSlots; ++slot) {
        const TaskWork* player = PlayerTaskWorks[slot];
        if (player == nullptr) continue;
        const uint8_t bit = static_cast<uint8_t>(1u << slot);
        if (tw->spareByteB & bit) {
            // Still riding: nothing until he has left the path.
            if ((player->flags & kPlayerAttached) == 0) {
                SetTimer(tw, slot, 0);
                tw->spareByteB &= static_cast<uint8_t>(~bit);
            }
            continue;
        }
        if (CountTimer(tw, slot, rule.rearm) < rule.rearm || !InStoredBox(tw, player->position, 0.0f)) continue;
        const int32_t index = FirstPointNear(PathOf(tw), player->position, rule);
        if (index < 0) continue;
        StartRide(kind, static_cast<uint8_t>(slot), tw, index);
        tw->spareByteB |= bit;
    }
}

// ---- path cameras ----

PathCameraRecord* CameraRecordOf(const TaskWork* tw) { return &PathCameraRecords[tw->subMode % kPathCameraVariants]; }

// The watched points first .. end - 1 of a camera record; empty when the
// record leaves out more than the path holds.
struct WatchedRange {
    int32_t first, end;
};
WatchedRange WatchedRangeOf(const PathData* path, const PathCameraRecord* rec) {
    const uint32_t count = path->pointCount;
    const uint32_t end = count > rec->leftOut ? count - rec->leftOut : 0;
    return {static_cast<int32_t>(std::min(rec->firstPoint, count)), static_cast<int32_t>(end)};
}

// The squared distance from the point to the nearest point of the range, the
// earliest of equals; -1 for an empty range.
float NearestInRangeSq(const PathData* path, WatchedRange r, const Vec3& at) {
    float best = -1.0f;
    for (int32_t i = r.first; i < r.end; ++i) {
        const float d = DistanceSq(PointPosition(path->points[i]), at);
        if (best < 0.0f || d < best) best = d;
    }
    return best;
}

float FarthestInRangeSq(const PathData* path, WatchedRange r, const Vec3& at) {
    float worst = 0.0f;
    for (int32_t i = r.first; i < r.end; ++i) worst = std::max(worst, DistanceSq(PointPosition(path->points[i]), at));
    return worst;
}

uint8_t PathCameraStatus() { return CameraView != nullptr ? CameraView->subMode : 0; }


// A player near the watched range takes the camera.
void TryTakePathCamera(TaskWork* tw, int32_t slot, const TaskWork* player) {
    if (CountTimer(tw, slot, kPathCameraRearm) < kPathCameraRearm || IsCameraLevel3() || IsCameraSetByCode()) return;
    if (!InStoredBox(tw, player->position, kCameraTakeMargin)) return;
    PathData* path = static_cast<PathData*>(tw->workPtrB);
    PathCameraRecord* rec = CameraRecordOf(tw);
    const float nearest = NearestInRangeSq(path, WatchedRangeOf(path, rec), player->position);
    if (nearest < 0.0f || nearest > kCameraTakeDistance * kCameraTakeDistance) return;
    rec->path = path;
    if (CameraView != nullptr) CameraView->objectPtr = rec;
    SetCameraModeFunc(CameraModePathFollow, 0, 0);
    SetTimer(tw, slot, 0);
    tw->spareByteB |= static_cast<uint8_t>(1u << slot);
}

void GiveUpPathCamera(TaskWork* tw, int32_t slot) {
    SetTimer(tw, slot, 0);
    tw->spareByteB &= static_cast<uint8_t>(~(1u << slot));
}

} // namespace

uint16_t GetPathTaskTimer(const TaskWork* tw, int32_t slot) {
    return static_cast<uint16_t>(slot == 0 ? tw->objectWord & 0xFFFF : tw->objectWord >> 16);
}

void PathRideTrigger(Task* task) { RunRide(task, RideKind::Trigger); }
void PathRideStarter(Task* task) { RunRide(task, RideKind::Starter); }
void PathRideStarterFrom(Task* task) { RunRide(task, RideKind::StarterFrom); }

void InitPathCameraVariant(Task* task, uint8_t variant) {
    task->work->subMode = variant;
    InitPathCameraStarter(task);
}

void InitPathCameraStarter(Task* task) {
    TaskWork* tw = task->work;
    const PathCameraRecord* rec = CameraRecordOf(tw);
    Vec3 min{}, max{};
    // A path shorter than the record's first watched point has nothing to watch.
    const Vec3 margin{kCameraBoxMargin, kCameraBoxMargin, kCameraBoxMargin};
    if (!GetPathBounds(rec->firstPoint, PathOf(tw), margin, rec->leftOut, &min, &max)) {
        FreeTask(task);
        return;
    }
    tw->spareByteB = 0;
    SetTimer(tw, 0, kPathCameraRearm);
    SetTimer(tw, 1, kPathCameraRearm);
    tw->position = min;
    tw->scale = max;
    tw->mode = kPathTaskRunning;
    task->exec = PathCameraStarter;
}

void PathCameraStarter(Task* task) {
    TaskWork* tw = task->work;
    if (KeyChanged(tw)) {
        FreeTask(task);
        return;
    }
    for (int32_t slot = 0; slot < kWatchedSlots; ++slot) {
        const TaskWork* player = PlayerTaskWorks[slot];
        if (player == nullptr) continue;
        if ((tw->spareByteB & (1u << slot)) == 0) {
            TryTakePathCamera(tw, slot, player);
            continue;
        }
        // Something else has taken the camera over: it is no longer ours.
        if (IsCameraLevel3() || !IsCameraSetByCode()) {
            GiveUpPathCamera(tw, slot);
            return;
        }
        const uint8_t status = PathCameraStatus() & (kPathCameraOffPath | kPathCameraBlocked | kPathCameraNearEnd);
        if (status == 0) {
            CountTimer(tw, slot, kCameraSteadyPasses);
            continue;
        }
        // A short blocked or end-of-path moment does not end the camera.
        if (GetPathTaskTimer(tw, slot) < kCameraSteadyPasses && (status & kPathCameraOffPath) == 0) continue;
        const PathData* path = PathOf(tw);
        const WatchedRange range = WatchedRangeOf(path, CameraRecordOf(tw));
        if (!InStoredBox(tw, player->position, kCameraKeepMargin) ||
            FarthestInRangeSq(path, range, player->position) > kCameraKeepDistance * kCameraKeepDistance) {
            GiveUpPathCamera(tw, slot);
            RestoreCameraMode();
        }
    }
}

void PathGuideDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (KeyChanged(tw)) {
        FreeTask(task);
        return;
    }
    const PathData* path = PathOf(tw);
    if (!HasPoints(path) || CameraView == nullptr) return;
    if (DistanceSq(CameraView->position, PointPosition(path->points[0])) > kGuideRangeSq) return;
    const uint32_t phase = ++tw->spareWord % 256;
    const uint32_t fade = (256 - phase) * 255 / 256, glow = phase * 255 / 256;
    const uint32_t alongColour = 0xFF0000FFu | fade << 16 | fade << 8;
    const uint32_t tickColour = 0xFFFF0000u | glow << 8 | glow;
    const uint32_t along[2] = {alongColour, alongColour};
    const uint32_t tick[2] = {tickColour, tickColour};
    const float length = 2.0f + 0.3f * static_cast<float>((phase >> 2) & 15);
    kvPushMatrix(nullptr);
    kvLoadIdentity(nullptr);
    for (int32_t i = 0; i + 1 < path->pointCount; ++i) {
        // Every other pair of points lights up, the pattern walking along the path.
        if (((phase - static_cast<uint32_t>(i)) & 2) == 0) continue;
        const PathPoint& p = path->points[i];
        const PathPoint& q = path->points[i + 1];
        const float ca = kvCos(p.angleX);
        const Vec3 up{-ca * kvSin(p.angleZ), ca * kvCos(p.angleZ), kvSin(p.angleX)};
        const float segment[6] = {p.x, p.y, p.z, q.x, q.y, q.z};
        const float mark[6] = {p.x + up.x * length, p.y + up.y * length, p.z + up.z * length, p.x, p.y, p.z};
        const PolygonRecord a{segment, along, nullptr, 2};
        const PolygonRecord b{mark, tick, nullptr, 2};
        DrawLines3D(&a, 2, 0);
        DrawLines3D(&b, 2, 0);
    }
    kvPopMatrix1();
}
