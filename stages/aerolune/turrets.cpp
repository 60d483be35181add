// The deck turrets that attack the player: the mortar "CANNON_M" lobs
// shells at where he stands; "CANNON_S1" and "CANNON_S2" sweep their barrel
// across an arc and spray fire balls onto the deck. The player's attack or
// the act-1 collapse front destroys them for the rest of the visit.
#include <cmath>

#include "core/frame.h"
#include "core/game_random.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/effects/effect_tasks.h"
#include "objects/ground_query.h"
#include "objects/range_out.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/land/land_math.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/aerolune/cannons.h"
#include "stages/aerolune/collapse.h"

namespace {

constexpr int32_t kSoundOpen = 171, kSoundFire = 168, kSoundBreak = 169, kSoundFireBalls = 172, kSoundTurretBreak = 179;
// The mortar wakes within 280 but loses the player only at 336, so someone moving around the edge
// doesn't make it open and close repeatedly.
constexpr float kMortarReach = 280.0f, kMortarLoseSight = 336.0f, kMortarMuzzleRise = 34.0f;
constexpr float kAimFollow = 0.4f, kAimStepMax = 2.6f, kJumpedOff = 30.0f;
constexpr int32_t kMortarSettleTurn = 0x222;
constexpr float kRecoilKick = -8.0f;

enum TurretMode : int8_t {
    kTurretWaiting, kTurretOpening, kTurretToArc, kTurretSweeping, kTurretBack, kTurretClosing, kTurretResting, kTurretGone
};

// Passes since the mode was set. A long wait wraps the 16 bits, which does the tests of every
// fourth pass no harm, as 65536 divides by 4.
uint16_t& FramesOf(TaskWork* tw) { return tw->spareWord; }
Vec3& AimOf(TaskWork* tw) { return tw->scale; }

// Modes are changed through here so that the frame count restarts with them; the timed modes
// depend on it.
void SetMode(TaskWork* tw, int8_t mode) {
    tw->mode = mode;
    FramesOf(tw) = 0;
}

float HorizontalDistance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Destroyed by an attack or left behind the collapse front: it breaks up,
// blows up and is not placed again.
bool Destroyed(Task* task, CannonModelKind kind, float blast, float rise) {
    TaskWork* tw = task->work;
    // The query cursor is reset first so that the search for the hitter starts from the beginning.
    // A turret taken by the collapse front alone has no hitter.
    TaskWork* hitter = (tw->flags & kWorkDamaged) ? (ResetCollisionQueryCursor(), GetHitPlayerWork(tw)) : nullptr;
    const bool attacked = (tw->flags & kWorkDamaged) != 0;
    if (!attacked && !CollapseFrontReached(tw->position.x, tw->position.y, tw->position.z)) return false;
    const Vec3 rotation{0.0f, static_cast<float>(tw->rotation.y), 0.0f}, still{0.0f, 0.0f, 0.0f};
    ShatterObject(&tw->position, &rotation, &still, &still, 0.0f, &AeroluneCannons[kind].shatter);
    CreateExplosionEffect(tw->position.x, tw->position.y + rise, tw->position.z, blast);
    // The fire ball turret gets its own breaking sound on top of the shared one.
    if (kind == kCannonFireBall) PlaySoundAtPos(kSoundTurretBreak, nullptr, 1, 127, tw->position.x, tw->position.y, tw->position.z);
    PlaySoundAtPos(kSoundBreak, nullptr, 1, 127, tw->position.x, tw->position.y, tw->position.z);
    // The two kinds use separate mode enums, so each is given the value that its own exec tests
    // for.
    tw->mode = static_cast<int8_t>(kind == kCannonFireBall ? static_cast<int8_t>(kTurretGone) : static_cast<int8_t>(kMortarGone));
    // Whoever broke it from above bounces off it.
    if (hitter != nullptr && hitter != PlayerTaskWorks[1]) {
        // With no hitter, as when the collapse front did it, nobody is bounced.
        SetPlayerVelocity(0, 0.0f, 2.0f, 0.0f);
        hitter->position.y += 1.0f;
    }
    // The task is given up here, so callers must return at once on true, without registering
    // collision or drawing.
    KillObjectAndForget(task);
    return true;
}

// ---- "CANNON_M" ----

Vec3 MortarMuzzle(const TaskWork* tw) { return {tw->position.x, tw->position.y + kMortarMuzzleRise, tw->position.z}; }

// The angles are stored even when the point is out of reach, so the barrel still turns as near as
// it can. The velocity is dropped; the shot works it out again.
void AimBarrel(Task* task, int32_t* reachable) {
    TaskWork* tw = task->work;
    CannonState* s = CannonStateOf(task);
    const Vec3 from = MortarMuzzle(tw);
    Vec3 v;
    int32_t pitch = 0, yaw = 0;
    const int32_t ok = AimMortar(&from, &AimOf(tw), &v, &pitch, &yaw);
    s->pitch = static_cast<int16_t>(pitch);
    s->yaw = static_cast<int16_t>(yaw);
    if (reachable != nullptr) *reachable = ok;
}

// Only the sound and the recoil start here. The shell leaves later, from kMortarFiring.
void Fire(Task* task, int8_t next) {
    PlaySoundAtTask(kSoundFire, task, 1, 127, 60, task->work);
    CannonStateOf(task)->springVelocity = kRecoilKick;
    SetMode(task->work, next);
}

// The aim point follows the player's ground point, 0.4 of the way a pass
// but never more than 2.6.
void FollowPlayer(TaskWork* tw, const Vec3& player) {
    Vec3& aim = AimOf(tw);
    Vec3 step{(player.x - aim.x) * kAimFollow, (player.y - aim.y) * kAimFollow, (player.z - aim.z) * kAimFollow};
    const float l = std::sqrt(step.x * step.x + step.y * step.y + step.z * step.z);
    // The cap applies to the whole step, height included. A player 5 away gives a step of 2; at 10
    // away the step would be 4 and is cut to 2.6. Past 6.5 the aim moves at constant speed, so a
    // running player can outpace it.
    if (l > kAimStepMax) step = {step.x / l * kAimStepMax, step.y / l * kAimStepMax, step.z / l * kAimStepMax};
    aim = {aim.x + step.x, aim.y + step.y, aim.z + step.z};
}

void MortarTrack(Task* task, const Vec3& player, bool seen) {
    TaskWork* tw = task->work;
    const TaskWork* p = PlayerTaskWorks[0];
    const bool jumped = p != nullptr && std::fabs(p->position.y - AimOf(tw).y) >= kJumpedOff;
    // The test of seen must come first, because player isn't filled in when nobody was found.
    // Losing the target or seeing him 30 off the aim's height fires at once at the last aim point,
    // even if it is out of reach.
    if (!seen || jumped || HorizontalDistance(player, tw->position) >= kMortarLoseSight) {
        Fire(task, kMortarFiring);
        return;
    }
    FollowPlayer(tw, player);
    int32_t reachable = 0;
    AimBarrel(task, &reachable);
    // A player who stays in view is shot at after more than 100 passes, and only at a point within
    // reach; otherwise tracking goes on.
    if (FramesOf(tw) > 100 && reachable) Fire(task, kMortarFiring);
}

// One pass of the cycle waiting, opening, aimed, tracking, firing, settling, closing and back to
// waiting. The player's point is looked up once here and may be read only when seen is true.
void MortarStep(Task* task) {
    TaskWork* tw = task->work;
    CannonState* s = CannonStateOf(task);
    Vec3 player;
    const bool seen = GetPlayerGroundPoint(task, &player) != 0;
    switch (tw->mode) {
    case kMortarWaiting:
        // The search is acted on every fourth pass. The aim point starts on the player, so
        // tracking doesn't have to crawl there from an old one.
        if ((FramesOf(tw) & 3) == 0 && seen && HorizontalDistance(player, tw->position) < kMortarReach) {
            AimOf(tw) = player;
            SetMode(tw, kMortarOpening);
            if (CameraWithin(&tw->position, 200.0f)) PlaySoundAtTask(kSoundOpen, task, 1, 127, 60, tw);
        }
        break;
    case kMortarOpening:
        // The opening motion plays at half speed.
        s->openFrame += 0.5f;
        if (s->openFrame >= kMortarOpenFrames) {
            // The barrel takes its first aim in one go here; a null argument means that reach
            // doesn't matter yet.
            AimBarrel(task, nullptr);
            SetMode(tw, kMortarAimed);
        }
        break;
    case kMortarAimed:
        // Losing the player at this stage closes the mortar without a shot, unlike in tracking,
        // where it fires.
        if (!seen || HorizontalDistance(player, tw->position) >= kMortarLoseSight) SetMode(tw, kMortarSettling);
        else if (FramesOf(tw) >= 20) SetMode(tw, kMortarTracking);
        break;
    case kMortarTracking: MortarTrack(task, player, seen); break;
    case kMortarFiring:
        // The shell goes when the barrel starts to swing back. From rest, a kick of -8 gives
        // velocities -7.28, -1.99 and 4.09, so that is the third pass after Fire.
        if (s->springVelocity >= 0.0f) {
            // MortarShell is a shared description, so its gravity is set just before the shot that
            // uses it.
            MortarShell.gravity = kMortarGravity;
            Vec3 v;
            int32_t pitch = 0, yaw = 0;
            const Vec3 from = MortarMuzzle(tw);
            // The state keeps only angles, so the launch velocity is worked out again for the
            // final aim point.
            AimMortar(&from, &AimOf(tw), &v, &pitch, &yaw);
            FireShell(&from, &AimOf(tw), &v, &MortarShell);
            SetMode(tw, kMortarSettling);
        }
        break;
    case kMortarSettling:
        // The barrel turns back only on passes where the recoil moves at 0.5 or less. Closing
        // waits until both angles match the rest pose exactly.
        if (std::fabs(s->springVelocity) <= 0.5f) {
            const auto rest = static_cast<int16_t>(tw->rotation.y);
            s->pitch = static_cast<int16_t>(TurnToward(s->pitch, kMortarRestPitch, kMortarSettleTurn));
            s->yaw = static_cast<int16_t>(TurnToward(s->yaw, rest, kMortarSettleTurn));
            if (s->pitch == kMortarRestPitch && s->yaw == rest) SetMode(tw, kMortarClosing);
        }
        break;
    case kMortarClosing:
        s->openFrame -= 0.5f;
        if (s->openFrame <= 0.0f) {
            s->openFrame = 0.0f;
            SetMode(tw, kMortarWaiting);
        }
        break;
    default: break;
    }
}

// A damped spring, stiffer on the recoil side (0.7) than on the other (0.3). The velocity is
// updated before the offset: from rest with -8 it gives velocity and offset -7.28, then -1.99 and
// -9.27, then 4.09 and -5.17.
void MortarSpring(CannonState* s) {
    const float k = s->springOffset > 0.0f ? -0.3f : -0.7f;
    s->springVelocity = (s->springVelocity + s->springOffset * k) * 0.91f;
    s->springOffset += s->springVelocity;
}

void DrawMortar(Task* task) { DrawCannon(task, kCannonMortar, 1.0f); }

void MortarExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kMortarRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == kMortarGone) return;
    MortarStep(task);
    // Counted after the step, so the first step in a new mode sees 1, not 0.
    ++FramesOf(tw);
    MortarSpring(CannonStateOf(task));
    if (Destroyed(task, kCannonMortar, 18.0f, 15.0f)) return;
    RegisterCollision(tw);
    DrawMortar(task);
}

// ---- "CANNON_S1", "CANNON_S2" ----

constexpr float kTurretReach = 300.0f;
constexpr int32_t kTurretArc = 0x1FFF, kTurretTurn = 0xB6, kTurretRestFrames = 60;

// 1 or -1, the side the sweep starts on. It is a signed view of subMode, which has no sign of its
// own.
int8_t& SideOf(TaskWork* tw) { return reinterpret_cast<int8_t&>(tw->subMode); }
// Counts checks in a row that found the player within the arc.
uint8_t& InArcChecksOf(TaskWork* tw) { return tw->spareByteB; }

// Two fire balls from the muzzles onto the deck 300 to 310 ahead of the barrel.
void SprayFireBalls(Task* task) {
    TaskWork* tw = task->work;
    const CannonState* s = CannonStateOf(task);
    // The turret's yaw is kept relative to its facing, so the two are added for a world heading.
    const auto heading = static_cast<Angle>((tw->rotation.y + s->yaw) & 0xFFFF);
    const float fx = kvSin(heading), fz = kvCos(heading);
    for (int side = -1; side <= 1; side += 2) {
        // Each muzzle sits 4 ahead, 13.5 up and 6 to one side, the side being the heading turned a
        // quarter. At heading 0 they are at x -6 and 6, both at z 4.
        const Vec3 muzzle{tw->position.x + fx * 4.0f + fz * 6.0f * side, tw->position.y + 13.5f,
                          tw->position.z + fz * 4.0f - fx * 6.0f * side};
        const float ahead = 300.0f + Random01() * 10.0f;
        Vec3 to{muzzle.x + fx * ahead, muzzle.y, muzzle.z + fz * ahead};
        int32_t angles[3] = {0, 0, 0};
        // The floor is looked up from 50 above the muzzle, so a deck somewhat higher than the
        // turret is found too. Where there is none, the turret's own height serves, and the ball
        // aims 1 above either.
        const float ground = GetGroundHeightAt(to.x, to.y + 50.0f, to.z, angles);
        to.y = (ground > kNoFloorHeight ? ground : tw->position.y) + 1.0f;
        LaunchFireBall(&muzzle, &to);
    }
    PlaySoundAtTask(kSoundFireBalls, task, 1, 127, 30, tw);
}

void TurretWatch(Task* task) {
    TaskWork* tw = task->work;
    Vec3 player;
    if ((FramesOf(tw) & 3) != 0) return;
    if (!GetPlayerGroundPoint(task, &player) || HorizontalDistance(player, tw->position) >= kTurretReach) {
        InArcChecksOf(tw) = 0;
        return;
    }
    const int32_t toward = land::RadiansToAngle(std::atan2(player.x - tw->position.x, player.z - tw->position.z));
    // The cast wraps the difference, so a player just across the 0 heading still counts as near.
    const auto diff = static_cast<int16_t>(toward - tw->rotation.y);
    if (diff < -kTurretArc || diff > kTurretArc) {
        InArcChecksOf(tw) = 0;
        return;
    }
    // Two checks in a row, four passes apart, must find the player in the arc; a miss in between
    // resets the count.
    if (++InArcChecksOf(tw) < 2) return;
    InArcChecksOf(tw) = 0;
    // The sweep starts on the player's side; dead ahead counts as the negative one.
    SideOf(tw) = diff > 0 ? 1 : -1;
    if (CameraWithin(&tw->position, 200.0f)) PlaySoundAtTask(kSoundOpen, task, 1, 127, 60, tw);
    SetMode(tw, kTurretOpening);
}

void TurretStep(Task* task) {
    TaskWork* tw = task->work;
    CannonState* s = CannonStateOf(task);
    // For side 1 the yaw goes from 0 to 0x2000, across to -0x2000 and back to 0. The player isn't
    // looked at again until the turret has rested, so a sweep once begun runs to its end wherever
    // he goes.
    const int32_t start = SideOf(tw) > 0 ? 0x2000 : -0x2000;
    switch (tw->mode) {
    case kTurretWaiting: TurretWatch(task); break;
    case kTurretOpening:
        if (++s->openFrame >= kFireBallOpenFrames) {
            s->yaw = 0;
            SetMode(tw, kTurretToArc);
        }
        break;
    case kTurretToArc:
        s->yaw = static_cast<int16_t>(TurnToward(s->yaw, start, kTurretTurn));
        if (s->yaw == start) SetMode(tw, kTurretSweeping);
        break;
    case kTurretSweeping:
        s->yaw = static_cast<int16_t>(TurnToward(s->yaw, -start, kTurretTurn));
        // Chance decides on each pass of the sweep, so the spray has gaps; a hit on 0.7 sends two
        // balls.
        if (Random01() < 0.7f) SprayFireBalls(task);
        if (s->yaw == -start) SetMode(tw, kTurretBack);
        break;
    case kTurretBack:
        s->yaw = static_cast<int16_t>(TurnToward(s->yaw, 0, kTurretTurn));
        if (s->yaw == 0) SetMode(tw, kTurretClosing);
        break;
    case kTurretClosing:
        if (--s->openFrame <= 0.0f) {
            s->openFrame = 0.0f;
            SetMode(tw, kTurretResting);
        }
        break;
    case kTurretResting:
        if (FramesOf(tw) >= kTurretRestFrames) SetMode(tw, kTurretWaiting);
        break;
    default: break;
    }
}

void TurretSpring(CannonState* s) {
    s->springVelocity = (s->springVelocity - s->springOffset * 0.3f) * 0.95f;
    s->springOffset += s->springVelocity;
    // The offset stops at 0 and bounces with 0.65 of the speed. From offset 1 and velocity -3 the
    // velocity becomes -3.135, the offset would be -2.135, and it ends at 0 with velocity 2.04.
    if (s->springOffset < 0.0f) {
        s->springOffset = 0.0f;
        s->springVelocity *= -0.65f;
    }
}

void DrawTurret(Task* task) {
    // The barrel's yaw is kept from the turret's facing.
    CannonState* s = CannonStateOf(task);
    // The facing is added for the drawing alone and taken off again, because the sweep compares
    // the yaw with 0 and 0x2000 either way. The mortar needs no such step, as AimMortar gives it a
    // world yaw.
    const int16_t own = s->yaw;
    s->yaw = static_cast<int16_t>(own + task->work->rotation.y);
    DrawCannon(task, kCannonFireBall, 1.0f);
    s->yaw = own;
}

void TurretExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kFireBallTurretRangeSq)) return;
    TaskWork* tw = task->work;
    if (tw->mode == kTurretGone) return;
    TurretStep(task);
    ++FramesOf(tw);
    TurretSpring(CannonStateOf(task));
    // Tested before collision and drawing, so a turret broken on this pass does neither.
    if (Destroyed(task, kCannonFireBall, 6.0f, 5.0f)) return;
    RegisterCollision(tw);
    DrawTurret(task);
}

// Callers must have checked smallWork. The yaw starts as the world facing, which suits the mortar.
// The exec isn't run here; its first pass comes when the task is next run.
void SetUpGun(Task* task, CannonModelKind kind, int16_t pitch, TaskFunc display, TaskFunc exec) {
    static const CollisionEntry kBody = {0, kShapeSphere, 0x77, 0, 0, {0, 15, 0}, 20.0f, 0, 0, 0, {0, 0, 0}};
    TaskWork* tw = task->work;
    tw->spareByteA = kind;
    *CannonStateOf(task) = {pitch, static_cast<int16_t>(tw->rotation.y), 0.0f, 0.0f, 0.0f};
    InitCollision(task, &kBody, 1, 2);
    SetMode(tw, 0);
    task->display = display;
    task->exec = exec;
}

} // namespace

// The horizontal speed is fixed, so distance sets the flight time t, and the rise is chosen so
// that a fall of 0.135 t squared ends on the target. For a level target with t 40 the upward speed
// is 5.4 and the peak, 54 high, comes after 20 passes. The return value says whether the barrel
// can point there.
int32_t AimMortar(const Vec3* from, const Vec3* to, Vec3* velocity, int32_t* pitch, int32_t* yaw) {
    const Vec3 d{to->x - from->x, to->y - from->y, to->z - from->z};
    const float h = std::sqrt(d.x * d.x + d.z * d.z);
    // Stops here because the flight time would be 0 and is divided by below.
    if (h == 0.0f) {
        // Straight above or below: no lob reaches it.
        *velocity = {0.0f, 0.0f, 0.0f};
        *pitch = kMortarMaxPitch;
        *yaw = 0;
        return 0;
    }
    const float t = h / kMortarAimSpeed;
    const Vec3 v{d.x / t, (d.y + 0.135f * t * t) / t, d.z / t};
    *velocity = v;
    float a;
    if (v.y < 0.0f) {
        a = std::atan2(v.y, kMortarAimSpeed);
    } else {
        // For a rising shot the barrel points at the top of the arc rather than along the launch
        // velocity; top is the number of passes to get there. A falling shot uses the launch
        // direction itself.
        const float top = v.y / 0.27f;
        a = std::atan2(v.y * top - 0.135f * top * top, std::sqrt(v.x * v.x + v.z * v.z) * top);
    }
    *pitch = kMortarRestPitch - static_cast<int32_t>(a * 65536.0f / 6.2831855f);
    *yaw = static_cast<int32_t>(std::atan2(v.x, v.z) * 65536.0f / 6.2831855f);
    // A larger pitch points lower, so this catches targets too steeply below. The velocity already
    // written still leads to the target, and kMortarFiring uses it whatever the return value.
    if (*pitch > kMortarMaxPitch) {
        *pitch = kMortarMaxPitch;
        return 0;
    }
    return 1;
}

// Picks the nearer player across the floor, slot 0 on a tie, and gives the floor under him, or his
// own height where there is none. A jump therefore doesn't lift the point. With no player it
// returns 0 and leaves the point untouched.
int32_t GetPlayerGroundPoint(Task* task, Vec3* point) {
    const TaskWork* tw = task->work;
    int best = -1;
    float bestSq = 0.0f;
    for (int slot = 0; slot < 2; ++slot) {
        const TaskWork* p = PlayerTaskWorks[slot];
        if (p == nullptr) continue;
        const float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
        if (best < 0 || dx * dx + dz * dz < bestSq) best = slot, bestSq = dx * dx + dz * dz;
    }
    if (best < 0) return 0;
    const TaskWork* p = PlayerTaskWorks[best];
    const PlayerWork* pw = PlayerWorks[best];
    const float ground = pw != nullptr ? pw->groundQuery.floorHeight : kNoFloorHeight;
    *point = {p->position.x, ground > kNoFloorHeight ? ground : p->position.y, p->position.z};
    return 1;
}

void MortarMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kMortarRangeSq)) return;
    if (task->smallWork == nullptr) return;
    SetUpGun(task, kCannonMortar, kMortarRestPitch, DrawMortar, MortarExec);
}

void FireBallTurretMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kFireBallTurretRangeSq)) return;
    if (task->smallWork == nullptr) return;
    SetUpGun(task, kCannonFireBall, 0, DrawTurret, TurretExec);
    // Must follow SetUpGun, which stored the world facing; this turret measures its yaw from that
    // facing, so straight ahead is 0.
    CannonStateOf(task)->yaw = 0;
    InArcChecksOf(task->work) = 0;
}
