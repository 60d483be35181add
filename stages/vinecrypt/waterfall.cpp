/*
 * Runs two water props as tasks, a waterfall and a tap, both drawn from the models in RuinWater.
 * The waterfall's first pass installs its exec and display functions, and from then on each pass
 * draws and then advances a per-task counter that sets the texture shift. The tap keeps one
 * function and branches on its mode, and its scroll lives in the shared TapScroll and in the
 * model's own uvs, so several taps move the same stream.
 */
#include "stages/vinecrypt/waterfall.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "stages/vinecrypt/placed_pose.h"

uint8_t TakiSpeed = kTakiSpeedStart;
int16_t TapScroll = 0;
RuinWaterModels RuinWater{};

namespace {

constexpr CollisionEntry kTapSphere = {0, kShapeSphere, 0x77, 0, 0, {0, 0, -15.0f}, 16.0f, 0, 0, 0, {0, 0, 0}};

} // namespace

using vinecrypt::DrawWaterfall;
using vinecrypt::WaterfallExec;

// The result depends only on the counter's low byte, so the counter may wrap freely. With the
// starting speed the step is 18: counter 3 gives 54, and counter 15 gives 270, which wraps to 14.
int32_t WaterfallShift(uint16_t counter) {
    const auto step = static_cast<int8_t>(TakiSpeed + kTakiStepBase);
    const auto passes = static_cast<int8_t>(counter & 0xFF);
    return (step * passes) & 0xFF;
}

// ---- the waterfall ----

void WaterfallMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kWaterfallRangeSq)) return;
    task->display = DrawWaterfall;
    task->exec = WaterfallExec;
    task->destructor = NullFunction;
    task->work->spareWord = 0;
}

void vinecrypt::WaterfallExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kWaterfallRangeSq)) return;
    DrawWaterfall(task);
    ++task->work->spareWord;
}

void vinecrypt::DrawWaterfall(Task* task) {
    // Skipped draws still count in WaterfallExec, so the scroll follows logic passes.
    if (LogicPassesLeft > 0 || RuinWater.waterfall == nullptr) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrixDup();
    TranslateTurned(tw);
    kvScale(nullptr, 1.0f + tw->scale.x, 1.0f + tw->scale.y, 1.0f + tw->scale.z);
    Model* copy = LateShiftedModelCopy(RuinWater.waterfall, WaterfallShift(tw->spareWord));
    // Matches the 1 + scale used for drawing, so an enlarged waterfall is culled by its enlarged
    // size.
    const float cull = MaxAbsComponent(&tw->scale) + 1.0f;
    LateDrawModelCulled(copy != nullptr ? copy : RuinWater.waterfall, 0, cull);
    kvPopMatrix1();
}

// ---- the tap ----

void TapMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // The first pass only sets up; drawing and collision registration start on the next.
    if (tw->mode == 0) {
        task->destructor = NullFunction;
        task->display = DrawTap;
        InitCollision(task, &kTapSphere, 1, 4);
        tw->mode = 1;
        return;
    }
    ScrollTapStream();
    DrawTap(task);
    RegisterCollision(tw);
}

void ScrollTapStream() {
    // The delta turns negative at the wrap: from 510, 540 masks to 28, giving -482, which pulls
    // the uvs back too.
    const auto delta = static_cast<int16_t>(((TapScroll + kTapStep) & kTapScrollMask) - TapScroll);
    TapScroll = static_cast<int16_t>(TapScroll + delta);
    const ObjectNode* stream = RuinWater.tapStream;
    auto* model = stream != nullptr ? static_cast<Model*>(stream->model) : nullptr;
    if (model == nullptr || model->meshCount == 0 || model->meshes[0].uvs == nullptr) return;
    ModelMesh& mesh = model->meshes[0];
    const uint32_t pairs = MeshUvPairs(&mesh);
    // Only the first coordinate of each pair moves, in place.
    for (uint32_t i = 0; i < pairs; ++i) mesh.uvs[2 * i] = static_cast<int16_t>(mesh.uvs[2 * i] + delta);
}

void DrawTap(Task* task) {
    if (LogicPassesLeft > 0) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    TranslateTurned(tw);
    if (RuinWater.tapBody != nullptr) DrawModelCulled(RuinWater.tapBody, 1.0f);
    if (RuinWater.tapStream != nullptr) DrawObjectCulledMesh(RuinWater.tapStream, 0, 1.0f);
    kvPopMatrix1();
}
