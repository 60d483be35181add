#pragma once
// Entry points of the handheld-console emulator that the game core calls.
// provisional: replaced when the handheld-console emulator is built.
#include <cstdint>

extern uint32_t ShellRunning; // 1 while the emulator is open

void HandorixTerm();
