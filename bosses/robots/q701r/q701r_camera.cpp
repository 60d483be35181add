// Camera mode 55 of the Q701R fight: a follow camera behind the player that
// turns to keep the boss in view (sub-modes 0-4), a view from beyond the
// boss for its ball throws (5) and an orbit round the beaten boss (6, 7).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "bosses/robots/q701r/q701r.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "platform/kv/matrix_stack.h"
#include "player/camera/camera.h"
#include "player/player_slots.h"

// Computes the fight's camera from one shared state that the boss code feeds through small
// setters. Q701RCamera picks a routine by sub-mode, and each routine moves position and target and
// copies them to CameraData. Yaw, distance and position stay in the state between passes, so a
// change of sub-mode carries on from the current view. A focus has to be set first, as the
// routines do nothing without one.
Q701RCameraWork Q701RCameraState;

namespace {

Q701RCameraWork& C() { return Q701RCameraState; }

// Degrees turned into a 16-bit angle, truncated.
int32_t TurnOfDegrees(float degrees) { return static_cast<int32_t>(degrees * 65536.0f / 360.0f); }

void Publish() {
    CameraData.position = C().position;
    CameraData.target = C().target;
}

// The yaw's turn this pass by sub-mode; false when it stays as it is.
bool FollowYawSpeed(int32_t bossAngle) {
    Q701RCameraWork& c = C();
    const int32_t d = AngleDiff(c.yaw, bossAngle);
    switch (c.subMode) {
    case 1:
        // Ignores the boss and lets the last turn run out by 2 percent per pass.
        c.yawSpeed = static_cast<int32_t>(static_cast<float>(c.yawSpeed) * 0.98f);
        return true;
    case 2:
        // Closes 5 percent of the angle per pass, by at most 546 units, about 3 degrees.
        c.yawSpeed = std::clamp(static_cast<int32_t>(static_cast<float>(d) * 0.05f), -546, 546);
        return true;
    case 3: {
        // The faster the player runs, the slower the camera turns, but the limit stays at 1 degree
        // or more: speed 0 allows 364 units, speed 1.5 allows 182.
        const int32_t m = std::max(182, TurnOfDegrees(2.0f - c.playerSpeed));
        c.yawSpeed = std::clamp(static_cast<int32_t>(static_cast<float>(d) * 0.05f), -m, m);
        return true;
    }
    default:
        // Above speed 2.5 the yaw holds still. This test also keeps the limit below from going
        // negative, which the clamp needs; at speed 2 it is half a degree, 91 units.
        if (c.playerSpeed > 2.5f) return false;
        {
            const int32_t m = TurnOfDegrees(2.5f - c.playerSpeed);
            c.yawSpeed = std::clamp(static_cast<int32_t>(static_cast<float>(d) * 0.1f), -m, m);
        }
        return true;
    }
}

} // namespace

void ResetQ701RCamera() {
    Q701RCameraWork& c = C();
    c.yawSpeed = 0;
    c.subMode = 0;
    c.distance = 20.0f;
    c.height = 23.0f;
    c.extraHeight = c.extraHeightTarget = 0.0f;
    c.missileFlag = 0;
}

// Keeps the pointer, not a copy, so the point must outlive its use here and its movement is
// followed. The base height is fixed from the player's height now, so later jumps do not move the
// follow camera's target up and down.
void SetQ701RCameraFocus(const Vec3* point) {
    Q701RCameraWork& c = C();
    c.focus = point;
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr || point == nullptr) return;
    c.yaw = Q701RAngleOf(point->z - p->position.z, point->x - p->position.x);
    c.baseHeight = p->position.y + 20.0f;
    c.target.y = c.baseHeight;
    c.position = p->position;
}

void SetQ701RCameraSubMode(int32_t subMode) { C().subMode = subMode; }
void SetQ701RCameraExtraHeight(float target) { C().extraHeightTarget = target; }
void SetQ701RCameraMissileFlag(uint32_t flag) { C().missileFlag = flag; }
void SetQ701RCameraPlayerValues(float playerSpeed, int32_t bossAngle) {
    C().playerSpeed = playerSpeed;
    C().bossAngle = bossAngle;
}
int32_t GetQ701RCameraYaw() { return C().yaw; }
int32_t GetQ701RCameraYawGap() { return std::abs(AngleDiff(C().yaw, C().bossAngle)); }

void Q701RCamera(CameraModeParams*) {
    switch (C().subMode) {
    case 5:
        Q701ROverBossCamera();
        break;
    case 6:
        // Set again on each pass of sub-mode 6, so sub-mode 7 begins slowing down from exactly 1
        // degree per pass.
        C().orbitSpeed = 1.0f;
        C().spin = 0.0f;
        Q701ROrbitCamera();
        break;
    case 7:
        Q701ROrbitCamera();
        break;
    default:
        Q701RFollowCamera();
        break;
    }
}

void Q701RFollowCamera() {
    Q701RCameraWork& c = C();
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr || c.focus == nullptr) return;
    const Vec3& pp = p->position;
    const Vec3& f = *c.focus;
    // Replaces the angle handed over by the boss, which may point from the predicted position
    // instead of the player's own.
    c.bossAngle = Q701RAngleOf(f.z - pp.z, f.x - pp.x);
    if (FollowYawSpeed(c.bossAngle)) c.yaw = (c.yaw + c.yawSpeed) & 0xFFFF;
    Vec3 vp, vf;
    kvTransformPoint(nullptr, &pp, &vp);
    kvTransformPoint(nullptr, &f, &vf);
    // The depth between player and focus under the current matrix. A gap of 0 gives distance 22,
    // 20 gives 60, and 30 or more gives 80. Just below 30 the value is near 100; the 4 percent
    // easing below smooths that step.
    const float gap = vp.z - vf.z;
    float distance = gap >= 30.0f ? 80.0f : (gap >= 10.0f ? 20.0f + (gap - 10.0f) * 4.0f : 20.0f + (10.0f - gap) * 0.2f);
    distance += c.playerSpeed * 16.0f;
    if (c.subMode == 4) distance += 100.0f;
    float height = 23.0f;
    if (c.missileFlag == 1) {
        // With missiles in flight the camera goes back to at least 150 and rises to 60.
        distance = std::max(distance, 150.0f);
        height = 60.0f;
    }
    c.distance += (distance - c.distance) * 0.04f;
    c.height += (height - c.height) * 0.02f;
    c.extraHeight += (c.extraHeightTarget - c.extraHeight) * 0.02f;
    const float cs = kvCos(c.yaw), sn = kvSin(c.yaw);
    c.target = {pp.x + cs * 70.0f, c.baseHeight + c.extraHeight, pp.z + sn * 70.0f};
    c.position = {pp.x - cs * c.distance, pp.y + c.height, pp.z - sn * c.distance};
    Publish();
}

// Aims for a place 75 units past the focus on the line from the player, and 50 higher, while the
// target eases to the player, so both stay in view. If the two points coincide, it goes 50
// straight above.
void Q701ROverBossCamera() {
    Q701RCameraWork& c = C();
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr || c.focus == nullptr) return;
    const Vec3& pp = p->position;
    const Vec3& f = *c.focus;
    Vec3 d{f.x - pp.x, f.y - pp.y, f.z - pp.z};
    const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    d = n > 0.0f ? Vec3{d.x / n * 75.0f, d.y / n * 75.0f + 50.0f, d.z / n * 75.0f} : Vec3{0.0f, 50.0f, 0.0f};
    c.target = {c.target.x + (pp.x - c.target.x) * 0.04f, c.target.y + (pp.y - c.target.y) * 0.04f,
                c.target.z + (pp.z - c.target.z) * 0.04f};
    c.position = {c.position.x + (f.x + d.x - c.position.x) * 0.04f, c.position.y + (f.y + d.y - c.position.y) * 0.04f,
                  c.position.z + (f.z + d.z - c.position.z) * 0.04f};
    Publish();
}

void Q701ROrbitCamera() {
    Q701RCameraWork& c = C();
    if (c.focus == nullptr) return;
    // One degree is 182 units, so a full circle takes about 360 passes. In sub-mode 7 the speed
    // shrinks by 2 percent per pass; below about 0.0055 degrees the truncated step is 0 and the
    // orbit stands still.
    c.yaw = (c.yaw + TurnOfDegrees(c.orbitSpeed)) & 0xFFFF;
    if (c.subMode == 6) {
        c.distance += (c.spin * 3.0f + 60.0f - c.distance) * 0.1f;
    } else if (c.subMode == 7) {
        c.orbitSpeed *= 0.98f;
        c.distance += (60.0f - c.distance) * 0.03f;
    }
    const Vec3& f = *c.focus;
    c.target = f;
    c.position = {f.x + kvCos(c.yaw) * c.distance, f.y + 50.0f, f.z + kvSin(c.yaw) * c.distance};
    Publish();
}
