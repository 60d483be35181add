#pragma once
// Shard sprites: small pieces of glass or grit that burst out of a broken
// object, drift, slow and rise a little while they play eight frames, then
// go back to the pool. The storage plant's glass and wall burst into them
// from their stage's shard group; the factory's drum puffs ride the same
// update in a group of their own.
#include <cstdint>

#include "platform/kv/math.h"

struct SpriteGroup;
struct SpriteGroupListEntry;
struct SpriteNode;

// One per object kind: the burst writes where and how fast, then spawns
// from it. Every sprite keeps reading its record's growth, frame step,
// drag and rise, so the record lives as long as its kind.
struct ShardSpriteRecord {
    float size;      // 1.0 unless a burst writes its own
    float growth;    // scale added per pass (x 0.15)
    float frameStep; // frame counter added per pass
    float drag;      // share of the speed lost per pass
    float rise;      // added to the vertical speed per pass
    Vec3 position;
    Vec3 velocity;
    float a, r, g, b;
};
static_assert(sizeof(ShardSpriteRecord) == 15 * 4);

// The record a kind starts from: size 1, growth 0.038, frame step 0.05,
// drag 0.03, rise 0.005, white.
constexpr ShardSpriteRecord kShardSpriteDefaults{1.0f, 0.038f, 0.05f, 0.03f, 0.005f,
                                                 {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f},
                                                 1.0f, 1.0f, 1.0f, 1.0f};

constexpr int32_t kShardSpriteFrames = 8;

// The stage's shard group: a level that bursts shards lists it among its
// sprite groups and names the texture list its frames come from.
extern SpriteGroupListEntry ShardSpriteGroup;
void SetShardSpriteTexlist(struct TexList* texlist);

// A sprite from the shard group; nothing when the group or the pool has none.
SpriteNode* SpawnShardSprite(const ShardSpriteRecord* record);
// The same into another group that moves its sprites the shards' way.
SpriteNode* SpawnShardSpriteInGroup(SpriteGroup* group, const ShardSpriteRecord* record);
void ShardSpriteUpdate(SpriteNode* sprite, SpriteGroup* group);

// What a shard sprite keeps beside the pool's own fields.
float ShardSpriteFrameCounter(const SpriteNode* sprite);
Vec3 ShardSpriteVelocity(const SpriteNode* sprite);
const ShardSpriteRecord* ShardSpriteRecordOf(const SpriteNode* sprite);
