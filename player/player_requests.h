#pragma once
// How objects, stages and events change what a player does: an action
// request (a code the character acts on in its next run, with the values it
// reads), the direct setters of velocity, angles and force, the look-at and
// automatic-move controls and the held-object bookkeeping.
#include <cstdint>

#include "core/action_requests.h"
#include "core/math/angles.h"
#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct PlayerControlWork;
struct PathData;

// Requests. Each does nothing for an empty slot.
TaskWork* RequestPlayerAction(uint8_t slot, uint8_t code);
void RequestPlayerSpring(uint8_t slot, uint32_t value);
// The spring request with a launch path: the player is sent along it.
void RequestPlayerSpringPath(uint8_t slot, const PathData* path);
void RequestPlayerAction37(uint8_t slot, uint32_t value);
// The same request handing the player an object to hold (the characters
// read the word as the object's task).
void RequestPlayerAction37(uint8_t slot, Task* object);
void RequestPlayerBounce(uint8_t slot, float vx, float vy, float vz);
void RequestPlayerLaunch28(uint8_t slot, float vx, float vy, float vz);
void RequestPlayerLaunchByKind(uint8_t slot, uint8_t kind, float vx, float vy, float vz);
void RequestPlayerActionByKind(uint8_t slot, int8_t kind);
// The turn a request or a setter gives the player: his tilts about x and z,
// and the heading he then faces (he keeps it as the yaw 0x4000 - heading).
// A caller names the kind of what it turns him to: an object's local axis
// (Heading::OfObjectZ), a direction (Heading::FromDirection), a player's own
// yaw (Heading::FromPlayerYaw) or a heading it holds.
struct PlayerTurn {
    int32_t x;
    Heading heading;
    int32_t z;
};

void RequestPlayerDash(uint8_t slot, float speed, const PlayerTurn& turn, uint16_t noControl);
void RequestPlayerLaunchDirected(uint8_t slot, const Vec3* localSpeed, const PlayerTurn& turn, uint16_t noControl);
void RequestPlayerAction5(uint8_t slot, float speed, const Vec3* direction);
void RequestPlayerAction11(uint8_t slot, float x, float y, float z);
void RequestPlayerAction35(uint8_t slot, float vx, float vy, float vz);
void RequestPlayerPath(uint8_t slot, const PathData* path);
void RequestPlayerPathAt(uint8_t slot, const PathData* path, int32_t index);
void RequestPlayerPathFrom(uint8_t slot, const PathData* path, int32_t index, const PlayerTurn& turn);

// Held objects.
void SetPlayerHeldObject(uint8_t slot, Task* object);
void RequestPlayerGrab(uint8_t slot, Task* object);
void ReleasePlayerHeldObject(uint8_t slot);

// Direct setters.
void SetPlayerVelocity(uint8_t slot, float vx, float vy, float vz);
void SetPlayerSpeedAndAngle(uint8_t slot, const Vec3* localSpeed, const PlayerTurn& turn, uint16_t noControl);
void SetPlayerAngle(uint8_t slot, int32_t x, PlayerYaw yaw, int32_t z);
// Turns the player to a yaw of his own kind (a heading goes through
// PlayerYaw::FromHeading) and ends any automatic move.
void SetPlayerYaw(uint8_t slot, PlayerYaw yaw);
// A player's yaw as his work keeps it, and the plain write of it that a
// ride, a hold or a carry makes on each pass it moves him (unlike
// SetPlayerYaw, an automatic move and the wanted yaw are left alone).
PlayerYaw YawOfPlayer(const TaskWork* player);
void PutPlayerYaw(TaskWork* player, PlayerYaw yaw);
void SetPlayerAngleFromVector(uint8_t slot, float vx, float vy, float vz);
void SetPlayerMotionVector(uint8_t slot, float x, float y, float z);
void SetPlayerMotionVectorScaled(uint8_t slot, float x, float y, float z);
void StopPlayer(uint8_t slot);

// Look-at and automatic move.
PlayerControlWork* SetPlayerLookAtPoint(uint8_t slot, const Vec3* point);
PlayerControlWork* SetPlayerLookAtAngle(uint8_t slot, const Vec3* direction);
PlayerControlWork* SetPlayerLookAtTask(uint8_t slot, Task* task, const Vec3* offset);
void ClearPlayerLook(uint8_t slot);
void StartPlayerLookAtTaskTimed(uint8_t slot, Task* task, uint32_t frames);
void StartPlayerLookAtAngleTimed(uint8_t slot, const Vec3* direction, uint32_t frames);
void PlayerLookTimedExec(Task* task);
void PlayerLookTimedDestructor(Task* task);
TaskWork* SetPlayerAutoMoveTo(uint8_t slot, float targetX, float targetZ);
void SetPlayerAutoMoveMode1(uint8_t slot);
void ClearPlayerAutoMove(uint8_t slot);
