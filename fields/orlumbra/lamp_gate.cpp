/*
 * Runs a gate opened by a lamp puzzle, and the animated entrance and solid walkway that appear
 * once Forgemaw is open. Touching a lamp's collision shape flips entries in a shared lamp array;
 * when all are lit and the gate is allowed, its state turns to opening. A step function then moves
 * the animation frame each exec and swaps the gate's solid object at either end of the movement.
 * For a story gate, an event flag belonging to the character follows that state, and setup reads
 * the flag back to open the gate again.
 */
#include "fields/orlumbra/lamp_gate.h"

#include <initializer_list>
#include <string>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/level_state.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/orlumbra/orlumbra_models.h"
#include "fields/orlumbra/story_flags.h"
#include "host/trace.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"

// One array for the whole field, 0 for dark and 1 for lit. Setting up a gate overwrites it, so the
// lamps do not belong to a single task.
uint8_t OrlumbraLamps[kLampCount] = {};

uint8_t& GateStateOf(TaskWork* tw) { return tw->spareByteA; }
float& GateFrame(TaskWork* tw) { return tw->workFloatA; }

// Flips the touched lamp and its neighbours without wrapping round: entry 0 asks for -1, 0 and 1,
// and -1 is dropped. Touching the same lamp twice undoes itself. The gate's body entry flips
// nothing.
void TouchLamp(int entry) {
    if (entry < 0 || entry >= kGateBodyEntry) return;
    for (int k = entry - 1; k <= entry + 1; ++k) {
        if (k >= 0 && k < kLampCount) OrlumbraLamps[k] ^= 1;
    }
}

bool AllLampsLit() {
    for (uint8_t lamp : OrlumbraLamps) {
        if (lamp == 0) return false;
    }
    return true;
}

namespace {

// ---- the entrance and the walkway ----

constexpr int kEntranceAction = 0, kEntranceSecondAction = 30, kForgemawTexlist = 1;
constexpr int kWalkwayObject = 89;
constexpr float kEntranceLastFrame = 59.0f;

void FogOffAround() {
    FogEmulationPass(-1.0f, -100000.0f);
    FogOff();
}

// The field's own view range back (not the fog's start and end, which would
// clip away everything nearer than the fog starts).
void FogBack() {
    FogOn();
    FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]);
}

void AtTask(const TaskWork* tw) {
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
}

bool EntranceShown() { return CurrentAct == 2 && IsForgemawOpen(); }

// The scale fields hold animation frames here, not sizes: x is the first action's frame and y the
// second's. The early return comes before the fog is turned off, so each FogOffAround is matched
// by a FogBack.
void DrawForgemawEntrance(Task* task) {
    TaskWork* tw = task->work;
    const Action* first = Orlumbra.actions[kEntranceAction];
    const Action* second = Orlumbra.actions[kEntranceSecondAction];
    if (!EntranceShown() || first == nullptr || second == nullptr) return;
    FogOffAround();
    SetTexlist(Orlumbra.texlists[kForgemawTexlist]);
    kvPushMatrix(nullptr);
    AtTask(tw);
    DrawAction(first, tw->scale.x);
    DrawAction(second, tw->scale.y);
    kvPopMatrix1();
    FogBack();
}

void ForgemawEntranceExec(Task* task) {
    if (!EntranceShown()) return;
    TaskWork* tw = task->work;
    // At 0.2 a frame, the 59 frames take about 295 execs before starting over. The count stands
    // still while the entrance is hidden.
    tw->scale.x += 0.2f;
    if (tw->scale.x >= kEntranceLastFrame) tw->scale.x = 0.0f;
    DrawForgemawEntrance(task);
}

ObjectNode* NodeOf(TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }

void ForgeWayExec(Task* task) {
    TaskWork* tw = task->work;
    // A null objectPtr means not built yet. The build is tried again each exec until Forgemaw is
    // open, the object is loaded and a node can be had; storing the node below stops a second
    // build.
    if (NodeOf(tw) == nullptr) {
        if (!IsForgemawOpen()) return;
        const ObjectNode* object = Orlumbra.objects[kWalkwayObject];
        if (object == nullptr) return;
        ObjectNode* node = AllocDynamicObject();
        if (node == nullptr) return;
        node->flags = 0x10;
        node->scale = {1.0f, 1.0f, 1.0f};
        // Rotation and model come from the loaded object, but the position is the task's own.
        for (int i = 0; i < 3; ++i) node->rotation[i] = object->rotation[i];
        node->position = tw->position;
        node->model = object->model;
        node->child = node->sibling = nullptr;
        tw->objectPtr = node;
        RegisterDynamicCollision(0x20000001, task, node);
        // Set only now, because until this point there is no node to release.
        task->destructor = ReleaseDynamicObjectClear;
    }
    // Solid only for player 0, and only near him.
    if (FindPlayerInSphere(&tw->position, 100.0f) == 1) tw->flags |= kTaskDynamicCollision;
    else tw->flags &= static_cast<uint16_t>(~kTaskDynamicCollision);
}

// ---- the lamp gate ----

constexpr float kGateRangeSq = 360000.0f;
constexpr int kGateAction = 17, kClosedGateObject = 56, kOpenGateObject = 57, kLampsObject = 58, kLampModel = 9;
constexpr int32_t kGateSounds[2] = {584, 744};
constexpr uint32_t kGateDynamicFlags = 0x48000000;
constexpr uint32_t kLampDrawControl = 512;

uint8_t& HitLatch(TaskWork* tw) { return tw->spareByteB; }
// The placement's x rotation is a marker, not an angle: AtTask turns by yaw alone.
bool StoryGate(const TaskWork* tw) { return tw->rotation.x == 0; }

// The gate's flag: Zibex's and Ryn's way into the base.
int32_t GateStoryFlag() {
    switch (GetCurrentCharacter()) {
    case Character::Zibex: return 160;
    case Character::Ryn: return 337;
    default: return -1;
    }
}

// Lamp k's centre in the gate's frame.
Vec3 LampCentre(int k) {
    const ObjectNode* lamps = Orlumbra.objects[kLampsObject];
    if (lamps == nullptr) return {};
    Vec3 at = lamps->position;
    const ObjectNode* node = lamps->child;
    for (int i = 0; node != nullptr && i < k; ++i) node = node->sibling;
    if (node == nullptr) return at;
    at = {at.x + node->position.x, at.y + node->position.y, at.z + node->position.z};
    if (node->child != nullptr) at = {at.x + node->child->position.x, at.y + node->child->position.y, at.z + node->child->position.z};
    return at;
}

// The old solid is released before the new one is attached, so the task does not hold both.
void RebuildGateNode(Task* task, int object) {
    ReleaseDynamicObjectClear(task);
    AttachObjectNode(task, Orlumbra.objects[object], kGateDynamicFlags, false);
}

// Frames count from 0, so 31 frames end at 30. With no frames the result is 0 and an opening gate
// finishes on its first step.
float GateLastFrame() {
    const uint32_t frames = OrlumbraActionFrames(Orlumbra.actions[kGateAction]);
    return frames > 0 ? static_cast<float>(frames - 1) : 0.0f;
}

void DrawLampGate(Task* task) {
    TaskWork* tw = task->work;
    const Action* gate = Orlumbra.actions[kGateAction];
    if (gate == nullptr) return;
    SetTexlist(Orlumbra.texlists[kOlObjectTexlist]);
    kvPushMatrix(nullptr);
    AtTask(tw);
    DrawAction(gate, GateFrame(tw));
    Model* lamp = Orlumbra.models[kLampModel];
    if (lamp != nullptr) {
        SaveDrawControl();
        kvSetDrawControl(kLampDrawControl);
        for (int k = 0; k < kLampCount; ++k) {
            const uint32_t colour = OrlumbraLamps[k] != 0 ? 0xFFFFFFFF : 0x05050505;
            // The lamps share one model, so its materials are recoloured before each draw; the
            // count test protects a model with fewer materials.
            for (int m : {1, 3}) {
                if (m < lamp->materialCount) lamp->materials[m].diffuse = lamp->materials[m].specular = colour;
            }
            // The touch shapes are placed with the same function, which keeps each drawn lamp and
            // its shape together.
            const Vec3 at = LampCentre(k);
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, at.x, at.y, at.z);
            DrawModel(lamp);
            kvPopMatrix1();
        }
        RestoreDrawControl();
    }
    kvPopMatrix1();
}

// Moves the frame only while opening or closing. A gate reversed halfway carries on from its
// current frame, say from 12.4 back down to 0.
void StepGate(Task* task) {
    TaskWork* tw = task->work;
    uint8_t& state = GateStateOf(tw);
    float& frame = GateFrame(tw);
    if (state == kGateOpening) {
        frame += 0.2f;
        if (frame >= GateLastFrame()) {
            frame = GateLastFrame();
            RebuildGateNode(task, kOpenGateObject);
            if (StoryGate(tw) && GateStoryFlag() >= 0) SetEventFlag(GateStoryFlag());
            state = kGateOpen;
            host::trace::event("field", "lamp gate open");
        }
    } else if (state == kGateClosing) {
        // The solid is changed back only at frame 0, so a gate closing from fully open keeps its
        // open solid until it is shut.
        frame -= 0.2f;
        if (frame <= 0.0f) {
            frame = 0.0f;
            RebuildGateNode(task, kClosedGateObject);
            state = kGateClosed;
        }
    }
}

// Counts a touch once, however many frames it lasts: the latch is released only on a frame without
// a hit. Sliding from one lamp straight to another therefore counts as one touch.
void TakeTouch(TaskWork* tw) {
    const CollisionInfo* info = tw->collision;
    if (info == nullptr || (info->flags & kCollisionHit) == 0 || info->lastOwnEntry < 0) {
        HitLatch(tw) = 0;
        return;
    }
    if (HitLatch(tw) != 0) return;
    TouchLamp(info->lastOwnEntry);
    host::trace::event("field", "lamp gate touched at " + std::to_string(info->lastOwnEntry));
    uint8_t& state = GateStateOf(tw);
    // Opening and open are treated alike, so the sounds do not restart on a gate already on its
    // way. Putting out any lamp then sends it to closing.
    const bool opening = state == kGateOpening || state == kGateOpen;
    if (IsLampGateAllowed() && AllLampsLit()) {
        if (!opening) {
            state = kGateOpening;
            host::trace::event("field", "lamp gate opening");
            for (int32_t sound : kGateSounds) PlaySound(sound, nullptr, 0, 0);
        }
    } else if (opening) {
        state = kGateClosing;
    }
    HitLatch(tw) = 1;
}

void HiddenGateExec(Task* task) {
    // The limit is a squared distance: 360000 is 600 * 600.
    if (KillIfOutOfRangeSq(task, kGateRangeSq)) return;
    TaskWork* tw = task->work;
    DrawLampGate(task);
    StepGate(task);
    TakeTouch(tw);
    if (FindPlayerInSphere(&tw->position, 150.0f) != 0) tw->flags |= kTaskDynamicCollision;
    else tw->flags &= static_cast<uint16_t>(~kTaskDynamicCollision);
    // The flag follows the state on every exec, so it is set as soon as opening begins and cleared
    // once closing does. The body shape is switched off for the same span.
    if (StoryGate(tw)) {
        const bool opening = GateStateOf(tw) == kGateOpening || GateStateOf(tw) == kGateOpen;
        const int32_t flag = GateStoryFlag();
        if (opening) {
            DisableCollisionEntry(tw, kGateBodyEntry);
            if (flag >= 0) SetEventFlag(flag);
        } else {
            EnableCollisionEntry(tw, kGateBodyEntry);
            if (flag >= 0) ClearEventFlag(flag);
        }
    }
    RegisterCollision(tw);
}

} // namespace

void ForgemawEntranceMain(Task* task) {
    task->work->mode = 1;
    task->work->scale.x = 0.0f;
    task->destructor = NullFunction;
    task->display = DrawForgemawEntrance;
    task->exec = ForgemawEntranceExec;
}

void ForgeWayMain(Task* task) {
    task->work->mode = 1;
    task->display = NullFunction;
    task->exec = ForgeWayExec;
}

void HiddenGateMain(Task* task) {
    TaskWork* tw = task->work;
    GateFrame(tw) = 0.0f;
    HitLatch(tw) = 0;
    // Shape k must be lamp k, because TouchLamp uses the entry number as the lamp's index; the
    // body comes after the lamps.
    CollisionEntry shapes[kGateBodyEntry + 1];
    for (int k = 0; k < kLampCount; ++k) {
        shapes[k] = {0, kShapeUprightCylinder, 0x77, 0xE0, 0, LampCentre(k), 5.0f, 1.0f, 0, 0, {0, 0, 0}};
    }
    shapes[kGateBodyEntry] = {0, kShapeBox, 0x77, 0xE0, 0, {0, 0, 0}, 16.0f, 50.0f, 6.0f, 0, {0, 0, 0}};
    InitCollision(task, shapes, kGateBodyEntry + 1, 4);
    if (tw->collision != nullptr) SetCollisionRadius(tw->collision, 150.0f);
    if (task->extWork != nullptr) *task->extWork = TaskExtWork{};
    RebuildGateNode(task, kClosedGateObject);
    const uint32_t c = GetCurrentCharacter();
    // These flag numbers must match the ones in GateStoryFlag, which sets them.
    const bool opened = IsLampGateAllowed() && ((c == static_cast<uint32_t>(Character::Zibex) && GetEventFlag(160)) ||
                                                (c == static_cast<uint32_t>(Character::Ryn) && GetEventFlag(337)));
    // A gate opened earlier starts with its lamps lit, otherwise the next touch could find one
    // dark and close it. It begins as opening at frame 0 with the closed solid, and StepGate plays
    // it open without the sounds, which only TakeTouch starts.
    for (int k = 0; k < kLampCount; ++k) OrlumbraLamps[k] = opened ? 1 : kLampStartPattern[k];
    GateStateOf(tw) = opened ? kGateOpening : kGateClosed;
    tw->mode = 1;
    task->destructor = ReleaseDynamicObjectClear;
    task->display = DrawLampGate;
    task->exec = HiddenGateExec;
}
