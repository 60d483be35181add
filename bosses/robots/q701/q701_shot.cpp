// Q-701's slow homing shot, the sparks of a damaged Q-701 and the dust its
// thrusters raise near the floor.
#include "bosses/robots/q701/q701.h"

#include <cmath>

#include "bosses/common/robot_body.h"
#include "bosses/common/robot_helpers.h"
#include "characters/q702/q702.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "enemies/base/enemy_base.h"
#include "objects/common/target_marker.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "objects/small_work_block.h"
#include "platform/kv/draw_state.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

namespace {

constexpr int32_t kShotLife = 420;
constexpr uint16_t kHitBit = 0x04;
constexpr Vec3 kTailPoint{3.0f, 0.0f, 0.0f}; // behind the shot, which flies toward its -x

const CollisionEntry kShotShape = {0, kShapeSphere, 0x70, 0xEA, 0x800400, {0.0f, 0.0f, 0.0f}, 2.5f, 0.0f, 0.0f, 0, {0, 0, 0}};

Q701ShotWork* ShotWork(const Task* task) { return SmallWorkRecord<Q701ShotWork>(task); }

// The shot's own turn: its yaw and, but straight up or down, its pitch.
void PushShotPose(const TaskWork* tw) {
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    const int32_t pitch = static_cast<int16_t>(tw->rotation.x);
    if (pitch != 0 && pitch != 0x4000 && pitch != -0x4000) kvRotateZ(nullptr, pitch);
}

// The other record a hit slot touched, when the slot is in use.
const CollisionInfo* Touched(const CollisionHitSlot& slot) {
    return slot.ownEntry >= 0 && slot.other != nullptr ? slot.other->collision : nullptr;
}

// Whether the shot's collision met something that ends it: anything but the
// boss, where a player's attack (kind 1) counts only when it is the shot the
// lock-on linked to this one.
bool TouchedSomethingElse(Task* task, const Q701ShotWork& w) {
    const CollisionInfo* own = task->work->collision;
    if (own == nullptr) return false;
    const Task* linkedShot = nullptr;
    if (Task* marker = GetLinkedMarker(task)) {
        if (const MarkerRecord* m = GetTargetMarkerBlock(marker)) linkedShot = m->shot;
    }
    for (const CollisionHitSlot& slot : own->hits) {
        if (slot.otherEntry < 0) break;
        const CollisionInfo* other = Touched(slot);
        if (other == nullptr || other == w.owner) continue;
        if (other->kind != 1) return true;
        if (linkedShot != nullptr && linkedShot->work == slot.other) return true;
    }
    return false;
}

} // namespace

void Q701FireShot(Task* boss, int muzzle) {
    Q701BossWork* w = Q701Work(boss);
    if (w == nullptr) return;
    CreateQ701HomingShot(&w->muzzlePoints[muzzle], &w->muzzleDirections[muzzle], boss->work->collision);
    PlaySound(153, nullptr, 0, 0);
}

Task* CreateQ701HomingShot(const Vec3* point, const Vec3* direction, CollisionInfo* owner) {
    const Q701ShotWork start = {{0.0f, 0.0f, 0.0f}, kShotLife, 0, 0, -9999.0f, owner};
    Task* task = StartRobotShot(Q701ShotExec, &kShotShape, point, direction, start);
    if (task == nullptr) return nullptr;
    ++Q701ShotCount;
    task->display = Q701ShotDisplay;
    task->destructor = Q701ShotDestructor;
    return task;
}

void Q701ShotExec(Task* task) {
    TaskWork* tw = task->work;
    Q701ShotWork* wp = ShotWork(task);
    if (wp == nullptr) return;
    Q701ShotWork& w = *wp;
    --w.life;
    if (Q701ShotCheckEnd(task)) return;
    w.blink = FlyHomingShot(task, &w.velocity, w.life, 910, 0.4f);
    Q701ShotTrail(task);
    RegisterCollision(tw);
    PlaySoundAt(154, tw, 1, 0, 2, tw->position.x, tw->position.y, tw->position.z);
    Q701ShotDisplay(task);
}

bool Q701ShotCheckEnd(Task* task) {
    TaskWork* tw = task->work;
    const Q701ShotWork& w = *ShotWork(task);
    bool end = false;
    if (Q701ShotCount < 0 || ((tw->flags & kHitBit) && GetLinkedMarker(task) != nullptr)) {
        DetachLinkedObject(task);
        end = true;
    } else {
        Vec3 push{};
        end = CheckLandWallPush(&tw->position, 2.0f, nullptr, &push) != 0 || TouchedSomethingElse(task, w) || w.life <= 0;
    }
    if (end) Q701ShotExplode(task);
    return end;
}

void Q701ShotExplode(Task* task) {
    TaskWork* tw = task->work;
    const Vec3 p = tw->position;
    SpawnSpriteFxStatic(&p, 1.0f);
    PlaySoundAtPos(158, nullptr, 1, 0, p.x, p.y, p.z);
    FreeTask(task);
}

void Q701ShotDestructor(Task* task) {
    Q701ShotWork* w = ShotWork(task);
    if (w == nullptr) return;
    if (!w->ended) {
        w->ended = 1;
        if (Q701ShotCount > 0) --Q701ShotCount;
    }
    SetSmallWorkRecord(task, nullptr);
    FreeMemory(w);
}

void Q701ShotTrail(Task* task) {
    static SpriteFxParams trail = {0.6f, -0.01f, 0.3f, 0.9f, 0.0f, {}, {}, 0.8f, 1.0f, 0.8f, 0.5f};
    SpawnShotTrail(task->work, &kTailPoint, &trail);
}

void Q701ShotDisplay(Task* task) {
    TaskWork* tw = task->work;
    Q701ShotWork* w = ShotWork(task);
    if (w == nullptr || LogicPassesLeft != 0 || Q701Data.shot == nullptr) return;
    w->shadow = DrawDropShadow(tw, 1.0f);
    SetTexlist(Q701Data.texlist);
    PushShotPose(tw);
    DrawObject(Q701Data.shot);
    if (w->blink && Q701Data.glow != nullptr) {
        SaveDrawControl();
        SaveAttrMasks();
        kvSetDrawControl(kvDrawControl | 0x14u);
        SetMaterial(1.0f, 1.0f, 1.0f, 1.0f);
        SetAttrMaskBits(0x200000, 0x2000000);
        DrawObject(Q701Data.glow);
        RestoreAttrMasks();
        RestoreDrawControl();
        ResetMaterial();
    }
    kvPopMatrix1();
}

// ---- sparks and dust ----

Task* CreateQ701SparkTask(const Vec3* point) {
    Task* task = CreateTask(kTaskWork, 4, Q701SparkTaskExec);
    if (task == nullptr || task->work == nullptr) return nullptr;
    task->work->workIntA = 60;
    task->work->workPtrB = const_cast<Vec3*>(point);
    PlaySound(156, nullptr, 0, 0);
    return task;
}

void Q701SparkTaskExec(Task* task) {
    TaskWork* tw = task->work;
    if (tw->workIntA-- == 1) {
        FreeTask(task);
        return;
    }
    if (LogicPassesLeft != 0 || Random01() >= 0.5f) return;
    const Vec3& at = *static_cast<const Vec3*>(tw->workPtrB);
    const Vec3 p{at.x + Random01() * 10.0f - 5.0f, at.y + Random01() * 10.0f - 5.0f, at.z + Random01() * 10.0f - 5.0f};
    SpawnSpriteFxFlat(&p, 1.0f);
}

void Q701DustFx(TaskWork* work, float floor) {
    static SpriteFxParams dust = {0.5f, 0.01f, 0.3f, 0.9f, 0.0f, {}, {}, 0.7f, 0.8f, 0.7f, 0.6f};
    const float h = work->position.y - floor;
    if (!(h > 0.0f && h < 30.0f)) return;
    const float a = Random01() * 6.2831855f;
    const float r = 7.0f + 3.0f * Random01();
    const float spread = (21.0f - h) / 8.0f;
    dust.size = 0.5f + 0.1f * (21.0f - h) / 4.0f;
    dust.position = {work->position.x + std::cos(a) * r, floor + 1.5f, work->position.z + std::sin(a) * r};
    dust.velocity = {(Random01() * 2.0f - 1.0f) * spread, 0.0f, (Random01() * 2.0f - 1.0f) * spread};
    SpawnSpriteFxSpinB(&dust);
}
