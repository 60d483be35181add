#pragma once
// A small read-only registry for the current user. Values come from an
// in-memory table (filled by tests) and from the file "registry.ini" in the
// working folder: one section per key path (for example
// [Software\KESTROVAN\ZibexiaDXPC]) with integer values (NAME=123), each kept
// as a 4-byte little-endian word. Anything absent is simply not there.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/os/win_types.h"

namespace host::os {

void registrySetValue(std::string_view keyPath, std::string_view name, std::vector<uint8_t> data);
void registrySetDword(std::string_view keyPath, std::string_view name, uint32_t value);
void registryClear();
std::optional<std::vector<uint8_t>> registryQuery(std::string_view keyPath, std::string_view name);

constexpr const char* kRegistryFile = "registry.ini";

} // namespace host::os

struct HostRegistryKey;
using HKEY = HostRegistryKey*;
extern HKEY const HKEY_CURRENT_USER;

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr DWORD KEY_READ = 0x20019;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_BINARY = 3;

LONG RegOpenKeyExA(HKEY parent, const char* subKey, DWORD options, DWORD access, HKEY* result);
// With data null, only *size is set. A buffer smaller than the value gives
// ERROR_MORE_DATA and copies nothing.
LONG RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type, uint8_t* data, DWORD* size);
LONG RegCloseKey(HKEY key);
