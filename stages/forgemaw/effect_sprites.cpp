#include "stages/forgemaw/effect_sprites.h"

#include "core/draw/sprites.h"
#include "core/draw/stand_in_models.h"
#include "stages/forgemaw/forgemaw.h"

namespace {

// Puffs are grey smoke over the stand-ins' white texture; the flashes are
// the effect sheet's own pictures, added over what lies behind them.
SpriteGroupDef puffDef = {nullptr, nullptr, 0, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha};
SpriteGroupDef effectDef = {nullptr, nullptr, 0, BlendFactor::SrcAlpha, BlendFactor::One};

// A flash's frame counter, kept beside the pool's own fields.
float& FlashCounter(SpriteNode* sprite) { return sprite->userFloats[0]; }

SpriteGroupListEntry* const groups[] = {&FactoryPuffGroup, &ForgemawEffectGroup, nullptr};

} // namespace

SpriteGroupListEntry FactoryPuffGroup = {&puffDef, 0, nullptr, nullptr};
SpriteGroupListEntry ForgemawEffectGroup = {&effectDef, 0, nullptr, nullptr};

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

void BuildForgemawSpriteGroups() {
    puffDef.texlist = stand_in::NoTextures();
    puffDef.frames = stand_in::Frames(32, kShardSpriteFrames);
    effectDef.texlist = &ForgemawEffectTexList;
    effectDef.frames = stand_in::NumberedFrames(32, kEffectSheetFrames);
}
