/*
 * Runs the factory's fans, floating platforms, fixed machines and light fittings, plus a spinning
 * blade used as decoration. Each main first drops its object when it is out of range; those that
 * need setting up do so once, while the mode is 0, then move, draw and, if solid, register their
 * collision again every pass. The fan acts on player 0 by a request, while the platform carries
 * its riders by publishing how far it moved. Drawing is skipped while logic passes remain, but
 * motion still advances.
 */
#include "stages/forgemaw/fans.h"

#include <algorithm>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "stages/forgemaw/drums.h"
#include "objects/common/switches.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/dynamic_objects.h"
#include "stages/common/platform_carry.h"

FanModelSet FanModels{};
// Shared by the intake, the outlet and the boxed fitting, so resizing it changes all three.
// Centred 6 up with a half height of 6, it stands on the object's place and reaches 12 above it.
const CollisionEntry FactoryMachineBox = {
    0, kShapeBox, 0x77, 0, 0, {0.0f, 6.0f, 0.0f}, 6.0f, 6.0f, 8.0f, 0, {0, 0, 0}};
ObjectNode* FanBladeModel = nullptr;
ObjectNode* LightFittingModels[2] = {};

namespace {

constexpr float kFanRangeSq = 250000.0f;
constexpr uint8_t kSolidKind = 4;
constexpr CollisionEntry kFanShape = {
    0, kShapeUprightCylinder, 0x77, 0, 0, {0.0f, 0.0f, 0.0f}, 17.0f, 1.5f, 0.0f, 0, {0, 0, 0}};
constexpr uint32_t kPlatformLandFlags = 0x8000000;

float& Frame(TaskWork* tw) { return tw->workFloatA; }

void DrawFan(Task* task) {
    if (LogicPassesLeft != 0 || FanModels.base == nullptr) return;
    TaskWork* tw = task->work;
    PushYawPlace(tw);
    DrawObject(FanModels.base);
    // The blades turn a full turn over the fan's twenty frames.
    kvRotateY(nullptr, static_cast<int32_t>(Frame(tw) * 65536.0f / kFanFrames));
    DrawObject(FanModels.blades);
    kvPopMatrix1();
}

void DrawMachine(const TaskWork* tw, ObjectNode* model) {
    if (LogicPassesLeft != 0 || model == nullptr) return;
    PushYawPlace(tw);
    DrawObject(model);
    kvPopMatrix1();
}

void DrawIntake(Task* task) { DrawMachine(task->work, FanModels.intake); }
void DrawOutlet(Task* task) { DrawMachine(task->work, FanModels.outlet); }

void DrawPlatform(Task* task) { DrawMachine(task->work, FanModels.platform); }

// Reads through smallWork without a test, so the task must have its small block before its first
// pass.
FloatingPlatformWork* PlatformOf(Task* task) { return task->smallWork->As<FloatingPlatformWork>(); }

ObjectNode* GroundNode(const TaskWork* tw) { return static_cast<ObjectNode*>(tw->workPtrB); }

void StartPlatform(Task* task) {
    TaskWork* tw = task->work;
    // The placed point must be saved before the first move, because every later position is worked
    // out from it.
    PlatformOf(task)->start = tw->position;
    if (ObjectNode* node = NewDynamicNodeFrom(FanModels.platform, tw, {~0u, true, false})) {
        tw->workPtrB = node;
        RegisterDynamicCollision(kPlatformLandFlags, task, node);
    }
    task->display = DrawPlatform;
    task->destructor = ReleaseDynamicObject10A;
    tw->mode = 1;
}

// Setting the mode to 1 keeps the callers from setting the machine up again on later passes.
void StartMachine(Task* task, void (*display)(Task*)) {
    InitCollision(task, &FactoryMachineBox, 1, kSolidKind);
    task->display = display;
    task->work->mode = 1;
}

} // namespace

// The fade also works just under the fan: 2 below gives 0.64, 10 above gives 0.4. From 30 up the
// result is held at 0, as the plain formula would turn negative and push the player down.
float FanLiftAt(float heightOverFan) {
    if (heightOverFan <= -kFanBelow) return 0.0f;
    return std::max(0.0f, kFanLift - heightOverFan * kFanLiftFade);
}

float FanFrame(const TaskWork* tw) { return tw->workFloatA; }

// Player 0 in the column over the fan (above its height less 3, nearer its
// axis than 24) is lifted, 0.6 at the fan's height and less by 0.02 for
// every unit over it.
void FactoryFanMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kFanRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        InitCollision(task, &kFanShape, 1, kSolidKind);
        task->display = DrawFan;
        tw->mode = 1;
    }
    if (const TaskWork* p = PlayerTaskWorks[0]; p != nullptr) {
        const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
        const float over = p->position.y - tw->position.y;
        if (over > -kFanBelow && dx * dx + dz * dz < kFanColumnSq) {
            RequestPlayerAction11(0, 0.0f, FanLiftAt(over), 0.0f);
            // The sound starts only on frame 0, so it repeats every twenty passes while the player
            // is in the column; one who enters in mid-turn hears it at the next wrap.
            if (Frame(tw) == 0.0f) PlaySoundEx(kFanSound, tw, 1, 0, 20, tw);
        }
    }
    Frame(tw) += 1.0f;
    if (Frame(tw) >= static_cast<float>(kFanFrames)) Frame(tw) = 0.0f;
    DrawFan(task);
    RegisterCollision(tw);
}

// It bobs by scale y and sways along its facing by scale z as its phase
// (x rotation) steps by its z rotation; whoever stands on it moves with it.
void FactoryFloatingPlatformMain(Task* task) {
    if (IsOutOfCameraRangeDefault(task)) {
        // Only the exec is swapped here; the task is destroyed when DestroyTask runs in its place.
        task->exec = DestroyTask;
        return;
    }
    TaskWork* tw = task->work;
    if (tw->mode == 0) StartPlatform(task);
    const Vec3 start = PlatformOf(task)->start;
    const Vec3 old = tw->position;
    // The x rotation is a phase and the z rotation its step, not tilts, which is why the platform
    // is drawn with its yaw alone. The mask wraps the phase at a full turn: a step of 256 gives a
    // cycle of 256 passes.
    tw->rotation.x = (tw->rotation.x + tw->rotation.z) & 0xFFFF;
    const float s = kvSin(tw->rotation.x);
    const Vec3 facing = ObjectYaw(tw->rotation.y).ZDirection();
    // Both offsets use the same sine, so the platform swings along a straight line through its
    // start. Working from the start and not from the last position keeps rounding errors from
    // adding up.
    tw->position = {start.x + facing.x * s * tw->scale.z, start.y + s * tw->scale.y,
                    start.z + facing.z * s * tw->scale.z};
    // Riders need the step made in this pass, not the offset from the start, so the old position
    // is read before the new one is written.
    PublishPlatformMove(task, {tw->position.x - old.x, tw->position.y - old.y, tw->position.z - old.z});
    tw->flags |= kTaskDynamicCollision;
    if (ObjectNode* node = GroundNode(tw); node != nullptr) node->position = tw->position;
    DrawPlatform(task);
}

void IntakeMain(Task* task) {
    if (IsOutOfCameraRangeDefault(task)) {
        task->exec = DestroyTask;
        return;
    }
    if (task->work->mode == 0) StartMachine(task, DrawIntake);
    DrawIntake(task);
    RegisterCollision(task->work);
}

void OutletMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kFanRangeSq)) return;
    if (task->work->mode == 0) StartMachine(task, DrawOutlet);
    DrawOutlet(task);
    RegisterCollision(task->work);
}

namespace {

// PushYawPlace has already turned about y; x and then z follow, and changing that order would tilt
// a fitting differently.
void DrawFitting(const TaskWork* tw, ObjectNode* model) {
    if (LogicPassesLeft != 0 || model == nullptr) return;
    PushYawPlace(tw);
    kvRotateX(nullptr, tw->rotation.x);
    kvRotateZ(nullptr, tw->rotation.z);
    DrawObject(model);
    kvPopMatrix1();
}

void DrawBoxedFitting(Task* task) { DrawFitting(task->work, LightFittingModels[1]); }

} // namespace

// This fitting needs no set-up and has no collision, so it leaves the mode alone.
void LightFittingMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kFanRangeSq)) return;
    DrawFitting(task->work, LightFittingModels[0]);
}

void BoxedLightFittingMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kFanRangeSq)) return;
    if (task->work->mode == 0) StartMachine(task, DrawBoxedFitting);
    DrawBoxedFitting(task);
    RegisterCollision(task->work);
}

void FanBladeMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        // A scale left at 0 would flatten the blade to nothing, so it becomes 1. Negative scales
        // also fall below the limit and become 1, so a blade cannot be mirrored.
        const auto size = [](float s) { return s < kBladeSmallest ? 1.0f : s; };
        tw->scale = {size(tw->scale.x), size(tw->scale.y), size(tw->scale.z)};
        tw->mode = 1;
    }
    // The low 16 bits are read as signed, so 65336 turns the blade back by 200 a pass. The default
    // of 182 is about one degree, a full turn in some 360 passes.
    const int32_t spin = tw->rotation.x != 0 ? static_cast<int16_t>(tw->rotation.x & 0xFFFF) : kBladeSpin;
    tw->rotation.y = (tw->rotation.y + spin) & 0xFFFF;
    // The return comes after the spin step, so the blade turns at the same rate however many
    // passes go undrawn.
    if (LogicPassesLeft != 0 || FanBladeModel == nullptr) return;
    PushYawPlace(tw);
    kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.z);
    DrawObject(FanBladeModel);
    kvPopMatrix1();
}

// Stand-ins: the fan a grey ring of a base with four dark blades over it;
// the platform a pale deck; the intake and outlet boxes the size of their
// collision, blue and orange.
void BuildFactoryFanModels() {
    using stand_in::Extent;
    FanModels.base = stand_in::BoxNode(Extent{{0.0f, -1.0f, 0.0f}, {17.0f, 1.0f, 17.0f}}, 0xFF606870);
    // Two crossed slabs make the four blades. They span 0.2 to 0.8 in height, just clear of the
    // base, whose top is at 0.
    ObjectNode* a = stand_in::BoxNode(Extent{{0.0f, 0.5f, 0.0f}, {15.0f, 0.3f, 2.0f}}, 0xFF303438);
    ObjectNode* b = stand_in::BoxNode(Extent{{0.0f, 0.5f, 0.0f}, {2.0f, 0.3f, 15.0f}}, 0xFF303438);
    a->sibling = b;
    FanModels.blades = a;
    FanModels.platform = stand_in::GroundBoxNode(Extent{{0.0f, -2.0f, 0.0f}, {30.0f, 2.0f, 30.0f}}, 0xFFD8D8C8);
    FanModels.intake = stand_in::BoxNode(Extent{{0.0f, 6.0f, 0.0f}, {6.0f, 6.0f, 8.0f}}, 0xFF3050A0);
    ObjectNode* blade = stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {20.0f, 0.5f, 3.0f}}, 0xFF9098A0);
    ObjectNode* across = stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {3.0f, 0.5f, 20.0f}}, 0xFF9098A0);
    blade->sibling = across;
    FanBladeModel = blade;
    LightFittingModels[0] = stand_in::BoxNode(Extent{{0.0f, -2.0f, 0.0f}, {12.0f, 2.0f, 4.0f}}, 0xFFF0E8B0);
    LightFittingModels[1] = stand_in::BoxNode(Extent{{0.0f, 6.0f, 0.0f}, {6.0f, 6.0f, 8.0f}}, 0xFFE0E0A0);
    FanModels.outlet = stand_in::BoxNode(Extent{{0.0f, 6.0f, 0.0f}, {6.0f, 6.0f, 8.0f}}, 0xFFC07020);
}
