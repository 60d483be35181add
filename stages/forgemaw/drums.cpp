#include "stages/forgemaw/drums.h"

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"

ObjectNode* DrumModel = nullptr;

namespace {

constexpr uint8_t kDrumCollisionKind = 4;
constexpr CollisionEntry kDrumShape = {
    0, kShapeUprightCylinder, 0x27, 0, 0, {0.0f, 10.0f, 0.0f}, kDrumRadius, kDrumHalfHeight, 0.0f, 0, {0, 0, 0}};

void DrawDrum(Task* task) {
    if (LogicPassesLeft != 0 || DrumModel == nullptr) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    DrawObject(DrumModel);
    kvPopMatrix1();
}

} // namespace

void RynDrumMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        InitCollision(task, &kDrumShape, 1, kDrumCollisionKind);
        task->display = DrawDrum;
        tw->mode = 1;
    }
    DrawDrum(task);
    RegisterCollision(tw);
}

// Stand-in: the drum's lower and upper bands and its lid, three parts side
// by side in the tree, each at its own offset, in the drums' oily red.
void BuildDrumModel() {
    using stand_in::Extent;
    ObjectNode* lower = stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {4.8f, 5.0f, 4.8f}}, 0xFFA03020);
    ObjectNode* upper = stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {4.8f, 4.5f, 4.8f}}, 0xFFB84030);
    ObjectNode* lid = stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {5.0f, 0.5f, 5.0f}}, 0xFF606060);
    lower->position = {0.0f, 5.0f, 0.0f};
    upper->position = {0.0f, 14.5f, 0.0f};
    lid->position = {0.0f, 19.5f, 0.0f};
    lower->sibling = upper;
    upper->sibling = lid;
    DrumModel = lower;
}
