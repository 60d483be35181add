#include "player/land/ground_index.h"

#include <algorithm>
#include <cmath>

#include "player/land/ground_cache.h"
#include "player/land/land_math.h"

namespace {

bool IndexOn = true;

// Pieces of fewer triangles are walked: a grid would cost more than it saves.
constexpr size_t kSmallestIndexed = 32;

// Grids never grow past this many cells a side, nor list a triangle in more
// cells than this many per triangle on average (coarser cells instead).
constexpr int32_t kMaxCellsPerSide = 1024;
constexpr size_t kListingsPerTriangle = 24;

struct Bounds {
    float ulo, uhi, vlo, vhi;
};

// Bounds of a triangle on a plane, widened a little: rounding in the probes'
// inside tests must never accept a point that the grid left out.
// (Pairwise: the list forms of min and max cost a third of a rebuild under
// the sanitizers.)
Bounds padded(float u0, float u1, float u2, float v0, float v1, float v2) {
    Bounds b{std::min(std::min(u0, u1), u2), std::max(std::max(u0, u1), u2), std::min(std::min(v0, v1), v2),
             std::max(std::max(v0, v1), v2)};
    const float size = std::max(std::max(std::fabs(b.ulo), std::fabs(b.uhi)), std::max(std::fabs(b.vlo), std::fabs(b.vhi)));
    const float pad = 1e-3f + size * 1e-4f;
    return {b.ulo - pad, b.uhi + pad, b.vlo - pad, b.vhi + pad};
}

// The cells an item's bounds cover, inclusive.
struct CellRange {
    int32_t ulo, uhi, vlo, vhi;
    size_t Count() const { return static_cast<size_t>(uhi - ulo + 1) * static_cast<size_t>(vhi - vlo + 1); }
};

CellRange cellsOf(const GroundGrid& g, const Bounds& b) {
    return {g.CellU(b.ulo), g.CellU(b.uhi), g.CellV(b.vlo), g.CellV(b.vhi)};
}

void build(GroundGrid& g, const std::vector<Bounds>& items, const std::vector<uint32_t>& ranks) {
    g.cellStart.clear();
    g.ranks.clear();
    g.u0 = g.v0 = 0.0f;
    g.cellsPerUnit = 0.0f;
    g.nu = g.nv = 1;
    if (items.empty()) {
        g.cellStart.assign(2, 0);
        return;
    }
    Bounds all = items[0];
    for (const Bounds& b : items) {
        all = {std::min(all.ulo, b.ulo), std::max(all.uhi, b.uhi), std::min(all.vlo, b.vlo), std::max(all.vhi, b.vhi)};
    }
    const double w = static_cast<double>(all.uhi) - all.ulo, h = static_cast<double>(all.vhi) - all.vlo;
    const double n = static_cast<double>(items.size());
    double size = std::max({std::sqrt(w * h / n), std::max(w, h) / kMaxCellsPerSide, 1e-3});
    g.u0 = all.ulo;
    g.v0 = all.vlo;
    // Each item's cells, worked out once for the grid size chosen: pieces
    // that move are built again every pass.
    static std::vector<CellRange> covered;
    for (;;) {
        g.cellsPerUnit = static_cast<float>(1.0 / size);
        g.nu = static_cast<int32_t>(std::min<double>(kMaxCellsPerSide, std::floor(w / size) + 1));
        g.nv = static_cast<int32_t>(std::min<double>(kMaxCellsPerSide, std::floor(h / size) + 1));
        covered.clear();
        size_t listings = 0;
        for (const Bounds& b : items) listings += covered.emplace_back(cellsOf(g, b)).Count();
        if (listings <= kListingsPerTriangle * items.size() + 4096) break;
        size *= 2.0;
    }
    const size_t cells = static_cast<size_t>(g.nu) * static_cast<size_t>(g.nv);
    g.cellStart.assign(cells + 1, 0);
    for (const CellRange& c : covered) {
        for (int32_t v = c.vlo; v <= c.vhi; ++v) {
            for (int32_t u = c.ulo; u <= c.uhi; ++u) ++g.cellStart[static_cast<size_t>(v) * g.nu + u + 1];
        }
    }
    for (size_t c = 0; c < cells; ++c) g.cellStart[c + 1] += g.cellStart[c];
    g.ranks.resize(g.cellStart[cells]);
    static std::vector<uint32_t> fill;
    fill.assign(g.cellStart.begin(), g.cellStart.end() - 1);
    // Items come in ascending rank, so every cell's list does too.
    for (size_t i = 0; i < items.size(); ++i) {
        const CellRange& c = covered[i];
        for (int32_t v = c.vlo; v <= c.vhi; ++v) {
            for (int32_t u = c.ulo; u <= c.uhi; ++u) g.ranks[fill[static_cast<size_t>(v) * g.nu + u]++] = ranks[i];
        }
    }
}

// The probes skip a triangle whose normal lies this close to a plane
// (the same test on the same product), so the grids leave it out.
constexpr float kUprightLimit = 0.0001f;

} // namespace

std::span<const uint32_t> GroundGrid::At(float u, float v) const {
    const size_t cell = static_cast<size_t>(CellV(v)) * nu + CellU(u);
    return {ranks.data() + cellStart[cell], ranks.data() + cellStart[cell + 1]};
}

void GroundGrid::Collect(float ulo, float uhi, float vlo, float vhi, std::vector<uint32_t>& out) const {
    const int32_t u1 = CellU(uhi), v1 = CellV(vhi);
    for (int32_t v = CellV(vlo); v <= v1; ++v) {
        const size_t row = static_cast<size_t>(v) * nu;
        out.insert(out.end(), ranks.begin() + cellStart[row + CellU(ulo)], ranks.begin() + cellStart[row + u1 + 1]);
    }
}

void GroundTriangleIndex::Clear() {
    built = false;
    byRank.clear();
    centroidZ.clear();
    largestRadius = 0.0f;
}

void GroundTriangleIndex::Build(GroundTriangle* first) {
    Clear();
    for (GroundTriangle* t = first; t; t = t->next) {
        if (!FiniteVec(t->a) || !FiniteVec(t->b) || !FiniteVec(t->c) || !FiniteVec(t->centroid) ||
            !std::isfinite(t->radiusSq)) {
            Clear();
            return;
        }
        byRank.push_back(t);
        centroidZ.push_back(t->centroid.z);
        largestRadius = std::max(largestRadius, std::sqrt(t->radiusSq));
    }
    if (byRank.size() < kSmallestIndexed || !std::is_sorted(centroidZ.begin(), centroidZ.end())) {
        Clear();
        return;
    }
    // Kept from build to build: pieces rebuilt every pass allocate nothing.
    static std::vector<Bounds> items[kGroundPlaneCount];
    static std::vector<uint32_t> ranks[kGroundPlaneCount];
    static std::vector<Bounds> centres;
    static std::vector<uint32_t> allRanks;
    for (int plane = 0; plane < kGroundPlaneCount; ++plane) {
        items[plane].clear();
        ranks[plane].clear();
    }
    centres.clear();
    allRanks.clear();
    for (uint32_t k = 0; k < byRank.size(); ++k) {
        const GroundTriangle& t = *byRank[k];
        const Vec3 n = land::Cross(land::Sub(t.b, t.a), land::Sub(t.c, t.a));
        if (n.y * n.y >= kUprightLimit) {
            items[kGroundPlaneXZ].push_back(padded(t.a.x, t.b.x, t.c.x, t.a.z, t.b.z, t.c.z));
            ranks[kGroundPlaneXZ].push_back(k);
        }
        if (n.z * n.z >= kUprightLimit) {
            items[kGroundPlaneXY].push_back(padded(t.a.x, t.b.x, t.c.x, t.a.y, t.b.y, t.c.y));
            ranks[kGroundPlaneXY].push_back(k);
        }
        if (n.x * n.x >= kUprightLimit) {
            items[kGroundPlaneYZ].push_back(padded(t.a.y, t.b.y, t.c.y, t.a.z, t.b.z, t.c.z));
            ranks[kGroundPlaneYZ].push_back(k);
        }
        centres.push_back({t.centroid.x, t.centroid.x, t.centroid.z, t.centroid.z});
        allRanks.push_back(k);
    }
    for (int plane = 0; plane < kGroundPlaneCount; ++plane) build(planes[plane], items[plane], ranks[plane]);
    build(centroids, centres, allRanks);
    built = true;
}

void GroundTriangleIndex::CentroidRange(float zmin, float zmax, uint32_t* lo, uint32_t* hi) const {
    *lo = static_cast<uint32_t>(std::upper_bound(centroidZ.begin(), centroidZ.end(), zmin) - centroidZ.begin());
    const auto end = std::lower_bound(centroidZ.begin(), centroidZ.end(), zmax);
    *hi = std::max(*lo, static_cast<uint32_t>(end - centroidZ.begin()));
}

bool BuildVerticalLineGrid(GroundGrid& grid, std::span<const Vec3> corners) {
    grid = GroundGrid{};
    const size_t count = corners.size() / 3;
    if (count < kSmallestIndexed) return false;
    static std::vector<Bounds> items;
    static std::vector<uint32_t> ranks;
    items.clear();
    ranks.clear();
    for (uint32_t k = 0; k < count; ++k) {
        const Vec3 a = corners[3 * k], b = corners[3 * k + 1], c = corners[3 * k + 2];
        if (!FiniteVec(a) || !FiniteVec(b) || !FiniteVec(c)) {
            grid = GroundGrid{};
            return false;
        }
        const Vec3 n = land::Cross(land::Sub(b, a), land::Sub(c, a));
        if (n.y * n.y < kUprightLimit) continue;
        items.push_back(padded(a.x, b.x, c.x, a.z, b.z, c.z));
        ranks.push_back(k);
    }
    build(grid, items, ranks);
    return true;
}

void UseGroundTriangleIndex(bool on) { IndexOn = on; }
bool GroundTriangleIndexInUse() { return IndexOn; }
