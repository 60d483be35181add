#pragma once
// Run-time loading of shared libraries. A name with a folder is resolved
// from the working folder like every other file name; a name ending in
// ".dll" is also looked for with the host's own suffix (".so"). A bare name
// goes to the system loader only, never to the working folder.
#include "host/os/win_types.h"

HMODULE LoadLibraryA(const char* name);
void* GetProcAddress(HMODULE module, const char* symbol);
BOOL FreeLibrary(HMODULE module);
