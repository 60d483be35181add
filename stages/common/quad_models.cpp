#include "stages/common/quad_models.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int16_t kUvOne = 255;

void BoundingSphere(const std::vector<Vec3>& pts, Vec3& centre, float& radius) {
    Vec3 lo = pts[0], hi = pts[0];
    for (const Vec3& p : pts) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    centre = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    const float dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
    radius = std::sqrt(dx * dx + dy * dy + dz * dz) / 2;
}

} // namespace

Model* QuadModelStore::Grid(Vec3 origin, Vec3 along, Vec3 across, int rows, int cols, uint32_t texture,
                            uint32_t attributes) {
    std::vector<Vec3> pts;
    for (int i = 0; i <= rows; ++i) {
        for (int k = 0; k <= cols; ++k) {
            pts.push_back({origin.x + along.x * i + across.x * k, origin.y + along.y * i + across.y * k,
                           origin.z + along.z * i + across.z * k});
        }
    }
    std::vector<int16_t> polys, uv;
    const int row = cols + 1;
    for (int i = 0; i < rows; ++i) {
        for (int k = 0; k < cols; ++k) {
            const int v = i * row + k;
            polys.insert(polys.end(), {static_cast<int16_t>(v), static_cast<int16_t>(v + 1),
                                       static_cast<int16_t>(v + row), static_cast<int16_t>(v + row + 1)});
            uv.insert(uv.end(), {0, 0, 0, kUvOne, kUvOne, 0, kUvOne, kUvOne});
        }
    }
    points_.push_back(std::move(pts));
    polygons_.push_back(std::move(polys));
    uvs_.push_back(std::move(uv));
    materials_.push_back({0xFFFFFFFFu, 0, 0.0f, texture, attributes});
    ModelMesh mesh{};
    mesh.typeMaterial = static_cast<uint16_t>(kMeshQuads << 14);
    mesh.polygonCount = static_cast<uint16_t>(polygons_.back().size() / 4);
    mesh.polygons = polygons_.back().data();
    mesh.uvs = uvs_.back().data();
    meshes_.push_back(mesh);
    Model m{};
    m.points = points_.back().data();
    m.vertexCount = static_cast<uint32_t>(points_.back().size());
    m.meshes = &meshes_.back();
    m.meshCount = 1;
    m.materials = &materials_.back();
    m.materialCount = 1;
    BoundingSphere(points_.back(), m.center, m.radius);
    models_.push_back(m);
    return &models_.back();
}

ObjectNode* QuadModelStore::Node(Model* model, Vec3 position) {
    nodes_.push_back(ObjectNode{0, model, position, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr});
    return &nodes_.back();
}

void QuadModelStore::AddLand(std::vector<LandEntry>& entries, Model* model, uint32_t flags) {
    entries.push_back(LandEntry{model->center.x, model->center.y, model->center.z, model->radius, 0, 0, Node(model), 0, flags});
}
