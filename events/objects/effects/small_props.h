#pragma once
// Small scene props: the gem ring (seven tasks circling a centre, then
// flying apart, each with a glow sprite), a moving floor that rides under a
// task, and the city-roads scenery of the last story.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TexList;

constexpr int kGemRingMembers = 7;

namespace GemRingMode {
enum : int8_t { Start = 0, Circling = 1, Scattering = 2 };
}

struct GemRingRecord {
    Task* members[kGemRingMembers]; // a null member is skipped
    Vec3 positions[kGemRingMembers];
    Vec3 velocities[kGemRingMembers];
    int32_t angles[kGemRingMembers];
    int32_t baseAngle;
};

extern Task* GemRingTask;
extern Task* RushvaneSceneryTask;

// Member k starts at k x 65536 / 7, truncated.
int32_t GemRingStartAngle(int k);

void EV_CreateGemRing(float x, float y, float z, float radius, int32_t step, Task* t1, Task* t2, Task* t3, Task* t4,
                      Task* t5, Task* t6, Task* t7);
void EV_AttachGemRingSprite(int32_t i, TexList* texlist, float size, float a, float r, float g, float b);
void EV_ScatterGemRing(float speed);
void EV_FreeGemRing();


// A moving floor under `task` at `height`: a dynamic collision node that
// keeps to the task's x and z. Returned to the script, which frees it; with
// the dynamic node pool full it stands without a floor.
Task* EV_AttachDynamicCollision(Task* task, float height);

void EV_CreateRushvaneModel();
void EV_FreeRushvaneModel();
