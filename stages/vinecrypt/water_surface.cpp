/*
 * Moves the pool's water to the height asked for by its floating switches, which run as child
 * tasks of the surface. On each pass the surface lowers its stood-on flag, runs the children, and
 * acts on the flag and height they wrote into its work. It then creeps towards that height and
 * takes its land node along, while WaterSurfaceLevel already gives the goal.
 */
#include "stages/vinecrypt/water_surface.h"

#include <string>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/vinecrypt/vinecrypt.h"

float WaterSurfaceLevel = 0.0f;
WaterSurfaceModels WaterSurface{};
// A switch asks for its own height less 5, so these give levels of -2615, -2550 and -2484, against
// a start of -2679.
const Vec3 FloatSwitchPlaces[kFloatSwitchCount] = {
    {5343.0f, -2610.0f, 1052.0f}, {5220.0f, -2545.0f, 1477.0f}, {5308.0f, -2479.0f, 1084.0f}};

namespace {

constexpr CollisionEntry kFloatSwitchCylinder = {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 4.0f, 0},
                                                 15.0f, 3.5f, 0, 0, {0, 0, 0}};
constexpr float kWaterLateBias = -18000.0f;

float& ButtonOffset(TaskWork* tw) { return tw->scale.x; }
float& Target(TaskWork* tw) { return tw->scale.y; }
float& Asked(TaskWork* tw) { return tw->scale.z; }
float& StoodOn(Task* sw) { return sw->smallWork->As<float>()[0]; }

} // namespace

void WaterSurfaceMain(Task* task) {
    TaskWork* tw = task->work;
    WaterSurfaceLevel = kWaterSurfaceStart;
    tw->position = {kWaterSurfaceX, kWaterSurfaceStart, kWaterSurfaceZ};
    Target(tw) = kWaterSurfaceStart;
    ObjectNode* node = AddObjectDynamicCollision(WaterSurface.land, task, kWaterLandFlags);
    if (node != nullptr) node->scale = {5.0f, 1.0f, 5.0f};
    tw->objectPtr = node;
    for (const Vec3& at : FloatSwitchPlaces) {
        Task* sw = CreateChildTask(kTaskWork | kTaskMotionWork | kTaskExtWork | kTaskSmallWork, FloatSwitchExec, task);
        if (sw == nullptr) continue;
        sw->work->position = at;
        sw->display = DrawFloatSwitch;
        InitCollision(sw, &kFloatSwitchCylinder, 1, 4);
        StoodOn(sw) = 0.0f;
    }
    task->exec = WaterSurfaceExec;
    task->display = DrawWaterSurface;
    task->destructor = FreeAndUnregisterDynamicObject;
}

void WaterSurfaceExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (FindPlayerInSphere(&kWaterPoolCentre, kWaterPoolNear)) tw->flags |= kWaterPlayerNear;
    else tw->flags &= static_cast<uint16_t>(~kWaterPlayerNear);
    DrawWaterSurface(task);
    // Must come before the children run: they raise this flag but do not lower it, so without the
    // reset the button would stay down after player 0 stepped off.
    tw->flags &= static_cast<uint16_t>(~kWaterSwitchStood);
    RunChildTasks(task);
    if (tw->flags & kWaterSwitchStood) {
        WaterSurfaceLevel = Asked(tw);
        ButtonOffset(tw) = kFloatButtonDown;
        Target(tw) = WaterSurfaceLevel;
    } else if (ButtonOffset(tw) != kFloatButtonUp) {
        // From -2.0 the button climbs 0.1 a pass, for about 48 passes. Once past 2.8 it is set to
        // 2.9; later passes add 0.1 and set 2.9 again, so it rests there.
        ButtonOffset(tw) += kFloatButtonRise;
        if (ButtonOffset(tw) > kFloatButtonUp) ButtonOffset(tw) = kFloatButtonRest;
    }
    // The button node is shared by every switch drawn with the model.
    if (WaterSurface.floatSwitch != nullptr && WaterSurface.floatSwitch->child != nullptr)
        WaterSurface.floatSwitch->child->position.y = ButtonOffset(tw);
    // The step is at most one unit and lands exactly on the goal: -2679 to -2615 takes 64 passes,
    // and a gap of 0.4 closes in one. Since d is taken before the move, the arrival is traced
    // once.
    const float d = Target(tw) - tw->position.y;
    tw->position.y += d > kWaterRise ? kWaterRise : (d < -kWaterRise ? -kWaterRise : d);
    if (d != 0.0f && tw->position.y == Target(tw))
        host::trace::event("stage", "vinecrypt water settles at " + std::to_string(tw->position.y));
    if (auto* node = static_cast<ObjectNode*>(tw->objectPtr)) {
        node->position.y = tw->position.y;
        // The land follows the camera in x and z, while the drawn water keeps to the pool.
        if (CameraView != nullptr) {
            node->position.x = CameraView->position.x;
            node->position.z = CameraView->position.z;
        }
    }
}

void DrawWaterSurface(Task* task) {
    if (LogicPassesLeft > 0 || WaterSurface.water == nullptr) return;
    const TaskWork* tw = task->work;
    if (VinecryptSky.waterTexlist != nullptr) SetTexlist(VinecryptSky.waterTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    SetLateDepthBias(kWaterLateBias);
    LateDrawModelCulledDefault(WaterSurface.water, 0);
    SetLateDepthBias(0.0f);
    kvPopMatrix1();
}

void FloatSwitchExec(Task* task) {
    TaskWork* tw = task->work;
    DrawFloatSwitch(task);
    const TaskWork* player = PlayerTaskWorks[0];
    bool stood = false;
    // A hit alone is not enough: player 0 must also be within 11 units across the ground. Offsets
    // of 7 and 8 give 113, under 121, and count; 8 and 8 give 128 and do not.
    if (tw->collision != nullptr && (tw->collision->flags & kCollisionHit) && player != nullptr) {
        const float dx = player->position.x - tw->position.x, dz = player->position.z - tw->position.z;
        stood = dx * dx + dz * dz < kFloatSwitchReach * kFloatSwitchReach;
    }
    if (stood) {
        // The sound and trace mark the moment of stepping on; the request below is repeated on
        // each pass, because the parent clears its flag each time.
        if (StoodOn(task) == 0.0f) {
            PlaySound(kFloatSwitchSound, nullptr, 0, 0);
            StoodOn(task) = 1.0f;
            host::trace::event("stage", "vinecrypt float switch at " + std::to_string(tw->position.x) + " " +
                                            std::to_string(tw->position.z) + " asks the water to " +
                                            std::to_string(tw->position.y - kFloatSwitchBelow));
        }
        if (TaskWork* surface = task->parent != nullptr ? task->parent->work : nullptr) {
            surface->flags |= kWaterSwitchStood;
            Asked(surface) = tw->position.y - kFloatSwitchBelow;
        }
    } else {
        StoodOn(task) = 0.0f;
    }
    if (tw->collision != nullptr) RegisterCollision(tw);
    // The hit flags may be cleared only after the test above has read them, or standing on the
    // switch would go unseen.
    ClearObjectHitFlags(tw, task->motionWork);
}

void DrawFloatSwitch(Task* task) {
    if (LogicPassesLeft > 0 || WaterSurface.floatSwitch == nullptr) return;
    const TaskWork* tw = task->work;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    DrawObjectCulledSorted(WaterSurface.floatSwitch, 0, 1.0f);
    kvPopMatrix1();
}
