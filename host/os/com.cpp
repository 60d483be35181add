/*
 * Keeps a per-thread depth: S_OK from zero, S_FALSE when nested; surplus ends are ignored.
 */
#include "host/os/com.h"

namespace {
thread_local int initCount = 0;
}

HRESULT CoInitialize(void*) { return initCount++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
    if (initCount > 0) --initCount;
}

int host::os::comInitCount() { return initCount; }
