#pragma once
// The library's process shell: the main window and its procedure, the
// message pump that runs once per frame, the exit routines and the
// screen-saver switch.
#include <cstdint>

#include "host/os/win_types.h"

// Name of the single-instance lock.
constexpr const char* kvMutexName = "KORVA for PC";

// Process state kept by the entry function.
struct KvProcessState {
    HINSTANCE instance = nullptr;
    const char* commandLine = nullptr;
    int showCommand = SW_SHOWNORMAL;
    HWND mainWindow = nullptr;
    int32_t exitCode = -1;
    HANDLE mutex = nullptr;
};
extern KvProcessState kvProcess;

void kvInitWindow();
void kvInitWindowEntry();
void kvCreateWindow(HINSTANCE instance, int showCommand);
LRESULT kvWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void kvPumpMessages();
// Puts the pump into the second per-frame table; returns what bringing the
// window to the foreground returns.
BOOL kvStartMessagePump();

void kvDisableScreenSaver();
void kvEnableScreenSaver();

// Registered exit callbacks, the fixed ones, quit message, last pump, lock
// closed.
void kvExit();
// Fatal end: kvExit, a message saying what failed, and a non-zero exit code.
[[noreturn]] void kvExitProgram(const char* reason = nullptr);
// kvExit without the registered callbacks; the last step of kvFinalize.
void kvCloseSystem();

