/*
 * Links a touch box and a gate through a numbered switch flag: the box sets the flag when hit, and
 * a gate polling the same number climbs by its own height. Both set-ups read their parameters from
 * the task's rotation or scale, build a collision box, and run their exec at once. The box must be
 * registered again on later passes to keep taking part in collision.
 */
#include "stages/steamvault/switch_gates.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "host/trace.h"
#include "objects/common/switches.h"
#include "objects/range_out.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "player/collision/collision_info.h"

SteamvaultSwitchModels SteamvaultSwitches{};

namespace {

constexpr uint8_t kCollisionKind = 4;
constexpr uint32_t kSwitchBoxFlags = 0x380000;

void Trace(const std::string& what) { host::trace::event("stage", "steamvault " + what); }

// ---- the collision switch ----

uint8_t& SwitchNumber(TaskWork* tw) { return tw->spareByteB; }

void CollisionSwitchExec(Task* task) {
    // Stopped, the box only shows itself to the placement editor.
    if (GetGlobalStopFlags() != 0) return;
    if (KillIfOutOfRange(task) != 0) return;
    TaskWork* tw = task->work;
    // The hit comes from an earlier registration, so it is read before the box is registered again
    // below.
    if (tw->collision != nullptr && (tw->collision->flags & kCollisionHit) != 0) {
        SetSwitchFlag(SwitchNumber(tw), 1);
        Trace("switch " + std::to_string(SwitchNumber(tw)) + " on");
        // Gone for the rest of the act: placed again it would only turn
        // the same flag on every pass the player stands in it.
        ForgetSetEntry(task);
        FreeTask(task);
        return;
    }
    RegisterCollision(tw);
}

// ---- the switch gate ----

float& GateTop(TaskWork* tw) { return tw->objectFloat; }
int32_t& GateSwitch(TaskWork* tw) { return tw->workIntA; }

void DrawSwitchGate(Task* task) { DrawPlantGate(SteamvaultSwitches.gate, task->work, false); }

void SwitchGateExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kGateWaiting:
        // The flag is read only while waiting; once the gate rises, clearing the flag neither
        // stops nor lowers it.
        if (GetSwitchFlag(GateSwitch(tw)) != 0) tw->mode = kGateRising;
        break;
    case kGateRising:
        tw->position.y += kGateRise;
        // Stops exactly at the top however the steps round. At scale 0 the 62 units take about 310
        // passes.
        if (tw->position.y >= GateTop(tw)) {
            tw->position.y = GateTop(tw);
            tw->mode = kGateOpen;
            Trace("gate " + std::to_string(GateSwitch(tw)) + " up");
        }
        break;
    default:
        break;
    }
    RegisterCollision(tw);
    DrawSwitchGate(task);
}

} // namespace

void DrawPlantGate(ObjectNode* gate, const TaskWork* tw, bool overDepth) {
    if (gate == nullptr || LogicPassesLeft != 0) return;
    const float sx = tw->scale.x + 1.0f, sy = tw->scale.y + 1.0f;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, sx, sy, 1.0f);
    if (overDepth) kvSetZCompare(3);
    // The cull size follows the larger scale and never drops below 1, so a widened gate does not
    // vanish while part of it is in view.
    DrawObjectTreeCulled(gate, std::max({std::fabs(sx), std::fabs(sy), 1.0f}));
    // Puts the compare back so that later draws do not inherit the gate's.
    if (overDepth) kvSetZCompare(1);
    kvPopMatrix1();
}

void CollisionSwitchMain(Task* task) {
    TaskWork* tw = task->work;
    // The low byte of the x rotation is the switch number: 0x114 gives 20. The rotation is then
    // cleared so that it does not tilt the box.
    SwitchNumber(tw) = static_cast<uint8_t>(tw->rotation.x & 0xFF);
    tw->rotation.x = tw->rotation.z = 0;
    const float sx = tw->scale.x, sy = tw->scale.y, sz = tw->scale.z;
    const CollisionEntry box = {0, kShapeBox, 0x70, 0, kSwitchBoxFlags, {0.0f, sy, 0.0f}, sx, sy, sz, 0, {0, 0, 0}};
    InitCollision(task, &box, 1, kCollisionKind);
    // The box is centred sy above the origin, so its far corners are 2 * sy up, hence the 4. Sizes
    // 3, 6 and 4 give the root of 169, which is 13.
    if (tw->collision != nullptr) tw->collision->radius = std::sqrt(sx * sx + 4.0f * sy * sy + sz * sz);
    tw->mode = 1;
    task->exec = CollisionSwitchExec;
    CollisionSwitchExec(task);
}

void SwitchGateMain(Task* task) {
    // The limit is a squared distance, 500 units. SwitchGateExec has no such test, so it applies
    // only at set-up.
    if (KillIfOutOfRangeSq(task, kGateInRangeSq) != 0) return;
    TaskWork* tw = task->work;
    const float a = (tw->scale.x + 1.0f) * kGateHalfWidth, b = (tw->scale.y + 1.0f) * kGateHalfHeight;
    // b is half the scaled height, so the gate rises by its full height: 62 at scale 0.
    GateTop(tw) = tw->position.y + 2.0f * b;
    // The sign and fraction of the z scale are dropped: -20.5 gives switch 20.
    GateSwitch(tw) = static_cast<int32_t>(std::fabs(tw->scale.z));
    const CollisionEntry box = {0, kShapeBox, 0x77, 0, 0, {0.0f, b, 0.0f}, a, b + 2.5f, 1.2f, 0, {0, 0, 0}};
    InitCollision(task, &box, 1, kCollisionKind);
    if (tw->collision != nullptr) tw->collision->radius = std::sqrt(a * a + b * b) + 20.0f;
    tw->mode = kGateWaiting;
    task->exec = SwitchGateExec;
    task->display = DrawSwitchGate;
    SwitchGateExec(task);
}
