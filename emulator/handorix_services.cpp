// provisional: replaced when the handheld-console emulator is built.
#include "emulator/handorix_services.h"

uint32_t ShellRunning = 0;

void HandorixTerm() { ShellRunning = 0; }
