#pragma once
// Small services the placed objects share: pad rumble requests, turning a
// direction into angles, weighted random picks, giving an item by kind,
// ballistic jumps to a target and the small creatures that destroyed
// enemies and opened capsules set free.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct Action;

// Rumble: only port 0 vibrates, never during an attract demo or with the
// option off.
void StartRumbleTimed(int32_t port, int32_t frames);
void StartRumblePulse(int32_t port, int32_t power, int32_t frequency, int32_t time);
// The pulse length, or 0 for a power of 0 (which would divide by zero).
int32_t RumblePulseDuration(int32_t power, int32_t frequency, int32_t time);
Task* CreateRumbleTask(int32_t frames);
void RumbleTaskExec(Task* task);

void VectorToAngles(const Vec3* v, int32_t* outX, int32_t* outY);
void DrawBeamModel(const Vec3* point, const Vec3* vector);
void DrawScaledMarker(const Vec3* point, float size);
// Bit n for player n (0 or 1) whose first shape lies closer than the squared
// distance.
uint32_t PlayersWithinDistance(const Vec3* point, float distanceSq);
void AdvanceLoopFrame(const Action* action, float* frame, float step);
int32_t IsLevelNumberBelow15();

struct WeightedPick {
    float weight;
    float value;
};
int32_t PickWeightedRandom(const WeightedPick* list);
int32_t GiveItemByKind(TaskWork* work, int32_t kind);

// What a hit object keeps of the entry that hit it: first that entry and
// its centre, from the next pass of the hit on the centre's movement since
// and the attacker's task.
struct GroundObjectDelta {
    Vec3 delta;
    const void* who; // the CollisionEntry, then the attacker's Task
};
// Follows an attack on the work (damaged in the last check pass). 0 on the
// first pass of a hit and whenever it ends or the attacking entry changes;
// from the second pass on, 1 << the attacker's character byte.
uint32_t TrackGroundObjectDelta(TaskWork* work, GroundObjectDelta* record);

void EnableObjectCollisionShapes(TaskWork* work);
void DisableObjectCollisionShapes(TaskWork* work);

struct BallisticJump {
    Vec3 start;
    Vec3 target;
    float gravity;
    int32_t passes;
    Vec3 velocity;
};
void SetupBallisticJump(BallisticJump* jump);
// 0 while flying, 1 arrived within 2 units of the target, 2 ran out short.
int32_t CheckBallisticArrival(BallisticJump* jump);

// Creature kind per level 0-13 in five columns; column 4 is the rare one.
constexpr int kCreatureTableLevels = 14;

// Exported for tests.
extern const uint8_t CreatureTable[kCreatureTableLevels][5];

using CreatureRoutine = void (*)(Task*);
// The enemy code's creature routines in kind order, ended by a null entry.
extern CreatureRoutine CreatureKindTable[16];
// The kind a spawn in the level would pick for the two random draws, or -1
// when the level has no creatures.
int32_t PickCreatureKind(int32_t level, int32_t r1, int32_t r2);
void SpawnEnemyCreature(float x, float y, float z);
void SpawnLevelCreature(float x, float y, float z);
