#pragma once
// The castle interior's robots (a worker that paces and rocks, a cleaner
// that runs a rounded rectangle), its hall duct and container, and the
// field's scene-change triggers.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;

void ObjWorkRobotMain(Task* task);       // "O W ROBO"
void ObjCleanerMain(Task* task);         // "O OSOUJI"
void ObjHallDuctMain(Task* task);        // "O HALLDUCT"
void ObjContainerMain(Task* task);       // "O CONTAINER"
void ObjSkarnholdInSceneChange(Task* task); // "SCENE CHANGE"

// The worker's rocking: one step a frame added to its rock angle.
constexpr int kWorkerRockSteps = 57;
int32_t WorkerRockStep(int step);

// Where the cleaner is on its loop: segment s (0-7) at distance d, for
// straight lengths a (along u) and b (along v) and corner radius r, as a
// local (u, v) and heading h.
struct CleanerPose {
    float u, v;
    Angle heading;
};
float CleanerSegmentLength(int segment, float a, float b, float r);
CleanerPose CleanerPoseAt(int segment, float distance, float a, float b, float r);
