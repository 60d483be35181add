// The Stompax fight's camera: it keeps the player in view with the machine
// beyond, swings behind the player beside the machine, looks at the
// machine while it lies on its side, shakes on heavy steps and stays inside
// the arena; and the sky it draws first.
#include "bosses/machines/stompax/stompax.h"

#include <algorithm>
#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_fog.h"
#include "core/frame.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "platform/kv/matrix_stack.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/player_slots.h"

StompaxCameraState StompaxCamera;

namespace {

constexpr double kRadiansToAngle = 65536.0 / 6.283185307179586;
// Points past the two ends of the arena. The camera stands opposite one of them, so that the
// player and then the machine lie ahead.
constexpr Vec3 kEndNear{-442.5f, 72.0f, 762.5f}, kEndFar{-442.5f, 72.0f, 1640.0f};
constexpr float kX0 = -537.0f, kX1 = -350.0f, kZ0 = 910.0f, kZ1 = 1500.0f;
// Two limits instead of one, so a player hovering around 90 to 100 doesn't flip the camera between
// its modes.
constexpr float kNearIn = 90.0f, kNearOut = 100.0f;
constexpr float kNormalDistance = 50.0f, kBehindDistance = 110.0f;

const CollisionEntry kBodyShape = {0, kShapeSphere, 0x00, 0x00, 0x400, {0.0f, 0.0f, 0.0f}, 20.0f, 0.0f, 0.0f, 0, {0, 0, 0}};

// The direction of (dx, dz) whose cosine and sine are dx and dz.
int32_t DirectionOf(float dx, float dz) {
    return static_cast<int32_t>(std::atan2(static_cast<double>(dz), static_cast<double>(dx)) * kRadiansToAngle);
}

// The factor that brings the offset from `from` back to the bound it crosses
// (1 when it crosses none).
float BoundFactor(float from, float offset, float low, float high) {
    // From -360 with an offset of 40 and a bound of -350, the result is 10 / 40 = 0.25. The start
    // must lie within the bounds, and the test for a zero offset also avoids dividing by it.
    const float to = from + offset;
    if (offset == 0.0f || (to >= low && to <= high)) return 1.0f;
    return std::fabs(from - (to < low ? low : high)) / std::fabs(offset);
}

void NormalPlacement(StompaxCameraState& c, const Vec3& player) {
    const Vec3& end = player.z <= c.machinePosition->z ? kEndFar : kEndNear;
    // Turns the direction to the end point into one whose sine and cosine are its negated x and z,
    // which puts the camera 50 behind the player as seen from that end.
    const int32_t a = -16384 - DirectionOf(end.x - player.x, end.z - player.z);
    float ox = kvSin(a) * kNormalDistance, oz = kvCos(a) * kNormalDistance;
    c.height = std::max(c.height - 0.3f, 1.0f);
    float y = player.y + c.height;
    const float fx = BoundFactor(player.x, ox, kX0, kX1), fz = BoundFactor(player.z, oz, kZ0, kZ1);
    if (fx < 1.0f || fz < 1.0f) {
        // The smaller factor scales both parts, so the camera comes closer without changing its
        // direction.
        const float f = std::min(fx, fz);
        ox *= f;
        oz *= f;
        y = player.y + 1.0f;
    }
    c.wantedCamera = {player.x + ox, y, player.z + oz};
    c.wantedTarget = player;
}

void BehindPlacement(StompaxCameraState& c, const Vec3& player) {
    const int32_t heading = c.machine != nullptr ? c.machine->rotation.y : 0;
    // The side is chosen only on request. Otherwise a player crossing the machine's z would throw
    // the camera to the other side.
    if (c.switchRequest) {
        c.switchRequest = 0;
        c.side = player.z <= c.machinePosition->z ? 0 : 1;
    }
    const int32_t source = c.side == 0 ? heading + 32768 : heading;
    if (c.focus) {
        // Halves the remaining angle per pass but turns at most 546, about 3 degrees, so the view
        // swings round instead of jumping.
        c.smoothedAngle += std::clamp(AngleDiff(c.smoothedAngle, source) / 2, -546, 546);
        c.height = std::max(c.height - 0.3f, 20.0f);
    } else {
        c.smoothedAngle = source;
        c.height = std::min(c.height + 0.3f, 60.0f);
    }
    const Vec3& body = *GetStompaxPoint(kPointBody);
    float distance = kBehindDistance;
    const bool onSide = c.side == 1 ? player.z > c.machinePosition->z : player.z < c.machinePosition->z;
    const float flat = std::hypot(player.x - body.x, player.z - body.z);
    // Keeps the camera 50 beyond a player on its side: at 80 away the distance is 130. At 60 both
    // rules give 110, so there is no jump between them.
    if (onSide && flat > 60.0f) distance = flat + 50.0f;
    c.wantedCamera = {body.x - kvSin(c.smoothedAngle) * distance, c.height, body.z + kvCos(c.smoothedAngle) * distance};
    c.wantedTarget = player;
}

} // namespace

void StartStompaxCamera(const Vec3* position, const TaskWork* machine) {
    StompaxCameraState& c = StompaxCamera;
    // Clears everything left from an earlier fight. The two pointers are kept afterwards, so the
    // machine's position and work must outlive this camera mode.
    c = {};
    c.machinePosition = position;
    c.machine = machine;
    if (const TaskWork* p = PlayerTaskWorks[0]) c.tracked = p->position;
    c.height = 1.0f;
    SetCameraModeFunc(StompaxCameraMode, 0, 2);
    if (Task* body = CreateStompaxCameraBody()) c.bodyPosition = &body->work->position;
}

Task* CreateStompaxCameraBody() {
    // A task that registers its sphere each pass. SmoothStompaxCamera steers its position and
    // places the camera there.
    Task* t = CreateTask(kTaskWork, 2, RegisterTaskCollision);
    if (t == nullptr || t->work == nullptr) return nullptr;
    if (const TaskWork* p = PlayerTaskWorks[0]) t->work->position = p->position;
    InitCollision(t, &kBodyShape, 1, 5);
    return t;
}

void StompaxCameraMode(CameraModeParams*) {
    StompaxCameraState& c = StompaxCamera;
    const TaskWork* p = PlayerTaskWorks[0];
    if (p == nullptr || c.machinePosition == nullptr) return;
    c.tracked = p->position;
    const float dz = std::fabs(c.tracked.z - c.machinePosition->z);
    if (!c.near && dz < kNearIn) {
        c.near = 1;
        c.switchRequest = 1;
        // Height is measured from the player in the normal view but from the ground beside the
        // machine. Adding the player's height here, and taking it off on the way back, keeps the
        // camera level at the change.
        c.height += c.tracked.y;
    } else if (c.near && dz > kNearOut) {
        c.near = 0;
        c.height -= c.tracked.y;
    }
    if (!c.near && !c.focus) NormalPlacement(c, c.tracked);
    else BehindPlacement(c, c.tracked);
    // A damped spring pulls the shake back to zero: an offset of 1.5 gives a speed of -0.15 and
    // then an offset of 1.35.
    c.shakeVelocity = {c.shakeVelocity.x * 0.95f - c.shakeOffset.x * 0.1f, c.shakeVelocity.y * 0.95f - c.shakeOffset.y * 0.1f,
                       c.shakeVelocity.z * 0.95f - c.shakeOffset.z * 0.1f};
    c.shakeOffset = {c.shakeOffset.x + c.shakeVelocity.x, c.shakeOffset.y + c.shakeVelocity.y,
                     c.shakeOffset.z + c.shakeVelocity.z};
    SmoothStompaxCamera();
    // Follows the smoothing, which adds the shake, so that a shake can't carry the camera outside
    // the bounds.
    ClampStompaxCamera();
    // The focus holds for one update, so whoever wants it must ask again before each pass.
    c.focus = c.secondFocus = 0;
    CameraAimAtTarget(false);
}

void SmoothStompaxCamera() {
    StompaxCameraState& c = StompaxCamera;
    if (c.secondFocus && !c.near) {
        // Looking at the fallen machine from just behind the player.
        const Vec3& body = *GetStompaxPoint(kPointBody);
        const float dx = c.tracked.x - body.x, dz = c.tracked.z - body.z;
        const float length = std::hypot(dx, dz);
        // With the player exactly on the body there is no direction to take, and +z is used
        // instead of dividing by zero.
        const float ux = length > 0.0f ? dx / length : 0.0f, uz = length > 0.0f ? dz / length : 1.0f;
        c.wantedTarget = body;
        c.wantedCamera = {c.tracked.x + ux * 10.0f, c.tracked.y, c.tracked.z + uz * 10.0f};
    }
    CameraData.target = {c.wantedTarget.x + c.shakeOffset.x, c.wantedTarget.y + c.shakeOffset.y,
                         c.wantedTarget.z + c.shakeOffset.z};
    // Without a body task the wanted place stands in for it, and the camera goes there with no
    // smoothing.
    Vec3 fallback = c.wantedCamera;
    Vec3& body = c.bodyPosition != nullptr ? *c.bodyPosition : fallback;
    // Keeps 0.7 of the speed and adds 0.03 of the gap: from rest, a gap of 100 gives a first step
    // of 3.
    c.bodyVelocity = {c.bodyVelocity.x * 0.7f + (c.wantedCamera.x - body.x) * 0.03f,
                      c.bodyVelocity.y * 0.7f + (c.wantedCamera.y - body.y) * 0.03f,
                      c.bodyVelocity.z * 0.7f + (c.wantedCamera.z - body.z) * 0.03f};
    // The shake goes on the camera alone, never on the body, so it doesn't disturb the following.
    // The body moves after its place is read, and that step shows on the next pass.
    CameraData.position = {body.x + c.shakeOffset.x, body.y + c.shakeOffset.y, body.z + c.shakeOffset.z};
    body = {body.x + c.bodyVelocity.x, body.y + c.bodyVelocity.y, body.z + c.bodyVelocity.z};
}

void ClampStompaxCamera() {
    Vec3& p = CameraData.position;
    p.y = std::max(p.y, 2.5f);
    p.x = std::clamp(p.x, kX0, kX1);
    p.z = std::clamp(p.z, kZ0, kZ1);
}

// Adds to the present offset, so shakes close together build up. The landing's 3 lifts the view by
// 1.5.
void ShakeStompaxCamera(int32_t n) { StompaxCamera.shakeOffset.y += static_cast<float>(n) * 0.5f; }

void FocusStompaxCameraOnCockpit() {
    StompaxCamera.focus = 1;
    // Has the side chosen anew from the player's present position when the focus takes effect.
    StompaxCamera.switchRequest = 1;
    StompaxCamera.secondFocus = 1;
}

int32_t GetStompaxCameraSide() { return StompaxCamera.side; }

void DrawStompaxSky() {
    if (LogicPassesLeft != 0 || StompaxData.sky == nullptr) return;
    FogEmulationPass(FogEmulationRangeB[0], FogEmulationRangeB[1]);
    SetTexlist(StompaxData.skyTexlist);
    kvPushMatrix(nullptr);
    // Centred on the camera, so the sky never comes nearer. It has its own fog range, and the
    // other range is set again afterwards for what is drawn next.
    kvTranslate(nullptr, CameraData.position.x, CameraData.position.y, CameraData.position.z);
    DrawObject(StompaxData.sky);
    kvPopMatrix1();
    FogEmulationPass(FogEmulationRangeA[0], FogEmulationRangeA[1]);
}
