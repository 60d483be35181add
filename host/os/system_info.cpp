/*
 * Fills the caller's version record from the kernel's release text, leaving the numbers zero but
 * still succeeding if that text cannot be had.
 */
#include "host/os/system_info.h"

#include <cstdlib>
#include <cstring>
#include <sys/utsname.h>

BOOL GetVersionExA(OSVERSIONINFOA* info) {
    if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) return FALSE;
    info->dwMajorVersion = 0;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 0;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::memset(info->szCSDVersion, 0, sizeof(info->szCSDVersion));
    utsname name {};
    if (uname(&name) == 0) {
        char* end = nullptr;
        // A release such as "6.1.0" gives 6 here, then 1 from just after the dot.
        info->dwMajorVersion = static_cast<DWORD>(std::strtoul(name.release, &end, 10));
        if (end != nullptr && *end == '.') info->dwMinorVersion = static_cast<DWORD>(std::strtoul(end + 1, &end, 10));
    }
    return TRUE;
}
