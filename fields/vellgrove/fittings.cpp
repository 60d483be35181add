/*
 * Each fitting starts in an Init function that reads its placement, sets up collision and gives
 * the task its exec and display functions. From then on the exec advances the state, registers the
 * collision and draws, while the draw functions return early as long as logic passes are left. The
 * models come from one set of trees, built on first use and shared by all placements, so what
 * differs between placements is kept in the task's work fields. Flags link the fittings to the
 * rest of the game: a switch flag opens the hidden door, and completed key blocks set event flags,
 * the last of which also unlocks the hotel's pool door for Gub.
 */
#include "fields/vellgrove/fittings.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/task.h"
#include "fields/field_destructors.h"
#include "fields/vellgrove/carried_items.h"
#include "fields/vellgrove/models.h"
#include "host/trace.h"
#include "objects/common/switches.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

namespace {

constexpr uint8_t kFittingCollisionKind = 4;
// The waiting socket's first material takes this attribute bit.
constexpr uint32_t kSocketWaitingBit = 0x100000;
constexpr float kHiddenDoorOpenStep = 1.0f, kHiddenDoorCloseStep = 0.1f;
// A key lying on the block: within this height and squared distance.
constexpr float kKeyTakeHeight = 2.0f, kKeyTakeReachSq = 50.0f;

// c is the centre and h the half sizes: the first door shape below spans x -15 to 0 and y 0 to 27.
constexpr CollisionEntry Box(Vec3 c, Vec3 h) { return {0, kShapeBox, 0x77, 0, 0, c, h.x, h.y, h.z, 0, {0, 0, 0}}; }

// The door code addresses these by index, so the order is fixed: 0 and 1 are the sliding panels, 2
// is the sill with its top at y 0, and 3 blocks the whole doorway. Entry 3 stands in for the
// panels, so it is switched off whenever they are on.
constexpr CollisionEntry kHiddenDoorShapes[4] = {
    Box({-7.5f, 13.5f, 0.0f}, {7.5f, 13.5f, 0.5f}),
    Box({7.5f, 13.5f, 0.0f}, {7.5f, 13.5f, 0.5f}),
    Box({0.0f, -1.0f, 0.0f}, {15.0f, 1.0f, 1.0f}),
    Box({0.0f, 13.5f, 0.0f}, {30.0f, 13.5f, 1.0f}),
};
constexpr CollisionEntry kKeyBlockWaitingShape = Box({0.0f, 1.5f, 0.0f}, {5.0f, 1.5f, 5.0f});
constexpr CollisionEntry kKeyBlockDoneShape = Box({0.0f, 3.0f, 0.0f}, {4.0f, 3.0f, 4.0f});
constexpr CollisionEntry kContainerShapes[2] = {
    Box({0.0f, 20.0f, 0.0f}, {20.0f, 20.0f, 15.0f}), // everyone's
    Box({0.0f, 15.0f, 0.0f}, {15.0f, 15.0f, 15.0f}), // Gub's
};
constexpr CollisionEntry kPowerBoxShape = {0,    kShapeUprightCylinder, 0x77, 0, 0, {0.0f, 1.0f, 0.0f}, 4.0f,
                                           1.0f, 0.0f,                  0,    {0, 0, 0}};

// ---- work fields ----

uint16_t& SwitchNumber(TaskWork* tw) { return tw->spareWord; }
float& Opening(TaskWork* tw) { return tw->objectFloat; }
uint32_t& OpenTimer(TaskWork* tw) { return tw->workWordA; }
// Counted in execs of the open state. A time of 60 gives 60 of them; 0 and 1 both give one,
// because the timer is raised before it is compared.
uint32_t& OpenTime(TaskWork* tw) { return tw->workWordB; }
// The container's size: 0 everyone's, 1 Gub's.
uint8_t& ContainerSize(TaskWork* tw) { return tw->spareByteB; }

Model* ModelOf(const ObjectNode* node) { return node != nullptr ? static_cast<Model*>(node->model) : nullptr; }

// Draws the node's own model and nothing below it, so children and siblings need their own calls.
// A null node or model draws nothing.
void DrawNodeHere(const ObjectNode* node) {
    if (Model* m = ModelOf(node)) DrawModelCulled(m, 1.0f);
}

VellgroveFittingTrees BuildTrees() {
    using stand_in::Extent;
    VellgroveFittingTrees t{};
    // The hidden door: posts and lintel round a doorway 30 wide and 27 high.
    ObjectNode* frame = stand_in::Node(BoxesModel({Extent{{-32.0f, 14.0f, 0.0f}, {2.0f, 14.0f, 1.5f}},
                                                   Extent{{32.0f, 14.0f, 0.0f}, {2.0f, 14.0f, 1.5f}},
                                                   Extent{{0.0f, 28.0f, 0.0f}, {34.0f, 1.0f, 1.5f}},
                                                   Extent{{0.0f, -1.0f, 0.0f}, {15.0f, 1.0f, 1.0f}}},
                                                  0xFF707880));
    // Each panel reaches 15 from its node toward the middle: drawn at
    // -(15 + opening) and +(15 + opening) the two meet when shut.
    ObjectNode* left = stand_in::BoxNode({{7.5f, 13.5f, 0.0f}, {7.5f, 13.5f, 0.5f}}, 0xFFB8C0C8);
    ObjectNode* right = stand_in::BoxNode({{-7.5f, 13.5f, 0.0f}, {7.5f, 13.5f, 0.5f}}, 0xFFA0A8B0);
    // The panels hang from the frame only so that DrawHiddenDoor can find them from the root;
    // their x is worked out anew at each draw.
    frame->child = left;
    left->sibling = right;
    t.hiddenDoor = frame;
    t.keyBlock = stand_in::BoxNode({{0.0f, 1.5f, 0.0f}, {5.0f, 1.5f, 5.0f}}, 0xFF806040);
    t.keySocket = stand_in::Node(stand_in::Box({{0.0f, 3.1f, 0.0f}, {3.0f, 0.1f, 3.0f}}, 0xFF202020, 1));
    t.key = stand_in::BoxNode({{0.0f, 4.5f, 0.0f}, {3.5f, 1.5f, 3.5f}}, 0xFFE0C030);
    t.containers[0] = stand_in::BoxNode({{0.0f, 20.0f, 0.0f}, {20.0f, 20.0f, 15.0f}}, 0xFF3060A0);
    t.containers[1] = stand_in::BoxNode({{0.0f, 15.0f, 0.0f}, {15.0f, 15.0f, 15.0f}}, 0xFF30A060);
    t.powerBox = stand_in::BoxNode(stand_in::Cylinder({0.0f, 0.0f, 0.0f}, 4.0f, 2.0f), 0xFFD0D020);
    return t;
}

bool IsGub() { return GetPlayerCharacter(0) == static_cast<uint32_t>(Character::Gub); }

} // namespace

// Built once, on the first call. The reference is const but the nodes behind it are not:
// InitKeyBlock writes to the socket's material, and that change shows in every placement.
const VellgroveFittingTrees& FittingTrees() {
    static const VellgroveFittingTrees trees = BuildTrees();
    return trees;
}

// ---- the hidden door ----

float HiddenDoorOpening(const TaskWork* tw) { return tw->objectFloat; }

// Collision for a door that is open or closing. At the full opening of 15 the left panel's centre
// moves to -22.5, so it covers -30 to -15 and leaves the doorway from -15 to 15 clear.
void UpdateHiddenDoorCollision(TaskWork* tw) {
    for (int i = 0; i < 3; ++i)
        EnableCollisionEntry(tw, i);
    DisableCollisionEntry(tw, 3);
    if (CollisionEntry* e = GetCollisionEntry(tw, 0)) e->centre.x = -7.5f - Opening(tw);
    if (CollisionEntry* e = GetCollisionEntry(tw, 1)) e->centre.x = 7.5f + Opening(tw);
}

namespace {

void ShutHiddenDoorCollision(TaskWork* tw) {
    DisableCollisionEntry(tw, 0);
    DisableCollisionEntry(tw, 1);
    EnableCollisionEntry(tw, 2);
    EnableCollisionEntry(tw, 3);
}

} // namespace

void InitHiddenDoor(Task* task) {
    TaskWork* tw = task->work;
    tw->rotation.x = tw->rotation.z = 0;
    Opening(tw) = 0.0f;
    OpenTimer(tw) = 0;
    // The sign and any fraction are dropped: a scale x of -3.5 means switch 3.
    SwitchNumber(tw) = static_cast<uint16_t>(std::fabs(tw->scale.x));
    OpenTime(tw) = static_cast<uint32_t>(std::fabs(tw->scale.y));
    // Clears a flag left on from before, so the door starts shut and waits for the switch.
    SetSwitchFlag(SwitchNumber(tw), 0);
    InitCollision(task, kHiddenDoorShapes, 4, kFittingCollisionKind);
    ShutHiddenDoorCollision(tw);
    tw->mode = kHiddenShut;
    task->exec = ObjHiddenDoorExec;
    task->display = DrawHiddenDoor;
}

void ObjHiddenDoorExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    DrawHiddenDoor(task);
    switch (tw->mode) {
    case kHiddenShut:
        // The flag's level is tested, not its change: if it is still on when the door comes back
        // to shut, the door opens again.
        if (GetSwitchFlag(SwitchNumber(tw)) != 0) {
            tw->mode = kHiddenOpening;
            host::trace::event("field", "hidden door opening");
        }
        ShutHiddenDoorCollision(tw);
        break;
    case kHiddenOpening:
        // The doorway stays blocked while the panels part.
        Opening(tw) += kHiddenDoorOpenStep;
        // The clamp keeps the drawn panels and their collision at exactly 15. Only here does the
        // collision change from the full block to the two panels, so nobody passes before the door
        // is fully open.
        if (Opening(tw) >= kHiddenDoorFullOpening) {
            Opening(tw) = kHiddenDoorFullOpening;
            OpenTimer(tw) = 0;
            tw->mode = kHiddenOpen;
            UpdateHiddenDoorCollision(tw);
        }
        break;
    case kHiddenOpen:
        if (++OpenTimer(tw) >= OpenTime(tw)) {
            OpenTimer(tw) = 0;
            tw->mode = kHiddenClosing;
        }
        UpdateHiddenDoorCollision(tw);
        break;
    case kHiddenClosing:
        Opening(tw) -= kHiddenDoorCloseStep;
        if (Opening(tw) <= 0.0f) {
            Opening(tw) = 0.0f;
            tw->mode = kHiddenShut;
        }
        // On the last closing step the panels meet at x 0 and already fill the doorway; the next
        // exec, in the shut state, puts the single block back.
        UpdateHiddenDoorCollision(tw);
        break;
    default:
        break;
    }
    RegisterCollision(tw);
}

void DrawHiddenDoor(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const ObjectNode* frame = FittingTrees().hiddenDoor;
    PushPlacedFrame(tw);
    DrawNodeHere(frame);
    // Must follow the same opening as UpdateHiddenDoorCollision. Shut, the left panel's node is at
    // -15 and its mesh runs to 0; at full opening the node is at -30 and the mesh ends at -15.
    const float reach = 15.0f + Opening(tw);
    const ObjectNode* panels[2] = {frame->child, frame->child != nullptr ? frame->child->sibling : nullptr};
    const float xs[2] = {-reach, reach};
    for (int i = 0; i < 2; ++i) {
        if (panels[i] == nullptr) continue;
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, xs[i], panels[i]->position.y, panels[i]->position.z);
        DrawNodeHere(panels[i]);
        kvPopMatrix1();
    }
    kvPopMatrix1();
}

// ---- the key block ----

void InitKeyBlock(Task* task) {
    TaskWork* tw = task->work;
    tw->rotation.x = tw->rotation.z = 0;
    // Any other character, or Gub once the last flag is set, gets the completed block straight
    // away, with no key made.
    if (IsGub() && GetEventFlag(kKeysDoneFlag) == 0) {
        tw->mode = kKeyBlockWaiting;
        InitCollision(task, &kKeyBlockWaitingShape, 1, kFittingCollisionKind);
        if (Task* key = CreateChildTask(kTaskWork | kTaskMotionWork, InitBlockKey, task)) {
            // The placement's scale is the key's offset from the block. It is added along the
            // world axes, so turning the block does not move the key.
            key->work->position = {tw->position.x + tw->scale.x, tw->position.y + tw->scale.y,
                                   tw->position.z + tw->scale.z};
        }
        // The socket is shared and the bit is never taken off again, which does no harm to
        // completed blocks because DrawKeyBlockDone leaves the socket out.
        if (Model* socket = ModelOf(FittingTrees().keySocket); socket != nullptr && socket->materialCount > 0)
            socket->materials[0].attributes |= kSocketWaitingBit;
        task->exec = ObjKeyBlockExec;
        task->display = DrawKeyBlockWaiting;
        task->destructor = DeleteTaskNow;
        // The count of keys starts again whenever a waiting block is set up.
        ClearEventFlag(kFirstKeyFlag);
        return;
    }
    tw->mode = kKeyBlockComplete;
    InitCollision(task, &kKeyBlockDoneShape, 1, kFittingCollisionKind);
    task->exec = ObjKeyBlockDone;
    task->display = DrawKeyBlockDone;
}

void ObjKeyBlockExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == kKeyBlockComplete) {
        DrawKeyBlockDone(task);
    } else if (Task* key = task->firstChild; key != nullptr && key->work != nullptr) {
        const TaskWork* kw = key->work;
        const float dx = kw->position.x - tw->position.x, dz = kw->position.z - tw->position.z;
        // The key must be let go, at most 2 above or below the block and strictly inside the
        // squared reach. Offsets of 5 and 4 give 41 and are taken; 5 and 5 give exactly 50 and are
        // not.
        if ((kw->flags & kObjectHeld) == 0 && std::fabs(kw->position.y - tw->position.y) <= kKeyTakeHeight &&
            dx * dx + dz * dz < kKeyTakeReachSq) {
            tw->mode = kKeyBlockComplete;
            // Frees the key before RunChildTasks below, so it does not run again after being
            // taken. Nothing may read kw past this point.
            DestroyChildTasks(task);
            PlaySound(kKeyInSound, nullptr, 0, 0);
            task->display = DrawKeyBlockDone;
            // The first block completed finds kFirstKeyFlag clear and sets it; the next one finds
            // it set and so sets kKeysDoneFlag.
            SetEventFlag(GetEventFlag(kFirstKeyFlag) == 0 ? kFirstKeyFlag : kKeysDoneFlag);
            host::trace::event("field", "key block complete");
        }
    }
    RegisterCollision(tw);
    RunChildTasks(task);
    // The mode is tested again because it may have changed above; a block completed in this exec
    // must not show its empty socket.
    if (tw->mode == kKeyBlockWaiting) DrawKeyBlockWaiting(task);
}

// Has no range check, unlike the waiting block's exec, and changes no state.
void ObjKeyBlockDone(Task* task) {
    RegisterCollision(task->work);
    DrawKeyBlockDone(task);
}

void DrawKeyBlockWaiting(Task* task) {
    if (LogicPassesLeft != 0) return;
    const VellgroveFittingTrees& t = FittingTrees();
    PushPlacedFrame(task->work);
    DrawNodeHere(t.keyBlock);
    DrawNodeHere(t.keySocket);
    kvPopMatrix1();
}

void DrawKeyBlockDone(Task* task) {
    if (LogicPassesLeft != 0) return;
    const VellgroveFittingTrees& t = FittingTrees();
    PushPlacedFrame(task->work);
    DrawNodeHere(t.keyBlock);
    DrawNodeHere(t.key);
    kvPopMatrix1();
}

// ---- the container and the power box ----

void InitContainer(Task* task) {
    TaskWork* tw = task->work;
    tw->rotation.x = tw->rotation.z = 0;
    tw->mode = 0;
    if (ObjectMotionWork* mw = ObjectMotion(task->motionWork)) mw->velocity = {};
    const bool gub = IsGub();
    // Scale x must match exactly: 1 is kept for Gub and 0 for the others, so two placements can
    // share a spot and only one survives. A value such as 2 is removed for everybody.
    if (tw->scale.x != (gub ? 1.0f : 0.0f)) {
        KillObjectAndForget(task);
        return;
    }
    ContainerSize(tw) = gub ? 1 : 0;
    InitCollision(task, &kContainerShapes[ContainerSize(tw)], 1, kFittingCollisionKind);
    task->exec = [](Task* self) {
        RegisterCollision(self->work);
        DrawContainer(self);
    };
    task->display = DrawContainer;
    task->destructor = NullFunction;
}

void DrawContainer(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    PushPlacedFrame(tw);
    // The size was fixed at set-up, so the model keeps matching the collision shape chosen there.
    DrawNodeHere(FittingTrees().containers[ContainerSize(tw) != 0 ? 1 : 0]);
    kvPopMatrix1();
}

void InitPowerBox(Task* task) {
    TaskWork* tw = task->work;
    tw->rotation.x = tw->rotation.z = 0;
    InitCollision(task, &kPowerBoxShape, 1, kFittingCollisionKind);
    task->exec = [](Task* self) {
        // The return matters: once the range check has retired the task, its work must not be used
        // for collision or drawing.
        if (KillIfOutOfRange(self)) return;
        RegisterCollision(self->work);
        DrawPowerBox(self);
    };
    task->display = DrawPowerBox;
}

void DrawPowerBox(Task* task) {
    if (LogicPassesLeft != 0) return;
    PushPlacedFrame(task->work);
    DrawNodeHere(FittingTrees().powerBox);
    kvPopMatrix1();
}
