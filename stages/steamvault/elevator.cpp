/*
 * Drives the elevator as a state machine on tw->mode: set-up, waiting for a rider, going down,
 * opening the doors, and open. Act 1 goes from set-up straight to a standing mode that it never
 * leaves. The moving floor is a dynamic land node that UpdateNode places from the task's position,
 * while riders are moved through the carry records in the task's extended work. Control may be
 * taken from the player on the way and is given back when the doors are fully open, so that last
 * step must be reached.
 */
#include "stages/steamvault/elevator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/draw/model_drawers.h"
#include "core/flow/game_state.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/level_state.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/steamvault/props.h"
#include "stages/steamvault/steamvault.h"

SteamvaultElevatorModels SteamvaultElevator{};

// Indexed by act through RowOf. Act 0 drops 230, from 235.5 to 5.5, which at 0.6 a pass takes 384
// passes, the last of them a short one.
const ElevatorRow ElevatorRows[4] = {
    {{0.0f, 235.5f, 51.5f}, 5.5f},
    {{-20.0f, 255.5f, 73.0f}, 255.5f},
    {{-20.0f, 485.5f, 73.0f}, 255.5f},
    // Act 3's cabin stands a step above the road's head, so its rider stands
    // on it (not on the road under it) and it comes down to open.
    {{0.0f, 15.5f, 150.0f}, 5.5f},
};

namespace {

constexpr float kRangeSq = 250000.0f;
constexpr uint32_t kCabinLandFlags = 0x28000000;
constexpr float kDoorClosedX = -13.0f, kDoorHeight = 15.0f, kDoorZ = -45.0f;
constexpr float kDoorOpening = 0.02f;
// A rider is in the cabin within this much of its middle, from its floor
// up to its roof.
constexpr float kCabinReach = 45.0f, kCabinHeight = 60.0f;
// A single box bars the doorway for both doors, and it does not follow them as they slide.
const CollisionEntry kDoorBox = {0,     kShapeBox, 0x77, 0, 0,        {0.0f, kDoorHeight, kDoorZ},
                                 17.0f, 40.0f,     1.0f, 0, {0, 0, 0}};

// The work: the act in the object word, the node in word B, the door
// offsets in scale x and y and the doors' closing factor in scale z.
int32_t& ActOf(TaskWork* tw) {
    return tw->objectInt;
}
ObjectNode* NodeOf(const TaskWork* tw) {
    return static_cast<ObjectNode*>(tw->workPtrB);
}
float& Closing(TaskWork* tw) {
    return tw->scale.z;
}

// Clamping keeps the lookup inside the four rows: an act of 5 would use row 3.
int RowOf(int32_t act) {
    return std::clamp(act, 0, 3);
}

bool Player0InCabin(const TaskWork* tw) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return false;
    const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
    const float dy = p->position.y - tw->position.y;
    return dx * dx + dz * dz < kCabinReach * kCabinReach && dy > 0.0f && dy < kCabinHeight;
}

// The carry must be set back to 0 when the cabin stops, or the records would still hold the
// downward motion.
void SetCarriedY(Task* task, float vy) {
    if (task->extWork == nullptr) return;
    for (PlayerCarryRecord& r : task->extWork->Carries())
        r.displacement = {0.0f, vy, 0.0f};
}

void UpdateNode(Task* task) {
    TaskWork* tw = task->work;
    // A node exists only if InitElevator found the collision shape bound, so the source is read
    // here without a check of its own.
    if (ObjectNode* node = NodeOf(tw)) {
        const ObjectNode* source = SteamvaultElevator.collision;
        node->position = {tw->position.x + source->position.x, tw->position.y + source->position.y,
                          tw->position.z + source->position.z};
        node->rotation[1] = tw->rotation.y;
    }
    RegisterCollision(tw);
}

void DrawAt(ObjectNode* object, Vec3 offset) {
    if (object == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, offset.x, offset.y, offset.z);
    DrawObject(object);
    kvPopMatrix1();
}

void DrawElevator(Task* task) {
    TaskWork* tw = task->work;
    if (!BeginPlantDraw(tw)) return;
    DrawAt(SteamvaultElevator.cabin, {0.0f, 0.0f, 0.0f});
    // One door model is drawn twice, each time in the cabin's space, so the doors turn and travel
    // with it.
    DrawAt(SteamvaultElevator.door, {tw->scale.y, kDoorHeight, kDoorZ});
    DrawAt(SteamvaultElevator.door, {tw->scale.x, kDoorHeight, kDoorZ});
    kvPopMatrix1();
}

void InitElevator(Task* task) {
    TaskWork* tw = task->work;
    ActOf(tw) = CurrentAct;
    const ElevatorRow& row = ElevatorRows[RowOf(CurrentAct)];
    // The row's start replaces the placed position, and must do so before Player0InCabin and the
    // land node use it.
    tw->position = row.start;
    // Only a rider already in the cabin is held: one who respawned
    // elsewhere keeps his control.
    if (CurrentAct == 2 && Player0InCabin(tw)) DisableControl();
    tw->rotation.x = tw->rotation.z = 0;
    if (SteamvaultElevator.collision != nullptr) {
        if (ObjectNode* node = NewDynamicNodeFrom(SteamvaultElevator.collision, tw, {~0u, true, false})) {
            tw->workPtrB = node;
            RegisterDynamicCollision(kCabinLandFlags, task, node);
        }
    }
    SetCarriedY(task, 0.0f);
    InitCollision(task, &kDoorBox, 1, 4);
    // These values match what OpenDoors works out for a closing factor of 1: 12 - 25 = -13 and 24
    // - 24 = 0. Changing one side alone would make the doors jump on their first opening pass.
    tw->scale = {kDoorClosedX, 0.0f, 1.0f};
    tw->mode = CurrentAct == 1 ? kElevatorStanding : kElevatorWaiting;
    task->destructor = ReleaseDynamicObject10;
    task->display = DrawElevator;
}

void TraceRider(const TaskWork* tw) {
    // Leaves early so that the text is built only when tracing is on.
    if (!host::trace::enabled()) return;
    const TaskWork* p = PlayerTaskWorks[0];
    std::string text = "steamvault elevator down at " + std::to_string(tw->position.y);
    if (p != nullptr)
        text += " player at " + std::to_string(p->position.x) + " " + std::to_string(p->position.y) + " " +
                std::to_string(p->position.z);
    host::trace::event("stage", text);
}

bool RiderOn(Task* task) {
    return IsPlayerOnObject(0, task) != 0 || IsPlayerOnObject(1, task) != 0;
}

void GoDown(Task* task) {
    TaskWork* tw = task->work;
    const float bottom = ElevatorRows[RowOf(ActOf(tw))].bottom;
    // The max stops the last step at the bottom exactly. The pass after that takes the other
    // branch, which clears the carry, plays the stop sound once and moves on to the doors.
    if (tw->position.y > bottom) {
        tw->position.y = std::max(bottom, tw->position.y - kElevatorSpeed);
        SetCarriedY(task, -kElevatorSpeed);
        PlaySound3D(kElevatorMoveSound, task, 1, 0, 2);
    } else {
        SetCarriedY(task, 0.0f);
        PlaySound(kElevatorStopSound, task, 1, 0);
        tw->mode = kElevatorOpening;
        TraceRider(tw);
    }
    // Control is taken again on each pass of the descent, in act 2 for any character and in act 0
    // only for Gub.
    if (ActOf(tw) == 2 || (ActOf(tw) == 0 && GetCurrentCharacter() == Character::Gub)) DisableControl();
}

void OpenDoors(TaskWork* tw) {
    // The factor falls from 1 to 0 in about 50 passes, sliding one door from -13 to -25 and the
    // other from 0 to -24. Control comes back only at 0, and in every act that gets here, whether
    // or not it was taken.
    Closing(tw) = std::max(0.0f, Closing(tw) - kDoorOpening);
    tw->scale.x = Closing(tw) * 12.0f - 25.0f;
    tw->scale.y = Closing(tw) * 24.0f - 24.0f;
    if (Closing(tw) > 0.0f) return;
    tw->mode = kElevatorOpen;
    EnableControl();
}

} // namespace

void ElevatorMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kRangeSq)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kElevatorInit:
        InitElevator(task);
        break;
    case kElevatorWaiting:
        // Either player can start the descent, which begins on the next pass.
        if (RiderOn(task)) tw->mode = kElevatorGoingDown;
        UpdateNode(task);
        break;
    case kElevatorGoingDown:
        GoDown(task);
        UpdateNode(task);
        break;
    case kElevatorOpening:
        OpenDoors(tw);
        UpdateNode(task);
        break;
    case kElevatorStanding:
        UpdateNode(task);
        break;
    // An open cabin comes here: its land node stays where it was last put, and without UpdateNode
    // the door box is no longer registered, so it stops barring the doorway.
    default:
        break;
    }
    DrawElevator(task);
}
