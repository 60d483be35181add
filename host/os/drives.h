#pragma once
// "Drives" on this host: the file-system root and every mounted optical
// disc (iso9660 or udf in the mount table), each as a root text ending in
// '/', so "<root>SoundData\SE\..." names a file on it.
#include <string>
#include <vector>

#include "host/os/win_types.h"

namespace host::os {

// The mount table read for the drive list (default /proc/mounts).
void setMountTable(std::string path);

struct DriveRoot {
    std::string root;
    UINT type = DRIVE_UNKNOWN;
};
std::vector<DriveRoot> listDrives();

} // namespace host::os

// The roots, each followed by a terminator and the list by one more. When
// size is too small nothing is copied and the size needed is returned;
// otherwise the count copied without the final terminator.
DWORD GetLogicalDriveStringsA(DWORD size, char* buffer);
UINT GetDriveTypeA(const char* root);
