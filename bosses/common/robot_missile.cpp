// The hover robots' homing missiles, the smoke and sparks of a damaged robot
// and the dust its jet raises near the floor.
#include "bosses/common/hover_robot.h"

#include <algorithm>
#include <cmath>

#include "bosses/common/robot_body.h"
#include "bosses/common/robot_helpers.h"
#include "bosses/robots/q701/q701.h"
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
#include "platform/kv/mesh_draw.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

namespace {

// The same collision bit that RobotTakeStrike tests on a robot's body.
constexpr uint16_t kHitBit = 0x04;

const CollisionEntry kMissileShape = {0, kShapeSphere, 0x70, 0xEA, 0x800400, {0.0f, 0.0f, 0.0f}, 2.5f, 0.0f, 0.0f, 0, {0, 0, 0}};

RobotMissileWork* MissileOf(const Task* task) { return SmallWorkRecord<RobotMissileWork>(task); }

// The other record a hit slot touched, when the slot is in use.
const CollisionInfo* Touched(const CollisionHitSlot& slot) {
    // A null result covers both an unused slot and a partner without collision, so callers need
    // one test.
    return slot.ownEntry >= 0 && slot.other != nullptr ? slot.other->collision : nullptr;
}

// Whether the missile's collision met something that ends it: anything but
// its robot, where a player's attack (kind 1) counts only when it is the shot
// flying for the marker the lock-on put on this missile.
bool TouchedSomethingElse(Task* task, const RobotMissileWork& w) {
    const CollisionInfo* own = task->work->collision;
    if (own == nullptr) return false;
    Task* marker = GetLinkedMarker(task);
    const Task* linkedShot = marker != nullptr ? GetTaskFreeWorkWord5(marker) : nullptr;
    for (const CollisionHitSlot& slot : own->hits) {
        // The search stops at the first empty slot, so it relies on used slots coming first.
        if (slot.otherEntry < 0) break;
        const CollisionInfo* other = Touched(slot);
        // The missile starts at its robot's muzzle, so contact with the owner's collision must not
        // end it.
        if (other == nullptr || other == w.owner) continue;
        if (other->kind != 1) return true;
        if (linkedShot != nullptr && linkedShot->work == slot.other) return true;
    }
    return false;
}

} // namespace

void ExplodeRobotMissile(Task* task) { SpawnQ703Explosion(task, 0.5f); }

// `arm` picks the muzzle point and its direction together and must be a valid index for both. The
// robot's collision goes along as the owner that TouchedSomethingElse ignores.
void FireRobotMissile(Task* boss, int arm) {
    HoverRobotWork* w = HoverRobotOf(boss);
    if (w == nullptr) return;
    w->kind->createMissile(&w->muzzlePoints[arm], &w->muzzleDirections[arm], boss->work->collision);
    if (w->kind->fireSoundFollows) PlaySoundEx(153, nullptr, 0, 0, 120, boss->work);
    else PlaySound(153, nullptr, 0, 0);
}

Task* CreateRobotMissile(const HoverRobotKind* kind, const Vec3* point, const Vec3* direction, CollisionInfo* owner) {
    // The velocity starts at zero; the missile gains its speed from the pushes FlyHomingShot adds
    // along its yaw.
    const RobotMissileWork start = {{0.0f, 0.0f, 0.0f}, kind->missileLife, 0, 0, -9999.0f, owner, kind};
    Task* task = StartRobotShot(RobotMissileExec, &kMissileShape, point, direction, start);
    if (task == nullptr) return nullptr;
    // Counted only once the shot exists, and the destructor is attached after that, so a failed
    // start cannot lower the count for a missile that was never added.
    ++*kind->missileCount;
    task->display = RobotMissileDisplay;
    task->destructor = RobotMissileEnd;
    return task;
}

void RobotMissileExec(Task* task) {
    TaskWork* tw = task->work;
    RobotMissileWork* wp = MissileOf(task);
    if (wp == nullptr) return;
    RobotMissileWork& w = *wp;
    // The life drops before the end check, so a missile given 200 passes flies 199 times and
    // explodes on the 200th.
    --w.life;
    // The explosion can free the task together with its record, so nothing after a true result may
    // touch either.
    if (RobotMissileCheckEnd(task)) return;
    // The blink is worked out here from the lowered life and kept in the record for
    // RobotMissileDisplay.
    w.blink = FlyHomingShot(task, &w.velocity, w.life, w.kind->missileTurn, w.kind->missilePush);
    RobotMissileTrail(task);
    RegisterCollision(tw);
    w.kind->runningSound(task, 154);
    if (task->display != nullptr) task->display(task);
}

bool RobotMissileCheckEnd(Task* task) {
    TaskWork* tw = task->work;
    const RobotMissileWork& w = *MissileOf(task);
    // A negative count is a signal to the whole kind: each of its missiles explodes on its next
    // check. A hit counts only while a lock-on marker is linked.
    if (*w.kind->missileCount < 0 || ((tw->flags & kHitBit) && GetLinkedMarker(task) != nullptr)) {
        // The marker is let go first, because the explosion may free the task it is linked to.
        DetachLinkedObject(task);
        w.kind->explodeMissile(task);
        return true;
    }
    Vec3 push{};
    // Any one of a wall within 2, a foreign contact or a spent life is enough. No floor height is
    // needed, hence the null.
    if (CheckLandWallPush(&tw->position, 2.0f, nullptr, &push) != 0 || TouchedSomethingElse(task, w) || w.life <= 0) {
        w.kind->explodeMissile(task);
        return true;
    }
    return false;
}

void RobotMissileEnd(Task* task) {
    RobotMissileWork* w = MissileOf(task);
    if (w == nullptr) return;
    // The flag lets a missile leave the count once. The test below keeps the count from dropping
    // under zero and leaves a negative signal as it is.
    if (w->counted == 0) {
        w->counted = 1;
        if (*w->kind->missileCount >= 1) --*w->kind->missileCount;
    }
    // Cleared before the memory is freed, so MissileOf returns null instead of a dead record.
    SetSmallWorkRecord(task, nullptr);
    FreeMemory(w);
}

void RobotMissileTrail(Task* task) {
    const RobotMissileWork* w = MissileOf(task);
    if (w == nullptr) return;
    // The kind's trail description is shared by its missiles; SpawnShotTrail overwrites its
    // position for each puff.
    SpawnShotTrail(task->work, &w->kind->missileTail, w->kind->missileTrail);
}

void RobotMissileDisplay(Task* task) {
    TaskWork* tw = task->work;
    RobotMissileWork* w = MissileOf(task);
    if (w == nullptr || LogicPassesLeft != 0) return;
    const HoverRobotModels* m = w->kind->models;
    if (m->missile == nullptr) return;
    w->shadow = DrawDropShadow(tw, 1.0f);
    SetTexlist(*m->texlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    // The model is turned a quarter turn from the flight's frame, so 16384 is taken off the yaw
    // and added to the pitch, which then turns about X. A sum of zero needs no turn and is
    // skipped.
    if (tw->rotation.y - 16384 != 0) kvRotateY(nullptr, tw->rotation.y - 16384);
    if (tw->rotation.x + 16384 != 0) kvRotateX(nullptr, tw->rotation.x + 16384);
    if (w->blink == 0) {
        DrawObject(m->missile);
    } else {
        // Flat white while it blinks out.
        SaveDrawControl();
        SaveAttrMasks();
        kvSetDrawControl(20);
        SetMaterial(0.0f, 1.0f, 1.0f, 1.0f);
        SetAttrMaskBits(0x200000, 0x2000000);
        kvDrawObject(m->missile);
        // The draw control is put back to 0 before the saved states are restored in the reverse
        // order of saving.
        kvSetDrawControl(0);
        RestoreAttrMasks();
        RestoreDrawControl();
        ResetMaterial();
    }
    kvPopMatrix1();
}

// ---- smoke, sparks and dust ----

void SpawnRobotSmoke(Task* boss) {
    const HoverRobotWork* w = HoverRobotOf(boss);
    if (w == nullptr) return;
    // One description for both points: the sprites keep reading it.
    SpriteFxParams* smoke = w->kind->smoke;
    for (const Vec3& at : w->exhaustPoints) {
        smoke->position = at;
        SpawnSpriteFxSpinFromDesc(smoke);
    }
}

void RobotSparkTimer(Task* boss) {
    HoverRobotWork* w = HoverRobotOf(boss);
    // The random draw is made on every 90th pass only, so a robot gets at most one spark per 90
    // passes; a larger sparkBelow makes it likelier.
    if (w == nullptr || w->passCounter % 90 != 0) return;
    if (crt_rand() < w->kind->sparkBelow) CreateQ701SparkTask(&w->sparkPoint);
}

void RobotJetDust(TaskWork* boss, float floor) {
    // One description serves all robots: size, position and velocity are rewritten for each puff,
    // while the other values stay as set here.
    static SpriteFxParams dust = {1.0f, 0.01f, 0.3f, 0.9f, 0.0f, {}, {}, 0.7f, 0.8f, 0.7f, 0.6f};
    const float h = boss->position.y - floor;
    if (!(h > 0.0f && h < 30.0f)) return;
    const int32_t a = static_cast<int32_t>(Random01() * 65536.0f);
    // Lower flight raises wider, larger dust: close to the floor the spread nears 5.25 and the
    // size 1.025, and at height 21 they are 0 and 0.5. Above 21 the spread turns negative, which
    // only flips the random drift and shrinks the puff further.
    const float spread = (21.0f - h) * 0.25f;
    dust.size = spread * 0.1f + 0.5f;
    // The puff appears 1.5 above the floor, on a circle of radius 7 whose centre lies 10 from the
    // robot, placed by its yaw.
    dust.position = {boss->position.x + kvCos(a) * 7.0f - kvCos(boss->rotation.y) * 10.0f, floor + 1.5f,
                     boss->position.z + kvSin(a) * 7.0f - kvSin(boss->rotation.y) * 10.0f};
    dust.velocity = {(Random01() - 0.5f) * spread, 0.0f, (Random01() - 0.5f) * spread};
    SpawnSpriteFxSpinB(&dust);
}
