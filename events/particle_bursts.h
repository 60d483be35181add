#pragma once
// The shared burst emitter: one 40-particle group for sparks and debris
// where something breaks, and the flash that goes with a burst.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TexList;

inline constexpr int32_t kParticleBurstCapacity = 40;
inline constexpr int32_t kParticleBurstCount = 20;
inline constexpr int32_t kParticleTextureCount = 17;

extern Task* ParticleBurstEmitter;  // null while none exists
extern TexList ParticleBurstTexlist;

void InitParticleBurstSystem();
Task* CreateParticleBurstSystem();
void DeleteParticleBurstSystem();
void EmitParticleBurst(float value, const Vec3* position);
void SpawnParticleBurstAt(Vec3* position, float value);
