#pragma once
// The lure Gub casts, its twelve-point line, the water step, the reels and
// the line tension; the fishing gauges, the fight banner and the weight
// panel.
#include <cstdint>

#include "core/work.h"
#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct MotionWork;
struct CameraModeParams;

struct RopeWork;
// The line between the rod tip and the lure: twelve points on a rope.
using LureLine = RopeWork;

namespace LureMode {
enum : int8_t { Reset = 0, Hanging = 1, AboutToFly = 2, Flying = 3, Splash = 4, InWater = 5, FishOn = 6,
                ReelHome = 7, ReelHomeSlow = 8 };
}

// The lure's motion record.
struct LureMotionWork {
    Vec3 velocity;
    int32_t wantedYaw;       // the direction from Gub to the lure
    int32_t roll;            // the model's z rotation
    int32_t pitch;           // and its x rotation
    float previousDistance;  // to the cast target, while flying
    Vec3 target;             // where the cast aims
};
static_assert(sizeof(LureMotionWork) == 40);

// The lure's words.
namespace LureWork {
inline LureMotionWork* Motion(MotionWork* mw) { return mw->As<LureMotionWork>(); }
inline Vec3& Velocity(MotionWork* mw) { return Motion(mw)->velocity; }
inline int32_t& WantedYaw(MotionWork* mw) { return Motion(mw)->wantedYaw; }
inline int32_t& Roll(MotionWork* mw) { return Motion(mw)->roll; }
inline int32_t& Pitch(MotionWork* mw) { return Motion(mw)->pitch; }
inline float& PreviousDistance(MotionWork* mw) { return Motion(mw)->previousDistance; }
inline Vec3& Target(MotionWork* mw) { return Motion(mw)->target; }
inline int16_t& Counter(TaskWork* tw) { return tw->spareHalf; }
} // namespace LureWork

Task* CreateGubLureTask(Task* gub);
void GubLureExec(Task* task);
void GubLureDisplay(Task* task);
void GubLureDestructor(Task* task);
void GubLureLinePoint(Vec3* out);
void GetLureHookPoint(Vec3* out);
// The line's end, where a hooked creature is held.
void GubRodTipPosition(Vec3* out);
// The lure's wanted yaw (the direction from Gub to the lure); 0 without one.
int32_t LureWantedYaw();
void GubRodTip(Vec3* out);

// The line record of the lure (null without a lure).
RopeWork* GubLureLine();
// The camera modes of the fishing: the lure in the water, the catch beside
// Gub; the look point is set beside Gub toward a point.
void GubLureCamera(CameraModeParams* p);
void GubCatchCamera(CameraModeParams* p);
void SetGubLookPoint(const Vec3& toward, float distance);

// Tension: one step of the value toward its target (drawing passes only).
float GubTensionApproach(float tension, float target);
// The tension step of a water pass: target, approach, snap and creak.
void GubLureTensionStep(Task* lure);

// The fight banner and the weight panel (kind 999: the line broke).
Task* CreateGubFishingHud();
Task* CreateGubFishTask(int32_t weight, int32_t kind);
// The stage counters over the stage while Gub plays in slot 0.
Task* CreateGubStageCounters();
void GubStageCountersExec(Task* task);
void GubStageCountersDisplay(Task* task);
// The splash of the lure's first touch of the bottom.
Task* CreateGubLureSplash(const Vec3& at);
void GubLureSplashExec(Task* task);
void GubFishTaskDestructor(Task* task);
