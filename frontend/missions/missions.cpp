// provisional: replaced when the front end is built.
#include "frontend/missions/missions.h"

void MissionFrameUpdate() {}
void ClearMissionFlagTable() {}
