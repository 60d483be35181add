#pragma once
// The hall's circling runners: small figures running round an ellipse about
// their placed point. A hit bursts one at once, or knocks it flying with
// three rings scattered, and it bursts once it comes to rest.
#include <cstdint>

#include "platform/kv/math.h"
#include "stages/jackorra/break_up.h"

struct Action;
struct ObjectNode;
struct Task;
struct TaskWork;

// "O KAIZS", "O KAIZC", "O KAIZB", "O KAIZA".
constexpr int kRunnerKinds = 4;

// A runner's motion, held by its work while it lives.
struct RunnerMotion {
    Angle rotation[3];
    Angle spin[3];
    Vec3 offset;    // from the centre, in the ellipse's frame
    Vec3 velocity;  // in the ellipse's frame
    Vec3 centre;
    Angle ellipseYaw;
    int16_t ellipseAngle;
    int16_t facing; // a heading in the ellipse's frame
};
static_assert(sizeof(RunnerMotion) == 17 * 4);

namespace RunnerMode {
enum : int8_t { Running = 0, Flying = 1 };
}

struct RunnerModels {
    ObjectNode* bodies[kRunnerKinds];
    Action* running[kRunnerKinds];
};
extern RunnerModels JackorraRunners;
extern BreakUpParams RunnerBreakUps[kRunnerKinds];

constexpr float kRunnerRange = 62510.0f;
constexpr uint16_t kLongestFlight = 200;

template <int Kind>
void RunnerMain(Task* task);
void RunnerExec(Task* task);
void RunnerDisplay(Task* task);
void FreeRunnerMotion(Task* task);
void BreakRunner(Task* task);
RunnerMotion* RunnerMotionOf(const TaskWork* tw);
// The runner's place and velocity in the hall.
void RunnerWorldPoint(const TaskWork* tw, Vec3* point, Vec3* velocity);
// How far the tilted body of a flying runner is raised so it does not sink
// into the floor; 0 while it runs.
float RunnerBodyLift(const TaskWork* tw);

// Stand-ins: a stack of boxes per runner with a running swing.
void BuildRunnerModels();
