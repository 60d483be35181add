#pragma once
// Movement helpers of small objects: the fall-and-slide physics step with
// its presets, collision shapes scaled by the placement parameters, dynamic
// collision nodes made from a template, vectors turned by an object's
// rotation and box tests.
#include <cstdint>

#include "core/work.h"
#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct MotionWork;
struct ObjectNode;

// How these objects lay out their MotionWork; the fields sit where a
// player's record keeps its link, velocity, force, tilts and grip.
struct ObjectMotionWork {
    void* link;
    Vec3 velocity;           // per logic pass
    Vec3 force;              // this pass's push; cleared at the end of the step
    int32_t tilt[3];
    float presetParameter;
    float spare;
    float fall;              // fall acceleration per pass
};
static_assert(sizeof(ObjectMotionWork) <= MotionWork::kBytes);
inline ObjectMotionWork* ObjectMotion(MotionWork* m) { return m != nullptr ? m->As<ObjectMotionWork>() : nullptr; }

// TaskWork flags of the physics step.
constexpr uint16_t kObjectOnGround = 0x0001;
constexpr uint16_t kObjectFloorWallMode = 0x0002;
constexpr uint16_t kObjectHitBits = 0x0038;
constexpr uint16_t kObjectHeld = 0x1000;

constexpr float kObjectFallLimit = 6.0f;

void MoveObjectWithGravity(Task* task);
void MoveObjectWithGravityB(Task* task);
uint32_t SetCollisionPreset(TaskWork* work, MotionWork* motion, int32_t preset);
void ClearObjectHitFlags(TaskWork* work, MotionWork* motion);
void RegisterCollisionAndClearHits(Task* task);
// Clears bit 0x10 of every collision entry of the task: its entries take
// part in the checks again.
void ClearObjectCollisionHitBits(Task* task);
void ScaleCollisionByObjectScale(TaskWork* work);
ObjectNode* AddObjectDynamicCollision(const ObjectNode* templ, Task* task, uint32_t flags);
// A node of the dynamic pool shaped as the template (translation and
// rotation bits cleared, unit scale); null when the pool is empty.
ObjectNode* AllocObjectNodeFromTemplate(const ObjectNode* templ);
// The registration flags of a dynamic collision node by the radius the
// node's model reaches: bands above far, above mid, above near, and below.
uint32_t DynamicCollisionFlagsByRadius(float radius, float far, float mid, float near);
void RotateVectorByObjectAngles(const TaskWork* work, Vec3* vector);
float MaxAbsOfThreeFloats(float a, float b, float c);
int32_t IsPointInExpandedBox(const Vec3* point, const Vec3* min, const Vec3* max, float margin);
// The TaskWork on the other side of the last hit of the last check pass;
// null when the record was not hit.
TaskWork* GetLastHitWork(TaskWork* work);
