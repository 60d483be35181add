/*
 * Moves, rolls and draws a ball-like rock that answers to land, other rocks and player 0. InitRock
 * prepares the work and installs the frame routines; each frame then draws the rock before
 * RockPhysics moves it. The physics step probes the land ahead, picks free flight or GroundStep,
 * registers the collision again and lets Roll turn the rock's axis. Velocity lives in the motion
 * work, while the contact flags, landing counter and axis live in the task's work, where DrawRock
 * reads the axis back as a pose.
 */
#include "stages/glacimor/rolling_rock.h"

#include <cmath>

#include "core/bind/land_records.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/object_movement.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/land_line.h"
#include "player/player_slots.h"
#include "stages/glacimor/placed.h"
#include "stages/glacimor/stage_effects.h"

ObjectNode* RollingRockModel = nullptr;

namespace {

// Index of the sphere in kRockShapes, also compared with a hit's ownEntry, so it must follow the
// order of that table.
constexpr uint32_t kRockSphereEntry = 1;
// The probe starts this far above the position, so its sphere reaches 0.5 below it; RockPhysics
// takes the lift off again afterwards.
constexpr float kRockProbeLift = 14.5f, kRockProbeRadius = 15.0f;
// Entry 0, the cylinder, gives GroundStep the rock's low point; entry 1, the sphere, detects other
// rocks and places the landing burst.
constexpr CollisionEntry kRockShapes[2] = {
    {0, kShapeUprightCylinder, 0x70, 0, 0, {0, 8.4f, 0}, 54.0f, 20.64f, 0, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x70, 0, 0, {0, 12.4f, 0}, 18.0f, 0, 0, 0, {0, 0, 0}},
};
// Degrees turned per step are speed times kRollScale times one of the first two: at speed 2, about
// 6.9 on the ground and 3.1 in the air.
constexpr float kDegreesPerSpeedLanded = 324.0f, kDegreesPerSpeedAir = 144.0f, kRollScale = 0.010615711f;

// The rock's work: frames since its last hard landing, and its rolling
// axis in its scale.
uint8_t& SinceLanding(TaskWork* tw) { return tw->subMode; }

float Length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Returns one of the two constants by reference, the normal one when there is no player 0.
// SlowedByPlayer compares addresses, so returning a copy would break it.
const RockStep& StepNow() {
    const PlayerWork* pw = PlayerWorks[0];
    return pw != nullptr && (pw->surfaceBits & kLandWater) != 0 ? kRockStepSlow : kRockStepNormal;
}
bool SlowedByPlayer() { return &StepNow() == &kRockStepSlow; }

void ResetFrozen(TaskWork* tw, ObjectMotionWork* m, Vec3* axis) {
    m->velocity = {};
    m->force = {};
    *axis = {0.0f, 1.0f, 0.0f};
    tw->subMode = 0;
    tw->spareWord = 0;
}

// The hit list ends at the first slot with a negative otherEntry. Only hits on this rock's own
// sphere by a task of the rock collision kind count; cylinder contacts are passed over.
bool SphereHitByRock(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    if (c == nullptr || (c->flags & kCollisionHit) == 0) return false;
    for (int i = 0; i < kCollisionHitSlots && c->hits[i].otherEntry >= 0; ++i) {
        const TaskWork* other = c->hits[i].other;
        if (c->hits[i].ownEntry == static_cast<int8_t>(kRockSphereEntry) && other != nullptr &&
            other->collision != nullptr && other->collision->kind == kRockCollisionKind)
            return true;
    }
    return false;
}

// The burst of a hard landing: dust, streaks and its sound.
void HardLanding(TaskWork* tw, const Vec3& v, float speed) {
    const CollisionEntry& sphere = kRockShapes[kRockSphereEntry];
    // Lowered to 0.6 of the sphere's centre height, 7.44 above the position, so the dust starts
    // below the middle of the rock.
    const Vec3 at{tw->position.x + sphere.centre.x, tw->position.y + sphere.centre.y * 0.6f,
                  tw->position.z + sphere.centre.z};
    const Vec3 dust{0.3f * v.x, 0.1f * v.y, 0.3f * v.z};
    // The pull of 18 + 8 = 26 exceeds the sphere's radius, bringing the dust out of the rock on
    // the camera's side.
    SpawnRockDust(&at, &dust, speed * kRockDustFactor, sphere.a + 8.0f);
    const Vec3 base{0.3f * v.x, 0.8f * speed, 0.3f * v.z};
    CreateStreakBurst(&tw->position, &base, speed * kRockStreakSpread, kRockStreaks, 15.0f);
    // Restarts the wait: RockPhysics adds one per step and GroundStep wants more than 5, so the
    // next burst is at least six steps away.
    SinceLanding(tw) = 0;
    PlaySoundAtPos(kRockLandSound, nullptr, 0, static_cast<int32_t>(speed), tw->position.x, tw->position.y,
                   tw->position.z);
}

// On the ground or against a rock: rolling on a slope toward player 0 when
// it lies less than 100 above him, losing speed otherwise, and bouncing off
// what it presses into.
void GroundStep(TaskWork* tw, ObjectMotionWork* m, const Vec3& v, float normalY, const RockStep& k) {
    const bool landed = (tw->flags & kRockLanded) != 0, againstRock = (tw->flags & kRockAgainstRock) != 0;
    const float speed = Length(v);
    if (SinceLanding(tw) > 5 && speed > kRockLandingSpeed && !SlowedByPlayer()) HardLanding(tw, v, speed);
    const CollisionEntry& cyl = kRockShapes[0];
    // Taken before the move below: 8.4 - 0.7 * 20.64 puts it about 6.05 under the position, so at
    // height 10 it is about 3.95.
    const float low = tw->position.y + cyl.centre.y - 0.7f * cyl.b;
    tw->position = {tw->position.x + k.timeStep * v.x, tw->position.y + k.timeStep * v.y, tw->position.z + k.timeStep * v.z};
    const TaskWork* player = PlayerTaskWorks[0];
    const float playerY = player != nullptr ? player->position.y : tw->position.y;
    const float s = std::sqrt(v.x * v.x + v.z * v.z);
    if (againstRock) {
        // Only the horizontal part is taken over here; the stored vertical velocity stays for the
        // bounce below.
        m->velocity.x = v.x;
        m->velocity.z = v.z;
    } else if (player != nullptr && low > playerY && low - playerY < 100.0f && s < k.rollSpeed && normalY < 0.9f) {
        // A slow rock on land tilted more than about 26 degrees (cosine under 0.9) is brought up
        // to rollSpeed along its own heading. Only one that is practically still is aimed at the
        // player.
        Vec3 d{v.x, 0.0f, v.z};
        if (!(s > 0.001f)) d = {player->position.x - tw->position.x, 0.0f, player->position.z - tw->position.z};
        const float dl = std::sqrt(d.x * d.x + d.z * d.z);
        // With no horizontal direction at all the velocity is left alone, which avoids a division
        // by zero.
        if (dl > 0.0f) {
            m->velocity.x = d.x / dl * k.rollSpeed;
            m->velocity.z = d.z / dl * k.rollSpeed;
        }
    } else {
        m->velocity = {k.bounceKeep * v.x * 0.83f, k.bounceKeep * v.y * 0.83f, k.bounceKeep * v.z * 0.83f};
    }
    // Vertical speed below one step of gravity is dropped, so a resting rock does not keep
    // bouncing.
    if (std::fabs(m->velocity.y) < k.gravity) m->velocity.y = 0.0f;
    if (m->velocity.y < 0.0f) {
        const float hs = std::sqrt(m->velocity.x * m->velocity.x + m->velocity.z * m->velocity.z);
        float factor = 1.0f;
        if (againstRock && hs <= k.rollSpeed) {
            // Raises a slow push to 99% of rollSpeed: at rollSpeed 2, a speed of 0.5 gets factor
            // 3.96 and becomes 1.98. Below 1% the rock stops instead, which also keeps the divisor
            // away from zero.
            factor = hs >= k.rollSpeed * 0.01f ? k.rollSpeed * 0.99f / hs : 0.0f;
        } else if (!againstRock && hs <= k.gravity) {
            if (landed) factor = 0.0f;
        } else if (hs > 0.0f) {
            // A rock standing still is not thrown sideways by its bounce.
            const float bounce = std::fabs(0.85f * m->velocity.y / hs) * k.timeStep * 0.91f + 1.0f;
            // A steeper fall gives more sideways speed: falling at 2 while moving at 2 in a normal
            // step gives a bounce of about 2.55. The extra loss applies only when the low point is
            // not above the player.
            factor = (landed || hs > 7.0f * k.gravity) && !(low > playerY) ? bounce * k.bounceKeep * 0.955f : bounce;
        }
        m->velocity.x *= factor;
        m->velocity.z *= factor;
        // Turns the fall into a small rise: -3 becomes 0.45, and anything faster than about -3.33
        // is capped at 0.5.
        m->velocity.y = std::fmin(m->velocity.y * -0.15f, 0.5f);
        tw->position.y += m->velocity.y * k.timeStep;
    }
}

// Turns the axis about a horizontal line set by the direction of travel. At or below one step of
// gravity it stays put, so a resting rock does not creep round.
void Roll(const TaskWork* tw, const Vec3& v, const RockStep& k, Vec3* axis) {
    const float speed = Length(v);
    if (!(speed > k.gravity)) return;
    const bool ground = (tw->flags & (kRockLanded | kRockAgainstRock)) != 0;
    const float degrees = speed * kRollScale * (ground ? kDegreesPerSpeedLanded : kDegreesPerSpeedAir);
    const int32_t roll = static_cast<int32_t>(degrees * 65536.0f / 360.0f);
    const int32_t heading = Atan2ToAngle(v.z, v.x);
    Matrix m;
    kvLoadIdentity(&m);
    // The heading is applied and undone around the roll, so only the roll remains. Speed 2 on the
    // ground gives 6.88 degrees, or 1252 angle units.
    kvRotateY(&m, heading);
    kvRotateX(&m, roll);
    kvRotateY(&m, -heading);
    kvTransformVector(&m, axis, axis);
    // Brings the axis back to unit length, so rounding does not build up over many steps.
    const float l = Length(*axis);
    if (l > 0.0f) *axis = {axis->x / l, axis->y / l, axis->z / l};
}

// The scale field holds a direction here, not a size, so it must not be used to scale the model.
Vec3& AxisOf(TaskWork* tw) { return tw->scale; }

} // namespace

void RockMain(Task* task) {
    if (KillIfOutOfRange(task)) return;
    InitRock(task);
}

void InitRock(Task* task) {
    TaskWork* tw = task->work;
    InitCollision(task, kRockShapes, 2, kRockCollisionKind);
    SetCollisionPreset(tw, task->motionWork, kRockPreset);
    AxisOf(tw) = {0.0f, 1.0f, 0.0f};
    tw->subMode = 0;
    tw->spareWord = 0;
    tw->spareByteB = 0;
    task->exec = glacimor::RockExec;
    task->display = glacimor::DrawRock;
    task->destructor = NullFunction;
}

// Drawing comes before the physics, so the picture shows the pose left by the previous step.
void glacimor::RockExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    HighlightWhenPlayerNear(task->work, 255);
    glacimor::DrawRock(task);
    ResetMaterial();
    RockPhysics(task, &AxisOf(task->work));
}

// Returns 0 without motion work, 1 on a pass where LogicPassesLeft is not 0, and otherwise the
// landed bit. A frozen rock is reset instead of being registered for collision.
uint32_t RockPhysics(Task* task, Vec3* axis) {
    TaskWork* tw = task->work;
    ObjectMotionWork* m = ObjectMotion(task->motionWork);
    if (m == nullptr) return 0;
    const bool frozen = (tw->flags & kRockFrozen) != 0;
    if (LogicPassesLeft != 0) {
        if (frozen) ResetFrozen(tw, m, axis);
        else RegisterCollision(tw);
        ClearObjectHitFlags(tw, task->motionWork);
        return 1;
    }
    const RockStep& k = StepNow();
    // Contact is worked out anew in each step, so the old bits must go before the tests below set
    // them.
    tw->flags &= static_cast<uint16_t>(~(kRockLanded | kRockAgainstRock));
    tw->rotation.x = tw->rotation.y = tw->rotation.z = 0;
    Vec3 v = m->velocity;
    if (frozen) {
        ResetFrozen(tw, m, axis);
    } else {
        if (SphereHitByRock(tw)) tw->flags |= kRockAgainstRock;
        Vec3 start{tw->position.x, tw->position.y + kRockProbeLift, tw->position.z};
        // Looks ahead two velocities, the whole move of a normal step and twice that of a slow
        // one; the result is halved again below.
        Vec3 line{2.0f * v.x, 2.0f * v.y, 2.0f * v.z};
        int32_t angles[3] = {0, 0, 0};
        float normalY = 1.0f;
        if (CheckLineHitsLandEx(&start, &line, angles, kLandNotFloorMask, kRockProbeRadius)) {
            normalY = kvCos(angles[2]) * kvCos(angles[0]);
            const Vec3 end{start.x + line.x, start.y + line.y - kRockProbeLift, start.z + line.z};
            v = {(end.x - tw->position.x) * 0.5f, (end.y - tw->position.y) * 0.5f, (end.z - tw->position.z) * 0.5f};
            // Any change in the vertical part counts as landing. An unaltered line of -6 halves
            // back to the stored -3 and leaves the bit clear.
            if (v.y != m->velocity.y) tw->flags |= kRockLanded;
        }
        // Stops at the gap value, so the byte cannot wrap and a long flight still counts as long
        // enough for a burst.
        if (SinceLanding(tw) < kRockLandingGap) ++SinceLanding(tw);
        if ((tw->flags & (kRockLanded | kRockAgainstRock)) == 0) {
            tw->position = {tw->position.x + k.timeStep * v.x, tw->position.y + k.timeStep * v.y,
                            tw->position.z + k.timeStep * v.z};
            // Gravity is taken off after the move, so from rest a normal step first gains -0.5 and
            // the next one falls by 1.
            m->velocity = {v.x, m->velocity.y - k.gravity, v.z};
        } else {
            GroundStep(tw, m, v, normalY, k);
        }
        RegisterCollision(tw);
    }
    Roll(tw, v, k, axis);
    ClearObjectHitFlags(tw, task->motionWork);
    return tw->flags & kRockLanded;
}

// Shifts the dust toward the camera by pull, but only when the camera is farther away than that:
// at distance 100, a pull of 26 leaves 74.
void SpawnRockDust(const Vec3* position, const Vec3* velocity, float size, float pull) {
    Vec3 at = *position;
    if (CameraView != nullptr) {
        const Vec3& c = CameraView->position;
        const Vec3 d{c.x - at.x, c.y - at.y, c.z - at.z};
        const float l = Length(d);
        if (l > pull && l > 0.0f) at = {at.x + d.x / l * pull, at.y + d.y / l * pull, at.z + d.z / l * pull};
    }
    SpawnSpriteFxRise(&at, velocity, size);
}

void glacimor::DrawRock(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    Model* model = RollingRockModel != nullptr ? static_cast<Model*>(RollingRockModel->model) : nullptr;
    if (LogicPassesLeft != 0 || model == nullptr || !CheckObjectVisible(&tw->position, 50.0f)) return;
    const Vec3& a = AxisOf(tw);
    const Vec3& c = model->center;
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    // Moves to the model's centre, turns, then moves back, so the rock spins about its middle and
    // does not swing round its origin.
    kvTranslate(nullptr, tw->position.x + c.x, tw->position.y + c.y, tw->position.z + c.z);
    kvRotateY(nullptr, Atan2ToAngle(a.z, a.x));
    // Tilt of the axis from upright: (0, 1, 0) gives 0, and (1, 0, 0) gives about 16384, a quarter
    // turn.
    kvRotateX(nullptr, Atan2ToAngle(std::sqrt(a.x * a.x + a.z * a.z), a.y));
    kvTranslate(nullptr, -c.x, -c.y, -c.z);
    DrawModelCulled(model, 1.0f);
    kvPopMatrix1();
}
