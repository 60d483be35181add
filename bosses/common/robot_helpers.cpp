/*
 * Turns positions and angles into small per-pass corrections that callers apply to their robots
 * and shots. Angles are integers with 65536 to a full turn, and yaw 0 faces along -x, which is why
 * RobotYawToward negates its arctangent and the shot pushes use a negative distance. FlyHomingShot
 * chains the pieces: it turns the yaw, steers the height, adds the push along the new yaw, limits
 * the speed and then moves. The springs continue from the angle and speed they are handed, so a
 * caller must pass the same variables every pass.
 */
#include "bosses/common/robot_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/draw/drawing.h"
#include "core/ids.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/effects/sprite_spawners.h"
#include "objects/ground_query.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/land/probes.h"
#include "player/player_slots.h"

namespace {

constexpr double kRadiansToAngle = 65536.0 / 6.283185307179586;
constexpr int32_t kBlastSound = 158;
constexpr int32_t kBlastSoundFrames = 120;

// (x, 0, 0) turned about Y by the yaw, its x and z added to v.
void PushAlongYaw(float x, Vec3* v, int32_t yaw) {
    Matrix m;
    kvLoadIdentity(&m);
    if (yaw != 0) kvRotateY(&m, yaw);
    const Vec3 in{x, 0.0f, 0.0f};
    Vec3 out{};
    kvTransformPoint(&m, &in, &out);
    v->x += out.x;
    v->z += out.z;
}

} // namespace

// The comparison stays squared to avoid a root, so a range of 10 is passed as 100; a player
// exactly at the range counts as outside.
int32_t CheckPlayerInRangeXZ(const TaskWork* work, float rangeSquared) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr || work == nullptr) return 0;
    const float dx = work->position.x - p->position.x, dz = work->position.z - p->position.z;
    return dx * dx + dz * dz < rangeSquared ? 1 : 0;
}

void SpawnBossSmokePuffs(const Vec3* from, const Vec3* to, float size, uint8_t count) {
    // Also guards the divisions by count below.
    if (count == 0) return;
    const Vec3 d{to->x - from->x, 0.0f, to->z - from->z};
    // The line is cut into count steps starting at `from`, so the last puff stops one step short
    // of `to`: four puffs sit at 0, 1/4, 1/2 and 3/4.
    const Vec3 step{d.x / count, 0.0f, d.z / count};
    Vec3 velocity{d.z, 0.0f, -d.x};
    NormalizeVector(&velocity);
    velocity.x *= size + 1.8f;
    velocity.z *= size + 1.8f;
    // Set after the sideways part is normalized, so the rise does not shorten it.
    velocity.y = size * 0.25f;
    Vec3 at = *from;
    for (uint8_t i = 0; i < count; ++i) {
        SpawnSpriteFxSpin(&at, &velocity, size);
        at.x += step.x;
        at.z += step.z;
    }
}

void MakeShotMatrix(float distance, Vec3* v, int32_t yaw) { PushAlongYaw(-distance, v, yaw); }

void MakeShotMatrixFromRotation(float distance, Vec3* v, const int32_t rotation[3]) {
    PushAlongYaw(-distance, v, rotation[1]);
}

void MoveForwardXZ(float distance, Vec3* v, const int32_t rotation[3]) { PushAlongYaw(distance, v, rotation[1]); }

void SpawnQ703Explosion(Task* task, float size) {
    if (task == nullptr || task->work == nullptr) return;
    const Vec3 p = task->work->position;
    SpawnSpriteFxStatic(&p, size);
    // The sound is given the task's work, so it must start before the task is freed. Callers must
    // not use the task afterwards.
    PlaySoundEx(kBlastSound, nullptr, 0, 0, kBlastSoundFrames, task->work);
    FreeTask(task);
}

// A point straight toward -x gives 0 and one straight toward +z gives 16384, a quarter turn.
int32_t RobotYawToward(const Vec3* from, const Vec3* to) {
    return static_cast<int32_t>(-std::atan2(from->z - to->z, from->x - to->x) * kRadiansToAngle);
}

int32_t TurnTowardPoint(Task* task, const Vec3* point, int32_t maxStep, float* distanceSq) {
    TaskWork* tw = task->work;
    const int32_t target = RobotYawToward(&tw->position, point);
    const int32_t delta = std::clamp(AngleDiff(tw->rotation.y, target), -maxStep, maxStep);
    tw->rotation.y += delta;
    const float dx = tw->position.x - point->x, dz = tw->position.z - point->z;
    if (distanceSq != nullptr) *distanceSq = dx * dx + dz * dz;
    return delta;
}

// The pull is capped at 182 and the speed loses a fifth of itself each pass. From angle 1000 at
// rest, the speed becomes -182 and the angle 818, then -327 and 491.
void TurnYawClamped(int32_t* angle, int32_t* speed) {
    const int32_t d = std::clamp(AngleDiff(*angle, 0), -182, 182);
    *speed += static_cast<int32_t>(static_cast<float>(d) - 0.2f * static_cast<float>(*speed));
    *angle += *speed;
    // Both must be small: an angle that crosses 0 at speed has to swing on.
    if (std::abs(*speed) < 91 && std::abs(*angle) < 91) {
        *speed = 0;
        *angle = 0;
    }
}

void HoverTowardPlayerHeight(const Task* task, float* speedY) {
    const TaskWork* p = PlayerTaskWorks[0];
    const PlayerWork* pw = PlayerWorks[0];
    if (p == nullptr || task == nullptr || task->work == nullptr) return;
    const float offset = pw != nullptr ? pw->physics[PhysParam::DisplayHeightOffset] : 0.0f;
    const float dy = p->position.y + offset - task->work->position.y;
    if (std::fabs(dy) >= 0.1f) {
        *speedY += dy > 0.0f ? 0.03f : -0.02f;
    } else {
        *speedY *= 0.7f;
    }
    *speedY = std::clamp(*speedY, -1.5f, 2.0f);
}

int32_t CheckLandWallPush(const Vec3* point, float radius, float* floorOut, Vec3* pushOut) {
    AxisProbe probe{point->x, point->y, point->z, {}};
    QueryGroundAndWallsEx(&probe);
    *pushOut = {0.0f, 0.0f, 0.0f};
    // Filled before the wall tests, so the caller gets a floor height even when a wall is found.
    if (floorOut != nullptr) *floorOut = GetGroundHeightAt(point->x, point->y, point->z, nullptr);
    // A wall below the point on an axis pushes toward +, one above toward -.
    const struct {
        int below, above;
        float at;
        float Vec3::*axis;
    } axes[2] = {{kAxisXBelow, kAxisXAbove, point->x, &Vec3::x}, {kAxisZBelow, kAxisZAbove, point->z, &Vec3::z}};
    // X is tested before Z and the first wall found ends the search, so a corner is pushed out
    // along one axis per call. With a wall at 10 below a point at 12 and radius 5, the push is 3.
    for (const auto& a : axes) {
        const LandHit& low = probe.hits[a.below];
        if (low.found && a.at - low.coordinate < radius) {
            pushOut->*a.axis = low.coordinate + radius - a.at;
            return 1;
        }
        const LandHit& high = probe.hits[a.above];
        if (high.found && high.coordinate - a.at < radius) {
            pushOut->*a.axis = high.coordinate - radius - a.at;
            return 1;
        }
    }
    return 0;
}

int32_t FlyHomingShot(Task* task, Vec3* velocity, int32_t life, int32_t turn, float push) {
    TaskWork* tw = task->work;
    Vec3& v = *velocity;
    if (const TaskWork* p = PlayerTaskWorks[0]) {
        const int32_t target = RobotYawToward(&tw->position, &p->position);
        tw->rotation.y += std::clamp(AngleDiff(tw->rotation.y, target), -turn, turn);
    }
    HoverTowardPlayerHeight(task, &v.y);
    const int32_t rotation[3] = {tw->rotation.x, tw->rotation.y, tw->rotation.z};
    MakeShotMatrixFromRotation(push, &v, rotation);
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Just the excess is cut; a slower shot keeps its speed and builds it up from the pushes.
    if (speed > 1.0f) v = {v.x / speed, v.y / speed, v.z / speed};
    const float flat = std::sqrt(v.x * v.x + v.z * v.z);
    // The pitch follows the actual flight and does not steer it, since the push uses the yaw
    // alone.
    tw->rotation.x = static_cast<int32_t>(std::atan2(v.y, flat) * kRadiansToAngle);
    tw->position.x += v.x;
    tw->position.y += v.y;
    tw->position.z += v.z;
    // The flag changes every two passes: 23 and 22 give 1, 21 and 20 give 0. Below 5 it stays 1.
    return life < 5 ? 1 : (life < 24 ? (life >> 1) & 1 : 0);
}

void ApproachAngle(int32_t* angle, int32_t* rate, int32_t target, int32_t limit, float gain, float keep) {
    const int32_t d = AngleDiff(*angle, target);
    // With gain and keep both 0.5, a difference of 1000 from rest gains 500 and leaves a rate of
    // 250, before the limit.
    const auto gained = static_cast<int32_t>(static_cast<float>(d) * gain);
    *rate = std::clamp(static_cast<int32_t>(static_cast<float>(*rate + gained) * keep), -limit, limit);
    *angle += *rate;
    if (std::abs(AngleDiff(*angle, target)) < 91 && std::abs(*rate) < 18) {
        *rate = 0;
        *angle = target;
    }
}

void SpawnShotTrail(const TaskWork* shot, const Vec3* tail, SpriteFxParams* trail) {
    Matrix m;
    kvLoadIdentity(&m);
    kvTranslate(&m, shot->position.x, shot->position.y, shot->position.z);
    // The body lies along x, so the pitch turns about Z, and it acts on the tail point before the
    // yaw.
    if (shot->rotation.y != 0) kvRotateY(&m, shot->rotation.y);
    if (shot->rotation.x != 0) kvRotateZ(&m, shot->rotation.x);
    kvTransformPoint(&m, tail, &trail->position);
    SpawnSpriteFxSpinB(trail);
}
