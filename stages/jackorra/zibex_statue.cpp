/*
 * Shows a statue in the hall whose look follows the gold level. ZibexOwnStatueMain hands the task
 * to ZibexStatueMain when player 0 is Brakklod; otherwise it sets the task up once and the exec
 * routine takes over. The first statue set up registers its work in JackorraState.zibexStatue, and
 * SetStatueGoldLevel writes the look through that pointer. The destructor clears the pointer
 * again, so it does not outlive the work. BuildZibexStatueModels has to fill the trees before any
 * look can be seen.
 */
#include "stages/jackorra/zibex_statue.h"

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/common/collision_rows.h"
#include "stages/jackorra/hall_kinds.h"
#include "stages/jackorra/jackorra.h"
#include "stages/jackorra/statue.h"

ZibexStatueModels JackorraZibexStatue{};

namespace {

// A squared distance, just over 600 units (600 x 600 = 360000).
constexpr float kRange = 360010.0f;
constexpr uint8_t kKindCollision = 4;
const CollisionEntry kStand = {0, kShapeUprightCylinder, 0x77, 0, 0, {120.0f, 0.0f, 220.0f}, 50.0f, 2.0f, 0.0f, 0, {0, 0, 0}};

// The look in subMode, the passes it has stood in the half word.
uint8_t& Look(TaskWork* tw) { return tw->subMode; }
uint16_t& Passes(TaskWork* tw) { return tw->spareWord; }

// A statue that is not the registered one leaves the pointer alone, so freeing a second statue
// does not cut the first off from the gold level.
void ReleaseZibexOwnStatue(Task* task) {
    if (JackorraState.zibexStatue == task->work) JackorraState.zibexStatue = nullptr;
}

} // namespace

void ZibexOwnStatueMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kRange)) return;
    if (GetPlayerCharacter(0) == Character::Brakklod) {
        ZibexStatueMain(task);
        return;
    }
    InitZibexOwnStatue(task);
}

void InitZibexOwnStatue(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, &kStand, 1, kKindCollision);
    task->exec = ZibexOwnStatueExec;
    task->display = ZibexOwnStatueDisplay;
    task->destructor = ReleaseZibexOwnStatue;
    tw->mode = 0;
    Look(tw) = 0;
    Passes(tw) = 0;
    if (JackorraState.zibexStatue == nullptr) JackorraState.zibexStatue = tw;
}

void ZibexOwnStatueExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kRange)) return;
    ZibexOwnStatueDisplay(task);
    ++Passes(task->work);
}

void ZibexOwnStatueDisplay(Task* task) {
    TaskWork* tw = task->work;
    // Look 0 passes this test, but its two trees stay null and the loop below draws nothing.
    if (LogicPassesLeft != 0 || Look(tw) >= kZibexStatueLooks) return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    for (ObjectNode* tree : JackorraZibexStatue.looks[Look(tw)])
        if (tree != nullptr) DrawObjectCulled(tree, 1.0f);
    kvPopMatrix1();
}

void SetStatueGoldLevel(int32_t level) {
    TaskWork* tw = JackorraState.zibexStatue;
    // The range is tested before the cast to a byte; a level of 256 would otherwise wrap to look
    // 0.
    if (tw == nullptr || level < 0 || level >= kZibexStatueLooks) return;
    Look(tw) = static_cast<uint8_t>(level);
}

// Look 1 a plinth and a small figure, looks 2 and 3 the plinth and a
// taller figure, look 4 one large golden figure: pictures 54-57.
void BuildZibexStatueModels() {
    ZibexStatueModels& m = JackorraZibexStatue;
    const float heights[kZibexStatueLooks] = {0.0f, 20.0f, 35.0f, 50.0f, 70.0f};
    for (int look = 1; look < kZibexStatueLooks; ++look) {
        const float h = heights[look];
        const uint32_t picture = static_cast<uint32_t>(53 + look);
        if (look < 4) m.looks[look][0] = stand_in::TexturedBoxNode(stand_in::Extent{{0, 5.0f, 0}, {20.0f, 5.0f, 20.0f}}, picture);
        // Looks 1 to 3 hold the plinth in slot 0 and the figure in slot 1. Look 4 has its figure
        // in slot 0 and leaves slot 1 null.
        ObjectNode*& figure = look < 4 ? m.looks[look][1] : m.looks[look][0];
        // The centre is at 10 + h with a half height of h, so the foot stays at 10, the top of the
        // plinth: look 1 has h = 20 and 30 - 20 = 10.
        figure = stand_in::TexturedBoxNode(stand_in::Extent{{0, 10.0f + h, 0}, {h / 3.0f, h, h / 4.0f}}, picture);
    }
}
