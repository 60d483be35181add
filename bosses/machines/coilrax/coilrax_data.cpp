// What the Coilrax fight draws, built into the program: the head's tree of
// 51 nodes with its mouth, crawl and cockpit actions, the segments, pods,
// cockpit and effect models, the two panel variants with their broken
// trees and eight pieces, the energy sea, the pit's end walls; and the
// level's pack and land tables.
//
// Our choices where the fight's own data would give them: the head is one
// box (node 0) with fifty empty nodes under it that only mark points: node
// 10 and 11 the pod mounts at its flanks, 47 the chain's anchor at its back,
// 48 the beam cockpit's place above and behind it (the side it turns to the
// walkway when it rises beside it, so the player can home in from there),
// 50 the crawl cockpit's place under its snout. Each piece takes a picture
// of its pack ("COILRAX", "COILRAX_PANEL", "COILRAX_SEA", "LM_COILRAX"), so a
// frame shows what drew.
#include <deque>
#include <vector>

#include "bosses/common/life_gauge.h"
#include "bosses/machines/coilrax/coilrax.h"
#include "core/bind/land_records.h"
#include "core/draw/stand_in_models.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "enemies/misc/boss_title.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "stages/common/box_models.h"
#include "stages/common/quad_models.h"

CoilraxModels CoilraxData;

namespace {

// Pictures of "COILRAX".
enum Picture : uint32_t {
    kPicHead, kPicSegment, kPicSpiked, kPicTail, kPicPod, kPicCockpit, kPicBolt, kPicGlow, kPicRing, kPicExplosion,
};
// Pictures of "COILRAX_PANEL".
enum PanelPicture : uint32_t { kPicPanel, kPicEndPanel, kPicPiece, kPicEndPiece };

constexpr uint32_t kLandAttributes = kMatTextured | kMatNoLighting;
constexpr float kPanelHalf = 60.0f, kPanelDepth = 4.0f;

TexList machineTexlist, panelTexlist, seaTexlist, landTexlist;
LandTable landTable;
QuadModelStore store;
std::vector<LandEntry> entries;
std::deque<ObjectNode> nodes;
std::deque<std::vector<Vec3>> points;
std::deque<std::vector<int16_t>> indices;
std::deque<std::vector<int16_t>> uvs;
std::deque<ModelMesh> meshes;
std::deque<ModelMaterial> materials;
std::deque<Model> models;
bool built;

ObjectNode* NodeAt(Model* model, Vec3 position) {
    nodes.push_back(ObjectNode{0, model, position, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr});
    return &nodes.back();
}

Model* Piece(Vec3 centre, Vec3 half, uint32_t picture) { return stand_in::TexturedBox({centre, half}, picture); }

// Two triangles over a flat rectangle, six corners with their own texture
// pairs: twelve texture words that the sea scrolls.
Model* Triangles(Vec3 a, Vec3 b, Vec3 c, Vec3 d, uint32_t picture) {
    points.push_back({a, b, c, d});
    indices.push_back({0, 1, 2, 2, 1, 3});
    uvs.push_back({0, 0, 255, 0, 0, 255, 0, 255, 255, 0, 255, 255});
    materials.push_back({0xFFFFFFFFu, 0, 0.0f, picture, kLandAttributes});
    ModelMesh mesh{};
    mesh.typeMaterial = static_cast<uint16_t>(kMeshTriangles << 14);
    mesh.polygonCount = 2;
    mesh.polygons = indices.back().data();
    mesh.uvs = uvs.back().data();
    meshes.push_back(mesh);
    Model m{};
    m.points = points.back().data();
    m.vertexCount = 4;
    m.meshes = &meshes.back();
    m.meshCount = 1;
    m.materials = &materials.back();
    m.materialCount = 1;
    m.center = {(a.x + d.x) / 2, (a.y + d.y) / 2, (a.z + d.z) / 2};
    m.radius = 1500.0f;
    models.push_back(m);
    return &models.back();
}

void BuildHead() {
    CoilraxModels& d = CoilraxData;
    d.head = NodeAt(Piece({0.0f, 0.0f, 0.0f}, {28.0f, 22.0f, 40.0f}, kPicHead), {0.0f, 0.0f, 0.0f});
    ObjectNode* previous = nullptr;
    for (int n = 1; n < kCoilraxHeadNodes; ++n) {
        Vec3 at{0.0f, 0.0f, 0.0f};
        if (n == kCoilraxPodMountNode[0]) at = {-45.0f, -10.0f, -20.0f};
        if (n == kCoilraxPodMountNode[1]) at = {45.0f, -10.0f, -20.0f};
        if (n == kCoilraxChainNode) at = {0.0f, 0.0f, -50.0f};
        if (n == kCoilraxCockpitNode) at = {0.0f, -25.0f, -100.0f};
        if (n == kCoilraxCrawlCockpitNode) at = {0.0f, -35.0f, 45.0f};
        ObjectNode* node = NodeAt(nullptr, at);
        if (previous == nullptr) d.head->child = node;
        else previous->sibling = node;
        previous = node;
    }
    // The mouth opening and closing, the crawl and the cockpit's own motion
    // hold the tree still; only their frame counts pace the fight.
    d.mouthOpen = stand_in::Held(d.head, 40);
    d.mouthClose = stand_in::Held(d.head, 40);
    d.crawl = stand_in::Held(d.head, 30);
    d.mouthShape = nullptr;
    d.segment = NodeAt(Piece({0.0f, 0.0f, 0.0f}, {10.0f, 10.0f, 10.0f}, kPicSegment), {0.0f, 0.0f, 0.0f});
    d.spikedSegment = NodeAt(Piece({0.0f, 0.0f, 0.0f}, {12.0f, 12.0f, 10.0f}, kPicSpiked), {0.0f, 0.0f, 0.0f});
    d.tail = NodeAt(Piece({0.0f, 0.0f, -6.0f}, {6.0f, 6.0f, 14.0f}, kPicTail), {0.0f, 0.0f, 0.0f});
    d.pod = NodeAt(Piece({0.0f, 0.0f, 0.0f}, {28.0f, 5.0f, 28.0f}, kPicPod), {0.0f, 0.0f, 0.0f});
    d.cockpit = NodeAt(Piece({0.0f, 1.0f, 0.0f}, {15.0f, 15.0f, 15.0f}, kPicCockpit), {0.0f, 0.0f, 0.0f});
    d.cockpitAction = stand_in::Held(d.cockpit, 60);
}

void BuildEffects() {
    CoilraxModels& d = CoilraxData;
    // The bolt runs along its +z from its base.
    d.bolt = NodeAt(Piece({0.0f, 0.0f, 7.0f}, {1.5f, 1.5f, 7.0f}, kPicBolt), {0.0f, 0.0f, 0.0f});
    d.glow = NodeAt(Piece({0.0f, 0.0f, 0.0f}, {8.0f, 8.0f, 8.0f}, kPicGlow), {0.0f, 0.0f, 0.0f});
    d.ring = NodeAt(Piece({0.0f, 0.0f, 0.0f}, {30.0f, 4.0f, 30.0f}, kPicRing), {0.0f, 0.0f, 0.0f});
    d.effectAction = stand_in::Held(d.glow, 20);
    // Eight quads: 64 texture words, of which the explosion scrolls 58.
    d.explosionModel = box_models::QuadGrid({-20.0f, -20.0f, 0.0f}, {0.0f, 10.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, 4, 2,
                                            kPicExplosion);
    d.explosion = NodeAt(d.explosionModel, {0.0f, 0.0f, 0.0f});
    d.glowFrames = stand_in::NumberedFrames(32, 10);
}

void BuildPanels() {
    CoilraxModels& d = CoilraxData;
    for (int v = 0; v < 2; ++v) {
        const uint32_t picture = v == 0 ? kPicPanel : kPicEndPanel;
        Model* plate = Piece({0.0f, -kPanelDepth, 0.0f}, {kPanelHalf, kPanelDepth, kPanelHalf}, picture);
        d.panels[v] = NodeAt(plate, {0.0f, 0.0f, 0.0f});
        // What the player stands on: the plate's top, one flat grid.
        d.panelCollision[v] = store.Grid({-kPanelHalf, 0.0f, -kPanelHalf}, {kPanelHalf / 2, 0.0f, 0.0f},
                                         {0.0f, 0.0f, kPanelHalf / 2}, 4, 4, picture, kLandAttributes);
        // The broken panel: an empty root and its four quarters (nodes 1-4).
        d.brokenPanels[v] = NodeAt(nullptr, {0.0f, 0.0f, 0.0f});
        ObjectNode* previous = nullptr;
        for (int piece = 0; piece < 4; ++piece) {
            const float sx = piece < 2 ? 1.0f : -1.0f, sz = piece % 2 == 0 ? 1.0f : -1.0f;
            d.pieces[v][piece] = Piece({0.0f, -kPanelDepth, 0.0f}, {kPanelHalf / 2, kPanelDepth, kPanelHalf / 2},
                                       v == 0 ? kPicPiece : kPicEndPiece);
            ObjectNode* n = NodeAt(d.pieces[v][piece], {sx * kPanelHalf / 2, 0.0f, sz * kPanelHalf / 2});
            if (previous == nullptr) d.brokenPanels[v]->child = n;
            else previous->sibling = n;
            previous = n;
        }
    }
}

void BuildArena() {
    CoilraxModels& d = CoilraxData;
    d.seaModel = Triangles({-420.0f, 0.0f, -560.0f}, {420.0f, 0.0f, -560.0f}, {-420.0f, 0.0f, 560.0f},
                           {420.0f, 0.0f, 560.0f}, 0);
    d.sea = NodeAt(d.seaModel, {0.0f, 0.0f, 0.0f});
    // The pit's two end walls, beyond the walkways' ends.
    for (float z : {-490.0f, 490.0f}) {
        Model* wall = store.Grid({-330.0f, -220.0f, z}, {0.0f, 60.0f, 0.0f}, {66.0f, 0.0f, 0.0f}, 6, 10, 0,
                                 kLandAttributes);
        store.AddLand(entries, wall, kLandSolid | kLandDrawable);
    }
    landTable = {static_cast<int16_t>(entries.size()), 0, kLandTablePack, 0, 3000.0f, entries.data(), nullptr,
                 "LM_COILRAX", &landTexlist, 0};
}

} // namespace

// The machine's, the panels' and the sea's packs, the land's own, then the
// gauge and the title's font.
static TexPackTableEntry CoilraxTexPacks[] = {
    {"COILRAX", &machineTexlist},
    {"COILRAX_PANEL", &panelTexlist},
    {"COILRAX_SEA", &seaTexlist},
    {nullptr, nullptr},
    {"MURKO_LIFEGAUGE", &BossLifeGaugeTexlist},
    {nullptr, &BossTitleTexlist},
    {nullptr, nullptr},
};

void BindCoilraxStageData() {
    if (!built) {
        built = true;
        BuildHead();
        BuildEffects();
        BuildPanels();
        BuildArena();
    }
    CoilraxModels& d = CoilraxData;
    d.texlist = &machineTexlist;
    d.effectTexlist = &machineTexlist;
    d.panelTexlists[0] = d.panelTexlists[1] = &panelTexlist;
    d.seaTexlist = &seaTexlist;
    for (int act = 0; act < kLandActCount; ++act) LandTableSlots[Level::Coilrax * kLandActCount + act] = &landTable;
    StageObjectTexTable[Level::Coilrax] = CoilraxTexPacks;
}
