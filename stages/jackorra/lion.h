#pragma once
// The hall's lion statue ("O LION"): once a player comes within 400 and up
// to its level it raises its left paw and slams it down, then its right,
// then lowers and raises its head, over and over. Each slam rings dust
// round the paw's point, shakes the view and throws players back.
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;
struct Task;
struct TaskWork;

namespace LionMode {
enum : int8_t { Rest = 0, LeftRises = 1, LeftSlams = 2, RightRises = 3, RightSlams = 4, HeadLowers = 5, HeadRises = 6 };
}

constexpr float kLionRangeSq = 640010.0f, kLionReach = 400.0f, kLionSeen = 320.0f, kLionRiderHeight = 20.0f;
constexpr uint16_t kLionRise = 90, kLionSlam = 15, kLionHeadDown = 30, kLionHeadUp = 15;
constexpr uint8_t kLionPauseAfterRise = 15, kLionPauseAfterSlam = 10, kLionPauseAfterHead = 150;
constexpr float kLionPawHeight = 30.0f, kLionHeadHeight = 60.0f;
constexpr float kLionPushRadius = 250.0f, kLionPushStrength = 3.0f, kLionPushLift = 0.5f;
constexpr float kLionBounceKick = 3.0f, kLionBounceDamp = 0.91f, kLionBounceSpring = 0.75f;
constexpr int kLionDustPuffs = 18;
constexpr float kLionDustRadius = 50.0f, kLionDustSize = 7.0f, kLionDustSpeed = 3.0f;
constexpr int32_t kLionSlamSound = 277, kLionHeadSound = 276;
// Where each paw comes down, from the lion, before its turn.
constexpr Vec3 kLionSlamPoint[2] = {{-120.0f, 5.0f, 210.0f}, {120.0f, 5.0f, 210.0f}};

// The lion's own block: the heights of its paws and head and the paws'
// bounce springs.
struct LionBlock {
    float paw[2];           // left, right
    float head;
    float bounce[2];        // the paws' bounce offsets
    float bounceSpeed[2];
};

struct LionModels {
    ObjectNode* body;
    ObjectNode* paw;
    ObjectNode* head;
};
extern LionModels JackorraLion;

const LionBlock* LionBlockOf(const TaskWork* tw);
uint8_t LionPause(const TaskWork* tw);
// A paw's slam point for a lion standing at `at`, turned by its yaw.
Vec3 LionSlamPoint(const Vec3& at, int32_t yaw, int paw);
// The push a slam gives a player at `player` (none beyond 250, or above
// the point).
Vec3 LionSlamPush(const Vec3& slam, const Vec3& player);

void LionMain(Task* task);
void LionExec(Task* task);
void LionDisplay(Task* task);
void LionDestructor(Task* task);
void BuildLionModels();
