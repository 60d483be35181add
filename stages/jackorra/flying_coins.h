#pragma once
// The hall's flying coins: thrown out with a spread, they fall, bounce off
// their floor when they come down fast and vanish after 180 passes. One
// controller task moves and draws them all and ends with the last.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;

struct FlyingCoin {
    Vec3 position;
    Vec3 velocity;
    int32_t rotation[3];
    int32_t spin[3];
    float floor;
    int16_t life;
    uint16_t bounces;
    float drawScale;
    FlyingCoin* previous;
    FlyingCoin* next;
};

constexpr int16_t kFlyingCoinLife = 180;
constexpr float kCoinDrag = 0.98f, kCoinFall = 0.15f, kCoinBounceSpeed = 4.0f, kCoinBounce = 0.2f;
constexpr float kCoinNearCamera = 0.7f, kCoinRingScale = 1.8f;

extern FlyingCoin* FlyingCoinList;
extern Task* FlyingCoinTask;

// 1 when the coin was made; 0 when no memory is left.
int32_t CreateFlyingCoin(const Vec3& position, const Vec3& velocity, float spread, float floor, float drawScale);
int32_t CountFlyingCoins();
void InitFlyingCoinTask(Task* task);
void FlyingCoinsExec(Task* task);
void DrawFlyingCoins(Task* task);
void FreeFlyingCoins(Task* task);
// One pass of a coin's flight (without its life).
void StepFlyingCoin(FlyingCoin* coin);
