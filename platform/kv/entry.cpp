/*
 * Starts the game only if no other process has created the named mutex, and returns the exit code
 * kept in kvProcess.
 */
#include "platform/kv/entry.h"

#include "host/os/instance_lock.h"
#include "host/window/window.h"
#include "platform/kv/window.h"

int WinMain(HINSTANCE instance, HINSTANCE, const char* commandLine, int showCommand) {
    kvProcess.instance = instance;
    kvProcess.commandLine = commandLine;
    kvProcess.showCommand = showCommand;
    kvProcess.mainWindow = nullptr;
    kvProcess.exitCode = -1;

    kvProcess.mutex = CreateMutexA(nullptr, FALSE, kvMutexName);
    // A handle comes back even when the name exists, so the error code decides.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(kvProcess.mutex);
        kvProcess.mutex = nullptr;
        return kvProcess.exitCode;
    }

    GameMain();
    hostShutdownWindows();
    return kvProcess.exitCode;
}
