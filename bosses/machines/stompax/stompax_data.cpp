// What the Stompax fight draws, built into the program: the long floor, the
// sky, the machine's tree and its ten motions, the turret and its guns, the
// projectiles, the blast sphere, the shock ring, the props and their
// shards, the arena's decoration with its ten lamps and three scrolled
// signs; and the level's pack and land tables.
//
// Our choices where the fight's own data would give them: the machine's
// tree has 38 nodes: the body (node 0, 36 above the machine's origin),
// five plates on it (1-5) and four legs of eight nodes each, starting at
// nodes 6, 14, 22 and 30: a hip that carries the upper leg, a knee that
// carries the foot (the foot points read it), an ankle that carries the
// shin guard (the ankle and shin points read it) and five bolts. Legs 0
// and 1 stand at the front (the model's +z, where the cockpit looks),
// legs 0 and 2 on the left (-x). The walks carry the body 30 forward or
// back over their frames while the legs swing; the falls tip it onto its
// front or back and lower it; the jump crouches and stretches. Each piece
// takes a picture of the pack "STOMPAX" (the floor and the sky "LM_STOMPAX"),
// so a frame shows what drew.
#include <array>
#include <deque>
#include <vector>

#include "bosses/common/life_gauge.h"
#include "bosses/machines/stompax/stompax.h"
#include "core/bind/land_records.h"
#include "core/draw/stand_in_models.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "enemies/misc/boss_title.h"
#include "fields/scroll_uv.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "stages/common/box_models.h"
#include "stages/common/quad_models.h"

StompaxModels StompaxData;

namespace {

// Pictures of "STOMPAX" (the sprites' follow: stompax.h).
enum Picture : uint32_t {
    kPicBody, kPicLeg, kPicFoot, kPicTurret, kPicGun, kPicGlass, kPicShell, kPicBlast,
    kPicProp, kPicDecoration, kPicLamp,
};
constexpr uint32_t kLandAttributes = kMatTextured | kMatNoLighting;
constexpr float kFloorHeight = -1.36f;
constexpr float kFloorX0 = -515.0f, kFloorX1 = -375.0f, kFloorZ0 = 930.0f, kFloorZ1 = 1480.0f;
constexpr float kBodyHeight = 36.0f;
constexpr float kStride = 30.0f;
constexpr int32_t kFallTilt = 12000;

TexList bodyTexlist, arenaTexlist;
LandTable arenaTable;
QuadModelStore store;
std::deque<ObjectNode> nodes;
std::vector<LandEntry> entries;
std::deque<std::vector<MotionKeyEntry>> keyRecords;
std::deque<std::vector<MotionKeyVector>> positionKeys;
std::deque<std::vector<MotionKeyRotation>> angleKeys;
std::deque<Motion> motions;
std::deque<Action> actions;
std::array<UVScrollStrip, 3> scrollStrips;
std::array<UVScrollDesc, 3> scrolls;
bool built;

ObjectNode* NodeAt(Model* model, Vec3 position) {
    nodes.push_back(ObjectNode{0, model, position, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr});
    return &nodes.back();
}

// A box of half sizes `half` about `centre` in its node's frame, showing
// picture `picture` of the list it is drawn with.
Model* Piece(Vec3 centre, Vec3 half, uint32_t picture) { return stand_in::TexturedBox({centre, half}, picture); }

void Chain(std::initializer_list<ObjectNode*> siblings) {
    ObjectNode* previous = nullptr;
    for (ObjectNode* n : siblings) {
        if (previous != nullptr) previous->sibling = n;
        previous = n;
    }
}

void BuildArena() {
    Model* floor = store.Grid({kFloorX0, kFloorHeight, kFloorZ0}, {(kFloorX1 - kFloorX0) / 4, 0, 0},
                              {0, 0, (kFloorZ1 - kFloorZ0) / 11}, 4, 11, 0, kLandAttributes);
    store.AddLand(entries, floor, kLandSolid | kLandDrawable);
    arenaTable = {static_cast<int16_t>(entries.size()), 0, kLandTablePack, 0, 3000.0f, entries.data(), nullptr,
                  "LM_STOMPAX", &arenaTexlist, 0};
    // A ceiling of sky over the camera, facing down.
    constexpr float kSky = 2500.0f, kSkyHeight = 600.0f;
    StompaxData.sky = NodeAt(box_models::Quads({{-kSky, kSkyHeight, -kSky}, {kSky, kSkyHeight, -kSky},
                                                {-kSky, kSkyHeight, kSky}, {kSky, kSkyHeight, kSky}},
                                               {0, 1, 2, 3}, 1),
                             {0, 0, 0});
}

// One leg: hip, knee (foot), ankle (shin guard), five bolts on the ankle.
ObjectNode* BuildLeg(int leg) {
    const float sx = (leg & 1) ? 1.0f : -1.0f, sz = leg < 2 ? 1.0f : -1.0f;
    // The upper leg hangs from the hip; the foot reaches out and down from
    // the knee; the shin guard hangs from the ankle toward the leg's end.
    ObjectNode* hip = NodeAt(Piece({sx * 3.0f, -12.0f, 0.0f}, {3.5f, 12.0f, 3.5f}, kPicLeg), {sx * 22.0f, -6.0f, sz * 22.0f});
    ObjectNode* knee = NodeAt(Piece({sx * 10.0f, -4.0f, 0.0f}, {8.0f, 2.5f, 6.0f}, kPicFoot), {sx * 6.0f, -24.0f, 0.0f});
    ObjectNode* ankle = NodeAt(Piece({0.0f, -4.0f, sz * 8.0f}, {3.0f, 5.0f, 8.0f}, kPicLeg), {0.0f, 6.0f, 0.0f});
    hip->child = knee;
    knee->child = ankle;
    ObjectNode* previous = nullptr;
    for (int b = 0; b < 5; ++b) {
        ObjectNode* bolt = NodeAt(box_models::Box(1.0f, 2.0f, 1.0f, kPicFoot),
                                  {sx * 3.0f, -4.0f + 2.0f * static_cast<float>(b), sz * 4.0f});
        if (previous == nullptr) ankle->child = bolt;
        else previous->sibling = bolt;
        previous = bolt;
    }
    return hip;
}

void BuildMachine() {
    StompaxModels& d = StompaxData;
    d.body = NodeAt(Piece({0.0f, 2.0f, 0.0f}, {18.0f, 8.0f, 22.0f}, kPicBody), {0.0f, kBodyHeight, 0.0f});
    ObjectNode* plates[5];
    for (int p = 0; p < 5; ++p)
        plates[p] = NodeAt(box_models::Box(4.0f, 3.0f, 4.0f, kPicTurret),
                           {-12.0f + 6.0f * static_cast<float>(p), 13.0f, p % 2 == 0 ? 18.0f : -18.0f});
    for (int leg = 0; leg < 4; ++leg) d.legNodes[leg] = BuildLeg(leg);
    d.body->child = plates[0];
    Chain({plates[0], plates[1], plates[2], plates[3], plates[4], d.legNodes[0], d.legNodes[1], d.legNodes[2],
           d.legNodes[3]});
    d.turret = NodeAt(Piece({0.0f, 12.0f, 0.0f}, {13.0f, 12.0f, 13.0f}, kPicTurret), {0.0f, 0.0f, 0.0f});
    d.glass = NodeAt(Piece({0.0f, 0.0f, 0.0f}, {6.0f, 4.0f, 3.0f}, kPicGlass), {0.0f, 0.0f, 0.0f});
    // The guns point along their +z: the cannon's muzzle 53.8 ahead of its
    // base, the flamethrower's nozzle 22.4 ahead and 15.3 up.
    d.cannon = NodeAt(Piece({0.0f, 0.0f, 27.0f}, {2.5f, 2.5f, 27.0f}, kPicGun), {0.0f, 0.0f, 0.0f});
    d.flamethrower = NodeAt(Piece({0.0f, 7.0f, 11.0f}, {3.0f, 3.0f, 12.0f}, kPicGun), {0.0f, 0.0f, 0.0f});
}

// A motion over the machine's tree: every node keeps its place and turn
// but those the caller keys.
struct MotionBuilder {
    std::vector<MotionKeyEntry>* records;
    uint32_t frames;

    MotionBuilder(uint32_t frameCount) : records(&keyRecords.emplace_back(kStompaxBodyNodes * 4)), frames(frameCount) {}
    void Position(int node, std::initializer_list<MotionKeyVector> keys) {
        auto& list = positionKeys.emplace_back(keys);
        (*records)[node * 4].list = list.data();
        (*records)[node * 4 + 2].count = static_cast<uint32_t>(list.size());
    }
    void Angles(int node, std::initializer_list<MotionKeyRotation> keys) {
        auto& list = angleKeys.emplace_back(keys);
        (*records)[node * 4 + 1].list = list.data();
        (*records)[node * 4 + 3].count = static_cast<uint32_t>(list.size());
    }
    Action* Done() {
        Motion& m = motions.emplace_back(Motion{records->data(), frames, kKeyPosition | kKeyAngles, 2});
        return &actions.emplace_back(Action{StompaxData.body, &m});
    }
};

Action* StandMotion(uint32_t frames) {
    MotionBuilder b(frames);
    b.Position(0, {{0, 0.0f, kBodyHeight, 0.0f}});
    return b.Done();
}

// The walk: the body moves `stride` along z; legs 0 and 3 swing against 1 and 2.
Action* WalkMotion(float stride) {
    const uint32_t last = 54;
    MotionBuilder b(55);
    b.Position(0, {{0, 0.0f, kBodyHeight, 0.0f}, {last, 0.0f, kBodyHeight, stride}});
    for (int leg = 0; leg < 4; ++leg) {
        const int32_t swing = (leg == 0 || leg == 3) ? 3000 : -3000;
        b.Angles(kStompaxLegFirstNode[leg], {{0, swing, 0, 0}, {last / 2, -swing, 0, 0}, {last, swing, 0, 0}});
    }
    return b.Done();
}

Action* JumpMotion() {
    MotionBuilder b(100);
    b.Position(0, {{0, 0.0f, kBodyHeight, 0.0f}, {27, 0.0f, kBodyHeight - 8.0f, 0.0f}, {50, 0.0f, kBodyHeight + 4.0f, 0.0f},
                   {99, 0.0f, kBodyHeight, 0.0f}});
    return b.Done();
}

// Tipping onto the front (sign 1, legs 0 and 1) or the back (-1), or
// getting up again from it.
Action* FallMotion(int32_t sign, bool getUp, uint32_t frames) {
    const uint32_t last = frames - 1;
    const MotionKeyVector up{0, 0.0f, kBodyHeight, 0.0f};
    const MotionKeyVector down{0, 0.0f, 16.0f, static_cast<float>(sign) * 6.0f};
    const MotionKeyRotation level{0, 0, 0, 0}, tipped{0, sign * kFallTilt, 0, 0};
    MotionKeyVector from = getUp ? down : up, to = getUp ? up : down;
    MotionKeyRotation turnFrom = getUp ? tipped : level, turnTo = getUp ? level : tipped;
    to.frame = turnTo.frame = last;
    MotionBuilder b(frames);
    b.Position(0, {from, to});
    b.Angles(0, {turnFrom, turnTo});
    return b.Done();
}

void BuildMotions() {
    struct Row {
        Action* action;
        int8_t mode;
        uint16_t next;
        float step;
    };
    // The walks and the jump are stepped by the fight itself; a fall holds
    // its last frame; getting up returns to standing.
    const Row rows[kStompaxMotionCount] = {
        {StandMotion(100), kMotionLoop, 0, 1.0f},
        {WalkMotion(kStride), kMotionLoop, 1, 0.0f},
        {WalkMotion(-kStride), kMotionLoop, 2, 0.0f},
        {StandMotion(26), kMotionLoop, 3, 1.0f},
        {StandMotion(60), kMotionLoop, 4, 1.0f},
        {JumpMotion(), kMotionLoop, 5, 0.0f},
        {FallMotion(1, false, 50), kMotionOnceAndHold, 6, 1.0f},
        {FallMotion(1, true, 51), kMotionOnceThenNext, 0, 1.0f},
        {FallMotion(-1, false, 50), kMotionOnceAndHold, 8, 1.0f},
        {FallMotion(-1, true, 51), kMotionOnceThenNext, 0, 1.0f},
    };
    for (int m = 0; m < kStompaxMotionCount; ++m)
        StompaxData.motions[m] = {rows[m].action, static_cast<uint8_t>(kStompaxBodyNodes), rows[m].mode, rows[m].next,
                                  1.0f, rows[m].step};
}

void BuildEffects() {
    StompaxModels& d = StompaxData;
    d.shell = NodeAt(Piece({0.0f, 0.0f, 0.0f}, {3.0f, 2.0f, 2.0f}, kPicShell), {0.0f, 0.0f, 0.0f});
    d.bomb = NodeAt(Piece({0.0f, -3.0f, 0.0f}, {5.0f, 5.0f, 5.0f}, kPicShell), {0.0f, 0.0f, 0.0f});
    // The blast's upper half: radius and height 63 at scale 1, so that
    // size / 63 scales it to the blast's size; it is drawn again mirrored.
    d.blast = NodeAt(Piece({0.0f, 31.5f, 0.0f}, {63.0f, 31.5f, 63.0f}, kPicBlast), {0.0f, 0.0f, 0.0f});
    // The shock ring: a square rim of radius 1 and height 1 round an empty
    // middle, scaled by the wave.
    d.ring = NodeAt(nullptr, {0.0f, 0.0f, 0.0f});
    ObjectNode* sides[4];
    for (int k = 0; k < 4; ++k) {
        const float sign = k < 2 ? 1.0f : -1.0f;
        const bool alongZ = k % 2 == 0;
        const Vec3 centre = alongZ ? Vec3{sign, 0.5f, 0.0f} : Vec3{0.0f, 0.5f, sign};
        const Vec3 half = alongZ ? Vec3{0.04f, 0.5f, 1.0f} : Vec3{1.0f, 0.5f, 0.04f};
        sides[k] = NodeAt(Piece(centre, half, kPicBlast), {0.0f, 0.0f, 0.0f});
    }
    d.ring->child = sides[0];
    Chain({sides[0], sides[1], sides[2], sides[3]});
    d.prop = NodeAt(Piece({0.0f, 15.0f, 0.0f}, {25.0f, 15.0f, 10.0f}, kPicProp), {0.0f, 0.0f, 0.0f});
    for (int k = 0; k < 6; ++k) {
        const float half = 3.0f + static_cast<float>(k % 3);
        d.shards[k] = NodeAt(Piece({0.0f, 0.0f, 0.0f}, {half, 2.0f, half}, kPicProp), {0.0f, 0.0f, 0.0f});
    }
    d.smokeFrames = stand_in::NumberedFrames(32, kStompaxSpriteFrames);
    d.flameFrames = d.smokeFrames;
    d.glowFrames = d.smokeFrames;
}

// The decoration: a gate over the arena's far end with three scrolled
// signs, its ten lamps along the gate's beam, and three trees of the arena
// (two side rails and a back wall) in world places.
void BuildDecoration() {
    StompaxModels& d = StompaxData;
    d.decoration = NodeAt(box_models::Box(70.0f, 80.0f, 6.0f, kPicDecoration), {0.0f, 0.0f, 0.0f});
    ObjectNode* previous = nullptr;
    for (int s = 0; s < 3; ++s) {
        Model* sign = box_models::QuadGrid({-60.0f + 40.0f * static_cast<float>(s), 60.0f, -6.5f}, {30.0f, 0, 0},
                                           {0, 12.0f, 0}, 1, 1, kPicDecoration);
        ObjectNode* n = NodeAt(sign, {0.0f, 0.0f, 0.0f});
        if (previous == nullptr) d.decoration->child = n;
        else previous->sibling = n;
        previous = n;
        scrollStrips[s] = {sign->meshes[0].uvs, static_cast<int16_t>(sign->meshes[0].polygonCount * 4)};
        scrolls[s] = {&scrollStrips[s], 1, static_cast<uint16_t>(UVScrollFlag::U | UVScrollFlag::Positive), 8, 1, 0, 0};
        d.scrolls[s] = &scrolls[s];
    }
    d.lampBase = NodeAt(Piece({0.0f, 2.0f, 0.0f}, {70.0f, 2.0f, 4.0f}, kPicDecoration), {0.0f, 82.0f, 0.0f});
    d.lamp = NodeAt(Piece({0.0f, 2.5f, 0.0f}, {3.0f, 2.5f, 3.0f}, kPicLamp), {0.0f, 0.0f, 0.0f});
    for (int l = 0; l < 10; ++l) {
        d.lampPlaces[l] = {-63.0f + 14.0f * static_cast<float>(l), 86.0f, 0.0f};
        d.lampTurns[l] = l * 6553;
    }
    d.arenaTrees[0] = NodeAt(box_models::Box(3.0f, 8.0f, 275.0f, kPicDecoration), {kFloorX0 - 3.0f, kFloorHeight, 1205.0f});
    d.arenaTrees[1] = NodeAt(box_models::Box(3.0f, 8.0f, 275.0f, kPicDecoration), {kFloorX1 + 3.0f, kFloorHeight, 1205.0f});
    d.arenaTrees[2] = NodeAt(box_models::Box(70.0f, 40.0f, 3.0f, kPicDecoration), {-445.0f, kFloorHeight, kFloorZ0 - 3.0f});
}

} // namespace

// The machine's pack first, then the gauge and the title's font.
static TexPackTableEntry StompaxTexPacks[] = {
    {"STOMPAX", &bodyTexlist},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {"MURKO_LIFEGAUGE", &BossLifeGaugeTexlist},
    {nullptr, &BossTitleTexlist},
    {nullptr, nullptr},
};

void BindStompaxStageData() {
    if (!built) {
        built = true;
        BuildArena();
        BuildMachine();
        BuildMotions();
        BuildEffects();
        BuildDecoration();
    }
    StompaxData.texlist = &bodyTexlist;
    StompaxData.effectTexlist = &bodyTexlist;
    StompaxData.skyTexlist = &arenaTexlist;
    for (int act = 0; act < 5; ++act) LandTableSlots[Level::Stompax * kLandActCount + act] = &arenaTable;
    StageObjectTexTable[Level::Stompax] = StompaxTexPacks;
}
