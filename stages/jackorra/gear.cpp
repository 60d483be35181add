/*
 * Turns a platform about its yaw at a steady rate and carries its rider along. HallGearMain
 * records the placed yaw and registers the collision node; each exec then works out the yaw from
 * that start and the number of passes, turns the object and updates the node to match.
 */
#include "stages/jackorra/gear.h"

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "stages/common/dynamic_objects.h"
#include "stages/jackorra/hall_kinds.h"
#include "stages/jackorra/jackorra.h"

ObjectNode* HallGearModel = nullptr;

namespace {

// Its passes in word A, its placed yaw in word B's low half.
uint16_t& Passes(TaskWork* tw) { return tw->spareWord; }
uint16_t& Placed(TaskWork* tw) { return tw->workHalvesB[0]; }

} // namespace

float HallTurnPerPass(float direction, float speed) {
    // The direction is cut to a whole number and only its lowest bit counts. Direction 1 and speed
    // 10.9 give 27 + 2.707 * 10, about 54.07 a pass.
    const float sign = (static_cast<int32_t>(direction) & 1) != 0 ? 1.0f : -1.0f;
    return sign * (kGearBase + kGearPerSpeed * static_cast<float>(static_cast<int32_t>(speed)));
}

int32_t HallGearYaw(int32_t placed, float direction, float speed, uint16_t passes) {
    // Multiplied out from the placed yaw each time, so the fraction cut off by the cast does not
    // add up over the passes. The mask also brings negative turns into 0 to 65535.
    return (placed + static_cast<int32_t>(HallTurnPerPass(direction, speed) * passes)) & 0xFFFF;
}

void HallGearMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kGearRangeSq)) return;
    TaskWork* tw = task->work;
    Placed(tw) = static_cast<uint16_t>(tw->rotation.y);
    Passes(tw) = 0;
    RegisterObjectDynamicCollision(task, HallGearModel, kGearRadius, kGearLandFlags);
    task->exec = HallGearExec;
    task->display = HallGearDisplay;
    task->destructor = HallGearDestructor;
}

// A rider turns with it and keeps his place on it.
void HallGearExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kGearRangeSq)) return;
    TaskWork* tw = task->work;
    HallGearDisplay(task);
    PlaySound3D(kGearSound, task, 1, 0, 10);
    TurnObjectWithRider(task, nullptr, HallGearYaw(Placed(tw), tw->scale.x, tw->scale.y, Passes(tw)));
    UpdateDynamicCollisionNode(task, kGearRadius);
    // Counted after use, so the first pass leaves the gear at its placed yaw.
    ++Passes(tw);
}

void HallGearDisplay(Task* task) {
    DrawHallModelAt(task->work, HallGearModel);
}

void HallGearDestructor(Task* task) { ReleaseDynamicObjectClear(task); }

// A flat golden disc of two crossed slabs, its teeth the slabs' ends.
void BuildHallGearModel() {
    ObjectNode* a = stand_in::TexturedBoxNode({{0, -4.0f, 0}, {90.0f, 4.0f, 30.0f}}, 80);
    ObjectNode* b = stand_in::TexturedBoxNode({{0, -4.0f, 0}, {30.0f, 4.0f, 90.0f}}, 80);
    HallGearModel = stand_in::Group({a, b});
}
