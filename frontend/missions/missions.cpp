// provisional: replaced when the front end is built.
#include "frontend/missions/missions.h"

uint8_t MissionBytes[60];

void MissionFrameUpdate() {}
void ClearMissionFlagTable() {}
