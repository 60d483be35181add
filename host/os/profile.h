#pragma once
// Ini-profile files with the semantics the game relies on: section and key
// names match without regard to case, a missing file or key gives the
// caller's default, integers are read from their leading digits, and a write
// keeps every other line of the file and replaces the file atomically.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host::os {

// The value of key in section, trimmed (surrounding quotes removed), or
// nothing when the file, the section or the key is missing.
std::optional<std::string> profileFind(std::string_view file, std::string_view section, std::string_view key);

// Integer read: default when the key is missing or empty; otherwise the
// leading optional sign and decimal digits (0 when there are none).
int32_t profileReadInt(std::string_view file, std::string_view section, std::string_view key, int32_t def);

std::string profileReadString(std::string_view file, std::string_view section, std::string_view key,
                              std::string_view def);

// Sets key in section (creating either when missing). A null value removes
// the key; a null key removes the whole section. False when the file
// could not be written (the old file is then left as it was).
bool profileWrite(std::string_view file, const char* section, const char* key, const char* value);

// Parsing of the integer text alone, as profileReadInt does it.
int32_t parseProfileInt(std::string_view text);

} // namespace host::os

// The Windows-style forms, for code written against them.
uint32_t GetPrivateProfileIntA(const char* section, const char* key, int32_t def, const char* file);
// Copies at most size - 1 characters and a terminator; returns the count copied.
uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* def, char* out,
                                  uint32_t size, const char* file);
int WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* file);
