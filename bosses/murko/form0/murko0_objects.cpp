// The city square's objects: the big clock, the lamp poles the creature
// perches on, the patrol cars with their lights, the helicopter with its
// searchlight and the static pieces of the square.
#include "bosses/murko/form0/murko0.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/frame.h"
#include "core/math/game_math.h"
#include "core/game_random.h"
#include "core/task.h"
#include "events/event_runtime.h"
#include "objects/effects/draw_helpers.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/motion.h"
#include "platform/kv/primitives.h"
#include "platform/kv/vector.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "bosses/murko/murko_players.h"

namespace {

enum ObjectMode : int8_t { kObjectSetUp, kObjectRunning };

// Clock: its seconds, minutes and hours.
int32_t& Seconds(TaskWork* tw) { return tw->workIntA; }
int16_t& Minutes(TaskWork* tw) { return tw->workSignedHalvesB[0]; }
int16_t& Hours(TaskWork* tw) { return tw->workSignedHalvesB[1]; }
constexpr int32_t kPassesPerMinute = 360;

const CollisionEntry kClockBox = {0, kShapeBox, 0x77, 0, 0, {0.0f, 0.0f, 3.75f}, 17.5f, 17.5f, 3.75f, 0, {0, 0, 0}};
const CollisionEntry kPoleCylinder = {0, kShapeUprightCylinder, 0x77, 0, 0, {0.0f, 65.0f, 0.0f}, 1.0f, 65.0f, 0.0f,
                                      0, {0, 0, 0}};

// Patrol car: frame in the x scale, siren angle in the z rotation.
constexpr float kCarFrameStep = 0.4f;
constexpr int32_t kSirenStep = 0x600;
constexpr int32_t kCarChaseCamera = 51;
constexpr uint16_t kPlayerNear = 0x0100;
struct Flare {
    Vec3 point;
    Vec3 facing;
};
const Flare kHeadlights[2] = {{{-21.51f, 6.6f, 9.0f}, {-1.0f, 0.0f, 0.1f}}, {{-21.5f, 6.6f, -9.0f}, {-1.0f, 0.0f, -0.1f}}};
struct Siren {
    Vec3 point;
    int32_t angle;
    float r, g, b;
};
const Siren kSirens[4] = {{{3.7f, 18.3f, 6.0f}, 0, 1.0f, 0.4f, 0.3f},
                          {{3.7f, 17.5f, 3.5f}, 16384, 1.0f, 0.4f, 0.3f},
                          {{3.7f, 17.5f, -3.5f}, 8192, 0.4f, 0.4f, 1.0f},
                          {{3.7f, 18.3f, -6.0f}, 24576, 0.4f, 0.4f, 1.0f}};
SpriteFrame flareFrame[1] = {{32, 32, 16, 16, 0, 0, 255, 255, 0, 0}};
float flareScale = 0.2f;

// Helicopter: bob angle and step in the halves of work word B, frame in the
// per-object word.
constexpr int32_t kRotorSound = 1022;
constexpr float kBeamLength = 120.0f;

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Unit(Vec3 v) {
    const float l = std::sqrt(Dot(v, v));
    return l > 0.0f ? Vec3{v.x / l, v.y / l, v.z / l} : v;
}

Vec3 TurnY(const Vec3& v, int32_t yaw) {
    Matrix m;
    kvLoadIdentity(&m);
    if (yaw != 0) kvRotateY(&m, yaw);
    Vec3 out;
    kvTransformVector(&m, &v, &out);
    return out;
}

// A flare sprite at a point, moved toward the camera and turned to it.
void DrawFlare(const Vec3& world, float toward, float scale, const ColorF& colour, bool pitch) {
    if (CameraView == nullptr) return;
    const Vec3 d = Unit(Sub(CameraView->position, world));
    ApplyMaterialColor(&colour);
    Sprite s{{0.0f, 0.0f, 0.0f}, scale, scale, 0, Murko0Data.effects, flareFrame};
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, world.x + d.x * toward, world.y + d.y * toward, world.z + d.z * toward);
    if (CameraView->rotation.y != 0) kvRotateY(nullptr, CameraView->rotation.y);
    if (pitch && CameraView->rotation.x != 0) kvRotateX(nullptr, CameraView->rotation.x);
    LateDrawWorldSprite(&s, SpriteInModel{}, 0, 0x22, 4);
    kvPopMatrix1();
}

} // namespace

// ---- the big clock ----

BigClockTime ReadBigClock(const Task* clock) {
    TaskWork* tw = clock->work;
    return {Hours(tw), Minutes(tw)};
}

void BigClockMain(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == kObjectSetUp) {
        Seconds(tw) = 0;
        Minutes(tw) = 0;
        Hours(tw) = 10;
        if (tw->objectPtr == nullptr) tw->objectPtr = Murko0LandNode(70);
        InitCollision(task, &kClockBox, 1, 4);
        task->destructor = BigClockDestructor;
        task->display = BigClockDisplay;
        tw->mode = kObjectRunning;
    }
    if (++Seconds(tw) > kPassesPerMinute) {
        Seconds(tw) = 0;
        if (++Minutes(tw) > 60) {
            Minutes(tw) = 0;
            if (++Hours(tw) > 12) Hours(tw) = 0;
        }
    }
    RegisterCollision(tw);
    BigClockDisplay(task);
}

void BigClockDestructor(Task*) {}

void BigClockDisplay(Task* task) {
    TaskWork* tw = task->work;
    auto* body = static_cast<ObjectNode*>(tw->objectPtr);
    if (LogicPassesLeft != 0 || body == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    DrawModelCulled(static_cast<Model*>(body->model), 1.0f);
    const BigClockTime time = ReadBigClock(task);
    const auto minutes = static_cast<float>(time.minutes), hours = static_cast<float>(time.hours);
    const int32_t hands[2] = {DegreesToAngle(-minutes * 6.0f), DegreesToAngle(-(minutes * 0.5f + hours * 30.0f))};
    ObjectNode* hand = body->child;
    for (int i = 0; i < 2 && hand != nullptr; ++i, hand = hand->sibling) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, hand->position.x, hand->position.y, hand->position.z);
        // A whole turn draws the hand unturned.
        if (static_cast<int16_t>(hands[i]) != 0) kvRotateZ(nullptr, hands[i]);
        DrawModelCulled(static_cast<Model*>(hand->model), 1.0f);
        kvPopMatrix1();
    }
    kvPopMatrix1();
}

// ---- poles ----

void PoleMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    task->destructor = NullFunction;
    InitCollision(task, &kPoleCylinder, 1, 4);
    task->exec = PoleExec;
    task->display = PoleDisplay;
}

void PoleExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    PoleDisplay(task);
    RegisterCollision(task->work);
}

void PoleDisplay(Task* task) {
    ObjectNode* pole = Murko0LandNode(71);
    if (LogicPassesLeft != 0 || pole == nullptr) return;
    const TaskWork* tw = task->work;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    DrawObjectCulled(pole, 1.0f);
    kvPopMatrix1();
}

// ---- patrol cars ----

void PatrolCarMain(Task* task) {
    TaskWork* tw = task->work;
    ObjectNode* model = Murko0LandNode(72);
    ObjectNode* node = AllocDynamicObject();
    if (node != nullptr && model != nullptr) {
        node->flags = 0x10;
        node->model = model->model;
        node->scale = {1.0f, 1.0f, 1.0f};
        node->rotation[0] = tw->rotation.x;
        node->rotation[1] = tw->rotation.y;
        node->rotation[2] = tw->rotation.z;
        node->position = tw->position;
        RegisterDynamicCollision(0x10, task, node);
        tw->objectPtr = node;
    } else if (node != nullptr) {
        FreeDynamicObject(node);
    }
    task->destructor = PatrolCarDestructor;
    flareScale = 0.2f;
    tw->scale.x = 0.0f;
    task->exec = PatrolCarExec;
}

void PatrolCarDestructor(Task* task) {
    if (auto* node = static_cast<ObjectNode*>(task->work->objectPtr)) {
        UnregisterDynamicCollision(task, node);
        FreeDynamicObject(node);
        task->work->objectPtr = nullptr;
    }
}

void PatrolCarExec(Task* task) {
    TaskWork* tw = task->work;
    const auto* node = static_cast<const ObjectNode*>(tw->objectPtr);
    const auto* model = node != nullptr ? static_cast<const Model*>(node->model) : nullptr;
    const float radius = (model != nullptr ? model->radius : 0.0f) + 20.0f;
    if (IsMurkoPlayerInSphere(&tw->position, radius))
        tw->flags |= kPlayerNear;
    else
        tw->flags &= static_cast<uint16_t>(~kPlayerNear);
    const Action* car = Murko0Data.car;
    const float frames = car != nullptr && car->motion != nullptr ? static_cast<float>(car->motion->frameCount) : 0.0f;
    tw->scale.x += kCarFrameStep;
    if (frames > 0.0f && tw->scale.x >= frames) tw->scale.x -= frames;
    tw->rotation.z += kSirenStep;
    PatrolCarDisplay(task);
}

void PatrolCarDisplay(Task* task) {
    if (LogicPassesLeft != 0 || GetCameraModeNumber() == kCarChaseCamera) return;
    TaskWork* tw = task->work;
    if (Murko0Data.car != nullptr) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
        DrawAction(Murko0Data.car, tw->scale.x);
        kvPopMatrix1();
    }
    PatrolCarHeadlights(tw);
    PatrolCarSirenLights(tw);
    ResetMaterial();
}

void PatrolCarHeadlights(TaskWork* car) {
    if (CameraView == nullptr) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    const Vec3 toCamera = Unit(Sub(CameraView->position, car->position));
    for (int i = 0; i < 2; ++i) {
        const Vec3 facing = TurnY(Unit(kHeadlights[i].facing), car->rotation.y);
        const float d = Dot(facing, toCamera);
        float b = 0.0f;
        if (d >= 0.0f) {
            const float t = i == 0 ? (d - 0.5f) * 2.0f : (d - 0.2f) * 1.25f;
            b = t * t * t + 0.1f;
        }
        const Vec3 at = TurnY(kHeadlights[i].point, car->rotation.y);
        DrawFlare({car->position.x + at.x, car->position.y + at.y, car->position.z + at.z}, 16.0f, b * 2.5f,
                  {b, 1.0f, 1.0f, 0.95f}, false);
    }
    const ColorF white{1.0f, 1.0f, 1.0f, 1.0f};
    ApplyMaterialColor(&white);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

void PatrolCarSirenLights(TaskWork* car) {
    if (CameraView == nullptr) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::InvSrcColor);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    const Vec3 toCamera = Unit(Sub(CameraView->position, car->position));
    for (const Siren& s : kSirens) {
        const Vec3 facing = TurnY(TurnY({1.0f, 0.0f, 0.0f}, car->rotation.z + s.angle), car->rotation.y);
        const float d = std::fabs(Dot(facing, toCamera));
        const float b = d * d * d + 0.3f;
        const Vec3 at = TurnY(s.point, car->rotation.y);
        DrawFlare({car->position.x + at.x, car->position.y + at.y, car->position.z + at.z}, 6.0f, b * 0.6f,
                  {b, s.r, s.g, s.b}, true);
    }
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

// ---- helicopter ----

void HelicopterMain(Task* task) {
    TaskWork* tw = task->work;
    tw->workHalvesB[0] = 0;
    tw->workHalvesB[1] = static_cast<uint16_t>((Random01() + 1.0f) * 0.5f * 256.0f);
    tw->objectFloat = 0.0f;
    task->destructor = NullFunction;
    task->exec = HelicopterExec;
}

void HelicopterExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    ClearObjectHitFlags(tw, nullptr);
    if (!EV_IsThreadActive()) PlaySoundWithinRadius(kRotorSound, task, 1, 5, 10, 200.0f, tw);
    tw->objectFloat += 1.0f;
    if (tw->objectFloat >= 8.0f) tw->objectFloat -= 8.0f;
    tw->workHalvesB[0] = static_cast<uint16_t>(tw->workHalvesB[0] + tw->workHalvesB[1]);
    HelicopterDisplay(task);
}

void HelicopterDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    const ColorF white{1.0f, 1.0f, 1.0f, 1.0f};
    ApplyMaterialColor(&white);
    const Vec3 at{tw->position.x, tw->position.y + kvSin(tw->workHalvesB[0]) * 10.0f, tw->position.z};
    if (Murko0Data.helicopter != nullptr) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, at.x, at.y, at.z);
        if (tw->rotation.z != 0) kvRotateZ(nullptr, tw->rotation.z);
        if (tw->rotation.x != 0) kvRotateX(nullptr, tw->rotation.x);
        if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
        DrawAction(Murko0Data.helicopter, tw->objectFloat);
        kvPopMatrix1();
    }
    Matrix m;
    kvLoadIdentity(&m);
    if (tw->rotation.y != 0) kvRotateY(&m, tw->rotation.y);
    kvRotateZ(&m, 10922);
    const Vec3 down{-1.0f, 0.0f, 0.0f};
    Vec3 beam;
    kvTransformVector(&m, &down, &beam);
    const Vec3 end{at.x + beam.x * kBeamLength, at.y + beam.y * kBeamLength, at.z + beam.z * kBeamLength};
    DrawCameraFacingBeam(&at, &end);
    ResetMaterial();
}

// ---- static pieces ----

void GrasObjectMain(Task* task) {
    // "O GRAS0" to "O GRAS3" keep the arena's nodes 66 to 69; the land draws them.
    TaskWork* tw = task->work;
    const int piece = tw->objectBytes[0];
    tw->objectPtr = Murko0LandNode(66 + (piece & 3));
    task->exec = NullFunction;
    task->display = NullFunction;
}
