#pragma once
// Message boxes: an SDL box, or a line on standard error when running
// headless (ZX_HEADLESS) or when no box can be shown.
#include "host/os/win_types.h"

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
