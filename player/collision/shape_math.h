#pragma once
// Small vector helpers the shape tests share.
#include <cmath>

#include "core/work.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"

namespace collision_math {

inline Vec3 add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 mul(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float lengthSq(Vec3 a) { return dot(a, a); }
inline float length(Vec3 a) { return std::sqrt(dot(a, a)); }

// A zero vector falls back to (0, 0, 0.1), which is not a unit vector: two
// coincident objects part along Z by a tenth of their overlap.
inline Vec3 flatNormal(Vec3 v) {
    const float len = std::sqrt(v.x * v.x + v.z * v.z);
    if (len == 0.0f) return {0.0f, 0.0f, 0.1f};
    return {v.x / len, 0.0f, v.z / len};
}
inline Vec3 normal3(Vec3 v) {
    const float len = length(v);
    if (len == 0.0f) return {0.0f, 0.0f, 0.1f};
    return {v.x / len, v.y / len, v.z / len};
}

inline Vec3 turnedAboutY(Vec3 v, int32_t angle) {
    Matrix m;
    kvLoadIdentity(&m);
    if (angle & 0xFFFF) kvRotateY(&m, angle);
    Vec3 out;
    kvTransformPoint(&m, &v, &out);
    return out;
}

inline Vec3 turnedAboutZ(Vec3 v, int32_t angle) {
    Matrix m;
    kvLoadIdentity(&m);
    if (angle & 0xFFFF) kvRotateZ(&m, angle);
    Vec3 out;
    kvTransformPoint(&m, &v, &out);
    return out;
}

// The point of the line through o along d nearest to p; o itself for a
// zero direction.
inline Vec3 nearestOnLine(Vec3 p, Vec3 o, Vec3 d) {
    const float dd = dot(d, d);
    if (dd == 0.0f) return o;
    return add(o, mul(d, dot(sub(p, o), d) / dd));
}

// The yaw of a box-like entry: its own yaw, plus the owner's unless the
// centre ignores the owner's turn.
inline int32_t entryYaw(const TaskWork* w, const CollisionEntry* e) {
    if (e->flags & (kEntryWorldCentre | kEntryUnrotatedCentre)) return e->rotation[1];
    return e->rotation[1] + w->rotation.y;
}

// A player that the last pass found on a solid object of kind 4 or 5.
inline bool hasSolidHit(TaskWork* w) { return w->collision->kind == 0 && GetHitWorkOfKind4(w) != nullptr; }

inline void recordHit(TaskWork* a, CollisionEntry* ea, TaskWork* b, CollisionEntry* eb) {
    RecordCollisionHit(a, ea, b, eb);
    ApplyCollisionDamage(b, eb, a, ea);
    ApplyCollisionDamage(a, ea, b, eb);
}

inline void setPushDirectionXZ(TaskWork* w, Vec3 n) {
    w->collision->pushDirection.x = n.x;
    w->collision->pushDirection.z = n.z;
}

} // namespace collision_math
