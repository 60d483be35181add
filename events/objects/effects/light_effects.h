#pragma once
// Light effects of the scenes: twinkling glints around a point, bursts of
// spinning sprites, a widening and narrowing capture beam, a swaying
// spotlight that can be aimed, and the robot factory's scenery.
#include <cstdint>

#include "objects/effects/sprite_spawners.h"
#include "platform/kv/math.h"

struct Task;

namespace GlintMode {
enum : int8_t { Waiting = 0, Shining = 1, Resting = 2 };
}
namespace CaptureBeamMode {
enum : int8_t { Hold = 0, Widen = 1, Narrow = 2 };
}
namespace SpotlightMode {
enum : int8_t { Sway = 0, Aim = 1, Held = 2 };
}
constexpr uint32_t kGlintShotsPerBurst = 8;

// The capture beam's MotionWork.
struct CaptureBeamWork {
    float widthSpeed;
    float depthSpeed;
    float widenStep;
    float narrowStep;
    float spinStep;
    float maxWidth;
    float maxDepth;
};

extern Task* GlintParentTask;
extern Task* SpinFxSourceTask;
extern Task* FactorySceneryTask;

void EV_CreateGlints(float x, float y, float z, int32_t count);
void EV_FreeGlints();
Task* EV_CreateSpinFxEmitter();
// The emitter's description, which the script fills.
SpriteFxParams* SpinFxEmitterDesc(Task* emitter);
// A puff every `frames` frames from the next frame on (1: every frame);
// 0 stops the emitter at once.
void SetSpinFxEmitterPeriod(Task* emitter, int32_t frames);
void EV_CreateSpinFxSource(float x, float y, float z);
void EV_SetSpinFxSourceMode(uint8_t mode);
void EV_FreeSpinFxSource();
Task* EV_CreateCaptureBeam(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz);
void EV_SetCaptureBeamMode(Task* task, uint8_t mode);
void EV_SetCaptureBeamParams(Task* task, float maxWidth, float length, float maxDepth, float widenStep,
                             float narrowStep, int32_t spinStep);
Task* EV_CreateSpotlight(float x, float y, float z);
void EV_SetSpotlight(Task* task, float x, float y, float z);
void EV_CreateFactoryScenery();
void EV_FreeFactoryScenery();
void EV_FreeTaskSafe(Task* task);
