#pragma once
// The giant icicle in its shaft: once the third jump panel of its area is
// lit, eleven smaller ice pieces break off one by one with dust, fall and
// bounce, then the giant icicle itself drops, hits bottom with a ring of
// dust and shakes the camera; afterwards it can be stood on. The first one
// spawned drives the stage's shared state (the snow door waits for it).
#include <cstdint>

#include "platform/kv/math.h"
#include "platform/kv/model.h"

struct Task;
struct ObjectNode;
struct SpriteFxParams;
struct SpriteGroup;
struct SpriteGroupListEntry;
struct SpriteNode;
struct SpriteFrame;
struct TexList;

constexpr int kIciclePieces = 11;
constexpr float kGiantIcicleRangeSq = 4000000.0f;
constexpr float kIcicleStartHeight = -149.19f;
constexpr float kIcicleBaseOffset = 340.1044f - 826.0f;
constexpr float kIcicleFall = 0.8f, kIcicleBounce = 0.4f;
constexpr int32_t kIcicleShakeTurn = 2002;
constexpr uint16_t kIcicleShakeAfter = 200;
constexpr int32_t kIcicleLandSound = 210, kIcicleRumbleSound = 212;
constexpr int32_t kIcicleTriggerPanel = 3;

enum IcicleFallState : uint8_t { kIcicleWait = 0, kIcicleFalling = 1, kIcicleBouncing = 2, kIcicleResting = 3 };

struct IciclePiece {
    int32_t delay;
    float floor;
    float speed;
    int32_t spin;
    int32_t spinSpeed;
    uint8_t state;
    int32_t rotation;
    Vec3 position;
};

// The icicle's block on the game heap.
struct IcicleBlock {
    float shakeSpeed, shakeOffset;
    int32_t shakeAngle;
    float mainSpeed, mainHeight, mainFloor, mainRest;
    int32_t mainDelay;
    uint8_t mainState;
    IciclePiece pieces[kIciclePieces];
    // Private copies of the glow: it changes its material alone.
    ObjectNode glowNode;
    Model glowModel;
    ModelMaterial glowMaterial;
    uint8_t triggered;
    uint8_t sequence;
};

struct GiantIcicleModelSet {
    ObjectNode* shaft;
    ObjectNode* icicle;   // the main icicle, also its land
    ObjectNode* piece;
    ObjectNode* glow;
};
extern GiantIcicleModelSet GiantIcicleModels;

// The stage's giant icicle, the first one spawned; null when none.
extern Task* GiantIcicleTask;

void GiantIcicleMain(Task* task);
void InitGiantIcicle(Task* task);
void ResetGiantIcicle(Task* task, IcicleBlock* block);
void GiantIcicleExec(Task* task);
void UpdateGiantIcicleNode(Task* task);
void DrawGiantIcicle(Task* task);
void GiantIcicleDestructor(Task* task);
IcicleBlock* GiantIcicleBlockOf(const Task* task);

// The stage's sprite groups (the icicle's dust), and the dust's picture.
extern SpriteGroupListEntry* const GlacimorSpriteGroups[];
extern TexList* IcicleDustTexlist;
extern const SpriteFrame* IcicleDustFrames;

// A puff of dust falls, slows and grows through its frames, faster once it
// has sunk past its lifetime height, then fades.
void IcicleDustUpdate(SpriteNode* node, SpriteGroup* group);
void SpawnIcicleDust(const SpriteFxParams* description, const Vec3* velocity, const Vec3* position, float lifetime);
void SpawnDustRing(const Task* task, const Vec3* point, float radius, int32_t count, float scale);
void SpawnDustRingLarge(const Task* task, const Vec3* point, float radius, int32_t count, float scale);
