#pragma once
// The act-0 sea creature: leaping along its fixed path when an on-path
// summoner is touched, or chasing the player in high arcs when a chase
// summoner is, smashing rocks and pier sections through its head; also the
// water-column splash that it and the dolphins raise.
#include <cstdint>

#include "platform/kv/math.h"

struct CollisionEntry;
struct Motion;
struct ObjectNode;
struct PathData;
struct Task;
struct TexList;

struct SeaCreatureState {
    Vec3 head;             // collision centre of the head, read by rocks and pier sections
    Task* task;            // null when none
    uint32_t leaveRequest; // 1 = leave
    Vec3 velocity;         // of the chasing creature in the last frame
};
extern SeaCreatureState SeaCreature;

// Stage data; null until bound (nothing is drawn; the path creature ends at once).
struct SeaCreatureModels {
    ObjectNode* body;
    Motion* motion[3]; // swim, leap, porpoise
    Motion* shape[3];
    const PathData* path; // act 0's path without a start routine
    ObjectNode* column[2];
    TexList* columnTexlist; // "watercolumn01"
};
extern SeaCreatureModels SeaCreatureData;

enum : int8_t {
    kChaseRising = 1, kChaseLeaving = 2, kChaseDiving = 3, kChaseRisingOut = 4, kChaseFallingBack = 5,
};
enum : int8_t { kPathUnderWater = 0, kPathLeaping = 1, kPathFalling = 2, kPathEnding = 6 };

// The chase creature's MotionWork.
struct ChaseCreatureWork {
    float speed;          // n
    Vec3 leaveVelocity;
    float sinH0, cosH0;
    int32_t h0;
    int32_t yawStep, rollStep;
    float arcBase, arcT, arcCoefficient;
};

void ClearSeaCreatureState();
int32_t SummonSeaCreatureOnPath();
int32_t SummonSeaCreatureAt(float x, float y, float z, int32_t yaw);
int32_t RequestSeaCreatureLeave();
Task* SpawnWaterColumn(const Vec3* position, const Vec3* velocity, float size);

// Placed objects.
void SeaCreatureSummonOnPathMain(Task* task); // "O PO SUMMON"
void SeaCreatureSummonMain(Task* task);       // "O AO SUMMON"
void SeaCreatureKillMain(Task* task);         // "O AO KILL"

void PathCreatureExec(Task* task);
void DrawPathCreature(Task* task);
void ChaseCreatureExec(Task* task);
void DrawChaseCreature(Task* task);
void SeaCreatureDestroy(Task* task);
ChaseCreatureWork* GetChaseCreatureWork(Task* task);
// The speed factor's step toward the player at horizontal distance d.
float ChaseCreatureSpeedStep(float n, float d, bool leaving);
Vec3 ChaseCreatureHead(const Task* task);

void WaterColumnExec(Task* task);
void DrawWaterColumn(Task* task);
