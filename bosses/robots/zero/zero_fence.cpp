// The electric fence round ZERO's arena and the fight's small effects: the
// electric shell over a shocked ZERO, the glow at its hands, lightning
// bolts, sparks, glow bursts and the shock ring of the jump attack.
#include <algorithm>
#include <cmath>

#include "bosses/robots/model_files/zero_model_file.h"
#include "bosses/robots/zero/zero.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/small_work_block.h"
#include "platform/kv/device.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

// Runs the fence as one task and the longer effects as tasks of their own. The fence task idles
// with its posts hanging, is switched by ArmZeroFence to a single set-up pass, and from then on
// steps the posts through their states, registers the boxes while active, and draws.
// ScatterZeroFence ends the boxes and gives the posts countdowns to their fading. The shell and
// glow are lasting tasks steered by mode setters through shared records, while bolts and shock
// rings own a heap record and free themselves. Drawing waits until LogicPassesLeft is 0.
Task* ZeroFenceTask = nullptr;
uint8_t ZeroLightningAlpha[4] = {255, 255, 255, 255};

namespace {

constexpr int kPosts = 8;
constexpr float kPostRing = 190.0f;
constexpr float kPostRest = 742.684f;
constexpr Vec3 kPostPoints[6] = {{4.94f, 20.4f, 0.28f},  {4.94f, 15.3f, 0.28f},  {4.94f, 9.975f, 0.28f},
                                 {-4.94f, 20.4f, 0.28f}, {-4.94f, 15.3f, 0.28f}, {-4.94f, 9.975f, 0.28f}};
// The order matters: DrawZeroFence takes a state below kLighting to mean that no lightning leaves
// the post yet.
enum PostState : int32_t { kNew, kFalling, kLighting, kLit, kFading, kSparking, kGone };

struct FenceWork {
    ZeroFencePost posts[kPosts];
    uint32_t active;
};
FenceWork Fence{};
CollisionEntry FenceBoxes[16];

struct OverlayWork {
    ObjectNode* node;
    const Vec3* position;
    int32_t frame;
    int32_t mode;
    float alpha;
};
struct GlowWork {
    int32_t mode;
    SpriteAnimState animation;
    const Vec3* point;
    float alpha;
};
Task* OverlayTask = nullptr;
Task* GlowTask = nullptr;
OverlayWork Overlay{};
GlowWork Glow{};
constexpr float kGlowSize = 2.0f; // the glow's sprite, twice a spark's

float RandomBelow(float n) { return Random01() * n; }

// Works out the six wire ends from the post's current position and yaw. Falling changes only
// position, so the points are stale until this runs again when the post comes to rest.
void SetZeroPostPoints(ZeroFencePost& p) {
    for (int i = 0; i < 6; ++i) {
        const Vec3& o = kPostPoints[i];
        // Turned by the post's yaw, then moved to it.
        const float c = kvCos(p.yaw), s = kvSin(p.yaw);
        p.points[i] = {p.position.x + o.x * c + o.z * s, p.position.y + o.y, p.position.z - o.x * s + o.z * c};
    }
}

void PlaceZeroFencePosts() {
    for (int k = 0; k < kPosts; ++k) {
        ZeroFencePost& p = Fence.posts[k];
        const int32_t theta = k * 8192;
        // The random height, about 1002 to 1102, makes the posts land at different times. From the
        // middle, the fall to 742.684 takes about 118 passes.
        p.position = {kPostRing * kvCos(theta), 1052.0901f - 50.0f + RandomBelow(100.0f), kPostRing * kvSin(theta) + kZeroCentreZ};
        p.fallSpeed = 0.0f;
        p.yaw = theta + 16384;
        p.animationCounter = static_cast<uint32_t>(crt_rand());
        p.alpha = 0.0f;
        p.state = kNew;
        p.countdown = 0;
        SetZeroPostPoints(p);
    }
}

// Needs the posts' x, z and yaw, so PlaceZeroFencePosts must have run, and the task's position
// must be set because the box centres are stored relative to it. The posts' heights are not used,
// which is why arming can pick new heights without rebuilding the boxes.
void SetZeroFenceBoxes(Task* task) {
    for (int k = 0; k < kPosts; ++k) {
        const ZeroFencePost& a = Fence.posts[k];
        const ZeroFencePost& b = Fence.posts[(k + 1) % kPosts];
        const float mx = (a.position.x + 4.94f + b.position.x - 4.94f) * 0.5f;
        const float mz = (a.position.z + 0.28f + b.position.z + 0.28f) * 0.5f;
        float ux = 0.0f - mx, uz = kZeroCentreZ - mz;
        const float l = std::sqrt(ux * ux + uz * uz);
        if (l > 0.0f) ux /= l, uz /= l;
        // A box looks the same after half a turn, so the mask may drop that bit, and this settles
        // the pair that wraps round: posts 7 and 0 have yaws 73728 and 16384, whose mean 45056
        // becomes 12288, or 67.5 degrees, the line of that side.
        const int32_t yaw = -(((a.yaw + b.yaw) / 2) & 0x7FFF);
        const Vec3& origin = task->work->position;
        // The low boxes stop ZERO, the high ones the player's jumps.
        FenceBoxes[k] = {0, kShapeBox, 0x77, 0x40 | 0x03, 0, {mx + 5.0f * ux - origin.x, kZeroArenaFloor - origin.y, mz + 5.0f * uz - origin.z},
                         100.0f, 13.0f, 1.0f, 0, {0, yaw, 0}};
        FenceBoxes[k + 8] = {0, kShapeBox, 0x77, 0x40 | 0x03, 0, {mx - origin.x, 782.09f - origin.y, mz - origin.z},
                             100.0f, 13.0f, 1.0f, 0, {0, yaw, 0}};
    }
}

void UpdateZeroFencePost(ZeroFencePost& p) {
    // Zero means no countdown is running. Only the lighting and lit states count, so a post
    // scattered in mid-fall first lands and starts to light before it can fade.
    auto countdown = [&] {
        if (p.countdown != 0 && --p.countdown == 0) p.state = kFading;
    };
    switch (p.state) {
    case kNew: p.state = kFalling; break;
    case kFalling:
        p.fallSpeed = std::max(p.fallSpeed - 0.1f, -3.0f);
        p.position.y += p.fallSpeed;
        // Landing at 0.2 or faster bounces the post back at half speed, so a fall at 3 is followed
        // by landings at about 1.5, 0.75, 0.3 and 0.14, and the last one ends it.
        if (p.position.y < kPostRest) {
            p.position.y = kPostRest;
            if (p.fallSpeed <= -0.2f) {
                p.fallSpeed *= -0.5f;
            } else {
                p.fallSpeed = 0.0f;
                SetZeroPostPoints(p);
                p.state = kLighting;
            }
        }
        break;
    case kLighting:
        p.alpha += 1.0f / 45.0f;
        if (p.alpha >= 1.0f) {
            p.alpha = 1.0f;
            p.state = kLit;
        }
        countdown();
        break;
    case kLit: countdown(); break;
    case kFading:
        p.alpha -= 1.0f / 90.0f;
        if (p.alpha <= 0.0f) {
            p.alpha = 0.0f;
            p.state = kSparking;
            p.countdown = 240;
        }
        break;
    case kSparking: {
        // Sparks come faster toward the end: the divisor below is 13 at a countdown of 239 and 2
        // once it is under 20.
        --p.countdown;
        const Vec3 at{p.position.x, p.position.y + 15.0f, p.position.z};
        if (p.countdown < 1) p.state = kGone;
        else if (p.countdown % (p.countdown / 20 + 2) == 0) SpawnZeroStaticSparks(&at, 6.0f, 0.5f + RandomBelow(0.3f));
        break;
    }
    default: break;
    }
    if ((p.state == kFading || p.state == kSparking) && LogicPassesLeft == 0) {
        const Vec3 at{p.position.x, p.position.y + 15.0f, p.position.z};
        SpawnZeroFlatSparks(&at, 4.0f);
    }
    if (LogicPassesLeft == 0) ++p.animationCounter;
}

// Posts go first, then the wires with additive blending. The last two calls put the usual blend
// back so that later drawing is not added to the picture too.
void DrawZeroFence(Task*) {
    if (LogicPassesLeft != 0) return;
    ObjectNode* post = ZeroFileNode(kZeroFencePostNode);
    SetTexlist(&ZeroTexList);
    for (const ZeroFencePost& p : Fence.posts) {
        if (p.state == kGone || post == nullptr) continue;
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, p.position.x, p.position.y, p.position.z);
        kvRotateY(nullptr, -p.yaw);
        kvScale(nullptr, 1.0f, 1.5f, 1.0f);
        DrawObjectCulled(post, 1.5f);
        kvPopMatrix1();
    }
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    for (int k = 0; k < kPosts; ++k) {
        const ZeroFencePost& p = Fence.posts[k];
        const ZeroFencePost& q = Fence.posts[(k + 1) % kPosts];
        if (p.state < kLighting || p.state == kGone) continue;
        for (int h = 0; h < 3; ++h) DrawZeroLightning(&p.points[h], &q.points[3 + h], p.animationCounter + h);
    }
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

void ZeroFenceExec(Task* task) {
    for (int k = 1; k < kPosts; ++k) UpdateZeroFencePost(Fence.posts[k]);
    UpdateZeroFencePost(Fence.posts[0]);
    // After scattering, active is 0 and the boxes are no longer registered, yet the posts are
    // still updated so that they can fade and spark out.
    if (Fence.active != 0) RegisterCollision(task->work);
    DrawZeroFence(task);
}

void ArmZeroFencePass(Task* task) {
    Fence.active = 1;
    PlaceZeroFencePosts();
    task->exec = ZeroFenceExec;
}

void IdleFence(Task*) {}

void ClearZeroFencePointer(Task*) { ZeroFenceTask = nullptr; }

// ---- the shell and the glow ----

void DrawZeroOverlay(Task*) {
    if (LogicPassesLeft != 0 || Overlay.alpha <= 0.0f || Overlay.node == nullptr || Overlay.position == nullptr) return;
    SaveDrawControl();
    kvSetDrawControl(16);
    SetMaterial(Overlay.alpha, 1.0f, 1.0f, 1.0f);
    SetTexlist(&ZeroTexList);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, Overlay.position->x, Overlay.position->y, Overlay.position->z);
    DrawObjectCulledSorted(Overlay.node, 1, 1.0f);
    kvPopMatrix1();
    RestoreDrawControl();
    ResetMaterial();
}

// Mode 1 rises to 0.6 in 30 passes, mode 2 to 1.0 in 10, and each holds there; mode 3 fades out,
// 25 passes from full, and falls back to mode 0. Going from mode 2 to 1 cuts alpha to 0.6 at once.
// Textures 17 to 19 are written into the node's own material, not into a copy.
void ZeroOverlayExec(Task* task) {
    Overlay.frame = (Overlay.frame + 1) % 3;
    if (Overlay.node == nullptr) Overlay.node = ZeroFileNode(kZeroOverlayNode);
    if (Overlay.node != nullptr && Overlay.node->model != nullptr) {
        auto* m = static_cast<Model*>(Overlay.node->model);
        if (m->materialCount > 0 && m->materials != nullptr) m->materials[0].texture = 17 + Overlay.frame;
    }
    switch (Overlay.mode) {
    case 1: Overlay.alpha = std::min(Overlay.alpha + 0.02f, 0.6f); break;
    case 2: Overlay.alpha = std::min(Overlay.alpha + 0.1f, 1.0f); break;
    case 3:
        Overlay.alpha -= 0.04f;
        if (Overlay.alpha <= 0.0f) {
            Overlay.alpha = 0.0f;
            Overlay.mode = 0;
        }
        break;
    default: break;
    }
    DrawZeroOverlay(task);
}

void DrawZeroGlow(Task*) {
    if (LogicPassesLeft != 0 || Glow.mode < 1 || Glow.point == nullptr) return;
    // The glow's alpha goes into the frames' colour.
    SpriteAnimFrame faded[kZeroSparkFrameCount];
    // Fading a copy keeps ZeroSparkFrames itself at full alpha; scaling the table in place would
    // dim it further on each draw.
    std::copy(std::begin(ZeroSparkFrames), std::end(ZeroSparkFrames), faded);
    for (SpriteAnimFrame& f : faded)
        if (f.texture >= 0) f.a *= Glow.alpha;
    ParticleMotion size{};
    size.size = kGlowSize;
    kvSetZWrite(0);
    DrawParticleSprite(Glow.point, &size, &Glow.animation, faded);
    DrawParticleSprite(Glow.point + 1, &size, &Glow.animation, faded);
    kvSetZWrite(1);
}

// Mode 1 brightens over 25 passes and holds; mode 2 dims over 50 and then returns to 0, which
// stops the drawing.
void ZeroGlowExec(Task* task) {
    SetSpriteAnimBlend(&Glow.animation, ZeroSparkFrames);
    if (Glow.mode == 1) Glow.alpha = std::min(Glow.alpha + 0.04f, 1.0f);
    if (Glow.mode == 2) {
        Glow.alpha -= 0.02f;
        if (Glow.alpha <= 0.0f) {
            Glow.alpha = 0.0f;
            Glow.mode = 0;
        }
    }
    DrawZeroGlow(task);
}

// ---- short-lived effects ----

struct BoltWork {
    Vec3 start, end;
    int32_t counter;
};

void DrawZeroLightningBolt(Task* task) {
    const BoltWork* b = SmallWorkRecord<BoltWork>(task);
    if (b == nullptr || LogicPassesLeft != 0) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    // Doubling the counter gives a new picture each pass, as DrawZeroLightning changes it every
    // two counts: counters 1 to 7 show textures 29 to 33, then 28 and 29.
    DrawZeroLightning(&b->start, &b->end, static_cast<uint32_t>(b->counter) * 2);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

void ZeroLightningBoltExec(Task* task) {
    BoltWork* b = SmallWorkRecord<BoltWork>(task);
    // The bolt is drawn for seven passes and freed on the eighth. Freeing the task also releases
    // the record through the destructor, so b must not be touched afterwards.
    if (b == nullptr || ++b->counter >= 8) {
        FreeTask(task);
        return;
    }
    DrawZeroLightningBolt(task);
}

struct RingWork {
    int32_t counter;
};

void DrawZeroShockRing(Task* task) {
    if (LogicPassesLeft != 0) return;
    ObjectNode* ring = ZeroFileNode(kZeroShockRingNode);
    if (ring == nullptr) return;
    TaskWork* tw = task->work;
    const bool hit = tw->collision != nullptr && (tw->collision->flags & kCollisionHit) != 0;
    if (auto* m = static_cast<Model*>(ring->model); m != nullptr && m->materialCount > 0)
        m->materials[0].texture = hit ? 35 : 34;
    SetTexlist(&ZeroTexList);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateZ(nullptr, tw->rotation.z);
    kvRotateX(nullptr, tw->rotation.x);
    kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, tw->scale.x * 0.2f, 1.0f, tw->scale.x * 0.2f);
    LateDrawObjectCulled(ring, 4, 1.0f);
    kvPopMatrix1();
}

// Counts 35 growing passes, which take scale.x from 1 to 97.25, and frees the ring on the 36th.
// scale.x doubles as the ring's radius in world units, and the model is drawn at a fifth of it.
void ZeroShockRingExec(Task* task) {
    RingWork* r = SmallWorkRecord<RingWork>(task);
    TaskWork* tw = task->work;
    if (r == nullptr || ++r->counter >= 36) {
        FreeTask(task);
        return;
    }
    tw->rotation.y += 2048;
    tw->scale.x += 2.75f;
    if (const TaskWork* p = PlayerTaskWorks[0]; p != nullptr && tw->collision != nullptr) {
        float dx = p->position.x - tw->position.x, dz = p->position.z - tw->position.z;
        const float l = std::sqrt(dx * dx + dz * dz);
        if (l > 0.0f) dx /= l, dz /= l;
        // One small sphere serves for the whole ring: it is put on the circle in the player's
        // direction, at the ring's own height. With a radius of 30 and the player straight along
        // x, it sits 30 along x. A player exactly at the centre leaves dx and dz at 0, so the
        // sphere stays there too. It has to be moved before RegisterCollision.
        tw->collision->entries[0].centre = {tw->position.x + tw->scale.x * dx, tw->position.y, tw->position.z + tw->scale.x * dz};
    }
    RegisterCollision(tw);
    DrawZeroShockRing(task);
}

// The slot is emptied before the block is freed, so that a later lookup finds null instead of
// freed memory.
template <class Record>
void FreeRecord(Task* task) {
    if (Record* r = SmallWorkRecord<Record>(task)) {
        SetSmallWorkRecord(task, nullptr);
        FreeMemory(r);
    }
}

// Makes a task that owns a heap copy of value. The copy is assigned into raw memory and later
// freed without running a destructor, so Record must be plain data. Callers get null when the
// record can't be allocated.
template <class Record>
Task* CreateWithRecord(int32_t level, TaskFunc exec, TaskFunc display, const Record& value) {
    Task* task = CreateTask(kTaskWork | kTaskSmallWork, level, exec);
    if (task == nullptr || task->work == nullptr) return nullptr;
    auto* r = static_cast<Record*>(AllocMemory(sizeof(Record)));
    if (r == nullptr) {
        FreeTask(task);
        return nullptr;
    }
    *r = value;
    SetSmallWorkRecord(task, r);
    task->display = display;
    task->destructor = FreeRecord<Record>;
    return task;
}

} // namespace

const ZeroFencePost* ZeroFencePosts() { return Fence.posts; }

void CreateZeroFence() {
    Task* task = CreateTask(kTaskWork, 4, IdleFence);
    if (task == nullptr || task->work == nullptr) {
        if (task != nullptr) FreeTask(task);
        return;
    }
    task->display = DrawZeroFence;
    task->destructor = ClearZeroFencePointer;
    task->work->position = {0.0f, kZeroArenaFloor, kZeroCentreZ};
    Fence = {};
    PlaceZeroFencePosts();
    SetZeroFenceBoxes(task);
    InitCollisionShared(task, FenceBoxes, 16, 4);
    if (task->work->collision != nullptr) SetCollisionRadius(task->work->collision, 1000.0f);
    ZeroFenceTask = task;
}

void ArmZeroFence() {
    if (ZeroFenceTask != nullptr) ZeroFenceTask->exec = ArmZeroFencePass;
}

// Countdowns start at 1 or more because 0 would mean no countdown and leave that post lit. The
// random spread, up to 29 passes, makes the posts go out at different times.
void ScatterZeroFence() {
    Fence.active = 0;
    for (ZeroFencePost& p : Fence.posts) p.countdown = 1 + static_cast<int32_t>(RandomBelow(29.0f));
}

// Draws one upright quad from p to q, in a picture picked by phase: textures 28 to 33, each for
// two counts, repeating after 12. Blending is left to the caller, which sets it first and restores
// it after.
void DrawZeroLightning(const Vec3* p, const Vec3* q, uint32_t phase) {
    SetTexlist(&ZeroTexList);
    kvSelectTexture(28 + (phase % 12) / 2);
    const uint32_t c[4] = {static_cast<uint32_t>(ZeroLightningAlpha[0]) << 24 | 0xFFFFFF,
                           static_cast<uint32_t>(ZeroLightningAlpha[1]) << 24 | 0xFFFFFF,
                           static_cast<uint32_t>(ZeroLightningAlpha[2]) << 24 | 0xFFFFFF,
                           static_cast<uint32_t>(ZeroLightningAlpha[3]) << 24 | 0xFFFFFF};
    const float h = 1.5f; // the quad is 3 wide
    const StripVertex3D v[4] = {{p->x, p->y + h, p->z, 0.0f, 0.0f, c[0]},
                                {p->x, p->y - h, p->z, 0.0f, 1.0f, c[1]},
                                {q->x, q->y + h, q->z, 1.0f, 0.0f, c[2]},
                                {q->x, q->y - h, q->z, 1.0f, 1.0f, c[3]}};
    kvSetZWrite(0);
    kvDrawStrip3D(v, 4, 1);
    kvSetZWrite(1);
}

void CreateZeroOverlay() { OverlayTask = CreateTask(kTaskWork, 4, ZeroOverlayExec); }
void CreateZeroGlow() { GlowTask = CreateTask(kTaskWork, 4, ZeroGlowExec); }

// Overlay keeps a pointer to ZERO's live position, so these tasks must not outlast ZERO. If ZERO
// does not exist yet the pointer is null, the shell is not drawn, and SetZeroOverlayMode can fill
// it in later.
void CreateZeroShockFx() {
    Overlay = {ZeroFileNode(kZeroOverlayNode), ZeroTask != nullptr ? &ZeroTask->work->position : nullptr, 0, 0, 0.0f};
    Glow = {};
    InitZeroSparkFrames();
    ResetSpriteAnimState(&Glow.animation);
    CreateZeroOverlay();
    CreateZeroGlow();
    for (uint8_t& a : ZeroLightningAlpha) a = 255;
}

void FreeZeroShockFx() {
    if (OverlayTask != nullptr) FreeTask(OverlayTask);
    if (GlowTask != nullptr) FreeTask(GlowTask);
    OverlayTask = GlowTask = nullptr;
}

void SetZeroOverlayMode(int32_t mode) {
    if (OverlayTask != nullptr) {
        Overlay.mode = mode;
        if (Overlay.position == nullptr && ZeroTask != nullptr) Overlay.position = &ZeroTask->work->position;
    }
}
void SetZeroGlowMode(int32_t mode) {
    if (GlowTask != nullptr) Glow.mode = mode;
}
// point must lead to two Vec3s in a row that stay valid while the glow runs, since only the
// pointer is kept and the glow is drawn at both.
void SetZeroGlowPoint(const Vec3* point) {
    if (GlowTask != nullptr) Glow.point = point;
}
SpriteAnimState ZeroGlowState() { return Glow.animation; }

// Four of ZMECH's pictures, 16 across, two passes each, added to what lies
// behind them; looped for as long as the sprite is kept.
SpriteAnimFrame ZeroSparkFrames[kZeroSparkFrameCount] = {
    {20, kSpriteFrameCentred | kSpriteFrameAdditive, 0, 16.0f, 16.0f, 0.0f, 0.0f, 0.0f, 255.0f, 255.0f, 255.0f, 255.0f},
    {21, kSpriteFrameCentred | kSpriteFrameAdditive, 0, 16.0f, 16.0f, 0.0f, 0.0f, 2.0f, 255.0f, 255.0f, 255.0f, 255.0f},
    {22, kSpriteFrameCentred | kSpriteFrameAdditive, 0, 16.0f, 16.0f, 0.0f, 0.0f, 4.0f, 255.0f, 255.0f, 255.0f, 255.0f},
    {23, kSpriteFrameCentred | kSpriteFrameAdditive, 0, 16.0f, 16.0f, 0.0f, 0.0f, 6.0f, 255.0f, 255.0f, 255.0f, 255.0f},
    {20, kSpriteFrameCentred | kSpriteFrameAdditive, 0, 16.0f, 16.0f, 0.0f, 0.0f, 8.0f, 255.0f, 255.0f, 255.0f, 255.0f},
    {kAnimLoop, 0, 0xFFFFFFFFu, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
};

void InitZeroSparkFrames() { InitSpriteAnimTable(&ZeroTexList, ZeroSparkFrames, 0); }

void CreateZeroLightningBolt(const Vec3* centre, float radius) {
    const int32_t r = crt_rand() * 2;
    const float rise = -8.0f + RandomBelow(18.0f);
    const Vec3 start{centre->x + radius * kvCos(r), centre->y + rise, centre->z + radius * kvSin(r)};
    // The end lies within 30 degrees, about 5461 units, either side of the start, so at radius 10
    // the bolt spans at most about 5.2 across.
    const int32_t r2 = r + static_cast<int32_t>((RandomBelow(60.0f) - 30.0f) * 65536.0f / 360.0f);
    const Vec3 end{centre->x + radius * kvCos(r2), centre->y + rise - 7.0f + RandomBelow(14.0f), centre->z + radius * kvSin(r2)};
    CreateWithRecord(4, ZeroLightningBoltExec, DrawZeroLightningBolt, BoltWork{start, end, 0});
}

void SpawnZeroGlowBurst(const Vec3* point, float size, int32_t) {
    if (size > 0.0f) SpawnSpriteFxStatic(point, size * 0.02f);
}

void SpawnZeroSpinSpark(const Vec3* point, float size) {
    SpriteFxParams p{size, 0.0f, 1.0f, 0.98f, -0.02f,
                     {point->x + RandomBelow(2.0f) - 1.0f, point->y, point->z + RandomBelow(2.0f) - 1.0f},
                     {RandomBelow(2.0f) - 1.0f, RandomBelow(2.0f) - 1.0f, RandomBelow(2.0f) - 1.0f},
                     1.0f, 0.6f, 0.8f, 1.0f};
    SpawnSpriteFxSpinFromDesc(&p);
}

// Picks a point in a square reaching spread to each side of the given one, and from 8 below to 10
// above it.
void SpawnZeroFlatSparks(const Vec3* point, float spread) {
    const Vec3 at{point->x + RandomBelow(2.0f * spread) - spread, point->y - 8.0f + RandomBelow(18.0f),
                  point->z + RandomBelow(2.0f * spread) - spread};
    SpawnSpriteFxFlat(&at, 1.0f);
}

void SpawnZeroStaticSparks(const Vec3* point, float spread, float size) {
    const Vec3 at{point->x + RandomBelow(2.0f * spread) - spread, point->y - 8.0f + RandomBelow(18.0f),
                  point->z + RandomBelow(2.0f * spread) - spread};
    SpawnSpriteFxStatic(&at, size);
}

// Starts the ring at height 752 whatever ZERO's own height. No display function is given, so the
// ring is drawn from its exec. Returns null if the task or its record can't be made.
Task* CreateZeroShockRing(const TaskWork* zero) {
    static const CollisionEntry kRingSphere = {0, kShapeSphere, 0x00, 0x20 | 0x01, kEntryWorldCentre, {0.0f, 0.0f, 0.0f},
                                               2.75f, 0.0f, 0.0f, 0, {0, 0, 0}};
    Task* task = CreateWithRecord(6, ZeroShockRingExec, nullptr, RingWork{0});
    if (task == nullptr) return nullptr;
    TaskWork* tw = task->work;
    tw->position = {zero->position.x - 15.0f * kvCos(zero->rotation.y), 752.0f, zero->position.z - 15.0f * kvSin(zero->rotation.y)};
    tw->scale = {1.0f, 1.0f, 1.0f};
    InitCollision(task, &kRingSphere, 1, 2);
    if (tw->collision != nullptr) SetCollisionRadius(tw->collision, 1000.0f);
    return task;
}
