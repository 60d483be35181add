/*
 * Lets other code steer a player by slot number. A request stores a code in the task's subMode and
 * raises kPlayerRequestPending, then leaves its arguments in the work fields: a path, object or
 * number in workPtrB or workWordB, a velocity, a force, or a held object. The direct setters
 * change rotation and speed at once and keep the world velocity and local speed in step through
 * the player's rotation, which therefore has to be set first. Look and automatic move settings go
 * to the control work, and timed looks add a small task that ends them. Calls for an empty or
 * invalid slot do nothing.
 */
#include "player/player_requests.h"

#include <cmath>

#include "core/ids.h"
#include "core/task.h"
#include "core/work.h"
#include "events/player_control.h"
#include "objects/path.h"
#include "platform/kv/vibration.h"
#include "player/camera/camera.h"
#include "player/player_move_steps.h"
#include "player/player_slots.h"

namespace {

// Either all three pointers are set or none is, so callers test tw alone.
struct Player {
    TaskWork* tw;
    PlayerMotionWork* mw;
    PlayerWork* pw;
};

// All three records of an occupied slot, or null ones.
Player playerAt(uint8_t slot) {
    // The range test comes first because it guards the array reads after it.
    if (slot >= kPlayerSlotCount || !PlayerTaskWorks[slot] || !PlayerMotionWorks[slot] || !PlayerWorks[slot])
        return {nullptr, nullptr, nullptr};
    return {PlayerTaskWorks[slot], PlayerMotion(PlayerMotionWorks[slot]), PlayerWorks[slot]};
}

// Null for an empty slot and also for a player without control work, so a non-null task does not
// imply a control.
PlayerControlWork* controlAt(uint8_t slot) {
    TaskWork* tw = slot < kPlayerSlotCount ? PlayerTaskWorks[slot] : nullptr;
    return tw ? tw->control : nullptr;
}

// A full turn is 65536 units and the cast truncates toward zero: 1 radian gives 10430, -1 gives
// -10430.
int32_t radiansToAngle(float r) { return static_cast<int32_t>(r * 65536.0f / 6.283184f); }
// Rounding can carry a ratio just past 1, where asin and acos would return NaN.
float clampUnit(float v) { return std::fmin(std::fmax(v, -1.0f), 1.0f); }

// A heading given to a setter is stored as the yaw 16384 - heading.
void setRotation(const Player& p, int32_t x, int32_t heading, int32_t z) {
    p.tw->rotation.x = x;
    // Heading 0 is stored as yaw 16384, and heading 16384 as yaw 0.
    p.tw->rotation.y = 16384 - heading;
    p.tw->rotation.z = z;
    // The wanted yaw has to follow, as the path code uses it to choose which way along the path
    // the player runs.
    p.mw->wantedYaw = p.tw->rotation.y;
}

void setLocalSpeedAndTurn(const Player& p, const Vec3& local, const PlayerTurn& turn, uint16_t noControl) {
    p.pw->noControlFrames = noControl;
    p.pw->localSpeed = local;
    // The rotation is set before SetupObjectMatrix, which turns the local speed into world
    // velocity with it; the other order would launch the player along the old facing.
    setRotation(p, turn.x, turn.heading.Units(), turn.z);
    Vec3 v = local;
    SetupObjectMatrix(p.tw, &v);
    p.mw->velocity = v;
}

// Small work of the timed look.
struct TimedLookWork {
    uint32_t slot;
    uint32_t counted;   // frames so far
    uint32_t wanted;    // frames to look
};

// Returns null when no task could be created, which callers use to leave the look unset.
Task* createTimedLook(uint8_t slot, uint32_t frames) {
    Task* t = CreateTask(kTaskSmallWork, 5, PlayerLookTimedExec);
    if (!t) return nullptr;
    // Ending the look is left to the destructor, so the exec function just has to free the task.
    t->destructor = PlayerLookTimedDestructor;
    *t->smallWork->As<TimedLookWork>() = {slot, 0, frames};
    return t;
}

} // namespace

// ---- requests ----

TaskWork* RequestPlayerAction(uint8_t slot, uint8_t code) {
    TaskWork* tw = slot < kPlayerSlotCount ? PlayerTaskWorks[slot] : nullptr;
    if (!tw) return nullptr;
    tw->flags |= kPlayerRequestPending;
    // There is room for one code: a second request made before the first is handled replaces it.
    tw->subMode = code;
    return tw;
}

void RequestPlayerSpring(uint8_t slot, uint32_t value) {
    const Player p = playerAt(slot);
    if (!p.tw) return;
    RequestPlayerAction(slot, kRequestSpring);
    p.tw->workPtrB = nullptr; // the whole word: no stale high half under the value
    p.tw->workWordB = value;
    // Added to the present speed, so 2 becomes 7, and repeated requests add up.
    p.pw->localSpeed.x += 5.0f;
}

void RequestPlayerSpringPath(uint8_t slot, const PathData* path) {
    const Player p = playerAt(slot);
    if (!p.tw) return;
    RequestPlayerAction(slot, kRequestSpring);
    // The pointer is stored, not the path, so the path data must outlive its use by the player.
    // The cast just fits the field type; the ride code reads it back as const.
    p.tw->workPtrB = const_cast<PathData*>(path);
    p.pw->localSpeed.x += 5.0f;
}

void RequestPlayerAction37(uint8_t slot, uint32_t value) {
    if (TaskWork* tw = RequestPlayerAction(slot, kRequestAction37)) {
        tw->workPtrB = nullptr; // the whole word: no stale high half under the value
        tw->workWordB = value;
    }
}

void RequestPlayerAction37(uint8_t slot, Task* object) {
    // Shares the request code and the field with the number version above, so the code alone does
    // not tell a number from an object.
    if (TaskWork* tw = RequestPlayerAction(slot, kRequestAction37)) tw->workPtrB = object;
}

void RequestPlayerBounce(uint8_t slot, float vx, float vy, float vz) {
    // The vector is in world space; SetPlayerVelocity derives the local speed from it with the
    // current rotation.
    if (RequestPlayerAction(slot, kRequestBounce)) SetPlayerVelocity(slot, vx, vy, vz);
}

void RequestPlayerLaunch28(uint8_t slot, float vx, float vy, float vz) {
    if (RequestPlayerAction(slot, kRequestLaunch28)) SetPlayerVelocity(slot, vx, vy, vz);
}

void RequestPlayerLaunchByKind(uint8_t slot, uint8_t kind, float vx, float vy, float vz) {
    // Kinds other than 2 and 3 fall back to the plain launch.
    const uint8_t code = kind == 2 ? kRequestLaunchKind2 : kind == 3 ? kRequestLaunchKind3 : kRequestLaunch;
    if (RequestPlayerAction(slot, code)) SetPlayerVelocity(slot, vx, vy, vz);
}

void RequestPlayerActionByKind(uint8_t slot, int8_t kind) {
    // The same fallback as above; as kind is signed here, negative values also take the general
    // code.
    RequestPlayerAction(slot, kind == 2 ? kRequestByKind2 : kind == 3 ? kRequestByKind3 : kRequestByKind);
}

void RequestPlayerDash(uint8_t slot, float speed, const PlayerTurn& turn, uint16_t noControl) {
    const Player p = playerAt(slot);
    if (!p.tw) return;
    RequestPlayerAction(slot, kRequestDash);
    // The speed lies on local y, so the dash goes along the player's up axis once the turn is
    // applied. The turn must therefore tip that axis into the wanted direction.
    setLocalSpeedAndTurn(p, {0.0f, speed, 0.0f}, turn, noControl);
}

void RequestPlayerLaunchDirected(uint8_t slot, const Vec3* localSpeed, const PlayerTurn& turn, uint16_t noControl) {
    const Player p = playerAt(slot);
    if (!p.tw) return;
    RequestPlayerAction(slot, kRequestLaunchDirected);
    // localSpeed is read without a check and must not be null.
    setLocalSpeedAndTurn(p, *localSpeed, turn, noControl);
}

void RequestPlayerAction5(uint8_t slot, float speed, const Vec3* direction) {
    const Player p = playerAt(slot);
    if (!p.tw) return;
    RequestPlayerAction(slot, kRequestAction5);
    // Direction (1, 0, 0) gives a heading of about 16384 and so a yaw near 0, while (0, 0, 1)
    // gives yaw 16384. Tilt is reset, and the yaw must be in place before the velocity is turned
    // into the player frame below.
    setRotation(p, 0, radiansToAngle(std::atan2(direction->x, direction->z)), 0);
    // speed is the true speed only when direction has unit length.
    p.mw->velocity = {direction->x * speed, direction->y * speed, direction->z * speed};
    Vec3 local = p.mw->velocity;
    WorldVectorToPlayerFrame(p.tw, &local);
    p.pw->localSpeed = local;
}

void RequestPlayerAction11(uint8_t slot, float x, float y, float z) {
    const Player p = playerAt(slot);
    if (!p.tw) return;
    RequestPlayerAction(slot, kRequestAction11);
    p.mw->force = {x, y, z};
}

void RequestPlayerAction35(uint8_t slot, float vx, float vy, float vz) {
    if (!RequestPlayerAction(slot, kRequestAction35)) return;
    // Negating the vector makes the player face against the launch, as when thrown backwards. This
    // comes before the velocity, whose local form depends on the new rotation.
    SetPlayerAngleFromVector(slot, -vx, 0.0f, -vz);
    SetPlayerVelocity(slot, vx, vy, vz);
}

void RequestPlayerPath(uint8_t slot, const PathData* path) {
    const Player p = playerAt(slot);
    if (!p.tw) return;
    RequestPlayerAction(slot, kRequestPath);
    p.tw->workPtrB = const_cast<PathData*>(path);
    float nearest[3] = {0.0f, 0.0f, 0.0f};
    float distance = 0.0f;
    const float position[3] = {p.tw->position.x, p.tw->position.y, p.tw->position.z};
    // Just the distance along the path is kept; the nearest point is discarded and the player is
    // not moved here. Without a path the distance is 0.
    if (path) FindNearestPathPoint(path, position, nearest, &distance);
    p.pw->pathDistance = distance;
}

void RequestPlayerPathAt(uint8_t slot, const PathData* path, int32_t index) {
    const Player p = playerAt(slot);
    if (!p.tw) return;
    RequestPlayerAction(slot, kRequestPathAt);
    p.tw->workPtrB = const_cast<PathData*>(path);
    p.pw->pathStartIndex = index;
    float distance = 0.0f;
    // A negative index is still stored as the start index, but leaves the distance at 0.
    if (path && index >= 0) GetPathDistanceToPoint(path, static_cast<uint32_t>(index), &distance);
    p.pw->pathDistance = distance;
}

void RequestPlayerPathFrom(uint8_t slot, const PathData* path, int32_t index, const PlayerTurn& turn) {
    const Player p = playerAt(slot);
    if (!p.tw) return;
    RequestPlayerPathAt(slot, path, index);
    // Has to follow RequestPlayerPathAt, which writes its own code into subMode; the path, index
    // and distance it stored stay valid.
    p.tw->subMode = kRequestPathFrom;
    setRotation(p, turn.x, turn.heading.Units(), turn.z);
}

// ---- held objects ----

void SetPlayerHeldObject(uint8_t slot, Task* object) {
    const Player p = playerAt(slot);
    // A player already holding something keeps it, and the new request is dropped. The holding
    // flag itself is not set here.
    if (!p.tw || (p.tw->flags & kPlayerHolding)) return;
    RequestPlayerAction(slot, kRequestHold);
    p.pw->heldObject = object;
}

void RequestPlayerGrab(uint8_t slot, Task* object) {
    const Player p = playerAt(slot);
    // The same guard as for a hold request, tested before the camera flag is touched.
    if (!p.tw || (p.tw->flags & kPlayerHolding)) return;
    SetCameraFlag4(0);
    RequestPlayerAction(slot, kRequestGrab);
    p.pw->heldObject = object;
}

void ReleasePlayerHeldObject(uint8_t slot) {
    const Player p = playerAt(slot);
    // Needs both the flag and an object, so an object whose hold is requested but not yet flagged
    // stays in place.
    if (!p.tw || !(p.tw->flags & kPlayerHolding) || !p.pw->heldObject) return;
    p.tw->flags &= ~kPlayerHolding;
    // The object's bit is cleared while the pointer is still there; the object may have lost its
    // work by now.
    if (p.pw->heldObject->work) p.pw->heldObject->work->flags &= ~0x1000;
    p.pw->heldObject = nullptr;
}

// ---- direct setters ----

void SetPlayerVelocity(uint8_t slot, float vx, float vy, float vz) {
    const Player p = playerAt(slot);
    if (!p.tw) return;
    p.mw->velocity = {vx, vy, vz};
    Vec3 local = p.mw->velocity;
    WorldVectorToPlayerFrame(p.tw, &local);
    // Snaps x and z from -0.001 up to, but not including, 0.001 to zero, so 0.0005 becomes 0.
    // Local y keeps its exact value.
    if (local.x >= -0.001f && local.x < 0.001f) local.x = 0.0f;
    if (local.z >= -0.001f && local.z < 0.001f) local.z = 0.0f;
    p.pw->localSpeed = local;
}

void SetPlayerSpeedAndAngle(uint8_t slot, const Vec3* localSpeed, const PlayerTurn& turn, uint16_t noControl) {
    const Player p = playerAt(slot);
    // The reverse of SetPlayerVelocity: the local speed is given and the world velocity follows
    // from it.
    if (p.tw) setLocalSpeedAndTurn(p, *localSpeed, turn, noControl);
}

void SetPlayerAngle(uint8_t slot, int32_t x, PlayerYaw yaw, int32_t z) {
    const Player p = playerAt(slot);
    // setRotation expects a heading, so the yaw is converted before it is passed on.
    if (p.tw) setRotation(p, x, Heading::FromPlayerYaw(yaw).Units(), z);
}

PlayerYaw YawOfPlayer(const TaskWork* player) { return PlayerYaw(player->rotation.y); }

// Changes the facing alone; wantedYaw and automatic movement stay as they are, unlike in
// SetPlayerYaw.
void PutPlayerYaw(TaskWork* player, PlayerYaw yaw) { player->rotation.y = yaw.Units(); }

void SetPlayerYaw(uint8_t slot, PlayerYaw yaw) {
    const Player p = playerAt(slot);
    if (!p.tw) return;
    p.tw->rotation.y = yaw.Units();
    p.mw->wantedYaw = yaw.Units();
    // An automatic move would go on steering the player, so a yaw set from outside ends it.
    if (p.tw->control) p.tw->control->autoMoveMode = 0;
}

// A vector with no side part (vz = 0, or a zero vector) has no defined roll
// axis: it keeps rotation x at 0 and takes its tilt about z alone; one along
// z alone (vx = vy = 0) has no tilt about z.
void SetPlayerAngleFromVector(uint8_t slot, float vx, float vy, float vz) {
    const Player p = playerAt(slot);
    if (!p.tw) return;
    // For (3, 4, 0), l and h are both 5 and the yaw is 0, so s and ax are 0. pz is then 0 and qz
    // is asin(0.8), about 9672, which becomes rotation z.
    const float l = std::sqrt(vx * vx + vy * vy + vz * vz);
    const float h = std::sqrt(vx * vx + vy * vy);
    const int32_t yaw = radiansToAngle(std::atan2(vz, vx));
    const float s = std::fabs(l * kvSin(yaw));
    int32_t ax = 0;
    // s is a divisor here, as h is below, hence the tests for zero.
    if (s > 0.0f) ax = radiansToAngle(std::acos(clampUnit(-vz / s)));
    int32_t pz = 0, qz = 0;
    if (h > 0.0f) {
        pz = radiansToAngle(std::asin(clampUnit(kvSin(ax) / h * s)));
        qz = radiansToAngle(std::asin(clampUnit(vy / h)));
    }
    p.tw->rotation.x = ax;
    p.tw->rotation.y = yaw;
    p.mw->wantedYaw = yaw;
    p.tw->rotation.z = qz - pz;
}

void SetPlayerMotionVector(uint8_t slot, float x, float y, float z) {
    const Player p = playerAt(slot);
    if (p.tw) p.mw->force = {x, y, z};
}

void SetPlayerMotionVectorScaled(uint8_t slot, float x, float y, float z) {
    const Player p = playerAt(slot);
    if (!p.tw) return;
    const float g = p.pw->physics[PhysParam::Gravity];
    // Divided by gravity so that the force times gravity gives back the passed vector: 0.4 at
    // gravity 0.08 is stored as 5. Gravity must not be 0.
    p.mw->force = {x / g, y / g, z / g};
}

void StopPlayer(uint8_t slot) {
    const Player p = playerAt(slot);
    if (!p.tw) return;
    p.tw->flags &= ~kPlayerDamaged;
    p.tw->spareWord = 1;
    // Local z and the world velocity are left unchanged.
    p.pw->localSpeed.x = 0.0f;
    p.pw->localSpeed.y = 0.0f;
    pdVibMxStop(0);
}

// ---- look-at and automatic move ----

PlayerControlWork* SetPlayerLookAtPoint(uint8_t slot, const Vec3* point) {
    PlayerControlWork* c = controlAt(slot);
    if (!c) return nullptr;
    c->lookMode = 1;
    // A null point still switches the mode and keeps the point set earlier.
    if (point) c->lookPoint = *point;
    return c;
}

PlayerControlWork* SetPlayerLookAtAngle(uint8_t slot, const Vec3* direction) {
    PlayerControlWork* c = controlAt(slot);
    if (!c) return nullptr;
    c->lookMode = 2;
    if (direction) c->lookDirection = *direction;
    return c;
}

PlayerControlWork* SetPlayerLookAtTask(uint8_t slot, Task* task, const Vec3* offset) {
    PlayerControlWork* c = controlAt(slot);
    if (!c) return nullptr;
    c->lookMode = 3;
    c->lookTarget = task;
    // The offset shares lookDirection with the angle look. A null offset therefore keeps whatever
    // was there, even a direction from mode 2.
    if (offset) c->lookDirection = *offset;
    return c;
}

void ClearPlayerLook(uint8_t slot) {
    if (PlayerControlWork* c = controlAt(slot)) c->lookMode = 0;
}

void StartPlayerLookAtTaskTimed(uint8_t slot, Task* task, uint32_t frames) {
    // The timer is created before the look is set, so a failed creation cannot leave a look that
    // nothing ends.
    if (!controlAt(slot) || !task || !createTimedLook(slot, frames)) return;
    // An explicit zero offset clears any direction left in the shared field.
    const Vec3 zero{0.0f, 0.0f, 0.0f};
    SetPlayerLookAtTask(slot, task, &zero);
}

void StartPlayerLookAtAngleTimed(uint8_t slot, const Vec3* direction, uint32_t frames) {
    if (!controlAt(slot) || !direction || !createTimedLook(slot, frames)) return;
    SetPlayerLookAtAngle(slot, direction);
}

void PlayerLookTimedExec(Task* task) {
    TimedLookWork* w = task->smallWork->As<TimedLookWork>();
    // The player or its control can go away while the timer runs; the task then ends early.
    if (!controlAt(static_cast<uint8_t>(w->slot))) {
        FreeTask(task);
        return;
    }
    const uint32_t counted = w->counted++;
    // The count is compared before its increase: with wanted at 2, the calls see 0, 1, 2 and 3,
    // and the fourth frees the task.
    if (counted > w->wanted) FreeTask(task);
}

// Harmless when the slot has emptied meanwhile, because ClearPlayerLook then finds no control.
void PlayerLookTimedDestructor(Task* task) { ClearPlayerLook(static_cast<uint8_t>(task->smallWork->As<TimedLookWork>()->slot)); }

TaskWork* SetPlayerAutoMoveTo(uint8_t slot, float targetX, float targetZ) {
    TaskWork* tw = slot < kPlayerSlotCount ? PlayerTaskWorks[slot] : nullptr;
    if (!tw || !tw->control) return nullptr;
    PlayerControlWork* c = tw->control;
    c->autoMoveMode = 2;
    c->moveTargetX = targetX;
    c->moveTargetZ = targetZ;
    // Both limits are reset so that values from an earlier move do not carry over.
    c->speedLimit = 0.0f;
    c->accelerationLimit = 0.0f;
    tw->flags |= kPlayerAutoMove;
    return tw;
}

void SetPlayerAutoMoveMode1(uint8_t slot) {
    TaskWork* tw = slot < kPlayerSlotCount ? PlayerTaskWorks[slot] : nullptr;
    if (!tw || !tw->control) return;
    // Unlike mode 2, this sets no target and leaves the limits as they were.
    tw->control->autoMoveMode = 1;
    tw->flags |= kPlayerAutoMove;
}

void ClearPlayerAutoMove(uint8_t slot) {
    if (PlayerControlWork* c = controlAt(slot)) c->autoMoveMode = 0;
}
