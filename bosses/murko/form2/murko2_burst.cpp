// The burst (the body flies apart into 24 droplets that hop about the hall
// and crawl home while its core hangs exposed) and the small effect tasks of
// the second form's actions: wave rings, the landing's splash ring, the
// whirl ring, spray, flashes, sparkles and the puddle's flash.
#include <algorithm>
#include <cmath>

#include "bosses/common/boss_actions.h"
#include "bosses/murko/form2/murko2.h"
#include "bosses/murko/murko_players.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/scene_state.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/model.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"

// Breaks the boss into 24 droplets and a core, each a child task that the boss's own pass runs,
// and draws the fight's short effects. The burst and its children talk through shared state:
// droplets count themselves home in Murko2DropsReturning and ask for a wobble, the core can recall
// them, and the boss's liquid grows with each arrival. Once the count is used up the burst
// requests the next action, and its closing step destroys the children that remain. The effect
// tasks age by a counter in their work record, destroy themselves at its end and draw only on the
// last logic pass of a frame.
static_assert(sizeof(Murko2Droplet) <= MotionWork::kBytes);

// Droplets that have not yet reached the boss. Murko2Burst sets it to 24 and each droplet takes
// off one on arrival; the liquid's size, the core's fall and the end of the burst all depend on
// it.
int8_t Murko2DropsReturning = 0;

namespace {

constexpr int kDroplets = 24;
// Taken off the vertical speed on each pass. kHopSpeed is twice this value, as the rule speed
// squared = 2 * gravity * height asks for, so the two have to be changed together.
constexpr float kHopGravity = 0.0272222f;
constexpr float kHopSpeed = 0.0544444f;
// Measured on the floor from the hall's centre and ignoring height. A hopping or flying droplet
// that reaches it is stopped there and drops.
constexpr float kArenaEdge = 90.0f;
constexpr int16_t kRingEvery = 60;
constexpr int kTextureFrames = kMurko2EffectTextures;
// Effect textures: 0 the flash, 1-8 the sparkle, 9 the spray, 10 the
// puddle's flash; the rings' are 25-48.
constexpr int kFlashTexture = 0, kSparkleTexture = 1, kSprayTexture = 9, kPuddleTexture = 10;

// The order counts: modes before kLanded are drawn and hit as drops in the air, the others as
// puddles on the floor. The droplet's switches also fall through from one mode to the next in this
// order.
enum DropletMode : int8_t { kStart, kHop, kHopping, kStray, kSentBack, kFlyingAtCore, kLanded, kCrawling, kHome, kShrinking };

// Shape 0 serves the hopping and crawling droplet, shape 1 the one knocked back at the core; the
// change between them is made with Enable. The radius of 1 is replaced by the droplet's size in
// kStart.
const CollisionEntry kDropletShapes[2] = {
    {0, kShapeSphere, 0x77, 0x21, 0x400, {0.0f, 0.0f, 0.0f}, 1.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x77, 0x22, 0x410, {0.0f, 0.0f, 0.0f}, 1.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
};
const CollisionEntry kCoreShape = {0, kShapeSphere, 0x77, 0x21, 0x400, {0.0f, 0.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, {0, 0, 0}};

// Builds a sprite over the shared effect textures, which may be null; callers therefore ask
// CanDraw first.
Sprite EffectSprite(float sx, float sy) {
    return {{0.0f, 0.0f, 0.0f}, sx, sy, 0, Murko2Data.effectTexlist, stand_in::NumberedFrames(32, kTextureFrames)};
}

bool CanDraw() {
    return LogicPassesLeft == 0 && Murko2Data.effectTexlist != nullptr && Murko2Data.effectTexlist->count > 0;
}

// Turns the current matrix towards the camera so that a flat sprite faces the viewer. It must come
// after the translation, or the sprite would be moved along turned axes.
void FaceCamera() {
    if (CameraView == nullptr) return;
    kvRotateY(nullptr, CameraView->rotation.y);
    kvRotateX(nullptr, CameraView->rotation.x);
}

// Adds the sprite's light to what is already there. The blend mode is global, so each user goes
// back with Normal when done.
void Additive() {
    SetBlendMode(BlendSlot::Source, BlendFactor::One);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
}

void Normal() {
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

// Null if the collision data or the entry does not exist, as before a droplet's InitCollision, so
// Enable and the size updates simply do nothing.
CollisionEntry* EntryOf(TaskWork* tw, int i) {
    CollisionInfo* info = tw->collision;
    return info != nullptr && info->entries != nullptr && i < info->entryCount ? &info->entries[i] : nullptr;
}

void Enable(TaskWork* tw, int i, bool on) {
    if (CollisionEntry* e = EntryOf(tw, i)) e->flags = on ? e->flags & ~kEntryDisabled : e->flags | kEntryDisabled;
}

Vec3 BossPosition() { return CurrentBossWork != nullptr ? CurrentBossWork->position : Vec3{0.0f, 0.0f, 0.0f}; }

float FromCentre(const Vec3& p) { return std::sqrt(p.x * p.x + p.z * p.z); }

// Starts a hop of 10 to 20 units in height that covers the given length on level ground. For
// height 10, v is the root of 0.5444, about 0.738; the flight lasts v * 73.4694, or 54 passes,
// since 73.4694 is 2 / gravity. A length of 10 then needs about 0.184 per pass.
void Hop(Murko2Droplet* d, float length) {
    const float v = std::sqrt((Random01() + 1.0f) * 10.0f * kHopSpeed);
    const float h = length / (v * 73.4694f);
    d->velocity = {kvCos(d->heading) * h, v, kvSin(d->heading) * h};
    d->wobblePhase = 0;
    d->wobble = 0.2f;
}

// A ring's texture step: one every two passes, wrapping after eight.
int RingStep(const TaskWork* tw) { return (tw->workIntA / 2) % 8; }

// Shared by the three kinds of ring. The share is how much of its life a ring has used and sets
// the fade; the scale widens it in x and z but leaves its height alone.
void DrawRing(TaskWork* tw, ObjectNode* ring, int firstTexture, float share, float scale) {
    if (!CanDraw() || ring == nullptr) return;
    auto* model = static_cast<Model*>(ring->model);
    // Writes the step's texture into the model's own material, so it has to be set again before
    // each ring that uses the model.
    if (model != nullptr && model->materialCount > 0) model->materials[0].texture = static_cast<uint32_t>(firstTexture + RingStep(tw));
    SaveDrawControl();
    SetDrawControlBits(0x20);
    SetTexlist(Murko2Data.effectTexlist);
    const float fade = Murko2RingFade(share);
    const ColorF colour{0.0f, fade, fade, fade};
    ApplyMaterialColor(&colour);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvScale(nullptr, tw->scale.x * scale, tw->scale.y, tw->scale.z * scale);
    LateDrawObjectCulled(ring, 4, 1.0f);
    kvPopMatrix1();
    ResetMaterial();
    RestoreDrawControl();
}

// State of one spray drop, kept in the task's motion work. Its position is an offset, so the spray
// follows the boss as he moves.
struct SprayDrop {
    Vec3 at;                    // relative to the boss
    // Depth of the sphere below its centre at the drop's x and z; it also decides how high the
    // drop climbs before it fades.
    float h;
    float rise;
    float alpha;
    float size;
    float wobble;
    int32_t spin;
    uint8_t fading;
};
// The drop is laid over the raw bytes of the motion work, so it has to fit in them.
static_assert(sizeof(SprayDrop) <= MotionWork::kBytes);

} // namespace

// No change for the first 70 percent of a ring's life, then an even fall: a share of 0.85 gives
// about -0.5 and a share of 1 about -1.
float Murko2RingFade(float share) { return share < 0.7f ? 0.0f : (share - 0.7f) * -3.3333f; }

// Step 0 releases the droplets and the core, step 1 lets the liquid grow back as they return, and
// closing removes the children. Step 1 has no time limit of its own; it lasts until the droplets
// have counted themselves home.
void Murko2Burst(Task* task) {
    TaskWork* tw = task->work;
    Murko2BodyWork* w = Murko2Work(task);
    MurkoBodyWork* b = &w->body;
    switch (tw->subMode) {
    case 0: {
        const Vec3 at{tw->position.x, tw->position.y + kMurko2SphereRise, tw->position.z};
        for (int i = 0; i < kDroplets; ++i) {
            Task* t = CreateChildTask(kTaskWork | kTaskMotionWork, Murko2DropletExec, task);
            if (t == nullptr || t->work == nullptr || t->motionWork == nullptr) break;
            t->work->position = at;
            auto* d = t->motionWork->As<Murko2Droplet>();
            *d = {};
            // Each droplet starts within 90 degrees to either side of the direction to the player,
            // so the burst spreads over his half of the hall.
            d->heading = AngleToPlayer(&tw->position, 0) + DegreesToAngle(90.0f - 180.0f * Random01());
            // Every fourth droplet is marked, 6 of the 24. Only marked ones play the hop and
            // landing sounds, which keeps the sounds from piling up.
            d->marked = i % 4 == 0 ? 1 : 0;
        }
        Murko2DropsReturning = kDroplets;
        Murko2Fight.recall = 0;
        Murko2Fight.wobbleRequest = 0;
        Murko2Fight.burstWobble = 0.0f;
        Murko2Fight.core = CreateChildTask(kTaskWork, Murko2CoreExec, task);
        if (Murko2Fight.core != nullptr && Murko2Fight.core->work != nullptr) Murko2Fight.core->work->position = at;
        if (Task* s = CreateChildTask(kTaskWork, Murko2SparkleExec, task); s != nullptr && s->work != nullptr) s->work->position = at;
        SetMurko2PartPattern(tw, 0);
        // The boss stops drawing its own core, because the core task now shows it.
        b->flagsB &= static_cast<uint16_t>(~kMurko2DrawCore);
        b->flagsA |= kMurkoTranslucent;
        Murko2Fight.waveRingsLeft = 5;
        Murko2Fight.whirlRingsLeft = 1;
        // Both timers start at 60 passes, so the five wave rings come at passes 60, 120, 180, 240
        // and 300, and the one whirl ring comes with the first.
        Murko2Fight.waveRingTimer = Murko2Fight.whirlRingTimer = kRingEvery;
        PlaySoundAtPos(346, tw, 1, 0, tw->position.x, tw->position.y, tw->position.z);
        tw->subMode = 1;
        break;
    }
    case 1: {
        // Raised by an arriving droplet or by the falling core. The first request also makes the
        // liquid visible, so nothing is drawn before something has come back.
        if (Murko2Fight.wobbleRequest) {
            Murko2Fight.wobbleRequest = 0;
            b->flagsB |= kMurkoDrawLiquid;
            Murko2Fight.burstWobble = 0.15f;
        }
        Murko2Fight.burstWobble *= 0.92f;
        // 0x11C7 of 65536 is a cycle of about 14 passes, while the line above takes 8 percent off
        // the swing each pass.
        Murko2Fight.burstPhase += 0x11C7;
        // Share of the droplets that are home: with 12 still out it is 0.5, and the liquid has
        // half its full scale.
        const float g = static_cast<float>(kDroplets - Murko2DropsReturning) / kDroplets;
        const float s = kvSin(Murko2Fight.burstPhase) * Murko2Fight.burstWobble;
        const float k = CurrentMurkoKindRecord->bodyScale * g;
        // Width and height swing against each other, so the liquid flattens as it widens and looks
        // as if it keeps its volume.
        b->bodyScale = {k * (1.0f + s), k * (1.0f - s), k * (1.0f + s)};
        if (Murko2Fight.waveRingsLeft > 0 && --Murko2Fight.waveRingTimer <= 0) {
            --Murko2Fight.waveRingsLeft;
            Murko2Fight.waveRingTimer = kRingEvery;
            if (Task* ring = CreateMurkoPartChildTask(0, Murko2WaveRingExec, task); ring != nullptr && ring->work != nullptr)
                ring->work->scale = {1.5f, 1.0f, 1.5f};
        }
        if (Murko2Fight.whirlRingsLeft > 0 && --Murko2Fight.whirlRingTimer <= 0) {
            --Murko2Fight.whirlRingsLeft;
            if (Task* ring = CreateMurkoPartChildTask(0, Murko2WhirlRingExec, task); ring != nullptr && ring->work != nullptr)
                ring->work->scale = {1.0f, 1.0f, 1.0f};
        }
        // Droplets that have arrived may still be shrinking at this point; they no longer count,
        // and the closing step destroys them.
        if (Murko2DropsReturning <= 0) {
            RequestBossAction(kMurko2Sink);
            BossFollowUpAction = kMurko2Leap;
        }
        break;
    }
    case kMurko2Closing:
        DestroyChildTasks(task);
        // The core was a child and has just been destroyed with the others, so the shared pointer
        // must not keep naming it.
        Murko2Fight.core = nullptr;
        break;
    default: break;
    }
}

// The first switch decides on a change of mode from strikes, the hall's edge and the recall; the
// second moves the droplet in the mode that results. A change made in the first therefore takes
// effect in the same pass.
void Murko2DropletExec(Task* task) {
    TaskWork* tw = task->work;
    auto* d = ViewOf<Murko2Droplet>(task->motionWork);
    if (d == nullptr) {
        DestroyTask(task);
        return;
    }
    // Clears the two draw flags; one of them is set again near the end according to the mode.
    tw->flags &= static_cast<uint16_t>(~0x0300);
    const TaskWork* core = Murko2Fight.core != nullptr ? Murko2Fight.core->work : nullptr;
    switch (tw->mode) {
    case kStart: {
        const float out = 12.0f + 5.0f * Random01();
        const int32_t roll = static_cast<int32_t>(Random01() * 65536.0f);
        const float up = kvSin(roll) * out, flat = kvCos(roll) * out;
        tw->position.x += kvCos(d->heading) * flat;
        tw->position.y += up;
        tw->position.z += kvSin(d->heading) * flat;
        const float r = 1.5f * Random01();
        // Sizes run from 2.5 to 4.75. Squaring the random number makes small droplets more
        // frequent than large ones.
        d->size = r * r + 2.5f;
        SpawnWaterDrops(tw, 8, 4.0f, 0.0f);
        InitCollision(task, kDropletShapes, 2, 2);
        for (int i = 0; i < 2; ++i)
            if (CollisionEntry* e = EntryOf(tw, i)) e->a = d->size;
        tw->mode = kHop;
        [[fallthrough]];
    }
    case kHop:
        Hop(d, (Random01() + 1.0f) * 10.0f);
        if (d->marked) PlaySoundEx(344, tw, 1, 127, 120, tw);
        tw->mode = kHopping;
        [[fallthrough]];
    case kHopping:
        if (FromCentre(tw->position) >= kArenaEdge || Murko2Fight.recall) {
            SpawnWaterDrops(tw, 8, 1.2f, 0.0f);
            d->velocity = {0.0f, 0.0f, 0.0f};
            // With the count at 5 the next landing is the last one, so a stopped droplet falls
            // straight down and starts for home. kStray has no case in this switch, so it cannot
            // be struck or stopped again.
            d->hops = 5;
            tw->mode = kStray;
        } else if (tw->flags & kMurko2Struck) {
            SpawnWaterDrops(tw, 8, 1.2f, 0.0f);
            const TaskWork* p = MurkoPlayerWork(0);
            const Vec3 boss = BossPosition();
            const int32_t toPlayer = AngleToPlayer(&boss, 0);
            // Adding half a turn to the direction from boss to player gives the one from player to
            // boss. If the player faces within 45 degrees of it and the core still exists, the
            // droplet is sent back; otherwise it hops 50 units the way he is facing.
            if (p != nullptr && AngleAbsDiff(p->rotation.y, toPlayer + 0x8000) < 0x2000 && core != nullptr) {
                tw->mode = kSentBack;
            } else {
                d->heading = p != nullptr ? p->rotation.y : d->heading;
                Hop(d, 50.0f);
                d->hops = 5;
            }
        }
        break;
    default: break;
    }
    switch (tw->mode) {
    case kHopping:
    case kStray:
        d->velocity.y -= kHopGravity;
        tw->position = {tw->position.x + d->velocity.x, tw->position.y + d->velocity.y, tw->position.z + d->velocity.z};
        if (tw->position.y <= 0.0f) {
            tw->position.y = 0.0f;
            // The count starts at 0, so landings one to four lead to another hop and the fifth
            // turns the droplet into a puddle.
            if (++d->hops > 4) {
                SpawnWaterDrops(tw, 8, d->size * 0.6f, 0.0f);
                tw->mode = kLanded;
            } else {
                SpawnWaterDrops(tw, 6, d->size * 0.3f, 0.0f);
                tw->mode = kHop;
            }
        }
        break;
    case kSentBack:
        if (CollisionInfo* info = tw->collision) info->kind = 1;
        if (core != nullptr)
            d->velocity = {(core->position.x - tw->position.x) / 30.0f, (core->position.y - tw->position.y) / 30.0f,
                           (core->position.z - tw->position.z) / 30.0f};
        // Swaps the droplet's two shapes for the flight at the core. If it misses and strays, the
        // swap is undone below.
        Enable(tw, 0, false);
        Enable(tw, 1, true);
        PlaySoundAtPos(348, tw, 1, 0, tw->position.x, tw->position.y, tw->position.z);
        tw->mode = kFlyingAtCore;
        [[fallthrough]];
    case kFlyingAtCore:
        tw->position = {tw->position.x + d->velocity.x, tw->position.y + d->velocity.y, tw->position.z + d->velocity.z};
        CreateMurkoPartTask(2, Murko2FlashExec, task);
        // The course was fixed at the start and does not follow the core, which may have moved. A
        // miss ends here, at the hall's edge or above 60, the greatest height the core hangs at.
        if (FromCentre(tw->position) >= kArenaEdge || tw->position.y > 60.0f) {
            SpawnWaterDrops(tw, 8, 1.2f, 0.0f);
            d->velocity = {0.0f, 0.0f, 0.0f};
            d->hops = 5;
            Enable(tw, 0, true);
            Enable(tw, 1, false);
            tw->mode = kStray;
        }
        break;
    case kLanded:
        if (d->marked) PlaySoundEx(347, tw, 1, 0, 120, tw);
        tw->position.y = 0.0f;
        tw->mode = kCrawling;
        [[fallthrough]];
    case kCrawling: {
        const Vec3 boss = BossPosition();
        const float dx = boss.x - tw->position.x, dz = boss.z - tw->position.z;
        const float len = std::sqrt(dx * dx + dz * dz);
        // A puddle exactly at the boss's spot has no direction to crawl in, and dividing by its
        // distance of zero must be avoided.
        if (len > 0.0f) {
            tw->position.x += dx / len * 0.25f;
            tw->position.z += dz / len * 0.25f;
        }
        // The distance was measured before the step of 0.25, so that step is taken off. Within 10
        // units of the boss the droplet counts as home; from 90 units out the crawl takes 320
        // passes.
        if (len - 0.25f > 10.0f) break;
        tw->mode = kHome;
        [[fallthrough]];
    }
    case kHome:
        // Reached once per droplet, because the mode moves on to kShrinking below; counting twice
        // would end the burst too early.
        --Murko2DropsReturning;
        Murko2Fight.wobbleRequest = 1;
        if (Murko2DropsReturning & 1) PlaySoundEx(347, tw, 1, 0, 120, tw);
        d->velocity = {0.0f, 0.0f, 0.0f};
        tw->mode = kShrinking;
        [[fallthrough]];
    case kShrinking:
        d->size *= 0.97f;
        // Losing 3 percent a pass, the smallest droplet of 2.5 needs about 106 passes to get here.
        if (d->size < 0.1f) {
            DestroyTask(task);
            return;
        }
        break;
    default: break;
    }
    // In the air the shape's centre is raised by the droplet's radius so that it rests on its
    // position; a puddle keeps its centre on the floor. The flags pass the same choice on to the
    // drawing.
    if (tw->mode < kLanded) {
        tw->flags |= 0x0100;
        if (CollisionEntry* e = EntryOf(tw, 0)) e->centre.y = d->size;
    } else {
        tw->flags |= 0x0200;
        if (CollisionEntry* e = EntryOf(tw, 0)) e->centre.y = 0.0f;
    }
    // 0xE38 of 65536 gives a cycle of about 18 passes; the swing loses 2 percent a pass and is
    // renewed by each hop.
    d->wobblePhase += 0xE38;
    d->wobble *= 0.98f;
    d->frame += 0.26667f;
    if (d->frame >= 8.0f) d->frame -= 8.0f;
    DrawMurko2Droplet(task);
    RegisterCollision(tw);
}

// Draws a drop in the air or a puddle on the floor, as the two flags from Murko2DropletExec say.
// Width follows the cosine and height the sine of one phase, so the two stretch a quarter cycle
// apart.
void DrawMurko2Droplet(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    auto* d = ViewOf<Murko2Droplet>(task->motionWork);
    if (d == nullptr) return;
    if (tw->flags & 0x0100) DrawMurko2FloorShadow(tw->position, 4.0f);
    SaveDrawControl();
    SetDrawControlBits(0x20);
    SetTexlist(Murko2Data.bodyTexlist);
    const ColorF colour{0.0f, 0.0f, 0.0f, 0.0f};
    ApplyMaterialColor(&colour);
    const float k = d->size * 0.4f;
    const float a = (1.0f - kvCos(d->wobblePhase) * d->wobble) * k;
    const float bScale = (1.0f - kvSin(d->wobblePhase) * d->wobble) * k;
    kvPushMatrix(nullptr);
    if (!(tw->flags & 0x0200)) {
        kvTranslate(nullptr, tw->position.x, tw->position.y + d->size, tw->position.z);
        kvScale(nullptr, a, bScale, a);
        if (Murko2Data.drop != nullptr) DrawObjectClampPreset(Murko2Data.drop);
        // Uses the matrix of the drop, so the sparkle is placed and scaled with it and must be
        // drawn before the pop.
        DrawMurko2SparkleHere();
    } else {
        kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
        kvScale(nullptr, a, bScale, a);
        if (Murko2Data.puddle != nullptr) DrawObjectClampPreset(Murko2Data.puddle);
    }
    kvPopMatrix1();
    ResetMaterial();
    RestoreDrawControl();
}

// The core rises to 30, hangs there between 30 and 60, and falls back into the boss when it is
// struck or when enough droplets are home. Its pass counter and fall speed live in the general
// fields of the work record.
void Murko2CoreExec(Task* task) {
    TaskWork* tw = task->work;
    int32_t& passes = tw->workIntA;
    float& up = tw->workFloatB;
    enum : int8_t { kRising, kHanging, kDropping };
    ++passes;
    switch (tw->mode) {
    case kRising:
        // Replaces the height given by Murko2Burst with half of the body's height, once, before
        // the rise begins.
        if (passes == 1) tw->position.y = CurrentMurkoKindRecord->bodyHeight * 0.5f;
        tw->position.y += 0.3f;
        if (tw->position.y >= 30.0f) {
            tw->position.y = 30.0f;
            // The shape is made only when the core has reached its height, so it cannot be struck
            // on the way up.
            InitCollision(task, &kCoreShape, 1, 2);
            tw->mode = kHanging;
        }
        break;
    case kHanging: {
        const TaskWork* p = MurkoPlayerWork(0);
        // A player less than 30 units away, and not 30 or more below, drives the core up by 1.5 a
        // pass; otherwise it sinks by 0.3. Getting close is thus not enough to reach it for long.
        const bool under = p != nullptr && tw->position.y - p->position.y < 30.0f &&
                           DistanceSquared3(&tw->position, &p->position) < 30.0f * 30.0f;
        tw->position.y = std::clamp(tw->position.y + (under ? 1.5f : -0.3f), 30.0f, 60.0f);
        // Becomes true when the thirteenth droplet comes home, leaving 11 on the way.
        bool drop = Murko2DropsReturning < 12;
        if (!drop && (tw->flags & kMurko2Struck)) {
            Murko2Fight.waterStream = 0;
            // Makes the droplets still hopping stop, drop and crawl home, so a hit on the core
            // shortens the burst.
            Murko2Fight.recall = 1;
            drop = true;
        }
        if (drop) {
            // Six times the gravity, so the core still lifts a little for five passes before it
            // falls.
            up = 0.1633333f;
            tw->mode = kDropping;
            break;
        }
        if (passes % 31 == 0) {
            if (Task* ring = CreateTask(kTaskWork, 2, WaterRingOnceExec); ring != nullptr && ring->work != nullptr) {
                ring->work->position = tw->position;
                ring->work->scale = {1.0f, 1.0f, 1.0f};
            }
            Murko2Fight.waterStream = 1;
        }
        break;
    }
    default:
        up -= kHopGravity;
        tw->position.y += up;
        if (tw->position.y < -5.0f) {
            SpawnWaterDrops(tw, 16, 2.0f, 0.0f);
            Murko2Fight.wobbleRequest = 1;
            // Cleared before the task goes, because droplets read this pointer to decide whether
            // they can be sent at the core.
            if (Murko2Fight.core == task) Murko2Fight.core = nullptr;
            DestroyTask(task);
            return;
        }
        break;
    }
    DrawMurko2Core(task);
    // While the core is rising there is no collision data to register yet.
    if (tw->collision != nullptr) RegisterCollision(tw);
}

void DrawMurko2Core(Task* task) {
    if (LogicPassesLeft != 0 || Murko2Data.core == nullptr) return;
    const TaskWork* tw = task->work;
    SetTexlist(Murko2Data.bodyTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvScale(nullptr, 0.25f, 0.25f, 0.25f);
    DrawObject(Murko2Data.core);
    kvPopMatrix1();
}

// ---- effect tasks ----

void Murko2WaveRingExec(Task* task) {
    // A life of 15 in steps of a third is 45 passes. Over that time the drawn scale grows from 10
    // towards 70, before the task's own scale of 1.5 is applied.
    TaskWork* tw = task->work;
    ++tw->workIntA;
    tw->objectFloat += 1.0f / 3.0f;
    if (tw->objectFloat >= 15.0f) {
        DestroyTask(task);
        return;
    }
    DrawMurko2WaveRing(task);
}

void DrawMurko2WaveRing(Task* task) {
    TaskWork* tw = task->work;
    DrawRing(tw, Murko2Data.waveRing, 33, tw->objectFloat / 15.0f, 10.0f + tw->objectFloat * 4.0f);
}

void Murko2SplashRingExec(Task* task) {
    TaskWork* tw = task->work;
    // Lifts the ring by one unit on its first pass only, clear of the floor it was made on.
    if (tw->workIntA++ == 0) tw->position.y += 1.0f;
    // Reaches 7 after about 60 passes, while the scale grows from 8 to nearly 36.
    tw->objectFloat += 0.1166667f;
    if (tw->objectFloat >= 7.0f) {
        DestroyTask(task);
        return;
    }
    DrawMurko2SplashRing(task);
}

void DrawMurko2SplashRing(Task* task) {
    TaskWork* tw = task->work;
    tw->scale = {1.0f, 1.0f, 1.0f};
    DrawRing(tw, Murko2Data.splashRing, 41, tw->objectFloat / 7.0f, 8.0f + tw->objectFloat * 4.0f);
}

void Murko2WhirlRingExec(Task* task) {
    TaskWork* tw = task->work;
    ++tw->workIntA;
    // Lives 90 passes, the longest of the three rings, and keeps one width while its textures
    // turn.
    tw->objectFloat += 1.0f / 6.0f;
    if (tw->objectFloat >= 15.0f) {
        DestroyTask(task);
        return;
    }
    DrawMurko2WhirlRing(task);
}

void DrawMurko2WhirlRing(Task* task) {
    TaskWork* tw = task->work;
    DrawRing(tw, Murko2Data.whirlRing, 25, tw->objectFloat / 15.0f, 25.0f);
}

// Makes between half of n and n drops. For n = 10 and a random 0.5 the sum is 7.6, cut to 7. If a
// task cannot be made the rest are left out.
void SpawnMurko2Spray(Task* task, int n, float size) {
    const int count = static_cast<int>((Random01() + 1.0f) * 0.5f * static_cast<float>(n) + 0.1f);
    for (int i = 0; i < count; ++i) {
        Task* t = CreateChildTask(kTaskWork | kTaskMotionWork, Murko2SprayExec, task);
        if (t == nullptr || t->motionWork == nullptr) return;
        auto* s = t->motionWork->As<SprayDrop>();
        *s = {};
        const float x = (Random01() * 2.0f - 1.0f) * 13.713666f, z = (Random01() * 2.0f - 1.0f) * 13.713666f;
        // 383.8054 is the square of 19.590952, the sphere's radius. Subtracting h from the radius
        // puts the drop on the lower half of a sphere that stands on the boss's origin: the middle
        // starts at height 0, the corners at about 16.8.
        s->h = std::sqrt(std::max(383.8054f - x * x - z * z, 0.0f));
        s->at = {x, 19.590952f - s->h, z};
        s->rise = 0.3f + 0.5f * Random01();
        s->size = (0.5f * Random01() + 1.0f) * size;
        s->wobble = 1.0f + Random01();
    }
}

void Murko2SprayExec(Task* task) {
    auto* s = ViewOf<SprayDrop>(task->motionWork);
    if (s == nullptr) {
        DestroyTask(task);
        return;
    }
    s->at.y += s->rise;
    if (!s->fading) {
        s->alpha = std::min(s->alpha + 0.05f, 1.0f);
        // Fading takes 20 passes at 0.05 each, so it starts 20 rises early and ends about when the
        // drop reaches 1.4 times h.
        if (s->at.y >= 1.4f * s->h - 20.0f * s->rise) s->fading = 1;
    } else {
        s->alpha -= 0.05f;
        if (s->alpha <= 0.0f) {
            DestroyTask(task);
            return;
        }
    }
    s->spin += static_cast<int32_t>(Random01() * 2048.0f);
    DrawMurko2Spray(task);
}

void DrawMurko2Spray(Task* task) {
    if (!CanDraw()) return;
    const auto* s = ViewOf<SprayDrop>(task->motionWork);
    if (s == nullptr) return;
    const Vec3 boss = BossPosition();
    // Alpha scales the size and not the colour, so drops grow in and shrink away. The sine and
    // cosine make width and height pulse in turn.
    Sprite sprite = EffectSprite((0.3f * kvSin(s->spin) + 1.0f) * s->size * s->alpha,
                                 (0.3f * kvCos(s->spin) + 1.0f) * s->size * s->alpha);
    Normal();
    const ColorF colour{0.8f, 1.0f, 1.0f, 1.0f};
    ApplyMaterialColor(&colour);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, boss.x + s->at.x + kvCos(s->spin) * s->wobble, boss.y + s->at.y,
                boss.z + s->at.z + kvSin(s->spin) * s->wobble);
    FaceCamera();
    LateDrawWorldSprite(&sprite, SpriteInModel{}, kSprayTexture, 0x32, 4);
    kvPopMatrix1();
    ResetMaterial();
}

// A flash lasts 15 passes. A droplet flying at the core makes a new one each pass, and their
// shrinking sizes form its trail.
void Murko2FlashExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->objectFloat = 1.0f;
        tw->mode = 1;
    }
    tw->objectFloat -= 1.0f / 15.0f;
    if (tw->objectFloat <= 0.0f) {
        DestroyTask(task);
        return;
    }
    DrawMurko2Flash(task);
}

void DrawMurko2Flash(Task* task) {
    if (!CanDraw()) return;
    const TaskWork* tw = task->work;
    const float a = tw->objectFloat;
    SaveDrawControl();
    SetDrawControlBits(0x20);
    // Falls from near 0 to near -1 as the flash ages, so it darkens while its size goes down with
    // the same value; under additive blending that makes it vanish.
    const ColorF colour{0.0f, a - 1.0f, a - 1.0f, a - 1.0f};
    ApplyMaterialColor(&colour);
    Additive();
    Sprite sprite = EffectSprite(a, a);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    FaceCamera();
    LateDrawWorldSprite(&sprite, SpriteInModel{}, kFlashTexture, 0x30, 4);
    kvPopMatrix1();
    Normal();
    ResetMaterial();
    RestoreDrawControl();
}

// Steps through its 8 textures in 30 passes. It ends before the counter is used at 8, so the
// drawing never goes past texture 8.
void Murko2SparkleExec(Task* task) {
    TaskWork* tw = task->work;
    tw->objectFloat += 0.2666667f;
    if (tw->objectFloat >= 8.0f) {
        DestroyTask(task);
        return;
    }
    DrawMurko2Sparkle(task);
}

void DrawMurko2Sparkle(Task* task) {
    if (!CanDraw()) return;
    const TaskWork* tw = task->work;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    FaceCamera();
    Additive();
    const ColorF colour{0.5f, 0.0f, 0.0f, 0.0f};
    ApplyMaterialColor(&colour);
    Sprite sprite = EffectSprite(1.0f, 1.0f);
    LateDrawWorldSprite(&sprite, SpriteInModel{}, kSparkleTexture + static_cast<int>(tw->objectFloat), 0x30, 4);
    Normal();
    ResetMaterial();
    kvPopMatrix1();
}

// Draws under the caller's matrix and leaves the material set, so the caller has to reset it. It
// shows the first sparkle texture alone.
void DrawMurko2SparkleHere() {
    if (!CanDraw()) return;
    Additive();
    const ColorF colour{0.5f, 0.0f, 0.0f, 0.0f};
    ApplyMaterialColor(&colour);
    Sprite sprite = EffectSprite(1.0f, 1.0f);
    LateDrawWorldSprite(&sprite, SpriteInModel{}, kSparkleTexture, 0x30, 4);
    Normal();
}

// Fades in over 30 passes at full size and then shrinks away over 90. It is placed once, at the
// boss's spot and 2 units up, and does not follow him afterwards.
void Murko2PuddleFlash(Task* task) {
    TaskWork* tw = task->work;
    float& alpha = tw->objectFloat;
    float& size = tw->workFloatB;
    if (tw->mode == 0) {
        if (CurrentBossWork != nullptr) tw->position = {CurrentBossWork->position.x, 2.0f, CurrentBossWork->position.z};
        size = 1.0f;
        tw->mode = 1;
    }
    if (tw->mode == 1) {
        alpha += 1.0f / 30.0f;
        if (++tw->workIntA >= 30) tw->mode = 2;
    } else {
        size -= 1.0f / 90.0f;
        if (size <= 0.0f) {
            DestroyTask(task);
            return;
        }
    }
    // Stands after the counting, so the effect ages on passes that draw nothing as well.
    if (!CanDraw()) return;
    const ColorF colour{alpha, alpha, alpha, alpha};
    ApplyMaterialColor(&colour);
    Normal();
    Sprite sprite = EffectSprite(17.0f * size, 17.0f * size);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateX(nullptr, 16384);
    LateDrawWorldSprite(&sprite, SpriteInModel{}, kPuddleTexture, 0x20, 4);
    kvPopMatrix1();
    ResetMaterial();
}
