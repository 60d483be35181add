// Q701R's homing missiles: each drifts out, unfolds its fins and homes on
// the player until it meets the player, a locked shot, the end of its life
// or the boss's defeat.
#include <algorithm>
#include <cmath>

#include "bosses/common/robot_helpers.h"
#include "bosses/robots/homing_missiles.h"
#include "bosses/robots/q701r/q701r.h"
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

// A missile is a task whose exec function is its phase: drift, then unfold, then home, each
// handing over by replacing exec. A pass begins with the end test, moves the missile, and finishes
// by registering its collision and drawing it. The motion state lives in a record the task owns
// and the destructor frees. The live count is shared by all missiles: creation raises it, the
// destructor lowers it, and -1 is set to end them.
int32_t Q701RLiveMissileCount = 0;

namespace {

const CollisionEntry kMissileEntry = {0, kShapeSphere, 0x02, 0xEA, 0x00800400, {0.0f, 0.0f, 0.0f}, 5.0f, 0.0f, 0.65f, 0, {0, 0, 0}};

// Dereferences without a test, so it may be used only while the record is attached, not after the
// missile has ended.
Q701RMissileWork& M(const Task* task) { return *Q701RMissileWorkOf(task); }

// True when the missile was ended (and freed) this pass.
bool EndQ701RMissileTest(Task* task) {
    const MissileEnd end = HomingMissileEnd(task, Q701RLiveMissileCount, M(task).life);
    if (end == MissileEnd::None) return false;
    if (end == MissileEnd::Defeat) DetachLinkedObject(task);
    ExplodeQ701RMissile(task);
    return true;
}

void EaseRoll(Task* task) {
    Q701RMissileWork& m = M(task);
    // Closes 6% of the gap to 1456 per pass, cut to a whole number: 0, 87, 169 and so on. The cut
    // makes it settle at 1440, where 6% of the remaining 16 is below 1.
    m.rollSpeed = static_cast<int32_t>(static_cast<float>(1456 - m.rollSpeed) * 0.06f + static_cast<float>(m.rollSpeed));
    task->work->rotation.z = (task->work->rotation.z + m.rollSpeed) & 0xFFFF;
}

void Drift(Task* task) {
    Q701RMissileWork& m = M(task);
    Vec3& p = task->work->position;
    p = {p.x + m.velocity.x, p.y + m.velocity.y, p.z + m.velocity.z};
    // Damping follows the move, so a start velocity of 1 moves 1, 0.9, 0.81 and so on, nearly 10
    // in all.
    m.velocity = {m.velocity.x * 0.9f, m.velocity.y * 0.9f, m.velocity.z * 0.9f};
}

void EndPass(Task* task) {
    RegisterCollision(task->work);
    Q701RMissileDisplay(task);
}

// Eases the vertical speed towards the height difference d and leaves it alone when there is no
// target height. From rest with d = 100 one pass adds 0.3.
void ClimbQ701RMissile(Task* task) {
    Q701RMissileWork& m = M(task);
    float target = 0.0f;
    if (!HomingMissileTargetHeight(&target)) return;
    const float d = target - task->work->position.y;
    float& vy = m.velocity.y;
    if (std::fabs(d) < 0.1f) {
        vy *= 0.7f;
    } else {
        vy += (d - vy) * 0.003f;
    }
    // Keeps one pass from overshooting: with d = 0.5 a speed of about 0.8 is cut to 0.5. The clamp
    // to 1 either way comes last.
    if ((d >= 0.0f && vy > d) || (d < 0.0f && vy < d)) vy = d;
    vy = std::clamp(vy, -1.0f, 1.0f);
}

void Q701RMissileTrail(Task* task) {
    const TaskWork* tw = task->work;
    SpawnHomingMissileTrail(tw);
    PlaySoundAt(511, task, 1, 0, 4, tw->position.x, tw->position.y, tw->position.z);
}

} // namespace

Q701RMissileWork* Q701RMissileWorkOf(const Task* task) { return SmallWorkRecord<Q701RMissileWork>(task); }

void ExplodeQ701RMissile(Task* task) {
    // Copied first because the effects use it and the task is freed at the end.
    const Vec3 p = task->work->position;
    PlaySoundAtPos(515, nullptr, 0, 0, p.x, p.y, p.z);
    SpawnSpriteFxStatic(&p, 0.5f);
    FreeTask(task);
}

void ResetQ701RMissileCount() { Q701RLiveMissileCount = 0; }
// The destructor lowers only counts above 0, so -1 survives while the remaining missiles are
// freed.
void EndQ701RMissiles() { Q701RLiveMissileCount = -1; }

Task* CreateQ701RMissile(const Vec3* position, const Vec3* velocity, int32_t yaw) {
    Task* task = CreateTask(kTaskWork | kTaskSmallWork, 3, Q701RMissileDrift);
    if (task == nullptr) return nullptr;
    auto* m = static_cast<Q701RMissileWork*>(AllocMemory(sizeof(Q701RMissileWork)));
    if (m == nullptr || task->smallWork == nullptr || task->work == nullptr) {
        // Nothing is counted for a missile that could not be made.
        if (m != nullptr) FreeMemory(m);
        FreeTask(task);
        return nullptr;
    }
    InitCollision(task, &kMissileEntry, 1, 3);
    AllocEnemyWork(task, task->work);
    *m = {*velocity, 0, 0, 250, 0, 0, -9999.0f, 0.0f};
    SetSmallWorkRecord(task, m);
    TaskWork* tw = task->work;
    tw->position = *position;
    tw->rotation.x = 0;
    // Angles run 65536 to the turn, and the mask brings negatives back into range: a yaw of 40000
    // gives -7232, stored as 58304.
    tw->rotation.y = (32768 - yaw) & 0xFFFF;
    tw->rotation.z = 0;
    ++Q701RLiveMissileCount;
    task->display = Q701RMissileDisplay;
    task->destructor = Q701RMissileDestructor;
    return task;
}

void Q701RMissileDrift(Task* task) {
    if (EndQ701RMissileTest(task)) return;
    Q701RMissileWork& m = M(task);
    // The new exec takes over on the next pass; this 50th one still drifts and draws.
    if (++m.phaseCounter == 50) task->exec = Q701RMissileUnfold;
    Drift(task);
    EndPass(task);
}

void Q701RMissileUnfold(Task* task) {
    if (EndQ701RMissileTest(task)) return;
    Q701RMissileWork& m = M(task);
    m.motionFrame += 0.5f;
    // At half a frame per pass the fins take 18 passes, and the frame then stays at 9 for the
    // homing phase.
    if (m.motionFrame >= 9.0f) {
        m.motionFrame = 9.0f;
        task->exec = Q701RMissileHome;
    }
    Drift(task);
    EaseRoll(task);
    const Vec3& p = task->work->position;
    PlaySoundAt(511, task, 1, 0, 4, p.x, p.y, p.z);
    EndPass(task);
}

void Q701RMissileHome(Task* task) {
    if (EndQ701RMissileTest(task)) return;
    Q701RMissileWork& m = M(task);
    --m.life;
    // Tested again because the life has just dropped, so its end counts in this pass and not the
    // next.
    if (EndQ701RMissileTest(task)) return;
    TaskWork* tw = task->work;
    if (const TaskWork* p = PlayerTaskWorks[0]) {
        const int32_t target = -Q701RAngleOf(p->position.z - tw->position.z, p->position.x - tw->position.x);
        // Turns at most 910 units, about 5 degrees, per pass, so a difference of 3000 takes four
        // passes against a still target.
        tw->rotation.y = (tw->rotation.y + std::clamp(AngleDiff(tw->rotation.y, target), -910, 910)) & 0xFFFF;
    }
    ClimbQ701RMissile(task);
    const int32_t rotation[3] = {tw->rotation.x, tw->rotation.y, tw->rotation.z};
    MoveForwardXZ(0.2f, &m.velocity, rotation);
    Vec3& v = m.velocity;
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Caps the speed at 2 and keeps the direction: (3, 0, 4) has length 5 and becomes (1.2, 0,
    // 1.6). The test also keeps a zero length out of the division.
    if (length > 2.0f) v = {v.x / length * 2.0f, v.y / length * 2.0f, v.z / length * 2.0f};
    tw->rotation.x = -Q701RAngleOf(v.y, std::sqrt(v.x * v.x + v.z * v.z));
    tw->position = {tw->position.x + v.x, tw->position.y + v.y, tw->position.z + v.z};
    EaseRoll(task);
    // The flag stays on for the last passes below 5; from 23 down to 5 it changes every two: on at
    // 23 and 22, off at 21 and 20.
    if (m.life < 5) m.flashFlag = 1;
    else if (m.life < 24) m.flashFlag = static_cast<uint32_t>((m.life / 2) % 2);
    Q701RMissileTrail(task);
    EndPass(task);
}

void Q701RMissileDestructor(Task* task) {
    Q701RMissileWork* m = Q701RMissileWorkOf(task);
    if (m == nullptr) return;
    // Lets a missile lower the count once only, and never below 0.
    if (m->onceFlag == 0) {
        m->onceFlag = 1;
        if (Q701RLiveMissileCount > 0) --Q701RLiveMissileCount;
    }
    SetSmallWorkRecord(task, nullptr);
    FreeMemory(m);
}

void Q701RMissileDisplay(Task* task) {
    Q701RMissileWork* m = Q701RMissileWorkOf(task);
    TaskWork* tw = task->work;
    if (m == nullptr) return;
    // Runs ahead of the LogicPassesLeft test, so the ground height is renewed even on passes that
    // do not draw the missile.
    m->groundHeight = DrawDropShadow(tw, 1.0f);
    ObjectNode* tree = Q701RFileNode(kQ701RMissileObject);
    Motion* motion = Q701RFileMotion(kQ701RMissileMotion);
    if (LogicPassesLeft != 0 || tree == nullptr) return;
    DrawHomingMissile(tw, &Q701RTexList, tree, motion, m->motionFrame, m->flashFlag != 0);
}
