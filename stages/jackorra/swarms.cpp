/*
 * Runs two kinds of placed box, one of falling drops and one of flies, as tasks built on the same
 * pattern. The opening call allocates and fills the particle array, then swaps in the exec and
 * display that serve from then on. An exec pass checks range and visibility, draws the state the
 * last pass left, and only then steps its particles, so a hidden box stands still. The array,
 * counts and pass counter live in the task's work block, and particle positions are relative to
 * the box's middle. Nothing shows until the sprites have been built.
 */
#include "stages/jackorra/swarms.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/blend.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"
#include "stages/common/shared_destructors.h"
#include "stages/jackorra/jackorra.h"

Sprite TankDropSprite{{0, 0, 0}, 0.3f, 0.5f, 0, nullptr, nullptr};
Sprite FlySprite{{0, 0, 0}, 0.2f, 0.2f, 0, nullptr, nullptr};

namespace {

constexpr float kTankSeenMargin = 16.0f, kTankDrawnMargin = 20.0f, kSplashScale = 1.2f;
constexpr float kReleaseDepth = 2.5f;
// The last two differ by the first, 160000 - 100 = 159900, so the thinning in ActiveFlies starts
// from the full count. Change them together.
constexpr float kAllFliesWithin = 100.0f, kFliesFadeOver = 160000.0f, kFliesFadeSpan = 159900.0f;
constexpr float kFlyDrag = 0.98f, kFlyLift = 0.00001f, kFlyLiftDrag = 0.94f;
// The busy limit is compared with a squared speed: 0.04 stands for 0.2 units a pass.
constexpr float kWakeCamera = 85.0f, kFleePlayer = 20.0f, kFleeCamera = 40.0f, kBusySpeedSq = 0.04f;
constexpr float kNearCentre = 1.0f, kWanderChance = 0.8f, kJitterChance = 1.0f / 13.0f;
// A multiple of the eight-pass planning beat: a cooldown set on one beat runs out exactly on the
// second beat after it.
constexpr int16_t kFlyCooldown = 16;
constexpr uint32_t kSpriteAttributes = kPrimSpriteAlpha;

// Both keep their count in the object word's low half and their array in
// work word B; the swarm its flies about in the high half and its box
// radius in work word A; the pass counter in the half word.
uint16_t& Count(TaskWork* tw) { return tw->objectHalves[0]; }
uint16_t& Active(TaskWork* tw) { return tw->objectHalves[1]; }
uint16_t& Passes(TaskWork* tw) { return tw->spareWord; }
float& BoxRadius(TaskWork* tw) { return tw->workFloatA; }
float Symmetric(float half) { return 2.0f * (Random01() - 0.5f) * half; }
float Length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
Vec3 Minus(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The test radius is the box's half diagonal plus the margin: half sizes 3, 4, 12 give 13, and
// with 16 added 29. Execs return on this too, so motion and the pass counter also stop while
// LogicPassesLeft is nonzero.
bool BoxHidden(const TaskWork* tw, float margin) {
    return LogicPassesLeft != 0 || !CheckObjectVisible(&tw->position, Length(tw->scale) + margin);
}

void RestartDrop(TankDrop& d, const Vec3& half) {
    // The height must be exactly half.y, because StepDrop tells a waiting drop from a sinking one
    // by that alone.
    d.at = {Symmetric(half.x), half.y, Symmetric(half.z)};
    d.speed = 0.0f;
    d.frame = 0;
}

void StepDrop(TankDrop& d, const Vec3& half, float release) {
    // A waiting drop draws once a pass; after its first step it is below the top and draws no
    // more.
    if (d.at.y >= half.y && !(Random01() < release)) return;
    // The drop stays where it crossed the floor while frames 1 to 8 play; the ninth count puts it
    // back at the top.
    if (d.at.y <= -half.y) {
        if (++d.frame >= kDropSplashFrames) RestartDrop(d, half);
        return;
    }
    // From rest the first step is (0 - 0.13) * 0.98 = -0.1274. The drag holds the fall to about
    // 6.37 a pass however tall the tank is.
    d.speed = (d.speed - kDropFall) * kDropDrag;
    d.at.y += d.speed;
}

// ---- flies ----

void SetAway(Fly& f, const Vec3& from) {
    const Vec3 d = Minus(f.at, from);
    const float len = Length(d);
    // The old velocity is replaced by one of length 1. A fly exactly on the spot it flees has no
    // direction, so it goes straight up instead of dividing by zero.
    f.velocity = len > 0.0f ? Vec3{d.x / len, d.y / len, d.z / len} : Vec3{0.0f, 1.0f, 0.0f};
    f.cooldown = kFlyCooldown;
}

void Wander(Fly& f) {
    f.cooldown = kFlyCooldown;
    const float fromCentre = Length(f.at);
    // The distance test also keeps the division below away from zero.
    if (fromCentre <= kNearCentre || Random01() < kWanderChance) {
        f.velocity = {f.velocity.x + Symmetric(0.5f), f.velocity.y + Symmetric(0.5f), f.velocity.z + Symmetric(0.5f)};
    } else {
        // Dividing by the distance makes the outward push as long as the random draw: 10 units out
        // with a draw of 0.5, the fly gains 0.5.
        const float push = Random01() / fromCentre;
        f.velocity = {f.velocity.x + f.at.x * push, f.velocity.y + f.at.y * push, f.velocity.z + f.at.z * push};
    }
}

void MoveFly(Fly& f, const Vec3& half) {
    float* at[3] = {&f.at.x, &f.at.y, &f.at.z};
    float* v[3] = {&f.velocity.x, &f.velocity.y, &f.velocity.z};
    const float limit[3] = {half.x, half.y, half.z};
    for (int a = 0; a < 3; ++a) {
        *at[a] += *v[a];
        // A step that would touch a wall is undone and that axis reversed: at 9.5 with speed 1 and
        // limit 10, the fly stays at 9.5 and heads back. The other axes move on.
        if (std::fabs(*at[a]) >= limit[a]) {
            *at[a] -= *v[a];
            *v[a] = -*v[a];
        }
    }
    // Drag is what ends a flight: a level speed of 1 needs 80 moves to fall below 0.2, where
    // PlanFly lets the fly wander again.
    f.velocity.x *= kFlyDrag;
    f.velocity.z *= kFlyDrag;
    f.velocity.y = (f.velocity.y + kFlyLift) * kFlyLiftDrag;
}

// Every eighth pass a fly without a cooldown flees the player, then the
// camera; a busy one settles with nobody near, a slow one wanders.
void PlanFly(Fly& f, const Vec3& player, const Vec3& camera, float cameraDistance, bool hasPlayer) {
    if (hasPlayer && Length(Minus(f.at, player)) <= kFleePlayer) {
        SetAway(f, player);
    } else if (Length(Minus(f.at, camera)) <= kFleeCamera) {
        SetAway(f, camera);
    } else if (f.velocity.x * f.velocity.x + f.velocity.y * f.velocity.y + f.velocity.z * f.velocity.z >
               kBusySpeedSq) {
        // Uses the same distance that wakes a fly in StepFly, so one is not put to rest where it
        // would wake at once.
        if (cameraDistance > kWakeCamera) f.flags |= FlyFlag::Resting;
    } else {
        Wander(f);
    }
    // Added on top of whichever branch ran, so it can also bend a fresh escape.
    if (Random01() < kJitterChance)
        f.velocity = {f.velocity.x + Symmetric(0.08f), f.velocity.y + Symmetric(0.04f), f.velocity.z + Symmetric(0.08f)};
}

void StepFly(Fly& f, uint32_t k, const Vec3& half, const Vec3& player, const Vec3& camera, bool hasPlayer) {
    if (f.cooldown > 0) --f.cooldown;
    MoveFly(f, half);
    const float cameraDistance = Length(Minus(f.at, camera));
    // A resting fly has already moved and slowed above; it skips only planning and turning. The
    // camera alone wakes it, not the player.
    if (f.flags & FlyFlag::Resting) {
        if (cameraDistance > kWakeCamera) return;
        f.flags &= ~FlyFlag::Resting;
    }
    // k is the pass counter plus the fly's index, so neighbours plan on different passes and the
    // work is spread out. The counter's wrap at 65536 keeps the beat, being a multiple of 8.
    if (k % 8 == 0 && f.cooldown == 0) PlanFly(f, player, camera, cameraDistance, hasPlayer);
    // A motionless fly has no heading and keeps its last angle.
    if (k % 4 == 0 && Length(f.velocity) > 0.0f) {
        const float along = f.velocity.x * kvSin(CameraData.angleY) + f.velocity.z * kvCos(CameraData.angleY);
        f.spriteAngle = static_cast<int16_t>(0x4000 - AngleOfAtan2(f.velocity.y, along));
    }
}

// The camera and player 0 in the swarm's own frame (its middle, its yaw).
Vec3 Local(const TaskWork* tw, const Vec3& world) {
    const Vec3 d = Minus(world, tw->position);
    const float c = kvCos(tw->rotation.y), s = kvSin(tw->rotation.y);
    return {d.x * c - d.z * s, d.y, d.x * s + d.z * c};
}

} // namespace

float TankReleaseChance(float halfHeight) {
    // A half height of 5.2 gives 5.2 * 2.5 / 0.13 = 100, so a chance of 1 / 10 a pass; taller
    // tanks release more slowly. A flat tank gives infinity, which releases at once.
    const float depth = std::fabs(halfHeight * kReleaseDepth / kDropFall);
    return depth > 0.0f ? 1.0f / std::sqrt(depth) : INFINITY;
}

TankDrop* TankDropsOf(const TaskWork* tw) { return static_cast<TankDrop*>(tw->workPtrB); }
uint16_t TankDropCount(const TaskWork* tw) { return tw->objectHalves[0]; }

void WaterTankMain(Task* task) { InitWaterTank(task); }

void InitWaterTank(Task* task) {
    if (KillIfOutOfRangeSq(task, kSwarmRange)) return;
    TaskWork* tw = task->work;
    // Only the low byte counts, so a box holds at most 255: 0x0128 gives 40.
    const uint16_t n = static_cast<uint16_t>(tw->rotation.z & 0xFF);
    auto* drops = n > 0 ? static_cast<TankDrop*>(AllocMemoryZero(n, sizeof(TankDrop))) : nullptr;
    // Leaving before exec is replaced lets WaterTankMain try again. A count of zero goes on with a
    // null array, which the loops then never touch.
    if (n > 0 && drops == nullptr) return;
    Count(tw) = n;
    tw->workPtrB = drops;
    for (uint16_t i = 0; i < n; ++i) RestartDrop(drops[i], tw->scale);
    Passes(tw) = 0;
    task->display = WaterTankDisplay;
    task->exec = WaterTankExec;
    task->destructor = FreeWorkBuffer16B;
}

void WaterTankExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kSwarmRange)) return;
    TaskWork* tw = task->work;
    if (BoxHidden(tw, kTankSeenMargin)) return;
    WaterTankDisplay(task);
    const float release = TankReleaseChance(tw->scale.y);
    TankDrop* drops = TankDropsOf(tw);
    for (uint16_t i = 0; i < Count(tw); ++i) StepDrop(drops[i], tw->scale, release);
    ++Passes(tw);
}

void WaterTankDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (BoxHidden(tw, kTankDrawnMargin) || TankDropSprite.frames == nullptr) return;
    // Additive blending, so drops brighten what is behind them. The early return stands above
    // this, so each change made here is undone at the end.
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.x) kvRotateY(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    const TankDrop* drops = TankDropsOf(tw);
    for (uint16_t i = 0; i < Count(tw); ++i) {
        Sprite s = TankDropSprite;
        if (drops[i].frame > 0) {
            s.scaleX *= kSplashScale;
            s.scaleY *= kSplashScale;
        }
        LateDrawWorldSprite(&s, SpriteInModel{drops[i].at}, drops[i].frame, kSpriteAttributes, 0);
    }
    kvPopMatrix1();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

Fly* FliesOf(const TaskWork* tw) { return static_cast<Fly*>(tw->workPtrB); }
uint16_t FlyCount(const TaskWork* tw) { return tw->objectHalves[0]; }

uint16_t ActiveFlies(uint16_t count, float boxRadius, float cameraDistance) {
    if (cameraDistance <= boxRadius + kAllFliesWithin) return count;
    // With 40 flies, box radius 20 and distance 80070, the share is 40 * 79950 / 159900 = 20. The
    // cast drops fractions.
    const float share = static_cast<float>(count) * (boxRadius + kFliesFadeOver - cameraDistance) / kFliesFadeSpan;
    return share > 0.0f ? static_cast<uint16_t>(std::min(share, static_cast<float>(count))) : 0;
}

void FlySwarmMain(Task* task) { InitFlySwarm(task); }

// A swarm whose flies cannot be had tries again on its next pass.
void InitFlySwarm(Task* task) {
    if (KillIfOutOfRangeSq(task, kSwarmRange)) return;
    TaskWork* tw = task->work;
    const Vec3 half = tw->scale;
    BoxRadius(tw) = std::max({half.x, half.y, half.z});
    const uint16_t n = static_cast<uint16_t>(tw->rotation.z & 0xFF);
    auto* flies = n > 0 ? static_cast<Fly*>(AllocMemoryZero(n, sizeof(Fly))) : nullptr;
    if (n > 0 && flies == nullptr) return;
    Count(tw) = n;
    // Keeps the display from drawing flies until the exec has worked out how many are about.
    Active(tw) = 0;
    tw->workPtrB = flies;
    // Velocity, flags and cooldown are not set here and rely on the zeroed block.
    for (uint16_t i = 0; i < n; ++i) {
        flies[i].at = {Symmetric(half.x), Symmetric(half.y), Symmetric(half.z)};
        flies[i].spriteAngle = static_cast<int16_t>(crt_rand());
    }
    Passes(tw) = 0;
    task->display = FlySwarmDisplay;
    task->exec = FlySwarmExec;
    task->destructor = FreeWorkBuffer16B;
}

void FlySwarmExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kSwarmRange)) return;
    TaskWork* tw = task->work;
    if (BoxHidden(tw, kTankSeenMargin)) return;
    // Must come before the display call, which draws this many flies.
    Active(tw) = ActiveFlies(Count(tw), BoxRadius(tw), Length(Minus(CameraData.position, tw->position)));
    FlySwarmDisplay(task);
    const TaskWork* p = PlayerTaskWorks[0];
    // The zero vector is only a filler; without a player PlanFly skips its test.
    const Vec3 player = p != nullptr ? Local(tw, p->position) : Vec3{};
    const Vec3 camera = Local(tw, CameraData.position);
    Fly* flies = FliesOf(tw);
    // Flies beyond the active count are not stepped, so they reappear where they left off.
    for (int i = Active(tw) - 1; i >= 0; --i)
        StepFly(flies[i], Passes(tw) + static_cast<uint32_t>(i), tw->scale, player, camera, p != nullptr);
    ++Passes(tw);
}

// Out of view the exec leaves its flies undrawn; so does the display.
void FlySwarmDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (BoxHidden(tw, kTankSeenMargin) || FlySprite.frames == nullptr) return;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    const Fly* flies = FliesOf(tw);
    for (uint16_t i = 0; i < Active(tw); ++i) {
        Sprite s = FlySprite;
        s.angle = flies[i].spriteAngle;
        LateDrawWorldSprite(&s, SpriteInModel{flies[i].at}, Passes(tw) & 1, kSpriteAttributes, 0);
    }
    kvPopMatrix1();
}

void DrawScaledModelAtObject(const Vec3& halfSizes) {
    // A box of half size 5: 0.2 of each half size scales it to the box.
    static ObjectNode* const box = stand_in::BoxNode(stand_in::Extent{{0, 0, 0}, {5.0f, 5.0f, 5.0f}}, 0xFFFFFFFF);
    if (LogicPassesLeft != 0) return;
    kvPushMatrix(nullptr);
    // Half sizes 10, 5, 20 give scales 2, 1, 4.
    kvScale(nullptr, 0.2f * halfSizes.x, 0.2f * halfSizes.y, 0.2f * halfSizes.z);
    SetMaterial(0.03f, 0.0f, 1.0f, 0.0f);
    DrawObjectCulled(box, 1.0f);
    ResetMaterialAlt();
    kvPopMatrix1();
}

// Plain sprite frames: the drops and flies show their drawer's colour.
void BuildSwarmSprites() {
    TankDropSprite.texlist = stand_in::NoTextures();
    // The frame counts must cover the indices used: StepDrop's frame for the drops, the pass
    // counter's low bit for the flies.
    TankDropSprite.frames = stand_in::Frames(16, kDropSplashFrames + 1);
    FlySprite.texlist = stand_in::NoTextures();
    FlySprite.frames = stand_in::Frames(12, 2);
}
