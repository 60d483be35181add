#pragma once
// Machines that carry the player: the turning crane with its two hooks
// ("O_CRANE"), the platform lift ("O SKY EV") that rises under a player
// standing on it, waits and sinks back, and the escalator ("O ESCALATOR").
#include <cstdint>

struct Action;
struct ObjectNode;
struct Task;

// Filled by the stage data.
struct AeroluneMachineModels {
    ObjectNode* crane;        // the turning arm, stood on
    ObjectNode* hook;
    ObjectNode* liftBase;     // the shaft's head, stood on
    ObjectNode* liftFrame;
    ObjectNode* liftPlatform; // stood on
    Action* escalatorSteps[2]; // down, up
};
extern AeroluneMachineModels AeroluneMachines;

constexpr float kCraneRangeSq = 998001.0f;
constexpr float kCarrierRangeSq = 1020100.0f;
constexpr int32_t kCraneTurn = 0x88;
constexpr float kHookReach = 210.0f, kHookDrop = 212.0f, kHookHold = 9.5f;
constexpr uint16_t kHookCooldown = 120;
// The platform's height under the lift's head: resting and raised.
constexpr float kLiftLow = -214.32f, kLiftHigh = -117.5f;
constexpr uint16_t kLiftHoldFrames = 241;
constexpr int kEscalatorSteps = 9;

enum HookMode : int8_t { kHookSetUp, kHookFree, kHookCarrying, kHookCooling };
enum LiftMode : int8_t { kLiftSetUp, kLiftWaiting, kLiftRising, kLiftHolding, kLiftSinking };

void TurningCraneMain(Task* task);
void TurningCraneHookExec(Task* task);
void SkyLiftMain(Task* task);
void SkyLiftPlatformExec(Task* task);
void SkyLiftFrameExec(Task* task);
void EscalatorMain(Task* task);
void EscalatorStepExec(Task* task);
