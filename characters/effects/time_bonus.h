#pragma once
// The time-bonus pop-up: bonus units scored in quick succession grow a chain
// total beside an icon; then the pop-up flies off and a payer task adds the
// total to the stage timer one second every four passes. At most one pop-up
// runs at a time.
#include <cstdint>

struct Task;

// The pop-up that collects units now, or null.
extern Task* TimerBonusPopup;
// Pop-ups and payers alive.
extern int32_t TimerBonusLiveCount;
// 0 while a pop-up runs; 1 once it has ended or its payer has paid out.
extern uint8_t TimerBonusSettled;

// A unit for the current pop-up (one is made when none runs; when none can
// be made the second is paid at once). Raises the shown count only.
void AddTimerBonusUnit();
// A unit for the given pop-up's chain, or with null for the current one
// (made when needed; paid at once when it cannot be); with null the pending
// count rises too.
void AddTimerBonusUnitFor(Task* popup);

// The pop-up's exec (task list 2, TaskWork and its block) and the payer's
// (task list 1, TaskWork).
void TimeBonusPopup(Task* task);
void TimeBonusPopupDisplay(Task* task);
void TimeBonusPopupDestructor(Task* task);
void TimeBonusPayer(Task* task);
void TimeBonusPayerDestructor(Task* task);
Task* CreateTimeBonusPopup();
// A pop-up's serial number, different for every pop-up made; 0 for a task
// that is not a running pop-up. Holders of a pop-up pointer keep its serial
// to tell whether their pop-up still runs.
uint32_t TimeBonusPopupSerial(Task* popup);
