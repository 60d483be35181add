/*
 * Makes two kinds of rising bubbles and the effects they leave. An emitter task keeps many small
 * bubbles as nodes of one memory block, moves them between a free and a live list and draws them
 * itself. A spawner task instead creates each air bubble as a child task, which grows, drifts
 * upward and requests the player's air action when touched. Both find the surface with
 * FindCeilingAndFloor: the emitter for each new bubble, the spawner once in its setup. An air
 * bubble ends in a burst, in a ripple or by age; bursts and ripples run as tasks of their own.
 */
#include "objects/common/bubbles.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/land/ground_cache.h"
#include "player/land/probes.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/steamvault/steamvault_water.h"

TexList* BubbleTexlist;
const SpriteFrame* BubbleSpriteFrames;
Model* BubbleRippleModel;

namespace {

constexpr float kSearchRadius = 20.0f;
constexpr float kNoSurfaceAbove = 1000000.0f;
constexpr float kNoFloorBelow = -1000000.0f;
constexpr float kEmitterRangeMargin = 410.0f;
constexpr int32_t kWobbleLimits[2] = {1456, 182}; // small bubbles, air bubbles
constexpr int kSmallBubble = 0, kAirBubble = 1;
constexpr uint32_t kBubbleAttributes = 0x20;
constexpr uint8_t kAirBubbleKind = 4;
constexpr float kGrowthHeight = 10.0f;
constexpr int32_t kBreathStep = 910;
constexpr int kBurstFragments = 4;
constexpr float kBurstFade = 1.0f / 30.0f;
constexpr uint16_t kSecondRipplePass = 15;


// Dynamic pieces are probed only when the point lies within their reach in
// x and z; land pieces always.
bool WithinReach(const GroundListEntry& e, float x, float z) {
    if (e.owner == nullptr) return true;
    const ObjectNode* o = e.object;
    const float s = std::max({o->scale.x, o->scale.y, o->scale.z});
    const float radius = o->model != nullptr ? static_cast<const Model*>(o->model)->radius : 0.0f;
    const float dx = o->position.x - x, dz = o->position.z - z;
    return std::sqrt(dx * dx + dz * dz) <= s * radius;
}

// The angle makes a random walk of at most the kind's limit per step. x and z are set anew on the
// circle round the centre and only y adds up, so the radius bounds the drift however long the
// bubble lives.
void BubbleWobble(int kind, int32_t* angle, float* x, float* y, float* z, float radius, float centreX,
                  float centreZ, float rise) {
    const int32_t limit = kWobbleLimits[kind];
    *angle += static_cast<int32_t>((2.0f * Random01() - 1.0f) * static_cast<float>(limit));
    *x = kvCos(*angle) * radius + centreX;
    *z = kvSin(*angle) * radius + centreZ;
    *y += rise;
}

void BlendAdditive() {
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
}
void BlendNormal() {
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

void DrawBubbleSprite(float x, float y, float z, float scaleX, float scaleY) {
    if (BubbleSpriteFrames == nullptr) return;
    Sprite s{};
    s.scaleX = scaleX;
    s.scaleY = scaleY;
    s.texlist = BubbleTexlist;
    s.frames = BubbleSpriteFrames;
    LateDrawWorldSpriteAuto(&s, SpriteAtWorld{{x, y, z}}, 0, kBubbleAttributes);
}

// ---- the emitter's pool: a free list and a live list in one block ----

BubbleNode* Pool(TaskWork* tw) { return static_cast<BubbleNode*>(tw->objectPtr); }
BubbleNode* FreeHead(TaskWork* tw) { return static_cast<BubbleNode*>(tw->workPtrA); }
BubbleNode* LiveHead(TaskWork* tw) { return static_cast<BubbleNode*>(tw->workPtrB); }

// head must be the list that n is in: a node without a predecessor is taken to be its first. n
// keeps its old links until PushFront rewrites them.
void Unlink(BubbleNode* n, void** head) {
    if (n->previous != nullptr) {
        n->previous->next = n->next;
    } else {
        *head = n->next;
    }
    if (n->next != nullptr) n->next->previous = n->previous;
}

void PushFront(BubbleNode* n, void** head) {
    n->previous = nullptr;
    n->next = static_cast<BubbleNode*>(*head);
    if (n->next != nullptr) n->next->previous = n;
    *head = n;
}

// Chains the whole block into the free list, first node at the head. The nodes share one
// allocation, so they move between lists and are not freed singly. spareWord then counts live
// bubbles, or holds kNoBubblePool when the allocation fails.
void AllocBubblePool(TaskWork* tw, int32_t count) {
    auto* nodes = static_cast<BubbleNode*>(AllocMemoryZero(static_cast<uint32_t>(count), sizeof(BubbleNode)));
    tw->objectPtr = nodes;
    tw->workPtrA = nullptr;
    tw->workPtrB = nullptr;
    if (nodes == nullptr) {
        tw->spareWord = kNoBubblePool;
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        nodes[i].previous = i > 0 ? &nodes[i - 1] : nullptr;
        nodes[i].next = i + 1 < count ? &nodes[i + 1] : nullptr;
    }
    tw->workPtrA = nodes;
    tw->spareWord = 0;
}

void SpawnBubble(TaskWork* tw, float x, float z) {
    BubbleNode* n = FreeHead(tw);
    if (n == nullptr) return;
    // Writes surface and start height into the node while it is still free. On failure the node
    // stays in the free list, and the next attempt overwrites both.
    if ((FindCeilingAndFloor(&n->surface, &n->y, x, tw->position.y, z) & 6) != 6) return;
    Unlink(n, &tw->workPtrA);
    PushFront(n, &tw->workPtrB);
    ++tw->spareWord;
    const float range = tw->scale.x;
    n->centreX = x + range * (2.0f * Random01() - 1.0f);
    n->centreZ = z + range * (2.0f * Random01() - 1.0f);
    n->x = n->centreX;
    n->z = n->centreZ;
    n->life = kBubbleLife;
    // One draw sets three values together: r = 0 gives size 0.2, wobble radius 1 and rise 0.8, r =
    // 1 gives 0.6, 2 and 0.4, so larger bubbles rise more slowly.
    const float r = Random01();
    n->size = 0.4f * r + 0.2f;
    n->wobbleRadius = 1.0f + r;
    n->rise = (2.0f - r * r) * 0.4f;
}

bool PlayerNear(const Vec3& p, float reach) {
    for (int slot = 0; slot < 2; ++slot) {
        const TaskWork* pw = PlayerTaskWorks[slot];
        if (pw == nullptr) continue;
        const float dx = pw->position.x - p.x, dy = pw->position.y - p.y, dz = pw->position.z - p.z;
        if (dx * dx + dy * dy + dz * dz < reach * reach) return true;
    }
    return false;
}

// Also ages the bubble, so it must be called once per step. The bubble still lives at life 0 and
// ends on the call that takes it to -1.
bool BubbleShouldPop(BubbleNode* n) {
    --n->life;
    return n->y >= n->surface || n->life < 0 || PlayerNear({n->x, n->y, n->z}, n->size + 2.0f);
}

void BubbleEmitterDisplay(TaskWork* tw) {
    if (LogicPassesLeft != 0 || LiveHead(tw) == nullptr) return;
    BlendAdditive();
    for (const BubbleNode* n = LiveHead(tw); n != nullptr; n = n->next) {
        DrawBubbleSprite(n->x, n->y, n->z, n->size / 32.0f, n->size / 32.0f);
    }
    BlendNormal();
}

void BubbleEmitterDestructor(Task* task) {
    TaskWork* tw = task->work;
    FreeMemory(Pool(tw));
    tw->objectPtr = nullptr;
    tw->workPtrA = nullptr;
    tw->workPtrB = nullptr;
    tw->spareWord = kNoBubblePool;
}

// ---- bursts and ripples on the surface ----

struct BurstFragment {
    Vec3 position;
    Vec3 velocity;
    float size;
    uint32_t alive;
};
struct BurstBlock {
    BurstFragment fragments[kBurstFragments];
    float surface;
    float alpha;
};

Vec3 BubbleRandomDirection() {
    const auto yaw = static_cast<Angle>(Random01() * 65536.0f);
    const auto pitch = static_cast<Angle>(Random01() * 65536.0f);
    const float c = kvCos(pitch);
    return {c * kvSin(yaw), kvSin(pitch), c * kvCos(yaw)};
}

void BubbleBurstExec(Task* task) {
    auto* b = static_cast<BurstBlock*>(task->work->extension);
    // Alpha loses 1/30 a step from 1, which limits a burst to about 30 steps even if no fragment
    // reaches the surface.
    b->alpha -= kBurstFade;
    bool anyAlive = false;
    if (b->alpha > 0.0f) {
        for (BurstFragment& f : b->fragments) {
            if (!f.alive) continue;
            f.position.x += f.velocity.x;
            // The added 0.15 outweighs the largest downward velocity of 0.1, so each fragment
            // rises by 0.05 to 0.25 a step.
            f.position.y += f.velocity.y + 0.15f;
            f.position.z += f.velocity.z;
            if (f.position.y >= b->surface) {
                f.alive = 0;
                continue;
            }
            anyAlive = true;
        }
    }
    if (!anyAlive) {
        FreeTask(task);
        return;
    }
    if (LogicPassesLeft != 0) return;
    SetMaterial(b->alpha, 1.0f, 1.0f, 1.0f);
    for (const BurstFragment& f : b->fragments) {
        if (f.alive) DrawBubbleSprite(f.position.x, f.position.y, f.position.z, f.size / 32.0f, f.size / 32.0f);
    }
    ResetMaterial();
}

void BubbleBurst(const Vec3& centre, float surface) {
    Task* task = CreateTask(kTaskWork, 6, BubbleBurstExec);
    if (task == nullptr) return;
    auto* b = static_cast<BurstBlock*>(AllocMemoryZero(1, sizeof(BurstBlock)));
    if (b == nullptr) {
        FreeTask(task);
        return;
    }
    task->work->extension = b;
    task->work->position = centre;
    for (BurstFragment& f : b->fragments) {
        const Vec3 d = BubbleRandomDirection();
        f.size = Random01() * 1.3f + 0.2f;
        f.velocity = {d.x * 0.1f, d.y * 0.1f, d.z * 0.1f};
        f.position = {centre.x + d.x * f.size, centre.y + d.y * f.size, centre.z + d.z * f.size};
        f.alive = 1;
    }
    b->surface = surface;
    b->alpha = 1.0f;
}

// Ripple TaskWork: scale x size, scale y alpha, work word A growth, work
// word B the alpha it started with, spare word its pass count; sub-mode 1
// marks the second ring, which starts no other.
void BubbleRipple(const Vec3& at, float growth, float alpha, float size, uint8_t second);

// Alpha falls by (start + 1) / 30 a pass. From 0.5 it loses 0.05 a pass: the ring is invisible
// after about 10 passes, starts the second ring at pass 15 and is freed after 28 or 29. Running on
// below 0 is what keeps the task alive long enough to start that ring.
void BubbleRippleExec(Task* task) {
    TaskWork* tw = task->work;
    tw->scale.x += tw->workFloatA;
    tw->scale.y -= (tw->workFloatB + 1.0f) / 30.0f;
    if (++tw->spareWord == kSecondRipplePass && tw->subMode == 0) {
        // The second ring repeats the first from its starting size, which objectFloat keeps
        // because scale.x has grown by now.
        BubbleRipple(tw->position, tw->workFloatA, tw->workFloatB, tw->objectFloat, 1);
    }
    if (tw->scale.y < -0.9f) {
        FreeTask(task);
        return;
    }
    if (LogicPassesLeft != 0 || BubbleRippleModel == nullptr || tw->scale.y <= 0.0f) return;
    BlendAdditive();
    SetMaterial(tw->scale.y, 1.0f, 1.0f, 1.0f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvScale(nullptr, tw->scale.x, 1.0f, tw->scale.x);
    DrawModelDirect(BubbleRippleModel);
    kvPopMatrix1();
    ResetMaterial();
    BlendNormal();
}

void BubbleRipple(const Vec3& at, float growth, float alpha, float size, uint8_t second) {
    Task* task = CreateTask(kTaskWork, 6, BubbleRippleExec);
    if (task == nullptr) return;
    TaskWork* tw = task->work;
    tw->position = at;
    tw->subMode = second;
    tw->scale.x = size;
    tw->scale.y = alpha;
    tw->objectFloat = size;
    tw->workFloatA = growth;
    tw->workFloatB = alpha;
}

// ---- air bubbles ----

// Air bubble TaskWork: rotation x the wobble angle, rotation z the life,
// work word A growth, work word B wobble radius, scale x size, scale y
// breathing, scale z rise.
const CollisionEntry kAirBubbleShape = {0, kShapeSphere, 0, 0xE0, 0x8000, {0, 0, 0}, 0.0f, 0, 0, 0, {0, 0, 0}};

// The surface height that OBubbleSetup stored in the spawner. Without a spawner the height is far
// out of reach, so the bubble ends by touch or by age.
float SpawnerSurface(const Task* bubble) {
    const Task* spawner = bubble->parent;
    return spawner != nullptr && spawner->work != nullptr ? spawner->work->objectFloat : kNoSurfaceAbove;
}

void AirBubbleDisplay(Task* task) {
    if (LogicPassesLeft != 0) return;
    const TaskWork* tw = task->work;
    DrawBubbleSprite(tw->position.x, tw->position.y, tw->position.z, tw->scale.x / 32.0f,
                     tw->scale.x * tw->scale.y / 32.0f);
}

// Returns false when the bubble is gone.
bool AirBubbleStep(Task* task) {
    TaskWork* tw = task->work;
    // The same angle drives breathing and wobble. Steps of 910 take about 72 to cover 65536, so
    // apart from its random part the bubble circles its centre once in that time.
    tw->rotation.x += kBreathStep;
    tw->scale.y = (kvSin(tw->rotation.x) + 1.0f) * 0.5f * 0.15f + 0.85f;
    const Vec3 home = task->parent != nullptr ? task->parent->work->position : tw->position;
    BubbleWobble(kAirBubble, &tw->rotation.x, &tw->position.x, &tw->position.y, &tw->position.z, tw->workFloatB,
                 home.x, home.z, tw->scale.z);
    const float surface = SpawnerSurface(task);
    // Touch is tested before the surface, so a bubble hit just as it arrives there bursts and
    // leaves no ripple.
    if (TaskWork* player = GetHitPlayerWork(tw); player != nullptr) {
        RequestPlayerAction(PlayerSlotOf(player), kRequestTakeAir);
        BubbleBurst(tw->position, surface);
        FreeTask(task);
        return false;
    }
    // The test uses a point 0.6 of the size above the centre: with size 5 and a surface at 100,
    // the bubble ends from height 97 on and leaves a ring of starting size 1.
    if (tw->position.y + tw->scale.x * 0.6f >= surface) {
        tw->position.y = surface;
        BubbleRipple(tw->position, 0.05f, 0.5f, tw->scale.x * 0.2f, 0);
        FreeTask(task);
        return false;
    }
    if (--tw->rotation.z < 0) {
        FreeTask(task);
        return false;
    }
    RegisterCollision(tw);
    AirBubbleDisplay(task);
    return true;
}

void AirBubbleGrowExec(Task* task) {
    TaskWork* tw = task->work;
    tw->scale.x += tw->workFloatA;
    // The collision shape grows with the sprite: entry 0 takes the size itself, the overall radius
    // 8 more.
    if (CollisionEntry* e = GetCollisionEntry(tw, 0); e != nullptr) e->a = tw->scale.x;
    if (tw->collision != nullptr) SetCollisionRadius(tw->collision, tw->scale.x + 8.0f);
    // False means the task has been freed, so neither it nor tw may be used after this.
    if (!AirBubbleStep(task)) return;
    const Task* spawner = task->parent;
    // Growth is half the rise, so 10 units of ascent add 5 to the size however fast the bubble
    // goes. AirBubbleExec then keeps the size.
    if (spawner != nullptr && tw->position.y > spawner->work->position.y + kGrowthHeight) {
        task->exec = AirBubbleExec;
    }
}

} // namespace

// Keeps the lowest hit above the point and the highest below it: hits at 40 and 25 above and at -3
// and -10 below give 25 and -3. Either output may be null. A side without a hit gets 1000000 or
// -1000000, and its bit stays clear in the result.
uint32_t FindCeilingAndFloor(float* above, float* below, float x, float y, float z) {
    GatherGroundNearPoint(x, y, z, kSearchRadius);
    float up = kNoSurfaceAbove, down = kNoFloorBelow;
    uint32_t found = 0;
    for (int i = 0; i < GroundList.count; ++i) {
        const GroundListEntry& e = GroundList.entries[i];
        if (!WithinReach(e, x, z)) continue;
        AxisProbe p{x, y, z, {}};
        if (!ProbeVerticalHits(&p, e.object)) continue;
        const LandHit& a = p.hits[kAxisYAbove];
        const LandHit& b = p.hits[kAxisYBelow];
        if (a.found && a.coordinate < up) {
            up = a.coordinate;
            found |= kSurfaceAboveFound;
        }
        if (b.found && b.coordinate > down) {
            down = b.coordinate;
            found |= kFloorBelowFound;
        }
    }
    if (above != nullptr) *above = up;
    if (below != nullptr) *below = down;
    return found;
}

void BubbleEmitterMain(Task* task) {
    TaskWork* tw = task->work;
    // One stage keeps its low emitters still while its water is drained.
    if (IsInDrainedSteamvaultBasin(tw->position.x, tw->position.y)) return;
    // The scale fields carry the emitter's settings: x the spread, y the mean number of new
    // bubbles a step, z the pool size, which is cleared once used.
    if (tw->scale.z >= 0.99f) {
        AllocBubblePool(tw, static_cast<int32_t>(tw->scale.z));
        tw->scale.z = 0.0f;
    } else {
        tw->spareWord = kNoBubblePool;
    }
    task->exec = BubbleEmitterExec;
    task->display = nullptr;
    task->destructor = BubbleEmitterDestructor;
}

void BubbleEmitterExec(Task* task) {
    TaskWork* tw = task->work;
    const float range = tw->scale.x + kEmitterRangeMargin;
    if (KillIfOutOfRangeSq(task, range * range)) return;
    // The whole part of the rate spawns surely and the rest by chance: 2.3 asks for two bubbles
    // and for a third with probability 0.3. With no free node left, SpawnBubble does nothing.
    for (float f = tw->scale.y; f > 0.0f; f -= 1.0f) {
        if (Random01() < f) SpawnBubble(tw, tw->position.x, tw->position.z);
    }
    if (LogicPassesLeft != 0) return;
    BubbleNode* n = LiveHead(tw);
    while (n != nullptr) {
        // Fetched now because PushFront rewrites n->next when the bubble goes back to the free
        // list, and the walk would go on there.
        BubbleNode* next = n->next;
        if (BubbleShouldPop(n)) {
            Unlink(n, &tw->workPtrB);
            PushFront(n, &tw->workPtrA);
            --tw->spareWord;
        } else {
            BubbleWobble(kSmallBubble, &n->wobbleAngle, &n->x, &n->y, &n->z, n->wobbleRadius, n->centreX, n->centreZ,
                         n->rise);
        }
        n = next;
    }
    BubbleEmitterDisplay(tw);
}

// For walking the live bubbles through next; null when there are none. The emitter's next step can
// move nodes to the free list, so the pointer is not to be kept.
BubbleNode* FirstLiveBubble(Task* emitter) { return LiveHead(emitter->work); }

void OBubbleSetup(Task* task) {
    TaskWork* tw = task->work;
    if (IsInDrainedSteamvaultBasin(tw->position.x, tw->position.y)) return;
    // Looked up once here; the air bubbles read this stored height through SpawnerSurface. The
    // search starts scale.y above the spawner.
    FindCeilingAndFloor(&tw->objectFloat, nullptr, tw->position.x, tw->position.y + tw->scale.y, tw->position.z);
    // A full counter makes the first step create a bubble at once; later ones come every
    // kAirBubbleInterval + 1 steps.
    tw->spareWord = kAirBubbleInterval;
    task->exec = InitCollisionSearchObject;
}

void InitCollisionSearchObject(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    if (++tw->spareWord > kAirBubbleInterval) {
        CreateChildTask(kTaskWork, AirBubbleInit, task);
        tw->spareWord = 0;
    }
    RunChildTasks(task);
}

void AirBubbleInit(Task* task) {
    TaskWork* tw = task->work;
    // r widens the wobble radius from 2 to 4 and lowers the rise from 0.1 to 0.08, so a widely
    // circling bubble climbs more slowly.
    const float r = Random01();
    tw->rotation.z = kBubbleLife;
    tw->scale.x = 0.0f;
    tw->workFloatB = (1.0f + r) * 2.0f;
    tw->scale.z = (1.0f - r * r) * 0.02f + 0.08f;
    tw->workFloatA = tw->scale.z * 0.5f;
    InitCollision(task, &kAirBubbleShape, 1, kAirBubbleKind);
    task->exec = AirBubbleGrowExec;
    task->display = AirBubbleDisplay;
}

void AirBubbleExec(Task* task) { AirBubbleStep(task); }
