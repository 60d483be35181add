/*
 * Drives four kinds of placed objects: two that draw a model and two that only register a hurting
 * sphere. A kind's Main function sets up its work and collision, then replaces task->exec, so the
 * matching Exec runs on later passes. Exec repeats the squared range test and returns before
 * touching the work if the task was killed. The two drawn kinds call their Display from Exec
 * before stepping their animation. Their models come from global pointers that the Build functions
 * fill, and a null pointer means nothing is drawn.
 */
#include "stages/jackorra/hall_signs.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "objects/effects/sprite_spawners.h"
#include "player/collision/collision_info.h"
#include "stages/jackorra/jackorra.h"

ObjectNode* HallCrystalModel = nullptr;

namespace {

constexpr uint8_t kKindCollision = 4;
// The centre lies one radius above the object's position, so the sphere spans heights 0 to 20 and
// its bottom touches the origin.
const CollisionEntry kCrystalSphere = {0, kShapeSphere, 0x77, 0, 0, {0, 10.0f, 0}, 10.0f, 0, 0, 0, {0, 0, 0}};

// Its spin in the object word's low half, its seen passes in word A's.
uint16_t& Spin(TaskWork* tw) { return tw->objectHalves[0]; }
uint16_t& Passes(TaskWork* tw) { return tw->workHalvesA[0]; }

} // namespace

uint16_t HallCrystalSpin(const TaskWork* tw) { return tw->objectHalves[0]; }
uint16_t HallCrystalPasses(const TaskWork* tw) { return tw->workHalvesA[0]; }

void HallCrystalMain(Task* task) {
    // The range is a squared distance: 360010 is about 600 units.
    if (KillIfOutOfRangeSq(task, kCrystalRangeSq)) return;
    TaskWork* tw = task->work;
    // Only yaw survives from the placement, since the display turns the crystal about Y alone.
    tw->rotation.x = tw->rotation.z = 0;
    InitCollision(task, &kCrystalSphere, 1, kKindCollision);
    Spin(tw) = 0;
    Passes(tw) = 0;
    tw->mode = 0;
    task->exec = HallCrystalExec;
    task->display = HallCrystalDisplay;
    task->destructor = NullFunction;
}

// Out of view it stands still, and is not solid.
void HallCrystalExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kCrystalRangeSq)) return;
    TaskWork* tw = task->work;
    if (CheckObjectVisible(&tw->position, kCrystalSeen) == 0) return;
    // Drawn before the spin steps, so the first visible pass shows the crystal at its placed yaw.
    HallCrystalDisplay(task);
    // The 16-bit cast makes the spin wrap at a full turn of 65536. At 336 a pass, one turn takes
    // about 195 visible passes.
    Spin(tw) = static_cast<uint16_t>(Spin(tw) + kCrystalSpin);
    RegisterCollision(tw);
    // The count stops at 0xFFFF instead of wrapping, so a crystal seen for long never looks newly
    // seen.
    if (Passes(tw) != 0xFFFF) ++Passes(tw);
}

void HallCrystalDisplay(Task* task) {
    const TaskWork* tw = task->work;
    // While logic passes remain, only the drawing is skipped; the caller still advances the spin
    // and registers the collision.
    if (LogicPassesLeft != 0 || HallCrystalModel == nullptr) return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // Spin and placed yaw add up and wrap to 16 bits: 60000 + 6000 = 66000 becomes 464.
    const Angle turn = (HallCrystalSpin(tw) + tw->rotation.y) & 0xFFFF;
    if (turn) kvRotateY(nullptr, turn);
    DrawObjectCulled(HallCrystalModel, 1.0f);
    kvPopMatrix1();
}

// A pale blue stone standing on its point.
void BuildHallCrystalModel() {
    ObjectNode* body = stand_in::BoxNode(stand_in::Extent{{0, 10.0f, 0}, {5.0f, 10.0f, 5.0f}}, 0xFFA0E0FF);
    // 8192 is an eighth of the 65536-unit turn, or 45 degrees.
    body->rotation[1] = 8192;
    HallCrystalModel = body;
}

// Fill this before any lamp starts. SlotLampMain copies the pointer into the lamp's work once, so
// a lamp started earlier keeps null and stays undrawn.
Action* SlotLampActions[kSlotLampColours] = {};

namespace {

const CollisionEntry kSlotLampSphere = {0, kShapeSphere, 0x77, 0, 0, {0, 4.0f, 0}, 8.0f, 0, 0, 0, {0, 0, 0}};

// The lamp's frame in the object word, its action in word A.
float& LampFrame(TaskWork* tw) { return tw->objectFloat; }
const Action* LampAction(const TaskWork* tw) { return static_cast<const Action*>(tw->workPtrA); }

} // namespace

float SlotLampFrame(const TaskWork* tw) { return tw->objectFloat; }

// Colour picks the entry of SlotLampActions and must lie in 0 to 3. It matters only here; all
// colours share the same Exec and Display.
template <int Colour>
void SlotLampMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kSlotLampRangeSq)) return;
    TaskWork* tw = task->work;
    InitCollision(task, &kSlotLampSphere, 1, kKindCollision);
    LampFrame(tw) = 0.0f;
    tw->workPtrA = SlotLampActions[Colour];
    task->exec = SlotLampExec;
    task->display = SlotLampDisplay;
    task->destructor = NullFunction;
}
// The header only declares the template, so other sources can link only to the colours
// instantiated here. A new colour needs its own line.
template void SlotLampMain<0>(Task*);
template void SlotLampMain<1>(Task*);
template void SlotLampMain<2>(Task*);
template void SlotLampMain<3>(Task*);

// The frame starts again once it reaches the motion's last frame.
void SlotLampExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kSlotLampRangeSq)) return;
    TaskWork* tw = task->work;
    const Action* action = LampAction(tw);
    // A lamp without an action or motion still counts frames, using the default length of 30.
    const uint32_t frames = action != nullptr && action->motion != nullptr ? action->motion->frameCount : kSlotLampFrames;
    // With 30 frames the reset comes at 29, so at speed 1 this function draws frames 0 to 28 and
    // then 0 again. Any overshoot is dropped, not carried over. Converting to float before
    // subtracting keeps a frame count of 0 from wrapping to a huge unsigned value.
    if (LampFrame(tw) >= static_cast<float>(frames) - 1.0f) LampFrame(tw) = 0.0f;
    SlotLampDisplay(task);
    // Unlike the crystal, the lamp stays solid and keeps counting frames while out of view.
    RegisterCollision(tw);
    // scale.y is the speed in frames per pass, not a size: 0.5 halves the blink rate and 0 holds
    // the frame.
    LampFrame(tw) += tw->scale.y;
}

void SlotLampDisplay(Task* task) {
    const TaskWork* tw = task->work;
    const Action* action = LampAction(tw);
    if (LogicPassesLeft != 0 || action == nullptr || CheckObjectVisible(&tw->position, kSlotLampSeen) == 0) return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // Keep the order Z, X, Y: rotations do not commute, so a lamp with more than one angle set
    // would lean differently.
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    LateDrawAction(action, SlotLampFrame(tw), 4);
    kvPopMatrix1();
}

// A round lamp of its colour on a short post.
void BuildSlotLampModels() {
    // The order must match the Colour argument of SlotLampMain: blue, green, red, yellow.
    const uint32_t colours[kSlotLampColours] = {0xFF3060FF, 0xFF30E040, 0xFFFF3030, 0xFFFFE030};
    for (int c = 0; c < kSlotLampColours; ++c) {
        ObjectNode* lamp = stand_in::Group({stand_in::BoxNode(stand_in::Sphere({0, 6.0f, 0}, 6.0f), colours[c]),
                                            stand_in::BoxNode({{0, 0.5f, 0}, {2.0f, 0.5f, 2.0f}}, 0xFF404040)});
        SlotLampActions[c] = stand_in::Held(lamp, kSlotLampFrames);
    }
}

namespace {

// The hurting sphere: attribute bits 0x07 and its per-frame bits 0x2B.
CollisionEntry HurtSphere(float radius) {
    return {0, kShapeSphere, 0x07, 0x2B, 0x400, {0, 0, 0}, radius, 0, 0, 0, {0, 0, 0}};
}

uint16_t& JetPasses(TaskWork* tw) { return tw->workHalvesA[0]; }

} // namespace

uint16_t ParticleJetPasses(const TaskWork* tw) { return tw->workHalvesA[0]; }

// scale holds a velocity in the object's own axes. Its x and z parts are turned by the yaw, while
// y passes through unchanged. The spread is added after the turn, along the world axes.
Vec3 ParticleJetVelocity(const TaskWork* tw, const float (&spread)[3]) {
    const ObjectYaw yaw(tw->rotation.y);
    const Vec3 x = yaw.XDirection(), z = yaw.ZDirection();
    const Vec3 v{tw->scale.x * x.x + tw->scale.z * z.x, tw->scale.y, tw->scale.x * x.z + tw->scale.z * z.z};
    // Maps a spread of 0 to 1 onto -0.1 to 0.1: 0.5 adds nothing, and 0.75 adds 0.05.
    return {v.x + (2.0f * spread[0] - 1.0f) * kJetSpread, v.y + (2.0f * spread[1] - 1.0f) * kJetSpread,
            v.z + (2.0f * spread[2] - 1.0f) * kJetSpread};
}

void ParticleJetMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kJetRangeSq)) return;
    JetPasses(task->work) = 0;
    const CollisionEntry sphere = HurtSphere(kJetRadius);
    InitCollision(task, &sphere, 1, kKindCollision);
    task->exec = ParticleJetExec;
    task->display = nullptr;
    task->destructor = NullFunction;
}

void ParticleJetExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kJetRangeSq)) return;
    TaskWork* tw = task->work;
    if (Random01() <= kJetChance) {
        // A braced list is evaluated left to right, so the random numbers go to x, y and z in that
        // order. A pass that blows a particle draws four numbers here, any other pass one, which
        // shifts whatever shares the sequence.
        const float spread[3] = {Random01(), Random01(), Random01()};
        SpriteFxParams p{5.0f, 0.03f, 0.13f, 0.1f, 0.08f, tw->position, ParticleJetVelocity(tw, spread), 1.0f, 1.0f, 1.0f, 1.0f};
        SpawnSpriteFxTumbleGFromDesc(&p);
    }
    // Counts each pass, with or without a particle, and wraps from 65535 to 0.
    ++JetPasses(tw);
    RegisterCollision(tw);
}

void HurtSphereMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kHurtSphereRangeSq)) return;
    // The absolute value lets a negative parameter serve as a size: -12 gives a radius of 12. It
    // is read only here, so changing scale.x later does not resize the sphere.
    const CollisionEntry sphere = HurtSphere(std::fabs(task->work->scale.x));
    InitCollision(task, &sphere, 1, kKindCollision);
    task->exec = HurtSphereExec;
    task->display = nullptr;
    task->destructor = NullFunction;
}

void HurtSphereExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kHurtSphereRangeSq)) return;
    RegisterCollision(task->work);
}
