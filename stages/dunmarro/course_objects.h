#pragma once
// The objects along the sand course: score gates that feed the trick chain,
// the sand ramp, cacti that burst (small) or sway (large) when ridden into,
// solid rocks and statues, pillars that rise out of (or sink into) the sand
// as the board comes near, the frog that clears the run, and the ring of
// sand puffs the pillars and sand snakes leave where they break the ground.
#include <cstdint>

#include "core/story_flags.h"
#include "platform/kv/math.h"

struct CollisionEntry;
struct ObjectNode;
struct Task;

// The course's models; bound by the stage data (null: the kinds that need
// one do not appear).
struct DunmarroModelSet {
    ObjectNode* gate;
    ObjectNode* ramp;
    ObjectNode* snakeStatue;
    ObjectNode* rock;
    ObjectNode* rockyHead;
    ObjectNode* pillars[3]; // S, M, L
    ObjectNode* smallCacti[2];
    ObjectNode* bigCacti[3];
    ObjectNode* cactusPiece;
    ObjectNode* frog;
    ObjectNode* snakeHead;
    ObjectNode* snakeBody;
    ObjectNode* snakeTail;
};
extern DunmarroModelSet DunmarroModels;

// Points a sand cloud ring puffs at, about its position.
struct SandCloudRecord {
    const Vec3* points;
    uint32_t count;
    float puffSize;
};
extern const SandCloudRecord PillarSandCloud;

// What a sand cloud ring starts from.
struct SandCloudArgs {
    const Vec3* position;
    const int32_t* rotation; // three words
    const SandCloudRecord* cloud;
    const uint8_t* doneFlag;
};

// Kind records.
struct CollidingKind {
    ObjectNode** model;
    const CollisionEntry* entries;
    uint32_t count;
    float unused;
};
struct SolidKind {
    ObjectNode** templ;
};
struct PillarKind {
    ObjectNode** templ;
    const SandCloudRecord* cloud;
};

// Per-kind works.
struct SandGateWork {
    uint8_t passed;
    ObjectNode* model;
};
struct SandRockWork {
    uint8_t mode;
    float nearRadius;
    ObjectNode* node;
    ObjectNode* templ;
};
struct PillarWork {
    uint8_t mode;
    Vec3 pivot;
    float offset; // moved so far along the axis
    float travel; // target offset
    float step;
    float nearRadius;
    ObjectNode* node;
    ObjectNode* templ;
    uint8_t done;
    const SandCloudRecord* cloud;
};
struct SmallCactusWork {
    uint8_t mode;
    ObjectNode* model;
    const CollidingKind* kind;
};
struct CactusPieceWork {
    uint8_t mode;
    Vec3 velocity;
    uint16_t timer;
    float alpha;
};
struct BigCactusWork {
    uint8_t mode;
    ObjectNode* model;
    const CollidingKind* kind;
    int32_t basePitch;
    int32_t swayPhase;
    int32_t swayAmplitude;
};
struct SandCloudWork {
    uint8_t mode;
    uint8_t frame;
    uint8_t frameCount;
    uint8_t frameDelay;
    float alpha;
    const SandCloudRecord* cloud;
    const uint8_t* doneFlag;
};

// Pillar modes.
constexpr uint8_t kPillarWaiting = 0, kPillarMoving = 1, kPillarDone = 2;
constexpr float kPillarWakeRadius = 800.0f;
constexpr float kPillarStep = 2.0f;
constexpr uint8_t kSandFrogTouched = 3;
constexpr int32_t kSandFrogHiddenFlag = StoryFlag::TorvyClearedDunmarro;
constexpr int32_t kCactusPieces = 5;
constexpr int32_t kCactusSway = 5461;
constexpr int32_t kCactusSwayStep = 910, kCactusSwayDecay = 18;

// Drawing and collision size from the third parameter.
float SandObjectSize(float scaleZ);

void BigCactusAMain(Task* task);
void BigCactusBMain(Task* task);
void BigCactusCMain(Task* task);
void SmallCactusAMain(Task* task);
void SmallCactusBMain(Task* task);
void SandRockMain(Task* task);
void RockyHeadMain(Task* task);
void PillarSMain(Task* task);
void PillarMMain(Task* task);
void PillarLMain(Task* task);
void SnakeStatueMain(Task* task);
void SandJumpExec(Task* task);
void SandGateMain(Task* task);
void SandFrogExec(Task* task);
void DrawSandFrog(Task* task);

void SandGateInit(Task* task, void* kind);
void SandGateExec(Task* task);
void DrawSandGate(Task* task);
void SandRockInit(Task* task, void* kind);
void SandRockExec(Task* task);
void DrawSandRock(Task* task);
void SandRockDestroy(Task* task);
void SetPillarPosition(Task* task, const Vec3* pivot, float distance);
void PillarInit(Task* task, void* kind);
void PillarExec(Task* task);
void DrawPillar(Task* task);
// Releases the pillar's dynamic collision.
void ReleasePillar(Task* task);
void CactusInit(Task* task, void* kind);
void SmallCactusExec(Task* task);
void DrawCactus(Task* task);
void CactusPieceInit(Task* task, void* argument);
void CactusPieceExec(Task* task);
void DrawCactusPiece(Task* task);
void BigCactusInit(Task* task, void* kind);
void BigCactusExec(Task* task);
int32_t GetCactusSwayAmplitude(int32_t current);
void SandCloudInit(Task* task, void* argument);
void SandCloudExec(Task* task);
void DrawSandCloud(Task* task);
// A sand cloud ring as the owner's child; null when it could not be made.
Task* CreateSandCloud(Task* owner, const SandCloudArgs* args);
