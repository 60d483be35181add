// The free camera: with the option on, the right stick or the triggers turn
// the camera around player 0 in place of the modes; it keeps out of walls
// and grows its distance back out when nothing blocks it.
#include <cmath>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "player/land/land_line.h"
#include "player/camera/camera_local.h"

using namespace cam;

FreeCameraState FreeCamera;

namespace {

// The two corners may be given in any order, since the test sorts each axis first.
struct ExclusionBox {
    int16_t level, act;
    Vec3 a, b;
};
// Places where the free camera would see through the level. Only the boxes
// whose corners are known are listed.
constexpr ExclusionBox FreeCameraExclusionBoxes[] = {
    {1, 1, {-879.9f, 1094.8f, -2744.3f}, {-1056.1f, 1237.5f, -2942.1f}},
    {33, 0, {1424.4f, 195.7f, 788.1f}, {1479.4f, 244.1f, 780.6f}},
};

// The free camera circles this raised point. Placing the camera and reading its angles back must
// use the same lift, or the angles would drift from pass to pass.
constexpr Vec3 kLift{0.0f, 10.5f, 0.0f};
constexpr uint32_t kLandMask = 0x400002;

// Inverse of the turns in ComputeFreeCameraIdealPosition: a camera above the lifted point has a
// negative pitch. The clamp keeps a rounded value inside the range of asin.
void anglesFrom(Vec3 v) {
    const Vec3 u = Unit(v);
    FreeCamera.yaw = Atan2Angle(u.x, u.z);
    FreeCamera.pitch = land::RadiansToAngle(-std::asin(std::clamp(u.y, -1.0f, 1.0f)));
}

int32_t decay(int32_t speed) {
    if (speed > 0) return speed > 32 ? speed - 32 : 0;
    return speed < -32 ? speed + 32 : 0;
}

// Decay runs before this, so a held direction gains 32 a pass after the first 64. At the top the
// speed alternates between 256 and 288, because 256 decays to 224 and is still allowed another 64.
int32_t steer(int32_t speed, int direction) {
    if (direction > 0 && speed < 256) return speed + 64;
    if (direction < 0 && speed > -256) return speed - 64;
    return speed;
}

} // namespace

int32_t IsInFreeCameraExclusionBox() {
    const Vec3 p = PlayerPos();
    for (const ExclusionBox& b : FreeCameraExclusionBoxes) {
        if (b.level != CurrentLevel || b.act != CurrentAct) continue;
        const Vec3 lo{std::fmin(b.a.x, b.b.x), std::fmin(b.a.y, b.b.y), std::fmin(b.a.z, b.b.z)};
        const Vec3 hi{std::fmax(b.a.x, b.b.x), std::fmax(b.a.y, b.b.y), std::fmax(b.a.z, b.b.z)};
        if (lo.x <= p.x && p.x <= hi.x && lo.y <= p.y && p.y <= hi.y && lo.z <= p.z && p.z <= hi.z) return 1;
    }
    return 0;
}

// FreeCameraStep calls this when it reseeds or settles, so a change of level or character reaches
// the limits at that point.
void SetFreeCameraDistanceLimits() {
    if (CurrentLevel == Level::Steamvault) {
        FreeCamera.minDistance = 15.0f;
        FreeCamera.maxDistance = PlayerCharacter() == Character::Ryn ? 30.0f : 50.0f;
    } else if (CurrentLevel == Level::Orlumbra && CurrentAct == 2) {
        FreeCamera.minDistance = 16.0f;
        FreeCamera.maxDistance = 50.0f;
    } else {
        FreeCamera.minDistance = 16.0f;
        FreeCamera.maxDistance = 70.0f;
    }
}

void ComputeFreeCameraIdealPosition() {
    FreeCamera.ideal =
        Add(Add(PlayerPos(), kLift), RotY(RotX({0.0f, 0.0f, FreeCamera.distance}, FreeCamera.pitch), FreeCamera.yaw));
}

// Returns 0 when the free camera is not in charge and 1 when it has written the camera position.
// The suspend timer runs before the checks, so it expires even while the free camera is off.
int32_t FreeCameraStep(TaskWork* view) {
    if (FreeCamera.suspendTimer > 0 && --FreeCamera.suspendTimer == 0) CameraFlags &= ~kCamFreeSuspended;
    const TaskWork* player = Player0();
    if (!(CameraFlags & kCamFreeOption) || !(CameraFlags & kCamFreeAllowed) || player == nullptr ||
        (player->flags & 0x2000) || CameraCtrl.mode == 75 || CameraCtrl.mode == -1 || IsInFreeCameraExclusionBox() ||
        (CameraFlags & kCamFreeSuspended))
        return 0;
    FreeCameraState& f = FreeCamera;
    bool reseeded = false;
    if (CameraFlags & kCamFreeReseed) {
        SetFreeCameraDistanceLimits();
        // Starts from where the view already is, so taking over does not jump. A distance outside
        // the limits falls back to the minimum.
        const Vec3 v = Sub(view->position, Add(PlayerPos(), kLift));
        f.distance = Length(v);
        if (f.distance < f.minDistance || f.distance > f.maxDistance) f.distance = f.minDistance;
        anglesFrom(v);
        f.previousDistance = f.distance;
        ComputeFreeCameraIdealPosition();
        f.point = f.ideal;
        CameraFlags |= kCamFreeSettle;
        f.overRange = 0;
        f.pitchSpeed = f.yawSpeed = 0;
        reseeded = true;
    }
    if (CameraFlags & kCamFreeSettle) {
        if (!reseeded) {
            SetFreeCameraDistanceLimits();
            f.overRange = 0;
            f.distance = f.minDistance;
            ComputeFreeCameraIdealPosition();
            f.point = f.ideal;
        }
        // Grows the distance by a fifth at a time without reaching the maximum: from 16 with a
        // maximum of 70 it stops at about 68.8 after eight steps. f.point stays at the starting
        // distance, so the land test below sweeps outward from there.
        for (int i = 0; i < 60; ++i) {
            f.previousDistance = f.distance;
            if (f.distance * 1.2f >= f.maxDistance) break;
            f.distance *= 1.2f;
            ComputeFreeCameraIdealPosition();
        }
        CameraFlags &= ~(kCamFreeSettle | kCamFreeReseed);
    }
    const PadState& pad = Pad0();
    f.yawSpeed = decay(f.yawSpeed);
    if (pad.x2 != 0)
        f.yawSpeed = steer(f.yawSpeed, pad.x2 > 0 ? 1 : -1);
    else if (LeftTrigger())
        f.yawSpeed = steer(f.yawSpeed, 1);
    else if (RightTrigger())
        f.yawSpeed = steer(f.yawSpeed, -1);
    f.yaw += f.yawSpeed;
    f.pitchSpeed = decay(f.pitchSpeed);
    if (pad.y2 != 0) f.pitchSpeed = steer(f.pitchSpeed, pad.y2 > 0 ? 1 : -1);
    f.pitch += f.pitchSpeed;
    // Keeps the camera between about 3 and 67 degrees above the lifted point, short of overhead
    // where the yaw would lose its meaning.
    if (f.pitch < -12288) f.pitch = -12287;
    if (f.pitch > -512) f.pitch = -513;

    f.distance = f.previousDistance;
    ComputeFreeCameraIdealPosition();
    Vec3 start = f.point;
    Vec3 move = Sub(f.ideal, f.point);
    const bool hit = TestLineAgainstLand(&start, &move, nullptr, kLandMask, 10.0f) != 0;
    // The first test may have changed start and move, so both are rebuilt before the narrower
    // retry. hit keeps the result of the wide test, so a wall between the two radii still stops
    // the distance from growing.
    if (hit) {
        start = f.point;
        move = Sub(f.ideal, f.point);
        TestLineAgainstLand(&start, &move, nullptr, kLandMask, 8.0f);
    }
    f.point = Add(start, move);
    f.ideal = f.point;

    Vec3 velocity = PlayerVelocity();
    float* c[3] = {&velocity.x, &velocity.y, &velocity.z};
    // Small components are dropped so that slight motion does not turn the camera; larger ones are
    // taken a little long to lead the player.
    for (float* v : c) *v = std::fabs(*v) < 1.0f ? 0.0f : *v * 1.1f;
    // The bounds apply after the scaling by 1.1, so they match vertical speeds of 2 to 4.
    if (PlayerCharacter() == Character::Q702 && player->mode == 31 && std::fabs(velocity.y) >= 2.2f &&
        std::fabs(velocity.y) <= 4.4f)
        velocity.y = 0.0f;
    anglesFrom(Sub(Sub(Sub(f.point, PlayerPos()), velocity), kLift));

    f.distance = Length(Sub(Sub(f.point, PlayerPos()), kLift));
    if (f.distance > f.maxDistance) {
        // A single long pass is tolerated. On the 21st in a row the settle flag is set, and the
        // next pass starts again from the minimum distance.
        if (++f.overRange > 20) CameraFlags |= kCamFreeSettle;
    } else {
        f.overRange = 0;
    }
    // With a clear path the stored distance grows by a fifth up to the maximum. After a hit it
    // takes the measured length, so the camera stays drawn in and grows out again later.
    if (!hit)
        f.distance = std::fmin(f.distance * 1.2f, f.maxDistance);
    else
        f.distance = std::fmax(f.distance, f.minDistance);
    f.previousDistance = f.distance;
    CameraData.position = f.point;
    return 1;
}
