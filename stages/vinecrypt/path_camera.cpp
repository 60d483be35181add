#include "stages/vinecrypt/path_camera.h"

#include "core/task.h"
#include "core/work.h"

int32_t PathCameraBufferCount;

const SplineCameraShape VinecryptPathCameraShape = {
    kPathCameraStep, kPathCameraPointsPerControl, kPathCameraSkipped, kPathCameraSkipped, kPathCameraWindow,
    true, true,
};

const PathCameraParams VinecryptPathCameraParams = {
    kSplineTestLand | kSplineEndsStop | kSplineDirectionFromYaw,
    45.0f,  // the look point, ahead
    25.0f,  // the camera, behind
    0.4f,   // share of the player's offset from the curve given to the look point
    0.73f,  // ... and to the camera
    11.0f,  // the followed point above the player; the land test's radius
    0.4f,   // angle blend
    0.5f,   // position blend
    180, 3, 0,
    60.0f,  // reach from the curve, and the box's margin
    70.0f,  // leave distance
    1, 1,   // the box from point 1; the curve from point 1, one point short at the end
};

void PathCameraMain(Task* task) {
    task->work->objectPtr = const_cast<PathCameraParams*>(&VinecryptPathCameraParams);
    InitPathCamera(task);
}

void InitPathCamera(Task* task) { SplineCameraInitShaped(task, &PathCameraBufferCount, &VinecryptPathCameraShape); }
