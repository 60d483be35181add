// What the sixth water fight draws, built into the program: the creature's
// standing and collapsed bodies, its frost shell and mouth, the beams, ring
// and shards of its attacks, the villain's vehicle and his bombs, the frog
// and its marker, the repel shield and the suction's two streams; and their
// motion tables.
//
// Our choices where the fight's own data would give them: the body is a
// column of boxes about 70 high and 60 wide with its mouth forward at 40
// (the spheres of its collision fit round it); the collapsed body is a low
// mound; each stream is a strip of 16 quads, so its 64 texture coordinates
// are the ones the suction scrolls. Every piece takes its picture from the
// body's pack "MURKO6" (16 pictures; 15 the surface's frame), so a frame
// shows what drew.
#include <cmath>
#include <deque>
#include <iterator>
#include <vector>

#include "bosses/murko/form6/murko6.h"
#include "core/math/morph.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "stages/common/box_models.h"

Murko6Drawn Murko6Drawing;

namespace {

enum Picture : uint32_t {
    kBody, kHead, kFrost, kMouth, kBeam, kShard, kVillain, kBomb, kFrog, kMarker, kStream, kCollapse, kGlow, kPatch,
    kPointer,
};

std::deque<ObjectNode> nodes;
std::vector<ObjectNode*> outer, inner;
bool built;

ObjectNode* NodeAt(Model* model, Vec3 position) {
    nodes.push_back(ObjectNode{0, model, position, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr});
    return &nodes.back();
}

// A flat ring of 32 quads between radii `inner` and 1 at height 0.
Model* RingModel(float innerRadius, uint32_t texture) {
    std::vector<Vec3> points;
    std::vector<int16_t> quads;
    constexpr int kSegments = 32;
    for (int i = 0; i <= kSegments; ++i) {
        const float a = 6.2831855f * static_cast<float>(i) / kSegments;
        points.push_back({std::cos(a) * innerRadius, 0.0f, std::sin(a) * innerRadius});
        points.push_back({std::cos(a), 0.0f, std::sin(a)});
    }
    for (int i = 0; i < kSegments; ++i) {
        const auto k = static_cast<int16_t>(2 * i);
        quads.insert(quads.end(), {k, static_cast<int16_t>(k + 1), static_cast<int16_t>(k + 2), static_cast<int16_t>(k + 3)});
    }
    return box_models::Quads(std::move(points), std::move(quads), texture);
}

// A strip of 16 quads along +z, `width` wide and `length` long.
Model* StreamModel(float width, float length) {
    std::vector<Vec3> points;
    std::vector<int16_t> quads;
    for (int i = 0; i <= 16; ++i) {
        const float z = length * static_cast<float>(i) / 16.0f;
        points.push_back({-width * 0.5f, 0.0f, z});
        points.push_back({width * 0.5f, 0.0f, z});
    }
    for (int i = 0; i < 16; ++i) {
        const auto k = static_cast<int16_t>(2 * i);
        quads.insert(quads.end(), {k, static_cast<int16_t>(k + 1), static_cast<int16_t>(k + 2), static_cast<int16_t>(k + 3)});
    }
    return box_models::Quads(std::move(points), std::move(quads), kStream);
}

// Every motion loops, 60 frames still, until a row below says otherwise.
void FillTable(MotionTableEntry* table, ObjectNode* body) {
    for (int m = 0; m < kMurko6BodyMotions; ++m)
        table[m] = {box_models::StillAction(body, 60), 2, kMotionLoop, static_cast<uint16_t>(m), 1.0f, 1.0f};
}

void SetRow(MotionTableEntry* table, ObjectNode* body, int m, uint16_t frames, int8_t mode, uint16_t next) {
    table[m] = {box_models::StillAction(body, frames), 2, mode, next, 1.0f, 1.0f};
}

void BuildBody() {
    Murko6Drawn& d = Murko6Drawing;
    ObjectNode* head = NodeAt(box_models::Box(22.0f, 20.0f, 22.0f, kHead), {0.0f, 50.0f, 0.0f});
    d.body = NodeAt(box_models::Box(30.0f, 50.0f, 30.0f, kBody), {0.0f, 0.0f, 0.0f});
    d.body->child = head;
    d.water = NodeAt(box_models::Box(3.0f, 0.3f, 3.0f, 15), {0.0f, 0.0f, 0.0f});
    d.collapse = NodeAt(box_models::Box(34.0f, 22.0f, 34.0f, kCollapse), {0.0f, 0.0f, 0.0f});
    d.frost = NodeAt(box_models::Box(33.0f, 72.0f, 33.0f, kFrost), {0.0f, 0.0f, 0.0f});
    d.mouth = NodeAt(box_models::Box(4.0f, 8.0f, 8.0f, kMouth), {0.0f, -4.0f, 0.0f});
    d.pointer = NodeAt(box_models::Box(0.5f, 2.0f, 2.0f, kPointer), {0.5f, -1.0f, 0.0f});
    outer = {d.body, head, nullptr};
    inner = {d.collapse, nullptr};
    // The bodies fade in and out through their nodes' alpha, which also
    // turns on their materials' blending.
    ObjectNode* faded[] = {d.body, head, d.collapse, nullptr};
    BlendNodeListByAlpha(faded);
    d.outerNodes = outer.data();
    d.innerNodes = inner.data();
    FillTable(d.motions, d.body);
    // Walk 2; the leap's crouch 6 into the flight 7, its landing 10; the
    // suction 11 into 12, the catch 13 into the swallow 14, its end 36; the
    // roar 15, the freeze 16 (held), the hurt 17; circling 37.
    SetRow(d.motions, d.body, 6, 30, kMotionOnceThenNext, 7);
    SetRow(d.motions, d.body, 10, 20, kMotionOnceThenNext, 0);
    SetRow(d.motions, d.body, 11, 20, kMotionOnceThenNext, 12);
    SetRow(d.motions, d.body, 13, 10, kMotionOnceThenNext, 14);
    SetRow(d.motions, d.body, 14, 40, kMotionOnceThenNext, 0);
    SetRow(d.motions, d.body, 15, 90, kMotionOnceThenNext, 0);
    SetRow(d.motions, d.body, 16, 30, kMotionOnceAndHold, 16);
    SetRow(d.motions, d.body, 17, 40, kMotionOnceThenNext, 0);
    SetRow(d.motions, d.body, 36, 20, kMotionOnceThenNext, 0);
    // The collapse: motion 5 the fall, its frame set by the fight; the
    // collapsed form stands (0), charges (1) and lets go (2, held).
    FillTable(d.collapseMotions, d.collapse);
    SetRow(d.collapseMotions, d.collapse, 5, 180, kMotionLoop, 5);
    FillTable(d.collapsedMotions, d.collapse);
    SetRow(d.collapsedMotions, d.collapse, 2, 30, kMotionOnceAndHold, 2);
}

void BuildEffects() {
    Murko6Drawn& d = Murko6Drawing;
    d.beam = NodeAt(box_models::Box(0.5f, 1.5f, 0.75f, kBeam), {0.5f, -0.75f, 0.0f});
    d.ring = NodeAt(RingModel(0.85f, kShard), {0.0f, 0.0f, 0.0f});
    for (int i = 0; i < 7; ++i) {
        const float s = 1.0f + 0.5f * static_cast<float>(i);
        d.shards[i] = NodeAt(box_models::Box(s, 2.0f * s, s * 0.5f, kShard), {0.0f, 0.0f, 0.0f});
    }
    d.repel = NodeAt(box_models::Box(1.0f, 12.0f, 10.0f, 20), {0.0f, -6.0f, 0.0f});
    for (int s = 0; s < 2; ++s) {
        Model* m = StreamModel(16.0f - 6.0f * s, 60.0f);
        d.streams[s] = NodeAt(m, {0.0f, 0.0f, 0.0f});
        d.streamUvs[s] = m->meshes[0].uvs;
    }
    static const SpriteFrame glow[1] = {{12, 12, 6, 6, 0, 0, 255, 255, 15, 0}};
    static Sprite glowSprite{{0, 0, 0}, 1.0f, 1.0f, 0, &MurkoEffectTexlist, glow};
    d.glowSprite = &glowSprite;
    static const SpriteFrame patch[1] = {{32, 32, 16, 16, 0, 0, 255, 255, kPatch, 0}};
    static Sprite patchSprite{{0, 0, 0}, 1.0f, 1.0f, 0, nullptr, patch}; // the body's list, when bound
    d.frostSprite = &patchSprite;
}

void BuildAssists() {
    Murko6Drawn& d = Murko6Drawing;
    ObjectNode* seat = NodeAt(box_models::Box(3.0f, 4.0f, 3.0f, kVillain), {0.0f, 4.0f, 0.0f});
    d.villain = NodeAt(box_models::Box(10.0f, 4.0f, 8.0f, kVillain), {0.0f, 0.0f, 0.0f});
    d.villain->child = seat;
    d.bomb = NodeAt(box_models::Box(2.5f, 5.0f, 2.5f, kBomb), {0.0f, -2.5f, 0.0f});
    for (int m = 0; m < kMurko6BombMotions; ++m)
        d.bombActions[m] = box_models::StillAction(d.bomb, static_cast<uint32_t>(Murko6BombMotions[m].frames));
    ObjectNode* legs = NodeAt(box_models::Box(2.5f, 1.0f, 3.0f, kFrog), {0.0f, -1.0f, 0.0f});
    d.frog = NodeAt(box_models::Box(2.0f, 2.5f, 2.0f, kFrog), {0.0f, 0.0f, 0.0f});
    d.frog->child = legs;
    // The body's bottom corners joined to the legs' top corners.
    static const uint16_t kPairs[8] = {0, 4, 1, 5, 2, 6, 3, 7};
    static const JoinRecord kJoins[2] = {{4, 0, 1, kPairs}, {0, 0, 0, nullptr}};
    d.frogPairs = kJoins;
    static constexpr uint32_t kFrogFrames[3] = {70, 40, 30};
    for (int a = 0; a < 3; ++a) d.frogActions[a] = box_models::StillAction(d.frog, kFrogFrames[a]);
    d.marker = NodeAt(box_models::Box(1.5f, 3.0f, 0.3f, kMarker), {0.0f, -1.5f, 0.0f});
}

} // namespace

void BuildMurko6Models() {
    if (built) return;
    built = true;
    BuildBody();
    BuildEffects();
    BuildAssists();
}
