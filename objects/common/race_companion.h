#pragma once
// Provisional: the least the characters need of the race companion that the
// goal keeps, until the goal objects are built: the goal keeps no companion
// yet, so none is found unless one is set here.
#include <cstdint>

struct Task;

// The companion the goal keeps, or null.
// Exported for tests.
extern Task* RaceCompanionTask;

Task* GetRaceCompanionTask();
// The fourth byte of the companion's TaskWork (1 when the opponent reached
// the goal first); -2 without the companion.
int32_t GetRaceCompanionTaskByte();
