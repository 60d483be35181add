#pragma once
// Windows and the message queue over SDL2. The window procedures, the
// queue and the messages are the Windows ones the library is written
// against; SDL supplies the real window and its events, which the pump
// turns into messages: closing the window gives WM_CLOSE (whose default
// handling destroys the window, sending WM_DESTROY), focus changes give
// WM_ACTIVATEAPP, keys give WM_KEYDOWN/WM_KEYUP or, with Alt held or for
// F10, WM_SYSKEYDOWN/WM_SYSKEYUP.
//
// Windows are created with SDL_WINDOW_OPENGL so the graphics device can draw
// into the main window (the first window created). A destroyed window is
// hidden but its SDL window stays alive until hostShutdownWindows(), so a
// device made on it can still be released in order.
struct SDL_Window;

#include "host/os/win_types.h"

struct WNDCLASSA {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    void* hIcon = nullptr;
    void* hCursor = nullptr;
    void* hbrBackground = nullptr;
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
};
using ATOM = uint16_t;

ATOM RegisterClassA(const WNDCLASSA* windowClass);
// CW_USEDEFAULT sizes take the default client size (hostSetDefaultClientSize).
// WS_EX_TOPMOST without WS_SYSMENU makes a full-screen window.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                     int width, int height, HWND parent, void* menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
HWND FindWindowA(const char* className, const char* title);
// Display counter: the cursor shows while it is 0 or more.
int ShowCursor(BOOL show);

// Window procedure replacement (GWLP_WNDPROC only); returns the old value.
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Takes SDL's pending events into the queue first. WM_QUIT is retrieved
// whatever the window filter.
BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageA(const MSG* message);

// Screen saver switch (SPI_SETSCREENSAVEACTIVE / SPI_GETSCREENSAVEACTIVE);
// the profile-update flag is ignored: nothing is stored for the user.
BOOL SystemParametersInfoA(UINT action, UINT param, void* value, UINT winIni);

// The main window's SDL window (null before it exists or without video).
SDL_Window* hostMainWindowSdl();

// Size of windows created with CW_USEDEFAULT.
void hostSetDefaultClientSize(int width, int height);

// Called once per frame wait: with a frame limit (ZX_FRAMES) the main
// window gets WM_CLOSE once that many frames have passed.
void hostNoteFrame();

// Whether the screen saver is allowed now.
bool hostScreenSaverActive();

// Destroys every window and the video subsystem (process end, tests).
void hostShutdownWindows();

// Keeps the OpenGL driver that a window or context brought in mapped until
// the process ends (SDL would unload it with the video subsystem): what the
// driver keeps for the life of the process and never frees can then still
// be traced to it when the leak checker runs at exit, and told apart from
// ours (tests/lsan.supp).
void hostKeepGraphicsDriverLoaded();
