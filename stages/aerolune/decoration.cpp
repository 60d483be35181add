/*
 * Runs small scenery in four kinds: gust-driven vents, decals, pulsing signals and animated
 * machines. Every main routine tests the range, prepares the task work, installs the display,
 * destructor and exec routines and then runs exec at once, so the object acts in its first pass.
 * The exec routines repeat the range test, advance the state and draw. That state lives in fields
 * of the task work, some of which hold placement values for other kinds, so a field's meaning
 * depends on the kind.
 */
#include "stages/aerolune/decoration.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common_routines.h"
#include "objects/range_out.h"
#include "platform/kv/callbacks.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/sound/music.h"
#include "stages/aerolune/aerolune.h"
#include "stages/aerolune/air.h"
#include "stages/aerolune/collapse.h"
#include "stages/tidemarl/pose.h"

AeroluneDecorModels AeroluneDecor = {};

namespace {

// Vents, decals and signals allocate nothing of their own, so there is nothing to release.
void NoDestructor(Task*) {}

// ---- vent: its flap speed in the third scale word ----

float& FlapSpeed(TaskWork* tw) { return tw->scale.z; }

void DrawVent(Task* task) {
    const TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || AeroluneDecor.vent == nullptr) return;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    // The placed x angle serves as a fixed offset to the swinging z angle.
    if (const int32_t flap = tw->rotation.x + tw->rotation.z) kvRotateZ(nullptr, flap);
    DrawObjectCulled(AeroluneDecor.vent, 1.0f);
    kvPopMatrix1();
}

void VentExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kDecorationRangeSq)) return;
    TaskWork* tw = task->work;
    // The gust gives an angle to swing toward, capped at 8192, or 45 degrees: a strength of 300
    // would ask for 9600 and gets 8192.
    int32_t target = static_cast<int32_t>(GetGustStrength(tw->position.x, tw->position.z) * 32.0f);
    if (target > kVentTargetLimit) target = kVentTargetLimit;
    // Works like a spring: below the target the speed gains the placed y scale, otherwise it loses
    // the x scale. The speed carries over between passes, so the flap overshoots and swings back.
    if (tw->rotation.z < target) FlapSpeed(tw) += tw->scale.y;
    else FlapSpeed(tw) -= tw->scale.x;
    // Whole units only reach the angle, while the speed keeps its fraction, so small gains still
    // add up.
    tw->rotation.z += static_cast<int32_t>(FlapSpeed(tw));
    if (tw->rotation.z > kVentOpenLimit) {
        tw->rotation.z = kVentOpenLimit;
        // At either stop the flap rebounds at half speed: 200 becomes -100.
        FlapSpeed(tw) *= -0.5f;
    } else if (tw->rotation.z < kVentShutLimit) {
        tw->rotation.z = kVentShutLimit;
        FlapSpeed(tw) *= -0.5f;
    }
    DrawVent(task);
}

// ---- decal ----

void DrawDecal(Task* task) {
    const TaskWork* tw = task->work;
    ObjectNode* decal = AeroluneDecor.decals[DecalNumber(tw->scale.x)];
    if (LogicPassesLeft != 0 || decal == nullptr) return;
    // A placed scale of 0 counts as 1, as the light below is divided by it.
    const float scale = tw->scale.y != 0.0f ? tw->scale.y : 1.0f;
    SetDefaultZCompare(3);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    kvScale(nullptr, scale, scale, scale);
    ScaleLightPaletteVector(1.0f / scale);
    DrawObjectCulled(decal, scale);
    RestoreLightPaletteVector();
    kvPopMatrix1();
    RestoreZCompare();
}

void DecalExec(Task* task) {
    TaskWork* tw = task->work;
    // Taken before the range test because both paths need it: out of range it also has the decal
    // forgotten, in range it sets it drifting.
    const bool adrift = CollapseFrontReached(tw->position.x, tw->position.y, tw->position.z) != 0;
    if (KillIfOutOfRangeSq(task, kDecorationRangeSq)) {
        if (adrift) KillObjectAndForget(task);
        return;
    }
    if (adrift) {
        tw->rotation.z -= 0x100;
        tw->position.y += 3.4f;
        tw->position.x += 3.5f;
    }
    DrawDecal(task);
}

// ---- signal: its fade in word B, its pass counter in the object word's top byte ----

float& Fade(TaskWork* tw) { return tw->workFloatB; }
// One byte, so it wraps after 256 passes. The pulse crosses the wrap without a jump when the
// placed x angle is a multiple of 256: 0x400 * 256 is a whole number of turns.
uint8_t& SignalCounter(TaskWork* tw) { return tw->objectBytes[3]; }

void DrawSignal(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || AeroluneDecor.signal == nullptr) return;
    const Angle pulse = static_cast<Angle>((SignalCounter(tw) * tw->rotation.x) & 0xFFFF);
    // The sine is moved into 0 to 1 and multiplied by the fade, so a faded-out signal has strength
    // 0. The placed scale words supply the colour.
    const ColorF colour{(kvSin(pulse) + 1.0f) * 0.5f * Fade(tw), tw->scale.x, tw->scale.y, tw->scale.z};
    // Works on a copy, since signals share the one sprite and each sets its own size; a y angle of
    // 32 gives scale 2.
    Sprite sprite = *AeroluneDecor.signal;
    sprite.scaleX = sprite.scaleY = static_cast<float>(tw->rotation.y) / 16.0f;
    SetBlendMode(BlendSlot::Source, BlendFactor::InvSrcColor);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    ApplyMaterialColor(&colour);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    DrawWorldSprite(&sprite, SpriteInModel{}, 0, kPrimStrip);
    kvPopMatrix1();
    ResetMaterial();
    // The glow's factors stay with it: later draws blend as usual.
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

void SignalExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kDecorationRangeSq)) return;
    TaskWork* tw = task->work;
    float& fade = Fade(tw);
    // Lights up when the signal lies at least kSkyLitDepth below the deck's origin and dims
    // otherwise, taking about 40 passes from end to end.
    if (tw->position.y <= DeckOrigin.y - kSkyLitDepth) fade = std::fmin(fade + kSignalFadeStep, 1.0f);
    else fade = std::fmax(fade - kSignalFadeStep, 0.0f);
    ++SignalCounter(tw);
    DrawSignal(task);
}

// ---- machines: the action in the object word, the frame in word A ----

Action* ActionOf(const TaskWork* tw) { return static_cast<Action*>(tw->objectPtr); }

void DrawStillMachine(Task* task) {
    const Action* action = ActionOf(task->work);
    if (LogicPassesLeft != 0 || action == nullptr || action->object == nullptr) return;
    SetStageObjectTexlist();
    PushObjectPose(task->work);
    DrawObjectCulled(action->object, 1.0f);
    kvPopMatrix1();
}

void MachineExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kMachineRangeSq)) return;
    // Under a global stop the model is drawn without its motion and the frame does not advance.
    if (GetGlobalStopFlags() != 0) DrawStillMachine(task);
    else DrawAnimatedObject(task);
}

} // namespace

int32_t DecalNumber(float parameter) {
    const int32_t n = static_cast<int32_t>(parameter);
    // Cuts off the fraction and clamps, so the result can index the decal table directly: 2.9
    // gives 2, -3 gives 0 and 18 gives 17.
    return n < 0 ? 0 : n >= kDecalCount ? kDecalCount - 1 : n;
}

void VentMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kDecorationRangeSq)) return;
    TaskWork* tw = task->work;
    tw->mode = 1;
    tw->rotation.z = 0;
    FlapSpeed(tw) = 0.0f;
    task->destructor = NoDestructor;
    task->display = DrawVent;
    task->exec = VentExec;
    VentExec(task);
}

void DecalMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kDecorationRangeSq)) return;
    task->work->mode = 1;
    task->destructor = NoDestructor;
    task->display = DrawDecal;
    task->exec = DecalExec;
    DecalExec(task);
}

void SignalMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kDecorationRangeSq)) return;
    TaskWork* tw = task->work;
    tw->mode = 1;
    Fade(tw) = 0.0f;
    // Clears the pass counter too, as that is one byte of this word.
    tw->objectWord = 0;
    task->destructor = NoDestructor;
    task->display = DrawSignal;
    task->exec = SignalExec;
    SignalExec(task);
}

void MachineMain(Task* task, int32_t machine) {
    if (KillIfOutOfRangeSq(task, kMachineRangeSq)) return;
    TaskWork* tw = task->work;
    const bool meka = machine == kMachineMeka;
    tw->objectPtr = meka ? AeroluneDecor.meka : AeroluneDecor.tutu;
    // A negative x scale starts this machine at frame 15, which lets two of them run out of step.
    tw->workFloatA = meka && tw->scale.x < 0.0f ? 15.0f : 0.0f;
    tw->mode = 1;
    task->destructor = FreeTaskThunk;
    task->display = DrawAnimatedObject;
    task->exec = MachineExec;
    MachineExec(task);
}

void DrawAnimatedObject(Task* task) {
    TaskWork* tw = task->work;
    const Action* action = ActionOf(tw);
    if (LogicPassesLeft != 0 || action == nullptr || action->object == nullptr) return;
    float& frame = tw->workFloatA;
    if (action->motion == nullptr) {
        DrawStillMachine(task);
        return;
    }
    SetStageObjectTexlist();
    PushObjectPose(tw);
    DrawMotionSorted(action->object, action->motion, frame, 1);
    kvPopMatrix1();
    // The pose is drawn before this point, so in these states the machine holds its current frame
    // and stays visible.
    if (ReturnZero() != 0 || IsGameState16Or25() != 0) return;
    frame += 1.0f;
    // Wraps on reaching the frame count: with 30 frames, 29 is followed by 0.
    if (frame >= static_cast<float>(action->motion->frameCount)) frame = 0.0f;
}
