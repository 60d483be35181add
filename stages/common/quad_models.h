#pragma once
// Flat quad-grid models built by a stage's own data: one textured material
// each, kept for the program's life in containers whose elements never
// move, with object nodes to draw them and land entries to stand on them.
#include <cstdint>
#include <deque>
#include <vector>

#include "core/bind/land_records.h"
#include "platform/kv/math.h"
#include "platform/kv/model.h"

class QuadModelStore {
public:
    // A grid of (rows + 1) x (cols + 1) points, p(i, k) = origin + i along +
    // k across, each quad showing the whole texture.
    Model* Grid(Vec3 origin, Vec3 along, Vec3 across, int rows, int cols, uint32_t texture, uint32_t attributes);
    ObjectNode* Node(Model* model, Vec3 position = {0, 0, 0});
    // A land entry for the model, in the given list.
    void AddLand(std::vector<LandEntry>& entries, Model* model, uint32_t flags);

private:
    std::deque<std::vector<Vec3>> points_;
    std::deque<std::vector<int16_t>> polygons_;
    std::deque<std::vector<int16_t>> uvs_;
    std::deque<ModelMesh> meshes_;
    std::deque<ModelMaterial> materials_;
    std::deque<Model> models_;
    std::deque<ObjectNode> nodes_;
};
