// What the guns share (barrel drawing, the lobs, turning a barrel) and the
// numbered "CANNON_B" that the volley scripts open and fire.
#include "stages/aerolune/cannons.h"

#include <cmath>

#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/land_math.h"
#include "stages/aerolune/cannon_targets.h"

CannonModel AeroluneCannons[kCannonKinds] = {};

// Does not test smallWork, so a gun must have checked it before its other methods run.
CannonState* CannonStateOf(Task* task) { return task->smallWork->As<CannonState>(); }

// For a rising shot this is the angle from the muzzle to the top of the arc, not the launch angle.
// At gravity 0.1 the top lies 5 * v.y * v.y up and 10 * v.y * run away: v.y 4 and run 10 give 80
// over 400, a slope of 0.2 where the launch slope is 0.4. A falling shot has no top ahead of it
// and uses its launch slope.
float LobElevation(const Vec3& v, float horizontalSpeed) {
    if (v.y < 0.0f) return std::atan2(v.y, horizontalSpeed);
    const float run = std::sqrt(v.x * v.x + v.z * v.z);
    return std::atan2(5.0f * v.y * v.y, 10.0f * v.y * run);
}

int32_t TurnToward(int32_t angle, int32_t goal, int32_t step) {
    // The 16-bit cast wraps the difference, so the turn takes the shorter way: from 0x7000 to
    // -0x7000 it is +0x2000, not -0xE000.
    const auto diff = static_cast<int16_t>(goal - angle);
    if (diff > step) return static_cast<int16_t>(angle + step);
    if (diff < -step) return static_cast<int16_t>(angle - step);
    return static_cast<int16_t>(goal);
}

namespace {

// The lob of a shell under gravity -0.1 a pass at a horizontal speed; false
// (and no speed) for a target straight above or below, which no lob reaches.
bool Lob(const Vec3* target, const Vec3* origin, float horizontalSpeed, Vec3* v) {
    const Vec3 d{target->x - origin->x, target->y - origin->y, target->z - origin->z};
    const float h = std::sqrt(d.x * d.x + d.z * d.z);
    if (h == 0.0f) {
        *v = {0.0f, 0.0f, 0.0f};
        return false;
    }
    // The horizontal speed is fixed, so distance sets the flight time and the upward speed makes
    // up the fall. A level target 400 away at speed 10 takes 40 passes and needs 80 / 40 = 2
    // upward.
    const float t = h / horizontalSpeed;
    *v = {d.x / t, (d.y + 0.05f * t * t) / t, d.z / t};
    return true;
}

// A full turn is 65536 units; callers cut the result to 16 signed bits.
int32_t Angle16(float radians) { return static_cast<int32_t>(radians * 65536.0f / 6.2831855f); }

} // namespace

// The velocity aims at the real target, but the barrel's yaw comes from a table of five headings
// an eighth of a turn apart. A direction outside 0 to 4 takes the middle one, 0.
int32_t ComputeShotAngles(int32_t direction, const Vec3* target, const Vec3* origin, Vec3* velocity, int32_t* pitch,
                          int32_t* yaw) {
    static constexpr int32_t kYaws[5] = {0xC000, 0xE000, 0, 0x2000, 0x4000};
    *pitch = Lob(target, origin, 10.0f, velocity) ? static_cast<int16_t>(Angle16(-LobElevation(*velocity, 10.0f))) : 0;
    *yaw = static_cast<int16_t>(kYaws[direction >= 0 && direction < 5 ? direction : 2]);
    return 1;
}

// Unlike the other two, this gives a rising shot a positive pitch. When there is no lob the yaw is
// left as the caller set it, so it must hold a value beforehand.
int32_t ComputeShotAngles2(const Vec3* target, const Vec3* origin, Vec3* velocity, int32_t* pitch, int32_t* yaw) {
    if (!Lob(target, origin, 10.0f, velocity)) {
        *pitch = 0;
        return 1;
    }
    *pitch = static_cast<int16_t>(Angle16(LobElevation(*velocity, 10.0f)));
    *yaw = static_cast<int16_t>(Angle16(std::atan2(velocity->x, velocity->z)));
    return 1;
}

// At speed 4 the flight is longer and the arc higher: a level target 400 away takes 100 passes and
// starts upward at 5. The yaw is again left alone when there is no lob.
int32_t ComputeScriptedShotAngles(const Vec3* target, const Vec3* origin, Vec3* velocity, int32_t* pitch, int32_t* yaw) {
    if (!Lob(target, origin, 4.0f, velocity)) {
        *pitch = 0;
        return 1;
    }
    *pitch = static_cast<int16_t>(Angle16(-LobElevation(*velocity, 4.0f)));
    *yaw = static_cast<int16_t>(Angle16(std::atan2(velocity->x, velocity->z)));
    return 1;
}

bool CameraWithin(const Vec3* point, float distance) {
    const Vec3& c = CameraData.position;
    const float dx = c.x - point->x, dy = c.y - point->y, dz = c.z - point->z;
    return dx * dx + dy * dy + dz * dz < distance * distance;
}

Vec3 BarrelPoint(Task* task, float along) {
    const TaskWork* tw = task->work;
    const CannonState* s = CannonStateOf(task);
    // The mirror depends on spareByteA, so a gun must store its kind there before asking for a
    // barrel point.
    const float mirror = tw->spareByteA == kCannonBig2 ? -1.0f : 1.0f;
    const float p = s->pitch * 6.2831855f / 65536.0f, y = s->yaw * 6.2831855f / 65536.0f;
    // Up the barrel, tipped about x by the pitch, turned by the yaw. The
    // hanging gun's barrel is mirrored before it is pitched, so that a shot
    // downward (a negative pitch) leans it toward where it goes.
    const float up = along * std::cos(p) * mirror, forward = along * std::sin(p) * mirror;
    return {tw->position.x + forward * std::sin(y), tw->position.y + up, tw->position.z + forward * std::cos(y)};
}

void DrawCannon(Task* task, CannonModelKind kind, float mirror) {
    TaskWork* tw = task->work;
    const CannonModel& m = AeroluneCannons[kind];
    // Execs call this on every logic pass; the draw is skipped while passes remain. A kind with no
    // base model loaded draws nothing.
    if (LogicPassesLeft != 0 || m.base == nullptr) return;
    const CannonState* s = CannonStateOf(task);
    SetStageObjectTexlist();
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    if (mirror < 0.0f) kvScale(nullptr, 1.0f, -1.0f, 1.0f);
    DrawObjectCulled(m.base, 1.0f);
    kvPopMatrix1();
    if (m.barrel == nullptr) return;
    // The barrel turns on its own: yaw in the world, then its pitch; the
    // recoil pulls it back along itself.
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // The state keeps signed angles; the cast turns -0x4000 into 0xC000, the same heading.
    kvRotateY(nullptr, static_cast<uint16_t>(s->yaw));
    // The pivot is applied after the yaw, so an off-centre pivot swings round with the barrel.
    kvTranslate(nullptr, m.pivot.x, m.pivot.y, m.pivot.z);
    kvRotateX(nullptr, static_cast<uint16_t>(s->pitch));
    if (mirror < 0.0f) kvScale(nullptr, 1.0f, -1.0f, 1.0f);
    kvTranslate(nullptr, 0.0f, -s->springOffset * 0.1f, 0.0f);
    DrawObjectCulled(m.barrel, 1.0f);
    kvPopMatrix1();
}

// ---- "CANNON_B" ----

namespace {

constexpr int32_t kSoundOpen = 171, kSoundAim = 163;
// About 3 degrees a pass, so a quarter turn takes roughly 30 passes.
constexpr int32_t kScriptedTurn = 0x222;
constexpr float kMuzzle = 142.0f;

uint8_t& NumberOf(TaskWork* tw) { return tw->spareByteB; }
uint16_t& FramesOf(TaskWork* tw) { return tw->spareWord; }
CannonTarget*& EntryOf(TaskWork* tw) { return reinterpret_cast<CannonTarget*&>(tw->workPtrA); }
// The scale is reused as the aim point. It first carries the cannon's number in x, which has to be
// read before an aim overwrites it.
Vec3& AimOf(TaskWork* tw) { return tw->scale; }

void SetMode(TaskWork* tw, ScriptedCannonMode mode) {
    tw->mode = mode;
    FramesOf(tw) = 0;
}

// The volley a number starts when the player stands on a foothold of its range.
const VolleyStep* VolleyFor(uint8_t cannon, uint8_t foothold) {
    // The ranges start short of the footholds fired at, so the shots land ahead: cannon 6 starts
    // from foothold 13 on and its table fires at 15. Foothold 12 starts nothing.
    switch (cannon) {
    case 1: return foothold > 1 && foothold < 12 ? VolleyTableA : nullptr;
    case 6: return foothold > 12 ? VolleyTableB : nullptr;
    case 7: return foothold > 15 ? VolleyTableC : nullptr;
    case 8: return foothold > 18 ? VolleyTableD : nullptr;
    default: return nullptr;
    }
}

void StartVolley(TaskWork* tw) {
    CannonTarget* self = EntryOf(tw);
    // The bit lives in the registry slot, so a cannon starts its volley once for as long as it
    // holds that slot.
    if (self == nullptr || (self->sequenceStarted & 1)) return;
    const CannonTarget* target = FindAimableTarget();
    // The bit test accepts both foothold kinds, 4 and 5, and rejects the cannon kinds 8 and 16.
    if (target == nullptr || !(target->kind & 4) || target->identifier == 0) return;
    const VolleyStep* table = VolleyFor(NumberOf(tw), target->identifier);
    // The bit is set only once the volley is queued, so a full list is tried again on the next
    // pass.
    if (table != nullptr && AddPendingSequence(RunVolleyStep, table)) self->sequenceStarted |= 1;
}

void Aim(Task* task) {
    TaskWork* tw = task->work;
    CannonState* s = CannonStateOf(task);
    // A fixed origin that ignores the barrel's present angles, so the goal stays still while the
    // barrel turns toward it.
    const Vec3 origin{tw->position.x, tw->position.y - kMuzzle, tw->position.z};
    Vec3 v;
    // The yaw starts at the present one because a target straight above or below leaves it unset.
    int32_t pitch = 0, yaw = s->yaw;
    ComputeScriptedShotAngles(&AimOf(tw), &origin, &v, &pitch, &yaw);
    s->pitch = static_cast<int16_t>(TurnToward(s->pitch, pitch, kScriptedTurn));
    s->yaw = static_cast<int16_t>(TurnToward(s->yaw, yaw, kScriptedTurn));
    if (s->pitch != static_cast<int16_t>(pitch) || s->yaw != static_cast<int16_t>(yaw)) return;
    // The foothold is looked up again because it may have begun to shatter, or gone, while the
    // barrel turned; then no shell is fired.
    CannonTarget* target =
        FindTargetInBox(kTargetFoothold, &AimOf(tw), 8.0f, 16.0f, 0, static_cast<uint8_t>(~kTargetStoodOn));
    if (target != nullptr && target->identifier > 0) {
        // The shell leaves from the real barrel end, so its velocity is worked out again from
        // there; the angles from this second call are not used. With a negative length, a negative
        // pitch leans the muzzle toward the target.
        const Vec3 muzzle = BarrelPoint(task, -kMuzzle);
        ComputeScriptedShotAngles(&AimOf(tw), &muzzle, &v, &pitch, &yaw);
        FireShellAt(&muzzle, &AimOf(tw), &v, target, &ScriptedShell);
        s->springOffset += 15.0f;
    }
    // Ready even when no shell was fired, otherwise the volley's next fire or close row for this
    // cannon would wait for ever.
    SetMode(tw, kScriptedReady);
}

void Step(Task* task) {
    TaskWork* tw = task->work;
    CannonState* s = CannonStateOf(task);
    switch (tw->mode) {
    case kScriptedClosed:
        // These four numbers start volleys; the others stay closed until a row opens them.
        if (NumberOf(tw) == 1 || NumberOf(tw) == 6 || NumberOf(tw) == 7 || NumberOf(tw) == 8) StartVolley(tw);
        break;
    case kScriptedOpening:
        if (FramesOf(tw) == 1 && CameraWithin(&tw->position, 200.0f)) PlaySoundAtTask(kSoundOpen, task, 1, 127, 60, tw);
        if (++s->openFrame >= kScriptedOpenFrames) SetMode(tw, kScriptedReady);
        break;
    case kScriptedAiming: Aim(task); break;
    case kScriptedClosing:
        s->pitch = static_cast<int16_t>(TurnToward(s->pitch, 0, kScriptedTurn));
        s->yaw = static_cast<int16_t>(TurnToward(s->yaw, static_cast<int16_t>(tw->rotation.y), kScriptedTurn));
        // The count runs down only once the barrel is back at rest, because the tests before it
        // stop the decrement. Closing from fully open then takes 80 passes.
        if (s->pitch == 0 && s->yaw == static_cast<int16_t>(tw->rotation.y) && --s->openFrame <= 0.0f) {
            s->openFrame = 0.0f;
            SetMode(tw, kScriptedClosed);
        }
        break;
    default: break;
    }
}

// A damped spring with a stop at zero, where it bounces back with 0.65 of its speed. A recoil of
// 15 from rest goes to 10.7, then 3.6, and on the third pass hits the stop and rebounds at about
// 5.1.
void ScriptedSpring(CannonState* s) {
    s->springVelocity = (s->springVelocity - s->springOffset * 0.3f) * 0.95f;
    s->springOffset += s->springVelocity;
    if (s->springOffset < 0.0f) {
        s->springOffset = 0.0f;
        s->springVelocity *= -0.65f;
    }
}

void DrawScripted(Task* task) { DrawCannon(task, kCannonScripted, 1.0f); }

void ScriptedExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kScriptedCannonRangeSq)) return;
    TaskWork* tw = task->work;
    ++FramesOf(tw);
    Step(task);
    // Runs after Step, so a shot's recoil already begins to settle on the pass that fired it.
    ScriptedSpring(CannonStateOf(task));
    RegisterCollision(tw);
    DrawScripted(task);
}

// Releases by owner, so a cannon that got no slot simply finds nothing to clear.
void ScriptedDestructor(Task* task) { ReleaseCannonTarget(task->work); }

} // namespace

// Returns 0 while the cannon cannot take the aim, which makes the volley repeat its fire row on
// the next pass.
int32_t StartCannonAim(TaskWork* cannon, const Vec3* point) {
    if (cannon == nullptr || cannon->mode != kScriptedReady) return 0;
    // The registry keeps the work; the gun's state lies beside it in its task.
    Task* task = static_cast<Task*>(cannon->workPtrB);
    const CannonState* s = task != nullptr ? CannonStateOf(task) : nullptr;
    // The next shot waits for the recoil to die down. The exact test against zero works because
    // the spring's stop sets the offset to exactly 0.
    if (s == nullptr || !(std::fabs(s->springVelocity) < 0.5f) || s->springOffset != 0.0f) return 0;
    // The point is copied, so the aim does not depend on the foothold's work staying alive while
    // the barrel turns.
    AimOf(cannon) = *point;
    SetMode(cannon, kScriptedAiming);
    PlaySoundAtTask(kSoundAim, task, 1, 127, 60, cannon);
    return 1;
}

void ScriptedCannonMain(Task* task) {
    static const CollisionEntry kShapes[2] = {
        {0, kShapeUprightCylinder, 0x77, 0, 0, {0, 0, 0}, 30.0f, 40.0f, 0, 0, {0, 0, 0}},
        {0, kShapeSphere, 0x77, 0, 0, {0, -60, 0}, 20.0f, 0, 0, 0, {0, 0, 0}},
    };
    if (KillIfOutOfRangeSq(task, kScriptedCannonRangeSq)) return;
    if (task->smallWork == nullptr) return;
    TaskWork* tw = task->work;
    tw->spareByteA = kCannonScripted;
    NumberOf(tw) = static_cast<uint8_t>(static_cast<int32_t>(tw->scale.x));
    *CannonStateOf(task) = {0, static_cast<int16_t>(tw->rotation.y), 0.0f, 0.0f, 0.0f};
    // StartCannonAim gets only the work and needs this link to reach the CannonState.
    tw->workPtrB = task;
    EntryOf(tw) = nullptr;
    // Without a number, or with the registry full, the cannon is still drawn and still collides,
    // but no volley can find it and it cannot start one.
    if (NumberOf(tw) != 0) {
        if (CannonTarget* entry = RegisterCannonTarget(tw)) {
            entry->kind = kTargetScriptedCannon;
            entry->identifier = NumberOf(tw);
            EntryOf(tw) = entry;
        }
    }
    InitCollision(task, kShapes, 2, 4);
    SetMode(tw, kScriptedClosed);
    task->display = DrawScripted;
    task->destructor = ScriptedDestructor;
    task->exec = ScriptedExec;
    // Run at once so that the cannon collides and is drawn on its first pass too.
    ScriptedExec(task);
}
