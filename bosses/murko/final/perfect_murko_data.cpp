// What the final fight draws, built into the program: the flooded city's
// roofs (land of act 0), the sky dome and the sea sheet, the temporary floor,
// the boss's body of 42 nodes with its motions, the beam, ring, missile, wave
// and column of its attacks; the three launch paths, the street points and
// the level's pack table.
//
// Our choices where the fight's own data would give them: each arena start
// stands on a roof 600 wide, 3 below the start; the body is a column of boxes
// 400 high with its head forward (node 15, the beam's origin, pitched down
// toward the sea) and its chest (node 21) where a ride strikes; its other
// nodes ring the body, the last ten the tail. The sea is one quad of half
// side 12000 at height 0 whose picture is the animated frame (98-111 of the
// level's list "BG_MURKO7"). Each launch path starts 4600 ahead of its arena
// start toward the boss, runs low over the water and climbs above 600 as it
// reaches the boss. Every piece takes a picture of its own list, so a frame
// shows what drew.
#include <cmath>
#include <deque>
#include <iterator>
#include <vector>

#include "bosses/common/life_gauge.h"
#include "bosses/murko/final/city_objects.h"
#include "bosses/murko/final/perfect_murko.h"
#include "bosses/murko/murko.h"
#include "core/bind/land_records.h"
#include "core/draw/model_drawers.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "enemies/misc/boss_title.h"
#include "objects/object_system.h"
#include "objects/path.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "stages/common/act_path_lists.h"
#include "stages/common/box_models.h"
#include "stages/common/quad_models.h"

PerfectMurkoModels PerfectMurkoData;

// Four points along each arena's street, from its start toward the boss.
const Vec3 PerfectMurkoStreetPoints[] = {
    {-16.0f, 437.0f, -1500.0f}, {-16.0f, 437.0f, -3500.0f}, {40.0f, 437.0f, -5500.0f}, {80.0f, 437.0f, -7500.0f},
    {1500.0f, 437.0f, -8000.0f}, {2500.0f, 437.0f, -6500.0f}, {3500.0f, 437.0f, -5000.0f}, {4300.0f, 437.0f, -4200.0f},
    {4000.0f, 430.0f, -2900.0f}, {3000.0f, 430.0f, -2100.0f}, {2000.0f, 430.0f, -1300.0f}, {1000.0f, 430.0f, -600.0f},
};
const int PerfectMurkoStreetPointCount = static_cast<int>(std::size(PerfectMurkoStreetPoints));

// The body, head, parts and tail ripple: each shows four frames kept after
// the creature's eight pictures.
const uint8_t PerfectMurkoAnimatedTextures[4] = {0, 1, 2, 4};
const uint8_t PerfectMurkoTextureFrames[4][4] = {{8, 9, 10, 11}, {12, 13, 14, 15}, {16, 17, 18, 19}, {20, 21, 22, 23}};

namespace {

enum BodyPicture : uint32_t { kBody, kHead, kPart, kWave, kTail, kExtra, kMorph, kGlow };
enum LevelPicture : uint32_t { kSky = 0, kFloor = 1, kRoof = 2 };

constexpr float kRoofHalf = 300.0f;
constexpr float kSkyRadius = 8000.0f;
constexpr int kSkyRings = 6, kSkyRingPoints = 16;
constexpr float kSeaHalf = 12000.0f;
constexpr uint32_t kLandAttributes = kMatTextured | kMatNoLighting;

TexList bodyTexlist, levelTexlist, landTexlist;
TexListEntry shownEntries[kBodyShownTextures];
TexList shownTexlist{shownEntries, 0};
QuadModelStore store;
std::deque<ObjectNode> nodes;
std::vector<LandEntry> entries;
LandTable land;
bool built;

ObjectNode* NodeAt(Model* model, Vec3 position) {
    nodes.push_back(ObjectNode{0, model, position, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr});
    return &nodes.back();
}

Model* SkyDome() {
    std::vector<Vec3> points = box_models::DomePoints(kSkyRadius, kSkyRings, kSkyRingPoints);
    std::vector<int16_t> quads;
    for (int r = 1; r < kSkyRings; ++r)
        for (int j = 0; j < kSkyRingPoints; ++j) {
            const int k = (j + 1) % kSkyRingPoints;
            quads.insert(quads.end(), {box_models::DomePointIndex(r, j, kSkyRingPoints), box_models::DomePointIndex(r, k, kSkyRingPoints),
                                       box_models::DomePointIndex(r + 1, j, kSkyRingPoints),
                                       box_models::DomePointIndex(r + 1, k, kSkyRingPoints)});
        }
    return box_models::Quads(std::move(points), std::move(quads), kSky);
}

Model* FlatQuad(float half, uint32_t texture) {
    return box_models::Quads({{-half, 0, -half}, {-half, 0, half}, {half, 0, -half}, {half, 0, half}}, {0, 1, 2, 3}, texture);
}

// A flat ring of 24 quads between radii 0.7 and 1, standing in the y-z plane.
Model* RingModel(uint32_t texture) {
    std::vector<Vec3> points;
    std::vector<int16_t> quads;
    for (int i = 0; i <= 24; ++i) {
        const float a = 6.2831855f * static_cast<float>(i) / 24.0f;
        points.push_back({0.0f, std::cos(a) * 21.0f, std::sin(a) * 21.0f});
        points.push_back({0.0f, std::cos(a) * 30.0f, std::sin(a) * 30.0f});
    }
    for (int i = 0; i < 24; ++i) {
        const auto k = static_cast<int16_t>(2 * i);
        quads.insert(quads.end(), {k, static_cast<int16_t>(k + 1), static_cast<int16_t>(k + 2), static_cast<int16_t>(k + 3)});
    }
    return box_models::Quads(std::move(points), std::move(quads), texture);
}

// The shape the creature rises out of the sea as and sinks back into: a
// puddle spread on the water (frame 0), a mound (60), then a column as tall
// as the body (119); its eight corners are keyed, each key as many points
// as the model has.
struct MorphKeyShape {
    uint32_t frame;
    float bottomHalf, top, topHalf;
};
constexpr MorphKeyShape kMorphKeys[] = {
    {0, 240.0f, 4.0f, 220.0f}, {60, 200.0f, 220.0f, 90.0f}, {kMorphFrames - 1, 170.0f, 400.0f, 170.0f}};
constexpr size_t kMorphKeyCount = std::size(kMorphKeys);
std::vector<Vec3> morphPoints[kMorphKeyCount];
ShapeKey morphKeys[kMorphKeyCount];
MotionKeyEntry morphRecord[2];
Motion morphShape;

void BuildMorph() {
    PerfectMurkoModels& d = PerfectMurkoData;
    Model* model = box_models::Box(170.0f, 400.0f, 170.0f, kMorph);
    d.morph = NodeAt(model, {0.0f, 0.0f, 0.0f});
    for (size_t k = 0; k < kMorphKeyCount; ++k) {
        const MorphKeyShape& s = kMorphKeys[k];
        for (uint32_t i = 0; i < model->vertexCount; ++i) {
            const Vec3& p = model->points[i];
            const bool top = p.y > 0.0f;
            const float half = top ? s.topHalf : s.bottomHalf;
            morphPoints[k].push_back({p.x < 0.0f ? -half : half, top ? s.top : 0.0f, p.z < 0.0f ? -half : half});
        }
        morphKeys[k] = {s.frame, morphPoints[k].data()};
    }
    morphRecord[0].list = morphKeys;
    morphRecord[1].count = kMorphKeyCount;
    morphShape = {morphRecord, kMorphFrames, kShapePositions, 1};
    d.morphShape = &morphShape;
    d.morphAction = box_models::StillAction(d.morph, kMorphFrames);
}

// The body: node 0 the trunk, nodes 1-41 its children in order.
void BuildBody() {
    PerfectMurkoModels& d = PerfectMurkoData;
    d.body = NodeAt(box_models::Box(150.0f, 400.0f, 150.0f, kBody), {0.0f, 0.0f, 0.0f});
    ObjectNode* previous = nullptr;
    for (int n = 1; n < kBodyNodeCount; ++n) {
        const float a = 6.2831855f * static_cast<float>(n) / 41.0f;
        Vec3 at{std::cos(a) * 140.0f, 120.0f + 6.0f * static_cast<float>(n), std::sin(a) * 140.0f};
        uint32_t picture = kPart;
        float size = 30.0f;
        if (n == kBeamNode) at = {150.0f, 450.0f, 0.0f}, picture = kHead, size = 60.0f;
        if (n == kHitNode) at = {150.0f, 350.0f, 0.0f}, size = 40.0f;
        if (n >= 32) at = {-160.0f - 40.0f * static_cast<float>(n - 32), 20.0f, 0.0f}, picture = kTail, size = 25.0f;
        ObjectNode* node = NodeAt(box_models::Box(size, size * 1.5f, size, picture), at);
        if (previous == nullptr) d.body->child = node;
        else previous->sibling = node;
        previous = node;
    }
    std::vector<ObjectNode*> list(kBodyNodeCount + 1, nullptr);
    FlattenObjectTree(d.body, list.data(), kBodyNodeCount + 1);
    // The head looks down toward the sea in front of the boss.
    list[kBeamNode]->rotation[2] = -3000;
    for (int i = 0; i < 4; ++i) d.setB[i] = list[36 + i];
    d.setB[4] = nullptr;
    d.setC[0] = list[40];
    d.setC[1] = list[41];
    d.setC[2] = nullptr;
    d.fadeSet[0] = list[0];
    d.fadeSet[1] = list[kBeamNode];
    d.fadeSet[2] = nullptr;
    // The trunk and the head fade in and out through their alpha.
    BlendNodeListByAlpha(d.fadeSet);
    d.extraMesh = NodeAt(box_models::Box(180.0f, 40.0f, 180.0f, kExtra), {0.0f, -20.0f, 0.0f});
    BuildMorph();
    // Motions 0-10: idle 0 loops; the roars 2 and 3; missiles 4 into 5 (held
    // while they fly) and 6 back to 0; the waves 7; the breaths 8 and 9; the
    // ride watch 10 loops.
    for (int m = 0; m < 11; ++m)
        d.motions[m] = {box_models::StillAction(d.body, 60), kBodyNodeCount, kMotionLoop, static_cast<uint16_t>(m), 1.0f, 1.0f};
    auto once = [&](int m, uint32_t frames, int8_t mode, uint16_t next) {
        d.motions[m] = {box_models::StillAction(d.body, frames), kBodyNodeCount, mode, next, 1.0f, 1.0f};
    };
    once(1, 60, kMotionOnceThenNext, 0);
    once(2, 90, kMotionOnceThenNext, 0);
    once(3, 40, kMotionOnceThenNext, 0);
    once(4, 40, kMotionOnceThenNext, 5);
    once(6, 30, kMotionOnceThenNext, 0);
    once(7, 100, kMotionOnceThenNext, 0);
    once(8, 110, kMotionOnceThenNext, 0);
    once(9, 180, kMotionOnceThenNext, 0);
}

// The beam's segment, 30 long on +x: two crossed sheets 20 wide, the core
// (material 0) upright and the sheath (material 1) flat, each one quad whose
// picture runs along the beam (v from 0 at its start to 255 at its end).
constexpr float kBeamSheetHalf = 10.0f, kBeamSegmentLength = 30.0f;
constexpr int16_t kBeamV[4] = {0, 0, 255, 255};
Vec3 beamPoints[8] = {{0, -kBeamSheetHalf, 0}, {0, kBeamSheetHalf, 0},
                      {kBeamSegmentLength, -kBeamSheetHalf, 0}, {kBeamSegmentLength, kBeamSheetHalf, 0},
                      {0, 0, -kBeamSheetHalf}, {0, 0, kBeamSheetHalf},
                      {kBeamSegmentLength, 0, -kBeamSheetHalf}, {kBeamSegmentLength, 0, kBeamSheetHalf}};
int16_t beamQuads[2][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}};
int16_t beamUvs[2][8];
ModelMesh beamMeshes[2];
ModelMaterial beamMaterials[2] = {{0xFFFFFFFFu, 0, 0.0f, 1, kMatTextured | kMatNoLighting},
                                  {0xFFFFFFFFu, 0, 0.0f, 5, kMatTextured | kMatNoLighting}};
Model beamModel;

Model* BeamSegmentModel() {
    for (uint16_t m = 0; m < 2; ++m) {
        beamMeshes[m] = ModelMesh{};
        beamMeshes[m].typeMaterial = static_cast<uint16_t>(kMeshQuads << 14 | m);
        beamMeshes[m].polygonCount = 1;
        beamMeshes[m].polygons = beamQuads[m];
        beamMeshes[m].uvs = beamUvs[m];
    }
    ScrollBeamSegment(0);
    beamModel = Model{beamPoints, nullptr, 8, beamMeshes, beamMaterials, 2, 2, {kBeamSegmentLength / 2, 0, 0},
                      kBeamSegmentLength / 2 + kBeamSheetHalf, 0};
    return &beamModel;
}

void BuildEffects() {
    PerfectMurkoModels& d = PerfectMurkoData;
    d.beamSegment = NodeAt(BeamSegmentModel(), {0.0f, 0.0f, 0.0f});
    d.beamTip = NodeAt(box_models::Box(10.0f, 3.0f, 1.5f, 5), {10.0f, -1.5f, 0.0f});
    d.ring = NodeAt(RingModel(19), {0.0f, 0.0f, 0.0f});
    d.missile = NodeAt(box_models::Box(10.0f, 20.0f, 10.0f, 51), {0.0f, -10.0f, 0.0f});
    // The trail lies on -x from its origin; drawn mirrored and moved back
    // 60, it stays behind the missile.
    d.missileTrail = NodeAt(box_models::Box(30.0f, 10.0f, 6.0f, 51), {-30.0f, -5.0f, 0.0f});
    d.wave = NodeAt(box_models::Box(60.0f, 60.0f, 20.0f, kWave), {0.0f, 0.0f, 0.0f});
    d.column = NodeAt(box_models::Box(10.0f, 30.0f, 10.0f, 1), {0.0f, 0.0f, 0.0f});
}

void BuildLevel() {
    PerfectMurkoModels& d = PerfectMurkoData;
    d.sky = NodeAt(SkyDome(), {0.0f, 0.0f, 0.0f});
    d.sea = NodeAt(FlatQuad(kSeaHalf, 98), {0.0f, 0.0f, 0.0f});
    d.floor = NodeAt(FlatQuad(150.0f, kFloor), {0.0f, 0.0f, 0.0f});
    for (const PerfectMurkoArenaRow& row : PerfectMurkoArena) {
        const Vec3 s = row.playerStart;
        Model* roof = store.Grid({s.x - kRoofHalf, s.y - 3.0f, s.z - kRoofHalf}, {2 * kRoofHalf / 4, 0, 0},
                                 {0, 0, 2 * kRoofHalf / 4}, 4, 4, kRoof, kLandAttributes);
        store.AddLand(entries, roof, kLandSolid | kLandDrawable);
    }
    land = {static_cast<int16_t>(entries.size()), 0, kLandTablePack, 0, 3000.0f, entries.data(), nullptr, "LM_MURKO7",
            &landTexlist, 0};
}

} // namespace

void ScrollBeamSegment(int32_t v) {
    for (int m = 0; m < 2; ++m)
        for (int k = 0; k < 4; ++k) {
            beamUvs[m][2 * k] = static_cast<int16_t>(k & 1 ? 255 : 0);
            beamUvs[m][2 * k + 1] = static_cast<int16_t>(kBeamV[k] + v + 255 * m);
        }
}

namespace {

// ---- launch paths ----

constexpr int kPathPoints = 8;
// How far ahead of its arena start a launch path begins: a player who flies
// at the boss from the start, down over the water, meets it after the
// launcher has armed and at the speed of a ride that strikes home.
constexpr float kPathLead = 4600.0f;
constexpr float kPathLow = 10.0f; // over the water, where the super form flies
PathPoint pathPoints[3][kPathPoints];
PathData paths[3] = {
    {kPathOpen, 0, kPathPoints, 0.0f, pathPoints[0], PathRideLauncher0},
    {kPathOpen, 0, kPathPoints, 0.0f, pathPoints[1], PathRideLauncher1},
    {kPathOpen, 0, kPathPoints, 0.0f, pathPoints[2], PathRideLauncher2},
};
PathData* const pathList[] = {&paths[0], &paths[1], &paths[2], nullptr};
const ActPathList pathLists[] = {
    {static_cast<uint32_t>(Level::PerfectMurko << 8 | 0), pathList},
    {0xFFFF, nullptr},
};

void BuildPaths() {
    for (int k = 0; k < 3; ++k) {
        const Vec3 from = PerfectMurkoArena[k].playerStart, to = PerfectMurkoArena[k].boss;
        const float dx = to.x - from.x, dz = to.z - from.z;
        const float length = std::sqrt(dx * dx + dz * dz);
        const float ux = dx / length, uz = dz / length;
        const float first = kPathLead, last = length - 250.0f;
        float total = 0.0f;
        for (int i = 0; i < kPathPoints; ++i) {
            const float t = static_cast<float>(i) / (kPathPoints - 1);
            const float along = first + (last - first) * t;
            const float y = i < kPathPoints - 2 ? kPathLow : kPathLow + 400.0f * static_cast<float>(i - (kPathPoints - 3));
            pathPoints[k][i] = {0, 0, 0.0f, from.x + ux * along, y, from.z + uz * along};
        }
        for (int i = 0; i + 1 < kPathPoints; ++i) {
            PathPoint& p = pathPoints[k][i];
            const PathPoint& q = pathPoints[k][i + 1];
            p.length = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z));
            total += p.length;
        }
        paths[k].totalLength = total;
    }
}

} // namespace

// The boss's list, the level's, the breath and the explosions, then the
// gauge and the title's font, up to the first entry without a list.
static TexPackTableEntry PerfectMurkoTexPacks[] = {
    {"MURKO7_0", &bodyTexlist},
    {"BG_MURKO7", &levelTexlist},
    {"MURKO_LIFEGAUGE", &BossLifeGaugeTexlist},
    {nullptr, &BossTitleTexlist},
    {nullptr, nullptr},
};

void BindPerfectMurkoStageData() {
    if (!built) {
        built = true;
        BuildBody();
        BuildEffects();
        BuildLevel();
        BuildPaths();
        BuildCityModels();
    }
    PerfectMurkoData.bodyTexlist = &bodyTexlist;
    PerfectMurkoData.levelTexlist = &levelTexlist;
    PerfectMurkoData.bodyShownTexlist = &shownTexlist;
    LandTableSlots[Level::PerfectMurko * kLandActCount] = &land;
    StageObjectTexTable[Level::PerfectMurko] = PerfectMurkoTexPacks;
    AddActPathLists(pathLists);
}
