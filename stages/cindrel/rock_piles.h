#pragma once
// The two rock piles near the top of act 0's first climb: pieces the player
// stands on until the pile bursts and throws him on to a landing point,
// with the smoke and the flying debris of the burst.
#include <cstdint>

#include "platform/kv/math.h"

struct ObjectNode;
struct Task;
struct TaskWork;

// One point the pile puffs smoke from; its counter runs a 102-pass cycle.
struct RockSmokePoint {
    Vec3 point;
    uint16_t startPhase;
    uint16_t counter;
};

// The piles' pieces and the debris; null until the stage data is bound.
struct CindrelPileModels {
    ObjectNode* pileA[9]; // null-terminated
    ObjectNode* pileB;    // its pieces chained through their siblings
    ObjectNode* debris;
};
extern CindrelPileModels CindrelPiles;

constexpr Vec3 kRockPileCentre{-573.0f, 1134.0f, 0.0f};
constexpr Vec3 kRockPileLandingA{-931.0f, 856.0f, -933.0f};
constexpr Vec3 kRockPileLandingB{-800.0f, 1120.0f, -125.0f};
constexpr int32_t kRockPileBurstSound = 128;
// Pile flags: a piece felt player 0 this pass; the pile burst.
constexpr uint16_t kPileStoodOn = 0x0100, kPileBurst = 0x0200;
constexpr uint16_t kPileStandPasses = 20; // the burst comes on the pass after this many

extern RockSmokePoint RockSmokeA[4], RockSmokeB[5];

// The piece's motion block.
struct RockPieceMotion {
    Vec3 velocity;
    Vec3 centre; // the model's centre in the world
    float radius;
};
// The debris' motion block.
struct RockDebrisMotion {
    Vec3 velocity;
    int32_t spinX, spinZ;
};

void CreateCindrelRockPiles();
void RockPileAExec(Task* task);
void RockPileBExec(Task* task);
void RockPilePieceExec(Task* task);
void DrawRockPilePiece(Task* task);
void RockDebrisExec(Task* task);
// A small rock at the task's place, turned about z then x by its rotation
// and scaled by its scale x: the burst's debris and the vent's rocks.
void DrawTumblingRock(const TaskWork* tw, ObjectNode* tree);

// The velocity that throws a player at `from` to `target` under gravity g,
// 5 units a pass horizontally; variant A takes the fall limit when he is
// above the target.
Vec3 LaunchVelocity(const Vec3& from, const Vec3& target, float gravity, float fallLimit, bool variantA);
void LaunchPlayerToPoint(float x, float y, float z, bool variantA);
Task* SpawnRockDebris(const Vec3& position, const Vec3& velocity, float size);
void RockSmokePuffs(RockSmokePoint* records, int count);
void RockBurst(const RockSmokePoint* records, int count);
