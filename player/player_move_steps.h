#pragma once
// The small steps a player's move is built from: turning vectors between
// world, player and surface frames, keeping the local speed in step with the
// world velocity, surface parameters, the carry by a moving object, the sweep
// offset, and the passes over the last sweep's contacts that shorten the
// move, stop or cap the velocity and slide the player along walls.
#include <cstdint>

#include "core/work.h"
#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct MotionWork;
struct PlayerWork;
struct SphereSweepRecord;


// The surface angles of a unit normal: x = asin(z), z = -atan2(x, y).
void SurfaceNormalAngles(const Vec3* n, int32_t* angleX, int32_t* angleZ);
// Nearly parallel directions (|cos| above 0.975) give (0, 0, 0).
Vec3 CrossingDirection(const Vec3& a, const Vec3& b);

void WorldVectorToPlayerFrame(const TaskWork* tw, Vec3* v);
void SetupObjectMatrix(const TaskWork* tw, Vec3* v);
void SurfaceFrameToWorld(const Vec3* up, Vec3* v, int32_t yaw);
void WorldToSurfaceFrame(const Vec3* up, Vec3* v, int32_t yaw);

void UpdatePlayerLocalSpeed(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void ClampPlayerVelocity(PlayerWork* pw, MotionWork* mw);
void DropSmallSpeedWithoutInput(TaskWork* tw, MotionWork* mw);
MotionWork* ClearObjectMotion(MotionWork* mw, PlayerWork* pw);
void AddPlayerPushVector(TaskWork* tw, SphereSweepRecord* sweep, MotionWork* mw);
void ApplyPlayerSurfaceParams(PlayerWork* pw, TaskWork* tw, MotionWork* mw, uint32_t surfaceBits);
void PlayerPathSteerStep(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
void CarryPlayerOnObject(PlayerWork* pw, TaskWork* tw, Vec3* offset, Vec3* sweepPosition);
void LowerPlayerSweepOffset(PlayerWork* pw, MotionWork* mw, SphereSweepRecord* sweep, Vec3* offset);

void PlayerSlopeContactTurn(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
uint32_t ResolvePlayerWallContactsA(SphereSweepRecord* sweep, MotionWork* mw, PlayerWork* pw, uint32_t flags);
uint32_t ResolvePlayerWallContactsB(SphereSweepRecord* sweep);
uint32_t ResolvePlayerWallContactsC(SphereSweepRecord* sweep);
int32_t ResolvePlayerWallContactsD(SphereSweepRecord* sweep, MotionWork* mw, PlayerWork* pw, TaskWork* tw,
                                   uint32_t landFlags);
int32_t ResolvePlayerWallContactsE(SphereSweepRecord* sweep, MotionWork* mw, PlayerWork* pw);
void AlignPlayerToContactSurface(SphereSweepRecord* sweep, Vec3* d, TaskWork* tw, PlayerWork* pw);
void AlignPlayerVelocityToSurface(SphereSweepRecord* sweep, Vec3* d, TaskWork* tw, PlayerWork* pw);
