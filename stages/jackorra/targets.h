/*
 * Gives the pinball tables' target, gate, glass wall and cannon tasks one shared set of models,
 * tuning values and entry points. The task functions take a Task and return nothing, so what other
 * code wants to know about a bank, gate or coin it asks through the named readers, which take the
 * work as const.
 */
#pragma once
// The pinball tables' drop-target banks, sinking gates with the glass wall
// behind them, and coin cannons.
#include <cstdint>

struct ObjectNode;
struct Task;
struct TaskWork;

struct TargetModels {
    ObjectNode* bankBase[2]; // plain, lit
    ObjectNode* target;
    ObjectNode* gate;
    ObjectNode* wallPanels[3]; // left, middle, right
    ObjectNode* cannon;
    ObjectNode* coins[2];
};
extern TargetModels JackorraTargets;

namespace TargetFlag {
// Two separate bits, so one 16-bit word can hold both: lit and paused together is 0x4100.
enum : uint16_t { Lit = 0x4000, Paused = 0x0100 };
}
constexpr int kBankTargets = 3;
constexpr float kTargetDown = -8.0f;
constexpr uint8_t kBankBlinkFrames = 80;
constexpr uint8_t kBankPay = 15, kBankBonusPay = 30;
constexpr uint8_t kJackpotViews = 3;
constexpr int32_t kTargetSound = 242, kCannonSound = 28;
// Too long for a byte, which is why GateOpenFrames returns 16 bits where BankBlinkTimer, for 80
// frames, needs only 8.
constexpr uint16_t kGateOpenFrames = 1500;
constexpr float kGateSunk = -9.0f, kGateRaised = 8.0f;
constexpr int kCannonCoins = 50;

// Named work.
bool TargetDropping(const TaskWork* bank, int target);
bool TargetDown(const TaskWork* bank, int target);
float TargetOffset(const TaskWork* bank, int target);
uint8_t BankJackpotStage(const TaskWork* bank);
uint8_t BankBlinkTimer(const TaskWork* bank);
uint16_t GateOpenFrames(const TaskWork* gate);
uint8_t CoinFrames(const TaskWork* coin);

// A bonus pay held in a byte: it stops at 255.
uint8_t ByteRings(int32_t rings);

void DtargetMain(Task* task);
void Dtarget2Main(Task* task);
void BankExec(Task* task);
void BankDisplay(Task* task);
void TargetExec(Task* task);
void ShoogaiLMain(Task* task);
void ShoogaiRMain(Task* task);
void SinkingGateExec(Task* task);
void SinkingGateDisplay(Task* task);
void SinkingGateBoxExec(Task* task);
void KuroKabeMain(Task* task);
void GlassWallExec(Task* task);
void GlassWallDisplay(Task* task);
void HoudaiLMain(Task* task);
void HoudaiRMain(Task* task);
void CoinCannonExec(Task* task);
void CoinCannonDisplay(Task* task);
void CoinExec(Task* task);

void BuildDropTargetModels();
