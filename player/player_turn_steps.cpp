// The turn routines and the move steps that decide where a player faces.
#include <cmath>
#include <new>

#include "core/ids.h"
#include "core/input/game_input.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "events/player_control.h"
#include "platform/kv/matrix_stack.h"
#include "player/camera/camera.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/player_speed_steps.h"
#include "player/step_helpers.h"

using land::Add;
using land::Dot;
using land::Length;
using land::Scale;
using land::Sub;
using namespace steps;

namespace {

int32_t approach(int32_t from, int32_t to, int32_t step) { return static_cast<int32_t>(AngleApproach(from, to, step)); }

// Turns the yaw by step and blends the old local speed (share k) with the
// world velocity re-expressed in the new frame.
void turnWithShare(TaskWork* tw, PlayerWork* pw, int32_t target, int32_t step, float k, float rest) {
    // The share k of the speed turns with the player, and the rest keeps its world direction. At
    // forward speed 2 and a turn of 90 degrees, shares of 0.5 leave 1 forward and 1 sideways. w
    // has to be read before the yaw changes. With a step of 0 or less the yaw stays, and shares
    // that add up to 1 leave the speed practically unchanged.
    const Vec3 w = ToWorld(tw, pw->localSpeed);
    if (step > 0) tw->rotation.y = approach(tw->rotation.y, target, step);
    const Vec3 n = ToPlayer(tw, w);
    pw->localSpeed = Add(Scale(pw->localSpeed, k), Scale(n, rest));
}

// Grip below 1 cuts the share that follows the turn, so 0.99 at grip 0.5 becomes 0.495. Grip above
// 1 adds nothing.
float gripShare(float k, float grip) { return grip < 1.0f ? k * grip : k; }

Vec3 gravityDirection() { return {Gravity.x, Gravity.y, Gravity.z}; }

// Moving almost straight against gravity at speed.
bool climbingFast(const PlayerMotionWork* mw, const PlayerWork* pw) {
    // With a threshold of 0 or more, the speed test also keeps the division away from a zero
    // length. For a gravity direction of length 1, a product below -0.86 means within about 31
    // degrees of straight up against it.
    const float l = Length(mw->velocity);
    if (l <= pw->physics[PhysParam::SpeedThreshold9]) return false;
    return Dot(Scale(mw->velocity, 1.0f / l), gravityDirection()) < -0.86f;
}

struct StickRead {
    bool input;
    int32_t angle;
    float st;
};
StickRead readStick(const TaskWork* tw) {
    StickRead r{false, 0, 0.0f};
    r.input = GetPlayerAnalogInput(tw, &r.angle, &r.st) != 0;
    return r;
}

// The air pattern: drag, and the stick's push b.
float airStick(TaskWork* tw, MotionWork* m, PlayerWork* pw, const StickRead& in, float accel, float brakeFactor,
               bool quickOnly, float doubleWhenFalling) {
    // Sets wantedYaw and returns the push, but leaves the turning to the caller.
    PlayerMotionWork* mw = PlayerMotion(m);
    const float* p = pw->physics;
    const float sx = pw->localSpeed.x;
    if (!in.input) {
        mw->wantedYaw = tw->rotation.y;
        return 0.0f;
    }
    float b;
    const uint32_t t = AngleAbsDiff(tw->rotation.y, in.angle);
    // Above SpeedThreshold10 with the stick more than 0x6000 (135 degrees) away, the push uses the
    // brake factor. wantedYaw is left alone there, so pulling back does not swing the player
    // round.
    if (sx > p[PhysParam::SpeedThreshold10] && t > 0x6000) {
        b = in.st * brakeFactor;
    } else {
        mw->wantedYaw = in.angle;
        // With quickOnly there is no push until the yaw is within 22.5 degrees of the stick.
        b = !quickOnly || t <= 0x1000 ? in.st * accel * doubleWhenFalling : 0.0f;
    }
    return b;
}

} // namespace

int32_t steps::CameraSurfaceYaw(const TaskWork* tw, const PlayerWork* pw) {
    const PadState& pad = PlayerPads[PlayerSlotOf(tw) & 7];
    const int32_t a = Atan2Angle(static_cast<float>(pad.x1 * 256), static_cast<float>(pad.y1 * 256));
    Matrix m;
    kvLoadIdentity(&m);
    const TaskWork* cam = CameraView;
    if (cam && cam->rotation.y) kvRotateY(&m, cam->rotation.y);
    if (cam && cam->rotation.x) kvRotateX(&m, cam->rotation.x);
    Vec3 d = land::TransformVector(m, {0.0f, 0.0f, -1.0f});
    Matrix r;
    kvLoadIdentity(&r);
    // The view direction is swung about the surface normal by the stick's angle, so on a wall the
    // stick steers relative to the surface and not to the horizontal plane.
    kvRotateAboutAxis(&r, &pw->surfaceUp, a);
    d = land::TransformVector(r, d);
    const float dl = Length(d);
    if (dl > 0.0f) d = Scale(d, 1.0f / dl);
    const Vec3 forward = ToWorld(tw, {1.0f, 0.0f, 0.0f});
    return (tw->rotation.y + AngleBetweenVectors(&forward, &d, &pw->surfaceUp)) & 0xFFFF;
}

// ---- turn routines ----

void PlayerTurnToward(TaskWork* tw, MotionWork* m, PlayerWork* pw, int32_t target) {
    const PlayerMotionWork* mw = PlayerMotion(m);
    const int32_t d = static_cast<int32_t>(AngleAbsDiff(tw->rotation.y, target));
    // The step shrinks as the yaw nears the target, so the turn eases out: 0x1800 off gives 0x600,
    // and 0x800 off gives 0x100. Less than 8 units off gives 0, and the yaw stays where it is.
    const int32_t step = d > 0x2000 ? 0x800 : d > 0x1000 ? d / 4 : d / 8;
    float k;
    // In the air a tenth of the speed follows the turn, so the flight path hardly bends. On ground
    // with full grip, no StopRule and upHeight above 0.4, 0.99 follows, and the player goes where
    // he faces.
    if (!OnGround(tw)) k = 0.1f;
    else if (StopRule(tw)) k = gripShare(0.05f, mw->grip);
    else k = gripShare(pw->upHeight > 0.4f ? 0.99f : 0.5f, mw->grip);
    turnWithShare(tw, pw, target, step, k, 1.0f - k);
}

void PlayerTurnQuick(TaskWork* tw, MotionWork* m, PlayerWork* pw, int32_t target) {
    (void)m;
    turnWithShare(tw, pw, target, 0x2000, 0.0f, 1.0f);
}

// Above parameter 13 the turn slows and stops 16 above it; the step would
// turn negative beyond, which means no turn at all.
void PlayerTurnWithInertia(TaskWork* tw, MotionWork* m, PlayerWork* pw, int32_t target) {
    (void)m;
    const float sx = pw->localSpeed.x, p13 = pw->physics[PhysParam::PathRideSpeed];
    int32_t step = 0x100;
    // At 4 above the parameter, sqrt(4 * 0.0625) * 256 = 128 is taken off, which halves the step
    // to 0x80.
    if (sx > p13) step = 0x100 - static_cast<int32_t>(std::sqrt((sx - p13) * 0.0625f) * 256.0f);
    if (pw->upHeight > 0.4f) turnWithShare(tw, pw, target, step, 0.99f, 0.00999999046f);
    else turnWithShare(tw, pw, target, step, 0.5f, 0.5f);
}

// ---- ground turns ----

void PlayerMoveStepE(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    if (AutoMove(tw)) return;
    PlayerMotionWork* mw = PlayerMotion(m);
    if (tw->flags & kPlayerAttached) {
        PlayerPathSteerStep(tw, m, pw);
        PlayerTurnToward(tw, m, pw, mw->wantedYaw);
        return;
    }
    const StickRead in = readStick(tw);
    if (in.input && !(pw->surfaceBits & kSurfaceSticky)) {
        mw->wantedYaw = in.angle;
        PlayerTurnToward(tw, m, pw, in.angle);
    } else if (in.input) {
        mw->wantedYaw = CameraSurfaceYaw(tw, pw);
        PlayerTurnWithInertia(tw, m, pw, mw->wantedYaw);
        PlayerTurnToward(tw, m, pw, mw->wantedYaw);
    } else if (OnGround(tw)) {
        PlayerTurnDownhill(tw, m, pw);
    } else {
        // The target is the present yaw here, so the turn has a step of 0 and practically leaves
        // the speed alone.
        mw->wantedYaw = tw->rotation.y;
        PlayerTurnToward(tw, m, pw, mw->wantedYaw);
    }
}

void PlayerTurnDownhill(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    if (pw->noControlFrames || (pw->surfaceBits & kSurfaceMoving)) return;
    PlayerMotionWork* mw = PlayerMotion(m);
    if (climbingFast(mw, pw)) return;
    const Vec3 d = ToPlayer(tw, gravityDirection());
    // With a gravity direction of length 1, d.y is -1 on level ground. Above -0.87 the slope is
    // steeper than about 30 degrees, and from 0 on the surface is upright or overhanging, where no
    // downhill turn is made.
    if (-0.87f < d.y && d.y < 0.0f) {
        // The absolute value keeps the target within 90 degrees of the present yaw. Facing uphill
        // with d.x = -0.5 and d.z = 0.5, the player is aimed 45 degrees to the side and not 135
        // degrees round.
        const int32_t target = tw->rotation.y + Atan2Angle(d.z, std::fabs(d.x));
        const float scale = (tw->flags & kPlayerStateBit) ? 3072.0f : 1536.0f;
        // The step follows the sideways pull: d.z = 0.5 gives 768 units, about 4.2 degrees, or
        // twice that with the state bit.
        mw->wantedYaw = approach(mw->wantedYaw, target, static_cast<int32_t>(std::fabs(d.z) * scale));
    } else {
        mw->wantedYaw = tw->rotation.y;
    }
    PlayerTurnToward(tw, m, pw, mw->wantedYaw);
}

void PlayerTurnDownhillQuick(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    if (pw->noControlFrames) return;
    PlayerMotionWork* mw = PlayerMotion(m);
    if (Length(mw->velocity) <= pw->physics[PhysParam::SpeedThreshold9] || climbingFast(mw, pw)) return;
    const Vec3 d = ToPlayer(tw, gravityDirection());
    if (d.y > -0.87f) {
        const int32_t target = tw->rotation.y + Atan2Angle(d.z, std::fabs(d.x));
        // With the state bit the step also grows with speed: at twice SpeedThreshold9 and d.z =
        // 0.25 it is 2 * 0.25 * 4096 = 2048 units, 11.25 degrees. Without the bit it would be 512.
        const float step =
            (tw->flags & kPlayerStateBit)
                ? pw->localSpeed.x / pw->physics[PhysParam::SpeedThreshold9] * std::fabs(d.z) * 4096.0f
                : std::fabs(d.z) * 2048.0f;
        mw->wantedYaw = approach(mw->wantedYaw, target, static_cast<int32_t>(step));
    } else {
        mw->wantedYaw = tw->rotation.y;
    }
    PlayerTurnQuick(tw, m, pw, mw->wantedYaw);
}

// ---- air and braking ----

void PlayerMoveStepF(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    if (AutoMove(tw)) {
        PlayerAutoMoveAirStep(tw, m, pw);
        return;
    }
    PlayerMotionWork* mw = PlayerMotion(m);
    const float* p = pw->physics;
    Vec3 a = PullInPlayerFrame(tw, mw, pw);
    const Vec3 s = pw->localSpeed;
    a.x += p[PhysParam::AirDragX] * s.x;
    a.y += p[PhysParam::DragY] * s.y;
    a.z += p[PhysParam::DragZ] * s.z;
    const StickRead in = readStick(tw);
    const float b = airStick(tw, m, pw, in, p[PhysParam::AirAcceleration], p[PhysParam::AirBrake], true,
                             mw->velocity.y < 0.0f ? 2.0f : 1.0f);
    // The turn comes after a was built in the old frame, and a is not turned with it. While
    // braking, wantedYaw still holds the earlier direction.
    if (in.input) PlayerTurnToward(tw, m, pw, mw->wantedYaw);
    pw->frameAcceleration = {a.x + b, a.y, a.z};
}

void PlayerMoveStepDashLaunched(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    if (pw->localSpeed.y < pw->physics[PhysParam::DragStepUpSpeed]) {
        PlayerMoveStepF(tw, m, pw);
    } else {
        PlayerSpeedStepDrag(tw, m, pw);
    }
}

void PlayerMoveStepG(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    if (AutoMove(tw)) return;
    PlayerMotionWork* mw = PlayerMotion(m);
    const float* p = pw->physics;
    const float grip = mw->grip;
    Vec3 a = PullInPlayerFrame(tw, mw, pw);
    const Vec3 s = pw->localSpeed;
    a.x += p[PhysParam::DragX] * s.x;
    a.y += p[PhysParam::DragY] * s.y;
    a.z += p[PhysParam::DragZ] * s.z;
    auto opposing = [&](float v) {
        return v > 0.0f   ? p[PhysParam::SkidDeceleration] * grip
               : v < 0.0f ? -(p[PhysParam::SkidDeceleration] * grip)
                          : 0.0f;
    };
    if (OnGround(tw)) {
        const float t0 = p[PhysParam::FrictionFactor26] * grip * a.y;
        auto noReverse = [](float v, float sp) {
            if (sp > 0.0f && v < -sp) return -sp;
            if (sp < 0.0f && v > -sp) return -sp;
            return v;
        };
        if (s.x == 0.0f) {
            if (-t0 < a.x && a.x < t0) a.x = 0.0f;
        } else {
            const float k = a.y < 0.0f ? p[PhysParam::FrictionFactor24] * grip * a.y : 0.0f;
            // The brake is limited to what stops the player: with s.x = 0.2 and a result of -0.5
            // before the limit, a.x becomes -0.2.
            a.x = noReverse(TowardZero(a.x + opposing(s.x), k), s.x);
        }
        if (s.z == 0.0f) {
            if (-t0 < a.z && a.z < t0) a.z = 0.0f;
        } else {
            const float k2 = a.y < 0.0f ? p[PhysParam::FrictionFactor25] * grip * a.y : 0.0f;
            const float cz = opposing(s.z);
            a.z += a.z > 0.0f ? cz - k2 : a.z < 0.0f ? cz + k2 : cz;
            a.z = noReverse(a.z, s.z);
        }
    }
    // The stick is not read in this step, so the turn goes on toward the wanted yaw that was set
    // before.
    PlayerTurnToward(tw, m, pw, mw->wantedYaw);
    pw->frameAcceleration = a;
}

// ---- automatic move ----

namespace {

// The drive b and the extra world push of one automatic-move pass; false
// when the move ended or stands.
struct AutoDrive {
    float b = 0.0f;
    Vec3 extra{0.0f, 0.0f, 0.0f};
};

AutoDrive autoMoveDrive(TaskWork* tw, PlayerMotionWork* mw, PlayerWork* pw, float speedLimit, float accelLimit) {
    AutoDrive r;
    PlayerControlWork* c = tw->control;
    // Without a control record the mode is 0, which reaches the default case and clears the
    // automatic-move flag. The cases that use c need a mode other than 0, so c is not null in
    // them.
    const uint8_t mode = c ? c->autoMoveMode : 0;
    const float sx = pw->localSpeed.x;
    // Stopping sets mode 1, in which nothing drives but the flag stays set, so the automatic move
    // remains in force while the player stands.
    auto stop = [&] {
        pw->localSpeed = {0.0f, 0.0f, 0.0f};
        c->autoMoveMode = 1;
    };
    // The drive fills the gap to the wanted speed, up to the cap. With a speed limit of 3, sx =
    // 2.9 asks for 0.1, while sx = 3.5 gives 0 and not a brake.
    auto drive = [](float want, float cap) {
        const float b = std::fmin(want, cap);
        return b > 0.0f ? b : 0.0f;
    };
    switch (mode) {
    case 1: break;
    case 2: {
        const Vec3 d{c->moveTargetX - tw->position.x, 0.0f, c->moveTargetZ - tw->position.z};
        // Arrival means within 1 unit measured horizontally. Height is left out, so a target above
        // or below the player still ends the move.
        if (Length(d) > 1.0f) {
            mw->wantedYaw = Atan2Angle(d.z, d.x);
            r.b = drive(speedLimit - sx, accelLimit);
        } else {
            stop();
        }
        break;
    }
    case 3:
    case 4: {
        // In modes 3 and 4 the target fields hold a vector, not a place. Mode 3 takes its length
        // as the wanted speed; mode 4 hands the vector back as extra push and leaves the drive at
        // 0.
        const Vec3 d{c->moveTargetX, 0.0f, c->moveTargetZ};
        if (d.x == 0.0f && d.z == 0.0f) {
            stop();
            break;
        }
        mw->wantedYaw = Atan2Angle(d.z, d.x);
        if (mode == 3)
            r.b = drive(Length(d) - sx, pw->physics[PhysParam::InputAcceleration]);
        else r.extra = d;
        break;
    }
    default: tw->flags &= ~kPlayerAutoMove; break;
    }
    return r;
}

// A limit of 0 in the control record counts as not set, so it cannot be used to hold the player
// still.
float orDefault(float v, float fallback) { return v != 0.0f ? v : fallback; }

} // namespace

void PlayerAutoMoveStep(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    PlayerMotionWork* mw = PlayerMotion(m);
    const float* p = pw->physics;
    const PlayerControlWork* c = tw->control;
    const AutoDrive drive = autoMoveDrive(tw, mw, pw,
                                          c ? orDefault(c->speedLimit, p[PhysParam::SpeedThreshold10])
                                            : p[PhysParam::SpeedThreshold10],
                                          c ? orDefault(c->accelerationLimit, p[PhysParam::InputAcceleration])
                                            : p[PhysParam::InputAcceleration]);
    Vec3 a = PullInPlayerFrame(tw, mw, pw, drive.extra);
    const Vec3 s = pw->localSpeed;
    if (s.x > p[PhysParam::DragThresholdSpeed])
        a.x += (s.x - p[PhysParam::DragThresholdSpeed]) * p[PhysParam::DragX];
    else if (s.x < 0.0f)
        a.x += p[PhysParam::DragX] * s.x;
    a.y += p[PhysParam::DragY] * s.y;
    a.z += p[PhysParam::DragZ] * s.z;
    // The turn changes localSpeed, and the friction below reads the new speed while the drag above
    // used the old one. A drive of 0 counts as no input there, which lets the player come to rest.
    PlayerTurnQuick(tw, m, pw, mw->wantedYaw);
    a.x = ApplyForwardFriction(pw, {a.x, a.y, drive.b, pw->localSpeed.x, drive.b != 0.0f, mw->grip, false,
                                    &mw->skidExcess});
    a.z = ApplySideFriction(pw, a.z, pw->localSpeed.z, a.y, mw->grip);
    pw->frameAcceleration = a;
}

void PlayerAutoMoveAirStep(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    PlayerMotionWork* mw = PlayerMotion(m);
    const float* p = pw->physics;
    const AutoDrive drive =
        autoMoveDrive(tw, mw, pw, p[PhysParam::SpeedThreshold10], p[PhysParam::InputAcceleration]);
    Vec3 a = PullInPlayerFrame(tw, mw, pw, drive.extra);
    const Vec3 s = pw->localSpeed;
    a.x += p[PhysParam::AirDragX] * s.x;
    a.y += p[PhysParam::DragY] * s.y;
    a.z += p[PhysParam::DragZ] * s.z;
    PlayerTurnQuick(tw, m, pw, mw->wantedYaw);
    pw->frameAcceleration = {a.x + drive.b, a.y, a.z};
}

// ---- landing points and targets ----

uint32_t PlayerFollowPoints(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    PlayerMotionWork* mw = PlayerMotion(m);
    const float* p = pw->physics;
    LandingTargetPoint* winner = nullptr;
    for (int i = 0; pw->landingTargets && i < pw->landingTargetCount && i < kLandingTargetCount; ++i) {
        LandingTargetPoint& pt = pw->landingTargets[i];
        if (pt.position.y > tw->position.y) continue;
        const float dx = pt.position.x - tw->position.x, dz = pt.position.z - tw->position.z;
        const int32_t h = Atan2Angle(dz, dx);
        const int32_t e = AngleDiff(tw->rotation.y, h);
        const bool ahead = e >= -0x1800 && e <= 0x1800;
        // Points more than 0x1800 (33.75 degrees) off to either side stay in the search only while
        // the player is inside their radius.
        if (!ahead && std::sqrt(dx * dx + dz * dz) >= pt.radius) continue;
        // The later of two equal distances wins. The angles are stored when a point takes the
        // lead, so the winner's come from this call.
        if (!winner || pt.distance <= winner->distance) {
            winner = &pt;
            pt.angleDiff = e;
            pt.angle = h;
        }
    }
    if (!winner || winner->angleDiff < -0x1800 || winner->angleDiff > 0x1800 || winner->distance < 0.0f) return 0;
    const int32_t h = winner->angle, e = winner->angleDiff;
    const int32_t yaw = tw->rotation.y, wanted = mw->wantedYaw;
    // Step E is run to learn where the player wants to go, and the yaw and wanted yaw are then put
    // back. If that wish is more than 33.75 degrees away from the point, the jump is not steered.
    PlayerMoveStepE(tw, m, pw);
    const int32_t computed = mw->wantedYaw;
    tw->rotation.y = yaw;
    mw->wantedYaw = wanted;
    if (AngleAbsDiff(computed, h) > 0x1800) return 0;

    // d is the player's place relative to the point, so d.y is the height left to fall and the
    // loop below ends when it reaches 0.
    Vec3 d = Sub(tw->position, winner->position);
    const float r = std::sqrt(d.x * d.x + d.z * d.z);
    winner->horizontalDistance = r;
    Vec3 v = mw->velocity;
    float qx = 0.0f, qz = 0.0f;
    int k = 0;
    // Plays the flight ahead frame by frame with drag, gravity and the fall speed cap. A jump that
    // is not down after 120 passes is not steered.
    for (; k < 120; ++k) {
        v.x *= 1.0f + p[PhysParam::AirDragX];
        v.y = v.y * (1.0f + p[PhysParam::DragY]) - p[PhysParam::Gravity];
        v.z *= 1.0f + p[PhysParam::DragZ];
        if (v.y < -p[PhysParam::VerticalSpeedCap]) v.y = -p[PhysParam::VerticalSpeedCap];
        d = Add(d, v);
        qx += v.x;
        qz += v.z;
        if (d.y <= 0.0f) break;
    }
    if (k == 120) return 0;
    const float q = std::sqrt(qx * qx + qz * qz);
    const float radius = winner->radius;
    float aim;
    bool correct = true;
    // Take r = 10 and radius = 4. A predicted travel q of 12 is too long and is aimed at 7; one of
    // 6 is too short and is aimed at 8. Above 7 and up to 10 the landing needs no help unless it
    // comes in fast, and then the aim is 6.
    if (q > r) aim = r - radius * 0.75f;
    else if (q <= r - radius * 0.75f) aim = r - radius * 0.5f;
    else {
        aim = r - radius;
        correct = v.x * v.x + v.z * v.z > p[PhysParam::SpeedThreshold10];
    }
    if (correct) {
        // The loop broke in pass k, so the correction is spread over k + 1 frames: from 12 to 7 in
        // 10 frames is -0.5 a frame. Each axis is then limited by InputAcceleration.
        const float c = (aim - q) / static_cast<float>(k + 1);
        auto limit = [&](float x) {
            return std::fmin(std::fmax(x, -p[PhysParam::InputAcceleration]), p[PhysParam::InputAcceleration]);
        };
        mw->force.x += limit(kvCos(h) * c);
        mw->force.z += limit(kvSin(h) * c);
    }
    if (e > -0x1000 && e < 0x1000) tw->rotation.y = approach(tw->rotation.y, h, 0x100);
    PlayerSpeedStepB(tw, m, pw);
    return 1;
}

void PlayerMoveStepOnPoints(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    const NearbyTargetList& list = NearbyTargetLists[PlayerSlotOf(tw) == 0 ? 0 : 1];
    // An entry without work ends the list, so a first entry without work means that there is no
    // target and the normal turn step runs.
    if (!list.main[0].work) {
        PlayerMoveStepE(tw, m, pw);
        return;
    }
    const NearbyTarget* best = &list.main[0];
    for (const NearbyTarget* t = list.main; t->work; ++t)
        if (t->distanceSq < best->distanceSq) best = t;
    const TaskWork* target = best->work;
    // Both ends in the world: a target whose first shape keeps its centre
    // as a world point (a fading lizard's body) is not moved by its position
    // a second time. The player's body entry holds a world point already.
    const CollisionInfo* tc = target->collision;
    const Vec3 to = tc && tc->entryCount ? CollisionEntryWorldCentre(target, &tc->entries[0]) : target->position;
    const Vec3 pc = tw->collision && tw->collision->entryCount ? tw->collision->entries[0].centre : Vec3{};
    const float dx = to.x - pc.x;
    const float dz = to.z - pc.z;
    PlayerMotionWork* mw = PlayerMotion(m);
    mw->wantedYaw = Atan2Angle(dz, dx);
    // The yaw is moved directly and not through a turn routine, so localSpeed is not re-expressed
    // and the motion swings round with the player.
    tw->rotation.y = approach(tw->rotation.y, mw->wantedYaw, 0x1000);
}

// ---- the characters' special steps ----

void TorvySpeedStepFromStick(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    if (AutoMove(tw)) return;
    PlayerMotionWork* mw = PlayerMotion(m);
    const float* p = pw->physics;
    Vec3 a = PullInPlayerFrame(tw, mw, pw);
    const Vec3 s = pw->localSpeed;
    a.x += p[PhysParam::AirDragX] * s.x;
    a.y += p[PhysParam::DragY] * s.y;
    a.z += p[PhysParam::DragZ] * s.z;
    const StickRead in = readStick(tw);
    const float boost = (pw->upgradeBits & 0x0008) ? 1.5f : 1.0f;
    // Works as in PlayerMoveStepF, but with a fixed acceleration of 0.1, or 0.15 with the upgrade
    // bit, and without the doubled push while falling.
    const float b = airStick(tw, m, pw, in, 0.1f * boost, p[PhysParam::AirBrake], true, 1.0f);
    if (in.input) PlayerTurnToward(tw, m, pw, mw->wantedYaw);
    pw->frameAcceleration = {a.x + b, a.y, a.z};
}

void BrakklodSpeedStepFromStick(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    if (AutoMove(tw)) return;
    PlayerMotionWork* mw = PlayerMotion(m);
    const float* p = pw->physics;
    // The hover carries 95 percent of the weight.
    mw->force.y = p[PhysParam::Gravity] * 0.95f;
    Vec3 a = PullInPlayerFrame(tw, mw, pw);
    const Vec3 s = pw->localSpeed;
    a.x += p[PhysParam::DragX] * 0.5f * s.x;
    a.y += p[PhysParam::DragY] * 0.5f * s.y;
    a.z += p[PhysParam::DragZ] * 0.5f * s.z;
    const StickRead in = readStick(tw);
    float b = 0.0f;
    if (in.input) {
        // The push acts along the player's forward axis whatever the angle to the stick, as there
        // is no brake case here.
        b = in.st * p[PhysParam::AirAcceleration];
        mw->wantedYaw = in.angle;
        PlayerTurnToward(tw, m, pw, in.angle);
    } else {
        mw->wantedYaw = tw->rotation.y;
    }
    pw->frameAcceleration = {a.x + b, a.y, a.z};
}

void PlayerMoveStepTorvyA(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    if (AutoMove(tw)) return;
    PlayerMotionWork* mw = PlayerMotion(m);
    const float* p = pw->physics;
    // Gravity is taken off along world x as well as y, so a steady pull toward -x acts besides the
    // downward one.
    Vec3 a{mw->force.x - p[PhysParam::Gravity], mw->force.y - p[PhysParam::Gravity], mw->force.z};
    WorldVectorToPlayerFrame(tw, &a);
    const Vec3 s = pw->localSpeed;
    const bool ground = tw->flags & kPlayerOnGround;
    if (!ground && s.x > p[PhysParam::DragThresholdSpeed]) {
        a.x += p[PhysParam::DragX] * s.x;
    } else if (tw->flags & kPlayerStateBit) {
        if (PlayerCharacterOf(tw) == 0 && s.x > p[PhysParam::DragThresholdSpeed] * 1.2f)
            a.x += (s.x - p[PhysParam::DragThresholdSpeed] * 1.2f) * p[PhysParam::DragX];
    } else if (s.x > p[PhysParam::DragThresholdSpeed]) {
        a.x += (s.x - p[PhysParam::DragThresholdSpeed]) * p[PhysParam::DragX];
    }
    a.y += p[PhysParam::DragY] * s.y;
    a.z += p[PhysParam::DragZ] * s.z;
    // The push does not depend on the stick. It drops to 0.3 of its strength in the air and from
    // DragThresholdSpeed upward.
    const float f =
        p[PhysParam::InputAcceleration] * (!ground || s.x >= p[PhysParam::DragThresholdSpeed] ? 0.3f : 1.0f);
    mw->inputAcceleration = f;
    const float t0 = p[PhysParam::FrictionFactor26] * mw->grip * a.y;
    if (ground && 0.0f < t0 && t0 < f && a.x + f > t0) {
        mw->skidExcess = a.x + f - t0;
        a.x = t0;
    } else {
        a.x += f;
    }
    if (!StopRule(tw)) {
        const PadState& pad = PlayerPads[PlayerSlotOf(tw) & 7];
        int32_t h = pad.x1 * 256, v = pad.y1 * 256;
        h += h >= 0 ? -3072 : 3072;
        v += v >= 0 ? -3072 : 3072;
        int32_t st = Atan2Angle(static_cast<float>(v), static_cast<float>(h));
        const TaskWork* cam = CameraView;
        const int32_t camY = cam ? cam->rotation.y : 0;
        st = (cam ? cam->rotation.z : 0) < 0x4000 ? (0x8000 - camY) - st : st - camY;
        // The cast brings the angle into the range -0x8000 to 0x7FFF, so 0xFF00 becomes -0x100 and
        // the limits work on both sides of 0. The wanted yaw therefore stays within 11.25 degrees
        // of yaw 0, or within 5.6 with the state bit.
        st = static_cast<int16_t>(st & 0xFFFF);
        const int32_t lim = (tw->flags & kPlayerStateBit) ? 0x400 : 0x800;
        st = std::min(std::max(st, -lim), lim);
        mw->wantedYaw = st & 0xFFFF;
        PlayerTurnWithInertia(tw, m, pw, mw->wantedYaw);
    } else {
        mw->wantedYaw = 0;
        PlayerTurnQuick(tw, m, pw, 0);
    }
    a.z = ApplySideFriction(pw, a.z, s.z, a.y, mw->grip);
    pw->frameAcceleration = a;
}

void PlayerMoveStepTorvyB(TaskWork* tw, MotionWork* m, PlayerWork* pw, float threshold) {
    if (AutoMove(tw)) return;
    PlayerMotionWork* mw = PlayerMotion(m);
    const float* p = pw->physics;
    const float grip = mw->grip;
    Vec3 a = ForceMinusFactorInPlayerFrame(tw, mw, pw);
    // s refers to the stored speed, so the quick turn and the blend below change it in place and
    // later lines see the result.
    Vec3& s = pw->localSpeed;
    if (s.x > threshold) {
        a.x += p[PhysParam::DragX] * s.x;
        a.z += p[PhysParam::DragX] * s.z * 1.5f;
    } else if (s.x < 0.0f) {
        a.x += p[PhysParam::DragX] * s.x * 1.5f;
        a.z += p[PhysParam::DragX] * s.z * 2.0f;
    }
    a.y += p[PhysParam::DragY] * s.y;
    float b = 0.0f;
    StickRead in = readStick(tw);
    if (in.input) {
        if (s.x == 0.0f && AngleAbsDiff(tw->rotation.y, in.angle) > 0x1000) {
            mw->wantedYaw = in.angle;
            PlayerTurnQuick(tw, m, pw, in.angle);
        } else {
            const TaskWork* cam = CameraView;
            int32_t d = AngleDiff(0xC000 - (cam ? cam->rotation.y : 0), in.angle);
            // Taking the angle from a full turn flips the sign of its sine, so left and right swap
            // in this camera mode.
            if (cam && cam->subMode) d = 0x10000 - d;
            const float sd = kvSin(d);
            mw->inputAcceleration = sd * in.st;
            const MotionStateRecord& ms = pw->motion;
            if (ms.mode == kMotionExternalFrame && ms.table) {
                const Action* act = ms.table[ms.current].action;
                const uint32_t n = act && act->motion ? act->motion->frameCount : 0;
                // Half of the stick's strength remains, plus a small part that grows with the
                // animation: full stick at half of the frames gives 0.5 + 0.0025. The test on n
                // prevents a division by 0.
                if (n) in.st = in.st * 0.5f + ms.frame / static_cast<float>(n) * 0.005f;
            }
            // The faster the drift, the narrower the turn: 640 units at speed 4.6, 512 at 9.2 and
            // 384 at 13.8, held between 288 and 640.
            int32_t step = 0x200 - static_cast<int32_t>((s.x - 9.2f) * 27.826088f);
            step = std::min(std::max(step, 0x120), 0x280);
            mw->wantedYaw = tw->rotation.y + static_cast<int32_t>(static_cast<float>(step) * sd * in.st);
            tw->rotation.y = approach(tw->rotation.y, mw->wantedYaw,
                                      static_cast<int32_t>(AngleAbsDiff(tw->rotation.y, mw->wantedYaw)) / 16 + 0x100);
        }
        b = in.st * p[PhysParam::InputAcceleration] * (s.x >= p[PhysParam::DragThresholdSpeed] ? 0.4f : 1.0f);
        // Above SpeedThreshold9 the stick still steers but no longer pushes.
        if (s.x > p[PhysParam::SpeedThreshold9]) b = 0.0f;
    }
    // The speed is drawn toward its horizontal length: the drift slides less
    // the faster it runs.
    const float h = std::copysign(std::sqrt(s.x * s.x + s.z * s.z), s.x);
    float w1, w2;
    if (s.x < 4.6f) {
        w1 = 0.6f;
        w2 = 0.4f;
    } else if (s.x >= 9.2f) {
        w1 = 0.9f;
        w2 = 0.1f;
    } else {
        // Between the two speeds the weight rises evenly from 0.6 to 0.9, so it does not jump at
        // either end. At 6.9 it is 2.3 * 0.0652174 + 0.6 = 0.75.
        w1 = (s.x - 4.6f) * 0.0652174f + 0.6f;
        w2 = 1.0f - w1;
    }
    // With s.x = 3 and s.z = 4, h is 5 and w1 is 0.6, so forward speed becomes 3.8 and side speed
    // 2.4: part of the slide turns into forward speed.
    s.x = w1 * s.x + w2 * h;
    s.z = w1 * s.z;
    const float t = a.y < 0.0f ? p[PhysParam::FrictionFactor26] * grip * a.y : 0.0f;
    a.x = TowardZero(a.x + b, t);
    const float band = std::fmax(p[PhysParam::FrictionFactor26] * grip * a.y, 0.0f);
    if (s.z == 0.0f) {
        if (std::fabs(a.z) < band) a.z = 0.0f;
    } else {
        a.z = TowardZero(a.z, std::fmax(p[PhysParam::FrictionFactor25] * grip * a.y, 0.0f));
    }
    pw->frameAcceleration = a;
}

StoredBoardTilt& BoardTiltOf(PlayerWork* pw) {
    static_assert(sizeof(StoredBoardTilt) <= sizeof(PlayerWork::characterWords));
    // The reference points into characterWords itself, so writing through it changes the rider's
    // record. std::launder needs a live StoredBoardTilt at that address, so the record has to be
    // constructed there before this is called.
    return *std::launder(static_cast<StoredBoardTilt*>(static_cast<void*>(pw->characterWords)));
}

void PlayerMoveStepTorvyC(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    if (AutoMove(tw)) {
        PlayerAutoMoveAirStep(tw, m, pw);
        return;
    }
    PlayerMotionWork* mw = PlayerMotion(m);
    const float* p = pw->physics;
    Vec3 a = ForceMinusFactorInPlayerFrame(tw, mw, pw);
    const Vec3 s = pw->localSpeed;
    a.x += p[PhysParam::AirDragX] * s.x;
    a.y += p[PhysParam::DragY] * s.y;
    a.z += p[PhysParam::DragZ] * s.z;
    const StickRead in = readStick(tw);
    float b = 0.0f;
    if (!in.input) {
        if (s.x > p[PhysParam::SpeedThreshold9]) {
            mw->wantedYaw = tw->rotation.y;
        } else {
            Matrix mt;
            kvLoadIdentity(&mt);
            const StoredBoardTilt& tilt = BoardTiltOf(pw);
            const int32_t tz = tilt.z;
            const int32_t tx = tilt.x;
            if (tz) kvRotateZ(&mt, tz);
            if (tx) kvRotateX(&mt, tx);
            const Vec3 u = land::TransformVector(mt, {0.0f, 1.0f, 0.0f});
            // The horizontal part of the board's up axis shows which way it leans. On a level
            // board it is close to 0 and gives no usable direction, so the yaw is left alone.
            if (std::sqrt(u.x * u.x + u.z * u.z) > 0.01f) {
                // Placing the wanted yaw a step of 0x200 ahead, about 2.8 degrees, slows the quick
                // turn, whose own step is 0x2000.
                mw->wantedYaw = approach(tw->rotation.y, Atan2Angle(u.z, u.x), 0x200);
                PlayerTurnQuick(tw, m, pw, mw->wantedYaw);
            }
        }
    } else {
        const uint32_t t = AngleAbsDiff(tw->rotation.y, in.angle);
        if (s.x > p[PhysParam::SpeedThreshold10] && t > 0x6000) {
            b = in.st * p[PhysParam::AirBrake];
        } else {
            mw->wantedYaw = in.angle;
            b = in.st * p[PhysParam::AirAcceleration];
        }
        PlayerTurnWithInertia(tw, m, pw, mw->wantedYaw);
    }
    pw->frameAcceleration = {a.x + b, a.y, a.z};
}

void PlayerMoveStepTorvyD(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    if (AutoMove(tw)) {
        PlayerAutoMoveAirStep(tw, m, pw);
        return;
    }
    PlayerMotionWork* mw = PlayerMotion(m);
    const float* p = pw->physics;
    Vec3 a = ForceMinusFactorInPlayerFrame(tw, mw, pw, 0.05f);
    const Vec3 s = pw->localSpeed;
    // No drag term is added along x in this step, so forward speed is not reduced by drag in the
    // air.
    a.y += p[PhysParam::DragY] * s.y;
    a.z += p[PhysParam::DragZ] * s.z;
    const StickRead in = readStick(tw);
    float b = 0.0f;
    if (!in.input) {
        mw->wantedYaw = tw->rotation.y;
    } else {
        const uint32_t t = AngleAbsDiff(tw->rotation.y, in.angle);
        b = in.st * (s.x > p[PhysParam::SpeedThreshold10] && t > 0x6000 ? p[PhysParam::AirBrake]
                                                                        : p[PhysParam::AirAcceleration]);
        // The stick's angle decides between push and brake but is not stored, so the turn goes
        // toward wantedYaw as it stands.
        PlayerTurnWithInertia(tw, m, pw, mw->wantedYaw);
    }
    pw->frameAcceleration = {a.x + b, a.y, a.z};
}
