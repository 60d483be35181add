#pragma once
// The region word of the game state (core/flow/game_state.cpp).
#include <cstdint>

// 1 on the PAL setting, which paces a few scene motions its own way; 0 on
// the PC.
extern int32_t PalSetting;
