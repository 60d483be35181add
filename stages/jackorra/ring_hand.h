#pragma once
// The hall's giant hand ("O HAND"): once switch 1 is on and the player has
// rings, it swings down, grabs him, shakes his rings out into the gold and
// lets him go. For Zibex a barrier stands with it until 400 gold is banked.
#include <cstdint>

#include "platform/kv/math.h"

struct Action;
struct ObjectNode;
struct Task;
struct TaskWork;

namespace RingHandMode {
enum : int8_t { Waiting = 0, Swinging = 1, Released = 2, Retracting = 3 };
}

constexpr float kRingHandRangeSq = 62510.0f;
constexpr float kHandRate = 0.3f;
constexpr uint32_t kHandFrames = 168;
constexpr uint16_t kHandWait = 101;
constexpr float kHandCatchFrom = 30.0f, kHandCatchUntil = 43.0f, kHandShakeFrom = 57.0f, kHandShakeTo = 102.0f;
constexpr float kHandGripGap = 13.8f, kHandOpenGap = 20.0f, kHandPalmRadius = 10.0f;
constexpr int32_t kHandSwitch = 1;
constexpr int32_t kHandGrabSound = 272, kHandSwingSound = 271, kHandShakeSound = 862;
constexpr int kHandShakeCoins = 20;
constexpr uint16_t kHandNoControl = 10;
constexpr int32_t kGoldMost = 9999;

struct RingHandModels {
    ObjectNode* hand;     // the arm with its palm and two fingers
    Action* swing;        // the grab, shake and let-go
    ObjectNode* barrier;
};
extern RingHandModels JackorraHand;

bool RingHandHolding(const TaskWork* tw);
float RingHandFrame(const TaskWork* tw);
// The palm point (between the fingers) and the finger gap at a motion
// frame, for a hand at `at` turned by `yaw`.
struct HandPose {
    Vec3 palm;
    float gap;
    float swing;
};
HandPose RingHandPose(const Vec3& at, int32_t yaw, float frame);

void RingHandMain(Task* task);
void RingHandExec(Task* task);
void RingHandDisplay(Task* task);
void RingHandDestructor(Task* task);
void HandBarrierExec(Task* task);
void HandBarrierDisplay(Task* task);
void HandBarrierDestructor(Task* task);
void BuildRingHandModels();
