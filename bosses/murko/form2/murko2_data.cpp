// What the second water fight draws, built into the program: the hall (a
// round floor, sixteen pillars round it and its walls), the creature's body,
// arm, water parts, core, shield, ball and droplets, the chandelier and the
// table, the effect rings; and the level's pack table and land table.
//
// Our choices where the fight's own data would give them: the body is a
// column of two boxes with a three-box arm, the hall's floor is a square of
// side 2 x kMurko2HallRadius + 60, the pillars stand on a ring of radius 110
// (beyond the circle of 86 the fight keeps the player in), 12 wide and 80
// high. Each piece takes its picture from its own pack, so a frame shows
// what drew: the body and its water from "MURKO2", the hall from
// "LM_MURKO2", the rings and sprites from "MURKO2_EFFECT".
#include <cmath>
#include <deque>
#include <iterator>
#include <vector>

#include "bosses/common/life_gauge.h"
#include "bosses/murko/form2/murko2.h"
#include "core/bind/land_records.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "enemies/misc/boss_title.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "stages/common/box_models.h"
#include "stages/common/quad_models.h"

Murko2Models Murko2Data;
static LandTable Murko2LandTable;

namespace {

constexpr uint32_t kLandAttributes = kMatTextured | kMatNoLighting;
constexpr float kPillarRing = 110.0f, kPillarHalf = 6.0f, kPillarHeight = 80.0f;
constexpr float kWallRing = 160.0f, kWallHeight = 120.0f;
constexpr int kBallRings = 20, kBallRingPoints = 33; // 1 + 20 x 33 = 661 points
static_assert(1 + kBallRings * kBallRingPoints == kMurko2BallVertices);

TexList bodyTexlist, effectTexlist, hallTexlist;
QuadModelStore store;
std::deque<ObjectNode> nodes;
std::vector<LandEntry> entries;
bool built;

ObjectNode* NodeAt(Model* model, Vec3 position) {
    nodes.push_back(ObjectNode{0, model, position, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr});
    return &nodes.back();
}

// A flat ring of 32 quads between radii `inner` and 1 at height 0.
Model* RingModel(float inner, uint32_t texture) {
    std::vector<Vec3> points;
    std::vector<int16_t> quads;
    constexpr int kSegments = 32;
    for (int i = 0; i <= kSegments; ++i) {
        const float a = 6.2831855f * static_cast<float>(i) / kSegments;
        points.push_back({std::cos(a) * inner, 0.0f, std::sin(a) * inner});
        points.push_back({std::cos(a), 0.0f, std::sin(a)});
    }
    for (int i = 0; i < kSegments; ++i) {
        const auto k = static_cast<int16_t>(2 * i);
        quads.insert(quads.end(), {k, static_cast<int16_t>(k + 1), static_cast<int16_t>(k + 2), static_cast<int16_t>(k + 3)});
    }
    return box_models::Quads(std::move(points), std::move(quads), texture);
}

// A ball: its top point, then 20 rings of 33 points down to its bottom, of
// radii (r, h, r) about its centre.
Model* BallModel(float r, float h, uint32_t texture) {
    std::vector<Vec3> points{{0.0f, h, 0.0f}};
    for (int ring = 1; ring <= kBallRings; ++ring) {
        const float polar = 3.1415927f * static_cast<float>(ring) / kBallRings;
        for (int j = 0; j < kBallRingPoints; ++j) {
            const float a = 6.2831855f * static_cast<float>(j) / kBallRingPoints;
            points.push_back({r * std::sin(polar) * std::cos(a), h * std::cos(polar), r * std::sin(polar) * std::sin(a)});
        }
    }
    auto at = [](int ring, int j) { return static_cast<int16_t>(1 + (ring - 1) * kBallRingPoints + j % kBallRingPoints); };
    std::vector<int16_t> quads;
    for (int j = 0; j < kBallRingPoints; ++j) quads.insert(quads.end(), {0, 0, at(1, j), at(1, j + 1)});
    for (int ring = 1; ring < kBallRings; ++ring)
        for (int j = 0; j < kBallRingPoints; ++j)
            quads.insert(quads.end(), {at(ring, j), at(ring, j + 1), at(ring + 1, j), at(ring + 1, j + 1)});
    return box_models::Quads(std::move(points), std::move(quads), texture);
}

void BuildHall() {
    const float half = kMurko2HallRadius + 30.0f;
    Model* floor = store.Grid({-half, 0.0f, -half}, {2 * half / 4, 0, 0}, {0, 0, 2 * half / 4}, 4, 4, 0, kLandAttributes);
    store.AddLand(entries, floor, kLandSolid | kLandDrawable);
    for (int i = 0; i < kMurko2PillarCount; ++i) {
        const float a = 6.2831855f * static_cast<float>(i) / kMurko2PillarCount;
        const Vec3 at{std::cos(a) * kPillarRing, 0.0f, std::sin(a) * kPillarRing};
        ObjectNode* pillar = NodeAt(box_models::Box(kPillarHalf, kPillarHeight, kPillarHalf, 1 + i % 3), at);
        Murko2Data.pillars[i] = pillar;
        // Solid, and drawn by the pillar task, which fades the ones that hide
        // the player: the land's own drawing leaves them out.
        entries.push_back(LandEntry{at.x, kPillarHeight / 2, at.z, kPillarHeight / 2 + kPillarHalf, 0, 0, pillar, 0, kLandSolid});
    }
    for (int side = 0; side < 4; ++side) {
        const float a = 1.5707964f * static_cast<float>(side);
        const Vec3 c{std::cos(a), 0.0f, std::sin(a)};
        const Vec3 along{-c.z, 0.0f, c.x};
        const Vec3 origin{c.x * kWallRing - along.x * kWallRing, 0.0f, c.z * kWallRing - along.z * kWallRing};
        Model* wall = store.Grid(origin, {0, kWallHeight, 0}, {along.x * kWallRing / 2, 0, along.z * kWallRing / 2}, 1, 4,
                                 4, kLandAttributes);
        store.AddLand(entries, wall, kLandDrawable);
    }
    Murko2LandTable = {static_cast<int16_t>(entries.size()), 0, kLandTablePack, 0, 3000.0f, entries.data(), nullptr,
                       "LM_MURKO2", &hallTexlist, 0};
}

void BuildBody() {
    Murko2Models& d = Murko2Data;
    ObjectNode* head = NodeAt(box_models::Box(4.0f, 6.0f, 4.0f, 1), {0.0f, 14.0f, 0.0f});
    d.body = NodeAt(box_models::Box(5.0f, 14.0f, 5.0f, 0), {0.0f, 0.0f, 0.0f});
    d.body->child = head;
    // The arm: three boxes along +x, each a third of its length.
    constexpr float third = kMurko2ArmBase / 3;
    ObjectNode* hand = NodeAt(box_models::Box(third / 2 + 1.0f, 2.5f, 2.0f, 2), {third, 0.0f, 0.0f});
    ObjectNode* fore = NodeAt(box_models::Box(third / 2, 1.5f, 1.5f, 2), {third, 0.0f, 0.0f});
    d.arm = NodeAt(box_models::Box(third / 2, 1.5f, 1.5f, 2), {third / 2, 0.0f, 0.0f});
    d.arm->child = fore;
    fore->child = hand;
    d.water = NodeAt(box_models::Box(5.0f, 1.0f, 5.0f, 8), {0.0f, 0.0f, 0.0f});
    // The core is the ball the bounce shows, as round as the morph makes it.
    d.core = NodeAt(BallModel(17.59f, 17.59f, 3), {0.0f, 0.0f, 0.0f});
    d.shield = NodeAt(RingModel(0.2f, 5), {0.0f, 0.0f, 0.0f});
    d.shield->rotation[0] = 16384;
    d.shield->scale = {8.0f, 8.0f, 8.0f};
    // The body's shape about the ball's centre, which the morph rounds.
    d.ball = NodeAt(BallModel(6.0f, 10.0f, 4), {0.0f, 0.0f, 0.0f});
    d.drop = NodeAt(box_models::Box(1.0f, 2.0f, 1.0f, 4), {0.0f, -1.0f, 0.0f});
    d.puddle = NodeAt(box_models::Box(1.5f, 0.2f, 1.5f, 4), {0.0f, 0.0f, 0.0f});
    // Motions 0-14 hold the body still; their lengths are what the actions
    // wait for (the leap's crouch runs past frame 40).
    static constexpr uint16_t kFrames[15] = {30, 30, 30, 20, 20, 30, 30, 30, 30, 20, 60, 20, 40, 30, 30};
    struct Play {
        int8_t mode;
        uint16_t next;
    };
    // 3 and 4 run once into the next; 9 and 11 play once and hold; the rest loop.
    static constexpr Play kPlay[15] = {{kMotionLoop, 0},         {kMotionLoop, 1},        {kMotionLoop, 2},
                                       {kMotionOnceThenNext, 4}, {kMotionOnceThenNext, 5}, {kMotionLoop, 5},
                                       {kMotionLoop, 6},         {kMotionLoop, 7},        {kMotionLoop, 8},
                                       {kMotionOnceAndHold, 9},  {kMotionLoop, 10},       {kMotionOnceAndHold, 11},
                                       {kMotionLoop, 12},        {kMotionLoop, 13},       {kMotionLoop, 14}};
    for (int m = 0; m < 15; ++m)
        d.motions[m] = {box_models::StillAction(d.body, kFrames[m]), 2, kPlay[m].mode, kPlay[m].next, 1.0f, 1.0f};
}

void BuildEffects() {
    Murko2Models& d = Murko2Data;
    d.waveRing = NodeAt(RingModel(0.7f, 33), {0.0f, 0.5f, 0.0f});
    d.splashRing = NodeAt(RingModel(0.5f, 41), {0.0f, 0.0f, 0.0f});
    d.whirlRing = NodeAt(RingModel(0.3f, 25), {0.0f, 1.0f, 0.0f});
}

void BuildProps() {
    Murko2Models& d = Murko2Data;
    // The chandelier hangs from its point: a ring of arms 12 round, 7 below.
    ObjectNode* arms = NodeAt(RingModel(0.6f, 6), {0.0f, -10.0f, 0.0f});
    arms->scale = {12.5f, 1.0f, 12.5f};
    ObjectNode* chain = NodeAt(box_models::Box(0.5f, 10.0f, 0.5f, 7), {0.0f, -10.0f, 0.0f});
    chain->sibling = arms;
    d.chandelier = NodeAt(nullptr, {0.0f, 0.0f, 0.0f});
    d.chandelier->child = chain;
    d.glow = NodeAt(RingModel(0.0f, 6), {0.0f, 0.0f, 0.0f});
    d.glow->scale = {14.0f, 1.0f, 14.0f};
    d.table = NodeAt(box_models::Box(10.0f, 6.0f, 6.0f, 8), {0.0f, 0.0f, 0.0f});
    d.tableTop = box_models::Box(2.0f, 3.0f, 2.0f, 9);
}

} // namespace

// The four slots (the body, the hall's effects, the surface, the gem), then
// the effect sprites, the gauge and the title's font (the entry without a
// pack name), up to the first entry without a list.
static TexPackTableEntry Murko2TexPacks[] = {
    {"MURKO2", &bodyTexlist},
    {"MURKO_SURFACE", &MurkoSurfaceTexlist},
    {"MURKO_EFFECT", &MurkoEffectTexlist},
    {"MURKO_EMERALD", &MurkoEmeraldTexlist},
    {"MURKO2_EFFECT", &effectTexlist},
    {"MURKO_LIFEGAUGE", &BossLifeGaugeTexlist},
    {nullptr, &BossTitleTexlist},
    {nullptr, nullptr},
};

void BindMurko2StageData() {
    if (!built) {
        built = true;
        BuildHall();
        BuildBody();
        BuildEffects();
        BuildProps();
    }
    Murko2Data.bodyTexlist = &bodyTexlist;
    Murko2Data.effectTexlist = &effectTexlist;
    Murko2Data.hallTexlist = &hallTexlist;
    LandTableSlots[Level::Murko2 * kLandActCount] = &Murko2LandTable;
    StageObjectTexTable[Level::Murko2] = Murko2TexPacks;
}
