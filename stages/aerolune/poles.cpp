/*
 * Lets either player catch an upright pole, hang on it, be carried round by its spin and be thrown
 * clear when he leaves it. Each kind of pole has a setup routine that fills the catch cylinder and
 * hang radius in the motion work and the per-player hold state in the small work, then a run
 * routine that calls HangPoleExec on every pass it is in range. HangPoleExec first judges both
 * players, then carries, releases or catches them, in that order. The poles differ in their shape,
 * their spin and how they are drawn; the cylinder pole is a child that follows its parent.
 */
#include "stages/aerolune/poles.h"

#include <cmath>

#include "characters/frame/character_frame.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "player/land/land_table.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/aerolune/deck_parts.h"
#include "stages/common/dynamic_objects.h"
#include "stages/tidemarl/pose.h"

const PoleCylinder HangPoleCylinder = {0.0f, 0.0f, 0.0f, 48.0f, 50.0f};
// While this is null the pole is not drawn, but it can still be caught.
ObjectNode* HangPoleObject = nullptr;

namespace {

// Compared with a cosine: 0.5 is 60 degrees, so a player moving within 60 degrees of straight away
// from the pole is refused.
constexpr float kCatchLimit = 0.5f;
constexpr float kReleaseSpeed = 2.2f;

PoleSlots* SlotsOf(Task* task) { return task->smallWork->As<PoleSlots>(); }
const HeldPoleRecord* PoleOf(const Task* task) { return task->motionWork->As<HeldPoleRecord>(); }

// The heading from the pole to the player.
Heading AwayFromPole(const TaskWork* p, const Task* task) {
    const Vec3& c = task->work->position;
    return Heading::FromDirection(p->position.x - c.x, p->position.z - c.z);
}

// Clears the hold, starts the cooldown, then turns the player away from the pole and pushes him
// off level at 2.2, with no upward speed.
void Release(int slot, Task* task, PoleSlots* s) {
    TaskWork* p = PlayerTaskWorks[slot];
    s->held[slot] = 0;
    s->cooldown[slot] = kPoleReleaseCooldown;
    if (p == nullptr) return;
    const Heading away = AwayFromPole(p, task);
    SetPlayerYaw(static_cast<uint8_t>(slot), PlayerYaw::FromHeading(away));
    const Vec3 along = away.Direction();
    SetPlayerVelocity(static_cast<uint8_t>(slot), along.x * kReleaseSpeed, 0.0f, along.z * kReleaseSpeed);
}

// Whether the player comes at the pole: the direction from the pole to
// him against his horizontal heading.
int8_t CatchCandidate(int slot, Task* task) {
    // The result has three values: 1 may catch, -1 is inside but moving away, and 0 means no
    // player. HangPoleExec also uses 0 for outside the cylinder, and only 0 ends a hold, so -1
    // keeps a hanging player on.
    const TaskWork* p = PlayerTaskWorks[slot];
    const PlayerMotionWork* pm = PlayerMotion(PlayerMotionWorks[slot]);
    if (p == nullptr || pm == nullptr) return 0;
    float dx = p->position.x - task->work->position.x, dz = p->position.z - task->work->position.z;
    float vx = pm->velocity.x, vz = pm->velocity.z;
    const float d = std::sqrt(dx * dx + dz * dz), v = std::sqrt(vx * vx + vz * vz);
    // The guards avoid dividing by zero. A player standing still keeps a zero vector, which gives
    // a product of 0, below the limit, so he counts as a candidate.
    if (d > 0.0f) dx /= d, dz /= d;
    if (v > 0.0f) vx /= v, vz /= v;
    return dx * vx + dz * vz < kCatchLimit ? 1 : -1;
}

// Turns the player's offset by the spin and sets him back at the same distance r; his height is
// left alone.
void CarryRound(int slot, Task* task, int32_t spin) {
    TaskWork* p = PlayerTaskWorks[slot];
    if (p == nullptr) return;
    const Vec3& c = task->work->position;
    const float dx = p->position.x - c.x, dz = p->position.z - c.z, r = std::sqrt(dx * dx + dz * dz);
    // Carried round by the spin, he still faces the pole (his hang keeps
    // him a radius behind his facing).
    const Heading turned = AwayFromPole(p, task).Turned(spin);
    SetPlayerYaw(static_cast<uint8_t>(slot), PlayerYaw::FromHeading(turned.Reversed()));
    const Vec3 along = turned.Direction();
    p->position.x = c.x + along.x * r;
    p->position.z = c.z + along.z * r;
}

} // namespace

int32_t InPoleCylinder(int32_t slot, Task* task) {
    const TaskWork* p = PlayerTaskWorks[slot];
    const HeldPoleRecord* pole = PoleOf(task);
    if (p == nullptr || pole->cylinder == nullptr) return 0;
    const PoleCylinder& c = *pole->cylinder;
    const Vec3& o = task->work->position;
    const float dx = p->position.x - (o.x + c.x), dy = p->position.y - (o.y + c.y), dz = p->position.z - (o.z + c.z);
    // The height test is 10 units looser at each end than the cylinder, while the radius is exact.
    // For the hang pole that means less than 60 up or down and less than 48 sideways.
    return std::fabs(dy) < c.halfHeight + 10.0f && dx * dx + dz * dz < c.radius * c.radius ? 1 : 0;
}

void HangPoleExec(Task* task, int32_t spin) {
    PoleSlots* s = SlotsOf(task);
    TaskWork* tw = task->work;
    for (int slot = 0; slot < 2; ++slot) {
        s->candidate[slot] = 0;
        if (PlayerTaskWorks[slot] == nullptr) continue;
        // Counts down to 1 and rests there, so 1 means ready: 3 goes to 2, then 1, then 0 is put
        // back to 1. The count must start at 1 or more, since from 0 it would step past this test.
        if (--s->cooldown[slot] == 0) s->cooldown[slot] = 1;
        if (InPoleCylinder(slot, task) && s->cooldown[slot] == 1) s->candidate[slot] = CatchCandidate(slot, task);
    }
    RegisterCollision(tw);
    tw->flags &= static_cast<uint16_t>(~kWorkCollisionFlags);
    for (int slot = 0; slot < 2; ++slot) {
        if (PlayerTaskWorks[slot] == nullptr) continue;
        const PlayerWork* pw = PlayerWorks[slot];
        const bool stillHeld = pw != nullptr && pw->heldObject == task;
        // Carrying comes before releasing, so a player let go on this pass is pushed off from his
        // turned position.
        if (s->held[slot] && spin != 0) CarryRound(slot, task, spin);
        // A hold ends when he is out of the cylinder or when his own work no longer names this
        // pole as the held object. Release refills the cooldown that the catch below tests.
        if (s->held[slot] && (s->candidate[slot] == 0 || !stillHeld)) Release(slot, task, s);
        if (s->candidate[slot] == 1 && s->cooldown[slot] == 1 && !s->held[slot]) {
            // Later passes compare heldObject with this task, so the request must have taken
            // effect by the next pass or the pole lets go again.
            SetPlayerHeldObject(static_cast<uint8_t>(slot), task);
            // He faces the pole.
            const Heading toPole = AwayFromPole(PlayerTaskWorks[slot], task).Reversed();
            SetPlayerYaw(static_cast<uint8_t>(slot), PlayerYaw::FromHeading(toPole));
            s->held[slot] = 1;
        }
    }
}

namespace {

void DrawHangPole(Task* task) {
    // Returns before the pose is pushed, which keeps the matrix stack balanced with the pop at the
    // end.
    if (LogicPassesLeft != 0 || HangPoleObject == nullptr) return;
    SetStageObjectTexlist();
    PushObjectPose(task->work);
    DrawObjectCulled(HangPoleObject, 1.0f);
    kvPopMatrix1();
}

void HangPoleRun(Task* task) {
    if (PartOutOfRangeDefault(task)) return;
    HangPoleExec(task, 0);
    DrawHangPole(task);
}

} // namespace

void HangPoleMain(Task* task) {
    // The 48 and 50 repeat HangPoleCylinder; change both together, or the solid shape and the
    // catch area part.
    static const CollisionEntry kPole = {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 0, 0}, 48.0f, 50.0f, 0, 0, {0, 0, 0}};
    // Both works come from the flags in the kind's row. Without them no exec is set, and the pole
    // does nothing.
    if (task->motionWork == nullptr || task->smallWork == nullptr) return;
    *task->motionWork->As<HeldPoleRecord>() = {&HangPoleCylinder, kHangPoleRadius};
    *SlotsOf(task) = {{1, 1}, {0, 0}, {0, 0}};
    InitCollision(task, &kPole, 1, 4);
    task->display = DrawHangPole;
    task->exec = HangPoleRun;
    HangPoleRun(task);
}

// ---- the other poles: each a part of the table with a cylinder to catch ----

namespace {

constexpr int32_t kCylSPart = 17, kTankHosePart = 46, kTopPart = 9;
constexpr int32_t kHoseVariant = MotionVariant(kHoseMotionRow);
// A full turn is 65536, so -182 is about one degree backwards per pass.
constexpr int32_t kCylSDefaultSpin = -182;
const PoleCylinder kCylSCylinder = {0.0f, 70.0f, 0.0f, 38.0f, 65.0f};
const PoleCylinder kTankHoseCylinder = {0.0f, 30.0f, 0.0f, 32.0f, 25.0f};
const PoleCylinder kTopCylinder = {0.0f, 0.0f, 0.0f, 108.0f, 110.0f};
// Each hang radius is smaller than its cylinder's radius, 32 against 38 for the first. At or
// beyond it, a hanging player would test as outside and be dropped.
constexpr float kCylSHangRadius = 32.0f, kTankHoseHangRadius = 26.0f, kTopHangRadius = 105.0f;
constexpr float kTopBoundingRadius = 150.0f;

// Keeps the address of the cylinder, not a copy, so pass one that outlives the task, such as the
// constants above.
void StartPole(Task* task, int32_t part, int32_t variant, const PoleCylinder& cylinder, float hangRadius) {
    TaskWork* tw = task->work;
    const CollisionEntry shape = {0, kShapeUprightCylinder, 0x77, 0, 0, {cylinder.x, cylinder.y, cylinder.z},
                                  cylinder.radius, cylinder.halfHeight, 0, 0, {0, 0, 0}};
    *task->motionWork->As<HeldPoleRecord>() = {&cylinder, hangRadius};
    *SlotsOf(task) = {{1, 1}, {0, 0}, {0, 0}};
    InitCollision(task, &shape, 1, 4);
    StaticPartNumber(task, part);
    // Stored one higher, so that -1, no variant, becomes 0 in an unsigned byte.
    tw->spareByteB = static_cast<uint8_t>(variant + 1);
    tw->scale.z = 0.0f;  // the animation frame
    tw->objectPtr = nullptr;
    tw->mode = 1;
    task->display = DrawStaticPart;
    task->destructor = ReleaseDynamicObjectClear;
}

bool HasPoleWork(const Task* task) { return task->motionWork != nullptr && task->smallWork != nullptr; }

// The players are carried by the same spin that turns the pole, so they keep their place on its
// surface. The mask wraps the yaw: 100 with a spin of -182 becomes 65454.
void CylSRun(Task* task) {
    if (PartOutOfRangeDefault(task)) return;
    TaskWork* tw = task->work;
    const int32_t spin = tw->rotation.x;
    HangPoleExec(task, spin);
    tw->rotation.y = (tw->rotation.y + spin) & 0xFFFF;
    DrawStaticPart(task);
    UpdatePartCollision(task);
}

void TankHoseRun(Task* task) {
    if (PartOutOfRangeDefault(task)) return;
    HangPoleExec(task, 0);
    DrawStaticPart(task);
}

void TopRun(Task* task) {
    // While bit 0 of the mask is clear the whole pass is skipped, the range test and the drawing
    // included.
    if (!(LandGroupMask & 1)) return;
    if (PartOutOfRangeDefault(task)) return;
    TaskWork* tw = task->work;
    tw->rotation.y = (tw->rotation.y + tw->rotation.x) & 0xFFFF;
    HangPoleExec(task, 0);
    DrawStaticPart(task);
    UpdatePartCollision(task);
}

} // namespace

void SpinningPoleMain(Task* task) {
    if (!HasPoleWork(task)) return;
    TaskWork* tw = task->work;
    // The placement gives the spin in its z rotation, 0 meaning the default. It moves to x, where
    // CylSRun reads it, and z is cleared because StartPole and the drawing must not take it for a
    // tilt.
    tw->rotation.x = tw->rotation.z != 0 ? tw->rotation.z : kCylSDefaultSpin;
    tw->rotation.z = 0;
    StartPole(task, kCylSPart, -1, kCylSCylinder, kCylSHangRadius);
    task->exec = CylSRun;
    CylSRun(task);
}

void HosePoleMain(Task* task) {
    if (!HasPoleWork(task)) return;
    StartPole(task, kTankHosePart, kHoseVariant, kTankHoseCylinder, kTankHoseHangRadius);
    task->exec = TankHoseRun;
    TankHoseRun(task);
}

void TopPoleMain(Task* task) {
    if (!HasPoleWork(task)) return;
    // TopRun adds x to the yaw on each pass, so a value left from the placement would set the pole
    // turning.
    task->work->rotation.x = 0;
    StartPole(task, kTopPart, -1, kTopCylinder, kTopHangRadius);
    // Has to follow StartPole, whose InitCollision call sets up the collision being widened here.
    if (task->work->collision != nullptr) task->work->collision->radius = kTopBoundingRadius;
    task->exec = TopRun;
    TopRun(task);
}

namespace {

const PoleCylinder kCylinderPole = {0.0f, 50.0f, 0.0f, 108.0f, 50.0f};
constexpr float kCylinderHangRadius = 99.7f;

// Position and spin are copied from the parent before the catch test, so players are judged
// against where the parent is now. There is no range test or drawing here.
void CylinderPoleExec(Task* task) {
    TaskWork* tw = task->work;
    const Task* parent = task->parent;
    if (parent == nullptr || parent->work == nullptr) return;
    tw->position = parent->work->position;
    tw->rotation.x = parent->work->rotation.x;
    HangPoleExec(task, tw->rotation.x);
}

} // namespace

// Returns null when the child cannot be created, so callers must check. The parent must already
// have its work. The catch cylinder is centred 50 above the parent's position with a half height
// of 50, so it spans 0 to 100, or -10 to 110 with the looser height test.
Task* CreateCylinderPole(Task* parent) {
    Task* pole = CreateChildTask(kTaskMotionWork | kTaskWork | kTaskSmallWork, CylinderPoleExec, parent);
    if (pole == nullptr) return nullptr;
    const CollisionEntry shape = {0, kShapeUprightCylinder, 0x77, 0, 0, {kCylinderPole.x, kCylinderPole.y, kCylinderPole.z},
                                  kCylinderPole.radius, kCylinderPole.halfHeight, 0, 0, {0, 0, 0}};
    *pole->motionWork->As<HeldPoleRecord>() = {&kCylinderPole, kCylinderHangRadius};
    *SlotsOf(pole) = {{1, 1}, {0, 0}, {0, 0}};
    InitCollision(pole, &shape, 1, 4);
    if (pole->work->collision != nullptr) pole->work->collision->radius = kTopBoundingRadius;
    pole->work->position = parent->work->position;
    return pole;
}

void HangArmBMain(Task*) {}
