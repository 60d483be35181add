#include "garden/creature/stand_ins.h"

#include <algorithm>
#include <array>
#include <deque>
#include <vector>

#include "core/draw/drawing.h"
#include "core/draw/stand_in_models.h"
#include "garden/ui/draw_2d.h"
#include "platform/kv/model.h"
#include "stages/common/quad_models.h"

namespace {

// The stand-in body: a trunk (node 1) with arms, legs and a tail about it,
// a head (node 15) carrying the face (eye and mouth quads that show the
// "AL_EYE" and "AL_MOUTH" pictures, lids as small boxes), ears, horns and
// wings. The six variants of a type grow in size: Z (young) is smallest, P
// (power) largest; S and F are slimmer and taller. Colours come from the
// creature's palette at run time; the boxes' own colours tell the parts
// apart in a frame taken before any is set.
struct NodeShape {
    int32_t parent;        // the node whose children it is among
    Vec3 position;         // in the parent's frame
    Vec3 half;             // 0: no model
    uint32_t colour;
    int32_t quadTexture;   // >= 0: a textured quad (face), half.x by half.y
};

constexpr uint32_t kTrunk = 0xFFD0D0D0, kLimb = 0xFFB0B0B0, kLid = 0xFF404040, kHorn = 0xFFE0C060;

std::array<NodeShape, 40> BaseShape() {
    std::array<NodeShape, 40> s{};
    auto set = [&](int n, int parent, Vec3 p, Vec3 h, uint32_t c, int32_t quad = -1) {
        s[n] = {parent, p, h, c, quad};
    };
    set(0, -1, {0, 0, 0}, {0, 0, 0}, 0);
    set(1, 0, {0, 0, 0}, {1.3f, 1.2f, 1.1f}, kTrunk);
    set(2, 1, {1.3f, 2.2f, 0}, {0, 0, 0}, 0);
    set(3, 1, {1.5f, 1.8f, 0}, {0.3f, 0.6f, 0.3f}, kLimb);
    set(4, 1, {1.5f, 1.1f, 0}, {0, 0, 0}, 0);
    set(5, 1, {0.6f, 0.6f, 0}, {0, 0, 0}, 0);
    set(6, 1, {0.6f, 0.3f, 0.2f}, {0.35f, 0.3f, 0.45f}, kLimb);
    set(7, 1, {0, 1.0f, -1.1f}, {0, 0, 0}, 0);
    set(8, 1, {0, 1.0f, -1.3f}, {0.2f, 0.2f, 0.4f}, kLimb);
    set(9, 1, {-1.3f, 2.2f, 0}, {0, 0, 0}, 0);
    set(10, 1, {-1.5f, 1.8f, 0}, {0.3f, 0.6f, 0.3f}, kLimb);
    set(11, 1, {-1.5f, 1.1f, 0}, {0, 0, 0}, 0);
    set(12, 1, {-0.6f, 0.6f, 0}, {0, 0, 0}, 0);
    set(13, 1, {-0.6f, 0.3f, 0.2f}, {0.35f, 0.3f, 0.45f}, kLimb);
    set(14, 1, {0, 2.4f, 0}, {0, 0, 0}, 0);
    set(15, 1, {0, 3.2f, 0}, {1.2f, 1.0f, 1.05f}, kTrunk);
    set(16, 15, {0, 1.0f, 0}, {0, 0, 0}, 0);
    set(17, 15, {0.45f, 0.1f, 1.0f}, {0, 0, 0}, 0);
    set(18, 15, {0.45f, 0.1f, 1.08f}, {0.32f, 0.42f, 0}, 0xFFFFFFFF, 0);
    set(19, 15, {0.45f, 0.5f, 1.1f}, {0.34f, 0.1f, 0.06f}, kLid);
    set(20, 15, {-0.45f, 0.1f, 1.0f}, {0, 0, 0}, 0);
    set(21, 15, {-0.45f, 0.1f, 1.08f}, {0.32f, 0.42f, 0}, 0xFFFFFFFF, 0);
    set(22, 15, {-0.45f, 0.5f, 1.1f}, {0.34f, 0.1f, 0.06f}, kLid);
    set(23, 15, {0.9f, 0.9f, 0}, {0, 0, 0}, 0);
    set(24, 15, {0.9f, 1.3f, 0}, {0.2f, 0.45f, 0.2f}, kLimb);
    set(25, 15, {-0.9f, 0.9f, 0}, {0, 0, 0}, 0);
    set(26, 15, {-0.9f, 1.3f, 0}, {0.2f, 0.45f, 0.2f}, kLimb);
    set(27, 15, {0, -0.5f, 1.08f}, {0.5f, 0.25f, 0}, 0xFFFFFFFF, 0);
    set(28, 15, {0, -0.5f, 1.0f}, {0, 0, 0}, 0);
    set(29, 15, {0, 0.8f, 0.9f}, {0, 0, 0}, 0);
    set(30, 15, {0.4f, 1.1f, 0.3f}, {0.12f, 0.3f, 0.12f}, kHorn);
    set(31, 15, {-0.4f, 1.1f, 0.3f}, {0.12f, 0.3f, 0.12f}, kHorn);
    for (int n : {32, 34, 36, 38}) set(n, 15, {0, 0, 0}, {0, 0, 0}, 0);
    set(35, 15, {0, -1.2f, 1.15f}, {0, 0, 0}, 0);   // the medal, on the chest
    set(33, 15, {0, 2.0f, 0}, {0, 0, 0}, 0);
    set(37, 15, {0.8f, -1.2f, -1.2f}, {0.5f, 0.35f, 0.08f}, kLimb);
    set(39, 15, {-0.8f, -1.2f, -1.2f}, {0.5f, 0.35f, 0.08f}, kLimb);
    return s;
}

// Sizes of the variants Z, N, S, F, R, P (x, y), and of a child against an adult.
constexpr float kVariantWidth[kMopiShapeVariants] = {0.85f, 1.0f, 0.9f, 0.9f, 1.05f, 1.2f};
constexpr float kVariantHeight[kMopiShapeVariants] = {0.85f, 1.0f, 1.1f, 1.15f, 0.95f, 1.05f};
constexpr float kChildSize = 0.8f;

struct Store {
    QuadModelStore quads;
    std::deque<ObjectNode> nodes;
    std::deque<MopiBodyRow> rows;
    std::vector<const MopiBodyRow*> byType = std::vector<const MopiBodyRow*>(26, nullptr);
};
Store& store() {
    static Store s;
    return s;
}

ObjectNode* buildTree(float width, float height) {
    Store& st = store();
    const auto shape = BaseShape();
    std::array<ObjectNode*, 40> made{};
    for (int n = 0; n < 40; ++n) {
        const NodeShape& s = shape[n];
        ObjectNode node{};
        node.flags = kNodeNoScale;
        node.scale = {1, 1, 1};
        node.position = {s.position.x * width, s.position.y * height, s.position.z * width};
        const Vec3 half{s.half.x * width, s.half.y * height, s.half.z * width};
        if (s.quadTexture >= 0) {
            node.model = st.quads.Grid({-half.x, -half.y, 0}, {2 * half.x, 0, 0}, {0, 2 * half.y, 0}, 1, 1,
                                       static_cast<uint32_t>(s.quadTexture), kMatNoLighting | kMatTextured);
        } else if (half.x > 0.0f) {
            const Vec3 centre{0, n == kNodeBody ? half.y + 0.3f : 0.0f, 0};
            node.model = stand_in::Box({centre, half}, s.colour, 2);
        }
        made[n] = &st.nodes.emplace_back(node);
    }
    // Children follow their parent in number order, so numbering the tree
    // depth-first gives back the node numbers.
    for (int n = 1; n < 40; ++n) {
        ObjectNode* parent = made[shape[n].parent];
        if (parent->child == nullptr) {
            parent->child = made[n];
            continue;
        }
        ObjectNode* last = parent->child;
        while (last->sibling != nullptr) last = last->sibling;
        last->sibling = made[n];
    }
    return made[0];
}

const MopiBodyRow* buildRow(int32_t type) {
    Store& st = store();
    MopiBodyRow row{};
    const float size = type == 2 ? kChildSize : 1.0f;
    // The last types have no shape variants: one tree serves all six.
    const bool oneTree = type >= 20;
    for (int v = 0; v < kMopiShapeVariants; ++v) {
        if (oneTree && v > 0) {
            row.trees[v] = row.trees[0];
            continue;
        }
        const int variant = oneTree ? 1 : v;
        row.trees[v] = buildTree(size * kVariantWidth[variant], size * kVariantHeight[variant]);
    }
    return &st.rows.emplace_back(row);
}

// ---- motions ----

struct MotionStore {
    std::deque<std::vector<MotionKeyEntry>> records;
    std::deque<std::vector<MotionKeyRotation>> keys;
    std::deque<Motion> motions;
    Motion* made[kMopiStandInMotions] = {};
};
MotionStore& motionStore() {
    static MotionStore s;
    return s;
}

struct Swing {
    int32_t node;
    int32_t x, z;     // the turn at the motion's middle key
    int32_t baseX;    // the turn held at its first and last keys
};

// A motion over the 40 nodes: each listed node turns from its base to the
// swing and back over `frames` frames; the others keep their own pose.
Motion* swingMotion(uint32_t frames, std::initializer_list<Swing> swings) {
    MotionStore& s = motionStore();
    auto& record = s.records.emplace_back(80);
    for (int n = 0; n < 40; ++n) record[static_cast<size_t>(2 * n + 1)].count = 0;
    const uint32_t last = frames - 1;
    for (const Swing& w : swings) {
        auto& k = s.keys.emplace_back(std::vector<MotionKeyRotation>{
            {0, w.baseX, 0, 0}, {last / 2, w.baseX + w.x, 0, w.z}, {last, w.baseX, 0, 0}});
        record[static_cast<size_t>(2 * w.node)].list = k.data();
        record[static_cast<size_t>(2 * w.node + 1)].count = k.size();
    }
    return &s.motions.emplace_back(Motion{record.data(), frames, kKeyAngles, 1});
}

void buildMotions() {
    MotionStore& s = motionStore();
    if (s.made[0] != nullptr) return;
    s.made[kMotionStand] = swingMotion(14, {{kNodeBody, 0, 700, 0}, {kNodeHead, 0, -900, 0}});
    s.made[kMotionWalk] = swingMotion(17, {{kNodeLegL, 7000, 0, -3500}, {kNodeLegR, -7000, 0, 3500},
                                           {kNodeArmL, -5000, 0, 2500}, {kNodeArmR, 5000, 0, -2500}});
    s.made[kMotionSit] = swingMotion(11, {{kNodeLegL, 0, 0, -14000}, {kNodeLegR, 0, 0, -14000},
                                          {kNodeHead, 600, 0, 0}});
    s.made[kMotionLie] = swingMotion(11, {{kNodeBody, 300, 0, 16384}});
}

// The table: the rows whose values matter to the behaviours built so far
// as given; every other row a stub over the four motions by its number
// (stand, walk, sit or lie), looping over the motion's frames.
struct TableRow {
    uint32_t row;
    int32_t motion;
    uint16_t endMode, posture;
    uint32_t next;
    int32_t blend;
    float start, end, speed;
};
constexpr uint32_t N = kNoMotionRow;
constexpr TableRow kTellingRows[] = {
    {0, kMotionStand, 1, 0, N, -40, 0, 13, 0.12f},
    {4, kMotionStand, 7, 0, N, -40, 3, 5, 0.08f},
    {6, kMotionStand, 6, 0, 7, -40, 0, 9, 0.12f},
    {7, kMotionStand, 7, 0, N, -40, 9, 11, 0.12f},
    {8, kMotionWalk, 6, 0, 9, -40, 11, 17, 0.12f},
    {9, kMotionWalk, 0, 0, N, -40, 17, 25, 0.12f},
    {22, kMotionSit, 7, 1, N, -40, 0, 5, 0.07f},
    {23, kMotionSit, 4, 1, 22, -20, 5, 12, 0.18f},
    {31, kMotionLie, 5, 2, 32, -40, 0, 9, 0.12f},
    {32, kMotionLie, 2, 2, N, -40, 9, 13, 0.12f},
    {128, kMotionWalk, 4, 0, 128, -1, 0, 8, 0.2f},
    {292, kMotionStand, 5, 0, 293, -40, 6, 8, 0.08f},
    {293, kMotionStand, 5, 0, 294, -40, 8, 6, -0.08f},
    {294, kMotionStand, 5, 0, 295, -40, 6, 4, -0.08f},
    {295, kMotionStand, 3, 0, N, -40, 4, 6, 0.08f},
    {505, kMotionStand, 6, 0, 506, -40, 0, 6, 0.15f},
    {506, kMotionStand, 7, 0, N, -40, 6, 8, 0.01f},
    {508, kMotionSit, 6, 1, 509, -40, 0, 6, 0.15f},
    {509, kMotionSit, 7, 1, N, -40, 6, 8, 0.01f},
    {619, kMotionSit, 3, 1, N, 0, 0, 0.1f, 0.1f},
    {620, kMotionSit, 6, 1, 621, 0, 0, 9.5f, 0.14f},
    {621, kMotionSit, 4, 1, 579, -40, 9.5f, 9.6f, 0.005f},
    // The idle's picks: 62 stands up from a resting posture, 1, 3, 241 and
    // 242 are standing idles.
    {1, kMotionStand, 0, 0, N, -40, 0, 13, 0.1f},
    {3, kMotionStand, 7, 0, N, -40, 2, 11, 0.15f},
    {62, kMotionStand, 1, 0, N, -40, 0, 13, 0.12f},
    {241, kMotionStand, 7, 0, N, -40, 0, 13, 0.2f},
    // The nap ends by sitting up (30) and waits for the motion to hold.
    {30, kMotionSit, 3, 1, N, -40, 0, 10, 0.15f},
    {242, kMotionSit, 3, 1, N, -40, 0, 10, 0.2f},
    // Absorbing ends and the spout sprays on a held last frame; the
    // courtship's dance runs past frame 20, where the two hop apart.
    {207, kMotionStand, 3, 0, N, -40, 0, 13, 0.15f},
    {222, kMotionStand, 3, 0, N, -40, 0, 13, 0.15f},
    {471, kMotionWalk, 0, 0, N, -40, 0, 25, 0.3f},
    // A hat goes on and the arms come down again, each waited for at its
    // held last frame.
    {202, kMotionStand, 3, 0, N, -40, 0, 13, 0.15f},
    {203, kMotionStand, 3, 0, N, -40, 0, 13, 0.15f},
};

std::array<GardenMotionEntry, kMopiMotionRows> BuildTable() {
    buildMotions();
    MotionStore& s = motionStore();
    std::array<GardenMotionEntry, kMopiMotionRows> t{};
    for (uint32_t r = 0; r < kMopiMotionRows; ++r) {
        const int32_t m = static_cast<int32_t>(r % kMopiStandInMotions);
        const float frames = static_cast<float>(s.made[m]->frameCount - 1);
        const uint16_t posture = m == kMotionSit ? kPostureSeated : (m == kMotionLie ? kPostureLying : kPostureStanding);
        t[r] = {s.made[m], kMotionEndLoop, posture, N, -40, 0.0f, frames, 0.12f};
    }
    for (const TableRow& row : kTellingRows)
        t[row.row] = {s.made[row.motion], row.endMode, row.posture, row.next, row.blend, row.start, row.end, row.speed};
    return t;
}

const std::array<GardenMotionEntry, kMopiMotionRows>& Table() {
    static const auto table = BuildTable();
    return table;
}

} // namespace

const GardenMotionEntry* const MopiMotionTable = Table().data();

Motion* AL_GetMopiStandInMotion(int32_t which) {
    buildMotions();
    return which >= 0 && which < kMopiStandInMotions ? motionStore().made[which] : nullptr;
}

Model* AL_GetMopiSymbolQuad() {
    static Model* quad = store().quads.Grid({-0.55f, -0.55f, 0}, {1.1f, 0, 0}, {0, 1.1f, 0}, 1, 1, 0,
                                            kMatNoLighting | kMatTextured);
    return quad;
}

const MopiBodyRow* AL_GetMopiBodyRow(int32_t type) {
    if (type < 2 || type > 25) return nullptr;
    Store& st = store();
    auto& slot = st.byType[static_cast<size_t>(type)];
    if (slot == nullptr) slot = buildRow(type);
    return slot;
}

// Every node shades alike: s is the base near the node's reference point
// and grows with distance past the threshold.
const MopiShadingRecord* AL_GetMopiShading(int32_t) {
    static const MopiShadingRecord kShading{0.0f, 1.0f, 0.0f, 0.5f, {0, 0}, 1.0f, 0.5f, 0.1f, {0, 0, 0}};
    return &kShading;
}

// ---- costumes, shells and medals ----
//
// Stand-ins for the garden's costume and fruit models: each hat a box of its own
// colour and shape on top of the head, the egg shell a wide cup whose colour
// is the egg surface's, each type's body costume a box a little larger than
// the trunk, each medal a small flat box on the chest in its own colour.

namespace {

struct CostumeStore {
    std::array<Model*, kMopiFixedHats + 1> hats{};
    std::array<Model*, 20> bodies{};
    std::array<Model*, kMopiMedals + 1> medals{};
    std::array<Model*, 25> fruit{};
    ObjectNode shellObject{};
    MopiShell shell{};
    bool made = false;
};

// A colour that changes in hue with n, bright enough to tell apart.
uint32_t hueColour(int32_t n, int32_t count) {
    const float h = 6.0f * static_cast<float>(n % count) / static_cast<float>(count);
    const int32_t sector = static_cast<int32_t>(h);
    const auto rise = static_cast<uint32_t>((h - static_cast<float>(sector)) * 255.0f);
    const uint32_t fall = 255 - rise;
    const uint32_t rgb[6][3] = {{255, rise, 0}, {fall, 255, 0}, {0, 255, rise},
                                {0, fall, 255}, {rise, 0, 255}, {255, 0, fall}};
    const uint32_t* c = rgb[sector % 6];
    return 0xFF000000u | c[0] << 16 | c[1] << 8 | c[2];
}

CostumeStore& costumes() {
    static CostumeStore s;
    if (s.made) return s;
    s.made = true;
    for (int32_t k = 1; k <= kMopiFixedHats; ++k) {
        // Taller or wider by kind, so two hats differ in shape as in colour.
        const float w = 0.8f + 0.05f * static_cast<float>(k % 5), h = 0.3f + 0.08f * static_cast<float>(k % 4);
        s.hats[static_cast<size_t>(k)] = stand_in::Box({{0, h, 0}, {w, h, w}}, hueColour(k, kMopiFixedHats), 2);
    }
    for (int32_t t = 2; t < 20; ++t)
        s.bodies[static_cast<size_t>(t)] = stand_in::Box({{0, 1.5f, 0}, {1.45f, 1.35f, 1.25f}}, hueColour(t, 18), 2);
    for (int32_t m = 1; m <= kMopiMedals; ++m)
        s.medals[static_cast<size_t>(m)] = stand_in::Box({{0, 0, 0}, {0.3f, 0.3f, 0.08f}}, hueColour(m, kMopiMedals), 2);
    // Fruit: a box of its kind's colour, about 2 across before the fruit's
    // own scale; the tree's ripe fruit red.
    for (int32_t k = 3; k <= 20; ++k)
        s.fruit[static_cast<size_t>(k)] = stand_in::Box({{0, 0, 0}, {1.0f, 1.0f, 1.0f}}, hueColour(k, 19), 2);
    s.fruit[21] = s.fruit[20];
    s.fruit[24] = stand_in::Box({{0, 0, 0}, {1.0f, 1.2f, 1.0f}}, 0xFFE02020, 2);
    s.shellObject.position = {0, 0.2f, 0};
    s.shellObject.scale = {1, 1, 1};
    s.shell.model = stand_in::Box({{0, 0.35f, 0}, {1.05f, 0.35f, 1.05f}}, 0xFFFFFFFF, 2);
    s.shellObject.model = s.shell.model;
    s.shell.object = &s.shellObject;
    s.shell.parts[0] = stand_in::Box({{0, 0.75f, 0}, {0.25f, 0.1f, 0.25f}}, 0xFFF0F0E0, 2);
    s.shell.parts[1] = stand_in::Box({{0.6f, 0.55f, 0}, {0.12f, 0.12f, 0.12f}}, 0xFFF0F0E0, 2);
    return s;
}

} // namespace

Model* AL_GetMopiHatModel(int32_t kind) {
    return kind >= 1 && kind <= kMopiFixedHats ? costumes().hats[static_cast<size_t>(kind)] : nullptr;
}

const MopiShell& AL_GetMopiShell() { return costumes().shell; }

Model* AL_GetMopiPropModel(MopiProp prop) {
    // Sized for a creature's hands: a horn, a ball, a brush and a palette.
    static const std::array<Model*, kMopiProps> props = {
        stand_in::Box({{0, 0, 0.6f}, {0.35f, 0.35f, 0.9f}}, kMopiPropColours[kPropInstrument], 2),
        stand_in::Box({{0, 0, 0}, {0.6f, 0.6f, 0.6f}}, kMopiPropColours[kPropToy], 2),
        stand_in::Box({{0, 0.5f, 0}, {0.12f, 0.7f, 0.12f}}, kMopiPropColours[kPropBrush], 2),
        stand_in::Box({{0, 0, 0}, {0.7f, 0.08f, 0.5f}}, kMopiPropColours[kPropPalette], 2),
    };
    return prop >= 0 && prop < kMopiProps ? props[static_cast<size_t>(prop)] : nullptr;
}

uint32_t AL_EggSurfaceColour(int32_t surface) { return hueColour(surface < 0 ? 0 : surface, kEggSurfaces); }

void AL_DrawEggSurface(Model* model, int32_t surface) {
    if (model == nullptr || model->materialCount == 0) return;
    const uint32_t saved = model->materials[0].diffuse;
    model->materials[0].diffuse = AL_EggSurfaceColour(surface);
    DrawModelDirect(model);
    model->materials[0].diffuse = saved;
}

Model* AL_GetMopiBodyCostume(int32_t type) {
    return type >= 2 && type < 20 ? costumes().bodies[static_cast<size_t>(type)] : nullptr;
}

Model* AL_GetFruitModel(int32_t kind) {
    return kind >= 0 && kind < 25 ? costumes().fruit[static_cast<size_t>(kind)] : nullptr;
}

// A brown trunk 16 high, two green crowns on branches above it, the three
// fruits hanging under the crowns; the young fruit small and green, the
// ripe one red (the tree's fruit of kind 24 lying on the ground).
const GardenTreeModel& AL_GetTreeModel() {
    static std::deque<ObjectNode> nodes;
    static GardenTreeModel tree = [] {
        auto node = [](Vec3 at, Model* model) -> ObjectNode* {
            ObjectNode n{};
            n.flags = kNodeNoScale;
            n.scale = {1, 1, 1};
            n.position = at;
            n.model = model;
            return &nodes.emplace_back(n);
        };
        ObjectNode* root = node({0, 0, 0}, stand_in::Box({{0, 8.0f, 0}, {1.2f, 8.0f, 1.2f}}, 0xFF805030, 2));
        ObjectNode* branchA = node({0, 16.0f, 0}, stand_in::Box({{0, 4.0f, 0}, {7.0f, 4.0f, 7.0f}}, 0xFF30A040, 2));
        ObjectNode* fruit0 = node({4.0f, 0.5f, 4.0f}, nullptr);
        ObjectNode* branchB = node({0, 24.0f, 0}, stand_in::Box({{0, 3.0f, 0}, {5.0f, 3.0f, 5.0f}}, 0xFF40C050, 2));
        ObjectNode* fruit1 = node({-4.0f, 0.5f, 2.0f}, nullptr);
        ObjectNode* fruit2 = node({1.0f, 0.5f, -4.0f}, nullptr);
        root->child = branchA;
        branchA->child = fruit0;
        branchA->sibling = branchB;
        branchB->child = fruit1;
        fruit1->sibling = fruit2;
        return GardenTreeModel{root, stand_in::Box({{0, 0, 0}, {0.6f, 0.6f, 0.6f}}, 0xFF80C040, 2),
                               costumes().fruit[24]};
    }();
    return tree;
}

// The egg: a tall box 3 high in the colours of its surface; the top
// above 1.6 and the shell below it hatch apart.
const MopiEggModel& AL_GetEggModel() {
    static const MopiEggModel egg{stand_in::Box({{0, 1.5f, 0}, {1.1f, 1.5f, 1.1f}}, 0xFFFFFFFF, 2),
                                  stand_in::Box({{0, 2.3f, 0}, {1.1f, 0.7f, 1.1f}}, 0xFFFFFFFF, 2),
                                  stand_in::Box({{0, 0.8f, 0}, {1.1f, 0.8f, 1.1f}}, 0xFFFFFFFF, 2)};
    return egg;
}

Model* AL_GetMopiMedalModel(int32_t medal) {
    return medal >= 1 && medal <= kMopiMedals ? costumes().medals[static_cast<size_t>(medal)] : nullptr;
}

namespace {

// Width, height and colour (RGB) of each gauge picture.
struct GaugeStandIn {
    float width, height;
    uint32_t rgb;
};
constexpr GaugeStandIn kGaugeStandIns[kMopiGaugeSprites] = {
    {220, 12, 0x203860}, {220, 40, 0x284878}, {220, 12, 0x203860},                      // panel
    {20, 16, 0x40A0F0}, {20, 16, 0xF0E040}, {20, 16, 0xF06060}, {20, 16, 0x60E060},     // swim fly run power
    {20, 16, 0xE080E0},                                                                 // stamina
    {9, 14, 0xFFFFFF}, {9, 14, 0xFFFFFF}, {9, 14, 0xFFFFFF}, {9, 14, 0xFFFFFF}, {9, 14, 0xFFFFFF},
    {9, 14, 0xFFFFFF}, {9, 14, 0xFFFFFF}, {9, 14, 0xFFFFFF}, {9, 14, 0xFFFFFF}, {9, 14, 0xFFFFFF},
    {40, 14, 0xFFD040},                                                                 // level up
};
// Screen depths, nearer as they go toward -1, where the gauge's bars and
// sprites draw: the panel behind the labels and digits, a digit's notches
// over the digit. (A depth of 0 lies past the far plane: nothing drawn there
// is seen.)
constexpr float kGaugePanelDepth = -4.0f;
constexpr float kGaugeCellDepth = -2.0f;
constexpr float kGaugeNotchDepth = -1.5f;

} // namespace

void AL_DrawSkillGaugeStandIn(int32_t sprite, float x, float y, float alpha) {
    if (sprite < 0 || sprite >= kMopiGaugeSprites || !(alpha > 0.0f)) return;
    const GaugeStandIn& s = kGaugeStandIns[sprite];
    const float left = sprite <= kGaugePanelBottom ? x - s.width * 0.5f : x;
    const uint32_t a = static_cast<uint32_t>(std::min(alpha, 1.0f) * 255.0f);
    const float depth = sprite <= kGaugePanelBottom ? kGaugePanelDepth : kGaugeCellDepth;
    AL_DrawFlatRect(left, left + s.width, y, y + s.height, depth, s.rgb << 8 | a);
    if (sprite >= kGaugeDigit0 && sprite < kGaugeDigit0 + 10) {
        // A digit: its value as that many dark notches down the cell.
        const int32_t n = sprite - kGaugeDigit0;
        for (int32_t i = 0; i < n; ++i)
            AL_DrawFlatRect(x + 2.0f, x + 7.0f, y + 1.0f + 1.3f * static_cast<float>(i),
                            y + 1.8f + 1.3f * static_cast<float>(i), kGaugeNotchDepth, 0x000000u << 8 | a);
    }
}

Model* AL_GetCocoonModel(int32_t kind) {
    static Model* models[3] = {
        stand_in::Box({{0, 3.0f, 0}, {2.2f, 3.2f, 2.2f}}, 0xFFF0E8B0, 1),   // evolution: pale gold
        stand_in::Box({{0, 3.0f, 0}, {2.2f, 3.2f, 2.2f}}, 0xFFB0E0F0, 1),   // rebirth: pale blue
        stand_in::Box({{0, 3.0f, 0}, {2.2f, 3.2f, 2.2f}}, 0xFF606070, 1),   // death: grey
    };
    return kind >= 0 && kind < 3 ? models[kind] : nullptr;
}

// ---- pictures, flowers and bubbles ----
//
// Stand-ins for the picture textures and the flower and bubble models: each
// picture kind a square of its own colour, fainter for fewer strokes; the
// flowers a white or yellow blossom.
Model* AL_GetPictureModel(int32_t kind, int32_t strokes) {
    constexpr int kKinds = 17;
    constexpr uint32_t kAlpha[4] = {0x00, 0x3F, 0xAF, 0xFF};
    static Model* models[kKinds][4] = {};
    if (kind < 0 || kind >= kKinds || strokes < 0 || strokes > 3) return nullptr;
    Model*& m = models[kind][strokes];
    if (m == nullptr) {
        const uint32_t rgb = 0x203040u + static_cast<uint32_t>(kind) * 0x0B0907u;
        m = stand_in::Box({{0, 0.1f, 0}, {2.0f, 0.02f, 2.0f}}, (kAlpha[strokes] << 24) | (rgb & 0xFFFFFFu), 1);
    }
    return m;
}

Model* AL_GetFlowerModel(int32_t variant) {
    static Model* blossoms[2] = {stand_in::Box({{0, 1.4f, 0}, {0.6f, 0.6f, 0.6f}}, 0xFFF8F8F0, 1),
                                 stand_in::Box({{0, 1.4f, 0}, {0.6f, 0.6f, 0.6f}}, 0xFFF8E040, 1)};
    return variant >= 0 && variant < 2 ? blossoms[variant] : nullptr;
}

Model* AL_GetBubbleModel() {
    static Model* ball = stand_in::Box({{0, 0, 0}, {0.5f, 0.5f, 0.5f}}, 0x80C0E8FF, 1);
    return ball;
}

Model* AL_GetPropModel() {
    static Model* stick = stand_in::Box({{0, 1.5f, 0}, {0.2f, 1.5f, 0.2f}}, 0xFFC08040, 1);
    return stick;
}

Model* AL_GetAnimalPartModel(int32_t table, int32_t animal, int32_t slot) {
    constexpr int32_t kAnimals = 15;
    if (table < 0 || table > 1 || animal < 0 || animal >= kAnimals || slot < 0 || slot >= kAnimalPartSlots)
        return nullptr;
    // A child's parts are smaller than a grown creature's.
    static const auto models = [] {
        std::array<std::array<std::array<Model*, kAnimalPartSlots>, kAnimals>, 2> m{};
        for (int32_t t = 0; t < 2; ++t) {
            const float size = t == 0 ? 0.3f : 0.45f;
            for (int32_t a = 0; a < kAnimals; ++a)
                for (int32_t k = 0; k < kAnimalPartSlots; ++k)
                    m[t][a][k] = stand_in::Box({{0, 0, 0}, {size, size, size}}, hueColour(a, kAnimals), 1);
        }
        return m;
    }();
    return models[table][animal][slot];
}
