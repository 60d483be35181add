#include "core/level_state.h"

int16_t CurrentLevel, CurrentAct;
