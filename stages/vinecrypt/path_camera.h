#pragma once
// The act-0 path cameras: two of the act's paths start an invisible task
// that takes the camera while player 0 is near its path and moves it along
// a smooth curve through the path's points, a little behind him, looking
// ahead of him. They run on the shared spline camera
// (stages/common/spline_camera.h) with the ruin's own shape: 14 curve points
// a span, tracking windows of 280 points, angles blended a share of the way.
//
// The names the ruin's code knows them by: PathCameraParams is its
// SplineCameraParams record, PathCameraWork the SplineCameraTrack hung in
// the task's extension; PathCameraExec is SplineCameraTask, StartPathCamera
// TryStartSplineCamera, UpdatePathCamera UpdateSplineCamera,
// ReleasePathCameraWork SplineCameraDestroy, FindNearestCurvePoint3D and
// FindNearestCurvePointXZ the spline searches; the windowed tracking search
// FindNearestPointSegmentXZEx is FindNearestPathPointInWindow.
#include <cstdint>

#include "stages/common/spline_camera.h"

struct Task;

using PathCameraParams = SplineCameraParams;
using PathCameraWork = SplineCameraTrack;

// Curve buffers the ruin's path cameras hold now; a camera builds none while
// three exist.
extern int32_t PathCameraBufferCount;

constexpr float kPathCameraStep = 1.0f / 14.0f;
constexpr int32_t kPathCameraPointsPerControl = 14;
// The curve's first 15 points are left out (they bend away from the path),
// and it ends at the last point written: counted in full from the sixteenth
// it would run 15 points past them into the buffer's unwritten end.
constexpr int32_t kPathCameraSkipped = 15;
constexpr int32_t kPathCameraWindow = 280;
extern const SplineCameraShape VinecryptPathCameraShape;

// Both act-0 camera paths use this record. The camera stands `behind` (25)
// back along the way the player travels and looks `ahead` (45) forward of
// him: the shared record's lead (camera) distance and trail (look point)
// distance; the searches' direction points back toward the camera.
extern const PathCameraParams VinecryptPathCameraParams;

// The start routine the act-0 camera paths name.
void PathCameraMain(Task* task);
// Counter 0, not held, the work allocated, the path's box measured; frees
// the task when there is no path to follow.
void InitPathCamera(Task* task);
