// What the robot companion draws, built into the program: its tree with the
// body-turn node, the half-turned node, the head that carries the laser's
// emitter, the four hand nodes and the hand point; its 21 motions and their
// table; the chain link, the thrown hand, the shock ring; and the model
// nodes the robot turns and hides.
//
// Our choices where the robot's own data would give them: node 0 is the
// hips (legs), node 1 the upper body that turns on them, node 2 the
// half-turned back plate, node 10 the head, nodes 26-29 the hand's four
// fingers, node 30 the hand point at the end of the right arm; the other
// nodes up to 48 are empty. The motions bob the upper body so that a
// frame shows which one plays; the knocks tip it. Each piece takes a
// picture of "GRAXROB".
#include <deque>
#include <vector>

#include "bosses/robots/companion/companion.h"
#include "bosses/robots/companion/companion_local.h"
#include "core/draw/stand_in_models.h"
#include "core/work.h"
#include "platform/kv/texture_manager.h"
#include "core/motion_modes.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "player/collision/collision_info.h"

GraxrobDrawing GraxrobData;
// Room for the 23 pictures of "GRAXROB": a list without room reads none.
constexpr uint32_t kGraxrobTextures = 23;
static TexListEntry graxrobTextures[kGraxrobTextures];
TexList GraxrobTexlist{graxrobTextures, kGraxrobTextures};

namespace {

constexpr int kTreeNodes = 49;
constexpr int kFirstFinger = 26;
enum Picture : uint32_t { kPicBody, kPicHead, kPicArm, kPicHand, kPicLink, kPicRing = 21 };

std::deque<ObjectNode> nodes;
std::deque<std::vector<MotionKeyEntry>> keyRecords;
std::deque<std::vector<MotionKeyVector>> positionKeys;
std::deque<Motion> motions;
std::deque<Action> actions;
std::vector<Model*> ringPieces;
bool built;

ObjectNode* NodeAt(Model* model, Vec3 position) {
    nodes.push_back(ObjectNode{0, model, position, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr});
    return &nodes.back();
}
Model* Piece(Vec3 centre, Vec3 half, uint32_t picture) { return stand_in::TexturedBox({centre, half}, picture); }

void BuildTree() {
    GraxrobDrawing& d = GraxrobData;
    ObjectNode* list[kTreeNodes];
    list[0] = NodeAt(Piece({0.0f, -6.0f, 0.0f}, {4.0f, 6.0f, 3.0f}, kPicBody), {0.0f, 0.0f, 0.0f});
    list[1] = NodeAt(Piece({0.0f, 5.0f, 0.0f}, {6.0f, 5.0f, 4.0f}, kPicBody), {0.0f, 0.0f, 0.0f});
    for (int n = 2; n < kTreeNodes; ++n) list[n] = NodeAt(nullptr, {0.0f, 0.0f, 0.0f});
    list[2]->model = Piece({0.0f, 5.0f, -4.5f}, {4.0f, 4.0f, 0.5f}, kPicArm);
    list[10]->model = Piece({0.0f, 3.0f, 0.0f}, {3.0f, 3.0f, 3.0f}, kPicHead);
    list[10]->position = {0.0f, 10.0f, 0.0f};
    list[11]->model = Piece({0.0f, 0.0f, 0.0f}, {1.5f, 5.0f, 1.5f}, kPicArm);
    list[11]->position = {-7.5f, 6.0f, 0.0f};
    list[30]->position = {-7.5f, 0.0f, 0.0f};
    for (int f = 0; f < 4; ++f) {
        d.handNodes[f] = list[kFirstFinger + f];
        d.handNodes[f]->model = Piece({0.0f, -1.5f, 0.0f}, {0.6f, 1.5f, 0.6f}, kPicHand);
        d.handNodes[f]->position = {-7.5f + (static_cast<float>(f) - 1.5f) * 1.2f, -0.5f, 0.0f};
    }
    // Depth-first order: 0 holds 1, and 1 holds 2 to 48 as one row.
    list[0]->child = list[1];
    list[1]->child = list[2];
    for (int n = 2; n + 1 < kTreeNodes; ++n) list[n]->sibling = list[n + 1];
    d.tree = list[0];
    d.bodyTurnNode = list[1];
    d.halfTurnNode = list[2];
    // The thrown hand: the four fingers drawn round a palm.
    d.handModel = NodeAt(Piece({0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, kPicHand), {0.0f, 0.0f, 0.0f});
    // A link runs 10 along its x at scale 1.
    d.link = NodeAt(Piece({5.0f, 0.0f, 0.0f}, {5.0f, 0.5f, 0.5f}, kPicLink), {0.0f, 0.0f, 0.0f});
    // The ring: a square rim of radius 5 round an empty middle.
    d.ring = NodeAt(nullptr, {0.0f, 0.0f, 0.0f});
    ObjectNode* previous = nullptr;
    for (int k = 0; k < 4; ++k) {
        const float sign = k < 2 ? 5.0f : -5.0f;
        const bool alongZ = k % 2 == 0;
        Model* m = Piece(alongZ ? Vec3{sign, 0.5f, 0.0f} : Vec3{0.0f, 0.5f, sign},
                         alongZ ? Vec3{0.3f, 0.5f, 5.0f} : Vec3{5.0f, 0.5f, 0.3f}, kPicRing);
        ringPieces.push_back(m);
        ObjectNode* side = NodeAt(m, {0.0f, 0.0f, 0.0f});
        if (previous == nullptr) d.ring->child = side;
        else previous->sibling = side;
        previous = side;
    }
}

// A motion that raises the upper body by `bob` halfway through (the arm's
// wind-up, throw and standing keep the hand where it rests).
Action* MotionOf(uint32_t frames, float bob) {
    // Per node: the position and angle lists, then their counts.
    auto& records = keyRecords.emplace_back(kTreeNodes * 4);
    auto& pos = positionKeys.emplace_back(std::vector<MotionKeyVector>{
        {0, 0.0f, 0.0f, 0.0f}, {frames / 2, 0.0f, bob, 0.0f}, {frames - 1, 0.0f, 0.0f, 0.0f}});
    records[1 * 4].list = pos.data();
    records[1 * 4 + 2].count = static_cast<uint32_t>(pos.size());
    Motion& m = motions.emplace_back(Motion{records.data(), frames, kKeyPosition | kKeyAngles, 2});
    return &actions.emplace_back(Action{GraxrobData.tree, &m});
}

void BuildMotions() {
    struct Row {
        uint32_t frames;
        int8_t mode;
        uint16_t next;
        float step;
        float bob;
    };
    const Row rows[kGraxrobMotionCount] = {
        {30, kMotionOnceAtStep, 1, 1.0f, -3.0f},  {30, kMotionOnceAtStep, 20, 1.0f, 2.0f},
        {30, kMotionOnceAtStep, 3, 1.0f, -3.0f},  {30, kMotionOnceAtStep, 20, 1.0f, 2.0f},
        {40, kMotionOnceThenNext, 20, 0.8f, 3.0f}, {20, kMotionLoop, 5, 1.0f, 1.0f},
        {20, kMotionLoop, 6, 1.0f, 0.5f},         {20, kMotionLoop, 7, 1.0f, 0.5f},
        {20, kMotionLoop, 8, 1.0f, 0.5f},         {20, kMotionOnceThenNext, 10, 1.5f, 0.0f},
        {20, kMotionOnceThenNext, 11, 1.0f, 0.0f}, {30, kMotionOnceHold, 20, 1.0f, 0.0f},
        {240, kMotionOnceHold, 13, 1.0f, 0.5f},   {20, kMotionExternalFrame, 20, 1.0f, 0.5f},
        {30, kMotionOnceThenNext, 15, 1.0f, 1.0f}, {40, kMotionLoop, 15, 0.6f, 0.5f},
        {30, kMotionExternalFrame, 20, 1.0f, 1.0f}, {30, kMotionOnceThenNext, 18, 0.7f, 4.0f},
        {20, kMotionOnceThenNext, 20, 1.0f, -4.0f}, {20, kMotionLoop, 19, 1.0f, 2.0f},
        {60, kMotionLoop, 20, 1.0f, 0.0f},
    };
    for (int m = 0; m < kGraxrobMotionCount; ++m) {
        GraxrobData.actions[m] = MotionOf(rows[m].frames, rows[m].bob);
        GraxrobData.motions[m] = {GraxrobData.actions[m], 48, rows[m].mode, static_cast<uint8_t>(rows[m].next), 1.0f, rows[m].step};
    }
}

} // namespace

void BindGraxrobData() {
    if (built) return;
    built = true;
    BuildTree();
    BuildMotions();
    GraxrobData.markFrames = stand_in::NumberedFrames(16, 6);
}

void SetBodyTurnNodes(int32_t bodyTurn) {
    if (GraxrobData.bodyTurnNode != nullptr) GraxrobData.bodyTurnNode->rotation[1] = bodyTurn;
    if (GraxrobData.halfTurnNode != nullptr) GraxrobData.halfTurnNode->rotation[1] = 32768;
}

void ShowHandNodes(bool onBody) {
    for (ObjectNode* n : GraxrobData.handNodes) {
        if (n == nullptr) continue;
        if (onBody) n->flags &= ~kNodeNoDraw;
        else n->flags |= kNodeNoDraw;
    }
}

void SetArmShape(TaskWork* tw, bool on) {
    if (tw->collision == nullptr || tw->collision->entryCount < 2) return;
    if (on) tw->collision->entries[1].flags &= ~kArmShapeOff;
    else tw->collision->entries[1].flags |= kArmShapeOff;
}

void SetRingTexture(uint32_t texture) {
    for (Model* m : ringPieces)
        for (uint16_t k = 0; k < m->materialCount; ++k) m->materials[k].texture = texture;
}
