/*
 * Reads the library's flag words and the Windows version into globals, which the query functions
 * test without asking the system again. kvReadCtrlFlags and kvReadOsVersion have to run before
 * those queries, which see zeros until then. The registry path is made of the studio and product
 * names, so kvSetRegistryNames must come before a registry read.
 */
#include "platform/kv/registry.h"

#include <cstring>

#include "host/os/registry.h"
#include "host/os/system_info.h"
#include "platform/kv/system.h"

uint32_t CtrlFlags[4];
OsVersionRecord kvOsVersion;

namespace {

// Software\<studio>\<product> of the current user; the three handles are
// closed again by closeKeys.
bool kvOpenRegistryKeys(HKEY keys[3]) {
    // Cleared first so that closeKeys can follow an open that failed at any step.
    keys[0] = keys[1] = keys[2] = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &keys[0]) != ERROR_SUCCESS) return false;
    if (RegOpenKeyExA(keys[0], kvGetStudioName(), 0, KEY_READ, &keys[1]) != ERROR_SUCCESS) return false;
    return RegOpenKeyExA(keys[1], kvGetProductName(), 0, KEY_READ, &keys[2]) == ERROR_SUCCESS;
}

void closeKeys(HKEY keys[3]) {
    for (int i = 2; i >= 0; --i) {
        if (keys[i] != nullptr) RegCloseKey(keys[i]);
    }
}

} // namespace

// Asks for the size, then opens the keys again to read. out keeps its contents when the value is
// refused, so the caller presets it, as kvReadCtrlFlags does.
void kvReadRegistryValue(const char* name, void* out) {
    HKEY keys[3];
    DWORD size = 0;
    bool found = kvOpenRegistryKeys(keys) &&
                 RegQueryValueExA(keys[2], name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
    closeKeys(keys);
    if (!found) return;
    // Every value the library reads is one 4-byte word: a longer value
    // would run past it, so it is refused like a missing one.
    if (size > 4) return;
    // size now goes in as the room in out, so a value that has grown since the first query is not
    // copied.
    if (kvOpenRegistryKeys(keys))
        RegQueryValueExA(keys[2], name, nullptr, nullptr, static_cast<uint8_t*>(out), &size);
    closeKeys(keys);
}

void kvReadCtrlFlags() {
    static const char* const names[4] = {"CTRLFLAG0", "CTRLFLAG1", "CTRLFLAG2", "CTRLFLAG3"};
    for (int i = 0; i < 4; ++i) {
        CtrlFlags[i] = 0;
        kvReadRegistryValue(names[i], &CtrlFlags[i]);
    }
}

// One matching bit of the mask is enough, and words 1 to 3 are not looked at.
int32_t kvTestCtrlFlag(uint32_t mask) { return (CtrlFlags[0] & mask) != 0 ? 1 : 0; }

void kvReadOsVersion() {
    OSVERSIONINFOA info {};
    info.dwOSVersionInfoSize = sizeof info;
    GetVersionExA(&info);
    kvOsVersion.size = 148;
    kvOsVersion.major = info.dwMajorVersion;
    kvOsVersion.minor = info.dwMinorVersion;
    kvOsVersion.build = info.dwBuildNumber;
    kvOsVersion.platformId = info.dwPlatformId;
    std::memcpy(kvOsVersion.service, info.szCSDVersion, sizeof kvOsVersion.service);
}

// Platform 2 is VER_PLATFORM_WIN32_NT.
int32_t kvIsWindowsNT() { return kvOsVersion.platformId == 2 ? 1 : 0; }

int32_t kvIsWindows98First() {
    // 4.10 is Windows 98. The service text must be exactly one space; an empty or longer one gives
    // 0.
    return (kvOsVersion.platformId != 2 && kvOsVersion.major == 4 && kvOsVersion.minor == 10 &&
            kvOsVersion.service[0] == ' ' && kvOsVersion.service[1] == '\0')
               ? 1
               : 0;
}
