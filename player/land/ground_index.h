#pragma once
// Uniform grids over the triangles of one cached ground piece, built when the
// piece's triangles are prepared. They only narrow the search: every query
// hands back triangles in the order of the piece's chain (ascending rank),
// and the probes run their own tests on them, so a probe finds exactly what
// walking the whole chain finds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/kv/math.h"

struct GroundTriangle;
struct GroundCacheRecord;

// One grid over a plane (u, v): for each cell, the ranks of the triangles
// whose padded bounds touch it, ascending.
struct GroundGrid {
    float u0 = 0.0f, v0 = 0.0f; // lower corner
    float cellsPerUnit = 0.0f;
    int32_t nu = 0, nv = 0;
    std::vector<uint32_t> cellStart; // nu * nv + 1
    std::vector<uint32_t> ranks;

    // A cell number is monotonic in the coordinate, so a point inside a
    // triangle's bounds always falls into a cell the triangle is listed in.
    int32_t CellU(float u) const { return Cell((u - u0) * cellsPerUnit, nu); }
    int32_t CellV(float v) const { return Cell((v - v0) * cellsPerUnit, nv); }
    // The ranks listed in the cell that holds (u, v); u and v finite.
    std::span<const uint32_t> At(float u, float v) const;
    // The ranks of every cell over [ulo, uhi] x [vlo, vhi], appended in no order.
    void Collect(float ulo, float uhi, float vlo, float vhi, std::vector<uint32_t>& out) const;

private:
    static int32_t Cell(float scaled, int32_t count) {
        return static_cast<int32_t>(std::clamp(std::floor(scaled), 0.0f, static_cast<float>(count - 1)));
    }
};

// The planes a line along one axis crosses: a vertical line is tested on
// XZ, a line along z on XY, one along x on YZ.
enum GroundPlane { kGroundPlaneXZ, kGroundPlaneXY, kGroundPlaneYZ, kGroundPlaneCount };

struct GroundTriangleIndex {
    bool built = false;
    std::vector<GroundTriangle*> byRank; // the chain, in order
    std::vector<float> centroidZ;        // by rank, ascending
    // Triangle bounds on each plane; a triangle too steep for a line along
    // the plane's third axis to cross it is not listed on that plane.
    GroundGrid planes[kGroundPlaneCount];
    GroundGrid centroids;                // centroids on XZ
    float largestRadius = 0.0f;          // of any triangle's bounding sphere

    // Builds over the chain from first; leaves built false (the callers then
    // walk the chain) when a triangle has a coordinate that is not finite.
    void Build(GroundTriangle* first);
    void Clear();
    // The rank range [lo, hi) of the centroids with z in (zmin, zmax).
    void CentroidRange(float zmin, float zmax, uint32_t* lo, uint32_t* hi) const;
};

// A grid on XZ over triangles given as three corners each, for the probes
// of a vertical line through them: ranks are triangle numbers. Leaves the
// grid empty and returns false (the caller then walks every triangle) for
// fewer triangles than pay for a grid, or a corner that is not finite.
bool BuildVerticalLineGrid(GroundGrid& grid, std::span<const Vec3> corners);

// The index of a cached piece, or null when its chain must be walked.
const GroundTriangleIndex* GroundIndexOfRecord(const GroundCacheRecord* r);

// Whether the probes consult the grids. On by default; comparisons of the
// grids against the plain walk switch it off.
void UseGroundTriangleIndex(bool on);
bool GroundTriangleIndexInUse();

inline bool FiniteVec(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
