#include "core/draw/stand_in_models.h"

#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"

namespace stand_in {

namespace {

// Unlit and untextured: the box shows its material's colour as it is.
constexpr uint32_t kMaterialAttributes = kMatNoLighting;

// Containers whose elements never move.
struct Store {
    std::deque<std::array<Vec3, 8>> points;
    std::deque<std::array<int16_t, 24>> polygons;
    std::deque<std::vector<ModelMaterial>> materials;
    std::deque<ModelMesh> meshes;
    std::deque<Model> models;
    std::deque<ObjectNode> nodes;
    std::deque<Motion> motions;
    std::deque<Action> actions;
    std::deque<std::vector<ObjectNode*>> partLists;
    // One blank texture, so that drawing takes the list as loaded; the boxes
    // themselves never select it.
    ManagedTexture blank;
    TexListEntry blankEntry{"stand-in", 0, &blank};
    TexList noTextures{&blankEntry, 1};
};
Store& store() {
    static Store s;
    return s;
}

} // namespace

Model* Box(Extent extent, uint32_t colour, int materials) {
    Store& s = store();
    auto& pts = s.points.emplace_back();
    for (int i = 0; i < 8; ++i) {
        pts[i] = {extent.centre.x + (i & 1 ? extent.half.x : -extent.half.x),
                  extent.centre.y + (i & 2 ? extent.half.y : -extent.half.y),
                  extent.centre.z + (i & 4 ? extent.half.z : -extent.half.z)};
    }
    // Six quads, each two points of one edge and then the two of the
    // opposite edge.
    s.polygons.push_back({2, 3, 6, 7, 0, 4, 1, 5, 0, 2, 4, 6, 1, 5, 3, 7, 0, 1, 2, 3, 4, 6, 5, 7});
    auto& mats = s.materials.emplace_back(static_cast<size_t>(materials < 1 ? 1 : materials),
                                          ModelMaterial{colour, 0, 0.0f, 0, kMaterialAttributes});
    ModelMesh mesh{};
    mesh.typeMaterial = static_cast<uint16_t>(kMeshQuads << 14);
    mesh.polygonCount = 6;
    mesh.polygons = s.polygons.back().data();
    s.meshes.push_back(mesh);
    Model m{};
    m.points = pts.data();
    m.vertexCount = 8;
    m.meshes = &s.meshes.back();
    m.meshCount = 1;
    m.materials = mats.data();
    m.materialCount = static_cast<uint32_t>(mats.size());
    m.center = extent.centre;
    m.radius = std::sqrt(extent.half.x * extent.half.x + extent.half.y * extent.half.y + extent.half.z * extent.half.z);
    return &s.models.emplace_back(m);
}

ObjectNode* Node(Model* model) {
    ObjectNode n{0, model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr};
    if (model == nullptr) n.flags |= kNodeNoDraw;
    return &store().nodes.emplace_back(n);
}

ObjectNode* BoxNode(Extent extent, uint32_t colour) { return Node(Box(extent, colour)); }

ObjectNode* Group(std::initializer_list<ObjectNode*> parts) {
    ObjectNode* root = Node(nullptr);
    ObjectNode* last = nullptr;
    for (ObjectNode* part : parts) {
        if (last) last->sibling = part;
        else root->child = part;
        last = part;
    }
    return root;
}

Action* Held(ObjectNode* object, uint32_t frames) {
    Store& s = store();
    Motion& motion = s.motions.emplace_back(Motion{nullptr, frames, 0, 0});
    return &s.actions.emplace_back(Action{object, &motion});
}

ObjectNode* const* PartList(std::initializer_list<ObjectNode*> parts) {
    auto& list = store().partLists.emplace_back(parts);
    list.push_back(nullptr);
    return list.data();
}

TexList* NoTextures() { return &store().noTextures; }

} // namespace stand_in
