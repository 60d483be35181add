/*
 * Answers registry calls from a process-wide table of values, falling back to the ini file for
 * names the table lacks. A key handle is just a path: opening joins the parent's path and the
 * subkey, and querying passes that path on with the value name. Opening does not check that the
 * key exists, so an absent one shows up only at the query.
 */
#include "host/os/registry.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "host/os/files.h"
#include "host/os/profile.h"

struct HostRegistryKey {
    std::string path;
};

namespace host::os {

namespace {

std::string foldCase(std::string_view s) {
    std::string out = toLowerAscii(s);
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

// A DWORD value as the registry stores it: four bytes, low byte first.
std::vector<uint8_t> dwordBytes(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

// Built on first use, so it is ready even when called during static initialisation.
std::map<std::string, std::vector<uint8_t>>& table() {
    static std::map<std::string, std::vector<uint8_t>> values;
    return values;
}

std::string tableKey(std::string_view keyPath, std::string_view name) {
    // The newline keeps the two parts apart: without it, path "a" with name "bc" and path "ab"
    // with name "c" would share one entry.
    return foldCase(keyPath) + '\n' + foldCase(name);
}

HostRegistryKey currentUserRoot {""};

} // namespace

void registrySetValue(std::string_view keyPath, std::string_view name, std::vector<uint8_t> data) {
    table()[tableKey(keyPath, name)] = std::move(data);
}

void registrySetDword(std::string_view keyPath, std::string_view name, uint32_t value) {
    registrySetValue(keyPath, name, dwordBytes(value));
}

void registryClear() { table().clear(); }

std::optional<std::vector<uint8_t>> registryQuery(std::string_view keyPath, std::string_view name) {
    auto it = table().find(tableKey(keyPath, name));
    if (it != table().end()) return it->second;
    std::optional<std::string> text = profileFind(kRegistryFile, keyPath, name);
    // An empty entry counts as absent, whereas text without digits is stored as 0.
    if (!text || text->empty()) return std::nullopt;
    return dwordBytes(static_cast<uint32_t>(parseProfileInt(*text)));
}

} // namespace host::os

HKEY const HKEY_CURRENT_USER = &host::os::currentUserRoot;

LONG RegOpenKeyExA(HKEY parent, const char* subKey, DWORD, DWORD, HKEY* result) {
    if (parent == nullptr || result == nullptr) return ERROR_FILE_NOT_FOUND;
    std::string path = parent->path;
    if (subKey != nullptr && *subKey != '\0') {
        // The root has an empty path, so no separator is put before the first part.
        if (!path.empty()) path += '\\';
        path += subKey;
    }
    *result = new HostRegistryKey {path};
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, const char* name, DWORD*, DWORD* type, uint8_t* data, DWORD* size) {
    if (key == nullptr) return ERROR_FILE_NOT_FOUND;
    std::optional<std::vector<uint8_t>> value = host::os::registryQuery(key->path, name ? name : "");
    if (!value) return ERROR_FILE_NOT_FOUND;
    // The type is derived from the length alone: any four-byte value is reported as a DWORD.
    if (type != nullptr) *type = value->size() == 4 ? REG_DWORD : REG_BINARY;
    if (data == nullptr) {
        if (size != nullptr) *size = static_cast<DWORD>(value->size());
        return ERROR_SUCCESS;
    }
    if (size == nullptr || *size < value->size()) {
        // Reports the length needed, so the caller can retry with a larger buffer.
        if (size != nullptr) *size = static_cast<DWORD>(value->size());
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, value->data(), value->size());
    *size = static_cast<DWORD>(value->size());
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    // The root handle points at a static object and must not be deleted; the others come from new
    // in RegOpenKeyExA.
    if (key != nullptr && key != HKEY_CURRENT_USER) delete key;
    return ERROR_SUCCESS;
}
