// The first-person look (entered by turning the right stick while standing
// still, or by a key), the chase cameras that boss and event code point at
// another task, and the timed spin around an object.
#include <cmath>

#include "core/flow/game_state.h"
#include "bosses/common/boss_actions.h"
#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "events/event_runtime.h"
#include "player/camera/camera_local.h"

using namespace cam;

// Set by SetCameraChaseParams and read by the three chase modes, which do nothing while it is
// null. It is a plain pointer, so the task must outlive its use here.
static TaskWork* CameraChaseTarget;
CameraSpinState CameraSpin;

namespace {

// The look angles are offsets from the player's facing. All three values are set at frame 0 of a
// look and carried through the later calls.
struct FirstPersonState {
    int32_t lookPitch, lookYaw;
    int32_t headChoice; // 0 normal, 1 fallback
} FirstPerson;

// accel and speed are indexed pitch, yaw, roll, in angle units per call. step[0] bounds the
// camera's move along x and along z, step[1] its move along y.
struct CameraChaseLimits {
    int32_t accel[3];
    int32_t speed[3];
    float step[3];
} Limits = {{72, 72, 72}, {509, 509, 509}, {2.5f, 1.5f, 0.0f}};

// State carried between calls: offset shifts the aimed-at point, vector is the camera's place
// relative to the player before turning, point is where that lands in the world, and speeds are
// the current turning speeds.
struct ChaseState {
    Vec3 offset;
    Vec3 vector{0.0f, 15.0f, 30.0f};
    Vec3 point;
    int32_t speeds[3];
    Vec3 lastMove;
} Chase;

constexpr int kFirstPersonKey = 8;
constexpr uint32_t kLeaveButtons = 0x606;

// Holding any button in the mask, moving the first stick or the player no longer standing still
// ends the look.
bool leaveRequested() {
    const PadState& pad = Pad0();
    return (pad.held & kLeaveButtons) || pad.x1 != 0 || pad.y1 != 0 || !CameraPlayerStill;
}

void leaveFirstPerson() {
    RestoreCameraOverride();
    SetCameraSubMode(5);
}

// Shared body of both first-person modes: places the camera near the player's head, adds the
// stick's look angles if allowed, then keeps the result out of walls.
void firstPersonLook(CameraModeParams* p, Vec3 offset, Vec3 fallback, bool lookInput) {
    const TaskWork* player = Player0();
    if (player == nullptr) return;
    const Vec3 head = Add(PlayerPos(), {0.0f, HeadHeight(), 0.0f});
    // The line from the head along the offset is tested once, on the first frame. If land is in
    // the way, the fallback offset serves for the whole look, so the camera can't flip between the
    // two places as the player's surroundings change.
    if (p->frames == 0) {
        FirstPerson.lookPitch = FirstPerson.lookYaw = 0;
        Vec3 start = head;
        Vec3 move = TurnByTask(offset, player, 16384);
        FirstPerson.headChoice = CheckCameraLineHitsLand(&start, &move, 4.0f) ? 1 : 0;
    }
    CameraData.position = Add(head, TurnByTask(FirstPerson.headChoice ? fallback : offset, player, 16384));
    if (lookInput) {
        const PadState& pad = Pad0();
        // Only the sign of the stick counts: each call turns by 364 units, about 2 degrees.
        if (pad.y2 > 0) FirstPerson.lookPitch += 364;
        if (pad.y2 < 0) FirstPerson.lookPitch -= 364;
        if (pad.x2 > 0) FirstPerson.lookYaw -= 364;
        if (pad.x2 < 0) FirstPerson.lookYaw += 364;
        // The limit is about 89 degrees, just short of the quarter turn of 16384, so the view
        // never points straight up or down. The yaw has no limit.
        FirstPerson.lookPitch = std::clamp(FirstPerson.lookPitch, -16201, 16201);
    }
    CameraData.angleX = FirstPerson.lookPitch;
    // Player rotation and camera yaw run in opposite senses, hence the subtraction. A player
    // rotation of 0 gives 49152, three quarters of a turn.
    CameraData.angleY = 16384 - player->rotation.y + 32768 + FirstPerson.lookYaw;
    CameraData.angleZ = 0;
    KeepCameraOutOfWalls();
}

// Pitch and yaw from the camera position to the target.
void aimAtTarget(bool unlimited) {
    // The wanted roll is the present roll, so its difference is zero and the loop only brakes any
    // roll speed left over.
    const int32_t wanted[3] = {LookPitch(CameraData.position, CameraData.target),
                               LookYaw(CameraData.position, CameraData.target), CameraData.angleZ};
    int32_t* angles[3] = {&CameraData.angleX, &CameraData.angleY, &CameraData.angleZ};
    for (int i = 0; i < 3; ++i) {
        // Each speed heads for a quarter of the remaining angle, with change and speed both
        // limited. With 4000 to go from rest, the default limits give 72, then 144, and at most
        // 509. Differences under 4 divide to zero, so the turn comes to rest there.
        int32_t change = Signed16(wanted[i] - *angles[i]) / 4 - Chase.speeds[i];
        if (!unlimited) change = std::clamp(change, -Limits.accel[i], Limits.accel[i]);
        int32_t speed = Chase.speeds[i] + change;
        if (!unlimited) speed = std::clamp(speed, -Limits.speed[i], Limits.speed[i]);
        Chase.speeds[i] = speed;
        *angles[i] += speed;
    }
}

// Computes where the camera should stand, without moving it. It reads CameraData.target and
// angleY, so the caller must have set the target first.
void followStepB(int clamp) {
    int32_t pitch = 0;
    if (PlayerOnGround()) pitch = LookPitch(PlayerPos(), CameraData.target);
    // With clamp 1 a positive pitch is dropped, so the vector tilts one way only. In the air the
    // pitch is zero anyway.
    if (clamp == 1 && pitch > 0) pitch = 0;
    // With the default vector and no turn, the point is 15 above the player and 30 along +z.
    Chase.point = Add(PlayerPos(), RotY(RotX(Chase.vector, pitch), CameraData.angleY));
}

void followStepC(bool reseed) {
    // Reseeding puts the point 30 from the player, on the side facing away from the fixed
    // reference. Only x and z change; the height from followStepB stays.
    if (reseed) {
        const Vec3 ref{270.0f, 0.0f, 322.0f};
        Vec3 away = Sub(PlayerPos(), ref);
        away.y = 0.0f;
        away = Unit(away);
        Chase.point.x = PlayerPos().x + away.x * 30.0f;
        Chase.point.z = PlayerPos().z + away.z * 30.0f;
    }
    // Moves the camera toward Chase.point with a limit per axis. At the defaults a diagonal move
    // can cover 2.5 on x and 2.5 on z in one call, about 3.5 in all.
    Vec3 move = Sub(Chase.point, CameraData.position);
    move.x = std::clamp(move.x, -Limits.step[0], Limits.step[0]);
    move.z = std::clamp(move.z, -Limits.step[0], Limits.step[0]);
    move.y = std::clamp(move.y, -Limits.step[1], Limits.step[1]);
    Chase.lastMove = move;
    CameraData.position = Add(CameraData.position, move);
}

} // namespace

// Decides on each call whether to enter, keep or leave first person. The free camera and running
// events take priority and end a look in progress.
void UpdateFirstPersonCamera() {
    if (CameraFlags & kCamFreeActive) {
        if (IsFirstPersonCameraRunning()) leaveFirstPerson();
        return;
    }
    if (IsEventRunning()) {
        if (IsFirstPersonCameraRunning()) leaveFirstPerson();
        return;
    }
    // Counts only calls that pass both checks above; entering by the stick needs a count of at
    // least 31.
    ++CameraCtrl.restoreCounter;
    const PadState& pad = Pad0();
    if (pad.x2 == 0 && pad.y2 == 0) {
        // Holding the key returns before the leave test, so the look lasts as long as the key is
        // down. The mode test keeps the override from being set again on each call.
        if (IsKeyDown(kFirstPersonKey) && CameraCtrl.mode != -1 && IsGardenLevel() <= 0) {
            if (!IsCameraMode(76) &&
                !(CurrentLevel == Level::Jackorra && (CurrentAct == 2 || CurrentAct == 3)))
                SetCameraModeOverride(76, 11);
            return;
        }
        if (IsFirstPersonCameraRunning() && leaveRequested()) {
            leaveFirstPerson();
            // Must follow leaveFirstPerson, since restoring the override would otherwise undo the
            // mode chosen here.
            if (CurrentLevel == Level::Lumifair && CurrentAct == 0 && PlayerCharacter() == Character::Zibex &&
                Player0() && Player0()->mode == 45)
                SetCameraModeNumber(49);
        }
        return;
    }
    if (!IsCameraMode(64)) {
        // Modes 23 to 25 and 28 to 30, and camera levels 2 and 4, don't let the stick start a
        // look.
        const int m = CameraCtrl.mode;
        if (CameraCtrl.level != 2 && CameraPlayerStill && !(m >= 23 && m <= 25) && !(m >= 28 && m <= 30) &&
            CameraCtrl.restoreCounter >= 31 && CameraCtrl.level != 4)
            SetCameraModeOverride(64, 5);
    } else if (leaveRequested()) {
        // A stick still held over doesn't keep the look alive once the player moves or presses a
        // leave button.
        leaveFirstPerson();
    }
}

void CameraModeFirstPersonLook(CameraModeParams* p) {
    firstPersonLook(p, {0.0f, 10.0f, -10.0f}, {0.0f, 10.0f, 0.2f}, true);
}

// Without stick input the look angles stay at the zero set on frame 0, so the view follows the
// player's facing alone.
void CameraModeFirstPerson(CameraModeParams* p) {
    firstPersonLook(p, {0.0f, 3.0f, -20.0f}, {0.0f, 3.0f, -3.0f}, false);
}

// A null argument restores the defaults for that whole set; it doesn't keep the present values.
void SetCameraChaseLimits(const int32_t* accel, const int32_t* speed, const float* step) {
    static constexpr int32_t kAccel[3] = {72, 72, 72}, kSpeed[3] = {509, 509, 509};
    static constexpr float kStep[3] = {2.5f, 1.5f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        Limits.accel[i] = accel ? accel[i] : kAccel[i];
        Limits.speed[i] = speed ? speed[i] : kSpeed[i];
        Limits.step[i] = step ? step[i] : kStep[i];
    }
}

// Null arguments select a zero offset and the default vector. The limits are reset too, so custom
// limits must be set after this call.
void SetCameraChaseOffset(const Vec3* offset, const Vec3* second) {
    Chase.offset = offset ? *offset : Vec3{0.0f, 0.0f, 0.0f};
    Chase.vector = second ? *second : Vec3{0.0f, 15.0f, 30.0f};
    SetCameraChaseLimits(nullptr, nullptr, nullptr);
}

Vec3 GetCameraChaseOffset() { return Chase.offset; }

void CameraAimAtTarget(bool unlimited) { aimAtTarget(unlimited); }
void CameraFollowStepB(int32_t clamp) { followStepB(clamp); }
void CameraFollowStepC(bool reseed) { followStepC(reseed); }

// Clears BossIntroCameraDone before starting the spin, whose last step sets it to 1. The task is
// stored as chase target even if the spin declines to start.
void SetCameraChaseParams(TaskWork* task, float height, float distance, int32_t frames) {
    BossIntroCameraDone = 0;
    StartCameraSpinAroundTask(task, height, distance, frames);
    CameraChaseTarget = task;
}

// The order matters: aiming needs the new target, followStepB needs the yaw that aiming just
// changed, and followStepC moves toward the point followStepB found.
void CameraModeChaseTarget(CameraModeParams*) {
    if (CameraChaseTarget == nullptr || Player0() == nullptr) return;
    CameraData.target = CameraChaseTarget->position;
    aimAtTarget(false);
    followStepB(0);
    followStepC(false);
}

// Like CameraModeChaseTarget, but aims at the target plus the stored offset and lets followStepB
// drop positive pitches.
void CameraModeChaseTargetOffset(CameraModeParams*) {
    if (CameraChaseTarget == nullptr || Player0() == nullptr) return;
    CameraData.target = Add(CameraChaseTarget->position, Chase.offset);
    aimAtTarget(false);
    followStepB(1);
    followStepC(false);
}

void CameraModeChaseTargetAround(CameraModeParams*) {
    if (CameraChaseTarget == nullptr || Player0() == nullptr) return;
    // The first call cuts to a spot 30 from the player toward the target and 15 up, with the yaw
    // set at once. Later calls move from there at limited speed.
    if (CameraData.modeState == 0) {
        Vec3 toward = Sub(CameraChaseTarget->position, PlayerPos());
        toward.y = 0.0f;
        toward = Unit(toward);
        CameraData.position = Add(PlayerPos(), {toward.x * 30.0f, 15.0f, toward.z * 30.0f});
        CameraData.target = CameraChaseTarget->position;
        CameraData.angleY = LookYaw(CameraData.position, CameraData.target);
        CameraData.angleX = CameraData.angleZ = 0;
        CameraData.modeState = 1;
        return;
    }
    // In the air the camera aims around the player instead of the target. Aiming comes last here,
    // so the angles fit the position just moved to.
    CameraData.target = Add(Chase.offset, PlayerOnGround() ? CameraChaseTarget->position : PlayerPos());
    followStepB(1);
    followStepC(false);
    aimAtTarget(false);
}

// The point at a distance from a centre, on +z turned about Y by the yaw.
static Vec3 PlaceOnYawCircle(Vec3 centre, float distance, int32_t yaw) {
    return Add(centre, RotY({0.0f, 0.0f, distance}, yaw));
}

void StartCameraSpinAroundTask(TaskWork* task, float height, float distance, int32_t frames) {
    // Rejecting frames of zero or less also protects the division for yawStep.
    if (task == nullptr || frames <= 0) return;
    CameraSpin.task = task;
    CameraSpin.point = Add(task->position, {0.0f, height, 0.0f});
    CameraData.target = CameraSpin.point;
    // The approach starts at four times the distance and covers the other three in 60 steps: for
    // 40 it goes from 160 by 2 a call.
    CameraSpin.distance = 4.0f * distance;
    CameraSpin.endDistance = distance;
    CameraSpin.distanceStep = -3.0f * distance / 60.0f;
    CameraSpin.yaw = task->rotation.y + 40960;
    CameraData.angleX = CameraData.angleZ = 0;
    // This is a quarter turn divided by frames and cut to a whole number. For 120 frames it gives
    // 136 instead of 136.53, so the turn takes 121 calls.
    CameraSpin.yawStep = static_cast<int32_t>(90.0f / static_cast<float>(frames) * 65536.0f / 360.0f);
    CameraSpin.turned = 0;
    CameraSpin.state = 0;
    CameraSpin.done = 0;
    CameraData.angleY = CameraSpin.yaw;
    CameraData.position = PlaceOnYawCircle(CameraSpin.point, CameraSpin.distance, CameraSpin.yaw);
    // Control comes back in CameraModeSpinAroundPoint at the end of the turn, so that mode has to
    // run until the spin finishes.
    DisableControl();
}

// State 0 closes in, state 1 turns, and state 2 is finished and leaves CameraData alone.
void CameraModeSpinAroundPoint(CameraModeParams*) {
    CameraSpinState& s = CameraSpin;
    if (s.state == 2) return;
    if (s.state == 0) {
        s.distance += s.distanceStep;
        // The test is strict, so reaching the end distance exactly still takes one more step in.
        if (s.distance < s.endDistance) s.state = 1;
    } else {
        s.yaw += s.yawStep;
        s.turned += s.yawStep;
        // With a step of 136, 121 calls add up to 16456, and the yaw is taken back by the 72 too
        // many.
        if (s.turned >= 16384) {
            // The last step lands exactly on the quarter turn.
            s.yaw -= s.turned - 16384;
            s.turned = 16384;
            s.state = 2;
            s.done = 1;
            BossIntroCameraDone = 1;
            EnableControl();
        }
    }
    CameraData.angleY = s.yaw;
    CameraData.target = s.point;
    CameraData.position = PlaceOnYawCircle(s.point, s.distance, s.yaw);
}
