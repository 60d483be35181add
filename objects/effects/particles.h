#pragma once
// Keyed sprite animations (a frame table of textures, sizes, centres, start
// times and colours) and the particle groups that play many of them under
// drag and gravity.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TexList;

constexpr int16_t kAnimEndHold = -1;
constexpr int16_t kAnimLoop = -2;

// Frame flags.
constexpr uint16_t kSpriteFrameSizeFromTexture = 1;
constexpr uint16_t kSpriteFrameCentred = 2;
constexpr uint16_t kSpriteFrameAdditive = 4;

struct SpriteAnimFrame {
    int16_t texture;        // negative: kAnimEndHold or kAnimLoop marker
    uint16_t flags;         // 1 size from texture, 2 centred, 4 additive
    uint32_t textureId;     // a kAnimLoop marker keeps its play count here
    float width, height;
    float centreX, centreY;
    float start;
    float a, r, g, b;
};

struct SpriteAnimState {
    float time;
    float speed;
    int32_t index;
    uint32_t plays;
};

struct ParticleMotion {
    Vec3 position;
    Vec3 velocity;
    float size;
    uint32_t user;
};

struct Particle {
    ParticleMotion motion;
    SpriteAnimState anim;
};

struct ParticlePhysics {
    float drag;
    float gravity;
};

using ParticleUpdate = int32_t (*)(Particle* particle, const ParticlePhysics* physics, const SpriteAnimFrame* table);

struct ParticleGroup {
    int16_t count;
    int16_t capacity;
    int16_t* freeStack;
    int16_t* live;
    Particle* particles;
    ParticleUpdate update;
    ParticlePhysics physics;
    const SpriteAnimFrame* table;
};

constexpr int32_t kAnimEnded = -1;
constexpr int32_t kAnimLooped = -2;

// One sprite of the same kind, run as a task of its own or embedded in an
// object's work. The update returns kAnimEnded to end the player.
struct SpriteAnimPlayer;
using SpriteAnimUpdate = int32_t (*)(SpriteAnimPlayer* player);

struct SpriteAnimPlayer {
    SpriteAnimUpdate update;
    Vec3* position;          // &motion.position, or the caller's position it follows
    ParticleMotion motion;
    float drag;
    float gravity;
    const SpriteAnimFrame* table;
    SpriteAnimState state;
};

// What a caller starts a player with, usually static data.
struct SpriteAnimStart {
    SpriteAnimUpdate update;
    Vec3 velocity;
    float size;
    uint32_t user;
    float drag;
    float gravity;
    const SpriteAnimFrame* table;
    float speed;
};

// InitSpriteAnimState flags bit 0: the player keeps its own copy of the position.
constexpr uint32_t kSpriteAnimOwnPosition = 1;

// Flags bit 0 loads the list first; then every frame whose texture is loaded
// gets the texture's id and, by its own flags, size and centre.
void InitSpriteAnimTable(TexList* list, SpriteAnimFrame* table, uint32_t flags);
void ResetSpriteAnimState(SpriteAnimState* state);
void SetSpriteAnimTime(SpriteAnimState* state, const SpriteAnimFrame* table, float time);
int32_t AdvanceSpriteAnim(SpriteAnimState* state, const SpriteAnimFrame* table);
// One step of a sprite whose frames blend into each other, as the bosses'
// sparks and glows step theirs each pass: the table's own advance.
int32_t SetSpriteAnimBlend(SpriteAnimState* state, const SpriteAnimFrame* table);
void InitParticleMotion(ParticleMotion* motion, const Vec3* position, const Vec3* velocity);
void StepParticleMotion(ParticleMotion* motion, const ParticlePhysics* physics);
Task* CreateParticleGroup(int32_t capacity, const ParticlePhysics* physics, const SpriteAnimFrame* table,
                          ParticleUpdate update);
ParticleGroup* GetParticleGroup(Task* task);
void EmitParticle(Task* group, const Vec3* position, const Vec3* velocity, float startTime, uint32_t user);
void RunParticleGroup(Task* task);
void RunParticleGroupCustom(Task* task);
void DrawParticleGroup(Task* task);
// One camera-facing quad of the animation's current frame, blended toward
// the next key of the same texture.
void DrawParticleSprite(const Vec3* position, const ParticleMotion* motion, const SpriteAnimState* state,
                        const SpriteAnimFrame* table);
void FreeParticleGroup(Task* task);

void InitSpriteAnimState(SpriteAnimPlayer* player, Vec3* position, const SpriteAnimStart* start, uint32_t flags);
// The custom update when there is one, else motion and animation; kAnimEnded when done.
int32_t StepSpriteAnimPlayer(SpriteAnimPlayer* player);
void DrawSpriteAnimPlayer(const SpriteAnimPlayer* player);
// A task (list 4) holding a player; it frees itself when the animation ends.
Task* CreateSpriteAnimTask(Vec3* position, const SpriteAnimStart* start, uint32_t flags);
SpriteAnimPlayer* GetSpriteAnimPlayer(Task* task);
