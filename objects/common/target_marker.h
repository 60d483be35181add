#pragma once
// Linked objects and the target marker: every object the seventh
// character's lock-on can pick carries a link to the marker that spins on
// it; a breakable object detaches its marker when it is destroyed, and the
// marker follows its target, draws its reticle and lock number, and fades.
#include <cstdint>

struct Task;

// The marker's block is the lock-on's MarkerRecord (its pointer sits in the
// first word of the marker's TaskSmallWork); the shooter's Q702Work keeps the
// markers of the pass, the tracked marker and the two wire cubes drawn.
struct MarkerRecord;
struct Q702Work;
// The lock-on record the markers read and write is the shooter's own work.
using Q702LockOnRecord = Q702Work;

constexpr uint16_t kMarkerCarries = 0x0200;  // upgrade word: the shot carries an object
constexpr uint16_t kMarkerDropped = 0x0100;   // the carried object is launched at the end
constexpr uint16_t kMarkerKeepFading = 0x0200; // fade out after the target is gone
constexpr int32_t kMarkerFadePasses = 60;
constexpr int32_t kLockSound = 839;

struct EnemyWork;
// The object's EnemyWork-shaped block, or null when it has none or only a
// block too short for the record.
EnemyWork* LinkedObjectBlock(const Task* object);
// The marker linked to an object, or null; the link lives as long as the
// object's EnemyWork-shaped block.
Task* GetLinkedMarker(const Task* object);
void SetLinkedMarker(Task* object, Task* marker);

void DetachLinkedObject(Task* object);
void DetachLinkedObjectDropped(Task* object);
Task* GetTaskFreeWorkWord5(Task* task);
// The marker a lock-on shot flies for, which the shot keeps in its work's
// pointer word; null for a task without work.
Task* GetTaskUserWord2(const Task* task);
uint32_t GetTaskWorkWordB(Task* task);

// A marker task with its zeroed block (the lock-on fills the rest).
Task* CreateTargetMarker(Task* target, uint8_t lockNumber, Q702Work* work);
MarkerRecord* GetTargetMarkerBlock(Task* marker);
void Q702TargetMarkerExec(Task* task);
void MarkerFadeExec(Task* task);
void DrawTargetMarker(Task* task);
void ReleaseTargetMarker(Task* task);
void LockNumberExec(Task* task);
void DrawLockNumber(Task* task);
