#pragma once
// Mission mode.
// provisional: replaced when the front end is built.
#include <cstdint>

// Per mission: bit 7 set once cleared; kept in the save record.
extern uint8_t MissionBytes[60];

void MissionFrameUpdate();
void ClearMissionFlagTable();
