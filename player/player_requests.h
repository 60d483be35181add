#pragma once
// How objects, stages and events change what a player does: an action
// request (a code the character acts on in its next run, with the values it
// reads), the direct setters of velocity, angles and force, the look-at and
// automatic-move controls and the held-object bookkeeping.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct PlayerControlWork;
struct PathData;

// Action request codes: the sub-mode byte of the player's work while the
// pending flag is set. Each character decides what a code makes it do. The
// pose codes hold the player still in a pose of the character's own, and the
// stage actions (catapults, bars, boards, pinball, lifts) mean different
// things to different characters, so those two kinds keep their numbers.
enum ActionRequestCode : uint8_t {
    kRequestSpring = 1,
    kRequestGardenCarry = 2,    // carried by a garden object
    kRequestBounce = 3,
    kRequestDash = 4,
    kRequestAction5 = 5,
    kRequestLaunch = 6,         // launch of kind 1 (and any kind but 2 and 3)
    kRequestLaunchKind2 = 7,
    kRequestLaunchKind3 = 8,
    kRequestByKind2 = 9,
    kRequestByKind3 = 10,
    kRequestAction11 = 11,
    kRequestByKind = 12,        // kind 1; also sent alone to stop and hold the player
    kRequestBallPose = 13,      // held curled up, as on a seat that throws him
    kRequestPose14 = 14,
    kRequestPushPose = 15,      // held in the pose of pushing against a wall
    kRequestPose16 = 16,
    kRequestPose17 = 17,
    kRequestSeated = 18,        // seated in a ride
    kRequestStageClear = 19,
    kRequestPose20 = 20,
    kRequestPose21 = 21,
    kRequestPose22 = 22,
    kRequestPose23 = 23,
    kRequestStop = 24,          // back to normal play
    kRequestLaunchDirected = 25,
    kRequestPath = 26,
    kRequestLaunch28 = 28,
    kRequestPathAt = 29,
    kRequestGrab = 30,
    kRequestPathFrom = 31,
    kRequestHold = 32,
    kRequestCaught = 33,
    kRequestStageAction34 = 34,
    kRequestAction35 = 35,
    kRequestTakeAir = 36,       // a breath from an air bubble
    kRequestAction37 = 37,
    kRequestStageAction38 = 38,
    kRequestDrown = 39,         // out of air
    kRequestStageAction40 = 40,
    kRequestStageAction41 = 41,
    kRequestStageAction42 = 42,
    kRequestStageAction43 = 43,
    kRequestBoard = 44,
    kRequestStageAction45 = 45,
    kRequestStageAction46 = 46,
    kRequestStageAction47 = 47,
    kRequestFlight = 48,
    kRequestSelectPose = 49,    // the character select's pose
    kRequestMiss = 50,
};

// Requests. Each does nothing for an empty slot.
TaskWork* RequestPlayerAction(uint8_t slot, uint8_t code);
void RequestPlayerSpring(uint8_t slot, uint32_t value);
void RequestPlayerAction37(uint8_t slot, uint32_t value);
void RequestPlayerBounce(uint8_t slot, float vx, float vy, float vz);
void RequestPlayerLaunch28(uint8_t slot, float vx, float vy, float vz);
void RequestPlayerLaunchByKind(uint8_t slot, uint8_t kind, float vx, float vy, float vz);
void RequestPlayerActionByKind(uint8_t slot, int8_t kind);
void RequestPlayerDash(uint8_t slot, float speed, const int32_t angles[3], uint16_t noControl);
void RequestPlayerLaunchDirected(uint8_t slot, const Vec3* localSpeed, const int32_t angles[3], uint16_t noControl);
void RequestPlayerAction5(uint8_t slot, float speed, const Vec3* direction);
void RequestPlayerAction11(uint8_t slot, float x, float y, float z);
void RequestPlayerAction35(uint8_t slot, float vx, float vy, float vz);
void RequestPlayerPath(uint8_t slot, const PathData* path);
void RequestPlayerPathAt(uint8_t slot, const PathData* path, int32_t index);
void RequestPlayerPathFrom(uint8_t slot, const PathData* path, int32_t index, const int32_t angles[3]);

// Held objects.
void SetPlayerHeldObject(uint8_t slot, Task* object);
void RequestPlayerGrab(uint8_t slot, Task* object);
void ReleasePlayerHeldObject(uint8_t slot);

// Direct setters.
void SetPlayerVelocity(uint8_t slot, float vx, float vy, float vz);
void SetPlayerSpeedAndAngle(uint8_t slot, const Vec3* localSpeed, const int32_t angles[3], uint16_t noControl);
void SetPlayerAngle(uint8_t slot, int32_t x, int32_t heading, int32_t z);
void SetPlayerYaw(uint8_t slot, int32_t heading);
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
