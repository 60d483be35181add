/*
 * Answers where the level's ground lies relative to a point, a line, a ray, a segment or a moving
 * sphere. One group of probes walks triangles already placed in a piece's ground cache record; the
 * other places the triangles of a piece's root model itself and keeps the result in a small cache.
 * Both solve each triangle's plane equation, test the crossing against the triangle's outline and
 * keep the closest candidate. The probes that search several pieces first refill the shared
 * GroundList, so its earlier contents are lost. Results are written into the caller's probe, and
 * the return value tells whether anything was found.
 */
#include "player/land/probes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/draw/drawing.h"
#include "platform/kv/matrix_stack.h"
#include "player/land/ground_cache.h"
#include "player/land/ground_index.h"
#include "player/land/land_math.h"

// Holds the contacts of the latest sweep until the next one with a positive radius clears the
// count. The bestIndex of a sweep record points into this list.
SweepContactData SweepContactList;

namespace {

using land::Add;
using land::Cross;
using land::Dot;
using land::Scale;
using land::Sub;

// Must stay the square of kProbeReach (220 * 220 = 48400), because squared distances are compared
// with it.
constexpr float kProbeReachSq = 48400.0f; // 220 units
constexpr float kProbeReach = 220.0f;
// Compared with the square of one component of a normal that has not been normalised. For y that
// component is twice the triangle's area seen from above, so triangles seen almost edge-on are
// dropped before the division by it.
constexpr float kUprightLimit = 0.0001f;
constexpr float kSegmentEpsilon = 0.000001f;
// Squared reaches of 220, 202, 101 and 30.3 units, indexed by the size class in a piece's flags.
// The masked and shifted flags must stay within 0 to 3.
constexpr float kSizeClassReachSq[4] = {48400.0f, 40804.0f, 10201.0f, 918.09f};

Vec3 vec(const float* v) { return {v[0], v[1], v[2]}; }

// Expects a unit normal. The clamp keeps a z that rounding pushed just past 1 from turning asin
// into NaN. Straight up, (0, 1, 0), gives 0 for both angles.
void anglesOfNormal(Vec3 n, int32_t* ax, int32_t* az) {
    *ax = land::RadiansToAngle(std::asin(std::clamp(n.z, -1.0f, 1.0f)));
    *az = land::RadiansToAngle(-std::atan2(n.x, n.y));
}

// The angles that carry +y onto the normal; straight along z they are fixed
// values, since atan2 of two tiny numbers says nothing.
void normalToAngles(Vec3 n, int32_t* fx, int32_t* fz) {
    // For a unit normal this catches directions within about half a degree of the z axis. A
    // quarter turn is 16384, so +z gets 16384 and -z gets 49152, three quarters of a turn.
    const bool alongZ = n.z > 0.99996f || n.z < -0.99996f || (std::fabs(n.x) < 0.002f && std::fabs(n.y) < 0.002f);
    if (alongZ) {
        *fx = n.z > 0.0f ? 16384 : 49152;
        *fz = 0;
        return;
    }
    anglesOfNormal(n, fx, fz);
}

// Turns a vector so that the normal of (fx, fz) becomes +y.
Matrix triangleFrame(Vec3 n) {
    int32_t fx, fz;
    // The Z turn is issued last and so acts on the vector first: it brings the normal into the yz
    // plane, and the X turn then lifts it onto +y. Swapping the two calls would break this for
    // tilted normals. With rotation only, lengths are kept and TransformVectorBack can undo it.
    normalToAngles(n, &fx, &fz);
    Matrix m;
    kvLoadIdentity(&m);
    kvRotateX(&m, -fx);
    kvRotateZ(&m, -fz);
    return m;
}

// The record's index when it has one and the point is finite (a point that
// is not finite is left to the walk over every triangle).
const GroundTriangleIndex* indexFor(const GroundCacheRecord* rec, Vec3 p) {
    // Null tells the caller to walk the record's whole chain instead, which also happens while the
    // index is switched off.
    if (!GroundTriangleIndexInUse() || !FiniteVec(p)) return nullptr;
    return GroundIndexOfRecord(rec);
}

float cross2(float ux, float uz, float vx, float vz) { return ux * vz - uz * vx; }

// Point (px, pz) inside the triangle of the three 2D corners; points on an
// edge count as inside.
bool inside2D(float ax, float az, float bx, float bz, float cx, float cz, float px, float pz) {
    // Each value tells on which side of one edge the point lies. Only signs that disagree reject
    // it, so both windings work. For corners (0,0), (4,0), (0,4), point (1,1) gives 4, 8, 4 and is
    // inside, while (5,1) gives 4 and -8 for the first two and is outside. A zero on an edge makes
    // its products zero, which passes.
    const float d1 = cross2(bx - ax, bz - az, px - ax, pz - az);
    const float d2 = cross2(cx - bx, cz - bz, px - bx, pz - bz);
    const float d3 = cross2(ax - cx, az - cz, px - cx, pz - cz);
    return !(d1 * d2 < 0.0f) && !(d2 * d3 < 0.0f) && !(d3 * d1 < 0.0f);
}

bool insideXZ(Vec3 a, Vec3 b, Vec3 c, float x, float z) { return inside2D(a.x, a.z, b.x, b.z, c.x, c.z, x, z); }
bool insideXY(Vec3 a, Vec3 b, Vec3 c, float x, float y) { return inside2D(a.x, a.y, b.x, b.y, c.x, c.y, x, y); }
bool insideYZ(Vec3 a, Vec3 b, Vec3 c, float y, float z) { return inside2D(a.y, a.z, b.y, b.z, c.y, c.z, y, z); }

// Not normalised: the length is twice the triangle's area, and the direction follows the corner
// order. Corners (0,0,0), (0,0,1), (1,0,0) give (0,1,0), facing up.
Vec3 normalOf(Vec3 a, Vec3 b, Vec3 c) { return Cross(Sub(b, a), Sub(c, a)); }

Vec3 unitOrUp(Vec3 v) {
    NormalizeOrUp(&v.x);
    return v;
}

// Normalises the normal before taking the angles, since anglesOfNormal needs unit length. It
// overwrites the flags as well, so a caller that wants the old ones must save them first.
void setHit(LandHit& h, uint32_t flags, float coordinate, Vec3 n) {
    const Vec3 u = unitOrUp(n);
    h.found = 1;
    h.flags = flags;
    h.coordinate = coordinate;
    h.normal = u;
    anglesOfNormal(u, &h.angleX, &h.angleZ);
}

// Floor and ceiling of one triangle for a vertical line through (x, z); a
// crossing farther than reach from the point is left out.
void floorCeilingCandidate(FloorCeilingProbe* probe, Vec3 a, Vec3 b, Vec3 c, uint32_t flags, bool writeFlags,
                           float reach = INFINITY) {
    if (!insideXZ(a, b, c, probe->x, probe->z)) return;
    const Vec3 n = normalOf(a, b, c);
    if (n.y * n.y < kUprightLimit) return;
    // Solves the plane equation for y at the probe's x and z. The check above keeps n.y far enough
    // from zero to divide by.
    const float h = -(n.x * probe->x + n.z * probe->z - Dot(n, a)) / n.y;
    // Written as a negated comparison so that a NaN crossing is dropped too. The default infinite
    // reach lets any finite crossing through.
    if (!(std::fabs(h - probe->y) <= reach)) return;
    LandHit* hit = nullptr;
    // A crossing exactly at the probe's height counts as ceiling. With the probe at y 10,
    // crossings at 12 and 15 leave the ceiling at 12, and crossings at 8 and 5 leave the floor at
    // 8. On equal heights the first triangle offered stays.
    if (h >= probe->y) {
        if (!probe->ceiling.found || h < probe->ceiling.coordinate) hit = &probe->ceiling;
    } else if (!probe->floor.found || h > probe->floor.coordinate) {
        hit = &probe->floor;
    }
    if (!hit) return;
    // setHit replaces the flags, so the old value is put back for callers that have none to give,
    // such as the root model probes.
    const uint32_t keep = hit->flags;
    setHit(*hit, flags, h, n);
    if (!writeFlags) hit->flags = keep;
}

} // namespace

// ---- vector helpers ----

void TriangleNormal(const float* a, const float* b, const float* c, float* out) {
    // The corners are copied before out is written, so out may be one of the input arrays. The
    // result keeps its full length, as in normalOf.
    const Vec3 n = normalOf(vec(a), vec(b), vec(c));
    out[0] = n.x;
    out[1] = n.y;
    out[2] = n.z;
}

void TriangleNormalAlt(const float* a, const float* b, const float* c, float* out) { TriangleNormal(a, b, c, out); }

// Both inputs are copied first, so out may overlap them.
void CrossProduct3(const float* a, const float* b, float* out) {
    const Vec3 n = Cross(vec(a), vec(b));
    out[0] = n.x;
    out[1] = n.y;
    out[2] = n.z;
}

// Only a length of exactly zero, as from a triangle collapsed to a line or a point, gives straight
// up; this avoids a division by zero. (3, 4, 0) becomes (0.6, 0.8, 0).
void NormalizeOrUp(float* v) {
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len == 0.0f) {
        v[0] = 0.0f;
        v[1] = 1.0f;
        v[2] = 0.0f;
        return;
    }
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
}

float PointDistanceSq(const float* a, const float* b) { return land::LengthSq(Sub(vec(a), vec(b))); }

// Uses atan2 against the length in the xy plane instead of asin, so the vector need not have unit
// length. SegmentHitsLandObject relies on this when it passes a raw normal.
void VectorToAnglesLand(const float* v, int32_t* angleX, int32_t* angleZ) {
    *angleX = land::RadiansToAngle(std::atan2(v[2], std::sqrt(v[0] * v[0] + v[1] * v[1])));
    *angleZ = land::RadiansToAngle(-std::atan2(v[0], v[1]));
}

// ---- polygon readers ----

void StartPolygonReader(PolygonReader* reader, const Model* model, const ModelMesh* mesh) {
    // The top two bits choose the polygon layout and the rest of the field is ignored here. A mesh
    // without a polygon list starts with zero polygons left, so the read loops end at once. The
    // reader points into the model's arrays, which must stay alive while it is used.
    reader->type = mesh->typeMaterial & 0xC000;
    reader->vertexCount = 0;
    reader->data = mesh->polygons;
    reader->points = model->points;
    reader->pointCount = model->vertexCount;
    reader->polygonsLeft = mesh->polygons ? mesh->polygonCount : 0;
    reader->valid = false;
}

// Reads one polygon and moves past it, returning its winding bit, which is always 0 for plain
// triangles and quads. Callers must check valid before using the vertices, and loop on
// polygonsLeft, since a return of 0 does not mean the end.
int32_t ReadPolygonVerticesRaw(PolygonReader* reader) {
    reader->valid = false;
    reader->vertexCount = 0;
    if (reader->polygonsLeft <= 0) return 0;
    --reader->polygonsLeft;
    int32_t n;
    int32_t winding = 0;
    switch (reader->type) {
    case 0x0000: n = 3; break;
    case 0x4000: n = 4; break;
    default: {
        // A strip starts with a head word: the low 15 bits are the vertex count and the top bit is
        // the winding. 0x8005 means five vertices with winding 1.
        const uint16_t head = static_cast<uint16_t>(*reader->data++);
        n = head & 0x7FFF;
        winding = head >> 15;
        break;
    }
    }
    // A strip longer than the buffer is consumed whole; its first vertices are kept.
    const int32_t kept = std::min(n, kPolygonVertexLimit);
    bool ok = true;
    for (int32_t i = 0; i < n; ++i) {
        const uint16_t index = static_cast<uint16_t>(reader->data[i]);
        // An index outside the model leaves its slot with whatever was there before, so the whole
        // polygon is marked invalid. The loop still checks the remaining indices, including those
        // past the kept ones.
        if (index >= reader->pointCount) {
            ok = false;
            continue;
        }
        if (i < kept) reader->vertices[i] = reader->points[index];
    }
    // Moves by the full count, not the kept one; otherwise the next polygon would be read from the
    // middle of this strip.
    reader->data += n;
    reader->vertexCount = kept;
    reader->valid = ok;
    return winding;
}

int32_t ReadPolygonVerticesTransformed(PolygonReader* reader, const Matrix* m) {
    const int32_t winding = ReadPolygonVerticesRaw(reader);
    for (int32_t i = 0; i < reader->vertexCount; ++i) reader->vertices[i] = land::TransformPoint(*m, reader->vertices[i]);
    return winding;
}

// Adds the node's position and nothing else, so it fits only nodes whose rotation and scale are
// both switched off.
int32_t ReadPolygonVerticesOffset(PolygonReader* reader, const ObjectNode* node) {
    const int32_t winding = ReadPolygonVerticesRaw(reader);
    for (int32_t i = 0; i < reader->vertexCount; ++i) reader->vertices[i] = Add(reader->vertices[i], node->position);
    return winding;
}

// ---- sweeps and probes on cached triangles ----

void ResetSweepHitCount() { SweepContactList.count = 0; }

// Moves a sphere along its move vector against the piece's listed triangles and gathers up to
// kSweepContactCount contacts. On a miss it returns 0 and leaves the sweep record as it was. A
// radius that is zero, negative or NaN returns before the old contact list is cleared.
int32_t SweepSphereAgainstGround(SphereSweepRecord* sweep, ObjectNode* piece) {
    const float r = sweep->radius;
    if (!(r > 0.0f)) return 0;
    SweepContactList.count = 0;
    const float moveLength = land::Length(sweep->move);
    // Half a radius per sample cannot jump over the band of one radius on either side of a
    // triangle's plane.
    const float step = r * 0.5f;
    const GroundCacheRecord* rec = FindGroundCacheRecord(piece);
    if (!rec || !rec->listedFirst) return 0;

    SweepContact found[kSweepContactCount];
    int count = 0;
    for (int k = 0; k < rec->listedCount && count < kSweepContactCount; ++k) {
        const GroundTriangle* tri = rec->listedFirst[k];
        const Vec3 a = tri->a;
        // From here on positions are relative to the first corner, so the triangle's plane passes
        // through the origin.
        const Vec3 B = Sub(tri->b, a), C = Sub(tri->c, a);
        const Vec3 P = Sub(sweep->position, a);
        const Vec3 V = sweep->move;
        const Vec3 g = Scale(Add(B, C), 1.0f / 3.0f);
        // The triangle is enlarged by 4 percent about its centroid, so neighbours overlap slightly
        // and a centre passing over a shared edge is still caught. A corner 30 units from the
        // centroid moves out to 31.2.
        const Vec3 e0 = Add(g, Scale(Sub(Vec3{0.0f, 0.0f, 0.0f}, g), 1.04f));
        const Vec3 e1 = Add(g, Scale(Sub(B, g), 1.04f));
        const Vec3 e2 = Add(g, Scale(Sub(C, g), 1.04f));
        const Vec3 n = unitOrUp(normalOf(e0, e1, e2));
        // In this frame the triangle lies in the plane y = 0, so fp.y is the signed height of the
        // sphere's centre and the outline test needs only x and z.
        const Matrix frame = triangleFrame(n);
        const Vec3 f0 = land::TransformVector(frame, e0);
        const Vec3 f1 = land::TransformVector(frame, e1);
        const Vec3 f2 = land::TransformVector(frame, e2);
        const Vec3 fp = land::TransformVector(frame, P);
        const Vec3 fv = land::TransformVector(frame, V);
        // Only a two-sided triangle can hold the sphere on its back. With a one-sided one the rest
        // position is on the front, even if the centre starts behind it.
        const bool below = (tri->material & kMaterialTwoSided) && fp.y < 0.0f;
        const float rs = below ? -r : r;
        Vec3 dir = fv;
        NormalizeVector(&dir);
        const Vec3 S = Scale(dir, step);

        Vec3 q = fp;
        float t = 0.0f;
        bool hit = false;
        for (;;) {
            // The last sample is placed exactly at the end of the move instead of one step past
            // it. With radius 4 and a move of 5 the samples lie at 0, 2, 4 and 5. A move of zero
            // length makes the first sample the last, so the step vector is not used.
            const bool last = !(t < moveLength);
            if (last) q = Add(fp, fv);
            if (std::fabs(q.y) <= r && inside2D(f0.x, f0.z, f1.x, f1.z, f2.x, f2.z, q.x, q.z)) {
                hit = true;
                break;
            }
            if (last) break;
            q = Add(q, S);
            t += step;
        }
        if (!hit) continue;

        SweepContact& c = found[count++];
        c.normal = n;
        c.orientedNormal = below ? Scale(n, -1.0f) : n;
        anglesOfNormal(c.orientedNormal, &c.angleX, &c.angleZ);
        // The samples only decide whether there is a contact; the points come from the start
        // position. With radius 2, fp (2, 5, 1) and fv (3, -4, 0), the contact is (2, 0, 1), the
        // rest (2, 2, 1), the slide (3, 0, 0), the normal part (0, -4, 0) and the end height 1,
        // all in the triangle's frame. Slide and normal part add up to the move.
        c.contact = Add(a, land::TransformVectorBack(frame, {fp.x, 0.0f, fp.z}));
        c.rest = Add(a, land::TransformVectorBack(frame, {fp.x, rs, fp.z}));
        c.slide = land::TransformVectorBack(frame, {fv.x, 0.0f, fv.z});
        c.normalPart = land::TransformVectorBack(frame, {0.0f, fv.y, 0.0f});
        c.startHeight = fp.y;
        c.endHeight = fp.y + fv.y;
    }
    if (count == 0) return 0;

    // The contact whose move ends lowest along its triangle's normal wins, and the earlier one on
    // a tie.
    int best = 0;
    for (int i = 1; i < count; ++i) {
        if (found[i].endHeight < found[best].endHeight) best = i;
    }
    std::copy(found, found + count, SweepContactList.contacts);
    SweepContactList.count = count;

    const SweepContact& b = found[best];
    sweep->hitCount = static_cast<uint16_t>(count);
    sweep->bestIndex = static_cast<uint16_t>(best);
    sweep->angleX = b.angleX;
    sweep->angleZ = b.angleZ;
    sweep->normal = b.normal;
    sweep->orientedNormal = b.orientedNormal;
    sweep->slide = b.slide;
    sweep->normalPart = b.normalPart;
    if (count == 1) {
        sweep->contact = b.contact;
        sweep->rest = b.rest;
    } else {
        // With several contacts the contact and rest points are averaged, while normal, angles and
        // slide stay those of the best one.
        Vec3 cs{0.0f, 0.0f, 0.0f}, rsum{0.0f, 0.0f, 0.0f};
        for (int i = 0; i < count; ++i) {
            cs = Add(cs, found[i].contact);
            rsum = Add(rsum, found[i].rest);
        }
        const float inv = 1.0f / static_cast<float>(count);
        sweep->contact = Scale(cs, inv);
        sweep->rest = Scale(rsum, inv);
    }
    return 1;
}

// Finds the nearest floor and ceiling of one cached piece on the vertical line through the probe.
// Coordinates start on the opposite side, so at y 100 a missing floor reads 320 and a missing
// ceiling -120; they mean something only when found is set.
int32_t GetFloorOnLandObject(FloorCeilingProbe* probe, ObjectNode* piece) {
    probe->floor.found = 0;
    probe->ceiling.found = 0;
    probe->floor.coordinate = probe->y + kProbeReach;
    probe->ceiling.coordinate = probe->y - kProbeReach;
    const GroundCacheRecord* rec = FindGroundCacheRecord(piece);
    if (!rec) return 0;
    const Vec3 p{probe->x, probe->y, probe->z};
    // A triangle is in reach when its first vertex is, or else when the
    // point where the line crosses it is: a triangle wider than the reach
    // would otherwise leave a hole in the floor far from that vertex.
    auto consider = [&](const GroundTriangle* t) {
        const bool near = land::LengthSq(Sub(t->a, p)) <= kProbeReachSq;
        floorCeilingCandidate(probe, t->a, t->b, t->c, rec->flags, true, near ? INFINITY : kProbeReach);
    };
    // The index narrows the search to triangles that may cover this x and z. Equal heights are
    // settled by order, so both branches must offer triangles in the same order to agree.
    if (const GroundTriangleIndex* ix = indexFor(rec, p)) {
        for (uint32_t k : ix->planes[kGroundPlaneXZ].At(p.x, p.z)) consider(ix->byRank[k]);
    } else {
        for (const GroundTriangle* t = rec->first; t; t = t->next) consider(t);
    }
    return (probe->floor.found || probe->ceiling.found) ? 1 : 0;
}

// Shoots one line through the point along each axis. Hits are stored in pairs: axis * 2 is the
// nearest on the lower side and axis * 2 + 1 on the upper side, so for y they are hits[2] and
// hits[3].
int32_t ProbeVerticalHits(AxisProbe* probe, ObjectNode* piece) {
    const float coords[3] = {probe->x, probe->y, probe->z};
    for (int axis = 0; axis < 3; ++axis) {
        probe->hits[axis * 2].found = 0;
        probe->hits[axis * 2].coordinate = coords[axis] + kProbeReach;
        probe->hits[axis * 2 + 1].found = 0;
        probe->hits[axis * 2 + 1].coordinate = coords[axis] - kProbeReach;
    }
    const GroundCacheRecord* rec = FindGroundCacheRecord(piece);
    if (!rec) return 0;
    const Vec3 p{probe->x, probe->y, probe->z};
    // In reach as for the floor probe: the first vertex, or the crossing.
    bool near = false;
    // Reads near by reference, so consider must set it for the current triangle before offering a
    // crossing.
    auto offer = [&](int axis, float h, Vec3 n) {
        if (!near && !(std::fabs(h - coords[axis]) <= kProbeReach)) return;
        LandHit& above = probe->hits[axis * 2 + 1];
        LandHit& below = probe->hits[axis * 2];
        if (h >= coords[axis]) {
            if (!above.found || h < above.coordinate) setHit(above, rec->flags, h, n);
        } else if (!below.found || h > below.coordinate) {
            setHit(below, rec->flags, h, n);
        }
    };
    // Each line offers only to its own two hits, so the three lines may
    // take their triangles apart, each in the chain's order.
    auto consider = [&](const GroundTriangle* t, bool lineZ, bool lineX, bool lineY) {
        near = land::LengthSq(Sub(t->a, p)) <= kProbeReachSq;
        const Vec3 n = normalOf(t->a, t->b, t->c);
        const float na = Dot(n, t->a);
        // Each line tests the triangle flattened along its own axis, and skips planes nearly
        // parallel to it, where the division would blow up.
        if (lineZ && n.z * n.z >= kUprightLimit && insideXY(t->a, t->b, t->c, p.x, p.y)) {
            offer(2, -(n.x * p.x + n.y * p.y - na) / n.z, n);
        }
        if (lineX && n.x * n.x >= kUprightLimit && insideYZ(t->a, t->b, t->c, p.y, p.z)) {
            offer(0, -(n.y * p.y + n.z * p.z - na) / n.x, n);
        }
        if (lineY && n.y * n.y >= kUprightLimit && insideXZ(t->a, t->b, t->c, p.x, p.z)) {
            offer(1, -(n.x * p.x + n.z * p.z - na) / n.y, n);
        }
    };
    if (const GroundTriangleIndex* ix = indexFor(rec, p)) {
        for (uint32_t k : ix->planes[kGroundPlaneXY].At(p.x, p.y)) consider(ix->byRank[k], true, false, false);
        for (uint32_t k : ix->planes[kGroundPlaneYZ].At(p.y, p.z)) consider(ix->byRank[k], false, true, false);
        for (uint32_t k : ix->planes[kGroundPlaneXZ].At(p.x, p.z)) consider(ix->byRank[k], false, false, true);
    } else {
        for (const GroundTriangle* t = rec->first; t; t = t->next) consider(t, true, true, true);
    }
    for (const LandHit& h : probe->hits) {
        if (h.found) return 1;
    }
    return 0;
}

// Finds the one crossing closest in height to the probe, whether above or below. The window in z
// limits the walk to triangles near the point.
int32_t ProbeObjectGround(LandProbe* probe, ObjectNode* piece) {
    probe->hit.found = 0;
    GroundCacheRecord* rec = FindGroundCacheRecord(piece);
    if (!rec || !rec->first) return 0;
    const Vec3 p{probe->x, probe->y, probe->z};
    WalkGroundWindow(rec, p.z - rec->windowExtent, p.z + rec->windowExtent, [&](const GroundTriangle* t) {
        // A cheap distance test in all three dimensions comes before the exact one. With radiusSq
        // 600 the centroid must be within 40 units, as 40 * 40 = 1600, so ground far above or
        // below is dropped as well.
        if (!(land::LengthSq(Sub(t->centroid, p)) < t->radiusSq + 1000.0f)) return true;
        if (!insideXZ(t->a, t->b, t->c, p.x, p.z)) return true;
        const Vec3 n = normalOf(t->a, t->b, t->c);
        if (n.y * n.y < kUprightLimit) return true;
        const float h = -(n.x * p.x + n.z * p.z - Dot(n, t->a)) / n.y;
        // At probe height 10 a crossing at 8 beats one at 13, being 2 away instead of 3. A tie
        // keeps the earlier triangle.
        if (probe->hit.found && !(std::fabs(h - p.y) < std::fabs(probe->hit.coordinate - p.y))) return true;
        setHit(probe->hit, rec->flags, h, n);
        return true;
    });
    return probe->hit.found ? 1 : 0;
}

// Follows the ray's own direction, which need not point down, and keeps the nearest hit over the
// gathered pieces. hitDistance and hitPoint are written only with a hit.
int32_t ProbeGroundBelow(RayProbe* ray) {
    ray->hit.found = 0;
    float d = ray->maxDistance;
    // A distance below 0.01 or above 400 is taken as 400, so zero asks for the full range.
    if (d < 0.01f || d > 400.0f) d = 400.0f;
    const Vec3 o = ray->origin;
    const Vec3 dir = ray->direction;
    GatherGroundNearPoint(o.x, o.y, o.z, d);
    for (int i = 0; i < GroundList.count; ++i) {
        const GroundListEntry& e = GroundList.entries[i];
        const GroundCacheRecord* rec = FindGroundCacheRecord(e.object);
        if (!rec) continue;
        for (const GroundTriangle* t = rec->first; t; t = t->next) {
            // A triangle with all three corners behind the origin cannot be hit.
            if (Dot(Sub(t->a, o), dir) < 0.0f && Dot(Sub(t->b, o), dir) < 0.0f && Dot(Sub(t->c, o), dir) < 0.0f) continue;
            Vec3 n = Cross(Sub(t->b, t->a), Sub(t->c, t->a));
            // A one-sided triangle must face against the ray. The normal still has its raw length
            // here and is normalised only afterwards.
            if (!(t->material & kMaterialTwoSided) && !(Dot(n, dir) <= -0.01f)) continue;
            NormalizeVector(&n);
            const float planeDistance = Dot(n, Sub(o, t->a));
            if (planeDistance * planeDistance > (d + kProbeReach) * (d + kProbeReach)) continue;

            // Heading about y and tilt away from y. The Y turn acts first and the X turn second,
            // which carries the normal onto +y with the first corner as origin.
            const int32_t ay = land::RadiansToAngle(std::atan2(n.x, n.z));
            const int32_t ax = land::RadiansToAngle(std::acos(std::clamp(n.y, -1.0f, 1.0f)));
            Matrix frame;
            kvLoadIdentity(&frame);
            if (ax) kvRotateX(&frame, -ax);
            if (ay) kvRotateY(&frame, -ay);
            const Vec3 fo = land::TransformVector(frame, Sub(o, t->a));
            const Vec3 fd = land::TransformVector(frame, dir);
            // The ray must head towards the plane from whichever side it starts, by at least 0.01
            // in the frame's y. This also keeps the next division away from zero.
            if (fo.y >= 0.0f ? !(fd.y <= -0.01f) : !(fd.y >= 0.01f)) continue;
            // k is zero or negative here. For fo.y 10 and fd (0.6, -0.8, 0), k is -12.5, the hit
            // lies 7.5 further along x, and the distance is 12.5.
            const float k = fo.y / fd.y;
            const Vec3 fh{fo.x - fd.x * k, 0.0f, fo.z - fd.z * k};
            const Vec3 fb = land::TransformVector(frame, Sub(t->b, t->a));
            const Vec3 fc = land::TransformVector(frame, Sub(t->c, t->a));
            if (!inside2D(0.0f, 0.0f, fb.x, fb.z, fc.x, fc.z, fh.x, fh.z)) continue;
            const float dist = land::Length(Sub(fh, fo));
            if (dist > d) continue;
            if (ray->hit.found && !(dist < ray->hitDistance)) continue;
            ray->hitDistance = dist;
            ray->hitPoint = Add(t->a, land::TransformVectorBack(frame, fh));
            ray->hit.found = 1;
            ray->hit.flags = e.flags;
            // The triangle's own normal is stored, not turned round, even when a two-sided
            // triangle is hit from behind.
            ray->hit.normal = n;
            ray->hit.angleX = land::RadiansToAngle(std::asin(std::clamp(n.z, -1.0f, 1.0f)));
            ray->hit.angleZ = land::RadiansToAngle(-std::atan2(n.x, n.y));
        }
    }
    return ray->hit.found ? 1 : 0;
}

// ---- segment probe ----

ObjectNode* SegmentHitsLandObject(GroundSegmentProbe* probe, ObjectNode* piece, uint32_t flags) {
    // Finds where the segment from origin to origin + vector first enters the piece from the
    // front. Returns the piece on a hit; otherwise returns null with the probe unchanged.
    const GroundCacheRecord* rec = FindGroundCacheRecord(piece);
    if (!rec) return nullptr;
    bool stored = false;
    for (const GroundTriangle* t = rec->first; t; t = t->next) {
        const Vec3 n = Cross(Sub(t->b, t->a), Sub(t->c, t->a));
        const float facing = Dot(n, probe->vector);
        if (!(facing < -kSegmentEpsilon)) continue;
        const float front = Dot(n, Sub(probe->origin, t->a));
        if (!(front > kSegmentEpsilon)) continue;
        // s is the fraction of the vector travelled. With normal (0, 1, 0), an origin 3 above the
        // plane and vector (0, -6, 0), facing is -6, front is 3 and s is 0.5.
        const float s = -front / facing;
        if (s < 0.0f || s > 1.0f) continue;
        const Vec3 h = Add(probe->origin, Scale(probe->vector, s));
        // The hit must lie strictly inside all three edges. A point exactly on an edge is
        // rejected, unlike in inside2D.
        if (!(Dot(Cross(Sub(t->a, h), Sub(t->b, h)), n) > kSegmentEpsilon)) continue;
        if (!(Dot(Cross(Sub(t->b, h), Sub(t->c, h)), n) > kSegmentEpsilon)) continue;
        if (!(Dot(Cross(Sub(t->c, h), Sub(t->a, h)), n) > kSegmentEpsilon)) continue;
        // The first hit in this call is taken whatever t the probe held before, so hits on
        // different pieces are not compared with each other.
        if (stored && !(s < probe->t)) continue;
        stored = true;
        probe->hitPoint = h;
        probe->faceNormal = n;
        VectorToAnglesLand(&n.x, &probe->angleX, &probe->angleZ);
        probe->flags = flags;
        probe->t = s;
    }
    return stored ? piece : nullptr;
}

// A hit on the preferred piece ends the search, even if another piece is closer. After that the
// first gathered piece that is hit wins, not the nearest.
ObjectNode* ProbeGroundAtPoint(GroundSegmentProbe* probe, ObjectNode* preferred) {
    if (preferred && SegmentHitsLandObject(probe, preferred, probe->flags)) return preferred;
    GatherGroundNearPoint(probe->origin.x, probe->origin.y, probe->origin.z, 5.0f);
    const float h = std::sqrt(probe->vector.x * probe->vector.x + probe->vector.z * probe->vector.z);
    for (int i = 0; i < GroundList.count; ++i) {
        const GroundListEntry& e = GroundList.entries[i];
        if (!e.object || e.object == preferred) continue;
        // Entries with an owner are first culled by horizontal distance: largest scale times model
        // radius, plus the segment's horizontal length, plus 1. Scale 2, radius 10 and length 4
        // give a limit of 25. A node without a model counts as radius 0.
        if (e.owner) {
            const ObjectNode* o = e.object;
            const float s = std::max({o->scale.x, o->scale.y, o->scale.z});
            const float radius = o->model ? static_cast<const Model*>(o->model)->radius : 0.0f;
            const float dx = o->position.x - probe->origin.x, dz = o->position.z - probe->origin.z;
            if (s * radius + h + 1.0f < std::sqrt(dx * dx + dz * dz)) continue;
        }
        if (ObjectNode* hit = SegmentHitsLandObject(probe, e.object, e.flags)) return hit;
    }
    return nullptr;
}

// ---- direct probes on a piece's root model ----

namespace {

// The triangles of a piece's root model placed as the piece stands, kept for
// the pieces probed lately: a piece is probed many times a pass and mostly
// stands still, and placing every vertex anew for each probe was the bulk of
// a probe's cost. An entry serves only a piece whose node (place, turn,
// scale, flags) and model are the ones it was made from, so a moved piece is
// placed again, with the same arithmetic as before.
struct PlacedRootModel {
    // Used only for comparison and never read through; the node's values are kept in the copy
    // below.
    const ObjectNode* piece = nullptr;
    ObjectNode node{};
    const Model* model = nullptr;
    const ModelMesh* meshes = nullptr;
    const Vec3* points = nullptr;
    uint32_t meshCount = 0, vertexCount = 0;
    bool used = false;
    std::vector<Vec3> corners; // three a triangle, in the walk's order
    // Narrows a probe to the triangles over or under its point, in the same
    // order; without it (a small or broken model) every triangle is walked.
    GroundGrid grid;
    bool gridded = false;
};
constexpr int kPlacedRootModels = 32;
PlacedRootModel PlacedRootModels[kPlacedRootModels];
// Slots are reused in turn, whether or not the oldest entry is still being matched.
int NextPlacedRootModel = 0;

// Compares raw bytes, so 0.0 and -0.0 count as different. That costs no more than placing the
// piece again.
bool SameNode(const ObjectNode& a, const ObjectNode& b) {
    return a.flags == b.flags && a.model == b.model && std::memcmp(&a.position, &b.position, sizeof a.position) == 0 &&
           std::memcmp(a.rotation, b.rotation, sizeof a.rotation) == 0 &&
           std::memcmp(&a.scale, &b.scale, sizeof a.scale) == 0;
}

// Checks the model's pointers and counts, not the vertices behind them. After vertices are edited
// in place the entry still matches until one of the Forget functions drops it.
bool Matches(const PlacedRootModel& e, const ObjectNode* piece, const Model* model) {
    return e.used && e.piece == piece && SameNode(e.node, *piece) && e.model == model && e.meshes == model->meshes &&
           e.points == model->points && e.meshCount == model->meshCount && e.vertexCount == model->vertexCount;
}

void PlaceRootModel(PlacedRootModel& e, const ObjectNode* piece, const Model* model) {
    e.piece = piece;
    e.node = *piece;
    e.model = model;
    e.meshes = model->meshes;
    e.points = model->points;
    e.meshCount = model->meshCount;
    e.vertexCount = model->vertexCount;
    e.used = true;
    e.corners.clear();
    Matrix m;
    // Calls issued later act on a vertex first: scale, then the X, Y and Z turns, then the
    // position. Each part is left out when the node's flags switch it off.
    kvLoadIdentity(&m);
    const uint32_t nf = piece->flags;
    if (!(nf & kNodeNoTranslate)) kvTranslate(&m, piece->position.x, piece->position.y, piece->position.z);
    if (!(nf & kNodeNoRotate)) {
        if (piece->rotation[2]) kvRotateZ(&m, piece->rotation[2]);
        if (piece->rotation[1]) kvRotateY(&m, piece->rotation[1]);
        if (piece->rotation[0]) kvRotateX(&m, piece->rotation[0]);
    }
    if (!(nf & kNodeNoScale)) kvScale(&m, piece->scale.x, piece->scale.y, piece->scale.z);
    // Shared between calls; StartPolygonReader sets it up anew for each mesh.
    static PolygonReader reader;
    for (uint32_t k = 0; k < model->meshCount; ++k) {
        StartPolygonReader(&reader, model, &model->meshes[k]);
        while (reader.polygonsLeft > 0) {
            int32_t winding;
            // Picks the least work the flags allow: the raw vertices, only the position added, or
            // the full matrix.
            if ((nf & kNodeNoTransform) == kNodeNoTransform) winding = ReadPolygonVerticesRaw(&reader);
            else if ((nf & (kNodeNoRotate | kNodeNoScale)) == (kNodeNoRotate | kNodeNoScale)) winding = ReadPolygonVerticesOffset(&reader, piece);
            else winding = ReadPolygonVerticesTransformed(&reader, &m);
            if (!reader.valid) continue;
            for (int32_t i = 0; i + 2 < reader.vertexCount; ++i) {
                Vec3 a = reader.vertices[i], b = reader.vertices[i + 1], c = reader.vertices[i + 2];
                // Neighbouring triangles of a strip have opposite corner order, so every second
                // one is swapped to make them face the same way. Five vertices with winding 0 give
                // 0-1-2, 1-3-2 and 2-3-4; winding 1 swaps the first and third instead.
                if ((i + winding) & 1) std::swap(b, c);
                e.corners.insert(e.corners.end(), {a, b, c});
            }
        }
    }
    e.gridded = BuildVerticalLineGrid(e.grid, e.corners);
}

// The returned reference points into the cache and holds only until its slot is filled again, so
// use it before probing other pieces.
const PlacedRootModel& PlacedRootModelOf(const ObjectNode* piece, const Model* model) {
    for (const PlacedRootModel& e : PlacedRootModels) {
        if (Matches(e, piece, model)) return e;
    }
    PlacedRootModel& e = PlacedRootModels[NextPlacedRootModel];
    NextPlacedRootModel = (NextPlacedRootModel + 1) % kPlacedRootModels;
    PlaceRootModel(e, piece, model);
    return e;
}

// Unlike the cached probes, this measures reach to the triangle's first corner alone. On a miss it
// clears found but leaves the coordinates as the caller set them.
int32_t probeRootModel(FloorCeilingProbe* probe, const ObjectNode* piece, float reachSq) {
    probe->floor.found = 0;
    probe->ceiling.found = 0;
    const Model* model = piece ? static_cast<const Model*>(piece->model) : nullptr;
    if (!model || !model->meshes || !model->points) return 0;
    const Vec3 p{probe->x, probe->y, probe->z};
    const PlacedRootModel& placed = PlacedRootModelOf(piece, model);
    const std::vector<Vec3>& corners = placed.corners;
    auto visit = [&](size_t i) {
        const Vec3 a = corners[i];
        if (land::LengthSq(Sub(a, p)) > reachSq) return;
        floorCeilingCandidate(probe, a, corners[i + 1], corners[i + 2], 0, false);
    };
    if (placed.gridded && GroundTriangleIndexInUse() && FiniteVec(p)) {
        // Grid entry k is triangle k, whose corners start at 3 * k.
        for (const uint32_t k : placed.grid.At(p.x, p.z)) visit(3 * size_t{k});
    } else {
        for (size_t i = 0; i + 2 < corners.size(); i += 3) visit(i);
    }
    return (probe->floor.found || probe->ceiling.found) ? 1 : 0;
}

} // namespace

void ForgetPlacedRootModels() {
    for (PlacedRootModel& e : PlacedRootModels) e.used = false;
}

// Looks at each entry without stopping at the first match: a piece that moved was placed again in
// another slot, so it can own several.
void ForgetPlacedRootModel(const ObjectNode* piece) {
    for (PlacedRootModel& e : PlacedRootModels) {
        if (e.used && e.piece == piece) e.used = false;
    }
}

// Tests the vertical line through the point. With infinite reach the corner distance rejects no
// finite triangle.
int32_t SphereHitsLandObject(FloorCeilingProbe* probe, ObjectNode* piece) {
    return probeRootModel(probe, piece, INFINITY);
}

// Size class 2, for example, drops triangles whose first corner is more than 101 units from the
// point.
int32_t ProbeLandObjectNear(FloorCeilingProbe* probe, ObjectNode* piece, uint32_t flags) {
    return probeRootModel(probe, piece, kSizeClassReachSq[(flags & kLandSizeClassMask) >> kLandSizeClassShift]);
}

// Probes each gathered piece by itself, then reports the lowest of their floors and the highest of
// their ceilings. Floors at 3 and 7 give 3. The radius only limits which pieces are gathered.
int32_t SphereTouchesGround(FloorCeilingProbe* probe, float radius) {
    GatherGroundNearPoint(probe->x, probe->y, probe->z, radius);
    bool anyFloor = false, anyCeiling = false;
    float lowestFloor = 0.0f, highestCeiling = 0.0f;
    for (int i = 0; i < GroundList.count; ++i) {
        const GroundListEntry& e = GroundList.entries[i];
        FloorCeilingProbe p{probe->x, probe->y, probe->z, {}, {}};
        if (!ProbeLandObjectNear(&p, e.object, e.flags)) continue;
        if (p.floor.found && (!anyFloor || p.floor.coordinate < lowestFloor)) {
            lowestFloor = p.floor.coordinate;
            anyFloor = true;
        }
        if (p.ceiling.found && (!anyCeiling || p.ceiling.coordinate > highestCeiling)) {
            highestCeiling = p.ceiling.coordinate;
            anyCeiling = true;
        }
    }
    // Only found and coordinate are filled in; flags, normal and angles are left alone. A side
    // with no hit gets coordinate 0, so found must be checked first.
    probe->floor.found = anyFloor ? 1 : 0;
    probe->floor.coordinate = lowestFloor;
    probe->ceiling.found = anyCeiling ? 1 : 0;
    probe->ceiling.coordinate = highestCeiling;
    return (anyFloor || anyCeiling) ? 1 : 0;
}
