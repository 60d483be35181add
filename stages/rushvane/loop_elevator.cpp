/*
 * Drives a looping elevator: a fixed frame task and six car tasks that circle it as children.
 * EvMain sets up the frame, creates the cars and then runs them after its own update; each car
 * reads the frame's position, yaw and scale through its parent. Frame and cars each register a
 * land node for collision, which must follow the task's position. While the global stop flags are
 * set, neither setup nor the cars run, and a still picture is drawn instead.
 */
#include "stages/rushvane/loop_elevator.h"
#include "stages/common/address_word.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "fields/field_destructors.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/land/ground_cache.h"
#include "player/player_input.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/common/platform_carry.h"

LoopElevatorModels RushvaneElevator{};

namespace {

// Squared distance, 1010 * 1010.
constexpr float kRangeSq = 1020100.0f;
constexpr float kReach = 170.0f;
constexpr uint16_t kPlayerNear = 0x0100;
constexpr uint32_t kFrameLandFlags = 0x18000000u, kCarLandFlags = 0x78000000u;
// The loop's corners, measured from the frame's centre; cars change phase on reaching these
// distances.
constexpr float kHalfHeight = 110.0f, kHalfWidth = 70.0f;

// Offsets in the frame's axes and start phases of the six cars.
const ChildTaskEntry kCars[kElevatorCars + 1] = {
    {EvCarExec, 6, 0, {0, 0, 0}, {60.0f, -110.0f, 0.0f}, 3}, {EvCarExec, 6, 0, {0, 0, 0}, {70.0f, 0.0f, 0.0f}, 0},
    {EvCarExec, 6, 0, {0, 0, 0}, {60.0f, 110.0f, 0.0f}, 1},  {EvCarExec, 6, 0, {0, 0, 0}, {-60.0f, 110.0f, 0.0f}, 1},
    {EvCarExec, 6, 0, {0, 0, 0}, {-70.0f, 0.0f, 0.0f}, 2},   {EvCarExec, 6, 0, {0, 0, 0}, {-60.0f, -110.0f, 0.0f}, 3},
    {nullptr, 0, 0, {0, 0, 0}, {0.0f, 0.0f, 0.0f}, 0},
};
// One car at each corner of the loop, for the still picture; no car task is needed for it.
constexpr Vec3 kStillCars[4] = {{70.0f, 110.0f, 0}, {-70.0f, 110.0f, 0}, {-70.0f, -110.0f, 0}, {70.0f, -110.0f, 0}};

AddressWord<ObjectNode> LandNode(TaskWork* tw) { return AddressWord<ObjectNode>(tw->objectPtr); }
uint16_t& Wheel(TaskWork* tw) { return tw->spareWord; }

// Makes a node from the model, keeps it in the work and registers it as land. With no model or no
// free node it returns null and leaves the work untouched, so users of LandNode test for null.
ObjectNode* RegisterNode(Task* task, const ObjectNode* object, uint32_t flags) {
    TaskWork* tw = task->work;
    if (object == nullptr) return nullptr;
    ObjectNode* node = NewDynamicNodeFrom(object, tw, {~3u, true, true});
    if (node == nullptr) return nullptr;
    LandNode(tw) = node;
    RegisterDynamicCollision(flags, task, node);
    return node;
}

void DrawTreeAt(const Vec3& at, int32_t yaw, ObjectNode* tree) {
    if (tree == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    if (yaw) kvRotateY(nullptr, yaw);
    DrawObject(tree);
    kvPopMatrix1();
}

} // namespace

// Moves the land node to the task's position; without this a car would be drawn in one place and
// stood on in another. The near flag is worked out afresh on each call, so it drops once no player
// is within reach.
void UpdateEvNode(Task* task) {
    TaskWork* tw = task->work;
    if (ObjectNode* node = LandNode(tw)) node->position = tw->position;
    if (FindPlayerInSphere(&tw->position, kReach)) tw->flags |= kPlayerNear;
    else tw->flags &= static_cast<uint16_t>(~kPlayerNear);
}

void EvMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kRangeSq)) return;
    TaskWork* tw = task->work;
    if (GetGlobalStopFlags() != 0) {
        tw->rotation.x = tw->rotation.z = 0;
        // The stop can come before setup has run, so a plain destructor is supplied then; one
        // installed by setup is kept.
        if (task->destructor == nullptr) task->destructor = FreeTask;
        if (LogicPassesLeft != 0) return;
        SetStageObjectTexlist();
        DrawTreeAt(tw->position, tw->rotation.y, RushvaneElevator.frame);
        const float c = kvCos(tw->rotation.y), s = kvSin(tw->rotation.y);
        // The x offset is turned by the frame's yaw, the height is not. At yaw 0x4000 an offset of
        // 70 becomes z -70, the same direction the moving cars take.
        for (const Vec3& o : kStillCars)
            DrawTreeAt({tw->position.x + o.x * c, tw->position.y + o.y, tw->position.z - o.x * s}, tw->rotation.y,
                       RushvaneElevator.car);
        return;
    }
    if (tw->mode == 0) {
        tw->mode = 1;
        tw->rotation.x = tw->rotation.z = 0;
        tw->workPtrA = RushvaneElevator.frame;
        task->destructor = FreeDynColAndDelete;
        task->display = DrawEvFrame;
        RegisterNode(task, RushvaneElevator.frame, kFrameLandFlags);
        // The cars are created on this run but first run on the next, as the return below comes
        // before RunChildTasks.
        CreateTasksFromObjectList(kCars, task);
        return;
    }
    PlaySoundAt(kElevatorSound, task, 1, 0, 30, tw->position.x, tw->position.y, tw->position.z);
    UpdateEvNode(task);
    DrawEvFrame(task);
    // Cars run last, and only from here, so a stop or the setup run leaves them where they are.
    RunChildTasks(task);
}

void DrawEvFrame(Task* task) {
    const TaskWork* tw = task->work;
    const ObjectNode* node = LandNode(task->work);
    if (LogicPassesLeft != 0 || node == nullptr || node->model == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawModel(static_cast<Model*>(node->model));
    kvPopMatrix1();
}

void EvCarExec(Task* task) {
    TaskWork* tw = task->work;
    const TaskWork* frame = task->parent != nullptr ? task->parent->work : nullptr;
    if (frame == nullptr) return;
    if (tw->mode == kEvCarStart) {
        // The table row's phase arrives in objectWord; it is moved to subMode and the word is
        // cleared.
        tw->subMode = static_cast<uint8_t>(tw->objectWord & 3); // the row's start phase
        tw->objectWord = 0;
        tw->rotation = {0, frame->rotation.y, 0};
        tw->workPtrA = RushvaneElevator.car;
        RegisterNode(task, RushvaneElevator.car, kCarLandFlags);
        task->destructor = ReleaseDynamicObjectClear;
        task->display = DrawEvCar;
        // The sign of the frame's x scale picks the direction, read once at the car's start.
        tw->mode = frame->scale.x >= 0.0f ? kEvCarNormal : kEvCarReverse;
        PublishPlatformMove(task, {0.0f, 0.0f, 0.0f});
    } else {
        // Turning by the yaw takes the x axis to (cos, -sin) in x and z, which is the cosine and
        // sine of the negated angle. At yaw 0 across points to +x, at 0x4000 to -z.
        const int32_t a = -tw->rotation.y;
        const Vec3 across{kElevatorStep * kvCos(a), 0.0f, kElevatorStep * kvSin(a)};
        const Vec3 back{-across.x, 0.0f, -across.z};
        // Phases of the normal run: 0 up, 1 across the top (toward -x), 2
        // down, 3 back along the bottom; the reverse run takes them backward.
        // A car moves, then tests the corner it was heading for.
        const bool normal = tw->mode == kEvCarNormal;
        const uint8_t phase = tw->subMode & 3;
        Vec3 move{0.0f, 0.0f, 0.0f};
        switch (phase) {
        case 0: move.y = normal ? kElevatorStep : -kElevatorStep; break;
        case 1: move = normal ? back : across; break;
        case 2: move.y = normal ? -kElevatorStep : kElevatorStep; break;
        default: move = normal ? across : back; break;
        }
        tw->position = {tw->position.x + move.x, tw->position.y + move.y, tw->position.z + move.z};
        const float up = tw->position.y - frame->position.y;
        const float hx = tw->position.x - frame->position.x, hz = tw->position.z - frame->position.z;
        // Distance from the centre, so it holds at any yaw but does not tell the two sides apart.
        // Moving first matters here: a car entering the top from x 70 has already stepped inside
        // 70 when tested. Tested before moving, it would count as out and leave the top at once.
        const bool out = std::sqrt(hx * hx + hz * hz) >= kHalfWidth;
        switch (phase) {
        case 0:
            if (normal ? up >= kHalfHeight : up <= -kHalfHeight) tw->subMode = normal ? 1 : 3;
            break;
        case 1:
            if (out) tw->subMode = normal ? 2 : 0;
            break;
        case 2:
            if (normal ? up <= -kHalfHeight : up >= kHalfHeight) tw->subMode = normal ? 3 : 1;
            break;
        default:
            if (out) tw->subMode = normal ? 0 : 2;
            break;
        }
        // 256 of 65536 units a pass is one wheel turn in 256 passes; the 16-bit wrap falls on a
        // full turn, so the wheel does not jump.
        Wheel(tw) = static_cast<uint16_t>(Wheel(tw) + (normal ? 256 : -256));
        // Publishes the very step added to the position above, so a rider is carried by the same
        // amount.
        PublishPlatformMove(task, move);
        UpdateEvNode(task);
        DrawEvCar(task);
    }
    AddPlayerWaterPoint(tw->position.x, tw->position.y, tw->position.z, 10.0f);
}

void DrawEvCar(Task* task) {
    TaskWork* tw = task->work;
    const ObjectNode* car = RushvaneElevator.car;
    if (LogicPassesLeft != 0 || car == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (car->model != nullptr) DrawModel(static_cast<Model*>(car->model));
    const ObjectNode* first = car->child;
    // The first two children are taken as wheels. They turn by one shared angle about the car's
    // origin, and their own offsets are not applied.
    const ObjectNode* wheels[2] = {first, first != nullptr ? first->sibling : nullptr};
    for (const ObjectNode* wheel : wheels) {
        if (wheel == nullptr || wheel->model == nullptr) continue;
        kvPushMatrix(nullptr);
        if (Wheel(tw)) kvRotateZ(nullptr, Wheel(tw));
        DrawModel(static_cast<Model*>(wheel->model));
        kvPopMatrix1();
    }
    kvPopMatrix1();
}
