// How a cart drives: the handling table, the pad's steering and drift, the
// forces and frictions, movement through the player's physics or the cart's
// own probes, the race walls, the tunnel's run-in and the autopilot.
#include "stages/lumifair/cart/cart.h"

#include <cmath>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "frontend/hud/counters.h"
#include "objects/common/object_helpers.h"
#include "objects/effects/draw_helpers.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/controller_ports.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/sound_effects.h"
#include "player/camera/camera.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/land/probes.h"
#include "player/player_land_collision.h"
#include "player/player_move_steps.h"
#include "player/player_requests.h"
#include "player/player_slots.h"
#include "core/input/game_input.h"
#include "core/frame.h"
#include "stages/lumitrack/lumitrack.h"

// Top speeds, gravity, ride height, frictions, pedals, hit points, smoke
// threshold and steering by character; fields 2, 3, 5 and 14 are not read.
float CartParams[8][kCartParamCount] = {
    {20, 9.95f, -0.1f, 0.02f, 0.2f, 3, 9, 0.2f, 0.02f, 0.03f, 0.006f, 4, 2, 2, 1.4f},
    {15, 7, -0.1f, 0.02f, 0.15f, 3, 7, 0.15f, 0.02f, 0.03f, 0.006f, 4, 2, 2.5f, 1.4f},
    {15, 7.45f, -0.1f, 0.02f, 0.2f, 3, 7, 0.15f, 0.02f, 0.03f, 0.006f, 4, 2, 2.5f, 1.4f},
    {19, 9.45f, -0.1f, 0.06f, 0.2f, 3, 8, 0.25f, 0.02f, 0.03f, 0.006f, 4, 2, 2.5f, 1.4f},
    {20, 9, -0.1f, 0.02f, 0.5f, 3, 9, 0.3f, 0.02f, 0.03f, 0.006f, 4, 2, 2, 1.4f},
    {7, 3, -0.5f, 0.02f, 0.2f, 3, 8, 0.06f, 0.04f, 0.03f, 0.006f, 4, 2, 4, 1.4f},
    {25, 12.45f, -0.1f, 0.05f, 0.2f, 3, 5, 0.1f, 0.03f, 0.03f, 0.006f, 4, 2, 3, 1.4f},
    {15, 7.45f, -0.1f, 0.02f, 0.2f, 3, 6, 0.15f, 0.03f, 0.03f, 0.006f, 4, 2, 2.5f, 1.4f},
};

CartRoute CartRoutes[kCartRouteSlots];
// The list ends at a record whose x is exactly 0, so no real wall may stand at x 0. Null means no
// walls.
const CartRaceWall* CartRaceWalls = nullptr;

namespace {

constexpr float kCreepForce = 0.03f;
constexpr float kCruiseForce = 0.02f;
constexpr float kAutopilotBrake = 0.03f;
// Squared distance, so the chase starts within 200 units.
constexpr float kChaseRangeSq = 40000.0f;
constexpr float kRouteSearchRadius = 200.0f;
constexpr float kRouteReachRadius = 40.0f;
// 364 is about 2 degrees a frame and the chase rate below about 1, so a cart follows a route more
// sharply than it follows the player.
constexpr int32_t kRouteTurnRate = 364;
constexpr int32_t kChaseTurnRate = 182;
constexpr int32_t kFacingTolerance = 0x71B;
constexpr float kAutopilotSpeedLimit = 7.0f;
constexpr int kRouteSearchPerFrame = 3;

constexpr float kDriftSpeed = 4.0f;
// On the scale of stickX, which is the pad value times 256: starting a drift takes a pad value of
// 79 or more, and one of 39 or less ends it.
constexpr int32_t kDriftStick = 20000;
constexpr int32_t kDriftRelease = 10000;
constexpr float kDriftBoostStep = 0.01f;
constexpr float kBoostDecay = 0.009f;
constexpr int32_t kDriftRoll = 36;
constexpr int32_t kBodyTurn = 91;
constexpr int32_t kAirPitchLimit = 0x2000;
constexpr float kRaceKeep = 0.9f, kParkKeep = 0.98f;
constexpr int32_t kRunInLength = 200;
constexpr int32_t kRunInFirstRail = 16;
constexpr float kWallBox = 50.0f;

// Reads the row of the character in CartState, not one stored with the cart, so empty carts use
// the same row. The mask keeps the row within the eight.
float& param(int field) { return CartParams[CartState.character & 7][field]; }

float length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

float shrinkToward0(float v, float by) {
    if (v > by) return v - by;
    if (v < -by) return v + by;
    return 0.0f;
}

Vec3 turnY(const Vec3& v, int32_t ry) { return CartTurnVector(v, 0, ry, 0); }

int32_t stickX() { return PlayerPads[0].x1 * 256; }

bool inRace() { return CurrentLevel == Level::Lumitrack; }

// The heading toward a point: forward is +z turned by the heading.
int32_t headingToward(const TaskWork* tw, const Vec3& p) {
    // With x first, atan2 gives 0 for a point straight along +z and 0x4000 for one along +x, which
    // agrees with the way CartTurnVector turns +z.
    const double a = std::atan2(static_cast<double>(p.x - tw->position.x), static_cast<double>(p.z - tw->position.z));
    return static_cast<int32_t>(a * 32768.0 / 3.14159265358979323846);
}

float distanceSq2(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Turns a force along the cart's forward axis into world space. Dropping the vertical part
// afterwards means a tilted cart is driven with less horizontal force.
void forwardForce(CartWork* cw, const TaskWork* tw, float force) {
    cw->driveForce = CartTurnVector({0.0f, 0.0f, force}, tw->rotation.x, tw->rotation.y, tw->rotation.z);
    cw->driveForce.y = 0.0f;
}

} // namespace

float CartParam(int field) { return param(field); }

// Turns about z, then x, then y, and the order matters when more than one angle is set. For
// example {0, 0, 1} with ry 0x4000 becomes {1, 0, 0}.
Vec3 CartTurnVector(const Vec3& v, int32_t rx, int32_t ry, int32_t rz) {
    Vec3 r = v;
    if (rz) {
        const float c = kvCos(rz), s = kvSin(rz);
        r = {c * r.x - s * r.y, s * r.x + c * r.y, r.z};
    }
    if (rx) {
        const float c = kvCos(rx), s = kvSin(rx);
        r = {r.x, c * r.y - s * r.z, s * r.y + c * r.z};
    }
    if (ry) {
        const float c = kvCos(ry), s = kvSin(ry);
        r = {c * r.x + s * r.z, r.y, c * r.z - s * r.x};
    }
    return r;
}

// Blends between the empty and full speeds by ring count: 50 rings lie halfway. The count is
// capped at 99, so the best reachable is 99 percent of the way.
float CartTopSpeed(uint32_t rings) {
    const float r = static_cast<float>(rings > 99 ? 99 : rings);
    return param(kCartTopSpeedEmpty) + (param(kCartTopSpeedFull) - param(kCartTopSpeedEmpty)) * r * 0.01f;
}

int32_t CartTurnAmount(int32_t s, float vy) {
    // The steering rate is in degrees at a stick of 32000, since 3.125e-5 is 1/32000. A rate of 2
    // at full stick gives 364 angle units.
    const int32_t t = static_cast<int32_t>(static_cast<float>(s) * param(kCartSteerRate) * 3.125e-5f * 65536.0f / 360.0f);
    // The factor is one half when vy is 0, so those 364 units become 182.
    const float f = 0.5f + vy / (2.0f * param(kCartTopSpeedFull));
    return static_cast<int32_t>(static_cast<float>(t) * f);
}

// Turns pad input into yaw and driveForce, to be applied by CartMove. driftState goes from 0
// (normal) through 1 (stick held) and 2 (slide begins) to the default case (full drift), and falls
// back to 0 when the conditions fail.
void CartSteer(Task* task) {
    TaskWork* tw = task->work;
    CartWork* cw = CartWorkOf(task);
    const PadState& pad = PlayerPads[0];
    const int32_t s = stickX();
    const int32_t turn = CartTurnAmount(s, cw->velocity.y);
    const float speed = length(cw->velocity);
    const bool right = (cw->flags & kCartDriftRight) != 0;
    float force = 0.0f;
    switch (cw->driftState) {
    case 0:
        // The accelerator wins if both pedals are held. Coasting with neither turns the cart twice
        // as fast.
        if (pad.held & kCartAccelerator) {
            force = param(kCartAcceleration) + cw->boost;
            tw->rotation.y -= turn;
        } else if (pad.held & kCartBrake) {
            force = -param(kCartBraking);
            tw->rotation.y -= turn;
        } else {
            tw->rotation.y -= 2 * turn;
        }
        // Cleared on each normal frame, which is also how the flags go away after a drift falls
        // back to this state.
        cw->flags &= ~(kCartDrifting | kCartDriftRight | kCartDriftLeft);
        // A drift needs a drift button, the accelerator, enough speed and a hard stick together.
        // The side is stored now and stays fixed for the whole drift.
        if ((pad.held & kCartDriftButtons) && (pad.held & kCartAccelerator) && speed > kDriftSpeed &&
            std::abs(s) > kDriftStick) {
            cw->flags |= s > 0 ? kCartDriftRight : kCartDriftLeft;
            cw->driftCounter = 0;
            cw->driftState = 1;
        }
        break;
    case 1: {
        tw->rotation.y -= turn;
        // The stick must stay past the threshold on the stored side. One frame without it, or too
        // slow, zeroes the counter and ends the attempt; the third good frame in a row starts the
        // slide.
        const bool beyond = right ? s > kDriftStick : s < -kDriftStick;
        if (speed <= kDriftSpeed || !beyond) {
            cw->driftCounter = 0;
        } else {
            ++cw->driftCounter;
        }
        if (cw->driftCounter == 0) {
            cw->driftState = 0;
        } else if (cw->driftCounter > 2) {
            cw->flags |= kCartDrifting;
            cw->driftState = 2;
            cw->driftCounter = 0;
            // The turn of this moment becomes the spin, which then grows by itself toward the
            // drift's side, by 1 a frame at first and by 3 in full drift. The stick no longer sets
            // the turn directly.
            cw->spinRate = turn;
        }
        break;
    }
    case 2:
        tw->rotation.y -= cw->spinRate;
        cw->spinRate += right ? 1 : -1;
        if (speed < kDriftSpeed) {
            cw->driftState = 0;
        } else if (++cw->driftCounter > 2) {
            cw->driftState = 3;
        }
        break;
    default: {
        // The decay at the end takes 0.009 back in the same call, so a drift gains about 0.001 a
        // frame. Sixty frames store about 0.06, which is added to the acceleration afterwards and
        // is gone in about seven frames.
        cw->boost += kDriftBoostStep;
        tw->rotation.y -= cw->spinRate;
        cw->spinRate += right ? 3 : -3;
        // Easing the stick back under kDriftRelease ends the drift. This limit is lower than the
        // one for starting, so small stick movements do not break it off.
        const bool back = right ? s < kDriftRelease : s > -kDriftRelease;
        if (back || speed < kDriftSpeed) cw->driftState = 0;
        if (speed >= kDriftSpeed && (pad.held & kCartBrake)) force = -param(kCartBraking);
        break;
    }
    }
    cw->topSpeed = CartTopSpeed(GetRings());
    // Above the top speed the pedals give no force, and the cart is left to friction.
    if (speed > cw->topSpeed) force = 0.0f;
    forwardForce(cw, tw, force);
    cw->boost = cw->boost > kBoostDecay ? cw->boost - kBoostDecay : 0.0f;
}

// Sets gravity and the airborne flag for this frame; CartMove and bodyAngles use them, so it has
// to run before them to act on the same frame.
void CartApplyGravity(Task* task) {
    TaskWork* tw = task->work;
    CartWork* cw = CartWorkOf(task);
    cw->gravity = {0.0f, -param(kCartGravity), 0.0f};
    // The margin of 3 above ride height keeps small bumps from counting as a jump. In the air
    // gravity stays straight down at full strength.
    if (tw->position.y > cw->groundHeight + param(kCartRideHeight) + 3.0f) {
        cw->flags |= kCartAirborne;
        return;
    }
    cw->flags &= ~kCartAirborne;
    // On the ground just the vertical part of the turned vector is kept. Tilt therefore weakens
    // gravity by the cosines of the x and z angles, but does not pull the cart sideways down a
    // slope.
    cw->gravity = CartTurnVector(cw->gravity, tw->rotation.x, tw->rotation.y, tw->rotation.z);
    cw->gravity.x = 0.0f;
    cw->gravity.z = 0.0f;
}

namespace {

void movementEffects(CartWork* cw) {
    if (cw->smokeCooldown > 0) --cw->smokeCooldown;
    if (cw->sparkCooldown > 0) --cw->sparkCooldown;
    // The cooldown of 4 drops by one a call, so a lasting drift gives smoke on every fourth call.
    if ((cw->flags & kCartDrifting) && cw->smokeCooldown == 0) {
        cw->smokeCooldown = 4;
        const Vec3 at{cw->lastPosition.x, cw->groundHeight, cw->lastPosition.z};
        const Vec3 up{0.0f, 0.2f, 0.0f};
        SpawnSpriteFxSpin(&at, &up, 1.0f);
    }
    // CartMove sets the bump flag after calling this, so the sparks answer to the bump of the move
    // before.
    if ((cw->flags & kCartBumped) && cw->sparkCooldown == 0) {
        cw->sparkCooldown = 4;
        const Vec3 up{0.0f, 1.0f, 0.0f};
        SpawnSpriteFxSpin(&cw->lastPosition, &up, 1.0f);
    }
}

int32_t approachAngle(int32_t from, int32_t to, int32_t step) {
    return static_cast<int32_t>(AngleApproach(from, to, step));
}

// Eases the visible tilt. On the ground the cart follows groundAngles by about half a degree a
// frame, and the roll builds up in a drift and returns to 0 after it. In the air the driven cart
// alone pitches, up to 45 degrees.
void bodyAngles(Task* task, CartWork* cw) {
    TaskWork* tw = task->work;
    if (!(cw->flags & kCartAirborne)) {
        if (cw->flags & kCartDrifting) {
            cw->bodyRoll += (cw->flags & kCartDriftRight) ? kDriftRoll : -kDriftRoll;
        } else {
            cw->bodyRoll = approachAngle(cw->bodyRoll, 0, kBodyTurn);
        }
        tw->rotation.x = approachAngle(tw->rotation.x, cw->groundAngles[0], kBodyTurn);
        tw->rotation.z = approachAngle(tw->rotation.z, cw->groundAngles[2], kBodyTurn);
    } else if (task == CartState.driven) {
        cw->bodyPitch = cw->bodyPitch + kBodyTurn > kAirPitchLimit ? kAirPitchLimit : cw->bodyPitch + kBodyTurn;
    }
}

// The driven cart moves through player 0's physics: walls and floors are the player's.
void moveDriven(TaskWork* tw, CartWork* cw) {
    TaskWork* p = PlayerTaskWorks[0];
    MotionWork* m = PlayerMotionWorks[0];
    PlayerWork* pw = PlayerWorks[0];
    if (!p) return;
    // The player must take over the cart's place, angles and velocity before the physics steps
    // run, because those steps work on the player's records.
    p->position = tw->position;
    p->rotation.x = tw->rotation.x;
    // The driver's yaw is not the cart's raw yaw, so it goes through DriverYaw and PutPlayerYaw
    // rather than being copied like the other two angles.
    PutPlayerYaw(p, DriverYaw(tw));
    p->rotation.z = tw->rotation.z;
    if (m && pw) {
        PlayerMotion(m)->velocity = cw->velocity;
        PlayerGroundContact(p, m, pw);
        UpdatePlayerLocalSpeed(p, m, pw);
    } else {
        // Without the player's motion records the cart moves straight on, with no walls or floors
        // tested here.
        p->position.x += cw->velocity.x;
        p->position.y += cw->velocity.y;
        p->position.z += cw->velocity.z;
    }
    // The clamp has to come before the position is copied back, or the cart would keep the
    // unclamped place.
    if (inRace()) ClampCartToRaceWalls(&p->position);
    tw->position = p->position;
    // The velocity was lent for this step; clearing it leaves none of the cart's speed on the
    // player.
    if (m) PlayerMotion(m)->velocity = {0.0f, 0.0f, 0.0f};
}

// An empty cart finds the land around it itself and keeps its radius off it.
void moveEmpty(TaskWork* tw, CartWork* cw) {
    tw->position.x += cw->velocity.x;
    tw->position.y += cw->velocity.y;
    tw->position.z += cw->velocity.z;
    // Without a collision record a radius of 10 is used.
    const float r = tw->collision ? tw->collision->radius : 10.0f;
    GatherGroundNearPoint(tw->position.x, tw->position.y, tw->position.z, r);
    AxisProbe probe{tw->position.x, tw->position.y, tw->position.z, {}};
    QueryGroundAndWalls(&probe);
    const LandHit* h = probe.hits;
    // Each side is pushed out separately: with a wall at x 100 and a radius of 10, a cart at 104
    // goes to 110. There are tests for both sides of x and z, but for y just the land below.
    if (h[kAxisXBelow].found && tw->position.x - h[kAxisXBelow].coordinate < r) tw->position.x = h[kAxisXBelow].coordinate + r;
    if (h[kAxisXAbove].found && h[kAxisXAbove].coordinate - tw->position.x < r) tw->position.x = h[kAxisXAbove].coordinate - r;
    if (h[kAxisZBelow].found && tw->position.z - h[kAxisZBelow].coordinate < r) tw->position.z = h[kAxisZBelow].coordinate + r;
    if (h[kAxisZAbove].found && h[kAxisZAbove].coordinate - tw->position.z < r) tw->position.z = h[kAxisZAbove].coordinate - r;
    if (h[kAxisYBelow].found && tw->position.y - h[kAxisYBelow].coordinate < r) tw->position.y = h[kAxisYBelow].coordinate + r;
    tw->flags &= ~1u;
}

// Chooses the new speed on one axis from the distance d really covered and the old speed v. With v
// 10 and k 0.9, a d of 2 gives 9, 9.5 stays 9.5 and 12 is cut to 10, so a blocked cart loses speed
// gradually.
float limitAxis(float d, float v, float k) {
    if (std::fabs(d) < std::fabs(k * v)) return k * v;
    if (std::fabs(d) > std::fabs(v)) return d < 0.0f ? -std::fabs(v) : std::fabs(v);
    return d;
}

} // namespace

// Adds gravity and drive force, takes off friction, moves the cart and then rebuilds the velocity
// from the distance really covered. CartSteer or CartAutopilot and CartApplyGravity supply the
// forces it uses.
void CartMove(Task* task) {
    TaskWork* tw = task->work;
    CartWork* cw = CartWorkOf(task);
    Vec3& v = cw->velocity;
    v.x += cw->gravity.x + cw->driveForce.x;
    v.y += cw->gravity.y;
    v.z += cw->gravity.z + cw->driveForce.z;

    v.x = shrinkToward0(v.x, param(kCartRollFriction));
    // Rolling friction works on the world axes, and a drift spares the z axis from it.
    if (!(cw->flags & kCartDrifting)) v.z = shrinkToward0(v.z, param(kCartRollFriction));

    // Side friction needs the cart's own axes, so the velocity is turned back by the yaw, reduced
    // on local x and turned forward again.
    Vec3 local = turnY(v, -tw->rotation.y);
    local.x = shrinkToward0(local.x, param(kCartSideFriction));
    v = turnY(local, tw->rotation.y);

    movementEffects(cw);
    bodyAngles(task, cw);

    const Vec3 before = tw->position;
    const bool driven = tw->mode == kCartDriving && task == CartState.driven;
    if (driven) {
        moveDriven(tw, cw);
    } else {
        moveEmpty(tw, cw);
    }

    // A driven cart that is nearly still bobs: the phase gains a degree a call and the height
    // swings between -0.5 and 1.5. Otherwise the height fades by 2 percent a call, so it does not
    // jump.
    if (driven && std::fabs(v.x) + std::fabs(v.z) < 1.0f) {
        cw->bobPhase += 1.0f;
        cw->bobHeight = kvSin(DegreesToAngle(cw->bobPhase)) + 0.5f;
    } else {
        cw->bobPhase = 0.0f;
        cw->bobHeight *= 0.98f;
    }
    // Whatever the movement did, the cart is not left below its ride height over the known ground.
    const float floor = cw->groundHeight + param(kCartRideHeight) + cw->bobHeight;
    if (tw->position.y < floor) tw->position.y = floor;

    const Vec3 d{tw->position.x - before.x, tw->position.y - before.y, tw->position.z - before.z};
    const float dl = length(d);
    cw->flags &= ~kCartBumped;
    // A bump means covering clearly less than the velocity asked for: at speed 10, a move of 5
    // counts and 9.5 does not. Moves of 2 or less are left out, so a cart pressed against a wall
    // does not keep sounding.
    if (dl > 2.0f && dl < 0.9f * length(v)) {
        if (inRace()) {
            PlaySoundAtPos(700, task, 1, 0, tw->position.x, tw->position.y, tw->position.z);
        } else if (CameraView == nullptr || distanceSq2(CameraView->position, tw->position) < 250000.0f) {
            PlaySoundAtPos(74, task, 1, 0, tw->position.x, tw->position.y, tw->position.z);
        }
        if (driven) StartRumbleTimed(0, 5);
        cw->flags |= kCartBumped;
    }

    const float k = inRace() ? kRaceKeep : kParkKeep;
    Vec3 n{limitAxis(d.x, v.x, k), v.y, limitAxis(d.z, v.z, k)};
    // Vertical speed follows the real vertical movement, up to one and a half times the old: with
    // an old speed of 0.2, a drop of 1 becomes 0.3.
    const float capY = 1.5f * std::fabs(v.y);
    n.y = d.y > capY ? capY : (d.y < -capY ? -capY : d.y);
    // The new velocity is taken only when it is no longer than the old, so being pushed by land or
    // walls cannot speed the cart up.
    if (length(n) <= length(v)) v = n;
}

// Moves p out of each wall's corner box and records the distance to the nearest wall point. The
// distance is 10000 when no wall is closer, and y is not changed.
void ClampCartToRaceWalls(Vec3* p) {
    float nearest = 10000.0f;
    for (const CartRaceWall* w = CartRaceWalls; w && w->x != 0.0f; ++w) {
        const float dx = p->x - w->x, dy = p->y - w->y, dz = p->z - w->z;
        const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (dist < nearest) nearest = dist;
        // A wall with a zero direction on either axis has no box; it counts toward the distance
        // alone.
        if (w->dx == 0.0f || w->dz == 0.0f) continue;
        // The box reaches 50 units from the wall point toward the signs of dx and dz. For a wall
        // at {100, 0, 200} with dx positive and dz negative, a point {120, 10, 180} lies inside
        // and is put at {100, 10, 200}.
        const float x1 = w->x + (w->dx > 0.0f ? kWallBox : -kWallBox);
        const float z1 = w->z + (w->dz > 0.0f ? kWallBox : -kWallBox);
        const bool inX = w->dx > 0.0f ? (p->x > w->x && p->x < x1) : (p->x < w->x && p->x > x1);
        const bool inZ = w->dz > 0.0f ? (p->z > w->z && p->z < z1) : (p->z < w->z && p->z > z1);
        if (inX && inZ && std::fabs(dy) < kWallBox) {
            p->x = w->x;
            p->z = w->z;
        }
    }
    if (CartState.current) CartState.current->wallDistance = nearest;
}

// Carries the cart along the midline of two rails, one point a call, for 200 points. In any mode
// but driving it goes straight to the next point, so it must be called only while driving or
// running in.
void CartRunIn(Task* task) {
    TaskWork* tw = task->work;
    CartWork* cw = CartWorkOf(task);
    const CartRoute& a = CartRoutes[kRunInFirstRail];
    const CartRoute& b = CartRoutes[kRunInFirstRail + 1];
    // Both rails need at least 200 points, which keeps the index below within range.
    if (!a.points || !b.points || a.count < kRunInLength || b.count < kRunInLength) return;
    if (tw->mode == kCartDriving) {
        // The index stays at 200 after a finished run, so the same cart does not start it again.
        // Otherwise it starts once the cart is past the first point in z and no more than 10 below
        // it.
        if (cw->runInIndex != 0 || tw->position.z <= a.points[0].z || tw->position.y <= a.points[0].y - 10.0f) return;
        RestoreCameraMode();
        tw->mode = kCartRunningIn;
    }
    const int32_t i = cw->runInIndex;
    const Vec3 before = tw->position;
    tw->position.x = (a.points[i].x + b.points[i].x) * 0.5f;
    tw->position.z = (a.points[i].z + b.points[i].z) * 0.5f;
    // Height closes half the gap each call, 8 to 4 to 2, so the cart settles onto the rails while
    // x and z jump to the midline at once.
    tw->position.y += ((a.points[i].y + b.points[i].y) * 0.5f - tw->position.y) * 0.5f;
    const Vec3 step{tw->position.x - before.x, tw->position.y - before.y, tw->position.z - before.z};
    // A point one more step ahead gives the direction of travel. Without horizontal movement the
    // heading is kept, since atan2 of two zeros would swing it to 0.
    if (step.x != 0.0f || step.z != 0.0f) tw->rotation.y = headingToward(tw, {tw->position.x + step.x, 0.0f, tw->position.z + step.z});
    tw->rotation.x = 0;
    tw->rotation.z = 0;
    cw->bodyRoll = 0;
    cw->bodyPitch = 0;
    if (++cw->runInIndex >= kRunInLength) {
        tw->mode = kCartDriving;
        // The last step becomes the velocity, so the cart leaves the rails at the pace it had on
        // them.
        cw->velocity = step;
        SetCameraMode(49, 5);
    }
}

namespace {

// Turns by at most turnRate and then chooses the force from the new yaw: gentle drive when within
// about 10 degrees of the target, braking otherwise. In the race it also brakes above a speed of
// 7.
void driveToward(TaskWork* tw, CartWork* cw, const Vec3& target, int32_t turnRate) {
    const int32_t want = headingToward(tw, target);
    tw->rotation.y = StepAngleToward(tw->rotation.y, want, turnRate);
    float force = AngleAbsDiff(tw->rotation.y, want) <= static_cast<uint32_t>(kFacingTolerance) ? kCruiseForce : -kAutopilotBrake;
    if (inRace() && length(cw->velocity) > kAutopilotSpeedLimit) force = -kAutopilotBrake;
    forwardForce(cw, tw, force);
}

// Looks at up to three points a call and resumes where it left off, which spreads a long search
// over many frames. It takes the first point found within 200 units, not the nearest.
bool searchRoutes(TaskWork* tw, CartWork* cw) {
    for (int n = 0; n < kRouteSearchPerFrame; ++n) {
        // An empty slot ends the table and starts the search over, so routes must fill the slots
        // from 0 without gaps.
        if (cw->searchRoute >= kCartRouteSlots || !CartRoutes[cw->searchRoute].points) {
            cw->searchRoute = 0;
            cw->searchPoint = 0;
            if (!CartRoutes[0].points) return false;
        }
        const CartRoute& r = CartRoutes[cw->searchRoute];
        if (distanceSq2(r.points[cw->searchPoint], tw->position) < kRouteSearchRadius * kRouteSearchRadius) {
            // Stored one higher than the slot, because 0 stands for no route.
            cw->route = static_cast<uint8_t>(cw->searchRoute + 1);
            cw->routePoint = cw->searchPoint;
            return true;
        }
        if (++cw->searchPoint >= r.count) {
            cw->searchPoint = 0;
            ++cw->searchRoute;
        }
    }
    return false;
}

} // namespace

// Sets yaw and drive force for a cart steering itself. Outside the race a player within 200 units
// comes first; otherwise it follows its route, and while it has none it creeps forward and
// searches.
void CartAutopilot(Task* task) {
    TaskWork* tw = task->work;
    CartWork* cw = CartWorkOf(task);
    if (cw->chasePause > 0) --cw->chasePause;
    if (!inRace() && cw->chasePause == 0 && PlayerTaskWorks[0] &&
        distanceSq2(PlayerTaskWorks[0]->position, tw->position) < kChaseRangeSq) {
        // Dropping the route makes the cart search again from where the chase left it.
        cw->route = 0;
        driveToward(tw, cw, PlayerTaskWorks[0]->position, kChaseTurnRate);
        return;
    }
    // The route is tested again each call, as PrepareCartRoutes may have emptied its slot.
    if (cw->route == 0 || cw->route > kCartRouteSlots || !CartRoutes[cw->route - 1].points) {
        cw->route = 0;
        if (!searchRoutes(tw, cw)) {
            forwardForce(cw, tw, kCreepForce);
            return;
        }
    }
    const CartRoute& r = CartRoutes[cw->route - 1];
    if (cw->routePoint >= r.count) cw->routePoint = 0;
    // Within 40 units the next point becomes the target, and after the last comes the first, so
    // routes are driven as loops.
    if (distanceSq2(r.points[cw->routePoint], tw->position) < kRouteReachRadius * kRouteReachRadius) {
        cw->routePoint = static_cast<uint8_t>(cw->routePoint + 1 >= r.count ? 0 : cw->routePoint + 1);
    }
    driveToward(tw, cw, r.points[cw->routePoint], kRouteTurnRate);
}

// When set, it must point to a full table of kCartRouteSlots entries, because PrepareCartRoutes
// copies that many.
const CartRoute* LumifairAct0CartRoutes = nullptr;

// Empties all slots and the walls first, so nothing from an earlier stage stays in use. The race
// fills slot 0 alone, which leaves the rail slots empty and makes CartRunIn return at once there.
void PrepareCartRoutes() {
    for (CartRoute& r : CartRoutes) r = {nullptr, 0};
    CartRaceWalls = nullptr;
    if (inRace()) {
        CartRoutes[0] = LumitrackRoute(CurrentAct);
        CartRaceWalls = LumitrackWalls(CurrentAct);
    } else if (CurrentLevel == Level::Lumifair && CurrentAct == 0 && LumifairAct0CartRoutes) {
        for (int i = 0; i < kCartRouteSlots; ++i) CartRoutes[i] = LumifairAct0CartRoutes[i];
    }
}
