// The hover robots' drawing, the points their body gives (muzzles, exhausts,
// chest) and the stand-in body the robots share.
//
// Our choices where the robots' own data would give them: the body is a
// torso with 45 parts hung on it, so that the nodes the fights read stand
// where they expect them: node 30 on top (the chest, where the head is
// hung), node 31 at the front (the robots face their -x), the arms (36 and
// 45, the last) at the sides and node 40 at the back; the other parts ring
// the torso. Each part takes one of the robot pack's first eight pictures,
// so a frame shows which robot drew; the jet flame flickers through the
// next four, where the robot's effect pictures would be. The motions hold
// the body still; their lengths are what the fights wait for (a missile
// leaves at frame 35).
#include "bosses/common/hover_robot.h"

#include <cmath>
#include <deque>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/ground_query.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "stages/common/box_models.h"

namespace {

Task* HeadOwner; // the robot whose head the node callback turns

// The pose: the position, then X by the rotation's z, the yaw, Z by the tilt.
void Pose(Matrix* m, const TaskWork* tw) {
    kvTranslate(m, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z != 0) kvRotateX(m, tw->rotation.z);
    if (tw->rotation.y != 0) kvRotateY(m, tw->rotation.y);
    if (tw->rotation.x != 0) kvRotateZ(m, tw->rotation.x);
}

const Action* CurrentAction(const HoverRobotWork& w) {
    const MotionTableEntry& e = w.kind->models->motions[w.motion.current % kRobotMotionCount];
    return w.motion.fadeAction != nullptr && w.motion.state == kMotionFading ? w.motion.fadeAction : e.action;
}

std::deque<ObjectNode> nodes;

ObjectNode* NodeAt(Model* model, Vec3 position) {
    nodes.push_back(ObjectNode{0, model, position, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr});
    return &nodes.back();
}

// A part's place round the torso: the parts the fights do not read ring it
// in two rows.
Vec3 RingPlace(int k) {
    const float a = 6.2831855f * static_cast<float>(k) / 22.0f;
    return {std::cos(a) * 5.5f, k % 2 == 0 ? 3.0f : 7.0f, std::sin(a) * 5.5f};
}

} // namespace

uint32_t HoverRobotFlameTexture(int32_t passCounter) {
    return kRobotFlameFirstTexture + static_cast<uint32_t>((passCounter / 2) % kRobotFlameTextures);
}

void HoverRobotRefreshPoints(const TaskWork* tw, HoverRobotWork& w) {
    const HoverRobotModels* m = w.kind->models;
    if (m->body == nullptr) return;
    Matrix base;
    kvLoadIdentity(&base);
    Pose(&base, tw);
    CalcObjectNodeMatrices(&base, m->body, kRobotBodyNodes);
    const Vec3 origin{0.0f, 0.0f, 0.0f}, muzzle{3.0f, 0.0f, 0.0f}, ahead{-1.0f, 0.0f, 0.0f};
    for (int i = 0; i < 2; ++i) {
        const Matrix& arm = ObjectNodeMatrixSlots[kRobotArmNodes[i]];
        kvTransformPoint(&arm, &muzzle, &w.muzzlePoints[i]);
        kvTransformVector(&arm, &ahead, &w.muzzleDirections[i]);
        kvTransformPoint(&ObjectNodeMatrixSlots[kRobotExhaustNodes[i]], &origin, &w.exhaustPoints[i]);
    }
    kvTransformPoint(&ObjectNodeMatrixSlots[kRobotChestNode], &origin, &w.chestPoint);
    w.sparkPoint = w.chestPoint;
}

void HoverRobotNodeCallback(ObjectNode* node) {
    if (HeadOwner == nullptr) return;
    const HoverRobotWork* w = HoverRobotOf(HeadOwner);
    if (w == nullptr || node != w->kind->models->headNode) return;
    if (w->headYaw != 0) kvRotateY(nullptr, w->headYaw);
}

void HoverRobotDisplay(Task* task) {
    TaskWork* tw = task->work;
    HoverRobotWork* wp = HoverRobotOf(task);
    if (wp == nullptr) return;
    HoverRobotWork& w = *wp;
    const HoverRobotModels* m = w.kind->models;
    HoverRobotRefreshPoints(tw, w);
    if (LogicPassesLeft != 0 || m->body == nullptr || (w.flags & kRobotHidden)) return;
    DrawDropShadow(tw, 2.0f);
    SetTexlist(*m->texlist);
    SaveDrawControl();
    SaveAttrMasks();
    SetAttrMaskBits(0x80000, 0);
    kvSetDrawControl(kvDrawControl | 0x10u);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    kvPushMatrix(nullptr);
    Pose(nullptr, tw);
    Matrix viewPose;
    kvGetMatrix(&viewPose);
    HeadOwner = task;
    kvSetNodeDrawCallback(HoverRobotNodeCallback);
    if (const Action* action = CurrentAction(w)) DrawAction(action, w.motion.frame);
    kvSetNodeDrawCallback(nullptr);
    HeadOwner = nullptr;
    kvPopMatrix1();
    // The head on the chest, seen from the camera, and with the jet on the
    // flame in the same frame, flickering through its four pictures.
    CalcObjectNodeMatrices(&viewPose, m->body, kRobotBodyNodes);
    kvPushMatrix(&ObjectNodeMatrixSlots[kRobotChestNode]);
    kvRotateZ(nullptr, 32768);
    kvTranslate(nullptr, 5.0f, 5.0f + w.wobbleValue, 0.0f);
    if (m->head != nullptr) DrawObjectCulled(m->head, 1.0f);
    if ((w.flags & kRobotJet) && m->flame != nullptr) {
        if (Model* flame = static_cast<Model*>(m->flame->model); flame != nullptr && flame->materialCount > 0)
            flame->materials[0].texture = HoverRobotFlameTexture(w.passCounter);
        DrawObject(m->flame);
    }
    kvPopMatrix1();
    RestoreAttrMasks();
    RestoreDrawControl();
    ResetMaterial();
}

void BuildHoverRobotModels(HoverRobotModels* out) {
    // The torso stands 6 below the robot's centre; its parts are its children.
    out->body = NodeAt(box_models::Box(5.0f, 12.0f, 5.0f, 0), {0.0f, -6.0f, 0.0f});
    ObjectNode* previous = nullptr;
    for (int k = 1; k < kRobotBodyNodes; ++k) {
        ObjectNode* part = nullptr;
        switch (k) {
        case kRobotChestNode: part = NodeAt(box_models::Box(3.0f, 5.0f, 3.0f, 1), {0.0f, 12.0f, 0.0f}); break;
        case 31: part = NodeAt(box_models::Box(1.5f, 3.0f, 1.5f, 2), {-6.5f, 6.0f, 0.0f}); break;
        case 36: part = NodeAt(box_models::Box(1.5f, 8.0f, 1.5f, 3), {0.0f, 0.0f, 7.0f}); break;
        case 40: part = NodeAt(box_models::Box(2.0f, 3.0f, 2.0f, 4), {6.5f, 4.0f, 0.0f}); break;
        case kRobotBodyNodes - 1: part = NodeAt(box_models::Box(1.5f, 8.0f, 1.5f, 3), {0.0f, 0.0f, -7.0f}); break;
        default: part = NodeAt(box_models::Box(0.8f, 1.5f, 0.8f, 5 + k % 3), RingPlace(k)); break;
        }
        if (previous == nullptr) out->body->child = part;
        else previous->sibling = part;
        previous = part;
        if (k == kRobotChestNode) out->headNode = part;
    }
    out->head = NodeAt(box_models::Box(2.5f, 4.0f, 2.5f, 2), {0.0f, 0.0f, 0.0f});
    // The flame hangs in the head's frame (the chest turned over and moved
    // out): this stands it on the back exhaust (node 40), reaching down.
    out->flame = NodeAt(box_models::Box(1.5f, 4.0f, 1.5f, kRobotFlameFirstTexture), {-11.5f, 3.0f, 0.0f});
    out->missile = NodeAt(box_models::Box(1.0f, 4.0f, 1.0f, 6), {0.0f, -2.0f, 0.0f});
    // The ball's upper half (drawn mirrored for the lower), 63 across as the
    // blast scales it.
    out->ball = NodeAt(box_models::Box(63.0f, 63.0f, 63.0f, 7), {0.0f, 0.0f, 0.0f});
    // Three held poses: hovering, moving, acting (a missile leaves at 35).
    Action* const hover = stand_in::Held(out->body, 60);
    Action* const move = stand_in::Held(out->body, 40);
    Action* const act = stand_in::Held(out->body, 60);
    struct Row {
        Action* action;
        int8_t mode;
        uint16_t next;
    };
    // The leap runs into the fall, the landing, the two shots and the hit
    // back into the hover; the collapse holds.
    const Row rows[kRobotMotionCount] = {
        {hover, kMotionLoop, 0}, {move, kMotionOnceThenNext, 2}, {hover, kMotionLoop, 2},
        {move, kMotionOnceThenNext, 0}, {move, kMotionLoop, 4}, {act, kMotionOnceThenNext, 0},
        {act, kMotionOnceThenNext, 0}, {act, kMotionOnceThenNext, 0}, {act, kMotionOnceAndHold, 8},
    };
    for (int k = 0; k < kRobotMotionCount; ++k)
        out->motions[k] = {rows[k].action, static_cast<uint8_t>(kRobotBodyNodes), rows[k].mode, rows[k].next, 1.0f, 1.0f};
}
