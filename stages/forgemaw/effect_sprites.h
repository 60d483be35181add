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
extern SpriteGroupListEntry DrumSmokeGroup;

// A burst drum's smoke: sixteen frames, a frame every 2.5 passes.
constexpr int32_t kDrumSmokeFrames = 16;
constexpr uint16_t kDrumSmokeTenthsPerPass = 4; // the frame value grows 0.4 a pass
constexpr float kDrumSmokeKeep = 0.95f;         // of its speed, each pass

// The effect sheet's pictures, one a frame; a flash ends after the last.
constexpr int32_t kEffectSheetFrames = 6;
constexpr float kEffectSheetFrameStep = 0.5f;

// The stage's sprite groups, listed for the level: puffs, flashes and the
// drums' smoke.
SpriteGroupListEntry* const* ForgemawSpriteGroups();

// The puff reads its drift (growth, frame step, drag, lift) from the record
// as long as it lives: the record must outlive it (a static one, each spawn
// writing its place and speed first).
SpriteNode* SpawnFactoryPuff(const FactoryPuffDesc* desc);
SpriteNode* SpawnEffectSheetSprite(const Vec3* point, float size);
void EffectSheetSpriteUpdate(SpriteNode* sprite, SpriteGroup* group);
// One puff of a burst drum's smoke at the point, thrown out and up a little.
SpriteNode* SpawnDrumSmoke(const Vec3& at);
void DrumSmokeUpdate(SpriteNode* sprite, SpriteGroup* group);
// A smoke puff's speed and its frame value in tenths.
Vec3 DrumSmokeVelocity(const SpriteNode* sprite);
uint16_t DrumSmokeTenths(const SpriteNode* sprite);

// The group definitions' frames and texture lists (at the stage's binding).
void BuildForgemawSpriteGroups();
