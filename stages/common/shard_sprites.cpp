/*
 * Keeps a frame counter and a record pointer for each pool sprite in two arrays parallel to
 * SpritePool, indexed by the node's place in the pool. Spawning fills the node and both slots from
 * a record; the update then steps the counter, slows and moves the sprite, and resets it once the
 * counter reaches 8 or its record is gone.
 */
#include "stages/common/shard_sprites.h"

#include "core/draw/sprites.h"
#include "core/game_random.h"

namespace {

// Eight frames of the shard picture, centred.
constexpr SpriteFrame Frame(int16_t n) { return {32, 32, 16, 16, 0, 0, 255, 255, n, 0}; }
constexpr SpriteFrame kShardFrames[kShardSpriteFrames] = {Frame(0), Frame(1), Frame(2), Frame(3),
                                                          Frame(4), Frame(5), Frame(6), Frame(7)};
SpriteGroupDef ShardGroupDef = {nullptr, kShardFrames, 0, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha};

float FrameCounters[kSpritePoolSize];
const ShardSpriteRecord* Records[kSpritePoolSize];

uint32_t IndexOf(const SpriteNode* node) { return static_cast<uint32_t>(node - SpritePool) % kSpritePoolSize; }

} // namespace

SpriteGroupListEntry ShardSpriteGroup = {&ShardGroupDef, 0, nullptr, nullptr};

void SetShardSpriteTexlist(TexList* texlist) { ShardGroupDef.texlist = texlist; }

SpriteNode* SpawnShardSprite(const ShardSpriteRecord* record) {
    return SpawnShardSpriteInGroup(ShardSpriteGroup.group, record);
}

SpriteNode* SpawnShardSpriteInGroup(SpriteGroup* group, const ShardSpriteRecord* record) {
    if (group == nullptr || record == nullptr) return nullptr;
    SpriteNode* n = AllocSprite(group, ShardSpriteUpdate);
    if (n == nullptr) return nullptr;
    const uint32_t i = IndexOf(n);
    n->position = record->position;
    n->userVector = record->velocity;
    n->scale = record->size * 0.15f;
    // The start lies among the first four frames, so shards of one burst play out of step. At a
    // frame step of 0.05 a start at 0 lasts about 160 passes, a start at 3 about 100.
    FrameCounters[i] = Random01() * 4.0f;
    n->frame = static_cast<int16_t>(FrameCounters[i]);
    n->angle = 8192 - static_cast<int32_t>(Random01() * 4096.0f);
    n->color = {record->a, record->r, record->g, record->b};
    // Position and velocity were copied above, but the pointer stays in use: a later change to
    // growth, drag, rise or frame step reaches this sprite too.
    Records[i] = record;
    return n;
}

void ShardSpriteUpdate(SpriteNode* sprite, SpriteGroup*) {
    const uint32_t i = IndexOf(sprite);
    const ShardSpriteRecord* rec = Records[i];
    const auto frame = static_cast<int32_t>(FrameCounters[i]);
    if (frame >= kShardSpriteFrames || rec == nullptr) {
        sprite->frame = kShardSpriteFrames - 1;
        Records[i] = nullptr;
        ResetSprite(sprite);
        return;
    }
    sprite->frame = static_cast<int16_t>(frame);
    FrameCounters[i] += rec->frameStep;
    const float keep = 1.0f - rec->drag;
    Vec3& v = sprite->userVector;
    v.x *= keep;
    v.z *= keep;
    // With drag 0.03 and rise 0.005 the vertical speed settles near 0.005 / 0.03, about 0.167 per
    // pass, whatever it began with.
    v.y = v.y * keep + rec->rise;
    sprite->position.x += v.x;
    sprite->position.y += v.y;
    sprite->position.z += v.z;
    sprite->scale += rec->growth * 0.15f;
}

float ShardSpriteFrameCounter(const SpriteNode* sprite) { return FrameCounters[IndexOf(sprite)]; }
Vec3 ShardSpriteVelocity(const SpriteNode* sprite) { return sprite->userVector; }
const ShardSpriteRecord* ShardSpriteRecordOf(const SpriteNode* sprite) { return Records[IndexOf(sprite)]; }
