/*
 * Builds the drive list afresh from the mount table on each request and presents it in the Windows
 * forms. Both Windows-style calls go through listDrives, so a disc mounted or removed between two
 * calls changes the answer. If the table cannot be read, the file-system root is still listed.
 */
#include "host/os/drives.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace host::os {

namespace {

std::string mountTable = "/proc/mounts";

// The mount table escapes blanks and a few others as \ooo.
std::string unescapeMountField(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() &&
            field[i + 1] >= '0' && field[i + 1] <= '7' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
            field[i + 3] >= '0' && field[i + 3] <= '7') {
            // Three octal digits make one byte: \040 gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
            out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

} // namespace

void setMountTable(std::string path) { mountTable = std::move(path); }

std::vector<DriveRoot> listDrives() {
    std::vector<DriveRoot> drives {{"/", DRIVE_FIXED}};
    std::ifstream in(mountTable);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint, fsType;
        if (!(fields >> device >> mountPoint >> fsType)) continue;
        if (fsType != "iso9660" && fsType != "udf") continue;
        std::string root = unescapeMountField(mountPoint);
        // The root is already the first entry, so a disc mounted there is not listed twice.
        if (root.empty() || root == "/") continue;
        if (root.back() != '/') root.push_back('/');
        drives.push_back({root, DRIVE_CDROM});
    }
    return drives;
}

} // namespace host::os

DWORD GetLogicalDriveStringsA(DWORD size, char* buffer) {
    std::string list;
    for (const host::os::DriveRoot& drive : host::os::listDrives()) {
        list += drive.root;
        list.push_back('\0');
    }
    // For "/" and "/cd/" the list holds 2 + 5 = 7 bytes, so 8 are needed and 7 is returned on
    // success.
    const DWORD needed = static_cast<DWORD>(list.size() + 1);
    if (buffer == nullptr || size < needed) return needed;
    std::memcpy(buffer, list.data(), list.size());
    buffer[list.size()] = '\0';
    return static_cast<DWORD>(list.size());
}

UINT GetDriveTypeA(const char* root) {
    if (root == nullptr) return DRIVE_NO_ROOT_DIR;
    for (const host::os::DriveRoot& drive : host::os::listDrives()) {
        // The comparison is exact, so the caller must pass the root with its final '/', as listed.
        if (drive.root == root) return drive.type;
    }
    return DRIVE_NO_ROOT_DIR;
}
