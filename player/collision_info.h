#pragma once
// The collision record a task keeps in its TaskWork, as far as the player
// movement reads it: the shape entries, the record flags of the last check
// pass, the last hit and the hit queries on it.
// provisional: replaced when the object collision is built.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;

struct CollisionEntry {
    uint8_t classByte;
    uint8_t shape;           // 0 sphere, 1 upright cylinder, 3 box, 4 rolled block, ...
    uint8_t push;            // bits 0-2: pushes players
    uint8_t damage;          // attack level bits 0-1, defence level bits 2-3
    uint32_t flags;
    Vec3 centre;
    float a, b, c;
};

// Record flags.
constexpr uint16_t kCollisionHit = 0x0001;
constexpr uint16_t kCollisionSide = 0x0004;
constexpr uint16_t kCollisionPushed = 0x0010;

struct CollisionInfo {
    uint16_t kind;
    uint16_t hitCount;
    uint16_t flags;
    uint16_t entryCount;
    float radius;
    CollisionEntry* entries;
    Task* owner;
    int16_t lastOwnEntry;
    int16_t lastOtherEntry;
    CollisionInfo* lastOther;
};

struct NearbyTarget {
    TaskWork* work;          // null ends the list
    float distanceSq;
};
struct NearbyTargetList {
    NearbyTarget main[1];
};
// Slot 0's list, then the list of every other slot.
extern NearbyTargetList NearbyTargetLists[2];

// Frees the task's collision record and clears the pointer; nothing when there is none.
void FreeCollision(TaskWork* tw);
// The direction of the last hit; 0 when there is none.
int32_t GetLastHitNormal(TaskWork* work, float out[3]);
TaskWork* FindTargetInCone(TaskWork* work, int32_t yaw, int32_t maxAngle, uint16_t classByte);
