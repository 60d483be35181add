// The modes that trail player 0 through a stage, and the steps most modes
// share: the player trail, wall keeping and the gravity roll.
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/math/game_math.h"
#include "player/land/land_line.h"
#include "player/camera/camera_local.h"
#include "player/gravity.h"

using namespace cam;

namespace {

Vec3 Trail[kPlayerTrailLength];
// Slot the next point goes into, so the newest point sits one behind it and, once the ring is
// full, this slot holds the oldest.
int32_t TrailIndex;

// Angles count 65536 to the turn and a negative pitch looks down, so this is about 20 degrees
// downward.
constexpr int32_t kFollowPitch = -3640;
constexpr uint32_t kLandMask = 0x400002;

// One band of distances: kept between near and far, eased back from beyond
// far up to the maximum, cut to max or min when a wall is in the way.
struct DistanceBand {
    // The order matters to the brace lists that fill this struct: far comes before near, so {60,
    // 35, 90, 20, 20} means far 60, near 35, maximum 90, minimum 20, blocked 20.
    float far, near, maximum, minimum;
    float blockedDistance;
};

float bandDistance(float d, const DistanceBand& band) {
    if (d <= band.far) {
        if (d >= band.near) return d;
        d *= 1.06f;
        return d < band.minimum ? band.minimum : d;
    }
    d = band.far + (d - band.far) * 0.9f;
    if (d <= band.maximum) return d;
    Vec3 start = cam::PreviousView.position;
    const Vec3 toPlayer = Sub(PlayerPos(), start);
    // The line starts at the last pass's view and is stretched far past the player, ten times
    // sideways and twenty times in height.
    Vec3 move{toPlayer.x * 10.0f, toPlayer.y * 20.0f, toPlayer.z * 10.0f};
    if (!CheckCameraLineHitsLand(&start, &move, 4.0f)) return band.maximum;
    // The check works on start through its pointer. A start left within 3 units of the previous
    // view means a wall right at the camera and selects the blocked distance.
    return Length(Sub(start, cam::PreviousView.position)) >= 3.0f ? band.maximum : band.blockedDistance;
}

// Position on the line from player 0 through the camera at the band's
// distance, pushed out to 30 when it would hang right above the player.
void placeInBand(const DistanceBand& band) {
    const Vec3 p = PlayerPos();
    const Vec3 toPlayer = Sub(p, CameraData.position);
    const float d = bandDistance(Length(toPlayer), band);
    CameraData.position = Sub(p, Scale(Unit(toPlayer), d));
    const float hx = CameraData.position.x - p.x, hz = CameraData.position.z - p.z;
    const float h = std::sqrt(hx * hx + hz * hz);
    // The push is horizontal and leaves the height alone, so the final distance can exceed what
    // the band gave: 34 up and 10 out becomes 34 up and 30 out, about 45 instead of 35.
    if (CameraData.position.y > p.y && h < 30.0f) {
        if (h > 0.0f) {
            CameraData.position.x = p.x + hx / h * 30.0f;
            CameraData.position.z = p.z + hz / h * 30.0f;
        } else {
            // Straight above the player there is no sideways direction to scale, so +z is taken.
            CameraData.position.z = p.z + 30.0f;
        }
    }
}

// Aims at the head, led by eight times the velocity, and closes a tenth of the gap per call. About
// a third of a gap is left after ten calls.
void easeTargetTowardPlayer() {
    const Vec3 want = Add(Add(PlayerPos(), Scale(PlayerVelocity(), 8.0f)), {0.0f, HeadHeight(), 0.0f});
    CameraData.target = Lerp(CameraData.target, want, 0.1f);
}

// Moves the position along the view's sideways axis.
void stepSideways(float amount) {
    const int32_t yaw = CameraView ? CameraView->rotation.y : 0;
    CameraData.position.x += amount * kvCos(yaw);
    CameraData.position.z -= amount * kvSin(yaw);
}

bool jackorra() {
    return CurrentLevel == Level::Jackorra && CurrentAct == 3;
}

// Obstacles and gates may move the position, so the wall check comes after them and tests the
// result. The roll comes last because it reads the line between the final position and the target.
void finishFollow() {
    PushCameraOutOfObstacles(&CameraData.position);
    BlockCameraAtGates(&cam::PreviousView.position, &CameraData.position);
    KeepCameraOutOfWalls();
    CameraRollFromGravity();
}

// State 0 is a fresh start, 1 following, 2 the player standing still, 3 standing still after a
// trigger or an automatic side step. sideSteps is signed: positive counts down steps one way,
// negative counts up steps the other way, and 0 means none are pending.
struct AutoFollowState {
    int32_t state;
    int32_t sideSteps;
} AutoFollow;

void autoFollow(CameraModeParams* p, const DistanceBand& band, int32_t pitch, bool pull) {
    // The state outlives a mode, so the first frame has to restart it.
    if (p->frames == 0) AutoFollow.state = 0;
    if (AutoFollow.state == 0) {
        CameraData.target = PlayerPos();
        AutoFollow.sideSteps = 0;
        AutoFollow.state = 1;
    }
    easeTargetTowardPlayer();
    const int32_t viewPitch = CameraView ? CameraView->rotation.x : 0;
    // Within about 10 degrees of the wanted pitch the height is left alone. Outside that, the
    // height changes by the sine of the remaining error, so by less than one unit a pass; a view
    // that is too steep gives a negative sine and sinks the camera.
    if (AngleAbsDiff(viewPitch, pitch) > 1820) {
        const int32_t np = static_cast<int32_t>(AngleApproach(viewPitch, pitch, 182));
        if (CameraData.position.y < PlayerPos().y)
            CameraData.position.y = PlayerPos().y;
        else
            CameraData.position.y += kvSin(np - pitch);
    }
    bool idle = true, triggered = false;
    if (LeftTrigger() || AutoFollow.sideSteps > 0) {
        stepSideways(2.0f);
        triggered |= LeftTrigger();
        // Steps queued by the sight check below also raise the camera. A trigger pull with nothing
        // queued clears idle instead, which keeps that check from starting a swing against the
        // player's input.
        if (AutoFollow.sideSteps != 0) {
            --AutoFollow.sideSteps;
            CameraData.position.y += 0.25f;
        } else {
            idle = false;
        }
    }
    if (RightTrigger() || AutoFollow.sideSteps < 0) {
        stepSideways(-2.0f);
        triggered |= RightTrigger();
        if (AutoFollow.sideSteps != 0) {
            ++AutoFollow.sideSteps;
            CameraData.position.y += 0.25f;
        } else {
            idle = false;
        }
    }
    // State 3 is left out, so a view the player has just turned is not pulled back until the
    // player has moved and stopped again. Below 911, about 5 degrees, no pull is applied.
    if (AutoFollow.state == 2 && pull && CameraView && AngleAbsDiff(CameraView->rotation.y, 0) >= 911)
        stepSideways(Signed16(CameraView->rotation.y) > 0 ? -0.5f : 0.5f); // back toward yaw 0
    placeInBand(band);
    // When land blocks the line from camera to head, 30 side steps are queued. The side comes from
    // the yaw of the full line minus the yaw of the allowed part, masked to 16 bits: 1000 - 400 =
    // 600 gives 30, while 400 - 1000 wraps to 64936 and gives -30.
    if (AutoFollow.sideSteps == 0 && idle) {
        Vec3 start = CameraData.position;
        const Vec3 head = Add(PlayerPos(), {0.0f, HeadHeight(), 0.0f});
        const Vec3 line = Sub(head, start);
        Vec3 move = line;
        if (CheckCameraLineHitsLand(&start, &move, 4.0f)) {
            const Vec3 allowed = Sub(Add(start, move), CameraData.position);
            const int32_t turn = Atan2Angle(line.x, line.z) - Atan2Angle(allowed.x, allowed.z);
            AutoFollow.sideSteps = (static_cast<uint32_t>(turn) & 0xFFFF) <= 32768 ? 30 : -30;
        }
    }
    finishFollow();
    // These tests run in order, so one pass can go from 1 through 2 to 3. Movement leads back to 1
    // from either standing state.
    if (AutoFollow.state == 1 && CameraPlayerStill) AutoFollow.state = 2;
    if (AutoFollow.state == 2 && (AutoFollow.sideSteps != 0 || triggered)) AutoFollow.state = 3;
    if ((AutoFollow.state == 2 || AutoFollow.state == 3) && !CameraPlayerStill) AutoFollow.state = 1;
}

} // namespace

float CameraOrbitDistance = 50.0f;
float CameraOrbitDistanceTilted = 50.0f;

// ---- shared steps ----

void ResetCameraPlayerTrail() {
    for (Vec3& p : Trail) p = PlayerPos();
    TrailIndex = 0;
}

void UpdateCameraPlayerTrail() {
    const Vec3 p = Add(PlayerPos(), {0.0f, HeadHeight(), 0.0f});
    const Vec3 last = Trail[(TrailIndex + kPlayerTrailLength - 1) % kPlayerTrailLength];
    // Points are spaced by distance and not by time: a player who stands still adds nothing and
    // does not push older points out.
    if (LengthSq(Sub(p, last)) <= 1.0f) return;
    Trail[TrailIndex] = p;
    TrailIndex = (TrailIndex + 1) % kPlayerTrailLength;
}

// Counts back from the write slot, so 1 is the newest point and 0 is the slot to be overwritten
// next. The remainder is taken twice because % keeps a negative sign in C++.
Vec3 GetCameraPlayerTrailPoint(int32_t n) {
    const int32_t i = ((TrailIndex - n) % kPlayerTrailLength + kPlayerTrailLength) % kPlayerTrailLength;
    return Trail[i];
}

// True for odd values from 5 to 25 and also for 26: 7 and 26 pass, 3 and 8 do not.
// KeepCameraOutOfWalls does nothing while this holds.
int32_t IsCameraAdjustOdd() {
    const int a = CameraCtrl.adjust;
    return ((a >= 5 && a <= 25 && (a & 1)) || a == 26) ? 1 : 0;
}

// Both start and move are in and out values. After a hit callers use start plus move as the point
// the camera may reach, so they must pass copies they can lose.
int32_t CheckCameraLineHitsLand(Vec3* start, Vec3* move, float radius) {
    return CheckLineHitsLandEx(start, move, nullptr, kLandMask, radius) ? 1 : 0;
}

void KeepCameraOutOfWallsB(const Vec3* previous, Vec3* position) {
    const Vec3 p = PlayerPos();
    // A camera closing in on the player is tested with half the radius, which lets it pass through
    // tighter gaps than one moving away.
    const bool nearer = LengthSq(Sub(*position, p)) < LengthSq(Sub(*previous, p));
    Vec3 start = *previous;
    Vec3 move = Sub(*position, *previous);
    if (!CheckCameraLineHitsLand(&start, &move, nearer ? 4.0f : 8.0f)) return;
    // With a trigger held the camera takes a tenth of the wanted step instead of stopping at the
    // contact point.
    if (AnyTrigger())
        *position = Add(*previous, Scale(Sub(*position, *previous), 0.1f));
    else
        *position = Add(start, move);
}

void KeepCameraOutOfWalls() {
    if (IsCameraAdjustOdd()) return;
    KeepCameraOutOfWallsB(&cam::PreviousView.position, &CameraData.position);
}

void CameraRollFromGravity() {
    if (!(CurrentLevel == Level::Aerolune && CurrentAct == 2)) {
        CameraData.angleZ = 0;
        return;
    }
    const Vec3 up = RotX(RotZ({0.0f, 1.0f, 0.0f}, -Gravity.angleZ), -Gravity.angleX);
    const float hor = std::sqrt(up.x * up.x + up.z * up.z);
    // The horizontal length of the unit up vector is the sine of the tilt. Rounding can push it
    // past 1, where asin has no result, hence the cap.
    const int32_t a = Signed16(land::RadiansToAngle(std::asin(std::fmin(1.0f, hor))));
    Vec3 h = Sub(CameraData.position, CameraData.target);
    h.y = 0.0f;
    h = Unit(h);
    const Vec3 t = Unit({up.x, 0.0f, up.z});
    const float d = Dot(h, t);
    // d is the cosine between the view line and the tilt direction, so looking along the tilt
    // gives no roll and looking across it gives all of it. A tilt of 4096 with d at 0.5 gives
    // 3072.
    int32_t roll = static_cast<int32_t>(static_cast<float>(a) * (1.0f - d * d));
    if (h.z * t.x - h.x * t.z < 0.0f) roll = -roll;
    CameraData.angleZ = Signed16(roll);
}

float DistanceSqXZ(const Vec3* a, const Vec3* b) {
    const float dx = b->x - a->x, dz = b->z - a->z;
    return dx * dx + dz * dz;
}

void SelectTriggerAdjust() {
    const int a = CameraCtrl.adjust;
    // Adjust values 0, 6, 7, 16 and 17 leave the sub mode as it is.
    if ((a >= 1 && a <= 5) || (a >= 8 && a <= 15) || (a >= 18 && a <= 26)) SetCameraSubMode(17);
}

// ---- follow camera ----

void CameraFollowPlayerCore(CameraModeParams* p) {
    const TaskWork* player = Player0();
    if (player == nullptr) return;
    if (p->frames == 0) CameraData.target = PlayerPos();
    easeTargetTowardPlayer();
    const int mode = CameraCtrl.mode;
    const int32_t viewYaw = CameraView ? CameraView->rotation.y : 0;
    if (mode >= 8 && mode <= 11) {
        if (CameraCtrl.frameCounter < 5) {
            // 47.5 is the middle of the 35 to 60 band used below, so placeInBand keeps this
            // distance. The turned y is about -16.2, and subtracting it puts the camera above the
            // player.
            const Vec3 back = RotY(RotX({0.0f, 0.0f, -47.5f}, kFollowPitch), 16384 - player->rotation.y);
            CameraData.position = {PlayerPos().x + back.x, PlayerPos().y - back.y, PlayerPos().z + back.z};
        } else {
            // A sideways step to +x of the view raises the view yaw: step
            // toward the yaw that looks along the player's heading.
            const int32_t d = AngleDiff(viewYaw, -16384 - player->rotation.y);
            stepSideways(d > 0 ? 0.2f : -0.2f);
        }
    }
    const int32_t viewPitch = CameraView ? CameraView->rotation.x : 0;
    if (AngleAbsDiff(viewPitch, kFollowPitch) > 1820) {
        const int32_t np = static_cast<int32_t>(AngleApproach(viewPitch, kFollowPitch, 182));
        CameraData.position.y += kvSin(np - kFollowPitch);
    }
    if (!jackorra()) {
        if (LeftTrigger()) {
            stepSideways(2.0f);
            SelectTriggerAdjust();
        }
        if (RightTrigger()) {
            stepSideways(-2.0f);
            SelectTriggerAdjust();
        }
    }
    placeInBand({60.0f, 35.0f, 90.0f, 20.0f, 20.0f});
    finishFollow();
}

void CameraModeAutoFollow(CameraModeParams* p) {
    if (Player0() == nullptr) return;
    autoFollow(p, {60.0f, 35.0f, 90.0f, 20.0f, 20.0f}, kFollowPitch, false);
}

void CameraModeAutoFollowParams(CameraModeParams* p) {
    if (Player0() == nullptr) return;
    // The parameter block is reused: target holds far, near and maximum, and value serves as both
    // minimum and blocked distance. The cast reads angleA as signed 16 bits, so 61896 means -3640.
    const DistanceBand band{p->target.x, p->target.y, p->target.z, p->value, p->value};
    autoFollow(p, band, static_cast<int16_t>(p->angleA), p->angleB != 0);
}

void CameraModeLooseChase(CameraModeParams* p) {
    const TaskWork* player = Player0();
    if (player == nullptr) return;
    const Vec3 want = Add(Add(PlayerPos(), {0.0f, HeadHeight(), 0.0f}), Scale(PlayerVelocity(), 8.0f));
    CameraData.target = p->frames == 0 ? want : Lerp(CameraData.target, want, 0.1f);
    const Vec3 toTarget = Sub(CameraData.target, CameraData.position);
    float d = Length(toTarget);
    // Distances here are measured from the eased target and not from the player. 10 grows to 10.6,
    // 50 shrinks to 49, and 80 eases to 76 and is capped at 70.
    if (d < 15.0f) {
        d = d == 0.0f ? 15.0f : d * 1.06f;
    } else if (d > 40.0f) {
        d = std::fmin(40.0f + (d - 40.0f) * 0.9f, 70.0f);
    }
    const Vec3 dir = Length(toTarget) > 0.0f ? Unit(toTarget) : Vec3{0.0f, 0.0f, -1.0f};
    CameraData.position = Sub(CameraData.target, Scale(dir, d));
    const Vec3 forward = TurnByTask({1.0f, 0.0f, 0.0f}, player, 16384);
    const int32_t elevation = Atan2Angle(forward.y, std::sqrt(forward.x * forward.x + forward.z * forward.z));
    const int32_t viewPitch = CameraView ? CameraView->rotation.x : 0;
    const int32_t diff = Signed16(viewPitch - (-2560 - elevation));
    const int32_t mag = diff < 0 ? -diff : diff;
    // The height correction has three speeds by size of error: 5000 moves 2 units, 3000 moves 0.5,
    // 1500 moves 0.1, and 1024 or less moves nothing.
    const float step = mag > 4096 ? 2.0f : mag > 2048 ? 0.5f : mag > 1024 ? 0.1f : 0.0f;
    CameraData.position.y += diff < 0 ? step : -step;
    if (LeftTrigger()) stepSideways(2.0f);
    if (RightTrigger()) stepSideways(-2.0f);
    // Tested last so that it covers the trigger steps too. This mode skips the obstacle, gate and
    // roll steps of finishFollow.
    Vec3 start = cam::PreviousView.position;
    Vec3 move = Sub(CameraData.position, start);
    if (CheckLineHitsLand(&start, &move, nullptr, 8.0f)) CameraData.position = Add(start, move);
}

// Slides along the recorded trail toward newer points while blending the camera onto it. At frame
// 45, t is 0.5 and along is 24.5, so the trail point lies midway between points 24 and 25 and the
// camera goes half of the way there.
void CameraModeTrailReturn(CameraModeParams* p) {
    if (Player0() == nullptr) return;
    const float t = std::fmin(1.0f, static_cast<float>(p->frames) / 90.0f);
    const float along = 49.0f * (1.0f - t);
    const int32_t back = static_cast<int32_t>(along);
    const float frac = along - static_cast<float>(back);
    const Vec3 a = GetCameraPlayerTrailPoint(back + 1);
    const Vec3 b = GetCameraPlayerTrailPoint(back);
    const Vec3 onTrail = Lerp(b, a, frac);
    CameraData.position = Lerp(CameraData.position, onTrail, t);
    CameraData.target = Add(PlayerPos(), {0.0f, HeadHeight(), 0.0f});
    if (p->frames >= 90) {
        const int mode = CameraCtrl.mode;
        // Modes 70, 71 and 72 continue as 5, 6 and 7; others continue as 4.
        SetCameraModeNumber(mode >= 70 && mode <= 72 ? mode - 65 : 4);
        SetCameraSubMode(23);
    }
}
