/*
 * Runs the windmill, two boards and two kinds of water grass as tasks. Each Main routine prepares
 * the task and swaps in its step routine, which from then on checks the range, draws and, for
 * windmill and grass, advances the motion. The variants are thin wrappers around shared helpers.
 * Models come from WindmillBoardGrassModels, and a null entry there skips the drawing without
 * stopping the task.
 */
#include "stages/glacimor/windmill.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"

WindmillBoardGrassModelSet WindmillBoardGrassModels{};

namespace {

// The windmill counts its frames in its spare word; the blade angle is its
// z rotation.
uint16_t& WindmillFrames(TaskWork* tw) { return tw->spareWord; }
// The grass's frame of its motion.
float& GrassFrame(TaskWork* tw) { return tw->workFloatA; }

// Angles count 65536 to the full turn, so one degree is about 182 units.
constexpr float kDegreesToAngle = 65536.0f / 360.0f;

// Leaves a matrix pushed, which the caller must pop when it has finished drawing.
void PlaceAt(const TaskWork* tw) {
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
}

void DrawBoard(Task* task, ObjectNode* model) {
    // The range check stands first because it may kill the task; the early return then keeps the
    // code below from touching its work.
    if (KillIfOutOfRangeSq(task, kWindmillRangeSq) || LogicPassesLeft != 0 || model == nullptr) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    PlaceAt(tw);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulled(model, 1.0f);
    kvPopMatrix1();
}

void SetUpBoard(Task* task, TaskFunc exec, TaskFunc display) {
    if (KillIfOutOfRangeSq(task, kWindmillRangeSq)) return;
    task->exec = exec;
    task->display = display;
    task->destructor = NullFunction;
}

void BoardStep(Task* task, TaskFunc display) {
    // The display routine repeats this check, but it must not be called at all on a task that was
    // just killed.
    if (KillIfOutOfRangeSq(task, kWindmillRangeSq)) return;
    display(task);
}

void SetUpGrass(Task* task, int8_t kind, TaskFunc exec) {
    // The kind is kept in the mode, where GrassStep reads it to choose the model.
    task->work->mode = kind;
    GrassFrame(task->work) = 0.0f;
    task->exec = exec;
    task->display = exec;
}

// Kind A moves on only on the frames it draws; kind B in every pass.
void GrassStep(Task* task, bool everyPass) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    const bool drawn = LogicPassesLeft == 0;
    if (drawn) {
        const Action* grass = WindmillBoardGrassModels.grass[tw->mode & 1];
        if (grass != nullptr) {
            SetStageObjectTexlist();
            PlaceAt(tw);
            if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
            kvScaleByVector(nullptr, &tw->scale);
            DrawAction(grass, GrassFrame(tw));
            kvPopMatrix1();
        }
    }
    if (!drawn && !everyPass) return;
    GrassFrame(tw) += 1.0f;
    // Frames 0 to 28 are shown; reaching 29 starts the loop again.
    if (GrassFrame(tw) >= kWaterGrassFrames) GrassFrame(tw) = 0.0f;
}

} // namespace

// Taking the sine's absolute value halves its period from 260 frames to 130. At frame 0 the step
// is 2.2 degrees, or 400 units; at frame 65, the height of the gust, it is 2.7 degrees, or 491
// units.
int32_t WindmillBladeStep(uint32_t frame) {
    const float degrees = std::fabs(std::sin(static_cast<float>(frame) * 3.14159265f / 130.0f)) * 0.5f + 2.2f;
    return static_cast<int32_t>(degrees * kDegreesToAngle);
}

void WindmillMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kWindmillRangeSq)) return;
    task->work->rotation.z = 0;
    WindmillFrames(task->work) = 0;
    task->exec = WindmillExec;
    task->display = DrawWindmill;
    task->destructor = NullFunction;
}

void WindmillExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kWindmillRangeSq)) return;
    DrawWindmill(task);
    TaskWork* tw = task->work;
    // The counter's old value is used, so the first turn is that of frame 0. The counter has 16
    // bits and returns to 0 after 65535, which merely restarts the gust.
    tw->rotation.z += WindmillBladeStep(WindmillFrames(tw)++);
}

void DrawWindmill(Task* task) {
    if (KillIfOutOfRangeSq(task, kWindmillRangeSq) || LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    const WindmillBoardGrassModelSet& m = WindmillBoardGrassModels;
    if (m.windmillBody == nullptr) return;
    SetStageObjectTexlist();
    PlaceAt(tw);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulled(m.windmillBody, 1.0f);
    // The blade is drawn inside the body's matrix and so follows its position and tilt. Moving to
    // the model's centre, turning, and moving back makes it spin on its hub; without the two moves
    // it would swing round the model's origin.
    if (m.windmillBlade != nullptr) {
        const auto* blade = static_cast<const Model*>(m.windmillBlade->model);
        const Vec3 c = blade != nullptr ? blade->center : Vec3{0.0f, 0.0f, 0.0f};
        kvTranslate(nullptr, c.x, c.y, c.z);
        if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
        kvTranslate(nullptr, -c.x, -c.y, -c.z);
        DrawObjectCulled(m.windmillBlade, 1.0f);
    }
    kvPopMatrix1();
}

// A task routine receives nothing but its task, so each board needs its own set of functions to
// fix which model it draws.
void BoardMain1(Task* task) { SetUpBoard(task, BoardExec1, DrawBoard1); }
void BoardMain2(Task* task) { SetUpBoard(task, BoardExec2, DrawBoard2); }
void BoardExec1(Task* task) { BoardStep(task, DrawBoard1); }
void BoardExec2(Task* task) { BoardStep(task, DrawBoard2); }
void DrawBoard1(Task* task) { DrawBoard(task, WindmillBoardGrassModels.boards[0]); }
void DrawBoard2(Task* task) { DrawBoard(task, WindmillBoardGrassModels.boards[1]); }

void WaterGrassMainA(Task* task) { SetUpGrass(task, 0, WaterGrassExecA); }
void WaterGrassMainB(Task* task) { SetUpGrass(task, 1, WaterGrassExecB); }
void WaterGrassExecA(Task* task) { GrassStep(task, false); }
void WaterGrassExecB(Task* task) { GrassStep(task, true); }
