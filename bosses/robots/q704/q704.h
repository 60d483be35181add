#pragma once
// Q-704, the robot the volcano places among three raised landing spots: it
// hovers until the player comes near on the ground, then fires homing
// missiles from either arm, leaps and flies to another spot when the ground
// under it is low, and at 0 points sinks and vanishes in a long blast,
// letting its creature go and clearing the stage. It is the hover-robot core
// (bosses/common/hover_robot.h) with its own values; these are its entries.
#include <cstdint>

#include "bosses/common/hover_robot.h"

struct CameraModeParams;
struct CollisionInfo;
struct Task;
struct TaskWork;
struct TexList;

extern int32_t Q704MissileCount;   // live missiles; -1 once the robot is beaten
extern const HoverRobotKind Q704Kind;
extern HoverRobotModels Q704Models;
extern TexList Q704Texlist;        // the robot's pack, bound by the volcano's pack table

// The boss (the object list's entry runs Q704Main once).
void Q704Main(Task* task);
void Q704BossExec(Task* task);
void Q704Display(Task* task);
void Q704BossEnd(Task* task);
void Q704StateDispatch(Task* task);
void Q704Physics(Task* task);
void Q704DamageCheck(Task* task);
void SettleQ704Tilt(int32_t* tilt, int32_t* speed);
int32_t Q704PickNextSpot(Task* task);
int32_t Q704PlayerNearOnGround(Task* task);
void Q704NodeCallback(ObjectNode* node);
void Q704AppearState(Task* task);
void Q704IdleState(Task* task);
void Q704ActionSeq2(Task* task);
void Q704TakeOffState(Task* task);
void Q704FlyState(Task* task);
void Q704LandState(Task* task);
void Q704HitState(Task* task);
void Q704FireState(Task* task);
void Q704DefeatState(Task* task);

// Missiles, blast, camera and small effects.
void FireQ704Missile(Task* task, int arm);
Task* CreateQ704Missile(const Vec3* point, const Vec3* direction, CollisionInfo* owner);
void Q704MissileExec(Task* task);
bool Q704MissileCheckEnd(Task* task);
void Q704MissileDisplay(Task* task);
void Q704MissileEnd(Task* task);
void Q704MissileTrail(Task* task);
Task* StartQ704DefeatBlast(Task* boss);
Task* CreateQ704BlastCluster(const BlastClusterParams* params);
void Q704BlastClusterExec(Task* task);
void Q704BlastGlowPulse(Task* task);
void Q704BlastBallUpdate(Task* task);
void Q704BlastBallDisplay(Task* task);
void SpawnQ704BlastDebris(Task* task, float radius, float size);
void StartQ704DefeatCamera(const Vec3* centre, int32_t yaw, int32_t passes);
void Q704DefeatCamera(CameraModeParams* params);
void SpawnQ704Smoke(Task* task);
void Q704SparkTimer(Task* task);
Task* SpawnQ704Spark(const Vec3* point);
void Q704JetDust(TaskWork* boss, float floor);
