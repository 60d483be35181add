#pragma once
// The rail camera: a path smoothed into a dense closed rail while player 0 is
// near it, along which the object drives the camera itself (behind the player
// on the rail, looking ahead along it) through the object-driven camera mode.
// Also the nearest-point searches over point arrays that the stages' rail
// objects share, and the destructor of those objects.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;

// Flag bits of RailCameraParams.
constexpr uint32_t kRailTestSight = 0x01;
constexpr uint32_t kRailEndNearEnds = 0x02;
constexpr uint32_t kRailDirectionFromYaw = 0x04;
constexpr uint32_t kRailAlwaysReverse = 0x08;
constexpr uint32_t kRailSearchXZ = 0x10;

struct RailCameraParams {
    uint32_t flags;
    float backDistance;     // behind the player along the rail
    float aheadDistance;    // where the view looks
    float targetFactor;     // share of the player's offset from the rail at the view point
    float positionFactor;   // share of that offset at the camera
    float headHeight;       // of the player point; also the sight test's radius
    float turnFactor;
    float approachFactor;   // share of the move to the new position per pass
    uint16_t subModeDelay;  // passes before the sub-mode is selected
    int8_t adjust;
    uint8_t subMode;
    float startDistance;    // nearer than this to the rail to start; also the box margin
    float endDistance;      // this far from the rail ends the camera
    uint32_t leftOut;       // points left out at the path's end
    uint32_t firstPoint;
};

// The gambling hall's rail camera.
// Exported for tests.
extern const RailCameraParams JackorraRailCameraParams;

// The rail of one object, in the game heap.
struct RailState {
    uint32_t playerIndex, aheadIndex, backIndex;
    Vec3 direction;          // along the rail, the way the camera faces
    Vec3* rail;              // null while not built
    void* buffer;            // the spline output the rail lies in
    uint32_t count;
    uint32_t flags;          // kRailReversed
};
constexpr uint32_t kRailReversed = 0x2;

// Object bit: this object drives the camera.
constexpr uint8_t kRailDrivingCamera = 0x1;
// Passes after a release before the camera may be taken again.
constexpr uint16_t kRailRetakeDelay = 21;
// Rails that may be built at the same time.
constexpr int32_t kMaxRailBuffers = 6;
// Spline records per control point, and records dropped at the rail's
// start and in all around the join of the closed curve.
constexpr int32_t kRailStepsPerPoint = 15;
constexpr int32_t kRailSkippedStart = 16;
constexpr int32_t kRailSkippedTotal = 48;

// The rail buffers in existence.
// Exported for tests.
extern int32_t RailBufferCount;

// The stage object being run; the stages' tracked objects set it.
// Exported for tests.
extern Task* TrackedStageObject;

void RailCameraStarter(Task* task);
void InitRailCamera(Task* task);
void RailCameraExec(Task* task);
int32_t TryStartRailCamera(Task* task);
int32_t UpdateRailCamera(Task* task);
void ReleasePathCamera();
void ReleaseRailCamera(Task* task);
RailState* GetRailState(const TaskWork* tw);

int32_t FindNearestPointSegmentXZ(const Vec3* points, int32_t count, const Vec3* position, float* distance,
                                  Vec3* point, Vec3* direction);
int32_t FindNearestPathPointInWindow(int32_t window, int32_t centre, const Vec3* position, const Vec3* points,
                                     int32_t count, float* distance, Vec3* point, Vec3* direction);
int32_t FindNearestRailPoint3D(Task* task, const Vec3* position, float* distance);
int32_t FindNearestRailPointXZ(Task* task, const Vec3* position, float* distance);

void ReleaseTrackedStageObject(Task* task);
