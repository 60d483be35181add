/*
 * Uses a file lock to stand in for a named mutex and keeps a per-thread error code beside it.
 * CreateMutexA turns the name into a path, opens that file and tries to lock it; the returned
 * handle owns the descriptor, and so the lock, until CloseHandle deletes it. The lock file itself
 * stays on disk, since its existence means nothing: only the lock counts.
 */
#include "host/os/instance_lock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace host::os {

namespace {

std::string lockFolder;
thread_local DWORD lastError = 0;

// A handle is a heap record holding the lock file's descriptor.
struct LockHandle final : HostHandle {
    explicit LockHandle(int f) : fd(f) {}
    ~LockHandle() override {
        if (fd >= 0) ::close(fd); // closing drops the flock
    }
    int fd;
};

} // namespace

void setInstanceLockFolder(std::string folder) { lockFolder = std::move(folder); }

std::string instanceLockPath(std::string_view name) {
    std::string folder = lockFolder;
    if (folder.empty()) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        // An XDG_RUNTIME_DIR that is set but empty is treated like an unset one.
        folder = (runtime && *runtime) ? runtime : "/tmp";
    }
    std::string file = "zx-";
    for (char c : name) {
        bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        // Replacing '/' among others keeps the file inside the folder: "My Game/1" becomes
        // zx-My_Game_1.lock.
        file.push_back(safe ? c : '_');
    }
    return folder + "/" + file + ".lock";
}

} // namespace host::os

DWORD GetLastError() { return host::os::lastError; }
void SetLastError(DWORD error) { host::os::lastError = error; }

HANDLE CreateMutexA(void*, BOOL, const char* name) {
    SetLastError(0);
    if (name == nullptr) return nullptr;
    std::string path = host::os::instanceLockPath(name);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetLastError(static_cast<DWORD>(errno));
        return nullptr;
    }
    // LOCK_NB makes a held lock fail at once instead of waiting. The lock belongs to this
    // particular open, so a second call with the same name in one process also finds it taken.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            // close may change errno, so the cause is saved first.
            int error = errno;
            ::close(fd);
            SetLastError(static_cast<DWORD>(error));
            return nullptr;
        }
        // Someone holds it: hand back a handle that owns nothing, as a
        // named mutex that already exists would be.
        ::close(fd);
        fd = -1;
        SetLastError(ERROR_ALREADY_EXISTS);
    }
    // The cast to HostHandle* comes before the conversion to an untyped handle, because
    // CloseHandle casts back to exactly that type and deletes through its virtual destructor.
    return static_cast<HostHandle*>(new host::os::LockHandle(fd));
}

BOOL CloseHandle(HANDLE handle) {
    if (handle == nullptr) return FALSE;
    delete static_cast<HostHandle*>(handle);
    return TRUE;
}
