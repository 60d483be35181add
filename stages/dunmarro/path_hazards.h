#pragma once
// The moving hazards of the sand slope: stone heads that roll down their
// path once when the board comes near its foot, and sand snakes whose head,
// body and tail crawl along a path one after another while the board is
// near. Each runs from a spawner under the stage manager; the parts are
// ground the board can ride.
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;
struct PlayerCarryRecord;
struct SandCloudRecord;
struct Task;

struct RollingHeadRecord {
    uint8_t instancesLeft;
    int8_t startIndex;
    int8_t endMargin;
    int32_t pitchA; // leaving the top
    int32_t pitchB; // at rest
    int32_t pitchStep;
    const Vec3* points;
    uint32_t pointCount;
    float scale;
};

struct SandSnakeTrigger {
    int16_t startFrame;
    int16_t stopFrame;
    int16_t pathIndex;
    uint8_t done;
    const SandCloudRecord* cloud;
};

struct SandSnakeRecord {
    uint8_t instancesLeft;
    uint8_t segmentCount;
    uint8_t startIndex;
    uint8_t endMargin;
    const Vec3* points;
    uint32_t pointCount;
    float scale;
    uint8_t delays[3]; // after the head, between bodies, before the tail
    SandSnakeTrigger* triggers;
    uint32_t triggerCount;
};

// The course's paths; bound by the stage data.
extern RollingHeadRecord RollingHeadRecords[3];
extern SandSnakeRecord SandSnakeRecords[4];

struct RollingHeadSpawnerWork {
    uint8_t mode;
    int8_t startIndex;
    int16_t lastIndex;
    int32_t pitchA, pitchB, step;
    const Vec3* points;
    uint32_t pointCount;
    float scale;
    RollingHeadRecord* record;
    const Vec3* lastPoint;
};
struct PathPartWork {
    uint8_t mode;
    int16_t index;
    float nearRadius;
    ObjectNode* templ;
    ObjectNode* node;
};
struct SandSnakeWork {
    uint8_t mode;
    int8_t segmentCount;
    int8_t spawned;
    int8_t delay;
    int16_t startIndex;
    int16_t lastIndex;
    const Vec3* points;
    uint32_t pointCount;
    float scale;
    SandSnakeRecord* record;
    const uint8_t* delays;
    const Vec3* middle;
    int16_t frame;
    SandSnakeTrigger* triggers;
    int8_t triggerCount;
};

constexpr uint8_t kHeadRolling = 0, kHeadResting = 1;
constexpr uint8_t kSpawnerWaiting = 0, kSpawnerActive = 1, kSpawnerAway = 2;
constexpr float kHeadWakeRadius = 2000.0f, kHeadLeaveRadius = 2500.0f;
constexpr float kSnakeWakeRadius = 1200.0f, kSnakeLeaveRadius = 2400.0f;

void CreateRollingHeadA();
void CreateRollingHeadB();
void CreateRollingHeadC();
void CreateSandSnakeA();
void CreateSandSnakeB();
void CreateSandSnakeC();
void CreateSandSnakeD();

void RollingHeadSpawnerInit(Task* task, void* record);
void RollingHeadSpawnerExec(Task* task);
void RollingHeadSpawnerDestroy(Task* task);
void RollingHeadInit(Task* task, void* argument);
void RollingHeadExec(Task* task);
void DrawRollingHead(Task* task);
void SandSnakeInit(Task* task, void* record);
void SandSnakeExec(Task* task);
void SandSnakeDestroy(Task* task);
void RunSandSnakeTriggers(Task* task);
void SnakeSegmentInit(Task* task, void* argument);
void SnakeSegmentExec(Task* task);
void DrawSnakeSegment(Task* task);
void ReleasePathPartCollision(Task* task);

void PlaceRollingHead(Task* task, const Vec3* points, uint32_t count, int32_t index);
void PlaceSnakeSegment(Task* task, const Vec3* points, uint32_t count, int32_t index);
void OrientAlongPath(int32_t index, int32_t rotation[3], const Vec3* points, uint32_t count, int32_t change[3]);
