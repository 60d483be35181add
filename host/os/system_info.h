#pragma once
// Operating-system version in the record form the library asks for: the
// host kernel's release numbers, reported as an NT-family system.
#include "host/os/win_types.h"

constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA) == 148);

// Fails when the size word is not the record's size.
BOOL GetVersionExA(OSVERSIONINFOA* info);
