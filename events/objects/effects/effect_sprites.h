#pragma once
// The scenes' pooled sprites: single sparks and the missile's exhaust puffs.
// Each kind has a sprite group of its own in the stage's group list, made the
// first time a scene spawns one; nodes end themselves with their animation,
// and the runtime takes every one back when a scene ends or is skipped.
#include <cstdint>

#include "platform/kv/math.h"

struct SpriteGroup;
struct SpriteNode;

constexpr float kSparkFrameStep = 0.01f;
constexpr float kSmokePhaseStep = 0.4f;
constexpr float kSmokeGrowth = 0.01f;

// One spark at `position` moving by `velocity`, its size multiplied by
// `sizeFactor` every frame; dropped when the pool is empty.
void EV_SpawnSparkParticle(const Vec3* position, const Vec3* velocity, float size, float sizeFactor);

// One exhaust puff at `at` moving along `direction`, of size `size`, at a
// random phase of its animation.
void SpawnMissileSmokePuff(const Vec3& at, const Vec3& direction, float size);

// The groups (null until a scene spawns one of the kind), for the tests.
SpriteGroup* SparkSpriteGroup();
SpriteGroup* SmokeSpriteGroup();
