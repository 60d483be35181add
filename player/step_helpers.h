#pragma once
// What the speed and move steps share: the frame's pull in the player's
// frame, the stop rule, the friction rules of a ground run and angle
// conversions. Internal to the player's physics.
#include <cmath>
#include <cstdint>

#include "core/ids.h"
#include "core/work.h"
#include "player/gravity.h"
#include "player/land/land_math.h"
#include "player/player_input.h"
#include "player/player_move_steps.h"
#include "player/player_slots.h"

namespace steps {

// A vector of the player's frame turned into the world, and back.
inline Vec3 ToWorld(const TaskWork* tw, Vec3 v) {
    SetupObjectMatrix(tw, &v);
    return v;
}
inline Vec3 ToPlayer(const TaskWork* tw, Vec3 v) {
    WorldVectorToPlayerFrame(tw, &v);
    return v;
}

inline bool OnGround(const TaskWork* tw) { return tw->flags & kPlayerGroundAny; }
inline bool AutoMove(const TaskWork* tw) { return tw->flags & kPlayerAutoMove; }

// The stop rule: no stick input counts for this player this frame.
inline bool StopRule(const TaskWork* tw) { return !InputAllowedRule(tw, nullptr, nullptr); }

inline int32_t Atan2Angle(float y, float x) { return land::RadiansToAngle(std::atan2(y, x)); }

inline Vec3 GravityPull(const PlayerWork* pw) {
    return {Gravity.x * pw->physics[PhysParam::Gravity], Gravity.y * pw->physics[PhysParam::Gravity],
            Gravity.z * pw->physics[PhysParam::Gravity]};
}

// g + F (plus an extra world vector), turned into the player's frame.
inline Vec3 PullInPlayerFrame(const TaskWork* tw, const PlayerMotionWork* mw, const PlayerWork* pw,
                              Vec3 extra = {0.0f, 0.0f, 0.0f}) {
    Vec3 a = land::Add(land::Add(GravityPull(pw), mw->force), extra);
    WorldVectorToPlayerFrame(tw, &a);
    return a;
}

// F with the gravity factor taken off world y only (the vector of gravity
// is not used), in the player's frame.
inline Vec3 ForceMinusFactorInPlayerFrame(const TaskWork* tw, const PlayerMotionWork* mw, const PlayerWork* pw,
                                          float extra = 0.0f) {
    Vec3 a{mw->force.x, mw->force.y - (pw->physics[PhysParam::Gravity] + extra), mw->force.z};
    WorldVectorToPlayerFrame(tw, &a);
    return a;
}

// Moves v toward 0 by step (step at least 0) and stops there.
inline float TowardZero(float v, float step) {
    if (v > 0.0f) return v - step > 0.0f ? v - step : 0.0f;
    if (v < 0.0f) return v + step < 0.0f ? v + step : 0.0f;
    return v;
}

// v, or 0 when its sign is opposite to ref's.
inline float ZeroOnSignFlip(float v, float ref) {
    if ((ref < 0.0f && v > 0.0f) || (ref > 0.0f && v < 0.0f)) return 0.0f;
    return v;
}

// The friction of a ground run along x (T0 is the static band).
struct ForwardFriction {
    float ax, ay, cx, sx;
    bool input;
    float grip;
    bool slippery;   // surface bit 0x04, taken only where the step has the branch
    float* skid;
};
float ApplyForwardFriction(const PlayerWork* pw, const ForwardFriction& f);
// The side friction of a ground run.
float ApplySideFriction(const PlayerWork* pw, float az, float sz, float ay, float grip);

} // namespace steps

namespace steps {
// The yaw that the stick asks for on a surface that pulls along its normal:
// the stick turned by the camera, then about the surface's up vector.
int32_t CameraSurfaceYaw(const TaskWork* tw, const PlayerWork* pw);
} // namespace steps
