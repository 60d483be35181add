/*
 * Builds and runs the cargo objects, some placed on their own and some joined into a train. Each
 * kind but the enemy container has an init that sets up whatever ground node and collision it
 * needs, then lets StartCar pick one of two per-pass functions by the sub-mode, which must
 * therefore be set before the init runs. Placed objects stand still, while train cars add
 * Steamvault.TrainSpeed to their z each pass and hand it to their riders if they have carry
 * records. BuildTrainCars lays the train out from TrainList.
 */
#include "stages/steamvault/cargo_cars.h"

#include <string>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/common/shared_destructors.h"
#include "stages/steamvault/stage_data.h"
#include "stages/steamvault/steamvault.h"

SteamvaultCargoModels SteamvaultCargo{};

// Kinds 0, 1 and 2 take up 172 units each along the train; 3 and 4 are containers and take none,
// so each one shares its z with the car that follows it in the list.
const int8_t TrainList[kTrainListLength] = {1, 3, 0, 4, 0, 3, 0, 4, 0, 3, 0, 3, 0, 2, 2, 2, 0, 0, 0, 0, 3, 0};

namespace {

constexpr uint32_t kCarLandFlags = 0x28000000;
constexpr uint16_t kNearFlag = 0x0100;
constexpr float kCargoRangeSq = 1000000.0f, kContainerLift = 0.5f;
constexpr uint8_t kCollisionKind = 4;
constexpr CollisionEntry kCarBox = {0, kShapeBox, 0x77, 0, 0, {0.0f, 7.0f, 0.0f}, 32.0f, 7.0f, 70.0f, 0, {0, 0, 0}};
constexpr uint8_t kCouplingShape = 6;
constexpr CollisionEntry kCouplingShapeEntry = {0,     kCouplingShape, 0x77, 0, 0, {0.0f, 11.5f, 0.0f},
                                                5.0f, 80.0f,          0.0f, 0, {0, 0, 0}};
constexpr CollisionEntry kContainerBoxes[2] = {
    {0, kShapeBox, 0x77, 0, 0, {0.0f, 40.75f, 0.0f}, 30.0f, 23.75f, 54.0f, 0, {0, 0, 0}},
    {0, kShapeBox, 0x77, 0, 0, {0.0f, 30.0f, 0.0f}, 30.0f, 13.0f, 54.0f, 0, {0, 0, 0}}};
constexpr float kCouplingRadius = 60.0f, kContainerRadius = 60.0f;
constexpr Vec3 kEnemyContainerTrigger{110.0f, 0.0f, -30.0f};

void Trace(const std::string& what) { host::trace::event("stage", "steamvault " + what); }

ObjectNode* NodeOf(TaskWork* tw) { return static_cast<ObjectNode*>(tw->objectPtr); }
float& Frame(TaskWork* tw) { return tw->workFloatA; }
uint8_t& ContainerKind(TaskWork* tw) { return tw->spareByteB; }

void SetCarried(Task* task, float vz) {
    // Train couplings are made without extended work, yet StartCar calls this for them too.
    if (task->extWork == nullptr) return;
    for (PlayerCarryRecord& r : task->extWork->Carries()) r.displacement = {0.0f, 0.0f, vz};
}

void MakeBody(Task* task, ObjectNode* model, float lift) {
    TaskWork* tw = task->work;
    if (model == nullptr) return;
    // Only a copy is raised, so the ground node gets the lift while the task's own position stays
    // put; the container's drawing adds the same 0.5 itself.
    TaskWork at = *tw;
    at.position.y += lift;
    if (ObjectNode* node = NewDynamicNodeFrom(model, &at, {~0u, true, false})) {
        tw->objectPtr = node;
        RegisterDynamicCollision(kCarLandFlags, task, node);
    }
    tw->flags |= kNearFlag;
}

void MarkNear(TaskWork* tw) {
    if (FindPlayerInSphere(&tw->position, kCargoNear) != 0)
        tw->flags |= kNearFlag;
    else
        tw->flags &= static_cast<uint16_t>(~kNearFlag);
}

// A train car moves with the train and carries its riders as it goes.
void RideTrain(Task* task) {
    TaskWork* tw = task->work;
    const float v = Steamvault.TrainSpeed;
    if (v != 0.0f) {
        tw->position.z += v;
        // The ground node has a position of its own and must take the same step, or riders would
        // stand on a floor left behind the picture.
        if (ObjectNode* n = NodeOf(tw)) n->position.z += v;
    }
    // Set at speed 0 as well, which clears the carry when the train stops.
    SetCarried(task, v);
}

void DrawTree(const TaskWork* tw, ObjectNode* object, float lift = 0.0f) {
    // While LogicPassesLeft is not 0 the drawing is skipped but the caller's logic has still run,
    // so no state may be changed in here.
    if (object == nullptr || LogicPassesLeft != 0) return;
    SetTexlist(SteamvaultActTexlists.steamvault4);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y + lift, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    DrawObject(object);
    kvPopMatrix1();
}

void DrawActionAt(const TaskWork* tw, const Action* action, float frame) {
    if (action == nullptr || LogicPassesLeft != 0) return;
    SetTexlist(SteamvaultActTexlists.steamvault4);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    DrawAction(action, frame);
    kvPopMatrix1();
}

float LastFrame(const Action* action) {
    if (action == nullptr || action->motion == nullptr || action->motion->frameCount == 0) return 0.0f;
    return static_cast<float>(action->motion->frameCount - 1);
}

// ---- the execs each kind installs ----

void CargoPlaced(Task* task) {
    // The limit is a squared distance, 1000 units. After a nonzero result the task must not be
    // used again, hence the return.
    if (KillIfOutOfRangeSq(task, kCargoRangeSq) != 0) return;
    MarkNear(task->work);
    RegisterCollision(task->work);
    DrawTree(task->work, SteamvaultCargo.car);
}

void CargoTrain(Task* task) {
    MarkNear(task->work);
    RideTrain(task);
    RegisterCollision(task->work);
    DrawTree(task->work, SteamvaultCargo.car);
}

// The top turns on from 0 to its last frame and wraps.
void TurnTop(TaskWork* tw, float step) {
    const float last = LastFrame(SteamvaultCargo.top);
    Frame(tw) += step;
    // With a last frame of 30, a double step from 29 makes 31 and wraps to 1; landing on 30 itself
    // wraps to 0.
    if (last > 0.0f && Frame(tw) >= last) Frame(tw) -= last;
}

void TopPlaced(Task* task) {
    if (KillIfOutOfRange(task) != 0) return;
    TaskWork* tw = task->work;
    // Asked to hurry, it runs at double speed for 60 passes.
    if (tw->spareByteB != 0) {
        tw->spareByteB = 0;
        tw->spareHalf = 60;
    }
    // The count is read before it is lowered, so 60 gives exactly 60 double steps; a new request
    // during them starts the 60 again.
    TurnTop(tw, tw->spareHalf > 0 ? 2.0f : 1.0f);
    if (tw->spareHalf > 0) --tw->spareHalf;
    DrawActionAt(tw, SteamvaultCargo.top, Frame(tw));
}

void TopTrain(Task* task) {
    TaskWork* tw = task->work;
    const float v = Steamvault.TrainSpeed;
    // Single speed while the train stands, double while it runs forward; when it backs, neither
    // case holds and the top keeps its frame.
    if (v == 0.0f)
        TurnTop(tw, 1.0f);
    else if (v > 0.0f)
        TurnTop(tw, 2.0f);
    RideTrain(task);
    DrawActionAt(tw, SteamvaultCargo.top, Frame(tw));
}

void ConnectionPlaced(Task* task) {
    RegisterCollision(task->work);
    DrawTree(task->work, SteamvaultCargo.coupling);
}

void ConnectionTrain(Task* task) {
    TaskWork* tw = task->work;
    // A coupling has no ground node and no carry records, so moving its own z is enough.
    tw->position.z += Steamvault.TrainSpeed;
    RegisterCollision(tw);
    DrawTree(tw, SteamvaultCargo.coupling);
}

void ContainerPlaced(Task* task) {
    if (KillIfOutOfRange(task) != 0) return;
    RegisterCollision(task->work);
    DrawTree(task->work, SteamvaultCargo.container[ContainerKind(task->work)], kContainerLift);
}

void ContainerTrain(Task* task) {
    TaskWork* tw = task->work;
    MarkNear(tw);
    RideTrain(task);
    // Once the lever is pulled the train's containers no longer stop anyone.
    if (Steamvault.CargoRideRequest == 0) RegisterCollision(tw);
    DrawTree(tw, SteamvaultCargo.container[ContainerKind(tw)], kContainerLift);
}

void StartCar(Task* task, TaskFunc placed, TaskFunc train) {
    task->work->rotation.x = task->work->rotation.z = 0;
    SetCarried(task, 0.0f);
    task->exec = task->work->subMode == kCargoTrainCar ? train : placed;
    task->destructor = ReleaseDynamicObjectAndChildren;
}

void InitCargo(Task* task) {
    MakeBody(task, SteamvaultCargo.car, 0.0f);
    InitCollision(task, &kCarBox, 1, kCollisionKind);
    StartCar(task, CargoPlaced, CargoTrain);
}

void InitCargoTop(Task* task) { StartCar(task, TopPlaced, TopTrain); }

void InitConnection(Task* task) {
    InitCollision(task, &kCouplingShapeEntry, 1, kCollisionKind);
    if (task->work->collision != nullptr) task->work->collision->radius = kCouplingRadius;
    StartCar(task, ConnectionPlaced, ConnectionTrain);
}

void InitCargoContainer(Task* task) {
    TaskWork* tw = task->work;
    // The parity of the whole part of scale x picks both model and box: 2.9 gives 0, 3 gives 1,
    // and -3 leaves a remainder of -1, which also gives 1. The index therefore stays within the
    // two entries.
    ContainerKind(tw) = static_cast<uint8_t>(static_cast<int32_t>(tw->scale.x) % 2 == 0 ? 0 : 1);
    MakeBody(task, SteamvaultCargo.container[ContainerKind(tw)], kContainerLift);
    InitCollision(task, &kContainerBoxes[ContainerKind(tw)], 1, kCollisionKind);
    if (tw->collision != nullptr) tw->collision->radius = kContainerRadius;
    StartCar(task, ContainerPlaced, ContainerTrain);
}

Task* TrainCar(Task* train, uint8_t flags, TaskFunc init, float z) {
    Task* car = CreateChildTask(flags, init, train);
    if (car == nullptr) return nullptr;
    car->work->position.z = z;
    // The caller runs the init only after this mark is in place, as StartCar reads it to choose
    // the train function.
    car->work->subMode = kCargoTrainCar;
    return car;
}

// ---- the enemy container ----

void EnemyDoorIdle(Task*) {}

void EnemyContainerExec(Task* task) {
    TaskWork* tw = task->work;
    if (KillIfOutOfRange(task) != 0) return;
    if (tw->mode == 0) {
        // The trigger is offset along the world's axes, whatever the container's yaw: one standing
        // at (0, 0, 0) opens for a player within 55 of (110, 0, -30).
        const Vec3 at{tw->position.x + kEnemyContainerTrigger.x, tw->position.y,
                      tw->position.z + kEnemyContainerTrigger.z};
        if (FindPlayerInSphere(&at, kEnemyContainerReach) != 0) {
            tw->mode = 1;
            Frame(tw) = 0.0f;
            PlaySound(kEnemyContainerSound, task, 1, 0);
            Trace("enemy container opens");
        }
    } else if (tw->mode == 1) {
        const float last = LastFrame(SteamvaultCargo.enemyContainer);
        Frame(tw) += 1.0f;
        if (Frame(tw) >= last) {
            Frame(tw) = last;
            // The door is the child made in EnemyContainerMain, and it goes only when the
            // animation has reached its end; mode 2 then holds the last frame. With no motion
            // bound the last frame is 0, so the door goes on the first pass of mode 1.
            DestroyChildTasks(task);
            tw->mode = 2;
        }
    }
    RegisterCollision(tw);
    DrawActionAt(tw, SteamvaultCargo.enemyContainer, Frame(tw));
}

} // namespace

void CargoMain(Task* task) {
    task->work->subMode = kCargoPlaced;
    InitCargo(task);
    // The init has just installed the per-pass function, so this gives the object its first pass,
    // with collision and drawing, in the same call.
    task->exec(task);
}
void CargoTopMain(Task* task) {
    task->work->subMode = kCargoPlaced;
    InitCargoTop(task);
    task->exec(task);
}
void ConnectionMain(Task* task) {
    task->work->subMode = kCargoPlaced;
    InitConnection(task);
    task->exec(task);
}
void CargoContainerMain(Task* task) {
    task->work->subMode = kCargoPlaced;
    InitCargoContainer(task);
    task->exec(task);
}

void EnemyContainerMain(Task* task) {
    TaskWork* tw = task->work;
    tw->rotation.x = tw->rotation.z = 0;
    MakeBody(task, SteamvaultCargo.car, 0.0f);
    // The door: a node of its own that goes when it has opened.
    if (Task* door = CreateChildTask(kTaskWork, EnemyDoorIdle, task)) {
        door->work->position = tw->position;
        door->work->rotation = tw->rotation;
        MakeBody(door, SteamvaultCargo.enemyDoor, 0.0f);
        door->destructor = ReleaseDynamicObjectClear;
    }
    tw->mode = 0;
    task->exec = EnemyContainerExec;
    task->destructor = ReleaseDynamicObjectAndChildren;
    EnemyContainerExec(task);
}

void BuildTrainCars(Task* train) {
    float z = train->work->position.z;
    // From a head z of -500 the top goes to -586, the next place is -672, where a container and
    // its car both stand, and the one after that is -844.
    for (int8_t kind : TrainList) {
        switch (kind) {
        case 0:
            if (Task* c = TrainCar(train, kTaskWork | kTaskExtWork, InitCargo, z)) InitCargo(c);
            z += kTrainCarStep;
            break;
        case 1:
            if (Task* c = TrainCar(train, kTaskWork | kTaskExtWork, InitCargoTop, z + kTrainTopBack)) InitCargoTop(c);
            z += kTrainCarStep;
            break;
        case 2:
            if (Task* c = TrainCar(train, kTaskWork, InitConnection, z)) InitConnection(c);
            z += kTrainCarStep;
            break;
        default:
            if (Task* c = TrainCar(train, kTaskWork | kTaskExtWork, InitCargoContainer, z)) {
                // Kind 3 becomes 0 and kind 4 becomes 1. The init reads this to choose the
                // container, so it has to be set before the call.
                c->work->scale.x = static_cast<float>(kind - 3);
                InitCargoContainer(c);
            }
            break;
        }
    }
}
