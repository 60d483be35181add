// The race state word and the part of the race set-up that starts a race.
#include "characters/race/race.h"

#include "core/ids.h"

namespace {
int32_t raceState;
} // namespace

void SetRaceState1() { raceState = 1; }
void SetRaceState2() { raceState = 2; }
int32_t GetRaceState() { return raceState; }

void RaceSetup(uint32_t character, int32_t slotIndex, int32_t) {
    if (character != Character::Torvy || slotIndex != 1) return;
    raceState = 0;
    // pending: RaceControllerTask()
    // pending: RaceVehicleTask()
}
