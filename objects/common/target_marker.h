#pragma once
// Linked objects and the target marker: every object the seventh
// character's lock-on can pick carries a link to the marker that spins on
// it; a breakable object detaches its marker when it is destroyed, and the
// marker follows its target, draws its reticle and lock number, and fades.
#include <cstdint>

struct Task;

// What the lock-on code keeps and the markers read and write. Filled by
// the seventh character's lock-on code.
constexpr int kLockOnMarkerListSize = 99;
struct Q702LockOnRecord {
    uint8_t listed;                  // markers listed this pass
    int16_t lockCounter;             // 0-99
    int16_t cooldown;
    Task* current;                   // the marker being aimed
    Task* list[kLockOnMarkerListSize];
    uint32_t ringColours24[24];      // ARGB of the outer line ring
    uint32_t ringColours16[16];      // ARGB of the inner line ring
    uint8_t lockSound;
};

// The marker task's block (its pointer sits in the first word of the
// marker's TaskSmallWork).
struct TargetMarkerBlock {
    uint8_t spare0;
    uint8_t lockNumber;              // 1-99
    uint8_t spare2[2];
    uint8_t spare4;
    uint8_t carryFlags;              // kMarkerCarries: the shot carries an object
    uint8_t spare6[2];
    Task* target;
    uint32_t word3;
    Q702LockOnRecord* record;
    Task* carried;                   // the carried object, or null
    uint32_t word6;
    float reticleSize;
    uint32_t word8;
    int32_t spinA;
    int32_t spinB;
};

constexpr uint8_t kMarkerCarries = 0x02;
constexpr uint16_t kMarkerDropped = 0x0100;   // the carried object is launched at the end
constexpr uint16_t kMarkerKeepFading = 0x0200; // fade out after the target is gone
constexpr int32_t kMarkerFadePasses = 60;
constexpr int32_t kLockSound = 839;

// The marker linked to an object, or null; the link lives as long as the
// object's EnemyWork-shaped block.
Task* GetLinkedMarker(const Task* object);
void SetLinkedMarker(Task* object, Task* marker);

void DetachLinkedObject(Task* object);
void DetachLinkedObjectDropped(Task* object);
Task* GetTaskFreeWorkWord5(Task* task);
uint32_t GetTaskWorkWordB(Task* task);

// The lock-on code's constructor: a marker task with its zeroed block.
Task* CreateTargetMarker(Task* target, uint8_t lockNumber, Q702LockOnRecord* record);
TargetMarkerBlock* GetTargetMarkerBlock(Task* marker);
void Q702TargetMarkerExec(Task* task);
void MarkerFadeExec(Task* task);
void DrawTargetMarker(Task* task);
void ReleaseTargetMarker(Task* task);
void LockNumberExec(Task* task);
void DrawLockNumber(Task* task);
