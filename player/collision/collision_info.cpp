/*
 * Builds and frees the collision record of an object, and keeps the per-kind lists that the check
 * pass reads. A record is made once by one of the init functions, which also work out its bounding
 * radius. It is then registered for each pass, which clears its old hits and puts the object in
 * its kind's list, and the pass empties the lists when done. The rest gives access to single
 * entries and turns an entry's centre and axis into world space.
 */
#include "player/collision/collision_info.h"

#include <cmath>
#include <cstring>

#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/task.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/hit_queries.h"
#include "player/collision/check_pass.h"

// The low four bits of an entry's push byte name the kinds it pushes, and the high four the kinds
// it refuses to be pushed by: for kinds 2 and 3, 0x02 and 0x20. Paired kinds share their bits and
// cannot be told apart. Capacities must match the arrays below, because RegisterCollision checks
// against this table alone.
const CollisionKindRow CollisionKindTable[kCollisionKinds] = {
    // capacity, exclude flag, push, refuse, damage, attackable
    {16, kEntrySkipKind0, 0x01, 0x10, 0x20, false},      // players
    {128, 0, 0x00, 0xFF, 0x00, false},                   // players' attacks, effects
    {128, kEntrySkipKinds2And3, 0x02, 0x20, 0x40, true}, // attackable objects
    {128, kEntrySkipKinds2And3, 0x02, 0x20, 0x40, true}, // enemies, creatures
    {256, kEntrySkipKinds4And5, 0x04, 0x40, 0x80, false},// stage objects
    {128, kEntrySkipKinds4And5, 0x04, 0x40, 0x80, false},// further solids
    {128, kEntrySkipKinds6And7, 0x08, 0x80, 0x00, false},// emblems, creatures
    {128, kEntrySkipKinds6And7, 0x08, 0x80, 0x00, true}, // rings
    {256, 0, 0xFF, 0x00, 0x00, false},                   // walls
    {16, kEntrySkipKind9, 0x01, 0x10, 0x20, false},      // garden creatures
};

namespace {
TaskWork* kind0[16];
TaskWork* kind1[128];
TaskWork* kind2[128];
TaskWork* kind3[128];
TaskWork* kind4[256];
TaskWork* kind5[128];
TaskWork* kind6[128];
TaskWork* kind7[128];
TaskWork* kind8[256];
TaskWork* kind9[16];
} // namespace

TaskWork** const CollisionKindLists[kCollisionKinds] = {kind0, kind1, kind2, kind3, kind4,
                                                        kind5, kind6, kind7, kind8, kind9};
uint16_t CollisionKindCounts[kCollisionKinds];
// Filled in step with the kind 2 list, so the same index gives an object and its record; kind 3
// works alike. They have no count of their own and rely on CollisionKindCounts.
static CollisionInfo* CollisionKind2Records[128];
CollisionInfo* CollisionKind3Records[128];
// Refreshed by each registration that gets past the early refusals, and read at the start of the
// check pass.
uint8_t CollisionGardenFlag;

namespace {

constexpr float kMinimumExtent = 0.1f;
constexpr float kDefaultRadius = 25.0f;
constexpr float kRadiusMargin = 1.01f;

bool isAttackableKind(uint8_t kind) { return kind < kCollisionKinds && CollisionKindTable[kind].attackable; }

CollisionInfo* newRecord(Task* task, CollisionEntry* entries, uint16_t count, uint8_t kind, uint16_t flags) {
    auto* info = static_cast<CollisionInfo*>(AllocMemoryZero(1, sizeof(CollisionInfo)));
    if (!info) return nullptr;
    info->entries = entries;
    info->flags = flags;
    // Decided once from the kind given at creation; changing the kind later does not update this
    // flag.
    if (isAttackableKind(kind)) info->flags |= kCollisionAttackable;
    info->kind = kind;
    info->entryCount = count;
    info->owner = task;
    // The record must be attached before the two calls below, since both reach it through the
    // work.
    task->work->collision = info;
    ClearCollisionHits(task->work);
    UpdateCollisionRadius(task->work);
    return info;
}

// Bounds how far an entry can reach from the object's origin in any orientation: the distance to
// its centre plus the shape's own reach. An upright cylinder with a 3 and b 4 reaches 5 beyond its
// centre.
float entryExtent(const CollisionEntry& e) {
    const float o = std::sqrt(e.centre.x * e.centre.x + e.centre.y * e.centre.y + e.centre.z * e.centre.z);
    switch (e.shape) {
    case kShapeSphere: return o + e.a;
    case kShapeUprightCylinder:
    case kShapeOrientedCylinder: return std::sqrt(e.a * e.a + e.b * e.b) + o;
    case kShapeCapsule: return o + e.a + e.b;
    default: return std::sqrt(e.a * e.a + e.b * e.b + e.c * e.c) + o;
    }
}

// The task's turn, in the library's call order (the last call turns the
// point first).
void applyRotation(Matrix* m, int32_t x, int32_t y, int32_t z, bool yzx) {
    // The last call acts on the point first, so this branch turns it by x, then z, then y; the
    // other goes y, x, z. An angle whose low 16 bits are zero is skipped, so 0x10000 counts as no
    // turn.
    if (yzx) {
        if (y & 0xFFFF) kvRotateY(m, y);
        if (z & 0xFFFF) kvRotateZ(m, z);
        if (x & 0xFFFF) kvRotateX(m, x);
    } else {
        if (z & 0xFFFF) kvRotateZ(m, z);
        if (x & 0xFFFF) kvRotateX(m, x);
        if (y & 0xFFFF) kvRotateY(m, y);
    }
}

CollisionEntry* entryAt(TaskWork* work, uint32_t index) {
    if (!work || !work->collision) return nullptr;
    CollisionInfo* info = work->collision;
    if (!info->entries || index >= info->entryCount) return nullptr;
    return &info->entries[index];
}

} // namespace

// Copies the table, so one table can serve many objects and each copy can change on its own. A
// null table leaves zeroed entries, and a count of 0 makes a record without entries.
uint32_t InitCollision(Task* task, const CollisionEntry* table, uint32_t count, uint8_t kind) {
    if (!task || !task->work) return 0;
    // The old record goes first, so if an allocation below fails, the object is left with none.
    if (task->work->collision) FreeCollision(task->work);
    CollisionEntry* copy = nullptr;
    if (count > 0) {
        copy = static_cast<CollisionEntry*>(AllocMemoryZero(count, sizeof(CollisionEntry)));
        if (!copy) return 0;
        if (table) std::memcpy(copy, table, count * sizeof(CollisionEntry));
    }
    if (!newRecord(task, copy, static_cast<uint16_t>(count), kind, kCollisionOwnsEntries)) {
        FreeMemory(copy);
        return 0;
    }
    return 1;
}

// Uses the caller's array in place, without the ownership flag. It must outlive the record and be
// writable, because passes set and clear damage bits in it.
uint32_t InitCollisionShared(Task* task, CollisionEntry* table, uint16_t count, uint8_t kind) {
    if (!task || !task->work) return 0;
    return newRecord(task, table, count, kind, 0) ? 1 : 0;
}

void FreeCollision(TaskWork* work) {
    if (!work || !work->collision) return;
    CollisionInfo* info = work->collision;
    // The flag and the entries have to be read before the record itself is freed. Clearing the
    // pointer afterwards makes a second call do nothing and lets the pair checks pass over an
    // object that is still listed.
    if ((info->flags & kCollisionOwnsEntries) && info->entries) FreeMemory(info->entries);
    FreeMemory(info);
    work->collision = nullptr;
}

void FreeTaskCollision(Task* task) {
    if (task) FreeCollision(task->work);
}

uint32_t RegisterCollision(TaskWork* work) {
    if (!work || !work->collision) return 0;
    CollisionInfo* info = work->collision;
    // A task already set to be destroyed is kept out, so the pass does not meet an object on its
    // way out.
    if (info->owner && info->owner->exec == DestroyTask) return 0;
    CollisionGardenFlag = IsGardenLevel() ? 1 : 0;
    // Garden players keep their hits until the check pass starts.
    if (info->kind != 0 || !CollisionGardenFlag) ClearCollisionHits(work);
    const uint16_t kind = info->kind;
    if (kind >= kCollisionKinds) return 0;
    uint16_t& count = CollisionKindCounts[kind];
    // A full list turns the object away for this pass, though its old hits are already cleared by
    // then.
    if (count >= CollisionKindTable[kind].capacity) return 0;
    if (kind == 2) CollisionKind2Records[count] = info;
    if (kind == 3) CollisionKind3Records[count] = info;
    CollisionKindLists[kind][count++] = work;
    return 1;
}

void RegisterTaskCollision(Task* task) {
    if (task != nullptr) RegisterCollision(task->work);
}

void ClearCollisionHits(TaskWork* work) {
    if (!work || !work->collision) return;
    CollisionInfo* info = work->collision;
    info->flags &= static_cast<uint16_t>(~kCollisionPassFlags);
    info->hitCount = 0;
    work->flags &= static_cast<uint16_t>(~kWorkCollisionFlags);
    if (info->entries) {
        for (uint16_t i = 0; i < info->entryCount; ++i) info->entries[i].damage &= static_cast<uint8_t>(~kDamageThisPass);
    }
    // 0 is a valid entry index, so -1 stands for none; in the slots below it also marks them free
    // for RecordCollisionHit.
    info->lastOwnEntry = -1;
    info->lastOtherEntry = -1;
    info->lastOther = nullptr;
    for (CollisionHitSlot& s : info->hits) s = {-1, -1, nullptr};
}

void UpdateCollisionRadius(TaskWork* work) {
    if (work) UpdateCollisionRadiusOfInfo(work->collision);
}

// Has to be called again after entries change size or place. Disabled entries are counted too, so
// switching one on needs no new radius.
void UpdateCollisionRadiusOfInfo(CollisionInfo* info) {
    if (!info) return;
    float largest = 0.0f;
    if (info->entries) {
        for (uint16_t i = 0; i < info->entryCount; ++i) {
            const float e = entryExtent(info->entries[i]);
            if (e > largest) largest = e;
        }
    }
    // A sphere of radius 10 centred 5 from the origin reaches 15 and gives 15.15. Without entries,
    // or with an extent below 0.1, the radius becomes 25.
    info->radius = largest < kMinimumExtent ? kDefaultRadius : largest * kRadiusMargin;
}

// The value holds until the radius is next worked out from the entries.
void SetCollisionRadius(CollisionInfo* info, float radius) {
    if (info) info->radius = radius;
}

void EnableCollisionEntry(TaskWork* work, uint32_t index) {
    if (CollisionEntry* e = entryAt(work, index)) e->flags &= ~kEntryDisabled;
}

void DisableCollisionEntry(TaskWork* work, uint32_t index) {
    if (CollisionEntry* e = entryAt(work, index)) e->flags |= kEntryDisabled;
}

CollisionEntry* GetCollisionEntry(TaskWork* work, uint32_t index) { return entryAt(work, index); }

int32_t GetCollisionEntryShape(TaskWork* work, int32_t index) {
    // Shapes are asked for the first 16 entries only, whatever the record
    // holds; the entry count still bounds the read.
    constexpr int32_t kShapeIndexLimit = 16;
    if (index < 0 || index >= kShapeIndexLimit) return -1;
    const CollisionEntry* e = entryAt(work, static_cast<uint32_t>(index));
    return e ? e->shape : -1;
}

void ResetCollisionLists() {
    // The old pointers stay in the arrays, but no loop bounded by the counts reaches them.
    for (uint16_t& c : CollisionKindCounts) c = 0;
}

void ResetCollisionQueryState() {
    ResetCollisionQueryCursor();
    ClearNearbyTargetLists();
    ResetCollisionLists();
}

Vec3 CollisionEntryWorldCentre(const TaskWork* work, const CollisionEntry* e) {
    // This flag wins over the unrotated one. With the latter, a centre of (0, 5, 0) on an object
    // at (10, 0, 0) gives (10, 5, 0), whatever the object's rotation.
    if (e->flags & kEntryWorldCentre) return e->centre;
    const Vec3& p = work->position;
    if (e->flags & kEntryUnrotatedCentre) return {e->centre.x + p.x, e->centre.y + p.y, e->centre.z + p.z};
    Matrix m;
    kvLoadIdentity(&m);
    // The move is called before the turn so that it acts after it: the centre turns about the
    // object's origin and is then carried to its position.
    kvTranslate(&m, p.x, p.y, p.z);
    applyRotation(&m, work->rotation.x, work->rotation.y, work->rotation.z, e->flags & kEntryRotateYZX);
    Vec3 out;
    kvTransformPoint(&m, &e->centre, &out);
    return out;
}

Vec3 CollisionEntryAxis(const TaskWork* work, const CollisionEntry* e) {
    const bool yzx = e->flags & kEntryRotateYZX;
    Matrix m;
    kvLoadIdentity(&m);
    // The entry's own turn acts on the up vector first and the object's turn second. Entries whose
    // centre ignores the object's rotation ignore it here too, keeping only their own. Nothing is
    // translated, so the result is a direction of length 1.
    if (!(e->flags & (kEntryWorldCentre | kEntryUnrotatedCentre)))
        applyRotation(&m, work->rotation.x, work->rotation.y, work->rotation.z, yzx);
    applyRotation(&m, e->rotation[0], e->rotation[1], e->rotation[2], yzx);
    const Vec3 up{0.0f, 1.0f, 0.0f};
    Vec3 out;
    kvTransformPoint(&m, &up, &out);
    return out;
}
