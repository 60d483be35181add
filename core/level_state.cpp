/*
 * Holds the current character, level and act, plus an inclusive level-range test.
 */
#include "core/level_state.h"

#include "core/ids.h"

uint16_t CurrentCharacter;
int16_t CurrentLevel, CurrentAct;

int32_t IsGardenLevel() {
    return CurrentLevel >= Level::GardenFirst && CurrentLevel <= Level::GardenLast ? 1 : 0;
}
