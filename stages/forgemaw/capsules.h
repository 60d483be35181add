#pragma once
// The factory's capsule enemies ("E GACHA"): round capsules that turn toward
// player 0, hop after him and burst into a shock ring when they close in.
// In act 2 a manager ranks every capsule by its distance to player 0 each
// pass, so only the nearest few close in fast, and keeps the capsules on
// their side of the capsule walls ("COLLI GACHA").
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct Model;
struct ObjectNode;

// A capsule's state, hung in its task's motion slot.
struct CapsuleWork {
    Vec3 velocity;
    Vec3 pending; // added to the velocity at the next move, then cleared
    int32_t tiltTargetX, yawTarget, tiltTargetZ;
    int32_t tiltStepX, yawStep, tiltStepZ;
    float groundHeight; // under the capsule where it was made
    float hopFrame;     // 0-16: two halves of a hop
    float hopStep;
    float forwardPush;
    int32_t actionTimer;
    int32_t angleToPlayer; // the yaw that faces player 0
    int32_t angleDiff;     // |angleToPlayer - yaw|
    float distance;        // to player 0, written by the manager
    int32_t rank;          // 0 = nearest, written by the manager
};
static_assert(sizeof(CapsuleWork) == 21 * 4);

// A capsule wall's box, on the heap, kept by the wall's task.
struct CapsuleWallBox {
    int32_t yaw;
    float halfWidth; // scale x x 10
    float height;    // scale y x 10
    Vec3 position;
    Vec3 boxMin, boxMax;
};
static_assert(sizeof(CapsuleWallBox) == 12 * 4);

// How a capsule is made by a machine: kind 0 falls from the point, kind 1
// also starts with the push; any other kind leaves it as placed.
struct CapsuleSpawnRecord {
    int32_t kind;
    Vec3 position;
    Vec3 push;
    int32_t yaw;
    float groundHeight;
};

enum CapsuleMode : int8_t {
    kCapsuleInit = 0,
    kCapsuleIdle = 1,
    kCapsuleChasing = 2,
    kCapsuleThrownBack = 4,
    kCapsuleFalling = 5,
    kCapsuleLanding = 6,
    kCapsuleBeaten = 7,
    kCapsuleCharging = 8,
    kCapsuleBursting = 9,
    kCapsuleEnding = 11,
};

struct CapsuleListEntry {
    Task* task;
    float distance;
};
constexpr int kCapsuleListMax = 100;
constexpr int kCapsuleWallListMax = 16;
// Filled by the capsules and walls during a pass, emptied by the manager.
extern CapsuleListEntry CapsuleList[kCapsuleListMax];
extern int32_t CapsuleListCount;
extern Task* CapsuleWallList[kCapsuleWallListMax];
extern int32_t CapsuleWallListCount;

constexpr uint16_t kCapsuleOnGround = 0x0001;
constexpr uint16_t kCapsuleHopping = 0x0200;
constexpr uint16_t kCapsuleWallPushed = 0x1000;
constexpr uint8_t kCapsuleWallBit = 0x70;
constexpr float kCapsuleWallFront = 1.25f;

constexpr int32_t kCapsuleHopSound = 1001, kCapsuleChargeSound = 295, kCapsuleBurstSound = 25;
constexpr int32_t kShockRingFrames = 60;
constexpr int kCapsuleShellPieces = 3;

// The capsule's model and its three shell pieces (stand-ins).
extern ObjectNode* CapsuleModel;
extern Model* CapsuleShellModels[kCapsuleShellPieces];
extern Model* ShockRingModel;

CapsuleWork* CapsuleWorkOf(Task* task);
void CapsuleMain(Task* task);
void InitCapsule(Task* task);
Task* SpawnCapsuleFromRecord(Task* parent, const CapsuleSpawnRecord* record);
void FreeCapsuleWork(Task* task);
void BurstCapsule(Task* task);
void CapsuleShockRingExec(Task* task);
void CapsuleShellMain(Task* task);
// The shock ring's radius and alpha, for the checks that follow it.
float ShockRingRadius(Task* ring);

void CapsuleWallMain(Task* task);
CapsuleWallBox* CapsuleWallBoxOf(Task* wall);
void CapsuleManagerTask(Task* task);

void BuildCapsuleModels();
