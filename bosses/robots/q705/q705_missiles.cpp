// Q-705's missiles: held while their cannon slides them out, launched with
// their fins unfolding, then homing on the player until they hit it, are
// shot down, burn out or the machine is beaten.
#include <algorithm>
#include <cmath>

#include "bosses/common/robot_helpers.h"
#include "bosses/robots/homing_missiles.h"
#include "bosses/robots/q705/q705.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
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

// Runs one missile through three exec functions: held in its cannon, launched while the fins open,
// then homing. The boss creates it with pointers into a cannon slot and launches it; from then on
// it lives by itself until its end check makes it explode. The count below is shared with the
// boss, which uses it to limit loading and sets it to -1 when beaten. A missile adds itself on
// creation and takes itself off in its destructor.
int32_t Q705MissileCount = 0;

namespace {

const CollisionEntry kMissileShape = {0, kShapeSphere, 0x70, 0xEA, 0x800400, {0.0f, 0.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, {0, 0, 0}};

// Needs a record on the task; CreateQ705Missile hands out no missile without one.
Q705MissileWork& M(const Task* task) { return *Q705MissileWorkOf(task); }

// The negated angle of a direction, 65536 to a turn: pointing to +z gives -16384.
int32_t YawOf(const Vec3* d) { return -static_cast<int32_t>(std::atan2(d->z, d->x) * 65536.0f / 6.2831855f); }

// True when the missile ended this pass.
bool Q705MissileCheckEnd(Task* task) {
    // Any result but None explodes and frees the missile, so a caller that gets true must leave
    // the task alone.
    if (HomingMissileEnd(task, Q705MissileCount, M(task).life) == MissileEnd::None) return false;
    Q705MissileExplode(task);
    return true;
}

void Roll(Task* task) {
    Q705MissileWork& m = M(task);
    // Closes 6% of the gap to 1456 each pass: 0, 87, 169 and so on. The cast drops the fraction,
    // so the speed settles at 1440, nearly 8 degrees a pass.
    m.rollSpeed = static_cast<int32_t>(static_cast<float>(m.rollSpeed) + static_cast<float>(1456 - m.rollSpeed) * 0.06f);
    task->work->rotation.z += m.rollSpeed;
}

void Q705MissileHeight(Task* task) {
    Q705MissileWork& m = M(task);
    float target = 0.0f;
    // Without a target height the vertical speed stays as it was.
    if (!HomingMissileTargetHeight(&target)) return;
    const float d = target - task->work->position.y;
    // Within 0.1 of the height the climb is damped. Otherwise it gains a thousandth of the gap:
    // 100 units below the target and at rest, the missile gets 0.1, and the clamp holds it to 0.7.
    if (std::fabs(d) < 0.1f) m.velocity.y *= 0.7f;
    else m.velocity.y += (d - m.velocity.y) * 0.001f;
    m.velocity.y = std::clamp(m.velocity.y, -0.7f, 0.7f);
}

void Q705MissileTrail(Task* task) { SpawnHomingMissileTrail(task->work); }

} // namespace

Q705MissileWork* Q705MissileWorkOf(const Task* task) { return SmallWorkRecord<Q705MissileWork>(task); }

void Q705MissileExplode(Task* task) {
    SpawnSpriteFxStatic(&task->work->position, 0.5f);
    FreeTask(task);
    PlaySoundEx(158, nullptr, 0, 0, 120, task->work);
}

// Both pointers must stay valid while the missile is held, since Q705MissileHeldExec reads them
// each pass. On failure it returns null with the count unchanged.
Task* CreateQ705Missile(const Vec3* point, const Vec3* direction) {
    Task* task = CreateTask(kTaskWork | kTaskSmallWork, 3, Q705MissileHeldExec);
    if (task == nullptr) return nullptr;
    auto* m = static_cast<Q705MissileWork*>(AllocMemoryZero(1, sizeof(Q705MissileWork)));
    if (m == nullptr || task->work == nullptr || task->smallWork == nullptr) {
        if (m != nullptr) FreeMemory(m);
        FreeTask(task);
        return nullptr;
    }
    InitCollision(task, &kMissileShape, 1, 3);
    AllocEnemyWork(task, task->work);
    m->point = point;
    m->direction = direction;
    // Passes of homing flight; the time spent held or launching doesn't use it up.
    m->life = 480;
    m->shadowHeight = -9999.0f;
    SetSmallWorkRecord(task, m);
    task->work->position = *point;
    task->work->rotation = {0, YawOf(direction), 0};
    ++Q705MissileCount;
    task->display = Q705MissileDisplay;
    task->destructor = Q705MissileEnd;
    return task;
}

// Pushes the missile off along its present heading. The change of exec also ends its use of the
// slot's pointers, so the cannon may reuse or lose its slot.
void LaunchQ705Missile(Task* missile) {
    if (missile == nullptr || Q705MissileWorkOf(missile) == nullptr) return;
    TaskWork* tw = missile->work;
    const int32_t rotation[3] = {tw->rotation.x, tw->rotation.y, tw->rotation.z};
    MoveForwardXZ(2.5f, &M(missile).velocity, rotation);
    missile->exec = Q705MissileLaunchExec;
    PlaySoundEx(153, nullptr, 0, 0, 120, tw);
}

// Follows the cannon's slide. It doesn't register the missile's collision; that begins with the
// launch.
void Q705MissileHeldExec(Task* task) {
    Q705MissileWork& m = M(task);
    task->work->position = *m.point;
    task->work->rotation.y = YawOf(m.direction);
    Q705MissileDisplay(task);
}

void Q705MissileLaunchExec(Task* task) {
    Q705MissileWork& m = M(task);
    TaskWork* tw = task->work;
    m.motionFrame += 0.5f;
    // Half a frame a pass opens the fins in 18 passes. The rest of this pass still runs as launch,
    // and homing starts with the next.
    if (m.motionFrame >= 9.0f) {
        m.motionFrame = 9.0f;
        task->exec = Q705MissileExec;
    }
    tw->position = {tw->position.x + m.velocity.x, tw->position.y + m.velocity.y, tw->position.z + m.velocity.z};
    // The push fades to about 27% over those 18 passes, so 2.5 drops to near 0.7 before homing
    // begins.
    m.velocity.x *= 0.93f;
    m.velocity.z *= 0.93f;
    Roll(task);
    PlaySoundAtTask(154, task, 1, 0, 4, tw);
    RegisterCollision(tw);
    Q705MissileDisplay(task);
}

void Q705MissileExec(Task* task) {
    Q705MissileWork& m = M(task);
    TaskWork* tw = task->work;
    --m.life;
    if (Q705MissileCheckEnd(task)) return;
    if (const TaskWork* p = PlayerTaskWorks[0]) {
        const Vec3 d{p->position.x - tw->position.x, 0.0f, p->position.z - tw->position.z};
        // Turns at most 218 units, about 1.2 degrees, a pass. A half turn takes some 150 passes,
        // which is what lets a player slip round it.
        tw->rotation.y += std::clamp(AngleDiff(tw->rotation.y, YawOf(&d)), -218, 218);
    }
    Q705MissileHeight(task);
    const int32_t rotation[3] = {tw->rotation.x, tw->rotation.y, tw->rotation.z};
    MoveForwardXZ(0.1f, &m.velocity, rotation);
    Vec3& v = m.velocity;
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Scales the whole vector back to 1.2, so the cap keeps the direction of flight.
    if (speed > 1.2f) v = {v.x / speed * 1.2f, v.y / speed * 1.2f, v.z / speed * 1.2f};
    // The nose follows the actual climb, taken from the velocity once it is capped.
    tw->rotation.x = -static_cast<int32_t>(std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)) * 65536.0f / 6.2831855f);
    tw->position = {tw->position.x + v.x, tw->position.y + v.y, tw->position.z + v.z};
    Roll(task);
    PlaySoundAtTask(154, task, 1, 0, 4, tw);
    // From 23 passes left it blinks, changing every two passes: on at 23 and 22, off at 21 and 20.
    // Under 5 it stays on.
    m.blink = m.life < 5 ? 1 : (m.life < 24 ? (m.life >> 1) & 1 : 0);
    Q705MissileTrail(task);
    RegisterCollision(tw);
    Q705MissileDisplay(task);
}

void Q705MissileEnd(Task* task) {
    Q705MissileWork* m = Q705MissileWorkOf(task);
    if (m == nullptr) return;
    // The mark makes a missile leave the count only once, and the test for 1 keeps the boss's -1
    // from being changed.
    if (!m->counted) {
        m->counted = 1;
        if (Q705MissileCount >= 1) --Q705MissileCount;
    }
    SetSmallWorkRecord(task, nullptr);
    FreeMemory(m);
}

void Q705MissileDisplay(Task* task) {
    Q705MissileWork* m = Q705MissileWorkOf(task);
    TaskWork* tw = task->work;
    if (m == nullptr) return;
    // Done on every pass, before the test that limits the model to a frame's last pass.
    m->shadowHeight = DrawDropShadow(tw, 1.0f);
    if (LogicPassesLeft != 0 || Q705Data.missileUnfold == nullptr) return;
    DrawHomingMissile(tw, Q705Data.texlist, Q705Data.missileUnfold->object, Q705Data.missileUnfold->motion,
                      m->motionFrame, m->blink != 0);
}
