#pragma once
// The first table's slot machine: the ball rolls in and is held, the
// player stops the three reels one after another with the jump button,
// five lines are checked and a win starts one of the table's six timed
// bonuses; then the ball is thrown back onto the table.
#include <cstdint>

struct ObjectNode;
struct Task;
struct TaskWork;

struct SlotModels {
    ObjectNode* reels[3];
    ObjectNode* highlight; // one frame of a winning line
};
extern SlotModels JackorraSlot;

constexpr int kReelSymbols = 16, kReels = 3, kSlotLines = 5;
extern const uint8_t ReelStrips[kReels][kReelSymbols];
constexpr uint8_t kNoWin = 100;
constexpr int32_t kReelStep = 1024, kSymbolAngle = 4096;
constexpr uint8_t kSlotEntryRings = 5;
constexpr int32_t kSlotWinSound = 255, kSlotCostSound = 256;
constexpr uint8_t kReelHunt = 3;

namespace SlotFlag {
enum : uint16_t {
    WaitFirstPress = 0x0100,
    Reel1Stopping = 0x0200,
    Reel2Stopping = 0x0400,
    Running = 0x0800,
    ResultPending = 0x1000,
    Latch = 0x8000,
};
}

// What the middle row (row 0), the upper (+1) or lower (-1) row of a reel
// standing at `angle` shows.
uint8_t ReelSymbol(int reel, int32_t angle, int row);
struct SlotWin {
    uint8_t line;   // 0-4, or kNoWin
    uint8_t symbol; // 0-5, or kNoWin
};
// The first of the five lines that shows three equal symbols.
SlotWin CheckSlotLines(const int32_t (&angles)[kReels]);

// Named work.
bool ReelSpinning(const TaskWork* tw, int reel);
int32_t ReelAngle(const TaskWork* tw, int reel);
SlotWin SlotResult(const TaskWork* tw);
uint16_t SlotResultTimer(const TaskWork* tw);

void SlotMachineMain(Task* task);
void SlotMachineExec(Task* task);
void SlotMachineDisplay(Task* task);

void BuildSlotModels();
