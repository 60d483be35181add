#pragma once
// The race of Torvy's racing stages: who reached the goal first.
#include <cstdint>

// The race state word: 0 race on, 1 the player reached the goal first,
// 2 the opponent did.
void SetRaceState1();
void SetRaceState2();
int32_t GetRaceState();
// Called by the stage start for each player slot: acts only for Torvy in
// slot index 1.
void RaceSetup(uint32_t character, int32_t slotIndex, int32_t level);
