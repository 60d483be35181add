#pragma once
// Q-703, the robot the valley places above three landing spots low on its
// floor: it waits hovering until the player comes near on the ground, then
// fights there, turning toward the player, firing homing missiles from its
// arm, hopping between the spots on its jet, and at 0 points vanishes in a
// long blast, letting its creature go and clearing the stage. It is the
// hover-robot core (bosses/common/hover_robot.h) with its own values; these
// are its entries.
#include <cstdint>

#include "bosses/common/hover_robot.h"

struct CameraModeParams;
struct CollisionInfo;
struct Task;
struct TaskWork;

extern const HoverRobotKind Q703Kind;

// The boss (the object list's entry runs InitBossQ703 once).
void InitBossQ703(Task* task);
void Q703BossExec(Task* task);
void Q703Display(Task* task);
void Q703BossEnd(Task* task);
void Q703BossMain(Task* task);
void Q703Physics(Task* task);
void Q703DamageCheck(Task* task);
void Q703NodeCallback(ObjectNode* node);
void TurnTowardTargetXZ(Task* task, const Vec3* point, int32_t step);
bool IsPlayerNearXZ(Task* task, float distanceSq);
bool IsPlayerCloseOnGround(Task* task);
bool PickNextLandingSpot(Task* task);
void Q703AppearState(Task* task);
void Q703IdleState(Task* task);
void Q703TakeOffState(Task* task);
void Q703FlyState(Task* task);
void Q703LandState(Task* task);
void Q703HitState(Task* task);
void Q703FireState(Task* task);
void Q703DefeatState(Task* task);

// Missiles, blast, camera and small effects.
void FireQ703Missile(Task* task);
Task* CreateQ703Missile(const Vec3* point, const Vec3* direction, CollisionInfo* owner);
void Q703MissileExec(Task* task);
bool Q703MissileCheckEnd(Task* task);
void Q703MissileHeight(Task* task, float* speedY);
void Q703MissileDisplay(Task* task);
void Q703MissileEnd(Task* task);
void Q703MissileTrail(Task* task);
Task* StartQ703DefeatBlast(Task* boss);
void StartQ703DefeatCamera(const Vec3* centre, int32_t yaw, int32_t passes);
void Q703DefeatCamera(CameraModeParams* params);
void SpawnQ703Smoke(Task* task);
void Q703SparkTimer(Task* task);
Task* SpawnQ703Spark(const Vec3* point);
void Q703JetDust(TaskWork* boss, float floor);
