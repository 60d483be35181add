#pragma once
// Effects that run as tasks of their own: the shock ring, the hit burst, the
// barrier and invincibility displays, the sparkle, the explosion and its
// sparks, the spin-attack fans and the expanding dome. Each keeps its state
// in its TaskWork or a small block, draws itself and frees itself.
#include <cstdint>

#include "platform/kv/math.h"
#include "player/player_effects.h" // the effect bits of PlayerWork

struct Task;
struct TexList;
struct ObjectNode;
struct SpriteFrame;

constexpr int32_t kInvincibilityPasses = 1260; // 21 seconds
constexpr int32_t kBurstPieces = 6;
constexpr int32_t kBurstPieceLife = 10;
constexpr int32_t kBarrierShellLife = 30;
constexpr int32_t kInvincibleStarLife = 32;
constexpr int32_t kSparkLife = 16;
constexpr int32_t kExplosionSound = 25;
constexpr int32_t kBarrierSound = 6;

// Models, texture lists and sprites of the effects, from the common data;
// an effect whose model is missing draws nothing of it.
extern ObjectNode* ShockRingObject;
extern ObjectNode* BurstPieceObjects[2];
extern ObjectNode* BarrierShellObject;
constexpr int32_t kBarrierShellTextures = 16;

// Exported for tests.
extern TexList* ThunderSparkTexlist;

extern ObjectNode* InvincibleAuraObject;

// Exported for tests.
extern TexList* InvincibleStarTexlist;
extern const SpriteFrame* InvincibleStarFrames;

extern TexList* SparkleTexlist;
extern const SpriteFrame* SparkleFrames;
extern ObjectNode* DomeObject;

struct ShockRingParams {
    float growth;     // per pass
    uint32_t word;
    float limit;      // the size at which the ring starts to fade
};

// The caller's record of the expanding dome, copied whole.
struct TimedColliderParams {
    const Vec3* position;
    uint32_t flags;          // kDomeCopyPosition, kDomeFollow
    int32_t start, end;      // the pulse runs between them
    float pulseAmplitude;
    int32_t beamTurnLimit;
    int32_t growStart, growEnd;
    int32_t fadeStart, fadeEnd;
    float gain;              // size gained while growing
};
constexpr uint32_t kDomeCopyPosition = 0x1;
constexpr uint32_t kDomeFollow = 0x2;

struct TimedColliderBlock {
    int32_t counter;
    Vec3 position;
    int32_t pulseRate;
    int32_t pulseAngle;
    uint32_t word;
    float size;
    float sizeStep;
    float alpha;
    TimedColliderParams params;
};

Task* SpawnShockRing(const Vec3* position, const ShockRingParams* params, float startSize);
void ShockRingExec(Task* task);

// Made with the player's slot byte in spare byte B of its TaskWork.
void PlayerBurstEffectTask(Task* task);

// First execs of the power-up displays; spare byte B names the player slot.
void BarrierEffectTaskInit(Task* task);
void Barrier2EffectTaskInit(Task* task);
void InvincibleEffectTaskInit(Task* task);
void InvincibleEffectTaskExec(Task* task);

Task* SpawnSparkle(const Vec3* position, float size, float frameStep);
Task* CreateExplosionEffect(float x, float y, float z, float size);
Task* CreateExplosionEffectAt(Task* at, float size);
// Null while the pause menu is open.
Task* SpawnSpark(const Vec3* position, const Vec3* velocity);

// The spin-attack fans: P and the age in the small block, D at the
// position, B in the scale fields and C in the object word and work words
// A and B.
struct SpinFanWork {
    Vec3 p;
    uint32_t age;
};
void TorvySpinFanEffectA(Task* task);
void TorvySpinFanEffectB(Task* task);
// Creates fan A (variant 0) or B (variant 1) from its four points.
Task* CreateTorvySpinFan(int32_t variant, const Vec3* p, const Vec3* d, const Vec3* b, const Vec3* c);

Task* CreateTimedColliderEffect(const TimedColliderParams* params);
TimedColliderBlock* GetTimedCollider(Task* task);
void RunTimedCollider(Task* task);
void DrawTimedCollider(Task* task);
// Advances the pulse; with a positive swing a glow beam leaves the dome.
void AdvanceBossPulse(TimedColliderBlock* block);

void SetStingraxFog();
