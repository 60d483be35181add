/*
 * Runs the hall's sliding doors as a cycle of four modes driven by the distance to the nearest
 * player. HallDoorMain gives a door two leaf boxes and starts it closed; each pass then draws it,
 * runs its mode, registers the boxes and counts the pass. That count times the kind's rate is the
 * motion frame, from which both the drawn leaves and the boxes get their place.
 * BuildHallDoorModels makes the node trees and two-key motions from the same table that sizes the
 * boxes, so drawing and collision match.
 */
#include "stages/jackorra/hall_doors.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/node_matrices.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/jackorra/jackorra.h"

// The rate is in motion frames a pass: the first door has 30 frames at 0.3, so it opens in 29 /
// 0.3, rounded up to 97 passes, and the others in 24 and 47. Each shuts 10 farther out than it
// opens, so a player at the edge does not set it going back and forth.
const HallDoorKind kHallDoorKindTable[kHallDoorKinds] = {
    {0.3f, 40.0f, 50.0f, 30, {8.5f, 19.25f, 0.75f}, {{-8.5f, 19.25f, 0.05f}, {8.5f, 19.25f, 0.05f}}},
    {0.3f, 40.0f, 50.0f, 8, {7.5f, 15.0f, 0.675f}, {{7.5f, 15.0f, -0.325f}, {-7.5f, 15.0f, -0.325f}}},
    {0.15f, 70.0f, 80.0f, 8, {1.5f, 34.0f, 16.0f}, {{0.0f, 34.0f, 15.5f}, {0.0f, 34.0f, -15.5f}}},
};

HallDoorModels JackorraDoors{};

namespace {

constexpr uint8_t kKindCollision = 4;
constexpr uint16_t kKnockFlag = 0x0004;
// Node numbers as the tree is walked: the root is 0, its child 1 and the child's sibling 2.
// BuildHallDoorModels has to hang the leaves in this order.
constexpr int kLeafNodes[2] = {1, 2};

// The kind in subMode, the passes in the mode in word A.
uint8_t& Kind(TaskWork* tw) { return tw->subMode; }
uint16_t& Passes(TaskWork* tw) { return tw->spareWord; }
const HallDoorKind& KindOf(const TaskWork* tw) { return kHallDoorKindTable[std::min<int>(tw->subMode, kHallDoorKinds - 1)]; }

float LastFrame(const HallDoorKind& k) { return static_cast<float>(k.frames - 1); }

float DistanceToNearest(const TaskWork* tw) {
    const TaskWork* p = PlayerTaskWorks[FindNearestPlayer(&tw->position)];
    // Greater than all the distances in the table, so with no player a closed door stays closed
    // and an open one shuts.
    if (p == nullptr) return 1.0e7f;
    const float dx = p->position.x - tw->position.x, dy = p->position.y - tw->position.y,
                dz = p->position.z - tw->position.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// HallDoorExec adds one at the end of the same pass, so a new mode entered from RunDoor first runs
// with a count of 1.
void ToMode(TaskWork* tw, int8_t mode) {
    tw->mode = mode;
    Passes(tw) = 0;
}

// The entrance door speaks to Zibex as it lets him in.
void Voice(Task* task) {
    TaskWork* tw = task->work;
    if (Kind(tw) != 0 || GetPlayerCharacter(0) != Character::Zibex) return;
    PlaySoundAtPos(kHallDoorVoice, task, 1, 0, tw->position.x, tw->position.y, tw->position.z);
}

// Each leaf's box rides its node at the frame.
void FollowLeaves(Task* task, float frame) {
    TaskWork* tw = task->work;
    const Action* action = JackorraDoors.opening[Kind(tw)];
    if (action == nullptr || tw->collision == nullptr || tw->collision->entries == nullptr) return;
    const HallDoorKind& k = KindOf(tw);
    Matrix base{};
    // With an identity base the node's matrix is in the door's own space, as the closed centres
    // are.
    kvLoadIdentity(&base);
    for (int leaf = 0; leaf < 2; ++leaf) {
        Matrix m{};
        if (CalcMotionNodeMatrices(&base, action, frame, kLeafNodes[leaf], &m) == 0) return;
        Vec3 at{};
        kvGetTranslation(&m, &at);
        // The slide is added to the closed centre and not to the last one, so no error builds up.
        // The entrance's first leaf goes from x -8.5 to -25.5 when fully open.
        tw->collision->entries[leaf].centre = {k.centre[leaf].x + at.x, k.centre[leaf].y + at.y, k.centre[leaf].z + at.z};
    }
}

// A moving door does not look at the player: one who comes back while it shuts has to wait until
// it is closed, and it then opens again.
void RunDoor(Task* task) {
    TaskWork* tw = task->work;
    const HallDoorKind& k = KindOf(tw);
    const float frame = std::min(Passes(tw) * k.rate, LastFrame(k));
    switch (tw->mode) {
    case HallDoorMode::Closed:
        if (DistanceToNearest(tw) < k.opensWithin) {
            PlaySound(kHallDoorSound, task, 1, 0);
            ToMode(tw, HallDoorMode::Opening);
        }
        break;
    case HallDoorMode::Opening:
        FollowLeaves(task, frame);
        // Asked for on every pass from count 21 on, and again on each pass the door stands open
        // with a player near.
        if (Passes(tw) > kHallDoorVoiceAfter) Voice(task);
        if (frame >= LastFrame(k)) ToMode(tw, HallDoorMode::Open);
        break;
    case HallDoorMode::Open:
        if (DistanceToNearest(tw) > k.shutsBeyond) {
            PlaySound(kHallDoorSound, task, 1, 0);
            ToMode(tw, HallDoorMode::Closing);
        } else {
            Voice(task);
        }
        break;
    case HallDoorMode::Closing:
        // Plays the motion backwards. The last pass reaches frame 0, which puts the boxes back on
        // their closed centres.
        FollowLeaves(task, LastFrame(k) - frame);
        if (frame >= LastFrame(k)) ToMode(tw, HallDoorMode::Closed);
        break;
    default: break;
    }
}

} // namespace

// Works out the same frame as RunDoor. HallDoorExec draws before it runs the mode, so both see the
// same mode and count in a pass.
float HallDoorFrame(const TaskWork* tw) {
    const HallDoorKind& k = KindOf(tw);
    const float frame = std::min(tw->spareWord * k.rate, LastFrame(k));
    switch (tw->mode) {
    case HallDoorMode::Opening: return frame;
    case HallDoorMode::Open: return LastFrame(k);
    case HallDoorMode::Closing: return LastFrame(k) - frame;
    default: return 0.0f;
    }
}

template <int Kind>
void HallDoorMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kHallDoorRangeSq)) return;
    TaskWork* tw = task->work;
    const HallDoorKind& k = kHallDoorKindTable[Kind];
    CollisionEntry leaves[2]{};
    for (int leaf = 0; leaf < 2; ++leaf)
        leaves[leaf] = {0, kShapeBox, 0x77, 0, 0, k.centre[leaf], k.half.x, k.half.y, k.half.z, 0, {0, 0, 0}};
    InitCollision(task, leaves, 2, kKindCollision);
    tw->subMode = Kind;
    ToMode(tw, HallDoorMode::Closed);
    task->exec = HallDoorExec;
    task->display = HallDoorDisplay;
    task->destructor = NullFunction;
}
template void HallDoorMain<0>(Task*);
template void HallDoorMain<1>(Task*);
template void HallDoorMain<2>(Task*);

void HallDoorExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kHallDoorRangeSq)) return;
    TaskWork* tw = task->work;
    HallDoorDisplay(task);
    RunDoor(task);
    RegisterCollision(tw);
    // The count stops at 65535, so a door that stands for long does not wrap back to 0.
    if (Passes(tw) != 0xFFFF) ++Passes(tw);
    if (Kind(tw) == 2) tw->flags &= static_cast<uint16_t>(~kKnockFlag);
}

void HallDoorDisplay(Task* task) {
    const TaskWork* tw = task->work;
    const int kind = std::min<int>(tw->subMode, kHallDoorKinds - 1);
    if (LogicPassesLeft != 0 || JackorraDoors.closed[kind] == nullptr) return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->mode == HallDoorMode::Closed)
        DrawObjectCulled(JackorraDoors.closed[kind], 1.0f);
    else
        DrawAction(JackorraDoors.opening[kind], HallDoorFrame(tw));
    kvPopMatrix1();
}

namespace {

// A door's motion: the frame root stands still, each leaf slides out along
// its own side by its width from the first frame to the last.
struct DoorMotion {
    std::array<MotionKeyVector, 1> rest{};
    std::array<std::array<MotionKeyVector, 2>, 2> slide{};
    std::array<MotionKeyRotation, 1> still{};
    std::array<MotionKeyEntry, 12> records{};
    Motion motion{};
    Action action{};
};
// Each motion and action points into the arrays of its own element, so the elements have to stay
// where they are; a copy would still point at the first one's keys.
DoorMotion DoorMotions[kHallDoorKinds];

// The axis on which the leaf lies farther from the middle is the one it slides along, by twice its
// half size. The wide door's leaf at z 15.5 with half size 16 moves by 32, the one at -15.5 by
// -32.
Vec3 SlideOut(const HallDoorKind& k, int leaf) {
    const Vec3& c = k.centre[leaf];
    if (std::fabs(c.x) >= std::fabs(c.z)) return {c.x > 0 ? 2.0f * k.half.x : -2.0f * k.half.x, 0, 0};
    return {0, 0, c.z > 0 ? 2.0f * k.half.z : -2.0f * k.half.z};
}

Action* BuildDoorAction(int kind, ObjectNode* root) {
    const HallDoorKind& k = kHallDoorKindTable[kind];
    DoorMotion& d = DoorMotions[kind];
    // The second key sits on the frame where LastFrame stops, 29 for a motion of 30 frames.
    const uint32_t last = k.frames - 1;
    d.rest[0] = {0, 0.0f, 0.0f, 0.0f};
    d.still[0] = {0, 0, 0, 0};
    for (int leaf = 0; leaf < 2; ++leaf) {
        const Vec3 out = SlideOut(k, leaf);
        d.slide[leaf] = {MotionKeyVector{0, 0.0f, 0.0f, 0.0f}, MotionKeyVector{last, out.x, out.y, out.z}};
    }
    for (int node = 0; node < 3; ++node) {
        // Four records serve each node: its position keys, its angle keys, then the two counts in
        // the same order. Node 0 takes the resting key, nodes 1 and 2 the slides of leaves 0 and
        // 1.
        MotionKeyEntry* r = &d.records[static_cast<size_t>(node) * 4];
        r[0].list = node == 0 ? static_cast<const void*>(d.rest.data()) : d.slide[node - 1].data();
        r[1].list = d.still.data();
        r[2].count = node == 0 ? 1 : 2;
        r[3].count = 1;
    }
    d.motion = Motion{d.records.data(), k.frames, kKeyPosition | kKeyAngles, 2};
    d.action = Action{root, &d.motion};
    return &d.action;
}

} // namespace

// Each door a frame with two leaves: the entrance's pale, the staff door's
// brown, the wide door's grey; the leaves' boxes stand in their nodes'
// frames where the leaves close.
void BuildHallDoorModels() {
    const uint32_t colours[kHallDoorKinds] = {0xFFD8D0B0, 0xFF805030, 0xFF909098};
    for (int kind = 0; kind < kHallDoorKinds; ++kind) {
        const HallDoorKind& k = kHallDoorKindTable[kind];
        ObjectNode* root = stand_in::BoxNode({{0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}}, 0xFF404040);
        ObjectNode* leaves[2];
        for (int leaf = 0; leaf < 2; ++leaf) {
            leaves[leaf] = stand_in::Node(stand_in::Box({k.centre[leaf], k.half}, colours[kind]));
            // The leaf's offset is in its box, so the node's translation is the slide alone, which
            // is what FollowLeaves adds to the centre.
            leaves[leaf]->position = {0, 0, 0};
        }
        root->child = leaves[0];
        leaves[0]->sibling = leaves[1];
        JackorraDoors.closed[kind] = root;
        JackorraDoors.opening[kind] = BuildDoorAction(kind, root);
    }
}
