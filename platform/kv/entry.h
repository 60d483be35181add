#pragma once
// Process entry of the library: takes the single-instance lock and runs the
// game. A second copy returns -1 at once.
#include "host/os/win_types.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);
