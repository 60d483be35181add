// Q-701's slow homing shot (the hover robots' missile with its own blast and
// drawing), the sparks of a damaged robot and the dust its thrusters raise
// near the floor.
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

RobotMissileWork* ShotWork(const Task* task) { return SmallWorkRecord<RobotMissileWork>(task); }

// The shot's own turn: its yaw and, but straight up or down, its pitch.
void PushShotPose(const TaskWork* tw) {
    // Leaves the matrix pushed; the caller has to pop it after drawing.
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y != 0) kvRotateY(nullptr, tw->rotation.y);
    // The cast folds the angle into a signed 16-bit range, so 0xC000 becomes -0x4000 and the test
    // below catches both vertical directions.
    const int32_t pitch = static_cast<int16_t>(tw->rotation.x);
    if (pitch != 0 && pitch != 0x4000 && pitch != -0x4000) kvRotateZ(nullptr, pitch);
}

} // namespace

void Q701FireShot(Task* boss, int muzzle) { FireRobotMissile(boss, muzzle); }

// The core builds the missile from Q701Kind and this swaps in the fight's own three routines. The
// core gets this function as Q701Kind.createMissile.
Task* CreateQ701HomingShot(const Vec3* point, const Vec3* direction, CollisionInfo* owner) {
    Task* task = CreateRobotMissile(&Q701Kind, point, direction, owner);
    if (task == nullptr) return nullptr;
    task->exec = Q701ShotExec;
    task->display = Q701ShotDisplay;
    task->destructor = Q701ShotDestructor;
    return task;
}

void Q701ShotExec(Task* task) { RobotMissileExec(task); }
bool Q701ShotCheckEnd(Task* task) { return RobotMissileCheckEnd(task); }
void Q701ShotDestructor(Task* task) { RobotMissileEnd(task); }
void Q701ShotTrail(Task* task) { RobotMissileTrail(task); }

void Q701ShotExplode(Task* task) {
    TaskWork* tw = task->work;
    // A copy, so the burst and the sound do not depend on the task's work. Freeing comes last, and
    // nothing may touch the task after it.
    const Vec3 p = tw->position;
    SpawnSpriteFxStatic(&p, 1.0f);
    PlaySoundAtPos(158, nullptr, 1, 0, p.x, p.y, p.z);
    FreeTask(task);
}

void Q701ShotDisplay(Task* task) {
    TaskWork* tw = task->work;
    RobotMissileWork* w = ShotWork(task);
    if (w == nullptr || LogicPassesLeft != 0 || Q701Data.shot == nullptr) return;
    // The shadow's result is kept in the shot's record and renewed on every drawn pass.
    w->shadow = DrawDropShadow(tw, 1.0f);
    SetTexlist(Q701Data.texlist);
    PushShotPose(tw);
    DrawObject(Q701Data.shot);
    // The glow is drawn over the shot in the same pose. Its draw settings are saved first and
    // restored in reverse order, while the pop below serves both cases.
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
    // The pointer is kept and not the point, so the sparks follow a moving robot. The point must
    // stay valid for the task's whole life. The cast only fits the field's type; the point is
    // never written.
    task->work->workPtrB = const_cast<Vec3*>(point);
    PlaySound(156, nullptr, 0, 0);
    return task;
}

void Q701SparkTaskExec(Task* task) {
    TaskWork* tw = task->work;
    // The old value is tested: from 60, the first 59 calls may spark and the 60th frees the task.
    // A start of 0 would step past the test.
    if (tw->workIntA-- == 1) {
        FreeTask(task);
        return;
    }
    // About half of the drawn passes give a spark, each up to 5 from the point on every axis.
    if (LogicPassesLeft != 0 || Random01() >= 0.5f) return;
    const Vec3& at = *static_cast<const Vec3*>(tw->workPtrB);
    const Vec3 p{at.x + Random01() * 10.0f - 5.0f, at.y + Random01() * 10.0f - 5.0f, at.z + Random01() * 10.0f - 5.0f};
    SpawnSpriteFxFlat(&p, 1.0f);
}

void Q701DustFx(TaskWork* work, float floor) {
    // One shared record: size, position and velocity are rewritten before each spawn, and the
    // other values stay as set here.
    static SpriteFxParams dust = {0.5f, 0.01f, 0.3f, 0.9f, 0.0f, {}, {}, 0.7f, 0.8f, 0.7f, 0.6f};
    const float h = work->position.y - floor;
    // Written as a negated range so that a height that is not a number is refused too.
    if (!(h > 0.0f && h < 30.0f)) return;
    // A full turn in radians, as std::cos and std::sin need, not in the 16-bit angles used for
    // rotations.
    const float a = Random01() * 6.2831855f;
    const float r = 7.0f + 3.0f * Random01();
    // Dust is wider and larger near the floor: at height 5 the spread is 2 and the size 0.9, at 21
    // they are 0 and 0.5. Above 21 the spread turns negative, which only mirrors an even random
    // range, and the size stays positive up to the limit of 30.
    const float spread = (21.0f - h) / 8.0f;
    dust.size = 0.5f + 0.1f * (21.0f - h) / 4.0f;
    dust.position = {work->position.x + std::cos(a) * r, floor + 1.5f, work->position.z + std::sin(a) * r};
    dust.velocity = {(Random01() * 2.0f - 1.0f) * spread, 0.0f, (Random01() * 2.0f - 1.0f) * spread};
    SpawnSpriteFxSpinB(&dust);
}
