#pragma once
// The registry flag words and the system version queries of the library.
#include <cstdint>

// Registry flag words CTRLFLAG0..3. Word 0 bit 0x10: second display
// adapter; bit 0x20: no device fog.
extern uint32_t CtrlFlags[4];

struct OsVersionRecord {
    uint32_t size;
    uint32_t major;
    uint32_t minor;
    uint32_t build;
    uint32_t platformId;
    char service[128];
};
static_assert(sizeof(OsVersionRecord) == 148);

// Exported for tests.
extern OsVersionRecord kvOsVersion;

void kvReadRegistryValue(const char* name, void* out);
void kvReadCtrlFlags();
int32_t kvTestCtrlFlag(uint32_t mask);
void kvReadOsVersion();
int32_t kvIsWindowsNT();
int32_t kvIsWindows98First();
