#pragma once
// Two sprite swarms of the hall, each filling the box its placement sizes
// (half sizes in its three parameters, its count in rotation z's low byte):
// a water tank whose drops sink from its top, splash on its floor and start
// again, and flies that buzz about, flee the player and the camera and
// settle when nobody is near.
#include <cstdint>

#include "platform/kv/math.h"

struct Sprite;
struct Task;
struct TaskWork;

struct TankDrop {
    Vec3 at;     // from the tank's middle
    float speed;
    int32_t frame;
};
static_assert(sizeof(TankDrop) == 5 * 4);

namespace FlyFlag {
enum : uint16_t { Resting = 1u << 2 };
}

struct Fly {
    Vec3 at;     // from the swarm's middle
    Vec3 velocity;
    int16_t spriteAngle;
    int16_t yaw;
    uint16_t flags;
    int16_t cooldown;
};
static_assert(sizeof(Fly) == 8 * 4);

constexpr float kSwarmRange = 62510.0f;
constexpr float kDropFall = 0.13f, kDropDrag = 0.98f;
constexpr int32_t kDropSplashFrames = 9;

// The sprites: a drop (10 frames, its splash from frame 1) and a fly (two
// wing frames), drawn with the hall's pictures.
extern Sprite TankDropSprite;
extern Sprite FlySprite;

void WaterTankMain(Task* task);
void InitWaterTank(Task* task);
void WaterTankExec(Task* task);
void WaterTankDisplay(Task* task);
// The chance per pass that a drop waiting at the top of a tank of half
// height h starts to sink.
float TankReleaseChance(float halfHeight);
TankDrop* TankDropsOf(const TaskWork* tw);
uint16_t TankDropCount(const TaskWork* tw);

void FlySwarmMain(Task* task);
void InitFlySwarm(Task* task);
void FlySwarmExec(Task* task);
void FlySwarmDisplay(Task* task);
Fly* FliesOf(const TaskWork* tw);
uint16_t FlyCount(const TaskWork* tw);
// How many flies are about with the camera this far from the swarm.
uint16_t ActiveFlies(uint16_t count, float boxRadius, float cameraDistance);

// A maintainer's view of a swarm's box: a faint green box of the half sizes
// at the current matrix (the placement editor draws it; play never does).
void DrawScaledModelAtObject(const Vec3& halfSizes);

void BuildSwarmSprites();
