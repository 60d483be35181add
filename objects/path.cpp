/*
 * Answers questions about paths made of points joined by straight segments, each point storing the
 * length to the next and two angles. One direction turns a distance along the path into a
 * position, up vectors and a heading; the other finds the path point nearest to a position and its
 * distance. Both walk the segments from the start and add up stored lengths, so the cost grows
 * with the number of points. Open paths stop at their ends, while other kinds wrap round.
 */
#include "objects/path.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "platform/kv/vector.h"

namespace {

// Signed turn from a to b, the short way round: from 0xFF00 to 0x0100 it is 0x0200, not a turn
// back through almost the full circle.
int32_t angleDiff(int32_t a, int32_t b) { return static_cast<int16_t>(static_cast<uint16_t>(b - a)); }

// A stored length of 0 counts as 1, so the division in GetPathPosition cannot be by zero.
float segmentLength(const PathPoint& p) { return p.length == 0.0f ? 1.0f : p.length; }

Vec3 pointPosition(const PathPoint& p) { return {p.x, p.y, p.z}; }

// a - b x floor(a / b): a value in [0, b); 0 for b = 0.
float wrapDistance(float a, float b) { return b == 0.0f ? 0.0f : a - b * std::floor(a / b); }

} // namespace

// The result has unit length for any angles. Both angles 0 give straight up, and a quarter turn of
// angleZ alone gives (-1, 0, 0).
Vec3 PathUpVector(int32_t angleX, int32_t angleZ) {
    return {-kvSin(angleZ) * kvCos(angleX), kvCos(angleZ) * kvCos(angleX), kvSin(angleX)};
}

// Fills two entries: the ends of the segment starting at point i. Each end's angle lies halfway
// between the points on either side, so neighbouring segments agree where they meet. Angles 0,
// 0x1000 and 0x3000 give ends of 0x0800 and 0x2000.
void GetPathNeighbourPoints(const PathData* path, int32_t i, PathNeighbourPoint* out) {
    const int32_t count = path->pointCount;
    int32_t prev = i - 1, next = i + 1;
    // An open path reuses its end point as the missing neighbour; other kinds take the point at
    // the opposite end.
    if (path->kind == kPathOpen) {
        if (prev < 0) prev = 0;
        else if (next >= count) next = count - 1;
    } else {
        if (prev < 0) prev = count - 1;
        else if (next >= count) next = 0;
    }
    const PathPoint& p = path->points[prev];
    const PathPoint& c = path->points[i];
    const PathPoint& n = path->points[next];
    out[0].angleX = p.angleX + (angleDiff(p.angleX, c.angleX) >> 1);
    out[0].angleZ = p.angleZ + (angleDiff(p.angleZ, c.angleZ) >> 1);
    out[0].position = pointPosition(c);
    out[1].angleX = c.angleX + (angleDiff(c.angleX, n.angleX) >> 1);
    out[1].angleZ = c.angleZ + (angleDiff(c.angleZ, n.angleZ) >> 1);
    out[1].position = pointPosition(n);
}

// Returns 0 for an empty path, or for a distance outside an open one, leaving the sample
// untouched. On other kinds the wrapped distance is also written back to the sample.
int32_t GetPathPosition(const PathData* path, PathSample* sample) {
    if (!path || !path->points || path->pointCount == 0) return 0;
    float distance = sample->distance;
    if (path->kind == kPathOpen) {
        if (distance * 0.001f < 0.0f || distance * 0.001f > path->totalLength * 0.001f) return 0;
    } else {
        distance = wrapDistance(distance, path->totalLength);
        sample->distance = distance;
    }
    const int32_t count = path->pointCount;
    float cum = 0.0f;
    int32_t i = 0;
    // Stops at the last point at the latest, so i remains a valid index. A distance exactly on a
    // joint belongs to the segment that starts there.
    for (; i < count - 1; ++i) {
        const float len = segmentLength(path->points[i]);
        if (cum + len > distance) break;
        cum += len;
    }
    PathNeighbourPoint ends[2];
    GetPathNeighbourPoints(path, i, ends);
    // Share of the segment already covered: with lengths 10, 20 and 30, distance 25 gives i = 1,
    // cum = 10 and f = 0.75.
    const float f = (distance - cum) / segmentLength(path->points[i]);
    const PathPoint& p = path->points[i];
    // The plain angles jump at each point, while the smooth ones below blend along the segment.
    sample->angleX = p.angleX;
    sample->angleZ = p.angleZ;
    sample->smoothAngleX = ends[0].angleX + static_cast<int32_t>(static_cast<float>(angleDiff(ends[0].angleX, ends[1].angleX)) * f);
    sample->smoothAngleZ = ends[0].angleZ + static_cast<int32_t>(static_cast<float>(angleDiff(ends[0].angleZ, ends[1].angleZ)) * f);
    const Vec3 a = ends[0].position, b = ends[1].position;
    const Vec3 d{b.x - a.x, b.y - a.y, b.z - a.z};
    sample->position = {a.x + d.x * f, a.y + d.y * f, a.z + d.z * f};
    sample->position2 = sample->position;
    sample->up = PathUpVector(sample->angleX, sample->angleZ);
    sample->smoothUp = PathUpVector(sample->smoothAngleX, sample->smoothAngleZ);
    sample->direction = d;
    NormalizeVector(&sample->direction);
    return 1;
}

// Here a distance exactly on a joint belongs to the segment that ends there, unlike in
// GetPathPosition: with lengths 10 and 20, distance 10 gives index 0. Beyond the summed lengths
// the index equals pointCount.
int32_t FindPathSegmentAtDistance(const PathData* path, float distance, uint32_t* index) {
    if (!path || path->pointCount == 0) return 0;
    float sum = 0.0f;
    uint32_t i = 0;
    for (; i < path->pointCount; ++i) {
        sum += path->points[i].length;
        if (distance <= sum) break;
    }
    *index = i;
    return 1;
}

// Sums the segments before point i, so point 0 gives 0, and with lengths 10, 20 and 30 point 2
// gives 30.
int32_t GetPathDistanceToPoint(const PathData* path, uint32_t i, float* distance) {
    if (!path || i >= path->pointCount) return 0;
    float sum = 0.0f;
    for (uint32_t k = 0; k < i; ++k) sum += path->points[k].length;
    *distance = sum;
    return 1;
}

// Negative when c lies behind a as seen looking towards b.
float SegmentDirDot(const float* a, const float* b, const float* c) {
    return (b[0] - a[0]) * (c[0] - a[0]) + (b[1] - a[1]) * (c[1] - a[1]) + (b[2] - a[2]) * (c[2] - a[2]);
}

float PointSegmentDistance(const float* point, const float* a, const float* b, float* nearest) {
    Vec3 n;
    // The two tests catch points before a and beyond b, where the nearest place is the end itself.
    // Only between them does the foot on the endless line lie on the segment.
    if (SegmentDirDot(a, b, point) < 0.0f) {
        n = {a[0], a[1], a[2]};
    } else if (SegmentDirDot(b, a, point) < 0.0f) {
        n = {b[0], b[1], b[2]};
    } else {
        const Vec3 p{point[0], point[1], point[2]};
        const KvLine line{{a[0], a[1], a[2]}, {b[0] - a[0], b[1] - a[1], b[2] - a[2]}};
        kvPointToLineDistance(&p, &line, &n);
    }
    if (nearest) {
        nearest[0] = n.x;
        nearest[1] = n.y;
        nearest[2] = n.z;
    }
    const float dx = point[0] - n.x, dy = point[1] - n.y, dz = point[2] - n.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Both outputs are optional. The result is the distance to the path, but also 0 when there is no
// path or no points, so 0 alone does not prove contact.
float FindNearestPathPoint(const PathData* path, const float* position, float* nearest, float* pathDistance) {
    if (!path || !path->points) return 0.0f;
    const int32_t count = path->pointCount;
    // A looping path has one more segment, from the last point back to the first; the modulo below
    // supplies its end.
    const int32_t segments = path->kind == kPathLooping ? count : count - 1;
    float cum = 0.0f;
    float best = 0.0f;
    bool any = false;
    for (int32_t j = 0; j < segments; ++j) {
        const PathPoint& s = path->points[j];
        const PathPoint& e = path->points[(j + 1) % count];
        const float a[3] = {s.x, s.y, s.z};
        const float b[3] = {e.x, e.y, e.z};
        // Kept locally because the path distance needs it even when the caller passes no nearest.
        float n[3];
        const float d = PointSegmentDistance(position, a, b, n);
        if (cum == 0.0f || !any || d < best) {
            best = d;
            any = true;
            if (nearest) {
                nearest[0] = n[0];
                nearest[1] = n[1];
                nearest[2] = n[2];
            }
            if (pathDistance) {
                // Stored lengths of the earlier segments plus the straight distance from this
                // segment's start to the nearest point.
                const float dx = n[0] - a[0], dy = n[1] - a[1], dz = n[2] - a[2];
                *pathDistance = cum + std::sqrt(dx * dx + dy * dy + dz * dz);
            }
        }
        cum += s.length;
    }
    return best;
}
