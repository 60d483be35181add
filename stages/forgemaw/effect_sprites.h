#pragma once
// The factory's two sprite groups: the smoke puffs its drums, capsules,
// doors and machines give off (they drift, slow and rise the way shards do)
// and the hit flashes of its targets, which play the six pictures of the
// stage's effect sheet once and end.
#include <cstdint>

#include "platform/kv/math.h"
#include "stages/common/shard_sprites.h"

struct SpriteGroupListEntry;
struct SpriteNode;

// A puff is described as a shard is: size, growth, frame step, drag, lift,
// place, speed and colour.
using FactoryPuffDesc = ShardSpriteRecord;

extern SpriteGroupListEntry FactoryPuffGroup;
extern SpriteGroupListEntry ForgemawEffectGroup;

// The effect sheet's pictures, one a frame; a flash ends after the last.
constexpr int32_t kEffectSheetFrames = 6;
constexpr float kEffectSheetFrameStep = 0.5f;

// The stage's sprite groups, listed for the level: puffs and flashes.
SpriteGroupListEntry* const* ForgemawSpriteGroups();

SpriteNode* SpawnFactoryPuff(const FactoryPuffDesc* desc);
SpriteNode* SpawnEffectSheetSprite(const Vec3* point, float size);
void EffectSheetSpriteUpdate(SpriteNode* sprite, SpriteGroup* group);

// The group definitions' frames and texture lists (at the stage's binding).
void BuildForgemawSpriteGroups();
