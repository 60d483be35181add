/*
 * Moves a player by distance along a path, or by a sphere sweep for Zibex's special modes. The
 * rides read the path from workPtrB, advance pathDistance by the local forward speed, and take the
 * position sampled there, with its angles too unless the ride is forward-only. When the first
 * sample fails, a ride drifts by the velocity instead. The Zibex move sweeps along the velocity
 * and updates rotation, position and ground flag; the local speed step then reads that rotation
 * and flag to turn the velocity into the player frame, and limits the position.
 */
#include "player/player_path_ride.h"

#include <cmath>
#include <initializer_list>

#include "core/ids.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "objects/path.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/land/ground_cache.h"
#include "player/land/probes.h"
#include "player/step_helpers.h"

using land::Add;
using land::Dot;
using land::Length;
using land::Scale;
using land::Sub;

namespace {

const PathData* pathOf(const TaskWork* tw) { return static_cast<const PathData*>(tw->workPtrB); }

// False when the task has no path or the path gives no position for this distance; callers must
// not use the sample then.
bool sample(const TaskWork* tw, float distance, PathSample* s) {
    const PathData* path = pathOf(tw);
    if (!path) return false;
    *s = PathSample{};
    s->distance = distance;
    return GetPathPosition(path, s) != 0;
}

int32_t headingOf(const PathSample& s) { return steps::Atan2Angle(s.direction.z, s.direction.x) & 0xFFFF; }

// Forward when the player wants to face within a quarter turn of the path.
float travelled(const PlayerMotionWork* mw, const PlayerWork* pw, const PathSample& s) {
    // localSpeed.x is measured along the player's own facing, so running against the path has to
    // lower the distance.
    return AngleAbsDiff(mw->wantedYaw, headingOf(s)) <= 16384 ? pw->localSpeed.x : -pw->localSpeed.x;
}

void orientOnPath(TaskWork* tw, PlayerMotionWork* mw, const PathSample& s) {
    int32_t heading = headingOf(s);
    Matrix m;
    kvLoadIdentity(&m);
    kvRotateZ(&m, s.angleZ);
    kvRotateX(&m, s.angleX);
    const Vec3 up = land::TransformVector(m, {0.0f, 1.0f, 0.0f});
    // Where the path tips the player upside down, the yaw is mirrored: heading 4096 becomes 28672.
    if (up.y < 0.0f) heading = (-32768 - heading) & 0xFFFF;
    // Picks the end of the path line nearer to the wanted yaw. With wantedYaw 0, heading 30000 is
    // over a quarter turn off and becomes 62768, which is 2768 away.
    if (AngleAbsDiff(mw->wantedYaw, heading) > 16384) heading = (heading + 32768) & 0xFFFF;
    mw->wantedYaw = heading;
    tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, heading, 2048));
    tw->rotation.x = s.angleX;
    tw->rotation.z = s.angleZ;
    tw->position = s.position;
}

void driftByVelocity(TaskWork* tw, const PlayerMotionWork* mw) { tw->position = Add(tw->position, mw->velocity); }

// The clamped rides: the distance stays 0.01 inside the ends.
uint32_t rideClamped(TaskWork* tw, MotionWork* m, PlayerWork* pw, bool forwardOnly) {
    PlayerMotionWork* mw = PlayerMotion(m);
    mw->inputAcceleration = 0.0f;
    PathSample s;
    if (!sample(tw, pw->pathDistance, &s)) {
        driftByVelocity(tw, mw);
        return 0;
    }
    // The first sample serves to find the direction of travel; the position comes from a second
    // one, taken after the distance is advanced and clamped.
    pw->pathDistance += forwardOnly ? pw->localSpeed.x : travelled(mw, pw, s);
    mw->inputAcceleration = 1.0f;
    const PathData* path = pathOf(tw);
    if (path->pointCount <= 1) {
        pw->pathDistance = 0.0f;
        mw->inputAcceleration = 0.0f;
    } else if (pw->pathDistance >= path->totalLength) {
        // With a length of 100, a step to 100.5 is put back to 99.99. inputAcceleration drops to 0
        // at either end and stays 1 in between.
        pw->pathDistance = path->totalLength - 0.01f;
        mw->inputAcceleration = 0.0f;
    } else if (pw->pathDistance <= 0.0f) {
        pw->pathDistance = 0.01f;
        mw->inputAcceleration = 0.0f;
    }
    if (!sample(tw, pw->pathDistance, &s)) return 0;
    if (forwardOnly) tw->position = s.position;
    else orientOnPath(tw, mw, s);
    return 1;
}

} // namespace

void PlayerMoveOnPath(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    PlayerMotionWork* mw = PlayerMotion(m);
    // Both flags go first and return only after a successful second sample, so a player who runs
    // off the path is left unattached and airborne.
    tw->flags &= ~(kPlayerAttached | kPlayerGroundAny);
    PathSample s;
    if (!sample(tw, pw->pathDistance, &s)) {
        driftByVelocity(tw, mw);
        return;
    }
    pw->pathDistance += travelled(mw, pw, s);
    if (!sample(tw, pw->pathDistance, &s)) {
        driftByVelocity(tw, mw);
        return;
    }
    orientOnPath(tw, mw, s);
    tw->flags |= kPlayerAttached | kPlayerOnGround;
}

uint32_t PlayerMoveOnPathClamped(TaskWork* tw, MotionWork* m, PlayerWork* pw) { return rideClamped(tw, m, pw, false); }

uint32_t PlayerMoveOnPathForward(TaskWork* tw, MotionWork* m, PlayerWork* pw) { return rideClamped(tw, m, pw, true); }

int32_t ZibexSpecialMoveCollide(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    PlayerMotionWork* mw = PlayerMotion(m);
    int32_t r = 0;
    const CollisionInfo* ci = tw->collision;
    if (ci && (ci->flags & kCollisionPushed) && (ci->flags & kCollisionSide) && !(tw->flags & kPlayerDamaged) &&
        ci->lastOther && ci->lastOther->entries && ci->lastOtherEntry >= 0 &&
        ci->lastOtherEntry < ci->lastOther->entryCount && (ci->lastOther->entries[ci->lastOtherEntry].push & 0x07)) {
        float n[3] = {0.0f, 0.0f, 0.0f};
        GetLastHitNormal(tw, n);
        const float l = Length(mw->velocity);
        const Vec3 vn = l > 0.0f ? Scale(mw->velocity, 1.0f / l) : Vec3{0.0f, 0.0f, 0.0f};
        // A negative dot product means he moves into the surface. Horizontal velocity is then
        // dropped, while y is kept so that he goes on falling or rising.
        if (n[0] * vn.x + n[1] * vn.y + n[2] * vn.z < 0.0f) {
            mw->velocity.x = 0.0f;
            mw->velocity.z = 0.0f;
        }
        r = pw->localSpeed.x < pw->physics[PhysParam::SpeedThreshold10] ? 1 : 2;
    }
    // While held, he skips the sweep and moves in x and z alone; the height is left as it is.
    if (tw->flags & kPlayerGroundHeld) {
        tw->flags &= ~kPlayerGroundAny;
        tw->position.x += mw->velocity.x;
        tw->position.z += mw->velocity.z;
        return r;
    }
    // Must be read before the flags are cleared, because the contact loop needs last pass's ground
    // state.
    const bool wasGrounded = tw->flags & kPlayerGroundAny;
    tw->flags &= ~kPlayerGroundAny;
    SphereSweepRecord* sw = pw->sweep;
    if (!sw) {
        tw->position = Add(tw->position, mw->velocity);
        return r;
    }
    // The sphere spans the body: a height of 10 gives radius 5 and a centre 5 along the player's
    // own up axis. offset leads from the task position to that centre and is subtracted again
    // after each contact.
    const float half = pw->physics[PhysParam::BodyHeight] * 0.5f;
    Vec3 up{0.0f, 1.0f, 0.0f};
    SetupObjectMatrix(tw, &up);
    Vec3 offset{0.0f, half, 0.0f};
    SetupObjectMatrix(tw, &offset);
    sw->angleX = tw->rotation.x;
    sw->angleZ = tw->rotation.z;
    sw->user = up;
    sw->radius = half;
    sw->position = Add(tw->position, offset);
    sw->move = mw->velocity;
    ListGroundForCollision(sw);
    bool ground = false;
    const Vec3 xAxis{1.0f, 0.0f, 0.0f};
    for (int i = 0; i < GroundList.count; ++i) {
        const GroundListEntry& e = GroundList.entries[i];
        if (!SweepSphereAgainstGround(sw, e.object)) continue;
        Vec3 cn = sw->orientedNormal;
        // A player leaving the ground must not be caught by the surface he has just jumped from,
        // so such contacts take the wall branch.
        const bool rising = pw->localSpeed.y > 0.0f && wasGrounded;
        // 11264 of 65536 units is about 62 degrees around +X, the up direction of these modes.
        if (AngleBetweenVectors(&cn, &xAxis, nullptr) <= 11264 && !rising) {
            if (mw->velocity.x != 0.0f || mw->velocity.z != 0.0f) {
                // The angles lean the player's up axis onto the normal: (1, 0, 0) gives tx 0 and
                // tz about -16384. The clamp keeps rounding from pushing asin out of its domain.
                int32_t tx = land::RadiansToAngle(std::asin(std::fmin(std::fmax(cn.z, -1.0f), 1.0f)));
                int32_t tz = -land::RadiansToAngle(std::asin(std::fmin(std::fmax(cn.x, -1.0f), 1.0f)));
                // asin covers just half a turn, so a normal facing down needs one angle mirrored,
                // the one that ends nearer the current rotation. A tz of -14000 becomes 46768.
                if (cn.y < 0.0f) {
                    const int32_t mx = (-32768 - tx) & 0xFFFF, mz = (-32768 - tz) & 0xFFFF;
                    if (AngleAbsDiff(mx, tw->rotation.x) < AngleAbsDiff(mz, tw->rotation.z)) tx = mx;
                    else tz = mz;
                }
                tw->rotation.x = static_cast<int32_t>(AngleApproach(tw->rotation.x, tx, 4096));
                tw->rotation.z = static_cast<int32_t>(AngleApproach(tw->rotation.z, tz, 4096));
                mw->tiltX = tx;
                mw->tiltZ = tz;
            }
            sw->position = sw->rest;
            if (e.owner) {
                pw->standingOn = e.owner;
                CarryPlayerOnObject(pw, tw, &offset, &sw->position);
            }
            const Vec3 at = Sub(sw->position, offset);
            // Corrections of up to 0.01 units are ignored, so a resting player does not jitter.
            if (land::LengthSq(Sub(at, tw->position)) > 0.0001f) tw->position = at;
            // The move is used up, so the remaining ground entries are tested with the sphere at
            // rest.
            sw->move = {0.0f, 0.0f, 0.0f};
            tw->flags |= kPlayerOnGround;
            ground = true;
        } else {
            Vec3 back = Scale(mw->velocity, -1.0f);
            const float bl = Length(back);
            if (bl > 0.0f) {
                back = Scale(back, 1.0f / bl);
                // Counts as a bump when the wall faces the motion within about 62 degrees; grazing
                // contacts leave r alone.
                if (AngleBetweenVectors(&back, &cn, nullptr) <= 11264)
                    r = pw->localSpeed.x < pw->physics[PhysParam::WallStopSpeed] ? 1 : 2;
            }
            sw->position = sw->rest;
            tw->position = Sub(sw->position, offset);
            // Later entries are swept along the slide left over from this wall, starting at the
            // rest position.
            sw->move = sw->slide;
        }
    }
    if (!ground) tw->position = Add(tw->position, mw->velocity);
    return r;
}

void ZibexSpecialModeLocalSpeed(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    Vec3 s = PlayerMotion(m)->velocity;
    WorldVectorToPlayerFrame(tw, &s);
    // Snaps tiny leftovers of the rotation to exactly zero, so tests against 0 work.
    for (float* c : {&s.x, &s.y, &s.z})
        if (*c >= -0.001f && *c < 0.001f) *c = 0.0f;
    if (tw->flags & kPlayerOnGround) s.y = 0.0f;
    pw->localSpeed = s;
    Vec3& p = tw->position;
    float zLimit, xMin;
    if (p.y >= -18400.0f) {
        zLimit = 160.0f;
        xMin = -20.0f;
    } else if (p.y >= -18845.0f) {
        // k runs from 0 to 445 down this stretch, widening the z limit from 160 to 210 and raising
        // the least x from -20 to 120. At y = -18600, k is 200, which gives about 182.5 and 42.9.
        const float k = -18400.0f - p.y;
        zLimit = 160.0f + 0.11235955f * k;
        xMin = 0.31460676f * k - 20.0f;
    } else if (p.y > -19000.0f) {
        zLimit = 110.0f;
        xMin = 115.0f;
    } else {
        // From -19000 down the corridor has ended and the position is left free.
        return;
    }
    p.z = std::fmin(std::fmax(p.z, -zLimit), zLimit);
    p.x = std::fmax(p.x, xMin);
    p.x = std::fmin(p.x, 300.0f);
}
