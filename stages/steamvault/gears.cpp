/*
 * Turns a wheel by a fixed angle each pass and makes its land shape and the player follow. A gear
 * is set up on its first pass in range; every pass then draws it, advances its angle, moves the
 * land node to match and records how far player 0 is carried. The angle is kept in the task's
 * rotation.z, which both the drawing and the land node read, so what is seen and what is stood on
 * come from one value.
 */
#include "stages/steamvault/gears.h"

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/switches.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/land/ground_cache.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/steamvault/steamvault.h"

SteamvaultGearModels SteamvaultGears{};

namespace {

enum Wheel { kWheelA, kWheelB, kWheelC, kWheelD };

struct GearMember {
    Wheel wheel;
    bool large;  // drawn and shaped 1.5 times in x and y
    bool sorted; // through the sorted drawer, not culled
};
// Indexed by the template's Member, so the order decides which gear is which: member 5 is wheel B
// at 1.5 times, member 6 is wheel A at plain size through the sorted drawer.
constexpr GearMember kMembers[7] = {{kWheelA, false, false}, {kWheelC, false, false}, {kWheelC, true, false},
                                    {kWheelD, false, false}, {kWheelB, false, false}, {kWheelB, true, false},
                                    {kWheelA, false, true}};

// The x scale holds the angle turned each pass, not a size. The fraction is dropped: 182.9 turns
// it by 182, about one degree with 65536 to a full turn.
int32_t Speed(const TaskWork* tw) {
    return static_cast<int32_t>(tw->scale.x);
}
int32_t SwitchId(const TaskWork* tw) {
    return tw->objectInt;
}

template <int Member> void DrawGear(Task* task) {
    constexpr GearMember m = kMembers[Member];
    ObjectNode* wheel = SteamvaultGears.wheels[m.wheel];
    const TaskWork* tw = task->work;
    // Only the last logic pass of a frame draws, so a frame that runs several passes shows the
    // wheel once.
    if (LogicPassesLeft != 0 || wheel == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    const float scale = m.large ? kGearLargeScale : 1.0f;
    if (m.large) kvScale(nullptr, kGearLargeScale, kGearLargeScale, 1.0f);
    if (m.sorted)
        DrawObjectCulledSorted(wheel, 0, scale);
    else
        DrawObjectCulled(wheel, scale);
    kvPopMatrix1();
}

void PlaceNode(ObjectNode* node, const ObjectNode* shape, const TaskWork* tw) {
    node->rotation[0] = node->rotation[1] = 0;
    node->rotation[2] = tw->rotation.z;
    node->position = {tw->position.x + shape->position.x, tw->position.y + shape->position.y,
                      tw->position.z + shape->position.z};
}

template <int Member> void SetUp(Task* task) {
    constexpr GearMember m = kMembers[Member];
    TaskWork* tw = task->work;
    task->display = DrawGear<Member>;
    task->destructor = ReleaseDynamicObject10;
    tw->rotation.x = tw->rotation.y = 0;
    tw->objectInt = static_cast<int32_t>(tw->scale.y);
    if (task->extWork != nullptr) task->extWork->Carry(0) = PlayerCarryRecord{};
    if (const ObjectNode* shape = SteamvaultGears.shapes[m.wheel]) {
        // With no shape, or no room for a node, the gear still turns and draws; GearNode then
        // gives null and Turn skips the land.
        if (ObjectNode* node = NewDynamicNodeFrom(shape, tw, {~0u, false, false})) {
            if (m.large) node->scale = {kGearLargeScale, kGearLargeScale, 1.0f};
            PlaceNode(node, shape, tw);
            tw->workPtrB = node;
            RegisterDynamicCollision(kGearLandFlags, task, node);
        }
    }
    tw->mode = 1;
}

// A turn of s about z: a rider's offset from the wheel's middle turned by
// it, less the offset, is how far he is carried this pass.
Vec3 CarriedBy(const TaskWork* tw, int32_t s) {
    // With the player 100 to the side of the middle and s at 182, he is carried about 1.75, nearly
    // all of it along y. His depth is left out, so z is not changed.
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return {};
    const Vec3 d{p->position.x - tw->position.x, p->position.y - tw->position.y, 0.0f};
    Matrix m;
    kvLoadIdentity(&m);
    kvRotateZ(&m, s);
    Vec3 turned{};
    kvTransformVector(&m, &d, &turned);
    return {turned.x - d.x, turned.y - d.y, turned.z - d.z};
}

template <int Member> void Turn(Task* task) {
    constexpr GearMember m = kMembers[Member];
    TaskWork* tw = task->work;
    DrawGear<Member>(task);
    if (FindPlayerInSphere(&tw->position, kGearNearReach) != 0)
        tw->flags |= kGearPlayerNear;
    else
        tw->flags &= static_cast<uint16_t>(~kGearPlayerNear);
    const int32_t s = GetSwitchFlag(SwitchId(tw)) ? -Speed(tw) : Speed(tw);
    tw->rotation.z += s;
    // The shape is not tested here: a node exists only if SetUp found this shape, so the shapes
    // must stay bound while gears live.
    if (ObjectNode* node = GearNode(task)) PlaceNode(node, SteamvaultGears.shapes[m.wheel], tw);
    if (task->extWork != nullptr) task->extWork->Carry(0).displacement = CarriedBy(tw, s);
    PlaySoundAt(kGearSound, task, 1, 0, 2, tw->position.x, tw->position.y, tw->position.z);
}

} // namespace

ObjectNode* GearNode(const Task* gear) {
    return static_cast<ObjectNode*>(gear->work->workPtrB);
}

template <int Member> void SteamvaultGearMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kGearRangeSq)) return;
    if (task->work->mode == 0) SetUp<Member>(task);
    Turn<Member>(task);
}

template void SteamvaultGearMain<1>(Task*);
template void SteamvaultGearMain<2>(Task*);
template void SteamvaultGearMain<3>(Task*);
template void SteamvaultGearMain<4>(Task*);
template void SteamvaultGearMain<5>(Task*);
template void SteamvaultGearMain<6>(Task*);
