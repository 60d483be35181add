#pragma once
// Mission mode.
// provisional: replaced when the front end is built.

void MissionFrameUpdate();
void ClearMissionFlagTable();
