/*
 * Spawns and steps the factory's short-lived sprites. Puffs are handed on to the shared shard
 * code, while flashes and drum smoke work alike: a spawn function takes a sprite from its group
 * and sets its starting state, and the update function passed to AllocSprite then picks the frame,
 * steps a counter kept in the sprite and resets it past the last frame. BuildForgemawSpriteGroups
 * must first give the group definitions their frames and texture lists.
 */
#include "stages/forgemaw/effect_sprites.h"

#include "core/draw/sprites.h"
#include "core/draw/stand_in_models.h"
#include "core/game_random.h"
#include "stages/forgemaw/forgemaw.h"

namespace {

// Puffs are grey smoke over the stand-ins' white texture; the flashes are
// the effect sheet's own pictures, added over what lies behind them.
SpriteGroupDef puffDef = {nullptr, nullptr, 0, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha};
SpriteGroupDef effectDef = {nullptr, nullptr, 0, BlendFactor::SrcAlpha, BlendFactor::One};
SpriteGroupDef smokeDef = {nullptr, nullptr, 0, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha};

// A flash's frame counter, kept beside the pool's own fields.
float& FlashCounter(SpriteNode* sprite) { return sprite->userFloats[0]; }

// A smoke puff's frame value, kept in tenths: it grows by 0.4 a pass.
uint16_t& SmokeTenths(SpriteNode* sprite) { return sprite->userHalf; }

// The list ends in nullptr because it is handed out without a count.
SpriteGroupListEntry* const groups[] = {&FactoryPuffGroup, &ForgemawEffectGroup, &DrumSmokeGroup, nullptr};

} // namespace

SpriteGroupListEntry FactoryPuffGroup = {&puffDef, 0, nullptr, nullptr};
SpriteGroupListEntry ForgemawEffectGroup = {&effectDef, 0, nullptr, nullptr};
SpriteGroupListEntry DrumSmokeGroup = {&smokeDef, 0, nullptr, nullptr};

SpriteGroupListEntry* const* ForgemawSpriteGroups() { return groups; }

SpriteNode* SpawnFactoryPuff(const FactoryPuffDesc* desc) {
    return SpawnShardSpriteInGroup(FactoryPuffGroup.group, desc);
}

SpriteNode* SpawnEffectSheetSprite(const Vec3* point, float size) {
    if (ForgemawEffectGroup.group == nullptr || point == nullptr) return nullptr;
    SpriteNode* n = AllocSprite(ForgemawEffectGroup.group, EffectSheetSpriteUpdate);
    if (n == nullptr) return nullptr;
    n->position = *point;
    n->scale = size;
    n->frame = 0;
    n->angle = 0;
    n->color = {1.0f, 1.0f, 1.0f, 1.0f};
    FlashCounter(n) = 0.0f;
    return n;
}

// The frame is picked before the counter steps, so each picture lasts two passes: 0 and 0.5 show
// frame 0, 5 and 5.5 show frame 5, and at 6 the thirteenth pass ends the flash.
void EffectSheetSpriteUpdate(SpriteNode* sprite, SpriteGroup*) {
    const auto frame = static_cast<int32_t>(FlashCounter(sprite));
    if (frame >= kEffectSheetFrames) {
        sprite->frame = kEffectSheetFrames - 1;
        ResetSprite(sprite);
        return;
    }
    sprite->frame = static_cast<int16_t>(frame);
    FlashCounter(sprite) += kEffectSheetFrameStep;
}

SpriteNode* SpawnDrumSmoke(const Vec3& at) {
    if (DrumSmokeGroup.group == nullptr) return nullptr;
    SpriteNode* n = AllocSprite(DrumSmokeGroup.group, DrumSmokeUpdate);
    if (n == nullptr) return nullptr;
    n->position = at;
    // With Random01 between 0 and 1, the sideways speeds lie between -2 and 2 and the rise between
    // 1 and 3.
    n->userVector = {(Random01() - 0.5f) * 4.0f, 2.0f * Random01() + 1.0f, (Random01() - 0.5f) * 4.0f};
    SmokeTenths(n) = 0;
    n->frame = 0;
    n->scale = 0.3f + 0.1f * Random01();
    n->angle = static_cast<int32_t>(Random01() * 65536.0f);
    n->color = {0.8f, 1.0f, 1.0f, 1.0f};
    return n;
}

// Counting in tenths keeps the 0.4 step exact: 0, 4 and 8 show frame 0, 12 and 16 show frame 1,
// and 160, reached after forty passes, ends the puff.
void DrumSmokeUpdate(SpriteNode* sprite, SpriteGroup*) {
    const int32_t shown = SmokeTenths(sprite) / 10;
    if (shown >= kDrumSmokeFrames) {
        sprite->frame = kDrumSmokeFrames - 1;
        ResetSprite(sprite);
        return;
    }
    sprite->frame = static_cast<int16_t>(shown);
    SmokeTenths(sprite) = static_cast<uint16_t>(SmokeTenths(sprite) + kDrumSmokeTenthsPerPass);
    // The speed is cut before it is used, so a puff rising at 2 moves 1.9 on its first pass.
    Vec3& v = sprite->userVector;
    v = {v.x * kDrumSmokeKeep, v.y * kDrumSmokeKeep, v.z * kDrumSmokeKeep};
    sprite->position = {sprite->position.x + v.x, sprite->position.y + v.y, sprite->position.z + v.z};
}

Vec3 DrumSmokeVelocity(const SpriteNode* sprite) { return sprite->userVector; }
uint16_t DrumSmokeTenths(const SpriteNode* sprite) { return sprite->userHalf; }

void BuildForgemawSpriteGroups() {
    puffDef.texlist = stand_in::NoTextures();
    puffDef.frames = stand_in::Frames(32, kShardSpriteFrames);
    effectDef.texlist = &ForgemawEffectTexList;
    effectDef.frames = stand_in::NumberedFrames(32, kEffectSheetFrames);
    smokeDef.texlist = stand_in::NoTextures();
    smokeDef.frames = stand_in::Frames(32, kDrumSmokeFrames);
}
