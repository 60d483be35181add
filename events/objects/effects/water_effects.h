#pragma once
// Weather and water effects of the scenes: a lightning bolt drawn as a
// waving strip, a water splash that raises a scrolling column and throws off
// rings, and emitters that leave wave rings on the water.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;

constexpr int kWaveEmitterCount = 10;

namespace BoltMode {
enum : int8_t { Armed = 0, Running = 1, Done = 2 };
}

// The bolt's strip parameters, in its MotionWork.
struct LightningBoltWork {
    int32_t phaseStep;
    float speedFactor;
    float widthLimit;
};

struct SplashColumnRecord {
    Vec3 size;
    Vec3 growStep;
    uint32_t colors[4];
    int32_t colorSteps[4];
    int32_t scrollStep;
};

struct WaveEmitterRecord {
    float ringSpeed;
    float ringScale;
    int32_t interval;
    int32_t duration;
};

struct WaveRingRecord {
    float speed;
    float scale;
};

extern Task* SplashMasterTask;
extern Task* SplashColumnTask;
extern Task* WaveEmitterSlots[kWaveEmitterCount];

Task* EV_CreateLightningBolt(float x, float y, float z, uint16_t frames, float widthSpeed, float widthLimit);
void EV_SetLightningBoltParams(Task* task, float factor, float step, float limit);
void EV_CreateSplashEmitter(float x, float y, float z, float speed, float size);
void EV_FreeSplashEmitter();
WaveEmitterRecord* EV_CreateWaveEmitter(float x, float y, float z, float ringSpeed, float ringScale,
                                        int32_t interval, int32_t duration, int32_t slot);
void EV_FreeWaveEmitter(int32_t slot);

// The splash master's frames, worked out from its speed: each at least 1.
struct SplashTimes {
    int32_t column, ringsFrom, ringEvery, end;
};
SplashTimes SplashTimesFor(float speed);
