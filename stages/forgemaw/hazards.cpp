/*
 * Runs four stage objects: a swinging hammer that knocks players away, a bobbing, spinning thorn
 * ball, a crate sized from its set data, and a solid step. Their Main functions end the task when
 * out of range, let Start install the collision shapes and display on the first pass, then draw
 * and register collision on that pass and each later one. The hammer and the thorn also advance
 * their motion before drawing. BuildHazardModels fills the shared model set, and the draw
 * functions do nothing while their model is null.
 */
#include "stages/forgemaw/hazards.h"

#include <algorithm>

#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "stages/forgemaw/drums.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

HazardModelSet HazardModels{};

namespace {

// Squared, so the objects live within 500 units.
constexpr float kRangeSq = 250000.0f;
constexpr uint8_t kSolidKind = 4;
constexpr CollisionEntry kHammerShapes[2] = {
    {0, kShapeCapsule, 0x77, 0, 0, {0.0f, -69.0f, 0.0f}, 17.0f, 16.5f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeCapsule, 0x77, 0, 0, {0.0f, -26.5f, 0.0f}, 4.8f, 21.7f, 0.0f, 0, {0, 0, 0}},
};
// The order matters: HangingThornMain moves entries 1 to 3 by index with the bob, while entry 0
// stays put.
constexpr CollisionEntry kThornShapes[4] = {
    {0, kShapeUprightCylinder, 0x77, 0, 0, {0.0f, -35.0f, 0.0f}, 15.2f, 38.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeOrientedCylinder, 0x77, 0, 0, {0.0f, -147.0f, 0.0f}, 12.3f, 18.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0, 0, {23.0f, -128.5f, 0.0f}, 8.0f, 22.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeUprightCylinder, 0x77, 0, 0, {-23.0f, -128.5f, 0.0f}, 8.0f, 22.0f, 0.0f, 0, {0, 0, 0}},
};
constexpr CollisionEntry kContainerBox = {
    0, kShapeBox, 0x77, 0, 0, {0.0f, 6.0f, 0.0f}, 6.0f, 6.0f, 8.0f, 0, {0, 0, 0}};
constexpr CollisionEntry kStepBox = {
    0, kShapeBox, 0x77, 0, 0, {0.0f, -25.5f, 0.0f}, 35.0f, 25.5f, 100.0f, 0, {0, 0, 0}};
constexpr float kHammerRadius = 100.0f, kThornRadius = 200.0f;
// Heights of the ball and its side spikes at bob 0, matching the centres in kThornShapes.
constexpr float kThornBall = -147.0f, kThornSides = -128.5f;

// Phase and Spin name the same halfword. The hammer uses it as its swing phase and the thorn as
// its roll, so one task must not use both.
uint16_t& Phase(TaskWork* tw) { return tw->workHalvesA[0]; }
uint16_t& Spin(TaskWork* tw) { return tw->workHalvesA[0]; }
uint16_t& BobPhase(TaskWork* tw) { return tw->objectHalves[0]; }
float& Bob(TaskWork* tw) { return tw->workFloatB; }
float& Size(TaskWork* tw) { return tw->workFloatA; }

void DrawHammer(Task* task) {
    if (LogicPassesLeft != 0 || HazardModels.hammer == nullptr) return;
    const TaskWork* tw = task->work;
    PushYawPlace(tw);
    // The frame is drawn before the swing is applied, so it stays still while the hammer turns
    // under it.
    DrawObject(HazardModels.hammerFrame);
    kvRotateX(nullptr, tw->rotation.x);
    DrawObject(HazardModels.hammer);
    kvPopMatrix1();
}

void DrawThorn(Task* task) {
    if (LogicPassesLeft != 0 || HazardModels.thornMount == nullptr) return;
    TaskWork* tw = task->work;
    PushYawPlace(tw);
    DrawObject(HazardModels.thornMount);
    // The offsets add up: the mount stays fixed, the chain moves by the bob, and the ball hangs
    // 147 below that. The spin comes last, so it turns the ball about its own centre.
    kvTranslate(nullptr, 0.0f, Bob(tw), 0.0f);
    DrawObject(HazardModels.thornChain);
    kvTranslate(nullptr, 0.0f, kThornBall, 0.0f);
    kvRotateX(nullptr, Spin(tw));
    DrawObject(HazardModels.thornBall);
    kvPopMatrix1();
}

void DrawContainer(Task* task) {
    if (LogicPassesLeft != 0 || HazardModels.container == nullptr) return;
    TaskWork* tw = task->work;
    PushYawPlace(tw);
    kvScale(nullptr, Size(tw), Size(tw), Size(tw));
    DrawObject(HazardModels.container);
    kvPopMatrix1();
}

void DrawStep(Task* task) {
    if (LogicPassesLeft != 0 || HazardModels.step == nullptr) return;
    PushYawPlace(task->work);
    DrawObject(HazardModels.step);
    kvPopMatrix1();
}

// The hammer's knock: along its own z, turned by its yaw and its swing.
Vec3 KnockVector(const TaskWork* tw, float speed) {
    Matrix m;
    kvLoadIdentity(&m);
    kvRotateY(&m, tw->rotation.y);
    kvRotateX(&m, tw->rotation.x);
    const Vec3 along{0.0f, 0.0f, speed}, origin{};
    Vec3 a{}, b{};
    kvTransformPoint(&m, &along, &a);
    kvTransformPoint(&m, &origin, &b);
    // Subtracting the transformed origin leaves a pure direction scaled by speed, whatever
    // translation the matrix holds.
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// The cooldown runs down by one each pass, touching or not, so a player who stays in contact is
// knocked again only after it reaches 0.
void KnockAway(TaskWork* tw) {
    int16_t& cooldown = tw->spareHalf;
    ResetCollisionQueryCursor();
    const TaskWork* hit = IsCollisionHit(tw) != 0 ? GetHitPlayerWork(tw) : nullptr;
    if (hit == nullptr || cooldown != 0) {
        if (cooldown > 0) --cooldown;
        return;
    }
    cooldown = kHammerCooldown;
    const Vec3 v = KnockVector(tw, HammerKnockSpeed(Phase(tw), tw->scale.x));
    for (int slot = 0; slot < kPlayerSlotCount; ++slot)
        if (PlayerTaskWorks[slot] == hit) SetPlayerVelocity(static_cast<uint8_t>(slot), v.x, v.y, v.z);
}

// Returns true only on the pass that finds mode 0, which lets callers do their one-time sizing
// after the shapes are installed.
bool Start(Task* task, const CollisionEntry* shapes, uint32_t count, void (*display)(Task*)) {
    TaskWork* tw = task->work;
    if (tw->mode != 0) return false;
    InitCollision(task, shapes, count, kSolidKind);
    task->display = display;
    tw->mode = 1;
    return true;
}

} // namespace

float HammerKnockSpeed(int32_t phase, float step) {
    // Follows the cosine of the swing's sine: strongest at phase 0 as the hammer passes the
    // bottom, zero at phase 16384 where it turns back, and reversed at 32768.
    return kvCos(phase) * (step * kAngleUnitRadians) * -kHammerHeadRadius;
}

int32_t HammerCooldown(const TaskWork* hammer) { return hammer->spareHalf; }
float ThornBobOffset(const TaskWork* thorn) { return thorn->workFloatB; }

float ContainerSize(float scaleX) { return std::clamp(scaleX * 0.1f, kContainerSmallest, kContainerLargest); }

// A hammer of step 0 hangs still and knocks nothing away: its knock speed
// goes with its step.
void FactoryHammerMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kRangeSq)) return;
    TaskWork* tw = task->work;
    if (Start(task, kHammerShapes, 2, DrawHammer)) {
        if (tw->collision != nullptr) tw->collision->radius = kHammerRadius;
    } else {
        // Runs before the phase advances, so the knock uses the angle the shapes were last
        // registered with. The first pass skips it, having registered nothing yet.
        KnockAway(tw);
    }
    // Going through int32_t makes the phase wrap in both directions: 65000 plus a step of 1000
    // gives 66000, stored as 464. Fractions are dropped on each pass.
    Phase(tw) = static_cast<uint16_t>(static_cast<int32_t>(static_cast<float>(Phase(tw)) + tw->scale.x));
    tw->rotation.x = static_cast<int32_t>(kvSin(Phase(tw)) * kHammerSwing);
    DrawHammer(task);
    RegisterCollision(tw);
}

void HangingThornMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kRangeSq)) return;
    TaskWork* tw = task->work;
    if (Start(task, kThornShapes, 4, DrawThorn) && tw->collision != nullptr) tw->collision->radius = kThornRadius;
    BobPhase(tw) = static_cast<uint16_t>(BobPhase(tw) + kThornBobStep);
    Spin(tw) = static_cast<uint16_t>(Spin(tw) + kThornSpinStep);
    // Adding 1 keeps the bob between 0 and twice kThornBob, never below 0.
    Bob(tw) = (kvSin(BobPhase(tw)) + 1.0f) * kThornBob;
    // The count check guards the fixed indexes below, which keep the solid shapes level with the
    // drawn ball.
    if (tw->collision != nullptr && tw->collision->entryCount == 4) {
        tw->collision->entries[1].centre.y = Bob(tw) + kThornBall;
        tw->collision->entries[2].centre.y = Bob(tw) + kThornSides;
        tw->collision->entries[3].centre.y = Bob(tw) + kThornSides;
    }
    DrawThorn(task);
    RegisterCollision(tw);
}

void FactoryContainerMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kRangeSq)) return;
    TaskWork* tw = task->work;
    if (Start(task, &kContainerBox, 1, DrawContainer)) {
        // The size is read once, so later changes to scale.x have no effect. The box's centre
        // height equals its half height, which keeps its bottom at the object's place; at size 1
        // the radius is 40.
        const float s = Size(tw) = ContainerSize(tw->scale.x);
        if (tw->collision != nullptr && tw->collision->entries != nullptr) {
            CollisionEntry& box = tw->collision->entries[0];
            box.centre = {0.0f, 6.0f * s, 0.0f};
            box.a = 6.0f * s;
            box.b = 6.0f * s;
            box.c = 8.0f * s;
            tw->collision->radius = (s + 1.0f) * 20.0f;
        }
    }
    DrawContainer(task);
    RegisterCollision(tw);
}

void FactoryStepMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kRangeSq)) return;
    Start(task, &kStepBox, 1, DrawStep);
    DrawStep(task);
    RegisterCollision(task->work);
}

// Stand-ins: the hammer's frame a beam over it, the hammer a shaft and a
// head 69 below its pivot; the thorn's mount, its chain and a spiked ball
// with two side spikes; the container a crate of size 1; the step a block
// under its place.
void BuildHazardModels() {
    using stand_in::Extent;
    HazardModels.hammerFrame = stand_in::BoxNode(Extent{{0.0f, 4.0f, 0.0f}, {30.0f, 4.0f, 6.0f}}, 0xFF505860);
    ObjectNode* shaft = stand_in::BoxNode(Extent{{0.0f, -26.5f, 0.0f}, {3.0f, 26.5f, 3.0f}}, 0xFF808890);
    ObjectNode* head = stand_in::BoxNode(Extent{{0.0f, -69.0f, 0.0f}, {24.0f, 16.0f, 16.0f}}, 0xFFA04030);
    // HazardModels keeps only the shaft, so the head is reached through this link.
    shaft->sibling = head;
    HazardModels.hammer = shaft;
    HazardModels.thornMount = stand_in::BoxNode(Extent{{0.0f, 3.0f, 0.0f}, {16.0f, 3.0f, 16.0f}}, 0xFF505860);
    HazardModels.thornChain = stand_in::BoxNode(Extent{{0.0f, -70.0f, 0.0f}, {2.0f, 70.0f, 2.0f}}, 0xFF909090);
    ObjectNode* ball = stand_in::BoxNode(Extent{{0.0f, 0.0f, 0.0f}, {12.0f, 12.0f, 12.0f}}, 0xFF704030);
    // With no spin, 18.5 above the ball's centre at -147 puts the spikes at -128.5, the height of
    // the side shapes.
    ObjectNode* spikes = stand_in::BoxNode(Extent{{0.0f, 18.5f, 0.0f}, {31.0f, 3.0f, 3.0f}}, 0xFFC0C0C8);
    ball->sibling = spikes;
    HazardModels.thornBall = ball;
    HazardModels.container = stand_in::BoxNode(Extent{{0.0f, 6.0f, 0.0f}, {6.0f, 6.0f, 8.0f}}, 0xFF2F7040);
    // Same centre and half sizes as kStepBox, with the top face level with the object's place.
    HazardModels.step = stand_in::BoxNode(Extent{{0.0f, -25.5f, 0.0f}, {35.0f, 25.5f, 100.0f}}, 0xFF707060);
}
