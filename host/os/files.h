#pragma once
// Files with Windows-style names on the host file system. Names may use '\'
// or '/', and every component is matched without regard to ASCII case, so a
// data folder copied from a Windows disc works unchanged. Relative names are
// taken from the working folder, as the game expects.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host::os {

// ASCII case-insensitive comparison of two names.
bool equalsIgnoreCase(std::string_view a, std::string_view b);

// The name with ASCII capitals lowered (the key of a case-blind lookup).
std::string toLowerAscii(std::string_view name);

// Maps a Windows-style name onto the host: each component that exists is
// replaced by its real spelling; the first missing component and everything
// after it are kept as written (so the result can name a file to create).
std::filesystem::path resolvePath(std::string_view name);

// The real path of an existing file or folder, or nothing.
std::optional<std::filesystem::path> findPath(std::string_view name);

bool fileExists(std::string_view name);

// Whole-file read. On failure ok is false, data is empty and error says why.
struct FileData {
    bool ok = false;
    std::vector<uint8_t> data;
    std::string error;
};
FileData readWholeFile(std::string_view name);

// An open file for positioned reads; closed when destroyed.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool open(std::string_view name); // read-only
    void close();
    bool isOpen() const { return fd_ >= 0; }
    int64_t size() const;             // -1 when not open
    // Reads up to out.size() bytes at offset; the count read, or -1 on error.
    int64_t readAt(uint64_t offset, std::span<uint8_t> out) const;

private:
    int fd_ = -1;
};

// Positioned read of a named file: the count read, or -1.
int64_t readFileAt(std::string_view name, uint64_t offset, std::span<uint8_t> out);

// Writes a whole file through a temporary file renamed over the old one, so
// a failed write never loses the previous contents.
bool writeFileAtomic(std::string_view name, std::span<const uint8_t> data);

// CreateDirectory: true when the folder was made, false when it exists or
// cannot be made.
bool createDirectory(std::string_view name);

bool deleteFile(std::string_view name);

// File search. The last component of the pattern may hold '*' and '?'
// (matched without regard to case); the folder part is resolved as above.
struct FoundFile {
    std::string name;     // real spelling, without the folder
    bool isDirectory = false;
    uint64_t size = 0;
    int64_t lastWrite = 0; // seconds since 1970-01-01 UTC
};
std::vector<FoundFile> findFiles(std::string_view pattern);

// Wildcard match of one name ('*' any run, '?' one character), ignoring case.
bool matchWildcard(std::string_view pattern, std::string_view name);

} // namespace host::os
