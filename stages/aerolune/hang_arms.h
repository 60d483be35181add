#pragma once
// The swinging arm "HANG_A": a gangway the player rides that, under Zibex,
// swings down on its hinge and settles hanging steeply; and its follow-on
// "HANG_C", a short ride offered only while the arm is lowered.
#include <cstdint>

#include "platform/kv/math.h"

struct PathData;
struct Task;

extern int32_t HangArmLowered;

constexpr int32_t kHangArmPoints = 49, kHangArmLoweredPoints = 39, kHangCPoints = 8;
constexpr float kHangArmSpacing = 6.0f;
constexpr int32_t kHangArmRest = -0x3E00;
constexpr int32_t kHangArmBasePart = 21, kHangArmPart = 19;

void HangArmAMain(Task* task);
void HangArmCMain(Task* task);
// The arm's path as it lies now; null before it is built.
const PathData* HangArmPath(const Task* task);
// Point i of the arm's path for the arm turned about x by `tilt`: the points
// run from the hinge out along the arm.
Vec3 HangArmPoint(const Task* task, int32_t i, int32_t tilt);
