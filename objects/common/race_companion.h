#pragma once
// The race companion the goal keeps. In the stages where Torvy races Zibex
// (levels 2, 6, 8 and 9) the racing opponent registers with it when the race
// is set up; when the opponent reaches the goal first its byte becomes 1.
// Torvy's finish, the race result and the stage clear's wait read it.
#include <cstdint>

struct Task;

Task* GetRaceCompanionTask();
// The fourth byte of the companion's TaskWork (1 when the opponent reached
// the goal first); -2 without the companion.
int32_t GetRaceCompanionTaskByte();

// The opponent's registration: a companion task of its own that lives while
// the opponent does (and with the stage), its byte 0. Null when no task
// could be made.
Task* RegisterRaceCompanion(Task* opponent);
// The goal reached by the opponent first: the companion's byte becomes 1.
void MarkRaceCompanionFinished();
