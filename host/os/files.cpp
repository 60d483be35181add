/*
 * Maps Windows-style names onto the host's case-sensitive file system and does the reading,
 * writing and searching on the result. Named operations start at resolvePath, which walks the name
 * one component at a time and looks each up in the folder resolved so far. Reads then go through
 * File, which owns one descriptor and takes an explicit offset on each read, so there is no shared
 * file position. Failures come back as false, -1, an empty result or FileData's error text.
 */
#include "host/os/files.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace host::os {

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::vector<std::string> splitComponents(std::string_view name) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : name) {
        if (c == '\\' || c == '/') {
            // Empty components are dropped, so doubled or trailing separators have no effect. A
            // leading one is lost here too, which is why resolvePath tests for it separately.
            if (!current.empty()) parts.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) parts.push_back(std::move(current));
    return parts;
}

// The real spelling of `component` inside `folder`, or nothing.
std::optional<std::string> matchInFolder(const fs::path& folder, const std::string& component) {
    std::error_code ec;
    // An empty path cannot be listed, so the start of a relative name is searched as ".".
    const fs::path searched = folder.empty() ? fs::path(".") : folder;
    // An exact spelling wins over others that differ only in case, and saves reading the folder.
    if (fs::exists(searched / component, ec)) return component;
    std::optional<std::string> best;
    for (fs::directory_iterator it(searched, ec), end; !ec && it != end; it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        // Several spellings may differ only in case: take the first in name
        // order so the choice does not depend on the directory's order.
        if (equalsIgnoreCase(candidate, component) && (!best || candidate < *best)) best = candidate;
    }
    return best;
}

std::string errnoText(const char* what, const fs::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

} // namespace

std::string toLowerAscii(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = lowerAscii(c);
    return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

fs::path resolvePath(std::string_view name) {
    fs::path result;
    if (!name.empty() && (name.front() == '/' || name.front() == '\\')) result = "/";
    bool found = true;
    for (const std::string& part : splitComponents(name)) {
        if (part == ".") continue;
        // After a missing component there is no folder left to search, so the rest is appended as
        // written. ".." is not looked up either and stays in the path for the system to follow.
        // With only data/Music present, DATA\music\New\A.ogg becomes data/Music/New/A.ogg.
        if (!found || part == "..") {
            result /= part;
            continue;
        }
        if (std::optional<std::string> real = matchInFolder(result, part)) {
            result /= *real;
        } else {
            found = false;
            result /= part;
        }
    }
    // An empty name or one made only of "." parts means the working folder.
    if (result.empty()) result = ".";
    return result;
}

std::optional<fs::path> findPath(std::string_view name) {
    fs::path path = resolvePath(name);
    std::error_code ec;
    if (!fs::exists(path, ec)) return std::nullopt;
    return path;
}

bool fileExists(std::string_view name) {
    std::optional<fs::path> path = findPath(name);
    std::error_code ec;
    return path && fs::is_regular_file(*path, ec);
}

File::~File() { close(); }

// The source is set to -1 so that its destructor does not close the descriptor now owned here.
File::File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far must be closed before it is overwritten, or it would leak.
        // The self-move test above keeps this from closing the one being moved.
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool File::open(std::string_view name) {
    // Reopening drops the earlier file first, so after a failed open the object is closed, not
    // still on the old file.
    close();
    fs::path path = resolvePath(name);
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    struct stat st {};
    // Opening a folder read-only succeeds on POSIX, so the type is checked on the descriptor
    // itself, which also avoids a second lookup by name.
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        close();
        return false;
    }
    return true;
}

void File::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int64_t File::size() const {
    if (fd_ < 0) return -1;
    struct stat st {};
    if (fstat(fd_, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

int64_t File::readAt(uint64_t offset, std::span<uint8_t> out) const {
    if (fd_ < 0) return -1;
    size_t done = 0;
    // pread may return fewer bytes than asked, so the loop goes on until the span is full or the
    // file ends. A result below out.size() therefore means end of file, not an error.
    while (done < out.size()) {
        ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            // A signal arrived before any data was read; the same range is asked for again.
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t readFileAt(std::string_view name, uint64_t offset, std::span<uint8_t> out) {
    File file;
    if (!file.open(name)) return -1;
    return file.readAt(offset, out);
}

FileData readWholeFile(std::string_view name) {
    FileData result;
    fs::path path = resolvePath(name);
    File file;
    if (!file.open(name)) {
        result.error = errnoText("cannot open", path);
        return result;
    }
    int64_t size = file.size();
    if (size < 0) {
        result.error = errnoText("cannot size", path);
        return result;
    }
    result.data.resize(static_cast<size_t>(size));
    int64_t got = file.readAt(0, result.data);
    // A file that shrank after it was measured counts as a failure, so callers never get a partly
    // filled buffer. An empty file passes with 0 == 0. A short read sets no errno, hence its
    // separate text.
    if (got != size) {
        result.error = got < 0 ? errnoText("cannot read", path) : "short read of " + path.string();
        result.data.clear();
        return result;
    }
    result.ok = true;
    return result;
}

bool writeFileAtomic(std::string_view name, std::span<const uint8_t> data) {
    fs::path path = resolvePath(name);
    fs::path temp = path;
    // The temporary file sits in the same folder because rename cannot cross file systems. Writers
    // of the same name share this temporary name, so they must not run at once.
    temp += ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // The data is flushed before the rename, so that after a crash the new name does not point at
    // contents that were never stored.
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    // On failure only the temporary file is removed; the target was not touched.
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

bool createDirectory(std::string_view name) {
    fs::path path = resolvePath(name);
    // Only the last folder is made; a missing parent makes this fail.
    return ::mkdir(path.c_str(), 0755) == 0;
}

bool deleteFile(std::string_view name) {
    std::optional<fs::path> path = findPath(name);
    return path && ::unlink(path->c_str()) == 0;
}

bool matchWildcard(std::string_view pattern, std::string_view name) {
    // Iterative match with one backtrack point for the last '*'.
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the last '*' takes one more character and matching resumes just after
            // it. For "a*c" against "abcc", '*' first takes nothing, then "b", then "bc", after
            // which the final 'c' fits. Earlier stars need no retry, so one backtrack point is
            // enough.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up, so only trailing '*' may have been left over in the pattern.
    return p == pattern.size();
}

std::vector<FoundFile> findFiles(std::string_view pattern) {
    std::vector<FoundFile> found;
    size_t cut = pattern.find_last_of("\\/");
    // The separator stays with the folder part, so a pattern such as \*.dat searches the root and
    // not the working folder.
    std::string_view folderPart = cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1);
    std::string_view namePart = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
    if (namePart.empty()) return found;

    fs::path folder = folderPart.empty() ? fs::path(".") : resolvePath(folderPart);
    std::error_code ec;
    // A folder that is missing or unreadable sets ec and ends the loop, giving an empty list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!matchWildcard(namePart, name)) continue;
        FoundFile entry;
        entry.name = name;
        std::error_code statError;
        entry.isDirectory = it->is_directory(statError);
        if (!entry.isDirectory) {
            uintmax_t size = it->file_size(statError);
            // An entry that cannot be measured, such as a dangling link, is still listed, with
            // size 0.
            entry.size = statError ? 0 : size;
            const fs::file_time_type written = it->last_write_time(statError);
            if (!statError) {
                // file_clock may count from another epoch, so the time is converted to the system
                // clock before the seconds are taken.
                const auto since = std::chrono::file_clock::to_sys(written).time_since_epoch();
                entry.lastWrite = std::chrono::duration_cast<std::chrono::seconds>(since).count();
            }
        }
        found.push_back(std::move(entry));
    }
    // Directory order is unspecified; sorting by name makes results repeatable.
    std::sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
    return found;
}

} // namespace host::os
