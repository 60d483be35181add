#pragma once
// The factory's rail cameras: a path whose start routine is one of the two
// starters below. While player 0 is near the rail, the camera rides the rail
// some way toward its end from him and looks back along it, past him,
// toward its start; when he leaves it the previous camera mode returns. The
// rail's own direction (first point to last) places the camera, whichever
// way he runs.
#include <cstdint>

#include "objects/common/rail_camera.h"
#include "platform/kv/math.h"

struct PathData;
struct Task;
struct TaskWork;

// The two rails' records (objects/common/rail_camera.h): flags (bit 1:
// leave within the margins), behind and ahead distances, look and position
// factors, head height, turn and follow factors, sub-mode delay, adjust
// index and sub-mode, enter and leave distances, and the points left out at
// the rail's end and skipped at its start.
extern const RailCameraParams ForgemawRailParamsA, ForgemawRailParamsB;

// Passes after a rail camera ends before one may start again.
constexpr uint16_t kRailRestartDelay = 61;

// The rail camera's block on the game heap.
struct ForgemawRailBlock {
    const RailCameraParams* params;
    int32_t nearest, front, rear;
    Vec3 direction;       // the rail's way, smoothed
    Vec3 boxMin, boxMax;  // round the rail's points inside the margins
};

// The path starters.
void ForgemawRailStarterA(Task* task);
void ForgemawRailStarterB(Task* task);
void ForgemawRailCameraExec(Task* task);

// Whether the camera is driven by this rail, the passes counted, its block.
bool RailCameraActive(const TaskWork* tw);
uint16_t RailCameraPasses(const TaskWork* tw);
ForgemawRailBlock* RailCameraBlockOf(const TaskWork* tw);

// The index of the rail point nearest to a point, from `first` up to
// count - endMargin - 1; -1 when there is none. The distance when asked.
int32_t FindNearestRailPoint(const PathData* rail, const Vec3& point, int32_t first, int32_t endMargin,
                             float* distance);
// Projects the point onto the line of the segment at the index. When the
// projection lies beyond the segment's ends the index moves one point on or
// back, within the margins, and true is returned: the caller projects again.
bool ProjectOntoRail(const PathData* rail, const Vec3& point, int32_t* index, int32_t startMargin,
                     int32_t endMargin, Vec3* out, Vec3* direction);
