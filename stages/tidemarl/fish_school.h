#pragma once
// A school of small fish in a box of water ("O SAKANA8K"): they drift,
// bounce off the box's walls, scatter from the player, doze while the
// camera is far and turn their sides a little towards it; fewer are drawn
// the farther the camera is.
#include <cstdint>

#include "platform/kv/math.h"

struct Model;
struct Task;

struct Fish {
    Vec3 position; // relative to the box centre
    Vec3 velocity;
    int32_t cameraAngle;
    uint16_t yaw, yawTarget, pitch, pitchTarget;
    uint16_t kindFlags; // kind 1-3 in the low bits, kFishDozing
    int16_t calmTimer;
};
constexpr uint16_t kFishKindMask = 0x3;
constexpr uint16_t kFishDozing = 0x4;

// Stage data, one model per kind (1-3 at 0-2); null until bound.
extern Model* FishModels[3];

constexpr float kSchoolFullDistance = 105.0f;  // beyond R + this fewer fish show
constexpr float kSchoolRangeDistance = 400.0f; // and beyond R + this none
constexpr float kFishFleeDistanceSq = 900.0f;
constexpr float kFishWakeDistanceSq = 10000.0f;

void FishSchoolInit(Task* task); // "O SAKANA8K"
void FishSchoolExec(Task* task);
void DrawFishSchool(Task* task);

// The school's fish, its count and how many are drawn and moved.
Fish* SchoolFish(const Task* task);
uint16_t SchoolFishCount(const Task* task);
uint16_t SchoolVisibleCount(const Task* task);
// How many of count fish show with the camera at distance d from a box of radius r.
uint16_t VisibleFishCount(uint16_t count, float r, float d);
// One fish's move inside the box: an axis whose new coordinate reaches the
// half-size is moved back and its velocity turned round.
void MoveFish(Fish& fish, const Vec3& halfSize);
