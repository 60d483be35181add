/*
 * Spawns sand sprites from an emitter and moves them until their frames run out. SpawnSandSpray
 * takes a node from the group's pool and gives it a start; SandSprayExec then steps it on each
 * call, reading the emitter again for drag, gravity and growth. The frame counter and the emitter
 * pointer sit in arrays beside the pool, found through the node's index.
 */
#include "stages/dunmarro/sand_spray.h"

#include "core/draw/sprites.h"
#include "core/game_random.h"
#include "objects/effects/sprite_spawners.h"
#include "stages/dunmarro/dunmarro.h"

namespace {

// "snabop01" .. "snabop08", centred.
constexpr SpriteFrame Frame(int16_t n) { return {32, 32, 16, 16, 0, 0, 255, 255, n, 0}; }
constexpr SpriteFrame kSprayFrames[kSandSprayFrames] = {Frame(0), Frame(1), Frame(2), Frame(3),
                                                        Frame(4), Frame(5), Frame(6), Frame(7)};
SpriteGroupDef SprayGroupDef = {nullptr, kSprayFrames, 0, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha};

// The list is read from DunmarroSky when the group is bound, so the stage data must have set its
// effects by then.
void BindSprayTexlist(SpriteGroup* group) {
    SprayGroupDef.texlist = DunmarroSky.effects;
    (void)group;
}

SpriteGroupListEntry SprayGroup = {&SprayGroupDef, 0, BindSprayTexlist, nullptr};

// What each node keeps beside the pool's own fields.
float FrameCounters[kSpritePoolSize];
const SandSprayEmitter* Emitters[kSpritePoolSize];

uint32_t IndexOf(const SpriteNode* node) { return static_cast<uint32_t>(node - SpritePool) % kSpritePoolSize; }
// The node's three user floats carry its velocity.
Vec3 Velocity(const SpriteNode* node) { return {node->userFloats[0], node->userFloats[1], node->userFloats[2]}; }
void SetVelocity(SpriteNode* node, const Vec3& v) {
    node->userFloats[0] = v.x;
    node->userFloats[1] = v.y;
    node->userFloats[2] = v.z;
}

} // namespace

SpriteGroupListEntry* const DunmarroSpriteGroups[] = {&SprayGroup, nullptr};

float SandSprayFrameCounter(const SpriteNode* sprite) { return FrameCounters[IndexOf(sprite)]; }

void SpawnSandSpray(const SandSprayEmitter* emitter) {
    if (emitter == nullptr || SprayGroup.group == nullptr) return;
    SpriteNode* n = AllocSprite(SprayGroup.group, SandSprayExec);
    if (n == nullptr) return;
    const uint32_t i = IndexOf(n);
    n->angle = 4096 + static_cast<int32_t>(Random01() * 4096.0f);
    // A random start between 0 and 4 keeps sprites born together out of step. From 3.5 with a step
    // of 0.5, nine calls show a frame and the tenth resets the sprite.
    FrameCounters[i] = Random01() * 4.0f;
    // Only the pointer is kept, so the emitter must outlive its sprites, and a change to it
    // reaches those in flight.
    Emitters[i] = emitter;
    n->scale = emitter->size;
    n->position = emitter->position;
    SetVelocity(n, emitter->velocity);
    n->color = {emitter->a, emitter->r, emitter->g, emitter->b};
    n->frame = static_cast<int16_t>(FrameCounters[i]);
}

void SandSprayExec(SpriteNode* sprite, SpriteGroup*) {
    const uint32_t i = IndexOf(sprite);
    const SandSprayEmitter* e = Emitters[i];
    const auto frame = static_cast<int32_t>(FrameCounters[i]);
    if (frame >= kSandSprayFrames || e == nullptr) {
        sprite->frame = kSandSprayFrames - 1;
        ResetSprite(sprite);
        return;
    }
    sprite->frame = static_cast<int16_t>(frame);
    FrameCounters[i] += e->frameStep;
    sprite->scale += e->growth;
    Vec3 v = Velocity(sprite);
    v.x *= 1.0f - e->drag;
    v.z *= 1.0f - e->drag;
    // Gravity is added after the drag, so this pass's pull counts in full, and the position then
    // moves by the new velocity.
    v.y = v.y * (1.0f - e->drag) + e->gravity;
    SetVelocity(sprite, v);
    sprite->position.x += v.x;
    sprite->position.y += v.y;
    sprite->position.z += v.z;
}
