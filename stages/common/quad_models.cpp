/*
 * Builds quad-grid models and keeps every part they point to. Grid stores the arrays first, then
 * the mesh and model that refer to them; Node and AddLand wrap a finished model for drawing and
 * for land. The pointers handed out stay good only as long as the store does.
 */
#include "stages/common/quad_models.h"

#include "stages/common/box_models.h"

Model* QuadModelStore::Grid(Vec3 origin, Vec3 along, Vec3 across, int rows, int cols, uint32_t texture,
                            uint32_t attributes) {
    box_models::QuadGridMesh grid = box_models::MakeQuadGrid(origin, along, across, rows, cols);
    // Adding at the end of a deque leaves its earlier elements in place, so the pointers taken
    // below survive later calls.
    points_.push_back(std::move(grid.points));
    polygons_.push_back(std::move(grid.polygons));
    uvs_.push_back(std::move(grid.uvs));
    materials_.push_back({0xFFFFFFFFu, 0, 0.0f, texture, attributes});
    ModelMesh mesh{};
    mesh.typeMaterial = static_cast<uint16_t>(kMeshQuads << 14);
    // Four point indices make a quad, so a 2 by 3 grid has 24 indices and a count of 6.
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
    box_models::BoundingSphere(points_.back(), m.center, m.radius);
    models_.push_back(m);
    return &models_.back();
}

ObjectNode* QuadModelStore::Node(Model* model, Vec3 position) {
    nodes_.push_back(ObjectNode{0, model, position, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr});
    return &nodes_.back();
}

void QuadModelStore::AddLand(std::vector<LandEntry>& entries, Model* model, uint32_t flags) {
    // The node stands at the default zero position, so the model's own centre can serve directly
    // as the entry's centre.
    entries.push_back(LandEntry{model->center.x, model->center.y, model->center.z, model->radius, 0, 0,
                                Node(model), 0, flags});
}
