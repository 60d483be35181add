/*
 * Runs light and sparkle effects as tasks: glints, spinning sprite emitters, a capture beam, a
 * spotlight and the factory's moving scenery. Create functions store the settings in the task's
 * work, and the exec steps them once per logic pass, drawing or spawning sprites from there. Where
 * an init function stands in as the first exec, it reads what the create function stored after
 * making the task. Glints, the spin source and the factory are single tasks kept in globals;
 * emitters, beams and spotlights belong to the caller.
 */
#include "events/objects/effects/light_effects.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "events/objects/effects/effect_models.h"
#include "events/objects/effects/event_props.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"

// Null while no such task runs. Both the free functions and the destructors clear them, so either
// way of ending a task leaves no stale pointer.
Task* GlintParentTask = nullptr;
Task* SpinFxSourceTask = nullptr;
Task* FactorySceneryTask = nullptr;

namespace {

constexpr int32_t kGlintTaskList = 1;
constexpr int32_t kLightTaskList = 5;
constexpr int32_t kBeamTaskList = 6;
constexpr uint32_t kGlintAttributes = 51;
constexpr float kGlintNearer = -15.0f;
constexpr uint8_t kSpinBurstEvery = 16;
constexpr int kSpinBurstCount = 31; // the 32nd direction is left out
constexpr int32_t kSpinBurstAngle = 2048;
constexpr float kSpinBurstRadius = 10.0f;
constexpr uint32_t kSortedDrawControl = 16;
constexpr float kFactoryHeight = 500.0f;
// Turns radians into the 65536-per-turn angles used here: a quarter turn, pi / 2, becomes 16384.
constexpr double kAnglesPerRadian = 65536.0 / (2.0 * 3.14159265358979323846);

// Several logic passes may run for one drawn frame. State steps in all of them, and drawing waits
// for the last.
bool DrawingPass() { return LogicPassesLeft == 0; }

// ---- glints ----

Sprite GlintSprite{};

// The size is drawn anew for each shot, from 0.05 to about 0.17, which makes the glint twinkle.
void DrawGlint(const TaskWork* tw) {
    const float size = Random01() * 0.12f + 0.05f;
    GlintSprite = {{0.0f, 0.0f, 0.0f}, size, size, 0, EffectModelSlots.glintTexlist, EffectModelSlots.glintFrames};
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // The offset applies to sprites drawn while it is set, so it goes back to 0 straight after
    // this one.
    SetSpriteDepthOffset(kGlintNearer);
    LateDrawWorldSpriteOffset(&GlintSprite, SpriteInModel{}, static_cast<int32_t>(tw->workWordA), kGlintAttributes);
    SetSpriteDepthOffset(0.0f);
    kvPopMatrix1();
    SetMaterial(0.0f, 0.0f, 0.0f, 0.0f);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

void GlintExec(Task* t) {
    TaskWork* tw = t->work;
    switch (tw->mode) {
    case GlintMode::Waiting:
        if (tw->objectInt-- == 1) tw->mode = GlintMode::Shining;
        break;
    case GlintMode::Shining:
        ++tw->spareByteB;
        // Passes only when bits 0 and 3 are both set: counts 9, 11, 13 and 15, then 25, 27, 29 and
        // 31. Shots therefore come in fours on alternate passes with a ten-pass gap between
        // groups. The byte is not reset between bursts, and its wrap at 256 keeps the pattern.
        if ((tw->spareByteB & 0x9) != 0x9) break;
        if (tw->workWordA < kGlintShotsPerBurst) {
            if (DrawingPass()) DrawGlint(tw);
            // Counted even when the pass does not draw, so a burst lasts equally long at any
            // drawing rate.
            ++tw->workWordA;
        }
        if (tw->workWordA >= kGlintShotsPerBurst) {
            tw->workWordA = 0;
            tw->mode = GlintMode::Resting;
        }
        break;
    default:
        // A finished glint rests for 60 to about 140 passes, chosen anew each time so that the
        // glints drift out of step.
        tw->objectInt = static_cast<int32_t>(Random01() * 80.0f + 60.0f);
        tw->mode = GlintMode::Waiting;
        break;
    }
}

void GlintParentExec(Task* t) { RunChildTasks(t); }

// Creates the glints on the parent's first pass, when EV_CreateGlints has already filled in
// position and count. They scatter up to 2.5 units either way in x and z and 8 to 13 above the
// point. If a child cannot be made, the ones already there carry on alone.
void GlintParentInit(Task* t) {
    TaskWork* pw = t->work;
    const auto count = static_cast<int32_t>(pw->workIntA);
    for (int32_t i = 0; i < count; ++i) {
        Task* c = CreateChildTask(kTaskWork, GlintExec, t);
        if (c == nullptr) break;
        TaskWork* cw = c->work;
        cw->position = {pw->position.x + Random01() * 5.0f - 2.5f, pw->position.y + Random01() * 5.0f + 8.0f,
                        pw->position.z + Random01() * 5.0f - 2.5f};
        cw->mode = GlintMode::Waiting;
        cw->objectInt = static_cast<int32_t>(Random01() * 120.0f);
    }
    t->exec = GlintParentExec;
    // Called directly, so the new glints get their first step in this same pass.
    GlintParentExec(t);
}

void GlintParentDestructor(Task* t) {
    // The comparison keeps a task that has already been replaced from clearing its successor's
    // pointer.
    if (GlintParentTask == t) GlintParentTask = nullptr;
}

// ---- spin effects ----

SpriteFxParams* DescOf(Task* t) {
    return t != nullptr && t->work != nullptr ? static_cast<SpriteFxParams*>(t->work->workPtrB) : nullptr;
}

void SpinFxEmitterExec(Task* t) {
    TaskWork* tw = t->work;
    SpriteFxParams* d = DescOf(t);
    // Fires when the countdown stands at 1, so a period of 3 spawns on every third pass and a
    // period of 1 on every pass. A countdown set to 0 or below moves away from 1, and nothing
    // spawns.
    if (tw->rotation.x-- != 1 || d == nullptr) return;
    tw->rotation.x = tw->rotation.y;
    // The position is copied at the moment of spawning, so moving the emitter's task moves the
    // effect. The other values stay as the caller left them in the descriptor.
    d->position = tw->position;
    SpawnSpriteFxSpinFromDesc(d);
}

SpriteFxParams SpinBurst{};

// Outside mode 1 the counter stands still, so switching back resumes the wait where it stopped.
// After a burst the count restarts and the increment below makes it 1 at once, which keeps bursts
// 16 passes apart.
void SpinFxSourceExec(Task* t) {
    TaskWork* tw = t->work;
    if (tw->mode != 1) return;
    if (tw->spareByteB >= kSpinBurstEvery) {
        tw->spareByteB = 0;
        for (int i = 0; i < kSpinBurstCount; ++i) {
            // Angles run from 0 to 30 x 2048 = 61440, leaving the gap at 63488.
            const int32_t a = i * kSpinBurstAngle;
            // Cleared for each sprite, so fields not set below are zero and nothing carries over
            // from the one before.
            SpinBurst = {};
            SpinBurst.size = 0.5f;
            SpinBurst.position = {tw->position.x + kvCos(a) * kSpinBurstRadius + Random01() * 6.0f - 3.0f,
                                  tw->position.y + Random01() * 4.0f - 2.0f,
                                  tw->position.z + kvSin(a) * kSpinBurstRadius + Random01() * 7.0f - 3.5f};
            SpinBurst.velocity = {Random01() * 2.0f - 1.0f, 0.0f, Random01() * 2.0f - 1.0f};
            SpinBurst.a = SpinBurst.r = SpinBurst.g = SpinBurst.b = 1.0f;
            SpawnSpriteFxSpinB(&SpinBurst);
        }
    }
    ++tw->spareByteB;
}

void SpinFxSourceDestructor(Task* t) {
    if (SpinFxSourceTask == t) SpinFxSourceTask = nullptr;
}

// ---- capture beam ----

CaptureBeamWork* BeamOf(Task* t) { return ViewOf<CaptureBeamWork>(t->motionWork); }

void BeamDisplay(Task* t) {
    TaskWork* tw = t->work;
    if (EffectModelSlots.beam == nullptr) return;
    SetTexlist(EffectModelSlots.beamTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    // The spin is kept apart from the rotation the caller gave, so the beam can turn about its own
    // length without its placement drifting.
    const int32_t spin = tw->objectHalves[0];
    if (spin) kvRotateY(nullptr, spin);
    kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.z);
    Vec3 s = tw->scale;
    LateDrawObjectCulled(EffectModelSlots.beam, 0, MaxAbsComponent(&s));
    kvPopMatrix1();
}

void BeamExec(Task* t) {
    TaskWork* tw = t->work;
    CaptureBeamWork* b = BeamOf(t);
    if (b == nullptr) return;
    if (tw->mode == CaptureBeamMode::Widen || tw->mode == CaptureBeamMode::Narrow) {
        // The angle is cut to 16 bits, exactly one turn, so it wraps without a jump: 65000 + 768
        // becomes 232.
        tw->objectHalves[0] = static_cast<uint16_t>(tw->objectHalves[0] + static_cast<int32_t>(b->spinStep));
    }
    if (tw->mode == CaptureBeamMode::Widen) {
        // The speed grows as well as the width, so the beam opens ever faster. With a step of 0.01
        // and a maximum of 1.0, the widths run 0.01, 0.03, 0.06 and so on, and reach the limit on
        // pass 14. The speed keeps growing after the clamp, which is why EV_SetCaptureBeamMode
        // zeroes it.
        b->widthSpeed += b->widenStep;
        b->depthSpeed += b->widenStep;
        tw->scale.x += b->widthSpeed;
        tw->scale.z += b->depthSpeed;
        if (tw->scale.x > b->maxWidth) tw->scale.x = b->maxWidth;
        if (tw->scale.z > b->maxDepth) tw->scale.z = b->maxDepth;
    } else if (tw->mode == CaptureBeamMode::Narrow) {
        b->widthSpeed += b->narrowStep;
        b->depthSpeed += b->narrowStep;
        tw->scale.x -= b->widthSpeed;
        tw->scale.z -= b->depthSpeed;
        // Held at zero, as a negative scale would turn the beam inside out and let it grow again.
        if (tw->scale.x < 0.0f) tw->scale.x = 0.0f;
        if (tw->scale.z < 0.0f) tw->scale.z = 0.0f;
    }
    if (DrawingPass()) BeamDisplay(t);
}

// ---- spotlight ----

void SpotlightDisplay(Task* t) {
    TaskWork* tw = t->work;
    if (EffectModelSlots.lightCone == nullptr) return;
    SetTexlist(EffectModelSlots.spotlightTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // The half turn makes up for the cone's pointing along its model's -x: with yaw 0 the beam
    // then points along +x, as the aiming in SpotlightExec expects.
    const int32_t yaw = tw->rotation.y + 0x8000;
    if (yaw) kvRotateY(nullptr, yaw);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    kvScale(nullptr, 0.5f, 1.0f, 0.5f);
    DrawObjectCulledSorted(EffectModelSlots.lightCone, 0, 1.0f);
    kvPopMatrix1();
}

// Sway sweeps the light round by itself. Aim works the direction out once and goes to Held, so a
// lamp or target moved later needs a new EV_SetSpotlight call.
void SpotlightExec(Task* t) {
    TaskWork* tw = t->work;
    switch (tw->mode) {
    case SpotlightMode::Sway: {
        const int32_t counter = tw->workIntA;
        // About 1043.5 units a pass, so one sway takes about 63 passes. The tilt reaches 4608
        // units (25.3 degrees) about x and 4096 (22.5 degrees) about z, while the yaw creeps on by
        // one unit a pass.
        const auto a = static_cast<int32_t>(std::sqrt(1088888.9) * counter);
        tw->rotation.x = static_cast<int32_t>(kvCos(a) * 4608.0f);
        tw->rotation.y = counter;
        tw->rotation.z = static_cast<int32_t>(kvSin(a) * 4096.0f);
        ++tw->workIntA;
        break;
    }
    case SpotlightMode::Aim: {
        // Scale holds the point to aim at, not a size. A target straight along +x gives yaw 0; one
        // along +z gives -16384, a quarter turn the other way.
        const double dx = tw->scale.x - tw->position.x, dy = tw->scale.y - tw->position.y,
                     dz = tw->scale.z - tw->position.z;
        tw->rotation.x = 0;
        tw->rotation.y = static_cast<int32_t>(std::atan2(dz, dx) * -kAnglesPerRadian);
        // The cone points along its model's -x: a point above needs a turn
        // about z that lowers +x, so the elevation is taken negative.
        tw->rotation.z = -static_cast<int32_t>(std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * kAnglesPerRadian);
        tw->mode = SpotlightMode::Held;
        break;
    }
    default:
        break;
    }
    if (DrawingPass()) SpotlightDisplay(t);
}

void SpotlightInit(Task* t) {
    TaskWork* tw = t->work;
    // EV_CreateSpotlight leaves the lamp's place in scale, and it moves to position here, freeing
    // scale for the target. EV_SetSpotlight has to come after this first pass: before it, the
    // target would be taken as the lamp's place and the Aim mode overwritten.
    tw->position = tw->scale;
    tw->rotation = {0, 0, 0};
    tw->mode = SpotlightMode::Sway;
    // A random start keeps several spotlights from swaying in step.
    tw->workIntA = static_cast<int32_t>(Random01() * 1000.0f);
    t->exec = SpotlightExec;
    SpotlightExec(t);
}

// ---- factory ----

void FactoryDraw(Task* t) {
    FactoryScenery& f = EffectModelSlots.factory;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, 0.0f, kFactoryHeight, 0.0f);
    SetTexlist(EffectModelSlots.factoryTexlist);
    const uint32_t saved = kvDrawControl;
    kvSetDrawControl(kSortedDrawControl);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    for (ObjectNode* o : f.objects) {
        if (o != nullptr) DrawObjectCulled(o, 1.0f);
    }
    for (int i = 0; i < kFactoryPlacedCount; ++i) {
        if (f.placed[i] == nullptr) continue;
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, f.placedAt[i].x, f.placedAt[i].y, f.placedAt[i].z);
        DrawObjectCulled(f.placed[i], 1.0f);
        kvPopMatrix1();
    }
    const float* frames = static_cast<const float*>(t->work != nullptr ? t->work->workPtrB : nullptr);
    for (int i = 0; i < kFactoryActionCount; ++i) {
        const Action* a = f.actions[i];
        if (a == nullptr || a->motion == nullptr || frames == nullptr) continue;
        DrawAction(a, frames[i]);
    }
    ResetMaterial();
    kvSetDrawControl(saved);
    kvPopMatrix1();
}

// The machines run on in play only: a pause only draws them.
void AdvanceFactoryFrames(Task* t) {
    const FactoryScenery& f = EffectModelSlots.factory;
    float* frames = static_cast<float*>(t->work != nullptr ? t->work->workPtrB : nullptr);
    if (frames == nullptr) return;
    for (int i = 0; i < kFactoryActionCount; ++i) {
        const Action* a = f.actions[i];
        if (a == nullptr || a->motion == nullptr) continue;
        frames[i] += f.actionSpeeds[i];
        // Restarts at exactly 0 and drops the remainder: with 60 frames, 59.5 + 1 goes to 0, not
        // 0.5. This keeps the frame below the motion's length for the next draw.
        if (frames[i] >= static_cast<float>(a->motion->frameCount)) frames[i] = 0.0f;
    }
}

void FactoryExec(Task* t) {
    // Drawn before advancing, so the first frame shown is frame 0.
    if (DrawingPass()) FactoryDraw(t);
    AdvanceFactoryFrames(t);
}

void FactoryDestructor(Task* t) {
    EV_FreeTaskWorkBlock(t);
    if (FactorySceneryTask == t) FactorySceneryTask = nullptr;
}

} // namespace

void EV_CreateGlints(float x, float y, float z, int32_t count) {
    // Only one group exists at a time; a new request replaces the old one.
    EV_FreeGlints();
    Task* t = CreateTask(kTaskWork, kGlintTaskList, GlintParentInit);
    if (t == nullptr) return;
    t->destructor = GlintParentDestructor;
    t->work->position = {x, y, z};
    t->work->workIntA = count;
    GlintParentTask = t;
}

void EV_FreeGlints() {
    if (GlintParentTask == nullptr) return;
    FreeTask(GlintParentTask);
    GlintParentTask = nullptr;
}

Task* EV_CreateSpinFxEmitter() {
    Task* t = CreateTask(kTaskWork, kLightTaskList, SpinFxEmitterExec);
    if (t == nullptr) return nullptr;
    // The task owns its descriptor, so the pointer from SpinFxEmitterDesc must not be used once
    // the emitter is gone.
    t->destructor = EV_FreeTaskWorkBlock;
    auto* d = static_cast<SpriteFxParams*>(AllocMemoryZero(1, sizeof(SpriteFxParams)));
    if (d == nullptr) {
        FreeTask(t);
        return nullptr;
    }
    *d = {1.0f, 0.038f, 0.19f, 0.06f, 0.025f, {}, {}, 1.0f, 1.0f, 1.0f, 1.0f};
    t->work->workPtrB = d;
    return t;
}

SpriteFxParams* SpinFxEmitterDesc(Task* emitter) { return DescOf(emitter); }

// The exec keeps its countdown in rotation x and its interval in rotation y.
void SetSpinFxEmitterPeriod(Task* emitter, int32_t frames) {
    if (emitter == nullptr || emitter->work == nullptr) return;
    // Both are set, so the new period starts from now and does not wait for the old countdown to
    // run out.
    emitter->work->rotation.x = frames;
    emitter->work->rotation.y = frames;
}

void EV_CreateSpinFxSource(float x, float y, float z) {
    EV_FreeSpinFxSource();
    Task* t = CreateTask(kTaskWork, kLightTaskList, SpinFxSourceExec);
    if (t == nullptr) return;
    t->destructor = SpinFxSourceDestructor;
    t->work->position = {x, y, z};
    SpinFxSourceTask = t;
}

// Mode 1 starts the bursts and any other value stops them. Without a source the call does nothing.
void EV_SetSpinFxSourceMode(uint8_t mode) {
    if (SpinFxSourceTask != nullptr) SpinFxSourceTask->work->mode = static_cast<int8_t>(mode);
}

void EV_FreeSpinFxSource() {
    if (SpinFxSourceTask == nullptr) return;
    FreeTask(SpinFxSourceTask);
    SpinFxSourceTask = nullptr;
}

Task* EV_CreateCaptureBeam(float x, float y, float z, int32_t rx, int32_t ry, int32_t rz) {
    Task* t = CreateTask(kTaskMotionWork | kTaskWork, kBeamTaskList, BeamExec);
    if (t == nullptr) return nullptr;
    t->display = BeamDisplay;
    TaskWork* tw = t->work;
    tw->position = {x, y, z};
    tw->rotation = {rx, ry, rz};
    // Zero width and depth, so the beam is invisible until it widens; y is the length, which
    // widening leaves alone.
    tw->scale = {0.0f, 1.0f, 0.0f};
    if (CaptureBeamWork* b = BeamOf(t)) *b = {0.0f, 0.0f, 0.01f, 0.01f, 768.0f, 1.0f, 1.0f};
    return t;
}

void EV_SetCaptureBeamMode(Task* task, uint8_t mode) {
    if (task == nullptr || task->work == nullptr) return;
    task->work->mode = static_cast<int8_t>(mode);
    // Both speeds restart from rest. Otherwise narrowing would begin at the speed widening had
    // built up and shut the beam abruptly.
    if (CaptureBeamWork* b = BeamOf(task)) b->widthSpeed = b->depthSpeed = 0.0f;
}

void EV_SetCaptureBeamParams(Task* task, float maxWidth, float length, float maxDepth, float widenStep,
                             float narrowStep, int32_t spinStep) {
    if (task == nullptr || task->work == nullptr) return;
    CaptureBeamWork* b = BeamOf(task);
    if (b == nullptr) return;
    // Scenes pass 0 for a value they keep (and so does -1): only a value
    // above 0 is taken, so no beam is given a zero length or step.
    if (maxWidth > 0.0f) b->maxWidth = maxWidth;
    // The length takes effect at once, whereas the two maxima act only while the beam widens.
    if (length > 0.0f) task->work->scale.y = length;
    if (maxDepth > 0.0f) b->maxDepth = maxDepth;
    if (widenStep > 0.0f) b->widenStep = widenStep;
    if (narrowStep > 0.0f) b->narrowStep = narrowStep;
    if (spinStep > 0) b->spinStep = static_cast<float>(spinStep);
}

Task* EV_CreateSpotlight(float x, float y, float z) {
    Task* t = CreateTask(kTaskWork, kLightTaskList, SpotlightInit);
    if (t == nullptr) return nullptr;
    t->display = SpotlightDisplay;
    t->work->scale = {x, y, z};
    return t;
}

void EV_SetSpotlight(Task* task, float x, float y, float z) {
    if (task == nullptr || task->work == nullptr) return;
    task->work->scale = {x, y, z};
    task->work->mode = SpotlightMode::Aim;
}

void EV_CreateFactoryScenery() {
    if (FactorySceneryTask != nullptr) return;
    Task* t = CreateTask(kTaskWork, kLightTaskList, FactoryExec);
    if (t == nullptr) return;
    t->display = FactoryDraw;
    t->destructor = FactoryDestructor;
    // The four actions' frames.
    t->work->workPtrB = AllocMemoryZero(kFactoryActionCount, sizeof(float));
    FactorySceneryTask = t;
}

void EV_FreeFactoryScenery() {
    if (FactorySceneryTask == nullptr) return;
    FreeTask(FactorySceneryTask);
    FactorySceneryTask = nullptr;
}

// For tasks the caller holds itself. The caller's own pointer is not cleared, so it must be
// dropped after the call.
void EV_FreeTaskSafe(Task* task) {
    if (task != nullptr) FreeTask(task);
}
