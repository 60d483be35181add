/*
 * Runs a lift that carries player 0 down a shaft into the next level, and the gate that covers the
 * shaft. Commands reach the lift in one event-flag byte and become a mode and a height parameter;
 * the lift writes its own requests to a second byte, which the gate reads and zeroes. Each is a
 * small state machine kept in its TaskWork: a start routine sets up collision and state, then an
 * exec routine steps the mode, registers collision only near the top or when shut, and draws.
 */
#include "fields/skarnhold/outside_lift.h"

#include <algorithm>

#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/input/game_input.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "fields/skarnhold/deck_machinery.h"
#include "fields/skarnhold/field_objects.h"
#include "fields/skarnhold/monorail.h"
#include "objects/common_routines.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/vector.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

namespace {

// False while logic passes remain, so drawing is skipped on those passes although movement and
// collision still run in them.
bool Drawing() { return LogicPassesLeft == 0; }

// ---- lift ----

constexpr CollisionEntry kLiftRow = {0xE0, kShapeUprightCylinder, 0x77, 0, 0x8000, {0.0f, 0.0f, 0.0f},
                                     20.0f, 10.0f, 0.0f, 0, {0, 0, 0}};
constexpr uint16_t kLiftHold = kFieldFlag400; // taken no rider until stepped off and on again
// Amounts per exec pass: 0.01 takes the height parameter from 0 to 0.99 in about 99 passes, and
// 0.05 brings the bob to full strength in 20.
constexpr float kLiftStep = 0.01f, kBobStep = 0.05f, kNear = 40.0f;

namespace Lift {
// Fetch and RiseToTop bring the lift up and end in WaitRider, which leads to TakeDown and Done.
// The first four modes only follow commands and take no rider.
enum : int8_t { UpIdle = 0, DownIdle = 1, GoingDown = 2, GoingUp = 3, WaitRider = 4, Fetch = 5, RiseToTop = 6,
                TakeDown = 7, Done = -1 };
}

// The lift's state in its TaskWork: the height parameter (0 at the bottom,
// 0.99 at the top), the bob angle and amplitude, and the node's height.
struct OutsideLiftWork {
    float& t;
    int32_t& bob;
    float& amplitude;
    float& nodeY;
};
// The members are references, so a copy of this struct still writes to the TaskWork. The scale
// fields serve as amplitude and node height here, so a placement's scale does not survive the
// start routine.
OutsideLiftWork LiftState(TaskWork* tw) { return {tw->workFloatA, tw->workIntB, tw->scale.x, tw->scale.y}; }

void ControlOffBoth() {
    ClearPlayerInputFlag(0);
    ClearPlayerInputFlag(1);
}
void ControlOnBoth() {
    SetPlayerInputFlag(0);
    SetPlayerInputFlag(1);
}

void SetRiseOfFrame(Task* task, float dy) {
    if (task->extWork != nullptr)
        for (PlayerCarryRecord& c : task->extWork->Carries()) c.displacement = {0.0f, dy, 0.0f};
}

// Turns the height parameter into a height: the segment runs from 40 below the placement to 10
// above it, so t = 0.99 gives 9.5 above, plus the bob.
void PlaceLift(Task* task) {
    TaskWork* tw = task->work;
    OutsideLiftWork st = LiftState(tw);
    OutsideLiftWork* w = &st;
    const Vec3 segment[2] = {{0.0f, -40.0f, 0.0f}, {0.0f, 10.0f, 0.0f}};
    Vec3 p{};
    kvPointOnSegment(segment, &p, w->t);
    const float y = kvSin(w->bob) * w->amplitude + tw->position.y + p.y;
    // Must come before nodeY is overwritten, since the rise is the difference from the last placed
    // height.
    SetRiseOfFrame(task, y - w->nodeY);
    w->nodeY = y;
    if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) node->position.y = y;
}

// True while player 0 stands on the lift, inside its cylinder and in a mode up to 2, with no hold
// set. It then takes control away on each pass, so the caller can walk the player to the middle.
bool Boarding(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* p = PlayerTaskWorks[0];
    if (p != nullptr && IsPlayerOnObject(0, task) != 0 && IsPlayer0InCylinder(&tw->position, 10.0f, 20.0f) != 0 &&
        p->mode <= 2) {
        if ((tw->flags & kLiftHold) != 0) return false;
        ControlOffBoth();
        SetPlayerAutoMoveMode1(0);
        return true;
    }
    // Reached once the player no longer qualifies, which ends the hold. Nearby and outside an
    // event, control is given back, so a boarding broken off halfway does not leave the player
    // locked.
    tw->flags &= static_cast<uint16_t>(~kLiftHold);
    if (EV_IsThreadActive() == 0 && Player0Within(tw->position, kNear)) {
        ControlOnBoth();
        ClearPlayerAutoMove(0);
    }
    return false;
}

// Keeps steering player 0 to the lift's axis and reports arrival within a squared distance of 10,
// about 3.2 units, ignoring height.
bool Centred(const TaskWork* tw) {
    SetPlayerAutoMoveTo(0, tw->position.x, tw->position.z);
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return false;
    const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
    return dx * dx + dz * dz <= 10.0f;
}

// Applies a waiting command by setting both mode and height, so the lift jumps to the start of the
// new movement. An unknown value changes nothing and stays in the byte.
void TakeCommand(Task* task) {
    TaskWork* tw = task->work;
    OutsideLiftWork st = LiftState(tw);
    OutsideLiftWork* w = &st;
    const uint8_t command = GetEventFlagByte(kLiftCommandFlag);
    switch (command) {
    case 1: tw->mode = Lift::UpIdle, w->t = kLiftTop; break;
    case 2: tw->mode = Lift::DownIdle, w->t = 0.0f; break;
    case 3: tw->mode = Lift::GoingUp, w->t = 0.0f; break;
    case 4: tw->mode = Lift::GoingDown, w->t = kLiftTop; break;
    case 5: tw->flags |= kLiftHold, tw->mode = Lift::WaitRider, w->t = kLiftTop; break;
    case 6: tw->flags |= kLiftHold, tw->mode = Lift::Fetch, w->t = 0.0f; break;
    default: return;
    }
    PlaceLift(task);
    // The jump may span the whole shaft; zeroing the rise keeps it from being passed on to a
    // rider.
    SetRiseOfFrame(task, 0.0f);
    SetEventFlagByte(kLiftCommandFlag, 0);
}

// The position comes from the lift's own collision node, but the model comes from object 19, not
// from the object 20 the node was copied from.
void DrawOutsideLift(Task* task) {
    if (!Drawing()) return;
    const auto* node = static_cast<const ObjectNode*>(task->work->objectPtr);
    const ObjectNode* look = SkOutsideObject(19);
    Model* model = look != nullptr ? static_cast<Model*>(look->model) : nullptr;
    if (node == nullptr || model == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, node->position.x, node->position.y, node->position.z);
    if (node->rotation[1] != 0) kvRotateY(nullptr, node->rotation[1]);
    DrawModelCulled(model, 1.0f);
    kvPopMatrix1();
}

void OutsideLiftExec(Task* task) {
    TaskWork* tw = task->work;
    OutsideLiftWork st = LiftState(tw);
    OutsideLiftWork* w = &st;
    // While a scene sequence runs the gate is held shut and the lift stands still; a command is
    // not read and stays in its byte until later.
    if (SceneSequenceRuns()) {
        SetEventFlagByte(kGateRequestFlag, kGateCloseNow);
        DrawOutsideLift(task);
        return;
    }
    if (GetLiftFlagByCharacter() == 0) {
        DrawOutsideLift(task);
        return;
    }
    TakeCommand(task);
    switch (tw->mode) {
    case Lift::UpIdle: w->bob += 1024; break;
    case Lift::GoingDown:
        w->t -= kLiftStep;
        if (w->t <= 0.0f) w->t = 0.0f, tw->mode = Lift::DownIdle;
        break;
    case Lift::GoingUp:
        w->t += kLiftStep;
        if (w->t >= kLiftTop) w->t = kLiftTop, tw->mode = Lift::UpIdle;
        break;
    case Lift::WaitRider:
        w->bob += 1024;
        // Centred is called only when Boarding holds, so the steering stops as soon as the player
        // leaves.
        if (Boarding(task) && Centred(tw)) tw->mode = Lift::TakeDown;
        break;
    case Lift::Fetch:
        // The gate needs 50 passes to open and the lift about 99 to rise, so the shaft is clear
        // before the lift arrives.
        SetEventFlagByte(kGateRequestFlag, kGateStartOpening);
        w->bob += 1024;
        ControlOffBoth();
        tw->mode = Lift::RiseToTop;
        break;
    case Lift::RiseToTop:
        w->t += kLiftStep;
        if (w->t >= kLiftTop) {
            // Someone already standing on the lift as it arrives has to step off first, or the
            // ride down would start at once.
            tw->flags |= kLiftHold;
            w->t = kLiftTop;
            tw->mode = Lift::WaitRider;
            ControlOnBoth();
        }
        break;
    case Lift::TakeDown:
        w->t -= kLiftStep;
        if (w->t <= 0.0f) {
            // Withdraws a request the gate has not yet taken before the level changes.
            SetEventFlagByte(kGateRequestFlag, kGateNone);
            w->t = 0.0f;
            ControlOnBoth();
            SetEntrance(8);
            SetNextLevelAndAct(Level::SkarnholdIn, 1);
            tw->mode = Lift::Done;
        }
        break;
    // Returns at once, because the code below would go on using the task just killed.
    case Lift::Done: KillObjectAndForget(task); return;
    default: break;
    }
    // The bob grows only within the last hundredth or so of the climb and fades out elsewhere, so
    // the travel itself is smooth.
    w->amplitude = w->t <= 0.98f ? std::max(0.0f, w->amplitude - kBobStep) : std::min(1.0f, w->amplitude + kBobStep);
    PlaceLift(task);
    SetLiveWhenPlayer0Near(tw, kNear);
    // The cylinder exists only near the top, and its centre follows the bobbing node.
    if (w->t > 0.98f && tw->collision != nullptr) {
        tw->collision->entries[0].centre.y = w->nodeY - tw->position.y;
        RegisterCollision(tw);
    }
    DrawOutsideLift(task);
}

// ---- gate ----

constexpr CollisionEntry kGateRow = {0xE0, kShapeUprightCylinder, 0x77, 0, 0x2000, {0.0f, -20.0f, 0.0f},
                                     60.0f, 20.5f, 0.0f, 0, {0, 0, 0}};
// From 0 to 19.99 in steps of 0.4 takes 50 passes, the last one clamped.
constexpr float kGateStep = 0.4f;
namespace Gate {
enum : int8_t { Closed = 1, Opening = 2, Closing = 3, Open = 4 };
}
float& GateFrame(TaskWork* tw) { return tw->workFloatB; }

void DrawGate(Task* task) {
    if (!Drawing()) return;
    const Action* action = SkOutsideAction(0);
    if (action == nullptr) return;
    TaskWork* tw = task->work;
    PushFieldObjectFrame(tw, tw->rotation.y);
    DrawAction(action, GateFrame(tw));
    kvPopMatrix1();
}

// Takes a request, if there is one, then moves the animation frame towards its end. A start
// request sets the frame to the beginning of its movement, even if the gate was already partway.
void GateExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    float& frame = GateFrame(tw);
    if (tw->mode != 0) {
        switch (GetEventFlagByte(kGateRequestFlag)) {
        case kGateCloseNow: tw->mode = Gate::Closed, frame = 0.0f; break;
        case kGateOpenNow: tw->mode = Gate::Open, frame = kGateOpenFrame; break;
        case kGateStartClosing: tw->mode = Gate::Closing, frame = kGateOpenFrame; break;
        case kGateStartOpening: tw->mode = Gate::Opening, frame = 0.0f; break;
        default: break;
        }
        // Zeroed so that a start request is taken once; left in place, it would reset the frame on
        // each pass and the gate would never finish.
        if (GetEventFlagByte(kGateRequestFlag) != 0) SetEventFlagByte(kGateRequestFlag, 0);
    }
    if (tw->mode == Gate::Opening) {
        frame += kGateStep;
        if (frame >= kGateOpenFrame) frame = kGateOpenFrame, tw->mode = Gate::Open;
    } else if (tw->mode == Gate::Closing) {
        frame -= kGateStep;
        if (frame <= 0.0f) frame = 0.0f, tw->mode = Gate::Closed;
    }
    // Solid only when shut: the first opening step already puts the frame at 0.4.
    if (frame < 0.1f && tw->collision != nullptr) RegisterCollision(tw);
    DrawGate(task);
}

} // namespace

void ObjOutsideGraxLiftMain(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, &kLiftRow, 1, 4);
    if (const ObjectNode* entry = SkOutsideObject(20)) {
        if (ObjectNode* node = AllocDynamicObject()) {
            *node = *entry;
            node->flags = 0x14;
            // The copied links still point into the source object's tree; cutting them leaves a
            // single node.
            node->child = node->sibling = nullptr;
            node->position.x = tw->position.x;
            node->position.z = tw->position.z;
            node->rotation[1] = tw->rotation.y;
            tw->objectPtr = node;
            RegisterDynamicCollision(0x48000001, task, node);
        }
    }
    SetRiseOfFrame(task, 0.0f);
    task->destructor = ReleaseDynamicObject;
    task->exec = OutsideLiftExec;
    task->display = DrawOutsideLift;
    // With the height at 0 the amplitude stays 0, so in this mode the lift rests at the bottom
    // until a command comes.
    tw->mode = Lift::UpIdle;
    OutsideLiftWork w = LiftState(tw);
    w.t = 0.0f;
    w.bob = 0;
    w.amplitude = 0.0f;
    // Matches the height PlaceLift gives for t = 0, so the first pass reports no rise.
    w.nodeY = tw->position.y - 40.0f;
    if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) node->position.y = w.nodeY;
}

void ObjAGateMain(Task* task) {
    InitCollision(task, &kGateRow, 1, 4);
    GateFrame(task->work) = 0.0f;
    task->work->mode = Gate::Closed;
    task->exec = GateExec;
    task->display = DrawGate;
}
