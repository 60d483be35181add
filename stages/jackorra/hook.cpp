/*
 * Runs a hook object that carries a player on its bar and pulls one who touches it toward a point
 * below. HookMain registers two separate collisions: a box that reports hits, and a dynamic one
 * made from the model. Each pass HookExec draws, turns a recorded player hit into a pull request,
 * and then refreshes both collisions, so the hit it reads comes from an earlier registration.
 * BuildHookModel has to run before HookMain, which hands the model pointer to the dynamic
 * collision.
 */
#include "stages/jackorra/hook.h"

#include <cmath>

#include "core/draw/late_draw.h"
#include "core/draw/drawing.h"
#include "core/draw/stand_in_models.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "frontend/hud/counters.h"
#include "objects/range_out.h"
#include "platform/kv/matrix_stack.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "stages/common/collision_rows.h"
#include "stages/common/dynamic_objects.h"
#include "stages/jackorra/hall_kinds.h"
#include "stages/jackorra/jackorra.h"

ObjectNode* HookModel = nullptr;

namespace {

// The first is a squared distance, about 700 units; the second is a plain distance that
// HookDisplay squares itself.
constexpr float kHookRange = 490010.0f, kSeenWithin = 1000.0f;
constexpr uint8_t kKindCollision = 4;
constexpr Vec3 kHangingPoint{0.0f, -30.0f, -15.0f};
// Shares its centre, width and depth with the bar in BuildHookModel, but its height value is 20
// against the bar's 4, so it reaches past the bar above and below.
const CollisionEntry kHookBox =
    WithPerFrameFlags({0, kShapeBox, 0x70, 0, 0x2000, {0.0f, -24.0f, 30.0f}, 35.0f, 20.0f, 26.0f, 0, {0, 0, 0}}, 0xE0);

uint8_t StageFrame() {
    uint8_t m = 0, s = 0, f = 0;
    GetTime(&m, &s, &f);
    return f;
}

// The player slot (0 or 1) of the hook's last hit, or -1.
int HitPlayer(const TaskWork* tw) {
    const CollisionInfo* c = tw->collision;
    if (c == nullptr || (c->flags & kCollisionHit) == 0 || c->lastOther == nullptr || c->lastOther->owner == nullptr)
        return -1;
    for (int slot = 0; slot < 2; ++slot)
        if (PlayerTasks[slot] != nullptr && PlayerTasks[slot] == c->lastOther->owner) return slot;
    return -1;
}

} // namespace

// Turns the offset by the yaw and leaves the height unturned. With the object's axes along the
// world's, a hook at (100, 50, 200) gives (100, 20, 185).
Vec3 HookHangingPoint(const Vec3& at, Angle yaw) {
    const Vec3 x = ObjectYaw(yaw).XDirection(), z = ObjectYaw(yaw).ZDirection();
    return {at.x + kHangingPoint.x * x.x + kHangingPoint.z * z.x, at.y + kHangingPoint.y,
            at.z + kHangingPoint.x * x.z + kHangingPoint.z * z.z};
}

// Scales the direction to the hanging point to length 1.5. For an offset of (3, -4, 0) the length
// is 5 and the pull is (0.9, -1.2, 0); for (3, 4, 0) the upward part is cut, leaving (0.9, 0, 0).
// On false, *pull is left untouched.
bool HookPull(const Vec3& hangingPoint, const Vec3& from, const Vec3& velocity, Vec3* pull) {
    const Vec3 d{hangingPoint.x - from.x, hangingPoint.y - from.y, hangingPoint.z - from.z};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A player exactly at the point has no direction to be pulled in, and the division below would
    // be by zero.
    if (len == 0.0f) return false;
    const Vec3 v{d.x / len * kHookPull, d.y / len * kHookPull, d.z / len * kHookPull};
    // Only a negative dot product refuses the pull, so a player standing still or moving squarely
    // across is pulled too.
    if (v.x * velocity.x + v.y * velocity.y + v.z * velocity.z < 0.0f) return false;
    *pull = {v.x, v.y <= 0.0f ? v.y : 0.0f, v.z};
    return true;
}

void HookMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kHookRange)) return;
    TaskWork* tw = task->work;
    task->display = HookDisplay;
    task->exec = HookExec;
    // The destructor is the counterpart of the dynamic collision registered below.
    task->destructor = ReleaseDynamicObjectClear;
    tw->rotation.x = 0;
    tw->rotation.z = 0;
    InitCollision(task, &kHookBox, 1, kKindCollision);
    RegisterObjectDynamicCollision(task, HookModel, kHookRadius, 0);
}

void HookExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kHookRange)) return;
    TaskWork* tw = task->work;
    HookDisplay(task);
    // Hits count only on odd stage frames, so the pull is not renewed on every frame of contact.
    const int slot = (StageFrame() & 1) ? HitPlayer(tw) : -1;
    if (slot >= 0) {
        const PlayerMotionWork* m = PlayerMotion(PlayerMotionWorks[slot]);
        // Without a motion record the velocity is zero, which HookPull accepts.
        const Vec3 velocity = m != nullptr ? m->velocity : Vec3{};
        Vec3 pull{};
        if (HookPull(HookHangingPoint(tw->position, tw->rotation.y), PlayerTaskWorks[slot]->position, velocity, &pull))
            RequestPlayerAction11(static_cast<uint8_t>(slot), pull.x, pull.y, pull.z);
    }
    UpdateDynamicCollisionNode(task, kHookRadius);
    RegisterCollision(tw);
}

void HookDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (HookModel == nullptr || IsPointHiddenFromView(tw->position, kHookRadius)) return;
    const Vec3 d{CameraData.position.x - tw->position.x, CameraData.position.y - tw->position.y,
                 CameraData.position.z - tw->position.z};
    if (d.x * d.x + d.y * d.y + d.z * d.z > kSeenWithin * kSeenWithin) return;
    GetJackorraTexlist(kHallTexlistId);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    LateDrawObjectCulled(HookModel, 1, 1.0f);
    kvPopMatrix1();
}

// A bar to stand on with the hook hanging under its far end.
void BuildHookModel() {
    // This centre repeats kHangingPoint, and the bar's repeats that of kHookBox. Move them
    // together, or the pull and the hit box will no longer fit what is drawn.
    ObjectNode* hook = stand_in::TexturedBoxNode(stand_in::Extent{{0.0f, -30.0f, -15.0f}, {3.0f, 10.0f, 3.0f}}, 44);
    HookModel = stand_in::TexturedBoxNode(stand_in::Extent{{0.0f, -24.0f, 30.0f}, {35.0f, 4.0f, 26.0f}}, 45);
    HookModel->child = hook;
}
