#pragma once
// Process entry of the library.

using HINSTANCE = void*;

int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);
