/*
 * Draws three timed effects as tasks: a lightning bolt, a splash and spreading wave rings. The
 * splash master counts frames and starts one column and a run of rings, copying its position, size
 * and speed into them so that they can outlast it. A wave emitter spawns its rings in the same
 * way, from settings held in a record on its task. Apart from the bolt, which stops in its Done
 * mode, these tasks step through a mode counter whose last value frees them and clears the global
 * handle, if they have one. Models and textures are taken from EffectModelSlots and shared, not
 * copied.
 */
#include "events/objects/effects/water_effects.h"

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/task.h"
#include "core/work.h"
#include "events/objects/effects/effect_records.h"
#include "events/objects/effects/effect_models.h"
#include "objects/effects/draw_helpers.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/texture_manager.h"

Task* SplashMasterTask = nullptr;
Task* SplashColumnTask = nullptr;
Task* WaveEmitterSlots[kWaveEmitterCount] = {};

namespace {

using namespace effects;

constexpr int32_t kBoltTaskList = 3;
constexpr int32_t kSplashTaskList = 5;
constexpr int32_t kBoltPhaseStep = 10;
constexpr float kBoltSpeedFactor = 0.8f;
constexpr float kBoltStartWidth = 2.0f;
constexpr int32_t kBoltFadeFrames = 30;
constexpr float kBoltFadeStep = 0.033f;
constexpr int32_t kColumnHoldFrames = 75;
constexpr float kColumnThin = 0.01f;
constexpr int16_t kColumnScroll = 10, kColumnChildScroll = 5;


void PushAt(const TaskWork* tw) {
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
}

// ---- lightning bolt ----

LightningBoltWork* BoltOf(Task* t) { return ViewOf<LightningBoltWork>(t->motionWork); }

// The strip functions take no bolt argument, so UVs, shape and alpha are all set from this bolt's
// values just before it is drawn. In the scale field, x is the size on all three axes and z is the
// fade, from 1 downwards.
void DrawBolt(Task* t) {
    const TaskWork* tw = t->work;
    kvPushMatrix(nullptr);
    BuildBoltStripUVs(tw->workIntA);
    // The fade closes the bands as it clears them.
    BuildBoltStripShape(tw->scale.z);
    SetBoltStripAlpha(tw->scale.z);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, tw->scale.x, tw->scale.x, tw->scale.x);
    SetTexlist(EffectModelSlots.boltTexlist);
    DrawBoltStrip();
    kvPopMatrix1();
}

void BoltDisplay(Task* t) {
    if (t->work->mode == BoltMode::Running) DrawBolt(t);
}

void BoltExec(Task* t) {
    TaskWork* tw = t->work;
    LightningBoltWork* b = BoltOf(t);
    if (tw->mode != BoltMode::Running || b == nullptr) return;
    // Drawn before the values move on, so a pass shows the state the previous one left.
    if (DrawingPass()) DrawBolt(t);
    if (tw->spareWord-- == 1) tw->mode = BoltMode::Done;
    // The count has already dropped by one here. A bolt of 60 frames fades while it runs from 29
    // to 0: 30 steps of 0.033 take the fade from 1 to about 0.01. One of 10 frames fades from its
    // first pass and ends at about 0.67.
    if (tw->spareWord < kBoltFadeFrames) tw->scale.z -= kBoltFadeStep;
    // The growth per frame settles instead of running away: with the default factor 0.8 it closes
    // in on 0.4, since (0.4 + 0.1) x 0.8 is 0.4 again. Starting from 1.0 it goes to 0.88, then
    // 0.784.
    tw->workFloatB = (tw->workFloatB + 0.1f) * b->speedFactor;
    if (tw->scale.x > b->widthLimit) tw->scale.x = b->widthLimit;
    else tw->scale.x += tw->workFloatB;
    tw->workIntA += b->phaseStep;
}

// ---- splash ----

void ScrollMesh(ModelMesh* mesh, int16_t du, int16_t dv) {
    if (mesh == nullptr || mesh->uvs == nullptr) return;
    const uint32_t type = meshPolygonType(mesh);
    if (type != kMeshTriangles && type != kMeshQuads) return;
    // Takes the UV array to hold one pair for each polygon corner, so 10 quads mean 40 pairs.
    // Other polygon types were turned away above.
    const int32_t vertices = mesh->polygonCount * (type == kMeshQuads ? 4 : 3);
    for (int32_t i = 0; i < vertices; ++i) {
        // The sum is cut back to 16 bits, so a long scroll wraps round: 32767 + 10 becomes -32759.
        mesh->uvs[2 * i] = static_cast<int16_t>(mesh->uvs[2 * i] + du);
        mesh->uvs[2 * i + 1] = static_cast<int16_t>(mesh->uvs[2 * i + 1] + dv);
    }
}

ModelMesh* FirstMesh(ObjectNode* node) {
    auto* model = node != nullptr ? static_cast<Model*>(node->model) : nullptr;
    return model != nullptr && model->meshCount > 0 ? model->meshes : nullptr;
}

// Changes the UVs of the shared column model itself, and the shift stays for later columns. A
// second column running at the same time would scroll it twice a frame, one reason to keep a
// single SplashColumnTask.
void ScrollColumn() {
    ObjectNode* column = EffectModelSlots.splashColumn;
    if (column == nullptr) return;
    ScrollMesh(FirstMesh(column), static_cast<int16_t>(-kColumnScroll), kColumnScroll);
    if (column->child != nullptr)
        ScrollMesh(FirstMesh(column->child), static_cast<int16_t>(-kColumnChildScroll), kColumnChildScroll);
}

void DrawColumn(Task* t) {
    const TaskWork* tw = t->work;
    const SplashColumnRecord* r = RecordOf<SplashColumnRecord>(t);
    if (r == nullptr || EffectModelSlots.splashColumn == nullptr) return;
    SetTexlist(EffectModelSlots.splashTexlist);
    SetMaterial(0.0f, 0.0f, 0.0f, 0.0f);
    PushAt(tw);
    // The task's scale is the animated share and the record's size is the full extent. Depth uses
    // scale.x too, which matches because the x and z grow steps are set equal.
    const Vec3 s = {tw->scale.x * r->size.x, tw->scale.y * r->size.y, tw->scale.x * r->size.z};
    kvScale(nullptr, s.x, s.y, s.z);
    DrawObjectCulledMesh(EffectModelSlots.splashColumn, 0, MaxAbsComponent(&s));
    kvPopMatrix1();
    SetMaterial(0.0f, 0.0f, 0.0f, 0.0f);
}

void ColumnExec(Task* t) {
    TaskWork* tw = t->work;
    SplashColumnRecord* r = RecordOf<SplashColumnRecord>(t);
    if (r == nullptr) return;
    ScrollColumn();
    switch (tw->mode) {
    case 0:
        tw->mode = 1;
        break;
    case 1:
        // Widens from 0.01 towards 1 while the height stays put, its step being 0. At speed 1 a
        // step is 0.066, so this takes about 15 frames; at speed 2, about 8.
        tw->scale = {tw->scale.x + r->growStep.x, tw->scale.y + r->growStep.y, tw->scale.z + r->growStep.z};
        if (tw->scale.x >= 1.0f) {
            tw->scale = {1.0f, 1.0f, 1.0f};
            tw->mode = 2;
        }
        break;
    case 2:
        // Holds for 76 passes, as the count has to go beyond 75. Unlike the growth, this does not
        // depend on the speed.
        if (++tw->objectInt > kColumnHoldFrames) tw->mode = 3;
        break;
    case 3:
        tw->scale = {tw->scale.x - r->growStep.x, tw->scale.y - r->growStep.y, tw->scale.z - r->growStep.z};
        if (tw->scale.x <= kColumnThin) {
            tw->scale = {kColumnThin, kColumnThin, kColumnThin};
            tw->mode = 4;
        }
        break;
    default:
        // Only the pointer value is compared after the free; the task is not read again, and the
        // return keeps it from being drawn.
        FreeTask(t);
        if (SplashColumnTask == t) SplashColumnTask = nullptr;
        return;
    }
    if (DrawingPass()) DrawColumn(t);
}

void ColumnDestructor(Task* t) {
    FreeRecord<SplashColumnRecord>(t);
    // Cleared only if it still names this task, so the handle of a newer column is left alone.
    if (SplashColumnTask == t) SplashColumnTask = nullptr;
}

void CreateColumn(const TaskWork* master) {
    // A column still standing from an earlier splash goes first.
    if (SplashColumnTask != nullptr) FreeTask(SplashColumnTask);
    // Cleared before the new task is made, so the failure returns below leave no stale handle.
    SplashColumnTask = nullptr;
    Task* t = CreateTask(kTaskWork, kSplashTaskList, ColumnExec);
    if (t == nullptr) return;
    t->display = DrawColumn;
    t->destructor = ColumnDestructor;
    auto* r = static_cast<SplashColumnRecord*>(AllocMemoryZero(1, sizeof(SplashColumnRecord)));
    if (r == nullptr) {
        FreeTask(t);
        return;
    }
    const float speed = master->workFloatA;
    r->size = master->scale;
    r->growStep = {0.99f * speed / 15.0f, 0.0f, 0.99f * speed / 15.0f};
    r->scrollStep = kColumnScroll;
    t->work->workPtrB = r;
    t->work->workFloatA = speed;
    t->work->position = master->position;
    t->work->scale = {kColumnThin, 1.0f, kColumnThin};
    SplashColumnTask = t;
}

void DrawRing(const TaskWork* tw, float frame) {
    const Action* ring = EffectModelSlots.splashRing;
    if (ring == nullptr || ring->object == nullptr || ring->motion == nullptr) return;
    SetTexlist(EffectModelSlots.splashTexlist);
    PushAt(tw);
    kvScale(nullptr, tw->scale.x, tw->scale.y, tw->scale.z);
    DrawActionSortedMesh(ring, frame, 0);
    kvPopMatrix1();
}

void SplashRingDisplay(Task* t) { DrawRing(t->work, t->work->objectFloat); }

void SplashRingExec(Task* t) {
    TaskWork* tw = t->work;
    const Action* ring = EffectModelSlots.splashRing;
    // Without a ring motion the length is 0, and a ring with a positive speed ends on its first
    // counting pass.
    const float frames = ring != nullptr && ring->motion != nullptr ? static_cast<float>(ring->motion->frameCount) : 0.0f;
    switch (tw->mode) {
    case 0:
        tw->mode = 1;
        break;
    case 1:
        // The speed is the motion frames added per pass: at speed 2 a motion of 30 frames is
        // through in 15 passes.
        tw->objectFloat += tw->workFloatA;
        if (tw->objectFloat >= frames) tw->mode = 2;
        break;
    default:
        FreeTask(t);
        return;
    }
    if (DrawingPass()) SplashRingDisplay(t);
}

// Needs no destructor, since all of a ring's values fit in its task work and there is no record to
// free. No handle is kept either: each ring frees itself.
void CreateSplashRing(const TaskWork* master) {
    Task* t = CreateTask(kTaskWork, kSplashTaskList, SplashRingExec);
    if (t == nullptr) return;
    t->display = SplashRingDisplay;
    t->work->position = master->position;
    t->work->scale = master->scale;
    t->work->workFloatA = master->workFloatA;
}

// The master shows the ring model held at frame 0; the moving rings are tasks of their own.
void SplashMasterDisplay(Task* t) { DrawRing(t->work, 0.0f); }

void SplashMasterExec(Task* t) {
    TaskWork* tw = t->work;
    const SplashTimes times = SplashTimesFor(tw->workFloatA);
    switch (tw->mode) {
    case 0:
        tw->mode = 1;
        break;
    case 1: {
        // At speed 1 the column comes at count 8 and rings at 20, 25 and so on to 60. The ring
        // test stands before the end test, so the last count still gets its ring.
        const int32_t n = ++tw->objectInt;
        if (n == times.column) CreateColumn(tw);
        if (n >= times.ringsFrom && n % times.ringEvery == 0) CreateSplashRing(tw);
        if (n >= times.end) tw->mode = 2;
        break;
    }
    default:
        FreeTask(t);
        if (SplashMasterTask == t) SplashMasterTask = nullptr;
        return;
    }
    if (DrawingPass()) SplashMasterDisplay(t);
}

void SplashMasterDestructor(Task* t) {
    if (SplashMasterTask == t) SplashMasterTask = nullptr;
}

// ---- waves ----

void WaveRingDisplay(Task* t) {
    const TaskWork* tw = t->work;
    const WaveRingRecord* r = RecordOf<WaveRingRecord>(t);
    const EventEffectModels& m = EffectModelSlots;
    if (r == nullptr || m.waveObject == nullptr || m.waveMotion == nullptr) return;
    SetTexlist(m.waveTexlist);
    PushAt(tw);
    // Only the width and depth are scaled, so a larger ring does not get higher waves.
    kvScale(nullptr, r->scale, 1.0f, r->scale);
    DrawShapeMotion(m.waveObject, m.waveMotion, m.waveShape, tw->objectFloat);
    kvPopMatrix1();
}

void WaveRingExec(Task* t) {
    TaskWork* tw = t->work;
    const WaveRingRecord* r = RecordOf<WaveRingRecord>(t);
    const Motion* motion = EffectModelSlots.waveMotion;
    // Ends at the last frame's index, not at the frame count: a motion of 30 frames stops once 29
    // is reached.
    const float last = motion != nullptr ? static_cast<float>(motion->frameCount) - 1.0f : 0.0f;
    switch (tw->mode) {
    case 0:
        tw->mode = 1;
        break;
    case 1:
        tw->objectFloat += r != nullptr ? r->speed : 1.0f;
        if (tw->objectFloat >= last) tw->mode = 2;
        break;
    default:
        FreeTask(t);
        return;
    }
    if (DrawingPass()) WaveRingDisplay(t);
}

void WaveRingDestructor(Task* t) { FreeRecord<WaveRingRecord>(t); }

void SpawnWaveRing(const TaskWork* emitter, const WaveEmitterRecord* e) {
    Task* t = CreateTask(kTaskWork, kSplashTaskList, WaveRingExec);
    if (t == nullptr) return;
    t->display = WaveRingDisplay;
    t->destructor = WaveRingDestructor;
    auto* r = static_cast<WaveRingRecord*>(AllocMemoryZero(1, sizeof(WaveRingRecord)));
    if (r == nullptr) {
        FreeTask(t);
        return;
    }
    // Speed and scale are copied, so later changes to the emitter's record reach only the rings
    // spawned after them.
    r->speed = e->ringSpeed;
    r->scale = e->ringScale;
    t->work->workPtrB = r;
    t->work->position = emitter->position;
}

// The task does not store its slot number, so the table is searched for it. A slot already given
// to another emitter does not match and is kept.
void ClearWaveSlot(Task* t) {
    for (Task*& slot : WaveEmitterSlots) {
        if (slot == t) slot = nullptr;
    }
}

void WaveEmitterExec(Task* t) {
    TaskWork* tw = t->work;
    const WaveEmitterRecord* e = RecordOf<WaveEmitterRecord>(t);
    if (e == nullptr) return;
    switch (tw->mode) {
    case 0:
        tw->mode = 1;
        break;
    case 1:
        ++tw->objectInt;
        // With interval 10 and duration 30, rings come at counts 10, 20 and 30, and the emitter
        // ends at 31. That closing count is tested for a ring as well, so interval 1 and duration
        // 3 give four rings.
        if (tw->objectInt % e->interval == 0) SpawnWaveRing(tw, e);
        if (tw->objectInt > e->duration) tw->mode = 2;
        break;
    default:
        FreeTask(t);
        ClearWaveSlot(t);
        break;
    }
}

void WaveEmitterDestructor(Task* t) {
    FreeRecord<WaveEmitterRecord>(t);
    ClearWaveSlot(t);
}

} // namespace

// Turns the speed, which must be above 0, into frame counts, truncated: speed 2 gives 4, 10, 2 and
// 30. At speed 6 the ring spacing 5 / 6 would truncate to 0 and is raised to 1.
SplashTimes SplashTimesFor(float speed) {
    auto frames = [speed](float n) { return static_cast<int32_t>(n / speed); };
    // A ring every no frames would divide by zero: one a frame is the most.
    return {frames(8.0f), frames(20.0f), AtLeastOne(frames(5.0f)), frames(60.0f)};
}

Task* EV_CreateLightningBolt(float x, float y, float z, uint16_t frames, float widthSpeed, float widthLimit) {
    Task* t = CreateTask(kTaskMotionWork | kTaskWork, kBoltTaskList, BoltExec);
    // The bolt's parameters live in the motion work; without it the task is returned before
    // anything is set up.
    if (t == nullptr || t->motionWork == nullptr) return t;
    t->display = BoltDisplay;
    TaskWork* tw = t->work;
    // An armed bolt neither draws nor counts down. It starts when its mode becomes Running, which
    // leaves time to adjust it first.
    tw->mode = BoltMode::Armed;
    tw->spareWord = frames;
    tw->workIntA = 0;
    tw->workFloatB = widthSpeed;
    tw->position = {x, y, z};
    tw->scale = {kBoltStartWidth, 0.0f, 1.0f};
    *BoltOf(t) = {kBoltPhaseStep, kBoltSpeedFactor, widthLimit};
    InitBoltStrip();
    return t;
}

// Works only while the bolt is armed; once it runs, the call is ignored. The step loses its
// fraction, so 10.9 becomes 10.
void EV_SetLightningBoltParams(Task* task, float factor, float step, float limit) {
    if (task == nullptr || task->work == nullptr || task->work->mode != BoltMode::Armed) return;
    LightningBoltWork* b = BoltOf(task);
    if (b == nullptr) return;
    b->speedFactor = factor;
    b->phaseStep = static_cast<int32_t>(step);
    b->widthLimit = limit;
}

// Replaces a master that is still running, but not its column or rings. An old column stands until
// the new master reaches its own column frame.
void EV_CreateSplashEmitter(float x, float y, float z, float speed, float size) {
    EV_FreeSplashEmitter();
    Task* t = CreateTask(kTaskWork, kSplashTaskList, SplashMasterExec);
    if (t == nullptr) return;
    t->display = SplashMasterDisplay;
    t->destructor = SplashMasterDestructor;
    t->work->workFloatA = speed;
    t->work->position = {x, y, z};
    t->work->scale = {size, size, size};
    SplashMasterTask = t;
}

// Stops further spawning only: a column and rings already started play to their end.
void EV_FreeSplashEmitter() {
    if (SplashMasterTask == nullptr) return;
    FreeTask(SplashMasterTask);
    SplashMasterTask = nullptr;
}

// The returned record stays with the task and goes with it, at the end of the duration or when the
// slot is freed or reused. The interval is raised to at least 1 only here, so a caller writing to
// the record must keep it above 0.
WaveEmitterRecord* EV_CreateWaveEmitter(float x, float y, float z, float ringSpeed, float ringScale,
                                        int32_t interval, int32_t duration, int32_t slot) {
    if (slot < 0 || slot >= kWaveEmitterCount) return nullptr;
    EV_FreeWaveEmitter(slot);
    Task* t = CreateTask(kTaskWork, kSplashTaskList, WaveEmitterExec);
    if (t == nullptr) return nullptr;
    t->display = NullFunction;
    t->destructor = WaveEmitterDestructor;
    auto* e = static_cast<WaveEmitterRecord*>(AllocMemoryZero(1, sizeof(WaveEmitterRecord)));
    if (e == nullptr) {
        FreeTask(t);
        return nullptr;
    }
    // An interval of no frames would divide by zero.
    *e = {ringSpeed, ringScale, AtLeastOne(interval), duration};
    t->work->workPtrB = e;
    t->work->position = {x, y, z};
    WaveEmitterSlots[slot] = t;
    return e;
}

// Accepts an empty slot or one out of range and does nothing. Rings already spawned are separate
// tasks and play on.
void EV_FreeWaveEmitter(int32_t slot) {
    if (slot < 0 || slot >= kWaveEmitterCount || WaveEmitterSlots[slot] == nullptr) return;
    FreeTask(WaveEmitterSlots[slot]);
    WaveEmitterSlots[slot] = nullptr;
}
