// provisional: replaced when the front end is built.
#include "frontend/missions/missions.h"

#include "core/flow/save/save_file.h"

uint8_t MissionBytes[60];
uint8_t MissionModeFlag;

void MissionFrameUpdate() {}
void ClearMissionFlagTable() {}
void ResetMissionProgress() {}
void ReloadMissionSet() {}
void FreeMissionSet() {}

int32_t CountClearedMissions() {
    int32_t count = 0;
    for (int i = 0; i < 60; ++i) count += (SaveBuffer.bytes[SaveOffset::MissionBytes + i] & 0x80) != 0;
    return count;
}

// No mission card is shown yet.
void RequestMissionCard() {}
int32_t MissionCardStep() { return 0; }
