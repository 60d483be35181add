#pragma once
// What a task touched in the last check pass: resumable queries that walk
// the hit slots with one shared cursor, class queries, the direction of the
// last hit and the nearest target in a cone.
#include <cstdint>

struct Task;
struct TaskWork;

void ResetCollisionQueryCursor();

TaskWork* GetHitPlayerWork(TaskWork* work);
TaskWork* GetHitWorkOfKind1(TaskWork* work);
TaskWork* GetHitWorkOfKind2(TaskWork* work);
TaskWork* GetHitWorkOfKind3(TaskWork* work);
TaskWork* GetHitWorkOfKind4(TaskWork* work);
TaskWork* GetHitWorkByEntry(TaskWork* work, int32_t ownEntry);
TaskWork* GetHitWorkByKind(TaskWork* work, int32_t ownEntry);
Task* GetHitTaskByKind(TaskWork* work, int32_t ownEntry);
TaskWork* GetHitWorkOther(TaskWork* work, int32_t ownEntry);
Task* GetHitTaskByEntryAndClass(TaskWork* work, int32_t ownEntry, uint8_t classByte);

// Always from the first slot; only when the record was hit this pass.
TaskWork* GetHitWorkByClass(TaskWork* work, uint8_t classByte);
Task* GetHitTaskByClass(TaskWork* work, uint8_t classByte);

uint32_t IsCollisionHit(TaskWork* work);
uint32_t IsCollisionFlag10(TaskWork* work);
int32_t GetLastHitNormal(TaskWork* work, float out[3]);
TaskWork* FindTargetInCone(TaskWork* work, int32_t yaw, int32_t maxAngle, uint16_t classByte);

// The first slot-held object of kind 4 or 5, without touching the cursor.
TaskWork* FindHitWorkOfKind4(TaskWork* work);
