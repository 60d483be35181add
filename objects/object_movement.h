#pragma once
// Movement helpers of small objects: collision presets, vectors turned by an
// object's rotation and box tests.
#include <cstdint>

#include "platform/kv/math.h"

struct TaskWork;
struct MotionWork;

uint32_t SetCollisionPreset(TaskWork* work, MotionWork* motion, int32_t preset);
void ClearObjectHitFlags(TaskWork* work, MotionWork* motion);
void RotateVectorByObjectAngles(const TaskWork* work, Vec3* vector);
float MaxAbsOfThreeFloats(float a, float b, float c);
int32_t IsPointInExpandedBox(const Vec3* point, const Vec3* min, const Vec3* max, float margin);
