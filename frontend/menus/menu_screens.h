#pragma once
// The menu screens that are not built yet (character select, trial selects,
// options, sound test, emblem view, the handheld-console hand-off): each is
// a plain screen with the common life cycle and the menu background that
// the cancel button leaves for its back screen. Implemented in
// menu_screens.cpp.
#include <cstdint>

#include "frontend/menus/menus.h"

struct Task;

Task* CreateFallbackScreen(int32_t screen, const MenuScreenArgs* args);
void DestroyFallbackScreen(int32_t screen);
// Where the character select goes on to (kept; no screen reads it).
void SetCharacterSelectNext(int32_t value);
int32_t GetCharacterSelectNext();
