// What the fourth water fight draws, built into the program: the cliffs all
// round, the pond's surface and its bed, the invisible boundary, the pads and
// their floating decorations, the creature's body, its arm and five-node arm
// chain, the blob it reforms from, the columns, wake ring, drop, crown, wave
// and ball; and the level's pack and land tables.
//
// Our choices where the fight's own data would give them: the cliffs are a
// dome of 97 points (the top and four rings of 24) 1200 across; the pond a
// disc of 187 points (its centre and six rings of 31) of radius 380 round
// (-0.75, 20, -37.08) at the water line; the boundary a ring of 35 posts
// (70 points) of radius 302.5 from the bed to 196.8; the pads squares 44
// across whose tops stand 4.7 above their places; the body a column of boxes
// whose named nodes (3, 8, 22, 44, 46, 60, 62, 64) carry its spheres. Each
// piece takes its picture from its own pack, so a frame shows what drew.
#include <cmath>
#include <deque>
#include <vector>

#include "bosses/common/life_gauge.h"
#include "bosses/murko/form4/murko4.h"
#include "core/bind/land_records.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "enemies/misc/boss_title.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "stages/common/box_models.h"
#include "stages/common/quad_models.h"

MurkoForm4Models MurkoForm4Data;
static LandTable MurkoForm4LandTable;
Sprite MurkoForm4SpraySprite;
Sprite MurkoForm4GlowSprite;

namespace {

constexpr uint32_t kLandAttributes = kMatTextured | kMatNoLighting;
constexpr int kPondRings = 6, kPondRingPoints = 31;
constexpr float kPondRadius = 380.0f;
const Vec3 kPondCentre{-0.75f, 20.0f, -37.08f};
constexpr int kBoundaryPosts = 35;
constexpr float kBoundaryRadius = 302.5f, kBoundaryHeight = 196.8f;
constexpr float kBedHeight = -40.0f;
static_assert(1 + kPondRings * kPondRingPoints == 187);

TexList objectTexlist, commonTexlist, columnTexlist, waveTexlist, crownTexlist, sprayTexlist, numaTexlist;
QuadModelStore store;
std::deque<ObjectNode> nodes;
std::vector<LandEntry> entries;
bool built;

// The spray's eight frames, one picture each; the glow's one.
SpriteFrame sprayFrames[8];
const SpriteFrame kGlowFrames[1] = {{32, 32, 16, 16, 0, 0, 255, 255, 0, 0}};

// Model data names in every material the factors its meshes blend with once
// a drawer turns see-through on (the glow does, for the whole model): source
// alpha over inverse source alpha. Without them the factors are zero and zero,
// and a see-through draw comes out black.
constexpr uint32_t kSeeThroughBlend = 4u << kMatSrcBlendShift | 5u << kMatDstBlendShift;

Model* SeeThroughBlended(Model* model) {
    for (uint16_t i = 0; i < model->materialCount; ++i) model->materials[i].attributes |= kSeeThroughBlend;
    return model;
}

ObjectNode* NodeAt(Model* model, Vec3 position) {
    nodes.push_back(ObjectNode{0, model, position, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr});
    return &nodes.back();
}

// A disc: its centre, then rings of points out to the radius, level with
// the centre.
Model* DiscModel(Vec3 centre, float radius, int rings, int ringPoints, uint32_t texture) {
    std::vector<Vec3> points{centre};
    for (int ring = 1; ring <= rings; ++ring) {
        const float r = radius * static_cast<float>(ring) / static_cast<float>(rings);
        for (int j = 0; j < ringPoints; ++j) {
            const float a = 6.2831855f * static_cast<float>(j) / static_cast<float>(ringPoints);
            points.push_back({centre.x + std::cos(a) * r, centre.y, centre.z + std::sin(a) * r});
        }
    }
    auto at = [&](int ring, int j) { return static_cast<int16_t>(1 + (ring - 1) * ringPoints + j % ringPoints); };
    std::vector<int16_t> quads;
    for (int j = 0; j < ringPoints; ++j) quads.insert(quads.end(), {0, 0, at(1, j), at(1, j + 1)});
    for (int ring = 1; ring < rings; ++ring)
        for (int j = 0; j < ringPoints; ++j)
            quads.insert(quads.end(), {at(ring, j), at(ring, j + 1), at(ring + 1, j), at(ring + 1, j + 1)});
    return box_models::Quads(std::move(points), std::move(quads), texture);
}

// A ring wall of `posts` posts between heights 0 and h, facing in.
Model* RingWall(float radius, float h, int posts, uint32_t texture) {
    std::vector<Vec3> points;
    for (int j = 0; j < posts; ++j) {
        const float a = 6.2831855f * static_cast<float>(j) / static_cast<float>(posts);
        points.push_back({std::cos(a) * radius, 0.0f, std::sin(a) * radius});
        points.push_back({std::cos(a) * radius, h, std::sin(a) * radius});
    }
    std::vector<int16_t> quads;
    for (int j = 0; j < posts; ++j) {
        const auto k = static_cast<int16_t>(2 * j), n = static_cast<int16_t>(2 * ((j + 1) % posts));
        quads.insert(quads.end(), {k, static_cast<int16_t>(k + 1), n, static_cast<int16_t>(n + 1)});
    }
    return box_models::Quads(std::move(points), std::move(quads), texture);
}

// A flat ring between radii `inner` and 1, 24 quads round.
Model* FlatRing(float inner, uint32_t texture) {
    std::vector<Vec3> points;
    constexpr int kSegments = 24;
    for (int i = 0; i <= kSegments; ++i) {
        const float a = 6.2831855f * static_cast<float>(i) / kSegments;
        points.push_back({std::cos(a) * inner, 0.0f, std::sin(a) * inner});
        points.push_back({std::cos(a), 0.0f, std::sin(a)});
    }
    std::vector<int16_t> quads;
    for (int i = 0; i < kSegments; ++i) {
        const auto k = static_cast<int16_t>(2 * i);
        quads.insert(quads.end(), {k, static_cast<int16_t>(k + 1), static_cast<int16_t>(k + 2), static_cast<int16_t>(k + 3)});
    }
    return box_models::Quads(std::move(points), std::move(quads), texture);
}

void BuildArena() {
    MurkoForm4Models& d = MurkoForm4Data;
    // The cliffs: a dome's points, drawn as a ring of faces from its rim up.
    const std::vector<Vec3> dome = box_models::DomePoints(1200.0f, 4, 24);
    std::vector<int16_t> quads;
    for (int j = 0; j < 24; ++j) quads.insert(quads.end(), {0, 0, box_models::DomePointIndex(1, j, 24),
                                                            box_models::DomePointIndex(1, j + 1, 24)});
    for (int ring = 1; ring < 4; ++ring)
        for (int j = 0; j < 24; ++j)
            quads.insert(quads.end(), {box_models::DomePointIndex(ring, j, 24), box_models::DomePointIndex(ring, j + 1, 24),
                                       box_models::DomePointIndex(ring + 1, j, 24),
                                       box_models::DomePointIndex(ring + 1, j + 1, 24)});
    d.background = NodeAt(box_models::Quads(dome, std::move(quads), 0), {0.0f, -200.0f, 0.0f});
    // The pond's points lie at the water line and its node at the origin:
    // the surface moves its node's height (-5 while nobody stands on it), so
    // the water stands at 15, above the line the boundary misses at.
    d.pond = NodeAt(DiscModel(kPondCentre, kPondRadius, kPondRings, kPondRingPoints, 0), {0.0f, 0.0f, 0.0f});
    d.boundary = NodeAt(RingWall(kBoundaryRadius, kBoundaryHeight, kBoundaryPosts, 1), {0.0f, 0.0f, 0.0f});
    d.pad = NodeAt(box_models::Box(22.0f, 4.7f, 22.0f, 1), {0.0f, 0.0f, 0.0f});
    d.floater = box_models::StillAction(NodeAt(box_models::Box(4.0f, 3.0f, 4.0f, 3), {0.0f, 0.0f, 0.0f}), 60);
    // The pond's bed, seen through the water: drawn, not stood on.
    Model* bed = store.Grid({-kPondRadius, kBedHeight, -kPondRadius}, {kPondRadius / 2, 0, 0}, {0, 0, kPondRadius / 2}, 4,
                            4, 2, kLandAttributes);
    store.AddLand(entries, bed, kLandDrawable);
    MurkoForm4LandTable = {static_cast<int16_t>(entries.size()), 0, kLandTablePack, 0, 3000.0f, entries.data(), nullptr,
                           nullptr, &objectTexlist, 0};
}

struct NamedNode {
    int number;
    Vec3 at;
    Vec3 half; // a box of these half sizes (height from its origin); 0: no model
    uint32_t texture;
};

void BuildBody() {
    MurkoForm4Models& d = MurkoForm4Data;
    static const NamedNode kNamed[] = {
        {3, {0.0f, 4.0f, 0.0f}, {7.0f, 14.0f, 6.0f}, 0},     {8, {0.0f, 22.0f, 0.0f}, {5.0f, 8.0f, 5.0f}, 1},
        {22, {0.0f, 2.0f, -7.0f}, {4.0f, 5.0f, 5.0f}, 0},    {44, {-13.0f, 8.0f, 0.0f}, {2.5f, 5.0f, 2.5f}, 2},
        {46, {-9.0f, 14.0f, 0.0f}, {2.5f, 5.0f, 2.5f}, 2},   {60, {13.0f, 8.0f, 0.0f}, {2.5f, 5.0f, 2.5f}, 3},
        {62, {9.0f, 14.0f, 0.0f}, {2.5f, 5.0f, 2.5f}, 3},
    };
    // Root 0, nodes 1-63 its children in a row, then the arm tree 64-65.
    ObjectNode* root = NodeAt(nullptr, {0.0f, 0.0f, 0.0f});
    ObjectNode* previous = nullptr;
    ObjectNode* byNumber[kForm4BodyNodes] = {root};
    for (int k = 1; k < kForm4BodyNodes - 1; ++k) {
        Model* model = nullptr;
        Vec3 at{0.0f, 0.0f, 0.0f};
        for (const NamedNode& n : kNamed) {
            if (n.number != k) continue;
            at = n.at;
            model = box_models::Box(n.half.x, n.half.y, n.half.z, n.texture);
        }
        ObjectNode* node = NodeAt(model, at);
        byNumber[k] = node;
        if (previous == nullptr) {
            root->child = node;
        } else {
            previous->sibling = node;
        }
        previous = node;
    }
    // The arm tree: its root at the shoulder (64), the forearm its child (65).
    ObjectNode* armRoot = NodeAt(box_models::Box(4.0f, 2.0f, 2.0f, 2), {9.0f, 18.0f, 0.0f});
    armRoot->child = NodeAt(box_models::Box(4.0f, 2.0f, 2.0f, 3), {8.0f, 0.0f, 0.0f});
    previous->sibling = armRoot;
    byNumber[kForm4BodyNodes - 2] = armRoot;
    d.body = root;
    d.armTree = armRoot;
    d.seeThrough[0] = byNumber[3];
    d.seeThrough[1] = byNumber[22];
    d.seeThrough[2] = nullptr;
    // The stretching arm: five chain nodes 4 apart along +x, each with its
    // piece as its sibling.
    for (int k = 0; k < kForm4ArmNodes; ++k) {
        ObjectNode* link = NodeAt(nullptr, {4.0f, 0.0f, 0.0f});
        link->sibling = NodeAt(box_models::Box(2.0f, 1.5f, 1.5f, k == kForm4ArmNodes - 1 ? 3u : 2u), {2.0f, -0.75f, 0.0f});
        d.armChain[k] = link;
    }
    d.armChain[kForm4ArmNodes] = nullptr;
    d.blob = NodeAt(box_models::Box(8.0f, 16.0f, 8.0f, 0), {0.0f, 0.0f, 0.0f});
    // Motions 0-8 hold the body still; what counts is how long they run.
    struct Play {
        uint16_t frames;
        int8_t mode;
        uint16_t next;
    };
    static constexpr Play kPlay[kForm4Motions] = {
        {30, kMotionLoop, 0},         {30, kMotionLoop, 1},          {30, kMotionLoop, 2},
        {40, kMotionLoop, 3},         {30, kMotionOnceThenNext, 3},  {40, kMotionOnceThenNext, 3},
        {30, kMotionOnceAndHold, 6},  {20, kMotionOnceThenNext, 3},  {60, kMotionLoop, 8},
    };
    for (int m = 0; m < kForm4Motions; ++m)
        d.motions[m] = {box_models::StillAction(root, kPlay[m].frames), kForm4BodyNodes, kPlay[m].mode, kPlay[m].next,
                        1.0f, 1.0f};
}

void BuildEffects() {
    MurkoForm4Models& d = MurkoForm4Data;
    // The columns: a tall one and a wider short one, 40 high at full height.
    d.columns[0] = NodeAt(box_models::Box(6.0f, 40.0f, 6.0f, 0), {0.0f, 0.0f, 0.0f});
    d.columns[1] = NodeAt(box_models::Box(9.0f, 28.0f, 9.0f, 1), {0.0f, 0.0f, 0.0f});
    d.wakeRing = NodeAt(FlatRing(0.7f, 0), {0.0f, 0.3f, 0.0f});
    d.drop = NodeAt(SeeThroughBlended(box_models::Box(0.8f, 1.6f, 0.8f, 2)), {0.0f, -0.8f, 0.0f});
    ObjectNode* crownA = NodeAt(FlatRing(0.5f, 0), {0.0f, 0.0f, 0.0f});
    crownA->scale = {18.0f, 1.0f, 18.0f};
    ObjectNode* crownB = NodeAt(box_models::Box(3.0f, 10.0f, 3.0f, 1), {0.0f, -5.0f, 0.0f});
    d.crown[0] = box_models::StillAction(crownA, 17);
    d.crown[1] = box_models::StillAction(crownB, 17);
    d.wave = NodeAt(FlatRing(0.85f, 2), {0.0f, 0.0f, 0.0f});
    d.wave->scale = {192.0f, 1.0f, 192.0f};
    d.ball = NodeAt(box_models::Box(8.0f, 16.0f, 8.0f, 3), {0.0f, -8.0f, 0.0f});
    for (int i = 0; i < 8; ++i) sprayFrames[i] = {32, 32, 16, 16, 0, 0, 255, 255, static_cast<int16_t>(i % 4), 0};
    d.sprayFrames = sprayFrames;
}

} // namespace

// The arena's and the body's packs, the effects', the pond's pictures, the
// shared water packs, the gem, the gauge and the title's font (the entry
// without a pack name), up to the first entry without a list. The land (the
// pond's bed) draws from the arena's list, which this table loads.
static TexPackTableEntry MurkoForm4TexPacks[] = {
    {"MURKO4_OBJECT", &objectTexlist},
    {"MURKO4_COMMON", &commonTexlist},
    {"MURKO_SURFACE", &MurkoSurfaceTexlist},
    {"MURKO_EFFECT", &MurkoEffectTexlist},
    {"MURKO_EMERALD", &MurkoEmeraldTexlist},
    {"MURKO4_HASHIRA", &columnTexlist},
    {"MURKO4_WAVE", &waveTexlist},
    {"MURKO4_KAMA", &crownTexlist},
    {"MURKO4_SHIBUKI", &sprayTexlist},
    {"MURKO4_NUMA", &numaTexlist},
    {"MURKO_LIFEGAUGE", &BossLifeGaugeTexlist},
    {nullptr, &BossTitleTexlist},
    {nullptr, nullptr},
};

void InitMurkoForm4Sprites() {
    InitSprite(&MurkoForm4SpraySprite, MurkoForm4Data.sprayTexlist, MurkoForm4Data.sprayFrames);
    InitSprite(&MurkoForm4GlowSprite, &MurkoEffectTexlist, kGlowFrames);
}

void BindMurkoForm4StageData() {
    if (!built) {
        built = true;
        BuildArena();
        BuildBody();
        BuildEffects();
    }
    MurkoForm4Models& d = MurkoForm4Data;
    d.objectTexlist = &objectTexlist;
    d.commonTexlist = &commonTexlist;
    d.columnTexlist = &columnTexlist;
    d.waveTexlist = &waveTexlist;
    d.crownTexlist = &crownTexlist;
    d.sprayTexlist = &sprayTexlist;
    d.numaTexlist = &numaTexlist;
    LandTableSlots[Level::Murko4 * kLandActCount] = &MurkoForm4LandTable;
    StageObjectTexTable[Level::Murko4] = MurkoForm4TexPacks;
}
