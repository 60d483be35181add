#pragma once
// Small helpers the boss fights share with the first character's final play
// and a few stage objects: two vector helpers, the delayed fight music, a
// private copy of a character model and two destructors.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;

// The horizontal distance of two points; the height is ignored.
float GetDistanceXZ(const Vec3* a, const Vec3* b);
// A direction as TaskWork rotation angles: [1] about Y, [2] about Z, [0] 0.
// A zero vector leaves the angles as they are.
void GetAngleFromVector(const Vec3* v, int32_t angles[3]);
// Copies node 57 of the first character's object table, its model and its
// vertices into the heap and hangs the node copy on work->workPtrB; moves
// work to the first collision centre of the player in its slot byte. 0 when
// the heap is exhausted (nothing stays allocated then).
int32_t CopyPlayerObjectModel(TaskWork* work);
// Exec: counts the spare half-word down and, once below 0, starts the track
// in the mode byte and destroys itself.
void DelayedMusicTask(Task* task);
// Creates a DelayedMusicTask; null when the pool is full.
Task* CreateDelayedMusicTask(int32_t track, int16_t wait);
// Destructors.
void DestroyChildrenAndFree(Task* task);
void ReleaseDynamicObjectPM(Task* task);
// Stops every sound the task's TaskWork owns.
void StopOwnedSoundsOnDelete(Task* task);
