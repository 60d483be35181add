/*
 * Holds a matrix stack and the projection that carries its results to the screen.
 * kvInitMatrixStack comes first and supplies the storage; kvApplyCameraRecord then puts the view
 * in the bottom level, pushes add levels above it, and the rotate, scale and translate calls
 * change the top when their matrix argument is null. Each of these multiplies from the left, so
 * with row vectors the operation called last acts on a point first. kvProjectToScreen transforms a
 * point by such a matrix and applies the scale and centre in kvProjection.
 */
#include "platform/kv/matrix_stack.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/kv/device.h"
#include "platform/kv/display.h"

MatrixStack kvMatrixStack;
ProjectionState kvProjection;
Matrix kvSavedViewMatrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

namespace {

Matrix* target(Matrix* m) { return m ? m : kvMatrixStack.current; }
const Matrix* target(const Matrix* m) { return m ? m : kvMatrixStack.current; }

float* row(Matrix* m, int r) { return m->m + 4 * r; }

// Rotations with a given cosine and sine; each writes only its two rows.
void rotateXcs(Matrix* m, float c, float s) {
    float* r1 = row(m, 1);
    float* r2 = row(m, 2);
    for (int k = 0; k < 4; ++k) {
        float a = r1[k], b = r2[k];
        r1[k] = c * a + s * b;
        r2[k] = c * b - s * a;
    }
}

void rotateYcs(Matrix* m, float c, float s) {
    float* r0 = row(m, 0);
    float* r2 = row(m, 2);
    for (int k = 0; k < 4; ++k) {
        float a = r0[k], b = r2[k];
        r0[k] = c * a - s * b;
        r2[k] = c * b + s * a;
    }
}

void rotateZcs(Matrix* m, float c, float s) {
    float* r0 = row(m, 0);
    float* r1 = row(m, 1);
    for (int k = 0; k < 4; ++k) {
        float a = r0[k], b = r1[k];
        r0[k] = c * a + s * b;
        r1[k] = c * b - s * a;
    }
}

// The two rotations that turn a unit vector onto +z: first about x, then
// about y. A vector on the x axis needs a half turn about x.
struct Alignment {
    float cx, sx, cy, sy;
};

// Takes a unit vector, as d and -v.x serve directly as cosine and sine. For (0.6, 0, 0.8) d is
// 0.8: the x turn does nothing (cosine 1), the y turn has cosine 0.8 and sine -0.6, and z becomes
// 0.36 + 0.64 = 1.
Alignment alignToZ(const Vec3& v) {
    Alignment a{};
    float d = std::sqrt(v.y * v.y + v.z * v.z);
    if (d == 0.0f) {
        a.cx = -1.0f;
        a.sx = 0.0f;
    } else {
        a.cx = v.z / d;
        a.sx = v.y / d;
    }
    if (v.x == 0.0f) {
        a.cy = 1.0f;
        a.sy = 0.0f;
    } else {
        a.cy = d;
        a.sy = -v.x;
    }
    return a;
}

// M' = A * M (the alignment) and M' = inverse(A) * M.
void applyAlignment(Matrix* m, const Alignment& a) {
    // The y turn is multiplied in first so that points meet the x turn first, as alignToZ assumes.
    rotateYcs(m, a.cy, a.sy);
    rotateXcs(m, a.cx, a.sx);
}

void applyAlignmentInverse(Matrix* m, const Alignment& a) {
    // Undoes the two turns in the opposite order, with negated sines.
    rotateXcs(m, a.cx, -a.sx);
    rotateYcs(m, a.cy, -a.sy);
}

void report(const char* what) { std::fprintf(stderr, "kv: matrix stack %s\n", what); }

} // namespace

// The caller keeps ownership of buffer, which must hold capacity matrices. The level counts the
// bottom matrix, so it starts at 1; normalise is read by kvTransformVector.
void kvInitMatrixStack(Matrix* buffer, int32_t capacity, int32_t normalise) {
    kvMatrixStack.buffer = buffer;
    kvMatrixStack.capacity = capacity;
    kvMatrixStack.level = 1;
    kvMatrixStack.current = buffer;
    kvMatrixStack.normalise = normalise;
    kvMatrixStack.overflows = 0;
    kvMatrixStack.underflows = 0;
    if (buffer) {
        kvLoadIdentity(buffer);
        buffer->m[0] = -1.0f;
        buffer->m[5] = -1.0f;
    }
}

int32_t kvPushMatrixDup() {
    auto& s = kvMatrixStack;
    if (!s.current) return s.level;
    // Level equals capacity when the last slot is in use, and current[1] would then lie past the
    // buffer.
    if (s.level >= s.capacity) {
        ++s.overflows;
        report("overflow: push ignored");
        return s.level;
    }
    s.current[1] = s.current[0];
    ++s.current;
    return ++s.level;
}

void kvPushMatrix(const Matrix* m) {
    auto& s = kvMatrixStack;
    if (!s.current) return;
    if (s.level >= s.capacity) {
        ++s.overflows;
        report("overflow: push ignored");
        return;
    }
    s.current[1] = m ? *m : s.current[0];
    ++s.current;
    ++s.level;
}

// Returns the level before the pop: from level 3 it gives 3 and leaves 2.
int32_t kvPopMatrix1() {
    auto& s = kvMatrixStack;
    int32_t before = s.level;
    // The bottom level holds the view and is never popped.
    if (s.level <= 1) {
        ++s.underflows;
        report("underflow: pop ignored");
        return before;
    }
    --s.current;
    --s.level;
    return before;
}

int32_t kvPopMatrix(int32_t n) {
    auto& s = kvMatrixStack;
    // Popping all levels would take the view too, so this request changes nothing and answers 0
    // without counting an underflow. From level 4, popping 3 is the most that works and returns 1.
    if (n == s.level) return 0;
    if (n < 0 || n > s.level) {
        ++s.underflows;
        report("underflow: pop ignored");
        return s.level - n;
    }
    s.current -= n;
    s.level -= n;
    return s.level;
}

void kvGetMatrix(Matrix* out) {
    if (out && kvMatrixStack.current) *out = *kvMatrixStack.current;
}

void kvSetMatrix(Matrix* m, const Matrix* src) {
    Matrix* t = target(m);
    if (t && src) *t = *src;
}

void kvLoadIdentity(Matrix* m) {
    Matrix* t = target(m);
    if (!t) return;
    std::memset(t, 0, sizeof *t);
    t->m[0] = t->m[5] = t->m[10] = t->m[15] = 1.0f;
}

// Adds x, y and z times rows 0 to 2 to row 3, which is T * M: the offset is measured along the
// matrix's own axes.
void kvTranslate(Matrix* m, float x, float y, float z) {
    Matrix* t = target(m);
    for (int k = 0; k < 4; ++k) t->m[12 + k] += x * t->m[k] + y * t->m[4 + k] + z * t->m[8 + k];
}

void kvTranslateByVector(Matrix* m, const Vec3* v) { kvTranslate(m, v->x, v->y, v->z); }
void kvTranslateCurrentByVector(const Vec3* v) { kvTranslate(nullptr, v->x, v->y, v->z); }

// Row 3 stays as it is, so points are scaled about the matrix's own origin.
void kvScale(Matrix* m, float sx, float sy, float sz) {
    Matrix* t = target(m);
    for (int k = 0; k < 4; ++k) {
        t->m[k] *= sx;
        t->m[4 + k] *= sy;
        t->m[8 + k] *= sz;
    }
}

void kvScaleByVector(Matrix* m, const Vec3* v) { kvScale(m, v->x, v->y, v->z); }
void kvScaleCurrentByVector(const Vec3* v) { kvScale(nullptr, v->x, v->y, v->z); }

void kvRotateX(Matrix* m, Angle a) { rotateXcs(target(m), kvCos(a), kvSin(a)); }
void kvRotateY(Matrix* m, Angle a) { rotateYcs(target(m), kvCos(a), kvSin(a)); }
void kvRotateZ(Matrix* m, Angle a) { rotateZcs(target(m), kvCos(a), kvSin(a)); }

// M' = Rx * Ry * Rz * M, so points turn about x first and z last. Zero angles skip a turn that
// would change nothing.
void kvRotateXYZ(Matrix* m, Angle ax, Angle ay, Angle az) {
    Matrix* t = target(m);
    if (az) kvRotateZ(t, az);
    if (ay) kvRotateY(t, ay);
    if (ax) kvRotateX(t, ax);
}

// M' = Rz * Rx * Ry * M: points turn about z first, then x, then y.
void kvRotateZXY(Matrix* m, Angle ax, Angle ay, Angle az) {
    Matrix* t = target(m);
    if (ay) kvRotateY(t, ay);
    if (ax) kvRotateX(t, ax);
    if (az) kvRotateZ(t, az);
}

// The axis must have unit length, since alignToZ gets it as it is.
void kvRotateAboutAxis(Matrix* m, const Vec3* axis, Angle a) {
    Matrix* t = target(m);
    Alignment al = alignToZ(*axis);
    // M' = A * Rz * inverse(A) * M: composed from the far side inwards.
    applyAlignmentInverse(t, al);
    kvRotateZ(t, a);
    applyAlignment(t, al);
}

void kvMatrixProduct(Matrix* r, const Matrix* a, const Matrix* b) {
    // The local result lets r be a or b, which kvMultMatrix relies on.
    Matrix out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[4 * i + j] = a->m[4 * i] * b->m[j] + a->m[4 * i + 1] * b->m[4 + j] +
                               a->m[4 * i + 2] * b->m[8 + j] + a->m[4 * i + 3] * b->m[12 + j];
    *r = out;
}

void kvMultMatrix(Matrix* m, const Matrix* a) {
    Matrix* t = target(m);
    kvMatrixProduct(t, a, t);
}

void kvReflectAcrossPlane(const float* plane) { kvScaleAlongAxis(nullptr, plane); }

// Mirrors in a plane given by six floats, a point and then a normal of any nonzero length. With
// point (0, 0, 5) and normal +z, z = 7 becomes 2, then -2, then 3. A null plane or zero normal
// leaves the matrix alone.
void kvScaleAlongAxis(Matrix* m, const float* plane) {
    Matrix* t = m ? m : kvMatrixStack.current;
    if (!t || !plane) return;
    Vec3 q{plane[0], plane[1], plane[2]};
    Vec3 n{plane[3], plane[4], plane[5]};
    float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (len == 0.0f) return;
    n = {n.x / len, n.y / len, n.z / len};
    Alignment al = alignToZ(n);
    // X = T(-q) * A * S * inverse(A) * T(q), composed from the far side.
    kvTranslate(t, q.x, q.y, q.z);
    applyAlignmentInverse(t, al);
    kvScale(t, 1.0f, 1.0f, -1.0f);
    applyAlignment(t, al);
    kvTranslate(t, -q.x, -q.y, -q.z);
}

void kvClearTranslation(Matrix* m) {
    Matrix* t = target(m);
    t->m[12] = t->m[13] = t->m[14] = 0.0f;
    t->m[15] = 1.0f;
}

namespace {

// Cofactor expansion; also gives the adjugate for the inverse.
float determinantAndAdjugate(const float* a, float* inv) {
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    return a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
}

} // namespace

float kvMatrixDeterminant(const Matrix* m) {
    float adj[16];
    return determinantAndAdjugate(target(m)->m, adj);
}

// A determinant of exactly 0 returns 0 and overwrites the matrix with huge values, so callers who
// still need the input must keep a copy.
int32_t kvInvertMatrix(Matrix* m) {
    Matrix* t = target(m);
    float adj[16];
    float det = determinantAndAdjugate(t->m, adj);
    if (det == 0.0f) {
        for (float& v : t->m) v = 3.4e38f;
        return 0;
    }
    float inv = 1.0f / det;
    for (int i = 0; i < 16; ++i) t->m[i] = adj[i] * inv;
    return 1;
}

// Assumes an affine matrix: column 3 is ignored and nothing is divided by w. The local result lets
// out be the same as p.
void kvTransformPoint(const Matrix* m, const Vec3* p, Vec3* out) {
    const float* a = target(m)->m;
    Vec3 r{p->x * a[0] + p->y * a[4] + p->z * a[8] + a[12], p->x * a[1] + p->y * a[5] + p->z * a[9] + a[13],
           p->x * a[2] + p->y * a[6] + p->z * a[10] + a[14]};
    *out = r;
}

void kvTransformVector(const Matrix* m, const Vec3* v, Vec3* out) {
    const float* a = target(m)->m;
    Vec3 r{v->x * a[0] + v->y * a[4] + v->z * a[8], v->x * a[1] + v->y * a[5] + v->z * a[9],
           v->x * a[2] + v->y * a[6] + v->z * a[10]};
    if (kvMatrixStack.normalise) {
        float len = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
        if (len != 0.0f) r = {r.x / len, r.y / len, r.z / len};
    }
    *out = r;
}

void kvGetTranslation(const Matrix* m, Vec3* out) {
    const float* a = target(m)->m;
    *out = {a[12], a[13], a[14]};
}

// ---- Camera and projection -------------------------------------------------

void kvInitCameraRecord(ViewRecord* rec) {
    *rec = ViewRecord{{0, 0, 0}, {0, 0, -1}, 0, 10922, -1.0f, -60000.0f, {1.0f, 0, 0, 0, 1.0f, 0}};
}

// Builds the view from heading and pitch, both taken from direction, and roll. The direction may
// have any length but zero, because L is a divisor.
void kvApplyCameraRecord(const ViewRecord* rec) {
    const Vec3& d = rec->direction;
    const Vec3& p = rec->position;
    float hsq = d.x * d.x + d.z * d.z;
    float h = std::sqrt(hsq);
    float L = std::sqrt(hsq + d.y * d.y);
    float cp = h / L, sp = d.y / L;
    float cy = 1.0f, sy = 0.0f;
    // Looking almost straight up or down leaves no usable heading, so cosine 1 and sine 0 stay and
    // the division by a tiny h is avoided.
    if (hsq > 1e-6f) {
        cy = d.z / h;
        sy = -d.x / h;
    }
    float sr = kvSin(-rec->roll), cr = kvCos(-rec->roll);

    Matrix v{};
    float* m = v.m;
    m[0] = cy * cr - sp * sy * sr;
    m[1] = sp * sy * cr + cy * sr;
    m[2] = -cp * sy;
    m[4] = -cp * sr;
    m[5] = cp * cr;
    m[6] = sp;
    m[8] = cy * sp * sr + sy * cr;
    m[9] = sy * sr - cy * sp * cr;
    m[10] = cy * cp;
    // Row 3 is the position sent through the rotation and negated, so the camera itself lands on
    // the origin. It is computed before the sign flip, which then covers it too.
    for (int k = 0; k < 3; ++k) m[12 + k] = -(p.x * m[k] + p.y * m[4 + k] + p.z * m[8 + k]);
    m[15] = 1.0f;
    // View space has x to the right and y down the screen.
    for (int r = 0; r < 4; ++r) {
        m[4 * r] = -m[4 * r];
        m[4 * r + 1] = -m[4 * r + 1];
    }

    auto& s = kvMatrixStack;
    // Goes back to the bottom level, so pushed matrices are dropped; apply the camera before
    // pushing.
    if (s.buffer) {
        s.level = 1;
        s.current = s.buffer;
        *s.buffer = v;
    }
    kvSavedViewMatrix = v;

    // Half the width over the tangent of half the angle: 640 pixels and 16384 units (90 degrees)
    // give 320, so a point with x equal to z lands half a width from the centre.
    kvProjection.scale = kvDisplay.pixelWidth / (2.0f * kvTan(rec->fov / 2));
    kvProjection.angle = kNoPerspectiveAngle;
    kvProjection.nearZ = -rec->nearZ;
    kvProjection.farZ = -rec->farZ;
    kvDevSetProjection(static_cast<float>(rec->fov) * kvAngleToRadians, kvProjection.nearZ, kvProjection.farZ);
}

int32_t kvSetPerspectiveDirect(Angle fov) {
    kvProjection.scale = kvDisplay.screenWidth / (2.0f * kvTan(fov / 2));
    kvProjection.angle = fov;
    return 0;
}

void kvSetNearFarPlanes(float nearZ, float farZ) {
    // Keeps depths within -65535 to -1, so -0.5 is stored as 1 and -100000 as 65535.
    auto clampDepth = [](float z) { return z < -65535.0f ? -65535.0f : (z > -1.0f ? -1.0f : z); };
    kvProjection.nearZ = -clampDepth(nearZ);
    kvProjection.farZ = -clampDepth(farZ);
}

// Reads elements 0, 3 and 4 of rec, so it needs at least five floats.
void kvSetScreenProjection(const float* rec) {
    kvProjection.scale = rec[0];
    kvProjection.angle = kNoPerspectiveAngle;
    kvProjection.centreX = rec[3];
    kvProjection.centreY = rec[4];
}

void kvProjectToScreen(const Matrix* m, const Vec3* p, float* out2) {
    Vec3 q;
    kvTransformPoint(m, p, &q);
    // Zero depth would divide by zero, so such a point is put at the centre.
    if (q.z == 0.0f) {
        out2[0] = kvProjection.centreX;
        out2[1] = kvProjection.centreY;
        return;
    }
    out2[0] = q.x * kvProjection.scale / q.z + kvProjection.centreX;
    out2[1] = q.y * kvProjection.scale / q.z + kvProjection.centreY;
}
