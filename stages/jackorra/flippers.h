#pragma once
// The pinball tables' flippers and plunger: a flipper swings up while its
// trigger (or the jump button) is held and back down when let go, kicking a
// ball it meets by how fast it swings; the plunger shoots a ball that
// touches it up the table.
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;
struct Task;
struct TaskWork;

namespace FlipperFlag {
enum : uint16_t { ExtraKind = 0x0200, AtEndStop = 0x2000, Left = 0x4000, Right = 0x8000 };
}
constexpr int32_t kFlipperTop = 12288;
constexpr int32_t kFlipperLeftBoxYaw = -7008, kFlipperRightBoxYaw = 39776;
constexpr int32_t kFlipperSound = 246, kLaunchSound = 248;
// The held-button bit of port 0 that raises both flippers.
constexpr uint32_t kFlipperButton = 0x0004;

struct FlipperModels {
    ObjectNode* left;
    ObjectNode* right;
};
extern FlipperModels JackorraFlippers;

// The flipper's work by name: its angle (0 at rest, toward +12288 for a
// left one, -12288 for a right one) and its box's yaw offset.
int32_t FlipperAngle(const TaskWork* tw);
int32_t FlipperBoxYaw(const TaskWork* tw);

// One frame's step of the angle for a flipper at `angle` (stepped by how
// far it is raised, times 1 + strength).
int32_t FlipperStep(int32_t angle, bool right, float strength);
// A trigger counts as pressed above 128 of 255.
bool TriggerPressed(uint16_t trigger);

// The ball's new velocity after a flipper at `at` (placed with `rotation`,
// its angle `angle` before this frame's swing of `delta`, its box yaw
// offset `boxYaw`, strength `strength`) meets a ball that was at `before`
// a frame ago, is at `now` and moves with `velocity`.
struct FlipperPose {
    Vec3 at;
    Angle rotation[3];
    int32_t angle, boxYaw;
    float strength;
    bool right;
};
Vec3 FlipperKick(const FlipperPose& pose, int32_t delta, const Vec3& before, const Vec3& now, const Vec3& velocity);

void FlipperLMain(Task* task);
void FlipperRMain(Task* task);
void FlipperLxMain(Task* task);
void FlipperRxMain(Task* task);
void FlipperExec(Task* task);
void FlipperDisplay(Task* task);
void StartShotMain(Task* task);
void StartShotExec(Task* task);

void BuildFlipperModels();
