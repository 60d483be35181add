#pragma once
// The pinball tables' timed bonuses: a task per running bonus counts its
// frames down, shows the whole seconds left on floating panels over the
// table and, when the time is up or the player leaves the table, ends and
// clears its bit of the stage flags. The first table's ring-shower bonus
// (mode 1) lays its rings again whenever all are taken and pays 20 more.
// The tables' own objects create the timers with the frames in the work's
// half word.
#include <cstdint>

#include "platform/kv/math.h"

struct Task;
struct TaskWork;
struct Model;

// First-table bonus modes 0-5, second-table lamps 0-3: the frames each runs.
constexpr int16_t kBonusModeFrames[6] = {5940, 1800, 4800, 2700, 3600, 3600};
constexpr int16_t kBonusLampFrames[4] = {1800, 1800, 2700, 3600};
constexpr int32_t kLampRanOutSound = 243;
// The ring shower: 16 rings at this height, then a payout of 20.
constexpr int kShowerRingCount = 16;
constexpr float kShowerRingHeight = 5.55f;
constexpr uint8_t kShowerPayout = 20;
extern const float ShowerRingPlaces[kShowerRingCount][2]; // x, z

// The panel's quad (stage data) and the seconds it shows.
extern Model* BonusPanelQuad;
struct PanelDigits {
    int32_t tens, units;
};
PanelDigits BonusPanelDigits(int16_t framesLeft);
// The timer's frames left, in the work's half word.
int16_t& BonusFramesLeft(TaskWork* tw);

// Creates a timer of the given exec with its frames; null when none can be had.
Task* CreateBonusTimer(void (*exec)(Task*), int16_t frames);

void BonusTimerMode0Exec(Task* task);
void BonusTimerMode1Exec(Task* task);
void BonusTimerMode2Exec(Task* task);
void BonusTimerMode3Exec(Task* task);
void BonusTimerMode4Exec(Task* task);
void BonusTimerMode5Exec(Task* task);
void BonusLampTimer0Exec(Task* task);
void BonusLampTimer1Exec(Task* task);
void BonusLampTimer2Exec(Task* task);
void BonusLampTimer3Exec(Task* task);
void ClearBonusLampBits(Task* task);

// The panels of a timer: indexes 0-5 the first table's modes (only while the
// table view shows them), 6-9 the second table's lamps. Returns how many
// panels were queued.
int DrawBonusTimerPanels(TaskWork* tw, int index);
int DrawBonusLampPanel(TaskWork* tw, int index);
void BonusTimerPanelDisplay0(Task* task);
void BonusTimerPanelDisplay1(Task* task);
void BonusTimerPanelDisplay2(Task* task);
void BonusTimerPanelDisplay3(Task* task);
void BonusTimerPanelDisplay4(Task* task);
void BonusTimerPanelDisplay5(Task* task);
void BonusTimerPanelDisplay6(Task* task);
void BonusTimerPanelDisplay7(Task* task);
void BonusTimerPanelDisplay8(Task* task);
void BonusTimerPanelDisplay9(Task* task);
// The panels a timer draws this pass (for the tests): 0 when it drew none.
extern int BonusPanelsDrawn;
