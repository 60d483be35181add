#pragma once
// Process entry of the library: takes the single-instance lock and runs the
// game. A second copy returns -1 at once.
#include "host/os/win_types.h"

// (core/flow/startup.cpp)
// The application's entry, defined by the game (the way an SDL program
// defines SDL_main): runs from start-up to shut-down.
void GameMain();

// entry.cpp
int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);
