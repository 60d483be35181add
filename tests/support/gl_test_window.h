#pragma once
// A hidden OpenGL-capable window for pixel tests, under SDL's offscreen
// driver when no display is set. The GL library is loaded once for the whole
// test process and kept: unloading it unmaps the driver, and the objects
// the driver caches would then be reported as leaks at exit.
#include <SDL.h>

#include <cstdlib>

namespace test_support {

inline bool openGlTestVideo() {
    static const bool ready = [] {
        if (std::getenv("SDL_VIDEODRIVER") == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        return SDL_GL_LoadLibrary(nullptr) == 0;
    }();
    return ready;
}

// Null (with SDL_GetError() set) when no GL video is available.
inline SDL_Window* createGlTestWindow(const char* title, int width, int height) {
    if (!openGlTestVideo()) return nullptr;
    return SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

} // namespace test_support
