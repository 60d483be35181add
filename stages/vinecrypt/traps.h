#pragma once
// The ruin's traps that need no switch: spike stands that shoot out together
// when player 0 comes near any one of them ("TogedaiUD" goes back in,
// "TogedaiD" stays out), a gate that rises and falls for ever ("Gate"),
// fixed spikes ("Toge") and a bow that shoots slow burning arrows in
// bursts ("BurningBow").
//
// Spike stand (TaskWork): mode its state; spareByteB the wait counter;
// objectFloat, workFloatA, workFloatB its home position; scale (travel
// limit, speed, travelled amount); flags bit 8 for a stand that stays out.
// Gate: objectFloat its home height; flags bits 8/9 rising/lowering.
// Bow: spareWord the pass counter, spareByteB the shot counter, the low half
// of work word A the arrows of this burst; scale (arrow life, passes before
// the first shot, arrows a burst). Arrow: scale its velocity; its small
// work (life, age); spareByteB the flame counter.
#include <cstdint>

#include "platform/kv/math.h"

struct Model;
struct ObjectNode;
struct SpriteFxParams;
struct Task;

// 0 none, 1 a stand was approached this pass, 2 every waiting stand goes.
extern int32_t SpikeTrigger;
// The stage's play tick as the last spike stand saw it.
extern int32_t SpikeLastTick;

enum SpikeStandState : int8_t {
    kSpikeWaiting = 0, kSpikeOut = 1, kSpikeHolding = 2, kSpikeBack = 3, kSpikeResting = 4, kSpikeStaysOut = 5,
    kSpikeGo = 20
};
constexpr float kSpikeNear = 60.0f;
constexpr int32_t kSpikeSound = 204;
constexpr uint8_t kSpikeHold = 30, kSpikeRest = 10;
constexpr uint16_t kSpikeStaysOutFlag = 0x0100;

constexpr float kGateTravel = 45.0f, kGateStep = 1.0f;
constexpr uint16_t kGateRising = 0x0100, kGateLowering = 0x0200;

constexpr uint8_t kBowShotPasses = 36;
constexpr int8_t kArrowFlying = 4, kArrowDone = 5;

void SpikeStandUDMain(Task* task);
void SpikeStandDMain(Task* task);
void SpikeStandExec(Task* task);
void DrawSpikeStand(Task* task);
void MovingGateMain(Task* task);
void MovingGateExec(Task* task);
void SpikesMain(Task* task);
void BurningBowMain(Task* task);
void DrawBurningBow(Task* task);
void BurningArrowExec(Task* task);
void DrawBurningArrow(Task* task);

struct RuinTrapModels {
    ObjectNode* spikeStand;
    Model* gate;
    ObjectNode* spikes;
    Model* bow;
    Model* arrow;
};
extern RuinTrapModels RuinTraps;
