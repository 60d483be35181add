/*
 * Answers questions about the contacts stored in an object's collision record: whom it touched,
 * from which direction, and which touched object is nearest within an angle. For kind, entry and
 * class queries a predicate picks slots and one scan walks them up to the first free one.
 * Resumable queries start that scan at a file-wide cursor, so repeated calls step through one
 * object's hits, while another object or predicate starts afresh. Class lookups,
 * FindHitWorkOfKind4, the hit normal and the cone search leave the cursor alone.
 */
#include "player/collision/check_pass.h"
#include "player/collision/hit_queries.h"

#include <cmath>

#include "core/math/game_math.h"
#include "core/task.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"

namespace {

using SlotTest = bool (*)(const CollisionHitSlot& slot, int32_t entry, uint8_t classByte);

// One cursor for every resumable query: the object and query of the last
// call, and the slot it stopped at.
struct QueryCursor {
    const TaskWork* work = nullptr;
    SlotTest routine = nullptr;
    // Starts at -1 because the index is stepped before a scan, which makes slot 0 the first one
    // read.
    int32_t index = -1;
} Cursor;

// The first slot a query scans: the one after where the same object's same
// query stopped last, or slot 0 for another object or query.
int32_t CollisionQueryCursor(const TaskWork* work, SlotTest routine) {
    if (work != Cursor.work) {
        Cursor.work = work;
        Cursor.routine = nullptr;
        Cursor.index = -1;
    }
    if (routine != Cursor.routine) {
        Cursor.routine = routine;
        Cursor.index = -1;
    }
    // Stepping first passes over the slot returned last. The cap lets the index reach 16, where
    // the scan ends at once, and no further. The entry and class arguments are not part of the
    // key, so the same query about another entry carries on from here.
    if (Cursor.index < kCollisionHitSlots) ++Cursor.index;
    return Cursor.index;
}

const CollisionInfo* otherRecord(const CollisionHitSlot& s) { return s.other ? s.other->collision : nullptr; }

// Both bounds are inclusive, and a slot without another object or record fails whatever the range.
bool otherKindIs(const CollisionHitSlot& s, uint16_t lo, uint16_t hi) {
    const CollisionInfo* o = otherRecord(s);
    return o && o->kind >= lo && o->kind <= hi;
}

const CollisionEntry* otherEntry(const CollisionHitSlot& s) {
    const CollisionInfo* o = otherRecord(s);
    // The slot holds only an index, so it is checked against the other record as it stands now; -1
    // or an index past the count gives null.
    if (!o || !o->entries || s.otherEntry < 0 || s.otherEntry >= o->entryCount) return nullptr;
    return &o->entries[s.otherEntry];
}

bool otherClassIs(const CollisionHitSlot& s, uint8_t classByte) {
    const CollisionEntry* e = otherEntry(s);
    return e && e->classByte == classByte;
}

bool isPlayer(const CollisionHitSlot& s, int32_t, uint8_t) { return otherKindIs(s, 0, 0); }
bool isKind1(const CollisionHitSlot& s, int32_t, uint8_t) { return otherKindIs(s, 1, 1); }
// Accepts kind 3 as well as 2, while isKind3 accepts 3 alone; isKind4 likewise covers 4 and 5.
bool isKind2(const CollisionHitSlot& s, int32_t, uint8_t) { return otherKindIs(s, 2, 3); }
bool isKind3(const CollisionHitSlot& s, int32_t, uint8_t) { return otherKindIs(s, 3, 3); }
bool isKind4(const CollisionHitSlot& s, int32_t, uint8_t) { return otherKindIs(s, 4, 5); }
bool byEntry(const CollisionHitSlot& s, int32_t entry, uint8_t) { return s.ownEntry == entry && otherRecord(s); }
bool byEntryPlayer(const CollisionHitSlot& s, int32_t entry, uint8_t) {
    return s.ownEntry == entry && otherKindIs(s, 0, 0);
}
bool byEntrySolid(const CollisionHitSlot& s, int32_t entry, uint8_t) {
    return s.ownEntry == entry && otherKindIs(s, 4, 5);
}
bool byEntryAndClass(const CollisionHitSlot& s, int32_t entry, uint8_t classByte) {
    return s.ownEntry == entry && otherClassIs(s, classByte);
}

// Scans from the start slot up to the end of the pass's hits; slot 16 is
// past the end and is never read.
int32_t scan(const CollisionInfo* info, int32_t start, SlotTest test, int32_t entry, uint8_t classByte) {
    for (int32_t k = start; k < kCollisionHitSlots; ++k) {
        const CollisionHitSlot& s = info->hits[k];
        // The first -1 ends the walk, so hits must be packed from slot 0; one stored behind a gap
        // would not be found.
        if (s.otherEntry == -1) break;
        if (test(s, entry, classByte)) return k;
    }
    return -1;
}

TaskWork* resumable(TaskWork* work, SlotTest test, int32_t entry = 0, uint8_t classByte = 0) {
    if (!work || !work->collision) return nullptr;
    // With matches in slots 1 and 4, the first call scans from 0 and returns slot 1, the second
    // scans from 2 and returns slot 4, and the third scans from 5 and returns null. That null does
    // not rewind the cursor: a further call scans from 6.
    const int32_t k = scan(work->collision, CollisionQueryCursor(work, test), test, entry, classByte);
    if (k < 0) return nullptr;
    Cursor.index = k;
    return work->collision->hits[k].other;
}

Task* ownerOf(TaskWork* work) { return work && work->collision ? work->collision->owner : nullptr; }

TaskWork* byClass(TaskWork* work, uint8_t classByte) {
    if (!work || !work->collision || !(work->collision->flags & kCollisionHit)) return nullptr;
    // Starting at 0 makes this repeatable: the same call gives the same first match while the
    // slots are unchanged.
    const int32_t k = scan(work->collision, 0, [](const CollisionHitSlot& s, int32_t, uint8_t c) { return otherClassIs(s, c); },
                           0, classByte);
    return k < 0 ? nullptr : work->collision->hits[k].other;
}

Vec3 normalisedOr(Vec3 v, Vec3 fallback) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len == 0.0f) return fallback;
    return {v.x / len, v.y / len, v.z / len};
}

Vec3 turnedAboutY(Vec3 v, int32_t angle) {
    Matrix m;
    kvLoadIdentity(&m);
    if (angle & 0xFFFF) kvRotateY(&m, angle);
    Vec3 out;
    kvTransformPoint(&m, &v, &out);
    return out;
}

// The outward normal of the box face nearest to this object.
Vec3 boxFaceNormal(TaskWork* work, const CollisionEntry& own, const TaskWork* boxWork, const CollisionEntry& box,
                   Vec3 boxCentre) {
    int32_t yaw = box.rotation[1];
    if (!(box.flags & (kEntryWorldCentre | kEntryUnrotatedCentre))) yaw += boxWork->rotation.y;
    const Vec3 d{work->position.x - boxCentre.x, work->position.y - boxCentre.y, work->position.z - boxCentre.z};
    const Vec3 p = turnedAboutY(d, -yaw);
    const float a1 = box.a + own.a, c1 = box.c + own.a;
    // The signs of diff and sum compare p.z / c1 with p.x / a1 and with its negative, which splits
    // the footprint along its diagonals into four wedges. With a1 = 2, c1 = 1 and p = (1, 0, 0.9),
    // diff is 0.8 and sum is 2.8, so face is 0, the +Z side. The other faces are quarter-turn
    // steps of 16384.
    const float diff = a1 * p.z - c1 * p.x, sum = a1 * p.z + c1 * p.x;
    int32_t face;
    if (diff > 0.0f) face = sum > 0.0f ? 0 : 49152;
    else face = sum > 0.0f ? 16384 : 32768;
    return turnedAboutY({0.0f, 0.0f, 1.0f}, face + yaw);
}

} // namespace

// Needed before querying refilled slots with the same object and query, which would otherwise
// resume where the walk over the old hits stopped.
void ResetCollisionQueryCursor() { Cursor = {}; }

TaskWork* GetHitPlayerWork(TaskWork* work) { return resumable(work, isPlayer); }
TaskWork* GetHitWorkOfKind1(TaskWork* work) { return resumable(work, isKind1); }
TaskWork* GetHitWorkOfKind2(TaskWork* work) { return resumable(work, isKind2); }
TaskWork* GetHitWorkOfKind3(TaskWork* work) { return resumable(work, isKind3); }
TaskWork* GetHitWorkOfKind4(TaskWork* work) { return resumable(work, isKind4); }
TaskWork* GetHitWorkByEntry(TaskWork* work, int32_t ownEntry) { return resumable(work, byEntry, ownEntry); }
TaskWork* GetHitWorkByKind(TaskWork* work, int32_t ownEntry) { return resumable(work, byEntryPlayer, ownEntry); }
// Uses the same predicate as GetHitWorkByKind, so calls to either one advance a single walk.
Task* GetHitTaskByKind(TaskWork* work, int32_t ownEntry) { return ownerOf(resumable(work, byEntryPlayer, ownEntry)); }
TaskWork* GetHitWorkOther(TaskWork* work, int32_t ownEntry) { return resumable(work, byEntrySolid, ownEntry); }
Task* GetHitTaskByEntryAndClass(TaskWork* work, int32_t ownEntry, uint8_t classByte) {
    return ownerOf(resumable(work, byEntryAndClass, ownEntry, classByte));
}

TaskWork* GetHitWorkByClass(TaskWork* work, uint8_t classByte) { return byClass(work, classByte); }
Task* GetHitTaskByClass(TaskWork* work, uint8_t classByte) { return ownerOf(byClass(work, classByte)); }

TaskWork* FindHitWorkOfKind4(TaskWork* work) {
    if (!work || !work->collision) return nullptr;
    const int32_t k = scan(work->collision, 0, isKind4, 0, 0);
    return k < 0 ? nullptr : work->collision->hits[k].other;
}

uint32_t IsCollisionHit(TaskWork* work) {
    return work && work->collision && (work->collision->flags & kCollisionHit) ? 1 : 0;
}

uint32_t IsCollisionFlag10(TaskWork* work) {
    return work && work->collision && (work->collision->flags & kCollisionPushed) ? 1 : 0;
}

// Works the normal out from present positions rather than reading one stored at contact, so it
// changes if either object has moved since. It points from the other object towards this one.
int32_t GetLastHitNormal(TaskWork* work, float out[3]) {
    if (!work || !work->collision) return 0;
    const CollisionInfo* info = work->collision;
    const CollisionInfo* other = info->lastOther;
    if (!other || !other->entries || info->lastOtherEntry < 0 || info->lastOtherEntry >= other->entryCount) return 0;
    if (!info->entries || info->entryCount == 0) return 0;
    const TaskWork* otherWork = other->owner ? other->owner->work : nullptr;
    if (!otherWork) return 0;
    const CollisionEntry& e = other->entries[info->lastOtherEntry];
    // The first entry stands for this object, whichever of its entries made the contact.
    const Vec3 own = CollisionEntryWorldCentre(work, &info->entries[0]);
    const Vec3 oc = CollisionEntryWorldCentre(otherWork, &e);
    Vec3 n;
    switch (e.shape) {
    case kShapeSphere:
    case kShapeBody: n = normalisedOr({own.x - oc.x, own.y - oc.y, own.z - oc.z}, {0.0f, 0.0f, 1.0f}); break;
    case kShapeUprightCylinder:
    case kShapeOrientedCylinder:
    case kShapeRolledBlock:
    // Height is dropped to keep the normal horizontal; an object exactly above or below the centre
    // gets +Z.
    case kShapeCapsule: n = normalisedOr({own.x - oc.x, 0.0f, own.z - oc.z}, {0.0f, 0.0f, 1.0f}); break;
    case kShapeBox: n = boxFaceNormal(work, info->entries[0], otherWork, e, oc); break;
    // The remaining shapes give no normal, and out is left untouched.
    default: return 0;
    }
    out[0] = n.x;
    out[1] = n.y;
    out[2] = n.z;
    return 1;
}

TaskWork* FindTargetInCone(TaskWork* work, int32_t yaw, int32_t maxAngle, uint16_t classByte) {
    if (!work || !work->collision) return nullptr;
    const CollisionInfo* info = work->collision;
    float best = 1000000.0f;
    TaskWork* result = nullptr;
    for (const CollisionHitSlot& s : info->hits) {
        if (s.otherEntry == -1 || !s.other) break;
        const CollisionEntry* e = otherEntry(s);
        if (!e || e->classByte != classByte) continue;
        const float dx = s.other->position.x - work->position.x;
        const float dy = s.other->position.y - work->position.y;
        const float dz = s.other->position.z - work->position.z;
        // Bearing 0 is +Z and a quarter turn is +X: dx = 1 with dz = 0 gives 16384. The bearing
        // ignores height, but the distance below includes it.
        const double turns = std::atan2(static_cast<double>(dx), static_cast<double>(dz)) * 65536.0 * (1.0 / (2.0 * 3.141592));
        const int32_t bearing = static_cast<int32_t>(turns);
        const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
        // maxAngle is the allowance to each side of yaw. The strict distance test keeps the
        // earlier slot when two targets are equally far.
        if (AngleAbsDiff(yaw, bearing) <= static_cast<uint32_t>(maxAngle) && dist < best) {
            best = dist;
            result = s.other;
        }
    }
    return result;
}
