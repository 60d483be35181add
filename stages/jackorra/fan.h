#pragma once
// The hall's floor fan: it starts blowing when a player stands in the
// column above it, lifts the players in that column while its power grows,
// spins its blades with its power, cools down once nobody stands in it, and
// blows a cloud of paper flakes that all fans near the camera share.
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;
struct Task;
struct TaskWork;

namespace FanState {
enum : int8_t { Idle = 0, Blowing = 1, Cooling = 2 };
}

constexpr int kFanFlakeCount = 650;
constexpr float kFanFullPower = 9.0f, kFanPowerStep = 0.1f, kFanCooling = 0.045f;
constexpr int kFanIdleSlots = 5;
constexpr int32_t kFanStartSound = 263, kFanBlowSound = 264;
// The column (k = 1), the zone where it wakes (2.5), the camera's (3).
constexpr float kFanColumn = 1.0f, kFanActive = 2.5f, kFanCameraZone = 3.0f;

// One paper flake, relative to the fan and turned by the cloud's swirl.
struct FanFlake {
    Vec3 position;
    Vec3 velocity;
    int32_t rotation[3];
    float spin[3];  // degrees a unit of speed
    float drag;
    float size;
};
static_assert(sizeof(FanFlake) == 56);

struct FanModels {
    ObjectNode* fan;
    ObjectNode* flake;
};
extern FanModels JackorraFan;

extern FanFlake* FanFlakeBuffer;
extern uint32_t FanFlakeUsers;
extern uint32_t FanIdleTable[kFanIdleSlots];

// The fan's work by name.
int8_t FanStateOf(const TaskWork* tw);
float FanPower(const TaskWork* tw);
uint16_t FanTimer(const TaskWork* tw);
const FanFlake* FanFlakesOf(const TaskWork* tw);

int32_t IsInFanColumn(const TaskWork* fan, const Vec3& point, float k);
uint32_t GetFanIdle(int8_t i);

void FanMain(Task* task);
void FanExec(Task* task);
void FanDisplay(Task* task);
void FanDestructor(Task* task);

void BuildFanModels();
