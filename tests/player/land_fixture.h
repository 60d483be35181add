#pragma once
// Builds small land tables for tests: floor quads, ramps, walls and strips
// with winding bits, each a piece with its own model, placed in a table.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <vector>

#include "core/task.h"
#include "core/work.h"
#include "platform/kv/matrix_stack.h"
#include "player/camera/camera.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"
#include "player/land/land_math.h"
#include "player/land/probes.h"
#include "player/player_slots.h"
#include "support/matrix_stack_guard.h"

class LandBuilder {
public:
    // A mesh of one polygon type over the given vertices; material attributes
    // of 0 give a model without materials.
    Model* MeshModel(std::vector<Vec3> points, uint16_t type, std::vector<int16_t> polygons, uint16_t polygonCount,
                     uint32_t materialAttributes = 0) {
        points_.push_back(std::move(points));
        polygons_.push_back(std::move(polygons));
        ModelMesh mesh{};
        mesh.typeMaterial = static_cast<uint16_t>(type << 14);
        mesh.polygonCount = polygonCount;
        mesh.polygons = polygons_.back().data();
        meshes_.push_back(mesh);
        Model m{};
        m.points = points_.back().data();
        m.vertexCount = static_cast<uint32_t>(points_.back().size());
        m.meshes = &meshes_.back();
        m.meshCount = 1;
        if (materialAttributes) {
            materials_.push_back(ModelMaterial{0, 0, 0.0f, 0, materialAttributes});
            m.materials = &materials_.back();
            m.materialCount = 1;
        }
        Vec3 lo = points_.back()[0], hi = lo;
        for (const Vec3& p : points_.back()) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        m.center = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
        m.radius = land::Length(land::Sub(hi, m.center));
        models_.push_back(m);
        return &models_.back();
    }

    // A level quad at height y, normal up: two triangles.
    Model* FloorQuad(float x0, float z0, float x1, float z1, float y, uint32_t material = 0) {
        return MeshModel({{x0, y, z0}, {x0, y, z1}, {x1, y, z0}, {x1, y, z1}}, kMeshQuads, {0, 1, 2, 3}, 1, material);
    }
    // Rises by rise over the x extent.
    Model* Ramp(float x0, float z0, float x1, float z1, float y, float rise) {
        return MeshModel({{x0, y, z0}, {x0, y, z1}, {x1, y + rise, z0}, {x1, y + rise, z1}}, kMeshQuads, {0, 1, 2, 3}, 1);
    }
    // A wall in the plane x = x0, facing +x, from y0 to y1.
    Model* Wall(float x0, float z0, float z1, float y0, float y1) {
        return MeshModel({{x0, y0, z0}, {x0, y1, z0}, {x0, y0, z1}, {x0, y1, z1}}, kMeshQuads, {0, 1, 2, 3}, 1);
    }
    // One strip; winding is bit 15 of its header.
    Model* Strip(std::vector<Vec3> points, bool winding) {
        std::vector<int16_t> poly{static_cast<int16_t>(static_cast<uint16_t>(points.size()) | (winding ? 0x8000 : 0))};
        for (size_t i = 0; i < points.size(); ++i) poly.push_back(static_cast<int16_t>(i));
        return MeshModel(std::move(points), kMeshStrips, std::move(poly), 1);
    }

    ObjectNode* Node(Model* model, Vec3 position = {0, 0, 0}) {
        nodes_.push_back(ObjectNode{0, model, position, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr});
        return &nodes_.back();
    }

    // A table entry whose sphere covers the model.
    LandEntry& Piece(ObjectNode* node, uint32_t flags, uint32_t group = 0) {
        const Model* m = static_cast<const Model*>(node->model);
        const Vec3 c = m ? land::Add(m->center, node->position) : node->position;
        entries_.push_back(LandEntry{c.x, c.y, c.z, m ? m->radius : 1.0f, 0, 0, node, group, flags});
        return entries_.back();
    }
    LandEntry& Piece(Model* model, uint32_t flags, uint32_t group = 0) { return Piece(Node(model), flags, group); }

    LandTable* Table(uint16_t tableFlags = 0) {
        table_ = LandTable{};
        table_.entryCount = static_cast<int16_t>(entries_.size());
        table_.entries = entries_.data();
        table_.tableFlags = tableFlags;
        return &table_;
    }

private:
    std::deque<std::vector<Vec3>> points_;
    std::deque<std::vector<int16_t>> polygons_;
    std::deque<ModelMesh> meshes_;
    std::deque<ModelMaterial> materials_;
    std::deque<Model> models_;
    std::deque<ObjectNode> nodes_;
    std::vector<LandEntry> entries_;
    LandTable table_{};
};

// A stage with a camera and player 0 standing at a point; the table becomes
// the current land.
class LandWorld {
public:
    LandWorld() {
        kvInitMatrixStack(stack_, 64, 0);
        ResetLandState();
        ResetGroundCollisionCache();
        ResetGroundGatherRadius();
        ClearPlayerSlotTables();
        CameraView = &camera_;
        PlayerTaskWorks[0] = &player_;
    }
    ~LandWorld() {
        CameraView = nullptr;
        ClearPlayerSlotTables();
        ResetLandState();
        ResetGroundCollisionCache();
    }
    void Use(LandTable* table) {
        LandManager.current = table;
        LandManager.collisionSwitch = 1;
    }
    void PlayerAt(Vec3 p) { player_.position = p; }
    // One end-of-pass update.
    void Update() { UpdateGroundCollisionCache(); }

    // Sweeps a sphere against every gathered piece; returns the number of
    // pieces hit and leaves the last hit in the record.
    int Sweep(SphereSweepRecord& s) {
        ListGroundForCollision(&s);
        int hits = 0;
        const int n = GroundList.count;
        std::vector<ObjectNode*> pieces;
        for (int i = 0; i < n; ++i) pieces.push_back(GroundList.entries[i].object);
        for (ObjectNode* p : pieces) hits += SweepSphereAgainstGround(&s, p);
        return hits;
    }

    TaskWork camera_{};
    TaskWork player_{};

private:
    Matrix stack_[64];
    test_support::MatrixStackGuard stackGuard;
};

// The task of a moving collision object, writing its carry records as an
// object players stand on does: the one for slot 0 moves by the given
// displacement and turn; the one for the other slots holds different
// numbers, so a reader of the wrong record or layout shows.
struct MovingOwner {
    Task task{};
    TaskWork work{};
    TaskExtWork ext{};
    MovingOwner(Vec3 displacement, const int32_t (&step)[3] = {0, 0, 0}) {
        task.work = &work;
        task.extWork = &ext;
        PlayerCarryRecord& slot0 = ext.Carry(0);
        for (int i = 0; i < 3; ++i) slot0.rotationStep[i] = step[i];
        slot0.displacement = displacement;
        PlayerCarryRecord& others = ext.Carry(1);
        for (int i = 0; i < 3; ++i) others.rotationStep[i] = -step[i] - 7;
        others.displacement = {displacement.x + 40.0f, displacement.y - 30.0f, displacement.z + 20.0f};
    }
};

inline SphereSweepRecord MakeSweep(float r, Vec3 p, Vec3 move) {
    SphereSweepRecord s{};
    s.radius = r;
    s.position = p;
    s.move = move;
    return s;
}
