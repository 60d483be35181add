#include "stages/forgemaw/hall_gate.h"

#include <string>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "objects/common/switches.h"
#include "objects/node_matrices.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "stages/common/dynamic_objects.h"
#include "stages/forgemaw/gates.h"

HallGateModelSet HallGateModels{};

namespace {

// The parts are solid ground; the switch on the plate rides on its node.
constexpr uint32_t kPartLandFlags = 0x48000001;
constexpr uint32_t kRidingSwitchLandFlags = 0x68004001;
constexpr float kPlateNearMargin = 20.0f;
constexpr CollisionEntry kPlateCylinder = {0, kShapeUprightCylinder, 0x77, 0, 0, {0.0f, 0.0f, 0.0f},
                                           kHallGatePlateRadius, kHallGatePlateHeight, 0.0f, 0, {0, 0, 0}};

void DrawHallGate(Task* task) {
    if (LogicPassesLeft != 0 || HallGateModels.action == nullptr) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    DrawAction(HallGateModels.action, HallGateFrame(tw));
    kvPopMatrix1();
}

// The world matrices of the frame and its five parts at the gate's frame,
// left in the shared buffer for the parts to read.
void CalcPartMatrices(TaskWork* tw) {
    Matrix base;
    kvLoadIdentity(&base);
    kvTranslate(&base, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(&base, tw->rotation.y);
    CalcMotionNodeMatrices(&base, HallGateModels.action, HallGateFrame(tw), kHallGateParts, nullptr);
}

Task* GateOf(const Task* part) {
    return part->parent;
}

// The switch's destructor: it lets go of its land node and its plate forgets it.
void ReleaseRidingSwitch(Task* task) {
    ReleaseDynamicObject10A(task);
    if (Task* plate = task->parent; plate != nullptr && plate->work != nullptr && plate->work->workPtrA == task)
        plate->work->workPtrA = nullptr;
}

// The switch sets itself up on its first pass; from then on its land node
// rides on the plate.
void RideSwitchOnPlate(TaskWork* plate) {
    Task* sw = HallGatePartSwitch(plate);
    if (sw == nullptr || sw->work == nullptr) return;
    TaskWork* s = sw->work;
    s->position = {plate->position.x, plate->position.y + kHallGateSwitchHeight, plate->position.z};
    auto* base = static_cast<ObjectNode*>(s->workPtrB);
    if (base == nullptr) return;
    base->position = {s->position.x, s->position.y - 2.0f, s->position.z};
    if (sw->destructor == ReleaseRidingSwitch) return;
    UnregisterDynamicCollision(sw, base);
    RegisterDynamicCollision(kRidingSwitchLandFlags, sw, base);
    sw->destructor = ReleaseRidingSwitch;
}

void MakeSwitch(Task* plate) {
    Task* sw = CreateChildTask(kTaskWork | kTaskExtWork, InitSwitchObject, plate);
    if (sw == nullptr) return;
    TaskWork* p = plate->work;
    sw->work->position = {p->position.x, p->position.y + kHallGateSwitchHeight, p->position.z};
    sw->work->rotation = p->rotation;
    // An on-only switch driving the gate's flag.
    sw->work->scale = {3.0f, static_cast<float>(kHallGateSwitch), 0.0f};
    p->workPtrA = sw;
}

// The plate starts the gate once its switch is on, and is ground only near
// player 0.
void StepPlate(Task* task) {
    TaskWork* tw = task->work;
    TaskWork* gate = GateOf(task)->work;
    if (HallGateStateOf(gate) == kHallGateShut && GetSwitchFlag(kHallGateSwitch) != 0) {
        PlayVoice(kHallGateStartVoice);
        PlaySoundEx(kHallGateStartSound, gate, 1, 0, 120, gate);
        HallGateStateOf(gate) = kHallGateOpening;
        if (host::trace::enabled()) host::trace::event("stage", "forgemaw hall gate opens");
    }
    RegisterCollision(tw);
    const auto* model = static_cast<const Model*>(HallGateModels.parts[kHallGateSwitchNode - 1]->model);
    const float near = (model != nullptr ? model->radius : 0.0f) + kPlateNearMargin;
    if (Player0DistanceSq(tw) < near * near)
        tw->flags |= kTaskDynamicCollision;
    else
        tw->flags &= static_cast<uint16_t>(~kTaskDynamicCollision);
    RideSwitchOnPlate(tw);
    RunChildTasks(task);
    RideSwitchOnPlate(tw);
}

// Each part stands where its node's matrix puts it, with its land node.
void HallGatePartExec(Task* task) {
    TaskWork* tw = task->work;
    Matrix m;
    if (GetMotionNodeMatrix(HallGatePartNode(tw), &m) == 0) return;
    const Vec3 origin{0.0f, 0.0f, 0.0f};
    kvTransformPoint(&m, &origin, &tw->position);
    tw->rotation = GateOf(task)->work->rotation;
    if (auto* node = static_cast<ObjectNode*>(tw->workPtrB)) {
        node->position = tw->position;
        node->rotation[1] = tw->rotation.y;
    }
    if (HallGatePartNode(tw) == kHallGateSwitchNode) StepPlate(task);
}

void SetUpPart(Task* task) {
    TaskWork* tw = task->work;
    const uint8_t node = HallGatePartNode(tw);
    task->exec = HallGatePartExec;
    task->destructor = ReleaseDynamicObject10A;
    Matrix m;
    if (GetMotionNodeMatrix(node, &m) != 0) {
        const Vec3 origin{0.0f, 0.0f, 0.0f};
        kvTransformPoint(&m, &origin, &tw->position);
    }
    tw->rotation = GateOf(task)->work->rotation;
    if (ObjectNode* n = NewDynamicNodeFrom(HallGateModels.parts[node - 1], tw, {~0u, true, false})) {
        tw->workPtrB = n;
        RegisterDynamicCollision(kPartLandFlags, task, n);
    }
    if (node == kHallGateSwitchNode) {
        InitCollision(task, &kPlateCylinder, 1, 4);
        MakeSwitch(task);
    }
    HallGatePartExec(task);
}

void HallGatePartMain(Task* task) {
    SetUpPart(task);
}

} // namespace

int8_t& HallGateStateOf(TaskWork* tw) {
    return tw->mode;
}
float& HallGateFrame(TaskWork* tw) {
    return tw->objectFloat;
}
uint8_t& HallGatePartNode(TaskWork* tw) {
    return tw->spareByteB;
}
Task* HallGatePartSwitch(const TaskWork* tw) {
    return static_cast<Task*>(tw->workPtrA);
}

void HallGateMain(Task* task) {
    TaskWork* tw = task->work;
    // A gate opened earlier in the visit stands open, its switch on.
    if (IsSetEntryCleared(task) != 0) {
        HallGateStateOf(tw) = kHallGateOpen;
        HallGateFrame(tw) = static_cast<float>(kHallGateFrames - 1);
        SetSwitchFlag(kHallGateSwitch, 1);
    } else {
        HallGateStateOf(tw) = kHallGateShut;
        HallGateFrame(tw) = 0.0f;
        SetSwitchFlag(kHallGateSwitch, 0);
    }
    task->display = nullptr;
    task->exec = HallGateExec;
    for (uint8_t node = 1; node <= kHallGateParts; ++node) {
        Task* part = CreateChildTask(kTaskWork, HallGatePartMain, task);
        if (part == nullptr) continue;
        HallGatePartNode(part->work) = node;
    }
    HallGateExec(task);
}

void HallGateExec(Task* task) {
    TaskWork* tw = task->work;
    if (HallGateStateOf(tw) == kHallGateShut) {
        if (KillIfOutOfRange(task)) return;
    } else if (HallGateStateOf(tw) == kHallGateOpening) {
        HallGateFrame(tw) += 1.0f;
        if (HallGateFrame(tw) >= static_cast<float>(kHallGateFrames)) {
            HallGateFrame(tw) = static_cast<float>(kHallGateFrames - 1);
            PlaySoundEx(kHallGateOpenedSound, tw, 1, 0, 120, tw);
            MarkSetEntryCleared(task);
            HallGateStateOf(tw) = kHallGateOpen;
            if (host::trace::enabled()) host::trace::event("stage", "forgemaw hall gate open");
        }
    }
    CalcPartMatrices(tw);
    RunChildTasks(task);
    DrawHallGate(task);
}

namespace {

// Where each part stands shut and open, in the frame's space; the action
// slides each in a straight line from one to the other.
struct PartTravel {
    Vec3 shut, open;
};
constexpr PartTravel kPartTravel[kHallGateParts] = {
    {{-30.0f, 0.0f, 0.0f}, {-90.0f, 0.0f, 0.0f}}, // left leaf
    {{30.0f, 0.0f, 0.0f}, {90.0f, 0.0f, 0.0f}},   // right leaf
    {{0.0f, 100.0f, 0.0f}, {0.0f, 140.0f, 0.0f}}, // crossbar
    {{0.0f, 0.0f, 60.0f}, {0.0f, -3.0f, 60.0f}},  // switch plate
    {{0.0f, 0.0f, 0.0f}, {0.0f, -12.0f, 0.0f}},   // sill
};
constexpr int kNodes = kHallGateParts + 1;
constexpr int kLists = 2; // positions, angles

MotionKeyVector positionKeys[kNodes][2];
MotionKeyRotation angleKeys[kNodes][1];
MotionKeyEntry keyRecords[kNodes * kLists * 2];
Motion openMotion;
Action openAction;

void BuildOpenAction(ObjectNode* frame) {
    const uint32_t last = kHallGateFrames - 1;
    for (int n = 0; n < kNodes; ++n) {
        const Vec3 shut = n == 0 ? Vec3{} : kPartTravel[n - 1].shut;
        const Vec3 open = n == 0 ? Vec3{} : kPartTravel[n - 1].open;
        positionKeys[n][0] = {0, shut.x, shut.y, shut.z};
        positionKeys[n][1] = {last, open.x, open.y, open.z};
        angleKeys[n][0] = {0, 0, 0, 0};
        MotionKeyEntry* r = &keyRecords[n * kLists * 2];
        r[0].list = positionKeys[n];
        r[1].list = angleKeys[n];
        r[2].count = 2;
        r[3].count = 1;
    }
    openMotion = {keyRecords, static_cast<uint32_t>(kHallGateFrames), kKeyPosition | kKeyAngles, kLists};
    openAction = {frame, &openMotion};
    HallGateModels.action = &openAction;
}

} // namespace

// Stand-ins: the frame a lintel across the way; the leaves and the
// crossbar slabs across it, the plate a low drum before it standing 4.5
// out of the floor, the sill a bar on the floor.
void BuildHallGateModels() {
    using stand_in::Extent;
    ObjectNode* root = stand_in::BoxNode(Extent{{0.0f, 130.0f, 0.0f}, {130.0f, 10.0f, 8.0f}}, 0xFF505860);
    ObjectNode* parts[kHallGateParts] = {
        stand_in::BoxNode(Extent{{0.0f, 60.0f, 0.0f}, {30.0f, 60.0f, 4.0f}}, 0xFF9A7A30),
        stand_in::BoxNode(Extent{{0.0f, 60.0f, 0.0f}, {30.0f, 60.0f, 4.0f}}, 0xFF9A7A30),
        stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {60.0f, 5.0f, 6.0f}}, 0xFF7A3020),
        // The plate's drum spans its collision cylinder: 4.5 either side of its node.
        stand_in::BoxNode(stand_in::Cylinder({0.0f, -kHallGatePlateHeight, 0.0f}, kHallGatePlateRadius,
                                             2.0f * kHallGatePlateHeight),
                          0xFF3A6A40),
        stand_in::BoxNode(Extent{{0.0f, 2.0f, 0.0f}, {60.0f, 2.0f, 6.0f}}, 0xFF6A6A70),
    };
    // The five parts are the frame's children, nodes 1-5 in walk order.
    root->child = parts[0];
    for (int i = 0; i < kHallGateParts; ++i) {
        parts[i]->position = kPartTravel[i].shut;
        parts[i]->sibling = i + 1 < kHallGateParts ? parts[i + 1] : nullptr;
        HallGateModels.parts[i] = parts[i];
    }
    HallGateModels.frame = root;
    BuildOpenAction(root);
}
