/*
 * Puts the Windows library calls on top of dlopen, dlsym and dlclose. LoadLibraryA tries the name
 * as given, then its ".so" form if it ends in ".dll", and returns the first that loads. The module
 * handle is the dlopen handle itself, so it must go to FreeLibrary and not to CloseHandle.
 */
#include "host/os/module.h"

#include <dlfcn.h>
#include <string>
#include <vector>

#include "host/os/files.h"

namespace {

bool endsWithIgnoreCase(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && host::os::equalsIgnoreCase(std::string_view(s).substr(s.size() - suffix.size()), suffix);
}

} // namespace

HMODULE LoadLibraryA(const char* name) {
    if (name == nullptr || *name == '\0') return nullptr;
    std::string given(name);
    std::vector<std::string> candidates {given};
    // The ending is matched in any case: "Voice.DLL" adds "Voice.so".
    if (endsWithIgnoreCase(given, ".dll")) candidates.push_back(given.substr(0, given.size() - 4) + ".so");

    const bool hasFolder = given.find_first_of("\\/") != std::string::npos;
    for (const std::string& candidate : candidates) {
        void* handle = nullptr;
        if (hasFolder) {
            std::optional<std::filesystem::path> path = host::os::findPath(candidate);
            if (!path) continue;
            std::string real = path->string();
            // dlopen searches the library path for names without a slash.
            if (real.find('/') == std::string::npos) real = "./" + real;
            // RTLD_NOW makes unresolved symbols fail here, where the next candidate can still be
            // tried, rather than at a later call.
            handle = dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
        } else {
            handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        }
        if (handle != nullptr) return handle;
    }
    return nullptr;
}

void* GetProcAddress(HMODULE module, const char* symbol) {
    if (module == nullptr || symbol == nullptr) return nullptr;
    return dlsym(module, symbol);
}

BOOL FreeLibrary(HMODULE module) {
    if (module == nullptr) return FALSE;
    // dlclose returns zero on success, the reverse of BOOL.
    return dlclose(module) == 0 ? TRUE : FALSE;
}
