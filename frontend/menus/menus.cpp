// provisional: replaced when the front end is built.
#include "frontend/menus/menus.h"

#include "characters/torvy/partner.h"
#include "core/input/game_input.h"

uint8_t MenuDialogFlag = 0;
uint16_t PauseMenuWord = 0;
uint8_t MenuStartSelection = 0;
uint8_t ZibexSecondFormFlag = 0;
uint8_t PlayKindByte = 0;
uint8_t TrialSubMode = 0;

void ClearModeSelectState() {
    PlayKindByte = 0;
    TrialSubMode = 0;
    PartnerControllerTask = nullptr;
}
void AdvMenuModeInit(uint8_t*) {}
// No menu screen is drawn yet: the menus stay up until the cancel button
// backs out of them to the title.
int32_t AdvMenuModeStep() {
    const PadState* port = GamePortPointers[0];
    return port != nullptr && (port->pressed & 0x2) != 0 ? -1 : 0;
}
void AdvMenuModeExit() {}
void FillMotionSlots() {}
