// The fortress's two large guns. "CANNON_H" stands on the deck and throws
// volleys of heavy shells at it; "CANNON_H2" hangs upside down under it and
// shoots the footholds the player stands on. Attacks do not hurt them: only
// an object thrown into the barrel from 300 or more away destroys one, and
// that ends the act a second later.
#include <cmath>
#include <initializer_list>

#include "core/frame.h"
#include "core/game_random.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/effects/effect_tasks.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/range_out.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"
#include "stages/aerolune/act_change.h"
#include "stages/aerolune/cannon_targets.h"
#include "stages/aerolune/cannons.h"

namespace {

constexpr int32_t kSoundOpen = 167, kSoundFire = 168, kSoundBreak = 169;
constexpr float kBarrelLength = 180.0f, kWakeDistance = 1000.0f, kTooClose = 300.0f;
constexpr int32_t kOpenFrames = 150;
constexpr float kFirstShot = 600.0f, kNextShot = 100.0f;
constexpr int32_t kPitchTurn = 0x12, kYawTurn = 0x48, kHangingTurn = 0x91;

// These accessors give general work fields a meaning for the guns. The aim point lies in scale, so
// a setting placed there has to be read before the first aim is stored.
uint16_t& FramesOf(TaskWork* tw) { return tw->spareWord; }
Vec3& AimOf(TaskWork* tw) { return tw->scale; }
uint8_t& VolleyIndexOf(TaskWork* tw) { return tw->subMode; }
uint8_t& DirectionOf(TaskWork* tw) { return tw->spareByteB; }
CannonTarget*& OwnEntryOf(TaskWork* tw) { return reinterpret_cast<CannonTarget*&>(tw->workPtrA); }
CannonTarget*& ChosenOf(TaskWork* tw) { return reinterpret_cast<CannonTarget*&>(tw->workPtrB); }

// Clearing the counter here makes each mode count its runs from its own start. The exec functions
// add 1 before the step, so a mode's first step sees 1.
void SetMode(TaskWork* tw, int8_t mode) {
    tw->mode = mode;
    FramesOf(tw) = 0;
}

float DistanceSq(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// True when either of the two player slots is filled and near enough; empty slots are passed over.
// Squares are compared to save the root.
bool PlayerWithin(const Vec3& p, float distance) {
    for (const TaskWork* pw : {PlayerTaskWorks[0], PlayerTaskWorks[1]})
        if (pw != nullptr && DistanceSq(pw->position, p) < distance * distance) return true;
    return false;
}

// A damped spring that carries the recoil. It pulls back twice as hard at or below 0 as above it,
// so the overshoot forward is softer than the return from the kick.
void Spring(CannonState* s) {
    const float k = s->springOffset <= 0.0f ? -0.1f : -0.05f;
    s->springVelocity = (s->springOffset * k + s->springVelocity) * 0.92f;
    s->springOffset += s->springVelocity;
}

// The distance of a point from the barrel's line of fire: from the muzzle
// out along the barrel (what is thrown in comes down that line).
float DistanceFromBarrel(Task* cannon, const Vec3& p) {
    // Two points on the barrel, one and two lengths out, give the direction of the line; the first
    // is the muzzle.
    const Vec3 a = BarrelPoint(cannon, kBarrelLength), b = BarrelPoint(cannon, 2.0f * kBarrelLength);
    const Vec3 ab{b.x - a.x, b.y - a.y, b.z - a.z}, ap{p.x - a.x, p.y - a.y, p.z - a.z};
    const float l2 = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
    float t = l2 > 0.0f ? (ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / l2 : 0.0f;
    // t is held at 0 but has no upper limit: points behind the muzzle are measured to the muzzle
    // itself, and in front the line runs on without end.
    t = t < 0.0f ? 0.0f : t;
    const Vec3 c{a.x + ab.x * t, a.y + ab.y * t, a.z + ab.z * t};
    return std::sqrt(DistanceSq(c, p));
}

// Flying thrown objects against the barrel; true when one went in.
bool ThrownIn(Task* task) {
    for (TaskWork* thrown : ThrownObjects) {
        if (thrown == nullptr || !(thrown->spareByteB & kThrownFlying)) continue;
        const int32_t r = CheckThrownIntoBarrel(task, thrown);
        if (r == 1) return true;
        // The spent mark makes the sprite appear once per object, not on each run it stays close.
        if (r < 0 && !(thrown->spareByteB & kThrownSpent)) {
            thrown->spareByteB |= kThrownSpent;
            const Vec3 still{0.0f, 0.5f, 0.0f};
            SpawnSpriteFxSpin(&thrown->position, &still, 1.0f);
        }
    }
    return false;
}

void Destroy(Task* task, CannonModelKind kind, int8_t destroyedMode) {
    TaskWork* tw = task->work;
    CreateExplosionEffect(tw->position.x, tw->position.y, tw->position.z, 40.0f);
    const Vec3 rotation{0.0f, static_cast<float>(tw->rotation.y), 0.0f}, still{0.0f, 0.0f, 0.0f};
    ShatterObject(&tw->position, &rotation, &still, &still, 0.0f, &AeroluneCannons[kind].shatter);
    PlaySoundAtPos(kSoundBreak, nullptr, 1, 127, tw->position.x, tw->position.y, tw->position.z);
    SetMode(tw, destroyedMode);
    // The act change gets a task of its own, not a child of the gun, and which one depends on the
    // gun: the deck gun uses the variant with the miss condition.
    CreateTask(kTaskWork, 3, kind == kCannonBig ? ActAdvanceTaskUnlessMiss : ActAdvanceTask);
}

// ---- "CANNON_H" ----

Vec3 VolleyStepVector(uint8_t direction, float length) {
    // Directions 0 to 4 fan out in steps of an eighth of a turn from -x through +z to +x: 0 gives
    // (-length, 0, 0), 2 gives (0, 0, length) and 4 gives (length, 0, 0).
    const auto yaw = static_cast<Angle>((direction * 0x2000 - 0x4000) & 0xFFFF);
    return {kvSin(yaw) * length, 0.0f, kvCos(yaw) * length};
}

void NextAim(TaskWork* tw) {
    // A volley keeps one random direction and walks outward along it: the first shell is aimed 600
    // from the gun, the next two at 700 and 800. Index 0 marks the start of a new volley.
    if (VolleyIndexOf(tw) == 0) {
        VolleyIndexOf(tw) = 1;
        DirectionOf(tw) = static_cast<uint8_t>(static_cast<int32_t>(Random01() * 32768.0f) % 5);
        const Vec3 d = VolleyStepVector(DirectionOf(tw), kFirstShot);
        AimOf(tw) = {tw->position.x + d.x, tw->position.y + d.y, tw->position.z + d.z};
    } else {
        ++VolleyIndexOf(tw);
        const Vec3 d = VolleyStepVector(DirectionOf(tw), kNextShot);
        AimOf(tw) = {AimOf(tw).x + d.x, AimOf(tw).y + d.y, AimOf(tw).z + d.z};
    }
}

void BigStep(Task* task) {
    TaskWork* tw = task->work;
    CannonState* s = CannonStateOf(task);
    switch (tw->mode) {
    case 0:
        if (PlayerWithin(tw->position, kWakeDistance)) {
            *s = {0, static_cast<int16_t>(tw->rotation.y), 0.0f, 0.0f, 0.0f};
            SetMode(tw, 1);
        }
        break;
    case 1:
        PlaySoundAtTask(kSoundOpen, task, 1, 96, 2, tw);
        // The opening takes 150 runs. The barrel then starts level, facing the way the gun was
        // placed.
        if (++s->openFrame >= kOpenFrames) {
            VolleyIndexOf(tw) = 0;
            s->pitch = 0;
            s->yaw = static_cast<int16_t>(tw->rotation.y);
            SetMode(tw, 2);
        }
        break;
    case 2:
        NextAim(tw);
        SetMode(tw, 3);
        break;
    case 3: {
        PlaySoundAtTask(kSoundOpen, task, 1, 64, 2, tw);
        // The gun aims from a point 180 above its position and not from the muzzle, which moves
        // while the barrel turns.
        const Vec3 origin{tw->position.x, tw->position.y + kBarrelLength, tw->position.z};
        Vec3 v;
        int32_t pitch = 0, yaw = 0;
        ComputeShotAngles(DirectionOf(tw), &AimOf(tw), &origin, &v, &pitch, &yaw);
        s->pitch = static_cast<int16_t>(TurnToward(s->pitch, pitch, kPitchTurn));
        s->yaw = static_cast<int16_t>(TurnToward(s->yaw, yaw, kYawTurn));
        // The wanted angles are cut to 16 bits as the stored ones are. Otherwise 0xC000, kept as
        // -16384, would not equal 49152 and the gun would not get past this mode.
        if (s->pitch == static_cast<int16_t>(pitch) && s->yaw == static_cast<int16_t>(yaw)) {
            // The kick comes before the shot. From rest the spring sinks to about -20.5 in five
            // runs, turns, and mode 4 fires on the sixth run after the kick.
            s->springVelocity -= 8.0f;
            SetMode(tw, 4);
        }
        break;
    }
    case 4:
        if (s->springVelocity >= 0.0f) {
            const Vec3 muzzle = BarrelPoint(task, kBarrelLength);
            Vec3 v;
            int32_t pitch = 0, yaw = 0;
            // Worked out again from the real muzzle, so that the shell's velocity fits the point
            // it starts from.
            ComputeShotAngles(DirectionOf(tw), &AimOf(tw), &muzzle, &v, &pitch, &yaw);
            FireShell(&muzzle, &AimOf(tw), &v, &HeavyShell);
            PlaySoundAtTask(kSoundFire, task, 1, 96, 120, tw);
            SetMode(tw, 5);
        }
        break;
    case 5:
        // The pause between shells is 60 runs. After the third one the index returns to 0 and
        // NextAim picks a new direction.
        if (FramesOf(tw) >= 60) {
            if (VolleyIndexOf(tw) >= 3) VolleyIndexOf(tw) = 0;
            SetMode(tw, 2);
        }
        break;
    default: break;
    }
}

void DrawBig(Task* task) {
    if (task->work->mode == kBigDestroyed) return;
    DrawCannon(task, kCannonBig, 1.0f);
}

void BigExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kBigCannonRangeSq)) return;
    TaskWork* tw = task->work;
    // A destroyed gun keeps its task but no longer moves, draws or registers collision. It goes on
    // marking thrown objects as spent.
    if (tw->mode == kBigDestroyed) {
        NeutraliseThrownObjects();
        return;
    }
    ++FramesOf(tw);
    BigStep(task);
    Spring(CannonStateOf(task));
    RegisterCollision(tw);
    // Tested after the step, so the barrel is compared in its newest position. After a hit DrawBig
    // sees the destroyed mode and draws nothing.
    if (ThrownIn(task)) Destroy(task, kCannonBig, kBigDestroyed);
    DrawBig(task);
}

// ---- "CANNON_H2" ----

// The target the gun turns to: a foothold stood on, or the lowest target
// under what is stood on.
CannonTarget* ChooseTarget() {
    CannonTarget* t = FindAimableTarget();
    if (t == nullptr) return nullptr;
    // Bit 4 marks a target that is shot at directly. For bit 1 the gun prefers what
    // FindTargetBelow gives and falls back on the target itself. Other kinds are left alone.
    if (t->kind & 4) return t;
    if (t->kind & 1) {
        CannonTarget* below = FindTargetBelow(1, &t->owner->position, 25.0f, t->flags);
        return below != nullptr ? below : t;
    }
    return nullptr;
}

void TurnBarrel(Task* task, const Vec3& toward, bool pitchToZero) {
    TaskWork* tw = task->work;
    CannonState* s = CannonStateOf(task);
    // The gun hangs, so its barrel is taken from 180 below the position, not above as on the deck
    // gun.
    const Vec3 origin{tw->position.x, tw->position.y - kBarrelLength, tw->position.z};
    Vec3 v;
    int32_t pitch = 0, yaw = s->yaw;
    ComputeShotAngles2(&toward, &origin, &v, &pitch, &yaw);
    // With pitchToZero the barrel goes back to level and follows in yaw alone.
    s->pitch = static_cast<int16_t>(TurnToward(s->pitch, pitchToZero ? 0 : pitch, kHangingTurn));
    s->yaw = static_cast<int16_t>(TurnToward(s->yaw, yaw, kHangingTurn));
}

// Repeats the calculation of TurnBarrel with the same origin. The two have to stay alike, or the
// angles would not meet and the gun would keep turning without firing.
bool Aimed(Task* task, const Vec3& at) {
    TaskWork* tw = task->work;
    const CannonState* s = CannonStateOf(task);
    const Vec3 origin{tw->position.x, tw->position.y - kBarrelLength, tw->position.z};
    Vec3 v;
    int32_t pitch = 0, yaw = s->yaw;
    ComputeShotAngles2(&at, &origin, &v, &pitch, &yaw);
    return s->pitch == static_cast<int16_t>(pitch) && s->yaw == static_cast<int16_t>(yaw);
}

void Hanging2(Task* task) {
    TaskWork* tw = task->work;
    if (CannonTarget* t = ChooseTarget()) {
        ChosenOf(tw) = t;
        AimOf(tw) = t->owner->position;
        // This gun has no mode 3; choosing a target leads straight to turning in mode 4.
        SetMode(tw, 4);
        return;
    }
    // Nobody on a target: it follows the player about its post.
    static const Vec3 kPost{755.0f, -339.0f, 5477.0f};
    const TaskWork* p = PlayerTaskWorks[0];
    // Only player 0 is followed, and only within 100 of the post. Otherwise the barrel rests where
    // it is.
    if (p != nullptr && DistanceSq(p->position, kPost) < 100.0f * 100.0f) TurnBarrel(task, p->position, true);
}

void Fire2(Task* task) {
    TaskWork* tw = task->work;
    const Vec3 muzzle = BarrelPoint(task, kBarrelLength);
    Vec3 v;
    int32_t pitch = 0, yaw = 0;
    ComputeShotAngles2(&AimOf(tw), &muzzle, &v, &pitch, &yaw);
    // The chosen target goes along with the shell, besides the point aimed at.
    FireShellAt(&muzzle, &AimOf(tw), &v, ChosenOf(tw), &BigCannonShell);
    PlaySoundAtTask(kSoundFire, task, 1, 96, 120, tw);
}

void Big2Step(Task* task) {
    TaskWork* tw = task->work;
    CannonState* s = CannonStateOf(task);
    switch (tw->mode) {
    case 0:
        // A player within 1000 is not enough to wake this gun; there must also be a target to aim
        // at. It then opens for 150 runs like the deck gun.
        if (PlayerWithin(tw->position, kWakeDistance) && FindAimableTarget() != nullptr) SetMode(tw, 1);
        break;
    case 1:
        PlaySoundAtTask(kSoundOpen, task, 1, 96, 2, tw);
        if (++s->openFrame >= kOpenFrames) {
            s->pitch = 0;
            s->yaw = static_cast<int16_t>(tw->rotation.y);
            SetMode(tw, 2);
        }
        break;
    case 2: Hanging2(task); break;
    case 4: {
        PlaySoundAtTask(kSoundOpen, task, 1, 64, 2, tw);
        // The target may have gone meanwhile; the gun keeps the point it chose.
        const CannonTarget* t = ChosenOf(tw);
        // While the target still has an owner the aim follows it, so a moving foothold is tracked
        // until the shot.
        if (t != nullptr && t->owner != nullptr) AimOf(tw) = t->owner->position;
        TurnBarrel(task, AimOf(tw), false);
        // The gun holds its aim until a player is within 1000. A target whose rotation.z is no
        // longer 0 gets no shot: mode 7 waits and then chooses again. A target that has gone is
        // still fired at, at its last point.
        if (Aimed(task, AimOf(tw)) && PlayerWithin(tw->position, kWakeDistance))
            SetMode(tw, t == nullptr || t->owner == nullptr || t->owner->rotation.z == 0 ? 5 : 7);
        break;
    }
    case 5:
        // A pause of 16 runs between being aimed and the kick.
        if (FramesOf(tw) >= 16) {
            s->springVelocity -= 8.0f;
            SetMode(tw, 6);
        }
        break;
    case 6:
        if (s->springVelocity >= 0.0f) {
            Fire2(task);
            SetMode(tw, 7);
        }
        break;
    case 7:
        // 121 runs pass before the next choice, after a shot as well as after a target that was
        // passed over.
        if (FramesOf(tw) >= 121) SetMode(tw, 2);
        break;
    default: break;
    }
}

void DrawBig2(Task* task) {
    if (task->work->mode == kBig2Destroyed) return;
    DrawCannon(task, kCannonBig2, -1.0f);
}

void Big2Exec(Task* task) {
    if (KillIfOutOfRangeSq(task, kBigCannonRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == kBig2Destroyed) {
        NeutraliseThrownObjects();
        return;
    }
    // Drawn before the step, so the picture shows the state left by the last run.
    DrawBig2(task);
    ++FramesOf(tw);
    Big2Step(task);
    Spring(CannonStateOf(task));
    RegisterCollision(tw);
    if (ThrownIn(task)) Destroy(task, kCannonBig2, kBig2Destroyed);
}

// Gives back the target entry that BigCannon2Main registered for the gun itself.
void Big2Destructor(Task* task) { ReleaseCannonTarget(task->work); }

void SetUpBig(Task* task, CannonModelKind kind, float radius) {
    static const CollisionEntry kBody = {0, kShapeSphere, 0x77, 0, 0, {0, 0, 0}, 310.0f, 0, 0, 0, {0, 0, 0}};
    TaskWork* tw = task->work;
    // CheckThrownIntoBarrel reads the kind from this byte to tell the hanging gun from the deck
    // gun.
    tw->spareByteA = kind;
    *CannonStateOf(task) = {0, static_cast<int16_t>(tw->rotation.y), 0.0f, 0.0f, 0.0f};
    InitCollision(task, &kBody, 1, 4);
    // Both guns start from the same body entry, and the sphere's size for this gun is set
    // afterwards. Without collision data the set-up goes on.
    if (tw->collision != nullptr) {
        tw->collision->entries[0].a = radius;
        tw->collision->radius = 129600.0f;
    }
    SetMode(tw, 0);
}

} // namespace

// Gives 1 for a hit, -1 for an object that is to be marked as spent and 0 when nothing happens.
int32_t CheckThrownIntoBarrel(Task* cannon, const TaskWork* thrown) {
    if (cannon == nullptr || thrown == nullptr) return 0;
    // Nearness is tested before the line of fire, so an object closer than 300 gives -1 even when
    // it is right in front of the muzzle.
    if (DistanceSq(thrown->position, cannon->work->position) < kTooClose * kTooClose) return -1;
    const bool hanging = cannon->work->spareByteA == kCannonBig2;
    const float d = DistanceFromBarrel(cannon, thrown->position);
    // The hanging gun takes an object up to 50 from the line and turns one away from there to 80.
    // The deck gun takes up to 70 and ignores the rest.
    if (d <= (hanging ? 50.0f : 70.0f)) return 1;
    if (hanging && d <= 80.0f) return -1;
    return 0;
}

void NeutraliseThrownObjects() {
    // Empty slots are skipped, and objects not in flight are marked too, unlike in ThrownIn.
    for (TaskWork* thrown : ThrownObjects)
        if (thrown != nullptr) thrown->spareByteB |= kThrownSpent;
}

void BigCannonMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kBigCannonRangeSq)) return;
    if (task->smallWork == nullptr) return;
    SetUpBig(task, kCannonBig, 310.0f);
    task->display = DrawBig;
    task->exec = BigExec;
}

void BigCannon2Main(Task* task) {
    if (KillIfOutOfRangeSq(task, kBigCannonRangeSq)) return;
    if (task->smallWork == nullptr) return;
    TaskWork* tw = task->work;
    // Read first, because scale later holds the aim point. The number keeps its low 8 bits: 300
    // would become 44.
    const auto number = static_cast<uint8_t>(static_cast<int32_t>(tw->scale.x));
    SetUpBig(task, kCannonBig2, 330.0f);
    OwnEntryOf(tw) = RegisterCannonTarget(tw);
    // The entry can be null; the gun then works as usual but has no target entry of its own.
    if (OwnEntryOf(tw) != nullptr) {
        OwnEntryOf(tw)->kind = kTargetBigCannon;
        OwnEntryOf(tw)->identifier = number;
    }
    ChosenOf(tw) = nullptr;
    task->display = DrawBig2;
    task->destructor = Big2Destructor;
    task->exec = Big2Exec;
}
