/*
 * Tries an SDL box unless headless and falls through to standard error if that fails; the caller
 * gets IDOK either way, and null strings become empty ones.
 */
#include "host/os/message_box.h"

#include <SDL.h>
#include <cstdio>

#include "host/env.h"

int MessageBoxA(HWND, const char* text, const char* caption, UINT type) {
    const char* body = text ? text : "";
    const char* title = caption ? caption : "";
    if (!host::env::headless()) {
        Uint32 flags = (type & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
        if (SDL_ShowSimpleMessageBox(flags, title, body, nullptr) == 0) return IDOK;
    }
    std::fprintf(stderr, "[%s] %s\n", title, body);
    std::fflush(stderr);
    return IDOK;
}
