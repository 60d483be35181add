#pragma once
// The sand a board throws up: sprites of the stage's sand-spray group that
// play the eight spray frames once while they drift, slow and fall.
#include <cstdint>

struct SpriteFxParams;
struct SpriteGroup;
struct SpriteGroupListEntry;
struct SpriteNode;

// The board fills one and spawns from it; each sprite keeps reading it.
using SandSprayEmitter = SpriteFxParams;

constexpr int32_t kSandSprayFrames = 8;

// The level's sprite groups (the sand spray), null-terminated.
extern SpriteGroupListEntry* const DunmarroSpriteGroups[];

void SpawnSandSpray(const SandSprayEmitter* emitter);
void SandSprayExec(SpriteNode* sprite, SpriteGroup* group);
// The frame counter and the emitter a spray sprite keeps.
float SandSprayFrameCounter(const SpriteNode* sprite);
