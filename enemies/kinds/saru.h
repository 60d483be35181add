#pragma once
// The circling monkey ("E SARU"): it lives on a circle about its set point,
// idles, taunts, runs along the circle and away from player 0, turns to the
// player and throws a bomb or a spiked ball. The balls are its children:
// they fly, bounce and burst into a blast that hurts players and enemies,
// and a blast that hits a player makes the monkey gloat.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct Action;
struct Model;
struct ObjectNode;
struct TexList;

// The monkey's and its balls' models, filled by the data binding; missing
// ones are not drawn.
struct EnemySaruModelSet {
    const Action* idle;
    const Action* shortIdle;
    const Action* tauntA;
    const Action* tauntB;
    const Action* run;
    const Action* throwing;
    ObjectNode* const* parts;  // null-ended, thrown as debris
    TexList* texlist;
    ObjectNode* bomb;
    ObjectNode* fuse;
    TexList* bombTexlist;
    ObjectNode* spikedBall;
    TexList* spikedBallTexlist;
    TexList* waveTexlist;
};
extern EnemySaruModelSet EnemySaruModels;

enum SaruMode : int8_t {
    kSaruIdling, kSaruIdleMotion, kSaruShortIdle, kSaruTurningOn, kSaruRunningOn, kSaruTurningBack, kSaruRunningBack,
    kSaruFacing, kSaruThrowing = 9, kSaruTaunting = 10, kSaruDestroyed = 12
};
enum SaruThrownKind : uint8_t { kSaruBomb, kSaruSpikedBall, kSaruThrowsNothing };
enum SaruBallMode : int8_t { kBallFlying, kBallResting, kBallBlast, kBallFinished };

// Monkey TaskWork flags.
constexpr uint16_t kSaruCollides = 0x0100;
constexpr uint16_t kSaruThrowPending = 0x0200;
constexpr uint16_t kSaruGloating = 0x0400;
constexpr uint16_t kSaruFacePlayer = 0x0800;
constexpr uint16_t kSaruFollowsGround = 0x2000;
// Ball TaskWork flags.
constexpr uint16_t kBallWasCarried = 0x0800;
constexpr uint16_t kBallCarried = 0x1000;

void EnemySaruInit(Task* task);
void EnemySaruExec(Task* task);
void EnemySaruDisplay(Task* task);
void SaruPuffRing(const Vec3& position);
void SaruBallInit(Task* task);
void SaruBallExec(Task* task);
void SaruBallDisplay(Task* task);
Task* SpawnSaruShockWave(const Vec3* position);
void SaruShockWaveExec(Task* task);
void SaruShockWaveDisplay(Task* task);
