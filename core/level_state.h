#pragma once
// The character, level and act being played. The game flow's character and
// level changes, the play handlers' level loads and the default lights at
// start-up write them; the services that load, light and draw a level read
// them. They live below the game flow (level_state.cpp) so that those
// services need not include it.
#include <cstdint>

#include "core/ids.h"

// Sizes of the per-character, per-level and per-act tables.
constexpr int kCharacterCount = 8;
constexpr int kLevelCount = Level::ListEnd;
constexpr int kActCount = 8;

extern uint16_t CurrentCharacter;
extern int16_t CurrentLevel, CurrentAct;

// 1 on a creature-garden level, else 0.
int32_t IsGardenLevel();
