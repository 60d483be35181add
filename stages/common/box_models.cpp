/*
 * Builds simple textured models, nodes and still actions at run time. The shape functions make
 * points and quad indices, and QuadModel moves these into a store that lasts as long as the
 * program and links a model to them. Callers get plain pointers into that store and must not free
 * them. Each call adds new entries, even for a shape built before, so these belong in set-up and
 * not in a per-frame path.
 */
#include "stages/common/box_models.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include "platform/kv/model.h"

namespace box_models {

namespace {

constexpr uint32_t kMaterialAttributes = kMatTextured | kMatNoLighting;
constexpr int16_t kUvOne = 255;

// Containers whose elements never move.
struct Store {
    std::deque<std::vector<Vec3>> points;
    std::deque<std::vector<int16_t>> polygons;
    std::deque<std::vector<int16_t>> uvs;
    std::deque<ModelMesh> meshes;
    std::deque<ModelMaterial> materials;
    std::deque<Model> models;
    std::deque<ObjectNode> nodes;
    std::deque<std::array<MotionKeyVector, 2>> keys;
    std::deque<std::vector<MotionKeyEntry>> keyRecords;
    std::deque<Motion> motions;
    std::deque<Action> actions;
};
// Created on first use, so it is ready even when called from another file's static set-up. Nothing
// is removed from it, and growing a deque at its end leaves the addresses already handed out
// valid.
Store& store() {
    static Store s;
    return s;
}

// Takes four indices and four texture coordinate pairs per quad. The points must not be empty,
// since the bounding sphere starts from the first one.
Model* QuadModel(std::vector<Vec3> pts, std::vector<int16_t> polys, std::vector<int16_t> uv,
                 uint32_t texture) {
    Store& s = store();
    s.points.push_back(std::move(pts));
    s.polygons.push_back(std::move(polys));
    s.uvs.push_back(std::move(uv));
    s.materials.push_back({0xFFFFFFFFu, 0, 0.0f, texture, kMaterialAttributes});
    ModelMesh mesh{};
    // The mesh type sits in the top two bits; the rest stay zero for material 0, the one material
    // the model has.
    mesh.typeMaterial = static_cast<uint16_t>(kMeshQuads << 14);
    mesh.polygonCount = static_cast<uint16_t>(s.polygons.back().size() / 4);
    mesh.polygons = s.polygons.back().data();
    mesh.uvs = s.uvs.back().data();
    s.meshes.push_back(mesh);
    Model m{};
    const std::vector<Vec3>& p = s.points.back();
    m.points = s.points.back().data();
    m.vertexCount = static_cast<uint32_t>(p.size());
    m.meshes = &s.meshes.back();
    m.meshCount = 1;
    m.materials = &s.materials.back();
    m.materialCount = 1;
    BoundingSphere(p, m.center, m.radius);
    s.models.push_back(m);
    return &s.models.back();
}

} // namespace

// `along` and `across` are the steps of one cell, not the whole extent. Two rows of three columns
// give 3 * 4 = 12 points and 6 quads, the first being 0, 1, 4, 5. Indices are 16-bit signed, so a
// grid must stay within 32768 points.
QuadGridMesh MakeQuadGrid(Vec3 origin, Vec3 along, Vec3 across, int rows, int cols) {
    QuadGridMesh grid;
    for (int i = 0; i <= rows; ++i) {
        for (int k = 0; k <= cols; ++k) {
            grid.points.push_back({origin.x + along.x * i + across.x * k,
                                   origin.y + along.y * i + across.y * k,
                                   origin.z + along.z * i + across.z * k});
        }
    }
    const int row = cols + 1;
    for (int i = 0; i < rows; ++i) {
        for (int k = 0; k < cols; ++k) {
            const int v = i * row + k;
            // The corners go in strip order, zigzag across the cell and not around its edge. The
            // texture's first coordinate runs with `along` and its second with `across`.
            grid.polygons.insert(grid.polygons.end(),
                                 {static_cast<int16_t>(v), static_cast<int16_t>(v + 1),
                                  static_cast<int16_t>(v + row), static_cast<int16_t>(v + row + 1)});
            grid.uvs.insert(grid.uvs.end(), {0, 0, 0, kUvOne, kUvOne, 0, kUvOne, kUvOne});
        }
    }
    return grid;
}

// Point 0 is the top and the rings follow downwards, the last at height 0. With three rings they
// stand at 60, 30 and 0 degrees of elevation.
std::vector<Vec3> DomePoints(float radius, int rings, int ringPoints) {
    std::vector<Vec3> pts{{0.0f, radius, 0.0f}};
    for (int r = 1; r <= rings; ++r) {
        const float up = 1.5707964f * static_cast<float>(rings - r) / static_cast<float>(rings);
        for (int j = 0; j < ringPoints; ++j) {
            const float around = 6.2831855f * static_cast<float>(j) / static_cast<float>(ringPoints);
            pts.push_back({radius * std::cos(up) * std::cos(around), radius * std::sin(up), radius * std::cos(up) * std::sin(around)});
        }
    }
    return pts;
}

// Must match the order DomePoints writes. The remainder closes the ring: with 8 points per ring,
// ring 2 gives 9 for both j = 0 and j = 8.
int16_t DomePointIndex(int ring, int j, int ringPoints) {
    return static_cast<int16_t>(ring == 0 ? 0 : 1 + (ring - 1) * ringPoints + j % ringPoints);
}

// Takes the middle and half the diagonal of the bounding box, which holds all the points but may
// be larger than the tightest sphere. A box of half-widths 10 and height 20 gives centre (0, 10,
// 0) and radius about 17.3.
void BoundingSphere(const std::vector<Vec3>& points, Vec3& centre, float& radius) {
    Vec3 lo = points[0], hi = points[0];
    for (const Vec3& v : points) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    centre = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    const float dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
    radius = std::sqrt(dx * dx + dy * dy + dz * dz) / 2;
}

Model* QuadGrid(Vec3 origin, Vec3 along, Vec3 across, int rows, int cols, uint32_t texture) {
    QuadGridMesh grid = MakeQuadGrid(origin, along, across, rows, cols);
    return QuadModel(std::move(grid.points), std::move(grid.polygons), std::move(grid.uvs), texture);
}

// hx and hz are half-widths, while h is the full height up from y = 0. Bits 0, 1 and 2 of a
// corner's number pick +x, the top and +z, so corner 5 is (hx, 0, hz).
Model* Box(float hx, float h, float hz, uint32_t texture) {
    std::vector<Vec3> pts;
    for (int i = 0; i < 8; ++i)
        pts.push_back({i & 1 ? hx : -hx, i & 2 ? h : 0.0f, i & 4 ? hz : -hz});
    // All six faces wind the same way as seen from outside; reordering one alone would turn it
    // against the others.
    const int16_t faces[6][4] = {{2, 3, 6, 7}, {0, 4, 1, 5}, {0, 2, 4, 6},
                                 {1, 5, 3, 7}, {0, 1, 2, 3}, {4, 6, 5, 7}};
    std::vector<int16_t> polys, uv;
    for (const auto& f : faces) {
        polys.insert(polys.end(), f, f + 4);
        uv.insert(uv.end(), {0, 0, 0, kUvOne, kUvOne, 0, kUvOne, kUvOne});
    }
    return QuadModel(std::move(pts), std::move(polys), std::move(uv), texture);
}

Model* Quads(std::vector<Vec3> points, std::vector<int16_t> quads, uint32_t texture) {
    std::vector<int16_t> uv;
    // Counts whole quads, as QuadModel does, so one to three left-over indices are ignored.
    for (size_t q = 0; q < quads.size() / 4; ++q) uv.insert(uv.end(), {0, 0, 0, kUvOne, kUvOne, 0, kUvOne, kUvOne});
    return QuadModel(std::move(points), std::move(quads), std::move(uv), texture);
}

// In the top ring the first two corners are both point 0, so each quad there closes to a triangle.
// The dome has no floor.
Model* Dome(float radius, int rings, int ringPoints, uint32_t texture) {
    std::vector<Vec3> pts = DomePoints(radius, rings, ringPoints);
    std::vector<int16_t> quads;
    for (int ring = 0; ring < rings; ++ring) {
        for (int j = 0; j < ringPoints; ++j)
            quads.insert(quads.end(), {DomePointIndex(ring, j, ringPoints), DomePointIndex(ring, j + 1, ringPoints),
                                       DomePointIndex(ring + 1, j, ringPoints),
                                       DomePointIndex(ring + 1, j + 1, ringPoints)});
    }
    return Quads(std::move(pts), std::move(quads), texture);
}

ObjectNode* NodeOf(Model* model) {
    store().nodes.push_back(ObjectNode{0, model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr});
    return &store().nodes.back();
}

ObjectNode* BoxNode(float hx, float h, float hz, uint32_t texture) {
    return NodeOf(Box(hx, h, hz, texture));
}

// The nodes a motion's walk visits from this one: it, its siblings and all
// their children.
uint32_t WalkedNodes(const ObjectNode* node) {
    // Siblings are looped over and children recursed into: a node with two children and one
    // sibling counts 4, and null counts 0.
    uint32_t n = 0;
    for (; node != nullptr; node = node->sibling) n += 1 + WalkedNodes(node->child);
    return n;
}

// Two equal keys at the first and last frame hold the first node at position zero. `frames` must
// be at least 1, as frames - 1 is unsigned and would wrap.
Action* StillAction(ObjectNode* node, uint32_t frames) {
    Store& s = store();
    auto& keys = s.keys.emplace_back();
    keys[0] = {0, 0.0f, 0.0f, 0.0f};
    keys[1] = {frames - 1, 0.0f, 0.0f, 0.0f};
    // Each walked node reads its own pair of key records: the first node's
    // hold the still key, the others' are empty, so they keep their own pose.
    auto& record = s.keyRecords.emplace_back(2 * std::max<uint32_t>(1, WalkedNodes(node)), MotionKeyEntry{});
    // The pair's first record holds the key list and the second its length, which is why two
    // records are filled for one node.
    record[0].list = keys.data();
    record[1].count = keys.size();
    Motion& motion = s.motions.emplace_back(Motion{record.data(), frames, kKeyPosition, 1});
    return &s.actions.emplace_back(Action{node, &motion});
}

} // namespace box_models
