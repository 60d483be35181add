#pragma once
// The spiked orbs ("E UNI A", "E UNI B", "E UNI C"): a floating orb that
// bobs, sees almost all round and steers toward player 0 within its move
// range, with four spikes circling it. A spikes leave the attacking orb one
// by one straight ahead, B spikes spiral outward once it sees a player, and
// C spikes burn and sweep out and back.
#include <cstdint>

struct Task;
struct ObjectNode;
struct TexList;
struct TaskWork;
struct EnemyWork;

// The orbs' and spikes' models, filled by the data binding; missing ones are
// not drawn.
struct EnemyUniModelSet {
    ObjectNode* orb;
    TexList* texlist;
    ObjectNode* orbC;
    TexList* texlistC;
    ObjectNode* spikedBall;
    TexList* spikedBallTexlist;
    ObjectNode* burningSpike;
};
extern EnemyUniModelSet EnemyUniModels;

enum UniMode : int8_t { kUniFloating, kUniFacing = 2, kUniAttacking = 3, kUniSpreading = 6, kUniDestroyed = 9 };

// Orb TaskWork flags.
constexpr uint16_t kUniCollides = 0x0100;
constexpr uint16_t kUniTooFar = 0x0200;
constexpr uint16_t kUniSeesPlayer = 0x0400;

void EnemyUniAInit(Task* task);
void EnemyUniBInit(Task* task);
void EnemyUniCInit(Task* task);
void EnemyUniAExec(Task* task);
void EnemyUniBExec(Task* task);
void EnemyUniCExec(Task* task);
void UniDisplay(Task* task);
void UniCDisplay(Task* task);

// The spikes (uni_spikes.cpp).
void UniSpikeAInit(Task* task);
void UniSpikeBInit(Task* task);
void UniSpikeCInit(Task* task);
void UniSpikeAExec(Task* task);
void UniSpikeBExec(Task* task);
void UniSpikeCExec(Task* task);
void UniSpikeDisplay(Task* task);
void UniSpikeCDisplay(Task* task);
void UniSpikeBurst(Task* task);
void UniPauseShadow(TaskWork* tw, EnemyWork* ew);
