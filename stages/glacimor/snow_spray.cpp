/*
 * Throws up a burst of snow flakes when a player runs on the ground above a minimum speed.
 * CreateSnowSpray makes each flake a task with its own random turn, size and velocity;
 * SnowSprayExec then moves, spins and ages it until it is freed. A flake keeps its velocity in the
 * work's scale field, so its drawn size is held elsewhere, in FlakeSize.
 */
#include "stages/glacimor/snow_spray.h"

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/game_random.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/math.h"
#include "platform/kv/matrix_stack.h"
#include "player/player_slots.h"

TexList* SnowSprayTexlist;
ObjectNode* SnowSprayObject;

namespace {

constexpr int32_t kFlakeTaskLevel = 6;
// Either of the two bits is enough to count as standing.
constexpr uint16_t kOnGround = 0x0001 | 0x0002;
// How far a flake flies out to the side; the player's body radius.
constexpr int32_t kBodyRadiusParam = 28;
constexpr float kVelocityCarried = 0.7f;
constexpr float kUpwardShare = 0.15f;

Angle RandomAngle() { return static_cast<Angle>(Random01() * 65536.0f); }

float& FlakeSize(TaskWork* tw) { return tw->workFloatB; }

} // namespace

void CreateSnowSpray(uint8_t slot) {
    // Checked before the slot is used as an index into the player tables.
    if (slot >= kPlayerSlotCount) return;
    const TaskWork* player = PlayerTaskWorks[slot];
    const PlayerWork* pw = PlayerWorks[slot];
    const MotionWork* motion = PlayerMotionWorks[slot];
    if (player == nullptr || pw == nullptr || motion == nullptr) return;
    if (!(player->flags & kOnGround)) return;
    const float forward = pw->localSpeed.x;
    // A speed exactly at the minimum throws nothing.
    if (!(forward > kSnowSprayMinSpeed)) return;
    const Vec3& v = PlayerMotion(motion)->velocity;
    const float side = pw->physics[kBodyRadiusParam];
    const Angle yaw = player->rotation.y;
    for (int32_t i = 0; i < kSnowSprayFlakes; ++i) {
        Task* t = CreateTask(kTaskWork, kFlakeTaskLevel, SnowSprayExec);
        // When no more tasks can be made the burst ends early; flakes already made carry on.
        if (t == nullptr) return;
        t->display = DrawSnowSpray;
        t->destructor = NullFunction;
        TaskWork* tw = t->work;
        tw->position = player->position;
        tw->rotation.x = RandomAngle();
        tw->rotation.z = RandomAngle();
        tw->rotation.y = yaw;
        FlakeSize(tw) = 0.3f + 0.2f * Random01();
        // Adds a sideways push by the player's yaw, 0.7 of his own velocity and a random shift of
        // up to 0.5 either way.
        tw->scale.x = kvSin(yaw) * side + (v.x * kVelocityCarried + 0.5f - Random01());
        tw->scale.z = kvCos(yaw) * side + (v.z * kVelocityCarried + 0.5f - Random01());
        // Faster running throws higher: at a forward speed of 10 the first part lies between 0.6
        // and 2.1, before the carried vertical speed is added.
        tw->scale.y = (Random01() + 0.4f) * forward * kUpwardShare + v.y * kVelocityCarried;
        DrawSnowSpray(t);
    }
}

void SnowSprayExec(Task* task) {
    if (KillIfOutOfRange(task)) return;
    TaskWork* tw = task->work;
    // The age is raised first, so a life of 10 would give nine moves before the flake goes.
    if (++tw->subMode >= kSnowSprayLife) {
        FreeTask(task);
        return;
    }
    // The fall is taken off before the move, so even the first step is slowed by it.
    tw->scale.y -= kSnowSprayFall;
    tw->position = {tw->position.x + tw->scale.x, tw->position.y + tw->scale.y, tw->position.z + tw->scale.z};
    tw->rotation.x += kSnowSpraySpin;
    tw->rotation.y += kSnowSpraySpin;
    tw->rotation.z += kSnowSpraySpin;
    DrawSnowSpray(task);
}

void DrawSnowSpray(Task* task) {
    if (LogicPassesLeft != 0 || SnowSprayObject == nullptr) return;
    TaskWork* tw = task->work;
    SetTexlist(SnowSprayTexlist);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.z) kvRotateZ(nullptr, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(nullptr, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    const float size = FlakeSize(tw);
    kvScale(nullptr, size, size, size);
    // The size is passed again for culling, because the model's own bounds don't know of the
    // matrix scale.
    DrawObjectCulled(SnowSprayObject, size);
    kvPopMatrix1();
}
