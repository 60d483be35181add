#pragma once
// Level 24: the first fight with the robot Q-701. It hovers over a small flat
// arena, hops to one of three landing spots, rushes there, lands, turns and
// fires one slow homing shot at a time; every hit of the player's attack
// costs it a point, and three end the fight.
#include <cstdint>

#include "objects/motion_control.h"
#include "platform/kv/math.h"

struct CollisionInfo;
struct Task;
struct TaskWork;
struct TexList;
struct CameraModeParams;
struct TexPackTableEntry;

// The boss's flags.
constexpr uint32_t kQ701Thruster = 0x01;
constexpr uint32_t kQ701HeadTurns = 0x02;
constexpr uint32_t kQ701Gravity = 0x04;
constexpr uint32_t kQ701Invulnerable = 0x08;
constexpr uint32_t kQ701Smoke = 0x10;
constexpr uint32_t kQ701Sparks = 0x20;
constexpr uint32_t kQ701OnFloor = 0x40;

enum Q701Mode : int32_t {
    kQ701Intro, kQ701Hover, kQ701Hop, kQ701Rush, kQ701Land, kQ701Damage, kQ701Shoot, kQ701Defeat
};
// The exit step of a mode, and the step of a finished mode waiting for the switch.
constexpr uint8_t kQ701ExitStep = 0xFF;

// Motions of the boss's motion table.
enum Q701Motion : uint16_t {
    kQ701MotionHover = 0, kQ701MotionHop = 1, kQ701MotionFall = 2, kQ701MotionLanding = 3, kQ701MotionRush = 4,
    kQ701MotionShoot = 5, kQ701MotionHit = 7, kQ701MotionCollapse = 8
};
constexpr int kQ701MotionCount = 9;

// The boss's record: its motion control first, then its own fields. The
// task's small work holds its address.
struct Q701BossWork {
    MotionControl motion;
    float hitPoints;
    int32_t frameTimer;
    int32_t hoverCountdown;
    uint32_t flags;
    int32_t requestedMode;
    int32_t previousMode;
    int32_t spot;               // landing spot 0-2
    int32_t headYaw;            // relative to the body
    int32_t tiltSpeed;
    float floorHeight;          // ground under the boss, clamped, plus 14
    float heightAboveFloor;
    float distanceSq;           // to the point TurnTowardPoint last aimed at, ground plane
    Vec3 previousPosition;
    Vec3 velocity;
    Vec3 sparkPoint;
    Vec3 smokePoints[2];
    Vec3 muzzlePoints[2];
    Vec3 muzzleDirections[2];
    int32_t bobAngle;
    float bobValue;
    Vec3 hitPosition;           // where the last hit landed: its flash keeps reading it
};

// A homing shot's record (its task's small work holds its address).
struct Q701ShotWork {
    Vec3 velocity;
    int32_t life;
    int32_t ended;
    int32_t blink;
    float shadow;
    CollisionInfo* owner;       // the boss's collision record
};

// What the fight draws, built into the program.
struct Q701Models {
    ObjectNode* body;           // 46 nodes, depth-first
    ObjectNode* head;           // node 30
    ObjectNode* jet;            // drawn at node 36
    ObjectNode* thruster;
    ObjectNode* shot;
    ObjectNode* glow;
    MotionTableEntry motions[kQ701MotionCount];
    TexList* texlist;
};
extern Q701Models Q701Data;

constexpr int32_t kQ701HeadNode = 30;
constexpr int32_t kQ701MuzzleNodes[2] = {30, 31};
constexpr int32_t kQ701SmokeNodes[2] = {40, 36};
constexpr int32_t kQ701JetNode = 36;
constexpr int32_t kQ701BodyNodes = 46;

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
