#include "stages/tidemarl/stage_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <iterator>
#include <span>
#include <vector>

#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "objects/common/path_objects.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/path.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "player/collision/collision_info.h"
#include "stages/common/act_path_lists.h"
#include "stages/common/box_models.h"
#include "stages/common/spline_camera.h"
#include "stages/tidemarl/band_launcher.h"
#include "stages/tidemarl/beach_rocks.h"
#include "stages/tidemarl/clear_target.h"
#include "stages/tidemarl/dolphins.h"
#include "stages/tidemarl/drop_press.h"
#include "stages/tidemarl/fish_school.h"
#include "stages/tidemarl/floating_bridge.h"
#include "stages/tidemarl/footprints.h"
#include "stages/tidemarl/gulls.h"
#include "stages/tidemarl/parasol.h"
#include "stages/tidemarl/pier.h"
#include "stages/tidemarl/plants.h"
#include "stages/tidemarl/scenery.h"
#include "stages/tidemarl/sea.h"
#include "stages/tidemarl/sea_creature.h"
#include "stages/tidemarl/sea_rocks.h"
#include "stages/tidemarl/tidemarl.h"

namespace {

// ---- the courses ----

// Act 0 leaves the start the way a player first runs (away from the
// camera, toward -x and -z), turns along -z to the beach road's corner and
// runs the road along the shore, turns out to sea onto the floating bridge,
// crosses it and climbs from its far end to the act's end point on the
// cliff; act 1 starts high on the cliff path and goes down to the bay; act
// 2 runs along the lagoon.
constexpr float kBridgeStartX = kBridgeX - 75.0f, kBridgeEndX = kBridgeX + kBridgeLength + 75.0f;
constexpr Vec3 kAct0Corners[] = {
    {-9.0f, 0.0f, 4.0f},
    {-221.13f, 0.0f, -208.13f},
    {-221.13f, 0.0f, -1400.0f},
    {157.07f, 0.0f, -1269.75f},
    {2440.0f, kTidemarlBridgeDeck, kBridgeZ},
    {kBridgeStartX, kTidemarlBridgeDeck, kBridgeZ},
    {kBridgeEndX, kTidemarlBridgeDeck, kBridgeZ},
    {5746.0f, 406.0f, 655.0f},
};
constexpr int kAct0BridgeLeg = 5;
constexpr Vec3 kAct1Corners[] = {
    {-986.5f, 1130.0f, -2856.0f}, {600.0f, 1130.0f, -2856.0f}, {1800.0f, 800.0f, -2856.0f},
    {3400.0f, 800.0f, -2856.0f},
};
constexpr Vec3 kAct2Corners[] = {
    {0.0f, 0.0f, 0.0f}, {2400.0f, 0.0f, 0.0f}, {3600.0f, 200.0f, 0.0f}, {6000.0f, 200.0f, 0.0f},
};

constexpr int kBeachCells = 8;
constexpr float kSegmentLength = 200.0f; // strips are cut into quads about this long
constexpr int kRowsPerPiece = 4;          // and into land pieces of this many quads' length
constexpr int kCourseColumns = 3;         // across: three, so the road's middle is no seam
constexpr float kLegOverlap = 2.0f;
constexpr uint32_t kLandMaterialAttributes = kMatTextured | kMatNoLighting;
constexpr int16_t kUvOne = 255;

// Geometry built once, in containers whose elements never move.
struct Store {
    std::deque<std::vector<Vec3>> points;
    std::deque<std::vector<int16_t>> polygons;
    std::deque<std::vector<int16_t>> uvs;
    std::deque<std::vector<ModelMesh>> meshes;         // one array per model
    std::deque<std::vector<ModelMaterial>> materials; // one array per model
    std::deque<Model> models;
    std::deque<ObjectNode> nodes;
    std::deque<std::array<MotionKeyVector, 2>> keys;
    std::deque<std::array<MotionKeyEntry, 2>> keyRecords;
    std::deque<Motion> motions;
    std::deque<Action> actions;
    std::vector<LandEntry> entries[3];
};
Store store;

TexList landTexlists[3];
TexList objectTexlist, seaTexlist, skyTexlist;
TexList extraTexlists[19];
constexpr int kFrogPackSlot = 4; // "gub_kaeru"
TexListEntry columnTexture[1] = {{"watercolumn01", 0, nullptr}};
TexListEntry splashTexture[1] = {{"am_sea124_8", 0, nullptr}};
TexList columnTexlist{columnTexture, 1}, splashTexlist{splashTexture, 1};
const char* const kLandPacks[3] = {"BEACH01", "BEACH02", "BEACH03"};

// Bounding sphere of a set of points: the middle of their box and half its diagonal.
// A model of one quad mesh in one textured material, kept in the store.
Model* QuadModel(std::vector<Vec3> pts, std::vector<int16_t> polys, std::vector<int16_t> uv, uint32_t texture) {
    const auto quads = static_cast<uint16_t>(polys.size() / 4);
    store.points.push_back(std::move(pts));
    store.polygons.push_back(std::move(polys));
    store.uvs.push_back(std::move(uv));
    store.materials.push_back({{0xFFFFFFFFu, 0, 0.0f, texture, kLandMaterialAttributes}});
    ModelMesh mesh{};
    mesh.typeMaterial = static_cast<uint16_t>(kMeshQuads << 14);
    mesh.polygonCount = quads;
    mesh.polygons = store.polygons.back().data();
    mesh.uvs = store.uvs.back().data();
    store.meshes.push_back({mesh});
    Model m{};
    m.points = store.points.back().data();
    m.vertexCount = static_cast<uint32_t>(store.points.back().size());
    m.meshes = store.meshes.back().data();
    m.meshCount = 1;
    m.materials = store.materials.back().data();
    m.materialCount = 1;
    box_models::BoundingSphere(store.points.back(), m.center, m.radius);
    store.models.push_back(m);
    return &store.models.back();
}

// A grid of (rows + 1) x (cols + 1) points, p(i, k) = origin + i * along + k * across,
// as one quad mesh; each quad shows the whole texture.
Model* QuadGrid(Vec3 origin, Vec3 along, Vec3 across, int rows, int cols, uint32_t texture) {
    box_models::QuadGridMesh grid = box_models::MakeQuadGrid(origin, along, across, rows, cols);
    return QuadModel(std::move(grid.points), std::move(grid.polygons), std::move(grid.uvs), texture);
}

ObjectNode* NodeOf(Model* model) {
    store.nodes.push_back(ObjectNode{0, model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr});
    return &store.nodes.back();
}

void AddLandPiece(int act, Model* model, uint32_t flags) {
    store.entries[act].push_back(
        LandEntry{model->center.x, model->center.y, model->center.z, model->radius, 0, 0, NodeOf(model), 0, flags});
}

// Sand takes footprints: the open beach round each act's start and the
// courses of acts 0 and 2; act 1's cliff path is rock.
constexpr uint32_t kSandFlags = kLandSolid | kLandDrawable | kFootprintGround;
uint32_t GroundFlags(int act) { return act == 1 ? kLandSolid | kLandDrawable : kSandFlags; }

// Whether the road turns at corner b (from leg a-b to leg b-c), seen from above.
bool TurnsAt(Vec3 a, Vec3 b, Vec3 c) {
    const float ux = b.x - a.x, uz = b.z - a.z, vx = c.x - b.x, vz = c.z - b.z;
    const float cross = ux * vz - uz * vx;
    return std::fabs(cross) > 0.001f * std::sqrt((ux * ux + uz * uz) * (vx * vx + vz * vz));
}

// The strip from corner a to corner b, and, where the road turns at a, a
// square pad at a that covers the turn (a flat pad where the road goes on
// straight up a slope would stand out of it).
void AddCourseLeg(int act, Vec3 a, Vec3 b, bool turn, uint32_t& texture) {
    const float dx = b.x - a.x, dz = b.z - a.z, flat = std::sqrt(dx * dx + dz * dz);
    const float half = kTidemarlCourseWidth / 2;
    const Vec3 side{-dz / flat * half, 0.0f, dx / flat * half};
    const Vec3 column{side.x * 2 / kCourseColumns, 0.0f, side.z * 2 / kCourseColumns};
    const int rows = std::max(1, static_cast<int>(std::ceil(flat / kSegmentLength)));
    // Each strip runs on a little past its end, so that where two legs of
    // different slope meet without a pad the floor has no seam.
    const float reach = (flat + kLegOverlap) / flat;
    const Vec3 along{dx * reach / rows, (b.y - a.y) * reach / rows, dz * reach / rows};
    const uint32_t solidDrawn = GroundFlags(act);
    // Pieces of a few rows each: the ground gathers the pieces whose sphere
    // holds a player, and a long leg's sphere would hold most of the course.
    const uint32_t legTexture = texture++ % kTidemarlLandTextures;
    for (int r = 0; r < rows; r += kRowsPerPiece) {
        const Vec3 origin{a.x - side.x + along.x * r, a.y + along.y * r, a.z - side.z + along.z * r};
        AddLandPiece(act, QuadGrid(origin, along, column, std::min(kRowsPerPiece, rows - r), kCourseColumns, legTexture),
                     solidDrawn);
    }
    if (!turn) return;
    AddLandPiece(act, QuadGrid({a.x - half, a.y, a.z - half}, {half, 0, 0}, {0, 0, half}, 2, 2,
                               texture++ % kTidemarlLandTextures),
                 solidDrawn);
}

// Laid with each act's land, further down.
void BuildAnimatedWater(int act);
void BuildTranslucentRocks();

// Act 1's stretch of sand far east of the course where Zibex finds Torvy
// by his wrecked plane when he leaves the act: the scene's spots from
// (6420, 1.33, -2150) to (6893.95, 1.03, -2203.15) and the camera's far
// point lie on it.
constexpr Vec3 kCrashSiteCorner{6360.0f, 1.03f, -2480.0f};
constexpr float kCrashSiteSide = 600.0f;
// Act 0's dune up the open beach where Q-702 finds the frog as it leaves
// the act: the robot's spot (867.91, 80.2, 698.35) and the frog's beside it.
constexpr Vec3 kFrogDuneCorner{827.91f, 80.2f, 658.35f};
constexpr float kFrogDuneSide = 80.0f;
// Act 2's dune where Gub stands with his frog in his arms as he leaves the
// act and Q-702 comes up and carries it off: Gub's spot (998.3, 78.0,
// 777.3), the robot's (1027.0, 76.0, 857.3) and their walks off.
constexpr Vec3 kHeldFrogDuneCorner{810.0f, 76.0f, 620.0f};
constexpr float kHeldFrogDuneSide = 400.0f;

void BuildLand(int act) {
    const TidemarlCourse& c = TidemarlCourses[act];
    uint32_t texture = 0;
    // The open beach around the start, so a player may wander before taking the road.
    const Vec3 start = c.corners[0];
    const float beach = kTidemarlBeachSide / 2, cell = kTidemarlBeachSide / kBeachCells;
    const float west = start.x + kTidemarlBeachShiftX[act] - beach;
    AddLandPiece(act, QuadGrid({west, start.y, start.z - beach}, {cell, 0, 0}, {0, 0, cell}, kBeachCells,
                               kBeachCells, texture++),
                 kSandFlags);
    for (int i = 0; i + 1 < c.cornerCount; ++i) {
        if (i == c.bridgeLeg) continue;
        const bool turn = i == 0 || TurnsAt(c.corners[i - 1], c.corners[i], c.corners[i + 1]);
        AddCourseLeg(act, c.corners[i], c.corners[i + 1], turn, texture);
    }
    const Vec3 end = c.corners[c.cornerCount - 1];
    const float half = kTidemarlCourseWidth / 2;
    AddLandPiece(act, QuadGrid({end.x - half, end.y, end.z - half}, {half, 0, 0}, {0, 0, half}, 2, 2,
                               texture % kTidemarlLandTextures),
                 kLandSolid | kLandDrawable);
    if (act == 1) {
        const float cell = kCrashSiteSide / kBeachCells;
        AddLandPiece(act, QuadGrid(kCrashSiteCorner, {cell, 0, 0}, {0, 0, cell}, kBeachCells, kBeachCells, 0),
                     GroundFlags(act));
    }
    if (act == 0) {
        const float cell = kFrogDuneSide / 2;
        AddLandPiece(act, QuadGrid(kFrogDuneCorner, {cell, 0, 0}, {0, 0, cell}, 2, 2, 0), kSandFlags);
    }
    if (act == 2) {
        const float cell = kHeldFrogDuneSide / 4;
        AddLandPiece(act, QuadGrid(kHeldFrogDuneCorner, {cell, 0, 0}, {0, 0, cell}, 4, 4, 0), kSandFlags);
    }
    BuildAnimatedWater(act);
    if (act == 0) BuildTranslucentRocks();
    std::vector<LandEntry>& e = store.entries[act];
    TidemarlLandTables[act] = {static_cast<int16_t>(e.size()), 0, kLandTablePack, 0, 3000.0f, e.data(), nullptr,
                               kLandPacks[act], &landTexlists[act], 0};
}

// The sea quad whose texture the act-1 and act-2 sea tasks step: a drawn,
// not solid sheet beside act 1's course, low over the bay.
void BuildSeaQuad() {
    const Vec3 far = kAct1Corners[std::size(kAct1Corners) - 1];
    Model* quad = QuadGrid({far.x - 1600.0f, kCalmWaterLevel, far.z + 200.0f}, {0, 0, 800.0f}, {800.0f, 0, 0}, 1, 2, 0);
    TidemarlSeaQuadModel = quad;
    AddLandPiece(1, quad, kLandDrawable);
}

// ---- object models ----

// A box standing on its origin (half sizes x and z, height h; or from a
// bottom below it), each face
// in texture k of the stage's object list, so each kind shows in its own
// picture of "OBJ_BEACH".
Model* Box(float hx, float h, float hz, uint32_t texture, float bottom = 0.0f) {
    std::vector<Vec3> pts;
    for (int i = 0; i < 8; ++i) pts.push_back({i & 1 ? hx : -hx, i & 2 ? h : bottom, i & 4 ? hz : -hz});
    // Faces as quads in strip order (a, b, c, d): triangles a b c and b d c.
    const int16_t faces[6][4] = {{2, 3, 6, 7}, {0, 4, 1, 5}, {0, 2, 4, 6}, {1, 5, 3, 7}, {0, 1, 2, 3}, {4, 6, 5, 7}};
    std::vector<int16_t> polys, uv;
    for (const auto& f : faces) {
        polys.insert(polys.end(), f, f + 4);
        uv.insert(uv.end(), {0, 0, 0, kUvOne, kUvOne, 0, kUvOne, kUvOne});
    }
    return QuadModel(std::move(pts), std::move(polys), std::move(uv), texture);
}

ObjectNode* BoxNode(float hx, float h, float hz, uint32_t texture) { return NodeOf(Box(hx, h, hz, texture)); }

// Object textures: each kind its own picture of the object pack.
enum ObjectTexture : uint32_t {
    kSceneryTextures = 0,       // 17 kinds
    kPalmTextures = 20,         // 4 palms, then their parts
    kPlantTextures = 30,
    kFootprintTextures = 40,
    kParasolTextures = 50,
    kFishTextures = 60,
    kBandTextures = 64,
    kPressTextures = 66,
    kRockTextures = 69,
    kGullTextures = 73,
    kWaterfallTexture = 76,
    kGoalTextures = 77,
    kCreatureTextures = 81,
    kDolphinTextures = 83,
    kPierTextures = 84,
    kSeaRockTextures = 86,
    kBridgeTexture = 88, // the floating bridge, every piece
};

// ---- animated water and the pieces the lowest detail changes ----

// Which of the eight animations list a material of their nodes (one has a
// node and lists none), and which end in an empty entry.
constexpr bool kAnimationListsMaterials[8] = {true, true, true, true, false, true, true, true};
constexpr bool kAnimationEndsEmpty[8] = {false, false, false, false, false, true, false, false};

// The leg the animated water lies beside (act 0: the short one after the
// shore road's corner, so that the open sea beside the shore road stays in
// view), its direction and the side of it where the water lies.
struct WaterLeg {
    Vec3 start;
    Vec3 along;  // the whole leg
    Vec3 across; // unit, toward the sea
};
WaterLeg WaterLegOf(int act) {
    const TidemarlCourse& c = TidemarlCourses[act];
    const int leg = act == 0 ? 2 : 0;
    const Vec3 a = c.corners[leg], b = c.corners[leg + 1];
    const float dx = b.x - a.x, dz = b.z - a.z, flat = std::sqrt(dx * dx + dz * dz);
    return {a, {dx, b.y - a.y, dz}, {dz / flat, 0.0f, -dx / flat}};
}

Vec3 Beside(const WaterLeg& w, float share, float side, float lift) {
    return {w.start.x + w.along.x * share + w.across.x * side, w.start.y + w.along.y * share + lift,
            w.start.z + w.along.z * share + w.across.z * side};
}

// One piece per entry of each of the act's animations, in the animation's
// first texture, the pieces of all the act's animations one after another
// along the leg.
void BuildAnimatedWater(int act) {
    int pieces = 0;
    for (int k = 0; k < 8; ++k) {
        if (TidemarlTextureAnimations[k].act == act)
            pieces += TidemarlTextureAnimations[k].entryCount - (kAnimationEndsEmpty[k] ? 1 : 0);
    }
    const WaterLeg w = WaterLegOf(act);
    const float step = 1.0f / static_cast<float>(pieces);
    const Vec3 along{w.along.x * step, w.along.y * step, w.along.z * step};
    const Vec3 across{w.across.x * kTidemarlWaterWidth, 0.0f, w.across.z * kTidemarlWaterWidth};
    int n = 0;
    for (int k = 0; k < 8; ++k) {
        if (TidemarlTextureAnimations[k].act != act) continue;
        std::span<TextureAnimationEntry> entries = TidemarlTextureAnimationEntries(k);
        const size_t used = entries.size() - (kAnimationEndsEmpty[k] ? 1 : 0);
        for (size_t e = 0; e < used; ++e) {
            const Vec3 origin = Beside(w, step * static_cast<float>(n++), kTidemarlWaterBeside, -0.5f);
            Model* piece = QuadGrid(origin, along, across, 1, 1, entries[0].firstTexture);
            AddLandPiece(act, piece, act == 0 ? kLandWater | kLandDrawable : kLandDrawable);
            entries[e].node = store.entries[act].back().object;
            if (kAnimationListsMaterials[k]) {
                entries[e].materialCount = 1;
                entries[e].materials[0] = 0;
            }
        }
    }
    // Acts 1 and 2 lay their strips on the open beach round the start, a
    // little under its sand: a picture only. Act 0's lie in the open beside
    // its road, over the bed of the shallows, from the road's edge out.
    if (act != 0) return;
    const float edge = kTidemarlCourseWidth / 2;
    const Vec3 bed = Beside(w, 0.0f, edge, -0.5f - kTidemarlShallowsDepth);
    const float out = kTidemarlWaterBeside + kTidemarlWaterWidth - edge;
    AddLandPiece(act, QuadGrid(bed, w.along, {w.across.x * out, 0.0f, w.across.z * out}, 1, 1, 0), kLandSolid | kLandDrawable);
}

constexpr uint32_t kTranslucentTexture = 3;
ObjectNode* farLandNode = nullptr; // its entry's flags are found once the land is whole
uint32_t* farLandFlags = nullptr;
ModelMaterial* fiveSlabMaterials = nullptr;
ModelMaterial* twoSlabMaterials = nullptr;
constexpr uint32_t kTranslucentAlpha = 0x80FFFFFFu;

// A row of `count` glassy slabs, slab k its own translucent material k.
Model* TranslucentSlabs(int count) {
    constexpr float kSlab = 24.0f;
    box_models::QuadGridMesh grid = box_models::MakeQuadGrid({0, 0, 0}, {kSlab, 0, 0}, {0, 0, kSlab}, count, 1);
    store.points.push_back(std::move(grid.points));
    std::vector<ModelMesh>& meshes = store.meshes.emplace_back();
    std::vector<ModelMaterial>& materials = store.materials.emplace_back();
    for (int k = 0; k < count; ++k) {
        const auto quad = grid.polygons.begin() + 4 * k;
        const auto uv = grid.uvs.begin() + 8 * k;
        std::vector<int16_t>& polys = store.polygons.emplace_back(quad, quad + 4);
        std::vector<int16_t>& uvs = store.uvs.emplace_back(uv, uv + 8);
        ModelMesh mesh{};
        mesh.typeMaterial = static_cast<uint16_t>(kMeshQuads << 14 | k);
        mesh.polygonCount = 1;
        mesh.polygons = polys.data();
        mesh.uvs = uvs.data();
        meshes.push_back(mesh);
        materials.push_back({kTranslucentAlpha, 0, 0.0f, kTranslucentTexture, kLandMaterialAttributes | kMatAlphaBlend});
    }
    Model m{};
    m.points = store.points.back().data();
    m.vertexCount = static_cast<uint32_t>(store.points.back().size());
    m.meshes = meshes.data();
    m.meshCount = static_cast<uint16_t>(count);
    m.materials = materials.data();
    m.materialCount = static_cast<uint16_t>(count);
    box_models::BoundingSphere(store.points.back(), m.center, m.radius);
    return &store.models.emplace_back(m);
}

// Act 0's glassy rocks in the shallows (four nodes sharing one five-slab
// model, one node with two slabs) and the far piece beyond the end point:
// what the lowest detail makes opaque and hides.
void BuildTranslucentRocks() {
    const WaterLeg w = WaterLegOf(0);
    Model* five = TranslucentSlabs(5);
    Model* two = TranslucentSlabs(2);
    const float beyondWater = kTidemarlWaterBeside + kTidemarlWaterWidth + 20.0f;
    for (int i = 0; i < 5; ++i) {
        ObjectNode* node = NodeOf(i < 4 ? five : two);
        node->position = Beside(w, 0.1f + 0.2f * static_cast<float>(i), beyondWater, -0.25f);
        const Model* m = static_cast<const Model*>(node->model);
        store.entries[0].push_back(LandEntry{m->center.x + node->position.x, m->center.y + node->position.y,
                                             m->center.z + node->position.z, m->radius, 0, 0, node, 0, kLandDrawable});
    }
    twoSlabMaterials = two->materials;
    fiveSlabMaterials = five->materials;
    ObjectNode* far = BoxNode(20.0f, 52.0f, 20.0f, kSceneryTextures);
    farLandNode = far;
    far->position = {kTidemarlFarLandCentre.x, kTidemarlFarLandCentre.y - 26.0f, kTidemarlFarLandCentre.z};
    store.entries[0].push_back(LandEntry{kTidemarlFarLandCentre.x, kTidemarlFarLandCentre.y, kTidemarlFarLandCentre.z,
                                         kTidemarlFarLandRadius, 0, 0, far, 0, kLandDrawable});
}


void BuildSceneryModels() {
    for (int k = 0; k < kSceneryCount; ++k) {
        TidemarlSceneryModels[k] = BoxNode(8.0f + k, 10.0f + 2.0f * k, 8.0f + k, kSceneryTextures + k);
    }
    for (int k = 0; k < 4; ++k) {
        ObjectNode* trunk = BoxNode(3.0f, 40.0f, 3.0f, kPalmTextures + k);
        ObjectNode* a = BoxNode(6.0f, 4.0f, 6.0f, kPalmTextures + 4);
        a->position = {0.0f, 40.0f, 0.0f};
        a->sibling = BoxNode(5.0f, 3.0f, 5.0f, kPalmTextures + 5);
        a->sibling->position = {0.0f, 44.0f, 0.0f};
        trunk->child = a;
        trunk->sibling = BoxNode(16.0f, 4.0f, 16.0f, kPalmTextures + 6);
        trunk->sibling->position = {0.0f, 40.0f, 0.0f};
        TidemarlPalmModels[k] = trunk;
    }
}

// Prints: a thin plate per foot, the hovering mark a round-ish one.
void BuildFootprintModels() {
    for (int kind = 0; kind < 3; ++kind) {
        for (int foot = 0; foot < 2; ++foot)
            FootprintKinds[kind].prints[foot] = Box(1.5f, 0.1f, 3.0f, kFootprintTextures + 2 * kind + foot);
    }
    FootprintKinds[kPrintQ702].hover = Box(3.0f, 0.1f, 3.0f, kFootprintTextures + 6);
}

// Parasols and props: the whole object and pieces spread over its height.
void BuildParasolModels() {
    constexpr int kObjects[kParasolKinds] = {8, 8, 6, 7, 7};
    for (int kind = 0; kind < kParasolKinds; ++kind) {
        const float h = kind < 2 ? 20.0f : 10.0f;
        ParasolData.objects[kind][0] = BoxNode(10.0f, h, 10.0f, kParasolTextures + kind);
        for (int i = 1; i < kObjects[kind]; ++i) {
            ObjectNode* piece = BoxNode(3.0f, 2.0f, 3.0f, kParasolTextures + kind);
            piece->position = {0.0f, h * static_cast<float>(i) / static_cast<float>(kObjects[kind]), 0.0f};
            ParasolData.objects[kind][i] = piece;
        }
    }
}

void BuildFishModels() {
    for (int kind = 0; kind < 3; ++kind) FishModels[kind] = Box(0.6f, 1.2f + 0.4f * kind, 2.0f, kFishTextures + kind);
}

// The band: five columns of three points along z, the middle one pulled in
// furthest in its stretched twin; the posts: two boxes at its ends.
void BuildBandModels() {
    constexpr float kColumnZ[5] = {-kBandHalfLength, -17.0f, 0.0f, 17.0f, kBandHalfLength};
    constexpr float kPulled[5] = {0.0f, -2.5f, -4.95f, -2.5f, 0.0f};
    Model* twins[2];
    for (int t = 0; t < 2; ++t) {
        std::vector<Vec3> pts;
        for (int c = 0; c < 5; ++c) {
            for (int r = 0; r < 3; ++r) pts.push_back({t == 0 ? 0.0f : kPulled[c], static_cast<float>(r - 1), kColumnZ[c]});
        }
        std::vector<int16_t> polys, uv;
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 2; ++r) {
                const auto v = static_cast<int16_t>(c * 3 + r);
                polys.insert(polys.end(), {v, static_cast<int16_t>(v + 1), static_cast<int16_t>(v + 3), static_cast<int16_t>(v + 4)});
                uv.insert(uv.end(), {0, 0, 0, kUvOne, kUvOne, 0, kUvOne, kUvOne});
            }
        }
        twins[t] = QuadModel(std::move(pts), std::move(polys), std::move(uv), kBandTextures);
    }
    BandData.band = twins[0];
    BandData.stretched = twins[1];
    ObjectNode* post = BoxNode(3.0f, 12.0f, 3.0f, kBandTextures + 1);
    post->position = {1.25f, 0.0f, 35.25f};
    post->child = BoxNode(3.0f, 12.0f, 3.0f, kBandTextures + 1);
    post->child->position = {0.0f, 0.0f, -70.5f};
    BandData.posts = post;
}

void BuildPlantModels() {
    PlantData.bkusaA = Box(6.0f, 6.0f, 6.0f, kPlantTextures);
    PlantData.bkusaB = BoxNode(6.0f, 8.0f, 6.0f, kPlantTextures + 1);
    PlantData.bkusaC = BoxNode(6.0f, 10.0f, 6.0f, kPlantTextures + 2);
    PlantData.mkusa = Box(8.0f, 4.0f, 8.0f, kPlantTextures + 3);
    for (int k = 0; k < 8; ++k) {
        ObjectNode* blade = BoxNode(1.0f, 10.0f + k, 1.0f, kPlantTextures + 4);
        blade->position = {static_cast<float>(k % 3) * 4.0f - 4.0f, 0.0f, static_cast<float>(k / 3) * 4.0f - 4.0f};
        PlantData.mkusaParts[k] = blade;
    }
    PlantData.bush = BoxNode(14.0f, 16.0f, 14.0f, kPlantTextures + 5);
    PlantData.leaf = BoxNode(2.0f, 0.5f, 3.0f, kPlantTextures + 6);
}

// The press: its crossbar, the frame (a top beam standing over the posts)
// and a flat shadow; the rocks: the floating slab, and the launch rock with
// a fixed and a spinning part on top.
void BuildRockAndPressModels() {
    DropPressData.crossbar = Box(28.0f, 10.0f, 5.0f, kPressTextures);
    DropPressData.frame = BoxNode(34.0f, 4.0f, 5.0f, kPressTextures + 1);
    DropPressData.frame->position = {0.0f, 12.0f, 0.0f};
    DropPressData.shadow = Box(28.0f, 0.1f, 6.0f, kPressTextures + 2);
    BeachRockData.floatRock = Box(24.0f, 8.0f, 24.0f, kRockTextures);
    ObjectNode* rock = BoxNode(14.0f, 16.0f, 14.0f, kRockTextures + 1);
    rock->child = BoxNode(6.0f, 3.0f, 6.0f, kRockTextures + 2);
    rock->child->position = {0.0f, 16.0f, 0.0f};
    rock->child->sibling = BoxNode(8.0f, 1.0f, 2.0f, kRockTextures + 3);
    rock->child->sibling->position = {0.0f, 19.0f, 0.0f};
    BeachRockData.jumpRock = rock;
}

// A one-node action whose motion holds the node still for `frames` frames.
Action* StillAction(ObjectNode* node, uint32_t frames) {
    auto& keys = store.keys.emplace_back();
    keys[0] = {0, 0.0f, 0.0f, 0.0f};
    keys[1] = {frames - 1, 0.0f, 0.0f, 0.0f};
    auto& record = store.keyRecords.emplace_back();
    record[0].list = keys.data();
    record[1].count = keys.size();
    Motion& motion = store.motions.emplace_back(Motion{record.data(), frames, kKeyPosition, 1});
    return &store.actions.emplace_back(Action{node, &motion});
}

// The waterfall: three ribbons side by side, each one strip of 50 points
// zig-zagging down 100 units, its texture run once down the ribbon.
Model* BuildWaterfallModel() {
    constexpr int kRibbons = 3, kPoints = 50;
    constexpr float kWidth = 12.0f, kDrop = 100.0f;
    std::vector<Vec3>& pts = store.points.emplace_back();
    std::vector<ModelMesh>& meshes = store.meshes.emplace_back();
    for (int r = 0; r < kRibbons; ++r) {
        std::vector<int16_t>& strip = store.polygons.emplace_back();
        std::vector<int16_t>& uv = store.uvs.emplace_back();
        strip.push_back(static_cast<int16_t>(kPoints));
        for (int i = 0; i < kPoints; ++i) {
            const int row = i / 2, side = i % 2;
            strip.push_back(static_cast<int16_t>(pts.size()));
            pts.push_back({kWidth * (static_cast<float>(r + side) - 1.5f), -kDrop * row / (kPoints / 2 - 1), 0.0f});
            uv.insert(uv.end(), {static_cast<int16_t>(side * kUvOne), static_cast<int16_t>(row * kUvOne / (kPoints / 2 - 1))});
        }
        ModelMesh mesh{};
        mesh.typeMaterial = static_cast<uint16_t>(kMeshStrips << 14);
        mesh.polygonCount = 1;
        mesh.polygons = strip.data();
        mesh.uvs = uv.data();
        meshes.push_back(mesh);
    }
    store.materials.push_back({{0xFFFFFFFFu, 0, 0.0f, kWaterfallTexture, kLandMaterialAttributes}});
    Model m{};
    m.points = pts.data();
    m.vertexCount = static_cast<uint32_t>(pts.size());
    m.meshes = meshes.data();
    m.meshCount = kRibbons;
    m.materials = store.materials.back().data();
    m.materialCount = 1;
    box_models::BoundingSphere(pts, m.center, m.radius);
    return &store.models.emplace_back(m);
}

// The gulls (a body with two wings), the waterfall, and the two stage ends:
// the character with its companion, the frog with its twelve parts, its
// shell, and the marker of a touch area (radius 14 at scale 1).
void BuildGullAndGoalModels() {
    GullData.body = Box(2.0f, 2.0f, 4.0f, kGullTextures);
    GullData.gull = StillAction(BoxNode(2.0f, 2.0f, 4.0f, kGullTextures + 1), 30);
    for (int w = 0; w < 2; ++w) {
        GullData.wings[w] = BoxNode(4.0f, 0.3f, 2.0f, kGullTextures + 2);
        GullData.wings[w]->position = {w == 0 ? 5.0f : -5.0f, 1.5f, 0.0f};
    }
    GullData.waterfall = BuildWaterfallModel();
    ClearTargetModels& c = ClearTargetData;
    c.character = StillAction(BoxNode(5.0f, 20.0f, 5.0f, kGoalTextures), 60);
    c.characterTexlist = &objectTexlist;
    c.companion = BoxNode(8.0f, 12.0f, 8.0f, kGoalTextures + 1);
    // The frog draws with the frog pack's list: its pictures 0 and 1.
    c.frog = BoxNode(12.0f, 16.0f, 12.0f, 0);
    c.frogTexlist = &extraTexlists[kFrogPackSlot];
    for (int i = 0; i < kFrogPartModels; ++i) {
        c.frogParts[i] = Box(3.0f, 3.0f, 3.0f, 1);
        c.frogPartNodes[i] = NodeOf(c.frogParts[i]);
        c.frogPartNodes[i]->position = {static_cast<float>(i % 4) * 6.0f - 9.0f, static_cast<float>(i / 4) * 6.0f,
                                        0.0f};
    }
    c.shell = BoxNode(16.0f, 2.0f, 16.0f, kGoalTextures + 2);
    c.shellTexlist = &objectTexlist;
    c.marker = BoxNode(8.0f, 15.8f, 8.0f, kGoalTextures + 3); // radius about 13.8
}

// The sea creature: one long body, its head toward +z (a motion walks one
// record per node, so the animated models are single nodes), the same
// still pose for its swim, leap and porpoise motions; the water column:
// two crossed sheets, scaled by the column's task.
void BuildCreatureModels() {
    ObjectNode* body = BoxNode(30.0f, 50.0f, 140.0f, kCreatureTextures);
    SeaCreatureData.body = body;
    for (int pair = 0; pair < 3; ++pair) SeaCreatureData.motion[pair] = StillAction(body, 30)->motion;
    for (int i = 0; i < 2; ++i) SeaCreatureData.column[i] = BoxNode(i == 0 ? 10.0f : 2.0f, 100.0f, i == 0 ? 2.0f : 10.0f, 0);
}

// A dolphin: one body, still in both its motions.
void BuildDolphinModels() {
    ObjectNode* body = BoxNode(5.0f, 8.0f, 22.0f, kDolphinTextures);
    DolphinData.body = body;
    for (int m = 0; m < 2; ++m) DolphinData.motion[m] = StillAction(body, 30)->motion;
}

// Pier sections: a straight deck 25 planks long and a corner deck of 24,
// each plank one piece; both stand on posts; the land model is their deck.
// The parasol-side props (a deck chair and a sunshade) are small boxes.
void BuildPierModels() {
    constexpr int kPlanks[2] = {25, 24};
    constexpr float kPlankWidth = 8.0f;
    for (int kind = 0; kind < 2; ++kind) {
        const float half = kPlanks[kind] * kPlankWidth / 2;
        ObjectNode* deck = BoxNode(half, 4.0f, 30.0f, kPierTextures + kind);
        deck->child = BoxNode(3.0f, 40.0f, 3.0f, kPierTextures + kind);
        deck->child->position = {0.0f, -40.0f, 0.0f};
        PierData.whole[kind] = deck;
        for (int i = 0; i < kPlanks[kind]; ++i) {
            ObjectNode* plank = BoxNode(kPlankWidth / 2, 4.0f, 30.0f, kPierTextures + kind);
            plank->position = {-half + kPlankWidth * (static_cast<float>(i) + 0.5f), 0.0f, 0.0f};
            PierData.pieces[kind][i] = plank;
        }
    }
    // What players stand on: the deck's top, facing up.
    PierData.land = NodeOf(QuadGrid({-100.0f, 4.0f, -30.0f}, {200.0f, 0, 0}, {0, 0, 60.0f}, 1, 1, kPierTextures));
    PierData.kasa = BoxNode(12.0f, 24.0f, 12.0f, kParasolTextures + 2);
    PierData.bed = BoxNode(8.0f, 4.0f, 18.0f, kParasolTextures + 3);
}

// The floating bridge, every piece in the bridge's own picture: two
// pontoons whose decks stand 9.5 above the water they float on, with a post
// at each corner (the far pontoon's taller), and planks 2 thick about the
// height the water gives them, so that on calm water pontoons, planks and
// the road meet at one height. A player stands on each piece's deck top;
// its shapes (the post tops, a plank's two rope ties) are touched, never
// pushed against.
constexpr float kBridgeHalfWidth = 40.0f;
constexpr float kPontoonHalf = 75.0f, kPontoonDeck = 9.5f, kPontoonBottom = -8.0f;
constexpr float kPlankHalf = 19.5f, kPlankTop = 1.0f;
constexpr float kPostX = kPontoonHalf - 5.0f, kPostZ = kBridgeHalfWidth - 3.0f;
constexpr float kPostHeights[2] = {26.0f, 34.0f};

constexpr CollisionEntry Touched(float x, float y, float z, float radius) {
    return {0, kShapeSphere, 0, 0, 0, {x, y, z}, radius, 0, 0, 0, {0, 0, 0}};
}
const CollisionEntry kPontoonShapes[2][4] = {
    {Touched(kPostX, 35.5f, kPostZ, 4.0f), Touched(kPostX, 35.5f, -kPostZ, 4.0f), Touched(-kPostX, 35.5f, kPostZ, 4.0f),
     Touched(-kPostX, 35.5f, -kPostZ, 4.0f)},
    {Touched(kPostX, 43.5f, kPostZ, 4.0f), Touched(kPostX, 43.5f, -kPostZ, 4.0f), Touched(-kPostX, 43.5f, kPostZ, 4.0f),
     Touched(-kPostX, 43.5f, -kPostZ, 4.0f)},
};
const CollisionEntry kPlankShapes[2] = {Touched(0.0f, 4.0f, kPostZ, 3.0f), Touched(0.0f, 4.0f, -kPostZ, 3.0f)};
FloatingBridgeModels bridgeModels{};
ObjectNode* skyDome = nullptr;

// The ground of a piece: its deck's top, facing up.
Model* DeckQuad(float halfX, float top) {
    return QuadGrid({-halfX, top, -kBridgeHalfWidth}, {2 * halfX, 0, 0}, {0, 0, 2 * kBridgeHalfWidth}, 1, 1,
                    kBridgeTexture);
}

void BuildBridgeModels() {
    Model* pontoon = Box(kPontoonHalf, kPontoonDeck, kBridgeHalfWidth, kBridgeTexture, kPontoonBottom);
    for (int k = 0; k < 2; ++k) {
        ObjectNode* deck = NodeOf(pontoon);
        ObjectNode** next = &deck->child;
        for (float x : {kPostX, -kPostX}) {
            for (float z : {kPostZ, -kPostZ}) {
                ObjectNode* post = BoxNode(2.0f, kPostHeights[k], 2.0f, kBridgeTexture);
                post->position = {x, kPontoonDeck, z};
                *next = post;
                next = &post->sibling;
            }
        }
        bridgeModels.endPiece[k] = deck;
        bridgeModels.endPieceLand[k] = NodeOf(DeckQuad(kPontoonHalf, kPontoonDeck));
        bridgeModels.endPieceShapes[k] = kPontoonShapes[k];
    }
    Model* plank = Box(kPlankHalf, kPlankTop, kBridgeHalfWidth, kBridgeTexture, -kPlankTop);
    bridgeModels.plank = NodeOf(plank);
    bridgeModels.plankLand = NodeOf(DeckQuad(kPlankHalf, kPlankTop));
    bridgeModels.plankShapes = kPlankShapes;
}

// Sea rocks: two kinds of stack, broken into nine and ten pieces up their
// height; the arch's top and its seven pieces along its span.
void BuildSeaRockModels() {
    constexpr int kPieces[kRockKinds] = {9, 10};
    for (int kind = 0; kind < kRockKinds; ++kind) {
        const float h = kind == 0 ? 60.0f : 90.0f;
        SeaRockData.whole[kind] = BoxNode(20.0f + 6.0f * kind, h, 20.0f, kSeaRockTextures + kind);
        for (int i = 0; i < kPieces[kind]; ++i) {
            ObjectNode* piece = BoxNode(7.0f, 8.0f, 7.0f, kSeaRockTextures + kind);
            piece->position = {static_cast<float>(i % 3) * 12.0f - 12.0f, h * static_cast<float>(i) / kPieces[kind], 0.0f};
            SeaRockData.pieces[kind][i] = piece;
        }
    }
    SeaRockData.archTop = BoxNode(120.0f, 20.0f, 20.0f, kSeaRockTextures + 1);
    SeaRockData.archTop->position = {0.0f, 100.0f, 0.0f};
    for (int i = 0; i < kArchPieces; ++i) {
        ObjectNode* piece = BoxNode(15.0f, 20.0f, 20.0f, kSeaRockTextures + 1);
        piece->position = {-105.0f + 35.0f * static_cast<float>(i), 100.0f, 0.0f};
        SeaRockData.archPieces[i] = piece;
    }
}

// ---- sky ----

constexpr int kSkyRings = 7, kSkyRingPoints = 8;
constexpr float kSkyRadius = 2600.0f;

// The dome: its top and seven rings of eight points down to the horizon,
// the upper three bands in sky texture 0, the rest in texture 1; its child
// is the far-sea quad in texture 2.
ObjectNode* BuildSkyDome() {
    std::vector<Vec3> pts = box_models::DomePoints(kSkyRadius, kSkyRings, kSkyRingPoints);
    auto at = [](int ring, int j) { return box_models::DomePointIndex(ring, j, kSkyRingPoints); };
    std::vector<int16_t> polys[2], uv[2];
    for (int ring = 0; ring < kSkyRings; ++ring) {
        const int m = ring < 3 ? 0 : 1;
        for (int j = 0; j < kSkyRingPoints; ++j) {
            const int16_t tri1[] = {at(ring, j), at(ring + 1, j), at(ring + 1, j + 1)};
            const int16_t tri2[] = {at(ring, j), at(ring + 1, j + 1), at(ring, j + 1)};
            for (const int16_t* t : {tri1, tri2}) {
                if (ring == 0 && t == tri2) continue;
                polys[m].insert(polys[m].end(), t, t + 3);
                uv[m].insert(uv[m].end(), {0, 0, 0, kUvOne, kUvOne, kUvOne});
            }
        }
    }
    store.points.push_back(std::move(pts));
    store.materials.emplace_back();
    store.meshes.emplace_back();
    for (int m = 0; m < 2; ++m) {
        store.materials.back().push_back({0xFFFFFFFFu, 0, 0.0f, static_cast<uint32_t>(m), kLandMaterialAttributes});
        store.polygons.push_back(std::move(polys[m]));
        store.uvs.push_back(std::move(uv[m]));
        ModelMesh mesh{};
        mesh.typeMaterial = static_cast<uint16_t>(kMeshTriangles << 14 | m);
        mesh.polygonCount = static_cast<uint16_t>(store.polygons.back().size() / 3);
        mesh.polygons = store.polygons.back().data();
        mesh.uvs = store.uvs.back().data();
        store.meshes.back().push_back(mesh);
    }
    Model dome{};
    dome.points = store.points.back().data();
    dome.vertexCount = static_cast<uint32_t>(store.points.back().size());
    dome.meshes = store.meshes.back().data();
    dome.meshCount = 2;
    dome.materials = store.materials.back().data();
    dome.materialCount = 2;
    dome.radius = kSkyRadius;
    store.models.push_back(dome);
    ObjectNode* root = NodeOf(&store.models.back());
    root->child = NodeOf(QuadGrid({-kSkyRadius, -10.0f, -kSkyRadius}, {2 * kSkyRadius, 0, 0}, {0, 0, 2 * kSkyRadius}, 1, 1, 2));
    return root;
}

// ---- paths ----

// The act's paths in list order, with their start routines; the sea
// creature's path is the one without.
struct PathRow {
    int8_t act;
    TidemarlPathShape shape;
    void (*start)(Task*);
    float along;   // where it starts, as a share of the course's second leg
    float offset;  // to the side of the course: ride paths lie off the road
};
constexpr PathRow kPathRows[] = {
    {0, {82, 514.5f}, PathRideTrigger, 0.10f, 600.0f},
    {0, {76, 451.6f}, PathRideTrigger, 0.40f, 600.0f},
    {0, {34, 792.8f}, StartTidemarlSplineCameraA, 0.20f, 0.0f},
    {0, {60, 648.1f}, StartTidemarlSplineCameraA, 0.55f, 0.0f},
    {0, {78, 2632.1f}, nullptr, 0.05f, -900.0f}, // out in the sea beside the shore road
    {1, {80, 872.2f}, PathRideTrigger, 0.0f, 600.0f},
    {1, {56, 474.9f}, PathRideTrigger, 0.5f, 600.0f},
    {1, {58, 657.6f}, StartTidemarlSplineCameraA, 0.1f, 0.0f},
    {1, {111, 768.4f}, PathRideTrigger, 0.2f, -600.0f},
    {1, {124, 1057.4f}, StartTidemarlSplineCameraA, 0.0f, 0.0f},
    {1, {73, 196.3f}, StartTidemarlSplineCameraA, 0.7f, 0.0f},
    {1, {115, 858.6f}, StartTidemarlSplineCameraB, 0.0f, 0.0f},
};
constexpr size_t kPathCount = std::size(kPathRows);

std::vector<PathPoint> pathPoints[kPathCount];
PathData paths[kPathCount];
PathData* act0Paths[6];
PathData* act1Paths[8];

// The sea creature's path rolls through the water: it dives this far
// under the calm sea and leaps this far above it, a wave per this length
// along the path.
constexpr float kCreatureDive = 40.0f, kCreatureLeap = 50.0f, kCreatureWave = 660.0f;

// A path over the course's second leg (the act-1 paths over its last),
// its points evenly spaced along the leg: straight and 20 above the course,
// or, for the sea creature's, rolling through the water. Each point holds
// the distance to the next, and they add up to the path's length.
void BuildPath(size_t n) {
    const PathRow& row = kPathRows[n];
    const TidemarlCourse& c = TidemarlCourses[row.act];
    const int leg = row.act == 0 ? 1 : c.cornerCount - 2;
    const Vec3 a = c.corners[leg], b = c.corners[leg + 1];
    const float dx = b.x - a.x, dz = b.z - a.z, flat = std::sqrt(dx * dx + dz * dz);
    const float ux = dx / flat, uz = dz / flat;
    const bool rolls = row.start == nullptr;
    const Vec3 first{a.x + dx * row.along - uz * row.offset, a.y + 20.0f, a.z + dz * row.along + ux * row.offset};
    auto height = [&](float along) {
        if (!rolls) return first.y;
        const float wave = std::sin(along * 6.2831855f / kCreatureWave);
        return kCalmWaterLevel + (wave > 0.0f ? kCreatureLeap : kCreatureDive) * wave;
    };
    auto pathLength = [&](float step) {
        float sum = 0.0f;
        for (int i = 0; i + 1 < row.shape.points; ++i) {
            const float rise = height(step * static_cast<float>(i + 1)) - height(step * static_cast<float>(i));
            sum += std::sqrt(step * step + rise * rise);
        }
        return sum;
    };
    // The step along the leg that gives the path its length.
    float lo = 0.0f, hi = row.shape.length / static_cast<float>(row.shape.points - 1);
    for (int k = 0; rolls && k < 60; ++k) (pathLength((lo + hi) / 2) < row.shape.length ? lo : hi) = (lo + hi) / 2;
    const float step = rolls ? (lo + hi) / 2 : hi;
    std::vector<PathPoint>& pts = pathPoints[n];
    for (int i = 0; i < row.shape.points; ++i) {
        const float s = step * static_cast<float>(i);
        pts.push_back({0, 0, 0.0f, first.x + ux * s, height(s), first.z + uz * s});
    }
    for (int i = 0; i + 1 < row.shape.points; ++i) {
        const PathPoint &p = pts[i], &q = pts[i + 1];
        pts[i].length = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z));
    }
    paths[n] = {kPathOpen, 0, row.shape.points, row.shape.length, pts.data(), row.start};
}

void BuildPaths() {
    size_t k0 = 0, k1 = 0;
    for (size_t n = 0; n < kPathCount; ++n) {
        BuildPath(n);
        if (kPathRows[n].act == 0) act0Paths[k0++] = &paths[n];
        else act1Paths[k1++] = &paths[n];
        if (kPathRows[n].start == nullptr) SeaCreatureData.path = &paths[n];
    }
    act0Paths[k0] = nullptr;
    act1Paths[k1] = nullptr;
}

// The dolphins' trailing spray and the puffs of the clear character's
// companion: white spray that drifts up, grey smoke that rises.
const SpriteFxParams kDolphinSpray = {0.6f, 0.03f, 0.25f, 0.05f, 0.01f, {}, {}, 0.8f, 1.0f, 1.0f, 1.0f};
const SpriteFxParams kCompanionPuff = {1.2f, 0.04f, 0.19f, 0.06f, 0.02f, {}, {}, 0.7f, 0.6f, 0.6f, 0.6f};

bool built = false;

// What the build made, kept and put back at every bind, so that a record
// replaced since (a tool's, a test's) is the stage's own again.
template <typename T>
void Keep(T& live, T& kept, bool take) {
    (take ? kept : live) = take ? live : kept;
}
template <typename T, size_t N>
void Keep(T (&live)[N], T (&kept)[N], bool take) {
    for (size_t i = 0; i < N; ++i) Keep(live[i], kept[i], take);
}

struct KeptRecords {
    decltype(TidemarlSceneryModels) scenery;
    decltype(TidemarlPalmModels) palms;
    decltype(PlantData) plants;
    decltype(FootprintKinds) footprints;
    decltype(ParasolData) parasols;
    decltype(FishModels) fish;
    decltype(BandData) band;
    decltype(DropPressData) press;
    decltype(BeachRockData) beachRocks;
    decltype(GullData) gulls;
    decltype(ClearTargetData) clearTarget;
    decltype(SeaCreatureData) creature;
    decltype(DolphinData) dolphins;
    decltype(PierData) pier;
    decltype(SeaRockData) seaRocks;
    Model* seaQuad;
};
KeptRecords kept{};

void KeepRecords(bool take) {
    Keep(TidemarlSceneryModels, kept.scenery, take);
    Keep(TidemarlPalmModels, kept.palms, take);
    Keep(PlantData, kept.plants, take);
    Keep(FootprintKinds, kept.footprints, take);
    Keep(ParasolData, kept.parasols, take);
    Keep(FishModels, kept.fish, take);
    Keep(BandData, kept.band, take);
    Keep(DropPressData, kept.press, take);
    Keep(BeachRockData, kept.beachRocks, take);
    Keep(GullData, kept.gulls, take);
    Keep(ClearTargetData, kept.clearTarget, take);
    Keep(SeaCreatureData, kept.creature, take);
    Keep(DolphinData, kept.dolphins, take);
    Keep(PierData, kept.pier, take);
    Keep(SeaRockData, kept.seaRocks, take);
    Keep(TidemarlSeaQuadModel, kept.seaQuad, take);
}

} // namespace

const TidemarlCourse TidemarlCourses[3] = {
    {kAct0Corners, static_cast<int>(std::size(kAct0Corners)), kAct0BridgeLeg},
    {kAct1Corners, static_cast<int>(std::size(kAct1Corners)), -1},
    {kAct2Corners, static_cast<int>(std::size(kAct2Corners)), -1},
};

LandTable TidemarlLandTables[3];

// Acts 0 and 1 have paths; act 2 has none.
static const ActPathList TidemarlPathLists[] = {
    {static_cast<uint32_t>(Level::Tidemarl << 8 | 0), act0Paths},
    {static_cast<uint32_t>(Level::Tidemarl << 8 | 1), act1Paths},
    {0xFFFF, nullptr},
};

// The first four entries are the stage-object slots, then the enemies'
// and fish packs; the two lists without a pack name load one texture each
// by its own name: the sea creature's water column and the dolphins' splash.
TexPackTableEntry TidemarlObjectTexPacks[] = {
    {"OBJ_BEACH", &objectTexlist},   {"BEACH_SEA", &seaTexlist},
    {"E_SAI", &extraTexlists[0]},    {"BG_BEACH", &skyTexlist},
    {"E_AMENBO", &extraTexlists[1]}, {"ishidai", &extraTexlists[2]},
    {"E_SARU", &extraTexlists[3]},   {"gub_kaeru", &extraTexlists[4]},
    {"kajiki", &extraTexlists[5]},   {"PEN", &extraTexlists[6]},
    {"KOAR", &extraTexlists[7]},     {"RAKO", &extraTexlists[8]},
    {"mecha", &extraTexlists[9]},    {"sea_bass", &extraTexlists[10]},
    {"USA", &extraTexlists[11]},     {"utsubo", &extraTexlists[12]},
    {"GOMA", &extraTexlists[13]},    {"tai", &extraTexlists[14]},
    {"hammer", &extraTexlists[15]},  {"same", &extraTexlists[16]},
    {"TOGEBALL_TOGEBALL", &extraTexlists[17]}, {"E_BOMB", &extraTexlists[18]},
    {nullptr, &columnTexlist},       {nullptr, &splashTexlist},
    {nullptr, nullptr},
};

void BindTidemarlStageData() {
    if (!built) {
        built = true;
        for (int act = 0; act < 3; ++act) BuildLand(act);
        BuildSeaQuad();
        TidemarlLandTables[1].entryCount = static_cast<int16_t>(store.entries[1].size());
        TidemarlLandTables[1].entries = store.entries[1].data();
        skyDome = BuildSkyDome();
        BuildPaths();
        BuildSceneryModels();
        BuildPlantModels();
        BuildFootprintModels();
        BuildParasolModels();
        BuildFishModels();
        BuildBandModels();
        BuildRockAndPressModels();
        BuildGullAndGoalModels();
        BuildCreatureModels();
        BuildDolphinModels();
        BuildPierModels();
        BuildSeaRockModels();
        BuildBridgeModels();
        for (LandEntry& e : store.entries[0]) {
            if (e.object == farLandNode) farLandFlags = &e.flags;
        }
        KeepRecords(true);
    }
    KeepRecords(false);
    TidemarlModels.skyDome = skyDome;
    FloatingBridgeData = bridgeModels;
    for (int k = 0; k < 5; ++k) TidemarlModels.fixMaterials[k] = &fiveSlabMaterials[k];
    TidemarlModels.fixMaterials2 = twoSlabMaterials;
    TidemarlModels.act0FarLandFlags = farLandFlags;
    for (int act = 0; act < 3; ++act) LandTableSlots[Level::Tidemarl * kLandActCount + act] = &TidemarlLandTables[act];
    TidemarlModels.skyTexlist = &skyTexlist;
    TidemarlSeaTexlist = &seaTexlist;
    SeaCreatureData.columnTexlist = &columnTexlist;
    DolphinData.dropTexlist = &splashTexlist;
    DolphinData.sprayDescription = &kDolphinSpray;
    ClearTargetData.puff = &kCompanionPuff;
    StageObjectTexTable[Level::Tidemarl] = TidemarlObjectTexPacks;
    // Joined to the other stages' lists, whichever binds first.
    AddActPathLists(TidemarlPathLists);
}
