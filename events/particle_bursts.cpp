/*
 * Throws a spray of particles from one shared emitter and plays an animated flash at the same
 * spot. InitParticleBurstSystem has to run before a flash is spawned, because it fills the flash
 * table; it also creates the emitter. The functions that use the emitter ask LiveEmitter first, so
 * a pointer left from an earlier heap or a finished task counts as no emitter.
 */
#include "events/particle_bursts.h"

#include <bit>

#include "core/game_random.h"
#include "core/heap.h"
#include "core/load/texture_packs.h"
#include "core/task.h"
#include "objects/effects/particles.h"

Task* ParticleBurstEmitter = nullptr;

namespace {

// The emitter lives in the game heap: a rebuilt heap has taken it along.
uint32_t EmitterGeneration = 0;

// The generation is compared first, so IsTaskLive is not asked about a pointer from an earlier
// heap. Clearing a stale pointer lets CreateParticleBurstSystem make a new emitter.
Task* LiveEmitter() {
    if (ParticleBurstEmitter != nullptr &&
        (EmitterGeneration != GameHeapGeneration() || !IsTaskLive(ParticleBurstEmitter))) {
        ParticleBurstEmitter = nullptr;
    }
    return ParticleBurstEmitter;
}

TexListEntry ParticleTextures[kParticleTextureCount];

constexpr ParticlePhysics kBurstPhysics = {0.03f, 0.0f};
constexpr float kFlashFrameTime = 6.0f;

// The burst: textures 13 to 16 of the particle list, 4 frames each.
SpriteAnimFrame BurstAnimTable[] = {
    {13, kSpriteFrameSizeFromTexture | kSpriteFrameCentred | kSpriteFrameAdditive, 0, 1, 1, 0, 0, 0.0f, 255, 255, 255, 255},
    {14, kSpriteFrameSizeFromTexture | kSpriteFrameCentred | kSpriteFrameAdditive, 0, 1, 1, 0, 0, 4.0f, 255, 255, 255, 255},
    {15, kSpriteFrameSizeFromTexture | kSpriteFrameCentred | kSpriteFrameAdditive, 0, 1, 1, 0, 0, 8.0f, 255, 255, 255, 255},
    {16, kSpriteFrameSizeFromTexture | kSpriteFrameCentred | kSpriteFrameAdditive, 0, 1, 1, 0, 0, 12.0f, 255, 255, 255, 255},
    {16, kSpriteFrameSizeFromTexture | kSpriteFrameCentred | kSpriteFrameAdditive, 0, 1, 1, 0, 0, 16.0f, 255, 255, 255, 0},
    {kAnimEndHold, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// The flash: textures 1 to 12, 6 frames each.
constexpr int kFlashFrames = 12;
SpriteAnimFrame FlashAnimTable[kFlashFrames + 2];

void BuildFlashTable() {
    constexpr uint16_t flags = kSpriteFrameSizeFromTexture | kSpriteFrameCentred | kSpriteFrameAdditive;
    for (int i = 0; i < kFlashFrames; ++i) {
        FlashAnimTable[i] = {static_cast<int16_t>(1 + i), flags, 0, 1, 1, 0, 0, kFlashFrameTime * static_cast<float>(i),
                             255, 255, 255, 255};
    }
    // Repeats texture 12 at time 72, so that the last picture, begun at 66, also gets its 6 frames
    // before the end marker.
    FlashAnimTable[kFlashFrames] = {static_cast<int16_t>(kFlashFrames), flags, 0, 1, 1, 0, 0,
                                    kFlashFrameTime * kFlashFrames, 255, 255, 255, 255};
    FlashAnimTable[kFlashFrames + 1] = {kAnimEndHold, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

} // namespace

TexList ParticleBurstTexlist = {ParticleTextures, kParticleTextureCount};

void InitParticleBurstSystem() {
    BuildFlashTable();
    InitSpriteAnimTable(&ParticleBurstTexlist, FlashAnimTable, 0);
    CreateParticleBurstSystem();
}

Task* CreateParticleBurstSystem() {
    if (LiveEmitter() != nullptr) return ParticleBurstEmitter;
    InitSpriteAnimTable(&ParticleBurstTexlist, BurstAnimTable, 0);
    ParticleBurstEmitter = CreateParticleGroup(kParticleBurstCapacity, &kBurstPhysics, BurstAnimTable, nullptr);
    EmitterGeneration = GameHeapGeneration();
    return ParticleBurstEmitter;
}

void DeleteParticleBurstSystem() {
    // A stale pointer is dropped without FreeTask, since its task is already gone.
    if (LiveEmitter() != nullptr) FreeTask(ParticleBurstEmitter);
    ParticleBurstEmitter = nullptr;
}

void EmitParticleBurst(float value, const Vec3* position) {
    if (LiveEmitter() == nullptr) return;
    for (int i = 0; i < kParticleBurstCount; ++i) {
        Vec3 velocity;
        // Spreads a random 0 to 1 over -2 to 2 on each axis: 0.75 gives 1.0.
        velocity.x = Random01() * 4.0f - 2.0f;
        velocity.y = Random01() * 4.0f - 2.0f;
        velocity.z = Random01() * 4.0f - 2.0f;
        const float size = Random01() * 15.0f;
        // The float travels as its raw bits, not as a converted number: 1.0f is passed as
        // 0x3F800000.
        EmitParticle(ParticleBurstEmitter, position, &velocity, size, std::bit_cast<uint32_t>(value));
    }
}

void SpawnParticleBurstAt(Vec3* position, float value) {
    const SpriteAnimStart flash = {nullptr, {0.0f, 0.0f, 0.0f}, 1.0f, 0, 0.0f, 0.0f, FlashAnimTable, 1.0f};
    CreateSpriteAnimTask(position, &flash, 0);
    // With no live emitter the flash still plays and just the particles are left out.
    EmitParticleBurst(value, position);
}
