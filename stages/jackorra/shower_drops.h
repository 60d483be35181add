#pragma once
// The shower's water drops: thrown out with a spread, they fall, bounce off
// their floor and off the head and body of player 0 under them, splash now
// and then, and vanish after 150 passes. One controller task moves and
// draws them all and ends with the last.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct SpriteFrame;

struct ShowerDrop {
    Vec3 position;
    Vec3 velocity;
    int16_t life;
    int16_t splashCountdown;
    uint16_t spin; // the drop sprite's angle
    float floor;
    bool splashed; // a drop splashes once at most on what it hits
    ShowerDrop* previous;
    ShowerDrop* next;
};

constexpr int16_t kShowerDropLife = 150, kShowerDropLateSplash = 300;
constexpr float kShowerDropLateSplashChance = 0.6f;
constexpr float kShowerDropDrag = 0.93f, kShowerDropFall = 0.02f, kShowerDropFalling = 0.1f;
constexpr float kShowerDropFloorBounce = 0.7f, kShowerDropHeadBounce = 0.5f, kShowerDropSplashChance = 0.1f;
constexpr float kShowerDropHead = 0.6f, kShowerDropBody = 0.25f; // of the body radius
constexpr float kShowerDropSize = 0.2f;

extern ShowerDrop* ShowerDropList;
extern Task* ShowerDropTask;

// 1 when the drop was made; 0 when no memory is left.
int32_t CreateShowerDrop(const Vec3& position, const Vec3& velocity, float spread, float floor);
int32_t CountShowerDrops();
void InitShowerDropTask(Task* task);
void ShowerDropsExec(Task* task);
void DrawShowerDrops(Task* task);
void FreeShowerDrops(Task* task);
// One pass of a drop against its floor and player 0 (without its life).
void StepShowerDrop(ShowerDrop* drop);
// The drops' sprite frames (plain: the drops show the drawer's colour).
void BuildShowerDropSprite();
