/*
 * Works out how a player gains and loses speed in one frame and turns the result into motion.
 * Speed steps leave their sum of pull, drag, push and friction in frameAcceleration, and an
 * integrator then takes it into localSpeed and the world velocity, so a speed step has to run
 * before the integrator that uses its result. The ground run also turns the player, and the turn
 * routines rewrite localSpeed while the step is still under way. PlayerSpeedStepG stands apart, as
 * it changes the velocity itself without frameAcceleration. Two other steps leave the acceleration
 * alone and just tilt the player while keeping his world velocity.
 */
#include "player/player_speed_steps.h"

#include <cmath>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/object_movement.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/land/probes.h"
#include "player/step_helpers.h"

using land::Add;
using land::Cross;
using land::Dot;
using land::Length;
using land::Scale;
using land::Sub;
using namespace steps;

namespace {

// The part of the last swept move that a contact removed, scaled and turned
// into the player's frame; taken once.
Vec3 takeNormalPart(const TaskWork* tw, PlayerWork* pw) {
    if (!pw->sweep) return {0.0f, 0.0f, 0.0f};
    Vec3 n = Scale(pw->sweep->normalPart, pw->physics[PhysParam::Gravity] * 0.71428573f /
                                              pw->physics[PhysParam::DragThresholdSpeed]);
    // Cleared once read, so a second call before a new part is written adds nothing.
    pw->sweep->normalPart = {0.0f, 0.0f, 0.0f};
    return ToPlayer(tw, n);
}

// Keeps a friction step from reversing the speed in one frame.
float noReverse(float a, float s) {
    if (s > 0.0f && a < -s) return -s;
    if (s < 0.0f && a > -s) return -s;
    return a;
}

// Ground friction of the drag step: the kinetic part may cross 0 but never
// reverses the speed within one frame.
float dragFriction(float a, float s, float ay, float k, float grip, float t0) {
    if (s == 0.0f) return std::fabs(a) < t0 ? 0.0f : a;
    const float kk = ay < 0.0f ? k * grip * ay : 0.0f;
    // With a = 0.1 and kk = 0.3 the first branch gives -0.2, past 0. noReverse then limits that by
    // the speed: at s = 0.15 the result is -0.15, a full stop.
    if (a > 0.0f) a -= kk;
    else if (a < 0.0f) a += kk;
    return noReverse(a, s);
}

// Turns the local speed and velocity by the world velocity once the attitude
// moved: the world velocity stays the same.
void keepWorldVelocity(TaskWork* tw, PlayerWork* pw, Vec3 w) { pw->localSpeed = ToPlayer(tw, w); }

void attitudeToward(TaskWork* tw, PlayerWork* pw, int32_t targetX, int32_t targetZ) {
    // The world velocity has to be read before the angles change, because the conversions go by
    // tw's rotation. The step of 0x800 is 11.25 degrees, as 0x10000 is a full turn.
    const Vec3 w = ToWorld(tw, pw->localSpeed);
    tw->rotation.x = static_cast<int32_t>(AngleApproach(tw->rotation.x, targetX, 0x800));
    tw->rotation.z = static_cast<int32_t>(AngleApproach(tw->rotation.z, targetZ, 0x800));
    keepWorldVelocity(tw, pw, w);
}

// sx += ax, stopping at 0 on a sign change or when it falls from at least
// 0.1 below 0.1 in size.
float addWithStop(float s, float a) {
    const float n = s + a;
    if ((s > 0.0f && n < 0.0f) || (s < 0.0f && n > 0.0f)) return 0.0f;
    // From 0.15, an a of -0.07 would leave 0.08, so the speed becomes 0. From rest an a of 0.05
    // stays, because s is below 0.1 there, so a slow start is not swallowed.
    if (std::fabs(s) >= 0.1f && std::fabs(n) < 0.1f) return 0.0f;
    return n;
}

void finishIntegration(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    PlayerMotionWork* mw = PlayerMotion(m);
    mw->velocity = ToWorld(tw, pw->localSpeed);
    ClampPlayerVelocity(pw, m);
}

// The stick's side of the camera-relative drift: the sign of the angle from
// the camera's forward to the stick.
int32_t stickSideAngle(const TaskWork* tw) {
    int32_t angle = 0;
    InputAllowedRule(tw, &angle, nullptr);
    const int32_t cameraYaw = CameraView ? CameraView->rotation.y : 0;
    return AngleDiff(0xC000 - cameraYaw, angle);
}

} // namespace

// ---- shared friction ----

float steps::ApplyForwardFriction(const PlayerWork* pw, const ForwardFriction& f) {
    // Returns the forward acceleration after friction, from the pull and drag in ax and the push
    // cx. The cases are tried in the order rest, push below 0 on a slippery surface, push below 0
    // elsewhere, push of 0 or more. f.skid is written only where the result is cut to a grip
    // limit; otherwise the caller's value stays.
    const float p9 = pw->physics[PhysParam::SpeedThreshold9];
    const float t0 = pw->physics[PhysParam::FrictionFactor26] * f.grip * f.ay;
    float ax = f.ax;
    const float cx = f.cx;
    const bool quietSlow = !f.input && f.sx <= p9;
    auto lastRule = [&] { return quietSlow && std::fabs(ax) < 0.051f ? 0.0f : ax + cx; };

    if (f.sx == 0.0f) {
        ax += cx;
        // At rest and without the stick, a sum under t0 or under 0.051 becomes 0, so a gentle pull
        // does not set a standing player creeping. A sum of 0.04 is dropped even when t0 is 0.
        if (!f.input && (std::fabs(ax) < t0 || std::fabs(ax) < 0.051f)) ax = 0.0f;
        return ax;
    }
    if (cx < 0.0f && f.slippery) {
        const float t1 = f.ay < 0.0f ? pw->physics[PhysParam::FrictionFactor24] * f.grip * f.ay : 0.0f;
        // Braking harder than the surface can hold is cut to the limit: t1 = 0.1, ax = 0 and cx =
        // -0.3 give -0.1.
        if (f.ay < 0.0f && t1 > 0.0f && -cx > t1) {
            const float b = ax + cx;
            if (b < -t1) {
                *f.skid = b - t1;
                return -t1;
            }
            if (b > t1) {
                *f.skid = b - t1;
                return t1;
            }
            return b;
        }
        return lastRule();
    }
    if (cx < 0.0f) {
        if (f.sx > 0.0f) return ZeroOnSignFlip(ax + cx, cx);
        if (quietSlow && std::fabs(ax) < 0.051f) return 0.0f;
        const float b = t0 + cx;
        return b < 0.0f ? b : 0.0f;
    }
    if (f.sx < 0.0f && std::fabs(ax) < 0.051f) return ZeroOnSignFlip(ax + cx, cx);
    // A push stronger than the grip limit is split: with t0 = 0.1, ax = 0.02 and cx = 0.3 the sum
    // is 0.32, so 0.1 is returned and 0.22 goes to f.skid. With ax = -0.25 the sum of 0.05 is
    // under the limit and passes whole.
    if (t0 > 0.0f && t0 < cx) {
        const float b = ax + cx;
        if (b > t0) {
            *f.skid = b - t0;
            return t0;
        }
        return b;
    }
    return lastRule();
}

float steps::ApplySideFriction(const PlayerWork* pw, float az, float sz, float ay, float grip) {
    const float t0 = pw->physics[PhysParam::FrictionFactor26] * grip * ay;
    // The test is for exactly 0, which PlayerSpeedStepAccel makes possible by setting a fading
    // side speed to 0. At rest a pull smaller than t0 is held completely.
    if (sz == 0.0f) return std::fabs(az) < t0 ? 0.0f : az;
    const float t2 = ay < 0.0f ? pw->physics[PhysParam::FrictionFactor25] * grip * ay : 0.0f;
    return TowardZero(az, t2);
}

// ---- the ground run ----

namespace {

// The ground run; on a sticky surface the pull follows the surface normal,
// there are no slope terms and the stick steers by the camera.
void groundRun(TaskWork* tw, MotionWork* m, PlayerWork* pw, bool sticky) {
    // The stages depend on their order: pull, slope terms, drag, push and turn, then friction,
    // which needs the finished a.y and cx.
    PlayerMotionWork* mw = PlayerMotion(m);
    const float* p = pw->physics;
    Vec3 a;
    if (sticky) {
        a = Sub(mw->force, Scale(pw->surfaceUp, p[PhysParam::Gravity]));
        WorldVectorToPlayerFrame(tw, &a);
    } else {
        a = PullInPlayerFrame(tw, mw, pw);
    }
    int32_t stickAngle = 0;
    float st = 0.0f;
    const bool input = GetPlayerAnalogInput(tw, &stickAngle, &st);
    float cx = 0.0f, cy = 0.0f;
    const Vec3 up = pw->sweep ? pw->sweep->user : Vec3{0.0f, 1.0f, 0.0f};
    const Vec3 d = Cross(up, mw->velocity);
    // A copy from before the turn: the turn routines below rewrite pw->localSpeed, while drag,
    // push and friction keep working with this earlier speed.
    const Vec3 s = pw->localSpeed;
    const float sx = s.x, upY = pw->upHeight;
    const float grip = mw->grip;

    // Slopes: on walls and ceilings only a pull toward the surface.
    if (sticky) {
    } else if (upY < 0.1f && std::fabs(d.y) > 0.6f && sx > 1.16f) {
        // For a player running along a wall, d.y measures his motion across the horizontal part of
        // the surface normal. The pull is replaced by one along his own down axis, so nothing
        // drags him sideways down the wall.
        a = {0.0f, -p[PhysParam::Gravity], 0.0f};
    } else if (upY < -0.4f && sx > 1.16f) {
        // The lowest heights are tested first so that the strongest pull wins. At upY = -0.5 and
        // sx = 2 the next two tests would match as well, but 5 times gravity is added and not 0.8
        // or 0.4.
        a.y -= p[PhysParam::Gravity] * 5.0f;
    } else if (upY < -0.3f && sx > 1.16f) {
        a.y -= p[PhysParam::Gravity] * 0.8f;
    } else if (upY < -0.1f && sx > 1.16f) {
        a.y -= p[PhysParam::Gravity] * 0.4f;
    } else if (upY < 0.5f && std::fabs(sx) < p[PhysParam::SpeedThreshold10]) {
        a.x *= 4.225f;
        a.z *= 4.225f;
    } else if (upY < 0.7f && std::fabs(sx) < p[PhysParam::SpeedThreshold10]) {
        a.z *= 2.0f;
    } else if (upY < 0.87f && sx < p[PhysParam::SpeedThreshold9] && sx > -p[PhysParam::SpeedThreshold10]) {
        a.z *= 1.4f;
    }

    // Forward drag above the run speed.
    if (input) {
        // Drag is parameter times speed, so it slows the player when the parameter is below 0.
        // With the stick held, forward drag counts just the part above DragThresholdSpeed, 1.7
        // times as much on almost flat ground.
        if (sx > p[PhysParam::DragThresholdSpeed])
            a.x +=
                (sx - p[PhysParam::DragThresholdSpeed]) * p[PhysParam::DragX] * (upY > 0.96f ? 1.7f : 1.0f);
        else if (sx < 0.0f)
            a.x += p[PhysParam::DragX] * sx;
    } else {
        if (sx > p[PhysParam::SpeedThreshold10])
            a.x += p[PhysParam::DragX] * sx;
        else if (sx > p[PhysParam::DragThresholdSpeed])
            a.x += (sx - p[PhysParam::DragThresholdSpeed]) * p[PhysParam::DragX];
        else if (sx < 0.0f)
            a.x += p[PhysParam::DragX] * sx;
    }
    a.y += p[PhysParam::DragY] * s.y;
    a.z += p[PhysParam::DragZ] * s.z;

    if (!input) {
        // Below 0.71 the player may be turned downhill and cx stays 0, so no idle braking works
        // against the slide.
        if (upY < 0.71f) PlayerTurnDownhill(tw, m, pw);
        else
            cx = sx > 0.0f   ? p[PhysParam::IdleDeceleration]
                 : sx < 0.0f ? -p[PhysParam::IdleDeceleration]
                             : 0.0f;
        mw->inputAcceleration = 0.0f;
    } else {
        int32_t target = stickAngle;
        if (tw->flags & kPlayerAttached) {
            PlayerPathSteerStep(tw, m, pw);
            target = mw->wantedYaw;
            // cy joins the sum after friction, so it presses the attached player down without
            // changing the grip limits, which are worked out from a.y.
            cy = -0.8f;
        } else if (!sticky && upY < 0.94f && (pw->surfaceBits & kSurfaceInertia)) {
            PlayerTurnDownhillQuick(tw, m, pw);
        }
        const float mid = (p[PhysParam::SpeedThreshold9] + p[PhysParam::SpeedThreshold10]) * 0.5f;
        // The push is cut in tiers so that a half-pressed stick can hold a middle speed. With st =
        // 0.5 the push ends once sx reaches 0.4 of SpeedThreshold9; with st = 0.7 it lasts until
        // sx reaches mid.
        if (sx >= p[PhysParam::DragThresholdSpeed])
            cx = st * p[PhysParam::InputAcceleration] * (upY >= 0.0f ? 0.4f : 1.0f);
        else if (sx < p[PhysParam::SpeedThreshold9])
            cx = st <= 0.5f && sx >= p[PhysParam::SpeedThreshold9] * 0.4f
                     ? 0.0f
                     : st * p[PhysParam::InputAcceleration];
        else if (sx < p[PhysParam::SpeedThreshold10])
            cx = st <= 0.7f && sx >= mid ? 0.0f : st * p[PhysParam::InputAcceleration];
        else if (sx < p[PhysParam::SpeedThreshold11])
            cx = st * p[PhysParam::InputAcceleration] * (st <= 0.9f ? 0.3f : 1.0f);
        else
            cx = st * p[PhysParam::InputAcceleration];

        const uint32_t t = AngleAbsDiff(tw->rotation.y, target);
        mw->wantedYaw = target;
        if (sticky) {
            // Standing still and more than 0x1000 (22.5 degrees) off, the player turns on the spot
            // without a push. Otherwise the stick's yaw is replaced by one measured along the
            // surface from the camera.
            if (sx == 0.0f && t > 0x1000) {
                cx = 0.0f;
                PlayerTurnQuick(tw, m, pw, target);
            } else {
                mw->wantedYaw = CameraSurfaceYaw(tw, pw);
                PlayerTurnWithInertia(tw, m, pw, mw->wantedYaw);
            }
        } else if (sx == 0.0f && t > 0x1000) {
            cx = 0.0f;
            PlayerTurnQuick(tw, m, pw, target);
        } else if (sx >= mid && t > 0x1000) {
            // A sharp turn at speed: the push is replaced by idle braking for as long as the yaw
            // is more than 22.5 degrees off and sx is at least mid.
            cx = p[PhysParam::IdleDeceleration];
            PlayerTurnToward(tw, m, pw, target);
        } else if (sx >= p[PhysParam::SpeedThreshold9] && t < 0x1000) {
            PlayerTurnWithInertia(tw, m, pw, target);
        } else if (sx >= p[PhysParam::PathRideSpeed] && (pw->surfaceBits & kSurfaceInertia)) {
            PlayerTurnWithInertia(tw, m, pw, target);
        } else {
            if (sx >= p[PhysParam::SpeedThreshold9] && sx <= p[PhysParam::SpeedThreshold11] && t > 0x2000)
                cx *= 0.8f;
            PlayerTurnToward(tw, m, pw, target);
        }
        mw->inputAcceleration = cx;
    }

    // Forward friction is left out here, as its rest rule could hold a slow player in place on the
    // slope. Side friction below still applies.
    if (!sticky && upY < 0.71f && std::fabs(sx) < p[PhysParam::SpeedThreshold9] && !input) {
        // Too steep to stand: slide down.
        a.x *= 10.0f;
        a.z *= 10.0f;
    } else {
        a.x = ApplyForwardFriction(pw, {a.x, a.y, cx, sx, input, grip, (pw->surfaceBits & kSurfaceSlippery) != 0,
                                        &mw->skidExcess});
    }
    a.z = ApplySideFriction(pw, a.z, s.z, a.y, grip);
    pw->frameAcceleration = {a.x, a.y + cy, a.z};
}

} // namespace

void PlayerMoveAndCollide(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    // The order sets the priority: automatic movement goes before the surface bits, and a surface
    // that is both sticky and moving is handled as sticky.
    if (AutoMove(tw)) PlayerAutoMoveStep(tw, m, pw);
    else if (pw->surfaceBits & kSurfaceSticky) PlayerStickySurfaceStep(tw, m, pw);
    else if (pw->surfaceBits & kSurfaceMoving) PlayerSurfaceFrameStep(tw, m, pw);
    else groundRun(tw, m, pw, false);
}

void PlayerStickySurfaceStep(TaskWork* tw, MotionWork* m, PlayerWork* pw) { groundRun(tw, m, pw, true); }

// The ground run in the surface's own frame: the pull stays in world axes.
void PlayerSurfaceFrameStep(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    PlayerMotionWork* mw = PlayerMotion(m);
    const float* p = pw->physics;
    const float grip = mw->grip;
    Vec3 a = Add(GravityPull(pw), mw->force);
    const Vec3 s = pw->localSpeed;
    const float sx = s.x;
    int32_t stickAngle = 0;
    float st = 0.0f;
    const bool input = GetPlayerAnalogInput(tw, &stickAngle, &st);
    if (input || sx <= p[PhysParam::SpeedThreshold10]) {
        if (sx > p[PhysParam::SpeedThreshold11])
            a.x += (sx - p[PhysParam::SpeedThreshold11]) * p[PhysParam::DragX];
        else if (sx < 0.0f)
            a.x += p[PhysParam::DragX] * sx;
    } else {
        a.x += p[PhysParam::DragX] * sx;
    }
    a.y += p[PhysParam::DragY] * s.y;
    a.z += p[PhysParam::DragZ] * s.z;
    float cx;
    if (!input) {
        cx = sx > 0.0f ? p[PhysParam::IdleDeceleration] : sx < 0.0f ? -p[PhysParam::IdleDeceleration] : 0.0f;
        mw->inputAcceleration = 0.0f;
    } else {
        cx = st * p[PhysParam::InputAcceleration] * (sx >= p[PhysParam::SpeedThreshold10] ? 0.4f : 1.0f);
        const uint32_t t = AngleAbsDiff(tw->rotation.y, stickAngle);
        mw->wantedYaw = stickAngle;
        if (sx == 0.0f && t > 0x1000) {
            cx = 0.0f;
            PlayerTurnQuick(tw, m, pw, stickAngle);
        } else if (sx >= (p[PhysParam::SpeedThreshold9] + p[PhysParam::SpeedThreshold10]) * 0.5f &&
                   t > 0x1000) {
            cx = p[PhysParam::IdleDeceleration];
            PlayerTurnToward(tw, m, pw, stickAngle);
        } else if (sx >= p[PhysParam::SpeedThreshold9] && t < 0x1000) {
            PlayerTurnWithInertia(tw, m, pw, stickAngle);
        } else {
            if (sx >= p[PhysParam::SpeedThreshold9] && sx <= p[PhysParam::SpeedThreshold11] && t > 0x2000)
                cx *= 0.8f;
            PlayerTurnToward(tw, m, pw, stickAngle);
        }
        mw->inputAcceleration = cx;
    }
    const float t0 = p[PhysParam::FrictionFactor26] * grip * a.y;
    if (sx == 0.0f) {
        const float b = a.x + cx;
        // At rest without the stick, a sum between -t0 and t0 is held at 0. With t0 at 0 or less
        // that band is empty and the sum passes.
        a.x = !input && -t0 < b && b < t0 ? 0.0f : b;
    } else if (cx < 0.0f) {
        if (sx > 0.0f) {
            a.x = ZeroOnSignFlip(a.x + cx, cx);
        } else {
            const float b = t0 + a.x + cx;
            a.x = b < 0.0f ? b : 0.0f;
        }
    } else if (sx > 0.0f) {
        const float b = a.x + cx;
        if (0.0f < t0 && t0 < cx && b > t0) {
            mw->skidExcess = b - t0;
            a.x = t0;
        } else {
            a.x = b;
        }
    } else {
        a.x = ZeroOnSignFlip(a.x + cx, cx);
    }
    a.z = ApplySideFriction(pw, a.z, s.z, a.y, grip);
    pw->frameAcceleration = a;
}

// ---- the other speed steps ----

void PlayerSpeedStepGravity(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    // Under automatic movement the step returns before writing, so frameAcceleration keeps its
    // last value.
    if (AutoMove(tw)) return;
    const float* p = pw->physics;
    Vec3 a = ToPlayer(tw, GravityPull(pw));
    float st = 0.0f;
    const bool input = GetPlayerAnalogInput(tw, nullptr, &st);
    const float sx = pw->localSpeed.x;
    a.x += p[PhysParam::DragX] * sx;
    a.x += input ? st * p[PhysParam::InputAcceleration] : p[PhysParam::IdleDeceleration];
    if (sx == 0.0f && !input && std::fabs(a.x) < a.y * p[PhysParam::FrictionFactor26]) a.x = 0.0f;
    (void)m;
    pw->frameAcceleration = a;
}

void PlayerFaceHitAndAccelerate(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    if (AutoMove(tw)) return;
    PlayerMotionWork* mw = PlayerMotion(m);
    const float* p = pw->physics;
    const int32_t c = ClassifyStickToHitNormal(tw);
    const int push = c == 4 ? 1 : c == 1 ? -1 : 0;
    float n[3] = {0.0f, 0.0f, 0.0f};
    GetLastHitNormal(tw, n);
    // The normal is negated so that the player faces into what he hit. The yaw jumps there at
    // once, and localSpeed is not re-expressed for it.
    const int32_t yaw = Atan2Angle(-n[2], -n[0]);
    tw->rotation.y = yaw;
    mw->wantedYaw = yaw;
    const Vec3 a = ToPlayer(tw, GravityPull(pw));
    float st = 0.0f;
    const bool input = GetPlayerAnalogInput(tw, nullptr, &st);
    const float sx = pw->localSpeed.x;
    float v =
        a.x + p[PhysParam::DragX] * sx +
        (push == 0 ? p[PhysParam::IdleDeceleration] : (input ? st * p[PhysParam::InputAcceleration] : 0.0f));
    if (sx == 0.0f && push == 0 && std::fabs(v) < a.y * p[PhysParam::FrictionFactor26]) v = 0.0f;
    // Just the x part is written. With a push its sign comes from the stick; without one it
    // opposes the motion: sx = 0.5 and v = 0.06 give -0.06.
    if (push == 1) pw->frameAcceleration.x = v;
    else if (push == -1) pw->frameAcceleration.x = -v;
    else if (sx > 0.0f) pw->frameAcceleration.x = -std::fabs(v);
    else if (sx < 0.0f) pw->frameAcceleration.x = std::fabs(v);
}

void PlayerSpeedStepE(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    if (AutoMove(tw)) return;
    PlayerMotionWork* mw = PlayerMotion(m);
    const float* p = pw->physics;
    const float grip = mw->grip;
    Vec3 a = ForceMinusFactorInPlayerFrame(tw, mw, pw);
    Vec3 s = pw->localSpeed;
    if (s.x > 8.28f) {
        a.x += p[PhysParam::DragX] * s.x;
        a.z += p[PhysParam::DragX] * s.z * 1.5f;
    } else if (s.x < 0.0f) {
        a.x += p[PhysParam::DragX] * s.x * 1.5f;
        a.z += p[PhysParam::DragX] * s.z * 2.0f;
    }
    a.y += p[PhysParam::DragY] * s.y;

    // Re-aim the local speed along the world velocity.
    const int32_t yawBefore = tw->rotation.y;
    // Converted out with the old yaw and back with the new one, so the speed keeps its world
    // direction while the player swings toward it.
    Vec3 w = ToWorld(tw, s);
    mw->wantedYaw = Atan2Angle(mw->velocity.z, mw->velocity.x) & 0xFFFF;
    tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, mw->wantedYaw, 0x200));
    s = ToPlayer(tw, w);

    int32_t stickAngle = 0;
    float st = 0.0f;
    const bool input = GetPlayerAnalogInput(tw, &stickAngle, &st);
    const float t0 = a.y < 0.0f ? p[PhysParam::FrictionFactor26] * grip * a.y : 0.0f;
    if (!input) {
        const Vec3 down = ToPlayer(tw, {0.0f, -1.0f, 0.0f});
        mw->wantedYaw = (yawBefore + Atan2Angle(down.z, down.x)) & 0xFFFF;
        w = ToWorld(tw, s);
        tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, mw->wantedYaw, 0x400));
        const Vec3 n = ToPlayer(tw, w);
        // Four fifths of the speed turn with the player and one fifth keeps its world direction,
        // so the drift comes round gradually.
        s = Add(Scale(s, 0.8f), Scale(n, 0.2f));
        a.x = TowardZero(a.x, t0);
    } else {
        const float mm = s.x >= 2.76f ? st * 0.1f : st * 1.5f;
        mw->inputAcceleration = mm;
        // The drift bends the way the stick points from the camera's
        // forward, as the other camera-relative drift step does: a fixed
        // side would bend every drift the same way whichever side the stick
        // is pushed to.
        const int32_t side = stickSideAngle(tw) < 0 ? -1 : 1;
        w = ToWorld(tw, s);
        // A copy of the task work carries the offset yaw, so the speed bends while the player's
        // own yaw stays. At full stick the offset is 0.1 * 1024 = 102 units from speed 2.76
        // upward, and 1536 units, about 8.4 degrees, below it.
        TaskWork frame = *tw;
        frame.rotation.y = (tw->rotation.y - side * static_cast<int32_t>(mm * 1024.0f)) & 0xFFFF;
        const Vec3 n = ToPlayer(&frame, w);
        s = Add(Scale(s, 0.5f), Scale(n, 0.5f));
        float b = -(st * p[PhysParam::InputAcceleration]);
        if (s.x >= p[PhysParam::DragThresholdSpeed]) b *= 0.4f;
        if (s.x > 0.0f) a.x = ZeroOnSignFlip(a.x + b, a.x);
        else {
            a.x = t0 + b;
            if (a.x >= 0.0f) a.x = 0.0f;
        }
    }
    const float band = std::fmax(p[PhysParam::FrictionFactor26] * grip * a.y, 0.0f);
    if (s.z == 0.0f) {
        if (std::fabs(a.z) < band) a.z = 0.0f;
    } else {
        a.z = TowardZero(a.z, std::fmax(p[PhysParam::FrictionFactor25] * grip * a.y, 0.0f));
    }
    pw->localSpeed = s;
    pw->frameAcceleration = a;
}

void PlayerSpeedStepDrag(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    if (AutoMove(tw)) return;
    PlayerMotionWork* mw = PlayerMotion(m);
    const float* p = pw->physics;
    Vec3 a = PullInPlayerFrame(tw, mw, pw);
    const Vec3 s = pw->localSpeed;
    const bool ground = OnGround(tw);
    if (ground) {
        // The contact part is added before the friction limits are taken from a.y, so a harder
        // contact changes the grip in the same frame. Its x part is left out.
        const Vec3 n = takeNormalPart(tw, pw);
        a.y += n.y;
        a.z += n.z;
    }
    a.x += p[PhysParam::DragX] * s.x;
    a.y += p[PhysParam::DragY] * s.y;
    a.z += p[PhysParam::DragZ] * s.z;
    if (ground) {
        const float t0 = p[PhysParam::FrictionFactor26] * mw->grip * a.y;
        a.x = dragFriction(a.x, s.x, a.y, p[PhysParam::FrictionFactor24], mw->grip, t0);
        a.z = dragFriction(a.z, s.z, a.y, p[PhysParam::FrictionFactor25], mw->grip, t0);
    }
    pw->frameAcceleration = a;
}

void PlayerSpeedStepB(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    if (AutoMove(tw)) return;
    PlayerMotionWork* mw = PlayerMotion(m);
    const float* p = pw->physics;
    Vec3 a = PullInPlayerFrame(tw, mw, pw);
    const Vec3 s = pw->localSpeed;
    // Upside down, the world's pull points to the player's up side. The negative factor turns it
    // back onto the surface and makes it stronger: 0.05 becomes -0.4.
    if (s.x > p[PhysParam::SpeedThreshold10] && pw->upHeight < 0.0f) a.y *= -8.0f;
    if (OnGround(tw)) {
        const Vec3 n = takeNormalPart(tw, pw);
        a.y += n.y;
        a.z += n.z;
    }
    // With the state bit set on sloped ground, a small fixed share of the speed replaces DragX:
    // 0.001 at s.x = 5.
    if ((tw->flags & kPlayerStateBit) && pw->upHeight <= 0.98f) a.x -= s.x * 0.0002f;
    else
        a.x += p[PhysParam::DragX] * s.x;
    a.y += p[PhysParam::DragY] * s.y;
    a.z += p[PhysParam::DragZ] * s.z;
    pw->frameAcceleration = a;
}

void PlayerSpeedStepF(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    if (AutoMove(tw)) return;
    pw->frameAcceleration = PullInPlayerFrame(tw, PlayerMotion(m), pw);
}

void PlayerSpeedStepG(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    if (pw->noControlFrames) return;
    PlayerMotionWork* mw = PlayerMotion(m);
    const float* p = pw->physics;
    Vec3 d{Gravity.x, Gravity.y, Gravity.z};
    if (tw->flags & kPlayerOnGround) {
        const Vec3 up = pw->surfaceUp;
        const float ul = Dot(up, up);
        // Takes the part of gravity that runs along the surface; dividing by ul lets surfaceUp
        // have a length other than 1. For d = (0, -1, 0) and up = (0.6, 0.8, 0) this gives (0.48,
        // -0.36, 0), which is then scaled to (0.8, -0.6, 0). On flat ground nothing remains and d
        // stays as it was.
        const Vec3 along = ul > 0.0f ? Sub(d, Scale(up, Dot(d, up) / ul)) : d;
        const float l = Length(along);
        if (l > 0.0f) d = Scale(along, 1.0f / l);
    }
    Vec3& v = mw->velocity;
    v = Add(v, Add(Scale(d, p[PhysParam::Gravity] * 0.4f), mw->force));
    v = Add(v, Scale(v, p[PhysParam::DragX]));
    // Stored before carryVelocity is added, so borrowed motion does not count as the player's own
    // speed here.
    pw->localSpeed = ToPlayer(tw, v);
    v = Add(v, pw->carryVelocity);
    ClampPlayerVelocity(pw, m);
    DropSmallSpeedWithoutInput(tw, m);
    const float l = Length(v);
    if (l > 0.0f) {
        const int32_t yaw = Atan2Angle(v.z / l, v.x / l) & 0xFFFF;
        tw->rotation.y = yaw;
        mw->wantedYaw = yaw;
    }
}

void PlayerSpeedStepD(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    (void)m;
    if ((pw->upgradeBits & 0x8000) || Length(pw->localSpeed) <= pw->physics[PhysParam::PathRideSpeed])
        attitudeToward(tw, pw, Gravity.angleX, Gravity.angleZ);
}

void PlayerSpeedStepH(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    (void)m;
    if (Length(pw->localSpeed) <= pw->physics[PhysParam::PathRideSpeed]) attitudeToward(tw, pw, 0, 0xC000);
}

// ---- integrators ----

void PlayerSpeedStepAccel(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    PlayerMotionWork* mw = PlayerMotion(m);
    const float* p = pw->physics;
    Vec3& s = pw->localSpeed;
    const Vec3 a = pw->frameAcceleration;
    const float b = p[PhysParam::SpeedThreshold9] * 0.87f;
    const bool stop = StopRule(tw);
    const bool flat = pw->upHeight > 0.7f;

    const float old = s.x;
    s.x += a.x;
    if (old > 0.0f) {
        // With StopRule in force on ground that is not steep, a speed below b snaps to 0: if b is
        // 0.87, then 0.9 plus -0.05 gives 0.85 and the player stops. A speed that was exactly 0 is
        // not tested.
        if (s.x < 0.0f || (stop && s.x < b && flat)) s.x = 0.0f;
    } else if (old < 0.0f) {
        if (s.x > 0.0f || (stop && s.x > -b && flat)) s.x = 0.0f;
    }
    s.y += a.y;
    const float o = s.z;
    s.z += a.z;
    if (o > 0.0f) {
        if ((o < b && a.z == 0.0f) || (o >= b && s.z < b)) s.z = 0.0f;
    } else if (o < 0.0f) {
        if ((o > -b && a.z == 0.0f) || (o <= -b && s.z > -b)) s.z = 0.0f;
    }
    const uint32_t water = pw->groundQuery.aboveFlags;
    // A cap of -1 means no water limit, and deep water is tested first. A speed at or above the
    // cap is not cut to it; SkidDeceleration is added in each such frame instead.
    float cap = -1.0f;
    if (water & kSurfaceDeepWater)
        cap = p[PhysParam::SpeedThreshold9] * 0.8f;
    else if (water & kSurfaceWater)
        cap = (p[PhysParam::SpeedThreshold9] + p[PhysParam::SpeedThreshold10]) * 0.5f;
    if (cap >= 0.0f && s.x >= cap) s.x += p[PhysParam::SkidDeceleration];

    Vec3 v = s;
    if (pw->surfaceBits & kSurfaceMoving) SurfaceFrameToWorld(&pw->surfaceUp, &v, tw->rotation.y);
    else SetupObjectMatrix(tw, &v);
    // carryVelocity joins the world velocity and not localSpeed, so the ride is not added up from
    // frame to frame.
    mw->velocity = Add(v, pw->carryVelocity);
    ClampPlayerVelocity(pw, m);
    DropSmallSpeedWithoutInput(tw, m);
}

void PlayerSpeedStepC(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    Vec3& s = pw->localSpeed;
    s.x = addWithStop(s.x, pw->frameAcceleration.x);
    s.y = 0.0f;
    s.z = 0.0f;
    PlayerMotion(m)->velocity = ToWorld(tw, {s.x, 0.0f, 0.0f});
    ClampPlayerVelocity(pw, m);
}

void PlayerSpeedStepSurface(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    Task* object = pw->heldObject;
    if (!object && tw->collision && tw->collision->lastOther) object = tw->collision->lastOther->owner;
    // Without an object to push, the player stops dead. m may be null on this way out; past this
    // point it is used without a test.
    if (!object || !(GetObjectSurfaceClass(tw) & 0x400)) {
        pw->localSpeed = {0.0f, 0.0f, 0.0f};
        if (m) PlayerMotion(m)->velocity = {0.0f, 0.0f, 0.0f};
        return;
    }
    Vec3& s = pw->localSpeed;
    const Vec3 a = pw->frameAcceleration;
    const float limit = pw->physics[PhysParam::PushSpeedLimit];
    s.x = std::fmin(std::fmax(addWithStop(s.x, a.x), -limit), limit);
    s.y += a.y;
    s.z = addWithStop(s.z, a.z);
    PlayerMotionWork* mw = PlayerMotion(m);
    mw->velocity = ToWorld(tw, s);
    if (object->motionWork) {
        Vec3& force = ObjectMotion(object->motionWork)->force;
        // The object's force is replaced, not added to, with the player's horizontal velocity as
        // it stands before the clamp below.
        force = {mw->velocity.x, 0.0f, mw->velocity.z};
    }
    ClampPlayerVelocity(pw, m);
}

void PlayerRunStepAlias(TaskWork* tw, MotionWork* m, PlayerWork* pw) { PlayerSpeedStepSurface(tw, m, pw); }

void BrakklodSpeedFromStick(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    pw->localSpeed = pw->frameAcceleration;
    finishIntegration(tw, m, pw);
}

void BrakklodAddStickAccel(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    Vec3& s = pw->localSpeed;
    s = Add(s, pw->frameAcceleration);
    // Keeps him going forward: -0.4 becomes 0 and then 0.15, and 1.45 becomes 1.6. The extra 0.15
    // ends at 1.5, and 3.5 is the top forward speed.
    if (s.x < 1.5f) {
        if (s.x < 0.0f) s.x = 0.0f;
        s.x += 0.15f;
    }
    if (s.x > 3.5f) s.x = 3.5f;
    finishIntegration(tw, m, pw);
}
