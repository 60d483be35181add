/*
 * Sends groups of dolphins leaping from the sea when a switch is hit. The two sides never call
 * each other: the switch writes a group and a count into DolphinTriggerState, and waiting dolphins
 * compare themselves with it on each pass. A dolphin then steps along its arc, spawning drops that
 * run as tasks of their own, and is removed after it falls below its start. Parameters and running
 * values share the work's fields, the scale among them, so the accessors below tell what a field
 * holds for each kind of task.
 */
#include "stages/tidemarl/dolphins.h"
#include "stages/tidemarl/sea_creature.h"

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"

// Nothing here clears this after a leap, so a dolphin that begins to wait later still answers the
// last hit. It starts zeroed, and a count of 0 lets no dolphin leap.
DolphinTrigger DolphinTriggerState;
DolphinModels DolphinData;

namespace {

constexpr float kPhaseStep = 0.17777778f;
constexpr float kLeapSpeed = 2.7f;
constexpr float kRestingPhase = 8.0f;
constexpr uint16_t kSprayFrames = 80;
constexpr float kSprayInterval = 3.0f;
constexpr float kLastMotionFrame = 29.0f;
constexpr int32_t kLeapSound = 48;
constexpr uint8_t kSwitchCollisionKind = 4;
constexpr float kDropScale = 0.07f;
constexpr float kTrailingDrop = -1.0f;
constexpr uint16_t kDropLife = 60;
constexpr uint32_t kDropSpriteAttributes = 49;
// The drops' one picture, the whole splash texture.
constexpr SpriteFrame kDropFrame = {64, 64, 32, 32, 0, 0, 255, 255, 0, 0};
constexpr Vec3 kColumnVelocity{0.0f, 1.0f, 0.0f};
constexpr float kColumnSize = 0.25f;

const CollisionEntry kSwitchShape = {0, kShapeSphere, 0, 0, 0, {0, 0, 0}, kDolphinSwitchRadiusStep, 0, 0, 0, {0, 0, 0}};

int32_t Degrees(float d) { return static_cast<int32_t>(d * 65536.0f / 360.0f); }

// Set parameters.
uint8_t OrderNumber(const TaskWork* tw) { return static_cast<uint8_t>(static_cast<int32_t>(tw->scale.x)); }
uint8_t Group(const TaskWork* tw) { return static_cast<uint8_t>(static_cast<int32_t>(tw->scale.y)); }
int MotionChoice(const TaskWork* tw) { return tw->scale.z < 0.0f ? 1 : 0; }

// Dolphin work: phase in the first word, start position and spray timer in the small work.
float& Phase(TaskWork* tw) { return tw->workFloatA; }
uint16_t& Frames(TaskWork* tw) { return tw->spareWord; }
struct DolphinSmallWork {
    Vec3 startPosition;
    float sprayTimer;
};
static_assert(sizeof(DolphinSmallWork) == 16);
Vec3& StartPosition(Task* t) { return t->smallWork->As<DolphinSmallWork>()->startPosition; }
float& SprayTimer(Task* t) { return t->smallWork->As<DolphinSmallWork>()->sprayTimer; }

// Drop work.
float& DropVelocityX(TaskWork* tw) { return tw->workFloatA; }
float& DropVelocityZ(TaskWork* tw) { return tw->workFloatB; }
float& DropRise(TaskWork* tw) { return tw->scale.x; }
float& DropSize(TaskWork* tw) { return tw->scale.y; }
float& DropKind(TaskWork* tw) { return tw->scale.z; }

// Throws four drops from a ring of radius 10 around a point 13 ahead of the dolphin and 7 above
// it. One random number r sets a drop's place on the ring, its size and its rise: r = 0.25 gives
// 90 degrees, size 1.25 and rise 0.25.
void SpawnSprayDrops(Task* task) {
    TaskWork* tw = task->work;
    const int32_t heading = tw->rotation.y;
    const Vec3 offset{13.0f * kvSin(heading), 7.0f, 13.0f * kvCos(heading)};
    for (int k = 0; k < 4; ++k) {
        const float r = Random01();
        const int32_t a = Degrees(r * 360.0f);
        Task* d = CreateTask(kTaskWork, 2, SprayDropExec);
        if (d == nullptr || d->work == nullptr) continue;
        TaskWork* dw = d->work;
        dw->position = {tw->position.x + offset.x - 10.0f * kvSin(a), tw->position.y + offset.y,
                        tw->position.z + offset.z + 10.0f * kvCos(a)};
        DropSize(dw) = r + 1.0f;
        DropRise(dw) = r;
        DropVelocityX(dw) = 0.8f * kvSin(heading + a);
        DropVelocityZ(dw) = -0.8f * kvCos(heading + a);
        // Only the second drop of a burst, and only in frames 11 to 29 of the leap, is marked to
        // leave a trail; the sign is what DrawSprayDrop tests.
        DropKind(dw) = (k == 1 && Frames(tw) >= 11 && Frames(tw) <= 29) ? kTrailingDrop : 0.0f;
    }
}

} // namespace

void DolphinSwitchMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        task->destructor = NullFunction;
        InitCollision(task, &kSwitchShape, 1, kSwitchCollisionKind);
        tw->mode = 2;
    }
    CollisionInfo* info = tw->collision;
    if (info == nullptr) return;
    info->entries[0].a = (tw->scale.x + 1.0f) * kDolphinSwitchRadiusStep;
    if (info->flags & kCollisionHit) {
        // Cleared by hand so that one hit is taken once; the switch registers again on the next
        // pass without a hit.
        info->flags &= static_cast<uint16_t>(~kCollisionHit);
        DolphinTriggerState.group = Group(tw);
        int32_t n = static_cast<int32_t>(tw->scale.z);
        // Held to 0..255, the range of the order numbers it is compared with; a negative parameter
        // makes a switch that starts no dolphin.
        n = n < 0 ? 0 : (n > 255 ? 255 : n);
        DolphinTriggerState.count = static_cast<float>(n);
    } else {
        RegisterCollision(tw);
    }
}

void DolphinMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kDolphinRangeSq)) return;
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kDolphinSetUp:
        if (task->smallWork == nullptr) {
            // Placed without its small work: it has nowhere to keep its start.
            KillObjectAndForget(task);
            return;
        }
        task->display = DrawDolphin;
        task->destructor = NullFunction;
        StartPosition(task) = tw->position;
        tw->mode = kDolphinWaiting;
        break;
    case kDolphinWaiting:
        // Order numbers count from 0, so a count of 3 sends 0, 1 and 2.
        if (Group(tw) == DolphinTriggerState.group && static_cast<float>(OrderNumber(tw)) < DolphinTriggerState.count) {
            tw->mode = kDolphinLeaping;
            PlaySoundEx(kLeapSound, nullptr, 0, 100, 120, tw);
        }
        // Also done on the pass that starts the leap, so the first leap step finds frame 0 and
        // phase 8.
        Frames(tw) = 0;
        Phase(tw) = kRestingPhase;
        break;
    case kDolphinLeaping:
        DolphinLeapStep(task);
        DrawDolphin(task);
        break;
    default: KillObjectAndForget(task); break;
    }
}

// One number drives both the arc and the animation. The height changes by 0.035 * phase * (17 -
// phase), so from the resting phase of 8 the dolphin climbs for 50 steps, about 86 units, and then
// falls, passing its start height on step 87 with the phase near 23.5. Changing the phase's start
// or step changes the arc with it.
void DolphinLeapStep(Task* task) {
    TaskWork* tw = task->work;
    const int32_t heading = tw->rotation.y;
    Phase(tw) += kPhaseStep;
    tw->position.y += 0.035f * Phase(tw) * (17.0f - Phase(tw));
    tw->position.x += kLeapSpeed * kvSin(heading);
    tw->position.z += kLeapSpeed * kvCos(heading);
    ++Frames(tw);
    if (Frames(tw) == 1) {
        const Vec3 at{tw->position.x + 4.0f * kvSin(Degrees(30.0f)), tw->position.y + 3.0f,
                      tw->position.z + 4.0f * kvCos(Degrees(30.0f))};
        SpawnWaterColumn(&at, &kColumnVelocity, kColumnSize);
    }
    if (Frames(tw) < kSprayFrames) {
        SprayTimer(task) += 1.0f;
        // The timer must pass 3, so drops come on every fourth step; they stop after step 79,
        // shortly before the fall ends.
        if (SprayTimer(task) > kSprayInterval) {
            SpawnSprayDrops(task);
            SprayTimer(task) = 0.0f;
        }
    }
    if (tw->position.y < StartPosition(task).y) {
        const Vec3 at{tw->position.x, tw->position.y + 12.0f, tw->position.z};
        SpawnWaterColumn(&at, &kColumnVelocity, kColumnSize);
        // Back at the start before the task is given up. The draw that follows in DolphinMain
        // shows nothing because the mode is no longer leaping, and the next pass removes the task.
        tw->position = StartPosition(task);
        tw->mode = kDolphinDone;
    }
}

// Seen only while it leaps: waiting under the water it is not shown, paused
// or not.
void DrawDolphin(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    if (tw->mode != kDolphinLeaping) return;
    if (Phase(tw) >= kLastMotionFrame) Phase(tw) = 0.0f;
    const int m = MotionChoice(tw);
    if (DolphinData.body == nullptr || DolphinData.motion[m] == nullptr) return;
    SetStageObjectTexlist();
    const uint32_t savedControl = kvDrawControl;
    kvDrawControl = 16;
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawShapeMotion(DolphinData.body, DolphinData.motion[m], DolphinData.shape[m], Phase(tw));
    kvPopMatrix1();
    ResetMaterial();
    kvDrawControl = savedControl;
}

void SprayDropExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case 0:
        tw->mode = 1;
        task->display = DrawSprayDrop;
        break;
    case 1: {
        // The rise and the size both lose 0.04 * frame per step, so the loss grows: a size of 1
        // reaches 0 on the 8th step.
        const float f = static_cast<float>(Frames(tw));
        tw->position.x += DropVelocityX(tw);
        tw->position.z += DropVelocityZ(tw);
        tw->position.y += DropRise(tw) - 0.04f * f;
        DropSize(tw) -= 0.04f * f;
        if (DropSize(tw) < 0.0f) DropSize(tw) = 0.0f;
        ++tw->subMode;
        DrawSprayDrop(task);
        if (++Frames(tw) > kDropLife) tw->mode = 2;
        break;
    }
    default: FreeTask(task); break;
    }
}

void DrawSprayDrop(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    if (DolphinData.dropTexlist != nullptr) {
        Sprite s{};
        s.scaleX = kDropScale;
        s.scaleY = kDropScale;
        s.texlist = DolphinData.dropTexlist;
        s.frames = &kDropFrame;
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        // The 1.7 keeps a drop whose size has reached 0 on screen until its life ends.
        const float k = DropSize(tw) + 1.7f;
        kvScale(nullptr, k, k, k);
        LateDrawWorldSpriteAuto(&s, SpriteInModel{}, 0, kDropSpriteAttributes);
        kvPopMatrix1();
    }
    // The sub-mode counts steps since the last puff, so a trailing drop leaves one at the sixth
    // step at the earliest. The kind of -1 gives the puff an upward speed of 0.02.
    if (DropKind(tw) < 0.0f && tw->subMode > 5) {
        if (DolphinData.sprayDescription != nullptr) {
            SpriteFxParams p = *DolphinData.sprayDescription;
            p.position = tw->position;
            p.velocity = {0.0f, -DropKind(tw) * 0.02f, 0.0f};
            SpawnSpriteFxRiseFromDesc(&p);
        }
        tw->subMode = 0;
    }
}
