#pragma once
// Mission mode.
// provisional: replaced when the front end is built.
#include <cstdint>

// Per mission: bit 7 set once cleared; kept in the save record.
extern uint8_t MissionBytes[60];
extern uint8_t MissionModeFlag; // set while a mission of the mission mode plays

void MissionFrameUpdate();
void ClearMissionFlagTable();
// The mission set of the current stage: reloaded at act changes, freed by the
// stage release. Nothing is loaded yet.
void ResetMissionProgress();
void ReloadMissionSet();
void FreeMissionSet();
// Missions cleared in the save record (bit 7 of each mission byte).
int32_t CountClearedMissions();
// The mission card of the pause menu: requested, then one frame per call,
// nonzero while shown.
void RequestMissionCard();
int32_t MissionCardStep();
