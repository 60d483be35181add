/*
 * Drives a bridge that folds and unfolds on an event flag, and a lift that carries player 0 to the
 * next level. Each Main routine builds dynamic collision objects from library nodes, sets the
 * first state and installs an exec routine, which steps the state machine, updates what is live
 * and then draws. The bridge's pieces are child tasks that read their parent's flags. The lift
 * takes its pose from its animation and passes each frame's movement to riders through the carry
 * records in extWork, which are cleared before and after the ride.
 */
#include "fields/skarnhold/interior_transport.h"

#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "fields/skarnhold/field_objects.h"
#include "fields/skarnhold/monorail.h"
#include "objects/common_routines.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/motion.h"
#include "platform/sound/sound_effects.h"
#include "core/input/game_input.h"
#include "player/land/ground_cache.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

namespace {

bool Drawing() { return LogicPassesLeft == 0; }

Model* ModelOf(const ObjectNode* node) { return node != nullptr ? static_cast<Model*>(node->model) : nullptr; }

// A dynamic collision node over a library entry where the entry itself
// stands; the object is put at the centre of the entry's model.
ObjectNode* NodeWhereTheEntryStands(Task* task, const ObjectNode* entry, uint32_t registerFlags) {
    // The copy drops the entry's links, so it stands for this one node and not the tree below it.
    // Only the task's position moves to the model's centre; the node keeps the entry's own
    // position. A null entry leaves the task without an object.
    if (entry == nullptr) return nullptr;
    ObjectNode* node = AllocDynamicObject();
    if (node == nullptr) return nullptr;
    *node = *entry;
    node->child = node->sibling = nullptr;
    task->work->objectPtr = node;
    task->work->rotation = {entry->rotation[0], entry->rotation[1], entry->rotation[2]};
    task->work->position = entry->position;
    if (const Model* m = ModelOf(entry)) {
        task->work->position.x += m->center.x;
        task->work->position.y += m->center.y;
        task->work->position.z += m->center.z;
    }
    RegisterDynamicCollision(registerFlags, task, node);
    return node;
}

// Destructor: the children first, then the object's own node.
void ReleaseDynamicObjectAndChildren(Task* task) {
    DestroyChildTasks(task);
    ReleaseDynamicObject(task);
}

void SetLive(TaskWork* tw, bool live) {
    if (live) tw->flags |= kFieldLive;
    else tw->flags &= static_cast<uint16_t>(~kFieldLive);
}

// ---- bridge ----

namespace Bridge {
enum : int8_t { SetUp = 0, Folded = 1, Out = 2, Unfolding = 3, Folding = 4 };
}
constexpr int kBridgePieces[] = {16, 17, 18, 19};
constexpr int32_t kBridgeSound = 745;
constexpr float kBridgeStep = 0.5f;
constexpr float kDeckLow = 60.0f, kDeckHigh = 90.0f;

float& BridgeFrame(TaskWork* tw) { return tw->workFloatA; }

// A piece is live from the first frame of unfolding to the last of folding, because the parent's
// flag covers both movements. Without a parent it is not live.
void BridgePieceExec(Task* task) {
    const TaskWork* bridge = task->parent != nullptr ? task->parent->work : nullptr;
    SetLive(task->work, bridge != nullptr && (bridge->flags & kBridgeUnfolded) != 0);
}

void DrawBridge(Task* task) {
    if (!Drawing()) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    // While the bridge moves both flags are set, so both groups of actions are drawn at the same
    // frame; at rest only one group is left.
    if ((tw->flags & kBridgeFolded) != 0) {
        for (int k : {0, 3})
            if (const Action* a = SkInsideAction(k)) DrawAction(a, BridgeFrame(tw));
    }
    if ((tw->flags & kBridgeUnfolded) != 0) {
        for (int k : {1, 4, 2, 5})
            if (const Action* a = SkInsideAction(k)) DrawAction(a, BridgeFrame(tw));
    }
    kvPopMatrix1();
}

// The event flag is read only in the two resting states, so a change during a movement waits until
// that movement ends. Starting a movement adds the flag of the state ahead, and finishing it
// removes the flag of the state left behind.
void BridgeExec(Task* task) {
    TaskWork* tw = task->work;
    float& frame = BridgeFrame(tw);
    switch (tw->mode) {
    case Bridge::Folded:
        if (GetEventFlag(kBridgeOutFlag) == 1) {
            PlaySound(kBridgeSound, nullptr, 0, 0);
            tw->flags |= kBridgeUnfolded;
            tw->mode = Bridge::Unfolding;
        }
        break;
    case Bridge::Unfolding:
        frame += kBridgeStep;
        if (frame > kTransportLastFrame) {
            tw->flags &= static_cast<uint16_t>(~kBridgeFolded);
            frame = kTransportLastFrame;
            tw->mode = Bridge::Out;
        }
        break;
    case Bridge::Out:
        if (GetEventFlag(kBridgeOutFlag) == 0) {
            PlaySound(kBridgeSound, nullptr, 0, 0);
            tw->flags |= kBridgeFolded;
            tw->mode = Bridge::Folding;
        }
        break;
    case Bridge::Folding:
        frame -= kBridgeStep;
        if (frame < 0.0f) {
            tw->flags &= static_cast<uint16_t>(~kBridgeUnfolded);
            frame = 0.0f;
            tw->mode = Bridge::Folded;
        }
        break;
    default: break;
    }
    const TaskWork* p = PlayerTaskWorks[0];
    // The bridge's own node is live only while the folded flag is set and player 0 is between
    // heights 60 and 90, both limits excluded.
    SetLive(tw, (tw->flags & kBridgeFolded) != 0 && p != nullptr && p->position.y > kDeckLow &&
                    p->position.y < kDeckHigh);
    // Comes after the state machine, so the pieces see the flags set in this same frame.
    RunChildTasks(task);
    DrawBridge(task);
}

// ---- the villain's lift ----

namespace GraxLift {
enum : int8_t { SetUp = 0, Waiting = 1, Rising = 4, Done = -1 }; // Done: 255 in the mode byte
}
constexpr uint32_t kLiftRegisterFlags = 0x48000001;
constexpr float kLiftStep = 0.3f, kBoardRadius = 10.0f, kBoardHalfHeight = 20.0f, kNearLift = 40.0f;
constexpr int32_t kLiftSound = 578;

float& LiftFrame(TaskWork* tw) { return tw->workFloatA; }

// The lift's pose at its frame: its action's root.
void LiftPose(float frame, Vec3* position, Angle* yaw) {
    const Action* action = SkInsideAction(7);
    if (action == nullptr || action->object == nullptr || action->motion == nullptr) return;
    // Works on a copy of the root without its links, so a single node is evaluated and the
    // one-node output arrays are enough. If the action is missing, the caller's values stay as
    // they were.
    ObjectNode root = *action->object;
    root.child = root.sibling = nullptr;
    Vec3 scale{};
    int32_t angles[3] = {};
    MotionPoseArrays arrays{position, angles, &scale};
    kvEvalMotionPose(&root, action->motion, &arrays, frame);
    *yaw = angles[1];
}

void UpdateLiftPose(Task* task) {
    TaskWork* tw = task->work;
    Vec3 position = tw->position;
    Angle yaw = tw->rotation.y;
    LiftPose(LiftFrame(tw), &position, &yaw);
    if (task->extWork != nullptr) {
        for (PlayerCarryRecord& c : task->extWork->Carries()) {
            // The movement is the new pose minus the old one, so this has to come before the
            // task's position and yaw are overwritten below. A rise from y 10 to 10.3 gives riders
            // a displacement of 0.3.
            c.displacement = {position.x - tw->position.x, position.y - tw->position.y, position.z - tw->position.z};
            c.rotationStep[0] = c.rotationStep[2] = 0;
            c.rotationStep[1] = yaw - tw->rotation.y;
        }
    }
    tw->position = position;
    tw->rotation.y = yaw;
    // The collision node follows the same pose; otherwise the floor would stay behind while the
    // lift is drawn rising.
    if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) {
        node->position = position;
        node->rotation[1] = yaw;
    }
}

void ClearCarries(Task* task) {
    if (task->extWork != nullptr)
        for (PlayerCarryRecord& c : task->extWork->Carries()) c = PlayerCarryRecord{};
}

void SparkleRing(const TaskWork* tw) {
    for (int i = 0; i < 32; ++i) {
        // 32 steps of 2048 make 65536, one full circle.
        const Angle a = i * 2048;
        const float c = kvCos(a), s = kvSin(a);
        const Vec3 at{tw->position.x + 20.0f * c, tw->position.y + Random01(), tw->position.z + 20.0f * s};
        const Vec3 out{0.3f * c, 0.0f, 0.3f * s};
        SpawnSpriteFxSpin(&at, &out, 0.8f);
    }
}

void DrawGraxLift(Task* task) {
    if (!Drawing() || GetLiftFlagByCharacter() == 0) return;
    const Action* action = SkInsideAction(7);
    if (action == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    DrawAction(action, LiftFrame(task->work));
    kvPopMatrix1();
}

void LiftArrives(Task* task) {
    TaskWork* tw = task->work;
    tw->mode = GraxLift::Done;
    LiftFrame(tw) = kTransportLastFrame;
    // The pose is not updated again after arrival, so the last displacement would otherwise stay
    // in the records and keep moving the rider.
    ClearCarries(task);
    SetPlayerInputFlag(0);
    if (GetLiftDestinationFlagByCharacter() == 0) {
        SetEntrance(3);
        SetNextLevelAndAct(Level::SkarnholdOut, 0);
    } else {
        SetEntrance(0);
        SetNextLevelAndAct(Level::SkarnholdOut, 2);
    }
}

void GraxLiftExec(Task* task) {
    TaskWork* tw = task->work;
    if (GetLiftFlagByCharacter() == 0) {
        SetLive(tw, false); // neither drawn nor solid
        return;
    }
    const TaskWork* p = PlayerTaskWorks[0];
    switch (tw->mode) {
    case GraxLift::Waiting:
        // Boarding takes control from the player and walks them towards the centre, frame after
        // frame, until the squared distance is at most 1. Offsets of 0.6 and 0.6 give 0.72 and
        // start the ride; 0.8 and 0.8 give 1.28 and do not.
        if (p != nullptr && IsPlayerOnObject(0, task) != 0 &&
            IsPlayer0InCylinder(&tw->position, kBoardRadius, kBoardHalfHeight) != 0 && p->mode < 3) {
            ClearPlayerInputFlag(0);
            SetPlayerAutoMoveMode1(0);
            SetPlayerAutoMoveTo(0, tw->position.x, tw->position.z);
            const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
            if (dx * dx + dz * dz <= 1.0f) {
                SparkleRing(tw);
                tw->mode = GraxLift::Rising;
            }
        } else if (IsEventRunning() == 0 && Player0Within(tw->position, kNearLift)) {
            // Gives control back if the player leaves the lift before it starts. It is held to 40
            // units and to times without an event, so input blocked elsewhere for other reasons is
            // left alone.
            SetPlayerInputFlag(0);
            ClearPlayerAutoMove(0);
        }
        break;
    case GraxLift::Rising:
        PlaySound3D(kLiftSound, task, 1, 0, 2);
        SetPlayerAutoMoveMode1(0);
        // The pose is taken before the frame advances, so the ride begins from frame 0 without a
        // jump.
        UpdateLiftPose(task);
        LiftFrame(tw) += kLiftStep;
        if (LiftFrame(tw) >= kTransportLastFrame) LiftArrives(task);
        break;
    default: break;
    }
    // Tested after the switch, so it uses the position the lift has reached in this frame.
    SetLive(tw, Player0Within(tw->position, kNearLift));
    DrawGraxLift(task);
}

} // namespace

void ObjBridgeMain(Task* task) {
    TaskWork* tw = task->work;
    NodeWhereTheEntryStands(task, SkInsideObject(14), 1);
    for (int k : kBridgePieces) {
        Task* piece = CreateChildTask(kTaskWork | kTaskExtWork, BridgePieceExec, task);
        // A failed allocation stops here and leaves the bridge with the pieces made so far.
        if (piece == nullptr) break;
        NodeWhereTheEntryStands(piece, SkInsideObject(k), 0x20000001);
        piece->destructor = ReleaseDynamicObject;
    }
    tw->flags = static_cast<uint16_t>((tw->flags & ~kBridgeUnfolded) | kBridgeFolded);
    BridgeFrame(tw) = 0.0f;
    task->destructor = ReleaseDynamicObjectAndChildren;
    task->display = DrawBridge;
    task->exec = BridgeExec;
    tw->mode = Bridge::Folded;
}

void ObjGraxLiftMain(Task* task) {
    TaskWork* tw = task->work;
    if (const ObjectNode* entry = SkInsideObject(24)) {
        if (ObjectNode* node = AllocDynamicObject()) {
            node->flags = 0x14;
            node->model = entry->model;
            node->position = entry->position;
            node->rotation[0] = node->rotation[2] = 0;
            node->rotation[1] = entry->rotation[1];
            node->scale = {1.0f, 1.0f, 1.0f};
            node->child = node->sibling = nullptr;
            tw->objectPtr = node;
            RegisterDynamicCollision(kLiftRegisterFlags, task, node);
        }
        tw->position = entry->position;
        tw->rotation.y = entry->rotation[1];
    }
    task->destructor = ReleaseDynamicObject;
    LiftFrame(tw) = 0.0f;
    tw->mode = GraxLift::Waiting;
    UpdateLiftPose(task);
    // The call above moves the lift from the library entry's pose to the animation's frame 0 and
    // records that as a displacement. Clearing it keeps a rider from being shifted by the set-up.
    ClearCarries(task);
    task->display = DrawGraxLift;
    task->exec = GraxLiftExec;
}
