// Stingrax's glowing lights with their opening vents, the jet flame of the
// dive, the smoke after the last hit, the crash's dust, burst and flying
// chunks, the defeat and the machine's break-up.
#include <algorithm>
#include <functional>
#include <cmath>
#include <cstring>
#include <functional>

#include "bosses/machines/stingrax/stingrax.h"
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
#include "platform/kv/matrix_stack.h"
#include "platform/kv/primitives.h"
#include "platform/sound/sound_effects.h"
#include "player/player_slots.h"

Task* StingraxLightsTask;

namespace {

constexpr float kFade = 0.05f;
const Vec3 kGlowPoints[5] = {{0.0f, 9.0f, -44.0f}, {0.0f, 9.0f, -44.0f}, {0.0f, 9.0f, -44.0f},
                             {14.0f, 2.0f, -29.0f}, {-14.0f, 2.0f, -29.0f}};
constexpr int32_t kCyclePeriods[7] = {4, 5, 6, 4, 5, 3, 7};
// The cycles whose phases pick the three sprites' frames.
constexpr int kSpriteCycles[3] = {5, 6, 0};

StingraxLightShapes LightShapes;
Task* SmokeTask;
Task* DustRingTask;
Task* DebrisTask;

Model* ModelOf(ObjectNode* node) { return node != nullptr ? static_cast<Model*>(node->model) : nullptr; }

void CopyLightShapes() {
    for (int m = 0; m < 5; ++m) {
        Model* first = ModelOf(StingraxData.lights[m]);
        Model* second = ModelOf(StingraxData.lightShapes[m]);
        const uint32_t n = first != nullptr ? first->vertexCount : 0;
        LightShapes.vertexCounts[m] = static_cast<int32_t>(n);
        for (int s = 0; s < 2; ++s) {
            Model* from = s == 0 ? first : second;
            LightShapes.shapes[s][m] = nullptr;
            if (n == 0 || from == nullptr || from->vertexCount != n) continue;
            auto* copy = static_cast<Vec3*>(AllocMemoryZero(n, sizeof(Vec3)));
            if (copy != nullptr) std::memcpy(copy, from->points, n * sizeof(Vec3));
            LightShapes.shapes[s][m] = copy;
        }
    }
}

} // namespace

void MorphStingraxLights(StingraxLights& l) {
    for (int m = 0; m < 5; ++m) {
        Model* model = ModelOf(StingraxData.lights[m]);
        const Vec3* a = LightShapes.shapes[0][m];
        const Vec3* b = LightShapes.shapes[1][m];
        if (model == nullptr || a == nullptr || b == nullptr) continue;
        for (int32_t v = 0; v < LightShapes.vertexCounts[m]; ++v)
            model->points[v] = {(1.0f - l.morph) * a[v].x + l.morph * b[v].x,
                                (1.0f - l.morph) * a[v].y + l.morph * b[v].y,
                                (1.0f - l.morph) * a[v].z + l.morph * b[v].z};
    }
    for (StingraxFrameCycle& c : l.cycles) {
        if (++c.counter >= c.period) {
            c.counter = 0;
            c.phase = (c.phase + 1) % 3;
        }
    }
    SetStingraxLightTextures(l);
}

void SetStingraxLightTextures(const StingraxLights& l) {
    for (int m = 0; m < 5; ++m) {
        Model* model = ModelOf(StingraxData.lights[m]);
        if (model == nullptr || model->materialCount == 0) continue;
        uint32_t& word = model->materials[0].texture;
        word = (word & ~0x1FFFFFFFu) | static_cast<uint32_t>(l.cycles[m].phase);
    }
}

namespace {

void FreeStingraxLights(Task* task) {
    for (int m = 0; m < 5; ++m) {
        Model* model = ModelOf(StingraxData.lights[m]);
        const Vec3* first = LightShapes.shapes[0][m];
        if (model != nullptr && first != nullptr)
            std::memcpy(model->points, first, LightShapes.vertexCounts[m] * sizeof(Vec3));
        for (Vec3*& copy : {std::ref(LightShapes.shapes[0][m]), std::ref(LightShapes.shapes[1][m])}) {
            FreeMemory(copy);
            copy = nullptr;
        }
    }
    StingraxLights* l = StingraxLightsOf(task);
    FreeMemory(l);
    SetSmallWorkRecord(task, nullptr);
    if (StingraxLightsTask == task) StingraxLightsTask = nullptr;
}

} // namespace

// ---- crash effects ----

struct StingraxCrashWork {
    Vec3 point;
    int32_t counter;
};

static void DustRingExec(Task* task) {
    const auto* c = task->motionWork->As<StingraxCrashWork>();
    const Angle a = static_cast<Angle>(Random01() * 65536.0f);
    const Vec3 at{c->point.x + kvCos(a) * 44.0f, c->point.y, c->point.z + kvSin(a) * 44.0f};
    const Vec3 up{0.0f, 0.6f, 0.0f};
    SpawnSpriteFxSpin(&at, &up, 3.0f);
}

void StingraxPieceExec(Task* task) {
    TaskWork* tw = task->work;
    auto* p = task->motionWork->As<StingraxPiece>();
    p->position = {p->position.x + p->velocity.x, p->position.y + p->velocity.y, p->position.z + p->velocity.z};
    p->velocity.y -= 0.1f;
    for (int i = 0; i < 3; ++i) p->angles[i] += p->spins[i];
    tw->position = p->position;
    if (p->position.y < 0.0f) {
        FreeTask(task);
        return;
    }
    ObjectNode* chunk = StingraxData.groundChunks[p->kind % 3];
    if (LogicPassesLeft != 0 || chunk == nullptr) return;
    SetTexlist(StingraxData.groundTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, p->position.x, p->position.y, p->position.z);
    kvRotateXYZ(nullptr, p->angles[0], p->angles[1], p->angles[2]);
    kvScale(nullptr, p->scale, p->scale, p->scale);
    DrawObject(chunk);
    kvPopMatrix1();
}

static void DebrisExec(Task* task) {
    auto* c = task->motionWork->As<StingraxCrashWork>();
    const int32_t counter = c->counter++;
    if (counter % 2 != 0) return;
    static constexpr float kRadius[3] = {40.0f, 32.0f, 36.8f};
    static constexpr float kUp[3] = {1.0f, 0.7f, 0.8f};
    static constexpr float kScale[3] = {0.5f, 1.0f, 0.6f};
    const int k = (counter / 2) % 3;
    Task* t = CreateTask(kTaskWork | kTaskMotionWork, 3, StingraxPieceExec);
    if (t == nullptr || t->motionWork == nullptr) return;
    const Angle a = static_cast<Angle>(Random01() * 65536.0f);
    auto* p = t->motionWork->As<StingraxPiece>();
    *p = {{c->point.x + kvCos(a) * kRadius[k], c->point.y, c->point.z + kvSin(a) * kRadius[k]},
          {kvCos(a), kUp[k], kvSin(a)},
          {static_cast<Angle>(Random01() * 65536.0f), static_cast<Angle>(Random01() * 65536.0f),
           static_cast<Angle>(Random01() * 65536.0f)},
          {RandomSymmetric(1456), RandomSymmetric(1456), RandomSymmetric(1456)},
          kScale[k],
          static_cast<uint32_t>(k)};
}

static Task* CreateCrashEffect(TaskFunc exec, const Vec3& point) {
    Task* t = CreateTask(kTaskWork | kTaskMotionWork, 3, exec);
    if (t == nullptr || t->motionWork == nullptr) return nullptr;
    *t->motionWork->As<StingraxCrashWork>() = {point, 0};
    return t;
}

void StingraxSmokeExec(Task* task) {
    auto* c = task->motionWork->As<StingraxCrashWork>();
    if (task->work->workIntA != 0) {
        FreeTask(task);
        return;
    }
    if (c->counter++ % 3 != 0) return;
    const Vec3 at{c->point.x + Random01() * 38.0f - 19.0f, c->point.y + Random01() * 38.0f - 19.0f,
                  c->point.z + Random01() * 38.0f - 19.0f};
    SpawnSpriteFxStatic(&at, 1.0f);
}

static void EndSmoke(Task* task) {
    if (SmokeTask == task) SmokeTask = nullptr;
}

// ---- model break ----

int CountNodeTree(const ObjectNode* node) {
    int n = 0;
    for (; node != nullptr; node = node->sibling) n += 1 + CountNodeTree(node->child);
    return n;
}

void BuildModelBreakPieces(ObjectNode* node, ModelBreakPiece* pieces, int& k, bool root) {
    for (; node != nullptr; node = node->sibling) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, node->position.x, node->position.y, node->position.z);
        kvRotateXYZ(nullptr, node->rotation[0], node->rotation[1], node->rotation[2]);
        Matrix m{};
        kvGetMatrix(&m);
        ModelBreakPiece& p = pieces[k++];
        p.rotation = m;
        p.position = {m.m[12], m.m[13], m.m[14]};
        p.rotation.m[12] = p.rotation.m[13] = p.rotation.m[14] = 0.0f;
        p.model = root ? nullptr : node;
        BuildModelBreakPieces(node->child, pieces, k, false);
        kvPopMatrix1();
        root = false;
    }
}

void DrawModelBreakPieces(Task* task) {
    if (LogicPassesLeft != 0) return;
    const auto* w = static_cast<ModelBreakWork*>(SmallWorkRecord<ModelBreakWork>(task));
    if (w == nullptr) return;
    SetTexlist(w->record.texlist);
    for (int i = 0; i < w->count; ++i) {
        const ModelBreakPiece& p = w->pieces[i];
        if (p.model == nullptr) continue;
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, p.position.x, p.position.y, p.position.z);
        kvMultMatrix(nullptr, &p.rotation);
        kvRotateXYZ(nullptr, p.angles[0], p.angles[1], p.angles[2]);
        ObjectNode single = *p.model;
        single.child = single.sibling = nullptr;
        single.position = {0.0f, 0.0f, 0.0f};
        single.rotation[0] = single.rotation[1] = single.rotation[2] = 0;
        DrawObjectCulledSortedDefault(&single, 0);
        kvPopMatrix1();
    }
}

static void FreeModelBreak(Task* task) {
    auto* w = SmallWorkRecord<ModelBreakWork>(task);
    if (w == nullptr) return;
    FreeMemory(w->pieces);
    FreeMemory(w);
    SetSmallWorkRecord(task, nullptr);
}

void ModelBreakExec(Task* task) {
    auto* w = SmallWorkRecord<ModelBreakWork>(task);
    if (w == nullptr) {
        FreeTask(task);
        return;
    }
    ++w->passes;
    float highest = -1.0e30f;
    for (int i = 0; i < w->count; ++i) {
        ModelBreakPiece& p = w->pieces[i];
        if (p.model == nullptr) continue;
        for (int a = 0; a < 3; ++a) p.angles[a] += p.spins[a];
        p.position = {p.position.x + p.velocity.x, p.position.y + p.velocity.y, p.position.z + p.velocity.z};
        p.velocity = {p.velocity.x + p.acceleration.x, p.velocity.y + p.acceleration.y,
                      p.velocity.z + p.acceleration.z};
        if (w->record.perPiece != nullptr) w->record.perPiece(&p.position, w->passes);
        highest = std::max(highest, p.position.y);
    }
    if (highest > 0.0f) DrawModelBreakPieces(task);
    else FreeTask(task);
}

// ---- lights ----

StingraxLights* StingraxLightsOf(Task* task) {
    return task != nullptr ? SmallWorkRecord<StingraxLights>(task) : nullptr;
}

Task* CreateStingraxLights(Task* boss) {
    Task* t = CreateTask(kTaskSmallWork, 3, StingraxLightsExec);
    if (t == nullptr || t->smallWork == nullptr) return nullptr;
    auto* l = static_cast<StingraxLights*>(AllocMemoryZero(1, sizeof(StingraxLights)));
    if (l == nullptr) {
        FreeTask(t);
        return nullptr;
    }
    SetSmallWorkRecord(t, l);
    InitStingraxLights(*l, boss);
    t->destructor = FreeStingraxLights;
    StingraxLightsTask = t;
    return t;
}

void InitStingraxLights(StingraxLights& l, Task* boss) {
    for (int c = 0; c < 7; ++c) l.cycles[c] = {0, kCyclePeriods[c], c % 3};
    l.boss = boss;
    l.intensity = 1.0f;
    l.morph = 0.0f;
    l.count = 0;
    l.mode = 3;
    CopyLightShapes();
}

void FreeStingraxLightsTask() {
    if (StingraxLightsTask != nullptr) FreeTask(StingraxLightsTask);
    StingraxLightsTask = nullptr;
}

void SetStingraxLightMode(uint32_t mode) {
    StingraxLights* l = StingraxLightsOf(StingraxLightsTask);
    if (l == nullptr || l->mode == 0) return;
    l->count = 0;
    l->mode = mode;
}

uint32_t GetStingraxLightCount() {
    const StingraxLights* l = StingraxLightsOf(StingraxLightsTask);
    return l != nullptr ? l->count : 0;
}

void StingraxLightsExec(Task* task) {
    StingraxLights* lp = StingraxLightsOf(task);
    if (lp == nullptr) return;
    StingraxLights& l = *lp;
    switch (l.mode) {
    case 0:
        if (l.morph > 0.0f) l.morph = std::max(0.0f, l.morph - kFade);
        else if (l.intensity > 0.0f) l.intensity = std::max(0.0f, l.intensity - kFade);
        else ++l.count;
        break;
    case 1:
        if (l.intensity < 1.0f) l.intensity = std::min(1.0f, l.intensity + kFade);
        else if (l.morph > 0.0f) l.morph = std::max(0.0f, l.morph - kFade);
        else ++l.count;
        break;
    case 2:
        if (l.intensity < 1.0f) l.intensity = std::min(1.0f, l.intensity + kFade);
        else if (l.morph < 1.0f) l.morph = std::min(1.0f, l.morph + kFade);
        else ++l.count;
        break;
    default:
        break;
    }
    MorphStingraxLights(l);
}

void DrawStingraxLights(Task* task) {
    StingraxLights* l = StingraxLightsOf(task);
    if (l == nullptr || l->boss == nullptr || LogicPassesLeft != 0) return;
    const StingraxWork* w = StingraxWorkOf(l->boss);
    if (w == nullptr || w->broken) return;
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    kvPushMatrix(nullptr);
    ApplyStingraxPose(l->boss->work, *w);
    if (l->intensity > 0.0f) {
        SetTexlist(StingraxData.glowTexlist);
        for (int g = 0; g < 5; ++g) {
            if (StingraxData.lights[g] == nullptr) continue;
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, kGlowPoints[g].x, kGlowPoints[g].y, kGlowPoints[g].z);
            kvScale(nullptr, l->intensity, l->intensity, l->intensity);
            LateDrawObjectCulled(StingraxData.lights[g], 4, l->intensity);
            kvPopMatrix1();
        }
    }
    if (l->intensity > 0.3f && StingraxData.spriteFrames != nullptr) {
        const Sprite sprite{{0.0f, 0.0f, 0.0f}, 0.3f, 0.3f, 0, StingraxData.spriteTexlist, StingraxData.spriteFrames};
        for (int s = 0; s < 3; ++s) {
            const Vec3& p = kGlowPoints[s == 0 ? 0 : s + 2];
            kvPushMatrix(nullptr);
            kvTranslate(nullptr, p.x, p.y, p.z);
            LateDrawWorldSprite(&sprite, SpriteInModel{}, l->cycles[kSpriteCycles[s]].phase, 48, 4);
            kvPopMatrix1();
        }
    }
    kvPopMatrix1();
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

// ---- the jet flame ----

void InitStingraxFlame(StingraxFlame* flame) {
    Model* m = ModelOf(StingraxData.flame);
    if (m != nullptr && m->materialCount > 0)
        m->materials[0].attributes = (m->materials[0].attributes & 0x3FFFFFFu) | 0x84000000u;
    flame->state = kFlameOff;
    flame->request = kFlameNoRequest;
    flame->frameTimer = 0;
    flame->frameInterval = 2;
    flame->frame = 0;
    flame->alpha = -1.0f;
    flame->t = 0.0f;
}

void RequestStingraxFlame(StingraxFlame* flame, uint8_t request) { flame->request = request; }

void SetStingraxFlameBoss(StingraxFlame* flame, Task* boss) { flame->boss = boss; }

void UpdateStingraxFlame(StingraxFlame* flame) {
    if (flame->request == kFlameRequestOn && flame->state != kFlameFadingIn) {
        flame->state = kFlameFadingIn;
        flame->t = 0.0f;
        flame->alpha = -0.99f;
    } else if (flame->request == kFlameRequestOff && flame->state != kFlameFadingOut) {
        flame->state = kFlameFadingOut;
        flame->t = 1.0f;
        flame->alpha = 0.0f;
    }
    if (flame->state == kFlameFadingIn) {
        flame->t += 0.025f;
        if (flame->t >= 1.0f) {
            flame->t = 1.0f;
            flame->state = kFlameOn;
            flame->request = kFlameNoRequest;
        }
        flame->alpha = flame->t - 1.0f;
    } else if (flame->state == kFlameFadingOut) {
        flame->t -= 0.025f;
        if (flame->t <= 0.0f) {
            flame->t = 0.0f;
            flame->state = kFlameOff;
            flame->request = kFlameNoRequest;
        }
        flame->alpha = flame->t - 1.0f;
    }
    if (++flame->frameTimer >= flame->frameInterval) {
        flame->frameTimer = 0;
        flame->frame = (flame->frame + 1) % 8;
    }
    Model* m = ModelOf(StingraxData.flame);
    if (m != nullptr && m->materialCount > 0)
        m->materials[0].texture = (m->materials[0].texture & ~0xFFFFu) | static_cast<uint32_t>(flame->frame);
}

void DrawStingraxFlame(const StingraxFlame* flame) {
    if (flame->state == kFlameOff || flame->boss == nullptr || StingraxData.flame == nullptr) return;
    const StingraxWork* w = StingraxWorkOf(flame->boss);
    if (w == nullptr) return;
    const TaskWork* tw = flame->boss->work;
    SaveDrawControl();
    SetDrawControlBits(36);
    SaveAttrMasks();
    SetAttrMaskBits(0xFFFFFFFFu, 0x100000u);
    SetMaterial(flame->alpha, 0.0f, 0.0f, 0.0f);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y - 10.0f, tw->position.z);
    if (IsStingraxDiving(tw, *w)) kvRotateZXY(nullptr, tw->rotation.x, tw->rotation.y, tw->rotation.z);
    else ApplyAngleYXZ(tw);
    kvRotateX(nullptr, 49152);
    kvScale(nullptr, 2.0f, 2.0f, 2.0f);
    SetTexlist(StingraxData.flameTexlist);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) kvScale(nullptr, 1.2f, 1.2f, 1.2f);
        if (LogicPassesLeft != 0) continue;
        SetLateDepthBias(1000.0f);
        LateDrawObjectCulledDefault(StingraxData.flame, 4);
        SetLateDepthBias(0.0f);
    }
    kvPopMatrix1();
    RestoreAttrMasks();
    RestoreDrawControl();
    SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
}

// ---- smoke and crash ----

Task* CreateStingraxSmoke(const Vec3* position) {
    SmokeTask = CreateCrashEffect(StingraxSmokeExec, *position);
    if (SmokeTask != nullptr) SmokeTask->destructor = EndSmoke;
    return SmokeTask;
}

void StopStingraxSmoke() {
    if (SmokeTask != nullptr && SmokeTask->work != nullptr) SmokeTask->work->workIntA = 1;
}

Task* CreateStingraxDustRing(const Vec3& point) {
    StopStingraxDustRing();
    DustRingTask = CreateCrashEffect(DustRingExec, point);
    return DustRingTask;
}

void StopStingraxDustRing() {
    if (DustRingTask != nullptr) FreeTask(DustRingTask);
    DustRingTask = nullptr;
}

Task* CreateStingraxDebris(const Vec3& point) {
    StopStingraxDebris();
    DebrisTask = CreateCrashEffect(DebrisExec, point);
    return DebrisTask;
}

void StopStingraxDebris() {
    if (DebrisTask != nullptr) FreeTask(DebrisTask);
    DebrisTask = nullptr;
}

void StingraxCrashBurst(const Vec3& point) {
    const Vec3 up{0.0f, 0.8f, 0.0f};
    for (int k = 0; k < 4; ++k) {
        const Angle a = static_cast<Angle>(k * 16384);
        const Vec3 at{point.x + kvCos(a) * 12.0f, point.y, point.z + kvSin(a) * 12.0f};
        SpawnSpriteFxSpin(&at, &up, 20.0f);
    }
}

void StartStingraxCrash(const Vec3& point) {
    CreateStingraxDustRing(point);
    CreateStingraxDebris(point);
    StingraxCrashBurst(point);
}

void StopStingraxCrash() {
    StopStingraxDustRing();
    StopStingraxDebris();
}

// ---- defeat ----

void StingraxPieceSparks(const Vec3* position, int32_t passCount) {
    static const Vec3 kStill{0.0f, 0.0f, 0.0f};
    if (passCount % 2 == 1) SpawnSpriteFxSpin(position, &kStill, 0.7f);
    if (passCount % 8 == 0) {
        const Vec3 at{position->x + Random01() * 8.0f - 4.0f, position->y + Random01() * 8.0f - 4.0f,
                      position->z + Random01() * 8.0f - 4.0f};
        SpawnSpriteFxStatic(&at, 0.3f);
    }
}

ModelBreakWork* InitModelBreakEffect(const ModelBreakRecord& record) {
    auto* w = static_cast<ModelBreakWork*>(AllocMemoryZero(1, sizeof(ModelBreakWork)));
    const int count = CountNodeTree(record.tree);
    auto* pieces = static_cast<ModelBreakPiece*>(AllocMemoryZero(count, sizeof(ModelBreakPiece)));
    if (w == nullptr || pieces == nullptr) {
        FreeMemory(w);
        FreeMemory(pieces);
        return nullptr;
    }
    w->record = record;
    w->pieces = pieces;
    w->count = count;
    return w;
}

void StartModelBreakTree(ModelBreakWork& w) {
    // The base: the break's position, its turn and the machine's scale.
    static const Matrix kUnit{{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                               0.0f, 0.0f, 0.0f, 1.0f}};
    kvPushMatrix(&kUnit);
    kvTranslate(nullptr, w.record.position->x, w.record.position->y, w.record.position->z);
    kvRotateY(nullptr, w.record.rotation[1]);
    kvRotateX(nullptr, w.record.rotation[0]);
    kvRotateZ(nullptr, w.record.rotation[2]);
    kvScale(nullptr, 2.0f, 2.0f, 2.0f);
    int k = 0;
    BuildModelBreakPieces(w.record.tree, w.pieces, k, true);
    kvPopMatrix1();
}

void LaunchModelBreakPieces(ModelBreakWork& w) {
    const Vec3& at = *w.record.position;
    for (int i = 0; i < w.count; ++i) {
        ModelBreakPiece& p = w.pieces[i];
        p.acceleration = {0.0f, -0.04f, 0.0f};
        for (int a = 0; a < 3; ++a) p.spins[a] = RandomSymmetric(w.record.spinRange);
        float dx = p.position.x - at.x, dz = p.position.z - at.z;
        if (dx == 0.0f && dz == 0.0f) dx = 0.01f;
        const float length = std::sqrt(dx * dx + dz * dz);
        p.velocity = {dx / length * w.record.speed, 1.0f, dz / length * w.record.speed};
        p.phase = static_cast<uint16_t>(w.record.phaseStep * i);
    }
}

Task* CreateModelBreakEffect(const ModelBreakRecord& record) {
    if (record.tree == nullptr || record.position == nullptr || record.rotation == nullptr) return nullptr;
    Task* t = CreateTask(kTaskSmallWork, 3, ModelBreakExec);
    if (t == nullptr || t->smallWork == nullptr) return nullptr;
    ModelBreakWork* w = InitModelBreakEffect(record);
    SetSmallWorkRecord(t, w);
    if (w == nullptr) {
        FreeTask(t);
        return nullptr;
    }
    t->destructor = FreeModelBreak;
    t->display = DrawModelBreakPieces;
    StartModelBreakTree(*w);
    LaunchModelBreakPieces(*w);
    // The position and the turn were the caller's, read only at the start.
    w->record.position = nullptr;
    w->record.rotation = nullptr;
    return t;
}

void StingraxBob(TaskWork* tw, StingraxWork& w) {
    w.bobPhase += 546;
    tw->position.y = w.baseHeight - kvSin(w.bobPhase) * 10.0f;
}

void StingraxDefeat(Task* task) {
    TaskWork* tw = task->work;
    StingraxWork& w = *StingraxWorkOf(task);
    switch (w.action) {
    case 0:
        w.timer = 3;
        w.action = 1;
        w.defeatTimer = 600;
        [[fallthrough]];
    case 1:
        if (w.motion.current == kStingraxHoverMotion) {
            if (--w.timer > 0) SetStingraxMotion(w, kStingraxDefeatMotion);
            else w.action = 3;
        } else if (--w.defeatTimer < 1 && StingraxPlayerOnGround()) {
            w.defeatTimer = 180;
            w.action = 2;
        }
        if (w.action != 3) break;
        [[fallthrough]];
    case 2:
        if (w.action == 2) {
            if (--w.defeatTimer >= 1) break;
            w.action = 3;
        }
        [[fallthrough]];
    case 3: {
        const Angle rotation[3] = {tw->rotation.x, tw->rotation.y, tw->rotation.z};
        CreateModelBreakEffect({StingraxData.bodyTexlist, StingraxData.body, &tw->position, rotation,
                                StingraxPieceSparks, 1456, 1.0f, 12});
        PlaySound(464, nullptr, 0, 0);
        StopStingraxSmoke();
        w.broken = 1;
        w.timer = 0;
        w.bobPhase = 0;
        w.baseHeight = tw->position.y;
        w.action = 4;
        [[fallthrough]];
    }
    case 4:
        StingraxBob(tw, w);
        if (++w.timer > 180) w.action = 5;
        break;
    default:
        StingraxBob(tw, w);
        break;
    }
}
