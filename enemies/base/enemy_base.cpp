/*
 * Resolves an enemy's movement against the level and relates it to the players. TaskWork holds the
 * position and rotation, and the EnemyWork hung on the task holds velocity, tuning values and
 * contact flags. The physics step queries the level once into ew->ground; ceiling, floor and wall
 * handling then all work from that one result, moving the enemy part of the way out and changing
 * its velocity. A kind that uses the ledge stop must save its position before it moves, because
 * the stop goes back to it. The heading helpers share wantedAngle, so a later call replaces the
 * heading of an earlier one.
 */
#include "enemies/base/enemy_base.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "core/draw/late_draw.h"
#include "core/draw/scene_state.h"
#include "core/frame.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/math/game_math.h"
#include "core/task.h"
#include "frontend/hud/counters.h"
#include "objects/common/item_boxes.h"
#include "objects/common/object_helpers.h"
#include "objects/ground_query.h"
#include "platform/kv/matrix_stack.h"
#include "player/collision/collision_info.h"
#include "player/collision/hit_queries.h"
#include "player/player_requests.h"
#include "player/player_slots.h"

namespace {

constexpr uint16_t kPlayerAttackPosture = 0x0100;
// Either bit being set is enough to refuse the bounce in BouncePlayerOffEnemy.
constexpr uint16_t kPlayerGroundBits = 0x0003;
constexpr uint32_t kEntryLaunches = 0x1000;   // a shape that throws what it strikes

// Beside the player, before the camera's turn.
constexpr Vec3 kNearPlayerOffsets[4] = {{40.0f, 0, -20.0f}, {20.0f, 0, -40.0f}, {-20.0f, 0, -40.0f}, {-40.0f, 0, -20.0f}};

// Gives null for an index out of range as well as for an empty slot, so callers must test the
// result. The line comes from the caller, so the message points at the routine that asked.
TaskWork* playerWork(int32_t player, int line) {
    TaskWork* p = player >= 0 && player < kPlayerSlotCount ? PlayerTaskWorks[player] : nullptr;
    if (p == nullptr) DebugPrint("%s %d:playertwp=0\n", __FILE__, line);
    return p;
}

// The result has no sign: it tells how far off the heading is, not to which side.
int32_t angleDiffToYaw(const TaskWork* tw, int32_t angle) {
    return static_cast<int32_t>(AngleAbsDiff(angle, tw->rotation.y));
}

// Kept squared to spare the root, so ranges compared with it must be squared too: searchRangeSq
// 22500 is a range of 150, nearRangeSq 1225 one of 35.
float distSq(const Vec3& a, const Vec3& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

float EnemyFloorBelowPlacement(const TaskWork* tw, int32_t angles[3]) {
    constexpr float kPlacementSlack = 1.0f;
    return GetGroundHeightAt(tw->position.x, tw->position.y + kPlacementSlack, tw->position.z, angles);
}

// A full turn is 65536 units. For b straight along +x, atan2 gives a quarter turn, 16384, and the
// offset brings it to 0. Height is ignored, and two points at the same x and z give -16384.
int32_t EnemyHeadingTo(const Vec3& a, const Vec3& b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    return -16384 + static_cast<int32_t>(std::atan2(dx, dz) * 65536.0f / 6.2831855f);
}

EnemyWork* EnemyWorkOf(Task* task) { return task != nullptr ? HungRecord<EnemyWork>(task->motionWork) : nullptr; }

// The position must be set before this call, since it becomes the home position. When memory runs
// out the task itself is freed, so the caller must stop at null and leave the task and its work
// alone.
EnemyWork* AllocEnemyWork(Task* task, TaskWork* tw) {
    auto* ew = static_cast<EnemyWork*>(AllocMemoryZero(1, sizeof(EnemyWork)));
    if (ew == nullptr) {
        FreeTask(task);
        return nullptr;
    }
    task->motionWork = HangRecord(ew);
    ew->homePos = tw->position;
    // The query point sits 5 above the position and the foot 1 below that point, so an upright
    // enemy's foot is tested 4 above its position.
    ew->queryOffset = {0.0f, 5.0f, 0.0f};
    ew->bodyHeight = 10.0f;
    ew->wallRadius = 15.0f;
    ew->footOffset = -1.0f;
    ew->ledgeDrop = 50.0f;
    ew->wallBounce = 0.7f;
    ew->floorBounce = 0.9f;
    ew->landingFriction = 0.8f;
    ew->spareFactor = 0.1f;
    ew->wallTurnStep = 1024;
    ew->turnSpeed = 256;
    // 0x38E3 is 14563 units, about 80 degrees to either side of the facing direction.
    ew->viewAngle = 0x38E3;
    ew->searchRangeSq = 22500.0f;
    ew->nearRangeSq = 1225.0f;
    // The record starts zeroed, so this yields 0x0480: unstruck and airborne. Starting airborne
    // keeps the ledge stop off until the first floor contact. The shadow sizes stay 0, so a kind
    // that sets kEnemyShadow has to fill them.
    ew->flags = static_cast<uint16_t>((ew->flags & ~(kEnemyDead | kEnemyPreciseGround)) | kEnemyUnstruck | kEnemyAirborne);
    return ew;
}

// Either player is enough. With the defaults, a player 100 away (10000 < 22500) must be within the
// view angle, while one 30 away (900 < 1225) is noticed even from behind.
int32_t EnemyCanSeePlayer(TaskWork* tw, EnemyWork* ew) {
    for (int slot = 0; slot < 2; ++slot) {
        const TaskWork* p = PlayerTaskWorks[slot];
        if (p == nullptr) continue;
        const float d2 = distSq(tw->position, p->position);
        if (!(d2 < ew->searchRangeSq)) continue;
        if (angleDiffToYaw(tw, EnemyHeadingTo(tw->position, p->position)) < ew->viewAngle || d2 < ew->nearRangeSq) {
            return 1;
        }
    }
    return 0;
}

// Turns queryOffset with the body, so the query point follows a tilted enemy, and leaves point and
// hits in ew->ground for the response routines. kEnemyPreciseFound is updated only on the precise
// path; otherwise it keeps its old state.
int32_t EnemyQueryGround(TaskWork* tw, EnemyWork* ew) {
    Matrix m;
    kvLoadIdentity(&m);
    if (tw->rotation.z) kvRotateZ(&m, tw->rotation.z);
    if (tw->rotation.x) kvRotateX(&m, tw->rotation.x);
    if (tw->rotation.y) kvRotateY(&m, tw->rotation.y);
    Vec3 p;
    kvTransformPoint(&m, &ew->queryOffset, &p);
    ew->ground.x = p.x + tw->position.x;
    ew->ground.y = p.y + tw->position.y;
    ew->ground.z = p.z + tw->position.z;
    if ((ew->flags & kEnemyPreciseGround) == 0) return QueryGroundAndWalls(&ew->ground);
    const int32_t r = QueryGroundAndWallsEx(&ew->ground);
    if (r != 0) {
        ew->flags |= kEnemyPreciseFound;
    } else {
        ew->flags &= static_cast<uint16_t>(~kEnemyPreciseFound);
    }
    return r;
}

// Handles the four side probes in turn. Penetration is measured from the query point copied here,
// so a push from one wall doesn't alter the distance to the next, but velocity changes do carry
// over.
void EnemyGroundResponse(TaskWork* tw, EnemyWork* ew) {
    ew->flags &= static_cast<uint16_t>(~kEnemyWall);
    const Vec3 p{ew->ground.x, ew->ground.y, ew->ground.z};
    struct Probe {
        int hit;
        Vec3 dir;
    } const probes[4] = {{kAxisXBelow, {-1, 0, 0}}, {kAxisXAbove, {1, 0, 0}}, {kAxisZBelow, {0, 0, -1}}, {kAxisZAbove, {0, 0, 1}}};
    for (const Probe& pr : probes) {
        const GroundProbeHit& h = ew->ground.hits[pr.hit];
        const Vec3 n = h.normal;
        // Only a surface that faces back against the probe counts as a wall; with a unit normal,
        // -0.5 means within 60 degrees of head-on.
        if (h.found == 0 || !(pr.dir.x * n.x + pr.dir.y * n.y + pr.dir.z * n.z < -0.5f)) continue;
        Vec3 w = p;
        if (pr.dir.x != 0.0f) {
            w.x = h.coordinate;
        } else {
            w.z = h.coordinate;
        }
        const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        const float dot = n.x * (p.x - w.x) + n.y * (p.y - w.y) + n.z * (p.z - w.z);
        // Distance from the query point to the wall's plane, not along the probe, so slanted walls
        // are measured correctly. Dividing by len allows for normals that are not of unit length.
        const float dist = len > 0.0f ? std::fabs(dot) / len : 0.0f;
        const float pen = ew->wallRadius - dist;
        if (!(pen > 0.0f)) continue;
        // Takes out 35 percent of the overlap a step, which eases the enemy out instead of
        // snapping it. With radius 15 and a wall 10 away the overlap is 5 and the push 1.75.
        tw->position.x += n.x * pen * 0.35f;
        tw->position.z += n.z * pen * 0.35f;
        ew->flags |= kEnemyWall;
        Vec3& v = ew->velocity;
        // An enemy already moving away keeps its velocity; reflecting it again would send it back
        // into the wall.
        if (!(v.x * n.x + v.y * n.y + v.z * n.z < 0.0f)) continue;
        const Vec3 u = len > 0.0f ? Vec3{n.x / len, n.y / len, n.z / len} : Vec3{1.0f, 0.0f, 0.0f};
        // Twice the bounce factor times the speed into the wall is added along the normal. At 0.7,
        // a speed of 2 into the wall gives 2.8 outward and leaves 0.8 away from it; a factor below
        // 0.5 would leave some speed into the wall.
        const float k = (v.x * u.x + v.y * u.y + v.z * u.z) * ew->wallBounce * -2.0f;
        const Vec3 t{k * u.x, k * u.y, k * u.z};
        v.x += t.x;
        v.y += t.y;
        v.z += t.z;
        // The y component of T x v tells which way the bounce turned it.
        const float cy = t.z * v.x - t.x * v.z;
        // A head-on hit gives cy of 0 and turns by plus wallTurnStep, so the enemy still changes
        // its facing.
        tw->rotation.y += cy > 0.0f ? -ew->wallTurnStep : ew->wallTurnStep;
    }
}

void EnemySetHome(TaskWork* tw, EnemyWork* ew) { ew->homePos = tw->position; }
// The ledge stop in EnemyGroundAndShadow returns to this point, so it should be a place where the
// enemy still had floor.
void EnemySavePosition(TaskWork* tw, EnemyWork* ew) { ew->savedPos = tw->position; }
void EnemyRestorePosition(TaskWork* tw, EnemyWork* ew) { tw->position = ew->savedPos; }

float EnemyDistSqToTarget(TaskWork* tw, EnemyWork* ew) { return distSq(tw->position, ew->targetPos); }

// Also stores the heading in wantedAngle, which the turn routine relies on.
int32_t EnemyAngleToTarget(TaskWork* tw, EnemyWork* ew) {
    ew->wantedAngle = EnemyHeadingTo(tw->position, ew->targetPos);
    return angleDiffToYaw(tw, ew->wantedAngle);
}

// Returns the difference from before the turn: facing 0 with a wanted angle of 1000 and a turn
// speed of 256, it returns 1000 and the yaw moves to 256.
int32_t EnemyTurnToTarget(TaskWork* tw, EnemyWork* ew) {
    const int32_t d = EnemyAngleToTarget(tw, ew);
    tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, ew->wantedAngle, ew->turnSpeed));
    return d;
}

float EnemyDistToHome(TaskWork* tw, EnemyWork* ew) { return std::sqrt(EnemyDistSqToHome(tw, ew)); }
float EnemyDistSqToHome(TaskWork* tw, EnemyWork* ew) { return distSq(tw->position, ew->homePos); }

int32_t EnemyAngleToHome(TaskWork* tw, EnemyWork* ew) {
    ew->wantedAngle = EnemyHeadingTo(tw->position, ew->homePos);
    return angleDiffToYaw(tw, ew->wantedAngle);
}

int32_t EnemyTurnToHome(TaskWork* tw, EnemyWork* ew) {
    const int32_t d = EnemyAngleToHome(tw, ew);
    tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, ew->wantedAngle, ew->turnSpeed));
    return d;
}

// Returns 0 for a missing player, the same value as for one at the enemy's own position.
float EnemyDistSqToPlayer(TaskWork* tw, int32_t player) {
    const TaskWork* p = playerWork(player, __LINE__);
    return p != nullptr ? distSq(tw->position, p->position) : 0.0f;
}

int32_t EnemyAngleToPlayer(TaskWork* tw, EnemyWork* ew, uint8_t player) {
    const TaskWork* p = playerWork(player, __LINE__);
    if (p == nullptr) return 0;
    ew->wantedAngle = EnemyHeadingTo(tw->position, p->position);
    return angleDiffToYaw(tw, ew->wantedAngle);
}

// With no player, wantedAngle keeps its last value, the turn continues toward it and the result is
// 0.
int32_t EnemyTurnToPlayer(TaskWork* tw, EnemyWork* ew, uint8_t player) {
    const int32_t d = EnemyAngleToPlayer(tw, ew, player);
    tw->rotation.y = static_cast<int32_t>(AngleApproach(tw->rotation.y, ew->wantedAngle, ew->turnSpeed));
    return d;
}

int32_t IsPointOnScreen(const Vec3* point) {
    float s[2];
    kvProjectToScreen(nullptr, point, s);
    return s[0] >= 0.0f && s[0] <= 640.0f && s[1] >= 0.0f && s[1] <= 400.0f ? 1 : 0;
}

// The low two bits of slot pick one of four places about 45 units from the player, turned with the
// camera's yaw. With no player the target is the offset alone.
void EnemySetTargetNearPlayer(TaskWork* /*tw*/, EnemyWork* ew, int32_t player, int32_t slot) {
    Vec3 o = kNearPlayerOffsets[slot & 3];
    const int32_t yaw = CameraView != nullptr ? CameraView->rotation.y : 0;
    if (yaw != 0) {
        Matrix m;
        kvLoadIdentity(&m);
        kvRotateY(&m, yaw);
        // The transform needs a separate input, because o receives the result.
        const Vec3 local = o;
        kvTransformPoint(&m, &local, &o);
    }
    const TaskWork* p = playerWork(player, __LINE__);
    ew->targetPos = p != nullptr ? Vec3{p->position.x + o.x, p->position.y + o.y, p->position.z + o.z} : o;
}

// The query must come first, since everything after it reads ew->ground. That result is not
// refreshed after the ceiling push, so the floor and wall tests still use the height from before
// it.
void EnemyPhysicsStep(TaskWork* tw, EnemyWork* ew) {
    EnemyQueryGround(tw, ew);
    ew->flags &= static_cast<uint16_t>(~kEnemyCeiling);
    const float top = ew->ground.y + ew->bodyHeight;
    const float ceiling = ew->ground.hits[kAxisYAbove].coordinate;
    if (top > ceiling) {
        ew->velocity.y = 0.0f;
        tw->position.y -= (top - ceiling) * 0.3f;
        ew->flags |= kEnemyCeiling;
    }
    EnemyGroundAndShadow(tw, ew);
    EnemyGroundResponse(tw, ew);
}

void EnemyGroundAndShadow(TaskWork* tw, EnemyWork* ew) {
    const GroundProbeHit& floor = ew->ground.hits[kAxisYBelow];
    const float foot = ew->ground.y + ew->footOffset;
    // Only an enemy that was on the ground can be stopped at a ledge; one in the air is left to
    // fall. With ledgeDrop 50, a floor more than 50 below the foot counts as a drop, and so does
    // no floor at all.
    const bool ledge = (ew->flags & kEnemyLedgeStop) != 0 && (ew->flags & kEnemyAirborne) == 0 &&
                       (foot - ew->ledgeDrop > floor.coordinate || floor.found == 0);
    if (ledge) {
        // Goes back to the saved spot and a little further against the motion. The velocity is
        // cleared only afterwards, because the step back needs it.
        tw->position = ew->savedPos;
        tw->position.x -= 0.4f * ew->velocity.x;
        tw->position.z -= 0.4f * ew->velocity.z;
        ew->velocity = {0.0f, 0.0f, 0.0f};
        // Airborne switches the ledge test off until the next floor contact, so the enemy is not
        // held here again on the following step.
        ew->flags |= kEnemyAirborne | kEnemyLanded;
    } else {
        ew->flags &= static_cast<uint16_t>(~kEnemyLanded);
        if (foot < floor.coordinate) {
            // Falling at 1.0 with the default 0.9 turns into rising at 0.9, while friction leaves
            // 0.8 of the sideways speed. The position recovers only 30 percent of the depth a
            // step.
            ew->velocity.y = -ew->floorBounce * ew->velocity.y;
            ew->velocity.x *= ew->landingFriction;
            ew->velocity.z *= ew->landingFriction;
            tw->position.y += (floor.coordinate - foot) * 0.3f;
            if (ew->flags & kEnemyFollowSlope) {
                tw->rotation.x = static_cast<int32_t>(AngleApproach(tw->rotation.x, floor.angleX, 128));
                tw->rotation.z = static_cast<int32_t>(AngleApproach(tw->rotation.z, floor.angleZ, 128));
            }
            ew->flags = static_cast<uint16_t>((ew->flags & ~kEnemyAirborne) | kEnemyLanded);
        }
    }
    // Waits until no logic passes are left, so a frame that runs several passes draws the shadow
    // once.
    if ((ew->flags & kEnemyShadow) == 0 || LogicPassesLeft != 0) return;
    // The shadow shrinks with height: at 100 above the floor the divisor is 4, so a size of 10
    // becomes 2.5. The depth scale d does not shrink.
    const float s = ew->shadowSize / (std::fabs(foot - floor.coordinate) * 0.03f + 1.0f);
    const float d = ew->shadowDepth * ew->shadowSize;
    SetLevelTexlist();
    SetMaterial(-0.05f, 0.0f, 0.0f, 0.0f);
    kvPushMatrix(nullptr);
    // Raised 0.2 above the floor so the two surfaces do not fight in the depth buffer.
    kvTranslate(nullptr, tw->position.x, floor.coordinate + 0.2f, tw->position.z);
    if (floor.angleZ) kvRotateZ(nullptr, floor.angleZ);
    if (floor.angleX) kvRotateX(nullptr, floor.angleX);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
    kvScale(nullptr, s, s, d);
    LateDrawObjectEarly(&DropShadowObject, s > d ? s : d);
    kvPopMatrix1();
    ResetMaterial();
}

// Returns 1 for a hit of any kind; callers tell them apart by the flags. An item explosion returns
// 1 without marking the enemy dead or giving a bonus. A hit by a player or a kind 1 work does
// both, then either launches the enemy or tries to bounce the player.
int32_t EnemyCheckDamaged(TaskWork* tw, EnemyWork* ew) {
    if ((tw->flags & kWorkDamaged) == 0) return IsInItemExplosion(&tw->position) != 0 ? 1 : 0;
    ew->squashSpeed = 0.35f;
    ResetCollisionQueryCursor();
    const bool byPlayer = GetHitPlayerWork(tw) != nullptr;
    // The first search uses the same cursor, so it is reset again for the second to start from the
    // beginning.
    ResetCollisionQueryCursor();
    if (!byPlayer && GetHitWorkOfKind1(tw) == nullptr) return 1;
    ew->flags |= kEnemyDead;
    AddEnemyBonus(10);
    const CollisionInfo* c = tw->collision;
    const CollisionInfo* other = c != nullptr ? c->lastOther : nullptr;
    // The entry index belongs to the other object's list, so it is checked against that list's
    // count before use.
    const CollisionEntry* shape = other != nullptr && other->entries != nullptr && c->lastOtherEntry >= 0 &&
                                          c->lastOtherEntry < other->entryCount
                                      ? &other->entries[c->lastOtherEntry]
                                      : nullptr;
    // A launching shape throws the enemy up and returns early: the player gets no bounce and
    // kEnemyUnstruck stays set.
    if (shape != nullptr && (shape->flags & kEntryLaunches) != 0) {
        ew->flags |= kEnemyLaunched;
        ew->velocity.y = 0.7f;
        return 1;
    }
    const bool player0 = other != nullptr && PlayerTasks[0] != nullptr && other->owner == PlayerTasks[0];
    // Any owner other than player 0's task selects player 1; the bounce itself then checks that
    // this slot is filled and attacking.
    BouncePlayerOffEnemy(player0 ? 0 : 1);
    ew->flags &= static_cast<uint16_t>(~kEnemyUnstruck);
    return 1;
}

// Applies only to a player in attack posture with both ground bits clear, and only for these three
// characters. Others keep their velocity.
void BouncePlayerOffEnemy(int8_t player) {
    if (player < 0 || player >= kPlayerSlotCount) return;
    const TaskWork* p = PlayerTaskWorks[player];
    if (p == nullptr || (p->flags & kPlayerAttackPosture) == 0 || (p->flags & kPlayerGroundBits) != 0) return;
    const auto c = static_cast<int>(GetPlayerCharacter(player));
    if (c != Character::Zibex && c != Character::Torvy && c != Character::Brakklod) return;
    SetPlayerVelocity(static_cast<uint8_t>(player), 0.0f, 2.0f, 0.0f);
    StartRumbleTimed(player, 0);
}

// A damped spring that pulls the height back to 1. From rest, the hit's 0.35 drops to 0.28 and the
// height becomes 1.28 with width 0.72; the next step adds 0.1344. The limits of 0.3 and 1.7 keep
// the width, 2 minus the height, in the same range.
void UpdateEnemySquash(TaskWork* tw, EnemyWork* ew) {
    float sy = tw->scale.y;
    ew->squashSpeed -= (sy - 1.0f) * 0.32f + ew->squashSpeed * 0.2f;
    sy += ew->squashSpeed;
    sy = sy < 0.3f ? 0.3f : (sy > 1.7f ? 1.7f : sy);
    tw->scale.y = sy;
    tw->scale.x = 2.0f - sy;
}
