#include "stages/jackorra/tubes.h"

#include <cmath>

#include "characters/brakklod/brakklod.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/jackorra/gear.h"
#include "stages/jackorra/hall_kinds.h"
#include "stages/jackorra/jackorra.h"

ObjectNode* HallTubeModels[kTubeKinds] = {};

namespace {

// The kind in the sub-mode, the carry yaw in word A, the placed yaw in
// word B's low half.
int32_t& CarryAngle(TaskWork* tw) { return tw->workIntA; }
uint16_t& Placed(TaskWork* tw) { return tw->workHalvesB[0]; }
ObjectNode* ModelOf(const TaskWork* tw) { return HallTubeModels[tw->subMode % kTubeKinds]; }

// Brakklod climbing, at the carry distance from this tube's axis (taken on
// when near it, kept while carried): the tube he climbs is the one round
// whose axis he is.
void CarryClimber(TaskWork* tw, int32_t turn) {
    const TaskWork* player = PlayerTaskWorks[0];
    if (tw->flags & kTubeCarrying) {
        CarryAngle(tw) = (CarryAngle(tw) + turn) & 0xFFFF;
        const Vec3 out = ObjectYaw(CarryAngle(tw)).ZDirection();
        SetPlayerPosition(0, tw->position.x + out.x * kTubeCarryRadius, player->position.y,
                          tw->position.z + out.z * kTubeCarryRadius);
        return;
    }
    const float dx = player->position.x - tw->position.x, dz = player->position.z - tw->position.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d < kTubeOnAxis || std::fabs(kTubeCarryRadius - d) >= kTubeCarryTake) return;
    CarryAngle(tw) = ObjectYaw::ZAlong(Heading::FromDirection(dx, dz)).Units();
    tw->flags |= kTubeCarrying;
}

} // namespace

int32_t HallTubeCarryAngle(const TaskWork* tw) { return tw->workIntA; }

template <int Kind>
void HallTubeMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kTubeRangeSq)) return;
    TaskWork* tw = task->work;
    tw->subMode = static_cast<uint8_t>(Kind);
    Placed(tw) = static_cast<uint16_t>(tw->rotation.y);
    tw->flags &= static_cast<uint16_t>(~kTubeCarrying);
    RegisterObjectDynamicCollision(task, ModelOf(tw), kTubeNear, kTubeLandFlags);
    task->exec = HallTubeExec;
    task->display = HallTubeDisplay;
    task->destructor = HallTubeDestructor;
}
template void HallTubeMain<0>(Task*);
template void HallTubeMain<1>(Task*);
template void HallTubeMain<2>(Task*);

// It turns by its parameters' turn a pass (as the gear does) and carries
// whoever is on it round with it.
void HallTubeExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kTubeRangeSq)) return;
    TaskWork* tw = task->work;
    HallTubeDisplay(task);
    const int32_t turn = static_cast<int32_t>(HallTurnPerPass(tw->scale.x, tw->scale.y));
    const int32_t turned = (tw->rotation.y + turn) & 0xFFFF;
    if (PlayerTaskWorks[0] != nullptr && GetBrakklodActionClass(0) == kTubeClimbClass) {
        CarryClimber(tw, turn);
        tw->rotation.y = turned;
    } else {
        tw->flags &= static_cast<uint16_t>(~kTubeCarrying);
        TurnObjectWithRider(task, nullptr, turned);
    }
    ObjectNode* model = ModelOf(tw);
    UpdateDynamicCollisionModel(task, kTubeNear, model != nullptr ? model->model : nullptr);
}

void HallTubeDisplay(Task* task) {
    DrawHallModelAt(task->work, ModelOf(task->work));
}

void HallTubeDestructor(Task* task) { ReleaseDynamicObjectClear(task); }

// Stand-ins: a square column 28 across, 80, 120 and 160 high by kind,
// striped by a wider band round its middle so its turn shows.
void BuildHallTubeModels() {
    const float heights[kTubeKinds] = {80.0f, 120.0f, 160.0f};
    for (int k = 0; k < kTubeKinds; ++k) {
        const float half = heights[k] / 2.0f;
        ObjectNode* column = stand_in::BoxNode({{0, half, 0}, {14.0f, half, 14.0f}}, 0xFF3070C0);
        column->child = stand_in::BoxNode({{0, half, 0}, {17.0f, 6.0f, 8.0f}}, 0xFFE0C040);
        HallTubeModels[k] = column;
    }
}
