/*
 * Holds the steps of a player's move: turning vectors between world, player and surface frames,
 * deriving local speed, setting surface physics, riding paths and objects, and answering wall
 * contacts. Velocity is kept in world axes, and UpdatePlayerLocalSpeed derives the local speed
 * that later steps compare with the physics thresholds. The contact resolvers read the shared
 * SweepContactList, so they must run before another sweep replaces it. They measure contacts from
 * the sweep's position and then shorten its move or write a slide, some also changing velocity and
 * yaw.
 */
#include "player/player_move_steps.h"

#include <cmath>
#include <initializer_list>

#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/effects/draw_helpers.h"
#include "objects/path.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/vector.h"
#include "player/collision/check_pass.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/gravity.h"
#include "player/land/land_math.h"
#include "player/land/probes.h"
#include "player/player_input.h"
#include "player/player_slots.h"

using land::Add;
using land::Cross;
using land::Dot;
using land::Length;
using land::Scale;
using land::Sub;

namespace {

// Angles count 65536 to a turn, so this is about 61.9 degrees, the ceiling limit 157.5 and the
// head-on limit 22.5.
constexpr int32_t kWallAngle = 11264;       // steeper than this is a wall
constexpr int32_t kCeilingAngle = 28672;
constexpr int32_t kHeadOnAngle = 4096;
constexpr float kHeadOnCos = 0.98917651f;  // cos of 1536 units, about 8.4 degrees
// Compared with the move's component along the wall normal: more than 4.5 units into the wall in
// one move counts as hard, whatever the angle.
constexpr float kHardHit = -4.5f;

Vec3 gravity() { return {Gravity.x, Gravity.y, Gravity.z}; }

// A zero vector stays zero instead of dividing by zero, and callers test for that before they use
// the direction.
Vec3 normalised(Vec3 v) {
    const float l = Length(v);
    return l > 0.0f ? Scale(v, 1.0f / l) : Vec3{0.0f, 0.0f, 0.0f};
}
bool isZero(Vec3 v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

int32_t angleBetween(Vec3 u, Vec3 v) { return AngleBetweenVectors(&u, &v, nullptr); }

Vec3 turn(const Matrix& m, Vec3 v) { return land::TransformVector(m, v); }

// Gives null unless the task is the one registered in its slot, so callers that change velocity or
// yaw must check the result.
PlayerMotionWork* motionOf(const TaskWork* tw) {
    MotionWork* m = PlayerMotionWorks[PlayerSlotOf(tw) & 7];
    return m && PlayerTaskWorks[PlayerSlotOf(tw) & 7] == tw ? PlayerMotion(m) : nullptr;
}

// The yaw leaves the wanted yaw pointing back when it turned past it.
void settleWantedYaw(TaskWork* tw, PlayerMotionWork* mw) {
    // The limit is 135 degrees. With a wanted yaw of 0, a yaw of 40000 is 25536 away, so half a
    // turn is added and it wraps to 7232.
    if (AngleAbsDiff(tw->rotation.y, mw->wantedYaw) > 24576) tw->rotation.y += 32768;
    tw->rotation.y &= 0xFFFF;
    mw->wantedYaw = tw->rotation.y;
}

// Shortens the move to the nearest counted contact.
uint32_t shortenMove(SphereSweepRecord* s, float nearest) {
    // A negative distance means no contact was counted. A move of length 10 with a contact at 4 is
    // scaled by 0.4; a move that ends before the contact is left alone and gives 0.
    const float l = Length(s->move);
    if (nearest < 0.0f || l <= nearest) return 0;
    s->move = l > 0.0f ? Scale(s->move, nearest / l) : Vec3{0.0f, 0.0f, 0.0f};
    return 1;
}

float contactDistance(const SphereSweepRecord* s, const SweepContact& c) { return Length(Sub(c.rest, s->position)); }

// The slide of a wall pass: t along the wall, facing the way the move went.
Vec3 slideDirection(Vec3 slide, Vec3 n, Vec3 up) {
    // The first product lies in the wall across the slide, so the direction crossing both it and
    // the normal runs along the wall. For a slide of (1, 0, 1) against the normal (-1, 0, 0) the
    // result is (0, 0, 1).
    Vec3 w = normalised(Cross(slide, n));
    // A slide straight into the wall has no sideways part, so the up vector picks the direction
    // along the wall.
    if (isZero(w)) w = up;
    Vec3 t = CrossingDirection(n, w);
    if (Dot(t, slide) < 0.0f) t = Scale(t, -1.0f);
    return normalised(t);
}

// The nearest wall contact of the last sweep that the move runs into hard:
// nearly head-on, or deep into it.
template <typename IsWall>
const SweepContact* nearestWallRunInto(const SphereSweepRecord* s, float* distance, IsWall isWall) {
    const Vec3 mn = normalised(s->move);
    const SweepContact* nearest = nullptr;
    for (int i = 0; i < SweepContactList.count; ++i) {
        const SweepContact& c = SweepContactList.contacts[i];
        const Vec3 n = c.orientedNormal;
        if (!isWall(n)) continue;
        const float dn = Dot(mn, n);
        // The first test drops walls the move is leaving or running along. At 60 degrees to the
        // normal, a move of 10 goes 5 units in and counts, while one of 8 goes 4 units in and
        // doesn't.
        if (dn >= 0.0f || !(dn < -kHeadOnCos || Dot(s->move, n) < kHardHit)) continue;
        const float d = contactDistance(s, c);
        if (!nearest || d < *distance) {
            nearest = &c;
            *distance = d;
        }
    }
    return nearest;
}

} // namespace

void SurfaceNormalAngles(const Vec3* n, int32_t* angleX, int32_t* angleZ) {
    NormalToAngles(n->x, n->y, n->z, angleX, angleZ);
}

// Takes the direction perpendicular to both vectors from two lines through the origin. Its sign
// isn't settled here, so callers turn it to the side they need and normalise it.
Vec3 CrossingDirection(const Vec3& a, const Vec3& b) {
    const KvLine la{{0.0f, 0.0f, 0.0f}, a}, lb{{0.0f, 0.0f, 0.0f}, b};
    Vec3 out[2];
    kvDistanceLineLine(&la, &lb, out);
    return out[1];
}

// ---- frames ----

void WorldVectorToPlayerFrame(const TaskWork* tw, Vec3* v) {
    // The exact inverse of SetupObjectMatrix: the same three turns in reverse order with opposite
    // signs. A change to one needs the matching change in the other.
    Matrix m;
    kvLoadIdentity(&m);
    if (tw->rotation.y) kvRotateY(&m, tw->rotation.y);
    if (tw->rotation.x) kvRotateX(&m, -tw->rotation.x);
    if (tw->rotation.z) kvRotateZ(&m, -tw->rotation.z);
    *v = turn(m, *v);
}

void SetupObjectMatrix(const TaskWork* tw, Vec3* v) {
    if (!tw) return;
    Matrix m;
    kvLoadIdentity(&m);
    if (tw->rotation.z) kvRotateZ(&m, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(&m, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(&m, -tw->rotation.y);
    *v = turn(m, *v);
}

void SurfaceFrameToWorld(const Vec3* up, Vec3* v, int32_t yaw) {
    // Works like SetupObjectMatrix, but the tilt comes from the surface normal instead of the
    // task's rotation. WorldToSurfaceFrame undoes it with the turns reversed.
    int32_t ax, az;
    SurfaceNormalAngles(up, &ax, &az);
    Matrix m;
    kvLoadIdentity(&m);
    if (az) kvRotateZ(&m, az);
    if (ax) kvRotateX(&m, ax);
    if (yaw) kvRotateY(&m, -yaw);
    *v = turn(m, *v);
}

void WorldToSurfaceFrame(const Vec3* up, Vec3* v, int32_t yaw) {
    int32_t ax, az;
    SurfaceNormalAngles(up, &ax, &az);
    Matrix m;
    kvLoadIdentity(&m);
    if (yaw) kvRotateY(&m, yaw);
    if (ax) kvRotateX(&m, -ax);
    if (az) kvRotateZ(&m, -az);
    *v = turn(m, *v);
}

// ---- speed and velocity ----

void UpdatePlayerLocalSpeed(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    PlayerMotionWork* mw = PlayerMotion(m);
    const bool ground = tw->flags & kPlayerGroundAny;
    Vec3 v = mw->velocity;
    // On a moving surface the frame is built from the surface normal and the yaw, so the task's
    // own tilt doesn't enter into the speed.
    if (ground && (pw->surfaceBits & kSurfaceMoving))
        WorldToSurfaceFrame(&pw->surfaceUp, &v, tw->rotation.y);
    else
        WorldVectorToPlayerFrame(tw, &v);
    // In the air the vertical speed is kept however small; on the ground it is dropped from the
    // local speed, while the world velocity stays as it is.
    if (!ground) {
        if (v.x >= -0.001f && v.x < 0.001f) v.x = 0.0f;
        if (v.z >= -0.001f && v.z < 0.001f) v.z = 0.0f;
    } else {
        v.y = 0.0f;
        if (!(pw->previousSurfaceBits & (kSurfaceSlippery | kSurfaceBoard))) {
            if (v.x > -0.01f && v.x < 0.01f) v.x = 0.0f;
            // Sideways drift below nine tenths of the input acceleration is removed: an
            // acceleration of 0.05 gives a limit of 0.045. Slippery and board surfaces keep the
            // drift.
            const float limit = 0.9f * pw->physics[PhysParam::InputAcceleration];
            if (-limit < v.z && v.z <= limit) v.z = 0.0f;
        }
    }
    pw->localSpeed = v;
    tw->rotation.x &= 0xFFFF;
    tw->rotation.y &= 0xFFFF;
    tw->rotation.z &= 0xFFFF;
    mw->tiltX &= 0xFFFF;
    mw->wantedYaw &= 0xFFFF;
    mw->tiltZ &= 0xFFFF;
    if (ground && !(pw->surfaceBits & kSurfaceMoving))
        pw->upHeight = -Dot(gravity(), pw->surfaceUp);
    else
        pw->upHeight = 1.0f;
}

void ClampPlayerVelocity(PlayerWork* pw, MotionWork* m) {
    Vec3& v = PlayerMotion(m)->velocity;
    const float h = pw->physics[PhysParam::HorizontalSpeedCap], y = pw->physics[PhysParam::VerticalSpeedCap];
    v.x = std::fmin(std::fmax(v.x, -h), h);
    v.z = std::fmin(std::fmax(v.z, -h), h);
    v.y = std::fmin(std::fmax(v.y, -y), y);
}

void DropSmallSpeedWithoutInput(TaskWork* tw, MotionWork* m) {
    // While input is allowed the small values must stay, or a slow start could be cleared before
    // it builds up.
    if (InputAllowedRule(tw, nullptr, nullptr)) return;
    Vec3& v = PlayerMotion(m)->velocity;
    for (float* c : {&v.x, &v.y, &v.z})
        if (*c > -0.02f && *c < 0.02f) *c = 0.0f;
}

MotionWork* ClearObjectMotion(MotionWork* m, PlayerWork* pw) {
    if (pw) pw->localSpeed = {0.0f, 0.0f, 0.0f};
    if (m) PlayerMotion(m)->velocity = {0.0f, 0.0f, 0.0f};
    return m;
}

void AddPlayerPushVector(TaskWork* tw, SphereSweepRecord* sweep, MotionWork* m) {
    PlayerMotionWork* mw = PlayerMotion(m);
    // The remainder keeps the index inside the contact array. Position moves along the full
    // normal, but velocity gains just the horizontal part, so a fall or jump goes on unchanged.
    const Vec3 n = SweepContactList.contacts[sweep->bestIndex % kSweepContactCount].orientedNormal;
    tw->position = Add(tw->position, Scale(n, 3.0f));
    mw->velocity.x += 2.0f * n.x;
    mw->velocity.z += 2.0f * n.z;
}

void ApplyPlayerSurfaceParams(PlayerWork* pw, TaskWork* tw, MotionWork* m, uint32_t bits) {
    pw->surfaceBits |= bits;
    const uint32_t character = PlayerCharacterOf(tw);
    // A character number of 8 or more uses the first row instead of reading past the table.
    const PlayerPhysicsParams& row = PlayerPhysicsTable[character < 8 ? character : 0];
    float gravityFactor = 1.0f, dragY = 1.0f, accel = 1.0f;
    // Tested before deep water, so it decides when both flags are set.
    if (pw->groundQuery.aboveFlags & kSurfaceWater) {
        gravityFactor = character == Character::Ryn ? 0.5f : 0.45f;
        dragY = 1.5f;
        accel = 0.65f;
    } else if (pw->groundQuery.aboveFlags & kSurfaceDeepWater) {
        gravityFactor = 0.6f;
        dragY = 2.0f;
        accel = 0.45f;
    }
    // Scaled from the table row and not from the present value, so repeated calls don't compound
    // and leaving the water restores the dry values.
    pw->physics[PhysParam::Gravity] = row.values[29] * gravityFactor;
    pw->physics[PhysParam::DragY] = row.values[21] * dragY;
    pw->physics[PhysParam::InputAcceleration] = row.values[14] * accel;
    float grip = 1.0f;
    // The order ranks the surfaces: a board that is also slippery gets 0.15. The newly passed bits
    // decide, not those gathered in surfaceBits.
    if (bits & kSurfaceBoard) grip = 0.15f;
    else if (bits & kSurfaceSlippery) grip = 0.1f;
    else if (bits & kSurfaceSoft) grip = 0.5f;
    else if (bits & kSurfaceGrippy) grip = 1.5f;
    PlayerMotion(m)->grip = grip;
}

void PlayerPathSteerStep(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    PlayerMotionWork* mw = PlayerMotion(m);
    if (pw->localSpeed.x < pw->physics[PhysParam::PathRideSpeed] && InputAllowedRule(tw, nullptr, nullptr))
        pw->localSpeed.x = pw->physics[PhysParam::PathRideSpeed];
    pw->pathDistance += pw->localSpeed.x;
    PathSample sample{};
    sample.distance = pw->pathDistance;
    const auto* path = static_cast<const PathData*>(tw->workPtrB);
    // A successful steer returns from inside this block. No path, no sweep, no sample, or no
    // usable direction falls through to the end, where the player is detached.
    if (path && pw->sweep && GetPathPosition(path, &sample)) {
        const Vec3 up = pw->sweep->user;
        const float ul = Dot(up, up);
        // Removes the part along the up vector. Dividing by its squared length makes this right
        // for an up vector that isn't of unit length.
        auto flatten = [&](Vec3 v) { return ul > 0.0f ? Sub(v, Scale(up, Dot(v, up) / ul)) : v; };
        Vec3 d = flatten(Sub(sample.position, tw->position));
        Vec3 v = flatten(mw->velocity);
        if (!isZero(d) && !isZero(v)) {
            d = normalised(d);
            v = normalised(v);
            int32_t yaw = (tw->rotation.y + AngleBetweenVectors(&d, &v, &up)) & 0xFFFF;
            if (AngleAbsDiff(yaw, mw->wantedYaw) > 16384) yaw = (-yaw - 32768) & 0xFFFF;
            mw->wantedYaw = yaw;
            tw->rotation.y = yaw;
            return;
        }
    }
    tw->flags &= ~kPlayerAttached;
}

void CarryPlayerOnObject(PlayerWork* pw, TaskWork* tw, Vec3* offset, Vec3* sweepPosition) {
    Task* object = pw->standingOn;
    if (!object || !object->extWork) return;
    // Slot 0 has a carry record of its own, and the other slots use the second.
    const PlayerCarryRecord& r = object->extWork->Carry(PlayerSlotOf(tw) ? 1 : 0);
    // A player standing still starts from the task's position, while a moving one keeps the sweep
    // position passed in.
    if (isZero(pw->localSpeed)) *sweepPosition = Add(tw->position, *offset);
    if (r.callback) {
        const Vec3 saved = tw->position;
        // The callback sees the sweep position as the player's position. The old one is put back
        // afterwards, so the callback can't move the player by writing it; it can change the
        // record, whose displacement is read after the call.
        tw->position = *sweepPosition;
        r.callback(PlayerTasks[PlayerSlotOf(tw) & 7]);
        tw->position = saved;
    }
    *sweepPosition = Add(*sweepPosition, r.displacement);
    tw->rotation.x = (tw->rotation.x + r.rotationStep[0]) & 0xFFFF;
    tw->rotation.y = (tw->rotation.y + r.rotationStep[1]) & 0xFFFF;
    tw->rotation.z = (tw->rotation.z + r.rotationStep[2]) & 0xFFFF;
}

void LowerPlayerSweepOffset(PlayerWork* pw, MotionWork* m, SphereSweepRecord* sweep, Vec3* offset) {
    const PlayerMotionWork* mw = PlayerMotion(m);
    const uint32_t p = pw->previousSurfaceBits;
    const uint16_t f0 = pw->previousTaskFlags;
    // This is 1 on level ground, 0 on a wall and negative under an overhang. The branches below
    // turn it, the surface and the speed into a factor, and the first match wins.
    const float u = -Dot(gravity(), sweep->user);
    const float sx = pw->localSpeed.x;
    float f;
    offset->x = 0.0f;
    offset->z = 0.0f;
    if (p & kSurfaceMoving) {
        f = mw->velocity.y <= 0.0f ? 0.6f : 0.2f;
    } else if (p & kSurfaceSticky) {
        f = 1.0f;
    } else if (pw->localSpeed.y > 0.0f) {
        // A player rising without being attached keeps the height offset, so the sweep doesn't
        // pull a jump back to the ground.
        if (!(f0 & kPlayerAttached)) return;
        f = 1.0f;
    } else if (p & kSurfaceBoard) {
        f = 0.3f;
    } else if (f0 & kPlayerAttached) {
        f = u < -0.6f ? 1.8f : u > 0.05f ? 1.4f : 1.65f;
    } else if (sx < pw->physics[PhysParam::PathRideSpeed] || !(f0 & kPlayerGroundAny)) {
        if (u > -0.1f) {
            if (u < 0.2f) {
                // On a nearly vertical surface a mostly level velocity gets a strong pull, and a
                // climbing or falling one a weak pull.
                f = std::fabs(normalised(mw->velocity).y) < 0.25f ? 1.5f : 0.3f;
            } else if (sx <= pw->physics[PhysParam::SpeedThreshold10]) {
                f = 0.5f;
            } else {
                // On the ground the factor grows with speed: 3 against a ride speed of 4 gives
                // 0.75.
                f = (f0 & kPlayerGroundAny) ? sx / pw->physics[PhysParam::PathRideSpeed] : 1.0f;
            }
        } else {
            f = 1.0f;
        }
    } else {
        f = 1.0f;
    }
    offset->y -= pw->physics[PhysParam::SweepOffsetStep] * f;
}

// ---- contacts ----

void PlayerSlopeContactTurn(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    PlayerMotionWork* mw = PlayerMotion(m);
    const CollisionInfo* r = tw->collision;
    // Measured before the turn and given back to the new direction, so the bump changes the
    // heading and not the speed.
    const float speed = Length(mw->velocity);
    if (!(tw->flags & kPlayerGroundAny) || speed < 1.0f || !r) return;
    // Only a bump into an object's side: pushed away and touched at the side.
    const bool bumped = (r->flags & kCollisionPushed) && (r->flags & kCollisionSide);
    if (!bumped || (tw->flags & kPlayerDamaged)) return;
    float n[3];
    if (!GetLastHitNormal(tw, n)) return;
    pw->bumpNormal = {n[0], n[1], n[2]};
    // Perpendicular to both the bump and the ground normal, so it runs along the object's side
    // without leaving the ground. It is then flipped if it would send the player backwards.
    Vec3 w = CrossingDirection(pw->bumpNormal, pw->surfaceUp);
    const Vec3 old = Scale(mw->velocity, 1.0f / speed);
    if (Dot(w, old) < 0.0f) w = Scale(w, -1.0f);
    w = normalised(w);
    mw->velocity = Scale(w, speed);
    if (!isZero(w)) tw->rotation.y -= AngleBetweenVectors(&old, &w, &pw->surfaceUp);
    settleWantedYaw(tw, mw);
}

uint32_t ResolvePlayerWallContactsA(SphereSweepRecord* s, MotionWork* m, PlayerWork* pw, uint32_t flags) {
    PlayerMotionWork* mw = PlayerMotion(m);
    const Vec3 g = gravity();
    const Vec3 mn = normalised(s->move);
    float nearest = -1.0f;
    for (int i = 0; i < SweepContactList.count; ++i) {
        const SweepContact& c = SweepContactList.contacts[i];
        const Vec3 n = c.orientedNormal;
        // Walls must be steep, no more upward-facing than the surface stood on, and approached by
        // the move. The middle test matters on a vertical wall, where level ground is 90 degrees
        // away but must not count as a wall.
        if (angleBetween(s->user, n) <= kWallAngle || Dot(g, n) < Dot(g, s->user) || Dot(mn, n) >= 0.0f) continue;
        const float d = contactDistance(s, c);
        if (nearest < 0.0f || d < nearest) nearest = d;
        // Comes after the distance is noted, so on inertia surfaces the move is still shortened
        // but the velocity is kept.
        if (flags & kSurfaceInertia) continue;
        if (Dot(mn, n) < -kHeadOnCos) {
            mw->velocity = {0.0f, 0.0f, 0.0f};
        } else if (Dot(s->move, n) < kHardHit) {
            const float l = Length(mw->velocity);
            if (l > pw->physics[PhysParam::SpeedThreshold10])
                mw->velocity = Scale(mw->velocity, pw->physics[PhysParam::SpeedThreshold10] / l);
        }
    }
    return shortenMove(s, nearest);
}

uint32_t ResolvePlayerWallContactsB(SphereSweepRecord* s) {
    const Vec3 g = gravity();
    const Vec3 mn = normalised(s->move);
    float nearest = -1.0f;
    for (int i = 0; i < SweepContactList.count; ++i) {
        const SweepContact& c = SweepContactList.contacts[i];
        const Vec3 n = c.orientedNormal;
        const int32_t a = angleBetween(s->user, n);
        // Adds an upper limit to the test of variant A, leaving out surfaces that face almost
        // straight back at the player's up vector. Velocity is not touched here.
        if (a <= kWallAngle || a >= kCeilingAngle || Dot(g, n) < Dot(g, s->user) || Dot(mn, n) >= 0.0f) continue;
        const float d = contactDistance(s, c);
        if (nearest < 0.0f || d < nearest) nearest = d;
    }
    return shortenMove(s, nearest);
}

uint32_t ResolvePlayerWallContactsC(SphereSweepRecord* s) {
    const Vec3 g = gravity();
    float nearest = -1.0f;
    for (int i = 0; i < SweepContactList.count; ++i) {
        const SweepContact& c = SweepContactList.contacts[i];
        const Vec3 n = c.orientedNormal;
        // Turns variant A's choice around: it counts gentle surfaces and those facing more
        // upwards, whichever way the move goes.
        if (angleBetween(s->user, n) > kWallAngle && Dot(g, n) >= Dot(g, s->user)) continue;
        const float d = contactDistance(s, c);
        if (nearest < 0.0f || d < nearest) nearest = d;
    }
    return shortenMove(s, nearest);
}

// Returns the move results: 0 for no hit, 1 for touched, 2 for stopped and -1 for a slide along
// the wall.
int32_t ResolvePlayerWallContactsD(SphereSweepRecord* s, MotionWork* m, PlayerWork* pw, TaskWork* tw,
                                   uint32_t landFlags) {
    PlayerMotionWork* mw = PlayerMotion(m);
    const Vec3 g = gravity();
    const Vec3 mn = normalised(s->move);
    float nearestDistance = 0.0f;
    const SweepContact* nearest = (landFlags & kSurfaceMoving) ? nullptr : nearestWallRunInto(s, &nearestDistance, [&](Vec3 n) {
        return angleBetween(s->user, n) > kWallAngle && Dot(g, n) >= Dot(g, s->user);
    });
    // A contact beyond the end of the move isn't reached and doesn't count.
    if (!nearest || Length(s->move) <= nearestDistance || (pw->previousSurfaceBits & kSurfaceMoving)) return 0;
    s->slide = Scale(mn, nearestDistance);
    if (isZero(s->slide)) return 0;
    pw->bumpNormal = nearest->orientedNormal;
    const Vec3 d = normalised(Scale(mw->velocity, -1.0f));
    if (isZero(d)) return 0;
    const int32_t b = angleBetween(d, pw->bumpNormal);
    if (b <= kHeadOnAngle) {
        // Clears the slide but not the velocity, which is still set when 2 is returned.
        if (pw->localSpeed.x >= pw->physics[PhysParam::WallStopSpeed]) {
            s->slide = {0.0f, 0.0f, 0.0f};
            return 2;
        }
        // Above the threshold the speed drops to a fifth of that threshold; a slower player keeps
        // the present velocity.
        if (pw->localSpeed.x > pw->physics[PhysParam::SpeedThreshold9])
            mw->velocity = Scale(normalised(mw->velocity), 0.2f * pw->physics[PhysParam::SpeedThreshold9]);
        return 1;
    }
    const Vec3 t = slideDirection(s->slide, pw->bumpNormal, s->user);
    // The whole speed is turned along the wall, and the slide becomes one frame of that velocity
    // in place of the shortened move.
    mw->velocity = Scale(t, Length(mw->velocity));
    s->slide = mw->velocity;
    // A yaw of 0 faces along +x. The settling step may still turn it by half when it points away
    // from the wanted yaw.
    tw->rotation.y = land::RadiansToAngle(std::atan2(t.z, t.x)) & 0xFFFF;
    settleWantedYaw(tw, mw);
    return -1;
}

int32_t ResolvePlayerWallContactsE(SphereSweepRecord* s, MotionWork* m, PlayerWork* pw) {
    PlayerMotionWork* mw = PlayerMotion(m);
    float nearestDistance = 0.0f;
    const SweepContact* nearest = nearestWallRunInto(s, &nearestDistance, [&](Vec3 n) {
        const int32_t a = angleBetween(s->user, n);
        return a > kWallAngle && n.y <= s->user.y && a < kCeilingAngle;
    });
    if (!nearest || Length(s->move) <= nearestDistance || (pw->previousSurfaceBits & kSurfaceMoving)) return 0;
    if (isZero(s->slide)) return 0;
    // Puts the part along the normal back, so the wall direction is worked out from the full
    // motion. A player without velocity keeps this sum as the slide.
    s->slide = Add(s->slide, s->normalPart);
    pw->bumpNormal = nearest->orientedNormal;
    if (!isZero(mw->velocity)) {
        const Vec3 t = slideDirection(s->slide, nearest->orientedNormal, s->user);
        mw->velocity = Scale(t, Length(mw->velocity));
        s->slide = mw->velocity;
    }
    return -1;
}

void AlignPlayerToContactSurface(SphereSweepRecord* s, Vec3* d, TaskWork* tw, PlayerWork* pw) {
    PlayerMotionWork* mw = motionOf(tw);
    const bool wasGround = pw->previousTaskFlags & kPlayerGroundAny;
    if (!wasGround && Length(pw->localSpeed) <= pw->physics[PhysParam::SpeedThreshold9]) return;
    Vec3 c = Cross(*d, s->orientedNormal);
    if (isZero(c)) return;
    // For unit vectors a length below 0.15 means within about 9 degrees of parallel, where the
    // product gives a poor axis, so the up vector is used.
    c = Length(c) < 0.15f ? s->user : normalised(c);
    Vec3 t = CrossingDirection(s->orientedNormal, c);
    // Turned against the given direction, the opposite of slideDirection, which follows its input.
    if (Dot(t, *d) > 0.0f) t = Scale(t, -1.0f);
    t = normalised(t);
    // From the ground the slide takes the length of the whole move, and from the air that of the
    // slide already worked out.
    s->slide = Scale(t, Length(wasGround ? s->move : s->slide));
    if (!mw) return;
    if (pw->previousSurfaceBits & kSurfaceInertia) mw->velocity = Scale(t, Length(mw->velocity));
    // Very short vectors give no dependable heading, so the yaw keeps its value then.
    if (Length(s->move) > 0.2f && Length(s->slide) > 0.2f) {
        const Vec3 from = normalised(s->move), to = normalised(s->slide);
        tw->rotation.y -= AngleBetweenVectors(&from, &to, &s->user);
    }
    settleWantedYaw(tw, mw);
}

// Unlike AlignPlayerToContactSurface, this leaves the slide as it is and turns yaw and velocity to
// match it.
void AlignPlayerVelocityToSurface(SphereSweepRecord* s, Vec3* d, TaskWork* tw, PlayerWork* pw) {
    PlayerMotionWork* mw = motionOf(tw);
    if (!(pw->previousTaskFlags & kPlayerGroundAny) &&
        Length(pw->localSpeed) <= pw->physics[PhysParam::SpeedThreshold9])
        return;
    if (isZero(Cross(*d, s->orientedNormal)) || !mw) return;
    if (!isZero(s->move) && !isZero(s->slide)) {
        const Vec3 from = normalised(s->move), to = normalised(s->slide);
        tw->rotation.y -= AngleBetweenVectors(&from, &to, &s->user);
    }
    settleWantedYaw(tw, mw);
    if (Length(s->slide) >= 0.4f) {
        const float l = Length(mw->velocity);
        // Costs 4 percent of the speed above 0.6, so 5.0 becomes 4.8 while 0.5 is kept.
        mw->velocity = Scale(normalised(s->slide), l > 0.6f ? l * 0.96f : l);
    }
}
