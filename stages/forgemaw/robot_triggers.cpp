/*
 * Runs two kinds of touch box through one shared pass, which takes its deed as a template
 * argument: raising a robot appearance flag or deleting the robot. The first pass builds the box
 * from the record's rotation and scale; later passes look for a hit and otherwise register the box
 * again. While the global stop flags are up, nothing advances and just the marker is drawn.
 */
#include "stages/forgemaw/robot_triggers.h"

#include "bosses/robots/companion/companion.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "player/collision/collision_info.h"
#include "stages/forgemaw/drums.h"
#include "stages/forgemaw/forgemaw.h"

RobotTriggerModelSet RobotTriggerModels{};

namespace {

uint8_t& UnitOf(TaskWork* tw) { return tw->spareByteB; }

// The box stands on the placed point: centre scale y up, half sizes the
// scales.
void SetUpTrigger(Task* task) {
    TaskWork* tw = task->work;
    // The record's x rotation carries the unit and not an angle, so it is read before being
    // cleared: 0x0102 gives unit 2.
    UnitOf(tw) = static_cast<uint8_t>(tw->rotation.x & 0xFF);
    tw->rotation.x = 0;
    tw->rotation.z = 0;
    const CollisionEntry box = {0,    kShapeBox,   kRobotTriggerAttribute, 0, kRobotTriggerEntryFlags,
                                {0.0f, tw->scale.y, 0.0f}, tw->scale.x, tw->scale.y, tw->scale.z, 0, {0, 0, 0}};
    InitCollision(task, &box, 1, kRobotTriggerKind);
    task->display = nullptr;
    tw->mode = kRobotTriggerWaiting;
}

void DrawTriggerMarker(const TaskWork* tw) {
    if (LogicPassesLeft != 0 || RobotTriggerModels.marker == nullptr) return;
    PushYawPlace(tw);
    kvTranslate(nullptr, 0.0f, tw->scale.y, 0.0f);
    kvScale(nullptr, kRobotTriggerMarkerScale * tw->scale.x, kRobotTriggerMarkerScale * tw->scale.y,
            kRobotTriggerMarkerScale * tw->scale.z);
    SetMaterial(0.05f, 0.05f, 0.0f, 0.0f);
    DrawObject(RobotTriggerModels.marker);
    ResetMaterial();
    kvPopMatrix1();
}

// One pass of either trigger: at a touch it does its deed and ends.
template <void (*Deed)(uint8_t unit)>
void RobotTriggerPass(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // Tested before the set-up, so a trigger that first runs during a stop stays in its set-up
    // mode until play resumes.
    if (GetGlobalStopFlags() != 0) {
        DrawTriggerMarker(tw);
        return;
    }
    if (tw->mode == kRobotTriggerSetUp) {
        SetUpTrigger(task);
    } else if (tw->collision != nullptr && (tw->collision->flags & kCollisionHit) != 0) {
        // The deed must come before FreeTask, as the unit is read from the task's work.
        Deed(UnitOf(tw));
        FreeTask(task);
        return;
    }
    RegisterCollision(tw);
}

void RaiseAppearFlag(uint8_t unit) { SetRobotAppearFlag(unit); }
// Takes a unit just to fit the template's signature.
void RemoveRobot(uint8_t) { DeleteGraxrob(); }

} // namespace

void BuildRobotTriggerModels() {
    const float h = kRobotTriggerMarkerHalf;
    RobotTriggerModels.marker = stand_in::BoxNode(stand_in::Extent{{0.0f, 0.0f, 0.0f}, {h, h, h}}, 0xFFFF2020);
}

uint8_t RobotTriggerUnit(const TaskWork* tw) { return tw->spareByteB; }

void RobotAppearTriggerMain(Task* task) { RobotTriggerPass<RaiseAppearFlag>(task); }
void RobotKillTriggerMain(Task* task) { RobotTriggerPass<RemoveRobot>(task); }
