// provisional: replaced when the front end is built.
#include "frontend/menus/menus.h"

uint8_t MenuDialogFlag = 0;
uint16_t PauseMenuWord = 0;
uint8_t MenuStartSelection = 0;
uint8_t ZibexSecondFormFlag = 0;

void ClearModeSelectState() {}
void AdvMenuModeInit(uint8_t*) {}
// No choice yet: the menus stay up.
int32_t AdvMenuModeStep() { return 0; }
void AdvMenuModeExit() {}
void FillMotionSlots() {}
