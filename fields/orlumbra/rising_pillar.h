#pragma once
// Acts 1 and 2's fixed objects: the stepping stones; the rising pillar,
// which climbs out of the ground throwing steam, dust and rocks that bounce
// down the faces of the pyramid above it; and the sand-covered entrance ("O
// SAND ENTRY") that opens once its sand switch is pressed.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;

void SteppingStonesMain(Task* task);
void RisingPillarMain(Task* task);
void SandEntryMain(Task* task);

// ---- the rising pillar ----
enum PillarState : uint8_t { kPillarDown = 0, kPillarRising = 1, kPillarUp = 2 };
constexpr Vec3 kPillarPlace = {-515.83f, 50.0f, -1179.22f};
constexpr float kPillarRisen = 40.0f;
// The pyramid's faces slope by this much (atan2(170, 300) in angle units).
constexpr int32_t kPyramidSlope = 5377;
constexpr float kPyramidFaceHalfWidth = 170.0f, kPyramidHeight = 300.0f;

struct RockParticle {
    Vec3 position;  // in the pillar's frame
    Vec3 velocity;
    int32_t angle[3];
    int32_t spin[3];
    uint16_t life;
    float scale;
    RockParticle* next;
};
constexpr int kRockParticleCount = 150;
struct RockParticlePool {
    RockParticle* active;
    RockParticle* free;
    RockParticle records[kRockParticleCount];
};

uint8_t& PillarStateOf(TaskWork* tw);
float& PillarHeight(TaskWork* tw);
RockParticlePool* RockPoolOf(TaskWork* tw);
// The pillar's flag for the current character; -1 for none.
int32_t PillarFlag();
// A record from the free list put at the head of the active list; null
// when the pool is spent.
RockParticle* TakeRockParticle(RockParticlePool* pool);
// One frame of every live rock: bounces on the pyramid's faces above a
// pillar of the height, falls, spins and throws its dust.
void MoveRockParticles(const TaskWork* pillar, RockParticlePool* pool, float height);

// ---- the sand entry ----
enum SandEntryMode : int8_t { kSandClosed = 1, kSandOpening = 2, kSandOpen = 3 };
float& SandEntryFrame(TaskWork* tw);
constexpr float kSandOpenFrame = 58.99f;
