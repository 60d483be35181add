#pragma once
// The routines every enemy kind runs on its EnemyWork: allocation with the
// default physics constants, sight, headings and turning, the physics step
// against the level's ground with the drop shadow, the hit test, the bounce
// a striking player gets, the squash spring and the debris of a broken
// enemy. The kinds move themselves by their velocity; these routines only
// resolve the result against the level.
#include <cstdint>

#include "enemies/base/enemy_work.h"

struct Task;
struct TaskWork;
struct ObjectNode;
struct TexList;

// The small debris model (the level texture list draws it); the data binding
// fills it, and without it the pieces fly undrawn.
extern ObjectNode* EnemySmallPieceObject;

// The floor under an enemy's set position (-1000000 for none) and its
// slope angles. Set files put enemies right on the floor, where the ground
// query would see the floor as a ceiling, so it looks from a little above.
float EnemyFloorBelowPlacement(const TaskWork* tw, int32_t angles[3]);

// The heading from a to b: 0 faces +x, -16384 faces +z.
int32_t EnemyHeadingTo(const Vec3& a, const Vec3& b);

EnemyWork* AllocEnemyWork(Task* task, TaskWork* tw);
// The EnemyWork an enemy hung on its task's motion slot; null for no task.
EnemyWork* EnemyWorkOf(Task* task);
int32_t EnemyCanSeePlayer(TaskWork* tw, EnemyWork* ew);
int32_t EnemyQueryGround(TaskWork* tw, EnemyWork* ew);
void EnemyGroundResponse(TaskWork* tw, EnemyWork* ew);
void EnemySetHome(TaskWork* tw, EnemyWork* ew);
void EnemySavePosition(TaskWork* tw, EnemyWork* ew);
void EnemyRestorePosition(TaskWork* tw, EnemyWork* ew);
float EnemyDistSqToTarget(TaskWork* tw, EnemyWork* ew);
int32_t EnemyAngleToTarget(TaskWork* tw, EnemyWork* ew);
int32_t EnemyTurnToTarget(TaskWork* tw, EnemyWork* ew);
float EnemyDistToHome(TaskWork* tw, EnemyWork* ew);
float EnemyDistSqToHome(TaskWork* tw, EnemyWork* ew);
int32_t EnemyAngleToHome(TaskWork* tw, EnemyWork* ew);
int32_t EnemyTurnToHome(TaskWork* tw, EnemyWork* ew);
float EnemyDistSqToPlayer(TaskWork* tw, int32_t player);
int32_t EnemyAngleToPlayer(TaskWork* tw, EnemyWork* ew, uint8_t player);
int32_t EnemyTurnToPlayer(TaskWork* tw, EnemyWork* ew, uint8_t player);
// On the 640 x 400 part of the screen with the current matrix.
int32_t IsPointOnScreen(const Vec3* point);
void EnemySetTargetNearPlayer(TaskWork* tw, EnemyWork* ew, int32_t player, int32_t slot);
void EnemyPhysicsStep(TaskWork* tw, EnemyWork* ew);
void EnemyGroundAndShadow(TaskWork* tw, EnemyWork* ew);
int32_t EnemyCheckDamaged(TaskWork* tw, EnemyWork* ew);
void BouncePlayerOffEnemy(int8_t player);
void UpdateEnemySquash(TaskWork* tw, EnemyWork* ew);

// Debris (enemy_debris.cpp).
void SpawnEnemyPieces(TaskWork* tw, uint8_t count);
void SpawnEnemyPartPieces(TaskWork* tw, ObjectNode* const* models, TexList* texlist);
void EnemySmallPieceExec(Task* task);
void EnemySmallPieceDisplay(Task* task);
void EnemyPartPieceExec(Task* task);
void EnemyPartPieceDisplay(Task* task);
void EnemyPartPieceDestructor(Task* task);
