#pragma once
// The body movement and the strike the hover robots share (Q-701 in its
// arena, Q-703 and Q-704 in their stages): floor, gravity, drift, the head
// that follows the player and the tilt that springs back; a strike of the
// player's attack landing on the body; and the start of a homing shot it
// fires. Each robot keeps its own record; these work on the fields the
// records have in common.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "bosses/common/robot_helpers.h"
#include "core/heap.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "enemies/base/enemy_base.h"
#include "events/particle_bursts.h"
#include "objects/common/target_marker.h"
#include "objects/ground_query.h"
#include "objects/object_movement.h"
#include "objects/small_work_block.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

// What differs between the robots' bodies.
struct RobotBodyRules {
    uint32_t gravityBit, onGroundBit, headTurnsBit;
    float floorLow, floorHigh;      // the ground under the body is held to these
    bool soundOwned;                // the landing sound belongs to the body
    bool stillWithoutPlayer;        // no head turn and no tilt without player 0
    void (*settleTilt)(int32_t* tilt, int32_t* speed);
};

// One pass of the body: the wall push, the floor 14 under the body, gravity,
// the landing, the drift that dies away, the head and the tilt.
template <class Work>
void MoveRobotBody(Task* task, Work& w, const RobotBodyRules& rules) {
    constexpr double kRadiansToAngle = 65536.0 / 6.283185307179586;
    TaskWork* tw = task->work;
    w.previousPosition = tw->position;
    float floor = kNoFloorHeight;
    Vec3 push{};
    if (CheckLandWallPush(&tw->position, 5.0f, &floor, &push)) {
        tw->position.x += push.x;
        tw->position.y += push.y;
        tw->position.z += push.z;
        w.velocity.x = -w.velocity.x;
        w.velocity.z = -w.velocity.z;
    }
    w.floorHeight = std::clamp(floor, rules.floorLow, rules.floorHigh) + 14.0f;
    w.heightAboveFloor = tw->position.y - w.floorHeight;
    if (w.flags & rules.gravityBit) w.velocity.y -= 0.05f;
    tw->position.y += w.velocity.y;
    if (tw->position.y < w.floorHeight) {
        tw->position.y = w.floorHeight;
        w.velocity.y = 0.0f;
        if (!(w.flags & rules.onGroundBit)) {
            w.flags |= rules.onGroundBit;
            const Vec3& p = tw->position;
            PlaySoundAtPos(830, rules.soundOwned ? tw : nullptr, rules.soundOwned ? 1 : 0, 0, p.x, p.y, p.z);
        }
    } else if (tw->position.y > w.floorHeight) {
        w.flags &= ~rules.onGroundBit;
    }
    tw->position.x += w.velocity.x;
    tw->position.z += w.velocity.z;
    for (float* v : {&w.velocity.x, &w.velocity.z}) {
        *v *= 0.95f;
        if (std::fabs(*v) < 0.05f) *v = 0.0f;
    }
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr && rules.stillWithoutPlayer) return;
    int32_t target = 0;
    if (p != nullptr && (w.flags & rules.headTurnsBit)) {
        target = -tw->rotation.y -
                 static_cast<int32_t>(std::atan2(tw->position.z - p->position.z, tw->position.x - p->position.x) * kRadiansToAngle);
    }
    w.headYaw += std::clamp(AngleDiff(w.headYaw, target), -455, 455);
    rules.settleTilt(&tw->rotation.x, &w.tiltSpeed);
}

// A strike of the player's attack on the body: where the shot that flew for
// the lock-on's marker is (and its push), the guard up, the sound and the
// flash there, the marker let go and a point off. False when the robot is
// guarded (a strike then is dropped) or reeling, or nothing struck.
template <class Work>
bool RobotTakeStrike(Task* task, Work& w, uint32_t guardBit, bool reeling, Vec3* push) {
    constexpr uint16_t kHitBit = 0x04;   // the TaskWork's collision bit of a hit taken
    TaskWork* tw = task->work;
    if (w.flags & guardBit) {
        DetachLinkedObjectDropped(task);
        return false;
    }
    if (!(tw->flags & kHitBit) || reeling) return false;
    Vec3 at = tw->position;
    *push = {0.0f, 0.0f, 0.0f};
    if (Task* marker = GetLinkedMarker(task)) {
        Task* shot = GetTaskFreeWorkWord5(marker);
        if (shot != nullptr && IsTaskLive(shot) && shot->work != nullptr) {
            at = shot->work->position;
            if (shot->motionWork != nullptr) *push = shot->motionWork->As<ObjectMotionWork>()->velocity;
        } else if (marker->work != nullptr) {
            at = marker->work->position;
        }
    }
    w.flags |= guardBit;
    PlaySound(155, nullptr, 0, 0);
    // The flash reads its point for as long as it lives: it gets the robot's copy.
    w.hitPosition = at;
    SpawnParticleBurstAt(&w.hitPosition, -15.0f);
    DetachLinkedObject(task);
    w.hitPoints -= 1.0f;
    return true;
}

// A homing shot's task at the muzzle point, with its collision shape, its
// enemy work and its record `start` in the small work, turned to leave along
// the muzzle's direction (by the reckoning the robots turn with: the turn's
// -x along it); null when any of them cannot be had.
template <typename Shot>
Task* StartRobotShot(void (*exec)(Task*), const CollisionEntry* shape, const Vec3* point, const Vec3* direction,
                     const Shot& start) {
    Task* task = CreateTask(kTaskWork | kTaskSmallWork, 3, exec);
    if (task == nullptr || task->work == nullptr || task->smallWork == nullptr) return nullptr;
    TaskWork* tw = task->work;
    tw->position = *point;
    InitCollision(task, shape, 1, 3);
    if (AllocEnemyWork(task, tw) == nullptr) return nullptr;
    auto* w = static_cast<Shot*>(AllocMemory(sizeof(Shot)));
    if (w == nullptr) {
        FreeTask(task);
        return nullptr;
    }
    *w = start;
    SetSmallWorkRecord(task, w);
    const Vec3 ahead{point->x + direction->x, point->y + direction->y, point->z + direction->z};
    tw->rotation.y = RobotYawToward(point, &ahead);
    return task;
}
