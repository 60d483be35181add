/*
 * Makes dust, steam and splash puffs out of sprites, and shakes the camera when the player is near
 * a given point. Emitter tasks and the splash calls write size, velocity and position into a
 * static record and pass it to SpawnPuff, which copies these into a sprite; UpdatePuff then moves,
 * fades and ends it. The sprite also keeps a pointer to its record and reads growth, drag,
 * gravity, frame step and top alpha from it each pass, so a record must outlive its puffs. The
 * shake is a separate task that runs a damped spring.
 */
#include "stages/jackorra/puffs.h"

#include <cmath>

#include "core/draw/sprites.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/common/object_helpers.h"
#include "objects/range_out.h"
#include "platform/kv/math.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"

static PuffParams DustPuff = {0.0f, 0.003f, 2.0f, 0.0f, 0.0f, {}, {}, 1.0f, 0.3f, 0.2f, 0.1f};
static PuffParams SteamPuff = {0.0f, 0.001f, 0.07f, 0.06f, 0.002f, {}, {}, 0.2f, 1.0f, 1.0f, 1.0f};
static PuffParams SplashPuff = {0.0f, 0.001f, 0.07f, 0.06f, 0.002f, {}, {}, 0.15f, 1.0f, 1.0f, 1.0f};

namespace {

constexpr float kAlphaStep = 0.05f, kAlphaGone = 0.05f;
constexpr int32_t kPuffFrames = 8, kPuffTurn = 48;
// Squared, and just above the 62500 (250 squared) of the emitters' rows in the object list, so one
// spawned at the edge survives its first pass.
constexpr float kEmitterRange = 62510.0f;
constexpr uint8_t kSwitchPasses = 120;
constexpr float kSpringBack = 0.75f, kSpringBackBelow = 0.87f, kSpringDamp = 0.86f, kShakeEnd = 0.5f;

// An emitter's work: on or off in subMode, its spawn counter in the half
// word, its on/off timer in the object word's low half, its spawn pitch in
// rotation x's low byte; its speed, spread and puff size (less 0.1) are its
// parameters.
uint16_t& SpawnCounter(TaskWork* tw) { return tw->spareWord; }
uint16_t& SwitchTimer(TaskWork* tw) { return tw->objectHalves[0]; }
uint8_t Pitch(const TaskWork* tw) { return static_cast<uint8_t>(tw->rotation.x & 0xFF); }

// Spawns on every (pitch + 2)th call: with pitch 0 the first call only counts and the second
// spawns; with pitch 10 it is the twelfth.
void Emit(TaskWork* tw, PuffParams& record) {
    if (SpawnCounter(tw)++ <= Pitch(tw)) return;
    SpawnCounter(tw) = 0;
    // (0, speed, 0) turned by the yaw, then the roll.
    const float s = tw->scale.x;
    const float cz = kvCos(tw->rotation.z), sz = kvSin(tw->rotation.z);
    // The roll acts on the vector first, then the yaw: speed 2 with a roll of 16384 gives (-2, 0,
    // 0), and a yaw of 16384 takes that to (0, 0, 2).
    const Vec3 rolled{-s * sz, s * cz, 0.0f};
    const float cy = kvCos(tw->rotation.y), sy = kvSin(tw->rotation.y);
    const Vec3 dir{rolled.x * cy + rolled.z * sy, rolled.y, -rolled.x * sy + rolled.z * cy};
    const float spread = tw->scale.y;
    // Each axis gets its own random push between -spread and +spread.
    record.velocity = {dir.x + 2.0f * (Random01() - 0.5f) * spread, dir.y + 2.0f * (Random01() - 0.5f) * spread,
                       dir.z + 2.0f * (Random01() - 0.5f) * spread};
    record.size = tw->scale.z + 0.1f;
    record.position = tw->position;
    SpawnPuff(&record);
}

void SpawnSplash(float x, float y, float z, float size, float rise) {
    SplashPuff.size = size;
    SplashPuff.velocity = {0.0f, rise, 0.0f};
    SplashPuff.position = {x, y, z};
    SpawnPuff(&SplashPuff);
}

// The shake's task reuses the scale fields that hold an emitter's parameters.
float& SpringPosition(TaskWork* tw) { return tw->scale.x; }
float& SpringSpeed(TaskWork* tw) { return tw->scale.y; }
float& Amplitude(TaskWork* tw) { return tw->scale.z; }

} // namespace

void SpawnPuff(const PuffParams* params) {
    SpriteGroup* group = SpriteFxGroupEntries[kFxSpin].group;
    // Without a group or a free sprite the puff is silently dropped.
    SpriteNode* n = group != nullptr ? AllocSprite(group, UpdatePuff) : nullptr;
    if (n == nullptr) return;
    // One random number sets both the starting frame (0 to 2) and the angle (8192 down to 4096, or
    // 45 to 22.5 degrees), so puffs born together don't look alike.
    const float r = Random01();
    n->scale = params->size;
    n->position = params->position;
    SpriteVelocity(n) = params->velocity;
    SpriteFrameCounter(n) = 2.0f * r;
    n->angle = static_cast<int32_t>(8192.0f - 4096.0f * r);
    n->color = {kAlphaStep, params->r, params->g, params->b};
    n->frame = 0;
    SpriteParams(n) = params;
}

void UpdatePuff(SpriteNode* n, SpriteGroup*) {
    const PuffParams* p = SpriteParams(n);
    if (p == nullptr) {
        n->update = nullptr;
        return;
    }
    // Three phases: alpha climbs to the record's top while the frame counter stands still, then
    // the puff grows and steps its frames, then it fades out on the last frame. The frame step has
    // to be above 0, or the counter never reaches 8 and the puff never fades.
    if (static_cast<int32_t>(SpriteFrameCounter(n)) < kPuffFrames) {
        if (n->color.a < p->a) {
            n->color.a = std::fmin(n->color.a + kAlphaStep, p->a);
        } else {
            n->scale += p->growth;
            SpriteFrameCounter(n) += p->frameStep;
        }
        // The step above can carry the counter past 8, so the cap holds the frame at 7.
        n->frame = static_cast<int16_t>(std::fmin(SpriteFrameCounter(n), kPuffFrames - 1.0f));
    } else {
        n->color.a = std::fmax(n->color.a - kAlphaStep, 0.0f);
        n->frame = kPuffFrames - 1;
        if (n->color.a < kAlphaGone) {
            n->update = nullptr;
            return;
        }
    }
    const float k = 1.0f - p->drag;
    Vec3& v = SpriteVelocity(n);
    v.x *= k;
    v.z *= k;
    // Gravity is added after the drag, so y speed settles at gravity / drag: 0.001 with a drag of
    // 0.1 tends to 0.01.
    v.y = k * v.y + p->gravity;
    n->position = {n->position.x + v.x, n->position.y + v.y, n->position.z + v.z};
    // The angle's lowest bit picks the direction of spin. The turn is even, so that bit, and the
    // direction, last for the puff's whole life.
    n->angle += (n->angle & 1) == 0 ? kPuffTurn : -kPuffTurn;
}

void SpawnSplashSmall(float x, float y, float z, float speed) { SpawnSplash(x, y, z, std::fabs(speed) * 0.3f, 0.04f); }
void SpawnSplashLarge(float x, float y, float z, float speed) { SpawnSplash(x, y, z, std::fabs(speed) * 0.4f, 0.03f); }

Task* StartCameraShake(const Vec3& point, float radius, float initialSpeed) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr) return nullptr;
    const float dx = p->position.x - point.x, dy = p->position.y - point.y, dz = p->position.z - point.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Also turns away a radius of 0 or less, which keeps the division below valid.
    if (!(d < radius)) return nullptr;
    Task* t = CreateTask(kTaskWork, 3, CameraShakeExec);
    if (t == nullptr) return nullptr;
    SpringPosition(t->work) = 0.0f;
    SpringSpeed(t->work) = initialSpeed;
    // Strength falls off linearly and is fixed at the start: 25 away with a radius of 100 gives
    // 0.75.
    Amplitude(t->work) = 1.0f - d / radius;
    StartRumbleTimed(0, 0);
    return t;
}

// The shake ends once its offset and its spring's speed are both small: a
// shake near its point would otherwise keep its task for the whole stage.
void CameraShakeExec(Task* task) {
    TaskWork* tw = task->work;
    // From a speed of 10 the position goes 10, 12.15, then about 6.16. Below zero the pull back is
    // stronger.
    SpringPosition(tw) += SpringSpeed(tw);
    const float back = SpringPosition(tw) >= 0.0f ? kSpringBack : kSpringBackBelow;
    SpringSpeed(tw) = (SpringSpeed(tw) - SpringPosition(tw) * back) * kSpringDamp;
    const Vec3 offset{0.0f, Amplitude(tw) * SpringPosition(tw), 0.0f};
    AddCameraPositionOffset(&offset);
    // The offset alone won't do as a test: it is also small whenever the spring swings fast
    // through zero.
    if (std::fabs(offset.y) < kShakeEnd && std::fabs(SpringSpeed(tw)) < kShakeEnd) FreeTask(task);
}

void PuffEmitterMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kEmitterRange)) return;
    TaskWork* tw = task->work;
    SpawnCounter(tw) = 0;
    SwitchTimer(tw) = 0;
    tw->subMode = 1;
    task->exec = PuffEmitterExec;
}

void DustEmitterMain(Task* task) {
    PuffEmitterMain(task);
    // PuffEmitterMain may have ended the task for range; its exec is replaced only if the setup
    // went through.
    if (task->exec == PuffEmitterExec) task->exec = DustEmitterExec;
}

void PuffEmitterExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kEmitterRange) || LogicPassesLeft != 0) return;
    Emit(task->work, SteamPuff);
}

void DustEmitterExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kEmitterRange) || LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    // The first pass finds 0 and switches off, so a dust emitter starts with a pause. A timer of
    // 10 switches on the eleventh pass; the wrap below 0 is overwritten at once.
    if (SwitchTimer(tw)-- == 0) {
        tw->subMode ^= 1;
        SwitchTimer(tw) = static_cast<uint16_t>(Random01() * kSwitchPasses);
    }
    if (tw->subMode != 0) Emit(tw, DustPuff);
}
