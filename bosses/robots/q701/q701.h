#pragma once
// Level 24: the first fight with the robot Q-701. It hovers over a small flat
// arena, hops to one of three landing spots, rushes there, lands, turns and
// fires one slow homing shot at a time; every hit of the player's attack
// costs it a point, and three end the fight.
//
// The robot is a hover robot (bosses/common/hover_robot.h) with its own
// values: the core's record, pass, movement, damage and homing shot. It keeps
// its own opening and defeat, its arena's camera and its own drawing.
#include <cstdint>

#include "bosses/common/hover_robot.h"
#include "objects/motion_control.h"
#include "platform/kv/math.h"

struct CollisionInfo;
struct Task;
struct TaskWork;
struct TexList;
struct CameraModeParams;

// Its modes, the numbers its trace shows: the core's states without the
// take-off, the flight being its rush.
enum Q701Mode : int32_t {
    kQ701Intro, kQ701Hover, kQ701Hop, kQ701Rush, kQ701Land, kQ701Damage, kQ701Shoot, kQ701Defeat
};

using Q701BossWork = HoverRobotWork;
using Q701ShotWork = RobotMissileWork;

// What the fight draws, built into the program: the hover robots' body and
// motions, and its own jet part, thruster flame, shot and glow.
struct Q701Models {
    HoverRobotModels robot;
    ObjectNode* jet;            // drawn at node 36
    ObjectNode* thruster;
    ObjectNode* shot;
    ObjectNode* glow;
    TexList* texlist;
};
extern Q701Models Q701Data;
extern const HoverRobotKind Q701Kind;

// Its muzzle at the front (node 31; the head, node 30, is the second), its
// smoke points, the part its sparks fly from and the jet part's node.
constexpr int32_t kQ701MuzzleNodes[2] = {31, 30};
constexpr int32_t kQ701SmokeNodes[2] = {40, 36};
constexpr int32_t kQ701SparkNode = kRobotBodyNodes - 1;
constexpr int32_t kQ701JetNode = 36;

// Live homing shots; -1 once the boss is beaten (every shot ends).
extern int32_t Q701ShotCount;

void Q701LevelTask(Task* task);
void SetQ701ArenaFog();
Task* CreateQ701Boss();
void Q701BossExec(Task* task);
void Q701BossDisplay(Task* task);
void Q701BossDestructor(Task* task);
Q701BossWork* Q701Work(const Task* task);
void Q701RunMode(Task* task);
void Q701MoveBody(Task* task);
void Q701CheckDamage(Task* task);
void Q701ModeIntro(Task* task);
void Q701ModeHover(Task* task);
void Q701ModeHop(Task* task);
void Q701ModeRush(Task* task);
void Q701ModeLand(Task* task);
void Q701ModeDamage(Task* task);
void Q701ModeShoot(Task* task);
void Q701ModeDefeat(Task* task);
void Q701HeadNodeCallback(ObjectNode* node);
void SetQ701Camera(const Vec3* bossPosition, const Vec3* cameraPoint);
void Q701CameraFunc(CameraModeParams* params);

// Shots and effects (q701_shot.cpp).
void Q701FireShot(Task* boss, int muzzle);
Task* CreateQ701HomingShot(const Vec3* point, const Vec3* direction, CollisionInfo* owner);
void Q701ShotExec(Task* task);
bool Q701ShotCheckEnd(Task* task);
void Q701ShotExplode(Task* task);
void Q701ShotDisplay(Task* task);
void Q701ShotDestructor(Task* task);
void Q701ShotTrail(Task* task);
Task* CreateQ701SparkTask(const Vec3* point);
void Q701SparkTaskExec(Task* task);
void Q701DustFx(TaskWork* work, float floor);

// The level's tables (q701_data.cpp).
void BindQ701StageData();
