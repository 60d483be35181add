/*
 * Spawns and animates two kinds of pooled sprite, sparks and smoke puffs. A spawn call finds or
 * makes the group for its kind, takes a node from the pool and fills it in; the update function
 * given to AllocSprite then moves the node and resets it once its frame counter runs out. The
 * static group definitions tie this together: their addresses identify the groups, and each spawn
 * refreshes their textures and frames from EffectModelSlots.
 */
#include "events/objects/effects/effect_sprites.h"

#include <cstddef>

#include "core/draw/sprites.h"
#include "core/game_random.h"
#include "events/objects/effects/effect_models.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/kv/texture_manager.h"

namespace {

constexpr BlendFactor kBlendSourceAlpha = BlendFactor::SrcAlpha; //8;
constexpr BlendFactor kBlendOne = BlendFactor::One; //10;
constexpr BlendFactor kBlendInverseSourceAlpha = BlendFactor::InvSrcAlpha; //6;
constexpr float kSparkSpread = 1.02f;
constexpr float kSparkRiseKept = 0.98f;

// Sparks add their light to what is behind them, while smoke covers it by its alpha. The null
// textures and frames are filled in by GroupFor.
SpriteGroupDef SparkGroupDef{nullptr, nullptr, 0, kBlendSourceAlpha, kBlendOne};
SpriteGroupDef SmokeGroupDef{nullptr, nullptr, 0, kBlendSourceAlpha, kBlendInverseSourceAlpha};

// Each spark's size factor, by its node's place in the pool.
float SparkSizeFactors[kSpritePoolSize];

// The node must come from SpritePool, since its distance from the pool's start is the index.
float& SizeFactorOf(SpriteNode* node) { return SparkSizeFactors[static_cast<size_t>(node - SpritePool)]; }

SpriteGroup* FindGroup(const SpriteGroupDef* def) {
    for (SpriteGroup* g = FirstSpriteGroup(); g != nullptr; g = g->next)
        if (g->definition == def) return g;
    return nullptr;
}

// The group of a kind, made on its first spawn. A group lives in the game
// heap with the stage's own groups and goes with them, so it is looked up
// again every time rather than kept.
SpriteGroup* GroupFor(SpriteGroupDef& def, TexList* texlist, const SpriteFrame* frames) {
    // With either one unbound no group is made, and the spawn calls then do nothing.
    if (texlist == nullptr || frames == nullptr) return nullptr;
    def.texlist = texlist;
    def.frames = frames;
    SpriteGroup* g = FindGroup(&def);
    return g != nullptr ? g : CreateSpriteGroup(&def, 0);
}

int32_t TextureCount(const SpriteGroup* g) {
    const TexList* list = g->definition != nullptr ? g->definition->texlist : nullptr;
    return list != nullptr ? static_cast<int32_t>(list->count) : 0;
}

void SparkUpdate(SpriteNode* n, SpriteGroup* g) {
    const int32_t count = TextureCount(g);
    const auto frame = static_cast<int32_t>(SpriteFrameCounter(n));
    // The counter gains 0.01 an update, so each texture shows for about 100 updates and a list of
    // three lasts about 300. An empty list ends the spark on its first update.
    if (frame >= count) {
        n->frame = static_cast<int16_t>(count > 0 ? count - 1 : 0);
        ResetSprite(n);
        return;
    }
    n->frame = static_cast<int16_t>(frame);
    SpriteFrameCounter(n) += kSparkFrameStep;
    n->angle += SpriteSpinSpeed(n);
    Vec3& v = SpriteVelocity(n);
    // Sideways speed grows by 2% an update while vertical speed shrinks by 2%, so a spark starting
    // at 0.1 upwards rises less than 4.9 in all.
    v.x *= kSparkSpread;
    v.z *= kSparkSpread;
    v.y *= kSparkRiseKept;
    n->position = {n->position.x + v.x, n->position.y + v.y, n->position.z + v.z};
    n->scale *= SizeFactorOf(n);
}

void SmokeUpdate(SpriteNode* n, SpriteGroup*) {
    const int32_t last = EffectModelSlots.smokeFrameCount - 1;
    const auto frame = static_cast<int32_t>(SpriteFrameCounter(n));
    // Ends on reaching the last frame. With eight frames, a puff starting at phase 0 moves for 18
    // updates, as 18 * 0.4 = 7.2 is the first value past 7.
    if (frame >= last) {
        n->frame = static_cast<int16_t>(last > 0 ? last : 0);
        ResetSprite(n);
        return;
    }
    n->frame = static_cast<int16_t>(frame);
    SpriteFrameCounter(n) += kSmokePhaseStep;
    n->scale += kSmokeGrowth;
    const Vec3& v = SpriteVelocity(n);
    n->position = {n->position.x + v.x, n->position.y + v.y, n->position.z + v.z};
}

} // namespace

void EV_SpawnSparkParticle(const Vec3* position, const Vec3* velocity, float size, float sizeFactor) {
    if (position == nullptr || velocity == nullptr) return;
    const EventEffectModels& m = EffectModelSlots;
    SpriteGroup* g = GroupFor(SparkGroupDef, m.sparkTexlist, m.sparkFrames);
    SpriteNode* n = g != nullptr ? AllocSprite(g, SparkUpdate) : nullptr;
    if (n == nullptr) return;
    n->position = *position;
    SpriteVelocity(n) = *velocity;
    n->scale = size;
    SpriteFrameCounter(n) = 0.0f;
    n->frame = 0;
    // A full turn is 65536, so a random 0.25 gives 16384, a quarter turn. The spin below stays
    // within 455 either way, about 2.5 degrees an update.
    n->angle = static_cast<int32_t>(Random01() * 360.0f * 65536.0f / 360.0f);
    SpriteSpinSpeed(n) = static_cast<int32_t>(Random01() * 910.0f - 455.0f);
    n->color = {1.0f, 1.0f, 1.0f, 1.0f};
    // Set at every spawn, because the slot may still hold the factor of an earlier spark on the
    // same node.
    SizeFactorOf(n) = sizeFactor;
}

void SpawnMissileSmokePuff(const Vec3& at, const Vec3& direction, float size) {
    const EventEffectModels& m = EffectModelSlots;
    // Without frames, the random phase below would be multiplied by a negative number.
    if (m.smokeFrameCount < 1) return;
    SpriteGroup* g = GroupFor(SmokeGroupDef, m.smokeTexlist, m.smokeFrames);
    SpriteNode* n = g != nullptr ? AllocSprite(g, SmokeUpdate) : nullptr;
    if (n == nullptr) return;
    n->position = at;
    SpriteVelocity(n) = direction;
    n->scale = size;
    // A random starting phase also varies the life: the later a puff starts, the sooner it ends.
    SpriteFrameCounter(n) = Random01() * static_cast<float>(m.smokeFrameCount - 1);
    n->frame = static_cast<int16_t>(SpriteFrameCounter(n));
    n->angle = 0;
    n->color = {1.0f, 1.0f, 0.8f, 0.8f};
}

// These only look a group up and do not create one.
SpriteGroup* SparkSpriteGroup() { return FindGroup(&SparkGroupDef); }
SpriteGroup* SmokeSpriteGroup() { return FindGroup(&SmokeGroupDef); }
