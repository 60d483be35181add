/*
 * Creates the main window, feeds it messages and takes the process down again. kvInitWindow builds
 * the window from the instance and show command in kvProcess, so those must be set first, and then
 * runs the fixed start-up callbacks. kvStartMessagePump hooks kvPumpMessages into the per-frame
 * callbacks, from where messages reach kvWindowProc. The exit routines share one ending: fixed
 * callbacks, quit message, a last pump that settles kvProcess.exitCode, then release of the lock.
 */
#include "platform/kv/window.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/os/instance_lock.h"
#include "host/os/message_box.h"
#include "host/window/window.h"
#include "platform/kv/device_setup.h"
#include "platform/kv/callbacks.h"
#include "platform/kv/registry.h"
#include "platform/kv/timer.h"
#include "platform/kv/system.h"

KvProcessState kvProcess;

namespace {

using Callback = void (*)();

// Run in order once the window exists.
const Callback windowInitCallbacks[8] = {
    kvReadOsVersion, kvClearFrameCallbacks2, kvNullCallback, kvInitTimer,
    kvClearExitCallbacks, kvDisableScreenSaver, kvNullCallback, kvReadCtrlFlags,
};

// Turns the screen saver back on, undoing the kvDisableScreenSaver call in the start-up table.
const Callback fixedExitCallbacks[4] = {kvNullCallback, kvNullCallback, kvEnableScreenSaver, kvNullCallback};

// The last message the pump retrieved; its wParam becomes the exit code.
MSG lastMessage;

void runFixedExitCallbacks() {
    for (Callback callback : fixedExitCallbacks) callback();
}

void closeMutex() {
    if (kvProcess.mutex != nullptr) {
        CloseHandle(kvProcess.mutex);
        // Clearing the handle makes a second call harmless, as when kvCloseSystem follows kvExit.
        kvProcess.mutex = nullptr;
    }
}

} // namespace

void kvCreateWindow(HINSTANCE instance, int showCommand) {
    // The product name serves as both the window class name and the title, so registration and
    // creation must use the same string.
    const char* name = kvGetProductName();
    WNDCLASSA windowClass;
    windowClass.style = 0;
    windowClass.lpfnWndProc = kvWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = name;
    // No class icon, cursor or brush on this host: SDL draws the frame.
    if (RegisterClassA(&windowClass) == 0) return;

    const bool windowed = kvDeviceSetup.windowed != 0;
    // Full screen keeps the window above others and, as a tool window, off the taskbar.
    const DWORD exStyle = windowed ? 0 : (WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
    const DWORD style = windowed ? (WS_CAPTION | WS_SYSMENU) : WS_CAPTION;
    // The host window opens at the back-buffer size.
    hostSetDefaultClientSize(static_cast<int>(kvDeviceSetup.backBufferWidth),
                             static_cast<int>(kvDeviceSetup.backBufferHeight));
    kvProcess.mainWindow = CreateWindowExA(exStyle, name, name, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                           CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    ShowWindow(kvProcess.mainWindow, showCommand);
    UpdateWindow(kvProcess.mainWindow);
    SetForegroundWindow(kvProcess.mainWindow);
}

void kvInitWindow() {
    kvCreateWindow(kvProcess.instance, kvProcess.showCommand);
    for (Callback callback : windowInitCallbacks) callback();
    ShowCursor(TRUE);
    SetForegroundWindow(kvProcess.mainWindow);
}

void kvInitWindowEntry() { kvInitWindow(); }

LRESULT kvWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // Keys are read through the input devices; the default handling
        // (system menu, Alt+F4 close) must not act.
        return 1;
    case WM_DESTROY:
        // The quit code 0 travels as the wParam of the quit message, which is where kvPumpMessages
        // looks for the exit code.
        PostQuitMessage(0);
        break;
    case WM_CANCELMODE:
        // In full screen, a cancelled mode ends the whole process from inside the window
        // procedure. kvExit pumps messages itself, so this procedure can be entered again before
        // std::exit is reached.
        if (kvDeviceSetup.windowed == 0) {
            kvExit();
            std::exit(0);
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void kvPumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, kvProcess.mainWindow, 0, 0, PM_REMOVE)) {
        // Copied before dispatch, because a handler may pump again and the outer loop's message
        // must already be on record by then.
        lastMessage = msg;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // Written on each pump, even if no message came; the value then still stems from the last
    // message retrieved.
    kvProcess.exitCode = static_cast<int32_t>(lastMessage.wParam);
}

BOOL kvStartMessagePump() {
    kvRegisterFrameCallback2(kvPumpMessages);
    return SetForegroundWindow(kvProcess.mainWindow);
}

void kvDisableScreenSaver() { SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0); }

void kvEnableScreenSaver() { SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0); }

void kvExit() {
    kvRunExitCallbacks();
    runFixedExitCallbacks();
    // Posted before the pump, so that the last round of messages can still pick it up.
    PostQuitMessage(0);
    kvPumpMessages();
    closeMutex();
}

void kvExitProgram(const char* reason) {
    // Shutdown comes before the message box, so the screen saver is back on and the lock is
    // released while the box waits for the user.
    kvExit();
    std::string text = "The graphics library met a fatal error and the program has to end.";
    if (reason != nullptr && *reason != '\0') text += std::string("\n\n") + reason;
    MessageBoxA(nullptr, text.c_str(), kvGetProductName(), MB_OK | MB_ICONERROR);
    std::exit(1);
}

// Repeats the fixed callbacks if kvExit has already run.
void kvCloseSystem() {
    runFixedExitCallbacks();
    PostQuitMessage(0);
    kvPumpMessages();
    closeMutex();
}
