/*
 * Runs a shower of falling pieces as two kinds of task. The spawner counts down its interval and
 * then creates a piece as a task of its own, which from then on moves, bounces, smokes and draws
 * without the spawner. Each task keeps a DebrisDescription in workPtrB; the spawner's is rewritten
 * at every throw, so a piece gets its own copy. Pieces move on every logic pass, but PieceExec
 * draws them and their shadows only on the last.
 */
#include "events/objects/effects/debris.h"

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "events/objects/effects/effect_models.h"
#include "events/objects/effects/event_props.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "platform/kv/matrix_stack.h"
#include "player/land/land_math.h"

namespace {

constexpr int32_t kDebrisTaskList = 3;
constexpr float kProbeAbove = 10.0f;
constexpr float kShadowLift = 0.3f;
constexpr DebrisDescription kSpawnerStart = {0, 7, 40, 120, 0.5f, 0.4f, {1024, 1024, 1024}};

DebrisDescription* DescriptionOf(Task* t) {
    return t != nullptr && t->work != nullptr ? static_cast<DebrisDescription*>(t->work->workPtrB) : nullptr;
}

DebrisWork* PieceOf(Task* t) { return ViewOf<DebrisWork>(t->motionWork); }

// Maps 0 to 1 onto -1 to 1: 0.25 gives -0.5.
float Signed(float r) { return 2.0f * r - 1.0f; }

SpriteFxParams SmokePuff{};

void Smoke(const TaskWork* tw, const DebrisWork* p) {
    Vec3 back = land::Scale(p->velocity, -1.0f);
    const float l = land::Length(back);
    // A piece at rest has no direction; its zero vector is kept rather than divided by zero.
    if (l > 0.0f) back = land::Scale(back, 1.0f / l);
    SmokePuff = {2.0f, 0.02f, 0.1f, 0.0f, 0.0f, tw->position, back, 0.8f, 0.5f, 0.5f, 0.5f};
    SpawnSpriteFxSpinFromDesc(&SmokePuff);
}

void DrawPiece(Task* t) {
    const TaskWork* tw = t->work;
    const DebrisDescription* d = DescriptionOf(t);
    // The model number indexes an array of eight, so anything past it must stop here.
    if (d == nullptr || d->model >= kDebrisModelCount) return;
    ObjectNode* model = EffectModelSlots.debris[d->model];
    if (model == nullptr) return;
    SetTexlist(EffectModelSlots.debrisTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.z);
    Vec3 s = tw->scale;
    DrawObjectCulled(model, MaxAbsComponent(&s));
    kvPopMatrix1();
}

void PieceExec(Task* t) {
    TaskWork* tw = t->work;
    DebrisWork* p = PieceOf(t);
    const DebrisDescription* d = DescriptionOf(t);
    if (p == nullptr || d == nullptr || tw->objectHalves[0] == 0 || (p->stateBits & DebrisState::End)) {
        FreeTask(t);
        return;
    }
    // Counts passes, not drawn frames: a life of 170 gives 170 moves, and the next call frees the
    // task.
    --tw->objectHalves[0];
    p->velocity.x *= 0.97f;
    p->velocity.z *= 0.97f;
    // Drag and gravity in one step. The fall speed settles at 10, where the drag of 0.01 * 10
    // cancels the 0.1 pull.
    p->velocity.y -= 0.01f * p->velocity.y + 0.1f;
    tw->position = land::Add(tw->position, p->velocity);
    tw->rotation.x += p->spin[0];
    tw->rotation.y += p->spin[1];
    tw->rotation.z += p->spin[2];
    p->stateBits &= static_cast<uint8_t>(~DebrisState::Bounced);
    int32_t angles[3] = {0, 0, 0};
    // The probe starts above the piece, so that ground it has just sunk through still lies below
    // the probe. The angles filled in here tilt the shadow further down.
    const float ground = GetGroundHeightAt(tw->position.x, tw->position.y + kProbeAbove, tw->position.z, angles);
    // Only a falling piece bounces; one already on its way up keeps its upward speed even if it is
    // still under the ground.
    if ((d->flags & DebrisFlag::Bounce) && ground > tw->position.y && p->velocity.y < 0.0f) {
        tw->position.y = ground;
        p->velocity.x *= 0.9f;
        p->velocity.z *= 0.9f;
        // With a bounce of 0.7, a fall of -4 becomes a rise of 2.8.
        p->velocity.y = -(d->bounce * p->velocity.y);
        // Whole-number halving drops the remainder, so repeated bounces bring the spin to exactly
        // 0.
        for (int32_t& s : p->spin) s /= 2;
        p->stateBits |= DebrisState::Bounced;
    }
    const bool drawing = LogicPassesLeft == 0;
    if ((d->flags & DebrisFlag::Shadow) && drawing) {
        const float at[3] = {tw->position.x, ground + kShadowLift, tw->position.z};
        DrawDropShadowAt(angles, at, d->shadowSize);
    }
    if (d->flags & DebrisFlag::Smoke) {
        // The spare word counts the passes between puffs. An interval of 5 gives one puff every
        // six passes: the puff itself, then five countdowns.
        if (tw->spareWord == 0) {
            Smoke(tw, p);
            tw->spareWord = d->smokeInterval;
        } else {
            --tw->spareWord;
        }
    }
    if (drawing) DrawPiece(t);
}

void ThrowPiece(const TaskWork* sw, DebrisDescription* d) {
    // The spawner's scale holds its settings, not a size: z is the greatest push along each axis,
    // x the size of a piece, y how far from the centre it may start in x and z.
    const float a = sw->scale.z, b = sw->scale.x, c = sw->scale.y;
    const Vec3 at = {sw->position.x + Signed(Random01()) * c, sw->position.y, sw->position.z + Signed(Random01()) * c};
    const Vec3 v = {Signed(Random01()) * a, Signed(Random01()) * a, Signed(Random01()) * a};
    *d = {static_cast<uint8_t>(8.0f * Random01()), 7, 5, kDebrisLife, 0.5f, 0.7f, {256, 336, 256}};
    Task* t = CreateTask(kTaskMotionWork | kTaskWork, kDebrisTaskList, PieceExec);
    if (t == nullptr) return;
    t->display = DrawPiece;
    t->destructor = EV_FreeTaskWorkBlock;
    auto* copy = static_cast<DebrisDescription*>(AllocMemory(sizeof(DebrisDescription)));
    DebrisWork* p = PieceOf(t);
    // The copy is not in workPtrB yet, so it has to be freed by hand before the task goes.
    if (copy == nullptr || p == nullptr) {
        if (copy != nullptr) FreeMemory(copy);
        FreeTask(t);
        return;
    }
    *copy = *d;
    TaskWork* tw = t->work;
    tw->workPtrB = copy;
    tw->position = at;
    tw->scale = {b, b, b};
    tw->objectHalves[0] = d->life;
    // A spin limit of 336 and a random 0.75 give (0.5 - 0.75) * 2 * 336 = -168.
    p->velocity = v;
    // Either way, up to the limit.
    for (int i = 0; i < 3; ++i) p->spin[i] = static_cast<int32_t>((0.5f - Random01()) * 2.0f * static_cast<float>(d->spinLimits[i]));
}

// The interval in the spare word, the countdown in the object word's low half.
void SpawnerExec(Task* t) {
    TaskWork* tw = t->work;
    DebrisDescription* d = DescriptionOf(t);
    if (d == nullptr) return;
    // Reaching zero and throwing take a call each, so an interval of 3 throws every five calls:
    // three countdowns, the switch to mode 1 and the throw.
    if (tw->mode == 0) {
        if (tw->objectHalves[0] == 0) tw->mode = 1;
        else --tw->objectHalves[0];
        return;
    }
    ThrowPiece(tw, d);
    tw->objectHalves[0] = tw->spareWord;
    tw->mode = 0;
}

void SpawnerInit(Task* t) {
    auto* d = static_cast<DebrisDescription*>(AllocMemory(sizeof(DebrisDescription)));
    if (d == nullptr) {
        FreeTask(t);
        return;
    }
    *d = kSpawnerStart;
    t->work->workPtrB = d;
    // The interval is read here, on the task's first run, because EV_CreateRandomSpawner fills it
    // in only after CreateTask has returned.
    t->work->objectHalves[0] = t->work->spareWord;
    t->exec = SpawnerExec;
    t->destructor = EV_FreeTaskWorkBlock;
}

} // namespace

Task* EV_CreateRandomSpawner(float x, float y, float z, float a, float b, float c, uint16_t interval) {
    Task* t = CreateTask(kTaskWork, kDebrisTaskList, SpawnerInit);
    if (t == nullptr) return nullptr;
    TaskWork* tw = t->work;
    tw->mode = 0;
    tw->spareWord = interval;
    tw->position = {x, y, z};
    // The order must match what ThrowPiece unpacks: b in x, c in y, a in z.
    tw->scale = {b, c, a};
    return t;
}
