#include "stages/jackorra/hall_signs.h"

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "stages/jackorra/jackorra.h"

ObjectNode* HallCrystalModel = nullptr;

namespace {

constexpr uint8_t kKindCollision = 4;
const CollisionEntry kCrystalSphere = {0, kShapeSphere, 0x77, 0, 0, {0, 10.0f, 0}, 10.0f, 0, 0, 0, {0, 0, 0}};

// Its spin in the object word's low half, its seen passes in word A's.
uint16_t& Spin(TaskWork* tw) { return tw->objectHalves[0]; }
uint16_t& Passes(TaskWork* tw) { return tw->workHalvesA[0]; }

} // namespace

uint16_t HallCrystalSpin(const TaskWork* tw) { return tw->objectHalves[0]; }
uint16_t HallCrystalPasses(const TaskWork* tw) { return tw->workHalvesA[0]; }

void HallCrystalMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kCrystalRangeSq)) return;
    TaskWork* tw = task->work;
    tw->rotation.x = tw->rotation.z = 0;
    InitCollision(task, &kCrystalSphere, 1, kKindCollision);
    Spin(tw) = 0;
    Passes(tw) = 0;
    tw->mode = 0;
    task->exec = HallCrystalExec;
    task->display = HallCrystalDisplay;
    task->destructor = NullFunction;
}

// Out of view it stands still, and is not solid.
void HallCrystalExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kCrystalRangeSq)) return;
    TaskWork* tw = task->work;
    if (CheckObjectVisible(&tw->position, kCrystalSeen) == 0) return;
    HallCrystalDisplay(task);
    Spin(tw) = static_cast<uint16_t>(Spin(tw) + kCrystalSpin);
    RegisterCollision(tw);
    if (Passes(tw) != 0xFFFF) ++Passes(tw);
}

void HallCrystalDisplay(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || HallCrystalModel == nullptr) return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    const Angle turn = (HallCrystalSpin(tw) + tw->rotation.y) & 0xFFFF;
    if (turn) kvRotateY(nullptr, turn);
    DrawObjectCulled(HallCrystalModel, 1.0f);
    kvPopMatrix1();
}

// A pale blue stone standing on its point.
void BuildHallCrystalModel() {
    ObjectNode* body = stand_in::BoxNode(stand_in::Extent{{0, 10.0f, 0}, {5.0f, 10.0f, 5.0f}}, 0xFFA0E0FF);
    body->rotation[1] = 8192;
    HallCrystalModel = body;
}
