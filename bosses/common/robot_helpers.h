#pragma once
// Steering, aiming and effect routines the robot bosses share: range tests,
// turning toward a point, springing a tilt back, hovering at the player's
// height, pushes along a yaw, the wall push of the arena and small effects.
// Each works on what its caller hands it; none keeps state of its own.
#include <cstdint>

#include "platform/kv/math.h"

struct SpriteFxParams;
struct Task;
struct TaskWork;

// 1 when player 0 is within sqrt(rangeSquared) of the work on the ground
// plane (height is ignored); 0 without a player 0.
int32_t CheckPlayerInRangeXZ(const TaskWork* work, float rangeSquared);

// `count` spinning smoke sprites on the line from `from` toward `to`
// (ground plane), each pushed sideways across the line.
void SpawnBossSmokePuffs(const Vec3* from, const Vec3* to, float size, uint8_t count);

// Adds the push of `distance` along the yaw to v's x and z (the point
// (-distance, 0, 0) turned about Y by the yaw); v's y is untouched.
void MakeShotMatrix(float distance, Vec3* v, int32_t yaw);
void MakeShotMatrixFromRotation(float distance, Vec3* v, const int32_t rotation[3]);
// The same with the point (distance, 0, 0).
void MoveForwardXZ(float distance, Vec3* v, const int32_t rotation[3]);

// A static blast sprite at the task's position, the positional blast sound
// there, and the task freed.
void SpawnQ703Explosion(Task* task, float size);

// Turns the task's yaw toward the point by at most maxStep and returns the
// turn made; the squared ground distance to the point goes to *distanceSq
// (the caller's own field).
int32_t TurnTowardPoint(Task* task, const Vec3* point, int32_t maxStep, float* distanceSq);
// The yaw that faces from `from` toward `to` by the robots' reckoning.
int32_t RobotYawToward(const Vec3* from, const Vec3* to);

// Springs *angle back to 0 with *speed; both end at exactly 0 once both are
// below 91 in magnitude.
void TurnYawClamped(int32_t* angle, int32_t* speed);

// Steers *speedY (the caller's vertical speed) toward player 0's display
// height: +0.03 a pass below it, -0.02 above, x0.7 within 0.1; held to
// [-1.5, 2.0]. The caller adds the speed to its position.
void HoverTowardPlayerHeight(const Task* task, float* speedY);

// The push that moves `point` out of the first wall within `radius` along x
// or z (1, pushOut set) or 0 with a zero push; with floorOut, the highest
// floor under the point (-1000000 for none).
int32_t CheckLandWallPush(const Vec3* point, float radius, float* floorOut, Vec3* pushOut);

// One pass of a robot's homing shot: its yaw turned toward player 0 by at
// most `turn`, its height steered toward his, `push` added along the yaw,
// its speed held to 1, its pitch along its flight and its move; returns the
// blink flag of a shot with `life` passes left.
int32_t FlyHomingShot(Task* task, Vec3* velocity, int32_t life, int32_t turn, float push);
// A spinning trail sprite of `trail`'s values at `tail` of a flying shot
// (the point in the shot's own frame, turned by its yaw and pitch).
void SpawnShotTrail(const TaskWork* shot, const Vec3* tail, SpriteFxParams* trail);

// Brings *angle toward target with a rate that gains `gain` of the
// difference, keeps `keep` of itself and stays within +-limit; snaps home
// within 91 at a rate below 18.
void ApproachAngle(int32_t* angle, int32_t* rate, int32_t target, int32_t limit, float gain, float keep);
