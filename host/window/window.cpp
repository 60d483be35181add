/*
 * Keeps a small window system in one process-wide WindowState: registered classes, windows, the
 * message queue and the SDL video status. A class must be registered before a window can be
 * created from it; creation starts SDL video on demand and calls the window procedure directly
 * with WM_CREATE. SDL events and posted messages share one queue, which PeekMessageA fills and
 * searches and DispatchMessageA hands on to the window procedures. A destroyed window keeps its
 * entry until hostShutdownWindows, so that an old handle is still recognised as dead.
 */
#include "host/window/window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/env.h"
#include "host/input/input_script.h"
#include "host/os/files.h"
#include "host/trace.h"

// An HWND is the address of one of these. proc starts as the class's procedure and can be replaced
// per window; sdl stays null when there is no video.
struct HostWindow {
    std::string className;
    std::string title;
    WNDPROC proc = nullptr;
    SDL_Window* sdl = nullptr;
    bool destroyed = false;
    bool fullScreen = false;
};

namespace {

struct WindowState {
    std::map<std::string, WNDCLASSA> classes; // keyed by lower-case name
    // Held by pointer so that a handle keeps its address when the vector grows.
    std::vector<std::unique_ptr<HostWindow>> windows;
    HostWindow* main = nullptr;
    HostWindow* foreground = nullptr;
    std::deque<MSG> queue;
    int defaultWidth = 640;
    int defaultHeight = 480;
    int cursorCount = 0;
    bool screenSaverActive = true;
    bool videoReady = false;
    bool videoFailed = false;
    uint64_t frames = 0;
    bool frameLimitReached = false;
};

WindowState& state() {
    static WindowState s;
    return s;
}

std::string lowerName(const char* name) { return host::os::toLowerAscii(name ? name : ""); }

void applyScreenSaver() {
    if (!state().videoReady) return;
    if (state().screenSaverActive) {
        SDL_EnableScreenSaver();
    } else {
        SDL_DisableScreenSaver();
    }
}

void applyCursor() {
    if (state().videoReady) SDL_ShowCursor(state().cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

// Starts SDL's video once; headless runs use the offscreen driver. A failure
// is reported once and leaves windows without an SDL window.
bool ensureVideo() {
    WindowState& s = state();
    if (s.videoReady) return true;
    if (s.videoFailed) return false;
    // SDL reads the hint when the subsystem starts, so it must be set before SDL_InitSubSystem.
    if (host::env::headless()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "window: no video (%s); running without a visible window\n", SDL_GetError());
        s.videoFailed = true;
        return false;
    }
    // Set before the two calls below, which do nothing while it is false.
    s.videoReady = true;
    // SDL switches the screen saver off on its own; keep it as we were told.
    applyScreenSaver();
    applyCursor();
    return true;
}

// Finds the handle by comparing addresses and reads only the list's own entries, so a stale or
// foreign pointer is not dereferenced.
bool alive(HWND window) {
    if (window == nullptr) return false;
    for (const auto& w : state().windows) {
        if (w.get() == window) return !w->destroyed;
    }
    return false;
}

HWND windowOfSdl(uint32_t id) {
    for (const auto& w : state().windows) {
        if (w->sdl != nullptr && SDL_GetWindowID(w->sdl) == id && !w->destroyed) return w.get();
    }
    return nullptr;
}

// Letters give their upper-case code, so SDLK_c becomes 'A' + 2 = 'C'. Left and right modifier
// keys share one code. 0 means no mapping, and the caller drops such a key.
WPARAM virtualKeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<WPARAM>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<WPARAM>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + static_cast<WPARAM>(key - SDLK_F1);
    switch (key) {
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_TAB: return VK_TAB;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    default: return 0;
    }
}

void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg;
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = SDL_GetTicks();
    state().queue.push_back(msg);
}

void translateSdlEvents() {
    if (!state().videoReady) return;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        switch (e.type) {
        case SDL_QUIT:
            // A request to close, not WM_QUIT: the window procedure still decides whether the
            // window goes.
            if (alive(state().main)) post(state().main, WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT: {
            HWND window = windowOfSdl(e.window.windowID);
            if (window == nullptr) break;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) post(window, WM_CLOSE, 0, 0);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) post(window, WM_ACTIVATEAPP, 1, 0);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) post(window, WM_ACTIVATEAPP, 0, 0);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            HWND window = windowOfSdl(e.key.windowID);
            if (window == nullptr) window = state().main;
            WPARAM vk = virtualKeyOf(e.key.keysym.sym);
            if (window == nullptr || vk == 0) break;
            const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            // Alt's own press and release count as system keys whatever the modifier state says at
            // that moment.
            const bool system = alt || vk == VK_F10 || vk == VK_MENU;
            const bool down = e.type == SDL_KEYDOWN;
            UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
            // Bit 0 is a repeat count of one, bit 29 tells that Alt is held and bit 30 marks an
            // auto-repeat: a repeating key with Alt held gives 0x60000001.
            LPARAM lParam = (alt ? (1 << 29) : 0) | (e.key.repeat ? (1 << 30) : 0) | 1;
            post(window, message, vk, lParam);
            break;
        }
        default:
            break;
        }
    }
}

} // namespace

// Refuses a missing name or procedure and a name already taken, compared without regard to case.
// The structure is copied shallowly, so its string pointers still belong to the caller; later only
// lpfnWndProc is read from the copy.
ATOM RegisterClassA(const WNDCLASSA* windowClass) {
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr) {
        return 0;
    }
    std::string key = lowerName(windowClass->lpszClassName);
    if (key.empty() || state().classes.count(key) != 0) return 0;
    state().classes[key] = *windowClass;
    return static_cast<ATOM>(state().classes.size());
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int, int, int width,
                     int height, HWND, void*, HINSTANCE, void*) {
    WindowState& s = state();
    // A null name becomes an empty key, which registration does not admit, so the lookup fails
    // before className is copied into the window.
    auto found = s.classes.find(lowerName(className));
    if (found == s.classes.end()) return nullptr;

    auto window = std::make_unique<HostWindow>();
    window->className = className;
    window->title = title ? title : "";
    window->proc = found->second.lpfnWndProc;
    window->fullScreen = (exStyle & WS_EX_TOPMOST) != 0 && (style & WS_SYSMENU) == 0;
    if (width == CW_USEDEFAULT || width <= 0) width = s.defaultWidth;
    if (height == CW_USEDEFAULT || height <= 0) height = s.defaultHeight;

    if (ensureVideo()) {
        Uint32 flags = SDL_WINDOW_HIDDEN | (window->fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        // Drawing into the recording device needs no OpenGL: loading the
        // driver was most of such a run's start-up.
        const bool openGl = !host::env::recordingGraphics();
        window->sdl = SDL_CreateWindow(window->title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                       height, flags | (openGl ? SDL_WINDOW_OPENGL : 0));
        // The driver is looked up among the loaded libraries, so this must follow the creation
        // that brings it in.
        if (window->sdl != nullptr && openGl) hostKeepGraphicsDriverLoaded();
        if (window->sdl == nullptr && openGl) {
            // No OpenGL on this display: keep a plain window so the rest runs.
            std::fprintf(stderr, "window: no OpenGL window (%s)\n", SDL_GetError());
            window->sdl = SDL_CreateWindow(window->title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                           width, height, flags);
        }
    }

    HWND handle = window.get();
    s.windows.push_back(std::move(window));
    // The window must be in the list before WM_CREATE is sent, as SendMessageA ignores a handle it
    // cannot find there. A destroyed main window gives its place to the next one created.
    if (s.main == nullptr || s.main->destroyed) s.main = handle;
    SendMessageA(handle, WM_CREATE, 0, 0);
    return handle;
}

BOOL DestroyWindow(HWND window) {
    if (!alive(window)) return FALSE;
    // Sent before the flag is set, since SendMessageA drops messages for a destroyed window.
    // During the call the handle still counts as alive.
    SendMessageA(window, WM_DESTROY, 0, 0);
    window->destroyed = true;
    if (window->sdl != nullptr) SDL_HideWindow(window->sdl);
    if (state().foreground == window) state().foreground = nullptr;
    return TRUE;
}

BOOL IsWindow(HWND window) { return alive(window) ? TRUE : FALSE; }

BOOL ShowWindow(HWND window, int command) {
    if (!alive(window)) return FALSE;
    if (window->sdl != nullptr) {
        if (command == SW_HIDE) {
            SDL_HideWindow(window->sdl);
        } else {
            SDL_ShowWindow(window->sdl);
        }
    }
    return TRUE;
}

BOOL UpdateWindow(HWND window) { return alive(window) ? TRUE : FALSE; }

BOOL SetForegroundWindow(HWND window) {
    if (!alive(window)) return FALSE;
    if (window->sdl != nullptr) SDL_RaiseWindow(window->sdl);
    state().foreground = window;
    return TRUE;
}

HWND GetForegroundWindow() { return state().foreground; }

// Returns the first live match in order of creation. A null argument matches anything; the class
// is compared without regard to case, the title exactly.
HWND FindWindowA(const char* className, const char* title) {
    for (const auto& w : state().windows) {
        if (w->destroyed) continue;
        if (className != nullptr && !host::os::equalsIgnoreCase(w->className, className)) continue;
        if (title != nullptr && w->title != title) continue;
        return w.get();
    }
    return nullptr;
}

// Calls add up: from 0, two hides give -2, and it takes two shows to bring the cursor back. The
// count is kept without video too and is applied once SDL starts.
int ShowCursor(BOOL show) {
    state().cursorCount += show ? 1 : -1;
    applyCursor();
    return state().cursorCount;
}

// The old procedure is returned so that the new one can pass messages on through CallWindowProcA.
// 0 means refused: a dead handle, another index or a null procedure.
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    if (!alive(window) || index != GWLP_WNDPROC || value == 0) return 0;
    WNDPROC old = window->proc;
    window->proc = reinterpret_cast<WNDPROC>(value);
    return reinterpret_cast<LONG_PTR>(old);
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    if (!alive(window) || index != GWLP_WNDPROC) return 0;
    return reinterpret_cast<LONG_PTR>(window->proc);
}

LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(window, message, wParam, lParam) : 0;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
    if (message == WM_CLOSE) DestroyWindow(window);
    return 0;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!alive(window) || window->proc == nullptr) return 0;
    return window->proc(window, message, wParam, lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window != nullptr && !alive(window)) return FALSE;
    post(window, message, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int exitCode) { post(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0); }

BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (message == nullptr) return FALSE;
    translateSdlEvents();
    std::deque<MSG>& queue = state().queue;
    // Takes the oldest match, so messages that are filtered out keep their place. Both filters at
    // 0 let every message number through, and WM_QUIT passes the window and number filters alike.
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        const bool quit = it->message == WM_QUIT;
        if (!quit && window != nullptr && it->hwnd != window) continue;
        if (!quit && (filterMin != 0 || filterMax != 0) && (it->message < filterMin || it->message > filterMax)) {
            continue;
        }
        *message = *it;
        // Erasing invalidates the iterator, so the loop must end here. Without PM_REMOVE the same
        // message stays queued for the next call.
        if (removeFlags & PM_REMOVE) queue.erase(it);
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG* message) {
    // Keyboard text is not used: nothing to add to the queue.
    return message != nullptr && (message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN);
}

LRESULT DispatchMessageA(const MSG* message) {
    // The window may have been destroyed while its message was waiting.
    if (message == nullptr || !alive(message->hwnd)) return 0;
    return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL SystemParametersInfoA(UINT action, UINT param, void* value, UINT) {
    if (action == SPI_SETSCREENSAVEACTIVE) {
        state().screenSaverActive = param != 0;
        applyScreenSaver();
        return TRUE;
    }
    if (action == SPI_GETSCREENSAVEACTIVE && value != nullptr) {
        *static_cast<BOOL*>(value) = state().screenSaverActive ? TRUE : FALSE;
        return TRUE;
    }
    return FALSE;
}

SDL_Window* hostMainWindowSdl() {
    HostWindow* main = state().main;
    return main != nullptr ? main->sdl : nullptr;
}

void hostSetDefaultClientSize(int width, int height) {
    if (width > 0) state().defaultWidth = width;
    if (height > 0) state().defaultHeight = height;
}

// The trace's frame is set before the input script runs, so events traced from there carry the new
// number. A limit of 0 means none. With a limit of 60 the 60th call posts WM_CLOSE, and
// frameLimitReached keeps later calls from posting it again, even if the window stays open.
void hostNoteFrame() {
    WindowState& s = state();
    ++s.frames;
    host::trace::setFrame(s.frames);
    host::input::advanceInputScript(s.frames);
    const uint64_t limit = host::env::frameLimit();
    if (limit == 0 || s.frameLimitReached || s.frames < limit) return;
    s.frameLimitReached = true;
    if (alive(s.main)) post(s.main, WM_CLOSE, 0, 0);
}

bool hostScreenSaverActive() { return state().screenSaverActive; }

// SDL windows go before the subsystem they belong to. Resetting the state frees each HostWindow,
// so old handles end here, and clears classes, queue and counters; the screen saver choice alone
// is carried over. videoReady is read beforehand because the reset clears it.
void hostShutdownWindows() {
    WindowState& s = state();
    for (const auto& w : s.windows) {
        if (w->sdl != nullptr) SDL_DestroyWindow(w->sdl);
    }
    const bool wasReady = s.videoReady;
    const bool saver = s.screenSaverActive;
    s = WindowState {};
    s.screenSaverActive = saver;
    if (wasReady) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void hostKeepGraphicsDriverLoaded() {
    // The driver and its EGL and GLX front ends, by file name; collected
    // first, as the loader's list may not change while it is walked.
    std::vector<std::string> names;
    // The callback must return 0 for the walk to go on. It captures nothing, since the loader
    // takes a plain C function, so the vector travels through the out pointer.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) -> int {
            const char* name = info->dlpi_name;
            if (name == nullptr) return 0;
            for (const char* part : {"_dri.so", "libgallium", "libEGL_mesa.so", "libGLX_mesa.so"}) {
                if (std::strstr(name, part) != nullptr) {
                    static_cast<std::vector<std::string>*>(out)->push_back(name);
                    break;
                }
            }
            return 0;
        },
        &names);
    // Already loaded: this only marks them never to be unloaded.
    for (const std::string& name : names) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
