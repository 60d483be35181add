#pragma once
// Loose props of the plant: the box ("O HAKO") and the tumbling doll
// ("O DARUMA"). Each stands where it was placed; let go in the air (put down
// off a ledge, or placed above the floor) it falls to the ground under it.
// A player can push or carry them.
#include <cstdint>

struct ObjectNode;
struct Task;

struct SteamvaultLooseModels {
    ObjectNode* box;
    ObjectNode* doll;
};
extern SteamvaultLooseModels SteamvaultLoose;

constexpr float kBoxFallStep = 0.02f, kDollFallStep = 0.1f;
constexpr float kBoxSparkHeight = 9.8f, kBoxSparkSize = 2.0f;
// The doll's rocking, in frames, before it starts over.
constexpr float kDollMotionFrames = 60.0f;

// Modes: standing (moved by the player), about to fall, falling, picked up,
// at rest on the ground.
constexpr int8_t kLooseStanding = 1, kLooseLetGo = 2, kLooseFalling = 3, kLoosePickedUp = 4, kLooseLanded = 5,
                 kLooseLandedHeld = 6;

void SteamvaultBoxMain(Task* task);
void SteamvaultDollMain(Task* task);
