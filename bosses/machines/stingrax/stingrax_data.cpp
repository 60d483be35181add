// What the Stingrax fight draws, built into the program: the machine's body
// (node 0 the hull, its wings, tail and fins under it), the wreck, the
// pilot in the cockpit, the missile, three ground chunks, the sky, the jet
// flame, five lights with their opened shapes, the lights' sprites; the
// twelve motions; the level's pack table and its land, a floor above height
// 90 under the lanes and the fighter's start.
//
// Each piece takes a picture of its own pack, so a frame shows what drew.
#include <deque>
#include <vector>

#include "bosses/common/life_gauge.h"
#include "bosses/machines/stingrax/stingrax.h"
#include "core/bind/land_records.h"
#include "core/draw/stand_in_models.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "enemies/misc/boss_title.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "stages/common/quad_models.h"

StingraxModels StingraxData;
MotionTableEntry StingraxMotionTable[kStingraxMotionCount];

namespace {

// Pictures of the body's pack.
enum BodyPicture : uint32_t { kPicHull, kPicWing, kPicTail, kPicFin, kPicWreck };
constexpr uint32_t kLandAttributes = kMatTextured | kMatNoLighting;
constexpr float kFloorHeight = 100.0f;

TexList bodyTexlist, missileTexlist, pilotTexlist, groundTexlist, skyTexlist, flameTexlist, glowTexlist,
    spriteTexlist, landTexlist;
LandTable landTable;
QuadModelStore store;
std::vector<LandEntry> entries;
std::deque<ObjectNode> nodes;
bool built;

ObjectNode* NodeAt(Model* model, Vec3 position) {
    nodes.push_back(ObjectNode{0, model, position, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr});
    return &nodes.back();
}

Model* Piece(Vec3 centre, Vec3 half, uint32_t picture) { return stand_in::TexturedBox({centre, half}, picture); }

void Link(ObjectNode* parent, std::initializer_list<ObjectNode*> children) {
    ObjectNode* previous = nullptr;
    for (ObjectNode* c : children) {
        if (previous == nullptr) parent->child = c;
        else previous->sibling = c;
        previous = c;
    }
}

void BuildBody() {
    StingraxModels& d = StingraxData;
    // The machine faces +z; its tail reaches back along -z.
    d.body = NodeAt(Piece({0.0f, 0.0f, -20.0f}, {14.0f, 8.0f, 36.0f}, kPicHull), {0.0f, 0.0f, 0.0f});
    Link(d.body, {NodeAt(Piece({0.0f, 0.0f, 0.0f}, {12.0f, 2.0f, 10.0f}, kPicWing), {26.0f, 0.0f, 0.0f}),
                  NodeAt(Piece({0.0f, 0.0f, 0.0f}, {12.0f, 2.0f, 10.0f}, kPicWing), {-26.0f, 0.0f, 0.0f}),
                  NodeAt(Piece({0.0f, 0.0f, 0.0f}, {6.0f, 6.0f, 14.0f}, kPicTail), {0.0f, 0.0f, -70.0f}),
                  NodeAt(Piece({0.0f, 0.0f, 0.0f}, {8.0f, 6.0f, 3.0f}, kPicFin), {22.0f, 4.0f, -58.0f}),
                  NodeAt(Piece({0.0f, 0.0f, 0.0f}, {8.0f, 6.0f, 3.0f}, kPicFin), {-22.0f, 4.0f, -58.0f})});
    d.wreck = NodeAt(Piece({0.0f, -2.0f, -20.0f}, {14.0f, 5.0f, 30.0f}, kPicWreck), {0.0f, 0.0f, 0.0f});
    // The pilot: his body, and his head on it, which his own action rocks
    // from side to side.
    d.pilot = NodeAt(Piece({0.0f, 12.0f, 6.0f}, {5.0f, 5.0f, 5.0f}, 0), {0.0f, 0.0f, 0.0f});
    d.pilot->child = NodeAt(Piece({0.0f, 20.0f, 6.0f}, {3.0f, 3.0f, 3.0f}, 1), {0.0f, 0.0f, 0.0f});
    d.pilotAction = stand_in::Swinging(d.pilot, 2, 60, 4096);
    d.missile = NodeAt(Piece({0.0f, 0.0f, 0.0f}, {1.5f, 1.5f, 5.0f}, 0), {0.0f, 0.0f, 0.0f});
    for (int k = 0; k < 3; ++k) {
        const float s = 3.0f + static_cast<float>(k);
        d.groundChunks[k] = NodeAt(Piece({0.0f, 0.0f, 0.0f}, {s, s, s}, static_cast<uint32_t>(k % 2)),
                                   {0.0f, 0.0f, 0.0f});
    }
    d.sky = NodeAt(Piece({0.0f, 2500.0f, 0.0f}, {6000.0f, 10.0f, 6000.0f}, 0), {0.0f, 0.0f, 0.0f});
    d.flame = NodeAt(Piece({0.0f, 10.0f, 0.0f}, {4.0f, 10.0f, 4.0f}, 0), {0.0f, 0.0f, 0.0f});
    // The lights: small boxes whose opened shape stands taller.
    for (int k = 0; k < 5; ++k) {
        d.lights[k] = NodeAt(Piece({0.0f, 0.0f, 0.0f}, {3.0f, 1.5f, 3.0f}, static_cast<uint32_t>(k % 3)),
                             {0.0f, 0.0f, 0.0f});
        d.lightShapes[k] = NodeAt(Piece({0.0f, 2.0f, 0.0f}, {3.0f, 3.5f, 3.0f}, static_cast<uint32_t>(k % 3)),
                                  {0.0f, 0.0f, 0.0f});
    }
    d.spriteFrames = stand_in::NumberedFrames(32, 3);
}

// The motions: which row plays once and returns to the hover, which plays
// once and holds, which plays backwards; their frame counts pace the cycle.
void BuildMotions() {
    StingraxModels& d = StingraxData;
    struct Row {
        uint32_t frames;
        int8_t mode;
        uint16_t next;
        float step;
    };
    static constexpr Row kRows[kStingraxMotionCount] = {
        {40, kMotionOnceThenNext, 0, 0.5f},        {30, kMotionOnceThenNext, 0, 0.5f},
        {30, kMotionOnceThenNext, 0, 0.5f},        {30, kMotionOnceAndHold, 3, 0.5f},
        {30, kMotionBackwardsThenNext, 0, 0.5f},   {30, kMotionOnceAndHold, 5, 0.5f},
        {30, kMotionBackwardsThenNext, 0, 2.0f},   {30, kMotionOnceAndHold, 7, 0.5f},
        {30, kMotionBackwardsThenNext, 0, 0.5f},   {30, kMotionOnceAndHold, 9, 0.5f},
        {30, kMotionBackwardsThenNext, 0, 0.5f},   {60, kMotionOnceThenNext, 0, 0.5f},
    };
    for (int m = 0; m < kStingraxMotionCount; ++m) {
        d.actions[m] = stand_in::Held(d.body, kRows[m].frames);
        StingraxMotionTable[m] = {d.actions[m], 6, kRows[m].mode, kRows[m].next, 1.0f, kRows[m].step};
    }
}

void BuildArena() {
    // The floor: x 450 to 1250, z 550 to 1450, under the lanes and the start.
    Model* floor = store.Grid({450.0f, kFloorHeight, 550.0f}, {100.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 100.0f}, 8, 9, 0,
                              kLandAttributes);
    store.AddLand(entries, floor, kLandSolid | kLandDrawable);
    landTable = {static_cast<int16_t>(entries.size()), 0, kLandTablePack, 0, 3000.0f, entries.data(), nullptr,
                 "LM_STINGRAX", &landTexlist, 0};
}

} // namespace

// Four empty slots, the gauge, the title's font, then the fight's eight packs.
static TexPackTableEntry StingraxTexPacks[] = {
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {"MURKO_LIFEGAUGE", &BossLifeGaugeTexlist},
    {nullptr, &BossTitleTexlist},
    {"STINGRAX", &bodyTexlist},
    {"STINGRAX_MISSILE", &missileTexlist},
    {"STINGRAX_PILOT", &pilotTexlist},
    {"STINGRAX_GROUND", &groundTexlist},
    {"STINGRAX_SKY", &skyTexlist},
    {"STINGRAX_FLAME", &flameTexlist},
    {"STINGRAX_GLOW", &glowTexlist},
    {"STINGRAX_SPRITE", &spriteTexlist},
    {nullptr, nullptr},
};

void BindStingraxStageData() {
    if (!built) {
        built = true;
        BuildBody();
        BuildMotions();
        BuildArena();
    }
    StingraxModels& d = StingraxData;
    d.bodyTexlist = &bodyTexlist;
    d.missileTexlist = &missileTexlist;
    d.pilotTexlist = &pilotTexlist;
    d.groundTexlist = &groundTexlist;
    d.skyTexlist = &skyTexlist;
    d.flameTexlist = &flameTexlist;
    d.glowTexlist = &glowTexlist;
    d.spriteTexlist = &spriteTexlist;
    d.landTexlist = &landTexlist;
    for (int act = 0; act < kLandActCount; ++act) LandTableSlots[Level::Stingrax * kLandActCount + act] = &landTable;
    StageObjectTexTable[Level::Stingrax] = StingraxTexPacks;
}
