// The effects of the Q701R fight: smoke, sparks, the deflect burst, the
// charge particles of the ball, the beam particles of the lunge, the
// thruster flames and the shield glow. Sprite frames of the boss's own
// pack: 40-43 the charge, 44-47 the sparks, 48-55 the flash, 56-59 the
// ball.
#include <algorithm>

#include "bosses/robots/q701r/q701r.h"
#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/effects/particles.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/effects/strips_beams.h"
#include "objects/small_work_block.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/texture_manager.h"

// Each effect is either thrown off once through the shared sprite spawners or kept going by state
// held here. The charge and spark groups are particle tasks with a create, emit and free call
// each, and emitting does nothing while the group is not live. The flames run as one task whose
// mode decides size and boost, and the shield is a plain global that is stepped and drawn by
// separate calls. The create calls also build the sprite tables, so they must run before anything
// that draws from those tables. Jitter supplies the random spread throughout.
Q701RShieldGlow Q701RShield;
Task* Q701RFlameTask = nullptr;

// The ball's sprite and the beam's texture (the ball's file reads them).
SpriteAnimFrame Q701RBallSpriteTable[6];
uint32_t Q701RBeamTexture = 0;

namespace {

constexpr uint16_t kFrameFlags = kSpriteFrameSizeFromTexture | kSpriteFrameCentred | kSpriteFrameAdditive;
constexpr ParticlePhysics kGroupPhysics = {0.03f, 0.0f};

Task* ChargeGroup = nullptr;
Task* SparkGroup = nullptr;
Vec3 ChargePoint{};
SpriteAnimFrame ChargeTable[6];
SpriteAnimFrame SparkTable[6];
SpriteAnimFrame FlashTable[10];
SpriteAnimFrame FlameTable[10];

constexpr uint32_t kIdleFlames[8] = {6260, 6260, 6261, 6261, 6262, 6262, 6262, 6262};
constexpr uint32_t kBoostedFlames[8] = {6345, 6345, 6346, 6346, 6347, 6347, 6348, 6348};

// A table of `count` frames of the pack from `first`, `step` frames apart.
void BuildTable(SpriteAnimFrame* table, int first, int count, float step) {
    // The table needs room for count + 2 entries: the frames, a closing frame and the end mark.
    // With first 40, count 4 and step 4 the frames 40 to 43 start at 0, 4, 8 and 12, the closing
    // one at 16, and the mark sits in slot 5, the last of a six-entry table.
    for (int i = 0; i < count; ++i) {
        table[i] = {static_cast<int16_t>(first + i), kFrameFlags, 0, 8, 8, 4, 4, step * static_cast<float>(i),
                    255, 255, 255, 255};
    }
    // The closing frame repeats the last picture with its last colour value at 0 instead of 255.
    table[count] = {static_cast<int16_t>(first + count - 1), kFrameFlags, 0, 8, 8, 4, 4, step * static_cast<float>(count),
                    255, 255, 255, 0};
    table[count + 1] = {kAnimEndHold, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

// Gives a value from -r to r: with r = 9 a random 0.75 becomes 13.5 - 9 = 4.5.
float Jitter(float r) { return Random01() * 2.0f * r - r; }

// The null test comes first, then IsTaskLive catches a kept pointer whose task has ended by
// another way than the free calls here.
bool Live(Task* t) { return t != nullptr && IsTaskLive(t); }

// Closes 3% of the remaining distance on each axis per update, so a particle 20 away moves 0.6,
// then a little less each time. The goal is the shared ChargePoint, not the point of emission, so
// particles already in flight follow the ball when it moves.
int32_t UpdateQ701RChargeParticle(Particle* p, const ParticlePhysics*, const SpriteAnimFrame* table) {
    Vec3& at = p->motion.position;
    at.x += (ChargePoint.x - at.x) * 0.03f;
    at.y += (ChargePoint.y - at.y) * 0.03f;
    at.z += (ChargePoint.z - at.z) * 0.03f;
    return AdvanceSpriteAnim(&p->anim, table);
}

struct Smoke {
    int32_t life;
    const Vec3* point;
};

// The counter starts at 60 and is lowered before the test, so the 60th run frees the task and
// spawns nothing. The task holds only a pointer to the point, which must stay valid until then;
// that also makes the smoke follow a moving point.
void Q701RSmokeExec(Task* task) {
    auto* s = task->smallWork->As<Smoke>();
    if (--s->life <= 0) {
        FreeTask(task);
        return;
    }
    // Life has already been counted down here, so passes that spawn nothing still shorten the
    // smoke.
    if (LogicPassesLeft != 0 || s->point == nullptr) return;
    const Vec3 at{s->point->x + Jitter(9.0f), s->point->y + Jitter(9.0f), s->point->z + Jitter(9.0f)};
    SpawnSpriteFxFlat(&at, 1.0f);
}

void FreeFlameWork(Task* task) {
    // The destructor owns the record: it unhooks it from the task before freeing it, and clears
    // the global only if that still names this task.
    if (auto* f = SmallWorkRecord<Q701RFlameWork>(task)) {
        SetSmallWorkRecord(task, nullptr);
        FreeMemory(f);
    }
    if (Q701RFlameTask == task) Q701RFlameTask = nullptr;
}

} // namespace

void CreateQ701RSmoke(const Vec3* point) {
    Task* task = CreateTask(kTaskWork | kTaskSmallWork, 4, Q701RSmokeExec);
    if (task == nullptr || task->smallWork == nullptr) return;
    *task->smallWork->As<Smoke>() = {60, point};
}

void SpawnQ701RFlatSpark(const Vec3* point, float r) {
    const Vec3 at{point->x + Jitter(r), point->y + Jitter(r), point->z + Jitter(r)};
    SpawnSpriteFxFlat(&at, 1.0f);
}

void SpawnQ701RSparkle(const Vec3* point, float r) {
    const Vec3 at{point->x + Jitter(r), point->y + Jitter(r), point->z + Jitter(r)};
    SpawnSpriteFxStatic(&at, Random01() * 0.4f + 0.3f);
}

void SpawnQ701RGlow(const Vec3* point, float size) {
    SpawnQ701RGlowOfKind(point, 54, size);
}

void SpawnQ701RGlowOfKind(const Vec3* point, int32_t kind, float size) {
    // The point is read for as long as the glow lives: the caller's own.
    const GlowBeamParams glow = {20, 0.3f, 2.0f, {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0x00}, kind, size, 1.3f};
    CreateGlowBeam(&glow, point);
}

void SpawnQ701RBeamParticle(const Vec3* point, const Vec3* direction) {
    SpriteFxParams p{1.0f, 0.0f, 1.0f, 0.98f, 0.0f,
                     {point->x + Jitter(1.0f), point->y + Jitter(1.0f), point->z + Jitter(1.0f)},
                     {direction->x + Jitter(1.0f), direction->y + Jitter(1.0f), direction->z + Jitter(1.0f)},
                     1.0f, 0.6f, 0.9f, 1.0f};
    SpawnSpriteFxSpinB(&p);
}

void CreateQ701RChargeGroup() {
    BuildTable(ChargeTable, 40, 4, 4.0f);
    // BuildTable has just rewritten the entries, so the table must be set up against the texture
    // list again each time, even when the group is still live.
    InitSpriteAnimTable(&Q701RTexList, ChargeTable, 0);
    if (!Live(ChargeGroup)) ChargeGroup = CreateParticleGroup(100, &kGroupPhysics, ChargeTable, UpdateQ701RChargeParticle);
}

void FreeQ701RChargeGroup() {
    if (Live(ChargeGroup)) FreeTask(ChargeGroup);
    ChargeGroup = nullptr;
}

void EmitQ701RChargeParticles(const Vec3* point) {
    // Stored before the live test and on every call, since UpdateQ701RChargeParticle steers by it.
    ChargePoint = *point;
    if (!Live(ChargeGroup)) return;
    for (int i = 0; i < 3; ++i) {
        const Vec3 o{Jitter(20.0f), Jitter(20.0f), Jitter(20.0f)};
        // The particle starts at the point minus the offset and gets 1% of that same offset as
        // velocity, so it heads for the point. An offset of 10 on x starts it 10 below the point's
        // x with a velocity of +0.1.
        const Vec3 from{point->x - o.x, point->y - o.y, point->z - o.z};
        const Vec3 v{o.x * 0.01f, o.y * 0.01f, o.z * 0.01f};
        EmitParticle(ChargeGroup, &from, &v, 0.0f, 0);
    }
}

void CreateQ701RSparkGroup() {
    // The flash table has no create call of its own; SpawnQ701RDeflectBurst relies on it being
    // filled here.
    BuildTable(FlashTable, 48, 8, 2.0f);
    BuildTable(SparkTable, 44, 4, 4.0f);
    InitSpriteAnimTable(&Q701RTexList, FlashTable, 0);
    InitSpriteAnimTable(&Q701RTexList, SparkTable, 0);
    if (!Live(SparkGroup)) SparkGroup = CreateParticleGroup(20, &kGroupPhysics, SparkTable, nullptr);
}

void FreeQ701RSparkGroup() {
    if (Live(SparkGroup)) FreeTask(SparkGroup);
    SparkGroup = nullptr;
}

void EmitQ701RSparkBurst(const Vec3* point) {
    if (!Live(SparkGroup)) return;
    for (int i = 0; i < 15; ++i) {
        const Vec3 v{Jitter(2.0f), Jitter(2.0f), Jitter(2.0f)};
        EmitParticle(SparkGroup, point, &v, Random01() * 15.0f, 0);
    }
}

void SpawnQ701RDeflectBurst(const Vec3* point) {
    // The static copy stays valid after the return, whatever becomes of the caller's point. A
    // later burst overwrites it.
    static Vec3 at;
    at = *point;
    const SpriteAnimStart start = {nullptr, {0.0f, 0.0f, 0.0f}, 1.0f, 0, -15.0f, 0.0f, FlashTable, 1.0f};
    CreateSpriteAnimTask(&at, &start, 1);
    EmitQ701RSparkBurst(point);
}

// ---- the thruster flames ----

void CreateQ701RFlames(const Vec3* points, const Vec3* directions) {
    if (Live(Q701RFlameTask)) return;
    BuildTable(FlameTable, 0, 8, 1.0f);
    Task* task = CreateTask(kTaskWork | kTaskSmallWork, 4, Q701RFlameExec);
    if (task == nullptr) return;
    auto* f = static_cast<Q701RFlameWork*>(AllocMemory(sizeof(Q701RFlameWork)));
    if (f == nullptr || task->smallWork == nullptr) {
        // The destructor is not set yet at this stage, so the record has to be freed by hand.
        if (f != nullptr) FreeMemory(f);
        FreeTask(task);
        Q701RFlameTask = nullptr;
        return;
    }
    *f = {{&points[0], &points[1]}, {&directions[0], &directions[1]}, 0, {}, 1.0f, 0, 0.0f};
    SetSmallWorkRecord(task, f);
    task->display = DrawQ701RFlames;
    task->destructor = FreeFlameWork;
    Q701RFlameTask = task;
    InitQ701RFlameAnim(f);
}

void InitQ701RFlameAnim(Q701RFlameWork* f) {
    ResetSpriteAnimState(&f->anim);
    SetSpriteAnimTime(&f->anim, FlameTable, 0.0f);
}

void FreeQ701RFlames() {
    if (Live(Q701RFlameTask)) FreeTask(Q701RFlameTask);
    Q701RFlameTask = nullptr;
}

void SetQ701RFlameMode(uint32_t mode) {
    if (!Live(Q701RFlameTask)) return;
    if (auto* f = SmallWorkRecord<Q701RFlameWork>(Q701RFlameTask)) f->mode = mode;
}

// Draws first and steps afterwards, so a change of mode shows one pass later. Mode 1 is a single
// pass that sets the size to 5 and moves on to mode 3, where the size shrinks through 4, 3.2 and
// 2.56 down to 1 while the boost grows by half each pass, reaching its cap of 30 on the ninth.
// Mode 2 falls to mode 0, where the boost decays.
void Q701RFlameExec(Task* task) {
    auto* f = SmallWorkRecord<Q701RFlameWork>(task);
    if (f == nullptr) return;
    DrawQ701RFlames(task);
    SetSpriteAnimBlend(&f->anim, FlameTable);
    f->frame = (f->frame + 1) % 4;
    switch (f->mode) {
    case 0:
        f->size = 1.0f;
        f->boost *= 0.8f;
        break;
    case 1:
        f->size = 5.0f;
        f->boost = 1.0f;
        f->mode = 3;
        break;
    case 2:
        f->mode = 0;
        break;
    case 3:
        f->size = std::max(1.0f, f->size * 0.8f);
        f->boost = std::min(30.0f, f->boost * 1.5f);
        break;
    default:
        break;
    }
}

void DrawQ701RFlames(Task* task) {
    const auto* f = SmallWorkRecord<Q701RFlameWork>(task);
    if (f == nullptr || LogicPassesLeft != 0) return;
    ParticleMotion m{};
    m.size = f->size;
    SpriteAnimState anim = f->anim;
    anim.index = f->frame;
    // The boosted flames are a second pass over the idle ones, drawn while the boost is at least
    // 0.2. After mode 0 takes over from a full boost of 30 they last another 22 steps or so.
    for (int pass = 0; pass < (f->boost >= 0.2f ? 2 : 1); ++pass) {
        const uint32_t* ids = pass == 0 ? kIdleFlames : kBoostedFlames;
        // Both passes share FlameTable, so the texture ids must be written again before each one.
        for (int i = 0; i < 8; ++i) FlameTable[i].textureId = ids[i];
        for (int k = 0; k < 2; ++k) DrawParticleSprite(f->points[k], &m, &anim, FlameTable);
    }
}

// ---- the shield ----

void ResetQ701RShield() {
    Q701RShield = {0, 0, 0.0f, Q701RFileNode(kQ701RShieldObject)};
}

void ClearQ701RShieldObject() {
    Q701RShield.object = nullptr;
}

void SetQ701RShieldFade(uint32_t mode) { Q701RShield.fadeMode = mode; }

// The texture steps through 9 to 16, two updates each: counter 5 gives 9 + 2 = 11. Fading in takes
// about 50 updates and fading out about 20; a fade mode other than 0 or 1 holds the alpha.
void UpdateQ701RShield() {
    Q701RShieldGlow& s = Q701RShield;
    ++s.counter;
    if (s.object != nullptr) {
        if (auto* m = static_cast<Model*>(s.object->model); m != nullptr && m->materialCount > 0)
            m->materials[0].texture = 9 + (s.counter / 2) % 8;
    }
    if (s.fadeMode == 1) s.alpha = std::min(1.0f, s.alpha + 0.02f);
    else if (s.fadeMode == 0) s.alpha = std::max(0.0f, s.alpha - 0.05f);
}

void DrawQ701RShield() {
    const Q701RShieldGlow& s = Q701RShield;
    // The exact comparison works because the fade-out clamps to 0.0f.
    if (s.alpha == 0.0f || LogicPassesLeft != 0 || s.object == nullptr) return;
    SaveDrawControl();
    kvSetDrawControl(20);
    SaveAttrMasks();
    SetAttrMaskBits(0x3FFFFFF, 0x86000000);
    SetMaterial(s.alpha * 0.5f, 1.0f, 1.0f, 1.0f);
    SetTexlist(&Q701RTexList);
    LateDrawObjectCulledDefault(s.object, 4);
    ResetMaterial();
    RestoreAttrMasks();
    RestoreDrawControl();
}

// Q701RTexList must be loaded first, since the id is read from its entry 35. A list that is too
// short or has no texture there gives 0.
void InitQ701RBeamTexture() {
    BuildTable(Q701RBallSpriteTable, 56, 4, 3.0f);
    InitSpriteAnimTable(&Q701RTexList, Q701RBallSpriteTable, 0);
    const TexList& t = Q701RTexList;
    Q701RBeamTexture = t.entries != nullptr && t.count > 35 && t.entries[35].texture != nullptr
                           ? static_cast<uint32_t>(t.entries[35].texture->globalIndex)
                           : 0;
}
