/*
 * Turns a coin in place together with its collision disc. HallCoinMain creates the shape and hands
 * over to HallCoinExec, which on each pass advances the yaw, fits the shape to it, draws the coin
 * and registers the collision. Both remove the coin once it is out of range, and nothing is drawn
 * until the model is built.
 */
#include "stages/jackorra/coin.h"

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

Model* HallCoinModel = nullptr;

namespace {

constexpr uint8_t kKindCollision = 4;

// Its yaw in the object word.
uint16_t& Yaw(TaskWork* tw) { return tw->objectHalves[0]; }

// The disc's shape stands on its edge (a quarter turn about z) and turns
// with the coin about x.
void FollowCoin(TaskWork* tw) {
    if (tw->collision == nullptr || tw->collision->entries == nullptr) return;
    CollisionEntry& e = tw->collision->entries[0];
    // The mask keeps the sum within one turn: 60000 + 16384 is 76384, stored as 10848.
    e.rotation[0] = (Yaw(tw) + kCoinUpright) & 0xFFFF;
    e.rotation[2] = kCoinUpright;
    // The parameters are additions to a normal size of 1: a scale.x of 0 gives 5, a scale.x of 1
    // gives 10.
    e.a = (tw->scale.x + 1.0f) * kCoinWidth;
    e.b = (tw->scale.y + 1.0f) * kCoinThickness;
}

} // namespace

uint16_t HallCoinYaw(const TaskWork* tw) { return tw->objectHalves[0]; }

void HallCoinMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kCoinRangeSq)) return;
    TaskWork* tw = task->work;
    const CollisionEntry disc{0, kShapeCapsule, 0x77, 0, 0, {0, 0, 0}, 0, 0, 0, 0, {0, 0, kCoinUpright}};
    InitCollision(task, &disc, 1, kKindCollision);
    Yaw(tw) = 0;
    // The disc was created with sizes of 0, so it is fitted once before the first pass.
    FollowCoin(tw);
    task->exec = HallCoinExec;
    task->display = HallCoinDisplay;
    task->destructor = NullFunction;
}

void HallCoinExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kCoinRangeSq)) return;
    TaskWork* tw = task->work;
    // The yaw wraps at 65536, so a full turn takes about 195 passes.
    Yaw(tw) = static_cast<uint16_t>(Yaw(tw) + kCoinSpin);
    FollowCoin(tw);
    HallCoinDisplay(task);
    RegisterCollision(tw);
}

void HallCoinDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || HallCoinModel == nullptr) return;
    if (CheckObjectVisible(&tw->position, (tw->scale.x + 1.0f) * kCoinSeen) == 0) return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (Yaw(tw)) kvRotateY(nullptr, Yaw(tw));
    kvScale(nullptr, tw->scale.x + 1.0f, tw->scale.y + 1.0f, tw->scale.x + 1.0f);
    DrawModelCulled(HallCoinModel, 1.0f);
    kvPopMatrix1();
}

// A thick golden disc standing on its edge, facing along z.
void BuildHallCoinModel() {
    HallCoinModel = stand_in::Box({{0, 0, 0}, {kCoinWidth, kCoinWidth, kCoinThickness}}, 0xFFFFC830);
}
