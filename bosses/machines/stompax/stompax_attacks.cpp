// The Stompax machine's attacks besides the stamp: three aimed cannon
// shells, the sweeping flamethrower, bombs dropped while it walks away, the
// jump to the far half of the arena, and its defeat. Shells, flames, bombs
// and smoke puffs are tasks of their own; the explosions are timed flashes.
#include "bosses/machines/stompax/stompax.h"

#include <algorithm>
#include <cmath>

#include "bosses/common/boss_helpers.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/draw/late_draw.h"
#include "core/flow/stage.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

namespace {

// Angles in these files are whole numbers with 65536 to a full turn, so a quarter turn is 16384;
// this factor converts the radians of atan2 into them.
constexpr double kRadiansToAngle = 65536.0 / 6.283185307179586;
// Taken from the upward speed once per logic pass. The 1.6333333 in AimStompaxCannon is this value
// times 60, so the two must change together.
constexpr float kGravity = 0.027222224f;
constexpr Vec3 kCannonMuzzle{-21.9f, 24.67f, 29.4f};
constexpr Vec3 kFlameNozzle{21.9f, 40.0f, -2.0f};
constexpr int32_t kCannonSound = 473, kBlastSound = 475, kFlameSound = 476, kBombDropSound = 484;
constexpr int32_t kBombBlastSound = 485, kJumpSound = 482, kLandSound = 469, kDefeatSound = 480;
constexpr float kFlightPasses = 120.0f;
constexpr float kFlameStopRange = 90.0f, kJumpAgainRange = 80.0f;

const CollisionEntry kShellShape = {0, kShapeSphere, 0x01, 0xEF, 0x400, {0.0f, 0.0f, 0.0f}, 3.0f, 0.0f, 0.0f, 0, {0, 0, 0}};
// The sphere's centre sits 3 below the task's position, matching the bomb model, whose box is also
// centred 3 below its origin.
const CollisionEntry kBombShape = {0, kShapeSphere, 0x01, 0xEF, 0x400, {0.0f, -3.0f, 0.0f}, 8.0f, 0.0f, 0.0f, 0, {0, 0, 0}};
const CollisionEntry kFlameShape = {0, kShapeSphere, 0x01, 0xEF, 0x400, {0.0f, 0.0f, 0.0f}, 3.0f, 0.0f, 0.0f, 0, {0, 0, 0}};

// The projectiles' own fields, in the task's extra work.
struct ShellWork {
    Vec3 velocity;
};
struct BombWork {
    Vec3 velocity;
    // Zero for a bomb dropped while walking, nonzero for those scattered by the jump. It picks the
    // speed kept on landing and whether the bomb plays its own drop sound.
    int32_t bounce;
};
struct FlameWork {
    Vec3 velocity;
    // Remembers whether InitCollision was called for this flame, so that FlameExec registers no
    // flame without a shape.
    int32_t shaped;
    float frame;
    uint8_t landed;
};
struct SmokeWork {
    float size;
    int32_t state;
};

Sprite SmokeSprite, FlameSprite, GlowSprite;
// Shared by all flames and flipped at each creation, so flames with and without a collision shape
// alternate across the whole stream.
uint8_t FlameShapeToggle;

StompaxWork& W(Task* task) { return *StompaxWorkOf(task); }
const TaskWork* Player() { return PlayerTaskWorks[0]; }

float FlatDistance(const Vec3& a, const Vec3& b) { return std::hypot(b.x - a.x, b.z - a.z); }

void EndAction(Task* task) { task->work->subMode = kStompaxActionEnd; }

// Covers a share of the remaining turn per call, so the motion slows as it nears the goal. The
// cast drops fractions: at rate 0.06 a difference of 16 gives 0.96, which becomes 0, so the angle
// can rest up to 16 units short.
int32_t Approach(int32_t from, int32_t to, float rate) {
    return from + static_cast<int32_t>(static_cast<float>(AngleDiff(from, to)) * rate);
}

// A point of the turret's frame in the world, for a turret yaw.
Vec3 TurretPoint(Task* task, const Vec3& offset, int32_t turretYaw) {
    const Vec3& body = *GetStompaxPoint(kPointBody);
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, body.x, body.y, body.z);
    // The two turns add up to 32768 - heading - turretYaw. The shells and flames are launched with
    // this same sum as their yaw, so a change here must be made there too.
    kvRotateY(&m, 32768 - task->work->rotation.y);
    kvRotateY(&m, -turretYaw);
    Vec3 out;
    kvTransformPoint(&m, &offset, &out);
    return out;
}

// The turret yaw that points a muzzle at the player: first as seen from
// the body, then from the muzzle placed by that first aim.
int32_t TurretYawToward(Task* task, const Vec3& offset, const Vec3& player, Vec3* muzzle) {
    const Vec3& body = *GetStompaxPoint(kPointBody);
    const int32_t heading = task->work->rotation.y;
    // The muzzle sits beside the turret's axis, so an aim taken from the body alone would miss to
    // one side. The result is relative to the machine's heading, and the muzzle handed back is the
    // one placed by the first aim, not by the returned yaw.
    const int32_t first = StompaxHeadingOf(player.x - body.x, player.z - body.z) - heading;
    *muzzle = TurretPoint(task, offset, first);
    return StompaxHeadingOf(player.x - muzzle->x, player.z - muzzle->z) - heading;
}

// A projectile or puff: a task of list 3 at the point with its fields in
// the extra work (null when the pool is out of tasks).
Task* CreateFlying(TaskFunc exec, const Vec3& at) {
    Task* t = CreateTask(kTaskWork | kTaskExtWork, 3, exec);
    if (t == nullptr || t->work == nullptr || t->extWork == nullptr) return nullptr;
    t->work->position = at;
    return t;
}

// Reads the position and the sound's owner from the task's work, so it has to run before the
// caller frees the task. Both callers give the three times in rising order, such as 20, 40 and 60.
void Explode(Task* task, int32_t growthEnd, int32_t fadeStart, int32_t end, float size, int32_t sound) {
    TimedFlashParams params{};
    params.position = &task->work->position.x;
    params.flags = kFlashCopyPosition | kFlashFollow;
    params.growthEnd = growthEnd;
    params.fadeStart = fadeStart;
    params.end = end;
    params.fullSize = size;
    CreateTimedFlashEffect(&params);
    PlaySoundEx(sound, task->work, 1, 100, 120, task->work);
    StartRumbleTimed(0, 1);
}

void SmokePuffExec(Task* task);
void ShellExec(Task* task);
void FlameExec(Task* task);
void BombExec(Task* task);

} // namespace

// ---- shared drawing ----

void InitStompaxSprites() {
    // The texture list and frame tables come from StompaxData, so BindStompaxStageData must have
    // filled it first.
    InitSprite(&SmokeSprite, StompaxData.effectTexlist, StompaxData.smokeFrames);
    InitSprite(&FlameSprite, StompaxData.effectTexlist, StompaxData.flameFrames);
    InitSprite(&GlowSprite, StompaxData.effectTexlist, StompaxData.glowFrames);
}

void DrawStompaxSprite(const Vec3& at, float size, const SpriteFrame* frames, int frame, const ColorF& colour) {
    // Logic may run several passes for one picture; drawing waits for the last of them. A size of
    // zero or less draws nothing, which a newborn flame can rely on.
    if (LogicPassesLeft != 0 || CameraView == nullptr || frames == nullptr || size <= 0.0f) return;
    ApplyMaterialColor(&colour);
    // A size of 32 means scale 1, so a size of 16 draws at half scale.
    const float scale = size / 32.0f;
    Sprite s{{0.0f, 0.0f, 0.0f}, scale, scale, 0, StompaxData.effectTexlist, frames};
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    // Turning by the camera's yaw and then its pitch makes the flat picture face the viewer. The
    // yaw has to come first, since the pitch is taken about the already turned axis.
    if (CameraView->rotation.y != 0) kvRotateY(nullptr, CameraView->rotation.y);
    if (CameraView->rotation.x != 0) kvRotateX(nullptr, CameraView->rotation.x);
    LateDrawWorldSprite(&s, SpriteInModel{}, frame, 0x22, 4);
    kvPopMatrix1();
    ResetMaterial();
}

// Uses the turret's present yaw, not the wanted one, so a shot leaves from where the gun is drawn
// even while the turret is still turning.
Vec3 StompaxCannonMuzzle(Task* task) { return TurretPoint(task, kCannonMuzzle, W(task).turretYaw); }
Vec3 StompaxFlameNozzle(Task* task) { return TurretPoint(task, kFlameNozzle, W(task).turretYaw); }

// ---- action 5: the cannon ----

void AimStompaxCannon(Task* task) {
    // Sets only the wanted angles and the speed; StompaxCannonAction does the turning. Without a
    // player the previous aim stays.
    StompaxWork& w = W(task);
    const TaskWork* p = Player();
    if (p == nullptr) return;
    Vec3 muzzle;
    w.wantedTurretYaw = TurretYawToward(task, kCannonMuzzle, p->position, &muzzle);
    // A flight of 120 passes: v is the rise per pass that gravity brings
    // back to the player's height.
    const float h = FlatDistance(muzzle, p->position) / kFlightPasses;
    // Half the flight times gravity is 60 * 0.0272222 = 1.6333, the rise that gravity cancels over
    // 120 passes. For a player 240 away at the muzzle's height, h is 2, v is 1.633, the speed
    // about 2.58 and the pitch about -7140, or 39 degrees upward.
    const float v = (p->position.y - muzzle.y) / kFlightPasses + 1.6333333f;
    w.wantedCannonPitch = static_cast<int32_t>(-std::atan2(static_cast<double>(v), static_cast<double>(h)) * kRadiansToAngle);
    w.shotSpeed = std::sqrt(v * v + h * h);
}

// Called once per pass, with subMode holding the step: load, aim, turn, fire, then back to aim
// until the shells are spent. Each shell is therefore aimed afresh at where the player stands by
// then.
void StompaxCannonAction(Task* task) {
    TaskWork* tw = task->work;
    StompaxWork& w = W(task);
    switch (tw->subMode) {
    case 0:
        tw->workBytesB[0] = 3; // shots left
        [[fallthrough]];
    case 1:
        AimStompaxCannon(task);
        // Thirty passes at rate 0.06 leave about 0.94 to the power 30, or 16 percent, of the turn
        // undone, so the gun trails a player who keeps moving.
        tw->workIntA = 30;
        tw->subMode = 2;
        break;
    case 2:
        w.turretYaw = Approach(w.turretYaw, w.wantedTurretYaw, 0.06f);
        w.cannonPitch = Approach(w.cannonPitch, w.wantedCannonPitch, 0.06f);
        if (--tw->workIntA <= 0) tw->subMode = 3;
        break;
    case 3: {
        PlaySoundEx(kCannonSound, tw, 1, 64, 120, tw);
        // Counted down before use, so it reads 2, 1 and 0 for the three shells, and the last one
        // flies at the full aimed speed.
        const int shotsLeft = --tw->workBytesB[0];
        // The first shells fall short: 74 and 87 percent of the aimed speed.
        const float speed = w.shotSpeed * (1.0f - static_cast<float>(shotsLeft) * 0.13f);
        const Vec3 muzzle = StompaxCannonMuzzle(task);
        // Fires along the present angles. Upward is negative in cannonPitch but positive for the
        // shell, hence the sign change.
        CreateStompaxShell(&muzzle, 32768 - w.turretYaw - tw->rotation.y, -w.cannonPitch, speed);
        if (shotsLeft > 0) tw->subMode = 1;
        else EndAction(task);
        break;
    }
    case kStompaxActionEnd:
        RequestStompaxAction(kStompaxWalking);
        break;
    default:
        break;
    }
}

// Copies the point, so a caller may pass a local. Returns null when no task is to be had, and the
// shot is then simply lost.
Task* CreateStompaxShell(const Vec3* point, int32_t yaw, int32_t pitch, float speed) {
    Task* t = CreateFlying(ShellExec, *point);
    if (t == nullptr) return nullptr;
    InitCollision(t, &kShellShape, 1, 4);
    t->extWork->As<ShellWork>()->velocity = StompaxVelocity(yaw, pitch, speed);
    return t;
}

// ---- smoke puffs ----

namespace {

void MakeSmokePuff(const Vec3& at) {
    Task* t = CreateFlying(SmokePuffExec, at);
    if (t == nullptr) return;
    *t->extWork->As<SmokeWork>() = {1.0f, 0};
}

void SmokePuffExec(Task* task) {
    SmokeWork& s = *task->extWork->As<SmokeWork>();
    // Checked before growing, so the puff is still drawn once at its full size of 7 and is freed
    // on the following pass.
    if (s.state == 1) {
        FreeTask(task);
        return;
    }
    // Grows by a random step, about a half on average, so a puff lasts roughly a dozen passes. The
    // drawn size moves in steps of 3: a size of 4.8 is cut to 4 and drawn at 12.
    s.size += Random01();
    if (s.size >= 7.0f) {
        s.size = 7.0f;
        s.state = 1;
    }
    // Our one smoke picture grows with the puff where the pack's frames would.
    DrawStompaxSprite(task->work->position, 3.0f * std::trunc(s.size), StompaxData.smokeFrames, kStompaxSmokePicture,
                      {0.75f, 0.6f, 0.6f, 0.6f});
}

void ShellExec(Task* task) {
    TaskWork* tw = task->work;
    ShellWork& s = *task->extWork->As<ShellWork>();
    if (tw->mode == 0) tw->mode = 1;
    // The move comes before gravity's pull. Over 120 passes this order leaves the shell about 1.6
    // above the height AimStompaxCannon aimed for, one pass's worth of the launch rise.
    tw->position = {tw->position.x + s.velocity.x, tw->position.y + s.velocity.y, tw->position.z + s.velocity.z};
    s.velocity.y -= kGravity;
    if (Random01() < 0.2f) MakeSmokePuff(tw->position);
    // About 12 degrees per pass, a full roll in 30 passes.
    tw->rotation.z += 2184;
    // The ground is taken as height 0. The blast reads the shell's position, so it comes before
    // FreeTask, and the return keeps the freed work from being used below.
    if (tw->position.y < 0.0f) {
        Explode(task, 20, 40, 60, 25.0f, kBlastSound);
        FreeTask(task);
        return;
    }
    // Registered on every pass in flight, ahead of the drawing test, so hits don't depend on how
    // many passes share one picture.
    RegisterCollision(tw);
    if (LogicPassesLeft != 0 || StompaxData.shell == nullptr) return;
    const float flat = std::hypot(s.velocity.x, s.velocity.z);
    SetTexlist(StompaxData.texlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // Yaw and pitch come from the velocity, so the nose follows the arc and dips as the shell
    // falls. The roll is applied last and so turns about the line of flight.
    kvRotateY(nullptr, static_cast<int32_t>(std::atan2(s.velocity.x, s.velocity.z) * kRadiansToAngle));
    kvRotateX(nullptr, static_cast<int32_t>(-std::atan2(s.velocity.y, flat) * kRadiansToAngle));
    kvRotateZ(nullptr, tw->rotation.z);
    DrawObject(StompaxData.shell);
    kvPopMatrix1();
}

} // namespace

// ---- action 6: the flamethrower ----

void AimStompaxFlamethrower(Task* task) {
    // Sets the yaw alone; the nozzle position is not needed here. The flame's pitch is swung by
    // StompaxFlameAction instead of being aimed.
    const TaskWork* p = Player();
    if (p == nullptr) return;
    Vec3 nozzle;
    W(task).wantedTurretYaw = TurretYawToward(task, kFlameNozzle, p->position, &nozzle);
}

void FireStompaxFlame(Task* task) {
    const StompaxWork& w = W(task);
    const Vec3 nozzle = StompaxFlameNozzle(task);
    // The speed lies between 3.75 and 5, so flames shot along the same line spread out in depth.
    CreateStompaxFlame(&nozzle, 32768 - w.turretYaw - task->work->rotation.y, -w.flamePitch,
                       (0.75f + Random01() * 0.25f) * 5.0f);
}

void StompaxFlameAction(Task* task) {
    TaskWork* tw = task->work;
    StompaxWork& w = W(task);
    switch (tw->subMode) {
    case 0:
        tw->workIntA = 180;
        // Zero timers drop below zero on the first pass, so a sweep side and a pitch are chosen at
        // once.
        w.flameSweepTimer = w.flamePitchTimer = 0;
        AimStompaxFlamethrower(task);
        tw->subMode = 1;
        [[fallthrough]];
    case 1: {
        if (tw->workIntA % 11 == 0) PlaySoundEx(kFlameSound, tw, 1, 50, 120, tw);
        w.turretYaw = Approach(w.turretYaw, w.wantedTurretYaw, 0.025f);
        w.flamePitch = Approach(w.flamePitch, w.wantedFlamePitch, 0.06f);
        // Each sweep aims at the player anew and then leans 7281, about 40 degrees, to alternate
        // sides. Aiming first replaces the old lean, so leans don't add up. The random factor
        // gives a timer of 30 to 60 passes.
        if (--w.flameSweepTimer < 0) {
            AimStompaxFlamethrower(task);
            w.sweepToggle ^= 1;
            w.wantedTurretYaw += w.sweepToggle ? -7281 : 7281;
            w.flameSweepTimer = static_cast<int32_t>((Random01() + 1.0f) * 0.5f * 60.0f);
        }
        // The pitch swings between 30 degrees up and down on its own timer of 6 to 36 passes,
        // shorter than the sweep's, so the stream waves while it turns.
        if (--w.flamePitchTimer < 0) {
            w.pitchToggle ^= 1;
            w.wantedFlamePitch = w.pitchToggle ? -5461 : 5461;
            w.flamePitchTimer = static_cast<int32_t>((Random01() * 0.5f + 0.1f) * 60.0f);
        }
        // Fires on even counts. A full run from 180 down to 0 takes 181 passes and gives 91
        // flames.
        if (tw->workIntA % 2 == 0) FireStompaxFlame(task);
        const TaskWork* p = Player();
        // With no player this stays false, and the countdown alone ends the action.
        const bool close = p != nullptr && FlatDistance(tw->position, p->position) < kFlameStopRange;
        if (close || --tw->workIntA < 0) {
            // Stops the sound last started, which could otherwise go on after the flames have
            // ended.
            StopSoundById(kFlameSound);
            EndAction(task);
        }
        break;
    }
    case kStompaxActionEnd:
        RequestStompaxAction(kStompaxWalking);
        break;
    default:
        break;
    }
}

Task* CreateStompaxFlame(const Vec3* point, int32_t yaw, int32_t pitch, float speed) {
    Task* t = CreateFlying(FlameExec, *point);
    if (t == nullptr) return nullptr;
    FlameWork& f = *t->extWork->As<FlameWork>();
    f.velocity = StompaxVelocity(yaw, pitch, speed);
    // Every other flame burns.
    FlameShapeToggle ^= 1;
    f.shaped = FlameShapeToggle;
    if (f.shaped) InitCollision(t, &kFlameShape, 1, 3);
    return t;
}

namespace {

void FlameExec(Task* task) {
    TaskWork* tw = task->work;
    FlameWork& f = *task->extWork->As<FlameWork>();
    if (tw->mode == 0) {
        // A life of 72 to about 101 passes. It also drives size, shade and collision below, so
        // those formulas depend on this range.
        tw->workIntA = 72 + static_cast<int32_t>(Random01() * 30.0f);
        f.frame = Random01() * 16.0f;
        tw->mode = 1;
    }
    if (!f.landed) {
        tw->position = {tw->position.x + f.velocity.x, tw->position.y + f.velocity.y, tw->position.z + f.velocity.z};
        // Losing 2.5 percent of its speed per pass limits the reach: a level flame at speed 5
        // could travel at most 5 / 0.025 = 200.
        f.velocity = {f.velocity.x * 0.975f, f.velocity.y * 0.975f - kGravity, f.velocity.z * 0.975f};
        // Stops for good at height 10 and burns out there.
        if (tw->position.y <= 10.0f) {
            tw->position.y = 10.0f;
            f.landed = 1;
        }
    }
    // The shape is dropped once the count falls below 30, the same point at which the picture
    // starts to darken, so a fading flame no longer takes part in collisions.
    if (f.shaped && tw->workIntA >= 30) RegisterCollision(tw);
    f.frame += 0.5f;
    if (f.frame >= 15.0f) f.frame = 0.0f;
    // Keeps the count from before the decrement, so the last picture is drawn at life 1 and the
    // flame is freed on the next pass.
    const int32_t life = tw->workIntA--;
    if (tw->workIntA < 0) {
        FreeTask(task);
        return;
    }
    // Grows from 5 at life 72 through 10 at life 42 to 15 at life 12, then holds. A flame that
    // starts with a longer life begins smaller, near zero at life 101.
    const float size = life <= 12 ? 15.0f : (1.0f - static_cast<float>(life - 12) / 60.0f) * 10.0f + 5.0f;
    const float shade = life >= 30 ? 1.0f : static_cast<float>(life) / 30.0f;
    DrawStompaxSprite(tw->position, size, StompaxData.flameFrames, kStompaxFlamePicture, {1.0f, shade, shade, shade});
}

} // namespace

// ---- action 7: bombs while walking away ----

void StompaxBombAction(Task* task) {
    // Runs alongside the walk and needs it already under way: a standing machine fails the test in
    // step 1 and the action ends without a bomb.
    TaskWork* tw = task->work;
    StompaxWork& w = W(task);
    switch (tw->subMode) {
    case 0:
        tw->workIntA = 120;
        tw->workBytesB[0] = 5; // bombs left
        tw->subMode = 1;
        [[fallthrough]];
    case 1:
        if (--tw->workIntA < 0) {
            --tw->workBytesB[0];
            const Vec3 zero{0.0f, 0.0f, 0.0f};
            CreateStompaxBomb(GetStompaxPoint(kPointBody), &zero, 0);
            // A faster walk shortens the wait: a factor of 2 gives 18 passes instead of 36. The
            // factor must be above zero.
            tw->workIntA = static_cast<int32_t>(36.0f / w.walkSpeedFactor);
        }
        if (tw->workBytesB[0] == 0 || w.walkState == kWalkStanding) tw->subMode = 2;
        break;
    case 2:
        EndAction(task);
        break;
    case kStompaxActionEnd:
        RequestStompaxAction(kStompaxWalking);
        break;
    default:
        break;
    }
}

// Point and velocity are copied. A walking bomb plays its own drop sound, while the jump passes a
// nonzero bounce and plays one sound for its whole batch.
Task* CreateStompaxBomb(const Vec3* point, const Vec3* velocity, int32_t bounce) {
    Task* t = CreateFlying(BombExec, *point);
    if (t == nullptr) return nullptr;
    InitCollision(t, &kBombShape, 1, 4);
    *t->extWork->As<BombWork>() = {*velocity, bounce};
    // The drop sound belongs to the bomb's work, so it has to be stopped when the bomb goes.
    t->destructor = StopOwnedSoundsOnDelete;
    if (bounce == 0) PlaySoundEx(kBombDropSound, t->work, 1, -150, 120, t->work);
    return t;
}

namespace {

// Touched by the player this pass.
bool TouchedPlayer(const CollisionInfo* c) {
    // The null test matters: with no player in slot 0, an empty hit slot would otherwise compare
    // equal to it.
    for (const CollisionHitSlot& s : c->hits)
        if (s.ownEntry >= 0 && s.other != nullptr && s.other == PlayerTaskWorks[0]) return true;
    return false;
}

void BombExec(Task* task) {
    TaskWork* tw = task->work;
    BombWork& b = *task->extWork->As<BombWork>();
    CollisionInfo* c = tw->collision;
    tw->position = {tw->position.x + b.velocity.x, tw->position.y + b.velocity.y, tw->position.z + b.velocity.z};
    b.velocity.y -= kGravity;
    if (tw->position.y < 0.0f) {
        tw->position.y = 0.0f;
        // A walking bomb keeps 0.6 of its speed. Landing at 1.2 it rebounds at 0.72, lands again
        // and would rebound at 0.43, which is under 0.5, so it goes off. A scattered one keeps 0.2
        // and goes off on any landing slower than 2.5.
        const float keep = b.bounce ? 0.2f : 0.6f;
        b.velocity = {b.velocity.x * keep, std::fabs(b.velocity.y * keep), b.velocity.z * keep};
        // Come to rest: it goes off by itself.
        if (b.velocity.y < 0.5f && c != nullptr && c->entryCount > 0) c->entries[0].damage |= kDamageThisPass;
    }
    // Coming to rest raises the same damage bit that this test reads, so resting, being damaged
    // and touching the player share one way out, in the same pass.
    if (c != nullptr && c->entryCount > 0 && ((c->entries[0].damage & kDamageThisPass) || TouchedPlayer(c))) {
        Explode(task, 30, 60, 70, 35.0f, kBombBlastSound);
        FreeTask(task);
        return;
    }
    RegisterCollision(tw);
    if (LogicPassesLeft != 0 || StompaxData.bomb == nullptr) return;
    SetTexlist(StompaxData.texlist);
    // The masks are saved and put back so that the bit set for the bomb doesn't affect later
    // drawing.
    SaveAttrMasks();
    SetAttrMaskBits(0, 0x2000000u);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    DrawObject(StompaxData.bomb);
    kvPopMatrix1();
    RestoreAttrMasks();
}

} // namespace

// ---- action 4: the jump ----

void CalcStompaxJumpVelocity(Task* task, const Vec3* target) {
    const Vec3& at = task->work->position;
    // For a flight of 72 passes; 23.52 is 36 times the 0.6533 taken off per pass in
    // StompaxJumpAction, so the rise ends halfway. The three numbers belong together.
    W(task).jumpVelocity = {(target->x - at.x) / 72.0f, (target->y - at.y) / 72.0f + 23.52f, (target->z - at.z) / 72.0f};
}

void StompaxJumpAction(Task* task) {
    TaskWork* tw = task->work;
    StompaxWork& w = W(task);
    // Where this jump lands (the walk target is not used while it jumps).
    Vec3& target = w.walkTarget;
    switch (tw->subMode) {
    case 0:
        // Picks the half the machine is not in: from z 1100 it goes to 1400, from 1400 to 1000.
        // The height matches the arena floor.
        target = {-443.0f, -1.36f, tw->position.z <= 1200.0f ? 1400.0f : 1000.0f};
        w.jumpMode = 0; // no bombs dropped yet
        CalcStompaxJumpVelocity(task, &target);
        w.walkState = kWalkStanding;
        w.motion.requested = kStompaxMotionStand;
        tw->subMode = 1;
        break;
    case 1:
        // Waits until the stand motion is really playing before asking for the jump.
        if (w.motion.current != kStompaxMotionStand) break;
        w.motion.requested = kStompaxMotionJump;
        tw->workIntA = 72;
        tw->subMode = 2;
        break;
    case 2:
        // The jump motion has a step of 0 in its table, so this action moves its frames. Frame 27
        // is the deepest point of the crouch, 90 passes from frame 0, and take-off waits for it.
        w.motion.frame += 0.3f;
        if (w.motion.frame >= 27.0f) {
            PlaySoundEx(kJumpSound, tw, 1, 64, 120, tw);
            tw->subMode = 3;
        }
        break;
    case 3:
        tw->position = {tw->position.x + w.jumpVelocity.x, tw->position.y + w.jumpVelocity.y,
                        tw->position.z + w.jumpVelocity.z};
        w.jumpVelocity.y -= 0.65333337f;
        w.motion.frame += 0.6666666f;
        // Once per jump, with 4 hit points or fewer left, when 20 of the 72 flight passes are
        // counted off. jumpMode guards against a second batch.
        if (w.hitPoints <= 4.0f && !w.jumpMode && tw->workIntA <= 52) {
            w.jumpMode = 1;
            for (int k = 0; k < 10; ++k) {
                const Vec3 v{Random01() - 0.5f, Random01() - 0.5f, Random01() - 0.5f};
                CreateStompaxBomb(&tw->position, &v, 1);
            }
            PlaySoundEx(kBombDropSound, tw, 1, 0, 120, tw);
        }
        if (--tw->workIntA <= 0) {
            PlaySoundEx(kLandSound, tw, 1, 0, 120, tw);
            StartRumbleTimed(0, 1);
            ShakeStompaxCamera(3);
            // Moving before gravity is applied leaves the machine 23.52 above the target after 72
            // passes; setting the position removes that remainder.
            tw->position = target;
            w.jumpVelocity = {0.0f, 0.0f, 0.0f};
            tw->workIntA = 60;
            tw->subMode = 4;
        }
        break;
    case 4: {
        const auto* motion = StompaxData.motions[kStompaxMotionJump].action;
        const float last = motion != nullptr ? static_cast<float>(motion->motion->frameCount) - 1.0f : 0.0f;
        // The motion is at about frame 75 on landing and gains 18 more over the 60 passes of rest.
        // The cap of 98 for a 100-frame motion keeps it short of the end, where it would loop.
        w.motion.frame = std::min(w.motion.frame + 0.3f, last - 1.0f);
        if (--tw->workIntA > 0) break;
        w.jumpVelocity = {0.0f, 0.0f, 0.0f};
        w.motion.frame = 0.0f;
        const TaskWork* p = Player();
        // Starting again from step 0 picks a new target, so a player who stays close to a weakened
        // machine makes it leap back and forth.
        if (w.hitPoints <= 3.0f && p != nullptr && FlatDistance(tw->position, p->position) < kJumpAgainRange)
            tw->subMode = 0;
        else
            EndAction(task);
        break;
    }
    case kStompaxActionEnd:
        RequestStompaxAction(kStompaxWalking);
        break;
    default:
        break;
    }
}

// ---- action 9: the defeat ----

void StompaxDefeatAction(Task* task) {
    TaskWork* tw = task->work;
    // Stands before the switch, so the sparks go on after the stage is cleared.
    StompaxDefeatSparks(task);
    switch (tw->subMode) {
    case 0:
        tw->subMode = 1;
        break;
    case 1:
        // Control is taken only once the player is on the ground, so nobody is frozen in mid-air.
        // With no player the action waits here.
        if (const TaskWork* p = Player(); p != nullptr && p->position.y <= 0.0f) {
            DisableControl();
            StopStageTimer();
            tw->subMode = 2;
        }
        break;
    case 2:
        tw->subMode = 3;
        break;
    case 3:
        StageClear();
        // Step 4 has no case, which keeps StageClear from being called again.
        tw->subMode = 4;
        break;
    default:
        break;
    }
}

void StompaxDefeatSparks(Task* task) {
    // One pass in ten on average makes a spark, placed at random within 25 of the machine along
    // each axis.
    if (Random01() >= 0.1f) return;
    const Vec3& at = task->work->position;
    const Vec3 p{at.x + (Random01() * 2.0f - 1.0f) * 25.0f, at.y + (Random01() * 2.0f - 1.0f) * 25.0f,
                 at.z + (Random01() * 2.0f - 1.0f) * 25.0f};
    SpawnSpriteFxStatic(&p, 0.5f);
    PlaySoundVolume(kDefeatSound, nullptr, 1, 0);
    SetSoundVolumeByOwner(nullptr, -20);
}
