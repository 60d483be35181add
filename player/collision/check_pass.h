#pragma once
// The collision check pass that runs once per logic pass after every task:
// it pairs the kind lists, hands each entry pair to its shape test, and
// holds the rules every test shares (recording a hit, damage, pushing).
// It also lists the attackable objects near players 0 and 1.
#include <cstdint>

struct TaskWork;
struct CollisionEntry;

extern int8_t CollisionDebugDisplay; // -1 off

struct NearbyTarget {
    TaskWork* work;          // null ends the list
    float distanceSq;
};

constexpr int kNearbyTargetsMain = 656;
constexpr int kNearbyTargetsTag11 = 256;
constexpr uint8_t kNearbyTag = 11;   // TaskWork spare byte A of the objects in the second list

// One per player slot 0 and 1; each list has room for its terminator.
struct NearbyTargetList {
    uint16_t mainCount;
    uint16_t tagCount;
    NearbyTarget main[kNearbyTargetsMain + 1];
    NearbyTarget tag11[kNearbyTargetsTag11 + 1];
};
extern NearbyTargetList NearbyTargetLists[2];

void ClearNearbyTargetLists();

void RunCollisionChecks();
void CheckCollisionPair(TaskWork* first, TaskWork* second);
void CheckPlayerSolidPair(TaskWork* player, TaskWork* solid);
void CheckPlayerWallPair(TaskWork* player, TaskWork* wall);
uint32_t BoundingSpheresOverlap(TaskWork* a, TaskWork* b);

// The rules the shape tests share.
void RecordCollisionHit(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb);
// a is damaged by b when the rule allows.
void ApplyCollisionDamage(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb);
// o (entry eo) may be moved because of p (entry ep); marks o pushed when so.
uint32_t IsPushAllowed(TaskWork* o, CollisionEntry* eo, TaskWork* p, CollisionEntry* ep);
