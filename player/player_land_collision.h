#pragma once
// A player's move against the land and the objects it hit in the last check
// pass: the ground, wall and ceiling decisions of one frame, the re-probe
// under steep contacts, the wall handlers, the tilt that follows the ground,
// and the variants for the pinball tables and for climbing.
#include <cstdint>

#include "platform/kv/math.h"

struct TaskWork;
struct MotionWork;
struct PlayerWork;
struct SphereSweepRecord;
struct GroundListEntry;

// Results of a move.
constexpr int32_t kMoveSlid = -1;       // slid along a wall; the yaw follows it
constexpr int32_t kMoveNothing = 0;
constexpr int32_t kMoveTouched = 1;     // velocity limited or deflected
constexpr int32_t kMoveStopped = 2;     // hit too fast; speed cleared
constexpr int32_t kMoveSensorStop = 3;  // ran into a stop sensor

constexpr int kKeptGroundEntries = 64;
constexpr int kKeptTableEntries = 32;

// Set while a gathered land entry is the surface of a moving object.
// Exported for tests.
extern int32_t MovingSurfaceContact;

int32_t PlayerGroundContact(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
int32_t PlayerLandCollision(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
int32_t PlayerCollideMove(TaskWork* tw, MotionWork* mw, PlayerWork* pw);
int32_t PlayerCollideGround(TaskWork* tw, MotionWork* mw, PlayerWork* pw);

int32_t ProbeGroundUnderContact(SphereSweepRecord* sweep, TaskWork* tw, const GroundListEntry* entry);
int32_t HandlePlayerWallHit(SphereSweepRecord* sweep, TaskWork* tw, PlayerWork* pw, MotionWork* mw, const Vec3* p0,
                            const Vec3* c, int32_t result, uint32_t landFlags);
int32_t HandlePlayerWallHitTable(SphereSweepRecord* sweep, TaskWork* tw, PlayerWork* pw, MotionWork* mw,
                                 const Vec3* p0, const Vec3* c, int32_t result, uint32_t landFlags);
void FollowSurfaceTilt(SphereSweepRecord* sweep, TaskWork* tw, PlayerWork* pw);
