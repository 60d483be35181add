// The sixth form's attack effects: the mouth's glow, the shock field and its
// forty beams, the ring a landing slam sends out and the ice shards of a
// broken frost shell.
#include <algorithm>
#include <cmath>

#include "bosses/common/boss_actions.h"
#include "bosses/murko/form6/murko6.h"
#include "platform/sound/music.h"
#include "objects/common/object_helpers.h"
#include "bosses/common/boss_helpers.h"
#include "bosses/murko/murko_players.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/object_movement.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"

namespace {

// The mouth's glow: its alpha in the work's float, its flag in a byte.
float& GlowAlpha(TaskWork* tw) { return tw->workFloatA; }

// The four points of the body's surface the beams start from: offset from
// the axis and height.
constexpr float kBeamPoints[4][2] = {{20.0f, 47.0f}, {25.0f, 37.0f}, {26.6f, 27.0f}, {25.4f, 17.0f}};
// Forty beams go out in four batches of ten. ShockFieldExec starts them on its passes 1, 45, 90
// and 135.
constexpr int kBeams = 40, kBeamBatch = 10, kBatchEvery = 45;
constexpr float kBeamStep = 5.5f, kBeamLength = 220.0f;

// One beam's state, kept in its task's motion work. A length of 0 in kBeamOut marks the beam's
// first moving pass, so nothing else may leave the length at 0 in that state.
struct BeamWork {
    float length;
    float alpha;
    int32_t yaw, pitch;
    int16_t flicker;
    uint8_t state;              // 0 idle, 1 started, 2 retracting, 3 fading
    uint8_t aim;                // pitch toward the player's height
    uint8_t touched;
    Vec3 base;
};
enum BeamState : uint8_t { kBeamIdle, kBeamOut, kBeamBack, kBeamFade };

// The field's own state, allocated on its first pass and hung on the work's extension. The beams'
// handles are read only until the field goes into mode 2, because the beams free themselves
// afterwards.
struct FieldWork {
    int32_t passes;
    int16_t started;
    int16_t endTimer;
    Task* beams[kBeams];
};

// The capsule starts disabled, and the beam's exec enables it when the beam starts to grow.
// PlaceBeamEntry rewrites its centre, half length and rotation on each pass.
const CollisionEntry kBeamShape = {0, kShapeCapsule, 0x77, 0x21, kEntryWorldCentre | kEntryDisabled, {}, 3.0f, 0.0f,
                                   0.0f, 0, {0, 0, 0}};
const CollisionEntry kRingShape = {0, kShapeSphere, 0x77, 0x21, kEntryWorldCentre, {}, 6.0f, 0.0f, 0.0f, 0, {0, 0, 0}};

// Angles count 65536 to a turn. The pitch splits the length into a rise and a flat part, and the
// yaw splits the flat part into x and z: with yaw 0, pitch 0 and length 220 the end is the base
// plus (220, 0, 0).
Vec3 BeamEnd(const BeamWork* b, float length) {
    const float flat = kvCos(b->pitch) * length;
    return {b->base.x + kvCos(b->yaw) * flat, b->base.y + kvSin(b->pitch) * length, b->base.z + kvSin(b->yaw) * flat};
}

// Fits the capsule to the beam as it is now: at length 220 the centre lies 110 from the base and
// the half length is 110. The rotation uses the same angles as DrawMurko6ShockBeam, so a change to
// one needs the other.
void PlaceBeamEntry(TaskWork* tw, const BeamWork* b) {
    CollisionInfo* c = tw->collision;
    if (c == nullptr || c->entryCount < 1) return;
    CollisionEntry& e = c->entries[0];
    e.centre = BeamEnd(b, b->length * 0.5f);
    e.b = b->length * 0.5f;
    e.rotation[0] = 0;
    e.rotation[1] = 0x4000 - b->yaw;
    e.rotation[2] = b->pitch;
}

// Only an idle beam starts. A missing task or one already out, drawing back or fading is left as
// it is.
void StartBeam(Task* beam) {
    if (beam == nullptr || beam->work == nullptr) return;
    if (auto* b = ViewOf<BeamWork>(beam->motionWork); b != nullptr && b->state == kBeamIdle) b->state = kBeamOut;
}

} // namespace

// ---- the mouth's glow ----

Task* Murko6MouthGlowInit(Task* boss) {
    // The task belongs to the boss as a child. Its alpha starts at 0 and glowOn is set here, so
    // the exec's first pass already brightens it.
    Task* t = CreateChildTask(kTaskWork, Murko6MouthGlowExec, boss);
    if (t == nullptr || t->work == nullptr) return t;
    GlowAlpha(t->work) = 0.0f;
    t->display = DrawMurko6MouthGlow;
    Murko6Fight.glowOn = 1;
    return t;
}

// The alpha moves by 1/60 a pass, so a full rise or fall takes about 60 passes. If glowOn comes
// back during the fall, the glow brightens again from where it is.
void Murko6MouthGlowExec(Task* task) {
    TaskWork* tw = task->work;
    float& a = GlowAlpha(tw);
    if (Murko6Fight.glowOn) {
        a = std::min(a + 1.0f / 60.0f, 1.0f);
    } else {
        a -= 1.0f / 60.0f;
        if (a <= 0.0f) {
            // The shared handle is cleared before the task is freed, and only if it still names
            // this task, so a newer glow keeps its handle.
            if (Murko6Fight.glow == task) Murko6Fight.glow = nullptr;
            FreeTask(task);
            return;
        }
    }
    DrawMurko6MouthGlow(task);
}

void DrawMurko6MouthGlow(Task* task) {
    if (LogicPassesLeft != 0 || Murko6Drawing.mouth == nullptr) return;
    const float a = GlowAlpha(task->work);
    // The first field runs from -1 when the glow is out to 0 when it is full, not from 0 to 1.
    const ColorF colour{a - 1.0f, 0.0f, 0.0f, 0.0f};
    ApplyMaterialColor(&colour);
    SetTexlist(Murko6Data.bodyTexlist);
    const Vec3 mouth = MurkoPartPoints[0].position;
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, mouth.x, mouth.y, mouth.z);
    kvMultMatrix(nullptr, &Murko6Fight.mouthMatrix);
    LateDrawObjectCulled(Murko6Drawing.mouth, 4, 1.0f);
    kvPopMatrix1();
    ResetMaterial();
}

// Only lowers the flag. The glow's task sees it on its next pass, fades out and frees itself.
void Murko6EndMouthGlow() { Murko6Fight.glowOn = 0; }

// ---- the shock field ----

Task* CreateMurko6ShockField(Task* boss) {
    Task* t = CreateChildTask(kTaskWork, Murko6ShockFieldExec, boss);
    return t;
}

// Makes an idle beam that waits for StartBeam. Its base is worked out once from the boss's
// position and does not follow him later; at yaw 0 and point 0 it is 20 along x from his axis and
// 47 plus drawHeight above his position.
Task* Murko6ShockBeamInit(Task* parent, int32_t yaw, int point, bool aimAtPlayer) {
    Task* t = CreateChildTask(kTaskMotionWork | kTaskWork, Murko6ShockBeamExec, parent);
    if (t == nullptr || t->work == nullptr || t->motionWork == nullptr || CurrentBossWork == nullptr) return t;
    auto* b = t->motionWork->As<BeamWork>();
    *b = {};
    // Keeps the index inside the four rows of kBeamPoints.
    point = std::clamp(point, 0, 3);
    const Vec3& at = CurrentBossWork->position;
    b->yaw = yaw;
    b->aim = aimAtPlayer ? 1 : 0;
    b->alpha = 1.0f;
    b->base = {at.x + kvCos(yaw) * kBeamPoints[point][0],
               at.y + kBeamPoints[point][1] + CurrentMurkoKindRecord->drawHeight,
               at.z + kvSin(yaw) * kBeamPoints[point][0]};
    t->work->position = b->base;
    InitCollision(t, &kBeamShape, 1, 4);
    SetCollisionRadius(t->work->collision, 200.0f);
    t->display = DrawMurko6ShockBeam;
    return t;
}

// Mode 0 builds the field, mode 1 sends the batches out and mode 2 counts down to the end. The
// stop flag in the work's flags is what moves it to mode 2.
void Murko6ShockFieldExec(Task* task) {
    TaskWork* tw = task->work;
    auto* f = static_cast<FieldWork*>(tw->extension);
    if (tw->mode == 0) {
        f = static_cast<FieldWork*>(AllocMemory(sizeof(FieldWork)));
        // Without memory the mode stays 0, so the next pass tries again.
        if (f == nullptr) return;
        *f = {};
        tw->extension = f;
        // All forty beams are made at once and idle, each at a random yaw. Taking i % 4 as the
        // point gives ten beams to each height, and each batch a mix of heights.
        for (int i = 0; i < kBeams; ++i)
            f->beams[i] = Murko6ShockBeamInit(task, static_cast<int32_t>(Random01() * 65536.0f), i % 4, false);
        tw->mode = 1;
    }
    if (f == nullptr) return;
    ++f->passes;
    if (tw->flags & kMurko6ShockStop) {
        if (tw->mode != 2) {
            // Idle beams are turned back as well as those that are out. An idle one has length 0,
            // so it goes to kBeamFade on its next pass and frees itself like the rest.
            for (Task* b : f->beams)
                if (auto* w = b != nullptr ? ViewOf<BeamWork>(b->motionWork) : nullptr;
                    w != nullptr && w->state <= kBeamOut)
                    w->state = kBeamBack;
            // A full beam needs 40 passes to draw back from 220 at 5.5 a pass and about 60 more in
            // kBeamFade, which together make this 100.
            f->endTimer = 100;
            tw->mode = 2;
        }
        if (--f->endTimer <= 0) {
            DestroyTask(task);
            return;
        }
    } else if (f->started < kBeams && (f->passes == 1 || f->passes % kBatchEvery == 0)) {
        // The next ten beams; every other batch aims at the player's height.
        const bool aim = (f->started / kBeamBatch) % 2 == 1;
        // Batches 1 and 3, which are beams 10 to 19 and 30 to 39, get the aim. The aim is written
        // before StartBeam because the beam reads it only once, on its first pass out.
        for (int i = 0; i < kBeamBatch && f->started < kBeams; ++i, ++f->started) {
            if (auto* w = f->beams[f->started] != nullptr ? ViewOf<BeamWork>(f->beams[f->started]->motionWork) : nullptr)
                w->aim = aim ? 1 : 0;
            StartBeam(f->beams[f->started]);
        }
    }
    // The children run last, so a beam started or turned back above already moves on this pass.
    RunChildTasks(task);
}

// Steps the beam's state, then fits the capsule to the new length, reports a touch, registers the
// capsule and draws. The placing has to follow the length change, or the capsule would lag a pass
// behind.
void Murko6ShockBeamExec(Task* task) {
    TaskWork* tw = task->work;
    auto* b = ViewOf<BeamWork>(task->motionWork);
    if (b == nullptr) return;
    CollisionInfo* c = tw->collision;
    switch (b->state) {
    case kBeamIdle:
        if (++b->flicker >= 6 * 15) b->flicker = 0;
        break;
    case kBeamOut:
        // Runs once per beam, while its length is still 0: the capsule is enabled, the pitch is
        // fixed and the sound is played. The pitch is not updated later, so the beam does not
        // track a moving player.
        if (b->length == 0.0f) {
            if (c != nullptr && c->entryCount > 0) c->entries[0].flags &= ~kEntryDisabled;
            if (const TaskWork* p = MurkoPlayerWork(0); b->aim && p != nullptr) {
                // The floor of 1 keeps the flat distance from reaching 0 when the player stands at
                // the base. The target height is 5 above the player's position; the yaw stays
                // random.
                const float flat = std::max(GetDistanceXZ(&b->base, &p->position), 1.0f);
                b->pitch = Murko6AngleOf(p->position.y + 5.0f - b->base.y, flat);
            }
            PlaySound(391, tw, 0, 0);
        }
        // Full length comes after 40 passes. The beam then stays out until the field turns it
        // back.
        b->length = std::min(b->length + kBeamStep, kBeamLength);
        break;
    case kBeamBack:
        b->length -= kBeamStep;
        if (b->length <= 0.0f) {
            b->length = 0.0f;
            if (c != nullptr && c->entryCount > 0) c->entries[0].flags |= kEntryDisabled;
            b->state = kBeamFade;
        }
        break;
    case kBeamFade:
        b->alpha -= 1.0f / 60.0f;
        if (b->alpha <= 0.0f) {
            FreeTask(task);
            return;
        }
        break;
    default: break;
    }
    PlaceBeamEntry(tw, b);
    // Each beam acts on player 0 at most once, since touched is never cleared. The touch is also
    // passed up as a flag on the field's work, where other code can read it.
    if (!b->touched && b->length > 0.0f && c != nullptr && (c->flags & kCollisionHit) &&
        GetLastHitWork(tw) == MurkoPlayerWork(0)) {
        b->touched = 1;
        RequestPlayerAction(0, kRequestAction35);
        if (task->parent != nullptr && task->parent->work != nullptr) task->parent->work->flags |= kMurko6ShockReported;
    }
    if (b->length > 0.0f) RegisterCollision(tw);
    DrawMurko6ShockBeam(task);
}

void DrawMurko6ShockBeam(Task* task) {
    if (LogicPassesLeft != 0 || Murko6Drawing.beam == nullptr) return;
    const auto* b = ViewOf<BeamWork>(task->motionWork);
    if (b == nullptr || b->length <= 0.0f) return;
    // The early returns stand before this line, so fog and blending are changed only when they are
    // also put back below.
    FogOff();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    const ColorF colour{b->alpha - 1.0f, 0.0f, 0.0f, 0.0f};
    ApplyMaterialColor(&colour);
    SetTexlist(Murko6Data.bodyTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, b->base.x, b->base.y, b->base.z);
    kvRotateY(nullptr, 0x4000 - b->yaw);
    kvRotateZ(nullptr, b->pitch);
    kvScale(nullptr, b->length, 1.0f, 1.0f);
    LateDrawObjectCulled(Murko6Drawing.beam, 4, b->length);
    kvPopMatrix1();
    // Puts back the fixed alpha-blend pair rather than a saved state, so later drawing does not
    // inherit the additive blend.
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    ResetMaterial();
    FogOn();
}

// ---- the shock ring ----

Task* CreateMurko6ShockRing(const Vec3& at) {
    Task* t = CreateTask(kTaskWork, 6, Murko6ShockRingExec);
    if (t == nullptr || t->work == nullptr) return t;
    // The height is fixed at 752, which is 8 above the platform's 744; only x and z come from the
    // caller. The task has no parent, so the ring runs out its own 72 passes.
    t->work->position = {at.x, 752.0f, at.z};
    t->work->scale = {1.0f, 5.54f, 1.0f};
    InitCollision(t, &kRingShape, 1, 2);
    SetCollisionRadius(t->work->collision, 1000.0f);
    t->display = DrawMurko6ShockRing;
    return t;
}

// The ring grows from 1 to 400 in 72 passes (1 + 72 * 5.5416665) and frees itself on the pass
// after.
void Murko6ShockRingExec(Task* task) {
    TaskWork* tw = task->work;
    if (++tw->workIntA > 72) {
        FreeTask(task);
        return;
    }
    tw->scale.x += 5.5416665f;
    // One sphere of radius 6 stands for the whole ring. It is moved each pass to the point of the
    // ring in the player's direction, so it meets him just when the ring's radius is about his
    // distance.
    if (CollisionInfo* c = tw->collision; c != nullptr && c->entryCount > 0) {
        const int32_t toward = AngleToPlayer(&tw->position, 0);
        c->entries[0].centre = {tw->position.x + kvCos(toward) * tw->scale.x, tw->position.y,
                                tw->position.z + kvSin(toward) * tw->scale.x};
    }
    PlaySoundAt(390, tw, 1, 127, 0, tw->position.x, tw->position.y, tw->position.z);
    RegisterCollision(tw);
    DrawMurko6ShockRing(task);
}

void DrawMurko6ShockRing(Task* task) {
    if (LogicPassesLeft != 0 || Murko6Drawing.ring == nullptr) return;
    TaskWork* tw = task->work;
    const float fade = static_cast<float>(tw->workIntA) / 72.0f;
    // The value falls evenly from 0 to -1 over the ring's life; at pass 36 it is -0.5.
    const ColorF colour{-fade, 0.0f, 0.0f, 0.0f};
    ApplyMaterialColor(&colour);
    SetTexlist(Murko6Data.bodyTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.x);
    LateDrawObjectCulled(Murko6Drawing.ring, 4, tw->scale.x);
    kvPopMatrix1();
    ResetMaterial();
}

// ---- the ice shards ----

void SpawnMurko6Shards(int kind, int n) {
    const TaskWork* boss = CurrentBossWork;
    // The test on n also guards the division by n in the loop.
    if (boss == nullptr || n <= 0) return;
    for (int i = 0; i < n; ++i) {
        Task* t = CreateTask(kTaskMotionWork | kTaskWork, 2, Murko6ShardExec);
        if (t == nullptr || t->work == nullptr || t->motionWork == nullptr) return;
        TaskWork* tw = t->work;
        // Spreads the shards evenly round a full turn: with n = 8 they leave at 0, 8192, 16384 and
        // so on. The product is 64 bits wide so that a large i cannot overflow it.
        const int32_t angle = static_cast<int32_t>(65536LL * i / n);
        const float speed = 0.8f + Random01() * 0.8f;
        tw->position = {boss->position.x, boss->position.y + 30.0f, boss->position.z};
        ObjectMotion(t->motionWork)->velocity = {kvCos(angle) * speed, 1.5f + Random01(), kvSin(angle) * speed};
        // Kind 1 picks from models 0 to 2 and any other kind from 3 to 6: a roll of 0.5 gives 1 or
        // 5.
        const int model = kind == 1 ? static_cast<int>(Random01() * 3.0f) : static_cast<int>(Random01() * 4.0f + 3.0f);
        tw->workIntA = std::clamp(model, 0, 6);
        t->display = DrawMurko6Shard;
    }
}

// Gravity is taken off the speed before the move. A shard is freed, without being drawn again,
// once it is below kMurko6Floor.
void Murko6ShardExec(Task* task) {
    TaskWork* tw = task->work;
    Vec3& v = ObjectMotion(task->motionWork)->velocity;
    v.y -= kMurko6Gravity;
    tw->position.x += v.x;
    tw->position.y += v.y;
    tw->position.z += v.z;
    // 512 is 1/128 of a turn, so a shard tumbles once round in 128 passes on both axes.
    tw->rotation.x += 512;
    tw->rotation.z += 512;
    if (tw->position.y < kMurko6Floor) {
        FreeTask(task);
        return;
    }
    DrawMurko6Shard(task);
}

void DrawMurko6Shard(Task* task) {
    if (LogicPassesLeft != 0) return;
    TaskWork* tw = task->work;
    ObjectNode* shard = Murko6Drawing.shards[std::clamp(tw->workIntA, 0, 6)];
    if (shard == nullptr) return;
    SetTexlist(Murko6Data.bodyTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateZ(nullptr, tw->rotation.z);
    kvRotateX(nullptr, tw->rotation.x);
    DrawObject(shard);
    kvPopMatrix1();
}
