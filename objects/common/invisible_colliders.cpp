/*
 * Runs unseen collision shapes that a stage places as tasks, and zones that cancel the water state
 * of players inside them. The solid, wall, sensor and ring tasks share one small state machine:
 * the first pass builds the collision from a constant entry and sizes it from the task's scale,
 * and later passes register it again. The no-water zone registers no collision; it tests each
 * player's first collision entry against its own volume and clears bits in that player's ground
 * query. The range and global stop checks come first, but their order differs between the kinds.
 */
#include "objects/common/invisible_colliders.h"

#include <cmath>

#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

// Defined further down; declared here for the code above them.
namespace {
extern const CollisionEntry ColliderSensorEntry;
} // namespace

namespace {

constexpr uint8_t kPushAndRefuseSolids = 0x77;  // kinds 0, 9, 2, 3, 4, 5 both ways
constexpr uint8_t kSensorPush = 0x70;           // pushes nothing, refuses those kinds
constexpr uint8_t kDamageKindsNoAttack = 0xE0;
constexpr uint32_t kCubeDesignerFlag = 0x00002000;
constexpr float kSizeMargin = 10.0f;
constexpr uint32_t kWaterSurfaceBits = 0x00000002 | 0x00400000;

enum : int8_t { kModeSetUp = 0, kModeRunning = 1 };

constexpr CollisionEntry entry(uint8_t shape, uint8_t push, uint8_t damage, uint32_t flags, float a, float b,
                               float c) {
    return CollisionEntry{0, shape, push, damage, flags, {0, 0, 0}, a, b, c, 0, {0, 0, 0}};
}

// The outline shown while play is stopped is a debugging aid and draws
// nothing here.
bool playStopped() { return GetGlobalStopFlags() != 0; }

bool retiredOutOfRange(Task* task) { return KillIfOutOfRange(task) != 0; }

// Set-up and registration take separate passes, so a new collider is first registered here on its
// second pass. The wrappers differ only in the entry, the kind and the class they hand in.
void runCollider(Task* task, const CollisionEntry& e, uint8_t kind, uint8_t objectClass) {
    TaskWork* w = task->work;
    if (!w) return;
    switch (w->mode) {
    case kModeSetUp:
        InitCollision(task, &e, 1, kind);
        // Must follow InitCollision, because it rewrites entry 0 of the collision that call sets
        // up.
        SetColliderSizeFromScale(w);
        w->mode = kModeRunning;
        // Zero means no class: solids and the ring pass 0 and leave the byte as it was.
        if (objectClass) w->spareByteA = objectClass;
        break;
    case kModeRunning: RegisterCollision(w); break;
    // An unexpected mode costs one pass without registration, then the collider is set up again.
    default: w->mode = kModeSetUp; break;
    }
}

// Solids and walls run their collision even in the pass that retires them:
// the registration of a dying task is refused.
void solidExec(Task* task, const CollisionEntry& e, uint8_t kind) {
    // Tested before the range check, so a solid is not retired while play is stopped; a sensor
    // checks range first and can be.
    if (playStopped()) return;
    retiredOutOfRange(task);
    runCollider(task, e, kind, 0);
}

void sensorExec(Task* task, uint8_t objectClass) {
    if (retiredOutOfRange(task)) return;
    if (playStopped()) return;
    runCollider(task, ColliderSensorEntry, 4, objectClass);
}

// Takes an offset already relative to the zone's position and expresses it along the zone's own
// axes, by inverting the zone's Z, X, Y rotation. Only the low 16 bits of an angle decide whether
// a turn is applied, so 0x10000 counts as none.
Vec3 turnedIntoZone(const TaskWork* zone, Vec3 d) {
    Matrix m;
    kvLoadIdentity(&m);
    if (zone->rotation.z & 0xFFFF) kvRotateZ(&m, zone->rotation.z);
    if (zone->rotation.x & 0xFFFF) kvRotateX(&m, zone->rotation.x);
    if (zone->rotation.y & 0xFFFF) kvRotateY(&m, zone->rotation.y);
    kvInvertMatrix(&m);
    Vec3 out;
    kvTransformPoint(&m, &d, &out);
    return out;
}

} // namespace

static const CollisionEntry ColliderSphereEntry = entry(kShapeSphere, kPushAndRefuseSolids, kDamageKindsNoAttack, 0, 10, 10, 10);
static const CollisionEntry ColliderCylinderEntry =
    entry(kShapeUprightCylinder, kPushAndRefuseSolids, kDamageKindsNoAttack, 0, 10, 10, 10);
static const CollisionEntry ColliderCubeEntry =
    entry(kShapeBox, kPushAndRefuseSolids, kDamageKindsNoAttack, kCubeDesignerFlag, 40, 30, 10);
static const CollisionEntry ColliderWallEntry = entry(kShapeWall, kPushAndRefuseSolids, kDamageKindsNoAttack, 0, 40, 30, 10);
namespace {
const CollisionEntry ColliderSensorEntry = entry(kShapeBox, kSensorPush, 0x00, 0, 40, 30, 10);
} // namespace
static const CollisionEntry ColliderRingEntry =
    entry(kShapeKeepInsideRing, kPushAndRefuseSolids, kDamageKindsNoAttack, 0, 60, 1, 10);

// Replaces the sizes given in the constant entries: a scale.x of 30 gives a = 40. Colliders here
// call it only during set-up, so a later change of scale needs another call.
void SetColliderSizeFromScale(TaskWork* work) {
    CollisionEntry* e = GetCollisionEntry(work, 0);
    if (!e) return;
    e->a = work->scale.x + kSizeMargin;
    e->b = work->scale.y + kSizeMargin;
    e->c = work->scale.z + kSizeMargin;
    // The collision's overall radius depends on the sizes just changed, so it is refreshed last.
    UpdateCollisionRadiusOfInfo(work->collision);
}

void CollisionSphereExec(Task* task) { solidExec(task, ColliderSphereEntry, 4); }
void CollisionCylinderExec(Task* task) { solidExec(task, ColliderCylinderEntry, 4); }
void CollisionCubeExec(Task* task) { solidExec(task, ColliderCubeEntry, 4); }
void CollisionWallExec(Task* task) { solidExec(task, ColliderWallEntry, 8); }
void OttottoExec(Task* task) { sensorExec(task, kClassOttottoSensor); }
void GubWJumpExec(Task* task) { sensorExec(task, kClassGubWJumpSensor); }

void EventActorObjectExec(Task* task) {
    if (playStopped()) return;
    if (KillIfOutOfRangeSq(task, 9000000.0f)) return; // 3000 units
    runCollider(task, ColliderRingEntry, 8, 0);
}

bool IsInsideNoWaterZone(const TaskWork* zone, const float point[3], float a) {
    const Vec3& s = zone->scale;
    const float extent = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
    const Vec3 d{point[0] - zone->position.x, point[1] - zone->position.y, point[2] - zone->position.z};
    // Cheap rejection before any matrix work. The reach is the length of the scale vector plus the
    // point's radius: scale (3, 4, 0) and radius 1 reject anything farther than 6.
    if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > extent + a) return false;
    const Vec3 l = turnedIntoZone(zone, d);
    auto within = [&](float v) { return -extent <= v + a && v + a <= extent; };
    return within(l.x) && within(l.y) && within(l.z);
}

void NoWaterExec(Task* task) {
    if (retiredOutOfRange(task)) return;
    if (playStopped()) return;
    TaskWork* w = task->work;
    if (!w) return;
    if (w->mode == kModeSetUp) {
        // The first pass only changes the mode, so the zone starts to affect players on its
        // second.
        w->mode = kModeRunning;
        return;
    }
    if (w->mode != kModeRunning) {
        w->mode = kModeSetUp;
        return;
    }
    for (int32_t slot = 1; slot >= 0; --slot) {
        TaskWork* pw = PlayerTaskWorks[slot];
        PlayerWork* player = GetPlayerWork(slot);
        if (!pw || !player) continue;
        const CollisionEntry* e = GetCollisionEntry(pw, 0);
        if (!e) continue;
        const float p[3] = {e->centre.x, e->centre.y, e->centre.z};
        // The bits are only cleared, never put back here, so leaving the zone restores nothing by
        // itself.
        if (IsInsideNoWaterZone(w, p, e->a)) player->groundQuery.aboveFlags &= ~kWaterSurfaceBits;
    }
}
