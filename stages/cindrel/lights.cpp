/*
 * Runs Cindrel's lamps and burning fixtures, the vent, the gear machine and OGL as tasks. As a
 * rule an object's first pass checks its range, sets up its collision and puts its draw routine in
 * display, then leaves later passes to a smaller routine in exec. That routine spawns flames or
 * steam, registers the collision, advances the object's counters and calls the draw routine
 * itself. Drawing is skipped while LogicPassesLeft is not zero, though the rest still runs.
 * Placement values double as parameters: scale may hold a size, a speed or a colour.
 */
#include "stages/cindrel/lights.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/draw/stage_lights.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common_routines.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "stages/tidemarl/pose.h"
#include "stages/common/collision_rows.h"

CindrelLightModels CindrelLights{};

namespace {

constexpr uint8_t kPropKind = 4;
constexpr uint8_t kSolid = 0x77;
constexpr float kGearRangeSq = 1000000.0f;
constexpr int32_t kOglSound = 133;
constexpr uint32_t kGlowAttributes = 0x22;
constexpr uint32_t kDrawControlOgl = 0x10;

constexpr CollisionEntry kLampShape = WithPerFrameFlags({0, kShapeSphere, kSolid, 0, kEntryUnrotatedCentre, {0, 0, 0}, 2, 0, 0, 0, {0, 0, 0}}, 0xE0);
constexpr CollisionEntry kLightShape = {0, kShapeUprightCylinder, kSolid, 0, 0, {0, 0, 0}, 5, 7, 0, 0, {0, 0, 0}};
constexpr CollisionEntry kLightBShape = {0, kShapeUprightCylinder, kSolid, 0, 0, {0, 10, 0}, 5, 7, 0, 0, {0, 0, 0}};
constexpr CollisionEntry kGraveShape = {0, kShapeCapsule, kSolid, 0, 0, {0, 8, 0}, 6, 5, 0, 0, {0, 0, 0}};
constexpr CollisionEntry kBoneHeadShape = {0, kShapeSphere, kSolid, 0, 0, {0, 0, 0}, 1.5f, 0, 0, 0, {0, 0, 0}};
constexpr CollisionEntry kBoneStickShape = {0, kShapeUprightCylinder, kSolid, 0, 0, {0, 5, 0}, 2, 5, 0, 0, {0, 0, 0}};
constexpr CollisionEntry kVentShape = {0, kShapeUprightCylinder, kSolid, 0, 0, {0, 0, 0}, 5, 5, 0, 0, {0, 0, 0}};
// The machine's five parts, all within 50 of its base.
constexpr CollisionEntry kOglShapes[5] = {
    {0, kShapeBox, kSolid, 0, 0, {0, 10, 0}, 30, 10, 20, 0, {0, 0, 0}},
    {0, kShapeBox, kSolid, 0, 0, {0, 30, -10}, 20, 10, 10, 0, {0, 0, 0}},
    {0, kShapeCapsule, kSolid, 0, 0, {-20, 30, 10}, 5, 15, 0, 0, {0, 0, 0}},
    {0, kShapeCapsule, kSolid, 0, 0, {20, 30, 10}, 5, 15, 0, 0, {0, 0, 0}},
    {0, kShapeBox, kSolid, 0, 0, {0, 45, 0}, 10, 5, 10, 0, {0, 0, 0}},
};
constexpr Vec3 kGearSteam[8] = {{17, 254, -66},  {17, 254, -81},  {17, 254, -102}, {17, 254, -120},
                                {-27, 254, 97},  {-27, 254, 114}, {-27, 254, 142}, {-27, 254, 161}};
// The grave's torches.
constexpr Vec3 kTorches[2] = {{-6.0f, 14.0f, 0.0f}, {6.0f, 14.0f, 0.0f}};

// The flame of the torches and skulls: a small rising, fading sprite.
SpriteFxParams FireAt(const Vec3& p, float size) {
    return {size, 0.01f, 0.5f, 0.02f, -0.02f, p, {0.0f, 0.3f, 0.0f}, 0.9f, 1.0f, 0.55f, 0.15f};
}

// Turns a vector about the vertical axis; 0x10000 is a full turn. At 0x4000 the cosine is 0 and
// the sine 1, so {1, 0, 0} becomes {0, 0, -1}. The height passes through unchanged.
Vec3 Yawed(const Vec3& v, int32_t yaw) {
    const float c = kvCos(yaw), s = kvSin(yaw);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

void RegisterAndClear(Task* task) {
    TaskWork* tw = task->work;
    if (tw->collision != nullptr) RegisterCollision(tw);
    ClearObjectHitFlags(tw, task->motionWork);
}

// ---- lamps ----

// A lamp keeps its glow in its work words: the colour in the parameters,
// the size in word A and the flicker in word B.
float& GlowSize(TaskWork* tw) { return tw->workFloatA; }
float& Flicker(TaskWork* tw) { return tw->workFloatB; }

// Draws the glow as a sprite turned to the camera. The flat vector from lamp to camera is made
// unit length and dotted with the sine and cosine of the camera's yaw, which gives a d from -1 to
// 1 for LampGlowFactor to turn into a size. Height plays no part.
void DrawGlow(TaskWork* tw) {
    if (CameraView == nullptr || CindrelLights.glow == nullptr) return;
    const float dx = CameraView->position.x - tw->position.x, dz = CameraView->position.z - tw->position.z;
    const float n = std::sqrt(dx * dx + dz * dz);
    const int32_t c = CameraView->rotation.y;
    // A camera straight above or below the lamp has n 0; taking d as 1 shows the full glow and
    // avoids dividing by zero.
    const float d = n > 0.0f ? (dx / n) * kvSin(c) + (dz / n) * kvCos(c) : 1.0f;
    const float size = LampGlowFactor(d) * GlowSize(tw) * 1.5f;
    SetMaterial(0.5f - Flicker(tw), tw->scale.x, tw->scale.y, tw->scale.z);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    // A destination factor of one adds the glow to the picture behind it. The blend factors
    // outlast this draw, so ordinary alpha blending is put back below.
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, CameraView->rotation.y);
    kvRotateX(nullptr, CameraView->rotation.x);
    Sprite s{{0.0f, 0.0f, 0.0f}, size, size, 0, CindrelLights.glowTexlist, CindrelLights.glow};
    LateDrawWorldSpriteAuto(&s, SpriteInModel{}, 0, kGlowAttributes);
    kvPopMatrix1();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    ResetMaterial();
}

// The flicker advances here rather than in LampExec, so it moves once for each call that gets past
// the LogicPassesLeft test. The glow is drawn before the lamp's model is checked, so a lamp
// without a model can still glow.
template <int Which>
void DrawLamp(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    // The flame flickers over three passes.
    Flicker(tw) = Flicker(tw) >= 0.1f ? 0.0f : Flicker(tw) + 0.05f;
    SetStageObjectTexlist();
    DrawGlow(tw);
    ObjectNode* lamp = CindrelLights.lamp[Which];
    if (lamp == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    DrawObjectCulledMesh(lamp, 0, 1.0f);
    kvPopMatrix1();
}

template <int Which>
void LampExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    if (task->work->collision != nullptr) RegisterCollision(task->work);
    DrawLamp<Which>(task);
}

// ---- the lamp with the turning part ----

void DrawLight(Task* task) {
    if (LogicPassesLeft != 0 || CindrelLights.lightBody == nullptr) return;
    const TaskWork* tw = task->work;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    LateDrawModelCulled(CindrelLights.lightBody, 4, 1.0f);
    if (const ObjectNode* part = CindrelLights.lightPart; part != nullptr && part->model != nullptr) {
        kvTranslate(nullptr, part->position.x, part->position.y, part->position.z);
        kvRotateY(nullptr, tw->spareWord);
        DrawModelCulled(static_cast<Model*>(part->model), 1.0f);
    }
    kvPopMatrix1();
}

// ---- the grave and the skulls ----

// Their parameters below -1 count as -1: the size factor is never below 0.
float SizeFactor(float parameter) { return std::max(parameter, -1.0f) + 1.0f; }

// Gives the hanging part's angle in degrees, between -10 and 10. A counter of 90 becomes 16384, a
// quarter turn, whose sine is 1, so the swing is 10; DrawGrave turns that into about 1820 angle
// units.
float GraveSwing(const TaskWork* tw) {
    // The swing counter runs in degrees.
    return 10.0f * kvSin(static_cast<int32_t>(static_cast<float>(tw->spareHalf) * 65536.0f / 360.0f));
}

void DrawGrave(Task* task) {
    if (LogicPassesLeft != 0 || CindrelLights.grave == nullptr) return;
    const TaskWork* tw = task->work;
    const float s = SizeFactor(tw->scale.x);
    SetStageObjectTexlist();
    PushObjectPose(tw);
    kvScale(nullptr, s, s, s);
    DrawModelCulled(CindrelLights.grave, s);
    if (CindrelLights.graveSwing != nullptr) {
        kvPushMatrix(nullptr);
        kvRotateZ(nullptr, static_cast<int32_t>(GraveSwing(tw) * 65536.0f / 360.0f));
        DrawModelCulled(CindrelLights.graveSwing, s);
        kvPopMatrix1();
    }
    if (CindrelLights.graveFlame != nullptr) {
        // The torch offsets need no factor here because the matrix is already scaled by s;
        // GraveExec works in world space and has to multiply them itself.
        for (const Vec3& torch : kTorches) {
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, torch.x, torch.y, torch.z);
            LateDrawModelCulled(CindrelLights.graveFlame, 0, s);
            kvPopMatrix1();
        }
    }
    kvPopMatrix1();
}

void GraveExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->collision != nullptr) RegisterCollision(tw);
    const float s = SizeFactor(tw->scale.x);
    for (const Vec3& torch : kTorches) {
        // Scale first, then turn, then move, as the drawn grave does, so each fire stands on its
        // torch. With s 2 and no yaw the torches lie 12 to either side and 28 up.
        const Vec3 t = Yawed({torch.x * s, torch.y * s, torch.z * s}, tw->rotation.y);
        SpriteFxParams fire = FireAt({tw->position.x + t.x, tw->position.y + t.y, tw->position.z + t.z}, 0.12f * s);
        SpawnSpriteFxTumbleGFromDesc(&fire);
    }
    tw->spareHalf = static_cast<int16_t>(tw->spareHalf + static_cast<int32_t>(tw->scale.z));
    DrawGrave(task);
}

// The stick's skull sits on one of two places: odd types take the second.
const ObjectNode* SkullPlace(const TaskWork* tw) {
    const ObjectNode* stick = CindrelLights.boneStick;
    if (stick == nullptr || stick->child == nullptr) return nullptr;
    // The parameter is cut to a whole number before its lowest bit is tested: 1.7 counts as 1 and
    // takes the second place. Without a second place the first serves for both.
    const bool second = (static_cast<int32_t>(tw->scale.z) & 1) != 0;
    return second && stick->child->sibling != nullptr ? stick->child->sibling : stick->child;
}

// Draws the skull alone or on its stick. The stick is scaled within its own matrix push, so the
// scale is gone again when the skull is placed; that is why the place's offset is multiplied by s
// by hand.
template <bool Stick>
void DrawSkull(Task* task) {
    if (LogicPassesLeft != 0 || CindrelLights.boneHead == nullptr) return;
    const TaskWork* tw = task->work;
    const float s = SizeFactor(tw->scale.x);
    SetStageObjectTexlist();
    PushObjectPose(tw);
    if constexpr (Stick) {
        const ObjectNode* place = SkullPlace(tw);
        if (CindrelLights.boneStick != nullptr && CindrelLights.boneStick->model != nullptr) {
            kvPushMatrix(nullptr);
            kvScale(nullptr, s, s, s);
            DrawModelCulled(static_cast<Model*>(CindrelLights.boneStick->model), s);
            kvPopMatrix1();
        }
        if (place != nullptr) kvTranslate(nullptr, place->position.x * s, place->position.y * s, place->position.z * s);
        // The skull on a stick is drawn 0.18 above the stick's factor: with a parameter of 0 the
        // stick has 1 and the skull 1.18.
        const float skull = tw->scale.x + 1.18f;
        kvScale(nullptr, skull, skull, skull);
        DrawModelCulled(CindrelLights.boneHead, skull);
    } else {
        kvScale(nullptr, s, s, s);
        DrawModelCulled(CindrelLights.boneHead, s);
    }
    kvPopMatrix1();
}

// A global stop holds back both the collision and the flame, but the skull is still drawn.
template <bool Stick>
void SkullExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (GetGlobalStopFlags() == 0) {
        if (tw->collision != nullptr) RegisterCollision(tw);
        Vec3 p = tw->position;
        if constexpr (Stick) {
            if (const ObjectNode* place = SkullPlace(tw)) p.y += SizeFactor(tw->scale.x) * place->position.y;
        }
        SpriteFxParams fire = FireAt(p, SizeFactor(tw->scale.y) * 0.12f);
        SpawnSpriteFxTumbleGFromDesc(&fire);
    }
    DrawSkull<Stick>(task);
}

template <bool Stick>
void SetUpSkull(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, Stick ? &kBoneStickShape : &kBoneHeadShape, 1, kPropKind);
    ScaleCollisionByObjectScale(tw);
    task->display = DrawSkull<Stick>;
    task->destructor = NullFunction;
    task->exec = SkullExec<Stick>;
    tw->mode = 1;
}

// ---- the vent, the gear machine and OGL ----

void DrawVent(Task* task) {
    if (LogicPassesLeft != 0 || CindrelLights.vent == nullptr) return;
    SetStageObjectTexlist();
    PushObjectPose(task->work);
    DrawModelCulled(CindrelLights.vent, 1.0f);
    kvPopMatrix1();
}

void VentExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    const Vec3 still{0.0f, 0.0f, 0.0f};
    SpawnSpriteFxSpin(&task->work->position, &still, 0.02f);
    RegisterAndClear(task);
    DrawVent(task);
}

// The gear machine and OGL keep their frame in word A.
float& Frame(TaskWork* tw) { return tw->workFloatA; }

void DrawGear(Task* task) {
    if (LogicPassesLeft != 0 || CindrelLights.gear == nullptr) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    PushObjectPose(tw);
    DrawAction(CindrelLights.gear, Frame(tw));
    kvPopMatrix1();
}

void GearExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kGearRangeSq)) return;
    TaskWork* tw = task->work;
    const Vec3 v = Yawed({-1.0f, 0.5f, 0.0f}, tw->rotation.y);
    for (const Vec3& point : kGearSteam) {
        const Vec3 p = Yawed(point, tw->rotation.y);
        const Vec3 at{tw->position.x + p.x, tw->position.y + p.y, tw->position.z + p.z};
        SpawnSpriteFxSpin(&at, &v, 1.2f);
    }
    DrawGear(task);
    Frame(tw) += 0.5f;
    // In half steps the frame goes from 0 to 48.5 and back to 0, a loop of 98 passes. It advances
    // after the draw, so frame 0 is shown too.
    if (Frame(tw) >= 49.0f) Frame(tw) -= 49.0f;
}

void DrawOgl(Task* task) {
    if (LogicPassesLeft != 0 || CindrelLights.ogl == nullptr) return;
    TaskWork* tw = task->work;
    SetStageObjectTexlist();
    const uint32_t saved = kvDrawControl;
    kvSetDrawControl(kDrawControlOgl);
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
    PushObjectPose(tw);
    DrawAction(CindrelLights.ogl, Frame(tw));
    kvPopMatrix1();
    ResetMaterial();
    kvSetDrawControl(saved);
}

void OglExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // OglMain leaves the mode at 1; a mode of 2 or more ends the object before its collision is
    // registered or its sound played.
    if (tw->mode >= 2) {
        KillObjectAndForget(task);
        return;
    }
    RegisterAndClear(task);
    DrawOgl(task);
    Frame(tw) += 0.5f;
    if (Frame(tw) >= 59.0f) Frame(tw) = 0.0f;
    PlaySoundAt(kOglSound, tw, 1, 0, 10, tw->position.x, tw->position.y, tw->position.z);
}

} // namespace

// Reads the placement as a glow. A colour of exactly zero counts as not given and becomes orange,
// and the x rotation is a size in tenths: 10 gives 1.0, while 0 stands for 32 and gives 3.2.
LampGlow LampGlowOf(const Vec3& p, int32_t rotationX) {
    LampGlow glow{p.x, p.y, p.z, 0.0f};
    if (p.x == 0.0f && p.y == 0.0f && p.z == 0.0f) glow = {0.7f, 0.3f, 0.0f, 0.0f};
    glow.size = static_cast<float>(rotationX != 0 ? rotationX : 32) * 0.1f;
    return glow;
}

// Runs from 1 at d 1 through 0 at d 0.5 to -1 at d 0; with d below 0 the result is 0.
float LampGlowFactor(float d) { return d >= 0.0f ? 2.0f * (d - 0.5f) : 0.0f; }

// Puts the colour back into scale and the size into word A. The x rotation is spent as a size,
// which is why DrawLamp turns the model by the yaw alone. LampExec is called at once so that the
// lamp is registered and drawn on its first pass too.
template <int Which>
void LampMain(Task* task) {
    static_assert(Which == 0 || Which == 1);
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    const LampGlow glow = LampGlowOf(tw->scale, tw->rotation.x);
    tw->scale = {glow.r, glow.g, glow.b};
    GlowSize(tw) = glow.size;
    Flicker(tw) = 0.0f;
    InitCollision(task, &kLampShape, 1, kPropKind);
    task->display = DrawLamp<Which>;
    task->destructor = NullFunction;
    task->exec = LampExec<Which>;
    tw->mode = 1;
    LampExec<Which>(task);
}

template void LampMain<0>(Task*);
template void LampMain<1>(Task*);

void LightMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        InitCollision(task, &kLightShape, 1, kPropKind);
        task->display = DrawLight;
        task->destructor = NullFunction;
        tw->mode = 1;
    }
    RegisterAndClear(task);
    // The angle wraps at 16 bits, exactly where a full turn ends, so the part turns on without a
    // jump. At 12 in 65536 one turn takes about 5461 passes.
    tw->spareWord = static_cast<uint16_t>(tw->spareWord + 12);
    DrawLight(task);
}

void LightBMain(Task* task) {
    TaskWork* tw = task->work;
    tw->objectPtr = CindrelLights.lightB;
    tw->workPtrB = StageObjectTexlists[0];
    if (tw->collision == nullptr) InitCollision(task, &kLightBShape, 1, kPropKind);
    SetTaskWorkFlagA000(task);
    ExecCommonObject(task);
}

// The size parameter counts from full size: 0 gives a factor of 1 and 1 gives 2, which puts the
// collision's centre 16 up and makes its sizes 12 and 10. A parameter of -1 or less would leave
// nothing to see or touch, so it is reset to 0 before the factor is taken.
void GraveMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->scale.x <= -1.0f) tw->scale.x = 0.0f;
    const float s = tw->scale.x + 1.0f;
    CollisionEntry shape = kGraveShape;
    shape.centre = {shape.centre.x * s, shape.centre.y * s, shape.centre.z * s};
    shape.a *= s;
    shape.b *= s;
    InitCollision(task, &shape, 1, kPropKind);
    task->display = DrawGrave;
    task->destructor = NullFunction;
    task->exec = GraveExec;
    tw->mode = 1;
    DrawGrave(task);
}

void BoneHeadMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    SetUpSkull<false>(task);
    DrawSkull<false>(task);
}

void BoneStickMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    SetUpSkull<true>(task);
    DrawSkull<true>(task);
}

void SmokingVentMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    InitCollision(task, &kVentShape, 1, kPropKind);
    task->display = DrawVent;
    task->destructor = NullFunction;
    task->exec = VentExec;
    task->work->mode = 1;
    DrawVent(task);
}

// The gear machine has no collision and is not drawn by this routine; steam and drawing start with
// GearExec.
void GearMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kGearRangeSq)) return;
    Frame(task->work) = 0.0f;
    task->display = DrawGear;
    task->destructor = NullFunction;
    task->exec = GearExec;
    task->work->mode = 1;
}

void OglMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    InitCollision(task, kOglShapes, 5, kPropKind);
    Frame(task->work) = 0.0f;
    task->display = DrawOgl;
    task->destructor = NullFunction;
    task->exec = OglExec;
    task->work->mode = 1;
}
