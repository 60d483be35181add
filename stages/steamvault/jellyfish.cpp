/*
 * Keeps a swarm in one zeroed block and simulates it in the tank's own frame, so walls are plain
 * limits on each axis and the tank's yaw matters only in drawing and in bringing the player and
 * camera in. Set-up fills the block and hands over to the per-pass function, which picks how many
 * jellyfish are active from the camera's distance, draws them, then moves them. The active ones
 * are always the first in the block; the rest keep their state until the camera comes nearer.
 */
#include "stages/steamvault/jellyfish.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/scene_state.h"
#include "core/frame.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/math/angles.h"
#include "core/task.h"
#include "core/work.h"
#include "events/objects/effects/event_props.h"
#include "objects/range_out.h"
#include "platform/kv/blend.h"
#include "platform/kv/matrix_stack.h"
#include "player/player_slots.h"

const Sprite* SteamvaultJellyfishSprite = nullptr;

namespace {

constexpr uint32_t kJellyfishAttributes = 49;

uint16_t& Count(TaskWork* tw) { return tw->objectHalves[0]; }
uint16_t& Active(TaskWork* tw) { return tw->objectHalves[1]; }
float& Largest(TaskWork* tw) { return tw->workFloatA; }
Jellyfish* Swarm(TaskWork* tw) { return static_cast<Jellyfish*>(tw->workPtrB); }
// Needs Largest to be stored first. A tank whose largest half size is 100 gives 400 squared plus
// 10, or 160010, so it outlasts the distance at which its last jellyfish fades out.
float RangeSq(TaskWork* tw) { return (Largest(tw) + kJellyfishFar) * (Largest(tw) + kJellyfishFar) + 10.0f; }

// A world point in the tank's own frame, from its middle.
Vec3 InTank(const TaskWork* tw, Vec3 p) {
    // The offset is measured along the tank's turned x and z axes, which undoes its yaw. Nothing
    // is scaled, so distances found in this frame are true world distances.
    const Vec3 d{p.x - tw->position.x, p.y - tw->position.y, p.z - tw->position.z};
    const ObjectYaw turn(tw->rotation.y);
    const Vec3 ax = turn.XDirection(), az = turn.ZDirection();
    return {d.x * ax.x + d.z * ax.z, d.y, d.x * az.x + d.z * az.z};
}

float Dist(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void DrawTank(Task* task) {
    TaskWork* tw = task->work;
    const Sprite* look = SteamvaultJellyfishSprite;
    Jellyfish* swarm = Swarm(tw);
    if (LogicPassesLeft != 0 || look == nullptr || swarm == nullptr) return;
    // Additive blending makes overlapping sprites brighten each other; the usual alpha blending is
    // put back at the end so that later drawing isn't affected.
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::One);
    kvPushMatrix(nullptr);
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    kvRotateY(nullptr, tw->rotation.y);
    for (int i = 0; i < Active(tw); ++i) {
        Sprite s = *look;
        s.angle = swarm[i].roll;
        LateDrawWorldSpriteAuto(&s, SpriteInModel{swarm[i].position}, swarm[i].flags & kJellyfishLookMask,
                                kJellyfishAttributes);
    }
    kvPopMatrix1();
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
}

void Step(Jellyfish& j, const Vec3& half) {
    float* p = &j.position.x;
    float* v = &j.velocity.x;
    const float* h = &half.x;
    for (int axis = 0; axis < 3; ++axis) {
        const float next = p[axis] + v[axis];
        // A step that would reach the wall is not taken: only the speed on that axis flips. With a
        // half size of 50, at 49.9 moving 0.3, it stays at 49.9 and heads back next pass, so it
        // can't leave the box.
        if (std::fabs(next) >= std::fabs(h[axis]))
            v[axis] = -v[axis];
        else
            p[axis] = next;
    }
    j.velocity.x *= 0.985f;
    j.velocity.z *= 0.985f;
    // Height is damped far harder than x and z, and the tiny lift leaves a resting rise of about
    // 0.0001 a pass.
    j.velocity.y = (j.velocity.y + 0.00001f) * 0.91f;
}

// Its decision: flee player 0 close by, a fresh push when nearly still,
// else doze when the camera is far; now and then a small kick.
void Decide(Jellyfish& j, Vec3 player, float cameraDist) {
    const float q = Dist(j.position, player);
    if (q < kJellyfishFlee) {
        j.timer = static_cast<int16_t>(Random01() * 100.0f);
        // Right on him, it flees upward.
        j.velocity = q > 0.0f ? Vec3{(j.position.x - player.x) * kJellyfishFleeSpeed / q,
                                     (j.position.y - player.y) * kJellyfishFleeSpeed / q,
                                     (j.position.z - player.z) * kJellyfishFleeSpeed / q}
                              : Vec3{0.0f, kJellyfishFleeSpeed, 0.0f};
    } else {
        const Vec3& v = j.velocity;
        // The limit is a squared speed, so nearly still means 0.005 a pass or less. The push adds
        // up to 0.3 either way on each axis.
        if (v.x * v.x + v.y * v.y + v.z * v.z <= 0.000025f) {
            j.timer = static_cast<int16_t>(Random01() * 200.0f);
            j.velocity.x += (Random01() - 0.5f) * 0.6f;
            j.velocity.y += (Random01() - 0.5f) * 0.6f;
            j.velocity.z += (Random01() - 0.5f) * 0.6f;
        } else if (cameraDist > 80.0f) {
            j.flags |= kJellyfishDozing;
        }
    }
    if (Random01() < 0.083333336f) {
        j.velocity.x += (Random01() - 0.5f) * 0.04f;
        j.velocity.y += (Random01() - 0.5f) * 0.02f;
        j.velocity.z += (Random01() - 0.5f) * 0.04f;
    }
}

int16_t Eased(int16_t now, int16_t target) {
    // The cast of the difference to 16 bits takes the short way round: from 32000 to -32000 the
    // difference becomes 1536 and the step 76. A difference under 20 gives a step of 0, so it
    // stops just short of its target.
    return static_cast<int16_t>(now + static_cast<int32_t>(static_cast<int16_t>(target - now) * 0.05f));
}

void Move(Jellyfish& j, uint32_t k, const Vec3& half, Vec3 player, Vec3 camera) {
    if (j.timer > 0) --j.timer;
    Step(j, half);
    const float cameraDist = Dist(j.position, camera);
    if ((j.flags & kJellyfishDozing) != 0) {
        // 6400 is 80 squared, the same distance beyond which Decide may send it to doze, so coming
        // within it wakes the jellyfish.
        if (cameraDist * cameraDist < 6400.0f) {
            j.flags &= static_cast<uint16_t>(~kJellyfishDozing);
        } else {
            if (k % 8 == 0) return;
            k /= 8;
        }
    }
    // k is the tank's pass count plus the jellyfish's index, which spreads decisions over 16
    // passes instead of having the swarm decide together. A timer that has run out still waits for
    // its turn.
    if (k % 16 == 0 && j.timer == 0) Decide(j, player, cameraDist);
    if (std::fabs(j.velocity.z) > 0.0f && k % 8 == 0) {
        j.targetRoll = static_cast<int16_t>(-AngleOfAtan2(j.velocity.y, std::fabs(j.velocity.z)));
        j.targetYaw = static_cast<int16_t>(AngleOfAtan2(j.velocity.x, j.velocity.z));
    }
    j.roll = Eased(j.roll, j.targetRoll);
    j.yaw = Eased(j.yaw, j.targetYaw);
}

void JellyfishTankExec(Task* task) {
    TaskWork* tw = task->work;
    if (KillIfOutOfRangeSq(task, RangeSq(tw))) return;
    if (LogicPassesLeft != 0 || Swarm(tw) == nullptr) return;
    const Vec3& half = tw->scale;
    const float reach = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z) + 16.0f;
    // Out of view, nothing moves and the active count stays as it was. The reach is the box's half
    // diagonal plus 16, enough to cover its corners at any yaw.
    if (CheckPointVisible(tw->position.x, tw->position.y, tw->position.z, reach) == 0) return;
    const Vec3 camera = CameraView != nullptr ? CameraView->position : tw->position;
    const float d = Dist(camera, tw->position), a = Largest(tw) + kJellyfishNear, b = Largest(tw) + kJellyfishFar;
    // Set before drawing, which reads it. With a largest half size of 50 the fade runs from 135 to
    // 350, so 40 jellyfish at a distance of 242.5 leave 20 active.
    Active(tw) = d <= a ? Count(tw)
                        : static_cast<uint16_t>(static_cast<float>(Count(tw)) * std::max(0.0f, (b - d) / (b - a)));
    DrawTank(task);
    const Vec3 player = PlayerTaskWorks[0] != nullptr ? InTank(tw, PlayerTaskWorks[0]->position) : Vec3{1e6f, 1e6f, 1e6f};
    const Vec3 eye = InTank(tw, camera);
    for (int i = Active(tw) - 1; i >= 0; --i)
        Move(Swarm(tw)[i], tw->spareWord + static_cast<uint32_t>(i), half, player, eye);
    ++tw->spareWord;
}

} // namespace

Jellyfish* TankJellyfish(Task* tank, int32_t* count) {
    // The count is stored before the block is allocated, so it can be above zero while the pointer
    // is null: test the pointer.
    if (count != nullptr) *count = tank->work->objectHalves[0];
    return static_cast<Jellyfish*>(tank->work->workPtrB);
}

int32_t ActiveJellyfish(const Task* tank) { return tank->work->objectHalves[1]; }

void JellyfishTankMain(Task* task) {
    TaskWork* tw = task->work;
    // Only the low byte of the z rotation is the count, so a tank holds at most 255.
    Count(tw) = static_cast<uint16_t>(tw->rotation.z & 0xFF);
    Largest(tw) = std::max({tw->scale.x, tw->scale.y, tw->scale.z});
    if (KillIfOutOfRangeSq(task, RangeSq(tw))) return;
    task->destructor = EV_FreeTaskWorkBlock;
    if (Count(tw) != 0) {
        auto* swarm = static_cast<Jellyfish*>(AllocMemoryZero(Count(tw), sizeof(Jellyfish)));
        // Leaves before the task's function is switched, so set-up is not marked as done without a
        // swarm.
        if (swarm == nullptr) return;
        for (int i = 0; i < Count(tw); ++i) {
            Jellyfish& j = swarm[i];
            j.position = {(Random01() - 0.5f) * 2.0f * tw->scale.x, (Random01() - 0.5f) * 2.0f * tw->scale.y,
                          (Random01() - 0.5f) * 2.0f * tw->scale.z};
            // Only the look is set, so each starts awake. Its speed is still zero from the
            // allocation, so it hangs nearly still until a decision pushes it.
            j.flags = static_cast<uint16_t>(crt_rand() % kJellyfishLooks);
            j.timer = static_cast<int16_t>(Random01() * 200.0f);
        }
        tw->workPtrB = swarm;
    }
    Active(tw) = 0;
    tw->spareWord = 0;
    task->display = DrawTank;
    tw->mode = 1;
    task->exec = JellyfishTankExec;
}
