#pragma once
// The spline camera: a stage task for one camera path. While player 0 is in
// the box around the path it smooths the path into a spline; when the camera
// is free and the player's eye comes near the spline it takes the camera and
// places it each frame from points of the spline ahead of and behind the
// player, until the player leaves the spline's reach or comes to its ends.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct PathData;

// SplineCameraParams flag bits.
constexpr uint32_t kSplineTestLand = 0x01;
constexpr uint32_t kSplineEndsStop = 0x02;
constexpr uint32_t kSplineDirectionFromYaw = 0x04;
constexpr uint32_t kSplineAlwaysReverse = 0x08;
constexpr uint32_t kSplineSearchXZ = 0x10;

struct SplineCameraParams {
    uint32_t flags;
    float trailDistance;
    float leadDistance;
    float trailFactor;
    float leadFactor;
    float eyeHeight;
    float turnFactor;
    float followFactor;
    int16_t handOverFrames;
    uint8_t startSubMode, endSubMode;
    float reach;
    float leaveDistance;
    uint32_t firstPoint, lastPointMargin;
};

constexpr uint32_t kSplineTrackReversed = 0x2;

// How a stage's spline cameras lay and follow their spline. The street and
// the beach share one shape; other stages lay finer splines and follow them
// with wider windows.
struct SplineCameraShape {
    float step;                // spline parameter step: 1 / points per span
    int32_t pointsPerControl;  // the spline block holds (n + 3) x this many points
    int32_t skippedStart;      // points left out at the spline's start (they bend away)
    int32_t skippedTotal;      // points left out at its start and end together
    int32_t window;            // half window of the tracking searches
    bool blendAngles;          // each angle moves the turn factor's share of the way
                               // (else only whole turns are scaled: it snaps)
    bool landTestFromEye;      // the land test runs from the eye point out to the
                               // wanted place (else from the camera)
};
extern const SplineCameraShape StreetSplineShape;

struct SplineCameraTrack {
    int32_t tracked, lead, trail;
    Vec3 direction;
    Vec3* points;   // first usable spline point; null while no spline exists
    int32_t count;  // usable points
    uint32_t flags; // kSplineTrackReversed
    void* block;    // the spline block points lies in
    int32_t* liveCount; // the stage's count of built splines
    const SplineCameraShape* shape;
};

// Byte 3 of the task's work: the camera is taken over.
constexpr uint8_t kSplineTakenOver = 0x1;
// Splines that may be held at once is this plus one.
constexpr int32_t kMaxLiveSplinesBeforeBuild = 2;
constexpr uint16_t kSplineRetakeFrames = 20;
constexpr int32_t kSplineWindow = 100;

// Built splines of the street stage and of the beach stage.
extern int32_t TidemarlLiveSplineCount;

extern const SplineCameraParams TidemarlSplineCameraA;
extern const SplineCameraParams TidemarlSplineCameraB;

// The street stage's five act-0 camera paths, in path-list order.
extern const SplineCameraParams RushvaneSplineCameras[5];
void StartRushvaneSplineCamera1(Task* task);
void StartRushvaneSplineCamera2(Task* task);
void StartRushvaneSplineCamera3(Task* task);
void StartRushvaneSplineCamera4(Task* task);
void StartRushvaneSplineCamera5(Task* task);

void StartTidemarlSplineCameraA(Task* task);
void StartTidemarlSplineCameraB(Task* task);

// Sets up a camera task whose per-object word holds its parameters, counting
// its spline in LiveSplineCount (or in the given count).
void SplineCameraInit(Task* task);
void SplineCameraInitCounting(Task* task, int32_t* liveCount);
void SplineCameraInitShaped(Task* task, int32_t* liveCount, const SplineCameraShape* shape);
void SplineCameraTask(Task* task);
int32_t TryStartSplineCamera(const TaskWork* player, Task* camera);
int32_t UpdateSplineCamera(const TaskWork* player, Task* camera, TaskWork* view);
void SplineCameraDestroy(Task* task);
SplineCameraTrack* GetSplineCameraTrack(const TaskWork* tw);

int32_t FindNearestSplinePoint3D(TaskWork* camera, const Vec3* position, Vec3* foot, Vec3* direction,
                                 float* distance);
int32_t FindNearestSplineSegmentXZ(TaskWork* camera, const Vec3* position, Vec3* foot, Vec3* direction,
                                   float* distance);
