#pragma once
// The whirlwind at the end of Gusteryn's act 0 ("O TOROUT"): it drifts to
// its anchor, shakes the camera, throws debris and rubble about, pulls
// player 0 in and spins it up; after a long enough ride the level task
// changes the act. It publishes its position for the objects that react to
// it. "O_SETSMO" feeds smoke and debris toward it.
#include <cstdint>

#include "platform/kv/math.h"

struct Model;
struct ObjectNode;
struct Task;
struct TaskWork;

constexpr Vec3 kWhirlwindCapturePoint{3181.0f, -341.0f, -1589.0f};
constexpr float kWhirlwindRangeSq = 1102500.0f;
constexpr float kWhirlwindDrift = 1.85f;
constexpr float kWhirlwindRideRadius = 130.0f;
constexpr int16_t kWhirlwindRideFrames = 300;
constexpr int32_t kWhirlwindSound = 62;

// Capture states.
constexpr uint8_t kCaptureApproach = 0, kCaptureRide = 1;

// The stage models the whirlwind family draws; null until bound.
struct GusterynWhirlwindModels {
    Model* layers[3];
    Model* ringDebris[10];
    Model* debris;
    ObjectNode* rubble;
};
extern GusterynWhirlwindModels GusterynWhirlwind;

// The running whirlwind's position; null when none is published.
extern const Vec3* PublishedWhirlwindPosition;
extern float WhirlwindLiftAccumulator;

// A step of the given length from a toward b (a itself when they
// coincide); the whirlwind, its debris and its pull move by such steps.
void StepPointToward(const Vec3* a, const Vec3* b, float length, Vec3* out);

void WhirlwindExec(Task* task);
void DrawWhirlwind(Task* task);
void WhirlwindDestroy(Task* task);
int32_t GetWhirlwindPosition(Vec3* out);
int32_t GetWhirlwindDistanceXZ(const Vec3* point, float* out);
void UpdateWhirlwindCapture(Task* task);

void WhirlwindDebrisRingExec(Task* task);
void DrawWhirlwindDebrisPiece(Model* model, const Vec3& at, float ringAngle, int piece);
void WhirlwindDebrisExec(Task* task);
void DrawWhirlwindDebris(Task* task);
void FlyingRubbleExec(Task* task);
void DrawFlyingRubble(Task* task);
void SmokeSourceExec(Task* task);

// Work views shared with the tests.
float& WhirlwindSpinAngle(TaskWork* tw);
int16_t& WhirlwindRideCounter(TaskWork* tw);
