// Brakklod's effect tasks: burst and spin sparks, dirt clods, swing glows,
// punch waves that hit on their own, the ring fountain of a dig, the charge
// lights and glows, the dash ring and trail, and the hunt's screen sprites.
#include <cmath>

#include "characters/brakklod/brakklod_local.h"
#include "core/level_state.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "objects/common/rings.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"
#include "player/collision/collision_info.h"

static BrakklodTrailBuffer BrakklodTrail;

namespace brakklod {

namespace {

// Frames of his effect textures: 0 spark, 1 clod, 2-7 glow, 8 wave; the
// hunt sprites share the list.
constexpr SpriteFrame kFrames[9] = {
    {16, 16, 8, 8, 0, 0, 255, 255, 0, 0}, {16, 16, 8, 8, 0, 0, 255, 255, 1, 0},
    {32, 32, 16, 16, 0, 0, 255, 255, 2, 0}, {32, 32, 16, 16, 0, 0, 255, 255, 2, 0},
    {32, 32, 16, 16, 0, 0, 255, 255, 3, 0}, {32, 32, 16, 16, 0, 0, 255, 255, 3, 0},
    {32, 32, 16, 16, 0, 0, 255, 255, 3, 0}, {32, 32, 16, 16, 0, 0, 255, 255, 3, 0},
    {64, 64, 32, 32, 0, 0, 255, 255, 3, 0},
};

TexList* effectTexlist() {
    const TexPackTableEntry* e = CharacterTexSetTable[3];
    TexList* list = e ? e[0].list : nullptr;
    return list && list->count ? list : nullptr;
}

bool drawingAllowed() { return LogicPassesLeft == 0 && effectTexlist() != nullptr; }

void drawWorld(const Vec3& at, int32_t frame, float sx, float sy, float alpha, int32_t angle = 0) {
    if (!drawingAllowed()) return;
    Sprite s{at, sx, sy, angle, effectTexlist(), kFrames};
    SetMaterial(alpha, 1.0f, 1.0f, 1.0f);
    kvDrawWorldSprite(&s, frame % 9, kPrimSpriteAlpha | kPrimAlpha);
    ResetMaterial();
}

// One of his effect models at a point, turned about z, x and y (each only
// when not 0), then about x once more, and scaled, its material alpha lifted or faded by `alpha`.
struct ModelTurn {
    int32_t z, x, y, thenX;
};
void drawModelAt(Model* model, const Vec3& at, ModelTurn turn, Vec3 scale, float alpha) {
    if (!drawingAllowed()) return;
    SetTexlist(effectTexlist());
    SetMaterial(alpha, 0.0f, 0.0f, 0.0f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, at.x, at.y, at.z);
    if (turn.z) kvRotateZ(nullptr, turn.z);
    if (turn.x) kvRotateX(nullptr, turn.x);
    if (turn.y) kvRotateY(nullptr, turn.y);
    if (turn.thenX) kvRotateX(nullptr, turn.thenX);
    kvScale(nullptr, scale.x, scale.y, scale.z);
    DrawModel(model);
    kvPopMatrix(1);
    ResetMaterial();
}

int32_t randomTurn() { return static_cast<int32_t>(Rand01() * 65536.0f); }

// The effect's own words: age in the spare word, velocity in the scale.
uint16_t& age(TaskWork* tw) { return tw->spareWord; }

void move(TaskWork* tw) {
    tw->position.x += tw->scale.x;
    tw->position.y += tw->scale.y;
    tw->position.z += tw->scale.z;
}

Task* spawn(TaskFunc exec, const Vec3& at, const Vec3& v, int32_t list = 6) {
    Task* t = CreateTask(kTaskWork, list, exec);
    if (t == nullptr) return nullptr;
    t->work->position = at;
    t->work->scale = v;
    return t;
}

void burstSpark(Task* task) {
    TaskWork* tw = task->work;
    if (++age(tw) > 30) {
        FreeTask(task);
        return;
    }
    Vec3 v{tw->scale.x, tw->scale.y + 0.1f, tw->scale.z};
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len > 0.0f) {
        Vec3 drag{-0.05f * v.x / len, -0.05f * v.y / len, -0.05f * v.z / len};
        if (std::fabs(drag.x) < 0.001f) drag.x = 0.0f;
        if (std::fabs(drag.y) < 0.001f) drag.y = 0.0f;
        if (std::fabs(drag.z) < 0.001f) drag.z = 0.0f;
        tw->scale = {tw->scale.x + drag.x, tw->scale.y + drag.y, tw->scale.z + drag.z};
    }
    move(tw);
    drawWorld(tw->position, 0, 1.0f, 1.0f, static_cast<float>(30 - age(tw)) / 30.0f);
    KillIfOutOfRange(task);
}

void spinSpark(Task* task) {
    TaskWork* tw = task->work;
    if (++age(tw) > 60) {
        FreeTask(task);
        return;
    }
    tw->scale.y = std::fmax(tw->scale.y - 0.1f, -2.0f);
    move(tw);
    tw->rotation.x += tw->rotation.y;
    tw->rotation.z += tw->rotation.y;
    // A flat sprite turns only in the screen's plane: the two turns add up.
    drawWorld(tw->position, 0, 1.0f, 1.0f, 1.0f, tw->rotation.x + tw->rotation.z);
}

// A clod keeps its floor in work float A, size in work float B and its
// flip in the sub-mode.
void dirtClod(Task* task) {
    TaskWork* tw = task->work;
    if (age(tw) == 0) {
        tw->workFloatA = tw->position.y - Rand01();
        tw->workFloatB = 1.0f + Rand01();
        tw->subMode = Rand01() < 0.5f ? 1 : 0;
    }
    if (++age(tw) > 48) {
        FreeTask(task);
        return;
    }
    if (tw->position.y >= tw->workFloatA) {
        tw->scale.y -= 0.2f;
        move(tw);
    } else {
        tw->position.y -= 0.2f;
    }
    const float c = std::fmax(-0.25f, std::fmin(0.25f, tw->scale.y * 0.25f));
    const float flip = tw->subMode ? 1.0f : -1.0f;
    drawWorld(tw->position, 1, (1.0f - c) * flip * tw->workFloatB, (1.0f + c) * tw->workFloatB, 1.0f);
    KillIfOutOfRange(task);
}

void swingGlow(Task* task) {
    TaskWork* tw = task->work;
    tw->workFloatA += 0.5f;
    if (tw->workFloatA >= 6.0f) {
        FreeTask(task);
        return;
    }
    drawWorld(tw->position, 2 + static_cast<int32_t>(tw->workFloatA), 1.0f, 1.0f, 0.5f);
    KillIfOutOfRange(task);
}

// The wave leaves his fist inside its own sphere: it keeps away from the
// players, or each punch would knock him back and take his rings.
const CollisionEntry kWaveShape = {0, kShapeSphere, 0x72, 0xEB, kEntrySkipKind0, {0.0f, 0.0f, 0.0f}, 8.0f, 0.0f, 0.0f, 0, {0, 0, 0}};

// A light spinning around player 0: strength in work float A, the angle
// step in work word B, t in the scale's z... kept in the MotionWork.
struct SpinLight {
    float strength, t, radius, height;
    int32_t angle, step;
};
SpinLight* spinOf(Task* task) { return ViewOf<SpinLight>(task->motionWork); }

void fadingCopy(Task* task) {
    TaskWork* tw = task->work;
    tw->workFloatA += 1.0f / 6.0f;
    if (tw->workFloatA >= 1.0f) {
        FreeTask(task);
        return;
    }
    drawWorld(tw->position, 3, 1.0f, 1.0f, (1.0f - tw->workFloatA) * tw->workFloatB);
}

void spinningLight(Task* task) {
    SpinLight* s = spinOf(task);
    TaskWork* p0 = PlayerTaskWorks[0];
    if (p0 == nullptr) {
        FreeTask(task);
        return;
    }
    if (task->work->mode == 0) {
        task->work->mode = 1;
        s->step = (16 + static_cast<int32_t>(4096.0f * s->strength)) * (Rand01() < 0.5f ? -1 : 1);
        s->radius = 1.0f + 8.0f * Rand01();
        s->height = (1.0f + Rand01()) * 2.5f;
        s->angle = static_cast<int32_t>(Rand01() * 65536.0f);
    }
    s->t += 1.0f / 18.0f;
    if (s->t >= 1.0f) {
        FreeTask(task);
        return;
    }
    s->angle += s->step;
    task->work->position = {p0->position.x + kvCos(s->angle) * s->radius, p0->position.y + s->height,
                            p0->position.z + kvSin(s->angle) * s->radius};
    if (Task* copy = spawn(fadingCopy, task->work->position, {0.0f, 0.0f, 0.0f})) {
        copy->work->workFloatB = s->strength;
    }
    drawWorld(task->work->position, 3, 1.0f, 1.0f, (1.0f - s->t) * s->strength);
}

// Grow effects: t in work float A, its step in work float B; scales from
// and to in the scale.
void growEffect(Task* task) {
    TaskWork* tw = task->work;
    TaskWork* p0 = PlayerTaskWorks[0];
    if (p0 == nullptr) {
        FreeTask(task);
        return;
    }
    tw->workFloatA += tw->workFloatB;
    if (tw->workFloatA >= 1.0f) {
        FreeTask(task);
        return;
    }
    const float t = tw->workFloatA;
    const float scale = tw->scale.x + (tw->scale.y - tw->scale.x) * t;
    drawModelAt(ChargeGlowModel(), BodyCentre(p0), {0, 0, 0, 0}, {scale, scale, scale}, -t);
}

void dashRing(Task* task) {
    TaskWork* tw = task->work;
    drawModelAt(DashRingModel(), tw->position,
                {tw->rotation.z, tw->rotation.x, 0x8000 - tw->rotation.y, randomTurn()}, {1.0f, 2.0f, 2.0f},
                DashRingAlpha(tw->workFloatA));
    FreeTask(task);
}

} // namespace

float DashRingAlpha(float frame) { return frame < 25.0f ? (frame - 20.0f) * 0.15f : (30.0f - frame) * 0.15f; }

} // namespace brakklod

using namespace brakklod;

void SpawnBrakklodBurst10(const Vec3* position) {
    for (int i = 0; i < 10; ++i) {
        const Vec3 v{2.0f * (1.0f - 2.0f * Rand01()), 2.0f * (1.0f - 2.0f * Rand01()), 2.0f * (1.0f - 2.0f * Rand01())};
        spawn(burstSpark, *position, v);
    }
}

void SpawnBrakklodBurst4(const Vec3* position, const Vec3* baseVelocity) {
    for (int i = 0; i < 4; ++i) {
        const Vec3 v{baseVelocity->x + (0.5f - Rand01()), baseVelocity->y + (0.5f - Rand01()),
                     baseVelocity->z + (0.5f - Rand01())};
        if (Task* t = spawn(spinSpark, *position, v)) {
            t->work->rotation.x = static_cast<int32_t>(Rand01() * 65536.0f);
            t->work->rotation.y = static_cast<int32_t>(Rand01() * 2048.0f);
            t->work->rotation.z = static_cast<int32_t>(Rand01() * 65536.0f);
        }
    }
}

Task* SpawnDirtClod(const Vec3* position, const Vec3* velocity) { return spawn(dirtClod, *position, *velocity); }

Task* SpawnSwingGlow(const Vec3* position, float strength) {
    Task* t = spawn(swingGlow, *position, {0.0f, 0.0f, 0.0f});
    if (t) t->work->workFloatB = strength;
    return t;
}

// The wave's strength is in work float A; its sphere shrinks with it.
void PunchWaveTask(Task* task) {
    TaskWork* tw = task->work;
    if (tw->mode == 0) {
        tw->mode = 1;
        tw->workFloatA = 1.0f;
        InitCollision(task, &kWaveShape, 1, 4);
    } else {
        tw->workFloatA -= 1.0f / 12.0f;
        // Twelve steps of 1/12 reach 0 only up to the float rounding.
        if (tw->workFloatA <= 1e-4f) {
            FreeTask(task);
            return;
        }
    }
    move(tw);
    if (tw->collision && tw->collision->entryCount) {
        tw->collision->entries[0].a = tw->workFloatA * 8.0f;
        RegisterCollision(tw);
    }
    drawWorld(tw->position, 8, 1.0f, 1.0f, tw->workFloatA * 0.8f);
    KillIfOutOfRange(task);
}

Task* SpawnPunchWave(const Vec3* position, const Vec3* velocity) {
    return spawn(PunchWaveTask, *position, *velocity);
}

// The ring fountain: rings left in work word A, passes in the spare word.
void RingFountainTask(Task* task) {
    TaskWork* tw = task->work;
    const uint16_t n = ++age(tw);
    if (n % 18 == 0) {
        const uint32_t want = static_cast<uint32_t>(std::floor(Rand01() * 5.1f));
        const uint32_t count = want < tw->workWordA ? want : tw->workWordA;
        if (count) ScatterRings(tw->position.x, tw->position.y - 8.0f, tw->position.z, static_cast<int32_t>(count));
        tw->workWordA -= count;
        if (tw->workWordA == 0) {
            FreeTask(task);
            return;
        }
    }
    if (n % 8 == 0) {
        const int32_t start = static_cast<int32_t>(Rand01() * 2048.0f);
        for (int i = 0; i < 32; ++i) {
            const int32_t a = start + i * 0x800;
            const float r0 = Rand01(), r1 = Rand01(), r2 = Rand01();
            const Vec3 v{kvSin(a) * r0, r1 * 1.75f + 0.25f, kvCos(a) * r2};
            SpawnDirtClod(&tw->position, &v);
        }
        const Vec3 up{0.0f, 1.0f, 0.0f};
        SpawnBrakklodBurst4(&tw->position, &up);
    }
}

void SpawnBrakklodEffectAt(const Vec3* position) {
    if (Task* t = spawn(RingFountainTask, *position, {0.0f, 0.0f, 0.0f})) t->work->workWordA = 32;
}

void SpawnBrakklodSpinEffect(float strength) {
    Task* t = CreateTask(kTaskWork | kTaskMotionWork, 6, spinningLight);
    if (t == nullptr) return;
    *spinOf(t) = SpinLight{strength, 0.0f, 0.0f, 0.0f, 0, 0};
}

namespace {

void growWith(float from, float to, float step) {
    Task* t = CreateTask(kTaskWork, 6, growEffect);
    if (t == nullptr) return;
    t->work->scale = {from, to, 0.0f};
    t->work->workFloatB = step;
}

} // namespace

void SpawnBrakklodGrowEffectA() { growWith(6.0f, 1.2f, 1.0f / 18.0f); }
void SpawnBrakklodGrowEffectB() { growWith(0.6f, 4.5f, 1.0f / 24.0f); }

Task* SpawnDashRing(TaskWork* player, float frame) {
    Task* t = spawn(dashRing, BodyCentre(player), {0.0f, 0.0f, 0.0f});
    if (t) {
        t->work->rotation = player->rotation;
        t->work->workFloatA = frame;
    }
    return t;
}

void ResetBrakklodEffectCount() { BrakklodTrail.count = 0; }

void DrawBrakklodEffectBuffer(TaskWork* tw) {
    for (int i = 15; i > 0; --i)
        for (int k = 0; k < 8; ++k) BrakklodTrail.points[i][k] = BrakklodTrail.points[i - 1][k];
    for (int k = 0; k < 8; ++k) {
        const int32_t a = k * 0x2000;
        const Vec3 p = TurnByRotation(tw, {-7.5f, 5.0f * kvSin(a), 5.0f * kvCos(a)});
        BrakklodTrail.points[0][k] = {tw->position.x + p.x, tw->position.y + p.y + 7.5f, tw->position.z + p.z};
    }
    if (BrakklodTrail.count < 16) ++BrakklodTrail.count;
    if (!drawingAllowed()) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    for (int i = 0; i + 1 < BrakklodTrail.count; ++i) {
        StripVertex3D strip[16];
        const uint32_t colour = (static_cast<uint32_t>(Rand01() * 255.0f) << 24) | 0xFF0000;
        for (int k = 0; k < 8; ++k) {
            const Vec3& a = BrakklodTrail.points[i][k];
            const Vec3& b = BrakklodTrail.points[i + 1][k];
            strip[2 * k] = {a.x, a.y, a.z, 0.0f, 0.0f, colour};
            strip[2 * k + 1] = {b.x, b.y, b.z, 0.0f, 0.0f, colour};
        }
        kvDrawStrip3D(strip, 16, 0);
    }
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

void DrawBrakklodEffectA(float x, float y, int32_t frame, float size, float alpha) {
    if (!drawingAllowed()) return;
    float depth = size * 0.01f - 2.0f;
    if (depth >= -3.0f && depth < 12048.0f) depth += 22048.0f;
    Sprite s{{x, y, 0.0f}, size, size, 0, effectTexlist(), kFrames};
    SetMaterial(alpha, 1.0f, 1.0f, 1.0f);
    kvDrawScreenSprite(&s, frame % 9, depth, kPrimSpriteAlpha);
    ResetMaterial();
}

void DrawBrakklodGlow(const Vec3* position, float size, float alpha) { drawWorld(*position, 2, size, size, alpha); }

void DrawBrakklodEffectB(const Vec3* position, float s) {
    const float scale = 2.0f - s * s;
    drawModelAt(ChargeGlowModel(), *position, {0, 0, randomTurn(), 0}, {scale, scale, scale}, -0.6f * s);
}

// The charge effect: the slot in the object word, Brakklod's task in work
// word A, a counter in the spare word. It ends once the slot's player is no
// longer that task, so a freed player's record is never read.
void BrakklodChargeEffectTask(Task* task) {
    TaskWork* tw = task->work;
    const uint8_t slot = static_cast<uint8_t>(tw->objectWord & 7);
    TaskWork* player = PlayerTaskWorks[slot];
    if (player == nullptr || tw->workPtrA == nullptr || PlayerTasks[slot] != tw->workPtrA ||
        PlayerWorks[slot] == nullptr) {
        FreeTask(task);
        return;
    }
    const int16_t c = StateOf(PlayerWorks[slot]).chargeCount;
    ++tw->spareWord;
    if (c > 0 && c < kFullCharge && c % 4 == 0) SpawnBrakklodSpinEffect(static_cast<float>(c) / 120.0f);
    if (c == kFullCharge) {
        const Vec3 centre = BodyCentre(player);
        DrawBrakklodEffectB(&centre, (kvSin(tw->spareWord) + 1.0f) * 0.5f);
    }
}
