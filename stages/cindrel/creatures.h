#pragma once
// Cindrel's creatures, none with a collision shape: bats ("O Bat"), which
// hang from the ceiling, wake when player 0 comes close, flutter about and
// return to their roost; thread spiders ("Mtn SpiderA"), which hang below
// the ceiling and climb up and down their thread; crawling spiders ("Mtn
// SpiderB"), which walk over the ground or a wall in short random walks.
#include <cstdint>

#include "platform/kv/math.h"

struct Action;
struct Task;

// A bat's state, allocated from the game heap and kept in its small work.
struct BatRecord {
    uint32_t flags;        // bit 0: the return target was reached once
    uint32_t passes;
    float frame;
    float frameSpeed;
    float speed;           // flight speed, -0.3..0.3
    int32_t angle[3];      // flight angles
    Vec3 position;         // where it was at the end of the last pass
    Vec3 roost;
    int32_t roostRotation[3];
    Vec3 target;
    int32_t pattern;
};
static_assert(sizeof(BatRecord) == 84);

enum BatMode : int8_t { kBatSetUp, kBatHanging, kBatFlying, kBatReturning };
constexpr uint32_t kBatReachedOnce = 0x1;
constexpr int32_t kBatSound = 134;

// The bat's action: frames 0-15 fly, 25-30 hang. Null until bound.
extern Action* BatAction;

BatRecord* BatRecordOf(const Task* task);
void BatMain(Task* task);

// A thread spider's run, kept in its small work.
struct ThreadSpiderWork {
    float bottom;
    float timer;
    float climb;
};
static_assert(sizeof(ThreadSpiderWork) <= 16);
// A crawling spider's walk, kept in its motion work.
struct CrawlingSpiderWork {
    float speed;      // 0.2 .. 0.6
    Vec3 start;
    float body;       // its length along its up axis
    float timer;
};
static_assert(sizeof(CrawlingSpiderWork) == 24);
enum SpiderMode : int8_t { kSpiderSetUp, kSpiderResting, kSpiderMoving };
constexpr float kSpiderDefaultSize = 0.06f;
constexpr uint32_t kThreadColour = 0x20FFFFFF;

// The spiders' action; null until bound.
extern Action* SpiderAction;

// Where a thread spider over a floor `drop` below it stops, for r in 0..1.
float ThreadSpiderBottom(float height, float drop, float r);
ThreadSpiderWork* ThreadSpiderOf(Task* task);
void ThreadSpiderMain(Task* task);
void CrawlingSpiderMain(Task* task);
