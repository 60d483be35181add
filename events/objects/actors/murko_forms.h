#pragma once
// The water creature as an event model: form 0 (idles, glides on a wave,
// grows into a spinning water column, plays shapes) with its bit emitter,
// forms 1 and 2 (rise out of and sink into a puddle) and form 4 (idles).
// One task of each in a global of its own; the seams of their segmented
// bodies stay closed.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct MurkoBitEmitterRecord;

namespace Murko0State {
inline constexpr int8_t Idle = 0;
inline constexpr int8_t Wave = 2;
inline constexpr int8_t Grow = 3;
inline constexpr int8_t Shrink = 4;
inline constexpr int8_t Spin = 5;
inline constexpr int8_t SpinMove = 6;
inline constexpr int8_t ShapeA = 7;
inline constexpr int8_t ShapeC = 9;
inline constexpr int8_t ShapeD = 10;
} // namespace Murko0State

namespace MurkoFormMode {
inline constexpr int8_t Stand = 0;
inline constexpr int8_t Rise = 1;
inline constexpr int8_t Sink = 2;
inline constexpr int8_t Puddle = 3;
} // namespace MurkoFormMode

// Form 0's and form 4's record (object word 3).
struct Murko0EventRecord {
    Vec3 waveTarget;
    Vec3 waveCurrent;
    Vec3 step;
    float waveAngle;     // degrees
    float waveAngleStep; // degrees a frame
    float waveAmplitude;
    int32_t moveFrames;
    float waveAnimStep;
    int32_t waveShape;   // 2 or 3
    float animSpeed;
    int32_t growFrames;
    float heightOffset;
    float heightStep;
    Vec3 columnScale;
    Vec3 growScaleStep;
    Vec3 glowScale;
    float glowAlpha;
    float glowAlphaStep;
    int32_t spinAngle;
};

// Forms 1 and 2's block (object word 3); the drift and wobble are form 2's.
struct MurkoFormBlock {
    int32_t changeFrames;
    float frameStep;
    float heightOffset;
    float sinkStep;
    Vec3 waterBaseScale;
    Vec3 waterScale;
    Vec3 scaleStep;
    float alpha;
    float alphaStep;
    Vec3 driftVelocity;
    int32_t driftFrames;
    int32_t wobbleAngle;
};

extern Task* Murko0Task;
extern Task* MurkoBitEmitterTask;
extern Task* Murko1Task;
extern Task* Murko2Task;
extern Task* Murko4Task;

void EV_CreateMurko0(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz, int32_t growFrames);
void EV_FreeMurko0();
Task* EV_GetMurko0();
void EV_SetMurko0Pos(float x, float y, float z);
void EV_SetMurko0Ang(int32_t rx, int32_t ry, int32_t rz);
void EV_SetMurko0Scale(float sx, float sy, float sz);
void EV_SetMurko0MorphSpeed(float speed);
void EV_MoveMurko0Wave(float x, float y, float z, float amplitude, int32_t frames);
void EV_MoveMurko0WaveB(float x, float y, float z, float amplitude, int32_t frames);
void EV_MoveMurko0Spin(float x, float y, float z, int32_t frames);
void EV_GrowMurko0();
void EV_ShrinkMurko0();
void EV_SpinMurko0();
void EV_PlayMurko0ShapeA();
void EV_PlayMurko0ShapeC();
void EV_PlayMurko0ShapeD();

MurkoBitEmitterRecord* EV_CreateMurkoBitEmitter(float x, float y, float z, int32_t count, int32_t p1, int32_t p2,
                                                int32_t p3, int32_t p4, int32_t p5);
void EV_FreeMurkoBitEmitter();

void EV_CreateMurko1(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz, int32_t n);
void EV_CreateMurko2(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz, int32_t n);
void EV_FreeMurko1();
void EV_FreeMurko2();
void EV_Murko1State1();
void EV_Murko1State2();
void EV_Murko2State2();
// Form 2's small pulsing body alone (its state 3), sunk 25, faded to 0.6.
void EV_PulseMurko2();
void EV_SetMurko1Param(float step);
void EV_SetMurko2Param(float step);
void EV_SetMurko1Pos(float x, float y, float z);
void EV_SetMurko2Pos(float x, float y, float z);
void EV_SetMurko2Ang(int32_t rx, int32_t ry, int32_t rz);
void EV_SpinMurko1();
void EV_SpinMurko2();

void EV_CreateMurko4(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz, int32_t growFrames);
void EV_SetMurko4Param(float speed);
void EV_FreeMurko4();

// The collision entries of another event task: all get attribute bits
// 0x30, or lose bit 0x10.
void EV_SetCollisionEntryBits(Task* task);
void EV_ClearCollisionEntryBit(Task* task);
