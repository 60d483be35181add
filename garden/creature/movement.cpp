/*
 * Moves garden bodies by their velocity and fits them to the land around them. AL_MoveStep turns
 * acceleration and gravity into velocity and position; AL_UpdateLandContact then probes the land
 * in six directions from the new position, lifts the body onto the ground and pushes it out of
 * walls. Both work on the GardenMoveWork record hung on the task, and the ground, wall and rest
 * bits left by one land query steer the next step. The other functions set fields of that record,
 * measure distance and yaw to the target point or a player, and draw a shadow from the last ground
 * hit.
 */
#include "garden/creature/movement.h"

#include <algorithm>
#include <cmath>

#include "core/math/game_math.h"
#include "core/task.h"
#include "garden/core/main_task.h"
#include "core/bind/land_records.h"
#include "objects/ground_query.h"
#include "platform/kv/library_heap.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "player/land/ground_cache.h"
#include "player/land/probes.h"
#include "player/player_slots.h"

namespace {

// Start coordinates of the six hits, so far out that the first land found in a direction wins the
// nearest-hit test.
constexpr float kFarBelow = -1000000.0f, kFarAbove = 1000000.0f;
constexpr float kRestSpeed = 0.01f;
constexpr float kBehindWallLimit = 8.0f;
// Only 95% of the overlap is taken back, so a body pushed straight out of an upright wall still
// overlaps it slightly and goes on counting as touching.
constexpr float kWallPush = 0.95f;
constexpr float kFacingWallDot = -0.07071136f;

float length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool hitThisFrame(const TaskWork* w) {
    return w->collision != nullptr && (w->collision->flags & kCollisionPushed) != 0;
}

// Works from the ground hit queryLand left in the probes. The feet are at position.y + probeHeight
// + footOffset, which with the default 3 and -3 is position.y itself. They must be strictly below
// the ground: feet at -0.2 over ground at 0 lift the body by 0.2, while feet exactly on it are no
// contact. The ground bit is cleared first, so an early return means airborne.
void landOnGround(GardenMoveWork* m, TaskWork* w) {
    const LandHit& ground = m->probes.hits[kAxisYBelow];
    m->state &= static_cast<uint16_t>(~kMoveOnGround);
    const float feet = w->position.y + m->probeHeight + m->footOffset;
    if (!ground.found || !(feet < ground.coordinate) || !(ground.normal.y > 0.0f)) return;
    w->position.y += ground.coordinate - feet;
    const Vec3& n = ground.normal;
    const float e = m->groundRestitution;
    // On a slope the velocity is mirrored along the ground normal, so a falling body is also
    // thrown downhill; on flatter ground only the vertical speed changes.
    if ((m->state & kMoveSlopeBounce) && n.y < 0.78f) {
        const float vn = dot(m->velocity, n);
        m->velocity = {m->velocity.x - 2 * e * vn * n.x, m->velocity.y - 2 * e * vn * n.y,
                       m->velocity.z - 2 * e * vn * n.z};
    } else {
        // With the default restitution 0.9 the factor is -0.8, so a fall of -1.0 becomes a rise of
        // 0.8; 0.5 would stop the fall dead.
        m->velocity.y *= 1.0f - 2.0f * e;
    }
    if (!(m->state & kMoveSlopeBounce)) {
        m->velocity.x *= m->groundFriction;
        m->velocity.z *= m->groundFriction;
    }
    // The slope bounce is good for one landing. The bit has to outlive the friction test above,
    // which spares a bouncing body, and is dropped only here.
    m->state &= static_cast<uint16_t>(~kMoveSlopeBounce);
    w->flags |= kWorkOnGround;
    m->state |= kMoveOnGround;
}

// A moving object's land is probed only when the point lies within its
// reach in x and z; land pieces always.
bool withinReach(const GroundListEntry& e, float x, float z) {
    if (e.owner == nullptr) return true;
    const ObjectNode* o = e.object;
    // The largest scale axis stretches the model radius, so scale (1, 3, 1) and radius 2 reach 6
    // units. Without a model the reach is 0 and only a point exactly at the object's x and z
    // passes.
    const float s = std::max({o->scale.x, o->scale.y, o->scale.z});
    const float radius = o->model != nullptr ? static_cast<const Model*>(o->model)->radius : 0.0f;
    const float dx = o->position.x - x, dz = o->position.z - z;
    return std::sqrt(dx * dx + dz * dz) <= s * radius;
}

// The land near the probe origin probed in the six axis directions
// (ProbeLandEntryAxes on each), the nearest hit kept per direction. Water is no ground: its hits count only as walls to
// -x, -z and +z, and one below or above says the body is over water.
void queryLand(GardenMoveWork* m) {
    AxisProbe& probe = m->probes;
    const float coords[3] = {probe.x, probe.y, probe.z};
    GatherGroundNearPoint(probe.x, probe.y, probe.z, 1.0f);
    for (int i = 0; i < GroundList.count; ++i) {
        const GroundListEntry& e = GroundList.entries[i];
        if (!withinReach(e, probe.x, probe.z)) continue;
        // Each entry gets an empty probe of its own, so hits of the previous entry cannot be taken
        // for this one's.
        AxisProbe p{probe.x, probe.y, probe.z, {}};
        if (!ProbeVerticalHits(&p, e.object)) continue;
        const bool water = (e.flags & kLandNotFloorMask) != 0;
        for (int k = 0; k < kAxisHitCount; ++k) {
            if (!p.hits[k].found) continue;
            if (water && (k == kAxisYBelow || k == kAxisYAbove)) m->state |= kMoveOverWater;
            if (water && (k == kAxisXAbove || k == kAxisYBelow || k == kAxisYAbove)) continue;
            // Hits lie in pairs per axis, so k / 2 picks the origin coordinate they are measured
            // from: 0 and 1 give x, 2 and 3 y, 4 and 5 z.
            const float c = coords[k / 2];
            if (!(std::fabs(p.hits[k].coordinate - c) < std::fabs(probe.hits[k].coordinate - c))) continue;
            probe.hits[k] = p.hits[k];
        }
    }
}

// Handles one horizontal probe hit. The hit point and normal define the wall's plane, and the
// distance is taken from probeOrigin at right angles to that plane, not along the probe, so
// slanting walls keep the same clearance. A surface almost parallel to the probe, with c between
// -0.2 and 0.2, is ignored.
void meetWall(GardenMoveWork* m, TaskWork* w, const LandHit& hit, Vec3 axis) {
    const Vec3& n = hit.normal;
    const float c = dot(axis, n);
    const Vec3& o = m->probeOrigin;
    const Vec3 at{axis.x != 0 ? hit.coordinate : o.x, o.y, axis.z != 0 ? hit.coordinate : o.z};
    const float distance = dot({o.x - at.x, o.y - at.y, o.z - at.z}, n);
    float depth;
    if (c < -0.2f) {
        // The normal points back at the probe, so the body is in front of the wall: at radius 2.2
        // and distance 1.2 the overlap is 1.0, and the push below moves it 0.95 along an upright
        // wall's normal.
        depth = m->wallRadius - distance;
        if (!(depth > 0.0f)) return;
    } else if (c > 0.2f) {
        depth = distance + m->wallRadius;
        if (!(depth < kBehindWallLimit)) return;
    } else {
        return;
    }
    w->position.x += n.x * depth * kWallPush;
    w->position.z += n.z * depth * kWallPush;
    m->state |= kMoveTouchingWall;
    // Adding 16384, a quarter turn, makes the sine a cosine, so yaw 0 faces +z. The wall point and
    // normal are stored only when this heading leans into the wall; a body merely brushing along
    // it keeps the older values.
    const Vec3 facing{kvSin(w->rotation.y), 0.0f, kvSin(w->rotation.y + 16384)};
    if (dot(n, facing) < kFacingWallDot) {
        m->wallPoint = at;
        m->wallNormal = n;
        m->state |= kMoveFacingWall;
    }
    // Only a body moving into the wall bounces. The normal is flattened and brought back to length
    // 1 so that a leaning wall leaves the vertical speed alone. With restitution 0.8, a speed of
    // 1.0 into the wall becomes 0.6 away from it.
    if (dot(m->velocity, n) < 0.0f) {
        Vec3 h{n.x, 0.0f, n.z};
        const float l = length(h);
        h = l > 0.0f ? Vec3{h.x / l, 0.0f, h.z / l} : Vec3{1.0f, 0.0f, 0.0f};
        const float vh = dot(m->velocity, h);
        const float e = m->wallRestitution;
        m->velocity.x -= 2 * e * vh * h.x;
        m->velocity.z -= 2 * e * vh * h.z;
    }
}

} // namespace

float AL_WaterLevelForStage(int32_t stage) {
    if (stage == kStageGarden1) return -0.6f;
    if (stage == kStageGarden2 || stage == kStageGarden3) return 0.0f;
    return -10000.0f;
}

// Gives null for a null task or one without a record; the setters below rely on this and then do
// nothing.
GardenMoveWork* AL_GetMoveWork(Task* task) {
    return task != nullptr && task->motionWork != nullptr ? HungRecord<GardenMoveWork>(task->motionWork) : nullptr;
}

// The record starts zeroed, so gravity, velocity and all state bits are off until a caller sets
// them. The task owns it until AL_FreeMoveWork; on a failed allocation the task is left unchanged
// and null is returned. The pointer is replaced without a look at the old one, so free an earlier
// record first.
GardenMoveWork* AL_AllocMoveWork(Task* task) {
    auto* m = static_cast<GardenMoveWork*>(kvCalloc(1, sizeof(GardenMoveWork)));
    if (m == nullptr) return nullptr;
    m->word = 256;
    m->probeHeight = 3.0f;
    m->spareHeight = 3.0f;
    m->wallRadius = 2.2f;
    m->footOffset = -3.0f;
    m->spareDistance = 40.0f;
    m->wallRestitution = 0.8f;
    m->groundRestitution = 0.9f;
    m->spareFactor = 0.2f;
    m->groundFriction = 0.8f;
    m->waterLevel = AL_WaterLevelForStage(AL_GetCurrentStage());
    task->motionWork = HangRecord(m);
    return m;
}

void AL_FreeMoveWork(Task* task) {
    if (task->motionWork == nullptr) return;
    kvFree(HungRecord<GardenMoveWork>(task->motionWork));
    task->motionWork = nullptr;
}

// Acceleration is added to velocity and then cleared, so a push lasts one step and must be given
// again each frame, while gravity is added anew every time. The ground and wall bits tested here
// come from the last land query.
void AL_MoveStep(Task* task) {
    GardenMoveWork* m = AL_GetMoveWork(task);
    TaskWork* w = task->work;
    if (m == nullptr || w == nullptr) return;
    m->acceleration.y += m->gravity;
    m->velocity = {m->velocity.x + m->acceleration.x, m->velocity.y + m->acceleration.y,
                   m->velocity.z + m->acceleration.z};
    m->acceleration = {0, 0, 0};
    if (m->state & kMoveStopWhenSlow) {
        if (m->state & kMoveAtRest) {
            // A resting body stays put until it is pushed this frame or its speed passes 0.01;
            // only then is the rest bit dropped and the body moved.
            if (!hitThisFrame(w) && !(length(m->velocity) > kRestSpeed)) return;
            m->state &= static_cast<uint16_t>(~kMoveAtRest);
        } else if ((m->state & kMoveOnGround) && !(m->state & kMoveTouchingWall)) {
            const float horizontal = std::sqrt(m->velocity.x * m->velocity.x + m->velocity.z * m->velocity.z);
            if (horizontal < kRestSpeed) {
                m->velocity = {0, 0, 0};
                m->state |= kMoveAtRest;
                return;
            }
        }
    }
    w->position = {w->position.x + m->velocity.x, w->position.y + m->velocity.y, w->position.z + m->velocity.z};
}

void AL_UpdateLandContact(Task* task) {
    GardenMoveWork* m = AL_GetMoveWork(task);
    TaskWork* w = task->work;
    // A resting body leaves before any flag is cleared, so it keeps its last ground contact and
    // probe hits and costs no land query.
    if (m == nullptr || w == nullptr || (m->state & kMoveAtRest)) return;
    w->flags &= static_cast<uint16_t>(~kWorkOnGround);
    m->contact = 0;
    m->state &= static_cast<uint16_t>(~kMoveOverWater);
    m->probeOrigin = {w->position.x, w->position.y + m->probeHeight, w->position.z};
    m->probes = AxisProbe{};
    m->probes.x = m->probeOrigin.x;
    m->probes.y = m->probeOrigin.y;
    m->probes.z = m->probeOrigin.z;
    for (int axis = 0; axis < kAxisHitCount; ++axis)
        m->probes.hits[axis].coordinate = axis % 2 == 0 ? kFarBelow : kFarAbove;
    queryLand(m);
    landOnGround(m, w);
    // Cleared once before the loop, because each of the four walls may set these bits and none may
    // wipe what another found.
    m->state &= static_cast<uint16_t>(~(kMoveTouchingWall | kMoveFacingWall));
    static constexpr struct {
        int hit;
        Vec3 axis;
    } kWalls[] = {{kAxisXBelow, {-1, 0, 0}}, {kAxisXAbove, {1, 0, 0}}, {kAxisZBelow, {0, 0, -1}},
                  {kAxisZAbove, {0, 0, 1}}};
    // Every wall is measured from the one probeOrigin taken above, although earlier pushes have
    // already moved the position.
    for (const auto& wall : kWalls) {
        if (m->probes.hits[wall.hit].found) meetWall(m, w, m->probes.hits[wall.hit], wall.axis);
    }
}

void AL_ResetMoveState(Task* task) {
    GardenMoveWork* m = AL_GetMoveWork(task);
    if (m == nullptr || (m->state & kMoveAtRest)) return;
    // Keeps the low byte with the option and rest bits, the over-water bit and 0x8000; the ground,
    // touching and facing bits are dropped for the query below to set again.
    m->state &= 0x00FF | kMoveOverWater | 0x8000;
    AL_UpdateLandContact(task);
    m->waterLevel = AL_WaterLevelForStage(AL_GetCurrentStage());
}

void AL_UpdateMopiGround(Task* creature) { AL_ResetMoveState(creature); }

void AL_SetMoveVelocity(Task* task, const Vec3& v) {
    if (GardenMoveWork* m = AL_GetMoveWork(task)) m->velocity = v;
}
void AL_ClearMoveVelocity(Task* task) { AL_SetMoveVelocity(task, {0, 0, 0}); }
void AL_ClearMoveAccel(Task* task) {
    if (GardenMoveWork* m = AL_GetMoveWork(task)) m->acceleration = {0, 0, 0};
}
void AL_SetMoveGravity(Task* task, float value) {
    if (GardenMoveWork* m = AL_GetMoveWork(task)) m->gravity = value;
}
void AL_SaveMovePosition(Task* task) {
    if (GardenMoveWork* m = AL_GetMoveWork(task)) m->savedPosition = task->work->position;
}
void AL_SetMoveTarget(Task* task, const Vec3& point) {
    if (GardenMoveWork* m = AL_GetMoveWork(task)) m->target = point;
}

// Height counts in this distance. Without a record it is 0, which a caller cannot tell from having
// arrived.
float AL_GetTargetDistanceSq(Task* task) {
    const GardenMoveWork* m = AL_GetMoveWork(task);
    if (m == nullptr) return 0.0f;
    const Vec3& p = task->work->position;
    const Vec3 d{m->target.x - p.x, m->target.y - p.y, m->target.z - p.z};
    return dot(d, d);
}
float AL_GetTargetDistance(Task* task) { return std::sqrt(AL_GetTargetDistanceSq(task)); }

// Yaw 0 points to +z and 16384 to +x. Toward -x the arctangent gives -16384, which the mask turns
// into 49152. Two equal points give 0.
int32_t AL_YawToward(const Vec3& from, const Vec3& to) {
    const float radians = std::atan2(to.x - from.x, to.z - from.z);
    return static_cast<int32_t>(radians * 65536.0f / 6.2831853f) & 0xFFFF;
}

// Turns toward the target and returns the angle still left after the turn, so a caller can wait
// for a small value. Without a record it returns 0, as if already aligned.
uint32_t AL_TurnToTarget(Task* task, int32_t step) {
    GardenMoveWork* m = AL_GetMoveWork(task);
    if (m == nullptr) return 0;
    TaskWork* w = task->work;
    m->aimYaw = AL_YawToward(w->position, m->target);
    w->rotation.y = static_cast<Angle>(AngleApproach(w->rotation.y, m->aimYaw, step));
    return AngleAbsDiff(w->rotation.y, m->aimYaw);
}

// A missing player gives 0 and so passes any nearness test; AL_BehaviorBegApproach then ends at
// once.
float AL_GetPlayerDistanceSq(Task* task, int32_t slot) {
    Task* player = GetPlayerTask(slot);
    if (player == nullptr || player->work == nullptr) return 0.0f;
    const Vec3& a = task->work->position;
    const Vec3& b = player->work->position;
    const Vec3 d{b.x - a.x, b.y - a.y, b.z - a.z};
    return dot(d, d);
}

int32_t AL_GetPlayerYaw(Task* task, int32_t slot) {
    Task* player = GetPlayerTask(slot);
    if (player == nullptr || player->work == nullptr) return 0;
    return AL_YawToward(task->work->position, player->work->position);
}

uint32_t AL_TurnToPlayer(Task* task, int32_t slot, int32_t step) {
    GardenMoveWork* m = AL_GetMoveWork(task);
    if (m == nullptr) return 0;
    TaskWork* w = task->work;
    m->aimYaw = AL_GetPlayerYaw(task, slot);
    w->rotation.y = static_cast<Angle>(AngleApproach(w->rotation.y, m->aimYaw, step));
    return AngleAbsDiff(w->rotation.y, m->aimYaw);
}

// The shadow is the game's shared drop shadow on the ground the probe found
// (its size stands in for size x ratio; alpha is the shadow's own).
void AL_DrawShadow(const Vec3& position, int32_t ax, int32_t, int32_t az, float size, float, float) {
    const int32_t angles[3] = {ax, 0, az};
    const float at[3] = {position.x, position.y, position.z};
    DrawDropShadowAt(angles, at, size);
}

void AL_DrawTaskShadow(Task* task, float size, float ratio, float alpha) {
    const GardenMoveWork* m = AL_GetMoveWork(task);
    if (m == nullptr || task->work == nullptr) return;
    const LandHit& ground = m->probes.hits[kAxisYBelow];
    if (!ground.found) return;
    // The shadow lies at the ground's height, not the body's, and 0.1 above it so the two surfaces
    // do not coincide. Water is never kept as the ground hit, so over water it falls on the land
    // beneath.
    const Vec3 at{task->work->position.x, ground.coordinate + 0.1f, task->work->position.z};
    AL_DrawShadow(at, ground.angleX, task->work->rotation.y, ground.angleZ, size, ratio, alpha);
}
