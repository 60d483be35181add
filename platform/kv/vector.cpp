/*
 * Does vector arithmetic and simple geometry on points, lines and planes for callers that pass
 * pointers. The exported functions rest on a few by-value helpers, and the parallel tests share
 * one cosine measure, which makes them independent of vector length. The intersection functions
 * first ask whether the inputs are nearly parallel; if so they return a distance instead,
 * otherwise they write the intersection and return 0. A return of 0 can also mean a distance of
 * zero, so it does not prove that an intersection was found.
 */
#include "platform/kv/vector.h"

#include <cmath>

namespace {

Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float length(const Vec3& v) { return std::sqrt(dot(v, v)); }

// |cos| of the angle between two directions.
float cosineBetween(const Vec3& a, const Vec3& b) { return std::fabs(dot(a, b)) / (length(a) * length(b)); }

} // namespace

void kvAddVector(Vec3* a, const Vec3* b) { *a = {a->x + b->x, a->y + b->y, a->z + b->z}; }
void kvSubVector(Vec3* a, const Vec3* b) { *a = sub(*a, *b); }
float kvDotProduct(const Vec3* a, const Vec3* b) { return dot(*a, *b); }

// The product is complete before it is stored, so out may be the same vector as a or b.
float kvCrossProduct(const Vec3* a, const Vec3* b, Vec3* out) {
    *out = cross(*a, *b);
    return length(*out);
}

float kvVectorLength(const Vec3* v) { return length(*v); }
float kvVectorLengthSq(const Vec3* v) { return dot(*v, *v); }

void kvPointOnSegment(const Vec3* seg, Vec3* out, float t) {
    const Vec3& p0 = seg[0];
    const Vec3& p1 = seg[1];
    // t = 0 gives p0 and t = 1 gives p1; t is not clamped, so values outside that range extend the
    // line beyond the segment.
    float u = 1.0f - t;
    *out = {u * p0.x + t * p1.x, u * p0.y + t * p1.y, u * p0.z + t * p1.z};
}

// Negative input keeps its sign instead of giving NaN: -9 becomes -3.
float kvSqrt(float x) { return x >= 0.0f ? std::sqrt(x) : -std::sqrt(-x); }
float kvIntegerPart(float x) { return std::trunc(x); }
float kvFractionalPart(float x) { return x - std::trunc(x); }

int32_t kvSpheresOverlap(const float* a, const float* b) {
    Vec3 d{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    // The comparison is strict, so spheres that just touch do not overlap.
    return length(d) < a[3] + b[3] ? 1 : 0;
}

int32_t kvIsLineParallelToPlane(const KvLine* line, const KvPlane* plane) {
    // A cosine near 0 against the normal means the line runs along the plane; 0.025 allows about
    // 1.4 degrees of tilt.
    return cosineBetween(line->direction, plane->normal) < 0.025f ? 1 : 0;
}

int32_t kvArePlanesParallel(const KvPlane* a, const KvPlane* b) {
    // Opposite normals count as parallel too, because the cosine is taken without its sign. The
    // limit of 0.975 is an angle of about 12.8 degrees.
    return cosineBetween(a->normal, b->normal) > 0.975f ? 1 : 0;
}

float kvPointPlaneDistance(const Vec3* p, const KvPlane* plane, Vec3* out) {
    const Vec3& n = plane->normal;
    float s = dot(sub(*p, plane->point), n);
    if (out) {
        // s still carries the length of n, and k is multiplied by n again, hence the squared
        // length. For the normal (0, 0, 2) through the origin and p = (0, 0, 3), s = 6 and k =
        // 1.5, so the foot has z = 3 - 1.5 * 2 = 0, and the distance is 6 / 2 = 3.
        float k = s / dot(n, n);
        *out = {p->x - k * n.x, p->y - k * n.y, p->z - k * n.z};
    }
    return std::fabs(s) / length(n);
}

float kvIntersectLinePlane(const KvLine* line, const KvPlane* plane, Vec3* out) {
    // For a parallel line, out receives the foot of the line's point on the plane. This branch
    // accepts a null out; the crossing branch below writes through it unconditionally.
    if (kvIsLineParallelToPlane(line, plane)) return kvPointPlaneDistance(&line->point, plane, out);
    const Vec3& p = line->point;
    const Vec3& d = line->direction;
    float t = -dot(sub(p, plane->point), plane->normal) / dot(d, plane->normal);
    *out = {p.x + t * d.x, p.y + t * d.y, p.z + t * d.z};
    return 0.0f;
}

float kvIntersectPlanes(const KvPlane* a, const KvPlane* b, float* out6) {
    if (kvArePlanesParallel(a, b)) {
        for (int i = 0; i < 6; ++i) out6[i] = 0.0f;
        return kvPointPlaneDistance(&a->point, b, nullptr);
    }
    // Rows na, nb, na x nb; right side (na.pa, nb.pb, 0). Cramer's rule.
    const Vec3& na = a->normal;
    const Vec3& nb = b->normal;
    Vec3 dir = cross(na, nb);
    float ra = dot(na, a->point), rb = dot(nb, b->point);
    // Equals the squared length of dir, which the parallel test above keeps away from zero for
    // normals of ordinary size.
    float det = dot(na, cross(nb, dir));
    // Solution x = (ra (nb x dir) + rb (dir x na)) / det.
    Vec3 c1 = cross(nb, dir), c2 = cross(dir, na);
    out6[0] = (ra * c1.x + rb * c2.x) / det;
    out6[1] = (ra * c1.y + rb * c2.y) / det;
    out6[2] = (ra * c1.z + rb * c2.z) / det;
    out6[3] = dir.x;
    out6[4] = dir.y;
    out6[5] = dir.z;
    return 0.0f;
}

float kvDistanceLineLine(const KvLine* a, const KvLine* b, Vec3* out2) {
    const Vec3& da = a->direction;
    const Vec3& db = b->direction;
    const float la = length(da), lb = length(db);
    // Zero lengths are tested first because cosineBetween would divide by them, and the resulting
    // NaN would fail the comparison and let the code go on to a zero determinant.
    if (la == 0.0f || lb == 0.0f || cosineBetween(da, db) > 0.975f) {
        if (out2) out2[0] = out2[1] = {0.0f, 0.0f, 0.0f};
        // Nearly parallel: how far A's point lies from the plane through B's
        // point across B's direction.
        const KvPlane across{b->point, db};
        return kvPointPlaneDistance(&a->point, &across, nullptr);
    }
    if (out2) {
        // The point on three planes: through A's point across A, through B's
        // point across B, and through B's point across c = A x B. With rows
        // da, db, c the determinant is c . c.
        const Vec3 c = cross(da, db);
        const float ra = dot(da, a->point), rb = dot(db, b->point), rc = dot(c, b->point);
        const float det = dot(c, c);
        const Vec3 u = cross(db, c), v = cross(c, da);
        out2[0] = {(ra * u.x + rb * v.x + rc * c.x) / det, (ra * u.y + rb * v.y + rc * c.y) / det,
                   (ra * u.z + rb * v.z + rc * c.z) / det};
        out2[1] = c;
    }
    return 0.0f;
}

float kvPointToLineDistance(const Vec3* p, const KvLine* line, Vec3* out) {
    const Vec3& q = line->point;
    const Vec3& d = line->direction;
    float t = dot(sub(*p, q), d) / dot(d, d);
    Vec3 foot{q.x + t * d.x, q.y + t * d.y, q.z + t * d.z};
    if (out) *out = foot;
    Vec3 e = sub(*p, foot);
    float sq = dot(e, e);
    // The limit applies to the squared distance, so anything nearer than about 0.158 is reported
    // as 0. The foot in out is not snapped.
    return sq < 0.025f ? 0.0f : std::sqrt(sq);
}
