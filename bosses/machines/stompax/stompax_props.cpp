// The arena's breakable props, which burst when a stamp's shock wave
// reaches them, their shards, and the timed flash: the growing and fading
// blast sphere of shells, bombs and props.
#include "bosses/machines/stompax/stompax.h"

#include <cmath>
#include <initializer_list>

#include "bosses/common/boss_helpers.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/object_descriptors.h"
#include "objects/small_work_block.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"

namespace {

// A prop's place and its yaw, in units of 65536 to a full turn: 16384 is a quarter turn and 49152
// three quarters.
struct PropRecord {
    Vec3 position;
    int32_t yaw;
};
constexpr PropRecord kProps[3] = {
    {{-505.0f, -2.5f, 1110.0f}, 16384},
    {{-505.0f, -2.5f, 1295.0f}, 16384},
    {{-384.0f, -2.5f, 1168.0f}, 49152},
};

// The modes run in this order and do not go back. Counting from the pass that notices the wave,
// the prop waits 30 passes, flashes on the 31st and breaks into shards on the 61st, when its task
// is freed.
enum PropMode : int8_t { kPropStart, kPropStanding, kPropStruck, kPropFlash, kPropBursting };
constexpr int32_t kPropSound = 475;
constexpr float kGravity = 0.027222224f;

// The box stands on the prop's place; the sphere is its middle.
const CollisionEntry kPropShapes[2] = {
    {0, kShapeBox, 0x77, 0xE0, 0x400, {0.0f, 15.0f, 0.0f}, 25.0f, 15.0f, 10.0f, 0, {0, 0, 0}},
    {0, kShapeSphere, 0x14, 0xE0, 0x400, {0.0f, 15.0f, 0.0f}, 10.0f, 0.0f, 0.0f, 0, {0, 0, 0}},
};
// The radius starts at zero; UpdateFlashBlast writes the growing size into the flash's collision
// entry.
const CollisionEntry kBlastShape = {0, kShapeSphere, 0x01, 0xA3, 0x400, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0f, 0, {0, 0, 0}};

// Lives in the shard task's extWork, so the task must be created with kTaskExtWork. Velocity and
// spin are steps per pass.
struct ShardWork {
    Vec3 velocity;
    int32_t spin[3];
    int32_t number;
    float fade;
};

// The slot is emptied before the memory is freed, so nothing later in the teardown finds a
// dangling record there.
void FlashDestructor(Task* task) {
    if (auto* w = SmallWorkRecord<TimedFlashWork>(task)) {
        SetSmallWorkRecord(task, nullptr);
        FreeMemory(w);
    }
}

// A stamp's shock wave breaks a prop. The wave registers as kind 2, which
// the check pass never pairs with the props' kind 5, so beside the hit query
// the prop measures the live waves' cylinders against its sphere itself.
bool ReachedByShockWave(TaskWork* tw) {
    if (GetHitWorkOfKind2(tw) != nullptr) return true;
    for (Task* t = TaskListHeads[3]; t != nullptr; t = t->next) {
        // Props and shards share list 3 with the waves, so the exec pointer picks the waves out. A
        // wave still in mode 0 does not count yet.
        if (t->exec != LegShockWaveExec || t->work == nullptr || t->work->mode == 0) continue;
        const CollisionInfo* c = t->work->collision;
        if (c == nullptr || c->entryCount == 0) continue;
        // The test compares circles seen from above and ignores height. A wave of radius 50
        // reaches a prop up to 60 units away, because the prop's sphere adds 10.
        const float reach = c->entries[0].a + kPropShapes[1].a;
        if (std::hypot(t->work->position.x - tw->position.x, t->work->position.z - tw->position.z) <= reach) return true;
    }
    return false;
}

void DrawProp(const TaskWork* tw) {
    if (LogicPassesLeft != 0 || StompaxData.prop == nullptr) return;
    SetTexlist(StompaxData.texlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    DrawObject(StompaxData.prop);
    kvPopMatrix1();
}

} // namespace

// ---- StompaxProp: the arena's props ----

void SpawnStompaxProps() {
    for (const PropRecord& r : kProps) CreateStompaxProp(&r.position, r.yaw);
}

Task* CreateStompaxProp(const Vec3* position, int32_t yaw) {
    Task* t = CreateTask(kTaskWork, 3, StompaxPropExec);
    if (t == nullptr || t->work == nullptr) return nullptr;
    t->work->position = *position;
    t->work->rotation.y = yaw;
    InitCollision(t, kPropShapes, 2, 5);
    if (t->work->collision != nullptr) t->work->collision->radius = 40.0f;
    t->destructor = StopOwnedSoundsOnDelete;
    return t;
}

// Modes that break out of the switch share the tail, which registers the collision and draws, so
// the prop stays in place through the delay and the flash. The last step returns instead, because
// its work is gone by then.
void StompaxPropExec(Task* task) {
    TaskWork* tw = task->work;
    switch (tw->mode) {
    case kPropStart:
        tw->mode = kPropStanding;
        break;
    case kPropStanding:
        // Only a stamp's shock wave breaks it.
        if (ReachedByShockWave(tw)) {
            tw->workIntA = 30;
            tw->mode = kPropStruck;
        }
        break;
    case kPropStruck:
        if (--tw->workIntA <= 0) tw->mode = kPropFlash;
        break;
    case kPropFlash: {
        TimedFlashParams params{};
        params.position = &tw->position.x;
        // The flash runs to count 60 but the prop is freed 30 passes after this one, so the flash
        // must hold its own copy of the position. The follow flag is what makes TimedFlashExec
        // register the blast's collision.
        params.flags = kFlashCopyPosition | kFlashFollow;
        params.growthEnd = 20;
        params.fadeStart = 40;
        params.end = 60;
        params.fullSize = 25.0f;
        CreateTimedFlashEffect(&params);
        PlaySoundEx(kPropSound, tw, 1, 64, 120, tw);
        tw->workIntA = 30;
        tw->mode = kPropBursting;
        break;
    }
    case kPropBursting:
        if (--tw->workIntA <= 0) {
            // The shards read their place from this task's work and the sounds are looked up by
            // it, so both steps must come before FreeTask.
            BreakStompaxProp(task);
            StopSoundsBoundToWork(tw);
            FreeTask(task);
            return;
        }
        break;
    default:
        break;
    }
    if (CollisionInfo* c = tw->collision; c != nullptr && c->entryCount > 1) c->entries[1].a = 10.0f;
    RegisterCollision(tw);
    DrawProp(tw);
}

void BreakStompaxProp(Task* task) {
    const Vec3& at = task->work->position;
    for (int k = 0; k < 6; ++k) {
        Task* t = CreateTask(kTaskWork | kTaskExtWork, 3, StompaxPropShardExec);
        // A failed creation ends the loop, so a prop may burst into fewer than six shards.
        if (t == nullptr || t->work == nullptr || t->extWork == nullptr) return;
        t->work->position = {at.x + (Random01() * 2.0f - 1.0f) * 5.0f, at.y + (Random01() * 2.0f - 1.0f) * 5.0f,
                             at.z + (Random01() * 2.0f - 1.0f) * 5.0f};
        ShardWork& s = *t->extWork->As<ShardWork>();
        s.velocity = {Random01() * 2.0f - 1.0f, Random01() * 2.0f, Random01() * 2.0f - 1.0f};
        // 182 of 65536 units is about one degree, the largest turn per pass on each axis.
        for (int32_t& spin : s.spin) spin = static_cast<int32_t>(Random01() * 182.0f);
        s.number = k;
        s.fade = 1.0f;
    }
}

void StompaxPropShardExec(Task* task) {
    TaskWork* tw = task->work;
    ShardWork& s = *task->extWork->As<ShardWork>();
    tw->position = {tw->position.x + s.velocity.x, tw->position.y + s.velocity.y, tw->position.z + s.velocity.z};
    s.velocity.y -= kGravity;
    // The floor is at y 0. A shard landing at speed -1 leaves it at 0.8, so the bounces die down.
    if (tw->position.y < 0.0f) {
        tw->position.y = 0.0f;
        s.velocity.y = std::fabs(s.velocity.y) * 0.8f;
    }
    tw->rotation.x += s.spin[0];
    tw->rotation.y += s.spin[1];
    tw->rotation.z += s.spin[2];
    s.fade -= 0.007f;
    // Falling from 1 to -1 in steps of 0.007 gives a shard a life of about 286 passes.
    if (s.fade <= -1.0f) {
        FreeTask(task);
        return;
    }
    ObjectNode* model = StompaxData.shards[s.number % 6];
    // Movement and ageing are done by now, so a pass that draws nothing still counts.
    if (LogicPassesLeft != 0 || model == nullptr) return;
    SetTexlist(StompaxData.texlist);
    // The glow state is undone after the shard: left on, it turned every
    // later draw of the pass (the floor, the machine) to flat black.
    SaveDrawState();
    SetGlowDrawState(s.fade);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateXYZ(nullptr, tw->rotation.x, tw->rotation.y, tw->rotation.z);
    DrawObject(model);
    kvPopMatrix1();
    RestoreDrawState();
}

// ---- the timed flash ----

Task* CreateTimedFlashEffect(const TimedFlashParams* params) {
    Task* t = CreateTask(kTaskWork | kTaskSmallWork, 4, TimedFlashExec);
    if (t == nullptr || t->work == nullptr) return nullptr;
    auto* w = static_cast<TimedFlashWork*>(AllocMemoryZero(1, sizeof(TimedFlashWork)));
    if (w == nullptr) {
        DestroyTask(t);
        return nullptr;
    }
    SetSmallWorkRecord(t, w);
    t->display = FlashBlastDisplay;
    t->destructor = FlashDestructor;
    // The parameters are copied whole, since the caller's struct may be a local, as in
    // StompaxPropExec.
    w->params = *params;
    w->alpha = 1.0f;
    w->position = params->position;
    if (params->flags & kFlashCopyPosition) {
        if (params->position != nullptr) w->copied = {params->position[0], params->position[1], params->position[2]};
        // From here the pointer leads into the flash's own record. With a null source the copy
        // keeps its zeros and the flash sits at the origin.
        w->position = &w->copied.x;
    }
    if (w->position != nullptr) t->work->position = {w->position[0], w->position[1], w->position[2]};
    InitCollision(t, &kBlastShape, 1, 3);
    return t;
}

void TimedFlashExec(Task* task) {
    TaskWork* tw = task->work;
    auto* w = SmallWorkRecord<TimedFlashWork>(task);
    if (w == nullptr) return;
    ++w->count;
    // Both ends must be reached, so the later of the two decides the flash's life.
    if (w->count >= w->params.pulseEnd && w->count >= w->params.end) {
        FreeTask(task);
        return;
    }
    if ((w->params.flags & kFlashFollow) && w->position != nullptr) {
        tw->position = {w->position[0], w->position[1], w->position[2]};
        RegisterCollision(tw);
    }
    UpdateFlashBlast(task);
    FlashBlastDisplay(task);
}

void UpdateFlashBlast(Task* task) {
    auto* w = SmallWorkRecord<TimedFlashWork>(task);
    const TimedFlashParams& p = w->params;
    if (w->count < p.growthStart) return;
    // With growthStart 0, growthEnd 20 and fullSize 25, counts 1 to 20 each add 1.25 and reach 25.
    // An empty span adds the full size in one step.
    if (w->count <= p.growthEnd) {
        const int32_t span = p.growthEnd - p.growthStart;
        const float growth = span > 0 ? p.fullSize / static_cast<float>(span) : p.fullSize;
        w->size += growth;
        w->sizeSpeed = growth;
        // The hit radius follows the size only during growth; afterwards it keeps its last value
        // while the drawn sphere coasts on.
        if (CollisionInfo* c = task->work->collision; c != nullptr && c->entryCount > 0) c->entries[0].a = w->size;
    } else {
        // The last growth step carries over and loses 5% a pass. In the prop's case the size
        // drifts from 25 to about 41 by count 40.
        w->size += w->sizeSpeed;
        w->sizeSpeed *= 0.95f;
    }
    if (w->count > p.fadeStart) {
        w->size *= 0.995f;
        const int32_t span = p.end - p.fadeStart;
        // Fades in a straight line: with fadeStart 40 and end 60, count 50 gives 0.5.
        w->alpha = span > 0 ? 1.0f - static_cast<float>(w->count - p.fadeStart) / static_cast<float>(span) : 0.0f;
    }
}

void FlashBlastDisplay(Task* task) {
    auto* w = SmallWorkRecord<TimedFlashWork>(task);
    if (LogicPassesLeft != 0 || w == nullptr || StompaxData.blast == nullptr) return;
    const Vec3& at = task->work->position;
    // The factor is 1/63, so a size of 63 draws the model at its own scale.
    const float scale = w->size * 0.015873017f;
    SetTexlist(StompaxData.effectTexlist);
    SaveDrawControl();
    SaveAttrMasks();
    SetDrawControlBits(0x14);
    SetMaterial(w->alpha, w->alpha, w->alpha, w->alpha);
    SetAttrMaskBits(0, 0x2000000u);
    // The model is drawn twice, the second time mirrored top to bottom about the blast's centre.
    for (float mirror : {1.0f, -1.0f}) {
        kvPushMatrix(nullptr);
        kvTranslate(nullptr, at.x, at.y, at.z);
        kvScale(nullptr, scale, scale * mirror, scale);
        DrawObject(StompaxData.blast);
        kvPopMatrix1();
    }
    RestoreAttrMasks();
    RestoreDrawControl();
    ResetMaterial();
}
