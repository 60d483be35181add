#pragma once
// The pooled effect sprites of the stage groups: puffs, smoke, dust, sparks
// and flashes. Each spawner takes a node from its group, fills everything
// its update reads and leaves the rest to the update, which the sprite pool
// runs once per pass.
#include <cstdint>

#include "core/draw/sprites.h"

struct Task;

// A particle description; callers keep FromDesc records static, since the
// sprites read them for as long as they live.
struct SpriteFxParams {
    float size;
    float growth;
    float frameStep;
    float drag;
    float gravity;
    Vec3 position;
    Vec3 velocity;
    float a, r, g, b;
};

enum SpriteFxGroupId : int {
    kFxSpin, kFxSpinB, kFxTumble, kFxRise, kFxSpread, kFxStatic, kFxTumbleG, kFxFlash, kFxRiseJ, kFxFlat,
    kFxGroupCount
};

// Handles written when the stage creates its sprite groups.
extern SpriteGroupListEntry SpriteFxGroupEntries[kFxGroupCount];
// Frames of each group's animation. Exported for tests.
extern const int32_t SpriteFxFrameCounts[kFxGroupCount];

// Registers the start-up binding of the groups' texture lists and frames.
void RegisterSpriteFxBinding();
void BindSpriteFxStandIns();

// The per-node fields the pool's node has no room for.
float& SpriteFrameCounter(SpriteNode* node);
const SpriteFxParams*& SpriteParams(SpriteNode* node);
int32_t& SpriteSpinSpeed(SpriteNode* node);
Vec3& SpriteVelocity(SpriteNode* node);

void SpawnSpriteFxSpin(const Vec3* position, const Vec3* velocity, float size);
// A spinning sprite pulled `distance` toward the camera (when the camera is
// farther away than that), so it shows in front of the object that makes it.
void SpawnSpriteFxTowardCamera(const Vec3* position, const Vec3* velocity, float size, float distance);
// A sparkle at a point of the object (turned by its yaw), rising slowly and
// pulled 20 units toward the camera.
void SpawnObjectSparkle(Task* task, const Vec3* localPoint, float size);
void SpawnSpriteFxSpinFromDesc(const SpriteFxParams* p);
void SpawnSpriteFxSpinB(const SpriteFxParams* p);
void SpawnSpriteFxTumble(const Vec3* position, const Vec3* velocity, float size);
void SpawnSpriteFxTumbleFromDesc(const SpriteFxParams* p);
void SpawnSpriteFxRise(const Vec3* position, const Vec3* velocity, float scale);
void SpawnSpriteFxRiseFromDesc(const SpriteFxParams* p);
void SpawnSpriteFxSpread(const Vec3* position, const Vec3* velocity, float scale, int32_t spinRange);
void SpawnSpriteFxStatic(const Vec3* position, float size);
void SpawnSpriteFxTumbleG(const Vec3* position, const Vec3* velocity, float size);
void SpawnSpriteFxTumbleGFromDesc(const SpriteFxParams* p);
void SpawnSpriteFxJ(uint32_t unused, float scale);
void SpawnSpriteFxJFromDesc(const SpriteFxParams* p);
void SpawnExplosionFlash(const Vec3* position, float size);
SpriteNode* SpawnSpriteFxFlat(const Vec3* position, float size);
// A static sprite at a random point of a cube about the point, whose edge and
// size swell with the sine of the owner's pulse angle.
void SpawnBossSpark(const Vec3* point, int32_t angle);

void SpriteFxSpinUpdate(SpriteNode* node, SpriteGroup* group);
void SpriteFxTumbleUpdate(SpriteNode* node, SpriteGroup* group);
void SpriteFxRiseUpdate(SpriteNode* node, SpriteGroup* group);
void SpriteFxSpreadUpdate(SpriteNode* node, SpriteGroup* group);
void SpriteFxStaticUpdate(SpriteNode* node, SpriteGroup* group);
void SpriteFxTumbleGUpdate(SpriteNode* node, SpriteGroup* group);
void SpriteFxJUpdate(SpriteNode* node, SpriteGroup* group);
void SpriteFxFlashUpdate(SpriteNode* node, SpriteGroup* group);
void SpriteFxGrowUpdate(SpriteNode* node, SpriteGroup* group);
void SpriteFlatFrameUpdate(SpriteNode* node, SpriteGroup* group);
