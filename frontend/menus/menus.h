#pragma once
// The menu game mode and the pause menu's state.
// provisional: replaced when the front end is built.
#include <cstdint>

extern uint8_t MenuDialogFlag;     // the menu dialog is up
extern uint16_t PauseMenuWord;
extern uint8_t MenuStartSelection; // 2 = mission start from the tutorial
extern uint8_t ZibexSecondFormFlag; // the first character's second form was chosen

// Set by the menus: the play kind (1 counts for the partner's story test)
// and the trial's sub-mode (1: Torvy's finish makes no race result).
extern uint8_t PlayKindByte;
extern uint8_t TrialSubMode;

void ClearModeSelectState();
void AdvMenuModeInit(uint8_t* menuEntry);
int32_t AdvMenuModeStep();
void AdvMenuModeExit();
void FillMotionSlots();
