#pragma once
// Small single-precision vector helpers shared by the land, ground-cache and
// probe code. Matrices are the library's row-vector matrices; these products
// never renormalise, whatever the matrix stack's setting.
#include <cmath>
#include <cstdint>

#include "platform/kv/math.h"

namespace land {

inline Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 Scale(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float LengthSq(Vec3 a) { return Dot(a, a); }
inline float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }

// p * M with translation.
inline Vec3 TransformPoint(const Matrix& m, Vec3 p) {
    const float* a = m.m;
    return {p.x * a[0] + p.y * a[4] + p.z * a[8] + a[12], p.x * a[1] + p.y * a[5] + p.z * a[9] + a[13],
            p.x * a[2] + p.y * a[6] + p.z * a[10] + a[14]};
}
// p * M without translation.
inline Vec3 TransformVector(const Matrix& m, Vec3 v) {
    const float* a = m.m;
    return {v.x * a[0] + v.y * a[4] + v.z * a[8], v.x * a[1] + v.y * a[5] + v.z * a[9],
            v.x * a[2] + v.y * a[6] + v.z * a[10]};
}
// v * transpose(M): undoes a pure rotation.
inline Vec3 TransformVectorBack(const Matrix& m, Vec3 v) {
    const float* a = m.m;
    return {v.x * a[0] + v.y * a[1] + v.z * a[2], v.x * a[4] + v.y * a[5] + v.z * a[6],
            v.x * a[8] + v.y * a[9] + v.z * a[10]};
}

// Radians to a 16-bit angle, truncated toward zero (the game's divisor,
// slightly below two pi).
inline int32_t RadiansToAngle(float r) { return static_cast<int32_t>(r * 65536.0f / 6.283184f); }

} // namespace land
