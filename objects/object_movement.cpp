/*
 * Moves small objects under gravity and holds the collision and geometry helpers they use. Both
 * public moves run one shared step with different constants: it damps and clamps the velocity,
 * sweeps the move against the land, settles the object or leaves it airborne, then registers its
 * collision and clears hit bits and force. The on-ground flag written by one step decides how the
 * next treats the velocity. The fall acceleration must be set beforehand, for example by a preset.
 */
#include "objects/object_movement.h"

#include <cmath>

#include "core/frame.h"
#include "player/land/land_line.h"
#include "core/task.h"
#include "core/work.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/land/ground_cache.h"

namespace {

struct Preset {
    float parameter;
    float fall;
    uint16_t flags;
};
// Rows answer to preset numbers 4 to 7 in this order, so inserting or moving a row changes what
// those numbers select.
constexpr Preset kPresets[4] = {{5.0f, 0.02f, 0x0240}, {20.0f, 0.1f, 0x0640}, {30.0f, 0.2f, 0x0640},
                                {5.0f, 1.0f, 0x0840}};
constexpr uint32_t kNodePoseBits = 0x3; // the node's own translation and rotation are skipped

// The two variants of the step differ only in these.
struct GravityStep {
    bool forceFalls;      // the fall goes into the force (A) or straight into the velocity (B)
    float airDrag;
    float lift;           // the sweep starts this far up the object's up vector
    float radius;
    float rest;           // how far the object sits below the swept point
    bool restsPerFrame;   // a grounded object moves once per drawn frame
};
constexpr GravityStep kStepA = {true, 0.996f, 0.0f, 2.5f, 2.5f, false};
// Starting 4.9 up with radius 5, the sweep reaches 0.1 below the object's position, so a resting
// object can still meet the floor without any downward move.
constexpr GravityStep kStepB = {false, 0.98f, 4.9f, 5.0f, 5.0f, true};

struct LineSweep {
    Vec3 start;
    Vec3 move;
    int32_t rotation[3];
};

// Bit 0 a floor hit, bit 1 a wall hit; the record is corrected in place.
// The word 2 leaves out the pieces with land flag bit 1 (water).
int32_t SweepAgainstLand(LineSweep* sweep, float radius) {
    return static_cast<int32_t>(TestLineAgainstLand(&sweep->start, &sweep->move, sweep->rotation, 2, radius));
}

// The offset leans with the object, so lift and rest are measured along its own up axis rather
// than straight up.
Vec3 Up(const TaskWork* tw, float length) {
    Vec3 v = {0.0f, length, 0.0f};
    RotateVectorByObjectAngles(tw, &v);
    return v;
}

void FinishStep(Task* task) {
    if ((task->work->flags & kObjectHeld) != 0) return;
    RegisterCollisionAndClearHits(task);
}

void RunGravityStep(Task* task, const GravityStep& k) {
    TaskWork* tw = task->work;
    if (tw == nullptr || task->motionWork == nullptr) return;
    ObjectMotionWork* m = ObjectMotion(task->motionWork);
    // A held object leaves before FinishStep: its collision is not registered here and its force
    // is not cleared. Dropping the ground flag makes it start airborne once released.
    if ((tw->flags & kObjectHeld) != 0) {
        tw->flags &= static_cast<uint16_t>(~kObjectOnGround);
        return;
    }
    // This is the result of the previous step; the sweep below sets the flag for the next one.
    const bool grounded = (tw->flags & kObjectOnGround) != 0;
    if (k.forceFalls) {
        if (grounded) {
            m->velocity.y = 0.0f;
            m->force.y = 0.0f;
        } else {
            m->force.y = -m->fall;
        }
    } else if (grounded) {
        m->velocity.y = 0.0f;
    } else {
        m->velocity.y -= m->fall;
    }
    if (grounded) {
        m->velocity.x *= 0.1f;
        m->velocity.z *= 0.1f;
        // The cut-off ends a slide quickly instead of letting it shrink forever: a speed of 20
        // becomes 2, then 0.2, which is set to 0.
        if (std::fabs(m->velocity.x) <= 1.0f) m->velocity.x = 0.0f;
        if (std::fabs(m->velocity.z) <= 1.0f) m->velocity.z = 0.0f;
    } else {
        m->velocity.x *= k.airDrag;
        m->velocity.z *= k.airDrag;
    }
    if (k.forceFalls) m->velocity.y += m->force.y;
    // The clamp follows both ways of falling, so neither variant stores a vertical speed beyond 6
    // in either direction.
    if (m->velocity.y > kObjectFallLimit) m->velocity.y = kObjectFallLimit;
    if (m->velocity.y < -kObjectFallLimit) m->velocity.y = -kObjectFallLimit;
    // The velocity has already been damped for this pass; only the sweep waits for the last pass.
    // Collision is still registered, and the force cleared, on the passes that skip it.
    if (k.restsPerFrame && grounded && LogicPassesLeft != 0) {
        FinishStep(task);
        return;
    }

    LineSweep s;
    s.start = tw->position;
    if (k.lift != 0.0f) {
        const Vec3 lift = Up(tw, k.lift);
        s.start = {s.start.x + lift.x, s.start.y + lift.y, s.start.z + lift.z};
    }
    // The sweep covers force plus velocity, while a miss further down moves the object by its
    // velocity alone.
    s.move = {m->force.x + m->velocity.x, m->velocity.y + m->force.y,
              m->force.z + m->velocity.z};
    s.rotation[0] = tw->rotation.x;
    s.rotation[1] = tw->rotation.y;
    s.rotation[2] = tw->rotation.z;
    const int32_t hit = SweepAgainstLand(&s, k.radius);
    const bool floorWall = (tw->flags & kObjectFloorWallMode) != 0;
    // Taken after the sweep because the sweep corrects the record in place; computed earlier, it
    // would be the uncorrected end.
    const Vec3 end = {s.start.x + s.move.x, s.start.y + s.move.y, s.start.z + s.move.z};
    // Without floor-wall mode any hit counts as landing. With it, only a floor hit lands, and a
    // floor hit wins when both bits are set.
    if ((floorWall && (hit & 1) != 0) || (!floorWall && hit != 0)) {
        // The new rotation must be stored before Up is called, so that the rest offset follows the
        // surface just landed on.
        tw->rotation.x = s.rotation[0];
        tw->rotation.y = s.rotation[1];
        tw->rotation.z = s.rotation[2];
        const Vec3 rest = Up(tw, k.rest);
        tw->position = {end.x - rest.x, end.y - rest.y, end.z - rest.z};
        tw->flags |= kObjectOnGround;
    } else if (floorWall && (hit & 2) != 0) {
        // A wall alone does not support the object: it is placed at the corrected end using its
        // old tilt, loses most of its sideways speed, and then stays airborne and upright.
        const Vec3 rest = Up(tw, k.rest);
        tw->position = {end.x - rest.x, end.y - rest.y, end.z - rest.z};
        m->velocity.x *= 0.1f;
        m->velocity.z *= 0.1f;
        tw->flags &= static_cast<uint16_t>(~kObjectOnGround);
        tw->rotation.x = 0;
        tw->rotation.z = 0;
    } else {
        tw->position.x += m->velocity.x;
        tw->position.y += m->velocity.y;
        tw->position.z += m->velocity.z;
        tw->flags &= static_cast<uint16_t>(~kObjectOnGround);
        tw->rotation.x = 0;
        tw->rotation.z = 0;
    }
    FinishStep(task);
}

} // namespace

void MoveObjectWithGravity(Task* task) {
    if (task != nullptr) RunGravityStep(task, kStepA);
}

void MoveObjectWithGravityB(Task* task) {
    if (task != nullptr) RunGravityStep(task, kStepB);
}

// Returns 0 and changes nothing for a number outside 4 to 7 or a null record. Flags are only
// added, so bits of an earlier preset remain: 4 followed by 7 leaves 0x0A40 set.
uint32_t SetCollisionPreset(TaskWork* work, MotionWork* motion, int32_t preset) {
    if (preset < 4 || preset > 7 || motion == nullptr || work == nullptr) return 0;
    const Preset& p = kPresets[preset - 4];
    ObjectMotionWork* m = ObjectMotion(motion);
    m->presetParameter = p.parameter;
    m->fall = p.fall;
    work->flags |= p.flags;
    work->spareByteA = static_cast<uint8_t>(preset);
    return 1;
}

void ClearObjectHitFlags(TaskWork* work, MotionWork* motion) {
    work->flags &= static_cast<uint16_t>(~kObjectHitBits);
    if (motion != nullptr) ObjectMotion(motion)->force = {};
}

// Registration comes first, while the hit bits and force of this step are still in place.
void RegisterCollisionAndClearHits(Task* task) {
    if (task == nullptr || task->work == nullptr) return;
    RegisterCollision(task->work);
    ClearObjectHitFlags(task->work, task->motionWork);
}

void ClearObjectCollisionHitBits(Task* task) {
    CollisionInfo* c = task && task->work ? task->work->collision : nullptr;
    if (c == nullptr || c->entries == nullptr) return;
    for (uint32_t i = 0; i < c->entryCount; ++i) c->entries[i].flags &= ~kEntryDisabled;
}

// The scale is stored as an offset from 1: 0 keeps the size and 0.5 gives 1.5 times. The entries
// are multiplied in place, so a second call compounds (1.5, then 2.25), and they must not be
// shared with objects of another scale.
void ScaleCollisionByObjectScale(TaskWork* work) {
    if (work == nullptr || work->collision == nullptr || work->collision->entries == nullptr) return;
    // A reference, so the clamp is written back to the work. At -1 the factor is 0, and lower
    // values would turn the shape inside out.
    Vec3& s = work->scale;
    if (s.x < -1.0f) s.x = -1.0f;
    if (s.y < -1.0f) s.y = -1.0f;
    if (s.z < -1.0f) s.z = -1.0f;
    const float fx = s.x + 1.0f, fy = s.y + 1.0f, fz = s.z + 1.0f;
    CollisionInfo* info = work->collision;
    for (uint16_t i = 0; i < info->entryCount; ++i) {
        CollisionEntry& e = info->entries[i];
        e.a *= fx;
        e.b *= fy;
        e.c *= fz;
        e.centre.x *= fx;
        e.centre.y *= fy;
        e.centre.z *= fz;
    }
}

// Model, child and sibling pointers are shared with the template, so the template's data must
// outlive the node.
ObjectNode* AllocObjectNodeFromTemplate(const ObjectNode* templ) {
    if (templ == nullptr) return nullptr;
    ObjectNode* n = AllocDynamicObject();
    if (n == nullptr) return nullptr;
    n->flags = templ->flags & ~kNodePoseBits;
    n->model = templ->model;
    n->child = templ->child;
    n->sibling = templ->sibling;
    n->scale = {1.0f, 1.0f, 1.0f};
    n->position = {};
    n->rotation[0] = n->rotation[1] = n->rotation[2] = 0;
    return n;
}

ObjectNode* AddObjectDynamicCollision(const ObjectNode* templ, Task* task, uint32_t flags) {
    if (task == nullptr || task->work == nullptr) return nullptr;
    ObjectNode* n = AllocObjectNodeFromTemplate(templ);
    if (n == nullptr) return nullptr;
    const TaskWork* tw = task->work;
    n->position = tw->position;
    n->rotation[0] = tw->rotation.x;
    n->rotation[1] = tw->rotation.y;
    n->rotation[2] = tw->rotation.z;
    RegisterDynamicCollision(flags, task, n);
    return n;
}

// Limits must descend from far to near, and a radius equal to a limit falls into the band below:
// with 300, 200 and 100, a radius of 200 gives 0x40000001.
uint32_t DynamicCollisionFlagsByRadius(float radius, float far, float mid, float near) {
    if (radius > far) return 0x00000001;
    if (radius > mid) return 0x20000001;
    if (radius > near) return 0x40000001;
    return 0x60000001;
}

// Turns the vector in place. The order Z, X, Y matters, since the same angles applied in another
// order give another direction.
void RotateVectorByObjectAngles(const TaskWork* work, Vec3* vector) {
    Matrix m;
    kvLoadIdentity(&m);
    if (work->rotation.z) kvRotateZ(&m, work->rotation.z);
    if (work->rotation.x) kvRotateX(&m, work->rotation.x);
    if (work->rotation.y) kvRotateY(&m, work->rotation.y);
    kvTransformVector(&m, vector, vector);
}

float MaxAbsOfThreeFloats(float a, float b, float c) {
    return std::fmax(std::fabs(a), std::fmax(std::fabs(b), std::fabs(c)));
}

// Edges count as inside: for a box from 0 to 10 with margin 2, a coordinate of 12 still passes. A
// negative margin shrinks the box.
int32_t IsPointInExpandedBox(const Vec3* p, const Vec3* min, const Vec3* max, float margin) {
    return p->x >= min->x - margin && p->x <= max->x + margin && p->y >= min->y - margin && p->y <= max->y + margin &&
                   p->z >= min->z - margin && p->z <= max->z + margin
               ? 1
               : 0;
}

// Also null when the hit names no other record or that record has no owner.
TaskWork* GetLastHitWork(TaskWork* work) {
    if (!IsCollisionHit(work)) return nullptr;
    const CollisionInfo* other = work->collision->lastOther;
    return other != nullptr && other->owner != nullptr ? other->owner->work : nullptr;
}
