// The water the creature throws: drops that fly off when it lands or is
// hit, splash rings and particles where its arms strike, droplets, water
// gathering into a point and the ripples it leaves where it walked. Small
// drops and splash particles queue into two bounded lists that one task per
// list draws once a pass.
#include "bosses/murko/murko.h"

#include <algorithm>
#include <cmath>

#include "bosses/common/boss_actions.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/scene_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/task.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"

// Runs the water effects as short-lived tasks and draws their sprites from one effect texture
// list. The spawners only place a task and hand over a size or life; its first pass does the rest.
// Rings, water drops and ripples draw themselves, while droplets, gathering fragments and splash
// particles queue a pointer to their record each pass. The first pointer queued creates a drawer
// task that draws the list, empties it and ends. InitMurkoBossGlobals has to run before anything
// draws, since it fills the sprites.
static SmallDropRecord* SmallDropList[kSmallDropRoom];
int32_t SmallDropCount = 0;
static SplashParticleRecord* SplashParticleList[kSplashParticleRoom];
static int32_t SplashParticleCount = 0;
// Defaults that InitMurkoBossGlobals writes again, so sizes chosen through SetMurkoColourScale do
// not outlast a new start.
float SplashRingSize = 1.3f, SplashParticleSize = 1.3f, DropletSize = 1.0f, DropletSpeed = 0.2f;

namespace {

// Indexes waterSprites and the frames array in InitMurkoBossGlobals, so the order here and there
// must stay the same.
enum WaterSprite { kSplashRing, kSplashParticle, kSmallDrop, kWaterDrop, kGroundRipple, kWaterSpriteCount };
// Tied to the limits 15.0f and 10.0f in the ring and particle execs, which end a task before its
// frame could index past these arrays.
constexpr int kRingFrames = 15, kParticleFrames = 10;
constexpr float kGravity = 0.027222222f;
// One 150th a pass: a ripple made with life 1 fades for about 150 passes.
constexpr float kRippleFade = 0.006666667f;
constexpr uint32_t kFacing = 0x22, kFlat = 0x20;

SpriteFrame ringFrames[kRingFrames];
SpriteFrame particleFrames[kParticleFrames];
SpriteFrame dropFrame[1], waterDropFrame[1], rippleFrame[1];
Sprite waterSprites[kWaterSpriteCount];

// The drop and particle tasks keep their record in the motion-work slot.
struct DropWork {
    // Queued by address, so it has to stay in place until the drawer has run.
    SmallDropRecord record;
    Vec3 velocity;
};
struct ParticleWork {
    SplashParticleRecord record;
};
struct WaterDropWork {
    Vec3 velocity;
    // size is fixed at launch, and scale is derived from it every pass; up is the launch speed
    // from which the vertical speed is worked out again each pass.
    float size, up;
    int32_t wobble, counter, life;
    Vec3 scale;
};
struct RingWork {
    const Vec3* point;
};
// These records are laid over the motion-work block, so a larger one would write past its end.
static_assert(sizeof(DropWork) <= MotionWork::kBytes && sizeof(WaterDropWork) <= MotionWork::kBytes);

Task* dropDrawer;
Task* particleDrawer;

// Turns the current matrix by the camera's yaw and then its pitch, so that a sprite drawn next is
// seen face on. Roll is left out, and with no camera view the matrix stays as it is.
void FaceCamera() {
    if (const TaskWork* cam = CameraView) {
        if (cam->rotation.y != 0) kvRotateY(nullptr, cam->rotation.y);
        if (cam->rotation.x != 0) kvRotateX(nullptr, cam->rotation.x);
    }
}

// The sprites are shared by all effects of a kind, so the scale is set again for each draw. The
// push and pop keep the move and turn out of the next draw.
void DrawFacing(WaterSprite which, const Vec3& at, float sx, float sy, int32_t frame, uint32_t attributes) {
    Sprite& s = waterSprites[which];
    s.scaleX = sx;
    s.scaleY = sy;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    FaceCamera();
    LateDrawWorldSprite(&s, SpriteInModel{}, frame, attributes, 4);
    kvPopMatrix1();
}

// Adds the sprite to what is behind it. Whoever calls this must call Normal() when done, or later
// draws would be added as well.
void Additive() {
    SetBlendMode(BlendSlot::Source, BlendFactor::One);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
}
void Normal() {
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

// Plays the ring at 0.75 frames a pass. Counted from 0, the twentieth pass reaches 15 and ends it,
// so the last frame value drawn is 14.25, which is frame 14.
void SplashRingExec(Task* task) {
    TaskWork* tw = task->work;
    tw->objectFloat += 0.75f;
    if (tw->objectFloat >= 15.0f) {
        DestroyTask(task);
        return;
    }
    // The ring follows its point while it plays, so a splash on a moving arm stays on the arm.
    if (auto* r = ViewOf<RingWork>(task->motionWork); r != nullptr && r->point != nullptr) tw->position = *r->point;
    // The animation above advances on every logic pass; the drawing happens only when none is
    // left.
    if (LogicPassesLeft != 0) return;
    Additive();
    const ColorF colour{0.5f, -0.5f, -0.5f, -0.5f};
    ApplyMaterialColor(&colour);
    const float s = SplashRingSize + 0.5f;
    DrawFacing(kSplashRing, tw->position, s, s, static_cast<int32_t>(tw->objectFloat), kFacing);
    ResetMaterial();
    Normal();
}

void SplashParticleExec(Task* task) {
    auto* p = ViewOf<ParticleWork>(task->motionWork);
    if (p == nullptr) return;
    p->record.frame += 1.25f;
    // Ends the task before queuing, so the list never receives a record whose task was destroyed
    // in this same call. At 1.25 frames a pass from 0, the eighth pass reaches 10 and seven passes
    // queue the particle.
    if (p->record.frame >= 10.0f) {
        DestroyTask(task);
        return;
    }
    p->record.position = task->work->position;
    QueueSplashParticle(&p->record);
}

// Waits for the first pass because the spawner writes the position only after CreateTask returns.
// The size is taken here, so a later SetMurkoColourScale does not touch particles already flying.
void SplashParticleInit(Task* task) {
    auto* p = ViewOf<ParticleWork>(task->motionWork);
    if (p == nullptr) return;
    p->record = {task->work->position, SplashParticleSize, 0.0f};
    task->exec = SplashParticleExec;
}

void DropletExec(Task* task) {
    TaskWork* tw = task->work;
    auto* d = ViewOf<DropWork>(task->motionWork);
    if (d == nullptr) return;
    if (tw->mode == 0) {
        // Up to 3.5 units from the start on each axis. The same offset gives the direction of
        // flight, so droplets spread outward from the point they were made at.
        const Vec3 offset{(0.5f - Random01()) * 7.0f, (0.5f - Random01()) * 7.0f, (0.5f - Random01()) * 7.0f};
        tw->position = {tw->position.x + offset.x, tw->position.y + offset.y, tw->position.z + offset.z};
        // With a random value of 0.5 and DropletSpeed 0.2 this is 2.5 x 0.2 / 21, about 0.024; a
        // droplet offset by 3.5 then moves about 0.083 a pass on that axis.
        const float speed = (Random01() + 2.0f) * DropletSpeed * (1.0f / 7.0f) * (1.0f / 3.0f);
        d->velocity = {offset.x * speed, offset.y * speed, offset.z * speed};
        d->record = {tw->position, DropletSize, 1.0f};
        tw->mode = 1;
        return;
    }
    tw->position = {tw->position.x + d->velocity.x, tw->position.y + d->velocity.y, tw->position.z + d->velocity.z};
    d->record.position = tw->position;
    d->record.size *= 0.9f;
    // Life runs from 1 to 0 in about 20 passes and also picks the colour in DrawDropList.
    d->record.life -= 0.05f;
    if (d->record.life <= 0.0f) {
        DestroyTask(task);
        return;
    }
    QueueSmallDrop(&d->record);
}

// The reverse of a droplet: the velocity points outward and is subtracted, so the fragment closes
// in on its point while size and life grow. A twentieth of the distance per pass and 0.05 life per
// pass bring it there just as it ends.
void GatherFragmentExec(Task* task) {
    TaskWork* tw = task->work;
    auto* d = ViewOf<DropWork>(task->motionWork);
    if (d == nullptr) return;
    tw->position = {tw->position.x - d->velocity.x, tw->position.y - d->velocity.y, tw->position.z - d->velocity.z};
    d->record.position = tw->position;
    d->record.size += 0.0025f;
    d->record.life += 0.05f;
    if (d->record.life >= 1.0f) {
        DestroyTask(task);
        return;
    }
    QueueSmallDrop(&d->record);
}

void GatherFragmentInit(Task* task) {
    TaskWork* tw = task->work;
    auto* d = ViewOf<DropWork>(task->motionWork);
    if (d == nullptr) return;
    Matrix m;
    kvLoadIdentity(&m);
    // A full turn is 65536 units; doubling lets a 15-bit random number cover nearly all of it.
    const int32_t ax = crt_rand() * 2, ay = crt_rand() * 2;
    if (ay != 0) kvRotateY(&m, ay);
    if (ax != 0) kvRotateX(&m, ax);
    // Each fragment starts 8 units from the point, in the direction the two random angles give.
    const Vec3 forward{0.0f, 0.0f, 8.0f};
    Vec3 dir;
    kvTransformVector(&m, &forward, &dir);
    tw->position = {tw->position.x + dir.x, tw->position.y + dir.y, tw->position.z + dir.z};
    d->velocity = {dir.x * 0.05f, dir.y * 0.05f, dir.z * 0.05f};
    d->record = {tw->position, 0.1f, 0.0f};
    task->exec = GatherFragmentExec;
}

void WaterDropExec(Task* task) {
    TaskWork* tw = task->work;
    auto* d = ViewOf<WaterDropWork>(task->motionWork);
    if (d == nullptr) return;
    if (tw->mode == 0) {
        const int32_t a = crt_rand() * 2;
        // The drop starts on a circle of radius 4 round the source and flies outward along the
        // same angle.
        tw->position.x += kvCos(a) * 4.0f;
        tw->position.z += kvSin(a) * 4.0f;
        const float s = Random01() + 0.3f;
        d->up = s * 0.6f;
        d->velocity = {kvCos(a) * s * 0.2f, d->up, kvSin(a) * s * 0.2f};
        d->size = (Random01() + 1.0f) * tw->objectFloat * 0.08f;
        d->wobble = crt_rand() * 2;
        d->counter = 0;
        // 73.46939 is 2 / kGravity, the passes a throw needs to come back to its starting height.
        // With s = 1, up is 0.6 and life 44 passes.
        d->life = static_cast<int32_t>(d->up * 73.46939f);
        d->scale = {d->size, d->size, d->size};
        tw->mode = 1;
    } else {
        if (d->counter >= d->life) {
            DestroyTask(task);
            return;
        }
        // Worked out from the launch speed and the pass count, so it crosses zero half way through
        // life.
        d->velocity.y = d->up - static_cast<float>(d->counter) * kGravity;
        d->wobble += 4096;
        // t swings between 0.5 and 1, and width and height always add up to 1.5 times the size: at
        // t = 1 the drop is 1 wide and 0.5 high, at t = 0.5 the other way round. A step of 4096
        // repeats this every 8 passes.
        const float t = (std::fabs(kvCos(d->wobble)) + 1.0f) * 0.5f;
        d->scale = {t * d->size, (1.5f - t) * d->size, t * d->size};
        tw->position = {tw->position.x + d->velocity.x, tw->position.y + d->velocity.y,
                        tw->position.z + d->velocity.z};
        ++d->counter;
    }
    if (LogicPassesLeft != 0) return;
    Additive();
    const ColorF colour{0.75f, 0.5f, 0.5f, 0.5f};
    ApplyMaterialColor(&colour);
    DrawFacing(kWaterDrop, tw->position, d->scale.x, d->scale.y, 0, kFacing);
    ResetMaterial();
    Normal();
}

void GroundRippleExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        // No boss in play: the ripple has nowhere to lie.
        if (CurrentBossWork == nullptr) {
            DestroyTask(task);
            return;
        }
        // Copied once, so the ripple stays where the body stood while the body walks on.
        tw->position = CurrentBossWork->position;
        tw->position.y += 0.1f;
        tw->mode = 1;
    } else {
        tw->objectFloat -= kRippleFade;
        if (tw->objectFloat <= 0.0f) {
            DestroyTask(task);
            return;
        }
    }
    if (LogicPassesLeft != 0) return;
    const float life = tw->objectFloat;
    const ColorF colour{life, 0.0f, 0.0f, 0.0f};
    ApplyMaterialColor(&colour);
    Normal();
    kvPushMatrix(nullptr);
    // Lifted by the remaining life, so the ripple sinks to its resting height as it fades; the
    // quarter turn after this lays the sprite flat.
    kvTranslate(nullptr, tw->position.x, tw->position.y + life, tw->position.z);
    kvRotateX(nullptr, 16384);
    Sprite& s = waterSprites[kGroundRipple];
    // The size holds at 0.625 until life falls under 0.5 and then shrinks with it: a life of 0.2
    // gives 0.25.
    s.scaleX = s.scaleY = std::min(life, 0.5f) * 1.25f;
    LateDrawWorldSprite(&s, SpriteInModel{}, 0, kFlat, 4);
    kvPopMatrix1();
    ResetMaterial();
}

} // namespace

// StartMurkoLevel calls this after creating the boss, so sizes set while the boss is being created
// are overwritten here.
void InitMurkoBossGlobals() {
    // The ninth value is the picture's number in MurkoEffectTexlist: rings take 0 to 14, particles
    // 15 to 24, and the small drop, water drop and ripple 25, 26 and 27.
    for (int i = 0; i < kRingFrames; ++i) ringFrames[i] = {10, 10, 5, 5, 0, 0, 255, 255, static_cast<int16_t>(i), 0};
    for (int i = 0; i < kParticleFrames; ++i)
        particleFrames[i] = {10, 10, 5, 5, 0, 0, 255, 255, static_cast<int16_t>(15 + i), 0};
    dropFrame[0] = {10, 10, 5, 5, 0, 0, 255, 255, 25, 0};
    waterDropFrame[0] = {10, 10, 5, 5, 0, 0, 255, 255, 26, 0};
    rippleFrame[0] = {14, 14, 7, 7, 0, 0, 255, 255, 27, 0};
    const SpriteFrame* frames[kWaterSpriteCount] = {ringFrames, particleFrames, dropFrame, waterDropFrame, rippleFrame};
    for (int i = 0; i < kWaterSpriteCount; ++i)
        waterSprites[i] = {{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0, &MurkoEffectTexlist, frames[i]};
    SmallDropCount = 0;
    SplashParticleCount = 0;
    // The drawers are only forgotten here, not destroyed; the next record queued into an empty
    // list creates a new one.
    dropDrawer = particleDrawer = nullptr;
    SplashRingSize = 1.3f;
    SplashParticleSize = 1.3f;
    DropletSize = 1.0f;
    DropletSpeed = 0.2f;
}

// Zero or a negative value keeps the present setting, so a form can change just one. The ring size
// is read at every draw and also alters rings already playing; the others are read on a particle's
// or droplet's first pass.
void SetMurkoColourScale(float ringSize, float particleSize, float dropletSize, float dropletSpeed) {
    if (ringSize > 0.0f) SplashRingSize = ringSize;
    if (particleSize > 0.0f) SplashParticleSize = particleSize;
    if (dropletSize > 0.0f) DropletSize = dropletSize;
    if (dropletSpeed > 0.0f) DropletSpeed = dropletSpeed;
}

void SpawnWaterDrops(TaskWork* at, int count, float size, float height) {
    if (at == nullptr) return;
    for (int i = 0; i < count; ++i) {
        Task* t = CreateTask(kTaskMotionWork | kTaskWork, 5, WaterDropExec);
        if (t == nullptr || t->work == nullptr) return;
        t->work->position = {at->position.x, at->position.y + height, at->position.z};
        // Carries the size factor to the first pass of WaterDropExec, where a factor of 5 becomes
        // a sprite scale between 0.4 and 0.8.
        t->work->objectFloat = size;
    }
}

// The point is read here and again on every pass of the ring, so it must not be null and must
// outlive the ring.
Task* CreateMurkoSplash(const Vec3* point) {
    Task* t = CreateTask(kTaskMotionWork | kTaskWork, 5, SplashRingExec);
    if (t == nullptr || t->work == nullptr || t->motionWork == nullptr) return nullptr;
    t->motionWork->As<RingWork>()->point = point;
    t->work->position = *point;
    return t;
}

void SpawnMurkoFragments(const Vec3* point, int count) {
    // Zero means the default of two; a negative count makes none. The point is copied, so it may
    // be a temporary.
    if (count == 0) count = 2;
    for (int i = 0; i < count; ++i) {
        Task* t = CreateTask(kTaskMotionWork | kTaskWork, 5, GatherFragmentInit);
        if (t == nullptr || t->work == nullptr) return;
        t->work->position = *point;
    }
}

int SpawnTasksAlongSegment(const Vec3* from, const Vec3* to, int count) {
    const Vec3 d{to->x - from->x, to->y - from->y, to->z - from->z};
    // One particle for each 3.5 units, rounded down. A segment of 15 units gets 4, at 0, 1/4, 1/2
    // and 3/4 of the way, so the end point itself gets none. Under 3.5 units there are no
    // particles, but the droplets still come.
    const int n = static_cast<int>(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * 0.2857143f);
    int made = 0;
    for (int i = 0; i < n; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(n);
        Task* t = CreateTask(kTaskMotionWork | kTaskWork, 5, SplashParticleInit);
        if (t == nullptr || t->work == nullptr) break;
        t->work->position = {from->x + d.x * f, from->y + d.y * f, from->z + d.z * f};
        ++made;
    }
    // count governs only the droplets, which all start at the segment's first point and are not in
    // the returned number.
    if (count == 0) count = 2;
    for (int i = 0; i < count; ++i) {
        Task* t = CreateTask(kTaskMotionWork | kTaskWork, 5, DropletExec);
        if (t == nullptr || t->work == nullptr) break;
        t->work->position = *from;
    }
    return made;
}

bool QueueSmallDrop(SmallDropRecord* record) {
    if (SmallDropCount >= kSmallDropRoom) return false;
    // The drawer is needed once per filled list, so only the first record looks for it; the live
    // check catches a handle whose task has since ended.
    if (SmallDropCount == 0 && (dropDrawer == nullptr || !IsTaskLive(dropDrawer)))
        dropDrawer = CreateTask(0, 6, DrawDropList);
    SmallDropList[SmallDropCount++] = record;
    return true;
}

bool QueueSplashParticle(SplashParticleRecord* record) {
    if (SplashParticleCount >= kSplashParticleRoom) return false;
    // The particles have a list and drawer of their own because they are drawn additively, unlike
    // the small drops.
    if (SplashParticleCount == 0 && (particleDrawer == nullptr || !IsTaskLive(particleDrawer)))
        particleDrawer = CreateTask(0, 6, DrawSplashParticleList);
    SplashParticleList[SplashParticleCount++] = record;
    return true;
}

// The position is left to the first pass of GroundRippleExec; life sets both how long the ripple
// lasts and how large it is drawn.
Task* CreateGroundRipple(float life) {
    Task* t = CreateTask(kTaskWork, 5, GroundRippleExec);
    if (t != nullptr && t->work != nullptr) t->work->objectFloat = life;
    return t;
}

void DrawDropList(Task* task) {
    if (LogicPassesLeft == 0) {
        for (int i = 0; i < SmallDropCount; ++i) {
            const SmallDropRecord& r = *SmallDropList[i];
            // k is 1 from life 0.75 up, 0 from 0.25 down and straight between: life 0.5 gives k =
            // 0.5 and the colour {0.5, 0.5, 0.299, 0.5}. Droplets run down this ramp and gathering
            // fragments run up it.
            const float k = std::clamp((r.life - 0.25f) * 2.0f, 0.0f, 1.0f);
            const ColorF colour{0.5f, 0.25f + 0.5f * k, 0.098f * k + 0.25f, 0.75f - 0.5f * k};
            ApplyMaterialColor(&colour);
            DrawFacing(kSmallDrop, r.position, r.size, r.size, 0, kFacing);
        }
        ResetMaterial();
    }
    // Emptied even on a pass that draws nothing, since live drops queue themselves again next pass
    // and would otherwise be listed twice.
    SmallDropCount = 0;
    if (dropDrawer == task) dropDrawer = nullptr;
    DestroyTask(task);
}

void DrawSplashParticleList(Task* task) {
    if (LogicPassesLeft == 0) {
        Additive();
        const ColorF colour{0.5f, 0.5f, 0.5f, 0.5f};
        // One material serves the whole batch, so it is set once before the loop and reset after
        // it.
        ApplyMaterialColor(&colour);
        for (int i = 0; i < SplashParticleCount; ++i) {
            const SplashParticleRecord& r = *SplashParticleList[i];
            DrawFacing(kSplashParticle, r.position, r.size, r.size, static_cast<int32_t>(r.frame), kFacing);
        }
        ResetMaterial();
        Normal();
    }
    SplashParticleCount = 0;
    // The handle is cleared before the task goes, so the next queued particle makes a new drawer.
    if (particleDrawer == task) particleDrawer = nullptr;
    DestroyTask(task);
}
