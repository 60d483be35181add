/*
 * Moves a crossbar up and down by an angle in degrees: the depth below rest is 38 times its sine,
 * with negative values held at 0. Each pass steps the angle, then registers the collision at the
 * new height, draws, and runs the child task that carries the posts. The posts have their own task
 * because they must stay put while the crossbar's position moves. The scale is not a size here; it
 * holds the dip and the guard of the first burst.
 */
#include "stages/tidemarl/drop_press.h"

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "fields/field_destructors.h"
#include "core/work.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"

DropPressModels DropPressData;

namespace {

constexpr uint8_t kPropCollisionKind = 4;
constexpr int32_t kBurstSound = 45;
constexpr uint8_t kWaitFrames = 30;
constexpr uint16_t kFallEnd = 90;
constexpr float kSpraySize = 2.4f;
constexpr float kShadowDrop = 46.0f;

const CollisionEntry kBodyShape = {0, kShapeBox, 0x77, 0x22, 0x400, {0, 0, 0}, 28.2f, 10.0f, 5.0f, 0, {0, 0, 0}};
// Centred 29 to either side of the rest position and 27 below it.
const CollisionEntry kPostShapes[2] = {
    {0, kShapeUprightCylinder, 0x77, 0, 0, {-29.0f, -27.0f, 0}, 5.0f, 27.0f, 0, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0, 0, {29.0f, -27.0f, 0}, 5.0f, 27.0f, 0, 0, {0, 0, 0}},
};

int32_t Degrees(float d) { return static_cast<int32_t>(d * 65536.0f / 360.0f); }

uint8_t& PhaseFlag(TaskWork* tw) { return tw->spareByteB; }
uint8_t& WaitCounter(TaskWork* tw) { return tw->subMode; }
uint16_t& Cycle(TaskWork* tw) { return tw->spareWord; }
float& RestHeight(TaskWork* tw) { return tw->workFloatA; }
float& Dip(TaskWork* tw) { return tw->scale.y; }
float& FirstBurstGuard(TaskWork* tw) { return tw->scale.z; }

} // namespace

uint16_t DropPressCycle(const Task* task) { return task->work->spareWord; }
float DropPressDip(const Task* task) { return task->work->scale.y; }

void DropPressExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        CreateChildTask(kTaskWork, DropPressPostsExec, task);
        InitCollision(task, &kBodyShape, 1, kPropCollisionKind);
        task->destructor = DeleteTaskNow;
        task->display = DrawDropPress;
        RestHeight(tw) = tw->position.y;
        Cycle(tw) = 0;
        FirstBurstGuard(tw) = 1.0f;
        tw->mode = 1;
    }
    DropPressStep(task);
    if (tw->collision != nullptr) RegisterCollision(tw);
    ClearObjectHitFlags(tw, task->motionWork);
    DrawDropPress(task);
    RunChildTasks(task);
}

// The cycle by numbers: 0 waits 31 passes at the top, then goes to 1; from there 2 a pass takes it
// down to 91; after 31 passes at the bottom it goes on by 1 a pass, is back up at 180 and rests
// until it passes 360. The phase flag is still set when it returns to 0, so later rounds skip the
// opening wait.
void DropPressStep(Task* task) {
    TaskWork* tw = task->work;
    // Tested before the flag, which is still set as the fall begins; the fall clears it and the
    // wait count for the stop at the bottom.
    if (Cycle(tw) > 0 && Cycle(tw) < kFallEnd) {
        Cycle(tw) += 2;
        PhaseFlag(tw) = 0;
        WaitCounter(tw) = 0;
    } else if (PhaseFlag(tw)) {
        FirstBurstGuard(tw) = 0.0f;
        ++Cycle(tw);
    } else {
        // The guard is 1 until the press first moves, so the opening wait at the top makes no
        // burst.
        if (++WaitCounter(tw) == 1 && FirstBurstGuard(tw) == 0.0f) {
            DropPressBurst(task);
            PlaySoundEx(kBurstSound, nullptr, 0, 0, 120, tw);
        }
        if (WaitCounter(tw) > kWaitFrames) PhaseFlag(tw) = 1;
    }
    const float dip = kvSin(Degrees(static_cast<float>(Cycle(tw)))) * kDropPressDepth;
    Dip(tw) = dip < 0.0f ? 0.0f : dip;
    if (Cycle(tw) > 360) Cycle(tw) = 0;
    tw->position.y = RestHeight(tw) - Dip(tw);
}

void DropPressBurst(Task* task) {
    TaskWork* tw = task->work;
    const Vec3 still{0.0f, 0.0f, 0.0f};
    const float y = RestHeight(tw) - kDropPressDepth;
    // Nine distances from 0 to 24, each on both sides along the crossbar: 18 sprites, the first
    // two sharing the centre.
    for (int k = 0; k <= 24; k += 3) {
        const float tx = static_cast<float>(k) * kvCos(tw->rotation.y);
        const float tz = -static_cast<float>(k) * kvSin(tw->rotation.y);
        const Vec3 a{tw->position.x + tx, y, tw->position.z + tz};
        const Vec3 b{tw->position.x - tx, y, tw->position.z - tz};
        SpawnSpriteFxSpin(&a, &still, kSpraySize);
        SpawnSpriteFxSpin(&b, &still, kSpraySize);
    }
}

void DropPressPostsExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        InitCollision(task, kPostShapes, 2, kPropCollisionKind);
        // Copied once, on the child's first pass, while the crossbar is still at rest; a later
        // copy would take in the dip.
        if (task->parent != nullptr) {
            tw->position = task->parent->work->position;
            tw->rotation = task->parent->work->rotation;
        }
        tw->mode = 1;
    }
    if (tw->collision != nullptr) RegisterCollision(tw);
}

void DrawDropPress(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    if (!CheckObjectVisible(&tw->position, 25.0f) || DropPressData.crossbar == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawModelCulled(DropPressData.crossbar, 1.0f);
    if (ObjectNode* f = DropPressData.frame; f != nullptr && f->model != nullptr) {
        kvPushMatrix(nullptr);
        // The matrix already sits lower by the dip, so adding it back holds the frame still.
        kvTranslate(nullptr, f->position.x, f->position.y + Dip(tw), f->position.z);
        DrawModelCulled(static_cast<Model*>(f->model), 1.0f);
        kvPopMatrix1();
    }
    kvPopMatrix1();
    if (DropPressData.shadow != nullptr) {
        // Stretches the shadow from 0.82 at rest to about 2.06 at the full dip of 38; its height
        // adds the dip back, as the frame's does.
        const float s = Dip(tw) * 0.0325f + 0.82f;
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y - kShadowDrop + Dip(tw) + 0.05f, tw->position.z);
        if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
        kvScale(nullptr, 1.0f, 1.0f, s);
        LateDrawModelEarly(DropPressData.shadow, s > 1.0f ? s : 1.0f);
        kvPopMatrix1();
    }
}
