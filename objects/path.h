#pragma once
// Paths: polylines of points with a tilt at each point, which players ride,
// cameras fly along and objects follow. Open paths end; looping paths wrap.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;

struct PathPoint {
    int16_t angleX;   // tilt about x at this point
    int16_t angleZ;   // tilt about z
    float length;     // to the next point (0 for the last point of an open path)
    float x, y, z;
};

constexpr uint8_t kPathOpen = 0;
constexpr uint8_t kPathLooping = 1;

struct PathData {
    uint8_t kind;         // kPathOpen or kPathLooping
    uint8_t unused;
    uint16_t pointCount;
    float totalLength;
    PathPoint* points;
    void (*startRoutine)(Task*); // starts the object that follows the path; may be null
};

struct PathSample {
    int32_t angleX, angleZ;                 // of the segment's start point
    int32_t smoothAngleX, smoothAngleZ;
    float distance;                         // input; wrapped for looping paths
    Vec3 position;
    Vec3 position2;                         // the same position again
    Vec3 up;                                // from the start point's angles
    Vec3 smoothUp;                          // from the smoothed angles
    Vec3 direction;                         // unit, start to end of the segment
};

// One end of the segment being evaluated: angles halfway to the neighbour
// and the point's position.
struct PathNeighbourPoint {
    int32_t angleX, angleZ;
    Vec3 position;
};

int32_t GetPathPosition(const PathData* path, PathSample* sample);
int32_t FindPathSegmentAtDistance(const PathData* path, float distance, uint32_t* index);
int32_t GetPathDistanceToPoint(const PathData* path, uint32_t i, float* distance);
float FindNearestPathPoint(const PathData* path, const float* position, float* nearest, float* pathDistance);
void GetPathNeighbourPoints(const PathData* path, int32_t i, PathNeighbourPoint* out);
float PointSegmentDistance(const float* point, const float* a, const float* b, float* nearest);
float SegmentDirDot(const float* a, const float* b, const float* c);
// The up direction of the angles: (0, 1, 0) turned about x, then about z.
Vec3 PathUpVector(int32_t angleX, int32_t angleZ);
