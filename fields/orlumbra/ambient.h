#pragma once
// Orlumbra's furnishings: grass that rustles when the player runs through,
// trees and palms, the leaf and board that float on the updraft by the
// whirlwind until it opens, and butterflies that flutter about their home.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;

void OrlumbraGrassMain(Task* task);
void OrlumbraBigGrassMain(Task* task);
void OrlumbraTreeMain(Task* task);
void OrlumbraPalmMain(Task* task);
void FloatingLeafMain(Task* task);
void FloatingBoardMain(Task* task);
void ButterflyMain(Task* task);
void AmbientSoundMain(Task* task);
void BigBedMain(Task* task);

// "O SE": its kind (rotation x, 0-7) picks the sound; the second parameter
// is the volume.
int AmbientSoundKind(const TaskWork* tw);
// "O BIG BED": where it was placed, the place it settles back to (kept in
// the parameter words, which the bed does not read).
Vec3& BedHome(TaskWork* tw);

// The rustle passes and frames of the grass.
constexpr int kGrassPasses = 3;
constexpr float kGrassPassFrames = 16.0f;

// A butterfly's flight, from the game heap.
struct ButterflyFlight {
    Vec3 home;
    Vec3 velocity;
    float flapRate;
    float flapStrength;
    int32_t turnTimer;
    uint8_t turnMode;      // 0 drift, 1 fly on, 2 turn
    int8_t turnDirection;  // -1 or +1
};
constexpr float kButterflyRange = 80.0f, kButterflyBob = 12.0f;
ButterflyFlight* FlightOf(TaskWork* tw);
extern int32_t LivingButterflies;
