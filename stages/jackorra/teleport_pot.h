#pragma once
// The teleport pot ("O TELEPOT"): a player who steps into it is pulled to
// its middle, lifted and spun while the hall's light brightens, and after
// 100 passes the stage takes him to the act its parameter 1 names (3 and 4
// are the two tables).
#include <cstdint>

#include "platform/kv/math.h"

struct Model;
struct Task;
struct TaskWork;

namespace TeleportPotMode {
enum : int8_t { Idle = 0, Pulling = 1, Teleporting = 2 };
}

constexpr float kTeleportPotRangeSq = 360010.0f;
constexpr float kPotTriggerBase = 10.0f, kPotHeight = 20.0f;
constexpr float kPotPullSpeed = 2.0f, kPotCloseSq = 10.0f, kPotSink = 10.0f, kPotLift = 0.1f;
constexpr uint16_t kPotIdleCycle = 150, kPotRequestAt = 100, kPotNoControl = 3;
constexpr int32_t kPotSound = 269;
// The spin: 2300 a pass, eased in over the first 30 passes.
constexpr int32_t kPotSpin = 2300;
constexpr uint16_t kPotSpinEase = 30;
constexpr float kPotSpinEaseStep = 0.025f;

struct TeleportPotModels {
    Model* rings[2];
};
extern TeleportPotModels JackorraTeleportPot;

// 1 while a pot is teleporting a player, else 0.
int32_t IsTeleportPotActive();
uint16_t TeleportPotPasses(const TaskWork* tw);
// The turn the spinning player takes on a pass of teleporting.
int32_t TeleportPotSpin(uint16_t passes);
// The grey the hall's light shows on a pass of teleporting: 2 a pass,
// up to 255.
uint8_t TeleportPotGrey(uint16_t passes);

void TeleportPotMain(Task* task);
void TeleportPotExec(Task* task);
void TeleportPotDisplay(Task* task);
void TeleportPotDestructor(Task* task);
void BuildTeleportPotModels();
