#pragma once
// Act 0's jellyfish tank ("O KURAGE"): a box of jellyfish sprites that
// drift, bounce off its walls, kick about, flee player 0 and doze while the
// camera is far; fewer of them move and show the farther the camera is.
#include <cstdint>

#include "platform/kv/math.h"

struct Sprite;
struct Task;

struct Jellyfish {
    Vec3 position; // from the tank's middle, in its own frame
    Vec3 velocity;
    int16_t yaw;
    int16_t targetYaw;
    int16_t roll; // the sprite's angle
    int16_t targetRoll;
    uint16_t flags; // bits 0-3 its look (0-4), kJellyfishDozing
    int16_t timer;  // passes to its next decision
};
static_assert(sizeof(Jellyfish) == 36);

// The five looks; null until the stage data binds them.
extern const Sprite* SteamvaultJellyfishSprite;

constexpr uint16_t kJellyfishDozing = 0x10, kJellyfishLookMask = 0x0F;
constexpr int32_t kJellyfishLooks = 5;
constexpr float kJellyfishNear = 85.0f, kJellyfishFar = 300.0f, kJellyfishFlee = 30.0f, kJellyfishFleeSpeed = 0.3f;

void JellyfishTankMain(Task* task);
// The tank's jellyfish (its count in `count`) and how many move and show.
Jellyfish* TankJellyfish(Task* tank, int32_t* count);
int32_t ActiveJellyfish(const Task* tank);
