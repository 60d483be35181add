#pragma once
// Named single-instance lock between processes: an exclusive flock() on a
// file named after the lock in the user's runtime folder ($XDG_RUNTIME_DIR,
// else /tmp). The kernel drops it when the holder closes it or dies.
#include <string>
#include <string_view>

#include "host/os/win_types.h"

namespace host::os {

// Folder of the lock files; tests point it at a folder of their own.
void setInstanceLockFolder(std::string folder);
std::string instanceLockPath(std::string_view name);

} // namespace host::os

// Mutex-style forms. CreateMutexA returns a handle (null on failure) and
// leaves ERROR_ALREADY_EXISTS in GetLastError when another holder has the
// name; that handle then holds nothing. CloseHandle releases any handle
// the host hands out (a HostHandle).
HANDLE CreateMutexA(void* attributes, BOOL initialOwner, const char* name);
BOOL CloseHandle(HANDLE handle);
DWORD GetLastError();
void SetLastError(DWORD error);
