#pragma once
// Object collision records: the shapes a task collides with, the record it
// keeps on its TaskWork, the ten kind lists it registers into every logic
// pass and the kind table that says who pushes, refuses and damages whom.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;

// Entry shapes.
enum CollisionShape : uint8_t {
    kShapeSphere = 0,
    kShapeUprightCylinder = 1,
    kShapeOrientedCylinder = 2,
    kShapeBox = 3,
    kShapeRolledBlock = 4,
    kShapeAxisBox = 5,
    kShapeCapsule = 6,
    kShapeBody = 7,
    kShapeSweptSphere = 8,
    kShapeWall = 9,
    kShapeKeepInsideRing = 10,
};

// Entry flags.
constexpr uint32_t kEntryGivesNoHits = 0x00000004;
constexpr uint32_t kEntryTakesNoHits = 0x00000008;
constexpr uint32_t kEntryDisabled = 0x00000010;
constexpr uint32_t kEntryWorldCentre = 0x00000020;
constexpr uint32_t kEntryRotateYZX = 0x00000200;
constexpr uint32_t kEntryDamageable = 0x00000400;
constexpr uint32_t kEntryNoPushWhenDamaged = 0x00004000;
constexpr uint32_t kEntryUnrotatedCentre = 0x00008000;
constexpr uint32_t kEntryAxisBoxReturn = 0x00010000;
constexpr uint32_t kEntrySkipKind0 = 0x00040000;
constexpr uint32_t kEntrySkipKinds2And3 = 0x00080000;
constexpr uint32_t kEntrySkipKinds4And5 = 0x00100000;
constexpr uint32_t kEntrySkipKinds6And7 = 0x00200000;
constexpr uint32_t kEntrySkipKind9 = 0x00400000;
constexpr uint32_t kEntrySweepStartValid = 0x40000000;

// Damage byte: attack level in bits 0-1, defence level in bits 2-3.
constexpr uint8_t kDamageAttackMask = 0x03;
constexpr uint8_t kDamageDefenceMask = 0x0C;
constexpr uint8_t kDamageThisPass = 0x10;

struct CollisionEntry {
    uint8_t classByte;       // free tag the game compares
    uint8_t shape;           // CollisionShape
    uint8_t push;            // bits 0-3 kinds pushed, bits 4-7 kinds refused
    uint8_t damage;
    uint32_t flags;
    Vec3 centre;             // offset in the task's turned frame, or see the flags
    float a, b, c;           // half extents per shape
    uint32_t reserved;
    int32_t rotation[3];     // the entry's own turn, 16-bit angles
};
static_assert(sizeof(CollisionEntry) == 48);

struct CollisionHitSlot {
    int8_t ownEntry;         // -1 when free
    int8_t otherEntry;       // -1 when free; also ends the pass's hits
    TaskWork* other;
};

constexpr int kCollisionHitSlots = 16;
constexpr int kCollisionKinds = 10;

// Record flags.
constexpr uint16_t kCollisionHit = 0x0001;
constexpr uint16_t kCollisionCarrying = 0x0002;   // something rests on top
constexpr uint16_t kCollisionSide = 0x0004;
constexpr uint16_t kCollisionResting = 0x0008;    // rests on top of something
constexpr uint16_t kCollisionPushed = 0x0010;
constexpr uint16_t kCollisionDamaged = 0x0020;
constexpr uint16_t kCollisionAttackable = 0x0040;
constexpr uint16_t kCollisionOwnsEntries = 0x8000;
constexpr uint16_t kCollisionPassFlags = 0x003F;

// TaskWork flags the collision writes.
constexpr uint16_t kWorkOnGround = 0x0001;
constexpr uint16_t kWorkDamaged = 0x0004;
constexpr uint16_t kWorkHit = 0x0008;
constexpr uint16_t kWorkCarrying = 0x0010;        // something stands on this object
constexpr uint16_t kWorkStanding = 0x0020;        // this object stands on something
constexpr uint16_t kWorkCollisionFlags = 0x003C;

struct CollisionInfo {
    uint16_t kind;
    uint16_t hitCount;
    uint16_t flags;
    uint16_t entryCount;
    float radius;            // bounding sphere about the task's position
    CollisionEntry* entries;
    CollisionHitSlot hits[kCollisionHitSlots];
    Vec3 pushDirection;
    Task* owner;
    int16_t lastOwnEntry;
    int16_t lastOtherEntry;
    CollisionInfo* lastOther;
};

// One row per kind. A push or refuse mask of 0xFF means "any non-zero
// attribute byte", 0 means never.
struct CollisionKindRow {
    uint16_t capacity;
    uint32_t excludeFlag;    // entry flag that keeps an entry away from this kind
    uint8_t pushBit;         // an entry pushes this kind when its attributes have it
    uint8_t refuseBit;       // an entry refuses pushes from this kind
    uint8_t damageBit;       // an attack damages this kind when its damage byte has it
    bool attackable;
};
extern const CollisionKindRow CollisionKindTable[kCollisionKinds];

// The kind lists, filled by RegisterCollision in registration order and
// emptied by the check pass. Kinds 2 and 3 also keep each record.
extern TaskWork** const CollisionKindLists[kCollisionKinds];
extern uint16_t CollisionKindCounts[kCollisionKinds];

// Exported for tests.
extern CollisionInfo* CollisionKind3Records[];

// Set by every registration: the current level is a garden level.
extern uint8_t CollisionGardenFlag;

uint32_t InitCollision(Task* task, const CollisionEntry* table, uint32_t count, uint8_t kind);
uint32_t InitCollisionShared(Task* task, CollisionEntry* table, uint16_t count, uint8_t kind);
void FreeCollision(TaskWork* work);
void FreeTaskCollision(Task* task);
uint32_t RegisterCollision(TaskWork* work);
// The same for the collision record of a task's main work (null: nothing);
// also the exec of a child that only registers its collision each frame.
void RegisterTaskCollision(Task* task);
void ClearCollisionHits(TaskWork* work);
void UpdateCollisionRadius(TaskWork* work);
void UpdateCollisionRadiusOfInfo(CollisionInfo* info);
void SetCollisionRadius(CollisionInfo* info, float radius);

// Index checks go against the record's entry count.
void EnableCollisionEntry(TaskWork* work, uint32_t index);
void DisableCollisionEntry(TaskWork* work, uint32_t index);
CollisionEntry* GetCollisionEntry(TaskWork* work, uint32_t index);
int32_t GetCollisionEntryShape(TaskWork* work, int32_t index);

void ResetCollisionLists();
void ResetCollisionQueryState();

// Where an entry sits in the world, and the axis of oriented cylinders and
// capsules.
Vec3 CollisionEntryWorldCentre(const TaskWork* work, const CollisionEntry* e);
Vec3 CollisionEntryAxis(const TaskWork* work, const CollisionEntry* e);
