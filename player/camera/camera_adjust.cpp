// How the view passes from the previous view to the one the mode computed:
// at once, by speed-limited turns, by a timed glide or blend, or behind the
// free camera.
#include <cmath>

#include "core/math/game_math.h"
#include "player/camera/camera_local.h"

using namespace cam;

namespace {

// Both bits live in work->flags: limitedTurn sets its bit while an angle is still on the way and
// clears it on arrival.
constexpr uint8_t kYawTurning = 0x40;
constexpr uint8_t kPitchTurning = 0x20;

// A nonzero wallCheck ends each call with the wall test, duration is the count of work->frames at
// which the blend completes, and lead is the number of opening frames in which Blend.lead is mixed
// into the move.
struct BlendRow {
    uint32_t wallCheck;
    float duration;
    int32_t lead;
};
// The row is CameraCtrl.adjust minus 6, so the 21 rows serve adjust values 6 to 26. Rows 10 to 19
// repeat rows 0 to 9 because CameraAdjustTimedBlend moves the position differently from adjust 16
// on.
constexpr BlendRow CameraBlendParams[21] = {
    {0, 60, 0},    {1, 60, 0},    {0, 180, 3},   {1, 180, 3},   {0, 600, 10},  {1, 600, 10},  {0, 1800, 30},
    {1, 1800, 30}, {0, 3600, 60}, {1, 3600, 60}, {0, 60, 0},    {1, 60, 0},    {0, 180, 3},   {1, 180, 3},
    {0, 600, 10},  {1, 600, 10},  {0, 1800, 30}, {1, 1800, 30}, {0, 3600, 60}, {1, 3600, 60}, {1, 30000, 60},
};

// Captured when work->frames is 0 and read by the later calls of the same blend. There is one
// copy, so two timed blends can't run side by side.
struct BlendState {
    uint32_t pitchDiff, yawDiff;
    Vec3 lead;
    bool firstCall;
    BlendRow row;
} Blend;

// One angle turned with limited speed: threshold, acceleration, cap (0 none).
int32_t limitedTurn(int32_t previous, int32_t wanted, int32_t* speed, int32_t threshold, int32_t accel, int32_t cap,
                    uint8_t bit, CameraAdjustWork* work) {
    // The wrap to 16 bits picks the short way round: from 65000 to 500 the raw difference is
    // -64500, which becomes +1036.
    const int32_t d = Signed16(wanted - previous);
    // Close enough counts as arrived: the wanted angle is taken exactly and the speed drops to
    // zero, so the next turn starts from rest.
    if ((d < 0 ? -d : d) < threshold) {
        *speed = 0;
        work->flags &= static_cast<uint8_t>(~bit);
        return wanted;
    }
    // The speed aims at a quarter of the remaining angle but changes by at most accel a call. With
    // 4000 to go, accel 64 and cap 256, it runs 64, 128, 192, 256 and then holds until the quarter
    // falls below the cap.
    int32_t s = d >> 2;
    s = std::clamp(s, *speed - accel, *speed + accel);
    if (cap > 0) s = std::clamp(s, -cap, cap);
    *speed = s;
    work->flags |= bit;
    return previous + s;
}

// The orbit view from a target, angles and a distance.
void orbitView(TaskWork* view, Vec3 target, float distance) {
    // Yaw and pitch give the direction from the target to the camera, so a positive pitch puts the
    // camera below the target. With both at zero it stands at the target's height, distance away
    // along +z.
    const float h = kvCos(view->rotation.x) * distance;
    view->position = {target.x + kvSin(view->rotation.y) * h, target.y - kvSin(view->rotation.x) * distance,
                      target.z + kvCos(view->rotation.y) * h};
}

bool skipYaw() {
    // Reads the one-pass flag and clears it, so a request to skip the yaw easing works once. Ask
    // at most once per adjustment, since a second call would no longer see it.
    const bool skip = CameraData.onePassFlags & kCameraSkipYawEasing;
    CameraData.onePassFlags &= static_cast<uint8_t>(~kCameraSkipYawEasing);
    return skip;
}

float easedDistance(const TaskWork* view, const TaskWork* previous) {
    // Closes 30 percent of the gap between the previous view's distance to the player and the new
    // one, never going below 20. From 50 toward 100 the result is 65. The previous view is
    // measured against an earlier player position.
    const float dc = Length(Sub(view->position, PlayerPos()));
    const float dp = Length(Sub(previous->position, PlayerPositionAgo(2)));
    return std::fmax(20.0f, dp + (dc - dp) * 0.3f);
}

int32_t approachBy(int32_t from, int32_t to, float t) {
    // The step is the share t of the shorter arc, so t of 1 asks for the whole way and t of 0 for
    // no turn.
    const int32_t d = Signed16(to - from);
    const int32_t step = static_cast<int32_t>(static_cast<float>(d < 0 ? -d : d) * t);
    return static_cast<int32_t>(AngleApproach(from, to, step));
}

} // namespace

// The view stays as the mode computed it, which makes the change a cut.
void CameraAdjustNone(TaskWork*, TaskWork*, CameraAdjustWork*) {}

// Only the angles and the distance are eased. The position is then rebuilt on an orbit around a
// point 15 above the player, so the position the mode computed counts only through its distance.
void CameraAdjustTurnToward(TaskWork* view, TaskWork* previous, CameraAdjustWork* work) {
    // Must come before orbitView, which overwrites the view->position measured here.
    const float distance = easedDistance(view, previous);
    // When the skip flag was set, the yaw of the mode stands at once and yawSpeed keeps its old
    // value.
    if (!skipYaw())
        view->rotation.y = limitedTurn(previous->rotation.y, view->rotation.y, &work->yawSpeed, 64, 64, 256,
                                       kYawTurning, work);
    view->rotation.x =
        limitedTurn(previous->rotation.x, view->rotation.x, &work->pitchSpeed, 128, 128, 512, kPitchTurning, work);
    view->rotation.z = 0;
    orbitView(view, Add(PlayerPos(), {0.0f, 15.0f, 0.0f}), distance);
}

// Unlike CameraAdjustTurnToward, this eases the position along a straight line with its own speed,
// independently of the angles.
void CameraAdjustTurnTowardB(TaskWork* view, TaskWork* previous, CameraAdjustWork* work) {
    if (!skipYaw())
        view->rotation.y =
            limitedTurn(previous->rotation.y, view->rotation.y, &work->yawSpeed, 384, 384, 0, kYawTurning, work);
    view->rotation.x =
        limitedTurn(previous->rotation.x, view->rotation.x, &work->pitchSpeed, 32, 32, 512, kPitchTurning, work);
    const Vec3 move = Sub(view->position, previous->position);
    const float dist = Length(move);
    float& s = work->positionSpeed;
    // Within 0.7 of the current speed, the rest of the way is about one step, so the view keeps
    // the mode's position and the speed resets. Otherwise the speed heads for a quarter of the
    // difference, changing by at most 0.7: from rest with 40 to go it becomes 0.7, not 10.
    if (std::fabs(dist - s) >= 0.7f) {
        s = std::clamp((dist - s) / 4.0f, s - 0.7f, s + 0.7f);
        s = std::clamp(s, -80.0f, 80.0f);
        // The distance can be zero here while the speed is still high, and the test prevents a
        // division by zero.
        view->position = dist > 0.0f ? Add(previous->position, Scale(move, s / dist)) : previous->position;
    } else {
        s = 0.0f;
    }
    view->rotation.z = 0;
}

// Moves each call by frames / 120 of the way from the previous view to the wanted one, for example
// a quarter at frame 30.
void CameraAdjustGlide(TaskWork* view, TaskWork* previous, CameraAdjustWork* work) {
    float t = static_cast<float>(work->frames) / 120.0f;
    // The call that reaches the end still writes the full target view below, besides asking for
    // sub mode 0.
    if (t >= 1.0f) {
        t = 1.0f;
        SetCameraSubMode(0);
    }
    view->position = Lerp(previous->position, view->position, t);
    view->rotation.x = approachBy(previous->rotation.x, view->rotation.x, t);
    view->rotation.y = approachBy(previous->rotation.y, view->rotation.y, t);
    view->rotation.z = approachBy(previous->rotation.z, view->rotation.z, t);
    // Runs last because it has to test the final position, along the way from the previous one.
    KeepCameraOutOfWallsB(&previous->position, &view->position);
}

void CameraAdjustTimedBlend(TaskWork* view, TaskWork* previous, CameraAdjustWork* work) {
    const int index = CameraCtrl.adjust;
    // Keeps the table index within its 21 rows; other values leave the view untouched.
    if (index < 6 || index > 26) return;
    const Vec3 player = PlayerPos();
    // Both angles point from the previous camera position to the player. They are the centre of
    // the angle limits applied near the end.
    const int32_t wantYaw = LookYaw(previous->position, player);
    const int32_t wantPitch = LookPitch(previous->position, player);
    if (work->frames == 0) {
        Blend.pitchDiff = AngleAbsDiff(previous->rotation.x, wantPitch);
        Blend.yawDiff = AngleAbsDiff(previous->rotation.y, wantYaw);
        Blend.lead = {0.0f, 0.0f, 0.0f};
        Blend.firstCall = true;
        Blend.row = CameraBlendParams[index - 6];
    }
    float t = static_cast<float>(work->frames) / Blend.row.duration;
    if (t >= 1.0f) {
        // At the end t is held at 1, and from the second such call the counter is set back to the
        // duration so it can't run on.
        t = 1.0f;
        SetCameraSubMode(IsFirstPersonCameraRunning() && CameraCtrl.mode == 76 ? 11 : 0);
        if (Blend.firstCall) {
            Blend.lead = CameraMovement;
            Blend.firstCall = false;
        } else {
            Blend.lead = {0.0f, 0.0f, 0.0f};
            work->frames = static_cast<uint32_t>(Blend.row.duration);
        }
    }
    // The allowed deviation from the player's direction moves from its starting value to 7281
    // units of pitch (about 40 degrees) and 3640 of yaw (about 20). A starting pitch difference of
    // 1000 gives 4140 at half time.
    const int32_t pitchTol = static_cast<int32_t>(Blend.pitchDiff + (7281.0f - Blend.pitchDiff) * t);
    const int32_t yawTol = static_cast<int32_t>(Blend.yawDiff + (3640.0f - Blend.yawDiff) * t);
    if (index <= 15) {
        const float s = 1.0f - t;
        // The second term bends the path away from the player and vanishes at both ends. Halfway
        // it adds 0.5 * 0.2 * 0.5, or 5 percent of the previous offset from the player; at t of 1
        // the move is exactly the remaining way.
        const Vec3 w =
            Scale(Add(Sub(view->position, previous->position), Scale(Sub(previous->position, player), s * 0.2f)), t);
        const int32_t L = Blend.row.lead;
        // Weights shift from Blend.lead to w over the first L frames: with L of 3, frame 1 takes
        // two thirds of the lead and one third of w. An L of 0 never gets here, so 1 / L is
        // defined.
        if (static_cast<int32_t>(work->frames) < L) {
            const float c = static_cast<float>(work->frames);
            view->position = Add(previous->position,
                                 Scale(Add(Scale(w, c), Scale(Blend.lead, static_cast<float>(L) - c)), 1.0f / L));
        } else {
            view->position = Add(previous->position, w);
        }
    } else {
        // From adjust 16 on, the offset from the player is blended instead of the world position,
        // so the camera is carried along with a moving player even at small t.
        const Vec3 o = Sub(previous->position, PlayerPositionAgo(1));
        view->position = Add(player, Add(o, Scale(Sub(Sub(view->position, player), o), t)));
    }
    view->rotation.x = approachBy(previous->rotation.x, view->rotation.x, t);
    view->rotation.y = approachBy(previous->rotation.y, view->rotation.y, t);
    view->rotation.z = approachBy(previous->rotation.z, view->rotation.z, t);
    // An angle outside the tolerance is pulled back to its edge by stepping from the player's
    // direction toward the view. This follows the blend, so the limit has the last word over the
    // blended angle.
    if (AngleAbsDiff(view->rotation.x, wantPitch) > static_cast<uint32_t>(pitchTol))
        view->rotation.x = static_cast<int32_t>(AngleApproach(wantPitch, view->rotation.x, pitchTol));
    if (AngleAbsDiff(view->rotation.y, wantYaw) > static_cast<uint32_t>(yawTol))
        view->rotation.y = static_cast<int32_t>(AngleApproach(wantYaw, view->rotation.y, yawTol));
    if (Blend.row.wallCheck) KeepCameraOutOfWallsB(&previous->position, &view->position);
}

// Fills CameraData from the free camera's point and lets DeriveViewFromCamera build the view. The
// distance is read first because that last call writes the view it was measured from.
void CameraAdjustFreeCamera(TaskWork* view, TaskWork* previous, CameraAdjustWork* work) {
    CameraData.distance = easedDistance(view, previous);
    int32_t yaw = LookYaw(FreeCamera.point, PlayerPos());
    int32_t pitch = LookPitch(FreeCamera.point, PlayerPos());
    // The pitch has no such skip and is always turned. Cap 0 leaves both turns limited only by
    // their acceleration.
    if (!skipYaw()) yaw = limitedTurn(previous->rotation.y, yaw, &work->yawSpeed, 512, 512, 0, kYawTurning, work);
    pitch = limitedTurn(previous->rotation.x, pitch, &work->pitchSpeed, 512, 512, 0, kPitchTurning, work);
    CameraData.angleY = yaw;
    CameraData.angleX = pitch;
    CameraData.target = Add(PlayerPos(), {0.0f, PlayerParam(kDisplayHeightParam), 0.0f});
    CameraData.angleZ = 0;
    CameraData.position = FreeCamera.point;
    DeriveViewFromCamera(view, 2);
}
