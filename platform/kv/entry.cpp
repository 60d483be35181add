#include "platform/kv/entry.h"

int WinMain(HINSTANCE, HINSTANCE, const char*, int) { return 0; }
