#pragma once
// Act 0's breakable glass ("O BREAK GLASS") and breakable wall ("O BREAK
// KABE"): each bursts the first pass its switch flag (18, 19) is on,
// throwing its pieces out of its face, scraps and a ring of shards, and
// lets the villain's robot out; the glass is gone after, the wall leaves its
// broken shape standing.
#include <cstdint>

#include "platform/kv/math.h"
#include "stages/common/shard_sprites.h"

struct ObjectNode;
struct Task;
struct TaskWork;

// Their shapes; null until the stage data binds them.
struct SteamvaultBurstModels {
    ObjectNode* glass;
    ObjectNode* glassShape;
    ObjectNode* glassPieces; // the first piece; the others are its siblings
    ObjectNode* wall;
    ObjectNode* wallShape;
    ObjectNode* brokenWall;
    ObjectNode* brokenWallShape;
    ObjectNode* wallPieces;
};
extern SteamvaultBurstModels SteamvaultBursts;
// Each kind's shard record, the burst writing into it before each spawn.
extern ShardSpriteRecord GlassShardRecord, WallShardRecord;

constexpr int32_t kGlassSwitch = 18, kWallSwitch = 19;
constexpr int32_t kGlassBurstSound = 309, kWallBurstSound = 329;
constexpr int32_t kBurstRingShards = 16, kBurstScrapsPerPiece = 3;
constexpr float kBurstRangeSq = 250000.0f, kBurstPlayerReach = 148.0f;
constexpr uint32_t kBurstLandFlags = 0x20000000;
constexpr uint16_t kBurstPlayerNear = 0x0100;

// Modes: standing, the burst pass, burst.
constexpr int8_t kBurstStanding = 1, kBurstBursting = 2, kBurstDone = 3;

void BreakGlassMain(Task* task);
void BreakWallMain(Task* task);

// The pieces of a burst, each in the object's frame (its place and yaw),
// flying out along `out` of that frame: one per node of the tree and three
// scraps for each; a large piece's first landing spawns a shard from
// `shards` when it has one.
struct BurstPieces {
    const ObjectNode* tree;
    Vec3 out;
    ShardSpriteRecord* shards;
    bool late; // the large pieces draw through the deferred queue
};
void LaunchBurstPieces(Task* object, const BurstPieces& burst);
// The object's land node (in its work word B): a new one of the shape at
// its place, registered with `flags`; and moved with it.
void NewBurstNode(Task* task, const ObjectNode* shape, uint32_t flags);
void PlaceBurstNode(TaskWork* tw, const ObjectNode* shape);
// A point of the object's frame in the world.
Vec3 BurstPoint(const TaskWork* tw, Vec3 local);
